// The preview player of one virtual video: a video thread that renders frames ahead of the clock
// and hands them to the frame sink, and an audio thread that mixes the sound into the sound device.
// The audio clock leads when there is a device; without one the player runs on the wall clock.
//
// Threads: the calls below come from any thread and never wait for rendering. The sink's
// presentFrame and the play-finished callback are called on the player's video thread, without
// any engine lock held.
#pragma once

#include "videoengine/VideoEngine.h"
#include "videoengine/common/FrameSink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ve {

class VirtualVideo;
class Renderer;
class AudioMixer;
class AudioOutput;

class Player {
public:
    enum class State { Stopped, Playing, Paused };
    static constexpr int kFps = 30;

    explicit Player(std::shared_ptr<VirtualVideo> vv);
    ~Player(); // stops and joins the threads

    // Settings, also before start().
    void setDisplayRatio(float ratio);
    // The sink is used until it is replaced; once this returns no call into the old sink runs.
    void setSink(FrameSink* sink);
    void setFinishCallback(VEPlayFinishCallback callback, int32_t user);
    void setVolume(double volume);

    // Starts the threads and opens the sound device; true once started.
    bool start();
    bool started() const { return m_started; }

    // rdVEPreview: playing from the play-head (from 0 when stopped at the end).
    void play();
    void resume();
    void pause();
    void stop();
    void seek(int64_t time);
    void refresh();

    State state() const;
    // True on the player's own threads (a callback that destroys its virtual video runs there).
    bool onPlayerThread() const;
    // Frames handed to the sink, for tests and benchmarks.
    uint64_t framesPresented() const { return m_presented.load(); }

private:
    void videoLoop();
    void audioLoop();
    int64_t total() const;
    int64_t clockNow(std::unique_lock<std::mutex>& lock);
    void startSegment(int64_t from); // caller holds m_mutex
    // Renders the frame at t at the sink's size into m_frame; the sink, or null when none.
    FrameSink* renderFrame(int64_t t, int& w, int& h);
    void present(FrameSink* sink, int w, int h, int64_t t);
    void setPlayhead(int64_t t);

    std::shared_ptr<VirtualVideo> m_vv;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<AudioMixer> m_mixer;
    std::unique_ptr<AudioOutput> m_output;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    State m_state = State::Stopped;
    bool m_quit = false;
    bool m_started = false;
    uint64_t m_generation = 0; // changes whenever the play segment is interrupted
    int64_t m_segmentStart = 0;
    std::chrono::steady_clock::time_point m_segmentWall;
    bool m_useAudioClock = false;
    int64_t m_audioWritten = 0; // frames the audio thread queued in this segment
    int64_t m_audioLatency = 0; // µs of them not heard yet
    bool m_outputFailed = false;
    int64_t m_lastClock = 0;
    bool m_seekPending = false;
    int64_t m_seekTarget = 0;
    bool m_refreshPending = false;
    float m_ratio = 0;
    VEPlayFinishCallback m_finish = nullptr;
    int32_t m_finishUser = 0;
    double m_volume = 1.0;

    std::mutex m_sinkMutex;
    FrameSink* m_sink = nullptr;
    std::vector<uint8_t> m_frame;
    std::atomic<uint64_t> m_presented{0};

    std::thread m_videoThread;
    std::thread m_audioThread;
};

} // namespace ve

namespace ve {

// The player of a virtual video (by handle id), made on first use; null for an unknown handle.
std::shared_ptr<Player> playerOf(const VEHandle_* vv, bool create);
// Stops and forgets the player of a virtual video that is being destroyed.
void closePlayer(const VEHandle_* vv);

} // namespace ve
