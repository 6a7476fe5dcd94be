// A registry store and system folders of the test's own, for tests that register a user
// interface's server or read the keys a registration writes. One at a time per process.
#pragma once

#include "platform/win32/Registry.h"
#include "platform/win32/TestRegistryStore.h"

#include <optional>
#include <string>

namespace uitest {

using CRegistryStore = win32::CTestRegistryStore;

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
