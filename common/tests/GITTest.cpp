#include "common/GIT.h"

#include "common/BaseException.h"
#include "common/Threading.h"
#include "common/tests/ThreadTestSupport.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComUtil.h"
#include "platform/com/Proxy.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

struct IGitProbe : IUnknown {
    virtual HRESULT ThreadOf(DWORD* threadId) = 0;
};
DTM_INTERFACE_IID(IGitProbe, "{3B8F0C52-91D4-4E27-A6B3-0C5D7E2F1A10}");

// Has no proxy and is not implemented by the probe object.
struct IGitUnrelated : IUnknown {
    virtual HRESULT Nothing() = 0;
};
DTM_INTERFACE_IID(IGitUnrelated, "{3B8F0C52-91D4-4E27-A6B3-0C5D7E2F1A11}");

namespace {

class CGitProbeProxy : public com::CProxyBase<CGitProbeProxy, IGitProbe> {
    HRESULT ThreadOf(DWORD* threadId) override { return Forward(&IGitProbe::ThreadOf, threadId); }
};
DTM_REGISTER_PROXY(IGitProbe, CGitProbeProxy);

class CGitProbe : public CComObjectBase<CGitProbe, IGitProbe> {
public:
    HRESULT ThreadOf(DWORD* threadId) override {
        *threadId = GetCurrentThreadId();
        return S_OK;
    }
};

// A table that counts what it is asked and refuses every registration.
class CRefusingTable : public CComObjectBase<CRefusingTable, IGlobalInterfaceTable> {
public:
    HRESULT RegisterInterfaceInGlobal(IUnknown*, REFIID, DWORD* cookie) override {
        ++calls;
        *cookie = 0;
        return E_FAIL;
    }
    HRESULT RevokeInterfaceFromGlobal(DWORD) override {
        ++calls;
        return E_INVALIDARG;
    }
    HRESULT GetInterfaceFromGlobal(DWORD, REFIID, void** ppv) override {
        ++calls;
        *ppv = nullptr;
        return E_INVALIDARG;
    }
    static inline std::atomic<int> calls{0};
};

HRESULT CreateRefusingTable(IGlobalInterfaceTable** table) {
    *table = new CRefusingTable;
    (*table)->AddRef();
    return S_OK;
}

// Fails the first creation, then hands out the standard table; counts every attempt.
std::atomic<int> g_creations{0};
HRESULT CreateTableSecondTime(IGlobalInterfaceTable** table) {
    *table = nullptr;
    if (g_creations++ == 0)
        return E_OUTOFMEMORY;
    *table = com::GetGlobalInterfaceTable();
    return S_OK;
}

HRESULT FailToCreateTable(IGlobalInterfaceTable** table) {
    *table = nullptr;
    return REGDB_E_CLASSNOTREG;
}

class CApartmentScope {
public:
    explicit CApartmentScope(DWORD model = COINIT_APARTMENTTHREADED) { CoInitializeEx(nullptr, model); }
    ~CApartmentScope() { CoUninitialize(); }
};

TEST(GIT, RegisterGetRevokeOnOneThread) {
    CApartmentScope apartment;
    CComPtr<IGitProbe> probe = MakeComObject<CGitProbe>();
    CGIT& git = CGIT::GetInstance();
    EXPECT_EQ(&git, &GetGIT());

    const DWORD cookie = git.RegisterInterface(probe.p);
    ASSERT_NE(cookie, 0u);
    CComPtr<IGitProbe> fetched = git.GetInterface<IGitProbe>(cookie);
    EXPECT_TRUE(fetched.IsEqualObject(probe));

    git.RevokeInterface(cookie);
    EXPECT_FALSE(git.GetInterface<IGitProbe>(cookie));
    git.RevokeInterface(cookie); // a second revocation is ignored
}

TEST(GIT, TableKeepsItsOwnReferenceUntilRevoked) {
    CApartmentScope apartment;
    CComPtr<CGitProbe> probe = MakeComObject<CGitProbe>();
    const long before = probe->RefCountForTest();
    const DWORD cookie = GetGIT().RegisterInterface(static_cast<IGitProbe*>(probe.p));
    EXPECT_EQ(probe->RefCountForTest(), before + 1);
    GetGIT().RevokeInterface(cookie);
    EXPECT_EQ(probe->RefCountForTest(), before);
}

TEST(GIT, CookieZeroNeverReachesTheTable) {
    CRefusingTable::calls = 0;
    CGIT git(&CreateRefusingTable);
    EXPECT_EQ(git.GetInterface(0, IID_IUnknown), nullptr);
    git.RevokeInterface(0);
    EXPECT_EQ(CRefusingTable::calls, 0);
    EXPECT_EQ(git.GetInterface(7, IID_IUnknown), nullptr); // a refused fetch is null, not a throw
    EXPECT_NO_THROW(git.RevokeInterface(7));
    EXPECT_EQ(CRefusingTable::calls, 2);
}

TEST(GIT, RefusedRegistrationThrows548) {
    CApartmentScope apartment;
    CComPtr<IGitProbe> probe = MakeComObject<CGitProbe>();
    auto expect548 = [](CGIT& git, IUnknown* object, REFIID riid) {
        try {
            git.RegisterInterface(object, riid);
            ADD_FAILURE() << "no exception";
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetErrorCode(), ERR_GIT_REGISTRATION_FAILED);
            EXPECT_EQ(e.GetLocation().rfind(L"CGIT::RegisterInterface (", 0), 0u) << e.GetLocation();
            EXPECT_EQ(e.GetMessage(), L"");
        }
    };
    // The standard table refuses an interface the object does not have.
    expect548(GetGIT(), probe, IID_IGitUnrelated);
    CGIT refusing(&CreateRefusingTable);
    expect548(refusing, probe, IID_IGitProbe);
}

