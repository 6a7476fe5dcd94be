#include "dtmbase/documents/Documentation.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/XMLLoader.h"
#include "common/tests/XMLTestSupport.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "frame/schemas/SchemaFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class DocumentationTest : public ::testing::Test {
protected:
    doctest::CFrameSchemas schemas;
    void Create() { doc.CreateDocument(L"Title", L"Tessaro", L"Vendor", L"1.0", L"2024-01-01", L""); }
    // The DocumentVariables tree as names only, e.g. "L(a)[V(x){U,R(1,2)}]".
    std::wstring Shape() {
        CComPtr<IXMLDOMNode> root = xmltest::Select(doc.GetDocument(), L"/FDT/DocumentVariables");
        return root ? ShapeOf(root) : L"<no root list>";
    }
    static std::wstring Attr(IXMLDOMNode* node, const wchar_t* name) {
        CComPtr<IXMLDOMNode> a = xmltest::Select(node, std::wstring(L"@") + name);
        if (!a)
            return L"-";
        CComBSTR text;
        a->get_text(&text);
        return text.str();
    }
    static std::wstring ShapeOf(IXMLDOMNode* node) {
        CComBSTR nameText;
        node->get_nodeName(&nameText);
        const std::wstring name = nameText.str();
        std::wstring out;
        if (name == L"DocumentVariables")
            out = L"L(" + Attr(node, L"fdt:name") + L")";
        else if (name == L"DocumentVariable")
            out = L"V(" + Attr(node, L"fdt:name") + L"," + Attr(node, L"fdt:display") + L"," +
                  Attr(node, L"fdt:statusFlag") + L")";
        else if (name == L"fdt:Unit")
            return L"U(" + Attr(xmltest::Select(node, L".//fdt:EnumeratorEntry"), L"name") + L")";
        else if (name == L"fdt:Ranges")
            return L"R(" +
                   Attr(xmltest::Select(node, L"fdt:Range/fdt:LowerRange/fdt:NumberData"), L"number") + L"," +
                   Attr(xmltest::Select(node, L"fdt:Range/fdt:UpperRange/fdt:NumberData"), L"number") + L")";
        else
            return L"?" + name;
        CComPtr<IXMLDOMNode> child;
        node->get_firstChild(&child);
        std::wstring children;
        while (child) {
            DOMNodeType type;
            child->get_nodeType(&type);
            if (type == NODE_ELEMENT)
                children += (children.empty() ? L"" : L" ") + ShapeOf(child);
            CComPtr<IXMLDOMNode> next;
            child->get_nextSibling(&next);
            child = next;
        }
        return children.empty() ? out : out + L"[" + children + L"]";
    }

    CDocumentation doc;
};

} // namespace

using doctest::CodeOf;

TEST_F(DocumentationTest, CreateDocumentFillsTheTemplate) {
    EXPECT_EQ(L"", doc.GetXML());
    doc.CreateDocument(L"My title", L"Tessaro", L"Vendor", L"1.2", L"2024-01-01", L"Root");
    CComPtr<IXMLDOMDocument2> d = doc.GetDocument();
    EXPECT_EQ(L"My title", Attr(xmltest::Select(d, L"/FDT"), L"title"));
    CComPtr<IXMLDOMNode> version = xmltest::Select(d, L"/FDT/fdt:VersionInformation");
    EXPECT_EQ(L"Tessaro/Vendor/1.2/2024-01-01", Attr(version, L"name") + L"/" + Attr(version, L"vendor") +
                                                    L"/" + Attr(version, L"version") + L"/" +
                                                    Attr(version, L"date"));
    EXPECT_EQ(L"L(Root)", Shape());
    EXPECT_NE(std::wstring::npos, doc.GetXML().find(L"x-schema:DTMDocumentationSchema.xml"));
}

