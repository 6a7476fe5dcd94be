// The frame hosting a user interface server by ProgID: its window, its refusals and its end.
#include "frame/console/ConsoleFactory.h"
#include "frame/services/FrameContainer.h"
#include "frame/services/UserInterfaceRobot.h"
#include "frame/services/UserInterfaceHost.h"
#include "frame/tests/testui/TestUi.h"

#include "Tessaro/tests/ProcessCounters.h"
#include "Tessaro/tests/RegisteredServer.h"
#include "userinterface/testsupport/scripteddtm.h"

#include "common/UserInterfaceIds.h"

#include "platform/base/Text.h"
#include "platform/com/Apartment.h"
#include "platform/ui/InPlaceControl.h"
#include "platform/ui/ListView.h"
#include "platform/win32/Input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using frameservices::CFrame;

// The scripted DTM naming the test server's ProgID for every function.
class CHostingDtm : public uitest::CScriptedDtm, public IDtmActiveXInformation {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (ppv && riid == __uuidof(IDtmActiveXInformation)) {
            *ppv = static_cast<IDtmActiveXInformation*>(this);
            AddRef();
            return S_OK;
        }
        return CScriptedDtm::QueryInterface(riid, ppv);
    }
    ULONG AddRef() override { return CScriptedDtm::AddRef(); }
    ULONG Release() override { return CScriptedDtm::Release(); }
    HRESULT GetActiveXGuid(BSTR, BSTR* classId) override {
        *classId = SysAllocString(L"{909992DF-CCF3-4253-BA7F-5691F13B9F54}");
        return S_OK;
    }
    HRESULT GetActiveXProgId(BSTR, BSTR* progId) override {
        *progId = SysAllocString(frametest::kTestUiProgId);
        return S_OK;
    }
};

const wchar_t kCall[] =
    L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
    L"<FDTFunctionCall func:functionId='2'/></FDT>";

std::vector<HWND> FrameWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) == L"FdtFrameUserInterface")
                reinterpret_cast<std::vector<HWND>*>(out)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

frameservices::CUserInterfaceRobot::Settings Patience(std::chrono::milliseconds timeout) {
    frameservices::CUserInterfaceRobot::Settings settings;
    settings.timeout = timeout;
    return settings;
}

class Hosting : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new CRegisteredServer(FRAME_TEST_UI_SERVER); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(server->IsRegistered());
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        m_threads = processcounters::Threads();
        frameservices::FrameSettings settings;
        settings.error = [this](const std::wstring& line) { errors.push_back(line); };
        settings.timeout = std::chrono::milliseconds(300);
        frameconsole::UseConsoleControl(settings);
        frame = std::make_unique<CFrame>(std::move(settings));
        dtm->SetFunctions(L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml'><Functions>"
                          L"<Function functionId='2' label='Offline parameterize'/></Functions></FDT>");
        container = frame->AddContainer(L"PT-1");
        container->SetDtm(static_cast<IDtm*>(dtm.p));
    }
    void TearDown() override {
        frame.reset();
        container = nullptr;
        dtm = nullptr;
        CoFreeUnusedLibraries();
        EXPECT_TRUE(FrameWindows().empty());
        EXPECT_LE(processcounters::Threads(), m_threads);
        CoUninitialize();
    }
    std::wstring Open(CComPtr<IUnknown>& control) {
        std::wstring invokeId;
        if (const auto failure = frame->OpenUserInterface(L"PT-1", kCall, &control, &invokeId))
            ADD_FAILURE() << *failure;
        return invokeId;
    }
    std::wstring Open() {
        CComPtr<IUnknown> control;
        return Open(control);
    }
    void SetCanClose(IUnknown* control, bool canClose) {
        CComPtr<ITestUiSwitch> hold;
        ASSERT_EQ(control->QueryInterface(__uuidof(ITestUiSwitch), reinterpret_cast<void**>(&hold)), S_OK);
        hold->SetCanClose(canClose);
    }
    std::wstring Log(IUnknown* control) {
        CComPtr<ITestUiSwitch> hold;
        control->QueryInterface(__uuidof(ITestUiSwitch), reinterpret_cast<void**>(&hold));
        CComBSTR log;
        hold->GetLog(&log);
        return log.str();
    }

    static inline CRegisteredServer* server = nullptr;
    CComPtr<CHostingDtm> dtm = MakeComObject<CHostingDtm>();
    std::unique_ptr<CFrame> frame;
    CComPtr<frameservices::CFrameContainer> container;
    std::vector<std::wstring> errors;

private:
    double m_threads = 0;
};

