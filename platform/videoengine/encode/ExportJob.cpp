#include "videoengine/encode/ExportJob.h"

#include "videoengine/VideoEngine.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/common/EngineShared.h"
#include "videoengine/common/FfmpegUtil.h"
#include "videoengine/encode/Muxer.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace ve {

namespace {

// One picture being drawn while the encoder converts the other: the encoder hands a picture back as
// soon as it has converted it (a millisecond at 1080p), so a third would only cost memory (8 MB).
constexpr int kSlots = 2;
constexpr int kSoundChunks = 4; // pictures' sound mixed ahead of the encoder (a few kB each)

// The stretch, in seconds, over which the picture stream is held to its bit rate: longer lets
// detail borrow from still parts nearby; shorter bounds how far the encoder's buffer lets a file
// run over its rate.
constexpr double kShortestRateWindow = 0.5;
constexpr double kLongestRateWindow = 2.0;

void raisePercent(ExportControl& control, int value) {
    value = std::clamp(value, 0, 100);
    int current = control.percent.load();
    while (value > current && !control.percent.compare_exchange_weak(current, value)) {
    }
}

// The sound sample frames at 48 kHz of picture k: [start(k), start(k + 1)), the last one up to the end.
int64_t soundStart(int64_t k, int64_t frames, AVRational rate, int64_t totalSound) {
    if (k >= frames)
        return totalSound;
    return std::min<int64_t>(totalSound,
                             av_rescale_rnd(k, int64_t(kMixerRate) * rate.den, rate.num, AV_ROUND_NEAR_INF));
}

// The sound sample frames at 48 kHz of the first `frames` pictures.
int64_t soundFramesOf(int64_t frames, AVRational rate) {
    return av_rescale_rnd(frames, int64_t(kMixerRate) * rate.den, rate.num, AV_ROUND_NEAR_INF);
}

std::vector<uint8_t> blackFrame(int width, int height);

struct Outcome {
    int code;
    std::string detail;
};

// What an exception that ended a stage stands for: no memory, or the stage's own failure with the
// exception's text. Called inside a catch block.
Outcome currentOutcome(int failureCode, const std::string& stage) {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return {VE_ERROR_ALLOC_MEM, "out of memory while " + stage};
    } catch (const std::exception& e) {
        return {failureCode, stage + " failed: " + e.what()};
    } catch (...) {
        return {failureCode, stage + " failed"};
    }
}

// A picture on its way to the encoder: BGRA, or 4:2:0 planes where the frame could be drawn so.
struct Slot {
    std::vector<uint8_t> picture; // made when first needed
    FramePtr yuv;                 // a 4:2:0 frame lent to the encoder as it is; null: BGRA only
    uint8_t* planes[3] = {};
    int strides[3] = {};
    bool isYuv = false; // what the last drawing left in it
};

// The sound of one picture.
struct SoundChunk {
    std::vector<float> sound; // float stereo at 48 kHz
    int frames = 0;
};

// The sound of pictures 0, 1, 2, … in order, mixed on a thread of its own up to `capacity`
// pictures ahead of the encoder: mixing then runs beside both the drawing and the encoding. A ring
// of chunks made once, so passing sound through it allocates nothing.
class SoundAhead {
public:
    explicit SoundAhead(int capacity) : m_chunks(size_t(capacity)) {}

    // The chunk of the next picture to fill, once there is room; null once ended.
    SoundChunk* beginWrite() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_written - m_read < m_chunks.size() || m_ended; });
        return m_ended ? nullptr : &m_chunks[m_written % m_chunks.size()];
    }
    void endWrite() {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_written;
        m_changed.notify_all();
    }
    // The sound of the next picture to encode, once mixed; null once ended.
    const SoundChunk* beginRead() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_read < m_written || m_ended; });
        return m_ended ? nullptr : &m_chunks[m_read % m_chunks.size()];
    }
    void endRead() {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_read;
        m_changed.notify_all();
    }
    // After a fault, or once the encoder is done: both sides stop waiting.
    void end() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }

private:
    std::vector<SoundChunk> m_chunks;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_written = 0, m_read = 0;
    bool m_ended = false;
};

// Joins a thread however the scope is left, after telling it to end.
class ThreadGuard {
public:
    template <typename End>
    ThreadGuard(std::thread& thread, End end) : m_thread(thread), m_end(std::move(end)) {}
    ~ThreadGuard() {
        if (m_thread.joinable()) {
            m_end();
            m_thread.join();
        }
    }
    ThreadGuard(const ThreadGuard&) = delete;
    ThreadGuard& operator=(const ThreadGuard&) = delete;

private:
    std::thread& m_thread;
    std::function<void()> m_end;
};

