// The preview player of one virtual video: a render thread that renders frames ahead of the clock
// into a small queue, a video thread that hands each to the frame sink at its time, and an audio
// thread that mixes the sound into the sound device. The audio clock leads when there is a device;
// without one the player runs on the wall clock.
//
// Playing, the render thread asks for frames in increasing order only and names the next one to
// the renderer, so each clip decodes forward and reads exactly that frame ahead. A machine that
// falls behind skips to the frame due when the next render will be done (frames are left out, the
// decoders never step back), but no further than a render of about 0.16 s reaches
// (RenderStepLimit): where the clips decode slower than real time, each longer step would cost a
// longer render, so the steps stay even and the picture trails the clock instead of standing
// still, until the clock passes a key frame of the heaviest clip: the step goes there, the clips
// seek forward to it and the picture is back on the clock (PlaySchedule). Meanwhile the clips
// decode the pictures nothing refers to without the loop filter (LoopFilterRule): rougher pictures
// for less decoding, never a paused frame's, and the references stay exact, so a pause decodes on
// from where the play stood. The video thread drops a queued frame whose successor is due.
// A play segment starts its clock once its first frame is rendered: opening the decoders does not
// make the frames after it late.
//
// Threads: the calls below come from any thread and never wait for rendering. The sink's
// presentFrame and the play-finished callback are called on the player's video thread, its
// preferredSize on the render thread, without any engine lock held. Which thread owns each field is marked at
// the fields.
#pragma once

#include "videoengine/VideoEngine.h"
#include "videoengine/common/FrameSink.h"
#include "videoengine/preview/PlayerClock.h"

#include <atomic>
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
    // The frame grid a play renders on until setFrameRate names the project's.
    static constexpr double kDefaultFps = 30;

    // The clock: makePlayerClock() (the steady clock unless a test installed another) when null.
    explicit Player(std::shared_ptr<VirtualVideo> vv, std::shared_ptr<PlayerClock> clock = nullptr);
    ~Player(); // stops and joins the threads

    // Settings, also before start().
    void setDisplayRatio(float ratio);
    // The sink is used until it is replaced; once this returns no call into the old sink runs.
    void setSink(FrameSink* sink);
    void setFinishCallback(VEPlayFinishCallback callback, int32_t user);
    void setVolume(double volume);
    // The grid a play renders its frames on from its start (the play-head) on: the project's
    // output rate, so that the frames a play shows, the play-head a pause leaves and the export's
    // frames are one grid. From the next play or seek while playing; rates outside 1–120 (or not
    // a number) are refused.
    bool setFrameRate(double fps);

    // Starts the threads and opens the sound device; true once started.
    bool start();
    bool started() const { return m_started.load(); }

    // rdVEPreview: playing from the play-head (from 0 when stopped at the end).
    void play();
    void resume();
    void pause();
    void stop();
    // nearest: a dragged play head (paused or stopped): the frame shows the pictures the clips have
    // at hand nearest the time (Renderer::setNearestFrames), and once no seek has followed for
    // kStandInRestMs the exact frame replaces it. A play seeks exactly.
    void seek(int64_t time, bool nearest = false);
    void refresh();
    static constexpr int kStandInRestMs = 150;
    // A Play after a pause goes on where the clips' decoders stand when that lies at most this far
    // (µs) past the play's start; the paused picture stands until then. The play starts at the
    // paused frame when its sound stood there too (a play on time). A play whose picture trailed
    // its sound starts at the frame the sound had reached, or at the decoders' frame where that
    // comes first: the sound goes on where it was paused instead of replaying the lag, and the
    // paused picture stands only until the decoders' frame is due, not for the lag as well.
    static constexpr int64_t kResumeReachUs = 1'000'000;

    State state() const;
    // Paused or stopped with nothing more to show: no seek or refresh waiting, no drag's stand-in
    // waiting for its exact frame, no frame being rendered or on its way to the sink, a pause's
    // decoding on handed to the clips (decodeOnAsked). The sink then
    // holds the picture of the last call (tests and benchmarks).
    bool idle() const;
    // µs of the timeline the play's clock stands at (the play-head when not playing): what the
    // picture is measured against (benchmarks).
    int64_t playClock();
    // True on the player's own threads (a callback that destroys its virtual video runs there).
    bool onPlayerThread() const;
    // Frames handed to the sink, rendered frames dropped as late, seeks the clips' decoders made
    // and frames they decoded so far (paused seeks included), for tests and benchmarks.
    uint64_t framesPresented() const { return m_presented.load(); }
    uint64_t framesDropped() const { return m_dropped.load(); }
    int64_t sourceSeeks() const { return m_sourceSeeks.load(); }
    // Of those seeks, the ones made while playing to a time before a frame the same play had
    // decoded (never, by the play's rule), and the renders that jumped forward to a key frame the
    // clock had passed.
    int64_t sourceSeeksBack() const { return m_sourceSeeksBack.load(); }
    int64_t keyFrameJumps() const { return m_keyJumps.load(); }
    int64_t decodedFrames() const { return m_decodedFrames.load(); }
    // Seeks asked while paused or stopped: a dragged play head's (nearest, a picture at hand) and
    // exact ones (tests).
    int64_t nearestSeeksAsked() const { return m_nearestSeeksAsked.load(); }
    int64_t exactSeeksAsked() const { return m_exactSeeksAsked.load(); }
    // Pauses on a play's frame that had the clips decode on for the Play that goes on (tests).
    int64_t decodeOnAsked() const { return m_decodeOnAsked.load(); }
    // Renders whose clips decoded without the loop filter (a play behind its clock, see
    // LoopFilterRule), and whether the last render of a play did.
    int64_t roughRenders() const { return m_roughRenders.load(); }
    bool lastRenderRough() const { return m_lastRough.load(); }

