// The concrete core's device type, persistent parts, state observer and parameter document, over
// the full generated layer.
#include "dtmbase/core/tests/CoreFixture.h"

#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/CommunicationService.h"
#include "DeviceModel/DeviceModelBase.h"
#include "DeviceModel/Descriptions/DocumentationService.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/HartTestDoubles.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/documents/DTMParameterDocumentImpl.h"
#include "dtmbase/documents/DocumentXml.h"
#include "dtmbase/tests/PersistenceDoubles.h"
#include "platform/com/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

using namespace corefixture;

namespace {

// The number of parts a saved data set holds: after the leading text and the version.
ULONG SavedParts(CTestCore& core) {
    CComPtr<IStream> stream;
    CreateMemoryStream(&stream);
    EXPECT_EQ(S_OK, core._Save(stream, FALSE));
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG length = 0;
    stream->Read(&length, 4, nullptr);
    std::vector<BYTE> skipped(length);
    stream->Read(skipped.data(), length, nullptr);
    ULONG version = 0;
    ULONG parts = 0;
    stream->Read(&version, 4, nullptr);
    stream->Read(&parts, 4, nullptr);
    return parts;
}

// Function id -> the Status element's enabled attribute, for each function of the document.
std::vector<std::pair<std::wstring, std::wstring>> Functions(const std::wstring& document) {
    std::vector<std::pair<std::wstring, std::wstring>> functions;
    CComPtr<IXMLDOMDocument2> dom = GetXMLLoader().LoadFromString(document, false, GetNullNamespaceManager());
    for (const CComPtr<IXMLDOMNode>& node : fdtdoc::SelectNodes(dom, L"//*[@functionId]"))
        functions.emplace_back(CXMLUtilities::GetAttributeValue(node, L"", L"functionId", true),
                               CXMLUtilities::GetAttributeValue(node, L"Status", L"enabled", true));
    return functions;
}

std::wstring ParameterDocument(const std::wstring& tag, const std::wstring& slaveAddress) {
    std::wstring bus;
    if (slaveAddress != L"<none>")
        bus = L"<BusInformation><SlaveAddress slaveAddress='" + slaveAddress + L"'/></BusInformation>";
    return L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<DtmDevice fdt:tag='" +
           tag + L"'>" + bus + L"</DtmDevice></FDT>";
}

class DTMCoreImpl : public CoreTest {
protected:
    // The slave address as the device model holds it (offline parameter 1).
    ULONG ModelAddress() {
        CVirtualMemory* offline = core->m_pDeviceModel->GetParameters()->GetStore(1);
        return offline->GetCheckedParameter(1)->GetValueWrapper()->GetULong();
    }
    std::vector<std::pair<std::wstring, std::wstring>> ListedFunctions() {
        return Functions(Text([this](BSTR* text) {
            return core->_GetFunctions(
                CComBSTR(L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='engineering'/>"),
                text);
        }));
    }
};

} // namespace

TEST_F(DTMCoreImpl, NewDeviceTypeReachesConfiguredWithTheRealModel) {
    Start();
    EXPECT_EQ(L"", core->Callback_GetTag());
    Configure();

    Run([&] {
        EXPECT_EQ(L"KorvanePyrel1", core->Callback_GetTag());
        EXPECT_EQ(0, core->m_slaveAddress.GetSlaveAddress());
        auto* documentation =
            dynamic_cast<CDocumentationService*>(core->m_pDeviceModel->GetDocumentationService());
        ASSERT_NE(nullptr, documentation);
        // The sections are there already.
        EXPECT_FALSE(documentation->AddDocumentationForDataSet(2, 1, L"x", L"y"));
        EXPECT_FALSE(documentation->AddDocumentationForDataSet(3, 2, L"x", L"y"));
        const auto& keys = core->m_pDeviceModel->GetParameters()->GetStore(2)->GetNotificationKeys();
        EXPECT_EQ(1, std::count(keys.begin(), keys.end(), L"Wendrake.UICtrl"));
        EXPECT_EQ(3u, SavedParts(*core));
    });
    const std::vector<std::pair<std::wstring, std::wstring>> configured = {
        {L"3", L"0"}, {L"4", L"0"}, {L"10", L"1"}, {L"2", L"1"}};
    EXPECT_EQ(configured, ListedFunctions());
    Force(DTM_STATE_COMMUNICATION_SET);
    const std::vector<std::pair<std::wstring, std::wstring>> communicating = {
        {L"3", L"1"}, {L"4", L"1"}, {L"10", L"1"}, {L"2", L"1"}};
    EXPECT_EQ(communicating, ListedFunctions());
    EXPECT_TRUE(Errors().empty()) << Errors().front().message;
}

TEST_F(DTMCoreImpl, StateChangesThatMoveFunctionsTellTheFrame) {
    Start();
    Configure();
    struct Step {
        LONG state;
        size_t events;
    };
    // A loaded data set brings its own address, which the model takes on entering ExistingCreated.
    Run([&] { core->m_slaveAddress.SetSlaveAddress(9); });
    for (const Step& step :
         {Step{DTM_STATE_COMMUNICATION_SET, 1}, Step{DTM_STATE_GOING_ONLINE, 0}, Step{DTM_STATE_ONLINE, 0},
          Step{DTM_STATE_COMMUNICATION_SET, 0}, Step{DTM_STATE_CONFIGURED, 1}, Step{DTM_STATE_RUNNING, 0},
          Step{DTM_STATE_EXISTING_CREATED, 1}}) {
        frame.Double().Clear();
        Force(step.state);
        EXPECT_EQ(step.events, FrameCalls(L"OnFunctionChanged")) << step.state;
    }
    Run([&] { EXPECT_EQ(9u, ModelAddress()); });
}

TEST_F(DTMCoreImpl, OnlyABrandedNameInItsExactCaseIsSupported) {
    Start();
    struct Case {
        const wchar_t* name;
        bool supported;
    };
    for (const Case& c : {Case{L"KorvanePyrel1", true}, Case{L"KorvanePyrel2", true},
                          Case{L"korvanepyrel1", false}, Case{L"KorvanePyrel", false}}) {
        Run([&] {
            CDeviceType deviceType(DeviceType(c.name), core.get());
            EXPECT_EQ(c.supported, core->Callback_IsDeviceTypeSupported(deviceType)) << c.name;
        });
    }
    PersistInitNew();
    ASSERT_TRUE(Environment());
    EXPECT_FALSE(InitNew(DeviceType(L"korvanepyrel1")));
    EXPECT_EQ(DTM_STATE_NEW_ENABLED, State());
    EXPECT_EQ(L"", core->Callback_GetTag());
}

TEST_F(DTMCoreImpl, DeviceTypeGivenAgainRegistersAndPreparesOnce) {
    Start();
    PersistInitNew();
    ASSERT_TRUE(Environment());
    Run([&] {
        // As a load does that takes the device type and then fails.
        CDeviceType deviceType(DeviceType(L"KorvanePyrel2"), core.get());
        core->Callback_SetDeviceType(deviceType);
        core->m_slaveAddress.SetSlaveAddress(7);
    });
    logger.Entries();
    EXPECT_TRUE(InitNew());
    EXPECT_TRUE(Errors().empty()) << Errors().front().message << " " << Errors().front().location;
    EXPECT_EQ(L"KorvanePyrel1", core->Callback_GetTag());
    ASSERT_TRUE(Config());
    Run([&] {
        EXPECT_EQ(0, core->m_slaveAddress.GetSlaveAddress());
        EXPECT_EQ(0u, ModelAddress());
        EXPECT_EQ(3u, SavedParts(*core));
        const auto& keys = core->m_pDeviceModel->GetParameters()->GetStore(2)->GetNotificationKeys();
        EXPECT_EQ(1, std::count(keys.begin(), keys.end(), L"Wendrake.UICtrl"));
    });
    const std::vector<std::pair<std::wstring, std::wstring>> functions = {
        {L"3", L"0"}, {L"4", L"0"}, {L"10", L"1"}, {L"2", L"1"}};
    EXPECT_EQ(functions, ListedFunctions());
    frame.Double().Clear();
    Force(DTM_STATE_COMMUNICATION_SET);
    EXPECT_EQ(1u, FrameCalls(L"OnFunctionChanged"));
}

TEST_F(DTMCoreImpl, ModelThatIsNoHartModelIsReportedAndTheDeviceTypeStillTaken) {
    Start([](CTestCore& core) { core.ReplaceModel(new CDeviceModelBase()); });
    PersistInitNew();
    ASSERT_TRUE(Environment());
    EXPECT_TRUE(InitNew());
    EXPECT_EQ(std::vector<std::wstring>{L"No Device Model available. DTM won't work."},
              FrameArgs(L"OnErrorMessage", 1));
    EXPECT_EQ(L"KorvanePyrel1", core->Callback_GetTag());
    ASSERT_TRUE(Config());
    Run([&] { EXPECT_EQ(2u, SavedParts(*core)); });
}

TEST_F(DTMCoreImpl, ParameterDocumentReportsWhetherTagOrAddressChanged) {
    Start();
    Configure();
    struct Case {
        const wchar_t* tag;
        const wchar_t* address;
        bool changed;
    };
    for (const Case& c : {Case{L"KorvanePyrel1", L"0", false}, Case{L"PT-101", L"0", true},
                          Case{L"PT-101", L"5", true}, Case{L"PT-101", L"5", false}}) {
        Run([&] {
            CDTMParameterDocumentImpl document;
            document.Initialize(nullptr, L"");
            document.LoadTemplate(ParameterDocument(c.tag, c.address));
            EXPECT_EQ(c.changed, core->Callback_ApplyParameterDocument(document))
                << c.tag << " " << c.address;
            EXPECT_EQ(c.tag, core->Callback_GetTag());
            EXPECT_EQ(std::stoi(c.address), core->m_slaveAddress.GetSlaveAddress());
            EXPECT_EQ(std::stoul(c.address), ModelAddress());
        });
    }
}

// The worker's log categories and the events thread's abort documents copy the tag while the frame
// thread applies parameter documents; tags of different lengths change its storage.
TEST_F(DTMCoreImpl, TheTagIsReadWholeWhileParameterDocumentsChangeIt) {
    Start();
    Configure();
    const std::wstring kTags[] = {L"PT-1", L"PT-4711-A LONG TAG OF THE WHOLE PLANT"};
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            const std::wstring tag = core->GetTag();
            if (tag != L"KorvanePyrel1" && tag != kTags[0] && tag != kTags[1])
                ++torn;
        }
    });
    Run([&] {
        for (int round = 0; round < 200; ++round) {
            CDTMParameterDocumentImpl document;
            document.Initialize(nullptr, L"");
            document.LoadTemplate(ParameterDocument(kTags[round % 2], L"0"));
            core->Callback_ApplyParameterDocument(document);
        }
    });
    done = true;
    reader.join();
    EXPECT_EQ(0, torn.load());
    EXPECT_EQ(kTags[1], core->Callback_GetTag());
}

