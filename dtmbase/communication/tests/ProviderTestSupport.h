// A provider initialised against a scripted parent and a recording status, for tests.
#pragma once

#include "common/BaseException.h"
#include "common/tests/TestServices.h"
#include "dtmbase/communication/CommunicationProvider.h"
#include "dtmbase/communication/tests/RecordingDTMStatus.h"
#include "dtmbase/communication/tests/ScriptedParent.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>
#include <string>

constexpr DWORD kLongWaitMs = 20000;
constexpr const wchar_t* kHartProtocol = L"036D1498-387B-11D4-86E1-00E0987270B9";

inline std::wstring ConnectAnswer(const std::wstring& referenceAttribute) {
    return L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
           L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
           L"xmlns:fftypes='x-schema:FDTDataTypesSchema.xml'><ConnectResponse " +
           referenceAttribute + L" /></FDT>";
}

inline std::wstring VersionDocument(const std::wstring& attributes) {
    return L"<FDT xmlns='x-schema:FDTConnectResponseSchema.xml' "
           L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml'>"
           L"<ParentVersion><dtmInfo:FDTVersion " +
           attributes + L" /></ParentVersion></FDT>";
}

// The CBaseException the call throws; an unset one (and a test failure) when it throws nothing.
inline CBaseException Thrown(const std::function<void()>& call) {
    try {
        call();
    } catch (const CBaseException& e) {
        return e;
    }
    ADD_FAILURE() << "no CBaseException";
    return CBaseException();
}

// Notes the thread and order of the transaction answers it handles, and signals each connect or
// transaction request that has returned to its caller.
class CThreadRecordingProvider : public CCommunicationProvider {
public:
    CThreadRecordingProvider() : m_requestReturned(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~CThreadRecordingProvider() override { CloseHandle(m_requestReturned); }

    void ConnectRequest(const std::wstring& invokeId, const std::wstring& protocolId,
                        const std::wstring& request) override {
        CCommunicationProvider::ConnectRequest(invokeId, protocolId, request);
        SetEvent(m_requestReturned);
    }
    void TransactionRequest(const std::wstring& invokeId, const std::wstring& request,
                            bool userFlag) override {
        CCommunicationProvider::TransactionRequest(invokeId, request, userFlag);
        SetEvent(m_requestReturned);
    }
    // Auto-reset: each wait sees one returned request.
    HANDLE RequestReturned() const { return m_requestReturned; }

    bool OnTransactionResponseReceived(const std::wstring& invokeId, const std::wstring& response) override {
        {
            std::lock_guard guard(m_lock);
            m_handled.push_back({invokeId, GetCurrentThreadId()});
        }
        return CCommunicationProvider::OnTransactionResponseReceived(invokeId, response);
    }
    std::vector<std::pair<std::wstring, DWORD>> Handled() {
        std::lock_guard guard(m_lock);
        return m_handled;
    }

private:
    HANDLE m_requestReturned;
    std::mutex m_lock;
    std::vector<std::pair<std::wstring, DWORD>> m_handled;
};

// The status starts in CommunicationSet, as after IDtm::SetCommunication.
class ProviderFixture : public ::testing::Test {
protected:
    ProviderFixture() {
        status.parentCookie = parent.Cookie();
        parent.SetScript(CScriptedParent::Connect,
                         {CScriptedParent::Accept::Yes, CScriptedParent::Answer::Later,
                          ConnectAnswer(L"communicationReference='REF'")});
        parent.SetScript(
            CScriptedParent::Disconnect,
            {CScriptedParent::Accept::Yes, CScriptedParent::Answer::Later, L"<FDT><Disconnected/></FDT>"});
        parent.SetScript(
            CScriptedParent::Transaction,
            {CScriptedParent::Accept::Yes, CScriptedParent::Answer::Later, L"<FDT><Answer/></FDT>"});
        provider.Initialize(&status);
    }
    ~ProviderFixture() override {
        provider.Terminate();
        parent.DropSink();
    }

    int Connect(const std::wstring& invokeId, CCommunicationJob& job, DWORD timeoutMs = kLongWaitMs) {
        provider.ConnectRequest(invokeId, kHartProtocol, L"<connect/>");
        return provider.WaitForResponse(invokeId, job, timeoutMs);
    }
    // Connected with reference REF, moves forgotten.
    void GoOnline() {
        CCommunicationJob job;
        ASSERT_EQ(Connect(L"connect-1", job), CResponseWaiter::WAIT_RESULT_ANSWERED);
        ASSERT_EQ(status.GetState(), 7);
        status.ForgetMoves();
    }

    CRecordingLogger logger;
    CScriptedParent parent;
    CRecordingDTMStatus status;
    CThreadRecordingProvider provider;
};
