#include "DeviceModel/Descriptions/TextElement.h"

#include "common/XmlEscape.h"

#include <cwchar>

namespace {

bool SameName(const wchar_t* a, const wchar_t* b) {
    return a == b || (a[0] == b[0] && std::wcscmp(a, b) == 0);
}

} // namespace

void CTextElement::Set(const wchar_t* name, std::wstring_view value) {
    value = value.substr(0, value.find(L'\0'));
    for (auto& [present, text] : m_attributes) {
        if (SameName(present, name)) {
            text.assign(value);
            return;
        }
    }
    if (m_attributes.empty())
        m_attributes.reserve(4);
    m_attributes.emplace_back(name, value);
}

CTextElement& CTextElement::Child(const wchar_t* name) {
    for (CTextElement& child : m_children) {
        if (SameName(child.m_name, name))
            return child;
    }
    return Append(name);
}

CTextElement& CTextElement::Append(const wchar_t* name) {
    return m_children.emplace_back(name);
}

std::wstring CTextElement::DocumentXml() const {
    std::wstring out;
    out.reserve(UnescapedLength() + 2);
    AppendXml(out);
    out += L"\r\n";
    return out;
}

size_t CTextElement::UnescapedLength() const {
    const size_t name = std::wcslen(m_name);
    size_t length = 2 * name + 5;
    for (const auto& [attribute, value] : m_attributes)
        length += std::wcslen(attribute) + value.size() + 4;
    for (const CTextElement& child : m_children)
        length += child.UnescapedLength();
    return length;
}

void CTextElement::AppendXml(std::wstring& out) const {
    out += L'<';
    out += m_name;
    for (const auto& [name, value] : m_attributes) {
        out += L' ';
        out += name;
        out += L"=\"";
        AppendAttributeAsStored(out, value);
        out += L'"';
    }
    if (m_children.empty()) {
        out += L"/>";
        return;
    }
    out += L'>';
    for (const CTextElement& child : m_children)
        child.AppendXml(out);
    out += L"</";
    out += m_name;
    out += L'>';
}
