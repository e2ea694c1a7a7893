// The time a preview player plays by when no sound device leads, and the way its threads wait for
// a moment on it. Players use the steady clock; tests install a clock moved by hand, so playback
// is checked frame by frame without sleeping on the wall clock.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace ve {

class PlayerClock {
public:
    virtual ~PlayerClock() = default;

    // µs on a steady scale; only differences mean something. Any thread.
    virtual int64_t now() const = 0;

    // Called by a player thread holding `lock` (on the mutex that guards what it waits for): waits
    // until `wake` is notified or `us` µs of this clock have passed. May return early; the caller
    // checks its conditions again.
    virtual void waitFor(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, int64_t us) = 0;

    // A clock that moves by itself in steps (not continuously) wakes the waits of each listener when
    // it moves: `moved` is called on the moving thread with no lock of the clock held. The steady
    // clock moves continuously and ignores listeners.
    virtual void addListener(const void* owner, std::function<void()> moved);
    virtual void removeListener(const void* owner);
};

// The time of the sound heard, in µs from the start of what was written: writtenUs of sound were
// handed to the device, latencyUs of them were not heard yet when it was asked at stampUs. The
// sound goes on between two writes: the time moves with the clock from stampUs, never past what
// was written (a device that stalls holds it there). Until the device has played anything of it
// the time stands at 0: a device still filling its prebuffer plays nothing however long it waits,
// and a clock moving on meanwhile would run ahead of the first sound.
inline int64_t heardSoundTime(int64_t writtenUs, int64_t latencyUs, int64_t stampUs, int64_t nowUs) {
    if (writtenUs <= latencyUs)
        return 0;
    const int64_t since = std::clamp<int64_t>(nowUs - stampUs, 0, std::max<int64_t>(0, latencyUs));
    return std::max<int64_t>(0, writtenUs - latencyUs + since);
}

// std::chrono::steady_clock.
std::shared_ptr<PlayerClock> steadyPlayerClock();

// How players get their clock; tests install one moved by hand. Null restores the steady clock.
using PlayerClockFactory = std::function<std::shared_ptr<PlayerClock>()>;
void setPlayerClockFactory(PlayerClockFactory factory);
std::shared_ptr<PlayerClock> makePlayerClock();

} // namespace ve
