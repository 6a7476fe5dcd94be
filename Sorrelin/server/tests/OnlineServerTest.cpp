// The online server as a frame finds it: registered under its ProgIDs in a registry of the test's
// own, created by ProgID in the test container and initialised against the scripted DTM.
#include "userinterface/testsupport/registrystore.h"
#include "userinterface/testsupport/scripteddtm.h"

#include "common/NotificationIds.h"
#include "platform/base/Text.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TestContainer.h"
#include "platform/ui/Toolbar.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const wchar_t* kClsid = L"{ab11eef3-1f35-4748-91bc-8f40dc3c3258}";
constexpr const wchar_t* kAppId = L"{c7b39b7b-b3e2-4e16-9851-6ae5786abdde}";

using uitest::ClassesText;

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// The descendant that is a toolbar with the command.
HWND ToolbarWith(HWND parent, int commandId) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Other windows answer the toolbar's messages with 0.
        if (::SendMessageW(child, TB_BUTTONCOUNT, 0, 0) > 0 &&
            ::SendMessageW(child, TB_COMMANDTOINDEX, static_cast<WPARAM>(commandId), 0) >= 0)
            return child;
        if (HWND found = ToolbarWith(child, commandId))
            return found;
    }
    return nullptr;
}

class OnlineServer : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dtm-sorrelin-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        m_root = pattern;
        setenv("DTM_REGISTRY_DIR", m_root.c_str(), 1);
        win32::ReloadRegistryForTest();
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        m_server = LoadLibraryW(win32::WindowsPath(DTM_SORRELIN_SERVER).c_str());
        ASSERT_NE(nullptr, m_server);
        ASSERT_EQ(S_OK, Call("DllRegisterServer"));
    }
    void TearDown() override {
        container.reset();
        dtm = nullptr;
        CoFreeUnusedLibraries();
        if (m_server)
            FreeLibrary(m_server);
        CoUninitialize();
        unsetenv("DTM_REGISTRY_DIR");
        win32::ReloadRegistryForTest();
        std::filesystem::remove_all(m_root);
    }

    HRESULT Call(const char* entryPoint) {
        const auto entry = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m_server, entryPoint));
        return entry ? entry() : E_FAIL;
    }

    // Created by ProgID in the container and initialised; the first view is shown.
    CComPtr<IDtmActiveXControl> Open() {
        dtm = MakeComObject<uitest::CScriptedDtm>();
        dtm->SetDtmInfo(L"<DTMInfo name='Transmitter' state='Online'/>");
        dtm->SetItemAnswer(L"IsIdentityCheckNeeded", CComVariant(L"0"));
        dtm->SetItemAnswer(L"IsConsistencyUploadNeeded", CComVariant(L"0"));
        dtm->SetText(L"BUTTON_LABEL_CLOSE", L"Close");
        dtm->SetAnswer(L"ManageEditSession", false);
        dtm->SetLayout(2,
                       L"<UILayoutDescription><NavigationArea><Entry assignedApplicationViewId='10' "
                       L"label='Process'/></NavigationArea><ApplicationArea><GenericView viewId='10'>"
                       L"<FdtTextControl tag='1001'/></GenericView></ApplicationArea></UILayoutDescription>");
        dtm->SetViewData(2, L"<ViewData><ControlData tag='1001' parameterID='1001' label='Pressure' "
                            L"value='1.5' handling='ParameterHandlingBoth'/></ViewData>");
        container = std::make_unique<ui::CTestContainer>(SIZE{700, 480});
        EXPECT_EQ(S_OK, container->Host(L"Sorrelin.KorvanePyrel1Ctrl"));
        container->PumpUntilIdle();
        CComPtr<IDtmActiveXControl> control;
        EXPECT_EQ(S_OK, container->QueryControl(&control));
        if (!control)
            return nullptr;
        VARIANT_BOOL answer = VARIANT_FALSE;
        EXPECT_EQ(S_OK, control->Init(CComBSTR(L"online-1"),
                                      CComBSTR(L"<FunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml'/>"),
                                      dtm, &answer));
        container->PumpUntilIdle();
        return control;
    }

    std::unique_ptr<ui::CTestContainer> container;
    CComPtr<uitest::CScriptedDtm> dtm;

private:
    std::filesystem::path m_root;
    HMODULE m_server = nullptr;
};

TEST_F(OnlineServer, RegistersTheOnlineControlUnderItsProgIdsAndAppId) {
    const std::wstring clsid = std::wstring(L"CLSID\\") + kClsid;
    EXPECT_EQ(L"Sorrelin.KorvanePyrel1Ctrl Class", ClassesText(L"Sorrelin.KorvanePyrel1Ctrl.1"));
    EXPECT_EQ(Lower(kClsid), Lower(ClassesText(L"Sorrelin.KorvanePyrel1Ctrl\\CLSID").value_or(L"")));
    EXPECT_EQ(L"Sorrelin.KorvanePyrel1Ctrl.1", ClassesText(L"Sorrelin.KorvanePyrel1Ctrl\\CurVer"));
    EXPECT_EQ(Lower(kAppId), Lower(ClassesText(clsid, L"AppID").value_or(L"")));
    EXPECT_EQ(L"Sorrelin", ClassesText(std::wstring(L"AppID\\") + kAppId));
    EXPECT_EQ(Lower(kAppId), Lower(ClassesText(L"AppID\\Sorrelin.DLL", L"AppID").value_or(L"")));
    EXPECT_EQ(L"Apartment", ClassesText(clsid + L"\\InprocServer32", L"ThreadingModel"));

    ASSERT_EQ(S_OK, Call("DllUnregisterServer"));
    EXPECT_FALSE(ClassesText(L"Sorrelin.KorvanePyrel1Ctrl.1"));
    EXPECT_FALSE(ClassesText(clsid));
}

TEST_F(OnlineServer, ShowsTheFirstViewAndPrintsOnlyWhenItsMessageComesBack) {
    CComPtr<IDtmActiveXControl> control = Open();
    ASSERT_TRUE(control);
    EXPECT_EQ(1u, dtm->CountOf(L"GetViewData"));
    EXPECT_EQ(1u, dtm->CountOf(L"ExecutePreEditAction"));

    // The print button carries the server's own icon.
    HWND toolbar = ToolbarWith(container->ControlWindow(), 11);
    ASSERT_NE(nullptr, toolbar) << text::ToUtf8(container->DumpTree());
    dtm->ClearCalls();
    container->Robot().ClickToolbarButton(toolbar, 11);
    container->PumpUntilIdle();
    EXPECT_EQ((std::vector<std::wstring>{L"SetItem PrintRequest 3"}), [&] {
        std::vector<std::wstring> texts;
        for (const auto& call : dtm->CallsTo(L"SetItem"))
            texts.push_back(call.Text());
        return texts;
    }());

    VARIANT_BOOL released = VARIANT_FALSE;
    EXPECT_EQ(S_OK, control->PrepareToRelease(&released));
    EXPECT_EQ(VARIANT_TRUE, released);
}

} // namespace
