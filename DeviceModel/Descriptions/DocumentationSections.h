// The declared documentation of a DTM function: a name and ordered sections of parameter ids.
#pragma once

#include "platform/base/Types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDocumentSection {
public:
    CDocumentSection(LONG id, const std::wstring& name) : m_id(id), m_name(name) {}
    virtual ~CDocumentSection() = default;

    LONG m_id;
    std::wstring m_name;
    // In the order of adding; an id may appear more than once.
    std::vector<LONG> m_parameters;
};

// Starts with section 0, named by the default section name.
class CDMDocumentation {
public:
    CDMDocumentation(const std::wstring& name, const std::wstring& defaultSectionName);
    virtual ~CDMDocumentation() = default;

    // Null when there is no such section.
    CDocumentSection* FindSection(LONG id) const;

    std::map<LONG, std::unique_ptr<CDocumentSection>> m_sections;
    std::vector<LONG> m_order;
    // The document's title when not empty.
    std::wstring m_name;
};
