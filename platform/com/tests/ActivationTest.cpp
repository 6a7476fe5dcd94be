#include "platform/com/Activation.h"

#include "platform/com/Memory.h"
#include "platform/com/tests/testserver/TestServerApi.h"
#include "platform/win32/Error.h"
#include "platform/win32/Module.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <dlfcn.h>

namespace {

// Calls one export of a library through a dlopen reference of its own, dropped again afterwards.
HRESULT CallExport(const char* path, const char* name) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return E_FAIL;
    auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(handle, name));
    HRESULT hr = fn ? fn() : E_FAIL;
    dlclose(handle);
    return hr;
}

bool IsLoaded(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

std::wstring Wide(const char* s) {
    return std::wstring(s, s + std::strlen(s));
}

void SetClassesString(const std::wstring& path, const wchar_t* name, const std::wstring& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

std::wstring ReadClassesString(const std::wstring& path, const wchar_t* name) {
    wchar_t buffer[512] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return L"<missing>";
    return buffer;
}

// A registry of its own in a temporary folder, with the test server registered through its
// DllRegisterServer and unregistered afterwards.
class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dtm-activation-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        setenv("DTM_REGISTRY_DIR", m_dir.c_str(), 1);
        win32::ReloadRegistryForTest();
        ASSERT_EQ(CallExport(DTM_TEST_SERVER_PATH, "DllRegisterServer"), S_OK);
    }
    void TearDown() override {
        CoFreeUnusedLibraries();
        EXPECT_FALSE(IsLoaded(DTM_TEST_SERVER_PATH)) << "an object or lock of the server was leaked";
        unsetenv("DTM_REGISTRY_DIR");
        win32::ReloadRegistryForTest();
        std::filesystem::remove_all(m_dir);
    }

    static std::wstring ServerPath() {
        char resolved[PATH_MAX];
        return Wide(realpath(DTM_TEST_SERVER_PATH, resolved));
    }

    std::string m_dir;
};

const std::wstring kClsidKey = L"CLSID\\" + GuidToString(CLSID_TestGreeter);

TEST_F(ActivationTest, RegistrationWritesTheClassKeys) {
    EXPECT_EQ(ReadClassesString(kClsidKey, nullptr), L"TestGreeter Class");
    EXPECT_EQ(ReadClassesString(kClsidKey + L"\\InprocServer32", nullptr), ServerPath());
    EXPECT_EQ(ReadClassesString(kClsidKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(ReadClassesString(kClsidKey + L"\\ProgID", nullptr), kTestGreeterProgId);
    EXPECT_EQ(ReadClassesString(kClsidKey + L"\\VersionIndependentProgID", nullptr),
              kTestGreeterIndependentProgId);
    EXPECT_EQ(ReadClassesString(std::wstring(kTestGreeterProgId) + L"\\CLSID", nullptr),
              GuidToString(CLSID_TestGreeter));
    EXPECT_EQ(ReadClassesString(std::wstring(kTestGreeterIndependentProgId) + L"\\CurVer", nullptr),
              kTestGreeterProgId);
    EXPECT_EQ(com::ClassThreadingModel(CLSID_TestGreeter), L"Apartment");
    auto classes = com::ClassesImplementingCategory(CATID_TestGreeters);
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0], CLSID_TestGreeter);
}

TEST_F(ActivationTest, CreatesByProgIdAndByClsidFromOneLoadedLibrary) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(L"dtmtest.GREETER.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestGreeter);
    clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(kTestGreeterIndependentProgId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestGreeter);

    CComPtr<ITestGreeter> byProgId;
    ASSERT_EQ(byProgId.CoCreateInstance(kTestGreeterIndependentProgId), S_OK);
    LONG sum = 0;
    EXPECT_EQ(byProgId->Add(2, 3, &sum), S_OK) << "FinalConstruct ran";
    EXPECT_EQ(sum, 5);

    CComPtr<ITestGreeter> byClsid;
    ASSERT_EQ(byClsid.CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    LONG live = 0;
    EXPECT_EQ(byClsid->LiveObjects(&live), S_OK);
    EXPECT_EQ(live, 2) << "both objects come from the same loaded library";
    EXPECT_EQ(OleRun(byClsid), S_OK);

    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestGreeter, &progId), S_OK);
    EXPECT_STREQ(progId, kTestGreeterProgId);
    CoTaskMemFree(progId);

    CoFreeUnusedLibraries();
    EXPECT_TRUE(IsLoaded(DTM_TEST_SERVER_PATH)) << "objects are alive";
}

