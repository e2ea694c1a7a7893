#include "videoengine/decode/VideoSource.h"

#include "videoengine/decode/ScrubCache.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace ve {
namespace {

constexpr int kMaxSourceSide = 8192;
// Reading ahead only while the asked times step forward by at most this much.
constexpr int64_t kMaxStepUs = 500000;
// Frame threads of a preview's source. At least five however few the cores: the scheduler shares
// busy cores among runnable threads, and beside two busy processes on two cores a 4K HEVC play with
// three threads (a thread per core and one more) got 0.83 of a core for its decoder and fell up to
// 1.8 s behind the sound; with five at most 0.7 s. Each thread holds its own decoded pictures (a
// paused 4K HEVC clip: 421 MB with three, 550 MB with five, what a four-core machine held
// already). At most eight: more gain little for one picture.
constexpr int kMinPreviewThreads = 5;
constexpr int kMaxPreviewThreads = 8;
// Frames a paused preview's source decodes ahead at most (the longest group of pictures it fills).
constexpr int kMaxFillFrames = 300;

} // namespace

std::unique_ptr<VideoSource> VideoSource::open(const std::string& path, int decoderThreads,
                                               size_t lookAroundBudget, bool forwardOnly) {
    // A source that keeps recent frames serves a preview, where a seek decodes up to a whole group
    // of pictures while the user waits and a play behind its clock decodes as fast as it can: its
    // decoder runs a frame thread per core this process may use (taskset counts) and one more, so
    // that a thread waiting for the rows of the picture it refers to leaves no core idle (a 4K HEVC
    // play on two cores kept 1.7 of them busy with two threads, 1.8 with three), and at least
    // kMinPreviewThreads for the share of busy cores.
    if (lookAroundBudget > 0 && decoderThreads > 0)
        decoderThreads =
            std::max(decoderThreads, std::clamp(av_cpu_count() + 1, kMinPreviewThreads, kMaxPreviewThreads));
    std::unique_ptr<SnapshotReader> reader = SnapshotReader::open(path, decoderThreads);
    if (!reader)
        return nullptr;
    reader->setRecentFrameBudget(std::min(lookAroundBudget, kDecodedShare));
    reader->keepFrameBefore(!forwardOnly);
    std::unique_ptr<VideoSource> source(new VideoSource());
    // An export's pictures go on to the encoder: their colours exact (a preview keeps the fast path).
    source->m_converter.setExact(forwardOnly);
    source->m_blurConverter.setExact(forwardOnly);
    if (lookAroundBudget > kDecodedShare && !reader->isStill()) {
        source->m_scrub = std::make_unique<ScrubCache>(lookAroundBudget - kDecodedShare);
        VideoSource* self = source.get();
        reader->setKeptFrameListener([self](const AVFrame* frame, int64_t start, int64_t until) {
            self->keepConverted(frame, start, until);
        });
    }
    source->m_keyTimes = reader->keyFrameTimes();
    source->m_still = reader->isStill();
    source->m_pictureArea = reader->pictureArea();
    source->m_decoderThreads = reader->decoderThreads();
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
    sws_freeContext(m_scaler);
}

bool VideoSource::playing(const VideoRequest& request) {
    return request.nextSourceTime != VideoRequest::kGuessNext;
}

int64_t VideoSource::timeBefore(int64_t time) const {
    return m_reader->timeBefore(time);
}

const AVFrame* VideoSource::readFrame(int64_t sourceTime, bool playing, bool skipLoopFilter) {
    m_reader->setRoughAccepted(playing);
    m_reader->setSkipLoopFilter(playing && skipLoopFilter);
    // Behind its clock a play decodes the references alone: the frames nothing refers to are left
    // out and the frame before each stands in for it (a rough picture, drawn exactly when paused).
    m_reader->setDropNonReferences(playing && skipLoopFilter);
    const int64_t seeksBefore = m_reader->seekCount();
    const AVFrame* frame = m_reader->frameAt(sourceTime);
    if (!playing) {
        m_playReach = -1; // looking around or exporting: the next play starts wherever it asks
    } else {
        // A seek to a time before a frame this play already decoded re-decodes from a key frame
        // what was decoded once: the read-ahead ran past the next ask, or the asks went back.
        if (m_reader->seekCount() > seeksBefore && m_playReach >= 0 && sourceTime < m_playReach)
            m_seeksBack.fetch_add(1);
        if (frame)
            m_playReach = std::max(m_playReach, m_reader->lastFrameTime());
    }
    m_seeks.store(m_reader->seekCount());
    m_decoded.store(m_reader->decodedFrames());
    return frame;
}

int64_t VideoSource::keyFrameAtOrBefore(int64_t sourceTime) const {
    if (m_still)
        return -1;
    const auto after = std::upper_bound(m_keyTimes.begin(), m_keyTimes.end(), sourceTime);
    return after == m_keyTimes.begin() ? -1 : *(after - 1);
}

