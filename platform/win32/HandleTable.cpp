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
    std::unique_lock<std::shared_mutex> g(m_lock);
    m_handles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<CObject> CHandleTable::Find(HANDLE h) const {
    std::shared_lock<std::shared_mutex> g(m_lock);
    auto it = m_handles.find(reinterpret_cast<ULONG_PTR>(h));
    return it == m_handles.end() ? nullptr : it->second;
}

std::shared_ptr<CObject> CHandleTable::Remove(HANDLE h, const std::function<bool(const CObject&)>& keep) {
    std::shared_ptr<CObject> object;
    std::unique_lock<std::shared_mutex> g(m_lock);
    auto it = m_handles.find(reinterpret_cast<ULONG_PTR>(h));
    if (it == m_handles.end() || (keep && !keep(*it->second)))
        return nullptr;
    object = std::move(it->second);
    m_handles.erase(it);
    g.unlock();
    return object;
}

void CHandleTable::ForEach(const std::function<void(const CObject&)>& f) const {
    std::shared_lock<std::shared_mutex> g(m_lock);
    for (const auto& [value, object] : m_handles)
        f(*object);
}

std::shared_ptr<CObject> CHandleTable::AddNamed(const std::wstring& name,
                                                const std::function<std::shared_ptr<CObject>()>& make,
                                                const std::function<bool(const CObject&)>& accept,
                                                HANDLE* handle, bool* existed) {
    std::unique_lock<std::shared_mutex> g(m_lock);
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
    ULONG_PTR value = NewHandleValue();
    m_handles.emplace(value, object);
    *handle = reinterpret_cast<HANDLE>(value);
    return object;
}

std::shared_ptr<CObject> CHandleTable::FindNamed(const std::wstring& name) const {
    std::shared_lock<std::shared_mutex> g(m_lock);
    auto it = m_named.find(name);
    return it == m_named.end() ? nullptr : it->second.lock();
}

} // namespace win32::kernel
