// The online server against the registered DTM and the simulated transmitter: created by ProgID in
// the test container on the frame thread and initialised with the DTM's function 3 after the DTM
// was connected, on the manual clock's timers.
#include "frame/tests/EndToEnd.h"

#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TestContainer.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "platform/win32/Input.h"
#include "platform/win32/Path.h"
#include "platform/win32/Time.h"

#include <pugixml.hpp>

#include <functional>
#include <memory>

namespace endtoend {
namespace {

constexpr LONG kDeviceInfo = 1005007;
constexpr LONG kProcessVariables = 1005012;

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

class DtmOnline : public EndToEnd {
protected:
    void SetUp() override {
        // The registry of the DTM's registration gets the online server too, before the frame
        // would stand its console control in for a ProgID it does not find.
        ASSERT_TRUE(Registration().IsRegistered());
        m_server = LoadLibraryW(win32::WindowsPath(DTM_SORRELIN_SERVER).c_str());
        ASSERT_NE(nullptr, m_server);
        const auto registerServer =
            reinterpret_cast<HRESULT (*)()>(GetProcAddress(m_server, "DllRegisterServer"));
        ASSERT_TRUE(registerServer);
        ASSERT_EQ(S_OK, registerServer());
        EndToEnd::SetUp();
    }
    void TearDown() override {
        m_container.reset();
        if (m_server)
            FreeLibrary(m_server);
        EndToEnd::TearDown();
    }

    // The control shown, initialised for the connected DTM.
    CComPtr<IDtmActiveXControl> Open(Dtm& dtm) {
        m_container = std::make_unique<ui::CTestContainer>(SIZE{800, 600});
        EXPECT_EQ(S_OK, m_container->Host(L"Sorrelin.KorvanePyrel1Ctrl"));
        m_container->PumpUntilIdle();
        CComPtr<IDtmActiveXControl> control;
        EXPECT_EQ(S_OK, m_container->QueryControl(&control));
        if (!control)
            return nullptr;
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(S_OK, control->Init(CComBSTR(L"UI-1"), CComBSTR(FunctionCallOf(L"3").c_str()), dtm.Fdt(),
                                      &answer));
        return control;
    }
    // Connected and shown, with the device's values read; null, with the failure told, when a step
    // fails.
    CComPtr<IDtmActiveXControl> OpenReadValues(Dtm& dtm) {
        if (!Connect(dtm)) {
            ADD_FAILURE() << "no connection";
            return nullptr;
        }
        CComPtr<IDtmActiveXControl> control = Open(dtm);
        if (control && !Shows(L"The device's values are read.")) {
            ADD_FAILURE() << text::ToUtf8(Shown());
            return nullptr;
        }
        return control;
    }
    // Selects the tree item of the view as the user clicks it; false without one.
    bool SelectView(Dtm& dtm, LONG viewId) {
        CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
        const std::wstring layout = Text([&](BSTR* out) {
            return access->GetLayoutDescription(CComBSTR(L"Sorrelin.KorvanePyrel1Ctrl"), 2, out);
        });
        pugi::xml_document document;
        document.load_string(text::ToUtf8(layout).c_str());
        const std::string query = "//Entry[@assignedApplicationViewId='" + std::to_string(viewId) + "']";
        const std::wstring label =
            text::FromUtf8(document.select_node(query.c_str()).node().attribute("label").value());
        CTreeViewCtrl tree(FindTree(m_container->ControlWindow()));
        for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextVisibleItem(item)) {
            wchar_t text[256] = {};
            tree.GetItemText(item, text, 256);
            if (!label.empty() && label == text) {
                tree.SelectItem(item);
                return true;
            }
        }
        return false;
    }
    static HWND FindTree(HWND parent) {
        for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            const std::wstring dump = ui::DumpWindowTree(child);
            if (dump.substr(0, dump.find(L'\n')).find(L" items=") != std::wstring::npos)
                return child;
            if (HWND found = FindTree(child))
                return found;
        }
        return nullptr;
    }
    // The first descendant that answers the predicate.
    static HWND Find(HWND parent, const std::function<bool(HWND)>& match) {
        for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            if (match(child))
                return child;
            if (HWND found = Find(child, match))
                return found;
        }
        return nullptr;
    }
    void Click(const std::wstring& buttonText) {
        HWND button = Find(m_container->ControlWindow(), [&](HWND window) {
            wchar_t text[64] = {};
            ::GetWindowTextW(window, text, 64);
            return buttonText == text;
        });
        ASSERT_TRUE(button);
        m_container->Robot().Click(button);
    }
    void ClickToolbar(int commandId) {
        // Other windows answer the toolbar's messages with 0.
        HWND toolbar = Find(m_container->ControlWindow(), [&](HWND window) {
            return ::SendMessageW(window, TB_BUTTONCOUNT, 0, 0) > 0 &&
                   ::SendMessageW(window, TB_COMMANDTOINDEX, static_cast<WPARAM>(commandId), 0) >= 0;
        });
        ASSERT_TRUE(toolbar);
        m_container->Robot().ClickToolbarButton(toolbar, commandId);
    }
    // The frame thread runs for a while.
    static void Settle(std::chrono::milliseconds wait) {
        const auto end = std::chrono::steady_clock::now() + wait;
        PumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }
    void Close(Dtm& dtm, CComPtr<IDtmActiveXControl>& control) {
        VARIANT_BOOL released = VARIANT_FALSE;
        EXPECT_EQ(S_OK, control->PrepareToRelease(&released));
        EXPECT_EQ(VARIANT_TRUE, released);
        control = nullptr;
        m_container.reset();
        ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
        ASSERT_NO_FATAL_FAILURE(Release(dtm));
    }
    std::wstring Shown() { return m_container ? m_container->DumpTree() : L""; }
    bool Shows(const std::wstring& text) {
        return PumpUntil([&] { return Shown().find(text) != std::wstring::npos; });
    }

    win32::CManualClock m_clock{win32::CManualClock::Scope::TimersOnly};
    std::unique_ptr<ui::CTestContainer> m_container;

