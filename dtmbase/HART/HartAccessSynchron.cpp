#include "dtmbase/HART/HartAccessSynchron.h"

#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/communication/CommunicationProvider.h"

namespace {
constexpr const wchar_t* kHartProtocolId = L"036D1498-387B-11D4-86E1-00E0987270B9";
}

CHartAccessSynchron::CHartAccessSynchron() {
    Reset();
}

void CHartAccessSynchron::Reset() {
    m_pProvider = nullptr;
    m_connectTimeout = kDefaultConnectTimeoutMs;
    m_disconnectTimeout = kDefaultDisconnectTimeoutMs;
    m_dataExchangeTimeout = kDefaultDataExchangeTimeoutMs;
    m_systemTag.clear();
}

void CHartAccessSynchron::SetConnectParameters(const std::wstring& tag, BYTE shortAddress,
                                               const std::wstring& systemTag,
                                               const SchemaVersion& schemaVersion) {
    m_tag = tag;
    m_shortAddress = shortAddress;
    m_systemTag = systemTag;
    m_schemaVersion = schemaVersion;
}

void CHartAccessSynchron::SetTimeouts(DWORD connectMs, DWORD disconnectMs, DWORD dataExchangeMs) {
    m_connectTimeout = connectMs;
    m_disconnectTimeout = disconnectMs;
    m_dataExchangeTimeout = dataExchangeMs;
}

CCommunicationProvider& CHartAccessSynchron::RequireProvider(const wchar_t* function) {
    if (!m_pProvider)
        throw CBaseException(DTM_LOCATION(function), ERR_CLASS_NOT_INITIALIZED, L"");
    return *m_pProvider;
}

std::wstring CHartAccessSynchron::WaitForAnswer(const std::wstring& invokeId, DWORD timeoutMs,
                                                const wchar_t* function) {
    CCommunicationJob job;
    const int result = m_pProvider->WaitForResponse(invokeId, job, timeoutMs);
    if (result != CResponseWaiter::WAIT_RESULT_ANSWERED || job.HasFailed())
        throw CBaseException(DTM_LOCATION(function), ERR_NO_RESPONSE, CConversions::to_string(result));
    return job.GetResponse();
}

void CHartAccessSynchron::Lower(const SchemaVersion& version) {
    if (version.Compare(m_schemaVersion) < 0)
        m_schemaVersion = version;
    m_builder.SetSchemaVersion(m_schemaVersion);
}

void CHartAccessSynchron::Connect(const std::wstring& tag, BYTE shortAddress, const std::wstring& systemTag,
                                  const SchemaVersion& schemaVersion) {
    const wchar_t* function = L"CHartAccessSynchron::Connect";
    try {
        SetConnectParameters(tag, shortAddress, systemTag, schemaVersion);
        CCommunicationProvider& provider = RequireProvider(function);
        provider.DiscardPendingJobs();
        // The schemas' default does not change while the DTM runs: learnt on the first connect.
        if (!m_protocolSchemaVersion)
            m_protocolSchemaVersion = GetProtocolSchemaVersion();
        Lower(*m_protocolSchemaVersion);
        const std::wstring request = m_builder.ConnectRequest(m_tag, m_shortAddress, m_systemTag);
        const std::wstring invokeId = m_idGenerator.GetGuid();
        provider.ConnectRequest(invokeId, kHartProtocolId, request);
        ValidateResponseXML(WaitForAnswer(invokeId, m_connectTimeout, function));
        if (provider.GetCommunicationReference().empty() ||
            provider.GetConnectionState() != CCommunicationProvider::Connected)
            throw CBaseException(DTM_LOCATION(function), ERR_NO_CONNECTION, L"");
        ++m_connections;
        Lower(provider.GetParentFdtVersion());
    }
    DTM_CATCH_AND_CONVERT(function)
}