auto VideoSource::keptFits(const VideoRequest& request) const {
    int w = 0, h = 0;
    pictureSize(request, m_nativeW, m_nativeH, w, h);
    return [this, &request, w, h](const Picture& p) { return matches(p, p.frameTime, w, h, request); };
}

const VideoSource::Picture* VideoSource::keptFor(const VideoRequest& request) const {
    if (!m_scrub || m_nativeW <= 0)
        return nullptr;
    return m_scrub->find(m_reader->streamTimeOf(request.sourceTime), keptFits(request));
}

int64_t VideoSource::nearestTime(const VideoRequest& request) {
    const int64_t target = request.sourceTime;
    if (m_reader->isStill() || m_reader->holdsRecent(target))
        return target;
    if (keptFor(request))
        return target;
    // A key frame's time may lie a frame after the frame it starts (see SnapshotReader): asked
    // there, the decoder goes on one frame.
    const int64_t key = keyFrameAtOrBefore(target);
    const int64_t reach = m_reader->lastFrameTime() + kNearestReachUs;
    if (m_reader->decodesOnTo(std::min(target, reach))) {
        if (target <= reach)
            return target;
        if (key < 0 || key <= reach)
            return reach; // decoding on comes nearer than the key frame
    }
    return key >= 0 ? key : target;
}

VideoRequest VideoSource::answered(const VideoRequest& request) {
    VideoRequest r = request;
    if (request.nearest)
        r.sourceTime = nearestTime(request);
    return r;
}

