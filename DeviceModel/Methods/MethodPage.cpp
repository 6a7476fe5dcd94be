#include "DeviceModel/Methods/BuiltInUIBase.h"

#include "DeviceModel/Descriptions/UILayoutDescriptionWriter.h"
#include "common/LanguageSupport.h"
#include "common/StringUtilities.h"

void CBuiltInUIBase::StartPage(CUILayoutDescriptionWriter& writer) const {
    writer.AddGenericView(1, 0, false, 0);
    writer.AddCaptionControl(1, CStringUtilities::Trim(GetText(m_title)));
}

void CBuiltInUIBase::AddButton(CUILayoutDescriptionWriter& writer, ULONG controlId, bool ok) {
    writer.AddButtonControl(controlId, ok ? L"ok" : L"cancel",
                            GetText(ok ? L"METHOD_LABEL_OK" : L"METHOD_LABEL_CANCEL"), 0);
    writer.SetGroupType(1);
}

void CBuiltInUIBase::BuildMessagePage(const std::wstring& text, bool withCancel) {
    CUILayoutDescriptionWriter writer(m_page);
    StartPage(writer);
    writer.AddStaticTextControl(2, L"static_control", L"");
    writer.SetOverwriteSize(400, 100);
    AddButton(writer, 3, true);
    if (withCancel)
        AddButton(writer, 4, false);
    SetControlData(L"tag", L"static_control");
    SetControlData(L"label", text);
    SetDefaultResponse(L"ok");
}
