#include "frame/channel/RequestMemo.h"

#include <array>

namespace channel {

CRequestMemo& CRequestMemo::Of(frameschemas::Flavour flavour) {
    static std::array<CRequestMemo, 2> memos;
    return memos[static_cast<std::size_t>(flavour)];
}

std::optional<HartRequest>
CRequestMemo::Parsed(IXMLDOMSchemaCollection* cache, std::wstring_view text,
                     const std::function<std::vector<std::wstring_view>()>& references) {
    constexpr std::size_t kKept = 256;
    // Without its schemas a channel takes nothing, which says nothing of the texts.
    if (!cache)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    if (const auto it = m_texts.find(text); it != m_texts.end())
        return it->second;
    if (m_texts.size() >= kKept)
        m_texts.clear();
    if (m_shapes.size() >= kKept)
        m_shapes.clear();
    std::wstring key(text);
    std::optional<HartRequest> request;
    const std::optional<Cut> cut = CutReference(text, references());
    if (const auto it = cut ? m_shapes.find(cut->shape) : m_shapes.end(); it != m_shapes.end()) {
        request = it->second.request;
        if (request && it->second.cutIsReference)
            request->reference = cut->reference;
    } else {
        request = ParseRequest(cache, key);
        // Kept when the reference taken apart is the cut value or holds none of it.
        if (cut && (!request || request->reference == cut->reference ||
                    request->reference.find(cut->reference) == std::wstring::npos)) {
            Shape shape{request, request && request->reference == cut->reference};
            if (shape.cutIsReference)
                shape.request->reference.clear();
            m_shapes.emplace(cut->shape, std::move(shape));
        }
    }
    return m_texts.emplace(std::move(key), std::move(request)).first->second;
}

// A reference, a GUID, can stand for another of them only where it is a whole quoted value (never
// part of a name, so validity cannot differ) and, with no entity or character reference in the
// text, the reference taken apart is that value or unrelated to it.
std::optional<CRequestMemo::Cut>
CRequestMemo::CutReference(std::wstring_view text, const std::vector<std::wstring_view>& references) {
    if (text.find(L'&') != std::wstring_view::npos)
        return std::nullopt;
    for (const std::wstring_view reference : references) {
        std::size_t at = std::wstring_view::npos;
        int quoted = 0;
        for (std::size_t i = text.find(reference); i != std::wstring_view::npos;
             i = text.find(reference, i + 1)) {
            const std::size_t end = i + reference.size();
            if (i > 0 && end < text.size() && (text[i - 1] == L'\'' || text[i - 1] == L'"') &&
                text[end] == text[i - 1]) {
                at = i;
                ++quoted;
            }
        }
        if (quoted != 1)
            continue;
        std::wstring shape;
        shape.reserve(text.size() - reference.size() + 8);
        shape.append(text.substr(0, at)).append(text.substr(at + reference.size()));
        // Where the cut was: a shape of one text never equals that of another cut elsewhere.
        shape.append(L"@").append(std::to_wstring(at));
        return Cut{std::move(shape), std::wstring(reference)};
    }
    return std::nullopt;
}

} // namespace channel
