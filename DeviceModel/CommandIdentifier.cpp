#include "DeviceModel/CommandIdentifier.h"

#include "common/Conversions.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "platform/com/Bstr.h"

void CCommandIdentifierHelper::ReadCommandIdentifier(const std::wstring& xml,
                                                     CCommandIdentifier& identifier) const {
    CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(xml, true, GetNullNamespaceManager());
    CComPtr<IXMLDOMNode> node;
    CComBSTR query(L"CommandIdentifier");
    if (FAILED(document->selectSingleNode(query, &node)) || !node)
        return;
    const BYTE number =
        CConversions::to_byte(CXMLUtilities::GetAttributeValue(node, L"", L"commandNumber", false), 10);
    const BYTE transaction =
        CConversions::to_byte(CXMLUtilities::GetAttributeValue(node, L"", L"commandTransaction", false), 10);
    identifier.SetCommandNumber(number);
    identifier.SetTransactionNumber(transaction);
}
