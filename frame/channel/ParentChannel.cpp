#include "frame/channel/ParentChannel.h"

#include "frame/channel/HartCommunicationXml.h"
#include "frame/channel/ValidatedRequests.h"
#include "frame/hartip/SharedInstance.h"
#include "platform/base/Guid.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <deque>
#include <map>
#include <thread>

namespace channel {

namespace {

using Clock = std::chrono::steady_clock;

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towupper(x) == std::towupper(y);
           });
}

std::wstring NewReference() {
    UUID id{};
    UuidCreate(&id);
    return GuidToString(id, true, false);
}

} // namespace

class CParentChannel : public CComObjectBase<CParentChannel, IFdtCommunication> {
public:
    CParentChannel(CParentChannelHost& host, const ParentSettings& settings)
        : m_host(&host), m_settings(settings), m_client(&host.Client()),
          m_requests(&CValidatedRequests::For(settings.flavour)) {}

    // The host is going: every later call answers as from an ended apartment, and the sinks go.
    void Detach() {
        m_host = nullptr;
        m_client = nullptr;
        m_jobs.clear();
        m_connections.clear();
        m_lastSink.Release();
    }

    HRESULT Abort(BSTR text) override {
        if (!m_host)
            return RPC_E_DISCONNECTED;
        Note(L"Abort", L"", com::BstrText(text));
        if (TakeFault(RequestKind::Abort, {ParentFault::Kind::Fail}))
            return E_FAIL;
        if (const auto reference = ParseAbort(com::BstrText(text)))
            Drop(*reference);
        return S_OK;
    }
    HRESULT ConnectRequest(IFdtCommunicationEvents* sink, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* accepted) override {
        if (!m_host)
            return RPC_E_DISCONNECTED;
        Note(L"ConnectRequest", com::BstrText(invokeId), com::BstrText(request));
        if (!accepted)
            return E_POINTER;
        *accepted = VARIANT_FALSE;
        if (!EqualsNoCase(com::BstrText(protocolId), kHartProtocolId) || !sink)
            return S_OK;
        return Accept(RequestKind::Connect, com::BstrText(invokeId), com::BstrView(request), sink, accepted);
    }
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override {
        if (!m_host)
            return RPC_E_DISCONNECTED;
        Note(L"DisconnectRequest", com::BstrText(invokeId), com::BstrText(request));
        if (!accepted)
            return E_POINTER;
        *accepted = VARIANT_FALSE;
        return Accept(RequestKind::Disconnect, com::BstrText(invokeId), com::BstrView(request), nullptr,
                      accepted);
    }
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override {
        if (!m_host)
            return RPC_E_DISCONNECTED;
        Note(L"TransactionRequest", com::BstrText(invokeId), com::BstrText(request));
        if (!accepted)
            return E_POINTER;
        *accepted = VARIANT_FALSE;
        return Accept(RequestKind::Transaction, com::BstrText(invokeId), com::BstrView(request), nullptr,
                      accepted);
    }
    HRESULT GetSupportedProtocols(BSTR* protocols) override {
        if (!m_host)
            return RPC_E_DISCONNECTED;
        Note(L"GetSupportedProtocols", L"", L"");
        if (!protocols)
            return E_POINTER;
        *protocols = SysAllocString(SupportedProtocols().c_str());
        return S_OK;
    }
    HRESULT SequenceBegin(BSTR, VARIANT_BOOL* accepted) override { return Refuse(accepted); }
    HRESULT SequenceStart(BSTR, VARIANT_BOOL* accepted) override { return Refuse(accepted); }
    HRESULT SequenceEnd(BSTR, VARIANT_BOOL* accepted) override { return Refuse(accepted); }

