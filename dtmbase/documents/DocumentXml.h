// DOM helpers shared by the FDT document classes of this library.
#pragma once

#include "common/XMLComHelpers.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

namespace fdtdoc {

inline constexpr wchar_t kDataTypesNamespace[] = L"x-schema:FDTDataTypesSchema.xml";

// Every node the query selects, in document order; a query that does not compile fails.
std::vector<CComPtr<IXMLDOMNode>> SelectNodes(IXMLDOMNode* context, const std::wstring& query);

// A new element of the document, not yet inserted; E_POINTER when the document makes none.
CComPtr<IXMLDOMElement> NewElement(IXMLDOMDocument* document, const std::wstring& name,
                                   const std::wstring& namespaceUri);

// The node's serialisation as the DOM writes it.
std::wstring NodeXml(IXMLDOMNode* node);

} // namespace fdtdoc