bool VideoSource::matches(const Picture& slot, int64_t frameTime, int w, int h,
                          const VideoRequest& request) const {
    if (!slot.valid || slot.frameTime != frameTime || slot.width != w || slot.height != h ||
        !slot.effects.sameAs(request.effects) || (slot.rough && !playing(request)))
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

void VideoSource::pictureSize(const VideoRequest& request, int nativeW, int nativeH, int& w, int& h) const {
    // The size that maps the shown part one to one onto the destination, but never far above the
    // source's own size.
    const double regionW = std::max(1e-6, request.srcRight - request.srcLeft);
    const double regionH = std::max(1e-6, request.srcBottom - request.srcTop);
    w = std::clamp(static_cast<int>(std::lround(
                       std::min(request.destWidth / regionW, std::max<double>(nativeW, request.destWidth)))),
                   1, kMaxSourceSide);
    h = std::clamp(static_cast<int>(std::lround(std::min(request.destHeight / regionH,
                                                         std::max<double>(nativeH, request.destHeight)))),
                   1, kMaxSourceSide);
}

bool VideoSource::scrubbing(const VideoRequest& request) const {
    // A preview that plays names the frame it asks next; paused, it cannot know.
    return m_scrub && request.nextSourceTime == VideoRequest::kGuessNext;
}

bool VideoSource::produce(const VideoRequest& request, Picture& slot, bool onlyIfNew) {
    const bool scrub = scrubbing(request);
    auto copyKept = [&](const Picture& kept) {
        if (&slot == &kept || matches(slot, kept.frameTime, kept.width, kept.height, request))
            return;
        if (onlyIfNew && matches(m_current, kept.frameTime, kept.width, kept.height, request))
            return; // the renderer has this one already
        if (&slot == &m_current && matches(m_ahead, kept.frameTime, kept.width, kept.height, request)) {
            std::swap(m_current, m_ahead); // made ahead by the worker
            m_ahead.valid = false;
            return;
        }
        slot = kept; // the vectors keep their storage
    };
    // Kept pictures serve a playing preview too: playing on from a pause reads the pictures the
    // paused source decoded ahead, while its reader stays where that decoding stopped, so the play
    // decodes on from there instead of going back to a key frame.
    if (const Picture* kept = keptFor(request)) {
        copyKept(*kept);
        return true;
    }
    // Made ahead while the play showed the kept pictures (as the asks then asked; another size or
    // other effects now are decoded anew).
    bool standIn = false;
    if (const Picture* held = takePlayAhead(request, standIn)) {
        if (keptFits(request)(*held)) {
            copyKept(*held);
            slot.rough = slot.rough || standIn;
            return true;
        }
        m_playAhead.clear();
    }
    // Once the reader keeps frames (after an ask back, or decoding ahead), each frame it decodes
    // on the way is converted and kept too. The first jump decodes as fast as it can (skipping
    // what it may); decoding ahead while paused fills the group after it.
    if (scrub)
        m_keepFor = &request;
    else if (m_scrub && request.nextSourceTime != VideoRequest::kGuessNext)
        m_reader->stopLookingAround(); // playing: the frames on are not kept (nor allocated for)
    // Playing on through frames served from the reader's recent ones continues from where its
    // decoder stands; scrubbing keeps its own course.
    m_reader->parkOnServe(!scrub);
    const AVFrame* frame = readFrame(request.sourceTime, playing(request), request.skipLoopFilter);
    m_keepFor = nullptr;
    if (!frame)
        return false;
    const bool rough = m_reader->frameRough();
    const int64_t frameTime = m_reader->lastFrameTime();
    const int rotation = m_reader->rotation();
    const bool quarter = rotation == 90 || rotation == 270;
    m_nativeW = quarter ? frame->height : frame->width;
    m_nativeH = quarter ? frame->width : frame->height;
    int w = 0, h = 0;
    pictureSize(request, m_nativeW, m_nativeH, w, h);
    // A picture made earlier from the same frame is rough too when that frame now stands in for
    // one left out (see SnapshotReader::setDropNonReferences).
    if (matches(slot, frameTime, w, h, request)) {
        slot.rough = slot.rough || rough;
        return true;
    }
    // The renderer has this one already. Left as it is: it is the renderer's picture of the ask it
    // answered, exact or not; where that frame stands in for the next ask, the fetch of that ask marks
    // it (the worker never writes the renderer's picture).
    if (onlyIfNew && matches(m_current, frameTime, w, h, request))
        return true;
    if (&slot == &m_current && matches(m_ahead, frameTime, w, h, request)) {
        std::swap(m_current, m_ahead); // made ahead by the worker
        m_ahead.valid = false;
        m_current.rough = m_current.rough || rough;
        return true;
    }
    if (scrub) {
        // Converted already while the reader kept it (its span may still be unknown: then it is
        // made here and not kept).
        const Picture* kept = m_scrub->find(m_reader->streamTimeOf(frameTime), [&](const Picture& p) {
            return matches(p, p.frameTime, w, h, request);
        });
        if (kept && kept->frameTime == frameTime) {
            copyKept(*kept);
            slot.rough = slot.rough || rough;
            return true;
        }
    }
    if (!convert(frame, frameTime, request, w, h, slot))
        return false;
    slot.rough = rough;
    return true;
}

bool VideoSource::convert(const AVFrame* frame, int64_t frameTime, const VideoRequest& request, int w, int h,
                          Picture& slot) {
    const int rotation = m_reader->rotation();
    const bool quarter = rotation == 90 || rotation == 270;
    const int nativeW = quarter ? frame->height : frame->width;
    const int nativeH = quarter ? frame->width : frame->height;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    slot.valid = false;
    slot.rough = false; // the caller marks a rough frame's picture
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
        applyPictureEffects(view, request.effects, region[0], region[1], region[2], region[3], m_scratch,
                            &m_faces, frameTime);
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
            // A box reaching 1/24 of the copy's height each side, whatever the frame's size.
            boxBlur(small, bh / 24.0 - 0.5, 3);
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

size_t VideoSource::convertedBytes(const AVFrame* frame, const VideoRequest& request, int& w, int& h) const {
    const int rotation = m_reader->rotation();
    const bool quarter = rotation == 90 || rotation == 270;
    const int nativeW = quarter ? frame->height : frame->width;
    const int nativeH = quarter ? frame->width : frame->height;
    pictureSize(request, nativeW, nativeH, w, h);
    size_t bytes = static_cast<size_t>(w) * h * 4;
    if (request.blurred && request.frameHeight > 0) {
        // The blurred backdrop, as convert makes it.
        const int bh = std::max(8, request.frameHeight / 8);
        const int bw =
            std::max(8, static_cast<int>(std::lround(bh * static_cast<double>(nativeW) / nativeH)));
        bytes += static_cast<size_t>(bw) * bh * 4;
    }
    return bytes;
}

void VideoSource::keepConverted(const AVFrame* frame, int64_t start, int64_t until) {
    if (!m_keepFor || !m_scrub)
        return;
    const VideoRequest& request = *m_keepFor;
    int w = 0, h = 0;
    const size_t need = convertedBytes(frame, request, w, h);
    const int64_t frameTime = m_reader->timeOfStream(start);
    const auto fits = [&](const Picture& p) { return matches(p, frameTime, w, h, request); };
    if (m_scrub->extend(start, until, fits))
        return;
    Picture* slot =
        m_scrub->add(start, until, frame->key_frame != 0, need, m_reader->streamTimeOf(request.sourceTime));
    if (!slot)
        return;
    if (!convert(frame, frameTime, request, w, h, *slot))
        slot->valid = false;
    m_scrub->commit(slot);
}

const VideoSource::Picture* VideoSource::fetch(const VideoRequest& request) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (playing(request)) {
        m_playBehind = request.skipLoopFilter;
        m_playAt = request.sourceTime;
        m_pausedHold = false; // the play is on: no further ahead of it than kPlayAheadUs
        m_wake.notify_all();  // a Warm job waiting for the play goes on
    }
    // A Warm job uses the reader alone: a kept picture is served beside it, without waiting, and
    // one still waiting for the worker stays handed to it (a play's first asks come at once while
    // it catches up with its clock, before the worker of a busy machine gets to run).
    if (warmsBeside(request)) {
        if (m_jobKind != Job::Warm)
            m_jobPending = false;
    } else {
        // A warm-up not yet begun that this play's ask has come up to is left to the worker: it
        // decodes there as a play does, where the ask itself could take a frame a paused look kept
        // in the reader and leave the decoder standing behind it.
        const bool warmHere = warmWaitsFor(request);
        m_fillStop = true;
        m_wake.notify_all(); // a Warm job waiting for the play ends
        m_wake.wait(lock, [&] { return !m_jobRunning && !(warmHere && m_jobPending); });
        m_fillStop = false;
        m_jobPending = false;
    }
    // Copied only for a drag: a request's copy allocates (the mask's path), and a play allocates
    // nothing per frame.
    std::optional<VideoRequest> standIn;
    if (request.nearest)
        standIn = answered(request);
    if (!produce(standIn ? *standIn : request, m_current, false))
        return nullptr;
    if (!request.nearest)
        readAheadAfter(request, Job::Convert);
    return &m_current;
}

void VideoSource::takeReader(std::unique_lock<std::mutex>& lock) {
    m_fillStop = true;
    m_wake.notify_all(); // a Warm job waiting for the play ends
    m_wake.wait(lock, [this] { return !m_jobRunning; });
    m_fillStop = false;
    m_playAhead.clear(); // the reader answers asks of this kind
}

const AVFrame* VideoSource::fetchFrame(const VideoRequest& request, int width, int height, YuvMatrix matrix) {
    // A job waiting for the worker stays: when this frame is declined, fetch() finds it made.
    std::unique_lock<std::mutex> lock(m_mutex);
    takeReader(lock);
    if (m_rawUnfit || m_reader->isStill())
        return nullptr;
    const AVFrame* frame =
        readFrame(request.nearest ? nearestTime(request) : request.sourceTime, playing(request));
    if (!frame)
        return nullptr;
    if (frame->format != AV_PIX_FMT_YUV420P || sourceFullRange(frame) || m_reader->rotation() != 0) {
        m_rawUnfit = true;
        return nullptr;
    }
    // Samples of another matrix are converted through BGRA like any other picture.
    if (frame->width != width || frame->height != height || sourceMatrix(frame) != swsMatrix(matrix))
        return nullptr;
    if (!m_raw)
        m_raw.reset(av_frame_alloc());
    if (!m_raw)
        return nullptr;
    av_frame_unref(m_raw.get());
    // A reference: the read-ahead decodes the next frame into a buffer of its own meanwhile.
    if (av_frame_ref(m_raw.get(), frame) < 0)
        return nullptr;
    if (!request.nearest)
        readAheadAfter(request, Job::Raw);
    return m_raw.get();
}

bool VideoSource::produceScaled(int64_t sourceTime, Scaled& slot) {
    const AVFrame* frame = readFrame(sourceTime, false);
    if (!frame)
        return false;
    if (frame->format != AV_PIX_FMT_YUV420P || sourceFullRange(frame) || m_reader->rotation() != 0 ||
        sourceMatrix(frame) != swsMatrix(m_scaledMatrix)) {
        m_scaledUnfit = true;
        return false;
    }
    const int64_t frameTime = m_reader->lastFrameTime();
    if (slot.valid && slot.frameTime == frameTime && slot.frame->width == m_scaledW &&
        slot.frame->height == m_scaledH)
        return true;
    slot.valid = false;
    if (!slot.frame)
        slot.frame.reset(av_frame_alloc());
    AVFrame* out = slot.frame.get();
    if (!out)
        return false;
    // One buffer per slot for as long as the size holds: no fresh pages per frame.
    if (out->width != m_scaledW || out->height != m_scaledH || !out->data[0]) {
        av_frame_unref(out);
        out->format = AV_PIX_FMT_YUV420P;
        out->width = m_scaledW;
        out->height = m_scaledH;
        if (av_frame_get_buffer(out, 0) < 0)
            return false;
    }
    // Bilinear, as the BGRA pictures are scaled: the same look. Both sides are limited-range 4:2:0
    // in one matrix, so the samples are only resampled, never converted.
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AV_PIX_FMT_YUV420P, m_scaledW,
                                    m_scaledH, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler ||
        sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, out->data, out->linesize) <= 0)
        return false;
    slot.frameTime = frameTime;
    slot.valid = true;
    return true;
}

