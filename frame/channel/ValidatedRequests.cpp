#include "frame/channel/ValidatedRequests.h"

#include <string_view>
#include <utility>

namespace channel {

CValidatedRequests& CValidatedRequests::For(frameschemas::Flavour flavour) {
    // Never destroyed: channels may still validate while the process's statics go.
    static auto* const fdt12 = new CValidatedRequests(frameschemas::Flavour::Fdt12);
    static auto* const fdt121 = new CValidatedRequests(frameschemas::Flavour::Fdt121);
    return flavour == frameschemas::Flavour::Fdt12 ? *fdt12 : *fdt121;
}

namespace {

constexpr std::wstring_view kReference = L"communicationReference=";

// A text with one reference of GUID characters, as a key that every reference shares, and the
// reference; none for anything else.
std::optional<std::pair<std::wstring, std::wstring>> WithoutReference(std::wstring_view text) {
    const std::size_t at = text.find(kReference);
    if (at == std::wstring_view::npos || text.find(kReference, at + 1) != std::wstring_view::npos)
        return std::nullopt;
    const std::size_t open = at + kReference.size();
    if (open >= text.size() || (text[open] != L'\'' && text[open] != L'"'))
        return std::nullopt;
    const std::size_t close = text.find(text[open], open + 1);
    if (close == std::wstring_view::npos || close == open + 1)
        return std::nullopt;
    const std::wstring_view reference = text.substr(open + 1, close - open - 1);
    if (reference.find_first_not_of(L"0123456789abcdefABCDEF{}-") != std::wstring_view::npos)
        return std::nullopt;
    // A character no XML text holds: the key never meets a real text.
    std::wstring key;
    key.reserve(text.size() - reference.size() + 1);
    key.append(text.substr(0, open + 1)).append(1, L'\x01').append(text.substr(close));
    return std::pair{std::move(key), std::wstring(reference)};
}

} // namespace

std::optional<HartRequest> CValidatedRequests::Parse(std::wstring_view text) {
    // The schemas take the reference as a plain string: texts that differ only in a reference of
    // GUID characters validate alike (each connection has a new one), the reference put back.
    const auto shared = WithoutReference(text);
    const std::wstring_view key = shared ? std::wstring_view(shared->first) : text;
    std::lock_guard lock(m_lock);
    if (const auto it = m_outcomes.find(key); it != m_outcomes.end()) {
        std::optional<HartRequest> outcome = it->second;
        if (outcome && shared)
            outcome->reference = shared->second;
        return outcome;
    }
    if (!m_cache)
        m_cache = frameschemas::LoadSchemaCache(m_flavour);
    if (m_outcomes.size() >= kKept)
        m_outcomes.clear();
    ++m_validations;
    std::optional<HartRequest> outcome = ParseRequest(m_cache, std::wstring(text));
    // Shared only when the outcome holds the reference as written, or none.
    const bool alike = !outcome || (shared && outcome->reference == shared->second);
    m_outcomes.emplace(std::wstring(alike ? key : text), outcome);
    return outcome;
}

std::size_t CValidatedRequests::Validations() const {
    std::lock_guard lock(m_lock);
    return m_validations;
}

} // namespace channel
