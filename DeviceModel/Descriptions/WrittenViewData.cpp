#include "DeviceModel/Descriptions/WrittenViewData.h"

#include <array>

namespace writtenxml {

namespace {

constexpr std::wstring_view kLineBreak = L"\r\n";
// What a description writes for a parameter it cannot describe; the document drops the space.
constexpr std::wstring_view kEmptyControlData = L"<ControlData />";

bool IsNameStart(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
}

bool IsNameCharacter(wchar_t c) {
    return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.';
}

// Scans one written piece from a position; every function leaves the position after what it read.
class CScanner {
public:
    explicit CScanner(std::wstring_view text) : m_text(text) {}

    bool AtEnd() const { return m_at == m_text.size(); }
    bool Take(std::wstring_view expected) {
        if (m_text.substr(m_at, expected.size()) != expected)
            return false;
        m_at += expected.size();
        return true;
    }
    // A plain name: no prefix, nothing the writer would declare a namespace for.
    std::wstring_view Name() {
        const size_t from = m_at;
        while (m_at < m_text.size() && IsNameCharacter(m_text[m_at]))
            ++m_at;
        const std::wstring_view name = m_text.substr(from, m_at - from);
        if (name.empty() || !IsNameStart(name.front()) || name.substr(0, 5) == L"xmlns")
            return {};
        return name;
    }
    // A value up to its closing quote, holding only the references the writer makes.
    bool AttributeValue() {
        static constexpr std::array<std::wstring_view, 7> kReferences = {
            L"&amp;", L"&lt;", L"&gt;", L"&quot;", L"&#9;", L"&#10;", L"&#13;"};
        while (m_at < m_text.size()) {
            const wchar_t c = m_text[m_at];
            if (c == L'"')
                return true;
            if (c == L'&') {
                bool known = false;
                for (const std::wstring_view reference : kReferences)
                    known = known || Take(reference);
                if (!known)
                    return false;
                continue;
            }
            if (c == L'<' || c == L'>' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'{' || c == 0)
                return false;
            ++m_at;
        }
        return false;
    }

private:
    std::wstring_view m_text;
    size_t m_at = 0;
};

// One element and its child elements, as the document writes them.
bool Element(CScanner& scanner, int depth) {
    if (depth > 32 || !scanner.Take(L"<"))
        return false;
    const std::wstring_view name = scanner.Name();
    if (name.empty() || name == L"ViewData")
        return false;
    while (scanner.Take(L" ")) {
        if (scanner.Name().empty() || !scanner.Take(L"=\"") || !scanner.AttributeValue() ||
            !scanner.Take(L"\""))
            return false;
    }
    if (scanner.Take(L"/>"))
        return true;
    if (!scanner.Take(L">"))
        return false;
    // The document writes an element without children as an empty-element tag.
    bool child = false;
    while (!scanner.Take(L"</")) {
        if (!Element(scanner, depth + 1))
            return false;
        child = true;
    }
    return child && scanner.Take(name) && scanner.Take(L">");
}

} // namespace

bool IsWrittenElement(std::wstring_view text) {
    if (text.size() >= kLineBreak.size() && text.substr(text.size() - kLineBreak.size()) == kLineBreak)
        text.remove_suffix(kLineBreak.size());
    CScanner scanner(text);
    return Element(scanner, 0) && scanner.AtEnd();
}

std::optional<std::wstring> ViewData(const std::vector<std::wstring>& parts, bool preEdit) {
    std::wstring children;
    for (const std::wstring& part : parts) {
        if (part.empty())
            continue;
        if (part == kEmptyControlData) {
            children += L"<ControlData/>";
            continue;
        }
        if (!IsWrittenElement(part))
            return std::nullopt;
        std::wstring_view element = part;
        if (element.size() >= kLineBreak.size() &&
            element.substr(element.size() - kLineBreak.size()) == kLineBreak)
            element.remove_suffix(kLineBreak.size());
        children += element;
    }
    std::wstring text = preEdit ? L"<ViewData preEditActionFlag=\"1\"" : L"<ViewData preEditActionFlag=\"0\"";
    text += children.empty() ? L"/>" : L">" + children + L"</ViewData>";
    text += kLineBreak;
    return text;
}

} // namespace writtenxml
