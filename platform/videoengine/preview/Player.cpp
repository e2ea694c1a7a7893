#include "videoengine/preview/Player.h"
#include "videoengine/preview/PlaySchedule.h"
#include "videoengine/preview/RenderStepLimit.h"

#include "videoengine/audio/AudioMixer.h"
#include "videoengine/audio/AudioOutput.h"
#include "videoengine/audio/SoundRunDry.h"
#include "videoengine/audio/SoundThreadPriority.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/common/EngineShared.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ve {
namespace {

constexpr int kAudioBlock = 1024;
// What each clip of the preview keeps for looking back and forth while paused: 48 MB of decoded
// frames (about 16 at 1080p) and 128 MB of pictures converted at the preview's size (a whole 2 s
// group of pictures at 30 frames per second in a 960 × 540 preview).
constexpr size_t kRecentFrameBytes = (48u << 20) + (128u << 20);
constexpr int kQuietStartMs = 40;
// An audio clock this far behind the wall clock has stalled; the wall clock takes over.
constexpr int64_t kStallLimitUs = 1000000;
// A render of a player that falls behind lasts about this long at most: the picture changes about
// six times a second, whatever the clips cost to decode (a 4K HEVC play on two cores stood up to
// 0.3 s between frames with a quarter of a second, under 0.19 s with this when its key frames
// allowed).
constexpr int64_t kLongestRenderUs = 160000;

// µs from the segment start to its frame `index` on the grid of rate, to the nearest µs, the
// export's frame times (frameTimeUs): never drifting with the index, NTSC rates exact.
int64_t frameOffset(int64_t index, AVRational rate) {
    return frameTimeUs(index, rate);
}

// The index of the last frame due at or before `elapsed` µs of the segment.
int64_t frameAt(int64_t elapsed, AVRational rate) {
    elapsed = std::max<int64_t>(0, elapsed);
    int64_t index = av_rescale_rnd(elapsed, rate.num, int64_t(AV_TIME_BASE) * rate.den, AV_ROUND_DOWN);
    while (index > 0 && frameOffset(index, rate) > elapsed)
        --index;
    while (frameOffset(index + 1, rate) <= elapsed)
        ++index;
    return index;
}

// The index of the first frame due at or after `elapsed` µs of the segment.
int64_t firstFrameFrom(int64_t elapsed, AVRational rate) {
    const int64_t index = frameAt(elapsed, rate);
    return frameOffset(index, rate) < elapsed ? index + 1 : index;
}

} // namespace

Player::Player(std::shared_ptr<VirtualVideo> vv, std::shared_ptr<PlayerClock> clock)
    : m_vv(vv), m_clock(clock ? std::move(clock) : makePlayerClock()),
      m_renderer(std::make_unique<Renderer>(vv)), m_mixer(std::make_unique<AudioMixer>(vv)) {
    m_renderer->setRecentFrameBudget(kRecentFrameBytes);
    // Both lists hold every slot at most: a play that first queues a deeper line (a busy machine's
    // render catching up) grows neither.
    m_free.reserve(kQueuedFrames);
    m_ready.reserve(kQueuedFrames);
    for (int slot = kQueuedFrames - 1; slot >= 0; --slot)
        m_free.push_back(slot);
    // A clock moved in steps wakes the threads that wait for a moment on it.
    m_clock->addListener(this, [this] {
        { std::lock_guard<std::mutex> lock(m_mutex); }
        m_wake.notify_all();
    });
}

Player::~Player() {
    m_clock->removeListener(this);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
        ++m_generation;
    }
    m_wake.notify_all();
    if (m_renderThread.joinable())
        m_renderThread.join();
    if (m_videoThread.joinable())
        m_videoThread.join();
    if (m_audioThread.joinable())
        m_audioThread.join();
}

void Player::setDisplayRatio(float ratio) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ratio = ratio;
}

