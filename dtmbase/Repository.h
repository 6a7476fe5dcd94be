// CRepository: the named items of the data set, kept in UTF-16 name order.
#pragma once

#include "dtmbase/RepositoryInterface.h"

#include "platform/com/Bstr.h"

#include <map>

// Used on the thread that owns the data set. Starts modified.
class CRepository : public IRepository {
public:
    void SetItem(const CComBSTR& name, const VARIANT& value) override;
    CComVariant GetItem(const CComBSTR& name) const override;
    void Write(CStreamWrapper& stream) override;
    void Read(CStreamWrapper& stream) override;
    bool IsDirty() const override { return m_dirty; }
    void ClearDirty() override { m_dirty = false; }

private:
    // Code unit by code unit as unsigned 16-bit numbers, a prefix first, a null name before all:
    // the order the stream has always had, which differs from wchar_t order for characters beyond
    // the 16-bit range.
    struct Utf16Less {
        bool operator()(const CComBSTR& left, const CComBSTR& right) const;
    };

    using Items = std::map<CComBSTR, CComVariant, Utf16Less>;

    Items m_items;
    bool m_dirty = true;
};
