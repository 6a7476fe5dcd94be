#include "dtmbase/communication/CommunicationJob.h"

CCommunicationJob::CCommunicationJob(LONG kind, const std::wstring& invokeId, const std::wstring& request,
                                     bool userFlag) {
    Reset();
    m_kind = kind;
    m_invokeId = invokeId;
    m_request = request;
    m_userFlag = userFlag;
}

void CCommunicationJob::Reset() {
    m_userFlag = false;
    m_failed = false;
    m_done = false;
    m_kind = KIND_ANY;
}

void CCommunicationJob::SetResponse(const std::wstring& response) {
    m_response = response;
    m_failed = false;
    m_done = true;
}

void CCommunicationJob::SetFailed() {
    m_response.clear();
    m_failed = true;
    m_done = true;
}

bool CCommunicationJob::Matches(const CCommunicationJob& pattern) const {
    if (pattern.m_invokeId.empty() && pattern.m_kind == KIND_ANY)
        return true;
    if (!pattern.m_invokeId.empty() && pattern.m_invokeId == m_invokeId)
        return true;
    return pattern.m_kind != KIND_ANY && pattern.m_kind == m_kind;
}