void Player::setSink(FrameSink* sink) {
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    m_sink = sink;
}

void Player::setFinishCallback(VEPlayFinishCallback callback, int32_t user) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_finish = callback;
    m_finishUser = user;
}

void Player::setVolume(double volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_volume = volume;
}

bool Player::setFrameRate(double fps) {
    if (!(fps >= 1 && fps <= 120))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fps = fps;
    return true;
}

bool Player::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_started)
        return true;
    m_output = openAudioOutput();
    m_renderThread = std::thread([this] { renderLoop(); });
    m_videoThread = std::thread([this] { videoLoop(); });
    if (m_output)
        m_audioThread = std::thread([this] { audioLoop(); });
    m_started.store(true);
    return true;
}

bool Player::onPlayerThread() const {
    const std::thread::id self = std::this_thread::get_id();
    return self == m_renderThread.get_id() || self == m_videoThread.get_id() ||
           self == m_audioThread.get_id();
}

Player::State Player::state() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

bool Player::idle() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state != State::Playing && !m_seekPending && !m_refreshPending && !m_standInShown &&
           !m_decodeOnPending && !m_decodingOn && m_free.size() == kQueuedFrames;
}

int64_t Player::playClock() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return clockNow(lock);
}

int64_t Player::total() const {
    std::lock_guard<std::mutex> lock(m_vv->lock()->mutex);
    return totalPlaybackTime(*m_vv);
}

void Player::setPlayhead(int64_t t) {
    m_vv->playhead.store(t);
}

void Player::startSegment(int64_t from, int64_t end) {
    ++m_generation;
    m_segmentStart = from;
    m_segmentWall = m_clock->now();
    m_segmentEnd = end;
    const AVRational rate = frameRateOf(m_fps);
    m_segmentRateNum = rate.num;
    m_segmentRateDen = rate.den;
    m_prerolling = true;
    m_renderedAll = false;
    m_audioWritten = 0;
    m_audioLatency = 0;
    m_audioStamp = 0;
    m_useAudioClock = m_output && !m_outputFailed;
    m_awaitingSound = m_useAudioClock;
    m_lastClock = from;
    m_segmentFirst = 0;
    m_resumeFrom = -1;
    m_decodeOnPending = false;
    setPlayhead(from);
}

int64_t Player::clockNow(std::unique_lock<std::mutex>&) {
    if (m_state != State::Playing)
        return m_vv->playhead.load();
    if (m_prerolling)
        return m_segmentStart;
    const int64_t now = m_clock->now();
    const int64_t wall = m_segmentStart + (now - m_segmentWall);
    int64_t t = wall;
    if (m_useAudioClock) {
        // The sound heard now, not only at the last write: a clock that stood still between writes
        // (a block of 21 ms) would show every picture that much behind its sound.
        t = m_segmentStart + (m_audioWritten > 0 ? heardSoundTime(mixerTimeOf(m_audioWritten), m_audioLatency,
                                                                  m_audioStamp, now)
                                                 : 0);
        if (wall - t > kStallLimitUs) {
            // A stalled device must not freeze the picture: go on by the wall clock from here.
            log(LogLevel::Warning, "sound output stalled; the preview runs on the wall clock");
            m_useAudioClock = false;
            m_segmentStart = t;
            m_segmentWall = now;
        }
    }
    t = std::max(t, m_lastClock);
    m_lastClock = t;
    return t;
}

void Player::play() {
    const int64_t end = total();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state == State::Playing)
            return;
        int64_t from = m_vv->playhead.load();
        if (from >= end || from < 0)
            from = 0;
        // Paused on a play's exact frame with nothing rendered since: the clips' decoders stand
        // just past it, so the play goes on from where they stand, its sound from the paused frame
        // or, where the picture trailed its sound, from where the sound was (see kResumeReachUs).
        const int64_t start = !m_seekPending && !m_refreshPending ? resumeStart(from) : -1;
        const int64_t resumeAt = m_resumeAt;
        m_state = State::Playing;
        m_seekPending = false;
        m_refreshPending = false;
        m_standInShown = false;
        startSegment(start >= 0 ? start : from, end);
        if (start >= 0) {
            m_segmentFirst = firstFrameFrom(resumeAt - start, {m_segmentRateNum, m_segmentRateDen});
        }
    }
    m_wake.notify_all();
}