TEST_F(DTMCoreImpl, ParameterDocumentWithoutAUsableAddressChangesNothing) {
    Start();
    Configure();
    for (const wchar_t* address : {L"<none>", L"", L"abc", L"256"}) {
        Run([&] {
            CDTMParameterDocumentImpl document;
            document.Initialize(nullptr, L"");
            document.LoadTemplate(ParameterDocument(L"PT-9", address));
            EXPECT_ANY_THROW(core->Callback_ApplyParameterDocument(document)) << address;
            EXPECT_EQ(L"KorvanePyrel1", core->Callback_GetTag());
            EXPECT_EQ(0, core->m_slaveAddress.GetSlaveAddress());
        });
    }
}

TEST_F(DTMCoreImpl, OnlyDeviceCommandRequestsAreExecuted) {
    Start();
    Configure();
    const std::wstring command = L"<CommandIdentifier commandNumber='48' commandTransaction='0'/>";
    Run([&] {
        EXPECT_FALSE(core->ExecuteDeviceCommand(13, command));
        EXPECT_FALSE(core->ExecuteDeviceCommand(15, command));
    });
}

TEST_F(DTMCoreImpl, SettingsKeepWhatWasReadBeforeAFailure) {
    struct Case {
        const char* name;
        const char* settings; // null: no file
        const wchar_t* level;
        const wchar_t* file;
        const wchar_t* truncate;
        unsigned interval;
    };
    const std::string reading = "<add key='CyclicParameterReading' TimeInterval='250'/>";
    const std::string logger = "<add key='Logger' LogLevel='3' LogFilename='Logs\\dtm.log' Truncate='1'/>";
    const std::string noTruncate = "<add key='Logger' LogLevel='3' LogFilename='Logs\\dtm.log'/>";
    const std::string empty = "<add key='CyclicParameterReading' TimeInterval=''/>";
    const std::string text = "<add key='CyclicParameterReading' TimeInterval='abc'/>";
    const std::string negative = "<add key='CyclicParameterReading' TimeInterval='-5'/>";
    const std::string both = logger + reading;
    const std::string broken = noTruncate + reading;
    const std::string notXml = "<add key='Logger'";
    for (const Case& c : {Case{"no file", nullptr, L"", L"", L"", 10000},
                          Case{"both", both.c_str(), L"3", L"Logs\\dtm.log", L"1", 250},
                          Case{"no truncate", broken.c_str(), L"3", L"Logs\\dtm.log", L"", 10000},
                          Case{"empty interval", empty.c_str(), L"", L"", L"", 10000},
                          Case{"text interval", text.c_str(), L"", L"", L"", 10000},
                          Case{"negative interval", negative.c_str(), L"", L"", L"", 10000},
                          Case{"not XML", notXml.c_str(), L"", L"", L"", 10000}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.File("XML/DTMSettings.xml"));
        if (c.settings)
            WriteSettings(c.settings);
        Start();
        EXPECT_EQ(c.level, core->m_logLevel);
        EXPECT_EQ(c.file, core->m_logFileName);
        EXPECT_EQ(c.truncate, core->m_truncate);
        EXPECT_EQ(c.interval, core->m_cyclicInterval);
        Run([&] {
            core->Terminate();
            core.reset();
        });
    }
}