    // INFINITE when nothing waits.
    DWORD MillisecondsToNextJob() const {
        if (m_jobs.empty())
            return INFINITE;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_jobs.front().due - Clock::now());
        return left.count() <= 0 ? 0 : static_cast<DWORD>(left.count());
    }

    // Answers every job that is due (all of them when everything is), oldest first.
    void RunDueJobs(bool everything) {
        while (!m_jobs.empty() && (everything || m_jobs.front().due <= Clock::now())) {
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            Run(job);
        }
    }

    void NotifyAbort(bool held) {
        std::wstring reference = m_host->HeldReference();
        CComPtr<IFdtCommunicationEvents> sink = m_lastSink;
        if (held && !reference.empty()) {
            sink = m_connections[reference].sink;
            Drop(reference);
        } else {
            reference = NewReference();
        }
        if (!sink)
            return;
        CComBSTR text(reference);
        m_host->Note({true, GetCurrentThreadId(), L"OnAbort", L"", reference});
        sink->OnAbort(text);
    }

private:
    struct Job {
        HartRequest request;
        std::wstring invokeId;
        CComPtr<IFdtCommunicationEvents> sink;
        Clock::time_point due;
    };
    struct Connection {
        hartip::UniqueAddress address{};
        CComPtr<IFdtCommunicationEvents> sink;
    };

    static HRESULT Refuse(VARIANT_BOOL* accepted) {
        if (!accepted)
            return E_POINTER;
        *accepted = VARIANT_FALSE;
        return S_OK;
    }

    void Note(const wchar_t* method, std::wstring invokeId, std::wstring text) {
        m_host->Note({false, GetCurrentThreadId(), method, std::move(invokeId), std::move(text)});
    }

    std::optional<ParentFault> TakeFault(RequestKind kind, std::initializer_list<ParentFault::Kind> kinds) {
        return m_host->TakeFault(kind, kinds);
    }

    static RequestKind KindOf(HartRequest::Kind k) {
        switch (k) {
        case HartRequest::Kind::Connect:
            return RequestKind::Connect;
        case HartRequest::Kind::Disconnect:
            return RequestKind::Disconnect;
        case HartRequest::Kind::Transaction:
            break;
        }
        return RequestKind::Transaction;
    }

    HRESULT Accept(RequestKind kind, std::wstring invokeId, std::wstring_view text,
                   IFdtCommunicationEvents* sink, VARIANT_BOOL* accepted) {
        if (auto fault = TakeFault(kind, {ParentFault::Kind::Refuse, ParentFault::Kind::Fail}))
            return fault->kind == ParentFault::Kind::Fail ? fault->hr : S_OK;
        auto request = m_requests->Parse(text);
        if (!request || KindOf(request->kind) != kind)
            return S_OK;
        CComPtr<IFdtCommunicationEvents> answerTo = sink;
        if (kind == RequestKind::Connect) {
            m_lastSink = sink;
        } else {
            const auto it = m_connections.find(request->reference);
            answerTo = it != m_connections.end() ? it->second.sink : m_lastSink;
        }
        if (!answerTo)
            return S_OK;
        m_jobs.push_back(
            Job{std::move(*request), std::move(invokeId), answerTo, Clock::now() + m_settings.answerDelay});
        *accepted = VARIANT_TRUE;
        if (m_settings.answerBeforeReturn)
            RunDueJobs(true);
        return S_OK;
    }

    void Drop(const std::wstring& reference) {
        m_connections.erase(reference);
        if (m_host->HeldReference() == reference)
            m_host->SetHeldReference(L"");
    }

    void Run(Job& job) {
        const RequestKind kind = KindOf(job.request.kind);
        std::wstring answer;
        switch (job.request.kind) {
        case HartRequest::Kind::Connect:
            answer = Connect(job);
            break;
        case HartRequest::Kind::Disconnect:
            answer = Disconnect(job.request.reference);
            break;
        case HartRequest::Kind::Transaction:
            answer = Transaction(job.request);
            break;
        }
        if (TakeFault(kind, {ParentFault::Kind::NotXml}))
            answer = L"<FDT><DataExchangeResponse no XML";
        if (TakeFault(kind, {ParentFault::Kind::OtherInvokeId}))
            job.invokeId = NewReference();
        int times = TakeFault(kind, {ParentFault::Kind::DoubleAnswer}) ? 2 : 1;
        if (TakeFault(kind, {ParentFault::Kind::NoAnswer}))
            times = 0;
        const bool withBuild = !TakeFault(kind, {ParentFault::Kind::VersionWithoutBuild});
        // The last answer's text goes into its record.
        for (int i = 0; i < times; ++i)
            Deliver(job, i + 1 < times ? answer : std::move(answer), withBuild);
    }

    std::wstring Connect(const Job& job) {
        const hartip::Exchange identity =
            m_client->Transact(hartip::PollingRequest(job.request.shortAddress, 0));
        m_host->NoteIdentification({identity.outcome, identity.responseCode, identity.data});
        const auto address = identity.outcome == hartip::Outcome::Answered && identity.responseCode == 0
                                 ? hartip::UniqueAddressFromIdentity(identity.data)
                                 : std::nullopt;
        if (!address)
            return CommunicationError(L"noConnection");
        if (TakeFault(RequestKind::Connect, {ParentFault::Kind::ZeroReference}))
            return ConnectResponse(L"00000000-0000-0000-0000-000000000000");
        if (TakeFault(RequestKind::Connect, {ParentFault::Kind::NoReference}))
            return ConnectResponseWithoutReference();
        const std::wstring reference = NewReference();
        m_connections[reference] = Connection{*address, job.sink};
        m_host->SetHeldReference(reference);
        if (TakeFault(RequestKind::Connect, {ParentFault::Kind::PrefixedReference}))
            return ConnectResponsePrefixedReference(reference);
        return ConnectResponse(reference);
    }

    std::wstring Disconnect(const std::wstring& reference) {
        if (!m_connections.count(reference))
            return CommunicationError(L"invalidCommunicationReference");
        if (TakeFault(RequestKind::Disconnect, {ParentFault::Kind::DisconnectError}))
            return CommunicationError(L"busy");
        if (TakeFault(RequestKind::Disconnect, {ParentFault::Kind::DisconnectRefusal}))
            return RefusedDisconnectResponse(reference, L"busy");
        Drop(reference);
        return DisconnectResponse(reference);
    }

    std::wstring Transaction(const HartRequest& request) {
        const auto it = m_connections.find(request.reference);
        if (it == m_connections.end())
            return CommunicationError(L"invalidCommunicationReference");
        const hartip::Exchange e =
            m_client->Transact(hartip::LongRequest(it->second.address, request.command, request.data));
        if (e.outcome != hartip::Outcome::Answered) {
            m_host->NoteFailure({request.command, e.outcome});
            return CommunicationError(L"timeout");
        }
        // A first status byte with its top bit set is a communication status, not a response code.
        const bool communication = (e.responseCode & 0x80) != 0;
        return DataExchangeResponse(request.reference, request.command, e.data, e.deviceStatus,
                                    communication ? 0 : 1, e.responseCode);
    }

    void Deliver(const Job& job, std::wstring answer, bool withBuild) {
        CComBSTR invokeId(job.invokeId), text(answer);
        const DWORD thread = GetCurrentThreadId();
        switch (job.request.kind) {
        case HartRequest::Kind::Connect: {
            CComPtr<IFdtCommunicationEvents2> sink2;
            if (m_settings.flavour == frameschemas::Flavour::Fdt121 &&
                SUCCEEDED(job.sink->QueryInterface(&sink2)) && sink2) {
                const std::wstring version = ParentVersion(withBuild);
                m_host->Note({true, thread, L"OnConnectResponse2", job.invokeId, version + L" " + answer});
                sink2->OnConnectResponse2(invokeId, CComBSTR(version), text);
            } else {
                m_host->Note({true, thread, L"OnConnectResponse", job.invokeId, std::move(answer)});
                job.sink->OnConnectResponse(invokeId, text);
            }
            break;
        }
        case HartRequest::Kind::Disconnect:
            m_host->Note({true, thread, L"OnDisconnectResponse", job.invokeId, std::move(answer)});
            job.sink->OnDisconnectResponse(invokeId, text);
            break;
        case HartRequest::Kind::Transaction:
            m_host->Note({true, thread, L"OnTransactionResponse", job.invokeId, std::move(answer)});
            job.sink->OnTransactionResponse(invokeId, text);
            break;
        }
    }

    CParentChannelHost* m_host; // null once detached
    ParentSettings m_settings;
    hartip::CHartIpClient* m_client;
    CValidatedRequests* m_requests;
    std::deque<Job> m_jobs;
    std::map<std::wstring, Connection> m_connections;
    CComPtr<IFdtCommunicationEvents> m_lastSink;
};