private:
    // A rendered frame on its way to the sink.
    struct Rendered {
        std::vector<uint8_t> pixels; // premultiplied BGRA, w × h × 4 bytes
        int w = 0, h = 0;
        FrameSink* sink = nullptr; // the sink it was rendered for; null: nothing to show
        int64_t t = 0;             // µs of the timeline it shows, and when it is due
        uint64_t generation = 0;   // m_generation when it was asked for
        bool playing = false;      // due at t on the play clock; else shown at once (paused)
        bool rough = false;        // a clip's picture in it went without the loop filter
    };
    static constexpr int kQueuedFrames = 3; // rendered frames in hand: one drawn, two waiting

    void renderLoop();
    void videoLoop();
    void audioLoop();
    int64_t total() const;
    int64_t clockNow(std::unique_lock<std::mutex>& lock);
    void startSegment(int64_t from, int64_t end); // caller holds m_mutex
    // Renders the frame at t at the sink's size into frame (next: the time rendered next, -1
    // unknown); false when there is no sink or nothing could be rendered.
    bool renderFrame(Rendered& frame, int64_t t, int64_t next, bool skipLoopFilter = false,
                     bool nearest = false);
    // The sink and the size a frame is rendered at for it; null when there is no sink (any thread
    // holding neither lock).
    FrameSink* frameSize(int& w, int& h);
    // Where a Play from the play-head `from` starts when it goes on after a pause on a play's
    // frame (see kResumeReachUs), -1 when it does not; the first frame it renders is m_resumeAt.
    // Caller holds m_mutex.
    int64_t resumeStart(int64_t from) const;
    // Render thread, paused on a play's frame (m_resumeFrom): the clips' sources decode on from
    // where their decoders stand and hold the pictures for the Play that goes on, the head start a
    // Play after a Stop has from the pictures kept at the start (Renderer::decodeOnWhilePaused).
    // Called and returns with m_mutex held.
    void decodeOnWhilePaused(std::unique_lock<std::mutex>& lock);
    // Hands the frame to its sink unless it was replaced or the frame's generation has passed; an
    // exact play frame's pixels are then kept as m_lastExact (the slot gets the old ones).
    void present(Rendered& frame);
    // Render thread: waits for a free slot of the queue; -1 when the generation changed or the
    // player quits meanwhile (caller holds m_mutex).
    int takeFreeSlot(std::unique_lock<std::mutex>& lock, uint64_t generation);
    void releaseSlot(int slot); // caller holds m_mutex
    // Room for a picture of bytes in every free slot and in the last exact picture; the render
    // thread, holding neither lock.
    void holdFrameBuffers(size_t bytes);
    void dropStaleFrames(); // caller holds m_mutex
    void setPlayhead(int64_t t);

    // Threads: "caller" is any thread calling the public functions; "video" and "audio" are the
    // player's own two threads. Each group says who may touch its fields and under which lock.

    // Set in the constructor, read by every thread, never changed.
    const std::shared_ptr<VirtualVideo> m_vv;
    const std::shared_ptr<PlayerClock> m_clock; // what the wall clock means for this player

    // Render thread only (made in the constructor, before the thread starts).
    const std::unique_ptr<Renderer> m_renderer;

    // Audio thread only (made in the constructor; m_output opened by start() before the thread
    // starts, and only tested for null elsewhere, under m_mutex).
    const std::unique_ptr<AudioMixer> m_mixer;
    std::unique_ptr<AudioOutput> m_output;

    // Any thread, under m_mutex; m_wake is notified after each change a thread may wait for.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    State m_state = State::Stopped;
    bool m_quit = false;        // set by the destructor: both threads return
    uint64_t m_generation = 0;  // count; changes whenever the play segment is interrupted
    int64_t m_segmentStart = 0; // µs of the timeline where the current segment began playing
    int64_t m_segmentWall = 0;  // µs of m_clock when it began
    int64_t m_segmentEnd = 0;   // µs of the timeline where it ends (the total play time)
    double m_fps = kDefaultFps; // setFrameRate's grid
    int m_segmentRateNum = 30, m_segmentRateDen = 1; // the current segment's grid (frameRateOf)
    bool m_prerolling = false;                       // its first frame is being rendered: its clock stands
    bool m_renderedAll = false;    // the render thread has rendered the segment's last frame
    bool m_useAudioClock = false;  // the sound heard leads the picture (a device is open and works)
    bool m_awaitingSound = false;  // the segment's first picture waits until its sound is heard
    int64_t m_audioWritten = 0;    // frames at 48 kHz the audio thread queued in this segment
    int64_t m_audioLatency = 0;    // µs of them not heard yet
    int64_t m_audioStamp = 0;      // µs of m_clock when m_audioLatency was asked
    bool m_outputFailed = false;   // the device failed once: the wall clock leads from then on
    int64_t m_lastClock = 0;       // µs of the timeline last reported by clockNow (kept monotonic)
    bool m_seekPending = false;    // paused or stopped: m_seekTarget waits to be rendered
    int64_t m_seekTarget = 0;      // µs of the timeline
    bool m_seekNearest = false;    // the pending seek is a dragged play head's
    bool m_standInShown = false;   // the last paused frame was a drag's stand-in: the exact one follows
    bool m_refreshPending = false; // paused or stopped: render the play-head's frame again
    // Where the clips' decoders stand: the time the play's latest render named as the one it
    // renders next (the clips read that frame ahead), and that play's generation.
    int64_t m_playNext = -1;
    uint64_t m_playNextGeneration = 0;
    // A pause that kept a play's exact frame on screen with the play-head on it, nothing rendered
    // since: a Play from m_resumeFrom goes on at m_resumeAt (where the decoders stand) with that
    // picture on screen until then, instead of asking the clips for frames they passed (a decode
    // from the key frame, seconds for a 4K clip). -1: none.
    int64_t m_resumeFrom = -1, m_resumeAt = -1;
    // The frame of the play's grid its sound had reached at that pause (µs of the timeline).
    int64_t m_resumeSound = -1;
    // That pause waits for the render thread to have the clips decode on from there
    // (decodeOnWhilePaused).
    bool m_decodeOnPending = false;
    bool m_decodingOn = false; // the render thread hands the decoding on to the clips (unlocked)
    // The index (from the segment start) of the segment's first frame to render.
    int64_t m_segmentFirst = 0;
    float m_ratio = 0; // display width ÷ height; 0: the sink's own
    VEPlayFinishCallback m_finish = nullptr;
    int32_t m_finishUser = 0;
    double m_volume = 1.0; // master gain of the sound, 0 … 1
    // The frame queue: each slot is free, waiting in m_ready (oldest first), or held by the render
    // thread (drawing into it) or the video thread (presenting it) with the lock released.
    Rendered m_slots[kQueuedFrames];
    std::vector<int> m_free;
    std::vector<int> m_ready;

    // Any thread, under m_sinkMutex: held by the video thread while it calls into the sink, so a
    // caller that replaces the sink knows the old one is no longer called.
    std::mutex m_sinkMutex;
    FrameSink* m_sink = nullptr;
    // The frame a sink was given last (its time, µs, and its play's generation): a pause redraws
    // the picture unless that frame is the play-head's.
    int64_t m_presentedTime = -1;
    uint64_t m_presentedGeneration = 0;
    bool m_presentedRough = false;
    // The latest exact frame of a play a sink was given (its pixels swapped out of the queue's slot
    // once shown: no copy): a pause while a rough frame is on screen shows it again at once.
    Rendered m_lastExact;
    bool m_lastExactValid = false;

    // Any thread, atomic.
    std::atomic<uint64_t> m_presented{0}; // count of frames handed to a sink
    std::atomic<uint64_t> m_dropped{0};   // count of rendered frames left out as late
    std::atomic<int64_t> m_sourceSeeks{0};
    std::atomic<int64_t> m_sourceSeeksBack{0};
    std::atomic<int64_t> m_keyJumps{0};
    std::atomic<int64_t> m_decodedFrames{0};
    std::atomic<int64_t> m_nearestSeeksAsked{0};
    std::atomic<int64_t> m_exactSeeksAsked{0};
    std::atomic<int64_t> m_decodeOnAsked{0};
    std::atomic<int64_t> m_roughRenders{0};
    std::atomic<bool> m_lastRough{false};
    std::atomic<bool> m_started{false};

    // Caller: made by start() (under m_mutex), joined by the destructor; onPlayerThread reads
    // their ids once start() has returned.
    std::thread m_renderThread;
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
