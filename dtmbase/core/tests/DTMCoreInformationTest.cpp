// The information entry points over the concrete core: the DTM information, the FDT version the
// frame states, the frame's label for the DTM and the identification of a device type.
#include "dtmbase/core/tests/CoreFixture.h"

#include "platform/win32/Debug.h"

#include <mutex>

using namespace corefixture;

namespace {

class DTMCoreInformation : public CoreTest {
protected:
    bool Environment2(const wchar_t* version) {
        return Call([&](VARIANT_BOOL* r) {
            frame.Container()->AddRef();
            return core->_Environment2(CComBSTR(L"SYS2"), frame.Container(), CComBSTR(version), r);
        });
    }
    LONG FdtVersion() {
        LONG version = -1;
        Run([&] { version = core->GetFdtVersion(); });
        return version;
    }
    std::wstring Information() {
        return Text([&](BSTR* text) { return core->_GetInformation(text); });
    }
    std::wstring Identification(const std::wstring& deviceType, const std::wstring& protocol = kHart) {
        return Text([&](BSTR* text) {
            return core->_GetDeviceIdentificationInformation(CComBSTR(deviceType.c_str()),
                                                             CComBSTR(protocol.c_str()), text);
        });
    }
    long ContainerReferences() {
        long count = 0;
        Run([&] { count = frame.Double().RefCountForTest(); });
        return count;
    }
};

} // namespace

TEST_F(DTMCoreInformation, InformationNamesTheDeviceTypesWithTheFirstOnesIcon) {
    std::mutex lock;
    std::vector<std::wstring> debugOutput;
    win32::SetDebugOutputSinkForTest([&](std::wstring_view text) {
        std::lock_guard guard(lock);
        debugOutput.emplace_back(text);
    });
    Start();
    PersistInitNew();
    logger.Entries();
    EXPECT_EQ(L"", Information());
    ASSERT_EQ(1u, Errors().size());
    EXPECT_EQ(L"Operation rejected by the state machine", Errors().front().message);

    ASSERT_TRUE(Environment());
    const std::wstring information = Information();
    win32::SetDebugOutputSinkForTest({});
    EXPECT_EQ(1u, Errors().size()) << Errors().back().details;
    EXPECT_NE(std::wstring::npos, information.find(L"name=\"KorvanePyrel1\""));
    EXPECT_NE(std::wstring::npos, information.find(L"name=\"KorvanePyrel2\""));
    const std::wstring icon = DtmFolder() + L"Images\\KorvanePyrel1.ico";
    EXPECT_NE(std::wstring::npos, information.find(icon));
    EXPECT_EQ(std::wstring::npos, information.find(DtmFolder() + L"Images\\KorvanePyrel2.ico"));
    const auto returned = logger.Entries(L"Returned information XML");
    ASSERT_EQ(2u, returned.size());
    EXPECT_EQ(LOG_LEVEL_LIBRARY_TRACE, returned.back().level);
    EXPECT_EQ(information, returned.back().details);
    EXPECT_TRUE(std::any_of(debugOutput.begin(), debugOutput.end(),
                            [&](const std::wstring& text) { return text.find(icon) != std::wstring::npos; }));
}

TEST_F(DTMCoreInformation, EnvironmentChoosesTheFdtVersionTheFrameStates) {
    struct Case {
        const char* name;
        const wchar_t* version;
        bool accepted;
        LONG fdtVersion; // 0 FDT 1.2, 1 FDT 1.2.1
        size_t errors;
    };
    for (const Case& c :
         {Case{"empty", L"", true, 1, 0},
          Case{"1.2.0", L"<FDT><FDTVersion major='1' minor='2' release='0'/></FDT>", true, 0, 0},
          Case{"1.2.1", L"<FDTVersion major='1' minor='2' release='1' build='3'/>", true, 1, 0},
          Case{"no XML", L"FDT 1.2", true, 1, 1},
          Case{"no major", L"<FDTVersion minor='2' release='0'/>", true, 1, 1},
          Case{"1.3", L"<FDTVersion major='1' minor='3' release='1'/>", false, 0, 1},
          Case{"major 2 alone", L"<FDTVersion major='2'/>", false, 0, 2}}) {
        SCOPED_TRACE(c.name);
        Start();
        PersistInitNew();
        logger.Entries();
        const size_t before = Errors().size();
        const long references = ContainerReferences();
        EXPECT_EQ(c.accepted, Environment2(c.version));
        // The call's own reference is let go; an accepted container is held by the interface table.
        EXPECT_EQ(references + (c.accepted ? 1 : 0), ContainerReferences());
        EXPECT_EQ(c.errors, Errors().size() - before);
        EXPECT_EQ(c.fdtVersion, FdtVersion());
        EXPECT_EQ(c.accepted ? DTM_STATE_NEW_ENABLED : DTM_STATE_NEW_CREATED, State());
        Run([&] {
            EXPECT_EQ(c.accepted ? L"SYS2" : L"", core->GetSystemTag());
            EXPECT_EQ(c.accepted, core->GetFdtContainer() != nullptr);
        });
        if (!c.accepted) {
            EXPECT_EQ(L"Unsupported FDT version", Errors().back().message);
        }
        Run([&] {
            core->Terminate();
            core.reset();
        });
    }
}