TEST_F(Hosting, TheControlGetsAFrameWindowOfItsExtentBeforeInitAndIsShown) {
    CComPtr<IUnknown> control;
    const std::wstring id = Open(control);
    const HWND window = frame->UserInterfaceWindow(id);
    ASSERT_TRUE(window);
    EXPECT_TRUE(IsWindowVisible(window));
    wchar_t caption[128] = {};
    GetWindowTextW(window, caption, 128);
    EXPECT_EQ(std::wstring(caption), L"PT-1 - Offline parameterize");
    CComPtr<IInPlaceControl> inPlace;
    ASSERT_EQ(control->QueryInterface(__uuidof(IInPlaceControl), reinterpret_cast<void**>(&inPlace)), S_OK);
    HWND child = nullptr;
    inPlace->GetControlWindow(&child);
    EXPECT_EQ(GetParent(child), window);
    SIZE extent{};
    inPlace->GetExtent(&extent);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, extent.cx);
    EXPECT_EQ(r.bottom - r.top, extent.cy);
    // The test control refuses an Init without a window: it registered with the DTM.
    EXPECT_EQ(dtm->Registered(), std::vector<std::wstring>{id});

    EXPECT_TRUE(frame->CloseUserInterface(id));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(frame->IsUserInterfaceOpen(id));
    EXPECT_TRUE(dtm->Registered().empty());
}

TEST_F(Hosting, ARefusedInitDestroysTheWindowAndNamesTheProgId) {
    dtm->Omit(uitest::DtmInterface::FrameworkServices);
    dtm->Omit(uitest::DtmInterface::BaseServices);
    CComPtr<IUnknown> control;
    const auto failure = frame->OpenUserInterface(L"PT-1", kCall, &control);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find(text::ToUtf8(frametest::kTestUiProgId)), std::string::npos) << *failure;
    EXPECT_FALSE(control);
    EXPECT_EQ(frame->OpenUserInterfaces(), 0u);
    EXPECT_TRUE(FrameWindows().empty());
}

TEST_F(Hosting, ARefusedCloseKeepsTheUserInterfaceUntilTheDtmGoes) {
    CComPtr<IUnknown> control;
    const std::wstring id = Open(control);
    const HWND window = frame->UserInterfaceWindow(id);
    SetCanClose(control, false);

    VARIANT_BOOL closed = VARIANT_TRUE;
    EXPECT_EQ(container->CloseActiveXControlRequest(CComBSTR(id.c_str()), &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_FALSE);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(frame->IsUserInterfaceOpen(id));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find(L"stays open"), std::wstring::npos) << text::ToUtf8(errors[0]);

    // The DTM's release lets go of it after asking again.
    frame->CloseUserInterfaces(L"PT-1");
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(frame->OpenUserInterfaces(), 0u);
    // The scripted DTM keeps a control that never closed, as the control keeps it: the test ends it.
    SetCanClose(control, true);
    CComPtr<IDtmActiveXControl> activeX;
    control->QueryInterface(__uuidof(IDtmActiveXControl), reinterpret_cast<void**>(&activeX));
    VARIANT_BOOL released = VARIANT_FALSE;
    activeX->PrepareToRelease(&released);
}

