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
    m_handles.Add(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<CObject> CHandleTable::Find(HANDLE h) const {
    return m_handles.Find(reinterpret_cast<ULONG_PTR>(h));
}

std::shared_ptr<CObject> CHandleTable::Remove(HANDLE h, const std::function<bool(const CObject&)>& keep) {
    if (!keep)
        return m_handles.Remove(reinterpret_cast<ULONG_PTR>(h));
    return m_handles.Remove(reinterpret_cast<ULONG_PTR>(h),
                            [&](const std::shared_ptr<CObject>& o) { return keep(*o); });
}

void CHandleTable::ForEach(const std::function<void(const CObject&)>& f) const {
    m_handles.ForEach([&](const std::shared_ptr<CObject>& o) { f(*o); });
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
