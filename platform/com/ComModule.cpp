#include "platform/com/ComModule.h"

#include "platform/base/Guid.h"
#include "platform/base/Text.h"
#include "platform/win32/Path.h"
#include "platform/win32/Registry.h"

#include <climits>
#include <cstdlib>
#include <cwchar>
#include <optional>

#include <dlfcn.h>

namespace {

// An open key that closes itself.
class CRegKeyHolder {
public:
    CRegKeyHolder() = default;
    ~CRegKeyHolder() {
        if (m_key)
            RegCloseKey(m_key);
    }
    CRegKeyHolder(const CRegKeyHolder&) = delete;
    CRegKeyHolder& operator=(const CRegKeyHolder&) = delete;
    HKEY* Out() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

namespace com {

bool WriteClassesKey(const std::wstring& path, const wchar_t* defaultValue, const wchar_t* name,
                     const wchar_t* value) {
    CRegKeyHolder key;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, key.Out(), nullptr) != ERROR_SUCCESS)
        return false;
    auto set = [&](const wchar_t* valueName, const wchar_t* data) {
        return RegSetValueExW(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                              static_cast<DWORD>((std::wcslen(data) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    };
    if (defaultValue && !set(nullptr, defaultValue))
        return false;
    if (name && value && !set(name, value))
        return false;
    return true;
}

bool DeleteClassesKey(const std::wstring& path) {
    LSTATUS s = RegDeleteTreeW(HKEY_CLASSES_ROOT, path.c_str());
    return s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND;
}

} // namespace com

namespace {

using com::DeleteClassesKey;
using com::WriteClassesKey;

std::optional<std::wstring> ReadDefault(const std::wstring& path) {
    wchar_t buffer[128];
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

// A ProgID key is removed only while it still names this class: another server may have taken
// the name over since.
bool DeleteProgId(const wchar_t* progId, const std::wstring& clsidText) {
    if (!progId || !*progId)
        return true;
    std::optional<std::wstring> owner = ReadDefault(std::wstring(progId) + L"\\CLSID");
    if (owner && !text::EqualsNoCase(*owner, clsidText))
        return true;
    return DeleteClassesKey(progId);
}

} // namespace

namespace com {

HRESULT RegisterServerClasses(const std::wstring& modulePath, const std::vector<ComClassEntry>& classes) {
    if (modulePath.empty())
        return SELFREG_E_CLASS;
    for (const auto& c : classes) {
        std::wstring clsidText = GuidToString(c.clsid);
        std::wstring clsidKey = L"CLSID\\" + clsidText;
        const wchar_t* description = c.description ? c.description : L"";
        bool ok = WriteClassesKey(clsidKey, description) &&
                  WriteClassesKey(clsidKey + L"\\InprocServer32", modulePath.c_str(),
                                  c.threadingModel ? L"ThreadingModel" : nullptr, c.threadingModel);
        if (ok && c.progId) {
            ok = WriteClassesKey(clsidKey + L"\\ProgID", c.progId) &&
                 WriteClassesKey(c.progId, description) &&
                 WriteClassesKey(std::wstring(c.progId) + L"\\CLSID", clsidText.c_str());
        }
        if (ok && c.versionIndependentProgId) {
            std::wstring vi = c.versionIndependentProgId;
            ok = WriteClassesKey(clsidKey + L"\\VersionIndependentProgID", vi.c_str()) &&
                 WriteClassesKey(vi, description) && WriteClassesKey(vi + L"\\CLSID", clsidText.c_str()) &&
                 (!c.progId || WriteClassesKey(vi + L"\\CurVer", c.progId));
        }
        for (const auto& category : c.implementedCategories)
            ok = ok &&
                 WriteClassesKey(clsidKey + L"\\Implemented Categories\\" + GuidToString(category), nullptr);
        if (!ok)
            return SELFREG_E_CLASS;
        if (c.registryHook)
            if (HRESULT hr = c.registryHook(true, modulePath); FAILED(hr))
                return hr;
    }
    return S_OK;
}

HRESULT UnregisterServerClasses(const std::wstring& modulePath, const std::vector<ComClassEntry>& classes) {
    HRESULT result = S_OK;
    for (const auto& c : classes) {
        if (c.registryHook)
            if (HRESULT hr = c.registryHook(false, modulePath); FAILED(hr) && SUCCEEDED(result))
                result = hr;
        std::wstring clsidText = GuidToString(c.clsid);
        bool ok = DeleteProgId(c.versionIndependentProgId, clsidText) && DeleteProgId(c.progId, clsidText) &&
                  DeleteClassesKey(L"CLSID\\" + clsidText);
        if (!ok && SUCCEEDED(result))
            result = SELFREG_E_CLASS;
    }
    return result;
}

std::wstring ModulePathOfAddress(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    const char* path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    return win32::SystemPath(path);
}

} // namespace com
