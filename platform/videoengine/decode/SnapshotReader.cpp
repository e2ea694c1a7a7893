#include "videoengine/decode/SnapshotReader.h"
#include "videoengine/decode/NalReference.h"

#include "videoengine/VideoEngine.h"
#include "videoengine/common/EngineLog.h"

#include <algorithm>
#include <filesystem>

namespace ve {
namespace {

// Without an index, decoding forward beats seeking up to this distance (stream time in µs).
constexpr int64_t kForwardDecodeLimitUs = 2000000;
// Steps up to this long (µs) decode on even across a key frame.
constexpr int64_t kForwardAcrossKeyUs = 250000;
// An animated GIF up to this size (as BGRA) is kept whole once decoded.
constexpr size_t kMaxAnimationCacheBytes = 64u << 20;
// A seek that lands after its target is repeated this much earlier (doubling each time), at
// most kMaxSeekAttempts times before the file is read from its start.
constexpr int64_t kSeekStepBackUs = 1000000;
constexpr int kMaxSeekAttempts = 4;
// Frames kept from a drained decoder (frame threads plus reordering delay stay well below).
constexpr size_t kMaxDrainedFrames = 32;
// Recent frames kept at most, whatever the budget.
constexpr size_t kMaxRecentFrames = 64;
// The largest picture a snapshot may ask for (a guard against absurd buffer sizes).
constexpr int64_t kMaxSnapshotPixels = 16384LL * 16384LL;

// Whether an MPEG-1/2 packet that does not begin with a start code begins with the rest of one
// cut by a container packet's boundary: a picture, sequence or group start, so the packet is the
// picture whose start the boundary cut, and the container packet's times are its own.
bool startsWithSplitStartCode(const AVPacket* packet) {
    const uint8_t* d = packet->data;
    const auto pictureStart = [](uint8_t code) { return code == 0x00 || code == 0xb3 || code == 0xb8; };
    if (packet->size >= 3 && d[0] == 0 && d[1] == 1)
        return pictureStart(d[2]);
    if (packet->size >= 2 && d[0] == 1)
        return pictureStart(d[1]);
    return packet->size >= 1 && pictureStart(d[0]);
}

bool isPictureFormat(const AVInputFormat* format) {
    const std::string name = format->name;
    return name == "image2" || (name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0);
}

} // namespace

std::unique_ptr<SnapshotReader> SnapshotReader::open(const std::string& path, int decoderThreads) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(std::filesystem::u8path(path), ec))
        return nullptr;
    std::unique_ptr<SnapshotReader> reader(new SnapshotReader());
    reader->m_path = path;
    reader->m_threads = decoderThreads;
    if (reader->reopen() != VE_RESULT_OK)
        return nullptr;
    return reader;
}

void SnapshotReader::dropKeptFrames() {
    if (m_previous)
        av_frame_unref(m_previous.get());
    if (m_ahead)
        av_frame_unref(m_ahead.get());
    m_hasPrevious = false;
    m_hasAhead = false;
}

int SnapshotReader::reopen() {
    dropParked();
    dropReadAhead();
    m_drained.clear();
    m_atEnd = false;
    m_needSeek = false;
    m_cutShortTarget = AV_NOPTS_VALUE;
    m_hasCurrent = false; // what is decoded next is all there is
    dropKeptFrames();
    m_decoder.reset();
    m_format.reset();
    int ret = openInputFile(m_path, m_format);
    if (ret < 0)
        return VE_ERROR_OPEN_FILE;
    AVFormatContext* fmt = m_format.get();
    m_stream = findStream(fmt, AVMEDIA_TYPE_VIDEO);
    bool cover = false;
    if (m_stream < 0) {
        // An audio file's cover picture still makes a thumbnail.
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            if (fmt->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) {
                m_stream = static_cast<int>(i);
                cover = true;
                break;
            }
        }
    }
    if (m_stream < 0)
        return VE_ERROR_OPEN_FILE;
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        fmt->streams[i]->discard = (static_cast<int>(i) == m_stream) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVStream* stream = fmt->streams[m_stream];
    ret = openDecoder(stream, m_threads, m_decoder,
                      [this](AVCodecContext* decoder) { m_framePool.serve(decoder); });
    if (ret < 0) {
        log(LogLevel::Info, "no decoder for %s: %s", m_path.c_str(), ffmpegErrorText(ret).c_str());
        return VE_ERROR_DECODE;
    }
    m_timeBase = stream->time_base;
    forgetRough(); // nothing decoded yet
    m_loopFilterSkippable =
        stream->codecpar->codec_id == AV_CODEC_ID_H264 || stream->codecpar->codec_id == AV_CODEC_ID_HEVC;
    m_nalLengthSize = nalLengthSize(stream->codecpar->codec_id, stream->codecpar->extradata,
                                    stream->codecpar->extradata_size);
    m_startTs = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    m_rotation = streamRotation(stream);
    m_still = cover || isPictureFormat(fmt->iformat);
    m_animation = !m_still && std::string(fmt->iformat->name) == "gif";
    // MPEG program and transport streams have no index, and their key frames after the first
    // often carry no time of their own: a key frame decoded alone cannot be placed. Fast asks are
    // served exactly there (the frame at the time, which is also right for a filmstrip).
    const std::string formatName = fmt->iformat->name;
    m_keyFramesUnplaced = formatName == "mpeg" || formatName == "mpegts" || formatName == "mpegvideo";
    m_keyTimes.clear();
    if (!m_still && !m_keyFramesUnplaced) {
        // An MP4 index gives each key frame's decoding time, which lies before its presentation
        // time by up to the reordering delay (and a frame more where the delay counts from a
        // later picture): taken that much later, a key frame's time is never before the frame
        // it starts (at worst a frame after it, which costs decoding one frame more).
        const int delay = std::max(stream->codecpar->video_delay, m_decoder->has_b_frames);
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = AVRational{30, 1};
        const int64_t reorder = delay > 0 ? av_rescale(delay + 1, int64_t(rate.den) * 1000000, rate.num) : 0;
        const int entries = avformat_index_get_entries_count(stream);
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
            if (entry && (entry->flags & AVINDEX_KEYFRAME) && entry->timestamp != AV_NOPTS_VALUE)
                m_keyTimes.push_back(std::max<int64_t>(0, timeOfStream(entry->timestamp) + reorder));
        }
        std::sort(m_keyTimes.begin(), m_keyTimes.end());
        if (!m_keyTimes.empty())
            m_keyTimes.front() = 0; // decoding starts at the file's first frame
    }
    m_cacheRun = true; // decoding starts at the first frame
    if (!m_packet)
        m_packet.reset(av_packet_alloc());
    if (!m_frame)
        m_frame.reset(av_frame_alloc());
    if (!m_current)
        m_current.reset(av_frame_alloc());
    if (!m_previous)
        m_previous.reset(av_frame_alloc());
    if (!m_ahead)
        m_ahead.reset(av_frame_alloc());
    if (!m_packet || !m_frame || !m_current || !m_previous || !m_ahead)
        return VE_ERROR_NO_MEMORY;
    return VE_RESULT_OK;
}

