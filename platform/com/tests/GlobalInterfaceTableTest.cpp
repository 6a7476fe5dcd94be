#include "platform/com/GlobalInterfaceTable.h"

#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Proxy.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

// Interfaces and their identifiers live at global scope, as every interface does.
struct ITestCall : IUnknown {
    virtual HRESULT Twice(LONG value, LONG* result) = 0;
    virtual HRESULT ThreadOf(DWORD* threadId) = 0;
    virtual HRESULT Describe(BSTR* text) = 0;
    // Fails with E_FAIL and error info whose description is text.
    virtual HRESULT Fail(BSTR text) = 0;
    // Takes the ITestCall of cookie from the table and returns its Twice(value).
    virtual HRESULT CallBack(DWORD cookie, LONG value, LONG* result) = 0;
    // Posts WM_QUIT to the given thread, then returns.
    virtual HRESULT QuitThread(DWORD threadId) = 0;
};
DTM_INTERFACE_IID(ITestCall, "{7C0D8A51-3E2B-4F6A-9D1C-5B8E2F4A6C01}");

struct ITestOther : IUnknown {
    virtual HRESULT Answer(LONG* value, DWORD* threadId) = 0;
};
DTM_INTERFACE_IID(ITestOther, "{7C0D8A51-3E2B-4F6A-9D1C-5B8E2F4A6C02}");

// Deliberately without a proxy.
struct ITestLocal : IUnknown {
    virtual HRESULT Nothing() = 0;
};
DTM_INTERFACE_IID(ITestLocal, "{7C0D8A51-3E2B-4F6A-9D1C-5B8E2F4A6C03}");

// Has a proxy, but the test object does not implement it.
struct ITestMissing : IUnknown {
    virtual HRESULT Nothing() = 0;
};
DTM_INTERFACE_IID(ITestMissing, "{7C0D8A51-3E2B-4F6A-9D1C-5B8E2F4A6C04}");

namespace {

constexpr DWORD kTimeoutMs = 20000;

class CTestCallProxy : public com::CProxyBase<CTestCallProxy, ITestCall> {
    HRESULT Twice(LONG value, LONG* result) override { return Forward(&ITestCall::Twice, value, result); }
    HRESULT ThreadOf(DWORD* threadId) override { return Forward(&ITestCall::ThreadOf, threadId); }
    HRESULT Describe(BSTR* text) override { return Forward(&ITestCall::Describe, text); }
    HRESULT Fail(BSTR text) override { return Forward(&ITestCall::Fail, text); }
    HRESULT CallBack(DWORD cookie, LONG value, LONG* result) override {
        return Forward(&ITestCall::CallBack, cookie, value, result);
    }
    HRESULT QuitThread(DWORD threadId) override { return Forward(&ITestCall::QuitThread, threadId); }
};
DTM_REGISTER_PROXY(ITestCall, CTestCallProxy);

class CTestOtherProxy : public com::CProxyBase<CTestOtherProxy, ITestOther> {
    HRESULT Answer(LONG* value, DWORD* threadId) override {
        return Forward(&ITestOther::Answer, value, threadId);
    }
};
DTM_REGISTER_PROXY(ITestOther, CTestOtherProxy);

class CTestMissingProxy : public com::CProxyBase<CTestMissingProxy, ITestMissing> {
    HRESULT Nothing() override { return Forward(&ITestMissing::Nothing); }
};
DTM_REGISTER_PROXY(ITestMissing, CTestMissingProxy);

// Manual-reset event owned by the test.
class CEvent {
public:
    CEvent() : m_handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~CEvent() { CloseHandle(m_handle); }
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    void Set() { SetEvent(m_handle); }
    bool Wait(DWORD ms = kTimeoutMs) { return WaitForSingleObject(m_handle, ms) == WAIT_OBJECT_0; }
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// What a test object tells about its end.
struct CLifetime {
    CEvent destroyed;
    std::atomic<DWORD> destroyThread{0};
};

IGlobalInterfaceTable* Git() {
    return com::GetGlobalInterfaceTable();
}

class CTestObject : public CComObjectBase<CTestObject, ITestCall, ITestOther, ITestLocal> {
public:
    explicit CTestObject(CLifetime* lifetime = nullptr) : m_lifetime(lifetime) {}
    ~CTestObject() override {
        if (m_lifetime) {
            m_lifetime->destroyThread = GetCurrentThreadId();
            m_lifetime->destroyed.Set();
        }
    }