// A queue of at most `capacity` slots in a ring: unlike std::deque it never allocates once made,
// however many pictures pass through it.
class SlotQueue {
public:
    explicit SlotQueue(size_t capacity) : m_items(capacity) {}
    bool empty() const { return m_size == 0; }
    Slot* front() const { return m_items[m_head]; }
    void pop_front() {
        m_head = (m_head + 1) % m_items.size();
        --m_size;
    }
    void push_back(Slot* slot) {
        m_items[(m_head + m_size) % m_items.size()] = slot;
        ++m_size;
    }

private:
    std::vector<Slot*> m_items;
    size_t m_head = 0, m_size = 0;
};

// Pictures and sound handed from the rendering thread to the encoder thread.
class Pipeline {
public:
    explicit Pipeline(int slots) : m_slots(size_t(slots)), m_free(size_t(slots)), m_ready(size_t(slots)) {
        for (Slot& s : m_slots)
            m_free.push_back(&s);
    }
    std::vector<Slot>& slots() { return m_slots; }

    Slot* takeFree() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_free.empty() || m_failed; });
        if (m_failed)
            return nullptr;
        Slot* slot = m_free.front();
        m_free.pop_front();
        return slot;
    }
    void putReady(Slot* slot) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ready.push_back(slot);
        m_changed.notify_all();
    }
    void close() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        m_changed.notify_all();
    }
    // Null once closed and empty, or after a failure.
    Slot* takeReady() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_ready.empty() || m_closed || m_failed; });
        if (m_failed || m_ready.empty())
            return nullptr;
        Slot* slot = m_ready.front();
        m_ready.pop_front();
        return slot;
    }
    void putFree(Slot* slot) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(slot);
        m_changed.notify_all();
    }
    void fail() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failed = true;
        m_changed.notify_all();
    }

private:
    std::vector<Slot> m_slots;
    SlotQueue m_free, m_ready; // each slot is in at most one of them
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false, m_failed = false;
};

class Exporter {
public:
    Exporter(const EncoderSettings& settings, int64_t duration, const ExportSources& sources,
             ExportControl& control)
        : m_settings(settings), m_duration(duration), m_sources(sources), m_control(control) {}

    ExportResult run(bool video, bool audio);

private:
    bool fault(int code, const std::string& detail) {
        if (!m_result.notifyCode) {
            m_result.notifyCode = code;
            m_result.detail = detail;
            m_result.systemError = m_muxer.systemError();
        }
        return false;
    }
    // Fills a full-size picture buffer: the rendered picture inside its black borders.
    bool renderInto(uint8_t* frame, int64_t k);
    // Draws picture k into a slot, into its 4:2:0 planes where the frame allows it.
    bool renderSlot(Slot& slot, int64_t k);
    // Whether pictures can go to the encoder as 4:2:0 planes, and the planes of such a slot (black
    // borders included).
    bool yuvSlots() const;
    bool makeYuvSlot(Slot& slot) const;
    // Mixes the sound of picture k; on a failure, says what failed.
    bool mixInto(SoundChunk& chunk, int64_t k, Outcome& failure);
    bool palettePass();
    bool encodePass(bool video, bool audio);
    bool soundOnly();

    EncoderSettings m_settings;
    int64_t m_duration;
    const ExportSources& m_sources;
    ExportControl& m_control;
    Muxer m_muxer;
    ExportResult m_result;
    AVRational m_rate{25, 1}; // the exact frame rate of m_settings.fps
    int64_t m_frames = 0, m_totalSound = 0;
    int m_stride = 0;
    int m_percentBase = 0, m_percentSpan = 100;
    bool m_encoding = false; // the encoders have been fed
};

bool Exporter::renderInto(uint8_t* frame, int64_t k) {
    uint8_t* inner = frame + size_t(m_settings.borders.top) * m_stride + size_t(m_settings.borders.left) * 4;
    // Exact to the µs: the renderer maps it to the source frame that starts at or before it.
    const int ret = m_sources.render(frameTimeUs(k, m_rate), inner, m_stride);
    if (ret != VE_RESULT_OK)
        return fault(VE_ERROR_DECODE_VIDEO,
                     "the picture at frame " + std::to_string(k) + " could not be drawn");
    return true;
}