int64_t SnapshotReader::frameDuration(const AVFrame* frame) const {
    if (frame->pkt_duration > 0)
        return frame->pkt_duration;
    const AVStream* stream = m_format->streams[m_stream];
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        const int64_t d = av_rescale_q(1, av_inv_q(rate), m_timeBase);
        if (d > 0)
            return d;
    }
    return 1;
}

int64_t SnapshotReader::pictureArea() const {
    return m_decoder ? static_cast<int64_t>(m_decoder->width) * m_decoder->height : 0;
}

bool SnapshotReader::keyFrameBetween(int64_t afterTs, int64_t targetTs, bool unknownMeansYes) const {
    AVStream* stream = m_format->streams[m_stream];
    const int index = av_index_search_timestamp(stream, targetTs, AVSEEK_FLAG_BACKWARD);
    if (index < 0) {
        if (unknownMeansYes)
            return true;
        const int64_t gap = av_rescale_q(targetTs - afterTs, m_timeBase, AV_TIME_BASE_Q);
        return gap > kForwardDecodeLimitUs;
    }
    const AVIndexEntry* entry = avformat_index_get_entry(stream, index);
    return entry && entry->timestamp > afterTs;
}

void SnapshotReader::keepAsPrevious(bool keep) {
    keep = keep && m_keepPrevious;
    av_frame_unref(m_previous.get());
    m_hasPrevious = keep;
    if (keep) {
        av_frame_move_ref(m_previous.get(), m_current.get());
        m_previousTs = m_currentTs;
    } else {
        av_frame_unref(m_current.get());
    }
}

void SnapshotReader::stepBetweenKeptFrames(int64_t target) {
    if (target < m_currentTs && m_hasPrevious && !m_hasAhead && target >= m_previousTs) {
        // One frame back (a caller that read ahead): no seek, and the later frame is kept for
        // the next ask, since the decoder already stands behind it.
        av_frame_unref(m_ahead.get());
        av_frame_move_ref(m_ahead.get(), m_current.get());
        m_aheadTs = m_currentTs;
        m_hasAhead = true;
        av_frame_move_ref(m_current.get(), m_previous.get());
        m_currentTs = m_previousTs;
        m_hasPrevious = false;
    } else if (m_hasAhead && target >= m_aheadTs) {
        keepAsPrevious(true);
        av_frame_move_ref(m_current.get(), m_ahead.get());
        m_currentTs = m_aheadTs;
        m_hasAhead = false;
    }
}

void SnapshotReader::cacheFrame(const AVFrame* frame, int64_t ts) {
    if (!m_cacheRun || m_cacheComplete)
        return;
    if (!m_cache.empty() && ts <= m_cache.back().ts)
        return;
    m_cacheBytes += static_cast<size_t>(frame->width) * frame->height * 4;
    FramePtr copy(av_frame_clone(frame));
    if (!copy || m_cacheBytes > kMaxAnimationCacheBytes) {
        // Too big to keep: decode it as a video.
        m_cache.clear();
        m_cacheRun = false;
        m_animation = false;
        return;
    }
    m_cache.push_back({std::move(copy), ts});
    // The last frame reached: the end of the stream is known without waiting for the file's end.
    const int64_t length = m_format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE
                               ? 0 // a guess; wait for the file's end instead
                               : m_format->streams[m_stream]->duration;
    if (length > 0 && ts + frameDuration(frame) >= m_startTs + length)
        m_cacheComplete = true;
}

bool SnapshotReader::serveFromCache(int64_t target) {
    auto it = std::upper_bound(m_cache.begin(), m_cache.end(), target,
                               [](int64_t t, const DrainedFrame& f) { return t < f.ts; });
    const DrainedFrame& frame = it == m_cache.begin() ? *it : *(it - 1);
    av_frame_unref(m_current.get());
    if (av_frame_ref(m_current.get(), frame.frame.get()) < 0)
        return false;
    m_currentTs = frame.ts;
    m_currentMode = Mode::Accurate;
    m_hasCurrent = true;
    return true;
}

void SnapshotReader::setRecentFrameBudget(size_t bytes) {
    m_recentBudget = bytes;
    if (bytes == 0)
        forgetRecent();
}

size_t SnapshotReader::recentBytes() const {
    size_t bytes = 0;
    for (const RecentFrame& r : m_recent)
        if (r.valid)
            for (int p = 0; p < AV_NUM_DATA_POINTERS && r.frame->buf[p]; ++p)
                bytes += r.frame->buf[p]->size;
    return bytes;
}

