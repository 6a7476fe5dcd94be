// CRepository: the named items of the data set, kept in UTF-16 name order.
#pragma once

#include "dtmbase/RepositoryInterface.h"

#include <map>
#include <string>

// Used on the thread that owns the data set. Starts modified.
class CRepository : public IRepository {
public:
    void SetItem(const std::wstring& name, const VARIANT& value) override;
    CComVariant GetItem(const std::wstring& name) override;
    void Write(CStreamWrapper& stream) override;
    void Read(CStreamWrapper& stream) override;
    bool IsDirty() override { return m_dirty; }
    void ClearDirty() override { m_dirty = false; }

private:
    // Code unit by code unit as unsigned 16-bit numbers, a prefix first: the order the stream has
    // always had, which differs from wchar_t order for characters beyond the 16-bit range.
    struct Utf16Less {
        bool operator()(const std::wstring& left, const std::wstring& right) const;
    };

    std::map<std::wstring, CComVariant, Utf16Less> m_items;
    bool m_dirty = true;
};