bool Exporter::yuvSlots() const {
    // The borders keep chroma blocks whole: the picture starts on an even row and column.
    const Borders& b = m_settings.borders;
    return m_sources.renderYuv && m_muxer.takesYuv420() && b.left % 2 == 0 && b.top % 2 == 0;
}

bool Exporter::makeYuvSlot(Slot& slot) const {
    if (!slot.yuv)
        slot.yuv.reset(av_frame_alloc());
    if (!slot.yuv)
        return false;
    AVFrame* frame = slot.yuv.get();
    av_frame_unref(frame);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = m_muxer.frameWidth();
    frame->height = m_muxer.frameHeight();
    if (av_frame_get_buffer(frame, 0) < 0)
        return false;
    const int w = frame->width, h = frame->height;
    for (int i = 0; i < 3; ++i) {
        const int rows = i ? h / 2 : h, columns = i ? w / 2 : w;
        for (int y = 0; y < rows; ++y)
            memset(frame->data[i] + size_t(y) * frame->linesize[i], i ? 128 : 16, size_t(columns)); // black
        slot.planes[i] = frame->data[i];
        slot.strides[i] = frame->linesize[i];
    }
    return true;
}

bool Exporter::renderSlot(Slot& slot, int64_t k) {
    // An encoder that keeps its input frames (B-frames of FFmpeg's own encoders) may still hold
    // this one: draw into a fresh frame then.
    if (slot.yuv && !av_frame_is_writable(slot.yuv.get()) && !makeYuvSlot(slot))
        return fault(VE_ERROR_ALLOC_MEM, "no memory for a video frame");
    if (slot.yuv) {
        const Borders& b = m_settings.borders;
        uint8_t* inner[3];
        for (int i = 0; i < 3; ++i) {
            const int shift = i ? 1 : 0;
            inner[i] = slot.planes[i] + size_t(b.top >> shift) * slot.strides[i] + size_t(b.left >> shift);
        }
        const int ret = m_sources.renderYuv(frameTimeUs(k, m_rate), inner, slot.strides, m_muxer.yuvMatrix());
        slot.isYuv = ret == VE_RESULT_OK;
        if (slot.isYuv)
            return true;
        if (ret != ExportSources::kNeedsBgra)
            return fault(VE_ERROR_DECODE_VIDEO,
                         "the picture at frame " + std::to_string(k) + " could not be drawn");
    }
    if (slot.picture.empty())
        slot.picture = blackFrame(m_muxer.frameWidth(), m_muxer.frameHeight());
    return renderInto(slot.picture.data(), k);
}

bool Exporter::mixInto(SoundChunk& chunk, int64_t k, Outcome& failure) {
    const int64_t from = soundStart(k, m_frames, m_rate, m_totalSound);
    const int64_t to = soundStart(k + 1, m_frames, m_rate, m_totalSound);
    chunk.frames = int(to - from);
    if (chunk.frames <= 0)
        return true;
    chunk.sound.resize(size_t(chunk.frames) * 2);
    const int64_t t = from * 1000000 / kMixerRate;
    if (m_sources.mix(t, chunk.frames, chunk.sound.data()) != VE_RESULT_OK) {
        failure = {VE_ERROR_DECODE_AUDIO, "the sound at frame " + std::to_string(k) + " could not be mixed"};
        return false;
    }
    return true;
}

std::vector<uint8_t> blackFrame(int width, int height) {
    std::vector<uint8_t> frame(size_t(width) * height * 4, 0);
    for (size_t i = 3; i < frame.size(); i += 4)
        frame[i] = 255;
    return frame;
}

bool Exporter::palettePass() {
    std::vector<uint8_t> frame = blackFrame(m_muxer.frameWidth(), m_muxer.frameHeight());
    for (int64_t k = 0; k < m_frames; ++k) {
        if (!m_control.proceed())
            return false;
        if (!renderInto(frame.data(), k))
            return false;
        if (int code = m_muxer.paletteFrame(frame.data(), m_stride))
            return fault(code, m_muxer.error());
        raisePercent(m_control, int((k + 1) * 50 / m_frames));
    }
    if (int code = m_muxer.endPalette())
        return fault(code, m_muxer.error());
    m_percentBase = 50;
    m_percentSpan = 50;
    return true;
}

