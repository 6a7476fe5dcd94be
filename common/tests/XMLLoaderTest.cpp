#include "common/XMLLoaderImpl.h"

#include "common/BaseException.h"
#include "common/tests/XMLTestSupport.h"
#include "platform/com/ComUtil.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace xmltest;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const wchar_t kValidDevice[] =
    L"<Device xmlns='x-schema:DeviceSchema.xml' tag='PT-1' address='3'><Channel tag='c'/></Device>";
const wchar_t kAddressTooLarge[] = L"<Device xmlns='x-schema:DeviceSchema.xml' tag='PT-1' address='300'/>";

CBaseException Caught(const std::function<void()>& action) {
    try {
        action();
    } catch (const CBaseException& e) {
        return e;
    }
    return CBaseException();
}

std::vector<std::wstring> CachedUris(CXMLLoaderImpl& loader) {
    std::vector<std::wstring> uris;
    CComPtr<IXMLDOMSchemaCollection> cache = loader.GetSchemaCache();
    long count = 0;
    if (cache)
        cache->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComBSTR uri;
        cache->get_namespaceURI(i, &uri);
        uris.push_back(uri.str());
    }
    std::sort(uris.begin(), uris.end());
    return uris;
}

std::wstring Text(IXMLDOMNode* node) {
    CComBSTR text;
    node->get_text(&text);
    return text.str();
}

class XMLLoader : public ::testing::Test {
protected:
    // A loader whose cache holds the test device schema.
    void AddDeviceSchema() { ASSERT_TRUE(loader.AddSchemas(SchemaFolder(), {L"DeviceSchema.xml"})); }

    CLineRecordingLogger logger;
    CXMLLoaderImpl loader;
};

} // namespace

TEST_F(XMLLoader, ParseFailureThrows526WithTheParseErrorText) {
    CBaseException e =
        Caught([&] { loader.LoadFromString(L"<a><b></a>", false, GetNullNamespaceManager()); });
    ASSERT_TRUE(e.IsSet());
    EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_XML_FORMAT);
    EXPECT_THAT(e.GetLocation(), HasSubstr(L"CXMLLoaderImpl::LoadFromString"));
    EXPECT_EQ(e.GetMessage(), loader.GetLastParseError());
    // The code in lower-case hex without leading zeros; no URL part for a text.
    const std::string message(e.GetMessage().begin(), e.GetMessage().end());
    EXPECT_THAT(message,
                ::testing::MatchesRegex("Error #: [1-9a-f][0-9a-f]*\n Line #: 1\n LinePos #: [0-9]+\n"
                                        " Position in File #: [0-9]+\n Reason in File #: [^\n]+\n"
                                        " Source Text #: <a><b></a>"));
}

TEST_F(XMLLoader, ParseErrorCodeIsTheParsersUnsigned32BitCodeInHex) {
    CBaseException e = Caught([&] { loader.LoadFromString(L"<a>", false, GetNullNamespaceManager()); });
    EXPECT_THAT(e.GetMessage(), StartsWith(L"Error #: c00ce55f\n Line #: "));
}

TEST_F(XMLLoader, MissingFileNamesItsUrlAndLeavesOutTheEmptySourceText) {
    CTempFolder folder;
    const std::wstring path = folder.Path() + L"\\missing.xml";
    CBaseException e = Caught([&] { loader.LoadFromFile(path, false, GetNullNamespaceManager()); });
    EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_XML_FORMAT);
    EXPECT_THAT(e.GetLocation(), HasSubstr(L"CXMLLoaderImpl::LoadFromFile"));
    EXPECT_THAT(e.GetMessage(), StartsWith(L"Error #: 800c0006\n"));
    EXPECT_THAT(e.GetMessage(), HasSubstr(L"\n Position in File #: 0\n Reason in File #: "));
    EXPECT_THAT(e.GetMessage(), HasSubstr(L"\n Document URL #: " + path));
    EXPECT_THAT(e.GetMessage(), ::testing::Not(HasSubstr(L"Source Text")));
}

TEST_F(XMLLoader, LoadsFilesAndAppliesTheNamespaceManager) {
    CTempFolder folder;
    const std::wstring path =
        folder.Write("doc.xml", "<?xml version='1.0'?><r xmlns:f='x-schema:FDTDataTypesSchema.xml'>"
                                "<f:Tag v='1'/></r>");
    CComPtr<IXMLDOMDocument2> document = loader.LoadFromFile(path, false, GetFdtCommonNamespaceManager());
    ASSERT_TRUE(document);
    EXPECT_TRUE(Select(document, L"/r/fdt:Tag"));
    EXPECT_TRUE(loader.GetLastParseError().empty());
}

