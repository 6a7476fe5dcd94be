// The texts of an enumeration's choices or of a bit enumeration's bits: the entries in document
// order and the texts by tag, where a tag given twice keeps the later texts.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <map>
#include <string>
#include <vector>

struct TaggedText {
    std::wstring text;
    std::wstring toolTip;
    ULONG tag;
};

class CTaggedTexts {
public:
    // Empties, then reads the text, "tooltip" and tag attributes of each entry element. A tag that
    // is no unsigned 32-bit decimal number ends the reading with the conversion's error and keeps
    // the entries before it.
    void Read(const std::vector<CComPtr<IXMLDOMNode>>& entries, const wchar_t* textXPath,
              const wchar_t* tagXPath);

    const std::vector<TaggedText>& Entries() const { return m_entries; }
    const std::map<ULONG, std::wstring>& Texts() const { return m_texts; }
    const std::map<ULONG, std::wstring>& ToolTips() const { return m_toolTips; }
    // Empty for a tag without an entry.
    std::wstring TextOf(ULONG tag) const { return Find(m_texts, tag); }
    std::wstring ToolTipOf(ULONG tag) const { return Find(m_toolTips, tag); }

private:
    static std::wstring Find(const std::map<ULONG, std::wstring>& texts, ULONG tag);

    std::vector<TaggedText> m_entries;
    std::map<ULONG, std::wstring> m_texts, m_toolTips;
};
