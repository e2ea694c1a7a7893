// Reads single frames of a media file as BGRA pictures: the import's thumbnails, the timeline's
// filmstrip (fast mode) and exact frames (accurate mode). One reader serves one thread at a time.
#pragma once

#include "videoengine/common/BgraConverter.h"
#include "videoengine/common/FfmpegUtil.h"
#include "videoengine/decode/LargeFramePool.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ve {

class SnapshotReader {
public:
    enum class Mode { Fast, Accurate };

    // Null when the file has no picture stream that can be decoded.
    static std::unique_ptr<SnapshotReader> open(const std::string& path, int decoderThreads = 4);

    // The frame at time (µs from the start of the file) scaled to width × height BGRA. Fast mode
    // gives the key frame at or before time; accurate mode the frame shown at time. A time past the
    // end gives the last frame. Returns VE_RESULT_OK or a VE_ERROR_* code.
    int read(Mode mode, int64_t time, int width, int height, uint8_t* out);

    // The decoded frame shown at time (accurate mode) without converting it, for callers that
    // scale it themselves (the renderer); null when nothing could be decoded. Valid until the next
    // call. Later times in the same group of pictures decode forward without seeking.
    const AVFrame* frameAt(int64_t time);

    int rotation() const { return m_rotation; }
    bool isStill() const { return m_still; }
    // True once an animated GIF is served from memory.
    bool animationCached() const { return m_cacheComplete; }
    // Presentation time (µs from the file start) of the frame delivered last.
    int64_t lastFrameTime() const { return m_lastTime; }

    // Keeps up to this many bytes of recently delivered frames (accurate mode), each with the span
    // of times it is shown for, once an ask has gone back further than the frame before the one in
    // hand: a paused preview scrubbing or stepping back is then served without seeking and
    // decoding from a key frame. 0 (the default) keeps none; reading forward never keeps any.
    // While looking around so, a seek decodes every frame from the key frame to the target (none
    // is skipped) and keeps each: scrubbing back and forth inside that group of pictures is then
    // served without decoding. The frames kept are references to the decoder's own pictures
    // (full size); they never hold more than the budget (sized by the first frame kept).
    void setRecentFrameBudget(size_t bytes);
    // Bytes of the recent frames held now (for tests and figures).
    size_t recentBytes() const;
    // Starts keeping recent frames now, as an ask back would (a caller that knows it serves a
    // paused preview); nothing without a budget.
    void lookAround();
    // Keeps no more frames until the next ask back or lookAround (playing on); those kept stay.
    void stopLookingAround() { m_keepRecent = false; }
    size_t recentFrameBudget() const { return m_recentBudget; }
    // Whether serving a recent frame parks the frame the decoder stands at, so that the asks
    // that follow decode on from there once they come up to it (a playing preview); otherwise
    // decoding on from a recent frame seeks (scrubbing). Off by default.
    void parkOnServe(bool on) { m_parkOnServe = on; }
    // Whether the frame decoded before the one in hand is kept for an ask one frame back (on by
    // default). A reader that only ever reads forward (an export) keeps none: the reference would
    // hold one more of the decoder's full-size pictures for the whole run.
    void keepFrameBefore(bool on) { m_keepPrevious = on; }
    // Called with each frame kept as a recent frame (see setRecentFrameBudget), shown for stream
    // times [start, until), on the thread that reads; again with a later until when the span of a
    // frame kept before grows. The frame is valid during the call only.
    using KeptFrameListener = std::function<void(const AVFrame* frame, int64_t start, int64_t until)>;
    void setKeptFrameListener(KeptFrameListener listener) { m_keptListener = std::move(listener); }
    // The stream time (ticks) that an ask for time (µs from the first frame) looks for, and back.
    int64_t streamTimeOf(int64_t time) const { return streamTarget(std::max<int64_t>(0, time)); }
    int64_t timeOfStream(int64_t ts) const;
    // Whether an accurate ask for time decodes on from the frame in hand without a seek.
    bool decodesOnTo(int64_t time) const;
    // Whether a recent frame kept for looking around is shown at time (served without decoding).
    bool holdsRecent(int64_t time) const;
    // Seeks made in the file so far (for tests and figures).
    int64_t seekCount() const { return m_seeks; }
    // The times (µs, as asked) of the key frames the file's index lists, in order, as the file was
    // opened; empty when the index lists none or key frames cannot be placed (MPEG streams).
    const std::vector<int64_t>& keyFrameTimes() const { return m_keyTimes; }
    // Pixels of one coded picture of the stream.
    int64_t pictureArea() const;
    // Threads of the decoder (for tests and figures).
    int decoderThreads() const { return m_decoder ? m_decoder->thread_count : 0; }

