// The requests DTMs send a frame's parent channels, each distinct text validated once per process.
#pragma once

#include "frame/channel/HartCommunicationXml.h"
#include "frame/schemas/SchemaFolder.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace channel {

// A DTM sends the same few documents over and over (a read of one parameter, a connect), and a
// frame opens a channel per DTM: every channel of a flavour shares one schema cache and the
// outcome of each distinct text. Safe from any thread.
class CValidatedRequests {
public:
    explicit CValidatedRequests(frameschemas::Flavour flavour) : m_flavour(flavour) {}
    CValidatedRequests(const CValidatedRequests&) = delete;
    CValidatedRequests& operator=(const CValidatedRequests&) = delete;

    // The process's one for the flavour.
    static CValidatedRequests& For(frameschemas::Flavour flavour);

    // ParseRequest's answer for the text against the flavour's schemas.
    std::optional<HartRequest> Parse(std::wstring_view text);
    // How many texts were validated (not answered from what is kept).
    std::size_t Validations() const;

private:
    static constexpr std::size_t kKept = 256;

    const frameschemas::Flavour m_flavour;
    mutable std::mutex m_lock;
    CComPtr<IXMLDOMSchemaCollection> m_cache; // loaded on first use
    // Looked up by a caller's text without a copy.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>{}(text); }
    };
    std::unordered_map<std::wstring, std::optional<HartRequest>, TextHash, std::equal_to<>> m_outcomes;
    std::size_t m_validations = 0;
};

} // namespace channel
