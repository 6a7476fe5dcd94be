#include "Lumivex/editmodel.h"

#include "Lumivex/aboutview.h"

#include "userinterface/globalutilities.h"
#include "userinterface/iidentificationarea.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/textprovider.h"

#include "common/LanguageSupport.h"
#include "common/NotificationIds.h"
#include "common/UserInterfaceIds.h"
#include "platform/com/Variant.h"

#include <memory>

namespace {

constexpr wchar_t kLayout[] = L"<UILayoutDescription>\t<NavigationArea hide='1'>\t\t<Entry label='About' "
                              L"assignedApplicationViewId='1000' />\t</NavigationArea>\t<ApplicationArea/>"
                              L"</UILayoutDescription>";

// How many "%s" the copyright text has: -1 for a text with any conversion but "%%" and one "%s",
// which is shown as it stands.
int ManufacturerFields(const std::wstring& text) {
    int fields = 0;
    for (size_t at = text.find(L'%'); at != std::wstring::npos; at = text.find(L'%', at + 2)) {
        const wchar_t next = at + 1 < text.size() ? text[at + 1] : L'\0';
        if (next == L's')
            ++fields;
        else if (next != L'%')
            return -1;
    }
    return fields <= 1 ? fields : -1;
}

} // namespace

void CEditModel::CreateUI() {
    IUIController* controller = GetController();
    if (!controller)
        return;
    controller->SetLayoutDescription(kLayout);

    auto view = std::make_unique<CAboutView>(GetDtmServices(), GetSystemTag());
    view->SetController(controller);
    view->SetTextResource(GetTextResource());
    if (view->Create(controller->GetApplicationAreaWindow()) &&
        controller->RegisterView(VIEW_ABOUT, view.get()))
        view.release();
    controller->ActivateView(VIEW_ABOUT);
    controller->HideActionArea(true);
    controller->HideToolbarArea(true);

    if (IIdentificationArea* header = controller->GetIdentificationArea()) {
        header->SetDeviceImageFile(ItemText(L"CompanyLogoPath"));
        header->SetSubtitle(ItemText(L"DTMVersion"));
    }
    SetInfoLine();
}

void CEditModel::OnUpdateUI(int id, const std::wstring& data) {
    if (id != NOTIFY_DTM_INFO)
        return;
    try {
        CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(data);
        if (document && CGlobalUtilities::GetNodeValue(document, L"/DTMInfo/@languageChanged", L"") == L"1")
            SetInfoLine();
    } catch (...) {
        // A notification never takes the user interface down.
    }
}

std::wstring CEditModel::ItemText(const wchar_t* name) const {
    CComPtr<IDTMBaseServices> services = GetDtmServices();
    CComVariant value;
    if (!services || FAILED(services->GetItem(CComBSTR(name), &value)))
        return {};
    if (value.vt != VT_BSTR && FAILED(VariantChangeType(&value, &value, 0, VT_BSTR)))
        return {};
    return com::BstrText(value.bstrVal);
}

// The copyright text takes the manufacturer for its one "%s"; a text whose conversions do not fit
// is shown as it stands.
void CEditModel::SetInfoLine() {
    IUIController* controller = GetController();
    IIdentificationArea* header = controller ? controller->GetIdentificationArea() : nullptr;
    if (!header)
        return;
    const std::wstring manufacturer = ItemText(L"Manufacturer");
    const std::wstring copyright = GetTextResource() ? GetTextResource()->GetText(L"ABOUTUI_COPYRIGHT") : L"";
    switch (ManufacturerFields(copyright)) {
    case 0:
        header->SetInfoLine(FormatLanguageText(copyright));
        break;
    case 1:
        header->SetInfoLine(FormatLanguageText(copyright, manufacturer));
        break;
    default:
        LogLanguageTextMismatch(copyright, "the copyright text takes one %s only");
        header->SetInfoLine(copyright);
        break;
    }
}