private:
    HMODULE m_server = nullptr;
};

TEST_P(DtmOnline, OpensAfterTheUploadAndShowsTheDevicesValuesReadThroughTheDtm) {
    Dtm dtm = Create(L"PT-501");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    Transmitter().SetFloat("pressureValue", 12.5f);
    CComPtr<IDtmActiveXControl> control = OpenReadValues(dtm);
    ASSERT_TRUE(control);
    ASSERT_TRUE(Shows(L"selected=\"online root menu\"")) << text::ToUtf8(Shown());
    EXPECT_NE(std::wstring::npos, Shown().find(L"\"Close\""));

    ASSERT_TRUE(SelectView(dtm, kDeviceInfo)) << text::ToUtf8(Shown());
    EXPECT_TRUE(Shows(L"\"PRESSURE XMTR")) << text::ToUtf8(Shown());

    // The process variables, and the pressure again once the DTM's interval has passed.
    ASSERT_TRUE(SelectView(dtm, kProcessVariables)) << text::ToUtf8(Shown());
    EXPECT_TRUE(Shows(L"\"12.5000\"")) << text::ToUtf8(Shown());
    ui::SaveSnapshotForPeople(m_container->Window(), L"online-end-to-end");
    Transmitter().SetFloat("pressureValue", 13.25f);
    m_clock.Advance(10000);
    EXPECT_TRUE(Shows(L"\"13.2500\"")) << text::ToUtf8(Shown());
    ASSERT_NO_FATAL_FAILURE(Close(dtm, control));
}

TEST_P(DtmOnline, ATypedDescriptorIsWrittenToTheDeviceAndShownAfterTheReload) {
    Dtm dtm = Create(L"PT-504");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    CComPtr<IDtmActiveXControl> control = OpenReadValues(dtm);
    ASSERT_TRUE(control);
    ASSERT_TRUE(SelectView(dtm, kDeviceInfo)) << text::ToUtf8(Shown());
    ASSERT_TRUE(Shows(L"\"PRESSURE XMTR")) << text::ToUtf8(Shown());
    HWND descriptor = Find(m_container->ControlWindow(), [](HWND window) {
        wchar_t text[64] = {};
        ::GetWindowTextW(window, text, 64);
        return std::wstring(text).rfind(L"PRESSURE XMTR", 0) == 0;
    });
    ASSERT_TRUE(descriptor);
    ::SetFocus(descriptor);
    ::SendMessageW(descriptor, EM_SETSEL, 0, -1);
    m_container->Robot().Type(descriptor, L"LEVEL TANK 4");
    m_container->Robot().Press(descriptor, VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] {
        return Trimmed(Transmitter().GetPackedAscii("descriptor")) == "LEVEL TANK 4";
    })) << Transmitter().GetPackedAscii("descriptor");
    EXPECT_TRUE(Shows(L"\"LEVEL TANK 4")) << text::ToUtf8(Shown());
    ASSERT_NO_FATAL_FAILURE(Close(dtm, control));
}

TEST_P(DtmOnline, PrintAndCloseReachTheFrameThroughTheDtm) {
    Dtm dtm = Create(L"PT-502");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    CComPtr<IDtmActiveXControl> control = OpenReadValues(dtm);
    ASSERT_TRUE(control);
    const size_t from = dtm.container->Calls().size();
    ASSERT_NO_FATAL_FAILURE(ClickToolbar(11));
    EXPECT_TRUE(WaitForCall(dtm, L"OnPrint", from));
    ASSERT_NO_FATAL_FAILURE(Click(L"Close"));
    EXPECT_TRUE(WaitForCall(dtm, L"CloseActiveXControlRequest", from));
    ASSERT_NO_FATAL_FAILURE(Close(dtm, control));
}

TEST_P(DtmOnline, AForeignDeviceEndsTheProgressWithTheStopMessageAndShowsNoDeviceValue) {
    MakeDeviceForeign();
    Dtm dtm = Create(L"PT-503");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    ASSERT_TRUE(Connect(dtm));
    CComPtr<IDtmActiveXControl> control = Open(dtm);
    ASSERT_TRUE(control);
    ASSERT_TRUE(Shows(L"The identity of the device is checked.")) << text::ToUtf8(Shown());
    EXPECT_TRUE(WaitForCall(dtm, L"UserDialog", 0)) << "the stop message reaches the frame";
    ASSERT_TRUE(SelectView(dtm, kDeviceInfo)) << text::ToUtf8(Shown());
    Settle(std::chrono::seconds(2));
    EXPECT_EQ(std::wstring::npos, Shown().find(L"PRESSURE XMTR")) << text::ToUtf8(Shown());
    const size_t from = dtm.container->Calls().size();
    ASSERT_NO_FATAL_FAILURE(Click(L"Close"));
    EXPECT_TRUE(WaitForCall(dtm, L"CloseActiveXControlRequest", from));
    ASSERT_NO_FATAL_FAILURE(Close(dtm, control));
}

INSTANTIATE_TEST_SUITE_P(Fdt, DtmOnline, ::testing::Values("1.2"));

} // namespace
} // namespace endtoend