    HRESULT Twice(LONG value, LONG* result) override {
        if (value < 0)
            throw std::runtime_error("negative");
        *result = 2 * value;
        return S_OK;
    }
    HRESULT ThreadOf(DWORD* threadId) override {
        *threadId = GetCurrentThreadId();
        return S_OK;
    }
    HRESULT Describe(BSTR* text) override {
        *text = SysAllocString(L"test object");
        return S_OK;
    }
    HRESULT Fail(BSTR text) override {
        CComPtr<ICreateErrorInfo> create;
        if (FAILED(CreateErrorInfo(&create)))
            return E_UNEXPECTED;
        create->SetDescription(text);
        CComQIPtr<IErrorInfo> info(create.p);
        SetErrorInfo(0, info);
        return E_FAIL;
    }
    HRESULT CallBack(DWORD cookie, LONG value, LONG* result) override {
        CComPtr<ITestCall> other;
        HRESULT hr = Git()->GetInterfaceFromGlobal(cookie, IID_ITestCall, reinterpret_cast<void**>(&other));
        if (FAILED(hr))
            return hr;
        return other->Twice(value, result);
    }
    HRESULT QuitThread(DWORD threadId) override {
        return PostThreadMessageW(threadId, WM_QUIT, 7, 0) ? S_OK : E_FAIL;
    }
    HRESULT Answer(LONG* value, DWORD* threadId) override {
        *value = 42;
        *threadId = GetCurrentThreadId();
        return S_OK;
    }
    HRESULT Nothing() override { return S_OK; }

private:
    CLifetime* m_lifetime;
};

// A thread in a single-threaded apartment of its own, running a message loop; Run executes
// work on it through a window of its own (so nested pumps run work too).
class CStaThread {
public:
    enum class Loop { GetMessage, MsgWait };

    explicit CStaThread(Loop loop = Loop::MsgWait) : m_loop(loop) {
        m_thread = std::thread([this] { Main(); });
        EXPECT_TRUE(m_ready.Wait());
    }
    ~CStaThread() { Stop(); }

    DWORD Id() const { return m_id; }