void SnapshotReader::lookAround() {
    if (m_recentBudget > 0)
        m_keepRecent = true;
}

int64_t SnapshotReader::timeOfStream(int64_t ts) const {
    if (ts == INT64_MAX)
        return INT64_MAX;
    return av_rescale_q(ts - m_startTs, m_timeBase, AV_TIME_BASE_Q);
}

bool SnapshotReader::decodesOnTo(int64_t time) const {
    // Not from a parked frame: decoding ahead from there while looking around would decode frames
    // no ask has come near.
    if (!m_hasCurrent || m_needSeek || m_currentMode != Mode::Accurate || m_still)
        return false;
    const int64_t target = streamTimeOf(time);
    return target >= m_currentTs &&
           av_rescale_q(target - m_currentTs, m_timeBase, AV_TIME_BASE_Q) <= kForwardAcrossKeyUs;
}

bool SnapshotReader::holdsRecent(int64_t time) const {
    const int64_t target = streamTimeOf(time);
    return std::any_of(m_recent.begin(), m_recent.end(),
                       [&](const RecentFrame& r) { return r.valid && r.ts <= target && target < r.until; });
}

void SnapshotReader::forgetRecent() {
    m_recent.clear();
    m_recentNext = 0;
    m_keepRecent = false;
}

void SnapshotReader::rememberAnswer() {
    if (!m_keepRecent || !m_hasCurrent || m_currentMode != Mode::Accurate)
        return;
    // The span ends where the next frame starts, when that frame has been seen; the file's last
    // frame is shown for every later time. Otherwise the frame serves its own time only until its
    // successor is decoded (a paused frame, asked again after looking back).
    int64_t until = m_currentTs + 1;
    if (m_hasAhead)
        until = m_aheadTs;
    else if (!m_drained.empty())
        until = m_drained.front().ts;
    else if (m_atEnd)
        until = INT64_MAX;
    rememberFrame(m_current.get(), m_currentTs, until);
}

void SnapshotReader::rememberFrame(const AVFrame* frame, int64_t ts, int64_t until) {
    // Rough frames are never kept: a paused preview looking around is served exact ones only.
    if (!m_keepRecent || until <= ts || isRough(ts))
        return;
    if (m_keptListener)
        m_keptListener(frame, ts, until);
    for (RecentFrame& r : m_recent)
        if (r.valid && r.ts == ts) {
            r.until = std::max(r.until, until);
            return;
        }
    if (m_recent.empty()) {
        // Sized by the first frame: pictures of one stream keep their size.
        const AVFrame* f = frame;
        size_t bytes = 0;
        for (int p = 0; p < AV_NUM_DATA_POINTERS && f->buf[p]; ++p)
            bytes += f->buf[p]->size;
        const size_t count = std::min(kMaxRecentFrames, m_recentBudget / std::max<size_t>(1, bytes));
        if (count < 2) {
            m_keepRecent = false;
            return;
        }
        m_recent.resize(count);
        m_recentNext = 0;
    }
    RecentFrame& slot = m_recent[m_recentNext];
    m_recentNext = (m_recentNext + 1) % m_recent.size();
    if (!slot.frame)
        slot.frame.reset(av_frame_alloc());
    if (!slot.frame) {
        slot.valid = false;
        return;
    }
    av_frame_unref(slot.frame.get());
    // A reference, not a copy: the decoder's pool hands out a new buffer while this one is held.
    slot.valid = av_frame_ref(slot.frame.get(), frame) == 0;
    slot.ts = ts;
    slot.until = until;
}

void SnapshotReader::park() {
    if (m_parked.valid || !m_hasCurrent || m_currentMode != Mode::Accurate)
        return;
    if (!m_parked.frame)
        m_parked.frame.reset(av_frame_alloc());
    if (!m_parked.ahead)
        m_parked.ahead.reset(av_frame_alloc());
    if (!m_parked.frame || !m_parked.ahead)
        return;
    av_frame_move_ref(m_parked.frame.get(), m_current.get());
    m_parked.ts = m_currentTs;
    m_parked.hasAhead = m_hasAhead;
    if (m_hasAhead)
        av_frame_move_ref(m_parked.ahead.get(), m_ahead.get());
    m_parked.aheadTs = m_aheadTs;
    m_parked.atEnd = m_atEnd;
    m_parked.needSeek = m_needSeek;
    m_parked.drained.swap(m_drained);
    m_hasAhead = false;
    m_hasCurrent = false;
    m_parked.valid = true;
}

void SnapshotReader::unpark() {
    if (!m_parked.valid)
        return;
    dropKeptFrames();
    av_frame_unref(m_current.get());
    av_frame_move_ref(m_current.get(), m_parked.frame.get());
    m_currentTs = m_parked.ts;
    m_currentMode = Mode::Accurate;
    m_hasCurrent = true;
    m_hasAhead = m_parked.hasAhead;
    if (m_hasAhead)
        av_frame_move_ref(m_ahead.get(), m_parked.ahead.get());
    m_aheadTs = m_parked.aheadTs;
    m_atEnd = m_parked.atEnd;
    m_needSeek = m_parked.needSeek;
    m_drained.clear();
    m_drained.swap(m_parked.drained);
    m_parked.valid = false;
}

bool SnapshotReader::isRough(int64_t ts) const {
    if (m_rough.untimed)
        return true;
    for (size_t i = 0; i < m_rough.count; ++i)
        if (m_rough.ts[i] == ts)
            return true;
    return false;
}

void SnapshotReader::forgetRough() {
    m_rough.next = 0;
    m_rough.count = 0;
    m_rough.untimed = false;
    m_dropped.next = 0;
    m_dropped.count = 0;
}

