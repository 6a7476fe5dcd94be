#include "platform/xml/tests/XmlTestSupport.h"

#include <filesystem>
#include <fstream>

using namespace xmltest;

namespace {

struct Failure {
    HRESULT hr = S_OK;
    VARIANT_BOOL ok = VARIANT_TRUE;
    long code = 0, line = 0, linepos = 0, filepos = 0;
    std::wstring reason, srcText, url;
    bool hasRoot = true;
};

Failure LoadFailure(IXMLDOMDocument2* doc, const std::wstring& text) {
    Failure f;
    f.hr = doc->loadXML(CComBSTR(text), &f.ok);
    CComPtr<IXMLDOMParseError> e;
    EXPECT_EQ(doc->get_parseError(&e), S_OK);
    e->get_errorCode(&f.code);
    e->get_line(&f.line);
    e->get_linepos(&f.linepos);
    e->get_filepos(&f.filepos);
    CComBSTR reason, src, url;
    e->get_reason(&reason);
    e->get_srcText(&src);
    e->get_url(&url);
    f.reason = reason.str();
    f.srcText = src.str();
    f.url = url.str();
    CComPtr<IXMLDOMElement> root;
    doc->get_documentElement(&root);
    f.hasRoot = root != nullptr;
    return f;
}

// Loads raw bytes through a file, as documents from disk come in.
Failure LoadBytesFailure(const std::string& bytes) {
    char tmpl[] = "/tmp/xmlbytesXXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string path = dir + "/doc.xml";
    std::ofstream(path, std::ios::binary) << bytes;
    auto doc = NewDocument();
    Failure f;
    f.hr = doc->load(CComVariant(std::wstring(path.begin(), path.end())), &f.ok);
    CComPtr<IXMLDOMParseError> e;
    doc->get_parseError(&e);
    e->get_errorCode(&f.code);
    e->get_line(&f.line);
    e->get_linepos(&f.linepos);
    CComBSTR reason;
    e->get_reason(&reason);
    f.reason = reason.str();
    std::filesystem::remove_all(dir);
    return f;
}

} // namespace

TEST(ParseError, UnclosedElementReportsWhereAndWhat) {
    auto doc = NewDocument();
    Failure f = LoadFailure(doc, L"<a>\n  <b>text</b>\n  <c>");
    EXPECT_EQ(f.hr, S_FALSE);
    EXPECT_EQ(f.ok, VARIANT_FALSE);
    EXPECT_EQ(f.code, xml::errors::kUnclosedTags);
    EXPECT_NE(f.reason.find(L"a, c"), std::wstring::npos) << std::string(f.reason.begin(), f.reason.end());
    EXPECT_EQ(f.line, 3);
    EXPECT_EQ(f.linepos, 6);
    EXPECT_EQ(f.filepos, 23);
    EXPECT_EQ(f.srcText, L"  <c>");
    EXPECT_FALSE(f.hasRoot); // a failed load leaves the document empty
}

TEST(ParseError, EachKindHasItsOwnCode) {
    struct Case {
        const wchar_t* text;
        long code;
        long line, linepos;
    } cases[] = {
        {L"<a><b></a>", xml::errors::kEndTagMismatch, 1, 9},
        {L"", xml::errors::kMissingRoot, 1, 1},
        {L"<!-- only -->", xml::errors::kMissingRoot, 1, 14},
        {L"<a/>\n<b/>", xml::errors::kMultipleRoots, 2, 2},
        {L"<a x='1' x='2'/>", xml::errors::kDuplicateAttribute, 1, 2},
        {L"<a><p:b/></a>", xml::errors::kUndeclaredPrefix, 1, 5},
        {L"<a q:x='1'/>", xml::errors::kUndeclaredPrefix, 1, 2},
        {L"<a>&nbsp;</a>", xml::errors::kUndefinedEntity, 1, 4},
        {L"<a>fish & chips</a>", xml::errors::kBadReference, 1, 9},
        {L"<a b=c/>", xml::errors::kBadAttribute, 0, 0},
        {L"<1a/>", xml::errors::kBadNameChar, 0, 0},
    };
    for (const auto& c : cases) {
        auto doc = NewDocument();
        Failure f = LoadFailure(doc, c.text);
        std::wstring wide = c.text;
        std::string where(wide.begin(), wide.end());
        EXPECT_EQ(f.ok, VARIANT_FALSE) << where;
        EXPECT_EQ(f.code, c.code) << where;
        EXPECT_FALSE(f.reason.empty()) << where;
        if (c.line) {
            EXPECT_EQ(f.line, c.line) << where;
            EXPECT_EQ(f.linepos, c.linepos) << where;
        }
    }
}