// The apartment thread of every parent channel of the process, while one lives: it runs the
// calls the hosts hand it, delivers the DTMs' requests (its messages) and serves each host's
// notices and due answers.
class CChannelApartment {
public:
    CChannelApartment() {
        m_thread = std::thread([this] { Main(); });
        WaitForSingleObject(m_ready.get(), INFINITE);
    }
    ~CChannelApartment() {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }

    DWORD ThreadId() const { return m_threadId; }

    // Runs the call on the apartment thread and returns once it has run. The caller's messages are
    // dispatched meanwhile: the thread may be inside a call into the caller's apartment.
    void Run(std::function<void()> call) {
        win32::CHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        {
            std::lock_guard lock(m_mutex);
            m_calls.push_back([&call, event = done.get()] {
                call();
                SetEvent(event);
            });
        }
        SetEvent(m_wake.get());
        const HANDLE wait = done.get();
        while (MsgWaitForMultipleObjects(1, &wait, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }
    }
    // Something of a host wants serving.
    void Wake() { SetEvent(m_wake.get()); }

    // On the apartment thread only.
    void Add(CParentChannelHost* host) { m_hosts.push_back(host); }
    void Remove(CParentChannelHost* host) { std::erase(m_hosts, host); }

private:
    void Main() {
        m_threadId = GetCurrentThreadId();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the queue exists before anyone posts
        SetEvent(m_ready.get());
        const HANDLE wake = m_wake.get();
        DWORD next = INFINITE;
        for (bool quit = false; !quit;) {
            MsgWaitForMultipleObjects(1, &wake, FALSE, next, QS_ALLINPUT);
            while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT)
                    quit = true;
                else
                    DispatchMessageW(&msg);
            }
            if (quit)
                break;
            {
                std::lock_guard lock(m_mutex);
                m_running.swap(m_calls);
            }
            for (auto& call : m_running)
                call();
            m_running.clear();
            // Hosts come and go by calls only, never while one is served.
            for (CParentChannelHost* host : m_hosts)
                host->Serve();
            // After all were served: serving one may have let requests to another in.
            next = INFINITE;
            for (CParentChannelHost* host : m_hosts)
                next = std::min(next, host->MillisecondsToNextAnswer());
        }
        CoUninitialize();
    }

    std::thread m_thread;
    DWORD m_threadId = 0;
    win32::CHandle m_ready{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    win32::CHandle m_wake{CreateEventW(nullptr, FALSE, FALSE, nullptr)}; // auto-reset
    std::mutex m_mutex;                                                  // guards the calls
    std::vector<std::function<void()>> m_calls;
    std::vector<std::function<void()>> m_running; // the apartment thread's: the calls taken
    std::vector<CParentChannelHost*> m_hosts;     // the apartment thread's
};