int64_t Player::resumeStart(int64_t from) const {
    if (m_resumeFrom < 0 || m_resumeFrom != from || m_resumeAt <= from)
        return -1;
    const int64_t start = m_resumeSound > from ? std::min(m_resumeAt, m_resumeSound) : from;
    return m_resumeAt - start <= kResumeReachUs ? start : -1;
}

void Player::resume() {
    play();
}

void Player::pause() {
    {
        // The sink's lock first, as the video thread takes them: no frame of this play is handed
        // over after the pause has read which one was shown last.
        std::lock_guard<std::mutex> sinkLock(m_sinkMutex);
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_state == State::Playing) {
            // The picture on screen trails the clock by a frame or two (queued, or late). An exact
            // picture on screen stays, and the play-head goes back to it: the user paused on it (a
            // split made next lands on it), and the clips' decoders already stand a few frames past
            // it, so drawing the clock's frame instead would decode its group of pictures anew,
            // seconds for a 4K clip. A rough picture on screen (a play behind its clock, whose
            // pictures nothing refers to went without the loop filter) gives way to the play's
            // latest exact frame, shown again at once with the play-head on it: the exact frame at
            // the clock would mostly be a decode from the key frame too, since the frames the
            // decoders hold past the one on screen went without the filter as well. Without
            // either, the exact frame of the play's grid at the clock is drawn.
            const int64_t now = clockNow(lock);
            const bool shownInPlay = m_presentedGeneration == m_generation && m_presentedTime >= 0 &&
                                     m_presentedTime >= m_segmentStart && m_presentedTime <= now;
            const bool exactKept = shownInPlay && m_lastExactValid &&
                                   m_lastExact.generation == m_generation && m_lastExact.sink == m_sink &&
                                   m_lastExact.t >= m_segmentStart;
            // The clips' decoders stand at the frame this play's latest render named next.
            const int64_t decodersAt = m_playNextGeneration == m_generation ? m_playNext : -1;
            // The frame of the play's grid the clock (the sound heard) stands in.
            const AVRational grid{m_segmentRateNum, m_segmentRateDen};
            const int64_t soundFrame =
                std::min(m_segmentStart + frameOffset(frameAt(now - m_segmentStart, grid), grid), now);
            m_resumeSound = soundFrame;
            ++m_generation;
            dropStaleFrames(); // the play's queued frames: a slot for the kept frame
            m_resumeFrom = -1;
            if (shownInPlay && !m_presentedRough) {
                setPlayhead(m_presentedTime);
                m_resumeFrom = m_presentedTime;
                m_resumeAt = decodersAt;
                m_decodeOnPending = true;
            } else if (exactKept && !m_free.empty()) {
                const int slot = m_free.back();
                m_free.pop_back();
                Rendered& frame = m_slots[slot];
                std::swap(frame.pixels, m_lastExact.pixels);
                frame.w = m_lastExact.w;
                frame.h = m_lastExact.h;
                frame.t = m_lastExact.t;
                frame.sink = m_lastExact.sink;
                frame.generation = m_generation;
                frame.playing = false; // a paused frame: the video thread shows it at once
                frame.rough = false;
                m_lastExactValid = false;
                m_ready.insert(m_ready.begin(), slot);
                setPlayhead(frame.t);
                m_resumeFrom = frame.t;
                m_resumeAt = decodersAt;
                m_decodeOnPending = true;
            } else {
                setPlayhead(soundFrame);
                m_refreshPending = true;
            }
        }
        m_state = State::Paused;
        m_prerolling = false;
    }
    m_wake.notify_all();
}