TEST_F(DTMCoreImpl, LogFileLiesInTheApplicationDataFolderFromVersionSixOn) {
    WriteSettings("<add key='Logger' LogLevel='3' LogFilename='Logs\\dtm.log' Truncate='1'/>");
    const std::wstring appData = win32::WindowsPath(folder.File("appdata").string());
    struct Case {
        const char* major;
        std::wstring outFile;
        bool createsFolder;
    };
    for (const Case& c : {Case{"10", appData + L"\\Orbelle\\DTMlogging\\dtm.log", true},
                          Case{"6", appData + L"\\Orbelle\\DTMlogging\\dtm.log", true},
                          Case{"5", DtmFolder() + L"Logs\\dtm.log", false}}) {
        SCOPED_TRACE(c.major);
        std::filesystem::remove_all(folder.File("appdata"));
        setenv("DTM_OS_MAJOR_VERSION", c.major, 1);
        logger.configurations.clear();
        Start();
        EXPECT_EQ(std::vector<std::wstring>{L"<Configuration outFile='" + c.outFile +
                                            L"' truncate='1' logLevel='3'/>"},
                  logger.configurations);
        EXPECT_EQ(c.createsFolder, std::filesystem::is_directory(folder.File("appdata/Orbelle/DTMlogging")));
        Run([&] {
            core->Terminate();
            core.reset();
        });
    }
}

