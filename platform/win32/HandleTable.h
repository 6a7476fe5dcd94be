// Internal to platform/win32: the table of handles and the names of named objects.
//
// The handles are spread over shards by value, each with a lock of its own that guards its map,
// so threads using different handles do not meet on one lock. m_namedLock guards the names; it is
// taken before a shard's lock. No lock of the table is held while another lock is taken, and
// objects are released after them (a file closes its descriptor in its destructor).
#pragma once

#include "platform/base/Types.h"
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
    struct alignas(64) CShard {
        mutable std::mutex lock;
        std::unordered_map<ULONG_PTR, std::shared_ptr<CObject>> handles;
    };
    static constexpr size_t kShards = 64;
    CShard& ShardOf(ULONG_PTR value) { return m_shards[(value >> 2) % kShards]; }
    const CShard& ShardOf(ULONG_PTR value) const { return m_shards[(value >> 2) % kShards]; }

    CShard m_shards[kShards];
    mutable std::mutex m_namedLock;
    std::unordered_map<std::wstring, std::weak_ptr<CObject>> m_named;
};

CHandleTable& Handles();

// Handles and window handles come from one sequence; neither is ever reused.
ULONG_PTR NewHandleValue();

} // namespace win32::kernel
