/*
 * Supplies the clock that players read and wait on. One steady clock is shared by the whole
 * process, and a replaceable factory, guarded by a mutex, decides what makePlayerClock hands out;
 * without a factory, or when it returns null, the caller gets the steady clock.
 */
#include "videoengine/preview/PlayerClock.h"

#include <chrono>

namespace ve {
namespace {

class SteadyPlayerClock : public PlayerClock {
public:
    int64_t now() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void waitFor(std::condition_variable& wake, std::unique_lock<std::mutex>& lock, int64_t us) override {
        // For zero or less it returns at once with the lock still held.
        if (us > 0)
            wake.wait_for(lock, std::chrono::microseconds(us));
    }
};

std::mutex g_factoryMutex;
PlayerClockFactory g_clockFactory;

} // namespace

void PlayerClock::addListener(const void*, std::function<void()>) {}
void PlayerClock::removeListener(const void*) {}

std::shared_ptr<PlayerClock> steadyPlayerClock() {
    static const std::shared_ptr<PlayerClock> clock = std::make_shared<SteadyPlayerClock>();
    return clock;
}

void setPlayerClockFactory(PlayerClockFactory factory) {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_clockFactory = std::move(factory);
}

std::shared_ptr<PlayerClock> makePlayerClock() {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    // The factory runs with g_factoryMutex held, so it must not call setPlayerClockFactory or
    // makePlayerClock: the mutex is not recursive.
    std::shared_ptr<PlayerClock> clock = g_clockFactory ? g_clockFactory() : nullptr;
    return clock ? clock : steadyPlayerClock();
}

} // namespace ve
