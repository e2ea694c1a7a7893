#include "videoengine/preview/Player.h"

#include "videoengine/audio/AudioMixer.h"
#include "videoengine/audio/AudioOutput.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/common/EngineShared.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Renderer.h"

#include <algorithm>
#include <cmath>

namespace ve {
namespace {

constexpr int kAudioBlock = 1024;
// Recently shown frames each clip of the preview keeps for looking back and forth while paused
// (about 16 decoded 1080p frames).
constexpr size_t kRecentFrameBytes = 48u << 20;
constexpr int kQuietStartMs = 40;
// An audio clock this far behind the wall clock has stalled; the wall clock takes over.
constexpr int64_t kStallLimitUs = 1000000;
// A video source reads the next frame ahead while the asked times step by at most this much (as
// VideoSource does); a time asked before the frame it read ahead costs a seek back to a key frame.
constexpr int64_t kReadAheadUs = 500000;

// µs from the segment start to its frame `index`, to the nearest µs: whole-µs frame lengths
// (33333 at 30 per second) would drift a frame's length behind over a few seconds.
int64_t frameOffset(int64_t index) {
    return (index * 1000000 + Player::kFps / 2) / Player::kFps;
}

// The index of the last frame due at or before `elapsed` µs of the segment.
int64_t frameAt(int64_t elapsed) {
    int64_t index = std::max<int64_t>(0, elapsed) * Player::kFps / 1000000;
    while (frameOffset(index + 1) <= elapsed)
        ++index;
    return index;
}

} // namespace

Player::Player(std::shared_ptr<VirtualVideo> vv, std::shared_ptr<PlayerClock> clock)
    : m_vv(vv), m_clock(clock ? std::move(clock) : makePlayerClock()),
      m_renderer(std::make_unique<Renderer>(vv)), m_mixer(std::make_unique<AudioMixer>(vv)) {
    m_renderer->setRecentFrameBudget(kRecentFrameBytes);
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

bool Player::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_started)
        return true;
    m_output = openAudioOutput();
    m_videoThread = std::thread([this] { videoLoop(); });
    if (m_output)
        m_audioThread = std::thread([this] { audioLoop(); });
    m_started.store(true);
    return true;
}

bool Player::onPlayerThread() const {
    const std::thread::id self = std::this_thread::get_id();
    return self == m_videoThread.get_id() || self == m_audioThread.get_id();
}

Player::State Player::state() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

int64_t Player::total() const {
    std::lock_guard<std::mutex> lock(m_vv->lock()->mutex);
    return totalPlaybackTime(*m_vv);
}

void Player::setPlayhead(int64_t t) {
    m_vv->playhead.store(t);
}

void Player::startSegment(int64_t from) {
    ++m_generation;
    m_segmentStart = from;
    m_segmentWall = m_clock->now();
    m_audioWritten = 0;
    m_audioLatency = 0;
    m_useAudioClock = m_output && !m_outputFailed;
    m_lastClock = from;
    setPlayhead(from);
}

int64_t Player::clockNow(std::unique_lock<std::mutex>&) {
    if (m_state != State::Playing)
        return m_vv->playhead.load();
    const int64_t now = m_clock->now();
    const int64_t wall = m_segmentStart + (now - m_segmentWall);
    int64_t t = wall;
    if (m_useAudioClock) {
        t = m_segmentStart + std::max<int64_t>(0, mixerTimeOf(m_audioWritten) - m_audioLatency);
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
        m_state = State::Playing;
        m_seekPending = false;
        m_refreshPending = false;
        startSegment(from);
    }
    m_wake.notify_all();
}

void Player::resume() {
    play();
}

void Player::pause() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_state == State::Playing) {
            setPlayhead(clockNow(lock));
            ++m_generation;
        }
        m_state = State::Paused;
    }
    m_wake.notify_all();
}

void Player::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = State::Stopped;
        ++m_generation;
        m_seekPending = false;
        setPlayhead(0);
    }
    m_wake.notify_all();
}