CParentChannelHost::CParentChannelHost(ParentSettings settings)
    : m_settings(std::move(settings)), m_client(m_settings.hartIp),
      m_apartment(hartip::AcquireShared<CChannelApartment>()) {
    m_threadId = m_apartment->ThreadId();
    m_apartment->Run([this] {
        m_channel = MakeComObject<CParentChannel>(*this, m_settings);
        com::GetGlobalInterfaceTable()->RegisterInterfaceInGlobal(
            static_cast<IFdtCommunication*>(m_channel.p), IID_IFdtCommunication, &m_cookie);
        m_apartment->Add(this);
    });
}

CParentChannelHost::~CParentChannelHost() {
    m_apartment->Run([this] {
        m_apartment->Remove(this);
        com::GetGlobalInterfaceTable()->RevokeInterfaceFromGlobal(m_cookie);
        // A DTM may still hold a proxy of the channel: it outlives the host, disconnected.
        m_channel->Detach();
        m_channel = nullptr;
    });
}

void CParentChannelHost::Serve() {
    // Notices wait in a list, not in the message queue: a call the channel makes into another
    // apartment pumps that queue and would swallow them.
    std::vector<bool> notices;
    {
        std::lock_guard lock(m_mutex);
        notices.swap(m_abortNotices);
    }
    for (bool held : notices)
        m_channel->NotifyAbort(held);
    m_channel->RunDueJobs(false);
}

