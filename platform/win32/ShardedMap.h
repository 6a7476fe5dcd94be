// Internal to platform/win32: a map spread over shards by key, for tables that every thread reads
// (handles, threads), so that threads using different entries do not meet on one lock. Each
// shard's lock guards that shard's entries only; none is held while a caller's function runs,
// except in ForEach.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace win32::kernel {

template <class Key, class Value> class CShardedMap {
public:
    void Add(Key key, Value value) {
        CShard& s = ShardOf(key);
        std::lock_guard<std::mutex> g(s.lock);
        s.entries.emplace(key, std::move(value));
    }

    Value Find(Key key) const {
        const CShard& s = ShardOf(key);
        std::lock_guard<std::mutex> g(s.lock);
        auto it = s.entries.find(key);
        return it == s.entries.end() ? Value{} : it->second;
    }

    // The removed value (released by the caller, after the lock); none when keep() refuses it.
    Value Remove(Key key, const std::function<bool(const Value&)>& keep = {}) {
        CShard& s = ShardOf(key);
        std::lock_guard<std::mutex> g(s.lock);
        auto it = s.entries.find(key);
        if (it == s.entries.end() || (keep && !keep(it->second)))
            return Value{};
        Value value = std::move(it->second);
        s.entries.erase(it);
        return value;
    }

    // With each shard's lock held in turn.
    void ForEach(const std::function<void(const Value&)>& f) const {
        for (const CShard& s : m_shards) {
            std::lock_guard<std::mutex> g(s.lock);
            for (const auto& [key, value] : s.entries)
                f(value);
        }
    }

private:
    // Keys come in steps of 4.
    static constexpr std::size_t kShards = 64;
    struct alignas(64) CShard {
        mutable std::mutex lock;
        std::unordered_map<Key, Value> entries;
    };
    CShard& ShardOf(Key key) { return m_shards[(static_cast<std::size_t>(key) >> 2) % kShards]; }
    const CShard& ShardOf(Key key) const { return m_shards[(static_cast<std::size_t>(key) >> 2) % kShards]; }

    CShard m_shards[kShards];
};

} // namespace win32::kernel
