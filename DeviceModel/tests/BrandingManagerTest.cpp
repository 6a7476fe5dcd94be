#include "DeviceModel/BrandingManager.h"

#include "common/BaseException.h"
#include "common/Paths.h"
#include "common/XMLLoader.h"
#include "common/tests/TempFolder.h"
#include "common/tests/TestServices.h"
#include "platform/com/Bstr.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

const char kInformation[] =
    "<DTMInformationXML>"
    "<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    "<DtmInfo><fdt:VersionInformation name='Test DTM' vendor='V' version='2.1' date='2026-01-01'/>"
    "<FDTVersion major='1' minor='2'/>%DEVICETYPES%</DtmInfo></FDT>"
    "</DTMInformationXML>";

std::string DeviceTypeInfo(const std::string& name) {
    return "<DeviceTypeInfoXML><fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           "<fdt:VersionInformation name=\"" +
           name + "\"/></fdt:DtmDeviceType></DeviceTypeInfoXML>";
}

// Three device types: Alpha with everything, Beta with a large picture only, and one whose name
// holds a single quote.
std::string BrandingFile(const std::string& ownDeviceTypes = "") {
    std::string information = kInformation;
    information.replace(information.find("%DEVICETYPES%"), 13, ownDeviceTypes);
    return "<?xml version='1.0'?><DTMBrandingData>" + information +
           "<SupportedDeviceTypes>"
           "<DeviceType name='Alpha'>" +
           DeviceTypeInfo("Alpha") +
           "<DTMDeviceIdentInfoXML protocolId='P1'><FDT id='alpha-p1'/></DTMDeviceIdentInfoXML>"
           "<DTMDeviceIdentInfoXML protocolId='P2'><FDT id='alpha-p2'/></DTMDeviceIdentInfoXML>"
           "<DevicePicture path='Images\\alpha.bmp'/>"
           "<LargeDevicePicture path='Images\\alpha-large.bmp'/>"
           "<DeviceIcon path='C:\\Icons\\alpha.ico'/>"
           "</DeviceType>"
           "<DeviceType name='Beta'>" +
           DeviceTypeInfo("Beta") +
           "<DTMDeviceIdentInfoXML protocolId='P1'><FDT id='beta-p1'/></DTMDeviceIdentInfoXML>"
           "<LargeDevicePicture path='Images\\beta-large.bmp'/>"
           "<DeviceIcon/>"
           "</DeviceType>"
           "<DeviceType name=\"O'Neil\">" +
           DeviceTypeInfo("O'Neil") +
           "<DTMDeviceIdentInfoXML protocolId='P1'><FDT id='oneil-p1'/></DTMDeviceIdentInfoXML>"
           "<DevicePicture path='oneil.bmp'/>"
           "</DeviceType>"
           "</SupportedDeviceTypes>"
           "<CompanyLogo path='Images\\logo.bmp'/>"
           "<AboutFile path='/srv/dtm/about.htm'/>"
           "</DTMBrandingData>";
}

std::wstring Xml(IXMLDOMNode* node) {
    CComBSTR text;
    EXPECT_TRUE(SUCCEEDED(node->get_xml(&text)));
    return text.str();
}

CComPtr<IXMLDOMNode> Select(IXMLDOMNode* context, const std::wstring& query) {
    CComPtr<IXMLDOMNode> node;
    CComBSTR text(query);
    context->selectSingleNode(text, &node);
    return node;
}

std::vector<std::wstring> SelectAttributes(IXMLDOMNode* context, const std::wstring& query) {
    std::vector<std::wstring> values;
    CComPtr<IXMLDOMNodeList> list;
    CComBSTR text(query);
    if (FAILED(context->selectNodes(text, &list)) || !list)
        return values;
    long count = 0;
    list->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        list->get_item(i, &node);
        CComBSTR value;
        node->get_text(&value);
        values.push_back(value.str());
    }
    return values;
}

std::wstring Description(USHORT code) {
    return CBaseException(L"", code, L"").GetDescription();
}