const AVFrame* VideoSource::fetchScaled(const VideoRequest& request, int width, int height,
                                        YuvMatrix matrix) {
    std::unique_lock<std::mutex> lock(m_mutex);
    takeReader(lock);
    if (m_scaledUnfit || m_reader->isStill() || width < 2 || height < 2 || width % 2 || height % 2 ||
        width > kMaxSourceSide || height > kMaxSourceSide)
        return nullptr;
    if (width != m_scaledW || height != m_scaledH || matrix != m_scaledMatrix) {
        m_scaledW = width;
        m_scaledH = height;
        m_scaledMatrix = matrix;
        m_scaledAhead.valid = false;
        m_scaledCurrent.valid = false;
    }
    // A job of another kind waiting for the worker stays: when this frame is declined, fetch()
    // finds its picture made.
    if (m_jobPending && m_jobKind == Job::Scaled)
        m_jobPending = false;
    const int64_t askedTime = request.nearest ? nearestTime(request) : request.sourceTime;
    const AVFrame* frame = readFrame(askedTime, playing(request));
    if (!frame)
        return nullptr;
    const int64_t frameTime = m_reader->lastFrameTime();
    if (m_scaledAhead.valid && m_scaledAhead.frameTime == frameTime && !m_scaledUnfit) {
        std::swap(m_scaledCurrent, m_scaledAhead); // made ahead by the worker
        m_scaledAhead.valid = false;
    } else if (!produceScaled(askedTime, m_scaledCurrent)) {
        return nullptr;
    }
    if (!request.nearest)
        readAheadAfter(request, Job::Scaled);
    return m_scaledCurrent.frame.get();
}

