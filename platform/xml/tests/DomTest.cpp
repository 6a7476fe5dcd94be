#include "platform/com/Activation.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace xmltest;

namespace {

bool SameObject(IUnknown* a, IUnknown* b) {
    CComPtr<IUnknown> x, y;
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&x.p));
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&y.p));
    return x.p == y.p;
}

CComPtr<IXMLDOMNode> Append(IXMLDOMNode* parent, IXMLDOMNode* child) {
    CComPtr<IXMLDOMNode> out;
    EXPECT_EQ(parent->appendChild(child, &out), S_OK);
    return out;
}

CComPtr<IXMLDOMNode> NewElement(IXMLDOMDocument* doc, const wchar_t* name, const wchar_t* ns = nullptr) {
    CComPtr<IXMLDOMNode> n;
    if (ns) {
        EXPECT_EQ(doc->createNode(CComVariant(L"element"), CComBSTR(name), CComBSTR(ns), &n), S_OK);
    } else {
        CComPtr<IXMLDOMElement> e;
        EXPECT_EQ(doc->createElement(CComBSTR(name), &e), S_OK);
        n = static_cast<IXMLDOMNode*>(e.p);
    }
    return n;
}

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/xmldomXXXXXX";
        m_path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    std::string File(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace

TEST(Dom, SerialisationRoundTripsInOneFixedForm) {
    struct Case {
        const wchar_t* input;
        const wchar_t* xml;
    } cases[] = {
        {L"<a/>", L"<a/>\r\n"},
        {L"<?xml version='1.0' encoding='UTF-8'?>\n<a b='1'  c=\"2\"><x></x></a>",
         L"<?xml version=\"1.0\"?>\r\n<a b=\"1\" c=\"2\"><x/></a>\r\n"},
        {L"<a>\n  <b>t</b>\n  <c/>\n</a>", L"<a><b>t</b><c/></a>\r\n"}, // whitespace-only text is dropped
        {L"<a v='&lt;&amp;&quot;&gt;&apos;'>&lt;x&gt; &amp; y</a>",
         L"<a v=\"&lt;&amp;&quot;&gt;'\">&lt;x&gt; &amp; y</a>\r\n"},
        {L"<a v='x&#10;y&#9;'/>", L"<a v=\"x&#10;y&#9;\"/>\r\n"},
        {L"<!--c--><?pi data?><a><![CDATA[<raw>]]><!--in--></a>",
         L"<!--c-->\r\n<?pi data?>\r\n<a><![CDATA[<raw>]]><!--in--></a>\r\n"},
        {L"<p:a xmlns:p='urn:p' xmlns='urn:d'><p:b/><c/></p:a>",
         L"<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\"><p:b/><c/></p:a>\r\n"},
        {L"<a>\x00e9\x4e2d</a>", L"<a>\x00e9\x4e2d</a>\r\n"},
    };
    for (const auto& c : cases) {
        auto doc = Load(c.input);
        EXPECT_EQ(Xml(doc), c.xml);
        auto again = Load(Xml(doc));
        EXPECT_EQ(Xml(again), c.xml);
    }
}

TEST(Dom, XmlDecodesCharactersAtAnyOffsetWithinLongAsciiRuns) {
    // Two-, three- and four-byte characters land on every byte offset of the ASCII runs around them.
    for (const wchar_t* ch : {L"\x00e9", L"\x4e2d", L"\x1f600"}) {
        for (size_t lead = 0; lead < 17; ++lead) {
            std::wstring run(lead, L'x');
            std::wstring text = run + ch + L"0123456789abcdef" + ch + ch + run;
            auto doc = Load(L"<a v='" + text + L"'>" + text + L"</a>");
            EXPECT_EQ(Xml(doc), L"<a v=\"" + text + L"\">" + text + L"</a>\r\n");
        }
    }
}

TEST(Dom, NodeXmlCarriesTheNamespaceDeclarationsItNeeds) {
    auto doc = Load(L"<r xmlns='urn:d' xmlns:p='urn:p'><p:b x='1'><c/></p:b></r>");
    EXPECT_EQ(Xml(SelectOne(doc, L"//p:b")), L"<p:b xmlns:p=\"urn:p\" x=\"1\"><c xmlns=\"urn:d\"/></p:b>");
    EXPECT_EQ(Xml(SelectOne(doc, L"//p:b/@x")), L"x=\"1\"");
}

TEST(Dom, WrittenAndClonedSubtreesKeepTheNamespacesOfEachLevel) {
    auto doc = Load(L"<r xmlns='u0' xmlns:p='P0'><a xmlns:p='P1'><p:b><c xmlns='u1'><p:d q='1' p:e='2'/></c>"
                    L"<d/><p:f xmlns:p='P2'/></p:b></a></r>");
    struct Case {
        const wchar_t* query;
        const wchar_t* xml;
    } cases[] = {
        {L"//a", L"<a xmlns=\"u0\" xmlns:p=\"P1\"><p:b><c xmlns=\"u1\"><p:d q=\"1\" p:e=\"2\"/></c><d/>"
                 L"<p:f xmlns:p=\"P2\"/></p:b></a>"},
        {L"//p:b", L"<p:b xmlns:p=\"P1\"><c xmlns=\"u1\"><p:d q=\"1\" p:e=\"2\"/></c><d xmlns=\"u0\"/>"
                   L"<p:f xmlns:p=\"P2\"/></p:b>"},
        {L"//p:d", L"<p:d xmlns:p=\"P1\" q=\"1\" p:e=\"2\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.query)));
        auto n = SelectOne(doc, c.query);
        ASSERT_TRUE(n);
        EXPECT_EQ(Xml(n), c.xml);
        CComPtr<IXMLDOMNode> copy;
        ASSERT_EQ(n->cloneNode(VARIANT_TRUE, &copy), S_OK);
        EXPECT_EQ(Xml(copy), c.xml);
        // Moved into a document of its own, the copy still means the same names.
        auto other = NewDocument();
        Append(other, copy);
        EXPECT_EQ(Xml(other), std::wstring(c.xml) + L"\r\n");
    }
}

TEST(Dom, DocumentsAtTheDepthLimitAreWalkedWithoutRunningOffTheStack) {
    const int depth = xml::limits::kElementDepth;
    std::wstring text;
    for (int i = 0; i < depth; ++i)
        text += i % 2 ? L"<e>" : L"<p:e xmlns:p='urn:p'>";
    text += L"deep";
    for (int i = depth - 1; i >= 0; --i)
        text += i % 2 ? L"</e>" : L"</p:e>";
    auto doc = Load(text);
    auto root = Root(doc);

    const std::wstring written = Xml(root);
    auto again = Load(written);
    EXPECT_EQ(Xml(Root(again)), written);
    EXPECT_EQ(Text(Root(again)), L"deep");

    CComPtr<IXMLDOMNode> copy;
    ASSERT_EQ(root->cloneNode(VARIANT_TRUE, &copy), S_OK);
    EXPECT_EQ(Xml(copy), written);

    EXPECT_EQ(Select(doc, L"//e").size(), static_cast<size_t>(depth / 2));
    EXPECT_EQ(Select(doc, L"//*[not(*)]").size(), 1u);
    CComPtr<IXMLDOMNodeList> byName;
    ASSERT_EQ(doc->getElementsByTagName(CComBSTR(L"p:e"), &byName), S_OK);
    long n = 0;
    byName->get_length(&n);
    EXPECT_EQ(n, depth / 2);

    // Taken out, the subtree keeps the namespaces its ancestors gave it.
    auto inner = SelectOne(doc, L"/*/*/*");
    CComPtr<IXMLDOMNode> parent, removed;
    inner->get_parentNode(&parent);
    ASSERT_EQ(parent->removeChild(inner, &removed), S_OK);
    EXPECT_EQ(Select(removed, L".//e").size(), static_cast<size_t>(depth / 2 - 1));
    auto other = NewDocument();
    Append(other, removed);
    EXPECT_EQ(Text(Root(other)), L"deep");
}

TEST(Dom, CreatedNodesKeepTheirNamespaceWhereverTheyLand) {
    auto doc = Load(L"<FDT xmlns='urn:fdt' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>");
    auto root = Root(doc);
    // A plain createElement has no namespace, also under a default-namespace parent.
    auto plain = Append(root, NewElement(doc, L"ExportedVariables"));
    auto inDefault = Append(root, NewElement(doc, L"Same", L"urn:fdt"));
    auto prefixed =
        Append(plain, NewElement(doc, L"fdt:ChannelReference", L"x-schema:FDTDataTypesSchema.xml"));
    auto other = Append(plain, NewElement(doc, L"q:Other", L"urn:q"));
    EXPECT_EQ(Xml(root), L"<FDT xmlns=\"urn:fdt\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
                         L"<ExportedVariables xmlns=\"\"><fdt:ChannelReference/><q:Other xmlns:q=\"urn:q\"/>"
                         L"</ExportedVariables><Same/></FDT>");
    CComBSTR uri;
    ASSERT_EQ(prefixed->get_namespaceURI(&uri), S_OK);
    EXPECT_EQ(uri.str(), L"x-schema:FDTDataTypesSchema.xml");
    CComBSTR prefix, base;
    prefixed->get_prefix(&prefix);
    prefixed->get_baseName(&base);
    EXPECT_EQ(prefix.str(), L"fdt");
    EXPECT_EQ(base.str(), L"ChannelReference");
    // The serialised form reloads to the same namespaces.
    auto again = Load(Xml(doc));
    CComBSTR reloaded;
    SelectOne(again, L"//ExportedVariables")->get_namespaceURI(&reloaded);
    EXPECT_EQ(reloaded.str(), L"");
}

TEST(Dom, SameNodeGivesTheSameObject) {
    auto doc = Load(L"<a><b x='1'/></a>");
    auto b1 = SelectOne(doc, L"//b");
    CComPtr<IXMLDOMNode> b2;
    Root(doc)->get_firstChild(&b2);
    EXPECT_TRUE(SameObject(b1, b2));
    EXPECT_EQ(b1.p, b2.p);
    EXPECT_TRUE(SameObject(SelectOne(doc, L"//@x"), SelectOne(b1, L"@x")));
    CComPtr<IXMLDOMNode> parent;
    Root(doc)->get_parentNode(&parent);
    EXPECT_TRUE(SameObject(parent, doc));
    CComPtr<IXMLDOMDocument> owner;
    b1->get_ownerDocument(&owner);
    EXPECT_TRUE(SameObject(owner, doc));
    CComPtr<IXMLDOMDocument> none;
    EXPECT_EQ(doc->get_ownerDocument(&none), S_FALSE);
}

TEST(Dom, ValuesAndMissingThingsAnswerSFalse) {
    auto doc = Load(L"<a x='1'>t<b/></a>");
    auto a = Root(doc);
    CComVariant v;
    EXPECT_EQ(a->get_nodeValue(&v), S_FALSE);
    EXPECT_EQ(v.vt, VT_NULL);
    CComVariant attr;
    EXPECT_EQ(a->getAttribute(CComBSTR(L"x"), &attr), S_OK);
    EXPECT_EQ(std::wstring(com::BstrView(attr.bstrVal)), L"1");
    CComVariant missing;
    EXPECT_EQ(a->getAttribute(CComBSTR(L"y"), &missing), S_FALSE);
    EXPECT_EQ(missing.vt, VT_NULL);
    CComPtr<IXMLDOMNamedNodeMap> attrs;
    ASSERT_EQ(a->get_attributes(&attrs), S_OK);
    CComPtr<IXMLDOMNode> item;
    EXPECT_EQ(attrs->getNamedItem(CComBSTR(L"y"), &item), S_FALSE);
    EXPECT_EQ(item.p, nullptr);
    auto b = SelectOne(doc, L"//b");
    CComPtr<IXMLDOMNode> child;
    EXPECT_EQ(b->get_firstChild(&child), S_FALSE);
    EXPECT_EQ(child.p, nullptr);
    CComPtr<IXMLDOMNode> text;
    a->get_firstChild(&text);
    DOMNodeType t;
    text->get_nodeType(&t);
    EXPECT_EQ(t, NODE_TEXT);
    CComVariant tv;
    EXPECT_EQ(text->get_nodeValue(&tv), S_OK);
    EXPECT_EQ(std::wstring(com::BstrView(tv.bstrVal)), L"t");
    CComBSTR typeString;
    text->get_nodeTypeString(&typeString);
    EXPECT_EQ(typeString.str(), L"text");
}

TEST(Dom, TextReadsDescendantsAndWritingItReplacesTheChildren) {
    auto doc = Load(L"<a>x<b>y<c>z</c></b><![CDATA[w]]></a>");
    auto a = Root(doc);
    EXPECT_EQ(Text(a), L"xyzw");
    auto b = SelectOne(doc, L"//b");
    ASSERT_EQ(b->put_text(CComBSTR(L"new & <text>")), S_OK);
    EXPECT_EQ(Xml(a), L"<a>x<b>new &amp; &lt;text&gt;</b><![CDATA[w]]></a>");
    EXPECT_EQ(Select(doc, L"//c").size(), 0u);
}

TEST(Dom, TreeEditing) {
    auto doc = Load(L"<r><a/><b/><c/></r>");
    auto r = Root(doc);
    auto a = SelectOne(doc, L"//a"), b = SelectOne(doc, L"//b"), c = SelectOne(doc, L"//c");
    CComPtr<IXMLDOMNode> removed;
    ASSERT_EQ(r->removeChild(b, &removed), S_OK);
    EXPECT_TRUE(SameObject(removed, b));
    CComPtr<IXMLDOMNode> parent;
    EXPECT_EQ(b->get_parentNode(&parent), S_FALSE);
    EXPECT_EQ(Xml(r), L"<r><a/><c/></r>");
    // The removed node stays usable and can go back in.
    CComPtr<IXMLDOMNode> inserted;
    ASSERT_EQ(r->insertBefore(b, CComVariant(static_cast<IUnknown*>(a.p)), &inserted), S_OK);
    EXPECT_EQ(Xml(r), L"<r><b/><a/><c/></r>");
    auto d = NewElement(doc, L"d");
    CComPtr<IXMLDOMNode> old;
    ASSERT_EQ(r->replaceChild(d, c, &old), S_OK);
    EXPECT_TRUE(SameObject(old, c));
    EXPECT_EQ(Xml(r), L"<r><b/><a/><d/></r>");
    // Moving within the tree, and what may not be done.
    Append(d, a);
    EXPECT_EQ(Xml(r), L"<r><b/><d><a/></d></r>");
    CComPtr<IXMLDOMNode> out;
    EXPECT_EQ(a->appendChild(d, &out), E_FAIL); // into its own descendant
    EXPECT_EQ(doc->appendChild(NewElement(doc, L"second"), &out), E_FAIL);
    CComPtr<IXMLDOMText> text;
    doc->createTextNode(CComBSTR(L"t"), &text);
    EXPECT_EQ(doc->appendChild(text, &out), E_FAIL);
    EXPECT_EQ(r->removeChild(a, &out), E_INVALIDARG); // not its child
    EXPECT_EQ(Xml(r), L"<r><b/><d><a/></d></r>");
}

TEST(Dom, AttributesThroughTheElementAndTheMap) {
    auto doc = Load(L"<r a='1' b='2'/>");
    auto r = Root(doc);
    ASSERT_EQ(r->setAttribute(CComBSTR(L"c"), CComVariant(3)), S_OK);
    ASSERT_EQ(r->setAttribute(CComBSTR(L"a"), CComVariant(L"x\"y")), S_OK);
    EXPECT_EQ(Xml(r), L"<r a=\"x&quot;y\" b=\"2\" c=\"3\"/>");
    EXPECT_EQ(r->setAttribute(CComBSTR(L"bad name"), CComVariant(L"v")), E_FAIL);
    CComPtr<IXMLDOMNamedNodeMap> map;
    r->get_attributes(&map);
    long n = 0;
    map->get_length(&n);
    EXPECT_EQ(n, 3);
    CComPtr<IXMLDOMAttribute> created;
    ASSERT_EQ(doc->createAttribute(CComBSTR(L"d"), &created), S_OK);
    created->put_value(CComVariant(L"4"));
    CComPtr<IXMLDOMNode> set;
    ASSERT_EQ(map->setNamedItem(created, &set), S_OK);
    map->get_length(&n);
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(SameObject(SelectOne(doc, L"/r/@d"), created));
    CComPtr<IXMLDOMNode> removed;
    ASSERT_EQ(map->removeNamedItem(CComBSTR(L"b"), &removed), S_OK);
    EXPECT_EQ(Text(removed), L"2");
    EXPECT_EQ(map->removeNamedItem(CComBSTR(L"b"), &removed), S_FALSE);
    ASSERT_EQ(r->removeAttribute(CComBSTR(L"c")), S_OK);
    EXPECT_EQ(r->removeAttribute(CComBSTR(L"never")), S_OK);
    EXPECT_EQ(Xml(r), L"<r a=\"x&quot;y\" d=\"4\"/>");
    CComPtr<IXMLDOMNode> first;
    map->get_item(0, &first);
    EXPECT_EQ(Name(first), L"a");
}

TEST(Dom, NodesOfAnotherDocumentMoveOnAppend) {
    auto target = Load(L"<t/>");
    auto source = Load(L"<s><m k='v'><n/></m><rest/></s>");
    auto m = SelectOne(source, L"//m");
    auto n = SelectOne(source, L"//n");
    auto k = SelectOne(source, L"//@k");
    Append(Root(target), m);
    EXPECT_EQ(Xml(target), L"<t><m k=\"v\"><n/></m></t>\r\n");
    EXPECT_EQ(Xml(source), L"<s><rest/></s>\r\n");
    // The wrappers followed their nodes.
    CComPtr<IXMLDOMDocument> owner;
    n->get_ownerDocument(&owner);
    EXPECT_TRUE(SameObject(owner, target));
    EXPECT_TRUE(SameObject(SelectOne(target, L"//n"), n));
    EXPECT_TRUE(SameObject(SelectOne(target, L"//@k"), k));
    CComPtr<IXMLDOMNode> parent;
    n->get_parentNode(&parent);
    EXPECT_TRUE(SameObject(parent, m));
    // A created node of the other document moves too, with its namespace.
    auto created = NewElement(source, L"p:x", L"urn:p");
    Append(m, created);
    EXPECT_EQ(Xml(m), L"<m k=\"v\"><n/><p:x xmlns:p=\"urn:p\"/></m>");
}

TEST(Dom, CloneNodeCopiesShallowOrDeep) {
    auto doc = Load(L"<r><a x='1'><b/></a></r>");
    auto a = SelectOne(doc, L"//a");
    CComPtr<IXMLDOMNode> deep, shallow;
    ASSERT_EQ(a->cloneNode(VARIANT_TRUE, &deep), S_OK);
    ASSERT_EQ(a->cloneNode(VARIANT_FALSE, &shallow), S_OK);
    EXPECT_EQ(Xml(deep), L"<a x=\"1\"><b/></a>");
    EXPECT_EQ(Xml(shallow), L"<a x=\"1\"/>");
    CComPtr<IXMLDOMNode> parent;
    EXPECT_EQ(deep->get_parentNode(&parent), S_FALSE);
    Append(Root(doc), deep);
    EXPECT_EQ(Select(doc, L"//a").size(), 2u);
    CComPtr<IXMLDOMNode> docCopy;
    ASSERT_EQ(doc->cloneNode(VARIANT_TRUE, &docCopy), S_OK);
    EXPECT_EQ(Xml(docCopy), Xml(doc));
}

TEST(Dom, ChildListsAreLive) {
    auto doc = Load(L"<r><a/><b/></r>");
    auto r = Root(doc);
    CComPtr<IXMLDOMNodeList> children;
    r->get_childNodes(&children);
    long n = 0;
    children->get_length(&n);
    EXPECT_EQ(n, 2);
    Append(r, NewElement(doc, L"c"));
    children->get_length(&n);
    EXPECT_EQ(n, 3);
    std::vector<std::wstring> names;
    for (CComPtr<IXMLDOMNode> c; children->nextNode(&c) == S_OK;)
        names.push_back(Name(c));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b", L"c"}));
    children->reset();
    CComPtr<IXMLDOMNode> first;
    children->nextNode(&first);
    EXPECT_EQ(Name(first), L"a");
}

TEST(Dom, QueryResultsStayValidWhileTheTreeChanges) {
    auto doc = Load(L"<r><a/><a/><a/></r>");
    CComPtr<IXMLDOMNodeList> list;
    doc->selectNodes(CComBSTR(L"//a"), &list);
    auto r = Root(doc);
    for (CComPtr<IXMLDOMNode> a; list->nextNode(&a) == S_OK;) {
        CComPtr<IXMLDOMNode> out;
        ASSERT_EQ(r->removeChild(a, &out), S_OK);
    }
    CComPtr<IXMLDOMNode> again;
    ASSERT_EQ(list->get_item(0, &again), S_OK);
    EXPECT_EQ(Name(again), L"a");
    EXPECT_EQ(Xml(r), L"<r/>");
}

TEST(Dom, CreatingNodes) {
    auto doc = xmltest::NewDocument();
    CComPtr<IXMLDOMProcessingInstruction> pi;
    ASSERT_EQ(doc->createProcessingInstruction(CComBSTR(L"xml"), CComBSTR(L"version=\"1.0\""), &pi), S_OK);
    Append(doc, pi);
    auto root = NewElement(doc, L"root");
    Append(doc, root);
    CComPtr<IXMLDOMComment> comment;
    doc->createComment(CComBSTR(L"note"), &comment);
    Append(root, comment);
    CComPtr<IXMLDOMCDATASection> cdata;
    doc->createCDATASection(CComBSTR(L"a]]>b"), &cdata);
    Append(root, cdata);
    CComPtr<IXMLDOMNode> byNumber;
    ASSERT_EQ(doc->createNode(CComVariant(static_cast<int>(NODE_ELEMENT)), CComBSTR(L"n"), CComBSTR(L""),
                              &byNumber),
              S_OK);
    Append(root, byNumber);
    EXPECT_EQ(Xml(doc),
              L"<?xml version=\"1.0\"?>\r\n<root><!--note--><![CDATA[a]]]]><![CDATA[>b]]><n/></root>\r\n");
    CComPtr<IXMLDOMElement> bad;
    EXPECT_EQ(doc->createElement(CComBSTR(L"1abc"), &bad), E_FAIL);
    EXPECT_EQ(doc->createElement(CComBSTR(L"a b"), &bad), E_FAIL);
    EXPECT_EQ(doc->createElement(CComBSTR(L""), &bad), E_FAIL);
    CComPtr<IXMLDOMNode> unknown;
    EXPECT_EQ(doc->createNode(CComVariant(L"nonsense"), CComBSTR(L"n"), CComBSTR(L""), &unknown),
              E_INVALIDARG);
}

TEST(Dom, ActivationByClassIdAndProgId) {
    CComPtr<IXMLDOMDocument2> byClsid;
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument2,
                               reinterpret_cast<void**>(&byClsid.p)),
              S_OK);
    for (const wchar_t* progId : {L"Msxml2.DOMDocument.3.0", L"Msxml2.DOMDocument"}) {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        CComPtr<IXMLDOMDocument> doc;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument,
                                   reinterpret_cast<void**>(&doc.p)),
                  S_OK);
    }
    CComPtr<IXMLDOMSchemaCollection> cache;
    EXPECT_EQ(CoCreateInstance(CLSID_XMLSchemaCache30, nullptr, CLSCTX_ALL, IID_IXMLDOMSchemaCollection,
                               reinterpret_cast<void**>(&cache.p)),
              S_OK);
}

