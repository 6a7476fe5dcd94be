// The DTM's server as a frame meets it: registered into a registry of the test's own and created
// through the registry alone, on a frame thread with the container double.
#pragma once

#include "platform/com/Activation.h"
#include "platform/com/Stream.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/fdt/tests/FrameContainerDouble.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

class CTessaroServerTest : public ::testing::Test {
protected:
    static constexpr const wchar_t* kProgId = L"Tessaro.DTMCore";

    void SetUp() override {
        char pattern[] = "/tmp/dtm-tessaro-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        for (const char* folder : {"registry", "system", "appdata"})
            std::filesystem::create_directories(m_root / folder);
        setenv("DTM_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
        setenv("DTM_SYSTEM_DIR", (m_root / "system").c_str(), 1);
        setenv("DTM_APPDATA_DIR", (m_root / "appdata").c_str(), 1);
        win32::ReloadRegistryForTest();
        m_server = LoadLibraryW(win32::WindowsPath(DTM_TESSARO_SERVER).c_str());
        ASSERT_NE(m_server, nullptr);
        ASSERT_EQ(CallServer("DllRegisterServer"), S_OK);
        m_frame = std::make_unique<CFrameContainerThread>();
    }
    void TearDown() override {
        m_frame.reset();
        CoFreeUnusedLibraries();
        if (m_server)
            FreeLibrary(m_server);
        for (const char* name : {"DTM_REGISTRY_DIR", "DTM_SYSTEM_DIR", "DTM_APPDATA_DIR"})
            unsetenv(name);
        win32::ReloadRegistryForTest();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    HRESULT CallServer(const char* entryPoint) {
        using Entry = HRESULT (*)();
        const auto entry = reinterpret_cast<Entry>(GetProcAddress(m_server, entryPoint));
        return entry ? entry() : E_FAIL;
    }

    // On the frame thread, where everything the DTM is told happens.
    void OnFrame(std::function<void()> work) { ASSERT_TRUE(m_frame->Run(std::move(work))); }

    // A DTM made on the frame thread by its ProgID.
    template <class I = IUnknown> CComPtr<I> Create() {
        CComPtr<I> dtm;
        OnFrame([&] { EXPECT_EQ(dtm.CoCreateInstance(kProgId, nullptr, CLSCTX_INPROC_SERVER), S_OK); });
        return dtm;
    }

    // NewEnabled: an empty data set in the frame's container.
    void Enable(IDtm* dtm) {
        OnFrame([&] {
            CComPtr<IPersistStreamInit> persist;
            ASSERT_EQ(dtm->QueryInterface(&persist), S_OK);
            ASSERT_EQ(persist->InitNew(), S_OK);
            VARIANT_BOOL done = VARIANT_FALSE;
            CComBSTR tag(L"PT-1");
            ASSERT_EQ(dtm->Environment(tag, m_frame->Container(), &done), S_OK);
            ASSERT_EQ(done, VARIANT_TRUE);
        });
    }

    // IDtm::PrepareToRelease, and the frame's loop until the DTM has let go of itself: the
    // frame then holds the last references.
    void PrepareToRelease(IDtm* dtm) {
        OnFrame([&] {
            VARIANT_BOOL done = VARIANT_FALSE;
            ASSERT_EQ(dtm->PrepareToRelease(&done), S_OK);
            ASSERT_EQ(done, VARIANT_TRUE);
        });
        OnFrame([] {});
        ASSERT_TRUE(HasHeard(L"OnPreparedToRelease PT-1"));
    }

    bool HasHeard(const std::wstring& line) {
        for (const std::wstring& heard : Frame().Lines())
            if (heard == line)
                return true;
        return false;
    }

    CFrameContainerDouble& Frame() { return m_frame->Double(); }
    IFdtContainer* Container() { return m_frame->Container(); }

    std::filesystem::path m_root;
    HMODULE m_server = nullptr;
    std::unique_ptr<CFrameContainerThread> m_frame;
};