// Undeclared prefixes match as written, declared ones by namespace URI, unprefixed names as
// written whatever the default namespace.
TEST_F(XMLLoader, QueriesFollowThePrefixRules) {
    struct Case {
        const wchar_t* document;
        bool fdtPrefixes;
        const wchar_t* query;
        bool found;
    } cases[] = {
        {L"<DTMBrandingData "
         L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DeviceTypeInfoXML><fdt:DtmDeviceType/>"
         L"</DeviceTypeInfoXML></DTMBrandingData>",
         false, L"./DeviceTypeInfoXML/fdt:DtmDeviceType", true},
        {L"<r xmlns:fdt='urn:something-else'><fdt:A/></r>", false, L"./fdt:A", true},
        {L"<r xmlns:f='x-schema:FDTDataTypesSchema.xml'><f:A/></r>", false, L"./fdt:A", false},
        {L"<r xmlns:f='x-schema:FDTDataTypesSchema.xml'><f:A/></r>", true, L"./fdt:A", true},
        {L"<r xmlns:fdt='urn:something-else'><fdt:A/></r>", true, L"./fdt:A", false},
        {L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'><FDTFunctionCall/></FDT>", false,
         L"./FDTFunctionCall", true},
    };
    for (const Case& c : cases) {
        CComPtr<IXMLDOMDocument2> document = loader.LoadFromString(
            c.document, false, c.fdtPrefixes ? GetFdtCommonNamespaceManager() : GetNullNamespaceManager());
        CComPtr<IXMLDOMElement> root;
        document->get_documentElement(&root);
        EXPECT_EQ(Select(root, c.query) != nullptr, c.found) << c.document << L" " << c.query;
    }
}

TEST_F(XMLLoader, ValidatingLoadChecksAgainstTheCachedSchemas) {
    AddDeviceSchema();
    EXPECT_TRUE(loader.LoadFromString(kValidDevice, true, GetNullNamespaceManager()));

    const wchar_t* invalid[] = {
        kAddressTooLarge,
        L"<Device xmlns='x-schema:DeviceSchema.xml'/>",                         // required tag missing
        L"<Device xmlns='x-schema:DeviceSchema.xml' tag='t'><Other/></Device>", // closed model
        L"<Device xmlns='x-schema:NotInTheCache.xml' tag='t'/>",
    };
    for (const wchar_t* text : invalid) {
        CBaseException e = Caught([&] { loader.LoadFromString(text, true, GetNullNamespaceManager()); });
        EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_XML_FORMAT) << text;
        EXPECT_THAT(e.GetMessage(), StartsWith(L"Error #: ")) << text;
        EXPECT_EQ(e.GetMessage(), loader.GetLastParseError());
    }
    // The same texts load when no validation is asked for.
    EXPECT_TRUE(loader.LoadFromString(kAddressTooLarge, false, GetNullNamespaceManager()));
}

TEST_F(XMLLoader, ValidatingLoadWithoutCacheWarnsAndDoesNotValidate) {
    CComPtr<IXMLDOMDocument2> document =
        loader.LoadFromString(kAddressTooLarge, true, GetNullNamespaceManager());
    EXPECT_TRUE(document);
    auto entries = logger.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, 2);
    EXPECT_EQ(entries[0].category, L"");
    EXPECT_EQ(entries[0].message, L"XML validation not possible. Schema cache is not available yet!");
    EXPECT_EQ(entries[0].details, L"");
    EXPECT_THAT(entries[0].location, HasSubstr(L"CXMLLoaderImpl::CreateDOMDocument"));
}

TEST_F(XMLLoader, ValidateThrowsTheWhereTextAndTheParseError) {
    AddDeviceSchema();
    EXPECT_NO_THROW(loader.Validate(L"CCaller::Apply", kValidDevice, true));

    CBaseException e = Caught([&] { loader.Validate(L"CCaller::Apply", kAddressTooLarge, true); });
    EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_XML_FORMAT);
    EXPECT_THAT(e.GetLocation(), StartsWith(L"CXMLLoaderImpl::Validate"));
    EXPECT_EQ(e.GetMessage(),
              L"XML validation at -->CCaller::Apply<-- failed!\n" + loader.GetLastParseError());
    EXPECT_THAT(loader.GetLastParseError(), StartsWith(L"Error #: "));
}

