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
    std::wstring out;
    out.reserve(value.size());
    for (wchar_t c : value) {
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        case L'\'':
            out += L"&apos;";
            break;
        case L'\t':
            out += L"&#x9;";
            break;
        case L'\n':
            out += L"&#xA;";
            break;
        case L'\r':
            out += L"&#xD;";
            break;
        default:
            // XML cannot hold the other control characters at all, not even as references.
            out += IsXmlCharacter(c) ? c : L'\uFFFD';
        }
    }
    return out;
}
