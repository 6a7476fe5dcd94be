#include "common/XMLComHelpers.h"
#include "platform/com/ComUtil.h"
#include "platform/win32/Registry.h"
#include "userinterface/globalutilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder of this test run for the registry store and the files the documents name.
struct TempFolder {
    TempFolder() {
        char name[] = "/tmp/userinterface_tests_XXXXXX";
        if (mkdtemp(name)) {
            path = name;
            setenv("DTM_REGISTRY_DIR", name, 1);
        }
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
} g_temp;

CComPtr<IXMLDOMElement> Root(IXMLDOMDocument2* document) {
    CComPtr<IXMLDOMElement> root;
    EXPECT_EQ(S_OK, document->get_documentElement(&root));
    return root;
}

std::wstring Xml(IXMLDOMNode* node) {
    CComBSTR xml;
    EXPECT_EQ(S_OK, node->get_xml(&xml));
    return xml.str();
}

HRESULT ComErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const _com_error& e) {
        return e.Error();
    }
    return S_OK;
}

} // namespace

TEST(GlobalUtilities, LoadsOnlyWellFormedDocumentsAndResolvesNothingOutside) {
    EXPECT_FALSE(CGlobalUtilities::LoadXmlDocument(L""));
    EXPECT_FALSE(CGlobalUtilities::LoadXmlDocument(L"<a><b></a>"));
    EXPECT_FALSE(CGlobalUtilities::LoadXmlDocument(L"<a/><b/>"));

    // Were the DTD read, the root would gain its default attribute.
    const std::filesystem::path dtd = g_temp.path / "defaults.dtd";
    std::ofstream(dtd) << "<!ELEMENT root EMPTY><!ATTLIST root fetched CDATA \"yes\">";
    for (const std::wstring& system : {dtd.wstring(), std::wstring(L"http://device.invalid/missing.dtd")}) {
        CComPtr<IXMLDOMDocument2> document =
            CGlobalUtilities::LoadXmlDocument(L"<!DOCTYPE root SYSTEM \"" + system + L"\"><root a=\"1\"/>");
        ASSERT_TRUE(document) << system;
        EXPECT_EQ(L"none", CGlobalUtilities::GetNodeValue(document, L"/root/@fetched", L"none"));
    }

    const std::filesystem::path file = g_temp.path / "doc.xml";
    std::ofstream(file) << "<root a=\"2\"/>";
    CComPtr<IXMLDOMDocument2> loaded = CGlobalUtilities::LoadXmlFile(file.wstring());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(L"2", CGlobalUtilities::GetNodeValue(loaded, L"/root/@a", L""));
    EXPECT_FALSE(CGlobalUtilities::LoadXmlFile((g_temp.path / "none.xml").wstring()));
}

TEST(GlobalUtilities, NodeValuesByXPath) {
    CComPtr<IXMLDOMDocument2> document =
        CGlobalUtilities::LoadXmlDocument(L"<root empty=\"\" a=\"1\"><t>text</t></root>");
    ASSERT_TRUE(document);
    CComPtr<IXMLDOMElement> root = Root(document);
    EXPECT_EQ(L"default", CGlobalUtilities::GetNodeValue(root, L"./@missing", L"default"));
    EXPECT_EQ(L"", CGlobalUtilities::GetNodeValue(root, L"./@empty", L"default"));
    EXPECT_EQ(L"text", CGlobalUtilities::GetNodeValue(root, L"./t/text()", L""));
    EXPECT_NE(S_OK, ComErrorOf([&] { CGlobalUtilities::GetNodeValue(root, L"./t", L""); }))
        << "an element has no value";
    EXPECT_EQ(E_POINTER, ComErrorOf([] { CGlobalUtilities::GetNodeValue(nullptr, L"./@a", L""); }));

    EXPECT_TRUE(CGlobalUtilities::SetNodeValue(root, L"./@a", L"2"));
    EXPECT_FALSE(CGlobalUtilities::SetNodeValue(root, L"./@missing", L"2"));
    EXPECT_EQ(L"2", CGlobalUtilities::GetNodeValue(root, L"./@a", L""));
}

