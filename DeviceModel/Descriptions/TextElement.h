// CTextElement: an element built in memory and written as the DOM's xml writes it, for documents
// too small and too frequent to be worth a DOM.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Offers the operations of descxml::CDomElement with the same results: a set attribute keeps its
// place, a new one goes after the others. Names are literals, which outlive the element. Lives on
// one thread.
class CTextElement {
public:
    explicit CTextElement(const wchar_t* name) : m_name(name) {}

    // The value ends at its first null character, as a BSTR handed to the DOM does.
    void Set(const wchar_t* name, std::wstring_view value);
    // The first child of that name, appended when there is none. The reference holds until the
    // next child is appended here.
    CTextElement& Child(const wchar_t* name);
    CTextElement& Append(const wchar_t* name);

    // The text of a document holding only this element: double-quoted attributes, "/>" without
    // children, the line break after the element.
    std::wstring DocumentXml() const;

private:
    // What the text takes without references, to allocate it once in the usual case.
    size_t UnescapedLength() const;
    void AppendXml(std::wstring& out) const;

    const wchar_t* m_name;
    std::vector<std::pair<const wchar_t*, std::wstring>> m_attributes;
    std::vector<CTextElement> m_children;
};