TEST(ParseError, DocumentsNestedBeyondTheLimitAreRefused) {
    for (int depth : {xml::limits::kElementDepth + 1, 20 * xml::limits::kElementDepth}) {
        std::wstring text = L"<r>\n";
        for (int i = 1; i < depth; ++i)
            text += L"<e>";
        for (int i = 1; i < depth; ++i)
            text += L"</e>";
        text += L"</r>";
        auto doc = NewDocument();
        Failure f = LoadFailure(doc, text);
        EXPECT_EQ(f.ok, VARIANT_FALSE) << depth;
        EXPECT_EQ(f.code, xml::errors::kTooDeep) << depth;
        EXPECT_NE(f.reason.find(std::to_wstring(xml::limits::kElementDepth)), std::wstring::npos);
        EXPECT_EQ(f.line, 2);
        EXPECT_EQ(f.linepos, 3 * xml::limits::kElementDepth - 1); // the name of the element too deep
        EXPECT_FALSE(f.hasRoot);
    }
}

TEST(ParseError, BytesThatAreNotWellFormedUtf8FailWhereTheyStand) {
    struct Case {
        const char* bytes;
        long linepos;
    } cases[] = {
        {"<a b=\"x\xC0\xA2 evil=\xC0\xA2yes\"/>", 8}, // overlong '"'
        {"<a>\xE0\x80\xBC"
         "b/></a>",
         4},                                // overlong '<'
        {"<a>\xC1\xBF</a>", 4},             // overlong two-byte form
        {"<a>\xF0\x8F\xBF\xBF</a>", 4},     // overlong four-byte form
        {"<a>\xED\xA0\x80</a>", 4},         // surrogate
        {"<a>\xF4\x90\x80\x80</a>", 4},     // above U+10FFFF
        {"<a>\xF8\x88\x80\x80\x80</a>", 4}, // five-byte form
        {"<a>\xE2\x82</a>", 4},             // cut off
        {"<a>x\x80</a>", 5},                // stray continuation byte
        {"<a>\x01</a>", 4},                 // control character
        {"<a b='\x1F'/>", 7},
        {"<a>\xEF\xBF\xBE</a>", 4}, // U+FFFE
        {"<!-- \xFF --><a/>", 6},
        {"<a>\xE2\x82\xAC\xE2\x82</a>", 5}, // after a good euro sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        Failure f = LoadBytesFailure(c.bytes);
        EXPECT_EQ(f.ok, VARIANT_FALSE);
        EXPECT_EQ(f.code, xml::errors::kBadChar);
        EXPECT_EQ(f.line, 1);
        EXPECT_EQ(f.linepos, c.linepos);
    }
    Failure good = LoadBytesFailure("<a b='\xC3\xA9'>\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\t</a>");
    EXPECT_EQ(good.ok, VARIANT_TRUE);
}

TEST(ParseError, CharacterReferencesMustNameXmlCharacters) {
    const wchar_t* bad[] = {
        L"<a>&#0;</a>",
        L"<a>&#xD800;</a>",
        L"<a>&#xDFFF;</a>",
        L"<a>&#x110000;</a>",
        L"<a>&#1;</a>",
        L"<a>&#xFFFE;</a>",
        L"<a>&#99999999999;</a>",
        L"<a>&#x;</a>",
        L"<a>&#;</a>",
        L"<a>&#X41;</a>",
        L"<a>&#12a;</a>",
        L"<a b='&#x1F;'/>",
        L"<a b='&#0'/>",
        L"<!DOCTYPE a [<!ENTITY e 'x&#0;'>]><a>&e;</a>", // inside an entity
        L"<!DOCTYPE a [<!ENTITY e '&#xD800;'>]><a b='&e;'/>",
    };
    for (const wchar_t* text : bad) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        Failure f = LoadFailure(NewDocument(), text);
        EXPECT_EQ(f.ok, VARIANT_FALSE);
        EXPECT_EQ(f.code, xml::errors::kBadChar);
        EXPECT_EQ(f.line, 1);
        EXPECT_GT(f.linepos, 1);
    }
    auto doc = Load(L"<!DOCTYPE a [<!ENTITY e '&#x263A;'>]><a b='&#9;&#x10FFFF;&e;'>&#65;&#x20AC;&e;</a>");
    EXPECT_EQ(Text(Root(doc)), L"A\x20AC\x263A");
    CComVariant b;
    Root(doc)->getAttribute(CComBSTR(L"b"), &b);
    EXPECT_EQ(std::wstring(com::BstrView(b.bstrVal)), L"\t\x10FFFF\x263A");
}

