// The offline user interface against the real DTM: both servers registered in the tests' registry
// before the console's built-in classes, the user interface created by its ProgID in a test
// container on the frame thread and opened with the call of the DTM's function 2.
#include "frame/tests/EndToEnd.h"

#include "platform/base/Text.h"
#include "platform/fdt/UserControlInterfaces.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestContainer.h"
#include "platform/ui/Toolbar.h"
#include "platform/win32/Input.h"
#include "platform/win32/Window.h"
#include "userinterface/testsupport/windowtree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace endtoend {
namespace {

constexpr wchar_t kOfflineProgId[] = L"Calderis.KorvanePyrel1Ctrl";
constexpr LONG kSoftwareWriteProtect = 50;
constexpr LONG kHardwareWriteProtect = 51;

// The offline user interface's server, registered once, after the DTM's and before the frame.
void RegisterOfflineUserInterface() {
    static const HRESULT registered = [] {
        HMODULE server = LoadLibraryW(win32::WindowsPath(FRAME_OFFLINE_UI_SERVER).c_str());
        using Entry = HRESULT (*)();
        const auto entry =
            server ? reinterpret_cast<Entry>(GetProcAddress(server, "DllRegisterServer")) : nullptr;
        return entry ? entry() : E_FAIL;
    }();
    ASSERT_EQ(S_OK, registered);
}

class OfflineUserInterface : public EndToEnd {
protected:
    void SetUp() override {
        ASSERT_TRUE(Registration().IsRegistered());
        RegisterOfflineUserInterface();
        EndToEnd::SetUp();
        // The frame closes the user interface once the call that asked has returned, as a frame's
        // own loop would.
        Frame().Settings().closeUserInterface = [this](const std::wstring&) {
            closeRequested = control != nullptr;
            return closeRequested;
        };
    }
    void TearDown() override {
        Close();
        EndToEnd::TearDown();
    }

    // Hosted and initialised with function 2's call.
    void Open(Dtm& dtm) {
        container = std::make_unique<ui::CTestContainer>(SIZE{900, 620});
        ASSERT_EQ(S_OK, container->Host(kOfflineProgId));
        container->PumpUntilIdle();
        ASSERT_EQ(S_OK, container->QueryControl(&control));
        const std::wstring functions =
            Text([&](BSTR* t) { return dtm.Fdt()->GetFunctions(CComBSTR(kEngineering), t); });
        const std::wstring call = FunctionCallFor(functions, L"fdtOfflineParameterize");
        ASSERT_FALSE(call.empty());
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_EQ(S_OK, control->Init(CComBSTR(L"offline-1"), CComBSTR(call.c_str()), dtm.Fdt(), &answer));
        EXPECT_EQ(VARIANT_TRUE, answer);
        container->PumpUntilIdle();
    }
    void Close() {
        if (control) {
            VARIANT_BOOL released = VARIANT_FALSE;
            control->PrepareToRelease(&released);
            control = nullptr;
        }
        container.reset();
    }

    HWND Root() const { return container->Window(); }
    bool Dumped(const std::wstring& part) const {
        return container->DumpTree().find(part) != std::wstring::npos;
    }
    HWND Button(const std::wstring& label) const {
        return uitest::FindVisible(Root(), [&](HWND window) {
            return uitest::ClassOf(window) == L"Button" && uitest::TextOf(window) == label;
        });
    }
    bool Enabled(const std::wstring& label) const {
        HWND button = Button(label);
        return button && IsWindowEnabled(button);
    }
    void Click(const std::wstring& label) {
        HWND button = uitest::WithText(Root(), label);
        ASSERT_TRUE(button) << text::ToUtf8(label);
        container->Robot().Click(button);
        container->PumpUntilIdle();
    }
    void ShowDeviceMenu() {
        ASSERT_TRUE(uitest::SelectTreeItem(uitest::TreeOf(Root()), L"offline device root menu"));
        container->PumpUntilIdle();
    }
    // The text typed over the row's edit, then Return.
    void Enter(const std::wstring& label, const std::wstring& text) {
        HWND edit = uitest::EditOf(Root(), label);
        ASSERT_TRUE(edit) << text::ToUtf8(label);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        container->Robot().Type(edit, text);
        container->Robot().Press(edit, VK_RETURN);
        container->PumpUntilIdle();
    }
    // Packed texts come padded with blanks.
    std::wstring Shown(const std::wstring& label) const {
        std::wstring text = uitest::TextOf(uitest::EditOf(Root(), label));
        text.erase(text.find_last_not_of(L' ') + 1);
        return text;
    }
    // A new data set comes write-protected (hardware and software switch): both off, so that the
    // descriptor takes a value.
    static void Unprotect(Dtm& dtm) {
        CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
        ASSERT_TRUE(access);
        for (const LONG protection : {kHardwareWriteProtect, kSoftwareWriteProtect})
            EXPECT_EQ(L"", Text([&](BSTR* t) {
                          return access->SetEngineeringValue(1, protection, CComBSTR(L"0"), t);
                      }));
    }