bool SnapshotReader::droppedBetween(int64_t afterTs, int64_t upToTs) const {
    for (size_t i = 0; i < m_dropped.count; ++i)
        if (m_dropped.ts[i] > afterTs && m_dropped.ts[i] <= upToTs)
            return true;
    return false;
}

bool SnapshotReader::dropPacket(const AVPacket* packet) {
    if (!m_dropNonReferences || !m_roughAccepted || !m_loopFilterSkippable || m_keyFramesUnplaced ||
        packet->pts == AV_NOPTS_VALUE ||
        packetReference(m_decoder->codec_id, m_nalLengthSize, packet->data, packet->size) !=
            NalReference::NonReference)
        return false;
    m_dropped.add(packet->pts);
    noteSkipped(packet->pts);
    return true;
}

void SnapshotReader::noteCutShort(bool based, int64_t targetTs) {
    // Skipped on the way to a target not reached: an ask between them and the frame in hand would
    // otherwise take the frame before them for its answer.
    for (size_t i = 0; i < m_skippedCount; ++i)
        if (!based || m_skippedTimes[i] > m_currentTs)
            m_dropped.add(m_skippedTimes[i]);
    if (!based) {
        // Nothing came out since the seek: the frame in hand, if any, is from before it. Only an
        // ask at or past this target decodes on with what the decoder holds (see resumeCutShort).
        m_needSeek = true;
        m_cutShortTarget = targetTs;
    }
}

int SnapshotReader::resumeCutShort(Mode mode, int64_t target) {
    // The walk's packets from the key frame on are in the decoder: a seek would send them again (a
    // 4K HEVC clip on busy cores: a Play soon after a Stop cut the walk short before its first
    // frame, and decoding from the key frame anew stood still for over a second).
    m_cutShortTarget = AV_NOPTS_VALUE;
    m_needSeek = false;
    const int ret = decodeUntil(mode, target, false);
    if (ret == kInterrupted ||
        (ret == VE_RESULT_OK && m_runFirstTs != AV_NOPTS_VALUE && m_runFirstTs <= target))
        return ret;
    return seekAndDecode(mode, target);
}

void SnapshotReader::noteSkipped(int64_t pts) {
    m_skippedTimes[m_skippedNext] = pts;
    m_skippedNext = (m_skippedNext + 1) % kSentTimes;
    m_skippedCount = std::min(m_skippedCount + 1, kSentTimes);
}

void SnapshotReader::notePacketRough(const AVPacket* packet, bool skipFilter) {
    const int64_t pts = packet->pts;
    if (!skipFilter) {
        // Decoded with the filter: exact, also where an earlier decoding of it was not.
        for (size_t i = 0; i < m_rough.count; ++i)
            if (m_rough.ts[i] == pts)
                m_rough.ts[i] = INT64_MIN;
        return;
    }
    const AVCodecID codec = m_decoder->codec_id;
    if (packetReference(codec, m_nalLengthSize, packet->data, packet->size) == NalReference::Reference)
        return; // the filter is skipped on pictures nothing refers to only
    if (pts == AV_NOPTS_VALUE) {
        m_rough.untimed = true;
        return;
    }
    m_rough.add(pts);
}

void SnapshotReader::dropRoughFrames() {
    if (m_rough.count == 0 && !m_rough.untimed)
        return;
    if (m_parked.valid && isRough(m_parked.ts))
        dropParked();
    if (m_hasPrevious && isRough(m_previousTs)) {
        av_frame_unref(m_previous.get());
        m_hasPrevious = false;
    }
    // A rough frame in hand stays the decoder's position: the frames after it are decoded from
    // exact references. An answer that is a rough frame is decoded anew (decodeFor).
}

void SnapshotReader::dropParked() {
    if (!m_parked.valid)
        return;
    av_frame_unref(m_parked.frame.get());
    av_frame_unref(m_parked.ahead.get());
    m_parked.drained.clear();
    m_parked.valid = false;
}

bool SnapshotReader::serveFromRecent(int64_t target) {
    for (const RecentFrame& r : m_recent) {
        if (!r.valid || target < r.ts || target >= r.until)
            continue;
        if (m_parkOnServe)
            park();
        dropKeptFrames();
        m_drained.clear();
        m_atEnd = false;
        av_frame_unref(m_current.get());
        if (av_frame_ref(m_current.get(), r.frame.get()) < 0) {
            m_hasCurrent = false;
            m_needSeek = true;
            return false;
        }
        m_currentTs = r.ts;
        m_currentMode = Mode::Accurate;
        m_hasCurrent = true;
        // The decoder stands elsewhere: decoding on from here needs a seek, unless the ask comes
        // up to the parked frame.
        m_needSeek = true;
        return true;
    }
    return false;
}

int SnapshotReader::seekTo(int64_t streamTs) {
    ++m_seeks;
    m_cutShortTarget = AV_NOPTS_VALUE;
    dropParked();
    m_drained.clear();
    m_atEnd = false;
    dropKeptFrames();
    dropReadAhead();
    int ret = av_seek_frame(m_format.get(), m_stream, streamTs, AVSEEK_FLAG_BACKWARD);
    if (ret < 0)
        ret = avformat_seek_file(m_format.get(), m_stream, INT64_MIN, streamTs, streamTs, 0);
    if (ret < 0) {
        // Formats without seeking (some GIFs) start over and decode forward.
        return reopen();
    }
    // Decoding starts afresh at a key frame: what comes out is exact again. A rough frame in hand
    // must not outlive the seek as the answer of a decoding that fails.
    if (m_hasCurrent && isRough(m_currentTs)) {
        av_frame_unref(m_current.get());
        m_hasCurrent = false;
    }
    forgetRough();
    // (MPEG-1 and MPEG-2 pictures, whose packets from the parser otherwise begin with a start code.)
    const AVCodecID codec = m_format->streams[m_stream]->codecpar->codec_id;
    m_checkSeekFragment =
        m_keyFramesUnplaced && (codec == AV_CODEC_ID_MPEG2VIDEO || codec == AV_CODEC_ID_MPEG1VIDEO);
    avcodec_flush_buffers(m_decoder.get());
    return VE_RESULT_OK;
}

