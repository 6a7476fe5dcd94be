// Small helpers of the XML services for calling the DOM: failures become _com_error.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComUtil.h"
#include "platform/com/Variant.h"
#include "platform/xml/XmlDom.h"

#include <string>

namespace xmlcom {

// Passes success codes (S_FALSE included) on; a failure leaves with the DOM's error object.
template <class I> HRESULT Check(HRESULT hr, I* object) {
    if (FAILED(hr))
        _com_issue_errorex(hr, object, __uuidof(I));
    return hr;
}

[[noreturn]] inline void ThrowPointer() {
    _com_issue_error(E_POINTER);
}

inline std::wstring NodeName(IXMLDOMNode* node) {
    CComBSTR name;
    Check(node->get_nodeName(&name), node);
    return name.str();
}

inline std::wstring BaseName(IXMLDOMNode* node) {
    CComBSTR name;
    Check(node->get_baseName(&name), node);
    return name.str();
}

inline DOMNodeType NodeType(IXMLDOMNode* node) {
    DOMNodeType type = NODE_INVALID;
    Check(node->get_nodeType(&type), node);
    return type;
}

inline CComVariant NodeValue(IXMLDOMNode* node) {
    CComVariant value;
    Check(node->get_nodeValue(&value), node);
    return value;
}

// A node without a value (an element) fails with the type-mismatch COM error.
inline std::wstring NodeValueText(IXMLDOMNode* node) {
    return VariantToText(NodeValue(node));
}

// Null when the query selects nothing; a query that does not compile fails.
inline CComPtr<IXMLDOMNode> SelectSingleNode(IXMLDOMNode* context, const std::wstring& query) {
    CComPtr<IXMLDOMNode> found;
    CComBSTR text(query);
    Check(context->selectSingleNode(text, &found), context);
    return found;
}

} // namespace xmlcom
