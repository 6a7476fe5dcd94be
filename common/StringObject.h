// A persistable text with a modified flag (the DTM's tag is one).
#pragma once

#include "common/Lock.h"
#include "common/Persistence.h"

#include <string>

// The text's one owner: the data-set thread writes it while the command worker and the events
// thread read it (log categories, abort documents), so every access takes the object's lock and
// readers get a copy. Any thread.
class CStringObject : public IPersistence {
public:
    // Reads the text of the first "StringObject" element when the text is such a document, else
    // takes the text itself; the object then counts as unmodified.
    void ReadFromXML(const std::wstring& text) override;
    // The text as it is stored; a text that would read back as a StringObject document of its own
    // is stored inside one, so that it reads back whole.
    std::wstring WriteToXML() override;
    bool IsDirty() override;
    void ClearDirty() override;

    std::wstring GetValue() const;
    // Marks the object modified only when the text differs; true then.
    bool SetValue(const std::wstring& value);

private:
    mutable CLock m_lock;
    std::wstring m_value DTM_GUARDED_BY(m_lock);
    bool m_modified DTM_GUARDED_BY(m_lock) = true;
};
