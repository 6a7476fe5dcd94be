// Internal to platform/win32: the table of handles and the names of named objects.
//
// The handles are spread over shards by value (see CShardedMap); m_namedLock guards the names. No
// lock of the table is held while another lock is taken, and
// objects are released after them (a file closes its descriptor in its destructor).
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/ShardedMap.h"
#include "platform/win32/WaitCore.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace win32::kernel {

class CHandleTable {
public:
    HANDLE Add(std::shared_ptr<CObject> object);
    std::shared_ptr<CObject> Find(HANDLE h) const;
    template <class T> std::shared_ptr<T> Find(HANDLE h) const {
        return std::dynamic_pointer_cast<T>(Find(h));
    }
    // The object the handle named, or null when there was none (or keep() refused it).
    std::shared_ptr<CObject> Remove(HANDLE h, const std::function<bool(const CObject&)>& keep = {});
    // Calls f for each object with the lock held (f takes no lock of this table).
    void ForEach(const std::function<void(const CObject&)>& f) const;

    // A live object of this name, the result of make() otherwise (remembered under the name). The
    // new handle goes to *handle; existed tells which happened. Null (no handle) when accept()
    // refuses the existing object.
    std::shared_ptr<CObject> AddNamed(const std::wstring& name,
                                      const std::function<std::shared_ptr<CObject>()>& make,
                                      const std::function<bool(const CObject&)>& accept, HANDLE* handle,
                                      bool* existed);
    std::shared_ptr<CObject> FindNamed(const std::wstring& name) const;

private:
    CShardedMap<ULONG_PTR, std::shared_ptr<CObject>> m_handles;
    mutable std::mutex m_namedLock; // guards m_named; taken before a shard's lock
    std::unordered_map<std::wstring, std::weak_ptr<CObject>> m_named;
};

CHandleTable& Handles();

// Handles and window handles come from one sequence; neither is ever reused.
ULONG_PTR NewHandleValue();

} // namespace win32::kernel