    // A playing preview behind its clock: the packets sent from now on are decoded without the
    // loop filter (deblocking and, in HEVC, SAO) where they hold a picture nothing refers to
    // (NalReference.h), which spares part of an H.264 or HEVC stream's decoding. Such a picture is
    // rougher than the file's; the references stay exact, so the pictures decoded from them are
    // exact too. Off by default; streams of other codecs decode as ever. With rough answers
    // accepted too (a play), a step of more than one frame also leaves undecoded every picture
    // nothing refers to before the answer, the frame before it included: a play never steps back,
    // and an exact ask back later decodes what it needs.
    void setSkipLoopFilter(bool on) { m_skipLoopFilter = on; }
    // Whether an answer may be a rough frame (a playing preview, which shows it once and goes on).
    // Off (the default): every answer is exact. Rough frames in hand are dropped first; the
    // decoder's own state is exact, so an ask after them decodes on, and only an ask whose answer
    // is a rough frame the decoder has passed is decoded anew from its key frame.
    void setRoughAccepted(bool on) { m_roughAccepted = on; }
    // A play behind its clock (with rough frames accepted): pictures nothing refers to (H.264 and
    // HEVC, told by their first slice) are not sent to the decoder at all, so that only the
    // references are decoded (a frame-threaded decoder takes packets several frames past the ask,
    // so leaving out only what lies before the ask spared nothing there). An ask whose frame was left out so
    // is answered by the frame before it, a stand-in that counts as rough (frameRough); an exact ask never
    // gets one: it is decoded anew from its key frame.
    void setDropNonReferences(bool on) { m_dropNonReferences = on; }
    // A long ask (a walk from a key frame to a frame far past it) ends early once `stop` says so:
    // it is asked before each packet is sent, so that an ask of another thread waits for one frame
    // at most. frameAt then returns null and the reader stands at the last frame decoded: a later
    // ask decodes on from there (a picture left out on the way past that frame counts as left out,
    // see setDropNonReferences). Cut short before its first frame, the walk goes on with the next
    // ask at or past its target; an ask before that seeks. None by default.
    void setInterrupt(std::function<bool()> stop) { m_interrupt = std::move(stop); }
    // The latest time (µs, as asked) that asks for a frame starting before `time`: a time just
    // before it (the last µs of a cut) would round to its tick (see streamTarget). Thread-safe:
    // reads only what opening set.
    int64_t timeBefore(int64_t time) const;
    // Whether the frame in hand was decoded without the loop filter, or stands in for the frame
    // asked last, which was left out (see setDropNonReferences).
    bool frameRough() const { return m_hasCurrent && (isRough(m_currentTs) || m_answerStandsIn); }
    // Frames the decoder handed out so far: frames skipped on the way to a target are not counted
    // (for tests and figures).
    int64_t decodedFrames() const { return m_decoded; }

private:
    SnapshotReader() = default;
    int reopen();
    int seekTo(int64_t streamTs);
    // Whether the frame at stream time ts, decoded since the last seek, is rough (see m_rough).
    bool isRough(int64_t ts) const;
    // Notes the packet just sent: rough when it went without the loop filter on a picture that is
    // no reference (or could not be told one), else exact (a picture decoded anew).
    void notePacketRough(const AVPacket* packet, bool skipFilter);
    void forgetRough();
    // Whether a picture left out undecoded since the last seek (see setDropNonReferences) is
    // presented in (afterTs, upToTs].
    bool droppedBetween(int64_t afterTs, int64_t upToTs) const;
    // An ask for targetTs ended by the interrupt (see setInterrupt): `based`, a frame of this
    // decoding is in hand; else the next ask seeks, but for one at or past targetTs. The pictures
    // skipped past the frame in hand count as left out.
    void noteCutShort(bool based, int64_t targetTs);
    // An ask at or past the target of a walk cut short before its first frame: decodes on with
    // what the decoder holds, or seeks when that cannot give its answer.
    int resumeCutShort(Mode mode, int64_t target);
    // Whether the packet just read is left out undecoded (see setDropNonReferences); notes it so.
    bool dropPacket(const AVPacket* packet);
    // Notes a picture skipped or left out on the way: the frame before it is then never taken for
    // the frame before the next one decoded.
    void noteSkipped(int64_t pts);
    // Drops the rough frames in hand that an exact ask could be served from without decoding.
    void dropRoughFrames();
    // The next packet of the picture stream: one read ahead first, else from the file.
    int readPacket(AVPacket* out);
    // The next packet of the picture stream from the file, its times mended after a seek in an
    // MPEG stream (see there).
    int readFromFile(AVPacket* out);
    // Reads packets of the picture stream ahead until count are waiting; false at the file's end.
    bool readAhead(size_t count);
    void dropReadAhead();
    // Whether at least `count` other frames known to exist lie in (pts, targetTs]: with one, the
    // frame of a packet presented at pts is not the frame shown at targetTs; with two, not the one
    // before it either.
    bool framesBetween(int64_t pts, int64_t targetTs, int count) const;
    // Whether a packet presented in (afterTs, beforeTs) was skipped since the last seek.
    bool skippedBetween(int64_t afterTs, int64_t beforeTs) const;
    // Whether test holds for the presentation time of a packet sent since the last seek or read ahead.
    template <typename Test> bool anyKnownTime(Test test) const {
        for (size_t i = 0; i < m_sentCount; ++i)
            if (test(m_sentTimes[i]))
                return true;
        for (size_t i = 0; i < m_readAheadCount; ++i)
            if (test(m_readAhead[(m_readAheadFirst + i) % kReadAheadPackets]->pts))
                return true;
        return false;
    }
    // Whether the frame just decoded, presented at ts ≤ targetTs, is the one shown at targetTs
    // without waiting for the frame after it: no packet sent or read ahead is presented in
    // (ts, targetTs], and every packet still unread is decoded after one whose decoding time lies
    // past the target, so it is presented after it too (reads a few packets ahead to know).
    bool answerKnown(int64_t ts, int64_t targetTs);
    // Whether a key frame lies in (afterTs, targetTs]; without an index: unknownMeansYes, or a
    // guess by the distance.
    bool keyFrameBetween(int64_t afterTs, int64_t targetTs, bool unknownMeansYes = false) const;
    // The stream time (ticks) of a time in µs from the file's first frame.
    int64_t streamTarget(int64_t time) const;
    // Decodes up to the target; continuing: the frame in hand directly precedes the decoder's
    // position (no seek since it was decoded).
    int decodeUntil(Mode mode, int64_t targetTs, bool continuing);
    // Seeks to the target and decodes to it, seeking further back when the seek landed after it.
    int seekAndDecode(Mode mode, int64_t targetTs);
    int decodeFor(Mode mode, int64_t time);
    // Moves the current frame into the previous slot (or drops it).
    void keepAsPrevious(bool keep);
    // Serves an ask one frame back, or forward onto the kept later frame, without decoding.
    void stepBetweenKeptFrames(int64_t target);
    void dropKeptFrames();
    void cacheFrame(const AVFrame* frame, int64_t ts);
    bool serveFromCache(int64_t target);
    int64_t frameDuration(const AVFrame* frame) const;
    // Records the frame in hand with the span it is shown for, when that span is known.
    void rememberAnswer();
    // Keeps a reference to frame, shown for stream times [ts, until).
    void rememberFrame(const AVFrame* frame, int64_t ts, int64_t until);
    // Puts a recent frame shown at target in hand; false when none is kept. The frame the decoder
    // stands at is parked meanwhile, so that asks that come back up to it decode on from there.
    bool serveFromRecent(int64_t target);
    void park();
    void unpark();
    void dropParked();
    void forgetRecent();