void VideoSource::prefetchScaled(const VideoRequest& request, int width, int height, YuvMatrix matrix) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_reader->isStill() || request.nearest)
        return;
    if (m_jobRunning && m_working.sourceTime == request.sourceTime)
        return; // the read-ahead is making it already
    if (m_scaledUnfit || width < 2 || height < 2 || width % 2 || height % 2 || width > kMaxSourceSide ||
        height > kMaxSourceSide) {
        startJob(request, request.sourceTime, Job::Convert); // the picture the BGRA path needs instead
        return;
    }
    if (width != m_scaledW || height != m_scaledH || matrix != m_scaledMatrix) {
        if (m_jobRunning)
            return; // the worker reads the size: fetchScaled makes this one itself
        m_scaledW = width;
        m_scaledH = height;
        m_scaledMatrix = matrix;
        m_scaledAhead.valid = false;
        m_scaledCurrent.valid = false;
    }
    startJob(request, request.sourceTime, Job::Scaled);
}

void VideoSource::readAheadAfter(const VideoRequest& request, Job kind) {
    if (!playing(request))
        m_warmedTo = -1; // the next play warms its own frame
    // Playing on: ask the worker for the frame the caller names next, or else one step further.
    const int64_t previous = m_lastAsked;
    const int64_t step = request.sourceTime - previous;
    m_lastAsked = request.sourceTime;
    int64_t ahead = -1;
    if (kind == Job::Convert && scrubbing(request)) {
        // Paused: the rest of the group of pictures, while the preview stands still.
        startJob(request, request.sourceTime, Job::Fill);
        return;
    }
    if (request.nextSourceTime == VideoRequest::kGuessNext) {
        if (previous >= 0 && step > 0 && step <= kMaxStepUs)
            ahead = request.sourceTime + step;
    } else if (request.nextSourceTime > request.sourceTime) {
        ahead = request.nextSourceTime;
    }
    if (m_reader->isStill() || ahead < 0)
        return;
    if (kind == Job::Convert && warmPastKept(request, ahead))
        return;
    if (kind == Job::Convert && warmPendingFor(ahead))
        return; // the warm-up not yet begun goes there: the next fetch waits for it
    if (kind == Job::Convert && warmsTo(ahead))
        return; // the warm-up goes there: the fetch of it waits for it or finds it made
    startJob(request, ahead, kind);
}

bool VideoSource::warmsBeside(const VideoRequest& request) const {
    const bool warming = m_jobRunning ? m_runningKind == Job::Warm : m_jobPending && m_jobKind == Job::Warm;
    return warming && (keptAnswers(request) || heldAnswers(request));
}

bool VideoSource::warmsTo(int64_t sourceTime) const {
    return m_jobRunning && m_runningKind == Job::Warm && sourceTime >= m_working.sourceTime;
}

bool VideoSource::heldAnswers(const VideoRequest& request) const {
    bool standIn = false;
    const ptrdiff_t i = heldIndexFor(request, standIn);
    return i >= 0 && keptFits(request)(*m_playAhead[static_cast<size_t>(i)].picture);
}

bool VideoSource::warmPendingFor(int64_t sourceTime) const {
    return m_jobPending && m_jobKind == Job::Warm && sourceTime >= m_job.sourceTime &&
           sourceTime - m_job.sourceTime <= kMaxStepUs;
}

bool VideoSource::warmWaitsFor(const VideoRequest& request) const {
    return playing(request) && warmPendingFor(request.sourceTime);
}

