#include "parameterdescriptions/taggedtexts.h"

#include "common/Conversions.h"
#include "userinterface/globalutilities.h"

void CTaggedTexts::Read(const std::vector<CComPtr<IXMLDOMNode>>& entries, const wchar_t* textXPath,
                        const wchar_t* tagXPath) {
    m_entries.clear();
    m_texts.clear();
    m_toolTips.clear();
    for (const CComPtr<IXMLDOMNode>& entry : entries) {
        std::wstring text = CGlobalUtilities::GetNodeValue(entry, textXPath, L"");
        std::wstring toolTip = CGlobalUtilities::GetNodeValue(entry, L"./@tooltip", L"");
        const ULONG tag = CConversions::to_ulong(CGlobalUtilities::GetNodeValue(entry, tagXPath, L""), 10);
        m_texts[tag] = text;
        m_toolTips[tag] = toolTip;
        m_entries.push_back({std::move(text), std::move(toolTip), tag});
    }
}

std::wstring CTaggedTexts::Find(const std::map<ULONG, std::wstring>& texts, ULONG tag) {
    const auto found = texts.find(tag);
    return found != texts.end() ? found->second : std::wstring();
}