DWORD CParentChannelHost::MillisecondsToNextAnswer() const {
    return m_channel->MillisecondsToNextJob();
}

CComPtr<IFdtCommunication> CParentChannelHost::GetCommunication() const {
    CComPtr<IFdtCommunication> result;
    com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(m_cookie, IID_IFdtCommunication,
                                                           reinterpret_cast<void**>(&result));
    return result;
}

void CParentChannelHost::AddFault(const ParentFault& fault) {
    std::lock_guard lock(m_mutex);
    if (fault.count != 0)
        m_faults.push_back(fault);
}

void CParentChannelHost::ClearFaults() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

std::optional<ParentFault> CParentChannelHost::TakeFault(RequestKind request,
                                                         std::initializer_list<ParentFault::Kind> kinds) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (std::find(kinds.begin(), kinds.end(), it->kind) == kinds.end() ||
            (it->request != RequestKind::Any && it->request != request))
            continue;
        ParentFault taken = *it;
        if (it->count > 0 && --it->count == 0)
            m_faults.erase(it);
        return taken;
    }
    return std::nullopt;
}

void CParentChannelHost::NotifyAbort(bool heldReference) {
    {
        std::lock_guard lock(m_mutex);
        m_abortNotices.push_back(heldReference);
    }
    m_apartment->Wake();
}

std::wstring CParentChannelHost::HeldReference() const {
    std::lock_guard lock(m_mutex);
    return m_heldReference;
}

void CParentChannelHost::SetHeldReference(const std::wstring& reference) {
    std::lock_guard lock(m_mutex);
    m_heldReference = reference;
}

std::optional<Identification> CParentChannelHost::LastIdentification() const {
    std::lock_guard lock(m_mutex);
    return m_identification;
}

std::optional<FailedTransaction> CParentChannelHost::TakeFailedTransaction() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failure, std::nullopt);
}

void CParentChannelHost::NoteIdentification(Identification identification) {
    std::lock_guard lock(m_mutex);
    m_identification = std::move(identification);
}

void CParentChannelHost::NoteFailure(FailedTransaction failure) {
    std::lock_guard lock(m_mutex);
    m_failure = failure;
}

void CParentChannelHost::Note(Record record) {
    std::lock_guard lock(m_mutex);
    m_records.push_back(std::move(record));
    m_recorded.notify_all();
}

std::vector<Record> CParentChannelHost::Records() const {
    std::lock_guard lock(m_mutex);
    return m_records;
}

bool CParentChannelHost::WaitForRecords(const std::function<bool(const std::vector<Record>&)>& done,
                                        std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_recorded.wait_for(lock, timeout, [&] { return done(m_records); });
}

} // namespace channel
