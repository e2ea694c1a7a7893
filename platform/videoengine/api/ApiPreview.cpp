// The preview calls: each virtual video gets a Player on its first preview call (settings may come
// before rdVEPreviewInit). Play-finished callbacks and frames arrive on the player's thread.
#include "videoengine/api/ApiSupport.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/preview/Player.h"

#include <map>
#include <mutex>
#include <thread>

namespace ve {
namespace {

std::mutex g_playersMutex;
std::map<uint64_t, std::shared_ptr<Player>> g_players;

} // namespace

std::shared_ptr<Player> playerOf(const VEHandle_* vv, bool create) {
    std::shared_ptr<Object> object = findUnlocked(vv, Kind::VirtualVideo);
    if (!object)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_playersMutex);
    auto it = g_players.find(object->id());
    if (it != g_players.end())
        return it->second;
    if (!create)
        return nullptr;
    auto player = std::make_shared<Player>(std::static_pointer_cast<VirtualVideo>(object));
    g_players.emplace(object->id(), player);
    return player;
}

void closePlayer(const VEHandle_* vv) {
    std::shared_ptr<Player> player;
    {
        std::lock_guard<std::mutex> lock(g_playersMutex);
        auto it = g_players.find(fromHandle(vv));
        if (it == g_players.end())
            return;
        player = std::move(it->second);
        g_players.erase(it);
    }
    // Nothing reaches the sink once the virtual video is gone, though the player's threads may run
    // on a moment (joined by another thread, or kept by a call still holding it): its owner may
    // delete the sink right after. Waits for a call into the sink in flight, so this must not be
    // called from inside one.
    player->setSink(nullptr);
    // Joined here, outside every lock; a call still holding the player keeps it alive until done.
    // From the player's own thread (its play-finished callback) a thread of its own joins it.
    if (player->onPlayerThread())
        std::thread([doomed = std::move(player)]() mutable { doomed.reset(); }).detach();
    else
        player.reset();
}

} // namespace ve

using namespace ve;

namespace {

// Runs an action on the player of vv (made when needed).
template <class F> int32_t withPlayer(const char* call, HVIRTUALVIDEO vv, F action) {
    std::shared_ptr<Player> player = playerOf(vv, true);
    if (!player)
        return invalidHandle(call);
    return action(*player);
}

} // namespace

int32_t rdVESetDisplayRatio(HVIRTUALVIDEO vv, float ratio) {
    VE_GUARD_BEGIN
    if (!isFiniteValue(ratio) || ratio <= 0 || ratio > 100)
        return findUnlocked(vv, Kind::VirtualVideo) ? refuse(__func__, "ratio must be above 0")
                                                    : invalidHandle(__func__);
    return withPlayer(__func__, vv, [&](Player& p) {
        p.setDisplayRatio(ratio);
        p.refresh();
        return VE_RESULT_OK;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetPreviewWindowsHwnd(HVIRTUALVIDEO vv, FrameSink* sink) {
    VE_GUARD_BEGIN
    return withPlayer(__func__, vv, [&](Player& p) {
        p.setSink(sink);
        return VE_RESULT_OK;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEPreviewInit(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    return withPlayer(__func__, vv, [&](Player& p) { return p.start() ? VE_RESULT_OK : VE_RESULT_FAILED; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetPreviewPlayFinishCallback(HVIRTUALVIDEO vv, VEPlayFinishCallback callback, int32_t user) {
    VE_GUARD_BEGIN
    return withPlayer(__func__, vv, [&](Player& p) {
        p.setFinishCallback(callback, user);
        return VE_RESULT_OK;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEPreview(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    return withPlayer(__func__, vv, [&](Player& p) {
        if (!p.start())
            return VE_RESULT_FAILED;
        p.play();
        return VE_RESULT_OK;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEPreviewConintue(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    return withPlayer(__func__, vv, [&](Player& p) {
        if (!p.start())
            return VE_RESULT_FAILED;
        p.resume();
        return VE_RESULT_OK;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEPreviewPause(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    return withPlayer(__func__, vv, [&](Player& p) {
        p.pause();
        return VE_RESULT_OK;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEPreviewStop(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    return withPlayer(__func__, vv, [&](Player& p) {
        p.stop();
        return VE_RESULT_OK;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEPreviewSeek(HVIRTUALVIDEO vv, int64_t time) {
    VE_GUARD_BEGIN
    return withPlayer(__func__, vv, [&](Player& p) {
        if (!p.start())
            return VE_RESULT_FAILED;
        p.seek(time);
        return VE_RESULT_OK;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEPreviewSeekNearest(HVIRTUALVIDEO vv, int64_t time) {
    VE_GUARD_BEGIN
    return withPlayer(__func__, vv, [&](Player& p) {
        if (!p.start())
            return VE_RESULT_FAILED;
        p.seek(time, true);
        return VE_RESULT_OK;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEPreviewRefresh(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    return withPlayer(__func__, vv, [&](Player& p) {
        p.refresh();
        return VE_RESULT_OK;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetVolume(HVIRTUALVIDEO vv, double volume) {
    VE_GUARD_BEGIN
    if (!isFiniteValue(volume) || volume < 0 || volume > 1)
        return findUnlocked(vv, Kind::VirtualVideo) ? refuse(__func__, "volume must be in 0..1")
                                                    : invalidHandle(__func__);
    return withPlayer(__func__, vv, [&](Player& p) {
        p.setVolume(volume);
        return VE_RESULT_OK;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetPreviewFPS(HVIRTUALVIDEO vv, double fps) {
    VE_GUARD_BEGIN
    if (!isFiniteValue(fps) || fps < 1 || fps > 120)
        return findUnlocked(vv, Kind::VirtualVideo) ? refuse(__func__, "the frame rate must be 1 … 120")
                                                    : invalidHandle(__func__);
    return withPlayer(__func__, vv,
                      [&](Player& p) { return p.setFrameRate(fps) ? VE_RESULT_OK : VE_RESULT_FAILED; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetPreviewFullScreen(HVIRTUALVIDEO vv, int32_t fullScreen) {
    VE_GUARD_BEGIN
    // The player widget goes full screen by itself; the engine only checks the call.
    if (!findUnlocked(vv, Kind::VirtualVideo))
        return invalidHandle(__func__);
    if (fullScreen != 0 && fullScreen != 1)
        return refuse(__func__, "flag must be 0 or 1");
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int64_t rdVEGetCurrentPlaybackTime(HVIRTUALVIDEO vv) {
    // Polled by timers of the GUI: an atomic read that never waits for the model lock or the player.
    const std::shared_ptr<Object> object = findUnlocked(vv, Kind::VirtualVideo);
    if (!object)
        return 0;
    return static_cast<const VirtualVideo&>(*object).playhead.load();
}