bool Exporter::encodePass(bool video, bool audio) {
    m_encoding = true;
    // A lent frame is free only once encoded; two still let the next picture be drawn while this
    // one is encoded, and a third (3 MB at 1080p) kept the export's memory above the command line's
    // for the drawing to run a picture further ahead.
    Pipeline pipeline(kSlots);
    if (video)
        for (Slot& slot : pipeline.slots()) {
            if (yuvSlots()) {
                if (!makeYuvSlot(slot)) // a BGRA picture only for the frames that need one
                    return fault(VE_ERROR_ALLOC_MEM, "no memory for a video frame");
            } else
                slot.picture = blackFrame(m_muxer.frameWidth(), m_muxer.frameHeight());
        }
    SoundAhead sound(kSoundChunks);

    // The mixer thread: the sound of every picture in order, until the encoder is done with it.
    Outcome mixerFailure{0, {}};
    std::thread mixer;
    ThreadGuard mixerGuard(mixer, [&] { sound.end(); });
    if (audio)
        mixer = std::thread([&] {
            try {
                for (int64_t k = 0; k < m_frames; ++k) {
                    SoundChunk* chunk = sound.beginWrite();
                    if (!chunk)
                        return;
                    if (!mixInto(*chunk, k, mixerFailure))
                        break;
                    sound.endWrite();
                }
            } catch (...) {
                mixerFailure = currentOutcome(VE_ERROR_DECODE_AUDIO, "mixing");
            }
            if (mixerFailure.code) {
                sound.end();
                pipeline.fail();
            }
        });

    // The encoder thread converts and encodes while this thread draws the next picture.
    int encoderCode = 0;
    std::string encoderDetail;
    std::thread encoder;
    ThreadGuard encoderGuard(encoder, [&] { pipeline.fail(); });
    encoder = std::thread([&] {
        try {
            int64_t done = 0;
            while (Slot* slot = pipeline.takeReady()) {
                // A 4:2:0 frame is lent to the encoder, not copied: free again once encoded.
                const bool lent = video && slot->isYuv;
                int code = !video ? 0
                           : lent ? m_muxer.takeVideoFrame(slot->yuv.get())
                                  : m_muxer.takeVideo(slot->picture.data(), m_stride);
                // A BGRA picture is converted once taken: the next picture can be drawn into it
                // while this one is encoded.
                if (!lent)
                    pipeline.putFree(slot);
                if (!code && video)
                    code = m_muxer.encodeTakenVideo();
                if (lent)
                    pipeline.putFree(slot);
                if (!code && audio) {
                    const SoundChunk* chunk = sound.beginRead();
                    if (!chunk) { // the mixer failed and says so
                        pipeline.fail();
                        return;
                    }
                    code = m_muxer.writeAudio(chunk->sound.data(), chunk->frames);
                    sound.endRead();
                }
                if (code) {
                    encoderCode = code;
                    encoderDetail = m_muxer.error();
                    pipeline.fail();
                    return;
                }
                ++done;
                raisePercent(m_control, m_percentBase + int(done * m_percentSpan / m_frames) - 1);
            }
        } catch (...) {
            const Outcome outcome =
                currentOutcome(video ? VE_ERROR_ENCODE_VIDEO : VE_ERROR_ENCODE_AUDIO, "encoding");
            encoderCode = outcome.code;
            encoderDetail = outcome.detail;
            pipeline.fail();
        }
    });

    bool ok = true;
    try {
        for (int64_t k = 0; k < m_frames && ok; ++k) {
            if (!m_control.proceed()) {
                ok = false;
                break;
            }
            Slot* slot = pipeline.takeFree();
            if (!slot)
                break; // the encoder or the mixer failed
            ok = !video || renderSlot(*slot, k);
            if (ok)
                pipeline.putReady(slot);
        }
    } catch (...) {
        const Outcome outcome = currentOutcome(video ? VE_ERROR_DECODE_VIDEO : VE_ERROR_DECODE_AUDIO,
                                               video ? "drawing" : "mixing");
        ok = fault(outcome.code, outcome.detail);
    }
    if (ok)
        pipeline.close();
    else
        pipeline.fail();
    encoder.join();
    // The encoder has taken all the sound it needs.
    sound.end();
    if (mixer.joinable())
        mixer.join();
    if (encoderCode)
        return fault(encoderCode, encoderDetail);
    if (mixerFailure.code)
        return fault(mixerFailure.code, mixerFailure.detail);
    return ok;
}