TEST_F(DTMCoreImpl, ProcessLoggerOpensTheConfiguredFile) {
    // A quote and an ampersand in the name must not spoil the configuration.
    WriteSettings("<add key='Logger' LogLevel='1' LogFilename='Logs\\it&apos;s&amp;dtm.log' Truncate='1'/>");
    const std::filesystem::path logFile = folder.File("appdata/Orbelle/DTMlogging/it's&dtm.log");
    std::filesystem::create_directories(logFile.parent_path());
    CTempFolder::Write(logFile, "an older session\n");
    CLogger* recording = services_for_test::OverrideLogger(nullptr);
    services_for_test::ResetLogger();
    Start();
    services_for_test::OverrideLogger(recording);
    EXPECT_TRUE(std::filesystem::exists(logFile));
    EXPECT_EQ(std::string::npos, CTempFolder::Read(logFile).find("an older session"));
    services_for_test::ResetLogger();
}

TEST_F(DTMCoreImpl, RefusedParameterDocumentIsReportedAndChangesNothing) {
    Start();
    Configure();
    auto setParameters = [&](const std::wstring& document) {
        return Call(
            [&](VARIANT_BOOL* r) { return core->_SetParameters(nullptr, CComBSTR(document.c_str()), r); });
    };
    LONG dataSetState = -1;
    Run([&] { dataSetState = core->GetDataSetState(); });
    frame.Double().Clear();
    EXPECT_FALSE(setParameters(ParameterDocument(L"PT-7", L"abc")));
    EXPECT_EQ(2u, FrameCalls(L"OnErrorMessage"));
    EXPECT_EQ(L"KorvanePyrel1", core->Callback_GetTag());
    Run([&] {
        EXPECT_EQ(0, core->m_slaveAddress.GetSlaveAddress());
        EXPECT_EQ(dataSetState, core->GetDataSetState());
    });

    EXPECT_TRUE(setParameters(ParameterDocument(L"PT-7", L"3")));
    EXPECT_EQ(L"PT-7", core->Callback_GetTag());
    Run([&] {
        EXPECT_EQ(3, core->m_slaveAddress.GetSlaveAddress());
        EXPECT_EQ(1, core->GetDataSetState());
    });
}

