// Doubles of the frame side for the DTM base's tests: the frame thread, a user control, the
// container services and the notification sink. Each records what it was told with the thread.
#pragma once

#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "common/GIT.h"
#include "common/tests/ThreadTestSupport.h"
#include "dtmbase/communication/ContainerServices.h"
#include "dtmbase/communication/tests/ApartmentThread.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/win32/Sync.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The device type and the user the frame hands a DTM of the tests.
inline constexpr wchar_t kTestDeviceType[] =
    L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='54' deviceTypeId='13'>"
    L"<fdt:VersionInformation name='Pyrel' vendor='Orbelle' version='1' "
    L"date='2005-06-30'/></fdt:DtmDeviceType>";
inline constexpr wchar_t kTestUser[] =
    L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation userLevel='maintenance'/></FDT>";

// The frame application's apartment thread: each step runs inside its message loop.
using CFrameThread = CApartmentThread;

// The HRESULT of a call run on the thread; E_UNEXPECTED when it did not run.
template <class Thread> HRESULT ResultOn(Thread& thread, const std::function<HRESULT()>& call) {
    HRESULT hr = E_UNEXPECTED;
    thread.Run([&] { hr = call(); });
    return hr;
}

// Something recorded with the thread it happened on.
struct Heard {
    LONG id;
    std::wstring text;
    DWORD thread;
};

// A user control: IDtmActiveXControl with IUpdateUI. Each UpdateUI is recorded; it may wait on a
// gate first. Lives in the apartment that created it.
class CControlDouble : public CComObjectBase<CControlDouble, IDtmActiveXControl, IUpdateUI> {
public:
    HRESULT Init(BSTR, BSTR, IDtm*, VARIANT_BOOL* result) override {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT UpdateUI(LONG id, VARIANT data) override {
        entered.Set();
        if (HANDLE held = gate.load())
            WaitForSingleObject(held, kTestTimeoutMs);
        std::lock_guard guard(m_lock);
        m_heard.push_back(
            {id, data.vt == VT_BSTR && data.bstrVal ? data.bstrVal : L"<not a text>", GetCurrentThreadId()});
        if (m_heard.size() >= waitFor)
            arrived.Set();
        return S_OK;
    }

    std::vector<Heard> All() {
        std::lock_guard guard(m_lock);
        return m_heard;
    }
    std::vector<std::wstring> Texts() {
        std::vector<std::wstring> texts;
        for (const Heard& heard : All())
            texts.push_back(std::to_wstring(heard.id) + L":" + heard.text);
        return texts;
    }

    std::atomic<HANDLE> gate{nullptr};
    std::atomic<size_t> waitFor{1}; // arrived is set once this many notifications were heard
    CTestEvent entered;
    CTestEvent arrived;

private:
    std::mutex m_lock;
    std::vector<Heard> m_heard;
};

// The DTM's notification sink as the UI manager uses it.
class CNotificationDouble : public CNullDTMNotification {
public:
    void SignalFunctionChanged() override { ++functionChanges; }
    void SingalApplicationClosed(const std::wstring& invokeId) override {
        std::lock_guard guard(m_lock);
        closed.push_back(invokeId);
    }
    std::vector<std::wstring> Closed() {
        std::lock_guard guard(m_lock);
        return closed;
    }
    std::atomic<int> functionChanges{0};

private:
    std::mutex m_lock;
    std::vector<std::wstring> closed;
};

// The container services on the frame's side: records open and close requests with their thread;
// onClose runs for each close request (a frame that closes the control unregisters it there).
// Hands out the frame's container for the calling thread from the interface table.
class CContainerDouble : public IContainerServices {
public:
    struct Request {
        std::wstring text;
        bool decoupled;
        DWORD thread;
    };

    bool OpenActiveXRequest(const std::wstring& functionCall) override {
        std::lock_guard guard(m_lock);
        m_opened.push_back({functionCall, false, GetCurrentThreadId()});
        return acceptOpen;
    }
    bool CloseActiveXRequest(const std::wstring& invokeId, bool decoupled) override {
        {
            std::lock_guard guard(m_lock);
            m_closed.push_back({invokeId, decoupled, GetCurrentThreadId()});
        }
        closeRequested.Set();
        if (onClose)
            onClose(invokeId);
        return true;
    }
    bool LockDataSet() override { return false; }
    bool UnlockDataSet() override { return false; }
    CComPtr<IUnknown> GetDTMForSystemTag(const std::wstring&) override { return nullptr; }
    bool ReleaseDTMForSystemTag(const std::wstring&) override { return false; }
    bool IsProtocolRequired(const std::wstring&, const std::wstring&) override { return false; }
    void GetLinkedDTMs(const std::wstring&, const std::wstring&, std::vector<std::wstring>&) override {}
    std::wstring UserDialog(const std::wstring&) override { return L""; }
    CComPtr<IFdtContainer> GetFdtContainer() override {
        ++containerFetches;
        return GetGIT().FindInterface<IFdtContainer>(containerCookie);
    }
    void GetChildren(const std::wstring&, std::vector<std::wstring>&) override {}
    void DeleteChild(const std::wstring&, const std::wstring&) override {}
    std::wstring CreateChild(const std::wstring&, const std::wstring&) override { return L""; }

    std::vector<Request> Opened() {
        std::lock_guard guard(m_lock);
        return m_opened;
    }
    std::vector<Request> Closed() {
        std::lock_guard guard(m_lock);
        return m_closed;
    }

    bool acceptOpen = true;
    std::function<void(const std::wstring&)> onClose;
    std::atomic<DWORD> containerCookie{0};
    std::atomic<int> containerFetches{0};
    CTestEvent closeRequested;

private:
    std::mutex m_lock;
    std::vector<Request> m_opened;
    std::vector<Request> m_closed;
};