class BrandingManagerTest : public ::testing::Test {
protected:
    // Writes the file and initializes the manager with it; true when a document is held.
    bool Load(const std::string& content, const std::string& name = "DTMInfo.xml") {
        CTempFolder::Write(m_folder.File(name), content);
        return m_manager.Initialize(m_folder.WidePath(name));
    }
    std::vector<LogEntry> Entries() { return m_log.Entries(); }
    // The whole held document, reached through a node that lives in it.
    std::wstring HeldDocumentXml() {
        CComPtr<IXMLDOMNode> node = m_manager.GetDeviceIdentInformation(L"Alpha", L"P1");
        CComPtr<IXMLDOMDocument> document;
        if (!node || FAILED(node->get_ownerDocument(&document)) || !document)
            return L"";
        return Xml(document);
    }

    CTempFolder m_folder;
    CRecordingLogger m_log;
    CBrandingManager m_manager;
    const std::wstring m_dtmFolder = GetModuleDirectory();
};

// Every getter with its empty answer, for the cases where nothing may come back.
struct Getter {
    const char* name;
    std::function<bool(const CBrandingManager&)> isEmpty;
};

std::vector<Getter> AllGetters() {
    return {
        {"GetDTMInformation", [](const CBrandingManager& m) { return m.GetDTMInformation() == nullptr; }},
        {"GetDeviceIdentInformation",
         [](const CBrandingManager& m) { return m.GetDeviceIdentInformation(L"Alpha", L"P1") == nullptr; }},
        {"GetCompanyLogoPath", [](const CBrandingManager& m) { return m.GetCompanyLogoPath().empty(); }},
        {"GetDevicePicturePath",
         [](const CBrandingManager& m) { return m.GetDevicePicturePath(L"Alpha").empty(); }},
        {"GetLargeDevicePicturePath",
         [](const CBrandingManager& m) { return m.GetLargeDevicePicturePath(L"").empty(); }},
        {"GetDeviceIconPath",
         [](const CBrandingManager& m) { return m.GetDeviceIconPath(L"Alpha").empty(); }},
        {"GetAboutFilePath", [](const CBrandingManager& m) { return m.GetAboutFilePath().empty(); }},
    };
}

} // namespace

