// The about control as a frame meets it: the server registered in a registry store of its own, the
// control made by its ProgID in a test container and initialised against the scripted DTM, which
// names an about page in a folder of the test's own.
#pragma once

#include "Lumivex/tests/ControlWindows.h"

#include "userinterface/testsupport/registrystore.h"
#include "userinterface/testsupport/scripteddtm.h"

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComModule.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/AxHost.h"
#include "platform/ui/Browser.h"
#include "platform/ui/TestContainer.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace lumivextest {

constexpr wchar_t kProgId[] = L"Lumivex.DTMInformationView";
constexpr wchar_t kFunctionCall[] = L"<FunctionCall xmlns='x-schema:DTMFunctionCallSchema.xml'/>";

// The about page: a heading, a link to another page of the folder and one to the page itself in
// other letters.
constexpr char kAboutPage[] = "<html><head><title>About</title></head><body><h1>Scripted DTM</h1>"
                              "<p><a href='Other.htm'>Other page</a></p>"
                              "<p><a href='about.htm'>Same page</a></p></body></html>";

// The server registered in a registry store of its own, and a folder with the pages. One at a time
// per process.
class CRegisteredAboutServer {
public:
    CRegisteredAboutServer() {
        char pattern[] = "/tmp/dtm-lumivex-XXXXXX";
        if (!m_store.IsReady() || !mkdtemp(pattern))
            return;
        m_root = pattern;
        std::filesystem::create_directories(m_root / "HTML");
        std::ofstream(m_root / "HTML" / "About.htm") << kAboutPage;
        std::ofstream(m_root / "HTML" / "Other.htm") << "<html><body><h1>Other</h1></body></html>";
        m_server = LoadLibraryW(win32::WindowsPath(DTM_LUMIVEX_SERVER).c_str());
        m_registered = m_server && Call("DllRegisterServer") == S_OK;
    }
    ~CRegisteredAboutServer() {
        CoFreeUnusedLibraries();
        if (m_server)
            FreeLibrary(m_server);
        std::error_code ec;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ec);
    }
    CRegisteredAboutServer(const CRegisteredAboutServer&) = delete;
    CRegisteredAboutServer& operator=(const CRegisteredAboutServer&) = delete;

    bool IsRegistered() const { return m_registered; }
    // A file of the HTML folder as the DTM names it.
    std::wstring PagePath(const char* name) const {
        return win32::WindowsPath((m_root / "HTML" / name).string());
    }
    std::wstring Folder() const { return win32::WindowsPath(m_root.string()); }

    HRESULT Call(const char* entryPoint) const {
        using Entry = HRESULT (*)();
        const auto entry = reinterpret_cast<Entry>(GetProcAddress(m_server, entryPoint));
        return entry ? entry() : E_FAIL;
    }

private:
    uitest::CRegistryStore m_store;
    std::filesystem::path m_root;
    HMODULE m_server = nullptr;
    bool m_registered = false;
};

class AboutControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ASSERT_TRUE(server.IsRegistered());
        dtm->SetItemAnswer(L"ABOUT_VIEW_URL", CComVariant(server.PagePath("About.htm").c_str()));
        dtm->SetItemAnswer(L"DTMVersion", CComVariant(L"1.0.0.0"));
        dtm->SetItemAnswer(L"Manufacturer", CComVariant(L"Orbelle"));
        dtm->SetText(L"ABOUTUI_COPYRIGHT", L"Copyright %s");
        dtm->SetText(L"ABOUTUI_MESSAGE", L"About this DTM");
        dtm->SetText(L"BUTTON_LABEL_CLOSE", L"Close");
        ui::SetBrowserRoot(server.Folder());
    }
    void TearDown() override {
        Release();
        dtm = nullptr;
        ui::SetBrowserRoot(L"");
        CoUninitialize();
    }

    // The control made by its ProgID and initialised; false when a step fails.
    bool Open() {
        container = std::make_unique<ui::CTestContainer>(SIZE{640, 480});
        if (container->Host(kProgId) != S_OK || container->QueryControl(&control) != S_OK)
            return false;
        container->PumpUntilIdle();
        VARIANT_BOOL done = VARIANT_FALSE;
        const HRESULT hr = control->Init(CComBSTR(L"PT-1"), CComBSTR(kFunctionCall), dtm, &done);
        container->PumpUntilIdle();
        return hr == S_OK && done == VARIANT_TRUE;
    }
    void Release() {
        if (control) {
            VARIANT_BOOL released = VARIANT_FALSE;
            control->PrepareToRelease(&released);
        }
        control = nullptr;
        container.reset();
    }
    HRESULT Notify(LONG id, const std::wstring& data) {
        const HRESULT hr = dtm->Notify(id, data);
        container->PumpUntilIdle();
        return hr;
    }

    HWND Control() const { return container->ControlWindow(); }
    HWND Child(int id, const wchar_t* className = nullptr) const {
        return FindChild(Control(), id, className);
    }
    HWND BrowserHost() const { return Child(201, AX_HOST_WINDOW_CLASS); }
    CComPtr<IWebBrowser2> Browser() const {
        CComPtr<IWebBrowser2> browser;
        if (HWND host = BrowserHost())
            ui::AxQueryControl(host, IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
        return browser;
    }
    std::wstring Location() const {
        CComBSTR url;
        if (CComPtr<IWebBrowser2> browser = Browser())
            browser->get_LocationURL(&url);
        return com::BstrText(url);
    }

    CRegisteredAboutServer server;
    CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
    std::unique_ptr<ui::CTestContainer> container;
    CComPtr<IDtmActiveXControl> control;
};

} // namespace lumivextest
