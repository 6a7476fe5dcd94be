// Loading, querying and serialising a ~200 KB FDT-like document through the DOM and through raw
// pugixml in the same run. The DOM should stay within 2x of pugixml for loading and for a cached
// query; compare each BM_Dom* with its BM_Pugi* twin.
#include "platform/xml/XmlDom.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

namespace {

// A default-namespace FDT document with fdt-prefixed data, about 200 KB.
const std::wstring& Document() {
    static const std::wstring text = [] {
        std::wstring s =
            L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            L"<FDT xmlns=\"x-schema:DTMParameterSchema.xml\" "
            L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" fdt:dataSetState=\"allDataLoaded\">\n"
            L"<DtmDevice fdt:tag=\"PT-101\" fdt:id=\"dev1\">\n<fdt:DtmVariables>\n";
        for (int i = 0; s.size() < 200 * 1024; ++i) {
            std::wstring n = std::to_wstring(i);
            s += L"<fdt:DtmVariable fdt:name=\"Variable" + n + L"\" fdt:descriptor=\"Parameter &amp; value " +
                 n + L"\">\n  <fdt:Value><fdt:Variant><fdt:NumberData fdt:dataType=\"float\" fdt:value=\"" +
                 n + L".25\"/></fdt:Variant></fdt:Value>\n  <fdt:StatusInformation fdt:writeAccess=\"" +
                 (i % 3 ? L"1" : L"0") + L"\"/>\n  <Parameter id=\"p" + n + L"\">text " + n +
                 L"</Parameter>\n</fdt:DtmVariable>\n";
        }
        s += L"</fdt:DtmVariables>\n</DtmDevice>\n</FDT>\n";
        return s;
    }();
    return text;
}

const wchar_t* kQueryOne = L"//Parameter[@id='p500']";
const char* kXPathOne = "//Parameter[@id='p500']";
const wchar_t* kQueryAll = L".//fdt:StatusInformation[@fdt:writeAccess='1']";
const char* kXPathAll = ".//fdt:StatusInformation[@fdt:writeAccess='1']";

CComPtr<IXMLDOMDocument2> LoadedDom() {
    CComPtr<IXMLDOMDocument2> doc;
    xml::CreateDocument(&doc);
    VARIANT_BOOL ok;
    doc->loadXML(CComBSTR(Document()), &ok);
    return doc;
}

void LoadPugi(pugi::xml_document& doc) {
    const std::wstring& t = Document();
    doc.load_buffer(t.data(), t.size() * sizeof(wchar_t), pugi::parse_default | pugi::parse_declaration,
                    pugi::encoding_wchar);
}

void BM_PugiLoad(benchmark::State& state) {
    for (auto _ : state) {
        pugi::xml_document doc;
        LoadPugi(doc);
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(BM_PugiLoad);

void BM_DomLoad(benchmark::State& state) {
    CComBSTR text(Document());
    CComPtr<IXMLDOMDocument2> doc;
    xml::CreateDocument(&doc);
    for (auto _ : state) {
        VARIANT_BOOL ok;
        doc->loadXML(text, &ok);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
}
BENCHMARK(BM_DomLoad);

void BM_PugiQueryOne(benchmark::State& state) {
    pugi::xml_document doc;
    LoadPugi(doc);
    pugi::xpath_query q(kXPathOne);
    for (auto _ : state) {
        pugi::xpath_node n = q.evaluate_node(doc);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PugiQueryOne);

void BM_DomQueryOne(benchmark::State& state) {
    auto doc = LoadedDom();
    CComBSTR q(kQueryOne);
    for (auto _ : state) {
        CComPtr<IXMLDOMNode> n;
        doc->selectSingleNode(q, &n);
        benchmark::DoNotOptimize(n.p);
    }
}
BENCHMARK(BM_DomQueryOne);

void BM_PugiQueryAll(benchmark::State& state) {
    pugi::xml_document doc;
    LoadPugi(doc);
    pugi::xpath_query q(kXPathAll);
    for (auto _ : state) {
        pugi::xpath_node_set s = q.evaluate_node_set(doc);
        benchmark::DoNotOptimize(s.size());
    }
}
BENCHMARK(BM_PugiQueryAll);

void BM_DomQueryAll(benchmark::State& state) {
    auto doc = LoadedDom();
    CComBSTR q(kQueryAll);
    for (auto _ : state) {
        CComPtr<IXMLDOMNodeList> list;
        doc->selectNodes(q, &list);
        long n = 0;
        list->get_length(&n);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_DomQueryAll);

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

void BM_PugiSerialise(benchmark::State& state) {
    pugi::xml_document doc;
    LoadPugi(doc);
    for (auto _ : state) {
        StringWriter w;
        doc.save(w, "", pugi::format_raw, pugi::encoding_wchar);
        benchmark::DoNotOptimize(w.out.size());
    }
}
BENCHMARK(BM_PugiSerialise);

void BM_DomSerialise(benchmark::State& state) {
    auto doc = LoadedDom();
    for (auto _ : state) {
        CComBSTR s;
        doc->get_xml(&s);
        benchmark::DoNotOptimize(s.m_str);
    }
}
BENCHMARK(BM_DomSerialise);

// `xml` and a deep clone of one chain of nested unprefixed elements: the cost per element should
// not grow with the depth.
CComPtr<IXMLDOMDocument2> NestedDom(int depth) {
    std::wstring s;
    s.reserve(static_cast<size_t>(depth) * 8);
    for (int i = 0; i < depth; ++i)
        s += L"<e>";
    for (int i = 0; i < depth; ++i)
        s += L"</e>";
    CComPtr<IXMLDOMDocument2> doc;
    xml::CreateDocument(&doc);
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(CComBSTR(s), &ok);
    return ok ? doc : nullptr;
}

void BM_DomDeepXml(benchmark::State& state) {
    auto doc = NestedDom(static_cast<int>(state.range(0)));
    if (!doc) {
        state.SkipWithError("the nested document does not load");
        return;
    }
    for (auto _ : state) {
        CComBSTR s;
        doc->get_xml(&s);
        benchmark::DoNotOptimize(s.m_str);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DomDeepXml)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_DomDeepClone(benchmark::State& state) {
    auto doc = NestedDom(static_cast<int>(state.range(0)));
    if (!doc) {
        state.SkipWithError("the nested document does not load");
        return;
    }
    CComPtr<IXMLDOMElement> root;
    doc->get_documentElement(&root);
    for (auto _ : state) {
        CComPtr<IXMLDOMNode> copy;
        root->cloneNode(VARIANT_TRUE, &copy);
        benchmark::DoNotOptimize(copy.p);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DomDeepClone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