TEST_F(XMLLoader, IsValidAnswersFalseWithOneWarningInsteadOfThrowing) {
    AddDeviceSchema();
    EXPECT_TRUE(loader.IsValid(L"here", kValidDevice, true));
    EXPECT_TRUE(logger.Entries().empty());

    bool valid = true;
    EXPECT_NO_THROW(valid = loader.IsValid(L"here", L"<Device", true));
    EXPECT_FALSE(valid);
    auto entries = logger.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, 2);
    EXPECT_EQ(entries[0].category, L"");
    EXPECT_THAT(entries[0].location, HasSubstr(L"CXMLLoaderImpl::IsValid"));
    EXPECT_EQ(entries[0].message, L"Invalid XML format");
    EXPECT_EQ(entries[0].details, L"XML validation at -->here<-- failed!\n" + loader.GetLastParseError());
}

TEST_F(XMLLoader, SchemaOfAFileNameIsAddedOnceAndTheFirstStays) {
    AddDeviceSchema();
    EXPECT_FALSE(loader.AddSchemas(SchemaFolder() + L"\\other", {L"DeviceSchema.xml"}));
    EXPECT_FALSE(loader.AddSchemasFromFolder(SchemaFolder() + L"\\other", false));
    EXPECT_EQ(CachedUris(loader), std::vector<std::wstring>{L"x-schema:DeviceSchema.xml"});
    // Still the first schema: "tag" is required, "serial" unknown.
    EXPECT_TRUE(loader.IsValid(L"", kValidDevice, true));
    EXPECT_FALSE(loader.IsValid(L"", L"<Device xmlns='x-schema:DeviceSchema.xml' serial='1'/>", true));
}

TEST_F(XMLLoader, SchemaUriIsTheFileNameWhateverTheSeparator) {
    EXPECT_TRUE(loader.AddSchemas(SchemaFolder() + L"/", {L"DeviceSchema.xml"}));
    EXPECT_FALSE(loader.AddSchemas(SchemaFolder(), {L"other\\DeviceSchema.xml", L"BrokenSchema.xml"}));
    EXPECT_EQ(CachedUris(loader), std::vector<std::wstring>{L"x-schema:DeviceSchema.xml"});
}

TEST_F(XMLLoader, SchemaThatDoesNotLoadIsLoggedAndSkipped) {
    EXPECT_TRUE(loader.AddSchemas(SchemaFolder(), {L"BrokenSchema.xml", L"DeviceSchema.xml", L"Absent.xml"}));
    EXPECT_EQ(CachedUris(loader), std::vector<std::wstring>{L"x-schema:DeviceSchema.xml"});
    auto entries = logger.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, 1);
    EXPECT_EQ(entries[0].category, L"");
    EXPECT_THAT(entries[0].location, HasSubstr(L"CXMLLoaderImpl::AddSchema"));
    EXPECT_EQ(entries[0].message, L"Catched COM wrapper exception");
    const std::vector<std::wstring> lines = {SchemaFolder() + L"\\BrokenSchema.xml",
                                             SchemaFolder() + L"\\Absent.xml"};
    EXPECT_EQ(logger.lines, lines);
    EXPECT_FALSE(loader.AddSchemas(SchemaFolder(), {L"BrokenSchema.xml"}));
}

