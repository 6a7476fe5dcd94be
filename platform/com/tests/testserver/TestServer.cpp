// A server library with one class, loaded by the activation tests.
#include "platform/com/ComModule.h"
#include "platform/com/tests/testserver/TestServerApi.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <atomic>

namespace {

std::atomic<LONG> g_liveGreeters{0};

DWORD WaitForGo(LPVOID go) {
    WaitForSingleObject(static_cast<HANDLE>(go), INFINITE);
    return 0;
}

// Counts its siblings so that tests can tell whether two objects came from one loaded library.
class CTestGreeter : public CComObjectBase<CTestGreeter, ITestGreeter> {
public:
    CTestGreeter() { ++g_liveGreeters; }
    ~CTestGreeter() override { --g_liveGreeters; }

    HRESULT FinalConstruct() {
        m_constructed = true;
        return S_OK;
    }
    HRESULT Add(LONG a, LONG b, LONG* sum) override {
        if (!sum)
            return E_POINTER;
        if (!m_constructed)
            return E_UNEXPECTED;
        *sum = a + b;
        return S_OK;
    }
    HRESULT LiveObjects(LONG* count) override {
        if (!count)
            return E_POINTER;
        *count = g_liveGreeters.load();
        return S_OK;
    }
    HRESULT StartWaiter(HANDLE go, HANDLE* thread) override {
        if (!thread)
            return E_POINTER;
        *thread = CreateThread(nullptr, 0, &WaitForGo, go, 0, nullptr);
        return *thread ? S_OK : E_FAIL;
    }

private:
    bool m_constructed = false;
};

} // namespace

DTM_OBJECT_ENTRY({CLSID_TestGreeter,
                  kTestGreeterProgId,
                  kTestGreeterIndependentProgId,
                  L"TestGreeter Class",
                  L"Apartment",
                  {CATID_TestGreeters},
                  &com::CreateComInstance<CTestGreeter>});

DTM_COM_SERVER_EXPORTS();
