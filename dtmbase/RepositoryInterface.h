// Named values that travel with the data set; the channels keep their per-channel items here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"

class CStreamWrapper;

// The persistence manager's item store. Not locked itself: callers hold the data-set lock.
class IRepository {
public:
    virtual ~IRepository() = default;
    // Stores a copy of the value, replacing an item of the same name; marks the store dirty.
    virtual void SetItem(const CComBSTR& name, const VARIANT& value) = 0;
    // A copy of the stored value; a name not stored throws std::runtime_error
    // ("CRepository: Item not found").
    virtual CComVariant GetItem(const CComBSTR& name) const = 0;
    // The item count, then each name and value in name order; the dirty flag stays.
    virtual void Write(CStreamWrapper& stream) = 0;
    // Replaces every item with those read and leaves the store clean; a failed read keeps the items.
    virtual void Read(CStreamWrapper& stream) = 0;
    virtual bool IsDirty() const = 0;
    virtual void ClearDirty() = 0;
};