void SnapshotReader::dropReadAhead() {
    for (PacketPtr& packet : m_readAhead)
        if (packet)
            av_packet_unref(packet.get());
    m_readAheadFirst = 0;
    m_readAheadCount = 0;
    m_readError = 0;
    m_lastReadDts = AV_NOPTS_VALUE;
    m_checkSeekFragment = false;
    m_fragmentPts = m_fragmentDts = m_timeShift = AV_NOPTS_VALUE;
    m_sentUntimed = false;
    m_sentNext = 0;
    m_sentCount = 0;
    m_skippedNext = 0;
    m_skippedCount = 0;
}

bool SnapshotReader::readAhead(size_t count) {
    count = std::min(count, kReadAheadPackets);
    while (m_readAheadCount < count) {
        if (m_readError < 0)
            return false;
        PacketPtr& slot = m_readAhead[(m_readAheadFirst + m_readAheadCount) % kReadAheadPackets];
        if (!slot)
            slot.reset(av_packet_alloc());
        if (!slot)
            return false;
        const int ret = readFromFile(slot.get());
        if (ret < 0) {
            m_readError = ret; // handed out once the packets read ahead are used up
            return false;
        }
        m_lastReadDts = slot->dts;
        ++m_readAheadCount;
    }
    return true;
}

int SnapshotReader::readPacket(AVPacket* out) {
    if (m_readAheadCount > 0) {
        av_packet_move_ref(out, m_readAhead[m_readAheadFirst].get());
        m_readAheadFirst = (m_readAheadFirst + 1) % kReadAheadPackets;
        --m_readAheadCount;
        return 0;
    }
    if (m_readError < 0)
        return m_readError;
    const int ret = readFromFile(out);
    if (ret >= 0)
        m_lastReadDts = out->dts;
    return ret;
}

int SnapshotReader::readFromFile(AVPacket* out) {
    for (;;) {
        const int ret = av_read_frame(m_format.get(), out);
        if (ret < 0)
            return ret;
        if (out->stream_index != m_stream) {
            av_packet_unref(out);
            continue;
        }
        if (m_checkSeekFragment) {
            m_checkSeekFragment = false;
            // A seek in an MPEG program or transport stream lands on a packet of the container
            // whose payload may begin with the tail of a picture cut by the seek. The parser hands
            // that tail out as a packet of its own, with the container packet's times, which belong
            // to the picture that starts after it; the times the parser counts on from there (for
            // pictures without times of their own) lie one picture late. The tail is dropped and
            // its times go to that picture. A picture whose start code the boundary cut cannot be
            // decoded either, but the times are its own: it is only dropped.
            const bool fragment = out->size < 3 || out->data[0] || out->data[1] || out->data[2] != 1;
            if (fragment && !startsWithSplitStartCode(out) &&
                (out->pts != AV_NOPTS_VALUE || out->dts != AV_NOPTS_VALUE)) {
                m_fragmentPts = out->pts;
                m_fragmentDts = out->dts;
                m_timeShift = AV_NOPTS_VALUE; // known with the next packet
                av_packet_unref(out);
                continue;
            }
            if (fragment) {
                av_packet_unref(out);
                continue;
            }
        }
        if (m_fragmentDts != AV_NOPTS_VALUE || m_fragmentPts != AV_NOPTS_VALUE) {
            if (out->pts != AV_NOPTS_VALUE && m_timeShift != AV_NOPTS_VALUE) {
                // Times of its own: the parser counts on from these.
                m_fragmentPts = m_fragmentDts = AV_NOPTS_VALUE;
            } else if (m_timeShift == AV_NOPTS_VALUE) {
                if (out->pts == AV_NOPTS_VALUE) {
                    m_timeShift = (out->dts != AV_NOPTS_VALUE && m_fragmentDts != AV_NOPTS_VALUE)
                                      ? out->dts - m_fragmentDts
                                      : 0;
                    out->pts = m_fragmentPts;
                    out->dts = m_fragmentDts;
                } else {
                    m_fragmentPts = m_fragmentDts = AV_NOPTS_VALUE;
                }
            } else if (out->dts != AV_NOPTS_VALUE) {
                out->dts -= m_timeShift;
            }
        }
        return ret;
    }
}

bool SnapshotReader::answerKnown(int64_t ts, int64_t targetTs) {
    // Frames still inside the decoder (frame threads, reordering) must all be among the sent times.
    if (m_sentUntimed || m_decoder->thread_count + m_decoder->has_b_frames + 1 >= int(kSentTimes))
        return false;
    for (size_t ahead = m_readAheadCount + 1;
         m_readError >= 0 && (m_lastReadDts == AV_NOPTS_VALUE || m_lastReadDts <= targetTs); ++ahead) {
        if (ahead > kReadAheadPackets || !readAhead(ahead))
            break;
    }
    // A packet is presented no earlier than it is decoded: past the last one read, all lie beyond.
    const bool restBeyond = m_readError < 0 || (m_lastReadDts != AV_NOPTS_VALUE && m_lastReadDts > targetTs);
    if (!restBeyond)
        return false;
    return !anyKnownTime([&](int64_t t) { return t == AV_NOPTS_VALUE || (t > ts && t <= targetTs); });
}

bool SnapshotReader::framesBetween(int64_t pts, int64_t targetTs, int count) const {
    // Distinct times: a damaged stream may give two packets the same one.
    int64_t first = AV_NOPTS_VALUE;
    const auto counts = [&](int64_t t) {
        if (t == AV_NOPTS_VALUE || t <= pts || t > targetTs)
            return false;
        if (first == AV_NOPTS_VALUE)
            first = t;
        return count <= 1 || t != first;
    };
    return anyKnownTime(counts);
}

