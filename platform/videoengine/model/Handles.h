// The handle registry: every object the engine hands out is known here by an id that is never
// reused, so a destroyed, forged or wrong-kind handle resolves to nothing instead of a dangling
// pointer. Each object is guarded by the lock of its owner: the lock of its virtual video once it
// belongs to one, else a lock of its own (a scene not yet added, a snapshot reader).
#pragma once

#include "videoengine/VideoEngine.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace ve {

enum class Kind : uint8_t {
    VirtualVideo = 1,
    Scene,
    Media,
    AudioMedia,
    Caption,
    Effect, // filter or overlay
    Snapshot,
    Reverse,
};

// The lock a group of objects shares; kept alive by every object that uses it.
struct OwnerLock {
    std::mutex mutex;
};

class Object {
public:
    explicit Object(Kind kind) : m_kind(kind) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Kind kind() const { return m_kind; }
    uint64_t id() const { return m_id; }
    // False once the object was removed; read and written under its owner lock.
    bool alive() const { return m_alive; }
    void markDead() { m_alive = false; }

private:
    friend uint64_t registerObject(const std::shared_ptr<Object>&, std::shared_ptr<OwnerLock>);
    Kind m_kind;
    uint64_t m_id = 0;
    bool m_alive = true;
};

// A fresh id that no handle has had or will have (for areas and zooms kept inside a media).
uint64_t newId();
uint64_t registerObject(const std::shared_ptr<Object>& object, std::shared_ptr<OwnerLock> lock);
void unregisterObject(uint64_t id);
// Moves an object under another lock; the caller holds both the old and the new lock.
void changeOwnerLock(uint64_t id, std::shared_ptr<OwnerLock> lock);
int registeredCount();
// The object of a handle without taking its owner lock: only for members that are atomic.
std::shared_ptr<Object> findUnlocked(const VEHandle_* handle, Kind kind);

inline VEHandle_* toHandle(uint64_t id) {
    return reinterpret_cast<VEHandle_*>(static_cast<uintptr_t>(id));
}
inline uint64_t fromHandle(const VEHandle_* handle) {
    return reinterpret_cast<uintptr_t>(handle);
}

// Resolves a handle and holds its owner lock for the guard's lifetime. Empty when the handle is
// unknown, of another kind or dead.
class Locked {
public:
    Locked(const VEHandle_* handle, Kind kind);
    Locked(const VEHandle_* handle, Kind kindA, Kind kindB);
    explicit operator bool() const { return m_object != nullptr; }
    Object* get() const { return m_object.get(); }
    template <class T> T& as() const { return static_cast<T&>(*m_object); }
    const std::shared_ptr<OwnerLock>& lock() const { return m_lock; }
    std::shared_ptr<Object> shared() const { return m_object; }

private:
    void acquire(const VEHandle_* handle, Kind kindA, Kind kindB);
    std::shared_ptr<Object> m_object;
    std::shared_ptr<OwnerLock> m_lock;
    std::unique_lock<std::mutex> m_guard;
};

} // namespace ve
