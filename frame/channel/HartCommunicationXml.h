// The parent's side of the FDT HART communication documents: requests taken apart, answers written.
#pragma once

#include "frame/hartip/HartFrame.h"
#include "platform/xml/XmlDom.h"

#include <optional>
#include <string>

namespace channel {

inline constexpr const wchar_t* kHartProtocolId = L"036D1498-387B-11D4-86E1-00E0987270B9";
inline constexpr const wchar_t* kHartNamespace = L"x-schema:FDTHARTCommunicationSchema.xml";
inline constexpr const wchar_t* kDataTypesNamespace = L"x-schema:FDTDataTypesSchema.xml";

struct HartRequest {
    enum class Kind { Connect, Disconnect, Transaction };
    Kind kind = Kind::Connect;
    std::wstring reference;        // Disconnect, Transaction
    std::uint8_t shortAddress = 0; // Connect
    std::uint8_t command = 0;      // Transaction
    hartip::Bytes data;            // Transaction
};

// A request document validated against the cache and holding exactly one request of the HART
// namespace; none for anything else (not XML, invalid, another document, bytes that are not hex).
std::optional<HartRequest> ParseRequest(IXMLDOMSchemaCollection* cache, const std::wstring& text);
// The reference an Abort element names, in the HART namespace or in none; not validated.
std::optional<std::wstring> ParseAbort(const std::wstring& text);

std::wstring ConnectResponse(const std::wstring& reference);
// The reference as an attribute of a prefix the schema does not know.
std::wstring ConnectResponsePrefixedReference(const std::wstring& reference);
std::wstring ConnectResponseWithoutReference();
std::wstring DisconnectResponse(const std::wstring& reference);
// The error named by a communicationError attribute of the DisconnectResponse itself.
std::wstring RefusedDisconnectResponse(const std::wstring& reference, const std::wstring& error);
// statusKind 0: communication status, 1: command response.
std::wstring DataExchangeResponse(const std::wstring& reference, std::uint8_t command,
                                  const hartip::Bytes& data, std::uint8_t deviceStatus, int statusKind,
                                  std::uint8_t statusValue);
std::wstring CommunicationError(const std::wstring& error);
// The parent's FDT version document of a connect answer under FDT 1.2.1.
std::wstring ParentVersion(bool withBuild = true);
std::wstring SupportedProtocols();

std::wstring HexUpper(const hartip::Bytes& bytes);
std::optional<hartip::Bytes> ParseHex(const std::wstring& text);

} // namespace channel
