// CCommunicationJob: one request to the parent and its answer; also the pattern with which a
// waiting thread names the answer it expects.
#pragma once

#include "platform/base/Types.h"

#include <string>

// A plain value; whoever holds a job uses it on one thread at a time.
class CCommunicationJob {
public:
    enum Kind : LONG { KIND_CONNECT = 0, KIND_DISCONNECT = 1, KIND_TRANSACTION = 2, KIND_ANY = 3 };

    CCommunicationJob() { Reset(); }
    CCommunicationJob(LONG kind, const std::wstring& invokeId, const std::wstring& request, bool userFlag);
    CCommunicationJob(const CCommunicationJob&) = default;
    CCommunicationJob& operator=(const CCommunicationJob&) = default;
    virtual ~CCommunicationJob() = default;

    // User flag, failed and done false; kind any. The texts stay.
    void Reset();

    LONG GetKind() const { return m_kind; }
    void SetKind(LONG kind) { m_kind = kind; }
    const std::wstring& GetInvokeId() const { return m_invokeId; }
    void SetInvokeId(const std::wstring& invokeId) { m_invokeId = invokeId; }
    const std::wstring& GetRequest() const { return m_request; }
    const std::wstring& GetResponse() const { return m_response; }
    // The job stays pending after each answer and survives its caller's time-out.
    bool GetUserFlag() const { return m_userFlag; }
    bool HasFailed() const { return m_failed; }
    bool IsDone() const { return m_done; }

    void SetResponse(const std::wstring& response);
    // Ended without an answer (abort, termination): no response.
    void SetFailed();
    void CopyTo(CCommunicationJob& target) const { target = *this; }

    // Whether this delivered job is what the pattern waits for: any job for an empty id and kind
    // any; else the same invoke id, or the same kind when the pattern names one.
    bool Matches(const CCommunicationJob& pattern) const;

private:
    std::wstring m_request;
    std::wstring m_response;
    std::wstring m_invokeId;
    bool m_failed = false;
    bool m_done = false;
    LONG m_kind = KIND_ANY;
    bool m_userFlag = false;
};
