#include "platform/com/ErrorInfo.h"
#include "platform/xml/tests/XmlTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace xmltest;

namespace {

const char* kSchema = "<Schema name='Test' xmlns='urn:schemas-microsoft-com:xml-data' "
                      "xmlns:dt='urn:schemas-microsoft-com:datatypes'>"
                      "<AttributeType name='id' dt:type='ui1' required='yes'/>"
                      "<AttributeType name='mode' dt:type='enumeration' dt:values='on off' default='off'/>"
                      "<ElementType name='Item' content='empty' model='closed'>"
                      "<attribute type='id'/><attribute type='mode'/></ElementType>"
                      "<ElementType name='List' content='eltOnly' model='closed'>"
                      "<element type='Item' minOccurs='1' maxOccurs='*'/></ElementType>"
                      "</Schema>";

class SchemaCollection : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/xmlschemaXXXXXX";
        m_dir = mkdtemp(tmpl);
        std::ofstream(m_dir + "/TestSchema.xml") << kSchema;
        std::ofstream(m_dir + "/Broken.xml")
            << "<Schema xmlns='urn:schemas-microsoft-com:xml-data'><ElementType";
        ASSERT_EQ(xml::CreateSchemaCache(&m_cache), S_OK);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The Windows form of a file in the test folder.
    std::wstring Path(const char* name) const {
        std::string p = m_dir + "/" + name;
        std::replace(p.begin(), p.end(), '/', '\\');
        return std::wstring(p.begin(), p.end());
    }

    // Loads text into a validating document that uses the collection.
    CComPtr<IXMLDOMDocument2> Validating(const std::wstring& text, VARIANT_BOOL* ok, bool validate = true) {
        CComPtr<IXMLDOMDocument2> doc = NewDocument();
        doc->put_validateOnParse(validate ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(doc->putref_schemas(CComVariant(static_cast<IDispatch*>(m_cache.p))), S_OK);
        doc->loadXML(CComBSTR(text), ok);
        return doc;
    }

    static std::wstring Reason(IXMLDOMDocument2* doc) {
        CComPtr<IXMLDOMParseError> e;
        doc->get_parseError(&e);
        CComBSTR r;
        e->get_reason(&r);
        return r.str();
    }

    std::string m_dir;
    CComPtr<IXMLDOMSchemaCollection> m_cache;
};

} // namespace

TEST_F(SchemaCollection, AddGetLengthAndRemove) {
    ASSERT_EQ(m_cache->add(CComBSTR(L"x-schema:TestSchema.xml"), CComVariant(Path("TestSchema.xml"))), S_OK);
    long n = 0;
    m_cache->get_length(&n);
    EXPECT_EQ(n, 1);
    CComBSTR uri;
    ASSERT_EQ(m_cache->get_namespaceURI(0, &uri), S_OK);
    EXPECT_EQ(uri.str(), L"x-schema:TestSchema.xml");
    EXPECT_EQ(m_cache->get_namespaceURI(1, &uri), E_FAIL);
    CComPtr<IXMLDOMNode> schema;
    ASSERT_EQ(m_cache->get(CComBSTR(L"x-schema:TestSchema.xml"), &schema), S_OK);
    EXPECT_EQ(Name(schema), L"Schema");
    CComPtr<IXMLDOMNode> none;
    EXPECT_EQ(m_cache->get(CComBSTR(L"x-schema:Other.xml"), &none), S_FALSE);
    EXPECT_EQ(none.p, nullptr);
    ASSERT_EQ(m_cache->remove(CComBSTR(L"x-schema:TestSchema.xml")), S_OK);
    m_cache->get_length(&n);
    EXPECT_EQ(n, 0);
}