TEST_F(XMLLoader, AddSchemasFromFolderSelectsXmlFilesAndRecursesOnlyWhenAsked) {
    std::string schema;
    {
        std::ifstream in(std::filesystem::path(SchemaFolder()) / "DeviceSchema.xml");
        schema.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    CTempFolder folder;
    for (const char* name :
         {"Lower.xml", "Upper.XML", "Mixed.Xml", ".Hidden.xml", "notes.txt", "Schema.xml.bak",
          "sub/Nested.xml", "sub/deeper/Deep.xml", ".dotted/Skipped.xml"})
        folder.Write(name, schema);

    EXPECT_TRUE(loader.AddSchemasFromFolder(folder.Path(), false));
    EXPECT_EQ(CachedUris(loader), (std::vector<std::wstring>{L"x-schema:Lower.xml", L"x-schema:Mixed.Xml",
                                                             L"x-schema:Upper.XML"}));

    EXPECT_TRUE(loader.AddSchemasFromFolder(folder.Path(), true));
    EXPECT_EQ(CachedUris(loader),
              (std::vector<std::wstring>{L"x-schema:Deep.xml", L"x-schema:Lower.xml", L"x-schema:Mixed.Xml",
                                         L"x-schema:Nested.xml", L"x-schema:Upper.XML"}));
}

TEST_F(XMLLoader, MissingFolderAddsNothingButCreatesTheCache) {
    CTempFolder folder;
    EXPECT_FALSE(loader.AddSchemasFromFolder(folder.Path() + L"\\absent", true));
    EXPECT_TRUE(loader.GetSchemaCache());
    EXPECT_TRUE(CachedUris(loader).empty());
}

TEST_F(XMLLoader, ClearSchemaCacheDropsCacheAndParseError) {
    AddDeviceSchema();
    EXPECT_FALSE(loader.IsValid(L"", kAddressTooLarge, true));
    EXPECT_FALSE(loader.GetLastParseError().empty());
    loader.ClearSchemaCache();
    EXPECT_FALSE(loader.GetSchemaCache());
    EXPECT_TRUE(loader.GetLastParseError().empty());
    // Without a cache the same text is no longer validated.
    EXPECT_TRUE(loader.IsValid(L"", kAddressTooLarge, true));
}

TEST_F(XMLLoader, AddingSchemasEmptiesTheLastParseError) {
    EXPECT_FALSE(loader.IsValid(L"", L"<a", false));
    EXPECT_FALSE(loader.GetLastParseError().empty());
    loader.AddSchemas(SchemaFolder(), {});
    EXPECT_TRUE(loader.GetLastParseError().empty());
}

TEST_F(XMLLoader, SetSchemaCacheSharesOneCacheBetweenLoaders) {
    AddDeviceSchema();
    CXMLLoaderImpl other;
    other.SetSchemaCache(loader.GetSchemaCache());
    EXPECT_FALSE(other.IsValid(L"", kAddressTooLarge, true));
    other.SetSchemaCache(nullptr);
    EXPECT_TRUE(other.IsValid(L"", kAddressTooLarge, true));
}

TEST_F(XMLLoader, CheckNamespaceFindsANamespaceTheDocumentUses) {
    CComPtr<IXMLDOMDocument2> document = loader.LoadFromString(
        L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
        L"<FDTFunctionCall func:functionId='0'/></FDT>",
        false, GetNullNamespaceManager());
    EXPECT_NO_THROW(loader.CheckNamespace(document, L"x-schema:DTMFunctionCallSchema.xml"));
    EXPECT_NO_THROW(loader.CheckNamespace(document, L"x-schema:DTMFunctionsSchema.xml"));

    for (const wchar_t* uri : {L"x-schema:DTMParameterSchema.xml", L"X-SCHEMA:DTMFUNCTIONSSCHEMA.XML"}) {
        CBaseException e = Caught([&] { loader.CheckNamespace(document, uri); });
        EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_XML_FORMAT);
        EXPECT_EQ(e.GetMessage(), uri);
        EXPECT_THAT(e.GetLocation(), HasSubstr(L"CXMLLoaderImpl::CheckNamespace"));
    }
    try {
        loader.CheckNamespace(nullptr, L"x-schema:DTMFunctionsSchema.xml");
        FAIL();
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
}

// Outside documents never make the DTM read a file: entities and DTDs from outside stay unresolved.
TEST_F(XMLLoader, ExternalEntitiesAreNeverResolved) {
    AddDeviceSchema();
    CTempFolder folder;
    const std::wstring secret = folder.Write("secret.txt", "SECRET");
    const std::wstring text =
        L"<?xml version='1.0'?><!DOCTYPE Note [<!ENTITY x SYSTEM 'file://" + secret + L"'>]><Note>&x;</Note>";
    for (bool validate : {false, true}) {
        for (bool resolveExternals : {false, true}) {
            loader.SetResolveExternals(resolveExternals);
            CComPtr<IXMLDOMDocument2> document;
            try {
                document = loader.LoadFromString(text, validate, GetNullNamespaceManager());
            } catch (const CBaseException&) {
                continue; // refusing the document is as good
            }
            EXPECT_THAT(Text(document), ::testing::Not(HasSubstr(L"SECRET")));
        }
    }
}

// Threads share the loader and its cache; each gets its own documents and its own failure texts.
TEST_F(XMLLoader, ThreadsShareTheLoader) {
    AddDeviceSchema();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                try {
                    if (!loader.LoadFromString(kValidDevice, true, GetNullNamespaceManager()))
                        ++wrong;
                } catch (...) {
                    ++wrong;
                }
                CBaseException e =
                    Caught([&] { loader.LoadFromString(kAddressTooLarge, true, GetNullNamespaceManager()); });
                if (e.GetErrorCode() != ERR_INVALID_XML_FORMAT || e.GetMessage().rfind(L"Error #: ", 0) != 0)
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(XMLLoaderProcessWide, OneLoaderForTheProcess) {
    EXPECT_EQ(&GetXMLLoader(), &GetXMLLoader());
    EXPECT_TRUE(dynamic_cast<CXMLLoaderImpl*>(&GetXMLLoader()));
}
