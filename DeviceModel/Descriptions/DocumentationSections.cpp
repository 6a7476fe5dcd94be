#include "DeviceModel/Descriptions/DocumentationSections.h"

CDMDocumentation::CDMDocumentation(const std::wstring& name, const std::wstring& defaultSectionName)
    : m_name(name) {
    m_sections[0] = std::make_unique<CDocumentSection>(0, defaultSectionName);
    m_order.push_back(0);
}

CDocumentSection* CDMDocumentation::FindSection(LONG id) const {
    auto it = m_sections.find(id);
    return it != m_sections.end() ? it->second.get() : nullptr;
}
