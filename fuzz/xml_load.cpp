// XML loading from text and from file bytes, and the "xml" round trip: what loads must serialise
// to a text that loads again.
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/xml/XmlDom.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

bool LoadFromFileBytes(IXMLDOMDocument2* document, std::string_view bytes) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("dtm-fuzz-xml-" + std::to_string(getpid()) + ".xml");
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
    VARIANT_BOOL ok = VARIANT_FALSE;
    document->load(CComVariant(text::FromUtf8(file.string()).c_str()), &ok);
    return ok == VARIANT_TRUE;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string_view input = fuzz::Bytes(data + 1, size - 1);
    CComPtr<IXMLDOMDocument2> document;
    if (FAILED(xml::CreateDocument(&document)))
        return 0;
    bool loaded = false;
    if (data[0] & 1) {
        loaded = LoadFromFileBytes(document, input);
    } else {
        VARIANT_BOOL ok = VARIANT_FALSE;
        document->loadXML(CComBSTR(text::FromUtf8(input)), &ok);
        loaded = ok == VARIANT_TRUE;
    }
    if (!loaded)
        return 0;
    CComBSTR written;
    fuzz::Require(SUCCEEDED(document->get_xml(&written)));
    CComPtr<IXMLDOMDocument2> again;
    fuzz::Require(SUCCEEDED(xml::CreateDocument(&again)));
    VARIANT_BOOL reloaded = VARIANT_FALSE;
    again->loadXML(written, &reloaded);
    fuzz::Require(reloaded == VARIANT_TRUE);
    CComBSTR rewritten;
    fuzz::Require(SUCCEEDED(again->get_xml(&rewritten)));
    fuzz::Require(std::wstring_view(com::BstrView(written)) == com::BstrView(rewritten));
    // Queries and deep clones walk the same tree and must stand whatever loaded.
    CComPtr<IXMLDOMNodeList> all;
    document->selectNodes(CComBSTR(L"//node() | //@*"), &all);
    CComPtr<IXMLDOMNode> copy;
    document->cloneNode(VARIANT_TRUE, &copy);
    return 0;
}