TEST_F(SchemaCollection, AddOfASchemaThatDoesNotLoadIsAComError) {
    for (const char* file : {"Broken.xml", "Missing.xml"}) {
        EXPECT_EQ(m_cache->add(CComBSTR(L"x-schema:X.xml"), CComVariant(Path(file))), E_FAIL) << file;
        CComPtr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
        CComBSTR d;
        info->GetDescription(&d);
        EXPECT_FALSE(d.view().empty());
    }
    long n = -1;
    m_cache->get_length(&n);
    EXPECT_EQ(n, 0);
}

TEST_F(SchemaCollection, ValidatesOnLoadAgainstTheSchemasOfUsedNamespaces) {
    ASSERT_EQ(m_cache->add(CComBSTR(L"x-schema:TestSchema.xml"), CComVariant(Path("TestSchema.xml"))), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    auto good = Validating(
        L"<List xmlns='x-schema:TestSchema.xml'><Item id='1'/><Item id='2' mode='on'/></List>", &ok);
    EXPECT_EQ(ok, VARIANT_TRUE) << std::string(Reason(good).begin(), Reason(good).end());
    // The default of the schema is filled in.
    CComQIPtr<IXMLDOMElement> first(SelectOne(good, L"//Item").p);
    CComVariant m;
    first->getAttribute(CComBSTR(L"mode"), &m);
    EXPECT_EQ(std::wstring(com::BstrView(m.bstrVal)), L"off");

    struct Case {
        const wchar_t* text;
        const wchar_t* mentions;
    } bad[] = {
        {L"<List xmlns='x-schema:TestSchema.xml'><Item/></List>", L"id"},
        {L"<List xmlns='x-schema:TestSchema.xml'><Item id='1' mode='sideways'/></List>", L"sideways"},
        {L"<List xmlns='x-schema:TestSchema.xml'/>", L"List"},
        {L"<o:List xmlns:o='x-schema:Unknown.xml'/>", L"x-schema:Unknown.xml"},
    };
    for (const auto& c : bad) {
        auto doc = Validating(c.text, &ok);
        std::wstring reason = Reason(doc);
        EXPECT_EQ(ok, VARIANT_FALSE) << std::string(reason.begin(), reason.end());
        EXPECT_NE(reason.find(c.mentions), std::wstring::npos) << std::string(reason.begin(), reason.end());
        CComPtr<IXMLDOMParseError> e;
        doc->get_parseError(&e);
        long code;
        e->get_errorCode(&code);
        EXPECT_EQ(code, xml::errors::kValidation);
    }
}

TEST_F(SchemaCollection, NothingIsValidatedWithoutCollectionOrFlagOrOutsideXSchemaNamespaces) {
    ASSERT_EQ(m_cache->add(CComBSTR(L"x-schema:TestSchema.xml"), CComVariant(Path("TestSchema.xml"))), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    Validating(L"<List xmlns='x-schema:TestSchema.xml'><Item/></List>", &ok, false);
    EXPECT_EQ(ok, VARIANT_TRUE);
    Validating(L"<List xmlns='urn:not-a-schema'><Item/></List>", &ok);
    EXPECT_EQ(ok, VARIANT_TRUE);
    auto plain = NewDocument();
    ASSERT_EQ(plain->loadXML(CComBSTR(L"<List xmlns='x-schema:TestSchema.xml'><Item/></List>"), &ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
}

TEST_F(SchemaCollection, DocumentNamespacesListsTheUrisInUse) {
    auto doc = Load(L"<a xmlns='urn:a' xmlns:b='urn:b' xmlns:unused='urn:c'><b:x b:y='1'/></a>");
    CComPtr<IXMLDOMSchemaCollection> ns;
    ASSERT_EQ(doc->get_namespaces(&ns), S_OK);
    long n = 0;
    ns->get_length(&n);
    std::vector<std::wstring> uris;
    for (long i = 0; i < n; ++i) {
        CComBSTR u;
        ns->get_namespaceURI(i, &u);
        uris.push_back(u.str());
    }
    EXPECT_EQ(uris, (std::vector<std::wstring>{L"urn:a", L"urn:b"}));
}
