// Queries in both selection languages over a fixed document: the first byte picks the language,
// the rest is the query text.
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/xml/XmlDom.h"

namespace {

constexpr const wchar_t* kDocument =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMParameterSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice fdt:tag='T1'>"
    L"<fdt:DtmVariables name='v'><fdt:DtmVariable name='a' index='1'>x<!--c--><?p d?></fdt:DtmVariable>"
    L"<fdt:DtmVariable name='b' index='12'><fdt:Value number='2.5'/></fdt:DtmVariable>"
    L"<item>1</item><item>2</item><item>12</item></fdt:DtmVariables></DtmDevice></FDT>";

CComPtr<IXMLDOMDocument2> Document(bool xpath) {
    CComPtr<IXMLDOMDocument2> document;
    if (FAILED(xml::CreateDocument(&document)))
        return nullptr;
    VARIANT_BOOL ok = VARIANT_FALSE;
    document->loadXML(CComBSTR(kDocument), &ok);
    document->setProperty(CComBSTR(L"SelectionNamespaces"),
                          CComVariant(L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:p='urn:other'"));
    if (xpath)
        document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath"));
    return document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static CComPtr<IXMLDOMDocument2> patterns = Document(false);
    static CComPtr<IXMLDOMDocument2> xpath = Document(true);
    IXMLDOMDocument2* document = (data[0] & 1) ? xpath.p : patterns.p;
    const CComBSTR query(text::FromUtf8(fuzz::Bytes(data + 1, size - 1)));
    CComPtr<IXMLDOMNodeList> list;
    if (SUCCEEDED(document->selectNodes(query, &list)) && list) {
        long length = 0;
        list->get_length(&length);
        for (CComPtr<IXMLDOMNode> node; SUCCEEDED(list->nextNode(&node)) && node; node.Release()) {
        }
    }
    CComPtr<IXMLDOMNode> single;
    document->selectSingleNode(query, &single);
    return 0;
}