TEST_F(Hosting, TheWindowsCloseAndTheDtmsRequestCloseIt) {
    const std::wstring first = Open();
    const HWND window = frame->UserInterfaceWindow(first);
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(frame->IsUserInterfaceOpen(first));

    VARIANT_BOOL opened = VARIANT_FALSE;
    EXPECT_EQ(container->OpenActiveXControlRequest(CComBSTR(L"PT-1"), CComBSTR(kCall), &opened), S_OK);
    EXPECT_EQ(opened, VARIANT_TRUE);
    ASSERT_EQ(FrameWindows().size(), 1u);
    const std::wstring second = dtm->Registered().at(0);
    VARIANT_BOOL closed = VARIANT_FALSE;
    EXPECT_EQ(container->CloseActiveXControlRequest(CComBSTR(second.c_str()), &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_TRUE);
    EXPECT_TRUE(FrameWindows().empty());
}

TEST_F(Hosting, TheConsoleStandsInWithoutAServerAndWhenAskedFor) {
    auto isConsole = [&](bool expected) {
        CComPtr<IUnknown> control;
        const std::wstring id = Open(control);
        ASSERT_TRUE(control);
        CComPtr<IUserInterfaceHost> host;
        control->QueryInterface(__uuidof(IUserInterfaceHost), reinterpret_cast<void**>(&host));
        EXPECT_EQ(host != nullptr, expected);
        EXPECT_EQ(frame->UserInterfaceWindow(id) == nullptr, expected);
        EXPECT_TRUE(frame->CloseUserInterface(id));
    };
    ASSERT_EQ(server->Call("DllUnregisterServer"), S_OK);
    isConsole(true);
    // Registered after the console's classes, in the same process: the server's class wins.
    ASSERT_EQ(server->Call("DllRegisterServer"), S_OK);
    isConsole(false);
    frame->Settings().consoleOnly = true;
    isConsole(true);
}

TEST_F(Hosting, TheRobotWorksTheWindowAndNamesWhatItCannotFind) {
    CComPtr<IUnknown> control;
    const std::wstring id = Open(control);
    frameservices::CUserInterfaceRobot robot(frame->UserInterfaceWindow(id),
                                             Patience(std::chrono::seconds(10)));
    ASSERT_TRUE(robot.Settle());
    EXPECT_EQ(robot.Select(L"Setup"), std::nullopt);
    EXPECT_EQ(robot.Click(L"Apply"), std::nullopt);
    EXPECT_EQ(robot.Key("Escape"), std::nullopt);
    EXPECT_EQ(robot.WaitFor(L"Cancel"), std::nullopt);
    const std::wstring log = Log(control);
    EXPECT_NE(log.find(L"view request 3"), std::wstring::npos) << text::ToUtf8(log);
    EXPECT_NE(log.find(L"action " + std::to_wstring(ACTION_APPLY)), std::wstring::npos) << text::ToUtf8(log);

    EXPECT_EQ(robot.Click(L"Nowhere"), "no window of the user interface shows \"Nowhere\"");
    EXPECT_EQ(robot.Select(L"Nothing"), "no tree item of the user interface reads \"Nothing\"");
    EXPECT_EQ(robot.Key("Hyper+Q"), "unknown key name \"Hyper+Q\"");
    frameservices::CUserInterfaceRobot impatient(frame->UserInterfaceWindow(id),
                                                 Patience(std::chrono::milliseconds(200)));
    EXPECT_EQ(impatient.WaitFor(L"Never shown"),
              "no window of the user interface showed \"Never shown\" within 200 ms");
    // A hidden window shows nothing, nor do those inside it.
    const HWND hidden = CreateWindowExW(0, L"Static", L"Hidden words", WS_CHILD, 0, 0, 50, 20,
                                        frame->UserInterfaceWindow(id), nullptr, nullptr, nullptr);
    CreateWindowExW(0, L"Static", L"Inner words", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, hidden, nullptr,
                    nullptr, nullptr);
    EXPECT_TRUE(impatient.WaitFor(L"Hidden words"));
    EXPECT_TRUE(impatient.WaitFor(L"Inner words"));
    ShowWindow(hidden, SW_SHOW);
    EXPECT_EQ(impatient.WaitFor(L"Inner words"), std::nullopt);
    // A list's rows are shown text too.
    CListViewCtrl list(CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 30, 200,
                                       80, frame->UserInterfaceWindow(id), nullptr, nullptr, nullptr));
    list.InsertColumn(0, L"Value", LVCFMT_LEFT, 100);
    list.InsertColumn(1, L"Unit", LVCFMT_LEFT, 100);
    list.InsertItem(0, L"101.3250");
    list.SetItemText(0, 1, L"kPa");
    EXPECT_EQ(impatient.WaitFor(L"101.3"), std::nullopt);
    EXPECT_EQ(impatient.WaitFor(L"kPa"), std::nullopt);
    EXPECT_TRUE(frame->CloseUserInterface(id));
}

TEST_F(Hosting, PicturesAndTreesReplaceTheirFilesWhole) {
    const std::wstring id = Open();
    const HWND window = frame->UserInterfaceWindow(id);
    frameservices::CUserInterfaceRobot robot(window, Patience(std::chrono::seconds(10)));
    const auto folder = std::filesystem::temp_directory_path() / ("hosting-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto picture = folder / "ui.png", tree = folder / "ui.txt";
    std::ofstream(picture) << "old";
    ASSERT_EQ(robot.SavePicture(text::FromUtf8(picture.string())), std::nullopt);
    ASSERT_EQ(robot.SaveTree(text::FromUtf8(tree.string())), std::nullopt);
    std::ifstream png(picture, std::ios::binary);
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), 24);
    RECT r{};
    GetWindowRect(window, &r);
    auto big = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(big(16), r.right - r.left);
    EXPECT_EQ(big(20), r.bottom - r.top);
    std::stringstream dump;
    dump << std::ifstream(tree).rdbuf();
    EXPECT_NE(dump.str().find("Apply"), std::string::npos);

    // A folder that does not exist: nothing written.
    const auto missing = folder / "none" / "ui.png";
    EXPECT_TRUE(robot.SavePicture(text::FromUtf8(missing.string())));
    EXPECT_TRUE(robot.SaveTree(text::FromUtf8(missing.string())));
    EXPECT_FALSE(std::filesystem::exists(folder / "none"));
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(frame->CloseUserInterface(id));
}

TEST(KeyNames, NamesMapToKeysAndModifiers) {
    struct Case {
        const char* name;
        WORD key;
        bool shift, control;
    };
    for (const Case& c : {Case{"Return", VK_RETURN, false, false}, Case{"Shift+Tab", VK_TAB, true, false},
                          Case{"F12", static_cast<WORD>(VK_F1 + 11), false, false},
                          Case{"Ctrl+a", 'A', false, true}, Case{"Down", VK_DOWN, false, false}}) {
        const auto stroke = frameservices::KeyNamed(c.name);
        ASSERT_TRUE(stroke) << c.name;
        EXPECT_EQ(stroke->virtualKey, c.key) << c.name;
        EXPECT_EQ(stroke->shift, c.shift) << c.name;
        EXPECT_EQ(stroke->control, c.control) << c.name;
    }
    for (const char* bad : {"", "F13", "F0", "a", "Ctrl+", "Return+Tab", "tab"})
        EXPECT_FALSE(frameservices::KeyNamed(bad)) << bad;
}

} // namespace
