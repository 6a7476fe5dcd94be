#include "common/XmlEscape.h"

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

namespace {

// Runs of characters that need nothing are appended whole.
void AppendAttribute(std::wstring& text, std::wstring_view value, bool asStored) {
    size_t start = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const auto code = static_cast<unsigned long>(value[i]);
        // Letters and most other characters need nothing.
        if (code > L'>' && code < 0xD800)
            continue;
        const wchar_t* replacement = nullptr;
        switch (code) {
        case L'&':
            replacement = L"&amp;";
            break;
        case L'<':
            replacement = L"&lt;";
            break;
        case L'>':
            replacement = L"&gt;";
            break;
        case L'"':
            replacement = L"&quot;";
            break;
        case L'\t':
            replacement = L"&#9;";
            break;
        case L'\n':
            replacement = L"&#10;";
            break;
        case L'\r':
            replacement = L"&#13;";
            break;
        default:
            if (asStored && (code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)))
                replacement = L"\xFFFD";
            break;
        }
        if (!replacement)
            continue;
        text.append(value.data() + start, i - start);
        text += replacement;
        start = i + 1;
    }
    text.append(value.data() + start, value.size() - start);
}

} // namespace

void AppendAttributeAsWritten(std::wstring& text, std::wstring_view value) {
    AppendAttribute(text, value, false);
}

void AppendAttributeAsStored(std::wstring& text, std::wstring_view value) {
    AppendAttribute(text, value, true);
}
