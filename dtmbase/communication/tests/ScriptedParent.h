// CScriptedParent: a parent channel on an apartment thread of its own that accepts, refuses or
// fails each request and answers through the DTM's sink as told, for tests.
#pragma once

#include "common/GIT.h"
#include "common/Threading.h"
#include "dtmbase/communication/tests/ApartmentThread.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtCommunication.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class CScriptedParent : public CApartmentThread {
public:
    enum class Accept { Yes, No, Fail };
    enum class Answer { Inside, Later, Never, Twice, OtherId };
    enum Kind { Connect = 0, Disconnect = 1, Transaction = 2 };

    struct Script {
        Accept accept = Accept::Yes;
        Answer answer = Answer::Later;
        std::wstring response;
    };
    struct Request {
        Kind kind;
        std::wstring invokeId;
        std::wstring protocolId;
        std::wstring document;
        bool withSink;
    };

    CScriptedParent()
        : m_held(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_release(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        Run([this] { Register(); });
    }
    ~CScriptedParent() override {
        ReleaseRequests();
        auto release = [this] {
            GetGIT().RevokeInterface(m_cookie);
            m_sink.Release();
            m_object.Release();
        };
        // After Stop the apartment is gone and what it held is released from here.
        if (!Run(release))
            release();
        Stop();
        CloseHandle(m_held);
        CloseHandle(m_release);
    }

    DWORD Cookie() const { return m_cookie; }

    // The script of one kind of request; set while no request runs.
    void SetScript(Kind kind, Script script) {
        std::lock_guard guard(m_lock);
        m_scripts[kind] = std::move(script);
    }
    // Connect answers then go through the FDT 1.2.1 sink with this version document (empty: the
    // FDT 1.2 sink).
    void SetVersionDocument(std::wstring document) {
        std::lock_guard guard(m_lock);
        m_versionDocument = std::move(document);
    }
    // A failing HRESULT for a refused request's call.
    static constexpr HRESULT kFailure = E_FAIL;

    // From now on each request, once recorded, stays inside the parent's call (which serves other
    // calls meanwhile) until ReleaseRequests; WaitUntilHeld tells when one got there.
    void HoldRequests() {
        ResetEvent(m_held);
        ResetEvent(m_release);
        m_holding = true;
    }
    bool WaitUntilHeld() { return WaitForSingleObject(m_held, kTimeoutMs) == WAIT_OBJECT_0; }
    void ReleaseRequests() {
        m_holding = false;
        SetEvent(m_release);
    }

    // Calls the sink on the parent's thread (and waits): an answer or an abort notice.
    void SendAnswer(Kind kind, const std::wstring& invokeId, const std::wstring& response) {
        Run([=, this] { Deliver(kind, invokeId, response); });
    }
    void SendAbort(const std::wstring& reference) {
        Run([=, this] { DeliverAbort(reference); });
    }
    // Without waiting for it.
    void PostAbort(const std::wstring& reference) {
        Post([=, this] { DeliverAbort(reference); });
    }
    // Whether the parent holds a sink; what the last sink call answered.
    bool HasSink() {
        bool has = false;
        Run([&] { has = m_sink != nullptr; });
        return has;
    }
    HRESULT LastSinkResult() {
        std::lock_guard guard(m_lock);
        return m_lastSinkResult;
    }
    void DropSink() {
        Run([this] { m_sink.Release(); });
    }

    std::vector<Request> Requests() {
        std::lock_guard guard(m_lock);
        return m_requests;
    }
    std::vector<std::wstring> Aborts() {
        std::lock_guard guard(m_lock);
        return m_aborts;
    }

private:
    class CParentObject : public CComObjectBase<CParentObject, IFdtCommunication> {
    public:
        explicit CParentObject(CScriptedParent* owner) : m_owner(owner) {}
        HRESULT Abort(BSTR document) override {
            std::lock_guard guard(m_owner->m_lock);
            m_owner->m_aborts.push_back(Text(document));
            return S_OK;
        }
        HRESULT ConnectRequest(IFdtCommunicationEvents* sink, BSTR invokeId, BSTR protocolId, BSTR request,
                               VARIANT_BOOL* accepted) override {
            m_owner->m_sink = sink;
            return m_owner->Handle(Connect, sink != nullptr, Text(invokeId), Text(protocolId), Text(request),
                                   accepted);
        }
        HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override {
            return m_owner->Handle(Disconnect, false, Text(invokeId), L"", Text(request), accepted);
        }
        HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override {
            return m_owner->Handle(Transaction, false, Text(invokeId), L"", Text(request), accepted);
        }
        HRESULT GetSupportedProtocols(BSTR* protocols) override {
            *protocols = SysAllocString(L"<protocols/>");
            return S_OK;
        }
        HRESULT SequenceBegin(BSTR, VARIANT_BOOL* accepted) override { return Refuse(accepted); }
        HRESULT SequenceStart(BSTR, VARIANT_BOOL* accepted) override { return Refuse(accepted); }
        HRESULT SequenceEnd(BSTR, VARIANT_BOOL* accepted) override { return Refuse(accepted); }

    private:
        static HRESULT Refuse(VARIANT_BOOL* accepted) {
            *accepted = VARIANT_FALSE;
            return S_OK;
        }
        CScriptedParent* m_owner;
    };

    static std::wstring Text(BSTR value) { return com::BstrText(value); }

    void Register() {
        m_object = MakeComObject<CParentObject>(this);
        m_cookie = GetGIT().RegisterInterface<IFdtCommunication>(m_object);
    }

    HRESULT Handle(Kind kind, bool withSink, const std::wstring& invokeId, const std::wstring& protocolId,
                   const std::wstring& document, VARIANT_BOOL* accepted) {
        Script script;
        {
            std::lock_guard guard(m_lock);
            m_requests.push_back({kind, invokeId, protocolId, document, withSink});
            script = m_scripts[kind];
        }
        if (m_holding) {
            SetEvent(m_held);
            Threading::WaitForEventWithMessageLoop(&m_release, kTimeoutMs);
        }
        *accepted = script.accept == Accept::No ? VARIANT_FALSE : VARIANT_TRUE;
        if (script.accept == Accept::Fail)
            return kFailure;
        if (script.accept == Accept::No)
            return S_OK;
        switch (script.answer) {
        case Answer::Inside:
            Deliver(kind, invokeId, script.response);
            break;
        case Answer::Later:
            Post([=, this] { Deliver(kind, invokeId, script.response); });
            break;
        case Answer::Twice:
            Post([=, this] {
                Deliver(kind, invokeId, script.response);
                Deliver(kind, invokeId, script.response);
            });
            break;
        case Answer::OtherId:
            Post([=, this] { Deliver(kind, invokeId + L"-other", script.response); });
            break;
        case Answer::Never:
            break;
        }
        return S_OK;
    }

    void DeliverAbort(const std::wstring& reference) {
        if (m_sink)
            m_sink->OnAbort(CComBSTR(reference.c_str()));
    }

    void Deliver(Kind kind, const std::wstring& invokeId, const std::wstring& response) {
        if (!m_sink)
            return;
        CComBSTR id(invokeId.c_str()), text(response.c_str());
        HRESULT hr = S_OK;
        std::wstring version;
        {
            std::lock_guard guard(m_lock);
            version = m_versionDocument;
        }
        if (kind == Connect && !version.empty()) {
            CComQIPtr<IFdtCommunicationEvents2> sink2(m_sink.p);
            hr = sink2 ? sink2->OnConnectResponse2(id, CComBSTR(version.c_str()), text) : E_NOINTERFACE;
        } else if (kind == Connect) {
            hr = m_sink->OnConnectResponse(id, text);
        } else if (kind == Disconnect) {
            hr = m_sink->OnDisconnectResponse(id, text);
        } else {
            hr = m_sink->OnTransactionResponse(id, text);
        }
        std::lock_guard guard(m_lock);
        m_lastSinkResult = hr;
    }

    // Parent thread only.
    CComPtr<CParentObject> m_object;
    CComPtr<IFdtCommunicationEvents> m_sink;
    DWORD m_cookie = 0;

    HANDLE m_held;
    HANDLE m_release;
    std::atomic<bool> m_holding{false};

    std::mutex m_lock; // guards what follows
    Script m_scripts[3];
    std::wstring m_versionDocument;
    std::vector<Request> m_requests;
    std::vector<std::wstring> m_aborts;
    HRESULT m_lastSinkResult = S_OK;
};