TEST(GlobalUtilities, SetAttributeAddsThenChanges) {
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(L"<root><c/></root>");
    ASSERT_TRUE(document);
    EXPECT_TRUE(CGlobalUtilities::SetAttribute(document, L"/root/c", L"v", L"1"));
    EXPECT_TRUE(CGlobalUtilities::SetAttribute(document, L"/root/c", L"v", L"2"));
    EXPECT_EQ(L"<root><c v=\"2\"/></root>", Xml(Root(document)));
    // The node itself, and an element in a document that holds it.
    CComPtr<IXMLDOMElement> root = Root(document);
    EXPECT_TRUE(CGlobalUtilities::SetAttribute(root, L"", L"r", L"x"));
    EXPECT_EQ(L"x", CGlobalUtilities::GetNodeValue(root, L"./@r", L""));
    EXPECT_FALSE(CGlobalUtilities::SetAttribute(document, L"/root/none", L"v", L"1"));
    EXPECT_FALSE(CGlobalUtilities::SetAttribute(nullptr, L"", L"v", L"1"));
}

TEST(GlobalUtilities, CopyChildNodesReplacesTheChildren) {
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(
        L"<root><to><old/></to><from><a x=\"1\"><b/></a>text</from></root>");
    ASSERT_TRUE(document);
    CComPtr<IXMLDOMNode> to = xmlcom::SelectSingleNode(document, L"/root/to");
    CComPtr<IXMLDOMNode> from = xmlcom::SelectSingleNode(document, L"/root/from");
    CGlobalUtilities::CopyChildNodes(to, from);
    EXPECT_EQ(L"<to><a x=\"1\"><b/></a>text</to>", Xml(to));
    EXPECT_EQ(L"<from><a x=\"1\"><b/></a>text</from>", Xml(from));
    CGlobalUtilities::CopyChildNodes(from, from);
    EXPECT_EQ(L"<from><a x=\"1\"><b/></a>text</from>", Xml(from))
        << "a node copied onto itself keeps its children";
}

TEST(GlobalUtilities, NumbersAndRounding) {
    struct RoundCase {
        double value;
        int digits;
        double rounded;
    } rounds[] = {{0.125, 2, 0.13}, {-0.125, 2, -0.13},   {1.5, 0, 2.0},
                  {-2.5, 0, -3.0},  {1234.0, -2, 1200.0}, {1250.0, -2, 1300.0}};
    for (const RoundCase& c : rounds)
        EXPECT_DOUBLE_EQ(c.rounded, CGlobalUtilities::Round(c.value, c.digits)) << c.value << " " << c.digits;

    struct ULongCase {
        const wchar_t* text;
        ULONG value;
    } numbers[] = {{L"12abc", 12}, {L"abc", 0},          {L"", 0},
                   {L" 42", 42},   {L"-1", 4294967295u}, {L"99999999999", 4294967295u}};
    for (const ULongCase& c : numbers)
        EXPECT_EQ(c.value, CGlobalUtilities::ToULong(c.text)) << c.text;
    EXPECT_EQ(L"4294967295", CGlobalUtilities::ToString(4294967295u));
}

TEST(GlobalUtilities, RegistryTexts) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Test\\Texts", &key));
    const std::wstring text = L"11.0.9600";
    const std::wstring longText(300, L'x');
    RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegSetValueExW(key, L"Long", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.c_str()),
                   static_cast<DWORD>((longText.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);

    EXPECT_EQ(text,
              CGlobalUtilities::ReadRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Test\\Texts", L"Version"));
    EXPECT_EQ(L"",
              CGlobalUtilities::ReadRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Test\\Texts", L"None"));
    EXPECT_EQ(L"",
              CGlobalUtilities::ReadRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Test\\None", L"Version"));
    EXPECT_EQ(L"",
              CGlobalUtilities::ReadRegistryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Test\\Texts", L"Long"))
        << "longer than the buffer";
}
