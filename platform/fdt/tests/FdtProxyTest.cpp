// The interfaces cross apartments through the proxies this library registers; the test names
// nothing of the library itself, as a frame or a DTM that merely includes the header does.
#include "platform/fdt/FdtCommunication.h"

#include "platform/com/Apartment.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Proxy.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD kTimeoutMs = 20000;

std::wstring Text(BSTR value) {
    return value ? std::wstring(value) : std::wstring();
}

// Records every call with the thread it ran on.
class CPeer
    : public CComObjectBase<CPeer, IFdtCommunication, IFdtCommunicationEvents, IFdtCommunicationEvents2> {
public:
    std::vector<std::wstring> calls;
    DWORD lastThread = 0;

    HRESULT Abort(BSTR reference) override { return Note(L"Abort " + Text(reference)); }
    HRESULT ConnectRequest(IFdtCommunicationEvents* sink, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* accepted) override {
        *accepted = VARIANT_TRUE;
        return Note(L"Connect " + std::wstring(sink ? L"sink " : L"null ") + Text(invokeId) + L" " +
                    Text(protocolId) + L" " + Text(request));
    }
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override {
        *accepted = VARIANT_FALSE;
        return Note(L"Disconnect " + Text(invokeId) + L" " + Text(request));
    }
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override {
        *accepted = VARIANT_TRUE;
        Note(L"Transaction " + Text(invokeId) + L" " + Text(request));
        return S_FALSE;
    }
    HRESULT GetSupportedProtocols(BSTR* protocols) override {
        *protocols = SysAllocString(L"<protocols/>");
        return Note(L"Protocols");
    }
    HRESULT SequenceBegin(BSTR invokeId, VARIANT_BOOL* accepted) override {
        *accepted = VARIANT_FALSE;
        return Note(L"Begin " + Text(invokeId));
    }
    HRESULT SequenceStart(BSTR invokeId, VARIANT_BOOL* accepted) override {
        *accepted = VARIANT_FALSE;
        return Note(L"Start " + Text(invokeId));
    }
    HRESULT SequenceEnd(BSTR invokeId, VARIANT_BOOL* accepted) override {
        *accepted = VARIANT_FALSE;
        Note(L"End " + Text(invokeId));
        return E_FAIL;
    }
    HRESULT OnAbort(BSTR reference) override { return Note(L"OnAbort " + Text(reference)); }
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override {
        return Note(L"OnConnect " + Text(invokeId) + L" " + Text(response));
    }
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override {
        return Note(L"OnDisconnect " + Text(invokeId) + L" " + Text(response));
    }
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override {
        return Note(L"OnTransaction " + Text(invokeId) + L" " + Text(response));
    }
    HRESULT OnConnectResponse2(BSTR invokeId, BSTR version, BSTR response) override {
        return Note(L"OnConnect2 " + Text(invokeId) + L" " + Text(version) + L" " + Text(response));
    }

private:
    HRESULT Note(std::wstring call) {
        calls.push_back(std::move(call));
        lastThread = GetCurrentThreadId();
        return S_OK;
    }
};

// A single-threaded apartment that registers a CPeer under all three interfaces and serves calls
// until it is told to quit.
class CPeerApartment {
public:
    CPeerApartment() {
        m_ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this] { Main(); });
        EXPECT_EQ(WaitForSingleObject(m_ready, kTimeoutMs), WAIT_OBJECT_0);
    }
    ~CPeerApartment() {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
        CloseHandle(m_ready);
    }

    DWORD ThreadId() const { return m_threadId; }
    DWORD Cookie(size_t i) const { return m_cookies[i]; }
    // Read only while no call runs.
    CPeer& Peer() { return *m_peer; }

private:
    void Main() {
        m_threadId = GetCurrentThreadId();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            CComPtr<CPeer> peer = MakeComObject<CPeer>();
            m_peer = peer;
            auto* git = com::GetGlobalInterfaceTable();
            git->RegisterInterfaceInGlobal(static_cast<IFdtCommunication*>(peer.p), IID_IFdtCommunication,
                                           &m_cookies[0]);
            git->RegisterInterfaceInGlobal(static_cast<IFdtCommunication*>(peer.p),
                                           IID_IFdtCommunicationEvents, &m_cookies[1]);
            git->RegisterInterfaceInGlobal(static_cast<IFdtCommunication*>(peer.p),
                                           IID_IFdtCommunicationEvents2, &m_cookies[2]);
            SetEvent(m_ready);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
            for (DWORD cookie : m_cookies)
                git->RevokeInterfaceFromGlobal(cookie);
        }
        CoUninitialize();
    }

    HANDLE m_ready = nullptr;
    std::thread m_thread;
    DWORD m_threadId = 0;
    DWORD m_cookies[3] = {};
    CPeer* m_peer = nullptr;
};

