// The concrete core on the frame thread over a DTM folder of fixture files: a branding with two
// device types and the languages 1033, 1031 and 1040, a language file with 1033 and 1031, and the
// settings file a test writes. The frame's schemas are those of FDT 1.2.1.
#pragma once

#include "common/Services.h"
#include "common/tests/TempFolder.h"
#include "common/tests/TestServices.h"
#include "dtmbase/core/DTMCoreImpl.h"
#include "dtmbase/documents/DTMState.h"
#include "frame/schemas/SchemaFolder.h"
#include "platform/com/Bstr.h"
#include "platform/fdt/tests/FrameContainerDouble.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corefixture {

inline const wchar_t kHart[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

// The device type element of the branding's device type of that name.
inline std::wstring DeviceType(const std::wstring& name, const std::wstring& bus = kHart) {
    return L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='54' "
           L"deviceTypeId='13'><fdt:VersionInformation name='" +
           name +
           L"' vendor='Orbelle' version='1' date='2026-12-26'/><fdt:BusCategories><fdt:BusCategory "
           L"busCategory='" +
           bus +
           L"' busCategoryName='HART'><fdt:CommunicationTypeEntry communicationType='required'/>"
           L"</fdt:BusCategory></fdt:BusCategories></fdt:DtmDeviceType>";
}

inline std::string BrandedDeviceType(const std::string& name) {
    return R"(<DeviceType name=")" + name + R"("><DeviceTypeInfoXML>
  <fdt:DtmDeviceType xmlns:fdt="x-schema:FDTDataTypesSchema.xml" manufacturerId="54" deviceTypeId="13">
    <fdt:VersionInformation name=")" +
           name + R"(" vendor="Orbelle" version="1" date="2026-12-26"/>
    <fdt:SupportedLanguages><fdt:LanguageId languageId="1033"/><fdt:LanguageId languageId="1031"/>
      <fdt:LanguageId languageId="1040"/></fdt:SupportedLanguages>
    <fdt:BusCategories><fdt:BusCategory busCategory="036D1498-387B-11D4-86E1-00E0987270B9" busCategoryName="HART">
      <fdt:CommunicationTypeEntry communicationType="required"/></fdt:BusCategory></fdt:BusCategories>
  </fdt:DtmDeviceType></DeviceTypeInfoXML>
  <DTMDeviceIdentInfoXML protocolId="036D1498-387B-11D4-86E1-00E0987270B9">
    <FDT xmlns="x-schema:FDTHARTDeviceTypeIdentSchema.xml"><DeviceTypeIdentification id=")" +
           name + R"("/></FDT>
  </DTMDeviceIdentInfoXML>
  <DevicePicture path="Images\)" +
           name + R"(.bmp"/><DeviceIcon path="Images\)" + name + R"(.ico"/></DeviceType>)";
}

inline std::string Branding() {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<DTMBrandingData><DTMInformationXML>
  <FDT xmlns="x-schema:DTMInformationSchema.xml" xmlns:fdt="x-schema:FDTDataTypesSchema.xml"><DtmInfo>
    <fdt:VersionInformation name="Tessaro" vendor="Orbelle" version="2.4.0.7" date="2026-12-26"/>
    <FDTVersion major="1" minor="2" release="1" build="0"/>
  </DtmInfo></FDT>
</DTMInformationXML><SupportedDeviceTypes>)" +
           BrandedDeviceType("KorvanePyrel1") + BrandedDeviceType("KorvanePyrel2") +
           R"(</SupportedDeviceTypes>
<CompanyLogo path="Images\Logo.bmp"/><AboutFile path="HTML\About.htm"/></DTMBrandingData>)";
}

inline std::string LanguageFile() {
    std::string texts;
    for (const char* key :
         {"ID_MANUFACTURER", "ID_CATEGORY_OF_DEVICE", "DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL"})
        texts += std::string(R"(<text key=")") + key + R"("><locale code="en-US">)" + key +
                 R"( en</locale><locale code="de-DE">)" + key + " de</locale></text>";
    return R"(<?xml version="1.0" encoding="utf-8"?><NLS><languages><language lcid="1033" code="en-US"/>
<language lcid="1031" code="de-DE"/></languages><texts>)" +
           texts + "</texts></NLS>";
}

// A logger that keeps the configurations it is given, besides the entries.
class CConfigurationLogger : public CRecordingLogger {
public:
    bool Configure(const std::wstring& configuration) override {
        configurations.push_back(configuration);
        return true;
    }
    std::vector<std::wstring> configurations;
};

// The core with its members and parts in reach of the tests.
class CTestCore : public CDTMCoreImpl {
public:
    using CDTMCoreImpl::m_pDeviceModel;
    using CDTMCoreImpl::m_slaveAddress;
    using CDTMCoreImpl::Worker;

    void ReplaceModel(IDeviceModel* model) { m_pDeviceModel.reset(model); }
    LONG IdentityState() { return Identity().State(); }
    void SetIdentityState(LONG state) { Identity().SetState(state); }

