// A registry store, system folder and application-data folder of the test's own, in a new folder
// under /tmp that goes with the object. One at a time per process.
#pragma once

#include "platform/win32/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace win32 {

class CTestRegistryStore {
public:
    CTestRegistryStore() {
        char pattern[] = "/tmp/dtm-registry-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_root = pattern;
        for (const char* folder : {"registry", "system", "appdata"})
            std::filesystem::create_directories(m_root / folder);
        setenv("DTM_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
        setenv("DTM_SYSTEM_DIR", (m_root / "system").c_str(), 1);
        setenv("DTM_APPDATA_DIR", (m_root / "appdata").c_str(), 1);
        ReloadRegistryForTest();
    }
    ~CTestRegistryStore() {
        for (const char* name : {"DTM_REGISTRY_DIR", "DTM_SYSTEM_DIR", "DTM_APPDATA_DIR"})
            unsetenv(name);
        ReloadRegistryForTest();
        std::error_code ec;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ec);
    }
    CTestRegistryStore(const CTestRegistryStore&) = delete;
    CTestRegistryStore& operator=(const CTestRegistryStore&) = delete;

    bool IsReady() const { return !m_root.empty(); }
    // Holds the folders "registry", "system" and "appdata"; empty when it could not be made.
    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

} // namespace win32