TEST_F(ActivationTest, ServerStaysLoadedWhileObjectsOrLocksRemain) {
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestGreeter, CLSCTX_ALL, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    CComPtr<IUnknown> instance;
    CComPtr<IUnknown> outer;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&outer)), S_OK);
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&instance)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(instance, nullptr);
    outer.Release();

    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    factory.Release();
    EXPECT_EQ(CallExport(DTM_TEST_SERVER_PATH, "DllCanUnloadNow"), S_FALSE);
    CoFreeUnusedLibraries();
    ASSERT_TRUE(IsLoaded(DTM_TEST_SERVER_PATH)) << "a locked server stays";

    ASSERT_EQ(CoGetClassObject(CLSID_TestGreeter, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(CallExport(DTM_TEST_SERVER_PATH, "DllCanUnloadNow"), S_FALSE) << "the factory itself counts";
    factory.Release();
    EXPECT_EQ(CallExport(DTM_TEST_SERVER_PATH, "DllCanUnloadNow"), S_OK);
    CoFreeUnusedLibraries();
    EXPECT_FALSE(IsLoaded(DTM_TEST_SERVER_PATH)) << "activation held exactly one reference";

    CComPtr<ITestGreeter> again;
    ASSERT_EQ(again.CoCreateInstance(CLSID_TestGreeter), S_OK) << "an unloaded server loads again";
}

TEST_F(ActivationTest, ServerStaysLoadedWhileOneOfItsThreadsRuns) {
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;
    {
        CComPtr<ITestGreeter> greeter;
        ASSERT_EQ(greeter.CoCreateInstance(CLSID_TestGreeter), S_OK);
        ASSERT_EQ(greeter->StartWaiter(go, &thread), S_OK);
    }
    EXPECT_EQ(CallExport(DTM_TEST_SERVER_PATH, "DllCanUnloadNow"), S_FALSE) << "no object, but a thread";
    CoFreeUnusedLibraries();
    EXPECT_TRUE(IsLoaded(DTM_TEST_SERVER_PATH)) << "unmapped under its thread";

    SetEvent(go);
    ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    EXPECT_EQ(CallExport(DTM_TEST_SERVER_PATH, "DllCanUnloadNow"), S_OK) << "the thread is out of its code";
    CloseHandle(thread);
    CloseHandle(go);
}

TEST_F(ActivationTest, UnregisterRemovesWhatRegisterWrote) {
    ASSERT_EQ(CallExport(DTM_TEST_SERVER_PATH, "DllUnregisterServer"), S_OK);
    HKEY key = nullptr;
    for (const std::wstring& path :
         {kClsidKey, std::wstring(kTestGreeterProgId), std::wstring(kTestGreeterIndependentProgId)})
        EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
            << path;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &key), ERROR_SUCCESS)
        << "shared keys stay";
    RegCloseKey(key);

    CComPtr<ITestGreeter> greeter;
    EXPECT_EQ(greeter.CoCreateInstance(CLSID_TestGreeter), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(greeter.CoCreateInstance(kTestGreeterProgId), CO_E_CLASSSTRING);
}

