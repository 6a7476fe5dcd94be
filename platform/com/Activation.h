// Class activation: CoCreateInstance and friends over the built-in classes and the registry.
//
// A class is found first among the classes built into the platform (com::RegisterBuiltinClass,
// no registry entries needed), then under HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, whose
// default value is the server library's path. A server is loaded once per process (dlopen with
// RTLD_NOW | RTLD_LOCAL) and asked through its exported DllGetClassObject; it stays loaded until
// CoFreeUnusedLibraries finds its DllCanUnloadNow answering S_OK (at once: there is no delay as
// on Windows). Activation does not need CoInitialize. Only in-process servers exist: a context
// without CLSCTX_INPROC_SERVER finds nothing (REGDB_E_CLASSNOTREG).
//
// Results: REGDB_E_CLASSNOTREG for a class that is neither built in nor registered,
// CO_E_DLLNOTFOUND for a library that cannot be loaded, CLASS_E_CLASSNOTAVAILABLE for a library
// without the DllGetClassObject export or one that does not know the class, and the factory's own
// result otherwise (CLASS_E_NOAGGREGATION, E_NOINTERFACE ...). All functions: any thread.
//
// CLSIDFromString (platform/base/Guid.h) reads GUID text only; CLSIDFromProgID is the lookup by name.
#pragma once

#include "platform/com/ClassFactory.h"
#include "platform/com/ComPtr.h"

#include <string>
#include <vector>

enum CLSCTX : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_INPROC_SERVER16 = 0x8,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_INPROC_HANDLER16 = 0x20,
    CLSCTX_NO_CODE_DOWNLOAD = 0x400,
    CLSCTX_NO_CUSTOM_MARSHAL = 0x1000,
    CLSCTX_ENABLE_CODE_DOWNLOAD = 0x2000,
    CLSCTX_NO_FAILURE_LOG = 0x4000,
    CLSCTX_DISABLE_AAA = 0x8000,
    CLSCTX_ENABLE_AAA = 0x10000,
    CLSCTX_FROM_DEFAULT_CONTEXT = 0x20000,
};
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER; // 0x17

// *ppv is null on failure; E_POINTER without ppv.
HRESULT CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv);
// The class object (usually IID_IClassFactory); pvReserved must be null (no remote servers).
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, LPVOID pvReserved, REFIID riid, LPVOID* ppv);
// HKCR\<ProgID>\CLSID (a version-independent ProgID without its own CLSID is followed through its
// CurVer); built-in ProgIDs first. Names compare case-insensitively. CO_E_CLASSSTRING when the
// ProgID is unknown or its CLSID text is malformed; E_INVALIDARG for null arguments.
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
// The versioned ProgID (HKCR\CLSID\{clsid}\ProgID), allocated with CoTaskMemAlloc for the caller to
// free with CoTaskMemFree. REGDB_E_CLASSNOTREG when the class has none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
// Braced upper-case text allocated with CoTaskMemAlloc.
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
// In-process objects are running once they exist: S_OK for any object, E_INVALIDARG for null.
HRESULT OleRun(LPUNKNOWN pUnknown);
// Unloads every server library whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
void CoFreeUnusedLibrariesEx(DWORD dwUnloadDelay, DWORD dwReserved);

namespace com {

// Makes a class of the platform creatable by CLSID and by its versioned ProgID without registry
// entries. Meant for load time (static initialisers of the platform libraries); a second
// registration of the same CLSID replaces the first.
void RegisterBuiltinClass(REFCLSID clsid, const wchar_t* progId, ClassCreator creator);

// Test seam: a built-in class switched off is looked up as if it were not built in (the registry
// decides), until it is switched on again. Switching a CLSID that is not built in changes nothing.
void SetBuiltinClassEnabled(REFCLSID clsid, bool enabled);

// The "ThreadingModel" of a registered class ("Apartment", "Both", "Free" ...); "Both" for built-in
// classes, empty when the class is unknown or names none.
std::wstring ClassThreadingModel(REFCLSID clsid);

// The registered classes with HKCR\CLSID\{clsid}\Implemented Categories\{catid}, in the registry's
// order.
std::vector<CLSID> ClassesImplementingCategory(REFGUID catid);

} // namespace com

// The CComPtr members declared in ComPtr.h: the pointer must be empty, as ATL asserts.
template <class T> HRESULT CComPtr<T>::CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context) {
    Release();
    return ::CoCreateInstance(clsid, outer, context, __uuidof(T), reinterpret_cast<void**>(&p));
}

template <class T>
HRESULT CComPtr<T>::CoCreateInstance(const wchar_t* progId, IUnknown* outer, DWORD context) {
    Release();
    CLSID clsid;
    HRESULT hr = ::CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr))
        return hr;
    return ::CoCreateInstance(clsid, outer, context, __uuidof(T), reinterpret_cast<void**>(&p));
}