    // Runs work on the thread and waits for it.
    void Run(std::function<void()> work) {
        CEvent done;
        Post([&] {
            work();
            done.Set();
        });
        ASSERT_TRUE(done.Wait()) << "work on the STA thread did not finish";
    }
    // Queues work without waiting.
    void Post(std::function<void()> work) {
        {
            std::lock_guard guard(m_lock);
            m_work.push_back(std::move(work));
        }
        PostMessageW(m_window, kWorkMessage, 0, 0);
    }
    // Ends the loop; the thread leaves its apartment (unless told not to) and ends.
    void Stop() {
        if (!m_thread.joinable())
            return;
        m_stop.Set();
        PostThreadMessageW(m_id, WM_QUIT, 0, 0);
        m_thread.join();
    }
    // Waits for the thread's end after its loop ended by itself.
    bool Joined() {
        if (!m_finished.Wait())
            return false;
        m_thread.join();
        return true;
    }
    void SkipUninitialize() { m_skipUninitialize = true; }
    int QuitCode() const { return m_quitCode; }

private:
    static constexpr UINT kWorkMessage = WM_APP + 1;

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == kWorkMessage) {
            auto* self = reinterpret_cast<CStaThread*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            std::function<void()> work;
            {
                std::lock_guard guard(self->m_lock);
                if (self->m_work.empty())
                    return 0;
                work = std::move(self->m_work.front());
                self->m_work.pop_front();
            }
            work();
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    void Main() {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.lpfnWndProc = &CStaThread::WindowProc;
            wc.lpszClassName = L"TestStaWork";
            return RegisterClassExW(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        m_id = GetCurrentThreadId();
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        m_window =
            CreateWindowExW(0, L"TestStaWork", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_ready.Set();
        MSG msg;
        if (m_loop == Loop::GetMessage) {
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            m_quitCode = static_cast<int>(msg.wParam);
        } else {
            HANDLE stop = m_stop.get();
            bool running = true;
            while (running &&
                   MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    if (msg.message == WM_QUIT) {
                        running = false;
                        break;
                    }
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
        }
        DestroyWindow(m_window);
        if (!m_skipUninitialize)
            CoUninitialize();
        m_finished.Set();
    }

    const Loop m_loop;
    std::thread m_thread;
    DWORD m_id = 0;
    HWND m_window = nullptr;
    CEvent m_ready, m_stop, m_finished;
    std::mutex m_lock;
    std::deque<std::function<void()>> m_work;
    std::atomic<bool> m_skipUninitialize{false};
    int m_quitCode = 0;
};

// Runs work on a new thread in the multithreaded apartment and waits for it.
void RunInMta(const std::function<void()>& work) {
    std::thread([&] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        work();
        CoUninitialize();
    }).join();
}

// Registers a new test object from the STA thread sta; returns its cookie.
DWORD RegisterOn(CStaThread& sta, CLifetime* lifetime = nullptr, ITestCall** raw = nullptr) {
    DWORD cookie = 0;
    sta.Run([&] {
        CComPtr<CTestObject> object = MakeComObject<CTestObject>(lifetime);
        EXPECT_EQ(Git()->RegisterInterfaceInGlobal(static_cast<ITestCall*>(object.p), IID_ITestCall, &cookie),
                  S_OK);
        if (raw)
            *raw = object.p;
    });
    EXPECT_NE(cookie, 0u);
    return cookie;
}

template <class T> HRESULT GetFromGit(DWORD cookie, CComPtr<T>& out) {
    return Git()->GetInterfaceFromGlobal(cookie, __uuidof(T), reinterpret_cast<void**>(&out));
}

TEST(GlobalInterfaceTable, ProxyCallsRunOnTheRegisteringStaWhileItWaitsForMessages) {
    CStaThread sta(CStaThread::Loop::MsgWait);
    ITestCall* raw = nullptr;
    DWORD cookie = RegisterOn(sta, nullptr, &raw);

    RunInMta([&] {
        CComPtr<ITestCall> proxy;
        ASSERT_EQ(GetFromGit(cookie, proxy), S_OK);
        EXPECT_NE(proxy.p, raw);

        DWORD thread = 0;
        EXPECT_EQ(proxy->ThreadOf(&thread), S_OK);
        EXPECT_EQ(thread, sta.Id());
        LONG result = 0;
        EXPECT_EQ(proxy->Twice(21, &result), S_OK);
        EXPECT_EQ(result, 42);
        CComBSTR text;
        EXPECT_EQ(proxy->Describe(&text), S_OK);
        EXPECT_EQ(text, L"test object");
        // An exception escaping the callee ends as a server fault, not in the caller.
        EXPECT_EQ(proxy->Twice(-1, &result), RPC_E_SERVERFAULT);
    });
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(cookie), S_OK);
}

TEST(GlobalInterfaceTable, StaCallingOutHandlesTheCallBackIntoItself) {
    CStaThread first(CStaThread::Loop::GetMessage);
    CStaThread second(CStaThread::Loop::GetMessage);
    DWORD firstCookie = RegisterOn(first);
    DWORD secondCookie = RegisterOn(second);

    first.Run([&] {
        CComPtr<ITestCall> remote;
        ASSERT_EQ(GetFromGit(secondCookie, remote), S_OK);
        // second's object takes first's object from the table and calls it while first waits.
        LONG result = 0;
        EXPECT_EQ(remote->CallBack(firstCookie, 5, &result), S_OK);
        EXPECT_EQ(result, 10);
    });
    second.Run([&] {
        CComPtr<ITestCall> back;
        ASSERT_EQ(GetFromGit(firstCookie, back), S_OK);
        DWORD thread = 0;
        EXPECT_EQ(back->ThreadOf(&thread), S_OK);
        EXPECT_EQ(thread, first.Id());
    });
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(firstCookie), S_OK);
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(secondCookie), S_OK);
}

TEST(GlobalInterfaceTable, QuitMetWhileWaitingReachesTheCallersLoopAfterTheCall) {
    CStaThread caller(CStaThread::Loop::GetMessage);
    CStaThread callee(CStaThread::Loop::GetMessage);
    DWORD cookie = RegisterOn(callee);
    CEvent called;
    HRESULT hr = E_UNEXPECTED;
    caller.Post([&] {
        CComPtr<ITestCall> remote;
        if (SUCCEEDED(GetFromGit(cookie, remote)))
            hr = remote->QuitThread(GetCurrentThreadId());
        called.Set();
    });
    ASSERT_TRUE(called.Wait());
    EXPECT_EQ(hr, S_OK);
    ASSERT_TRUE(caller.Joined());
    EXPECT_EQ(caller.QuitCode(), 7);
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(cookie), S_OK);
}