TEST(ParseError, ReferencesAfterADocumentTypeAreCheckedWhereverItEnds) {
    struct Case {
        const wchar_t* text;
        long code;
    } cases[] = {
        // Brackets do not nest a document type: it ends at the '>' after its declarations.
        {L"<!DOCTYPE a [<!ENTITY [[[[]>[[[[]><a b=\"&e;\">e;&#x2;A0C</a>", xml::errors::kUndefinedEntity},
        {L"<!DOCTYPE a [<!ENTITY e 'v'>]]]><a>&e;&#x2;</a>", xml::errors::kBadChar},
        {L"<!DOCTYPE a [<!-- ] > --><!ENTITY e '] >'>]><a>&e;&#x2;</a>", xml::errors::kBadChar},
        {L"<!DOCTYPE a [<![IGNORE[<!ENTITY x '>'>]]><!ENTITY e 'v'>]><a>&e;&#0;</a>", xml::errors::kBadChar},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        Failure f = LoadFailure(NewDocument(), c.text);
        EXPECT_EQ(f.ok, VARIANT_FALSE);
        EXPECT_EQ(f.code, c.code);
    }
    auto doc = Load(L"<!DOCTYPE a [<!-- ] > --><!ENTITY e '] >'>]><a>&e;</a>");
    EXPECT_EQ(Text(Root(doc)), L"] >");
}

TEST(ParseError, EntityExpansionIsBoundedForTheWholeDocument) {
    // Each reference stays under the old per-reference bound; together they are far beyond it.
    std::wstring entities = L"<!ENTITY e0 '" + std::wstring(100, L'x') + L"'>";
    for (int i = 1; i <= 4; ++i) {
        std::wstring body;
        for (int k = 0; k < 10; ++k)
            body += L"&e" + std::to_wstring(i - 1) + L";";
        entities += L"<!ENTITY e" + std::to_wstring(i) + L" '" + body + L"'>";
    }
    std::wstring bomb = L"<!DOCTYPE a [" + entities + L"]><a>";
    for (int i = 0; i < 2000; ++i)
        bomb += L"<b v='&e4;'/>";
    bomb += L"</a>";
    Failure f = LoadFailure(NewDocument(), bomb);
    EXPECT_EQ(f.ok, VARIANT_FALSE);
    EXPECT_EQ(f.code, xml::errors::kEntityLimit);
    EXPECT_FALSE(f.hasRoot);

    // What fits in the budget loads.
    std::wstring fits = L"<!DOCTYPE a [" + entities + L"]><a>";
    for (int i = 0; i < 50; ++i)
        fits += L"<b v='&e2;'>&e1;</b>";
    fits += L"</a>";
    auto doc = Load(fits);
    EXPECT_EQ(Text(Root(doc)).size(), 50u * 1000u);
}

TEST(ParseError, EveryLoadedDocumentWritesTextThatLoadsBackTheSame) {
    const wchar_t* docs[] = {
        L"<a b='&quot; evil=&quot;yes' c=\"it's\" d='&lt;&amp;&gt;'>&lt;x&gt; &amp; ]]&gt;</a>",
        L"<a b='&#9;&#10;&#13;' c='\t\n x'>&#13;\r\n&#9;</a>",
        L"<a><![CDATA[<x>]]]]><![CDATA[>&amp;]]></a>",
        L"<a>\x10FFFF\xE000 \xFFFD &#x1F600;</a>",
        L"<!DOCTYPE a [<!ENTITY q '&#34;&lt;'>]><a b='&q;'>&q;&amp;q;</a>",
        L"<?xml version='1.0'?><?pi data?><!--c--><p:a xmlns:p='urn:p' p:b='1'><c xmlns='urn:c'/></p:a>",
    };
    for (const wchar_t* text : docs) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        auto doc = Load(text);
        std::wstring written = Xml(doc);
        auto again = Load(written);
        EXPECT_EQ(Xml(again), written);
        EXPECT_EQ(Text(Root(again)), Text(Root(doc)));
        CComPtr<IXMLDOMNamedNodeMap> attrs, attrsAgain;
        Root(doc)->get_attributes(&attrs);
        Root(again)->get_attributes(&attrsAgain);
        long n = 0, m = 0;
        attrs->get_length(&n);
        attrsAgain->get_length(&m);
        ASSERT_EQ(n, m);
        for (long i = 0; i < n; ++i) {
            CComPtr<IXMLDOMNode> x, y;
            attrs->get_item(i, &x);
            attrsAgain->get_item(i, &y);
            EXPECT_EQ(Name(x), Name(y));
            EXPECT_EQ(Text(x), Text(y));
        }
    }
}

