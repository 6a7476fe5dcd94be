#include "common/XmlEscape.h"

#include <algorithm>
#include <iterator>
#include <utility>

std::optional<std::wstring> QuoteXPathLiteral(const std::wstring& value) {
    if (value.find(L'\'') == std::wstring::npos)
        return L"'" + value + L"'";
    if (value.find(L'"') == std::wstring::npos)
        return L"\"" + value + L"\"";
    return std::nullopt;
}

namespace {

bool IsXmlCharacter(wchar_t c) {
    const auto u = static_cast<unsigned long>(c);
    return (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) || (u >= 0x10000 && u <= 0x10FFFF);
}

} // namespace

std::wstring EscapeXmlText(const std::wstring& value) {
    static const struct {
        wchar_t character;
        const wchar_t* reference;
    } kReferences[] = {{L'&', L"&amp;"},   {L'<', L"&lt;"},   {L'>', L"&gt;"},   {L'"', L"&quot;"},
                       {L'\'', L"&apos;"}, {L'\t', L"&#x9;"}, {L'\n', L"&#xA;"}, {L'\r', L"&#xD;"}};
    std::wstring out;
    out.reserve(value.size());
    for (wchar_t c : value) {
        const wchar_t* reference = nullptr;
        for (const auto& entry : kReferences)
            reference = entry.character == c ? entry.reference : reference;
        if (reference)
            out += reference;
        else // XML cannot hold the other control characters at all, not even as references.
            out += IsXmlCharacter(c) ? c : L'\uFFFD';
    }
    return out;
}

std::wstring EscapeAttributeAsWritten(const std::wstring& value) {
    std::wstring escaped;
    escaped.reserve(value.size());
    AppendAttributeAsWritten(escaped, value);
    return escaped;
}

void AppendAttributeAsWritten(std::wstring& text, std::wstring_view value) {
    static const std::pair<wchar_t, const wchar_t*> kReferences[] = {
        {L'&', L"&amp;"}, {L'<', L"&lt;"},   {L'>', L"&gt;"},  {L'"', L"&quot;"},
        {L'\t', L"&#9;"}, {L'\n', L"&#10;"}, {L'\r', L"&#13;"}};
    for (const wchar_t c : value) {
        const auto reference = std::find_if(std::begin(kReferences), std::end(kReferences),
                                            [c](const auto& entry) { return entry.first == c; });
        if (reference != std::end(kReferences))
            text += reference->second;
        else
            text += c;
    }
}