void Player::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = State::Stopped;
        ++m_generation;
        m_seekPending = false;
        m_prerolling = false;
        m_resumeFrom = -1;
        setPlayhead(0);
    }
    m_wake.notify_all();
}

void Player::seek(int64_t time, bool nearest) {
    const int64_t end = std::max<int64_t>(0, total());
    const int64_t t = std::clamp<int64_t>(time, 0, end);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state == State::Playing) {
            startSegment(t, end);
        } else {
            // A storm of seeks keeps only the latest target: the video thread takes it when free.
            setPlayhead(t);
            m_resumeFrom = -1;
            (nearest ? m_nearestSeeksAsked : m_exactSeeksAsked).fetch_add(1);
            m_seekPending = true;
            m_seekTarget = t;
            m_seekNearest = nearest;
        }
    }
    m_wake.notify_all();
}

void Player::refresh() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state != State::Playing)
            m_refreshPending = true;
    }
    m_wake.notify_all();
}

FrameSink* Player::frameSize(int& w, int& h) {
    int32_t pw = 0, ph = 0;
    FrameSink* sink = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_sinkMutex);
        sink = m_sink;
        if (sink)
            sink->preferredSize(pw, ph);
    }
    if (!sink || pw <= 0 || ph <= 0)
        return nullptr;
    float ratio = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ratio = m_ratio;
    }
    w = pw;
    h = ph;
    if (ratio > 0) {
        if (static_cast<double>(pw) / ph > ratio)
            w = std::max(1, static_cast<int>(std::lround(ph * ratio)));
        else
            h = std::max(1, static_cast<int>(std::lround(pw / ratio)));
    }
    return sink;
}

bool Player::renderFrame(Rendered& frame, int64_t t, int64_t next, bool skipLoopFilter, bool nearest) {
    int w = 0, h = 0;
    frame.sink = frameSize(w, h);
    if (!frame.sink)
        return false;
    // The end of the timeline is a place, not a frame: every scene ends before it, so the picture
    // shown there is the last frame's, not black.
    const int64_t end = total();
    const int64_t shown = end > 0 && t >= end ? end - 1 : t;
    frame.w = w;
    frame.h = h;
    const size_t bytes = static_cast<size_t>(w) * h * 4;
    if (frame.pixels.capacity() < bytes)
        holdFrameBuffers(bytes);
    frame.pixels.resize(bytes);
    m_renderer->setSkipLoopFilter(skipLoopFilter);
    m_renderer->setNearestFrames(nearest);
    // A play's frame names the one rendered next; its last frame names itself (nothing follows, and
    // it is still a play's frame: the clips read nothing ahead and keep what they decoded). Only a
    // paused frame names none.
    const int64_t following = next < 0 ? -1 : next > shown && next < end ? next : shown;
    const bool ok = m_renderer->render(shown, w, h, frame.pixels.data(), w * 4, following) == VE_RESULT_OK;
    frame.rough = ok && m_renderer->lastFrameRough();
    m_sourceSeeks.store(m_renderer->sourceSeeks());
    m_sourceSeeksBack.store(m_renderer->sourceSeeksBack());
    m_decodedFrames.store(m_renderer->decodedFrames());
    if (!ok)
        frame.sink = nullptr;
    return ok;
}

