#include "platform/win32/HandleTable.h"

#include <mutex>

namespace win32::kernel {

ULONG_PTR NewHandleValue() {
    static std::atomic<ULONG_PTR> next{0x1000};
    return next += 4;
}

CHandleTable& Handles() {
    static CHandleTable* table = new CHandleTable; // never destroyed: threads may run at exit
    return *table;
}

HANDLE CHandleTable::Add(std::shared_ptr<CObject> object) {
    ULONG_PTR value = NewHandleValue();
    CShard& shard = ShardOf(value);
    std::lock_guard<std::mutex> g(shard.lock);
    shard.handles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<CObject> CHandleTable::Find(HANDLE h) const {
    auto value = reinterpret_cast<ULONG_PTR>(h);
    const CShard& shard = ShardOf(value);
    std::lock_guard<std::mutex> g(shard.lock);
    auto it = shard.handles.find(value);
    return it == shard.handles.end() ? nullptr : it->second;
}

std::shared_ptr<CObject> CHandleTable::Remove(HANDLE h, const std::function<bool(const CObject&)>& keep) {
    auto value = reinterpret_cast<ULONG_PTR>(h);
    CShard& shard = ShardOf(value);
    std::lock_guard<std::mutex> g(shard.lock);
    auto it = shard.handles.find(value);
    if (it == shard.handles.end() || (keep && !keep(*it->second)))
        return nullptr;
    auto object = std::move(it->second);
    shard.handles.erase(it);
    return object; // released by the caller, after the lock
}

void CHandleTable::ForEach(const std::function<void(const CObject&)>& f) const {
    for (const CShard& shard : m_shards) {
        std::lock_guard<std::mutex> g(shard.lock);
        for (const auto& [value, object] : shard.handles)
            f(*object);
    }
}

std::shared_ptr<CObject> CHandleTable::AddNamed(const std::wstring& name,
                                                const std::function<std::shared_ptr<CObject>()>& make,
                                                const std::function<bool(const CObject&)>& accept,
                                                HANDLE* handle, bool* existed) {
    std::lock_guard<std::mutex> g(m_namedLock);
    auto it = m_named.find(name);
    std::shared_ptr<CObject> object = it == m_named.end() ? nullptr : it->second.lock();
    *existed = object != nullptr;
    if (object && !accept(*object)) {
        *handle = nullptr;
        return nullptr;
    }
    if (!object) {
        object = make();
        m_named[name] = object;
    }
    *handle = Add(object);
    return object;
}

std::shared_ptr<CObject> CHandleTable::FindNamed(const std::wstring& name) const {
    std::lock_guard<std::mutex> g(m_namedLock);
    auto it = m_named.find(name);
    return it == m_named.end() ? nullptr : it->second.lock();
}

} // namespace win32::kernel
