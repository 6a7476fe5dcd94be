// A request or answer document of the HART communication, queried with the prefixes h (HART
// communication) and t (FDT data types), for tests.
#pragma once

#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "platform/com/Bstr.h"

#include <optional>
#include <string>

// A built request, queried with the HART and data-type prefixes.
class CRequest {
public:
    explicit CRequest(const std::wstring& xml) {
        CNamespaceManager namespaces;
        namespaces.AddNamespace(L"h", L"x-schema:FDTHARTCommunicationSchema.xml");
        namespaces.AddNamespace(L"t", L"x-schema:FDTDataTypesSchema.xml");
        m_document = GetXMLLoader().LoadFromString(xml, false, namespaces);
    }
    bool Has(const std::wstring& query) {
        CComPtr<IXMLDOMNode> node;
        return SUCCEEDED(m_document->selectSingleNode(CComBSTR(query.c_str()), &node)) && node;
    }
    std::optional<std::wstring> Value(const std::wstring& query) {
        CComPtr<IXMLDOMNode> node;
        if (FAILED(m_document->selectSingleNode(CComBSTR(query.c_str()), &node)) || !node)
            return std::nullopt;
        CComBSTR text;
        node->get_text(&text);
        return com::BstrText(text);
    }

private:
    CComPtr<IXMLDOMDocument2> m_document;
};
