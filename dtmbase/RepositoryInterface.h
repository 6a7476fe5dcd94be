// IRepository: the named VARIANT items that travel with the data set.
#pragma once

#include "platform/com/Variant.h"

#include <string>

class CStreamWrapper;

// Used on the thread that owns the data set.
class IRepository {
public:
    virtual ~IRepository() = default;
    // Stores a copy under the name, replacing an item of that name; marks the repository modified.
    virtual void SetItem(const std::wstring& name, const VARIANT& value) = 0;
    // A copy of the stored value; std::runtime_error when the name is not stored.
    virtual CComVariant GetItem(const std::wstring& name) = 0;
    // The items in name order; leaves the modified flag alone.
    virtual void Write(CStreamWrapper& stream) = 0;
    // Adds the stream's items to those held; the repository then counts as unmodified.
    virtual void Read(CStreamWrapper& stream) = 0;
    virtual bool IsDirty() = 0;
    virtual void ClearDirty() = 0;
};