    std::string m_path;
    // Before the decoder: its pictures' pool outlives it.
    LargeFramePool m_framePool;
    FormatPtr m_format;
    CodecPtr m_decoder;
    PacketPtr m_packet;
    FramePtr m_frame;    // scratch for decoding
    FramePtr m_current;  // the frame delivered last, kept for repeated asks
    FramePtr m_previous; // the frame decoded before it (accurate mode)
    FramePtr m_ahead;    // a later frame already decoded, after a step back
    bool m_hasPrevious = false, m_hasAhead = false;
    bool m_keepPrevious = true;
    int64_t m_previousTs = 0, m_aheadTs = 0;
    int m_stream = -1;
    int m_threads = 4;
    AVRational m_timeBase{1, 1};
    int64_t m_startTs = 0;
    int m_rotation = 0;
    bool m_still = false;
    // MPEG program and transport streams: fast asks are served exactly (see reopen). Their
    // pictures without a presentation time of their own (references, which the demuxer times from
    // the decoding order, a picture late when decoding started at a picture it could not decode)
    // are timed by the picture shown before them: each follows it by that one's duration. So no
    // picture is skipped on the way to a target there (a skipped one would break the chain).
    bool m_keyFramesUnplaced = false;
    bool m_hasCurrent = false;
    bool m_needSeek = true;                // the decoder was drained: decoding on needs a seek
    bool m_atEnd = false;                  // the frame in hand is the file's last (accurate mode)
    int64_t m_runFirstTs = AV_NOPTS_VALUE; // the first frame decoded since the last seek
    Mode m_currentMode = Mode::Accurate;
    int64_t m_currentTs = AV_NOPTS_VALUE;
    int64_t m_lastTime = 0;
    BgraConverter m_converter;
    struct DrainedFrame {
        FramePtr frame;
        int64_t ts;
    };
    std::deque<DrainedFrame> m_drained; // the last frames of the file, after the target
    // An animated GIF's frames, kept once it was decoded through from its first frame.
    bool m_animation = false, m_cacheRun = false, m_cacheComplete = false;
    std::vector<DrainedFrame> m_cache;
    size_t m_cacheBytes = 0;
    // Recently delivered frames in a ring: frame shown for stream times [ts, until).
    struct RecentFrame {
        FramePtr frame;
        int64_t ts = 0, until = 0;
        bool valid = false;
    };
    std::vector<RecentFrame> m_recent;
    // The decoder's own position while a recent frame is in hand: the frame it delivered last and
    // what followed it (nothing was decoded since).
    struct Parked {
        bool valid = false;
        FramePtr frame, ahead;
        int64_t ts = 0, aheadTs = 0;
        bool hasAhead = false, atEnd = false, needSeek = false;
        std::deque<DrainedFrame> drained;
    } m_parked;
    bool m_parkOnServe = false;
    size_t m_recentNext = 0;
    size_t m_recentBudget = 0;
    bool m_keepRecent = false; // turned on by the first ask back past the frame before
    KeptFrameListener m_keptListener;
    std::function<bool()> m_interrupt;
    static constexpr int kInterrupted = -100;  // an ask the interrupt ended (no VE_* code)
    int64_t m_cutShortTarget = AV_NOPTS_VALUE; // see noteCutShort
    int64_t m_seeks = 0;
    std::vector<int64_t> m_keyTimes;
    int64_t m_decoded = 0;
    bool m_skipLoopFilter = false, m_roughAccepted = false;
    bool m_loopFilterSkippable = false; // the codec honours skip_loop_filter (H.264, HEVC)
    int m_nalLengthSize = -1;           // the packets' NAL framing (NalReference.h)
    // The stream times of the frames sent rough since the last seek (a ring: only frames still in
    // the decoder or in hand matter, far fewer than it holds); m_roughUntimed: a rough packet
    // without a time was sent, so every frame counts as rough until the next seek.
    static constexpr size_t kRoughTimes = 64;
    struct RoughTimes {
        int64_t ts[kRoughTimes] = {};
        size_t next = 0, count = 0;
        bool untimed = false;
        void add(int64_t t) {
            ts[next] = t;
            next = (next + 1) % kRoughTimes;
            count = std::min(count + 1, kRoughTimes);
        }
    } m_rough;
    // The stream times of the pictures left out undecoded since the last seek (same ring).
    RoughTimes m_dropped;
    bool m_dropNonReferences = false;
    bool m_answerStandsIn = false; // the frame in hand answers the last ask for a frame left out
    // Packets read ahead of the decoder (a ring), so that the times of the next frames are known
    // when deciding whether a frame can be skipped; m_readError: the file's end met reading ahead.
    static constexpr size_t kReadAheadPackets = 4;
    PacketPtr m_readAhead[kReadAheadPackets];
    size_t m_readAheadFirst = 0, m_readAheadCount = 0;
    int m_readError = 0;
    int64_t m_lastReadDts = AV_NOPTS_VALUE; // of the picture stream's packet read last from the file
    // After a seek in an MPEG stream: the first packet may be the tail of a cut picture, whose times
    // belong to the next one; the parser's counted times after it are late by m_timeShift.
    bool m_checkSeekFragment = false;
    int64_t m_fragmentPts = AV_NOPTS_VALUE, m_fragmentDts = AV_NOPTS_VALUE, m_timeShift = AV_NOPTS_VALUE;
    // Presentation times of the latest packets sent to the decoder since the last seek (a ring):
    // the frames shown after a packet's are sent at most a few packets before it.
    static constexpr size_t kSentTimes = 16;
    int64_t m_sentTimes[kSentTimes] = {};
    size_t m_sentNext = 0, m_sentCount = 0;
    bool m_sentUntimed = false; // a packet without a presentation time was sent since the last seek
    // Presentation times of the latest packets skipped undecoded since the last seek (a ring): the
    // frame in hand is the one before the next decoded frame only when none lies between them.
    int64_t m_skippedTimes[kSentTimes] = {};
    size_t m_skippedNext = 0, m_skippedCount = 0;
};

} // namespace ve
