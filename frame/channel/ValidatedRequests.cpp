#include "frame/channel/ValidatedRequests.h"

namespace channel {

CValidatedRequests& CValidatedRequests::For(frameschemas::Flavour flavour) {
    // Never destroyed: channels may still validate while the process's statics go.
    static auto* const fdt12 = new CValidatedRequests(frameschemas::Flavour::Fdt12);
    static auto* const fdt121 = new CValidatedRequests(frameschemas::Flavour::Fdt121);
    return flavour == frameschemas::Flavour::Fdt12 ? *fdt12 : *fdt121;
}

std::optional<HartRequest> CValidatedRequests::Parse(const std::wstring& text) {
    std::lock_guard lock(m_lock);
    if (const auto it = m_outcomes.find(text); it != m_outcomes.end())
        return it->second;
    if (!m_cache)
        m_cache = frameschemas::LoadSchemaCache(m_flavour);
    if (m_outcomes.size() >= kKept)
        m_outcomes.clear();
    ++m_validations;
    return m_outcomes.emplace(text, ParseRequest(m_cache, text)).first->second;
}

std::size_t CValidatedRequests::Validations() const {
    std::lock_guard lock(m_lock);
    return m_validations;
}

} // namespace channel
