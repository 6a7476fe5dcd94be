// The parent HART channel of the stand-in frame: the IFdtCommunication a frame hands to a DTM. It
// lives on the channels' apartment thread (message loop), one for every channel of the process,
// takes the DTM's FDT HART requests, carries them to a HART-IP server (the simulated transmitter
// or a real device) over a session of its own and answers through the DTM's sink, in request
// order, from that thread.
#pragma once

#include "frame/hartip/HartIpClient.h"
#include "frame/schemas/SchemaFolder.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtCommunication.h"
#include "platform/win32/Handle.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace channel {

struct ParentSettings {
    frameschemas::Flavour flavour = frameschemas::Flavour::Fdt121;
    hartip::ClientSettings hartIp; // hartIp.server: host:port of the HART-IP server
    std::chrono::milliseconds answerDelay{0};
    // Answers go out during the request call itself, before it returns.
    bool answerBeforeReturn = false;
};

enum class RequestKind { Connect, Disconnect, Transaction, Abort, Any };

struct ParentFault {
    enum class Kind {
        Refuse,              // the request answers VARIANT_FALSE
        Fail,                // the request fails with hr
        NoAnswer,            // the request is carried out, its answer never goes out
        DoubleAnswer,        // the answer goes out twice
        OtherInvokeId,       // the answer names another invoke id
        NotXml,              // the answer is no XML
        ZeroReference,       // connect answered with the all-zero reference
        NoReference,         // connect answered without reference
        PrefixedReference,   // connect answered with only "fftypes:communicationReference"
        VersionWithoutBuild, // the 1.2.1 version document lacks "build"
        DisconnectError,     // disconnect answered with a communication error; the connection stays
        DisconnectRefusal,   // disconnect answered with the error on DisconnectResponse; the connection stays
    };
    Kind kind = Kind::Refuse;
    RequestKind request = RequestKind::Any;
    int count = 1; // < 0: until cleared
    HRESULT hr = E_FAIL;
};

struct Record {
    bool answer = false; // false: a request as it came in
    DWORD thread = 0;
    std::wstring method; // "ConnectRequest" ... / "OnConnectResponse" ...
    std::wstring invokeId;
    std::wstring text;
};

// What the device answered the identification (command 0) of the last connect request.
struct Identification {
    hartip::Outcome outcome = hartip::Outcome::NoConnection;
    std::uint8_t responseCode = 0;
    hartip::Bytes identity; // the answer's data, when one came
};

// A transaction that got no usable answer.
struct FailedTransaction {
    std::uint8_t command = 0;
    hartip::Outcome outcome = hartip::Outcome::Timeout;
};

class CParentChannel;
class CChannelApartment;

// Owns the channel object on the channels' apartment thread, which runs while a host lives.
// Methods are safe from any thread.
class CParentChannelHost {
public:
    explicit CParentChannelHost(ParentSettings settings);
    ~CParentChannelHost();
    CParentChannelHost(const CParentChannelHost&) = delete;
    CParentChannelHost& operator=(const CParentChannelHost&) = delete;

    // The channel for the calling apartment (a proxy outside the channel's own).
    CComPtr<IFdtCommunication> GetCommunication() const;
    DWORD ThreadId() const { return m_threadId; }
    // The channel's cookie in the global interface table.
    DWORD Cookie() const { return m_cookie; }

    void AddFault(const ParentFault& fault);
    void ClearFaults();
    // Sends the connection's sink an abort notice for its reference (dropping the connection), or
    // for a reference that is not held.
    void NotifyAbort(bool heldReference);
    // The reference of the connection made last, empty when none is held.
    std::wstring HeldReference() const;
    // Opens the HART-IP session the requests will go through, ahead of the DTM's first; how it went.
    hartip::SessionOpening OpenSession() { return m_client.Open(); }
    // How the last opening of a session went.
    hartip::SessionOpening LastOpening() const { return m_client.LastOpening(); }
    // The last connect request's identification, none before the first.
    std::optional<Identification> LastIdentification() const;
    // The last transaction that failed since the last call, if any.
    std::optional<FailedTransaction> TakeFailedTransaction();

    std::vector<Record> Records() const;
    bool WaitForRecords(const std::function<bool(const std::vector<Record>&)>& done,
                        std::chrono::milliseconds timeout) const;

    // Used by the channel object on its thread.
    std::optional<ParentFault> TakeFault(RequestKind request, std::initializer_list<ParentFault::Kind> kinds);
    void Note(Record record);
    void SetHeldReference(const std::wstring& reference);
    void NoteIdentification(Identification identification);
    void NoteFailure(FailedTransaction failure);
    hartip::CHartIpClient& Client() { return m_client; }
    // On the apartment thread: the abort notices, then the answers that are due.
    void Serve();
    // On the apartment thread: INFINITE when no answer waits.
    DWORD MillisecondsToNextAnswer() const;

private:
    ParentSettings m_settings;
    // Outlives the channel object, which the apartment lets go of on its thread.
    hartip::CHartIpClient m_client;
    std::shared_ptr<CChannelApartment> m_apartment;
    DWORD m_threadId = 0;
    DWORD m_cookie = 0;
    CComPtr<CParentChannel> m_channel; // made, used and let go of on the apartment thread
    mutable std::mutex
        m_mutex; // guards the faults, the records, the notices, the held reference and the reports
    mutable std::condition_variable m_recorded;
    std::vector<ParentFault> m_faults;
    std::vector<Record> m_records;
    std::wstring m_heldReference;
    std::vector<bool> m_abortNotices;
    std::optional<Identification> m_identification;
    std::optional<FailedTransaction> m_failure;
};

} // namespace channel