void Player::present(Rendered& frame) {
    std::lock_guard<std::mutex> sinkLock(m_sinkMutex);
    {
        // Checked under the sink's lock: a frame of a play that was interrupted meanwhile never
        // follows the frame of the pause or seek that interrupted it.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (frame.generation != m_generation)
            return;
    }
    if (!frame.sink || m_sink != frame.sink)
        return; // replaced while rendering: the new sink gets the next frame
    frame.sink->presentFrame(frame.pixels.data(), frame.w, frame.h, frame.w * 4, frame.t);
    m_presentedTime = frame.t;
    m_presentedGeneration = frame.generation;
    m_presentedRough = frame.rough;
    m_presented.fetch_add(1);
    if (frame.playing && !frame.rough) {
        std::swap(m_lastExact.pixels, frame.pixels);
        m_lastExact.w = frame.w;
        m_lastExact.h = frame.h;
        m_lastExact.t = frame.t;
        m_lastExact.sink = frame.sink;
        m_lastExact.generation = frame.generation;
        m_lastExactValid = true;
    }
}

void Player::holdFrameBuffers(size_t bytes) {
    // The pictures a play draws rotate through the slots and the last exact picture (see present):
    // a buffer first used, or first handed over, in the middle of a play would grow there. Which
    // slots a play uses depends on how far its render runs ahead (on a busy machine one slot for
    // seconds, then a second), and the last exact picture stays empty while a play behind its
    // clock draws only rough ones. So each of them holds a picture of this size from the first
    // that needs it. Free slots belong to no thread (under m_mutex), the last exact picture is the
    // sink's (under m_sinkMutex); the slots held elsewhere are grown when they come back.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const int slot : m_free)
            m_slots[slot].pixels.reserve(bytes);
    }
    std::lock_guard<std::mutex> sinkLock(m_sinkMutex);
    m_lastExact.pixels.reserve(bytes);
}

int Player::takeFreeSlot(std::unique_lock<std::mutex>& lock, uint64_t generation) {
    while (!m_quit && generation == m_generation) {
        dropStaleFrames();
        if (!m_free.empty()) {
            const int slot = m_free.back();
            m_free.pop_back();
            return slot;
        }
        m_wake.wait(lock);
    }
    return -1;
}

void Player::releaseSlot(int slot) {
    m_free.push_back(slot);
}

void Player::dropStaleFrames() {
    const auto stale = std::stable_partition(m_ready.begin(), m_ready.end(), [this](int slot) {
        return m_slots[slot].generation == m_generation;
    });
    if (stale == m_ready.end())
        return;
    m_free.insert(m_free.end(), stale, m_ready.end());
    m_ready.erase(stale, m_ready.end());
    m_wake.notify_all();
}