TEST_F(ActivationTest, ProgIdTakenOverByAnotherClassSurvivesUnregistration) {
    const std::wstring other = GuidToString(DTM_GUID("{00000000-1111-2222-3333-444444444444}"));
    SetClassesString(kTestGreeterIndependentProgId + std::wstring(L"\\CLSID"), nullptr, other);
    ASSERT_EQ(CallExport(DTM_TEST_SERVER_PATH, "DllUnregisterServer"), S_OK);
    EXPECT_EQ(ReadClassesString(kTestGreeterIndependentProgId + std::wstring(L"\\CLSID"), nullptr), other);
}

TEST_F(ActivationTest, FailuresGiveTheDocumentedResults) {
    const CLSID missingFile = DTM_GUID("{6B1E3C52-7A0F-4C3E-9D61-2F4A8B9C0E01}");
    const CLSID noExport = DTM_GUID("{6B1E3C52-7A0F-4C3E-9D61-2F4A8B9C0E02}");
    const CLSID noServerKey = DTM_GUID("{6B1E3C52-7A0F-4C3E-9D61-2F4A8B9C0E03}");
    const CLSID unknown = DTM_GUID("{6B1E3C52-7A0F-4C3E-9D61-2F4A8B9C0E04}");
    SetClassesString(L"CLSID\\" + GuidToString(missingFile) + L"\\InprocServer32", nullptr,
                     L"/nonexistent/libnothing.so");
    SetClassesString(L"CLSID\\" + GuidToString(noExport) + L"\\InprocServer32", nullptr,
                     Wide(DTM_TEST_NOEXPORT_PATH));
    SetClassesString(L"CLSID\\" + GuidToString(noServerKey), nullptr, L"Class without a server");

    struct Case {
        const char* what;
        CLSID clsid;
        DWORD context;
        HRESULT expected;
    };
    const Case cases[] = {
        {"unknown class", unknown, CLSCTX_ALL, REGDB_E_CLASSNOTREG},
        {"class without InprocServer32", noServerKey, CLSCTX_ALL, REGDB_E_CLASSNOTREG},
        {"library that does not exist", missingFile, CLSCTX_ALL, CO_E_DLLNOTFOUND},
        {"library without DllGetClassObject", noExport, CLSCTX_ALL, CLASS_E_CLASSNOTAVAILABLE},
        {"registered class", CLSID_TestGreeter, CLSCTX_ALL, S_OK},
        {"out-of-process context only", CLSID_TestGreeter, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
         REGDB_E_CLASSNOTREG},
    };
    for (const auto& c : cases) {
        void* object = reinterpret_cast<void*>(1);
        HRESULT hr = CoCreateInstance(c.clsid, nullptr, c.context, IID_IUnknown, &object);
        EXPECT_EQ(hr, c.expected) << c.what;
        if (SUCCEEDED(hr))
            static_cast<IUnknown*>(object)->Release();
        else
            EXPECT_EQ(object, nullptr) << c.what;
    }
    EXPECT_FALSE(IsLoaded(DTM_TEST_NOEXPORT_PATH)) << "a library that is no server is not kept";

    // The server itself answers for classes it does not have.
    SetClassesString(L"CLSID\\" + GuidToString(unknown) + L"\\InprocServer32", nullptr, ServerPath());
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object)),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_ALL, IID_IDispatch,
                               reinterpret_cast<void**>(&object)),
              E_NOINTERFACE);
    EXPECT_EQ(CoCreateInstance(CLSID_TestGreeter, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);

    CLSID clsid = CLSID_TestGreeter;
    EXPECT_EQ(CLSIDFromProgID(L"DtmTest.NoSuchClass", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
    SetClassesString(L"DtmTest.Broken\\CLSID", nullptr, L"not a guid");
    EXPECT_EQ(CLSIDFromProgID(L"DtmTest.Broken", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(L"", &clsid), CO_E_CLASSSTRING) << "nameless built-in classes match nothing";
    EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);
    LPOLESTR progId = reinterpret_cast<LPOLESTR>(1);
    EXPECT_EQ(ProgIDFromCLSID(noServerKey, &progId), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(progId, nullptr);
}

TEST_F(ActivationTest, LibraryNamedForWindowsLoadsTheSharedLibraryOfItsBaseName) {
    std::wstring path = ServerPath();
    ASSERT_EQ(path.substr(path.size() - 3), L".so");
    const std::wstring base = path.substr(0, path.size() - 3);

    HMODULE module = LoadLibraryW((base + L".DLL").c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module, GetModuleHandleW(path.c_str()));
    auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    EXPECT_EQ(registerServer(), S_OK);
    EXPECT_TRUE(FreeLibrary(module));

    EXPECT_EQ(LoadLibraryW((base + L"-missing.dll").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

class CSwitchedThing : public CComObjectBase<CSwitchedThing, IUnknown> {};
constexpr CLSID CLSID_SwitchedThing = DTM_GUID("{6B1E3C52-7A0F-4C3E-9D61-2F4A8B9C0F02}");

TEST_F(ActivationTest, BuiltinClassSwitchedOffLeavesTheRegistryToDecide) {
    com::RegisterBuiltinClass(CLSID_SwitchedThing, L"DtmTest.Switched.1",
                              &com::CreateComInstance<CSwitchedThing>);
    CComPtr<IUnknown> object;
    com::SetBuiltinClassEnabled(CLSID_SwitchedThing, false);
    EXPECT_EQ(object.CoCreateInstance(CLSID_SwitchedThing), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object.CoCreateInstance(L"DtmTest.Switched.1"), CO_E_CLASSSTRING);

    // A server registered under the same CLSID is asked instead (this one does not know the class).
    SetClassesString(L"CLSID\\" + GuidToString(CLSID_SwitchedThing) + L"\\InprocServer32", nullptr,
                     ServerPath());
    EXPECT_EQ(object.CoCreateInstance(CLSID_SwitchedThing), CLASS_E_CLASSNOTAVAILABLE);
    CoFreeUnusedLibraries();

    com::SetBuiltinClassEnabled(CLSID_SwitchedThing, true);
    EXPECT_EQ(object.CoCreateInstance(CLSID_SwitchedThing), S_OK);
    object.Release();
    EXPECT_EQ(object.CoCreateInstance(L"DtmTest.Switched.1"), S_OK);
}

// A class of the process itself, as the platform registers its own.
class CBuiltinThing : public CComObjectBase<CBuiltinThing, IUnknown> {};
constexpr CLSID CLSID_BuiltinThing = DTM_GUID("{6B1E3C52-7A0F-4C3E-9D61-2F4A8B9C0F01}");

TEST(Activation, BuiltinClassesNeedNoRegistry) {
    com::RegisterBuiltinClass(CLSID_BuiltinThing, L"DtmTest.Builtin.1",
                              &com::CreateComInstance<CBuiltinThing>);

    CComPtr<IUnknown> byClsid;
    EXPECT_EQ(byClsid.CoCreateInstance(CLSID_BuiltinThing), S_OK);
    EXPECT_NE(byClsid, nullptr);
    CComPtr<IUnknown> byProgId;
    EXPECT_EQ(byProgId.CoCreateInstance(L"DTMTEST.builtin.1"), S_OK);
    EXPECT_NE(byProgId, byClsid);
    EXPECT_EQ(OleRun(byProgId), S_OK);

    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_BuiltinThing, &progId), S_OK);
    EXPECT_STREQ(progId, L"DtmTest.Builtin.1");
    CoTaskMemFree(progId);
    EXPECT_EQ(com::ClassThreadingModel(CLSID_BuiltinThing), L"Both");

    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(CLSID_BuiltinThing, &text), S_OK);
    EXPECT_STREQ(text, L"{6B1E3C52-7A0F-4C3E-9D61-2F4A8B9C0F01}");
    CoTaskMemFree(text);

    CComPtr<IUnknown> remote;
    EXPECT_EQ(remote.CoCreateInstance(CLSID_BuiltinThing, nullptr, CLSCTX_LOCAL_SERVER), REGDB_E_CLASSNOTREG);
}

} // namespace
