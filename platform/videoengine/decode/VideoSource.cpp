#include "videoengine/decode/VideoSource.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace ve {
namespace {

constexpr int kMaxPictureSide = 8192;
// Reading ahead only while the asked times step forward by at most this much.
constexpr int64_t kMaxStepUs = 500000;
// Decoder threads at most for a paused preview's source (more gain little for one picture).
constexpr int kMaxPreviewThreads = 8;

} // namespace

std::unique_ptr<VideoSource> VideoSource::open(const std::string& path, int decoderThreads,
                                               size_t recentBudget) {
    // A source that keeps recent frames serves a paused preview, where a seek decodes up to a whole
    // group of pictures while the user waits: its decoder runs a frame thread per core this
    // process may use (taskset counts), so those frames decode in parallel.
    if (recentBudget > 0 && decoderThreads > 0)
        decoderThreads = std::max(decoderThreads, std::min(av_cpu_count(), kMaxPreviewThreads));
    std::unique_ptr<SnapshotReader> reader = SnapshotReader::open(path, decoderThreads);
    if (!reader)
        return nullptr;
    reader->setRecentFrameBudget(recentBudget);
    std::unique_ptr<VideoSource> source(new VideoSource());
    source->m_reader = std::move(reader);
    return source;
}

VideoSource::~VideoSource() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

bool VideoSource::matches(const Picture& slot, int64_t frameTime, int w, int h,
                          const VideoRequest& request) const {
    if (!slot.valid || slot.frameTime != frameTime || slot.width != w || slot.height != h ||
        !slot.effects.sameAs(request.effects))
        return false;
    if (!request.effects.maskPath.empty()) {
        const double region[4] = {request.srcLeft * w, request.srcTop * h, request.srcRight * w,
                                  request.srcBottom * h};
        if (!std::equal(region, region + 4, slot.region))
            return false;
    }
    if (request.blurred) {
        const int bh = std::max(8, request.frameHeight / 8);
        if (slot.blurred.empty() || slot.blurHeight != bh)
            return false;
    }
    return true;
}

bool VideoSource::produce(const VideoRequest& request, Picture& slot, bool onlyIfNew) {
    const AVFrame* frame = m_reader->frameAt(request.sourceTime);
    m_seeks.store(m_reader->seekCount());
    if (!frame)
        return false;
    const int64_t frameTime = m_reader->lastFrameTime();
    const int rotation = m_reader->rotation();
    const bool quarter = rotation == 90 || rotation == 270;
    const int nativeW = quarter ? frame->height : frame->width;
    const int nativeH = quarter ? frame->width : frame->height;
    // The size that maps the shown part one to one onto the destination, but never far above the
    // source's own size.
    const double regionW = std::max(1e-6, request.srcRight - request.srcLeft);
    const double regionH = std::max(1e-6, request.srcBottom - request.srcTop);
    const int w = std::clamp(static_cast<int>(std::lround(std::min(
                                 request.destWidth / regionW, std::max<double>(nativeW, request.destWidth)))),
                             1, kMaxPictureSide);
    const int h =
        std::clamp(static_cast<int>(std::lround(std::min(request.destHeight / regionH,
                                                         std::max<double>(nativeH, request.destHeight)))),
                   1, kMaxPictureSide);
    if (matches(slot, frameTime, w, h, request))
        return true;
    if (onlyIfNew && matches(m_current, frameTime, w, h, request))
        return true; // the renderer has this one already
    if (&slot == &m_current && matches(m_ahead, frameTime, w, h, request)) {
        std::swap(m_current, m_ahead); // made ahead by the worker
        m_ahead.valid = false;
        return true;
    }
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    slot.valid = false;
    slot.hasAlpha = desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
    slot.pixels.resize(static_cast<size_t>(w) * h * 4);
    if (!m_converter.convert(frame, rotation, w, h, slot.pixels.data()))
        return false;
    ImageView view{slot.pixels.data(), w, h, w * 4};
    if (slot.hasAlpha)
        premultiply(view);
    const double region[4] = {request.srcLeft * w, request.srcTop * h, request.srcRight * w,
                              request.srcBottom * h};
    if (!request.effects.none())
        applyPictureEffects(view, request.effects, region[0], region[1], region[2], region[3], m_scratch);
    slot.blurred.clear();
    if (request.blurred && request.frameHeight > 0) {
        // A small copy, blurred; stretched over the frame the blur hides the upscaling.
        const int bh = std::max(8, request.frameHeight / 8);
        const int bw =
            std::max(8, static_cast<int>(std::lround(bh * static_cast<double>(nativeW) / nativeH)));
        slot.blurred.resize(static_cast<size_t>(bw) * bh * 4);
        if (m_blurConverter.convert(frame, rotation, bw, bh, slot.blurred.data())) {
            ImageView small{slot.blurred.data(), bw, bh, bw * 4};
            if (slot.hasAlpha)
                premultiply(small);
            boxBlur(small, std::max(1, bh / 24), 3);
            slot.blurWidth = bw;
            slot.blurHeight = bh;
        } else {
            slot.blurred.clear();
        }
    }
    slot.width = w;
    slot.height = h;
    slot.frameTime = frameTime;
    slot.effects = request.effects;
    std::copy(region, region + 4, slot.region);
    slot.valid = true;
    return true;
}