TEST_F(BrandingManagerTest, WithoutBrandingDocumentEveryGetterIsEmptyAndSilent) {
    for (const char* content :
         {"<?xml version='1.0'?><OtherRoot><CompanyLogo path='x.bmp'/></OtherRoot>", ""}) {
        SCOPED_TRACE(content);
        CBrandingManager manager;
        if (*content) {
            CTempFolder::Write(m_folder.File("other.xml"), content);
            EXPECT_FALSE(manager.Initialize(m_folder.WidePath("other.xml")));
        }
        for (const Getter& getter : AllGetters())
            EXPECT_TRUE(getter.isEmpty(manager)) << getter.name;
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(BrandingManagerTest, MissingFileLogsTheLoadFailureOnce) {
    EXPECT_FALSE(m_manager.Initialize(m_folder.WidePath("absent.xml")));

    const std::vector<LogEntry> entries = Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(LOG_LEVEL_ERROR, entries[0].level);
    EXPECT_EQ(L"", entries[0].category);
    EXPECT_EQ(Description(ERR_INVALID_XML_FORMAT), entries[0].message);
    EXPECT_EQ(GetXMLLoader().GetLastParseError(), entries[0].details);
    EXPECT_FALSE(entries[0].details.empty());
}

TEST_F(BrandingManagerTest, FailedLoadKeepsTheDocumentHeldBefore) {
    ASSERT_TRUE(Load(BrandingFile()));
    EXPECT_TRUE(Load("<?xml version='1.0'?><OtherRoot/>", "other.xml"));
    EXPECT_TRUE(m_manager.Initialize(m_folder.WidePath("absent.xml")));
    EXPECT_EQ(m_dtmFolder + L"Images\\logo.bmp", m_manager.GetCompanyLogoPath());
}

TEST_F(BrandingManagerTest, DTMInformationGetsANewDeviceTypeListInFileOrder) {
    ASSERT_TRUE(Load(BrandingFile()));
    const std::wstring before = HeldDocumentXml();

    CComPtr<IXMLDOMNode> information = m_manager.GetDTMInformation();
    ASSERT_NE(nullptr, information);

    CComPtr<IXMLDOMNode> parent;
    information->get_parentNode(&parent);
    EXPECT_EQ(nullptr, parent) << "the copy is detached";
    CComPtr<IXMLDOMNode> last;
    ASSERT_TRUE(SUCCEEDED(Select(information, L"./DtmInfo")->get_lastChild(&last)));
    CComBSTR name, uri;
    last->get_nodeName(&name);
    last->get_namespaceURI(&uri);
    EXPECT_EQ(L"DtmDeviceTypes", name.str());
    EXPECT_EQ(L"x-schema:DTMInformationSchema.xml", uri.str());
    EXPECT_EQ((std::vector<std::wstring>{L"Alpha", L"Beta", L"O'Neil"}),
              SelectAttributes(information,
                               L"./DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType/fdt:VersionInformation/@name"));
    EXPECT_EQ(L"Test DTM", SelectAttributes(information, L"./DtmInfo/fdt:VersionInformation/@name").at(0));

    // The file's own copy is untouched: asking again builds the same list, not a longer one.
    CComPtr<IXMLDOMNode> again = m_manager.GetDTMInformation();
    EXPECT_EQ(Xml(information), Xml(again));
    EXPECT_EQ(before, HeldDocumentXml());
    EXPECT_TRUE(Entries().empty());
}

TEST_F(BrandingManagerTest, DTMInformationAppendsBehindTheFilesOwnDeviceTypes) {
    ASSERT_TRUE(Load(BrandingFile("<DtmDeviceTypes><fdt:DtmDeviceType><fdt:VersionInformation name='Own'/>"
                                  "</fdt:DtmDeviceType></DtmDeviceTypes>")));
    CComPtr<IXMLDOMNode> information = m_manager.GetDTMInformation();
    ASSERT_NE(nullptr, information);
    EXPECT_EQ((std::vector<std::wstring>{L"Own", L"Alpha", L"Beta", L"O'Neil"}),
              SelectAttributes(information,
                               L"./DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType/fdt:VersionInformation/@name"));
    EXPECT_EQ(1u, SelectAttributes(information, L"./DtmInfo/DtmDeviceTypes").size());
}

TEST_F(BrandingManagerTest, DTMInformationStopsAtADeviceTypeWithoutDescription) {
    std::string file = BrandingFile();
    const std::string beta = DeviceTypeInfo("Beta");
    file.erase(file.find(beta), beta.size());
    ASSERT_TRUE(Load(file));

    CComPtr<IXMLDOMNode> information = m_manager.GetDTMInformation();
    ASSERT_NE(nullptr, information);
    EXPECT_EQ((std::vector<std::wstring>{L"Alpha"}),
              SelectAttributes(information,
                               L"./DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType/fdt:VersionInformation/@name"));
    const std::vector<LogEntry> entries = Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(L"COM exception", entries[0].message);
    EXPECT_NE(std::wstring::npos, entries[0].location.find(L"CBrandingManager::GetDTMInformation"));
}

TEST_F(BrandingManagerTest, DTMInformationMissingGivesNoneAndOneEntry) {
    for (const char* broken :
         {"<DTMBrandingData><SupportedDeviceTypes/></DTMBrandingData>",
          "<DTMBrandingData><DTMInformationXML><FDT/></DTMInformationXML></DTMBrandingData>"}) {
        SCOPED_TRACE(broken);
        CBrandingManager manager;
        CTempFolder::Write(m_folder.File("broken.xml"), broken);
        ASSERT_TRUE(manager.Initialize(m_folder.WidePath("broken.xml")));
        const size_t logged = Entries().size();
        CComPtr<IXMLDOMNode> information = manager.GetDTMInformation();
        // Without FDT nothing was built; without DtmInfo the copy was.
        EXPECT_EQ(std::string(broken).find("<FDT/>") != std::string::npos, information != nullptr);
        ASSERT_EQ(logged + 1, Entries().size());
        EXPECT_EQ(L"COM exception", Entries().back().message);
    }
}

TEST_F(BrandingManagerTest, DeviceIdentInformationByNameAndProtocol) {
    ASSERT_TRUE(Load(BrandingFile()));
    struct Case {
        std::wstring name, protocol;
        std::optional<std::wstring> id; // none: no entry in the file
    };
    const Case cases[] = {
        {L"Alpha", L"P2", L"alpha-p2"},
        {L"Beta", L"P1", L"beta-p1"},
        {L"O'Neil", L"P1", L"oneil-p1"}, // a quote in the name still finds its device type
        {L"Beta", L"P2", std::nullopt},
        {L"Gamma", L"P1", std::nullopt},
        // Texts that would widen a naively built query must match nothing.
        {L"Alpha", L"P9' or @protocolId='P1", std::nullopt},
        {L"x' or @name='Beta", L"P1", std::nullopt},
        {L"x\" or @name=\"Beta", L"P1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()) + " / " +
                     std::string(c.protocol.begin(), c.protocol.end()));
        CComPtr<IXMLDOMNode> node = m_manager.GetDeviceIdentInformation(c.name, c.protocol);
        if (!c.id) {
            EXPECT_EQ(nullptr, node);
            continue;
        }
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(*c.id, SelectAttributes(node, L"./@id").at(0));
        CComPtr<IXMLDOMNode> parent;
        node->get_parentNode(&parent);
        EXPECT_NE(nullptr, parent) << "the node of the held document, not a copy";
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(BrandingManagerTest, NameWithBothQuotesIsRefusedAndLogged) {
    ASSERT_TRUE(Load(BrandingFile()));
    EXPECT_EQ(nullptr, m_manager.GetDeviceIdentInformation(L"Alpha", L"P1'\""));
    EXPECT_EQ(L"", m_manager.GetDevicePicturePath(L"a'b\"c"));
    const std::vector<LogEntry> entries = Entries();
    ASSERT_EQ(2u, entries.size());
    for (const LogEntry& entry : entries)
        EXPECT_EQ(Description(ERR_INVALID_ARGUMENT), entry.message);
}

TEST_F(BrandingManagerTest, PathGettersMakeRelativePathsAbsolute) {
    ASSERT_TRUE(Load(BrandingFile()));
    struct Case {
        const char* getter;
        std::wstring path;
    };
    const Case cases[] = {
        {"logo", m_dtmFolder + L"Images\\logo.bmp"},
        {"about", L"/srv/dtm/about.htm"},
        {"picture Alpha", m_dtmFolder + L"Images\\alpha.bmp"},
        {"picture O'Neil", m_dtmFolder + L"oneil.bmp"},
        {"icon Alpha", L"C:\\Icons\\alpha.ico"},
        {"large Beta", m_dtmFolder + L"Images\\beta-large.bmp"},
        {"large first", m_dtmFolder + L"Images\\alpha-large.bmp"},
    };
    const auto read = [this](const std::string& getter) {
        if (getter == "logo")
            return m_manager.GetCompanyLogoPath();
        if (getter == "about")
            return m_manager.GetAboutFilePath();
        if (getter == "picture Alpha")
            return m_manager.GetDevicePicturePath(L"Alpha");
        if (getter == "picture O'Neil")
            return m_manager.GetDevicePicturePath(L"O'Neil");
        if (getter == "icon Alpha")
            return m_manager.GetDeviceIconPath(L"Alpha");
        if (getter == "large Beta")
            return m_manager.GetLargeDevicePicturePath(L"Beta");
        return m_manager.GetLargeDevicePicturePath(L"");
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.path, read(c.getter)) << c.getter;
    EXPECT_TRUE(Entries().empty());
}

TEST_F(BrandingManagerTest, PathGetterFailuresLogTheirCode) {
    ASSERT_TRUE(Load(BrandingFile()));
    struct Case {
        const char* what;
        std::function<std::wstring()> get;
        USHORT code;
    };
    const Case cases[] = {
        {"unknown device type", [this] { return m_manager.GetDevicePicturePath(L"Gamma"); },
         ERR_INVALID_XPATH},
        {"no element", [this] { return m_manager.GetDevicePicturePath(L"Beta"); }, ERR_INVALID_XPATH},
        {"no path attribute", [this] { return m_manager.GetDeviceIconPath(L"Beta"); },
         ERR_MISSING_XML_ATTRIBUTE},
        {"name that would select another device type",
         [this] { return m_manager.GetLargeDevicePicturePath(L"x' or @name='Beta"); }, ERR_INVALID_XPATH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t logged = Entries().size();
        EXPECT_EQ(L"", c.get());
        const std::vector<LogEntry> entries = Entries();
        ASSERT_EQ(logged + 1, entries.size());
        EXPECT_EQ(LOG_LEVEL_ERROR, entries.back().level);
        EXPECT_EQ(Description(c.code), entries.back().message);
    }
}

TEST(BrandingPaths, MakeAbsolutePath) {
    const std::wstring folder = GetModuleDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.back() == L'\\' || folder.back() == L'/');
    EXPECT_EQ(::GetModuleDirectory(win32::ThisModule()), folder);

    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Images\\logo.bmp", folder + L"Images\\logo.bmp"},
        {L".\\XML\\DTMInfo.xml", folder + L".\\XML\\DTMInfo.xml"},
        {L"", folder},
        {L"C:\\Logos\\logo.bmp", L"C:\\Logos\\logo.bmp"},
        {L"share\\D:\\x.bmp", L"share\\D:\\x.bmp"},
        {L"/opt/dtm/logo.bmp", L"/opt/dtm/logo.bmp"},
        {L"\\opt\\dtm\\logo.bmp", L"\\opt\\dtm\\logo.bmp"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(expected, MakeAbsolutePath(path)) << std::string(path.begin(), path.end());
}

TEST(BrandingPaths, CreateDirectoryPathIsTrueOnlyWhenCreatedNow) {
    CTempFolder folder;
    const std::wstring nested = folder.WidePath("a/b/c");
    EXPECT_TRUE(CreateDirectoryPath(nested));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("a/b/c")));
    EXPECT_FALSE(CreateDirectoryPath(nested));

    CTempFolder::Write(folder.File("file"), "x");
    EXPECT_FALSE(CreateDirectoryPath(folder.WidePath("file/sub")));
    EXPECT_FALSE(CreateDirectoryPath(L""));
}

// Sets an environment variable for one scope and puts the old value back.
class CScopedEnvironment {
public:
    CScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        if (const char* previous = std::getenv(name))
            m_previous = previous;
        setenv(name, value.c_str(), 1);
    }
    ~CScopedEnvironment() {
        if (m_previous)
            setenv(m_name, m_previous->c_str(), 1);
        else
            unsetenv(m_name);
    }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_previous;
};

TEST(BrandingPaths, AppDataFolderFollowsTheEnvironment) {
    CTempFolder folder;
    {
        CScopedEnvironment appData("DTM_APPDATA_DIR", folder.Path().string());
        EXPECT_EQ(folder.Path().string(), win32::NativePath(GetAppDataFolder()));
    }
    // A folder the shell cannot hand out in its buffer gives the empty text.
    CScopedEnvironment appData("DTM_APPDATA_DIR", "/" + std::string(400, 'x'));
    EXPECT_EQ(L"", GetAppDataFolder());
}

// The branding file the DTM ships beside its library, as the DTM object names it.
TEST(ShippedBrandingFile, DescribesEachDeviceTypeConsistently) {
    CRecordingLogger log;
    CBrandingManager manager;
    ASSERT_TRUE(manager.Initialize(L".\\XML\\DTMInfo.xml"));

    CComPtr<IXMLDOMNode> information = manager.GetDTMInformation();
    ASSERT_NE(nullptr, information);
    EXPECT_FALSE(SelectAttributes(information, L"./DtmInfo/fdt:VersionInformation/@version").at(0).empty());
    const std::vector<std::wstring> names = SelectAttributes(
        information, L"./DtmInfo/DtmDeviceTypes/fdt:DtmDeviceType/fdt:VersionInformation/@name");
    ASSERT_FALSE(names.empty());

    const std::wstring hart = L"036D1498-387B-11D4-86E1-00E0987270B9";
    for (const std::wstring& name : names) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        // The device type's own name is the key of its branding entry.
        EXPECT_NE(nullptr, manager.GetDeviceIdentInformation(name, hart));
        EXPECT_EQ(0u, manager.GetDevicePicturePath(name).find(GetModuleDirectory()));
        EXPECT_EQ(0u, manager.GetLargeDevicePicturePath(name).find(GetModuleDirectory()));
        EXPECT_EQ(0u, manager.GetDeviceIconPath(name).find(GetModuleDirectory()));
    }
    // The device the generated layer expects: manufacturer 0x36, device type 0x0D, over HART.
    EXPECT_EQ(L"54", SelectAttributes(information, L".//fdt:DtmDeviceType/@manufacturerId").at(0));
    EXPECT_EQ(L"13", SelectAttributes(information, L".//fdt:DtmDeviceType/@deviceTypeId").at(0));
    EXPECT_EQ(hart,
              SelectAttributes(information, L".//fdt:DtmDeviceType//fdt:BusCategory/@busCategory").at(0));
    EXPECT_EQ(0u, manager.GetCompanyLogoPath().find(GetModuleDirectory()));
    EXPECT_EQ(0u, manager.GetAboutFilePath().find(GetModuleDirectory()));
    EXPECT_TRUE(log.Entries().empty());
}
