// CHartXMLBuilder: the FDT HART communication requests to the parent channel.
#pragma once

#include "common/SchemaVersion.h"
#include "platform/base/Types.h"

#include <string>

// Each request is filled into a fixed template. The schema version decides whether a connect
// request may carry the system tag (1.2.1.0 and later). DOM failures leave as _com_error, loader
// failures as CBaseException. Used on one thread at a time.
class CHartXMLBuilder {
public:
    virtual ~CHartXMLBuilder() = default;

    void SetSchemaVersion(const SchemaVersion& version) { m_schemaVersion = version; }

    std::wstring ConnectRequest(const std::wstring& tag, BYTE shortAddress, const std::wstring& systemTag);
    std::wstring DisconnectRequest(const std::wstring& communicationReference);
    // Request bytes pass unchanged (upper-case hexadecimal); none gives no CommunicationData.
    std::wstring DataExchangeRequest(BYTE commandNumber, const std::wstring& communicationReference,
                                     const std::wstring& requestBytes);
    std::wstring Abort(const std::wstring& communicationReference);

private:
    SchemaVersion m_schemaVersion;
};
