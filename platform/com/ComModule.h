// What a COM server library (a deliverable) is made of: its table of classes and the four exports.
//
// In one source file of the server:
//     DTM_OBJECT_ENTRY({CLSID_Thing, L"Vendor.Thing.1", L"Vendor.Thing", L"Thing Class", L"Apartment",
//                       {CATID_One}, &com::CreateComInstance<CThing>});
//     DTM_COM_SERVER_EXPORTS();   // or each export written out, one line each:
//     DTM_COM_EXPORT HRESULT DllCanUnloadNow() { return com::ThisComModule().CanUnloadNow(); }
// and build the library with dtm_com_server() (cmake/DtmTargets.cmake), which exports only the Dll*
// functions. Everything here is compiled into the server itself with hidden visibility, so each
// server has its own class table and lock count.
#pragma once

#include "platform/com/ClassFactory.h"
#include "platform/win32/Module.h"
#include "platform/win32/Thread.h"

#include <string>
#include <vector>

#define DTM_COM_EXPORT extern "C" __attribute__((visibility("default")))

constexpr HRESULT SELFREG_E_TYPELIB = static_cast<HRESULT>(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201);

namespace com {

// Extra registry entries of one class (control keys, type library ...): called after the standard
// keys are written (doRegister true) and before they are removed (false).
using ClassRegistryHook = HRESULT (*)(bool doRegister, const std::wstring& modulePath);

// One creatable class of a server. Null texts are left out of the registry.
struct ComClassEntry {
    CLSID clsid;
    const wchar_t* progId;                   // versioned, "Vendor.Thing.1"
    const wchar_t* versionIndependentProgId; // "Vendor.Thing", with CurVer naming progId
    const wchar_t* description;              // default value of the CLSID and ProgID keys
    const wchar_t* threadingModel;           // "Apartment", "Both", "Free"; null for none
    std::vector<GUID> implementedCategories;
    HRESULT (*creator)(IUnknown* outer, REFIID riid, void** ppv);
    ClassRegistryHook registryHook = nullptr;
};

// The registry work of DllRegisterServer/DllUnregisterServer (platform_com; does not depend on the
// calling module). Registration writes under HKCR: <progId> and <versionIndependentProgId> (with
// CLSID, and CurVer on the latter), CLSID\{clsid} with ProgID, VersionIndependentProgID,
// InprocServer32 (the module path, ThreadingModel) and Implemented Categories\{catid}.
// Unregistration removes CLSID\{clsid} and the ProgID keys that still name this class.
HRESULT RegisterServerClasses(const std::wstring& modulePath, const std::vector<ComClassEntry>& classes);
HRESULT UnregisterServerClasses(const std::wstring& modulePath, const std::vector<ComClassEntry>& classes);
// HKCR\<path> created with its default value (when given) and an optional named value; for the
// further keys of a ClassRegistryHook.
bool WriteClassesKey(const std::wstring& path, const wchar_t* defaultValue, const wchar_t* name = nullptr,
                     const wchar_t* value = nullptr);
// HKCR\<path> removed with its subkeys; a missing key counts as removed.
bool DeleteClassesKey(const std::wstring& path);
// The absolute path of the loaded library that contains address, empty if none.
std::wstring ModulePathOfAddress(const void* address);

// The server module: its classes and the implementation of its exports. Any thread.
class __attribute__((visibility("hidden"))) CComModule {
public:
    void AddClass(ComClassEntry entry) { m_classes.push_back(std::move(entry)); }
    const std::vector<ComClassEntry>& Classes() const { return m_classes; }

    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        for (const auto& c : m_classes)
            if (c.clsid == clsid)
                return CComClassFactory::Make(c.creator, riid, ppv);
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    // Threads running from its code, objects alive (class factories included) and LockServer locks
    // keep the library loaded. Threads first: one that ends after making an object has counted that
    // object by then.
    HRESULT CanUnloadNow() const {
        return win32::ThreadsRunningIn(win32::ThisModule()) == 0 && ModuleLockCount() == 0 ? S_OK : S_FALSE;
    }
    HRESULT RegisterServer() const { return RegisterServerClasses(ModulePath(), m_classes); }
    HRESULT UnregisterServer() const { return UnregisterServerClasses(ModulePath(), m_classes); }
    std::wstring ModulePath() const;

private:
    std::vector<ComClassEntry> m_classes;
};

__attribute__((visibility("hidden"))) inline CComModule& ThisComModule() {
    static CComModule module;
    return module;
}

inline std::wstring CComModule::ModulePath() const {
    return ModulePathOfAddress(reinterpret_cast<const void*>(&ThisComModule));
}

} // namespace com

#define DTM_COM_CONCAT_(a, b) a##b
#define DTM_COM_CONCAT(a, b) DTM_COM_CONCAT_(a, b)
// Adds a class to this module's table at load time; the argument is a com::ComClassEntry.
#define DTM_OBJECT_ENTRY(...)                                                                                \
    [[maybe_unused]] static const bool DTM_COM_CONCAT(dtmObjectEntry_, __LINE__) =                           \
        (::com::ThisComModule().AddClass(::com::ComClassEntry __VA_ARGS__), true)

// The four exports over this module's table.
#define DTM_COM_SERVER_EXPORTS()                                                                             \
    DTM_COM_EXPORT HRESULT DllGetClassObject(REFCLSID c, REFIID i, LPVOID* p) {                              \
        return ::com::ThisComModule().GetClassObject(c, i, p);                                               \
    }                                                                                                        \
    DTM_COM_EXPORT HRESULT DllCanUnloadNow() {                                                               \
        return ::com::ThisComModule().CanUnloadNow();                                                        \
    }                                                                                                        \
    DTM_COM_EXPORT HRESULT DllRegisterServer() {                                                             \
        return ::com::ThisComModule().RegisterServer();                                                      \
    }                                                                                                        \
    DTM_COM_EXPORT HRESULT DllUnregisterServer() {                                                           \
        return ::com::ThisComModule().UnregisterServer();                                                    \
    }                                                                                                        \
    static_assert(true)