bool SnapshotReader::skippedBetween(int64_t afterTs, int64_t beforeTs) const {
    for (size_t i = 0; i < m_skippedCount; ++i)
        if (m_skippedTimes[i] > afterTs && m_skippedTimes[i] < beforeTs)
            return true;
    return false;
}

int SnapshotReader::decodeUntil(Mode mode, int64_t targetTs, bool continuing) {
    AVCodecContext* decoder = m_decoder.get();
    decoder->skip_frame = (mode == Mode::Fast) ? AVDISCARD_NONKEY : AVDISCARD_DEFAULT;
    decoder->skip_loop_filter = AVDISCARD_DEFAULT;
    const bool accurate = mode == Mode::Accurate && !m_still;
    const bool skipFilter = accurate && m_skipLoopFilter && m_loopFilterSkippable && !m_animation;
    // The frame in hand is the one before the decoder's position: a later frame decides against it.
    bool haveBase = continuing && m_hasCurrent && m_currentMode == Mode::Accurate;
    int64_t lastTs = haveBase ? m_currentTs : AV_NOPTS_VALUE;
    int64_t lastDuration = haveBase ? frameDuration(m_current.get()) : 0;
    bool draining = false;
    bool gotFrame = false;
    // Until a packet is skipped, each frame decoded is the one that directly follows the frame
    // in hand, so the frame in hand's span is known (kept for looking back, see rememberFrame).
    bool skippedAny = false;
    m_atEnd = false;
    m_runFirstTs = AV_NOPTS_VALUE;
    for (;;) {
        int ret = avcodec_receive_frame(decoder, m_frame.get());
        if (ret == 0) {
            ++m_decoded;
            int64_t ts = m_frame->best_effort_timestamp;
            if (ts == AV_NOPTS_VALUE)
                ts = m_frame->pts;
            if (ts == AV_NOPTS_VALUE)
                ts = lastTs != AV_NOPTS_VALUE ? lastTs + frameDuration(m_frame.get()) : m_startTs;
            if (m_keyFramesUnplaced && m_frame->pts == AV_NOPTS_VALUE && lastTs != AV_NOPTS_VALUE)
                ts = lastTs + lastDuration; // see m_keyFramesUnplaced
            lastTs = ts;
            lastDuration = frameDuration(m_frame.get());
            if (accurate && haveBase && !skippedAny && m_hasCurrent && !m_hasAhead)
                rememberFrame(m_current.get(), m_currentTs, ts);
            if (m_runFirstTs == AV_NOPTS_VALUE) {
                m_runFirstTs = ts;
                // An animation is kept while it is decoded on from its first frame.
                if (!continuing)
                    m_cacheRun = ts <= m_startTs;
            }
            if (accurate && haveBase && ts > targetTs) {
                // The next frame starts after the target: the one in hand is shown at the target.
                // Decided by this frame's own time, since a packet's duration need not be the real
                // gap (variable frame rates).
                av_frame_unref(m_ahead.get());
                av_frame_move_ref(m_ahead.get(), m_frame.get());
                m_aheadTs = ts;
                m_hasAhead = true;
                if (m_animation)
                    cacheFrame(m_ahead.get(), ts);
                gotFrame = true;
                break;
            }
            // The frame before stays at hand (accurate mode) for an ask one frame back, unless a
            // frame skipped on the way lies between them.
            keepAsPrevious(mode == Mode::Accurate && haveBase && !skippedBetween(m_currentTs, ts));
            av_frame_move_ref(m_current.get(), m_frame.get());
            m_currentTs = ts;
            m_currentMode = mode;
            m_hasCurrent = true;
            haveBase = true;
            if (m_animation && mode == Mode::Accurate)
                cacheFrame(m_current.get(), m_currentTs);
            if (m_hasAhead) {
                av_frame_unref(m_ahead.get());
                m_hasAhead = false;
            }
            gotFrame = true;
            if (mode == Mode::Fast || m_still)
                break;
            if (ts > targetTs)
                break; // the first frame already lies after the target
            if (accurate && !m_animation && answerKnown(ts, targetTs))
                break; // no need to wait for the frame after it to come out of the decoder
            continue;
        }
        if (ret == AVERROR_EOF) {
            // A whole animation decoded from its first frame: it is served from memory from now on.
            if (m_animation && m_cacheRun && !m_cache.empty())
                m_cacheComplete = true;
            m_atEnd = accurate;
            break;
        }
        if (ret != AVERROR(EAGAIN))
            break; // a broken stream: keep what was decoded
        if (draining)
            break;
        if (m_interrupt && m_interrupt()) {
            noteCutShort(haveBase, targetTs);
            return kInterrupted;
        }
        ret = readPacket(m_packet.get());
        if (ret < 0) {
            avcodec_send_packet(decoder, nullptr);
            draining = true;
            continue;
        }
        if (m_packet->stream_index != m_stream ||
            (mode == Mode::Fast && !(m_packet->flags & AV_PKT_FLAG_KEY))) {
            av_packet_unref(m_packet.get());
            continue;
        }
        if (accurate && !m_animation && dropPacket(m_packet.get())) {
            av_packet_unref(m_packet.get());
            continue;
        }
        if (accurate && !m_animation) {
            // Frames nobody refers to are not decoded when they can be neither the answer nor
            // the frame before it (kept for a step back): two other frames known to exist are
            // shown after it and at or before the target. The next packets are read ahead to
            // know them: in a B-pyramid (x264's default) the last B-frame of each group is
            // followed only by frames sent later. The answer and its predecessor are never
            // skipped so, and decoding from a key frame to a target skips every B-frame that
            // nothing refers to on the way.
            // A play behind its clock never asks one frame back: only the answer is needed, and
            // each frame left out spares the decoding a play is short of.
            const int64_t pts = m_packet->pts;
            const int needed = (m_roughAccepted && m_skipLoopFilter) ? 1 : 2;
            bool skip = false;
            // Looking around a paused preview, every frame on the way is kept instead (see
            // setRecentFrameBudget): stepping back through the group then costs no decoding.
            if (pts != AV_NOPTS_VALUE && pts < targetTs && !m_keyFramesUnplaced && !m_keepRecent) {
                skip = framesBetween(pts, targetTs, needed);
                for (size_t ahead = 1; !skip && ahead <= kReadAheadPackets && readAhead(ahead); ++ahead)
                    skip = framesBetween(pts, targetTs, needed);
            }
            decoder->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            skippedAny = skippedAny || skip;
            if (skip) {
                // Noted whether or not the decoder leaves it out (a reference is decoded anyway):
                // the frame before a gap is then never taken for the one before the next frame.
                noteSkipped(pts);
            }
            m_sentUntimed = m_sentUntimed || pts == AV_NOPTS_VALUE;
            if (pts != AV_NOPTS_VALUE) {
                m_sentTimes[m_sentNext] = pts;
                m_sentNext = (m_sentNext + 1) % kSentTimes;
                m_sentCount = std::min(m_sentCount + 1, kSentTimes);
            }
        }
        // Taken per packet (frame threads copy it with each): the packets sent while it is set go
        // without the loop filter where nothing refers to their picture, so no rough picture is
        // ever a reference.
        decoder->skip_loop_filter = skipFilter ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        if (m_loopFilterSkippable)
            notePacketRough(m_packet.get(), skipFilter);
        ret = avcodec_send_packet(decoder, m_packet.get());
        av_packet_unref(m_packet.get());
        if (ret < 0 && ret != AVERROR(EAGAIN))
            continue; // skip a damaged packet
        if (mode == Mode::Fast || m_still) {
            // One picture is all we want: drain so frame threads hand it over at once.
            avcodec_send_packet(decoder, nullptr);
            draining = true;
        }
    }
    // After draining the decoder must be flushed before it takes packets again. In accurate mode
    // the frames still in it are the file's last ones: keep them, so asking for them next (playing
    // to the end) needs no seek back and no decoding of the whole group of pictures again.
    if (draining) {
        if (mode == Mode::Accurate && !m_still) {
            int64_t ts = m_hasAhead ? m_aheadTs : m_currentTs;
            int64_t duration = frameDuration(m_hasAhead ? m_ahead.get() : m_current.get());
            while (m_drained.size() < kMaxDrainedFrames) {
                FramePtr frame(av_frame_alloc());
                const int got = frame ? avcodec_receive_frame(decoder, frame.get()) : AVERROR(ENOMEM);
                if (got != 0) {
                    if (got == AVERROR_EOF && m_animation && m_cacheRun && !m_cache.empty())
                        m_cacheComplete = true;
                    break;
                }
                int64_t next = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp
                               : frame->pts != AV_NOPTS_VALUE                 ? frame->pts
                                                                              : ts + 1;
                if (m_keyFramesUnplaced && frame->pts == AV_NOPTS_VALUE)
                    next = ts + duration;
                ts = next;
                duration = frameDuration(frame.get());
                if (m_animation && m_cacheRun && !m_cacheComplete &&
                    (m_cache.empty() || ts > m_cache.back().ts)) {
                    FramePtr copy(av_frame_clone(frame.get()));
                    if (copy)
                        m_cache.push_back({std::move(copy), ts});
                }
                m_drained.push_back({std::move(frame), ts});
            }
        }
        avcodec_flush_buffers(decoder);
        m_needSeek = true;
    }
    if (!gotFrame && !m_hasCurrent)
        return VE_ERROR_DECODE;
    return VE_RESULT_OK;
}

