#include "dtmbase/UserDialog.h"

#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/communication/ContainerServices.h"
#include "fdtenums/FdtEnums.h"
#include "platform/com/Bstr.h"

namespace {
constexpr const wchar_t* kMessageWithoutChoice =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTUserMessageSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage messageType='' messageButtons='buttonsOk' "
    L"messageDefault='buttonOk' title='' ><TextLine fdt:string=''/></FDTUserMessage></FDT>";
constexpr const wchar_t* kMessageWithButtons =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTUserMessageSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage messageType='' messageButtons='' "
    L"messageDefault='' title='' ><TextLine fdt:string=''/></FDTUserMessage></FDT>";
} // namespace

std::wstring CUserDialog::Show(const wchar_t* messageTemplate, LONG messageType, const std::wstring& title,
                               const std::wstring& text, const LONG* buttons, const LONG* defaultButton) {
    CNullNamespaceManager namespaces;
    CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(messageTemplate, false, namespaces);
    CXMLUtilities::SetNodeValue(document, L"//TextLine/@fdt:string", text);
    CXMLUtilities::SetNodeValue(document, L"//FDTUserMessage/@title", title);
    CXMLUtilities::SetNodeValue(document, L"//FDTUserMessage/@messageType",
                                fdtenums::MessageTypeToString(static_cast<int>(messageType)));
    if (buttons)
        CXMLUtilities::SetNodeValue(document, L"//FDTUserMessage/@messageButtons",
                                    fdtenums::MessageButtonsToString(static_cast<int>(*buttons)));
    if (defaultButton)
        CXMLUtilities::SetNodeValue(document, L"//FDTUserMessage/@messageDefault",
                                    fdtenums::MessageButtonToString(static_cast<int>(*defaultButton)));
    CComBSTR xml;
    document->get_xml(&xml);
    const std::wstring message = com::BstrText(xml);
    GetXMLLoader().Validate(DTM_LOCATION(L"CUserDialog::ShowDialog"), message, true);
    return m_pContainerServices->UserDialog(message);
}

void CUserDialog::ShowDialog(LONG messageType, const std::wstring& title, const std::wstring& text) {
    Show(kMessageWithoutChoice, messageType, title, text, nullptr, nullptr);
}

LONG CUserDialog::ShowDialog(LONG messageType, const std::wstring& title, const std::wstring& text,
                             LONG buttons, LONG defaultButton) {
    try {
        const std::wstring answer =
            Show(kMessageWithButtons, messageType, title, text, &buttons, &defaultButton);
        CNullNamespaceManager namespaces;
        CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(answer, false, namespaces);
        int result = 0;
        fdtenums::StringToMessageButton(CXMLUtilities::GetNodeValue(document, L"//@resultMessage", true),
                                        result);
        return result;
    }
    DTM_CATCH_AND_LOG(L"")
    return 0;
}
