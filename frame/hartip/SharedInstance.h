// One instance of T for the whole process while someone holds it: made by the first holder, gone
// with the last.
#pragma once

#include <memory>
#include <mutex>

namespace hartip {

template <class T> std::shared_ptr<T> AcquireShared() {
    static std::mutex mutex;
    static std::weak_ptr<T> shared;
    std::lock_guard lock(mutex);
    std::shared_ptr<T> instance = shared.lock();
    if (!instance) {
        instance = std::make_shared<T>();
        shared = instance;
    }
    return instance;
}

} // namespace hartip