TEST_F(DTMCoreInformation, EnvironmentIsTakenOnceAndItsContainerAlwaysLetGo) {
    Start();
    PersistInitNew();
    const long references = ContainerReferences();
    HRESULT hr = S_OK;
    Run([&] {
        frame.Container()->AddRef();
        hr = core->_Environment2(CComBSTR(L"SYS2"), frame.Container(), CComBSTR(L""), nullptr);
    });
    EXPECT_EQ(E_POINTER, hr);
    EXPECT_EQ(references, ContainerReferences());

    ASSERT_TRUE(Environment2(L"<FDTVersion major='1' minor='2' release='0'/>"));
    EXPECT_FALSE(Environment2(L""));
    EXPECT_EQ(0, FdtVersion());
    EXPECT_EQ(L"Operation rejected by the state machine", Errors().back().message);

    // After the FDT 1.2 call the extender it chose stays too.
    Run([&] {
        core->Terminate();
        core.reset();
    });
    Start();
    PersistInitNew();
    ASSERT_TRUE(Environment());
    EXPECT_FALSE(Environment2(L""));
    EXPECT_EQ(0, FdtVersion());
}

TEST_F(DTMCoreInformation, GuiLabelIsRefusedInUpUnderTheInformationOperation) {
    Start();
    logger.Entries();
    EXPECT_FALSE(Call([&](VARIANT_BOOL* r) { return core->_SetSystemGuiLabel(CComBSTR(L"Pump 1"), r); }));
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::wstring::npos, Errors().front().details.find(L"IDtmInformation2"));
    PersistInitNew();
    ASSERT_TRUE(Environment());
    EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return core->_SetSystemGuiLabel(CComBSTR(L"Pump 1"), r); }));
    Run([&] { EXPECT_EQ(L"Pump 1", core->GetSystemGuiLabel()); });
}

TEST_F(DTMCoreInformation, IdentificationReportsWhatTheFrameLacksWithoutFailing) {
    // The frame's schema folder: one with an entry for the protocol, one without.
    std::filesystem::create_directories(folder.File("schemas/036D1498-387B-11D4-86E1-00E0987270B9"));
    std::filesystem::create_directories(folder.File("bare"));
    struct Case {
        const char* name;
        const char* schemaFolder;
        std::wstring deviceType;
        std::wstring protocol;
        bool answered;
        std::vector<std::wstring> frameErrors;
    };
    const std::wstring profibus = L"036D1497-387B-11D4-86E1-00E0987270B9";
    for (const Case& c : {Case{"identified", "schemas", DeviceType(L"KorvanePyrel2"), kHart, true, {}},
                          Case{"protocol the device type lacks",
                               "schemas",
                               DeviceType(L"KorvanePyrel1"),
                               profibus,
                               false,
                               {L"Protocol is not supported"}},
                          Case{"device type not branded",
                               "schemas",
                               DeviceType(L"Other"),
                               kHart,
                               false,
                               {L"Device type not supported"}},
                          Case{"no schema entry",
                               "bare",
                               DeviceType(L"KorvanePyrel1"),
                               kHart,
                               true,
                               {L"Protocol specific schema not found"}}}) {
        SCOPED_TRACE(c.name);
        frame.Double().Script(L"GetXMLSchemaPath",
                              {.text = win32::WindowsPath(folder.File(c.schemaFolder).string())});
        Start();
        PersistInitNew();
        ASSERT_TRUE(Environment());
        frame.Double().Clear();
        logger.Entries();
        const size_t before = Errors().size();
        const std::wstring answer = Identification(c.deviceType, c.protocol);
        EXPECT_EQ(c.answered, answer.find(L"DeviceTypeIdentification") != std::wstring::npos) << answer;
        if (!c.answered) {
            EXPECT_EQ(L"", answer);
        }
        EXPECT_EQ(c.frameErrors, FrameArgs(L"OnErrorMessage", 1));
        EXPECT_EQ(before, Errors().size());
        Run([&] {
            core->Terminate();
            core.reset();
        });
    }
}