TEST(GIT, MissingTableIsComErrorEPointer) {
    CGIT git(&FailToCreateTable);
    CComPtr<IGitProbe> probe = MakeComObject<CGitProbe>();
    auto expectEPointer = [](auto&& call) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const _com_error& e) {
            EXPECT_EQ(e.Error(), E_POINTER);
        }
    };
    expectEPointer([&] { git.RegisterInterface(probe.p); });
    expectEPointer([&] { git.GetInterface(5, IID_IGitProbe); });
    EXPECT_EQ(git.GetInterface(0, IID_IGitProbe), nullptr);
    EXPECT_NO_THROW(git.RevokeInterface(5));
    // The finding form treats the missing table as a missing interface, and keeps doing so.
    EXPECT_EQ(git.FindInterface(5, IID_IGitProbe), nullptr);
    EXPECT_EQ(git.FindInterface<IGitProbe>(5), nullptr);
    expectEPointer([&] { git.GetInterface(5, IID_IGitProbe); });
}

TEST(GIT, MissingTableIsCreatedOnceWhenThreadsFindItMissing) {
    g_creations = 0;
    CGIT git(&CreateTableSecondTime);
    ASSERT_EQ(g_creations, 1);
    CComPtr<IGitProbe> probe = MakeComObject<CGitProbe>();
    std::atomic<bool> go{false};
    std::vector<DWORD> cookies(8, 0);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < cookies.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            cookies[i] = git.RegisterInterface(probe.p);
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_creations, 2);
    for (DWORD cookie : cookies) {
        EXPECT_NE(cookie, 0u);
        git.RevokeInterface(cookie);
    }
}

TEST(GIT, InterfaceFetchedOnAnotherThreadRunsOnTheRegisteringApartment) {
    CApartmentScope apartment;
    CComPtr<IGitProbe> probe = MakeComObject<CGitProbe>();
    const DWORD cookie = GetGIT().RegisterInterface(probe.p);

    CTestEvent done;
    DWORD calledOn = 0;
    HRESULT result = E_FAIL;
    bool gotProxy = false;
    std::thread other([&] {
        CApartmentScope otherApartment;
        CComPtr<IGitProbe> fetched = GetGIT().GetInterface<IGitProbe>(cookie);
        if (fetched) {
            gotProxy = com::IsProxy(fetched);
            result = fetched->ThreadOf(&calledOn);
        }
        fetched.Release();
        done.Set();
    });
    // The registering apartment serves the call while it waits.
    EXPECT_TRUE(Threading::WaitForEventWithMessageLoop(done.ptr(), kTestTimeoutMs));
    other.join();
    EXPECT_TRUE(gotProxy);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(calledOn, GetCurrentThreadId());
    GetGIT().RevokeInterface(cookie);
}

} // namespace