bool VideoSource::keptAnswers(const VideoRequest& request) const {
    return !request.nearest && playing(request) && keptFor(request) != nullptr;
}

bool VideoSource::warmPastKept(const VideoRequest& request, int64_t next) {
    // A play from a paused frame first shows the pictures kept while it stood still, and its reader
    // decodes nothing until they end. Where the paused walk to their end was cut short (a Play soon
    // after a Stop, on busy cores) the reader still stands at the paused frame, and the first frame
    // past them decoded the whole way there while the picture stood (a 4K HEVC clip: 12 frames in
    // 2.1 s with two busy processes). The worker decodes on to that frame while the kept ones are
    // shown.
    if (!m_scrub || m_nativeW <= 0 || !playing(request))
        return false;
    const auto fits = keptFits(request);
    int64_t ts = m_reader->streamTimeOf(next);
    ScrubCache::Span span;
    if (!m_scrub->spanAt(ts, fits, span))
        return false; // not kept: read ahead as usual
    for (int i = 0; i < kMaxFillFrames; ++i) {
        if (span.until == INT64_MAX)
            return true; // kept to the file's end
        ts = span.until;
        if (!m_scrub->spanAt(ts, fits, span))
            break;
    }
    const int64_t past = m_reader->timeOfStream(ts);
    if (past != m_warmedTo) {
        m_warmedTo = past;
        startJob(request, past, Job::Warm);
        // The grid of the play's asks, for the frames decoded on past that one.
        m_job.nextSourceTime = next;
        m_jobStep = next - request.sourceTime;
    }
    return true;
}

void VideoSource::startJob(const VideoRequest& request, int64_t sourceTime, Job kind) {
    m_job = request;
    m_job.sourceTime = sourceTime;
    m_jobKind = kind;
    m_jobDeep = false;
    m_jobPending = true; // a fill running now gives way to it
    if (!m_worker.joinable())
        m_worker = std::thread([this] { workerLoop(); });
    m_wake.notify_all();
}

void VideoSource::prefetch(const VideoRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_reader->isStill() || request.nearest)
        return; // a picture costs nothing after its first decode; a drag takes what is at hand
    if (m_jobRunning && m_working.sourceTime == request.sourceTime)
        return; // the read-ahead is making it already
    if (warmsBeside(request))
        return; // kept or made: the fetch copies it beside the warm-up, which goes on
    if (warmsTo(request.sourceTime))
        return; // the warm-up goes there: the fetch of it waits for it or finds it made
    startJob(request, request.sourceTime, Job::Convert);
}

void VideoSource::decodeOnWhilePaused(const VideoRequest& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_scrub || m_reader->isStill() || !playing(request) || request.nearest ||
        request.nextSourceTime <= request.sourceTime)
        return;
    m_pausedHold = true;
    m_playBehind = false; // the time is free: the frames made now are exact
    const bool warming = m_jobRunning ? m_runningKind == Job::Warm : m_jobPending && m_jobKind == Job::Warm;
    if (warming) {
        m_wake.notify_all(); // one waiting for the play goes on
        return;
    }
    startJob(request, request.sourceTime, Job::Warm);
    m_job.skipLoopFilter = false;
    m_jobStep = request.nextSourceTime - request.sourceTime;
    m_jobDeep = true;
}

size_t VideoSource::scrubBytes() const {
    return m_scrub ? m_scrub->bytes() : 0;
}

size_t VideoSource::scrubBudget() const {
    return m_scrub ? m_scrub->budget() : 0;
}

void VideoSource::waitIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [this] { return (!m_jobRunning || warmStaysWaiting()) && !m_jobPending; });
}

bool VideoSource::warmStaysWaiting() const {
    return m_warmWaits && !stopAsked() && !m_pausedHold && m_warmNext > m_playAt + kPlayAheadUs;
}

bool VideoSource::stopAsked() const {
    return m_quit || m_fillStop || m_jobPending;
}

bool VideoSource::fillStopped() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return stopAsked();
}

const AVFrame* VideoSource::readMovingTo(int64_t time, bool playing, bool behind) {
    // A reader that cannot decode on to it (it stands where the last play ended) forgets the frames
    // a paused look kept: one of them would answer without the decoder moving, and the play would
    // then decode the whole way from there after all. Nor does it look around on the way, which
    // decodes and keeps every frame.
    const size_t recentBudget = m_reader->recentFrameBudget();
    const bool moves = !m_reader->decodesOnTo(time);
    if (moves)
        m_reader->setRecentFrameBudget(0);
    m_reader->stopLookingAround();
    const AVFrame* frame = readFrame(time, playing, behind);
    if (moves)
        m_reader->setRecentFrameBudget(recentBudget);
    m_reader->stopLookingAround();
    return frame;
}

