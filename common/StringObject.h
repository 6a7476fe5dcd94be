// A persistable text with a modified flag (the DTM's tag is one).
#pragma once

#include "common/Persistence.h"

#include <string>

// Lives on the thread that owns the data set.
class CStringObject : public IPersistence {
public:
    // Reads the text of the first "StringObject" element when the text is such a document, else
    // takes the text itself; the object then counts as unmodified.
    void ReadFromXML(const std::wstring& text) override;
    // The text as it is stored.
    std::wstring WriteToXML() override { return m_value; }
    bool IsDirty() override { return m_modified; }
    void ClearDirty() override { m_modified = false; }

    const std::wstring& GetValue() const { return m_value; }
    // Marks the object modified only when the text differs.
    void SetValue(const std::wstring& value);

private:
    std::wstring m_value;
    bool m_modified = true;
};