void Player::renderLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (m_state != State::Playing && !m_seekPending && !m_refreshPending) {
            if (m_decodeOnPending) {
                m_decodeOnPending = false;
                // Idle only once the clips have it: the lock is let go while they are asked.
                m_decodingOn = true;
                if (m_resumeFrom >= 0)
                    decodeOnWhilePaused(lock);
                m_decodingOn = false;
                continue;
            }
            if (m_standInShown) {
                // The drag rests: the exact frame replaces the stand-in.
                if (!m_wake.wait_for(lock, std::chrono::milliseconds(kStandInRestMs), [this] {
                        return m_quit || m_state == State::Playing || m_seekPending || m_refreshPending;
                    })) {
                    m_standInShown = false;
                    m_refreshPending = true;
                }
                continue;
            }
            m_wake.wait(lock);
            continue;
        }
        const uint64_t generation = m_generation;
        if (m_state != State::Playing) {
            const int slot = takeFreeSlot(lock, generation);
            if (slot < 0)
                continue;
            // Taken only now: a storm of seeks keeps only the latest target.
            const int64_t t = m_seekPending ? m_seekTarget : m_vv->playhead.load();
            const bool nearest = m_seekPending && m_seekNearest;
            m_seekPending = false;
            m_refreshPending = false;
            m_resumeFrom = -1; // the clips' decoders go where this frame takes them
            Rendered& frame = m_slots[slot];
            lock.unlock();
            const bool ok = renderFrame(frame, t, -1, false, nearest);
            lock.lock();
            m_standInShown = nearest && m_state != State::Playing;
            frame.t = t;
            frame.generation = generation;
            frame.playing = false;
            if (ok && generation == m_generation)
                m_ready.push_back(slot);
            else
                releaseSlot(slot);
            m_wake.notify_all();
            continue;
        }
        const int64_t segmentStart = m_segmentStart;
        const int64_t end = m_segmentEnd;
        const AVRational fps{m_segmentRateNum, m_segmentRateDen};
        int64_t next = m_segmentFirst; // index (from the segment start) of the first frame still to render
        int64_t cost = 0;              // µs of the clock a frame takes to render, smoothed
        int64_t rendered = -1;         // index of the frame rendered last
        bool nextJumps = false;        // `next` lies past a key frame the clips were named to start from
        int64_t nextFrom = 0;          // then the key frame's index
        RenderStepLimit steps;
        LoopFilterRule filter;
        while (!m_quit && generation == m_generation) {
            const int slot = takeFreeSlot(lock, generation);
            if (slot < 0)
                break;
            const int64_t now = clockNow(lock);
            // In order, but when late the frame that is due once this one is rendered, within what
            // a render decodes in kLongestRenderUs, or from a key frame the clock has passed (see
            // PlaySchedule.h). The clips' key frames are looked up only for a step past the bound.
            const int64_t limit = steps.maxStep(kLongestRenderUs);
            const auto restartOf = [&](int64_t from, int64_t due) -> int64_t {
                if (from < 0 || limit == INT64_MAX || due - from <= limit)
                    return -1;
                lock.unlock();
                const int64_t at = m_renderer->restartTime(segmentStart + frameOffset(due, fps));
                lock.lock();
                return at < 0 ? -1 : firstFrameFrom(at - segmentStart, fps);
            };
            const int64_t dueNow = frameAt(now + cost - segmentStart, fps);
            const PlayStep step = choosePlayStep(rendered, next, dueNow, limit, restartOf(rendered, dueNow));
            if (generation != m_generation) {
                releaseSlot(slot);
                break;
            }
            const int64_t index = step.index;
            // A jump decodes from its key frame, not every frame since the one rendered last.
            int64_t decodes = index - rendered;
            if (step.jump) {
                decodes = index - step.from + 1;
                m_keyJumps.fetch_add(1);
            } else if (index == next && nextJumps) {
                decodes = index - nextFrom + 1;
                m_keyJumps.fetch_add(1);
            }
            const int64_t due = segmentStart + frameOffset(index, fps);
            if (due >= end) {
                releaseSlot(slot);
                m_renderedAll = true;
                m_wake.notify_all();
                while (!m_quit && generation == m_generation)
                    m_wake.wait(lock);
                break;
            }
            // The frame rendered next, named now so that the clips read exactly it ahead: the
            // following one, or when late the one due once the next render is done too, by the
            // same rule. No later ask goes below it.
            const int64_t dueAfter = frameAt(now + 2 * cost - segmentStart, fps);
            const int64_t restartAfter = restartOf(index, dueAfter);
            if (generation != m_generation) {
                releaseSlot(slot);
                break;
            }
            const PlayStep afterStep = choosePlayStep(index, index + 1, dueAfter, limit, restartAfter);
            const int64_t after = afterStep.index;
            const bool first = m_prerolling;
            // Behind: frames are left out before this one, or it is due before its render is done.
            const bool rough = filter.observe(rendered >= 0 && (index > rendered + 1 || dueNow > index));
            m_lastRough.store(rough);
            if (rough)
                m_roughRenders.fetch_add(1);
            Rendered& frame = m_slots[slot];
            const int64_t following = segmentStart + frameOffset(after, fps);
            m_playNext = following;
            m_playNextGeneration = generation;
            lock.unlock();
            const int64_t started = m_clock->now();
            renderFrame(frame, due, following, rough);
            const int64_t took = m_clock->now() - started;
            lock.lock();
            if (!first) { // the first frame opens the decoders: no measure of the frames after it
                cost = (3 * cost + took) / 4;
                steps.observe(decodes, took);
            }
            rendered = index;
            if (generation != m_generation) {
                releaseSlot(slot);
                break;
            }
            frame.t = due;
            frame.generation = generation;
            frame.playing = true;
            m_ready.push_back(slot); // also without a sink: the queue paces the play
            if (first) {
                m_prerolling = false;
                m_segmentWall = m_clock->now(); // the clock starts with the first frame
            }
            m_wake.notify_all();
            next = after;
            nextJumps = afterStep.jump;
            nextFrom = afterStep.from;
        }
    }
}