    std::unique_ptr<ui::CTestContainer> container;
    CComPtr<IDtmActiveXControl> control;
    bool closeRequested = false;
};

TEST_P(OfflineUserInterface, OpensOnTheDtmsOfflineTreeWithTheDtmsHeader) {
    Dtm dtm = Create(L"PT-1");
    StartNew(dtm);
    Open(dtm);
    std::vector<std::wstring> labels;
    for (const auto& [item, label] : uitest::TreeItems(uitest::TreeOf(Root())))
        labels.push_back(label);
    EXPECT_EQ((std::vector<std::wstring>{L"offline root menu", L"offline device root menu"}), labels);
    EXPECT_TRUE(uitest::WithText(Root(), L"KorvanePyrel1"));
    EXPECT_TRUE(Dumped(L"[Data set +icon]"));
    // The device picture and the logo, the DTM's own.
    EXPECT_TRUE(Dumped(L"rect=(3,3 64x64) visible"));
    EXPECT_TRUE(Dumped(L"x36) visible"));
    EXPECT_TRUE(Enabled(L"OK"));
    EXPECT_FALSE(Enabled(L"Apply"));
    Close();
    Release(dtm);
}

TEST_P(OfflineUserInterface, AnAppliedEditIsSavedAndShownByTheNextUserInterface) {
    Dtm dtm = Create(L"PT-1");
    StartNew(dtm);
    Unprotect(dtm);
    Open(dtm);
    ShowDeviceMenu();
    Enter(L"descriptor", L"pt 101 test");
    EXPECT_TRUE(Enabled(L"Apply"));
    const size_t before = dtm.container->Calls().size();
    Click(L"Apply");
    ASSERT_TRUE(WaitForCall(dtm, L"SaveRequest", before));
    EXPECT_FALSE(Enabled(L"Apply"));
    ASSERT_EQ(S_OK, Save(dtm));
    Close();
    Release(dtm);

    Dtm second = Create(L"PT-2");
    StartExisting(second, dtm.saved);
    Open(second);
    ShowDeviceMenu();
    EXPECT_EQ(L"PT 101 TEST", Shown(L"descriptor"));
    Close();
    Release(second);
}

TEST_P(OfflineUserInterface, CancelAfterAnEditAsksTheFrameAndKeepsTheOldValue) {
    Dtm dtm = Create(L"PT-1");
    StartNew(dtm);
    Unprotect(dtm);
    Open(dtm);
    ShowDeviceMenu();
    const std::wstring old = Shown(L"descriptor");
    Enter(L"descriptor", L"changed");
    ASSERT_TRUE(Enabled(L"Apply"));
    HWND window = container->ControlWindow();
    const size_t before = dtm.container->Calls().size();
    dtm.container->QueueAnswer(L"Yes");
    Click(L"Cancel");
    ASSERT_TRUE(PumpUntil([&] { return closeRequested; })) << "the close request did not reach the frame";
    Close();
    EXPECT_FALSE(IsWindow(window));
    const std::vector<std::wstring> calls = dtm.CallsFrom(before);
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), L"UserDialog"));
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), L"UnlockDataSet"));

    closeRequested = false;
    Open(dtm);
    ShowDeviceMenu();
    EXPECT_EQ(old, Shown(L"descriptor"));
    Close();
    Release(dtm);
}

