// Compiles arbitrary text as a query in both selection languages and runs it over a small
// document: a query either fails with E_FAIL or selects nodes, never more.
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CComPtr<IXMLDOMDocument2> doc = [] {
        CComPtr<IXMLDOMDocument2> d;
        xml::CreateDocument(&d);
        VARIANT_BOOL ok;
        d->loadXML(CComBSTR(L"<?xml version='1.0'?><r xmlns:p='urn:p'><a id='1'>x<b/></a><p:c v='2'>12</p:c>"
                            L"<!--c--><?pi d?></r>"),
                   &ok);
        d->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(L"xmlns:q='urn:p'"));
        return d;
    }();
    std::wstring query;
    for (size_t i = 0; i < size; ++i)
        query += static_cast<wchar_t>(data[i]);
    for (const wchar_t* language : {L"XSLPattern", L"XPath"}) {
        doc->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(language));
        CComPtr<IXMLDOMNodeList> list;
        HRESULT hr = doc->selectNodes(CComBSTR(query), &list);
        if (hr != S_OK && hr != E_FAIL)
            __builtin_trap();
        CComPtr<IXMLDOMNode> one;
        doc->selectSingleNode(CComBSTR(query), &one);
    }
    return 0;
}