int64_t SnapshotReader::streamTarget(int64_t time) const {
    // Rounded to the nearest tick: a caller's µs time stands for an exact time (frame k of an
    // output at 30 fps is 33333.3… µs, given as 33333), and the frame starting at that exact time
    // is the one shown there. Rounding down would show the frame before.
    return m_startTs + av_rescale_q_rnd(time, AV_TIME_BASE_Q, m_timeBase,
                                        AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

int64_t SnapshotReader::timeBefore(int64_t time) const {
    // The tick before the one `time` stands for, in µs rounded down: it rounds back to that tick.
    const int64_t tick = streamTarget(time) - 1 - m_startTs;
    return av_rescale_q_rnd(tick, m_timeBase, AV_TIME_BASE_Q,
                            AVRounding(AV_ROUND_DOWN | AV_ROUND_PASS_MINMAX));
}

int SnapshotReader::seekAndDecode(Mode mode, int64_t target) {
    int64_t seekTs = target;
    int64_t stepBack = av_rescale_q(kSeekStepBackUs, AV_TIME_BASE_Q, m_timeBase);
    for (int attempt = 0;; ++attempt) {
        int ret = seekTo(seekTs);
        m_needSeek = false;
        if (ret == VE_RESULT_OK)
            ret = decodeUntil(mode, target, false);
        if (ret != VE_RESULT_OK && ret != VE_ERROR_DECODE)
            return ret;
        // A seek can land after the target, or at the file's end with nothing left to decode:
        // streams without an index (MPEG program streams) are searched by their packets' times,
        // and a key frame may carry no time of its own. Start earlier until the first frame
        // decoded lies at or before the target; when even a seek to the start lands late (the
        // search takes the packets' decoding times, and a key frame without a time of its own
        // cannot be found), read the file from its first frame.
        const bool decoded = ret == VE_RESULT_OK && m_runFirstTs != AV_NOPTS_VALUE;
        if (decoded && m_runFirstTs <= target)
            return VE_RESULT_OK;
        if (seekTs <= m_startTs || attempt + 1 >= kMaxSeekAttempts) {
            ret = reopen(); // from the first frame: slow but sure
            if (ret == VE_RESULT_OK)
                ret = decodeUntil(mode, target, false);
            return ret;
        }
        seekTs = std::max(m_startTs, seekTs - stepBack);
        stepBack *= 2;
    }
}

int SnapshotReader::decodeFor(Mode mode, int64_t time) {
    if (!m_decoder)
        return VE_ERROR_DECODE;
    m_answerStandsIn = false;
    if (time < 0)
        time = 0;
    if (m_keyFramesUnplaced)
        mode = Mode::Accurate;
    if (!m_roughAccepted)
        dropRoughFrames();
    int ret = VE_RESULT_OK;
    if (m_cacheComplete) {
        if (!serveFromCache(streamTarget(time)))
            return VE_ERROR_NO_MEMORY;
        m_lastTime = av_rescale_q(m_currentTs - m_startTs, m_timeBase, AV_TIME_BASE_Q);
        return VE_RESULT_OK;
    }
    if (m_still) {
        if (!m_hasCurrent)
            ret = decodeUntil(Mode::Accurate, m_startTs, false);
    } else {
        const int64_t target = streamTarget(time);
        // Back up to (or past) where the decoder stands after serving recent frames: on from there.
        if (mode == Mode::Accurate && m_parked.valid && target >= m_parked.ts)
            unpark();
        const bool accurateInHand = m_hasCurrent && m_currentMode == Mode::Accurate;
        if (mode == Mode::Accurate && accurateInHand)
            stepBetweenKeptFrames(target);
        // Accurate mode: the frame shown at the target is the last one whose own time is at or
        // before it, so the frame in hand serves only when the next frame's time is known to lie
        // after the target (or it is the file's last frame).
        bool reuse = false;
        if (mode == Mode::Accurate) {
            if (accurateInHand && m_currentTs <= target)
                reuse = m_currentTs == target || (m_hasAhead && target < m_aheadTs) ||
                        (m_atEnd && m_drained.empty());
        } else if (m_hasCurrent && m_currentTs <= target) {
            // Without an index a key frame may lie anywhere in between: seek.
            reuse = m_current->key_frame && !keyFrameBetween(m_currentTs, target, true);
        }
        if (!reuse && mode == Mode::Accurate && !m_drained.empty() && accurateInHand &&
            m_currentTs < target) {
            // The last frames of the file, kept when the decoder was drained.
            while (!m_drained.empty() && m_drained.front().ts <= target) {
                keepAsPrevious(true);
                av_frame_move_ref(m_current.get(), m_drained.front().frame.get());
                m_currentTs = m_drained.front().ts;
                m_drained.pop_front();
            }
            m_atEnd = m_drained.empty();
            reuse = true; // the frame at target, or the last one when target lies past the end
        }
        if (!reuse) {
            // A key frame in between makes a seek worth it only for a longer step: playing on
            // across it decodes straight on without restarting the decoder.
            const bool forward =
                mode == Mode::Accurate && !m_needSeek && accurateInHand && m_currentTs < target &&
                (av_rescale_q(target - m_currentTs, m_timeBase, AV_TIME_BASE_Q) <= kForwardAcrossKeyUs ||
                 !keyFrameBetween(m_currentTs, target));
            if (mode == Mode::Accurate && m_recentBudget > 0 && accurateInHand && target < m_currentTs &&
                !(m_hasPrevious && target >= m_previousTs))
                m_keepRecent = true; // asked back past the frame before: a paused look around
            if (forward)
                ret = decodeUntil(mode, target, true);
            else if (mode == Mode::Accurate && m_cutShortTarget != AV_NOPTS_VALUE &&
                     target >= m_cutShortTarget)
                ret = resumeCutShort(mode, target);
            else if (mode == Mode::Accurate && serveFromRecent(target))
                ret = VE_RESULT_OK;
            else
                ret = seekAndDecode(mode, target);
        }
        // The answer went without the loop filter (the rough frame in hand, or one still in the
        // decoder when the filter came back), or the frame asked was left out: decoded anew from
        // its key frame.
        m_answerStandsIn = ret == VE_RESULT_OK && mode == Mode::Accurate && m_hasCurrent &&
                           droppedBetween(m_currentTs, target);
        if (ret == VE_RESULT_OK && mode == Mode::Accurate && !m_roughAccepted && m_hasCurrent &&
            (isRough(m_currentTs) || m_answerStandsIn)) {
            ret = seekAndDecode(mode, target);
            m_answerStandsIn = false; // the seek forgot what was left out
        }
        if (ret == VE_RESULT_OK && mode == Mode::Accurate)
            rememberAnswer();
    }
    if (ret != VE_RESULT_OK)
        return ret;
    m_lastTime = av_rescale_q(m_currentTs - m_startTs, m_timeBase, AV_TIME_BASE_Q);
    return VE_RESULT_OK;
}

const AVFrame* SnapshotReader::frameAt(int64_t time) {
    if (decodeFor(Mode::Accurate, time) != VE_RESULT_OK)
        return nullptr;
    return m_current.get();
}

int SnapshotReader::read(Mode mode, int64_t time, int width, int height, uint8_t* out) {
    if (!out || width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kMaxSnapshotPixels)
        return VE_ERROR_INVALID_ARGUMENT;
    const int ret = decodeFor(mode, time);
    if (ret != VE_RESULT_OK)
        return ret;
    if (!m_converter.convert(m_current.get(), m_rotation, width, height, out))
        return VE_ERROR_DECODE;
    return VE_RESULT_OK;
}

} // namespace ve
