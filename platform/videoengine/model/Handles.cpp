#include "videoengine/model/Handles.h"

#include <atomic>
#include <unordered_map>

namespace ve {
namespace {

struct Entry {
    std::shared_ptr<Object> object;
    std::shared_ptr<OwnerLock> lock;
};

// Lock order: an owner lock may be held while taking the registry mutex, never the reverse.
std::mutex g_registryMutex;
std::unordered_map<uint64_t, Entry> g_entries;
// Ids step by 16 from a high start so that small integers and typical pointers never match one.
std::atomic<uint64_t> g_nextId{0x7e0000000000};

bool lookup(uint64_t id, Entry& out) {
    std::lock_guard<std::mutex> guard(g_registryMutex);
    auto it = g_entries.find(id);
    if (it == g_entries.end())
        return false;
    out = it->second;
    return true;
}

} // namespace

uint64_t newId() {
    return g_nextId.fetch_add(16);
}

uint64_t registerObject(const std::shared_ptr<Object>& object, std::shared_ptr<OwnerLock> lock) {
    const uint64_t id = newId();
    object->m_id = id;
    std::lock_guard<std::mutex> guard(g_registryMutex);
    g_entries[id] = Entry{object, std::move(lock)};
    return id;
}

void unregisterObject(uint64_t id) {
    std::shared_ptr<Object> keep; // released outside the registry mutex
    std::lock_guard<std::mutex> guard(g_registryMutex);
    auto it = g_entries.find(id);
    if (it == g_entries.end())
        return;
    keep = std::move(it->second.object);
    g_entries.erase(it);
}

void changeOwnerLock(uint64_t id, std::shared_ptr<OwnerLock> lock) {
    std::lock_guard<std::mutex> guard(g_registryMutex);
    auto it = g_entries.find(id);
    if (it != g_entries.end())
        it->second.lock = std::move(lock);
}

int registeredCount() {
    std::lock_guard<std::mutex> guard(g_registryMutex);
    return static_cast<int>(g_entries.size());
}

std::shared_ptr<Object> findUnlocked(const VEHandle_* handle, Kind kind) {
    Entry entry;
    if (!lookup(fromHandle(handle), entry) || entry.object->kind() != kind)
        return nullptr;
    return entry.object;
}

Locked::Locked(const VEHandle_* handle, Kind kind) {
    acquire(handle, kind, kind);
}
Locked::Locked(const VEHandle_* handle, Kind kindA, Kind kindB) {
    acquire(handle, kindA, kindB);
}

void Locked::acquire(const VEHandle_* handle, Kind kindA, Kind kindB) {
    const uint64_t id = fromHandle(handle);
    if (id == 0)
        return;
    // The owner may change while we wait for its lock (a scene being added to a virtual video):
    // after locking, check that the lock we hold is still the object's owner lock, else retry.
    for (;;) {
        Entry entry;
        if (!lookup(id, entry))
            return;
        if (entry.object->kind() != kindA && entry.object->kind() != kindB)
            return;
        std::unique_lock<std::mutex> guard(entry.lock->mutex);
        Entry now;
        if (!lookup(id, now))
            return;
        if (now.lock != entry.lock)
            continue;
        if (!entry.object->alive())
            return;
        m_object = std::move(entry.object);
        m_lock = std::move(entry.lock);
        m_guard = std::move(guard);
        return;
    }
}

} // namespace ve