TEST(GlobalInterfaceTable, ErrorInfoOfTheCalleeReachesTheCaller) {
    CStaThread sta;
    DWORD cookie = RegisterOn(sta);
    RunInMta([&] {
        CComPtr<ITestCall> proxy;
        ASSERT_EQ(GetFromGit(cookie, proxy), S_OK);
        EXPECT_EQ(proxy->Fail(CComBSTR(L"device busy")), E_FAIL);
        CComPtr<IErrorInfo> info;
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
        ASSERT_TRUE(info);
        CComBSTR description;
        info->GetDescription(&description);
        EXPECT_EQ(description, L"device busy");
    });
    // The callee's own slot is left as it was before the call.
    sta.Run([] {
        CComPtr<IErrorInfo> info;
        EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    });
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(cookie), S_OK);
}

TEST(GlobalInterfaceTable, ProxyQueryInterfaceGoesThroughTheApartment) {
    CStaThread sta;
    CLifetime lifetime;
    DWORD cookie = RegisterOn(sta, &lifetime);
    RunInMta([&] {
        CComPtr<ITestCall> call;
        ASSERT_EQ(GetFromGit(cookie, call), S_OK);

        CComPtr<ITestOther> other;
        ASSERT_EQ(call.QueryInterface(&other), S_OK);
        LONG value = 0;
        DWORD thread = 0;
        EXPECT_EQ(other->Answer(&value, &thread), S_OK);
        EXPECT_EQ(value, 42);
        EXPECT_EQ(thread, sta.Id());

        // One identity for every proxy of the object, also across separate Gets.
        CComPtr<ITestCall> again;
        ASSERT_EQ(GetFromGit(cookie, again), S_OK);
        EXPECT_EQ(again.p, call.p);
        CComPtr<ITestCall> back;
        ASSERT_EQ(other.QueryInterface(&back), S_OK);
        EXPECT_EQ(back.p, call.p);
        EXPECT_TRUE(call.IsEqualObject(other));
        CComPtr<IUnknown> unknown;
        ASSERT_EQ(GetFromGit(cookie, unknown), S_OK);
        EXPECT_TRUE(call.IsEqualObject(unknown));

        // An interface without a proxy does not cross.
        CComPtr<ITestLocal> local;
        EXPECT_EQ(call.QueryInterface(&local), E_NOINTERFACE);
        EXPECT_EQ(GetFromGit(cookie, local), REGDB_E_IIDNOTREG);
        // The object itself is asked for interfaces that could cross.
        CComPtr<ITestMissing> missing;
        EXPECT_EQ(call.QueryInterface(&missing), E_NOINTERFACE);
        EXPECT_EQ(GetFromGit(cookie, missing), E_NOINTERFACE);
    });
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(cookie), S_OK);
    // With the proxies and the entry gone, the object ends on its own thread.
    ASSERT_TRUE(lifetime.destroyed.Wait());
    EXPECT_EQ(lifetime.destroyThread, sta.Id());
}