TEST(Dom, SaveAndLoadFilesInTheirEncodings) {
    TempDir dir;
    auto doc = Load(L"<?xml version='1.0' encoding='UTF-16'?><a t='\x00e9'>\x20ac</a>");
    std::string path = dir.File("u16.xml");
    ASSERT_EQ(doc->save(CComVariant(std::wstring(path.begin(), path.end()))), S_OK);
    std::ifstream f(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");

    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"u16.xml", bytes},
        {"utf8bom.xml", "\xEF\xBB\xBF<a t='\xC3\xA9'>\xE2\x82\xAC</a>"},
        {"latin1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><a t='\xE9'>x</a>"},
        {"cp1252.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a t='\xE9'>\x80</a>"},
    };
    for (const auto& c : cases) {
        std::string p = dir.File(c.name);
        std::ofstream(p, std::ios::binary) << c.bytes;
        auto loaded = xmltest::NewDocument();
        VARIANT_BOOL ok = VARIANT_FALSE;
        // The Windows form of the path is translated at the file-system boundary.
        std::string windows = p;
        std::replace(windows.begin(), windows.end(), '/', '\\');
        ASSERT_EQ(loaded->load(CComVariant(std::wstring(windows.begin(), windows.end())), &ok), S_OK)
            << c.name;
        CComVariant t;
        Root(loaded)->getAttribute(CComBSTR(L"t"), &t);
        EXPECT_EQ(std::wstring(com::BstrView(t.bstrVal)), L"\x00e9") << c.name;
    }
    auto euro = xmltest::NewDocument();
    VARIANT_BOOL ok;
    std::string p = dir.File("cp1252.xml");
    euro->load(CComVariant(std::wstring(p.begin(), p.end())), &ok);
    EXPECT_EQ(Text(Root(euro)), L"\x20ac");
}