bool Exporter::soundOnly() {
    m_encoding = true;
    constexpr int kBlock = 4800; // 100 ms
    std::vector<float> sound(size_t(kBlock) * 2);
    for (int64_t from = 0; from < m_totalSound;) {
        if (!m_control.proceed())
            return false;
        const int n = int(std::min<int64_t>(kBlock, m_totalSound - from));
        if (m_sources.mix(from * 1000000 / kMixerRate, n, sound.data()) != VE_RESULT_OK)
            return fault(VE_ERROR_DECODE_AUDIO, "the sound could not be mixed");
        if (int code = m_muxer.writeAudio(sound.data(), n))
            return fault(code, m_muxer.error());
        from += n;
        raisePercent(m_control, int(from * 100 / m_totalSound) - 1);
    }
    return true;
}

ExportResult Exporter::run(bool video, bool audio) {
    m_settings.fps = clampFps(m_settings.fps);
    m_rate = frameRateOf(m_settings.fps);
    m_settings.width = makeEven(m_settings.width);
    m_settings.height = makeEven(m_settings.height);
    m_frames = exportFrameCount(m_duration, m_settings.fps);
    // With pictures the sound lasts as long as they do (silence where the timeline has ended
    // within the last picture), so that both streams end together.
    m_totalSound = video ? soundFramesOf(m_frames, m_rate) : m_duration * kMixerRate / 1000000;
    // The file follows the chosen rate over every stretch of a quarter of its length (0.5 … 2 s):
    // what the encoder may run ahead by stays a small share of a short export's size.
    m_settings.rateWindowSeconds =
        std::clamp(double(m_duration) / 4e6, kShortestRateWindow, kLongestRateWindow);

    if (int code = m_muxer.open(m_settings, video, audio)) {
        fault(code, m_muxer.error());
        m_muxer.finish(false);
        return m_result;
    }
    m_stride = m_muxer.frameWidth() * 4;
    bool ok;
    try {
        if (video) {
            ok = (!m_muxer.isGif() || palettePass()) && encodePass(true, audio && !m_muxer.isGif());
        } else {
            ok = soundOnly();
        }
    } catch (...) {
        // From the palette pass, the sound-only loop or setting up the encode pass (whose own
        // threads report their exceptions themselves).
        const Outcome outcome = currentOutcome(video ? VE_ERROR_DECODE_VIDEO : VE_ERROR_DECODE_AUDIO,
                                               video ? "drawing" : "mixing");
        ok = fault(outcome.code, outcome.detail);
    }
    m_result.stopped = !ok && !m_result.notifyCode && m_control.stop.load();
    // A stopped export still takes what the encoders hold (a few pictures, the video encoder's
    // look-ahead) so that picture and sound end together, and closes the file; the caller deletes
    // it. After a fault, or a stop during a GIF's palette pass, nothing more is encoded.
    const int code = m_muxer.finish(ok || (m_result.stopped && m_encoding));
    if (code && ok)
        fault(code, m_muxer.error());
    if (ok && !code)
        raisePercent(m_control, 100);
    return m_result;
}

} // namespace

void ExportControl::hold(bool held) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = held;
    }
    m_changed.notify_all();
}

bool ExportControl::proceed() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_held && !stop.load()) {
        m_waiting = true;
        // A stop is set without this lock (from any thread): looked at again every 50 ms.
        m_changed.wait_for(lock, std::chrono::milliseconds(50));
    }
    m_waiting = false;
    return !stop.load();
}

int64_t exportFrameCount(int64_t duration, double fps) {
    if (duration <= 0)
        return 0;
    const AVRational rate = frameRateOf(clampFps(fps));
    // Frame times in whole microseconds are rounded, so a timeline of n frames may end up to a
    // microsecond past the n-th frame's end: that is no frame of its own (it would be a black
    // one). Anything longer starts one.
    return std::max<int64_t>(
        1, av_rescale_rnd(duration - 1, rate.num, int64_t(AV_TIME_BASE) * rate.den, AV_ROUND_UP));
}

int exportDecoderThreads(int encoderThreads) {
    int threads = std::clamp(av_cpu_count() / 2, 2, 4);
    if (encoderThreads > 0)
        threads = std::min(threads, encoderThreads);
    return threads;
}

ExportResult runExport(const EncoderSettings& settings, int64_t duration, bool video, bool audio,
                       const ExportSources& sources, ExportControl& control) {
    Exporter exporter(settings, duration, sources, control);
    ExportResult result = exporter.run(video, audio);
    if (result.notifyCode)
        log(LogLevel::Error, "export of %s failed (%d): %s", settings.path.c_str(), result.notifyCode,
            result.detail.c_str());
    return result;
}

} // namespace ve
