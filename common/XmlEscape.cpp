#include "common/XmlEscape.h"

std::optional<std::wstring> QuoteXPathLiteral(const std::wstring& value) {
    if (value.find(L'\'') == std::wstring::npos)
        return L"'" + value + L"'";
    if (value.find(L'"') == std::wstring::npos)
        return L"\"" + value + L"\"";
    return std::nullopt;
}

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
        default:
            if (c < 0x20 || c == 0x7F) {
                static const wchar_t digits[] = L"0123456789ABCDEF";
                out += L"&#x";
                if (c >= 0x10)
                    out += digits[(c >> 4) & 0xF];
                out += digits[c & 0xF];
                out += L';';
            } else {
                out += c;
            }
        }
    }
    return out;
}