bool VideoSource::catchUpTo(int64_t time) {
    // Nothing is kept on the way: a picture before the paused frame would push out one of those
    // the play is to show. One ask from the key frame, which leaves out on the way the pictures
    // nothing refers to (a walk of a frame at a time decoded every one: a 4K HEVC clip's group took
    // as long as the kept pictures last on busy cores); an ask meanwhile ends it after the frame
    // in hand, and the reader decodes on from there.
    const VideoRequest* keepFor = std::exchange(m_keepFor, nullptr);
    m_reader->setInterrupt([this] { return fillStopped(); });
    const bool reached = readMovingTo(time, false, false) != nullptr;
    m_reader->setInterrupt(nullptr);
    m_reader->lookAround();
    m_keepFor = keepFor;
    return reached;
}

void VideoSource::fillAhead(const VideoRequest& request) {
    if (m_nativeW <= 0)
        return;
    const auto fits = keptFits(request);
    m_reader->lookAround();
    m_reader->parkOnServe(false);
    m_keepFor = &request;
    const int64_t first = m_reader->streamTimeOf(request.sourceTime);
    int64_t ts = first;
    bool caughtUp = false;
    ScrubCache::Span span;
    for (int i = 0; i < kMaxFillFrames; ++i) {
        if (fillStopped())
            break;
        if (m_scrub->spanAt(ts, fits, span)) {
            // Kept already: on past it, up to the next group of pictures or the file's end.
            if ((span.keyFrame && span.start > first) || span.until == INT64_MAX)
                break;
            ts = span.until;
            continue;
        }
        const int64_t next = m_reader->timeOfStream(ts);
        if (!m_reader->decodesOnTo(next)) {
            // The kept pictures end here but the reader stands elsewhere (a Stop left it where the
            // play ended, or an earlier look kept them): a play from the paused frame would show
            // them and then stand still while the reader decoded their whole group again. It goes
            // here now, while the preview stands still: to the group's key frame and on, so that
            // an ask meanwhile waits for one frame at most.
            if (caughtUp || ts == first || keyFrameAtOrBefore(next) < 0 || !catchUpTo(next))
                break;
            caughtUp = true;
            continue;
        }
        const AVFrame* frame = readFrame(next, false);
        // Not kept after decoding: the bound is reached near the play-head (or the file ended).
        if (!frame || !m_scrub->spanAt(ts, fits, span))
            break;
    }
    m_keepFor = nullptr;
}

void VideoSource::decodeAheadOfPlay(const AVFrame* frame, int64_t time, int64_t grid, int64_t step) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_playAhead.clear();
    lock.unlock();
    if (!frame)
        return;
    // The play shows kept pictures and asks nothing of the decoder until they end: left idle, a
    // frame-threaded decoder finished the few frames it had in hand, and the first asks past them
    // sent the next packets together, which then decoded side by side (a 4K HEVC clip on two busy
    // cores: the fifth frame past them took four frames' time). Decoding on here keeps it busy,
    // and what it makes is what the play asks next, converted as the play converts it (held as
    // decoded 4K pictures, each 25 MB, would grow the decoder's pool for good). The play's fetches
    // take the pictures made beside this (under m_mutex), and it goes on until as many wait as
    // kPlayAheadBytes and kPlayAheadFrames allow or an ask needs the reader, waiting while it
    // stands kPlayAheadUs past the play's latest ask.
    int w = 0, h = 0;
    const size_t pictureBytes = convertedBytes(frame, m_working, w, h);
    // A pause's job may hold what the pictures kept for looking around held (let go for these).
    const size_t mostPictures = std::max<size_t>(
        1, (m_workingDeep ? std::max(kPlayAheadBytes, m_scrub->budget()) : kPlayAheadBytes) / pictureBytes);
    const size_t mostFrames = m_workingDeep ? size_t(kMaxFillFrames) : kPlayAheadFrames;
    // The play asks on its grid (grid + k × step), each ask rounded to the µs: a frame starting on
    // an ask may start a µs after the grid's point, so each is asked a little later than its point
    // (no frame lasts a millisecond). The first is the frame the job was given.
    const int64_t late = std::min<int64_t>(step / 8, 1000);
    int64_t k = step > 0 ? (time - grid) / step + 1 : 0;
    for (int64_t t = time;;) {
        AheadPicture held;
        held.asked = t;
        const int64_t frameTime = m_reader->lastFrameTime();
        held.frameTs = m_reader->streamTimeOf(frameTime);
        held.rough = m_reader->frameRough();
        lock.lock();
        if (!m_playAhead.empty() && m_playAhead.back().picture->frameTime == frameTime)
            held.picture = m_playAhead.back().picture; // a frame left out: the one before stands in
        lock.unlock();
        if (!held.picture) {
            held.picture = std::make_shared<Picture>();
            if (!convert(frame, frameTime, m_working, w, h, *held.picture))
                break;
        }
        lock.lock();
        m_playAhead.push_back(std::move(held));
        size_t waiting = 1;
        for (size_t i = 1; i < m_playAhead.size(); ++i)
            waiting += m_playAhead[i].picture != m_playAhead[i - 1].picture;
        // The reader stays at the frame of the last picture: an ask past it decodes on from there.
        bool stop = step <= 0 || waiting >= mostPictures || m_playAhead.size() >= mostFrames;
        const int64_t next = grid + k * step + late;
        if (!stop && !stopAsked() && !m_pausedHold && next > m_playAt + kPlayAheadUs) {
            // Not further ahead of the play than it needs soon: the other clips' sources share the
            // cores, and one whose kept pictures last longer decoded 32 frames two seconds ahead
            // while the 4K clip's worker walked to the frame its play needed next.
            m_warmWaits = true;
            m_warmNext = next;
            m_wake.notify_all(); // waitIdle: nothing to do until the play comes nearer
            m_wake.wait(lock, [&] { return !warmStaysWaiting(); });
            m_warmWaits = false;
        }
        stop = stop || stopAsked();
        const bool behind = m_playBehind; // as the play's latest ask says
        lock.unlock();
        if (stop)
            break;
        t = next;
        ++k;
        frame = readFrame(t, true, behind);
        if (!frame)
            break;
    }
}