const VideoSource::Picture* VideoSource::fetch(const VideoRequest& request) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_jobRunning; });
    m_jobPending = false;
    if (!produce(request, m_current, false))
        return nullptr;
    readAheadAfter(request, false);
    return &m_current;
}

const AVFrame* VideoSource::fetchFrame(const VideoRequest& request, int width, int height, YuvMatrix matrix) {
    // A job waiting for the worker stays: when this frame is declined, fetch() finds it made.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_jobRunning; });
    if (m_rawUnfit || m_reader->isStill())
        return nullptr;
    const AVFrame* frame = m_reader->frameAt(request.sourceTime);
    m_seeks.store(m_reader->seekCount());
    if (!frame)
        return nullptr;
    if (frame->format != AV_PIX_FMT_YUV420P || sourceFullRange(frame) || m_reader->rotation() != 0) {
        m_rawUnfit = true;
        return nullptr;
    }
    // Samples of another matrix are converted through BGRA like any other picture.
    const int wanted = matrix == YuvMatrix::Bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    if (frame->width != width || frame->height != height || sourceMatrix(frame) != wanted)
        return nullptr;
    if (!m_raw)
        m_raw.reset(av_frame_alloc());
    if (!m_raw)
        return nullptr;
    av_frame_unref(m_raw.get());
    // A reference: the read-ahead decodes the next frame into a buffer of its own meanwhile.
    if (av_frame_ref(m_raw.get(), frame) < 0)
        return nullptr;
    readAheadAfter(request, true);
    return m_raw.get();
}

void VideoSource::readAheadAfter(const VideoRequest& request, bool raw) {
    // Playing on: ask the worker for the frame the caller names next, or else one step further.
    const int64_t previous = m_lastAsked;
    const int64_t step = request.sourceTime - previous;
    m_lastAsked = request.sourceTime;
    int64_t ahead = -1;
    if (request.nextSourceTime == VideoRequest::kGuessNext) {
        if (previous >= 0 && step > 0 && step <= kMaxStepUs)
            ahead = request.sourceTime + step;
    } else if (request.nextSourceTime > request.sourceTime) {
        ahead = request.nextSourceTime;
    }
    if (!m_reader->isStill() && ahead >= 0) {
        m_job = request;
        m_job.sourceTime = ahead;
        m_jobRaw = raw;
        m_jobPending = true;
        if (!m_worker.joinable())
            m_worker = std::thread([this] { workerLoop(); });
        m_wake.notify_all();
    }
}

void VideoSource::prefetch(const VideoRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_reader->isStill())
        return; // a picture costs nothing after its first decode
    if (m_jobRunning && m_working.sourceTime == request.sourceTime)
        return; // the read-ahead is making it already
    m_job = request;
    m_jobRaw = false;
    m_jobPending = true;
    if (!m_worker.joinable())
        m_worker = std::thread([this] { workerLoop(); });
    m_wake.notify_all();
}

void VideoSource::workerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (!m_jobPending) {
            m_wake.wait(lock);
            continue;
        }
        m_working = m_job;
        const bool raw = m_jobRaw;
        m_jobPending = false;
        m_jobRunning = true;
        lock.unlock();
        if (raw) {
            // Decoded only: the next fetchFrame finds it in the reader's hand.
            m_reader->frameAt(m_working.sourceTime);
            m_seeks.store(m_reader->seekCount());
        } else {
            // m_current is only read here: the renderer waits for this job before it touches it.
            produce(m_working, m_ahead, true);
        }
        lock.lock();
        m_jobRunning = false;
        m_wake.notify_all();
    }
}

} // namespace ve
