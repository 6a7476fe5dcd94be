// CHartAccessSynchron: blocking HART calls over the DTM's asynchronous frame communication.
#pragma once

#include "DeviceModel/HartAccessInterfaces.h"
#include "common/IdGenerator.h"
#include "common/SchemaVersion.h"
#include "dtmbase/HART/HARTXMLExtractor.h"
#include "dtmbase/HART/HartXMLBuilder.h"

#include <atomic>
#include <optional>
#include <string>

class CCommunicationProvider;

// One per DTM object, owned by the DTM core; the provider is the core's too. Connect, Disconnect
// and DataExchange build a request, hand it to the provider under a fresh invoke id and wait for
// the answer on the calling thread; every wait is bounded. The object has no lock: callers
// serialise through the ownership (the provider's mutex). Every operation but the set-up ones
// throws CBaseException 528 while no provider is set (Abort logs that instead).
class CHartAccessSynchron : public IHartAccess {
public:
    static constexpr DWORD kDefaultConnectTimeoutMs = 30000;
    static constexpr DWORD kDefaultDisconnectTimeoutMs = 30000;
    static constexpr DWORD kDefaultDataExchangeTimeoutMs = 10000;

    CHartAccessSynchron();
    ~CHartAccessSynchron() override = default;

    // No provider, the default wait limits, no system tag.
    void Reset();
    void SetCommunicationProvider(CCommunicationProvider* provider) { m_pProvider = provider; }
    void SetConnectParameters(const std::wstring& tag, BYTE shortAddress, const std::wstring& systemTag = L"",
                              const SchemaVersion& schemaVersion = SchemaVersion());
    void SetTimeouts(DWORD connectMs, DWORD disconnectMs, DWORD dataExchangeMs);

    // Stores the parameters, then connects; the schema version kept afterwards is the lowest of the
    // given one, the frame's protocol schema and the parent's FDT version. 568 (wait result as
    // message) without an answer, 563 for an answer with a communication error, 578 when the
    // answer established no connection.
    void Connect(const std::wstring& tag, BYTE shortAddress, const std::wstring& systemTag,
                 const SchemaVersion& schemaVersion);
    void Reconnect() override;
    void Disconnect();
    // The answer's byteArray text (empty when it has none); the status record is written only
    // from an answer that was read whole.
    std::wstring DataExchange(BYTE commandNumber, HartResponseStatus& status,
                              const std::wstring& requestBytes);
    std::wstring DataExchange(BYTE commandNumber, const std::wstring& requestBytes,
                              HartResponseStatus& status) override;
    // Sends an Abort for the current reference; never throws.
    void Abort();

    bool ObtainOwnership(DWORD timeoutMs) override;
    void ReleaseOwnership() override;
    bool IsConnected() override;

    // 563 with the answer as message when it carries a communication error; else loads it into
    // the extractor.
    void ValidateResponseXML(const std::wstring& response);
    // The default schemaVersion of the frame's HART communication schema; 0.0.0.0 when none.
    SchemaVersion GetProtocolSchemaVersion();

    SchemaVersion GetSchemaVersion() const { return m_schemaVersion; }
    // The connections made so far: another number is another connection, which may reach another
    // device. Any thread.
    unsigned GetConnectionCount() const { return m_connections.load(); }

private:
    CCommunicationProvider& RequireProvider(const wchar_t* function);
    // Waits for the answer of the request; 568 unless it came and did not fail.
    std::wstring WaitForAnswer(const std::wstring& invokeId, DWORD timeoutMs, const wchar_t* function);
    void Lower(const SchemaVersion& version);

    CCommunicationProvider* m_pProvider = nullptr;
    std::wstring m_tag;
    BYTE m_shortAddress = 0;
    std::wstring m_systemTag;
    SchemaVersion m_schemaVersion;
    std::optional<SchemaVersion> m_protocolSchemaVersion; // of the schemas, once learnt
    DWORD m_dataExchangeTimeout = kDefaultDataExchangeTimeoutMs;
    DWORD m_connectTimeout = kDefaultConnectTimeoutMs;
    DWORD m_disconnectTimeout = kDefaultDisconnectTimeoutMs;
    CHartXMLExtractor m_extractor;
    CHartXMLBuilder m_builder;
    CIdGenerator m_idGenerator;
    std::atomic<unsigned> m_connections{0};
};