TEST(GlobalInterfaceTable, RegisteringThreadAndMtaObjectsGetTheObjectItself) {
    CStaThread sta;
    ITestCall* raw = nullptr;
    DWORD staCookie = RegisterOn(sta, nullptr, &raw);
    sta.Run([&] {
        CComPtr<ITestCall> self;
        ASSERT_EQ(GetFromGit(staCookie, self), S_OK);
        EXPECT_EQ(self.p, raw);
        // Interfaces without proxies are fine inside the apartment.
        CComPtr<ITestLocal> local;
        EXPECT_EQ(GetFromGit(staCookie, local), S_OK);
    });

    CComPtr<CTestObject> mtaObject;
    DWORD mtaCookie = 0;
    RunInMta([&] {
        mtaObject = MakeComObject<CTestObject>();
        EXPECT_EQ(
            Git()->RegisterInterfaceInGlobal(static_cast<ITestCall*>(mtaObject.p), IID_ITestCall, &mtaCookie),
            S_OK);
    });
    CComPtr<CTestObject> looseObject = MakeComObject<CTestObject>();
    DWORD looseCookie = 0; // registered from a thread without an apartment
    ASSERT_EQ(
        Git()->RegisterInterfaceInGlobal(static_cast<ITestCall*>(looseObject.p), IID_ITestCall, &looseCookie),
        S_OK);
    sta.Run([&] {
        CComPtr<ITestCall> fromMta, fromLoose;
        ASSERT_EQ(GetFromGit(mtaCookie, fromMta), S_OK);
        EXPECT_EQ(fromMta.p, static_cast<ITestCall*>(mtaObject.p));
        ASSERT_EQ(GetFromGit(looseCookie, fromLoose), S_OK);
        EXPECT_EQ(fromLoose.p, static_cast<ITestCall*>(looseObject.p));
    });
    for (DWORD cookie : {staCookie, mtaCookie, looseCookie})
        EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(cookie), S_OK);
}

TEST(GlobalInterfaceTable, RegisteredProxyIsHandedOutAsItIs) {
    CStaThread owner, holder, third;
    CLifetime lifetime;
    DWORD cookie = RegisterOn(owner, &lifetime);
    CComPtr<ITestCall> proxy;
    DWORD proxyCookie = 0;
    holder.Run([&] {
        ASSERT_EQ(GetFromGit(cookie, proxy), S_OK);
        EXPECT_EQ(Git()->RegisterInterfaceInGlobal(proxy, IID_ITestCall, &proxyCookie), S_OK);
    });
    // Not wrapped in holder's apartment: same pointer, and no detour through holder's thread.
    holder.Stop();
    const auto callsTheOwner = [&] {
        CComPtr<ITestCall> fetched;
        ASSERT_EQ(GetFromGit(proxyCookie, fetched), S_OK);
        EXPECT_EQ(fetched.p, proxy.p);
        DWORD thread = 0;
        EXPECT_EQ(fetched->ThreadOf(&thread), S_OK);
        EXPECT_EQ(thread, owner.Id());
    };
    third.Run(callsTheOwner);
    RunInMta(callsTheOwner);
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(proxyCookie), S_OK);
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(cookie), S_OK);
    // The entry held the proxy's reference only: with both entries and the proxy gone, the object
    // ends, on its own thread.
    EXPECT_FALSE(lifetime.destroyed.Wait(0));
    proxy.Release();
    ASSERT_TRUE(lifetime.destroyed.Wait());
    EXPECT_EQ(lifetime.destroyThread, owner.Id());
}

TEST(GlobalInterfaceTable, RevokeReleasesAndUnknownCookiesFail) {
    CComPtr<CTestObject> object = MakeComObject<CTestObject>();
    DWORD cookie = 0;
    ASSERT_EQ(Git()->RegisterInterfaceInGlobal(static_cast<ITestCall*>(object.p), IID_ITestCall, &cookie),
              S_OK);
    EXPECT_NE(cookie, 0u);
    EXPECT_EQ(object->RefCountForTest(), 2);
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(cookie), S_OK);
    EXPECT_EQ(object->RefCountForTest(), 1);

    CComPtr<ITestCall> out;
    EXPECT_EQ(GetFromGit(cookie, out), E_INVALIDARG);
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
    EXPECT_EQ(GetFromGit(0, out), E_INVALIDARG);
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(0), E_INVALIDARG);
    EXPECT_FALSE(out);

    DWORD none = 1;
    EXPECT_EQ(Git()->RegisterInterfaceInGlobal(static_cast<ITestCall*>(object.p), IID_IDispatch, &none),
              E_NOINTERFACE);
    EXPECT_EQ(none, 0u);
    EXPECT_EQ(Git()->RegisterInterfaceInGlobal(nullptr, IID_ITestCall, &none), E_INVALIDARG);
    EXPECT_EQ(object->RefCountForTest(), 1);
}

