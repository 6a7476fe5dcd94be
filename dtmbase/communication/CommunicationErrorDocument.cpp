#include "dtmbase/communication/CommunicationErrorDocument.h"

#include "common/NamespaceManager.h"
#include "common/Services.h"
#include "common/XMLElementWriter.h"
#include "common/XMLLoader.h"
#include "fdtenums/FdtEnums.h"

namespace {
constexpr const wchar_t* kDataTypesNamespace = L"x-schema:FDTDataTypesSchema.xml";
}

std::wstring BuildCommunicationErrorDocument(LONG communicationError, const std::wstring& tag,
                                             const std::wstring& errorCode, const std::wstring& descriptor,
                                             const std::wstring& rootNamespace) {
    CXMLElementWriter writer;
    if (rootNamespace.empty())
        writer.AddElement(L"FDT");
    else
        writer.AddElement(L"FDT", rootNamespace);
    writer.AddElement(L"CommunicationError", kDataTypesNamespace);
    writer.SetAttribute(
        L"communicationError",
        CComVariant(fdtenums::CommunicationErrorToString(static_cast<int>(communicationError)).c_str()));
    writer.SetAttribute(L"tag", CComVariant(tag.c_str()));
    if (!errorCode.empty())
        writer.SetAttribute(L"errorCode", CComVariant(errorCode.c_str()));
    if (!descriptor.empty())
        writer.SetAttribute(L"descriptor", CComVariant(descriptor.c_str()));
    return writer.GetXML();
}

bool ContainsCommunicationError(const std::wstring& document) {
    CNamespaceManager namespaces;
    namespaces.AddNamespace(L"fdt", kDataTypesNamespace);
    return ContainsCommunicationError(GetXMLLoader().LoadFromString(document, false, namespaces));
}

bool ContainsCommunicationError(IXMLDOMDocument2* loaded) {
    if (!loaded)
        return false;
    CComPtr<IXMLDOMNode> node;
    // Parents also name the error on the answer's own element ("<DisconnectResponse
    // communicationError='busy'/>"): a refusal either way.
    CComBSTR query(
        L"//fdt:CommunicationError | //@*[local-name()='communicationError' and string-length(.) > 0]");
    return SUCCEEDED(loaded->selectSingleNode(query, &node)) && node;
}
