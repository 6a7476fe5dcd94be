// Loads arbitrary bytes as a document file would come in. A document that loads must write text
// that loads back to the same text, and queries and clones over it must not fail.
#include "platform/xml/XmlDom.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::wstring XmlOf(IXMLDOMNode* n) {
    CComBSTR s;
    n->get_xml(&s);
    return s.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/xml_load-fuzz-" + std::to_string(getpid()) + ".xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CComPtr<IXMLDOMDocument2> doc;
    if (FAILED(xml::CreateDocument(&doc)))
        return 0;
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->load(CComVariant(std::wstring(path.begin(), path.end())), &ok);
    if (!ok)
        return 0;
    const std::wstring written = XmlOf(doc);
    CComPtr<IXMLDOMDocument2> again;
    xml::CreateDocument(&again);
    VARIANT_BOOL reloaded = VARIANT_FALSE;
    again->loadXML(CComBSTR(written), &reloaded);
    if (!reloaded || XmlOf(again) != written)
        std::abort();
    CComPtr<IXMLDOMNodeList> all;
    doc->selectNodes(CComBSTR(L"//node() | //@*"), &all);
    CComPtr<IXMLDOMNode> copy;
    doc->cloneNode(VARIANT_TRUE, &copy);
    return 0;
}