TEST(ParseError, SuccessClearsTheError) {
    auto doc = NewDocument();
    LoadFailure(doc, L"<a>");
    Failure ok = LoadFailure(doc, L"<a/>");
    EXPECT_EQ(ok.ok, VARIANT_TRUE);
    EXPECT_EQ(ok.code, 0);
    EXPECT_TRUE(ok.reason.empty());
}

TEST(ParseError, MissingFileNamesTheUrl) {
    auto doc = NewDocument();
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(doc->load(CComVariant(L"/nonexistent/dir/file.xml"), &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    CComPtr<IXMLDOMParseError> e;
    doc->get_parseError(&e);
    long code;
    e->get_errorCode(&code);
    EXPECT_EQ(code, xml::errors::kObjectNotFound);
    CComBSTR url;
    e->get_url(&url);
    EXPECT_EQ(url.str(), L"/nonexistent/dir/file.xml");
    EXPECT_EQ(doc->load(CComVariant(L"http://example.invalid/x.xml"), &ok), S_FALSE);
}

TEST(ParseError, DocumentTypesAreAcceptedAndEntitiesNeverFetched) {
    char tmpl[] = "/tmp/xmlentXXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string secret = dir + "/secret.txt";
    std::ofstream(secret) << "SECRET";
    std::wstring wsecret(secret.begin(), secret.end());

    auto doc = Load(L"<!DOCTYPE a [<!ENTITY inner 'in&amp;side'><!ENTITY ext SYSTEM 'file://" + wsecret +
                    L"'><!ELEMENT a ANY>]><a v='&inner;'>&inner;|&ext;|&amp;inner;</a>");
    EXPECT_EQ(Text(Root(doc)), L"in&side||&inner;");
    CComVariant v;
    Root(doc)->getAttribute(CComBSTR(L"v"), &v);
    EXPECT_EQ(std::wstring(com::BstrView(v.bstrVal)), L"in&side");
    EXPECT_EQ(Xml(doc).find(L"SECRET"), std::wstring::npos);
    EXPECT_EQ(Xml(doc).find(L"DOCTYPE"), std::wstring::npos);

    // Nested expansion is bounded.
    std::wstring bomb = L"<!DOCTYPE a [<!ENTITY e0 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'>";
    for (int i = 1; i < 8; ++i) {
        std::wstring prev = L"&e" + std::to_wstring(i - 1) + L";";
        std::wstring body;
        for (int k = 0; k < 10; ++k)
            body += prev;
        bomb += L"<!ENTITY e" + std::to_wstring(i) + L" '" + body + L"'>";
    }
    bomb += L"]><a>&e7;</a>";
    Failure f = LoadFailure(NewDocument(), bomb);
    EXPECT_EQ(f.code, xml::errors::kEntityLimit);
    std::filesystem::remove_all(dir);
}

// Nothing is fetched for such a value, so it cannot be taken as empty either.
TEST(ParseError, AnAttributeValueCannotReferenceAnExternalEntity) {
    const std::wstring subset = L"<!DOCTYPE a [<!ENTITY s SYSTEM 'file:///etc/hostname'>"
                                L"<!ENTITY p PUBLIC '-//x//y' 'y.dtd'><!ENTITY via 'v&s;'>]>";
    for (const wchar_t* element :
         {L"<a b='&s;'/>", L"<a><c b='x&p;'/></a>", L"<a b='&via;'/>", L"<a>&via;<c b=\"&s;\"/></a>"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(element)));
        Failure f = LoadFailure(NewDocument(), subset + element);
        EXPECT_EQ(f.ok, VARIANT_FALSE);
        EXPECT_EQ(f.code, xml::errors::kExternalEntityInAttribute);
        EXPECT_FALSE(f.hasRoot);
        EXPECT_FALSE(f.reason.empty());
    }
    // In content such a reference stands for text that is not fetched.
    EXPECT_EQ(Text(Root(Load(subset + L"<a b='&amp;s;'>&via;</a>"))), L"v");
}

TEST(ParseError, WhitespaceIsKeptWhenAsked) {
    auto doc = NewDocument();
    doc->put_preserveWhiteSpace(VARIANT_TRUE);
    VARIANT_BOOL ok;
    ASSERT_EQ(doc->loadXML(CComBSTR(L"<a>\n <b/>\n</a>"), &ok), S_OK);
    EXPECT_EQ(Xml(doc), L"<a>\n <b/>\n</a>\r\n");
}