// A tag taken from an entity outside the document is no tag: the document is not XML to accept.
TEST_F(DTMCoreImpl, AParameterDocumentWhoseTagNamesAnExternalEntityIsRefused) {
    Start();
    Configure();
    LONG dataSetState = -1;
    Run([&] { dataSetState = core->GetDataSetState(); });
    frame.Double().Clear();
    const std::wstring document =
        L"<!DOCTYPE FDT [<!ENTITY t SYSTEM 'file:///etc/hostname'>]>" + ParameterDocument(L"&t;", L"3");
    EXPECT_FALSE(
        Call([&](VARIANT_BOOL* r) { return core->_SetParameters(nullptr, CComBSTR(document.c_str()), r); }));
    std::vector<std::wstring> told;
    for (const auto& call : frame.Double().Calls())
        if (call.method == L"OnErrorMessage")
            told.push_back(call.args.at(1));
    const std::vector<std::wstring> expected = {
        CBaseException(L"", ERR_INVALID_XML_FORMAT, L"").GetDescription(),
        CBaseException(L"", ERR_PARAMETER_DOCUMENT_NOT_ACCEPTED, L"").GetDescription()};
    EXPECT_EQ(expected, told);
    EXPECT_EQ(0u, FrameCalls(L"SaveRequest"));
    EXPECT_EQ(L"KorvanePyrel1", core->Callback_GetTag());
    Run([&] {
        EXPECT_EQ(0, core->m_slaveAddress.GetSlaveAddress());
        EXPECT_EQ(dataSetState, core->GetDataSetState());
    });
}

// The frame starts a DTM new on the object whose load it refused: nothing of that data set is saved.
TEST_F(DTMCoreImpl, AfterARefusedLoadANewStartSavesWhatANewDTMSaves) {
    auto saved = [&] {
        CComPtr<IStream> stream = persisttest::MemoryStream();
        Run([&] { EXPECT_EQ(S_OK, core->_Save(stream, FALSE)); });
        return persisttest::BytesOf(stream);
    };
    Start();
    Configure();
    const std::vector<unsigned char> fresh = saved();
    Run([&] {
        core->SetDataSetState(1);
        core->SetModifiedInDevice(true);
        core->GetPersistenceManager().GetRepository().SetItem(L"channel", CComVariant(L"HART"));
        core->m_slaveAddress.SetSlaveAddress(5);
    });
    std::vector<unsigned char> refused = saved();
    ASSERT_TRUE(persisttest::SpoilSlaveAddress(refused, '5'));

    Run([&] {
        core->Terminate();
        core.reset();
    });
    Start();
    HRESULT hr = S_OK;
    Run([&] { hr = core->_Load(persisttest::MemoryStream(refused)); });
    EXPECT_EQ(E_FAIL, hr);
    Configure();
    EXPECT_EQ(fresh, saved());
}

TEST_F(DTMCoreImpl, ADeviceCommandRequestExecutesTheCommandItsDocumentNames) {
    Start();
    Configure();
    CScriptedHartAccess device;
    device.connected = true;
    device.Answer(L"00000000");
    CHartBaseLibraryInterfaces interfaces;
    interfaces.m_pHartAccess = &device;
    Run([&] {
        core->m_pDeviceModel->GetCommunicationService()->SetBaseLibraryInterfaces(&interfaces);
        bool executed = false;
        EXPECT_NO_THROW(executed = core->ExecuteDeviceCommand(
                            14, L"<CommandIdentifier commandNumber='178' commandTransaction='0'/>"));
        EXPECT_TRUE(executed);
    });
    EXPECT_EQ(std::vector<BYTE>{178}, device.Commands());
}