TEST_F(DocumentationTest, InsertionRulesShapeTheTree) {
    struct Case {
        const char* name;
        std::function<void(CDocumentation&)> build;
        const wchar_t* shape;
    } cases[] = {
        {"nested list, flag 1, pop, flag 0",
         [](CDocumentation& d) {
             d.PushVariableList(L"a");
             d.AddDocumentVariable(L"x", L"1", 1);
             d.PopVariableList();
             d.AddDocumentVariable(L"y", L"2", 0);
         },
         L"L()[L(a)[V(x,1,ok)] V(y,2,-)]"},
        {"lists pushed after variables stand before them in push order",
         [](CDocumentation& d) {
             d.AddDocumentVariable(L"x", L"1", 0);
             d.PushVariableList(L"a");
             d.PopVariableList();
             d.PushVariableList(L"b");
             d.PopVariableList();
             d.AddDocumentVariable(L"y", L"2", 0);
         },
         L"L()[L(a) L(b) V(x,1,-) V(y,2,-)]"},
        {"pop on the root stays on the root",
         [](CDocumentation& d) {
             d.PopVariableList();
             d.PopVariableList();
             d.AddDocumentVariable(L"x", L"1", 0);
         },
         L"L()[V(x,1,-)]"},
        {"unit always first, each new range right after it",
         [](CDocumentation& d) {
             d.AddDocumentVariable(L"x", L"1", 0);
             d.AddRange(L"0", L"10");
             d.AddUnit(L"bar");
             d.AddRange(L"20", L"30");
             d.AddUnit(L"");
             d.AddRange(L"", L"");
         },
         L"L()[V(x,1,-)[U(bar) R(20,30) R(0,10)]]"},
        {"an empty bound is written",
         [](CDocumentation& d) {
             d.AddDocumentVariable(L"x", L"1", 0);
             d.AddRange(L"0", L"");
         },
         L"L()[V(x,1,-)[R(0,)]]"},
        {"status flag texts",
         [](CDocumentation& d) {
             d.AddDocumentVariable(L"w", L"", 2);
             d.AddDocumentVariable(L"e", L"", 3);
             d.AddDocumentVariable(L"i", L"", 4);
             d.AddDocumentVariable(L"u", L"", 7);
         },
         L"L()[V(w,,warning) V(e,,error) V(i,,invalid) V(u,,)]"},
        {"deeper nesting returns step by step",
         [](CDocumentation& d) {
             d.PushVariableList(L"a");
             d.PushVariableList(L"b");
             d.AddDocumentVariable(L"x", L"1", 0);
             d.PopVariableList();
             d.AddDocumentVariable(L"y", L"2", 0);
             d.PopVariableList();
             d.AddDocumentVariable(L"z", L"3", 0);
         },
         L"L()[L(a)[L(b)[V(x,1,-)] V(y,2,-)] V(z,3,-)]"},
    };
    for (const Case& c : cases) {
        Create();
        c.build(doc);
        EXPECT_EQ(c.shape, Shape()) << c.name << "\n" << doc.GetXML();
    }
}

TEST_F(DocumentationTest, OperationsWithoutTheirTargetFailWith528) {
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { doc.PushVariableList(L"a"); }));
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { doc.AddDocumentVariable(L"x", L"1", 0); }));
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { doc.AddUnit(L"bar"); }));
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { doc.AddRange(L"0", L"1"); }));
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { doc.SetStatusFlag(1); }));
    Create();
    // A fresh document, a push and a pop each forget the last variable.
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { doc.AddUnit(L"bar"); }));
    doc.AddDocumentVariable(L"x", L"1", 0);
    doc.PopVariableList();
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { doc.AddUnit(L"bar"); }));
    doc.AddDocumentVariable(L"y", L"1", 0);
    doc.PushVariableList(L"a");
    EXPECT_EQ(ERR_CLASS_NOT_INITIALIZED, CodeOf([&] { doc.AddRange(L"0", L"1"); }));
    try {
        doc.SetStatusFlag(1);
    } catch (const CBaseException& e) {
        EXPECT_NE(std::wstring::npos, e.GetLocation().find(L"CDocumentation::SetStatusFlag"));
    }
}

TEST_F(DocumentationTest, TheServicesDocumentValidatesInTheFrame) {
    doc.CreateDocument(L"Device <A> & \"B\"", L"Tessaro", L"Vendor", L"1.0", L"2024-01-01", L"Root");
    doc.PushVariableList(L"Process");
    doc.AddDocumentVariable(L"PV", L"1.25", 1);
    doc.AddUnit(L"bar");
    doc.AddRange(L"0", L"10");
    doc.AddDocumentVariable(L"Tag", L"PT-1", 0);
    doc.PushVariableList(L"Nested");
    doc.AddDocumentVariable(L"Damping", L"0.5", 3);
    doc.AddRange(L"0", L"");
    doc.PopVariableList();
    doc.PopVariableList();
    doc.AddDocumentVariable(L"Top", L"x", 4);
    for (auto flavour : {frameschemas::Flavour::Fdt12, frameschemas::Flavour::Fdt121}) {
        CComPtr<IXMLDOMSchemaCollection> cache = frameschemas::LoadSchemaCache(flavour);
        ASSERT_TRUE(cache);
        std::wstring reason;
        EXPECT_TRUE(frameschemas::LoadValidated(cache, doc.GetXML(), &reason))
            << std::string(reason.begin(), reason.end()) << "\n"
            << std::string(doc.GetXML().begin(), doc.GetXML().end());
    }
}