TEST_P(OfflineUserInterface, ACommitTheDtmCannotQueueKeepsTheEdit) {
    Dtm dtm = Create(L"PT-1");
    StartNew(dtm);
    Unprotect(dtm);
    Open(dtm);
    ShowDeviceMenu();
    Enter(L"descriptor", L"queued");
    ASSERT_TRUE(Enabled(L"Apply"));
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_EQ(S_OK, dtm.As<IDTMBaseServices>()->SetItem(CComBSTR(L"MaxNumberOfWorkerQueueItems"),
                                                        CComVariant(0), &accepted));
    const size_t before = dtm.container->Calls().size();
    // The new data set holds a value out of its range, which holds OK back: Apply commits the same.
    Click(L"Apply");
    const std::vector<std::wstring> calls = dtm.CallsFrom(before);
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), L"UserDialog"));
    EXPECT_FALSE(closeRequested);
    EXPECT_TRUE(Enabled(L"Apply"));
    std::wstring message;
    for (const auto& call : dtm.container->Calls())
        if (call.method == L"UserDialog")
            message = call.args.at(1);
    EXPECT_NE(std::wstring::npos, message.find(L"could not be applied")) << text::ToUtf8(message);
    Close();
    Release(dtm);
}

TEST_P(OfflineUserInterface, CancelClosesThroughTheFramesCloseRequest) {
    Dtm dtm = Create(L"PT-1");
    StartNew(dtm);
    Open(dtm);
    const size_t before = dtm.container->Calls().size();
    Click(L"Cancel");
    ASSERT_TRUE(PumpUntil([&] { return closeRequested; })) << "the close request did not reach the frame";
    Close();
    const std::vector<std::wstring> calls = dtm.CallsFrom(before);
    EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), L"UserDialog")) << "nothing was modified";
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), L"UnlockDataSet"));
    Release(dtm);
}

TEST_P(OfflineUserInterface, PrintHandsTheFrameTheOfflineDocumentation) {
    Dtm dtm = Create(L"PT-1");
    StartNew(dtm);
    Open(dtm);
    const size_t before = dtm.container->Calls().size();
    HWND toolbar = uitest::FindVisible(
        Root(), [](HWND window) { return SendMessageW(window, TB_BUTTONCOUNT, 0, 0) > 0; });
    ASSERT_TRUE(toolbar);
    container->Robot().ClickToolbarButton(toolbar, 11);
    container->PumpUntilIdle();
    ASSERT_TRUE(WaitForCall(dtm, L"OnPrint", before));
    std::wstring call;
    for (const auto& c : dtm.container->Calls())
        if (c.method == L"OnPrint")
            call = c.args.at(1);
    EXPECT_NE(std::wstring::npos, call.find(L"functionId=\"2\"")) << text::ToUtf8(call);
    const std::wstring documentation = Text(
        [&](BSTR* t) { return dtm.As<IDtmDocumentation>()->GetDocumentation(CComBSTR(call.c_str()), t); });
    EXPECT_NE(std::wstring::npos, documentation.find(L"Offline UI")) << text::ToUtf8(documentation);
    Close();
    Release(dtm);
}

TEST_P(OfflineUserInterface, ReleasingTheDtmClosesTheUserInterface) {
    Dtm dtm = Create(L"PT-1");
    StartNew(dtm);
    Open(dtm);
    HWND window = container->ControlWindow();
    Release(dtm);
    EXPECT_TRUE(closeRequested);
    Close();
    EXPECT_FALSE(IsWindow(window));
}

TEST_P(OfflineUserInterface, ClosingOneOfTwoLeavesTheOtherWorking) {
    Dtm first = Create(L"PT-1");
    StartNew(first);
    Dtm second = Create(L"PT-2");
    StartNew(second);
    Open(first);
    auto firstContainer = std::move(container);
    CComPtr<IDtmActiveXControl> firstControl = std::move(control);
    Open(second);
    VARIANT_BOOL released = VARIANT_FALSE;
    ASSERT_EQ(S_OK, firstControl->PrepareToRelease(&released));
    firstControl = nullptr;
    firstContainer.reset();
    container->PumpUntilIdle();

    ShowDeviceMenu();
    EXPECT_TRUE(uitest::EditOf(Root(), L"descriptor"));
    EXPECT_TRUE(Button(L"OK"));
    EXPECT_TRUE(Dumped(L"[Data set +icon]"));
    Close();
    Release(first);
    Release(second);
}

INSTANTIATE_TEST_SUITE_P(Fdt, OfflineUserInterface, ::testing::Values("1.2.1"));

} // namespace
} // namespace endtoend