    const unsigned& m_cyclicInterval = m_settings.cyclicInterval;
    const std::wstring& m_logFileName = m_settings.logFileName;
    const std::wstring& m_logLevel = m_settings.logLevel;
    const std::wstring& m_truncate = m_settings.truncate;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.File("XML"));
        std::filesystem::create_directories(folder.File("NLS"));
        CTempFolder::Write(folder.File("XML/DTMInfo.xml"), Branding());
        CTempFolder::Write(folder.File("NLS/Language.xml"), LanguageFile());
        setenv("DTM_MODULE_DIR", folder.Path().c_str(), 1);
        setenv("DTM_APPDATA_DIR", folder.File("appdata").c_str(), 1);
        frame.Double().Script(
            L"GetXMLSchemaPath",
            {.text = win32::WindowsPath(frameschemas::SchemaFolder(frameschemas::Flavour::Fdt121))});
    }
    void TearDown() override {
        if (core)
            frame.Run([this] {
                core->Terminate();
                core.reset();
            });
        unsetenv("DTM_MODULE_DIR");
        unsetenv("DTM_APPDATA_DIR");
        unsetenv("DTM_OS_MAJOR_VERSION");
        services_for_test::ResetLanguageSupport();
    }

    void WriteSettings(const std::string& body) {
        CTempFolder::Write(folder.File("XML/DTMSettings.xml"),
                           "<?xml version=\"1.0\"?><configuration><appSettings>" + body +
                               "</appSettings></configuration>");
    }
    // Creates and initialises the core; before is run on the frame thread in between.
    void Start(const std::function<void(CTestCore&)>& before = {}) {
        bool initialized = false;
        frame.Run([&] {
            core = std::make_unique<CTestCore>();
            if (before)
                before(*core);
            initialized = core->Initialize(nullptr, nullptr);
        });
        ASSERT_TRUE(initialized);
    }
    void Run(const std::function<void()>& work) { frame.Run(work); }
    bool Call(const std::function<HRESULT(VARIANT_BOOL*)>& entry) {
        VARIANT_BOOL result = VARIANT_TRUE;
        HRESULT hr = E_UNEXPECTED;
        frame.Run([&] { hr = entry(&result); });
        EXPECT_EQ(S_OK, hr);
        return result == VARIANT_TRUE;
    }
    std::wstring Text(const std::function<HRESULT(BSTR*)>& entry) {
        BSTR text = nullptr;
        HRESULT hr = E_UNEXPECTED;
        frame.Run([&] { hr = entry(&text); });
        EXPECT_EQ(S_OK, hr);
        std::wstring result = com::BstrText(text);
        SysFreeString(text);
        return result;
    }
    LONG State() {
        LONG state = -1;
        frame.Run([&] { state = core->GetState(); });
        return state;
    }
    void Force(LONG state) {
        frame.Run([&] { core->SetState(state, true, L""); });
    }
    void PersistInitNew() {
        HRESULT hr = E_FAIL;
        frame.Run([&] { hr = core->_InitNew(); });
        ASSERT_EQ(S_OK, hr);
    }
    bool Environment() {
        return Call([this](VARIANT_BOOL* r) {
            frame.Container()->AddRef();
            return core->_Environment(CComBSTR(L"SYS"), frame.Container(), r);
        });
    }
    bool InitNew(const std::wstring& deviceType = DeviceType(L"KorvanePyrel1")) {
        return Call([&](VARIANT_BOOL* r) { return core->_InitNew(CComBSTR(deviceType.c_str()), r); });
    }
    bool Config() {
        return Call([this](VARIANT_BOOL* r) {
            return core->_Config(CComBSTR(L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'>"
                                          L"<UserInformation userLevel='maintenance'/></FDT>"),
                                 r);
        });
    }
    // Up to Configured along the new data set's path.
    void Configure() {
        PersistInitNew();
        ASSERT_TRUE(Environment());
        ASSERT_TRUE(InitNew());
        ASSERT_TRUE(Config());
        ASSERT_EQ(DTM_STATE_CONFIGURED, State());
    }
    std::vector<std::wstring> FrameArgs(const std::wstring& method, size_t index) {
        std::vector<std::wstring> found;
        for (const auto& call : frame.Double().Calls())
            if (call.method == method && call.args.size() > index)
                found.push_back(call.args[index]);
        return found;
    }
    size_t FrameCalls(const std::wstring& method) {
        const auto calls = frame.Double().Calls();
        return std::count_if(calls.begin(), calls.end(),
                             [&](const auto& call) { return call.method == method; });
    }
    std::vector<LogEntry> Errors() {
        std::vector<LogEntry> errors;
        for (const LogEntry& entry : logger.Entries())
            if (entry.level == LOG_LEVEL_ERROR)
                errors.push_back(entry);
        return errors;
    }
    // The folder of the fixture in the Windows form, with its trailing "\".
    std::wstring DtmFolder() const { return win32::WindowsPath(folder.Path().string()) + L"\\"; }

    CTempFolder folder;
    CConfigurationLogger logger;
    CFrameContainerThread frame;
    std::unique_ptr<CTestCore> core;
};

} // namespace corefixture
