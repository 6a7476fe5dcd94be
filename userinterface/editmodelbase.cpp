#include "userinterface/editmodelbase.h"

#include "userinterface/globalutilities.h"
#include "userinterface/iuicontroller.h"

#include "common/Conversions.h"
#include "platform/com/Bstr.h"

void CEditModelBase::Initialize(IUIController* controller, ITextResource* textResource, IDtm* dtm,
                                const std::wstring& systemTag, const std::wstring& progId) {
    m_extendedDtm = CComQIPtr<IFrameworkDtmExtension>(dtm);
    m_dtmServices = CComQIPtr<IDTMBaseServices>(dtm);
    m_systemTag = systemTag;
    m_controller = controller;
    m_textResource = textResource;
    m_progId = progId;
}

void CEditModelBase::ReleaseDtm() {
    m_extendedDtm.Release();
    m_dtmServices.Release();
}

bool CEditModelBase::HandleEvent(CUIEventBase* event) {
    return event ? event->Dispatch(this) : false;
}

bool CEditModelBase::IsEditingAllowed() {
    if (!m_controller)
        return false;
    return m_controller->GetUserLevel() != L"observer" && m_controller->IsEditingEnabled();
}

ULONG CEditModelBase::GetFunctionId() const {
    try {
        CComPtr<IXMLDOMDocument2> call = CGlobalUtilities::LoadXmlDocument(m_functionCall);
        if (!call)
            return 0;
        if (FAILED(call->setProperty(CComBSTR(L"SelectionNamespaces"),
                                     CComVariant(L"xmlns:func='x-schema:DTMFunctionsSchema.xml'"))))
            return 0;
        const std::wstring id = CGlobalUtilities::GetNodeValue(call, L"//@func:functionId", L"");
        return CConversions::to_ulong(id, 10);
    } catch (...) {
        return 0;
    }
}

std::wstring CEditModelBase::GetText(const std::wstring& key) const {
    std::wstring text = L"##" + key;
    if (m_dtmServices) {
        CComBSTR answer;
        if (SUCCEEDED(m_dtmServices->GetText(CComBSTR(key), &answer)))
            text = answer ? std::wstring(answer) : std::wstring();
    }
    return text;
}