void Player::decodeOnWhilePaused(std::unique_lock<std::mutex>& lock) {
    // The frames the Play that goes on asks first: on the grid of a play from the paused frame, from
    // where the decoders stand (see play()).
    const AVRational rate = frameRateOf(m_fps);
    const int64_t from = resumeStart(m_resumeFrom);
    if (from < 0)
        return;
    const int64_t first = firstFrameFrom(m_resumeAt - from, rate);
    const int64_t t = from + frameOffset(first, rate);
    const int64_t next = from + frameOffset(first + 1, rate);
    lock.unlock();
    int w = 0, h = 0;
    if (frameSize(w, h) && next < total()) {
        m_renderer->decodeOnWhilePaused(t, next, w, h);
        m_decodeOnAsked.fetch_add(1);
    }
    lock.lock();
}

void Player::videoLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        dropStaleFrames();
        if (m_state != State::Playing) {
            // Paused or stopped: a frame of a seek or refresh is shown at once.
            if (m_ready.empty()) {
                m_wake.wait(lock);
                continue;
            }
            const int slot = m_ready.front();
            m_ready.erase(m_ready.begin());
            if (!m_slots[slot].playing) {
                lock.unlock();
                present(m_slots[slot]);
                lock.lock();
            }
            releaseSlot(slot);
            m_wake.notify_all();
            continue;
        }
        const int64_t end = m_segmentEnd;
        const int64_t now = clockNow(lock);
        setPlayhead(std::min(now, end));
        if (now >= end) {
            m_state = State::Stopped;
            ++m_generation;
            setPlayhead(end);
            const VEPlayFinishCallback callback = m_finish;
            const int32_t user = m_finishUser;
            lock.unlock();
            if (callback)
                callback(user);
            lock.lock();
            continue;
        }
        if (m_ready.empty()) {
            // Waiting for the render thread, or past the last frame for the end.
            if (m_renderedAll)
                m_clock->waitFor(
                    m_wake, lock,
                    std::min<int64_t>(end - now, frameOffset(1, {m_segmentRateNum, m_segmentRateDen})));
            else
                m_wake.wait(lock);
            continue;
        }
        // Late: a frame whose successor is due already is left out.
        while (m_ready.size() >= 2 && m_slots[m_ready[1]].t <= now) {
            releaseSlot(m_ready.front());
            m_ready.erase(m_ready.begin());
            m_dropped.fetch_add(1);
            m_wake.notify_all();
        }
        const int slot = m_ready.front();
        const int64_t wait = m_slots[slot].t - now;
        if (wait > 0) {
            m_clock->waitFor(m_wake, lock, std::min<int64_t>(wait, 5000));
            continue;
        }
        if (m_awaitingSound) {
            // The play's first picture comes with its sound: until the device plays what it was
            // given, the clock stands at the start while the sound is still to come (the quiet
            // start, the mixing of the first blocks, the server's prebuffer), and a picture shown
            // meanwhile leads it by all of that. A device that never starts ends this through the
            // clock's stall limit (the wall clock leads then), a failed one at once.
            const bool heard = !m_useAudioClock || mixerTimeOf(m_audioWritten) > m_audioLatency;
            if (!heard) {
                m_clock->waitFor(m_wake, lock, 5000);
                continue;
            }
            m_awaitingSound = false;
        }
        m_ready.erase(m_ready.begin());
        lock.unlock();
        present(m_slots[slot]);
        lock.lock();
        releaseSlot(slot);
        m_wake.notify_all();
    }
}