template <class T> CComPtr<T> FromTable(DWORD cookie) {
    CComPtr<T> result;
    EXPECT_EQ(com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(cookie, __uuidof(T),
                                                                     reinterpret_cast<void**>(&result)),
              S_OK);
    return result;
}

} // namespace

TEST(FdtProxies, CommunicationCallsRunOnTheParentsThreadWithResultsAndOutArguments) {
    CPeerApartment parent;
    CComPtr<IFdtCommunication> communication = FromTable<IFdtCommunication>(parent.Cookie(0));
    ASSERT_TRUE(communication);
    EXPECT_TRUE(com::IsProxy(communication));

    CComBSTR id(L"id-1"), protocol(L"HART"), request(L"<r/>"), reference(L"REF");
    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_EQ(communication->ConnectRequest(nullptr, id, protocol, request, &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_EQ(communication->DisconnectRequest(id, request, &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_EQ(communication->TransactionRequest(id, request, &accepted), S_FALSE);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    BSTR protocols = nullptr;
    EXPECT_EQ(communication->GetSupportedProtocols(&protocols), S_OK);
    EXPECT_EQ(Text(protocols), L"<protocols/>");
    SysFreeString(protocols);
    EXPECT_EQ(communication->Abort(reference), S_OK);
    accepted = VARIANT_TRUE;
    EXPECT_EQ(communication->SequenceBegin(id, &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_EQ(communication->SequenceStart(id, &accepted), S_OK);
    EXPECT_EQ(communication->SequenceEnd(id, &accepted), E_FAIL);

    EXPECT_EQ(parent.Peer().lastThread, parent.ThreadId());
    EXPECT_EQ(parent.Peer().calls,
              (std::vector<std::wstring>{L"Connect null id-1 HART <r/>", L"Disconnect id-1 <r/>",
                                         L"Transaction id-1 <r/>", L"Protocols", L"Abort REF", L"Begin id-1",
                                         L"Start id-1", L"End id-1"}));
}

TEST(FdtProxies, EventCallsOfBothSinkInterfacesCross) {
    CPeerApartment sinkOwner;
    CComPtr<IFdtCommunicationEvents> events = FromTable<IFdtCommunicationEvents>(sinkOwner.Cookie(1));
    CComPtr<IFdtCommunicationEvents2> events2 = FromTable<IFdtCommunicationEvents2>(sinkOwner.Cookie(2));
    ASSERT_TRUE(events && events2);
    EXPECT_TRUE(com::IsProxy(events));
    EXPECT_TRUE(com::IsProxy(events2));

    CComBSTR id(L"7"), answer(L"<a/>"), version(L"<v/>"), reference(L"R");
    EXPECT_EQ(events->OnConnectResponse(id, answer), S_OK);
    EXPECT_EQ(events->OnDisconnectResponse(id, answer), S_OK);
    EXPECT_EQ(events->OnTransactionResponse(id, answer), S_OK);
    EXPECT_EQ(events->OnAbort(reference), S_OK);
    EXPECT_EQ(events2->OnConnectResponse2(id, version, answer), S_OK);

    // One object: the second interface is reached from the first one's proxy too.
    CComPtr<IFdtCommunicationEvents2> queried;
    EXPECT_EQ(events->QueryInterface(&queried), S_OK);
    EXPECT_EQ(queried.p, events2.p);

    EXPECT_EQ(sinkOwner.Peer().lastThread, sinkOwner.ThreadId());
    EXPECT_EQ(sinkOwner.Peer().calls,
              (std::vector<std::wstring>{L"OnConnect 7 <a/>", L"OnDisconnect 7 <a/>", L"OnTransaction 7 <a/>",
                                         L"OnAbort R", L"OnConnect2 7 <v/> <a/>"}));
}
