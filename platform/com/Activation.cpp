#include "platform/com/Activation.h"

#include "platform/base/Guid.h"
#include "platform/base/Text.h"
#include "platform/com/Memory.h"
#include "platform/win32/Path.h"
#include "platform/win32/Registry.h"

#include <algorithm>
#include <cwchar>
#include <map>
#include <mutex>
#include <optional>

#include <dlfcn.h>

namespace {

using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using DllCanUnloadNowFn = HRESULT (*)();

struct BuiltinClass {
    CLSID clsid;
    std::wstring progId;
    com::ClassCreator creator;
};

// The classes of the platform; filled at load time, read by every activation.
class CBuiltinClasses {
public:
    static CBuiltinClasses& Instance() {
        static CBuiltinClasses table;
        return table;
    }
    void Add(BuiltinClass entry) {
        std::lock_guard lock(m_mutex);
        for (auto& existing : m_classes)
            if (existing.clsid == entry.clsid) {
                existing = std::move(entry);
                return;
            }
        m_classes.push_back(std::move(entry));
    }
    std::optional<BuiltinClass> ByClsid(REFCLSID clsid) {
        std::lock_guard lock(m_mutex);
        for (const auto& c : m_classes)
            if (c.clsid == clsid && !IsSwitchedOff(c.clsid))
                return c;
        return std::nullopt;
    }
    std::optional<BuiltinClass> ByProgId(std::wstring_view progId) {
        std::lock_guard lock(m_mutex);
        for (const auto& c : m_classes)
            if (!c.progId.empty() && text::EqualsNoCase(c.progId, progId) && !IsSwitchedOff(c.clsid))
                return c;
        return std::nullopt;
    }
    void Enable(REFCLSID clsid, bool enabled) {
        std::lock_guard lock(m_mutex);
        std::erase(m_switchedOff, clsid);
        if (!enabled)
            m_switchedOff.push_back(clsid);
    }

private:
    bool IsSwitchedOff(REFCLSID clsid) const {
        return std::find(m_switchedOff.begin(), m_switchedOff.end(), clsid) != m_switchedOff.end();
    }

    std::mutex m_mutex;
    std::vector<BuiltinClass> m_classes;
    std::vector<CLSID> m_switchedOff;
};

// Server libraries loaded by activation, one dlopen reference each. The lock is held across
// loading and DllGetClassObject, so that CoFreeUnusedLibraries cannot unload a library between its
// loading and the first object it hands out; it is recursive because a library's initialisers or
// factory may activate other classes.
class CServerLibraries {
public:
    static CServerLibraries& Instance() {
        static CServerLibraries libraries;
        return libraries;
    }