void Player::seek(int64_t time) {
    const int64_t t = std::clamp<int64_t>(time, 0, std::max<int64_t>(0, total()));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state == State::Playing) {
            startSegment(t);
        } else {
            // A storm of seeks keeps only the latest target: the video thread takes it when free.
            setPlayhead(t);
            m_seekPending = true;
            m_seekTarget = t;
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

FrameSink* Player::renderFrame(int64_t t, int& w, int& h) {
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
    // The end of the timeline is a place, not a frame: every scene ends before it, so the picture
    // shown there is the last frame's, not black.
    const int64_t end = total();
    const int64_t shown = end > 0 && t >= end ? end - 1 : t;
    m_frame.resize(static_cast<size_t>(w) * h * 4);
    if (m_renderer->render(shown, w, h, m_frame.data(), w * 4) != VE_RESULT_OK)
        return nullptr;
    return sink;
}

void Player::present(FrameSink* sink, int w, int h, int64_t t) {
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    if (!sink || m_sink != sink)
        return; // replaced while rendering: the new sink gets the next frame
    sink->presentFrame(m_frame.data(), w, h, w * 4, t);
    m_presented.fetch_add(1);
}

void Player::videoLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const int64_t period = frameOffset(1);
    while (!m_quit) {
        if (m_state != State::Playing && !m_seekPending && !m_refreshPending) {
            m_wake.wait(lock);
            continue;
        }
        if (m_state != State::Playing) {
            const int64_t t = m_seekPending ? m_seekTarget : m_vv->playhead.load();
            m_seekPending = false;
            m_refreshPending = false;
            lock.unlock();
            int w = 0, h = 0;
            FrameSink* sink = renderFrame(t, w, h);
            present(sink, w, h, t);
            lock.lock();
            continue;
        }
        const uint64_t generation = m_generation;
        const int64_t segmentStart = m_segmentStart;
        lock.unlock();
        const int64_t end = total();
        lock.lock();
        int64_t next = 0;  // index of the next frame from the segment start
        int64_t last = -1; // index of the last frame shown
        int64_t step = 1;  // frames between the last two frames shown
        bool finished = false;
        while (!m_quit && generation == m_generation) {
            const int64_t now = clockNow(lock);
            setPlayhead(std::min(now, end));
            if (now >= end) {
                finished = true;
                break;
            }
            // Late frames are dropped: render the one due now or the next. After a drop within the
            // sources' read-ahead window the step shrinks by at most one frame at a time: the frame
            // before the one read ahead is kept, an earlier one would cost a seek (on a loaded
            // machine each slow frame then made the next one slower: 2 frames per second shown).
            int64_t first = next;
            if (last >= 0 && step > 1 && frameOffset(step) <= kReadAheadUs)
                first = std::max(first, last + step - 1);
            const int64_t index = std::max(first, frameAt(now - segmentStart));
            const int64_t due = segmentStart + frameOffset(index);
            if (due >= end) {
                m_clock->waitFor(m_wake, lock, std::min<int64_t>(end - now, period));
                continue;
            }
            // Render ahead, then wait for the frame's time.
            lock.unlock();
            int w = 0, h = 0;
            FrameSink* sink = renderFrame(due, w, h);
            lock.lock();
            while (!m_quit && generation == m_generation) {
                const int64_t wait = due - clockNow(lock);
                if (wait <= 0)
                    break;
                m_clock->waitFor(m_wake, lock, std::min<int64_t>(wait, 5000));
            }
            if (m_quit || generation != m_generation)
                break;
            lock.unlock();
            present(sink, w, h, due);
            lock.lock();
            step = last < 0 ? 1 : index - last;
            last = index;
            next = index + 1;
        }
        if (finished && generation == m_generation && !m_quit) {
            m_state = State::Stopped;
            ++m_generation;
            setPlayhead(end);
            const VEPlayFinishCallback callback = m_finish;
            const int32_t user = m_finishUser;
            lock.unlock();
            if (callback)
                callback(user);
            lock.lock();
        }
    }
}

void Player::audioLoop() {
    std::vector<float> block(static_cast<size_t>(kAudioBlock) * 2);
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (m_state != State::Playing || m_outputFailed) {
            m_wake.wait(lock);
            continue;
        }
        const uint64_t generation = m_generation;
        const int64_t segmentStart = m_segmentStart;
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
        while (!m_quit && generation == m_generation && m_state == State::Playing) {
            const double volume = m_volume;
            lock.unlock();
            m_mixer->setMasterGain(volume);
            if (m_mixer->mix(segmentStart + mixerTimeOf(written), kAudioBlock, block.data()) != VE_RESULT_OK)
                std::fill(block.begin(), block.end(), 0.0f);
            const bool ok = m_output->write(block.data(), kAudioBlock);
            const int64_t latency = ok ? m_output->latency() : 0;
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
        }
        if (!m_outputFailed && m_state != State::Playing) {
            lock.unlock();
            m_output->flush(); // paused or stopped: no sound lingers
            lock.lock();
        }
    }
}

} // namespace ve