TEST(GlobalInterfaceTable, RevokeFromAnotherThreadReleasesOnTheStaThread) {
    CStaThread sta;
    CLifetime lifetime;
    DWORD cookie = RegisterOn(sta, &lifetime);
    std::thread([&] { EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(cookie), S_OK); }).join();
    ASSERT_TRUE(lifetime.destroyed.Wait());
    EXPECT_EQ(lifetime.destroyThread, sta.Id());
}

TEST(GlobalInterfaceTable, IsTheBuiltInStandardClass) {
    CComPtr<IUnknown> created;
    ASSERT_EQ(CoCreateInstance(DTM_GUID("{00000323-0000-0000-C000-000000000046}"), nullptr, CLSCTX_ALL,
                               IID_IUnknown, reinterpret_cast<void**>(&created)),
              S_OK);
    CComPtr<IGlobalInterfaceTable> git;
    ASSERT_EQ(created->QueryInterface(DTM_GUID("{00000146-0000-0000-C000-000000000046}"),
                                      reinterpret_cast<void**>(&git)),
              S_OK);
    EXPECT_EQ(git.p, Git());
}

// The apartment ends while a call to it is queued and the caller waits: the caller is told at
// once. The STA notices the queued call without handling it, then ends.
class EndedApartment : public testing::TestWithParam<bool> {};

TEST_P(EndedApartment, FailsQueuedAndLaterCallsPromptly) {
    const bool uninitialize = GetParam();
    CLifetime lifetime;
    DWORD cookie = 0;
    DWORD staId = 0;
    CEvent registered, proxyReady, serving;
    std::thread sta([&] {
        staId = GetCurrentThreadId();
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        {
            CComPtr<CTestObject> object = MakeComObject<CTestObject>(&lifetime);
            EXPECT_EQ(
                Git()->RegisterInterfaceInGlobal(static_cast<ITestCall*>(object.p), IID_ITestCall, &cookie),
                S_OK);
        }
        registered.Set();
        // Serve the proxy's creation; then stop dispatching and wait for the next call to arrive.
        MSG msg;
        HANDLE ready = proxyReady.get();
        while (MsgWaitForMultipleObjects(1, &ready, FALSE, kTimeoutMs, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }
        serving.Set();
        EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, kTimeoutMs, QS_ALLINPUT), WAIT_OBJECT_0);
        if (uninitialize)
            CoUninitialize();
    });
    ASSERT_TRUE(registered.Wait());

    CComPtr<ITestCall> proxy;
    std::thread caller([&] {
        ASSERT_EQ(GetFromGit(cookie, proxy), S_OK);
        proxyReady.Set();
        ASSERT_TRUE(serving.Wait());
        LONG result = 0;
        EXPECT_EQ(proxy->Twice(1, &result), RPC_E_DISCONNECTED);
    });
    caller.join();
    sta.join();

    LONG result = 0;
    EXPECT_EQ(proxy->Twice(1, &result), RPC_E_DISCONNECTED);
    CComPtr<ITestOther> other;
    EXPECT_EQ(proxy.QueryInterface(&other), RPC_E_DISCONNECTED);
    CComPtr<ITestCall> again;
    EXPECT_EQ(GetFromGit(cookie, again), RPC_E_DISCONNECTED);
    if (uninitialize) {
        // Leaving the apartment released its objects on its own thread.
        ASSERT_TRUE(lifetime.destroyed.Wait(0));
        EXPECT_EQ(lifetime.destroyThread, staId);
    } else {
        EXPECT_FALSE(lifetime.destroyed.Wait(0));
    }
    EXPECT_EQ(Git()->RevokeInterfaceFromGlobal(cookie), S_OK);
    proxy.Release();
    EXPECT_TRUE(lifetime.destroyed.Wait(0));
}

INSTANTIATE_TEST_SUITE_P(GlobalInterfaceTable, EndedApartment, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AfterCoUninitialize" : "ThreadEndedInside";
                         });

} // namespace