    HRESULT GetClassObject(const std::string& path, REFCLSID clsid, REFIID riid, LPVOID* ppv) {
        std::lock_guard lock(m_mutex);
        auto it = m_byPath.find(path);
        if (it == m_byPath.end()) {
            void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                return CO_E_DLLNOTFOUND;
            for (auto& [otherPath, other] : m_byPath)
                if (other.handle == handle) { // the same file under another name
                    dlclose(handle);
                    it = m_byPath.emplace(path, other).first;
                    break;
                }
            if (it == m_byPath.end()) {
                Server server{handle,
                              reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject")),
                              reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"))};
                if (!server.getClassObject) {
                    dlclose(handle);
                    return CLASS_E_CLASSNOTAVAILABLE;
                }
                it = m_byPath.emplace(path, server).first;
            }
        }
        return it->second.getClassObject(clsid, riid, ppv);
    }

    void FreeUnused() {
        std::lock_guard lock(m_mutex);
        std::vector<void*> unloaded;
        for (auto it = m_byPath.begin(); it != m_byPath.end();) {
            const Server& s = it->second;
            bool gone = std::find(unloaded.begin(), unloaded.end(), s.handle) != unloaded.end();
            if (!gone && s.canUnloadNow && s.canUnloadNow() == S_OK) {
                unloaded.push_back(s.handle);
                gone = true;
            }
            it = gone ? m_byPath.erase(it) : std::next(it);
        }
        // Every alias of an unloaded handle must be gone before dlclose makes it dangle.
        for (auto it = m_byPath.begin(); it != m_byPath.end();)
            it = std::find(unloaded.begin(), unloaded.end(), it->second.handle) != unloaded.end()
                     ? m_byPath.erase(it)
                     : std::next(it);
        for (void* handle : unloaded)
            dlclose(handle);
    }

private:
    struct Server {
        void* handle;
        DllGetClassObjectFn getClassObject;
        DllCanUnloadNowFn canUnloadNow;
    };
    std::recursive_mutex m_mutex;
    std::map<std::string, Server> m_byPath;
};

// A string value of HKCR\<subKey> (REG_EXPAND_SZ expanded), or nothing.
std::optional<std::wstring> ReadClassesString(const std::wstring& subKey, const wchar_t* valueName) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, subKey.c_str(), valueName, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CLASSES_ROOT, subKey.c_str(), valueName, RRF_RT_REG_SZ, nullptr, value.data(),
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(std::wcslen(value.c_str()));
    return value;
}

bool ClassesKeyExists(const std::wstring& subKey) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::wstring ClsidKey(REFCLSID clsid) {
    return L"CLSID\\" + GuidToString(clsid);
}

HRESULT CopyToTaskMem(const std::wstring& s, LPOLESTR* out) {
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
    if (!copy)
        return E_OUTOFMEMORY;
    std::wmemcpy(copy, s.c_str(), s.size() + 1);
    *out = copy;
    return S_OK;
}

} // namespace

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv) {
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    if (pvReserved)
        return E_INVALIDARG;
    if (!(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)))
        return REGDB_E_CLASSNOTREG;
    if (auto builtin = CBuiltinClasses::Instance().ByClsid(rclsid))
        return com::CComClassFactory::Make(std::move(builtin->creator), riid, ppv);
    if (!(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    std::wstring serverKey = ClsidKey(rclsid) + L"\\InprocServer32";
    if (!ClassesKeyExists(serverKey))
        return REGDB_E_CLASSNOTREG;
    std::optional<std::wstring> path = ReadClassesString(serverKey, nullptr);
    if (!path || path->empty())
        return CO_E_DLLNOTFOUND;
    return CServerLibraries::Instance().GetClassObject(win32::NativePath(*path), rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    CComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory.p));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(pUnkOuter, riid, ppv);
    if (FAILED(hr))
        *ppv = nullptr;
    return hr;
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    *lpclsid = GUID_NULL;
    if (auto builtin = CBuiltinClasses::Instance().ByProgId(lpszProgID)) {
        *lpclsid = builtin->clsid;
        return S_OK;
    }
    std::wstring progId = lpszProgID;
    if (progId.empty() || progId.find(L'\\') != std::wstring::npos)
        return CO_E_CLASSSTRING;
    std::optional<std::wstring> text = ReadClassesString(progId + L"\\CLSID", nullptr);
    if (!text)
        if (auto current = ReadClassesString(progId, L"CurVer");
            current && !current->empty() && current->find(L'\\') == std::wstring::npos)
            text = ReadClassesString(*current + L"\\CLSID", nullptr);
    if (!text)
        return CO_E_CLASSSTRING;
    std::optional<GUID> clsid = GuidFromString(*text);
    if (!clsid)
        return CO_E_CLASSSTRING;
    *lpclsid = *clsid;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
    if (!lplpszProgID)
        return E_INVALIDARG;
    *lplpszProgID = nullptr;
    if (auto builtin = CBuiltinClasses::Instance().ByClsid(clsid)) {
        if (builtin->progId.empty())
            return REGDB_E_CLASSNOTREG;
        return CopyToTaskMem(builtin->progId, lplpszProgID);
    }
    std::optional<std::wstring> progId = ReadClassesString(ClsidKey(clsid) + L"\\ProgID", nullptr);
    if (!progId || progId->empty())
        return REGDB_E_CLASSNOTREG;
    return CopyToTaskMem(*progId, lplpszProgID);
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
    if (!lplpsz)
        return E_INVALIDARG;
    *lplpsz = nullptr;
    return CopyToTaskMem(GuidToString(rclsid), lplpsz);
}

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) {
    return StringFromCLSID(rclsid, lplpsz);
}

HRESULT OleRun(LPUNKNOWN pUnknown) {
    return pUnknown ? S_OK : E_INVALIDARG;
}

void CoFreeUnusedLibraries() {
    CServerLibraries::Instance().FreeUnused();
}

void CoFreeUnusedLibrariesEx(DWORD, DWORD) {
    CServerLibraries::Instance().FreeUnused();
}

namespace com {

void RegisterBuiltinClass(REFCLSID clsid, const wchar_t* progId, ClassCreator creator) {
    CBuiltinClasses::Instance().Add(BuiltinClass{clsid, progId ? progId : L"", std::move(creator)});
}

void SetBuiltinClassEnabled(REFCLSID clsid, bool enabled) {
    CBuiltinClasses::Instance().Enable(clsid, enabled);
}

std::wstring ClassThreadingModel(REFCLSID clsid) {
    if (CBuiltinClasses::Instance().ByClsid(clsid))
        return L"Both";
    return ReadClassesString(ClsidKey(clsid) + L"\\InprocServer32", L"ThreadingModel").value_or(L"");
}

std::vector<CLSID> ClassesImplementingCategory(REFGUID catid) {
    std::vector<CLSID> classes;
    HKEY clsidRoot = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &clsidRoot) != ERROR_SUCCESS)
        return classes;
    std::wstring category = L"\\Implemented Categories\\" + GuidToString(catid);
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD cch = 256;
        LSTATUS s = RegEnumKeyExW(clsidRoot, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (s == ERROR_NO_MORE_ITEMS)
            break;
        if (s != ERROR_SUCCESS)
            continue;
        std::optional<GUID> clsid = GuidFromString(name);
        if (clsid && ClassesKeyExists(std::wstring(L"CLSID\\") + name + category))
            classes.push_back(*clsid);
    }
    RegCloseKey(clsidRoot);
    return classes;
}

} // namespace com