void Player::audioLoop() {
    switch (raiseSoundThreadPriority()) {
    case SoundThreadPriority::RealTime:
        logOnce("sound priority", LogLevel::Info, "the sound thread runs at real-time priority");
        break;
    case SoundThreadPriority::Raised:
        logOnce("sound priority", LogLevel::Info, "the sound thread runs at a raised priority");
        break;
    case SoundThreadPriority::Normal:
        logOnce("sound priority", LogLevel::Info,
                "the sound thread keeps its normal priority (no right to raise it: ulimit -r and -e); "
                "a busy machine may interrupt the sound");
        break;
    }
    std::vector<float> block(static_cast<size_t>(kAudioBlock) * 2);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (m_state != State::Playing || m_outputFailed) {
            m_wake.wait(lock);
            continue;
        }
        const uint64_t generation = m_generation;
        const int64_t segmentStart = m_segmentStart;
        // The sound starts with the picture, once the segment's first frame is rendered.
        while (!m_quit && generation == m_generation && m_prerolling)
            m_wake.wait(lock);
        if (m_quit || generation != m_generation)
            continue;
        // "Play, then pause at once" only shows a frame: wait a moment so that it makes no sound.
        const int64_t quietEnd = m_clock->now() + kQuietStartMs * 1000;
        while (!m_quit && generation == m_generation && m_clock->now() < quietEnd)
            m_clock->waitFor(m_wake, lock, quietEnd - m_clock->now());
        if (m_quit || generation != m_generation)
            continue;
        lock.unlock();
        m_output->flush();
        lock.lock();
        int64_t written = 0;
        int64_t queuedAt = -1, queued = 0; // the clock and the device's latency after the last write
        while (!m_quit && generation == m_generation && m_state == State::Playing) {
            const double volume = m_volume;
            lock.unlock();
            m_mixer->setMasterGain(volume);
            const int64_t blockStart = segmentStart + mixerTimeOf(written);
            if (m_mixer->mix(blockStart, kAudioBlock, block.data()) != VE_RESULT_OK)
                std::fill(block.begin(), block.end(), 0.0f);
            // The listener heard a gap when this block comes after what the device still held.
            if (const int64_t dry = soundRanDryUs(queued, queuedAt, m_clock->now()))
                log(LogLevel::Warning,
                    "sound output ran dry for %lld ms before %.2f s of the timeline: the machine was too "
                    "busy "
                    "to mix the sound in time",
                    static_cast<long long>(dry / 1000), static_cast<double>(blockStart) / 1e6);
            const bool ok = m_output->write(block.data(), kAudioBlock);
            const int64_t latency = ok ? m_output->latency() : 0;
            queuedAt = m_clock->now();
            queued = latency;
            lock.lock();
            if (!ok) {
                m_outputFailed = true;
                if (m_useAudioClock) {
                    // Go on by the wall clock from where the sound was.
                    m_segmentStart += std::max<int64_t>(0, mixerTimeOf(m_audioWritten) - m_audioLatency);
                    m_segmentWall = m_clock->now();
                    m_useAudioClock = false;
                }
                break;
            }
            if (generation != m_generation)
                break;
            written += kAudioBlock;
            m_audioWritten = written;
            m_audioLatency = latency;
            m_audioStamp = m_clock->now();
            if (m_awaitingSound && mixerTimeOf(written) > latency)
                m_wake.notify_all(); // the first picture waits for this
        }
        if (!m_outputFailed && m_state != State::Playing) {
            lock.unlock();
            m_output->flush(); // paused or stopped: no sound lingers
            lock.lock();
        }
    }
}

} // namespace ve