ptrdiff_t VideoSource::heldIndexFor(const VideoRequest& request, bool& standIn) const {
    if (m_playAhead.empty() || !playing(request) || request.nearest)
        return -1;
    const int64_t ts = m_reader->streamTimeOf(request.sourceTime);
    // The last picture held whose frame starts at or before the ask.
    const auto after = std::upper_bound(m_playAhead.begin(), m_playAhead.end(), ts,
                                        [](int64_t t, const AheadPicture& held) { return t < held.frameTs; });
    if (after == m_playAhead.begin())
        return -1; // before them
    auto it = after - 1;
    const bool pastItsAsk = ts > m_reader->streamTimeOf(it->asked);
    if (after == m_playAhead.end() && pastItsAsk)
        return -1; // past them
    // Of the asks one frame answered, the first at or after this one (its own, not one it stood in for).
    while (it != m_playAhead.begin() && (it - 1)->frameTs == it->frameTs &&
           ts <= m_reader->streamTimeOf((it - 1)->asked))
        --it;
    standIn = pastItsAsk || it->rough;
    return it - m_playAhead.begin();
}

const VideoSource::Picture* VideoSource::takePlayAhead(const VideoRequest& request, bool& standIn) {
    const ptrdiff_t i = heldIndexFor(request, standIn);
    if (i < 0) {
        // Another kind of ask, or one before or past them: the reader answers (past them it stands
        // at the last one's frame and decodes on).
        m_playAhead.clear();
        return nullptr;
    }
    m_playAhead.erase(m_playAhead.begin(), m_playAhead.begin() + i);
    return m_playAhead.front().picture.get();
}

void VideoSource::workerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (!m_jobPending) {
            m_wake.wait(lock);
            continue;
        }
        m_working = m_job;
        m_workingStep = m_jobStep;
        m_workingDeep = m_jobDeep;
        const Job kind = m_jobKind;
        m_runningKind = kind;
        m_jobPending = false;
        m_jobRunning = true;
        lock.unlock();
        if (kind == Job::Fill) {
            fillAhead(m_working);
        } else if (kind == Job::Warm) {
            // Nothing is kept in m_scrub (m_keepFor is null), so fetch() may meanwhile serve kept
            // pictures from it, and the pictures made past them from m_playAhead. The reader goes
            // there as a play does, leaving out on the way what nothing refers to.
            const int64_t time = m_working.sourceTime;
            bool goes = true;
            if (m_workingDeep) {
                // A pause's: only where the reader decodes on to the frame (a seek there would
                // decode what the decoders had passed) and no kept picture answers it (the play
                // shows those, and a Warm job of its own goes past them). The pictures kept for
                // looking around make room for these: they lie where the preview stood before the
                // play, and both within the look-around budget.
                lock.lock();
                goes = m_reader->decodesOnTo(time) && !keptFor(m_working);
                if (goes)
                    m_scrub->clear();
                lock.unlock();
            }
            if (goes) {
                const AVFrame* frame = readMovingTo(time, true, m_working.skipLoopFilter);
                decodeAheadOfPlay(frame, time, m_working.nextSourceTime, m_workingStep);
            }
        } else if (kind == Job::Raw) {
            // Decoded only: the next fetchFrame finds it in the reader's hand.
            readFrame(m_working.sourceTime, playing(m_working));
        } else if (kind == Job::Scaled) {
            // m_scaledCurrent is only read here: the renderer waits for this job before it touches it.
            produceScaled(m_working.sourceTime, m_scaledAhead);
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
