// A registry store and system folders of the test's own, for tests that register a user
// interface's server or read the keys a registration writes. One at a time per process.
#pragma once

#include "platform/win32/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace uitest {

class CRegistryStore {
public:
    CRegistryStore() {
        char pattern[] = "/tmp/dtm-registry-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_root = pattern;
        for (const char* folder : {"registry", "system", "appdata"})
            std::filesystem::create_directories(m_root / folder);
        setenv("DTM_REGISTRY_DIR", (m_root / "registry").c_str(), 1);
        setenv("DTM_SYSTEM_DIR", (m_root / "system").c_str(), 1);
        setenv("DTM_APPDATA_DIR", (m_root / "appdata").c_str(), 1);
        win32::ReloadRegistryForTest();
    }
    ~CRegistryStore() {
        for (const char* name : {"DTM_REGISTRY_DIR", "DTM_SYSTEM_DIR", "DTM_APPDATA_DIR"})
            unsetenv(name);
        win32::ReloadRegistryForTest();
        std::error_code ec;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ec);
    }
    CRegistryStore(const CRegistryStore&) = delete;
    CRegistryStore& operator=(const CRegistryStore&) = delete;

    bool IsReady() const { return !m_root.empty(); }

private:
    std::filesystem::path m_root;
};

// A text value of HKCR\key (the default value without a name); none when it cannot be read.
inline std::optional<std::wstring> ClassesText(const std::wstring& key, const wchar_t* value = nullptr) {
    wchar_t buffer[512];
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

inline bool HasClassesKey(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

} // namespace uitest
