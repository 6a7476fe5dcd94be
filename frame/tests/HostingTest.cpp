// The frame hosting a user interface server by ProgID: its window, its refusals and its end.
#include "frame/console/ConsoleFactory.h"
#include "frame/services/FrameContainer.h"
#include "frame/services/UserInterfaceHost.h"
#include "frame/tests/testui/TestUi.h"

#include "Tessaro/tests/ProcessCounters.h"
#include "Tessaro/tests/RegisteredServer.h"
#include "userinterface/testsupport/scripteddtm.h"

#include "platform/base/Text.h"
#include "platform/com/Apartment.h"
#include "platform/ui/InPlaceControl.h"

#include <gtest/gtest.h>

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

} // namespace