void CHartAccessSynchron::Reconnect() {
    try {
        Connect(m_tag, m_shortAddress, m_systemTag, m_schemaVersion);
    }
    DTM_CATCH_AND_CONVERT(L"CHartAccessSynchron::Reconnect")
}

void CHartAccessSynchron::Disconnect() {
    const wchar_t* function = L"CHartAccessSynchron::Disconnect";
    try {
        CCommunicationProvider& provider = RequireProvider(function);
        const std::wstring request = m_builder.DisconnectRequest(provider.GetCommunicationReference());
        const std::wstring invokeId = m_idGenerator.GetGuid();
        provider.DisconnectRequest(invokeId, request);
        ValidateResponseXML(WaitForAnswer(invokeId, m_disconnectTimeout, function));
    }
    DTM_CATCH_AND_CONVERT(function)
}

std::wstring CHartAccessSynchron::DataExchange(BYTE commandNumber, HartResponseStatus& status,
                                               const std::wstring& requestBytes) {
    const wchar_t* function = L"CHartAccessSynchron::DataExchange";
    try {
        CCommunicationProvider& provider = RequireProvider(function);
        const std::wstring request =
            m_builder.DataExchangeRequest(commandNumber, provider.GetCommunicationReference(), requestBytes);
        const std::wstring invokeId = m_idGenerator.GetGuid();
        provider.TransactionRequest(invokeId, request, false);
        ValidateResponseXML(WaitForAnswer(invokeId, m_dataExchangeTimeout, function));
        status = m_extractor.GetStatus();
        return m_extractor.GetByteArray();
    }
    DTM_CATCH_AND_CONVERT(function)
}

std::wstring CHartAccessSynchron::DataExchange(BYTE commandNumber, const std::wstring& requestBytes,
                                               HartResponseStatus& status) {
    return DataExchange(commandNumber, status, requestBytes);
}

void CHartAccessSynchron::Abort() {
    try {
        CCommunicationProvider& provider = RequireProvider(L"CHartAccessSynchron::Abort");
        provider.Abort(m_builder.Abort(provider.GetCommunicationReference()));
    }
    DTM_CATCH_AND_LOG(L"CHartAccessSynchron::Abort")
}

bool CHartAccessSynchron::ObtainOwnership(DWORD timeoutMs) {
    try {
        return RequireProvider(L"CHartAccessSynchron::ObtainOwnership").ObtainOwnership(timeoutMs);
    }
    DTM_CATCH_AND_CONVERT(L"CHartAccessSynchron::ObtainOwnership")
}

void CHartAccessSynchron::ReleaseOwnership() {
    try {
        RequireProvider(L"CHartAccessSynchron::ReleaseOwnership").ReleaseOwnership();
    }
    DTM_CATCH_AND_CONVERT(L"CHartAccessSynchron::ReleaseOwnership")
}

bool CHartAccessSynchron::IsConnected() {
    try {
        return RequireProvider(L"CHartAccessSynchron::IsConnected").IsConnected();
    }
    DTM_CATCH_AND_CONVERT(L"CHartAccessSynchron::IsConnected")
}

void CHartAccessSynchron::ValidateResponseXML(const std::wstring& response) {
    const wchar_t* function = L"CHartAccessSynchron::ValidateResponseXML";
    try {
        if (!m_extractor.HoldUnlessFailed(response))
            throw CBaseException(DTM_LOCATION(function), ERR_FDT_COMMUNICATION, response);
    }
    DTM_CATCH_AND_CONVERT(function)
}

SchemaVersion CHartAccessSynchron::GetProtocolSchemaVersion() {
    SchemaVersion version;
    try {
        const std::wstring request = m_builder.ConnectRequest(L"tag", 1, L"systag");
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(request, true, CNullNamespaceManager());
        const std::wstring text =
            CXMLUtilities::GetAttributeValue(document, L"//FDT", L"schemaVersion", false);
        if (!text.empty())
            version.Parse(text);
    } catch (...) {
        // Without a readable request the version stays unknown, 0.0.0.0, the oldest.
    }
    return version;
}
