// The satellite server is registered only when the channel dictionary cannot be created, from the
// system folder before the DTM's own folder.
#include "dtmbase/DTMBaseImpl.h"

#include "common/BaseException.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/tests/FunctionDoubles.h"
#include "platform/com/Activation.h"
#include "platform/fdt/tests/FrameContainerDouble.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <dlfcn.h>

namespace {

namespace fs = std::filesystem;

const wchar_t* const kDictionaryServerKey = L"CLSID\\{1F876E6A-6836-4A46-A725-71C7CC9E8772}\\InprocServer32";

std::wstring RegisteredServer() {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CLASSES_ROOT, kDictionaryServerKey, nullptr, RRF_RT_REG_SZ, nullptr, buffer,
                     &size) != ERROR_SUCCESS)
        return L"";
    return buffer;
}

bool IsLoaded(const fs::path& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// A registry and a system folder of their own; the built-in dictionary class switched off unless a
// case keeps it. The DTM's module is a small library loaded from a module folder of its own.
class SelfRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dtm-satellite-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        fs::create_directories(m_root / "system");
        fs::create_directories(m_root / "module");
        fs::create_directories(m_root / "registry");
        setenv("DTM_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
        setenv("DTM_SYSTEM_DIR", (m_root / "system").c_str(), 1);
        win32::ReloadRegistryForTest();
        fs::copy_file(DTM_TEST_SATELLITE_NOEXPORT, m_root / "module" / "host.so");
        m_module = LoadLibraryW(win32::WindowsPath((m_root / "module" / "host.so").string()).c_str());
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override {
        com::SetBuiltinClassEnabled(CLSID_ChannelCollection, true);
        FreeLibrary(m_module);
        CoFreeUnusedLibraries();
        unsetenv("DTM_SYSTEM_DIR");
        unsetenv("DTM_REGISTRY_DIR");
        win32::ReloadRegistryForTest();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    void Place(const char* library, const char* folder) {
        fs::copy_file(library, m_root / folder / "trellisCORESatellite_01.so");
    }
    fs::path Satellite(const char* folder) const { return m_root / folder / "trellisCORESatellite_01.so"; }

    // The error code of Initialize (0 when it succeeded) and the level-1 entries it logged.
    USHORT Initialize(HMODULE module, std::vector<std::wstring>* errors = nullptr) {
        CRecordingLogger logger;
        CCoreHooksDouble hooks;
        CFrameContainerThread frame;
        USHORT code = 0;
        frame.Run([&] {
            CDTMBaseImpl base;
            try {
                base.Initialize(&hooks, module, nullptr);
            } catch (const CBaseException& e) {
                code = e.GetErrorCode();
                EXPECT_EQ(e.GetMessage(), L"CChannelDictionary");
            }
            base.GetUIManager().Shutdown();
            base.Terminate();
        });
        if (errors)
            for (const LogEntry& entry : logger.Entries())
                if (entry.level == LOG_LEVEL_ERROR)
                    errors->push_back(entry.message);
        return code;
    }

    fs::path m_root;
    HMODULE m_module = nullptr;
};

} // namespace

TEST_F(SelfRegistrationTest, NoLibraryLoadsWhileTheDictionaryCanBeCreated) {
    Place(DTM_TEST_SATELLITE, "system");
    EXPECT_EQ(Initialize(m_module), 0);
    EXPECT_EQ(RegisteredServer(), L"");
    EXPECT_FALSE(IsLoaded(Satellite("system")));

    com::SetBuiltinClassEnabled(CLSID_ChannelCollection, false);
    EXPECT_EQ(Initialize(nullptr), 534) << "a null module registers nothing";
    EXPECT_EQ(RegisteredServer(), L"");
}

TEST_F(SelfRegistrationTest, TheSystemFolderComesBeforeTheModuleFolder) {
    com::SetBuiltinClassEnabled(CLSID_ChannelCollection, false);
    Place(DTM_TEST_SATELLITE, "system");
    Place(DTM_TEST_SATELLITE, "module");
    EXPECT_EQ(Initialize(m_module), 0);
    EXPECT_EQ(win32::NativePath(RegisteredServer()), fs::canonical(Satellite("system")).string());
}

TEST_F(SelfRegistrationTest, ModuleFolderWithoutASystemFolder) {
    com::SetBuiltinClassEnabled(CLSID_ChannelCollection, false);
    unsetenv("DTM_SYSTEM_DIR");
    Place(DTM_TEST_SATELLITE, "module");
    EXPECT_EQ(Initialize(m_module), 0);
    EXPECT_EQ(win32::NativePath(RegisteredServer()), fs::canonical(Satellite("module")).string());
}

TEST_F(SelfRegistrationTest, FailuresAreLoggedAndInitializeDecides) {
    com::SetBuiltinClassEnabled(CLSID_ChannelCollection, false);
    struct Case {
        const char* what;
        const char* library; // placed in the system folder, or none
    };
    for (const Case& c :
         {Case{"no library", nullptr}, Case{"no DllRegisterServer", DTM_TEST_SATELLITE_NOEXPORT},
          Case{"failing registration", DTM_TEST_SATELLITE_FAILS}}) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(Satellite("system"), ec);
        if (c.library)
            Place(c.library, "system");
        std::vector<std::wstring> errors;
        EXPECT_EQ(Initialize(m_module, &errors), 534);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], L"Failed to create a COM object");
        EXPECT_EQ(RegisteredServer(), L"");
    }
}
