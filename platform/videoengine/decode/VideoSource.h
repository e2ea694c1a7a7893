// One media's pictures for the renderer: decodes the frame shown at a source time and converts it
// (size, rotation, premultiplied alpha, picture effects, the blurred backdrop of display mode 1).
// While the asked times step forward evenly (playback, export), a worker thread decodes and
// converts the next frame ahead, so decoding overlaps the compositing of the current frame. Memory
// stays at two converted pictures per source, whatever the number of threads.
//
// A paused preview's source (one given a look-around budget) also keeps the converted pictures of
// the frames it decodes at the preview's size (ScrubCache), and while the preview stands still its
// worker decodes on to the end of the group of pictures: scrubbing back and forth over it then
// costs a copy instead of decoding from the key frame. A play from there shows those pictures
// without decoding; meanwhile the worker decodes and converts the frames after them (up to
// kPlayAheadBytes of pictures, kPlayAheadUs past the play's latest ask), so that the decoder
// does not stand idle while the play needs nothing of it and then fall behind its clock where the
// kept pictures end.
#pragma once

#include "videoengine/common/BgraConverter.h"
#include "videoengine/common/YuvFromBgra.h"
#include "videoengine/decode/SnapshotReader.h"
#include "videoengine/render/PictureEffects.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ve {

class ScrubCache;

// What the renderer wants of a source for one frame.
struct VideoRequest {
    // nextSourceTime: the read-ahead guesses the next ask from the last step.
    static constexpr int64_t kGuessNext = INT64_MIN;
    int64_t sourceTime = 0;
    // The source time the caller asks next, never earlier than this (a player that knows which
    // frame it renders next, also after skipping late ones): the read-ahead makes that frame, so
    // it never stands past the next ask. -1: nothing follows from this source; kGuessNext: unknown.
    int64_t nextSourceTime = kGuessNext;
    double destWidth = 0, destHeight = 0; // pixels the shown part covers
    double srcLeft = 0, srcTop = 0, srcRight = 1, srcBottom = 1;
    LayerEffects effects;
    bool blurred = false; // also the blurred backdrop for a frame of this size
    int frameWidth = 0, frameHeight = 0;
    // A playing preview behind its clock (a request naming its next frame): the clip decodes
    // without the loop filter while this is set (see SnapshotReader::setSkipLoopFilter). A playing
    // request takes rough pictures either way; any other gets the exact picture.
    bool skipLoopFilter = false;
    // A dragged play head (paused): the picture nearest the time that can be had at once answers,
    // not necessarily the exact one (see VideoSource::nearestTime); nothing is read ahead for it.
    bool nearest = false;
};

class VideoSource {
public:
    // A converted picture, premultiplied BGRA of width × height (stride width × 4).
    struct Picture {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        std::vector<uint8_t> blurred;
        int blurWidth = 0, blurHeight = 0;
        bool hasAlpha = false;
        // What it was made from.
        int64_t frameTime = -1;
        LayerEffects effects;
        double region[4] = {0, 0, 0, 0};
        bool rough = false; // made from a frame decoded without the loop filter: for a play only
        bool valid = false;
    };

    // The latest source time that asks a frame starting before `time` (the end of a cut).
    int64_t timeBefore(int64_t time) const;

    // Null when the file has no decodable picture.
    // lookAroundBudget: bytes a paused preview's source may keep for looking back and forth; a
    // source given one serves a preview and decodes with a thread per core and one more (at least
    // decoderThreads and five, at most 8). Up to kDecodedShare of it go to the reader's recent
    // decoded frames (see SnapshotReader), the rest to converted pictures at the asked size.
    static constexpr size_t kDecodedShare = 48u << 20;
    // Bytes of pictures a play's worker has converted ahead past the kept pictures and the play has
    // not yet taken, at most (14 pictures of a 718 × 403 player, 2 of a 1920 × 1080 one; a Pause
    // leaves them until the next ask, so they count in what a paused clip holds), and the asks it
    // makes them for at most.
    static constexpr size_t kPlayAheadBytes = 16u << 20;
    static constexpr size_t kPlayAheadFrames = 32;
    // How far past the play's latest ask (µs) that worker decodes at most.
    static constexpr int64_t kPlayAheadUs = 1'000'000;
    // forwardOnly: the caller only ever asks later times (an export), so no frame is kept for a
    // step back.
    static std::unique_ptr<VideoSource> open(const std::string& path, int decoderThreads,
                                             size_t lookAroundBudget = 0, bool forwardOnly = false);
    ~VideoSource();
    VideoSource(const VideoSource&) = delete;
    VideoSource& operator=(const VideoSource&) = delete;

    // The picture for the request, valid until the next fetch; null when decoding failed.
    const Picture* fetch(const VideoRequest& request);
    // The decoded frame shown at the request's time, not converted, when it is a plain 8-bit 4:2:0
    // picture of width × height in limited range and in matrix that is not turned: the renderer
    // copies it straight into a 4:2:0 frame of that matrix. The read-ahead then decodes the next frame
    // without converting it. Null when the frame is of another kind or size, or could not be decoded (fetch()
    // serves it then). Valid until the next fetch or fetchFrame.
    const AVFrame* fetchFrame(const VideoRequest& request, int width, int height, YuvMatrix matrix);
    // The frame shown at the request's time scaled once to width × height (even) as 8-bit 4:2:0 in
    // limited range, when the stream is plain limited-range 4:2:0 in matrix and not turned: the
    // renderer copies it into a 4:2:0 frame of that matrix at its place, with no conversion to
    // BGRA and back and no second sampling. The scaler is the one the BGRA pictures are made with
    // (bilinear), so the picture looks the same. The read-ahead makes the next one. Null when the
    // stream does not fit or decoding failed (fetch() serves it then). Valid until the next fetch,
    // fetchFrame or fetchScaled.
    const AVFrame* fetchScaled(const VideoRequest& request, int width, int height, YuvMatrix matrix);
    // prefetch() for fetchScaled with the same arguments.
    void prefetchScaled(const VideoRequest& request, int width, int height, YuvMatrix matrix);
    // Starts making the picture for the request on the source's worker, so that the fetch of the
    // same request that follows finds it ready (other clips decode meanwhile).
    void prefetch(const VideoRequest& request);
    // A play paused where request asks next (a playing request: the frame the reader read ahead,
    // naming the one after it): while the preview stands still the worker decodes on from there as
    // the play would, exact, and holds the pictures for the Play that goes on, as many as the
    // look-around budget's pictures (the pictures kept for looking around are let go for them). A
    // Play after a Stop starts with the group kept at the start while its decoder works past it; a
    // Play after a Pause otherwise starts with nothing made, and on cores that decode the clip
    // slower than real time its picture drifts behind the sound at once. Nothing is done where the
    // reader does not decode on to that frame (it would seek) or kept pictures answer it; a Warm
    // job already under way goes on past the play's reach while the preview stands still.
    void decodeOnWhilePaused(const VideoRequest& request);
    // Seeks its reader made so far, those of them made while playing to a time before a frame the
    // same play had decoded (a play that starts before where looking around left the decoder is
    // not going back), and frames it decoded (for tests and figures); any thread.
    int64_t seekCount() const { return m_seeks.load(); }
    int64_t seekBackCount() const { return m_seeksBack.load(); }
    int64_t decodedFrames() const { return m_decoded.load(); }
    // The source time (µs) of the last key frame at or before sourceTime, where decoding it anew
    // starts; -1 for a still and when the file's index lists no such key frame. Any thread (the
    // list is taken when the source opens).
    int64_t keyFrameAtOrBefore(int64_t sourceTime) const;
    // How far a dragged play head's request decodes on from the decoder's frame at most (µs).
    static constexpr int64_t kNearestReachUs = 200'000;
    // Frame threads of the clip's decoder (for tests and figures); any thread.
    int decoderThreads() const { return m_decoderThreads; }
    // Pixels of one coded picture (what decoding a frame costs, roughly); any thread.
    int64_t pictureArea() const { return m_pictureArea; }
    // Bytes of converted pictures kept for scrubbing, and their bound (0 without one); the caller
    // of fetch, or a test after waitIdle.
    size_t scrubBytes() const;
    size_t scrubBudget() const;
    // Waits until the worker has nothing to do (tests: the decoding ahead of a paused preview), or
    // waits for a play to come nearer (see kPlayAheadUs).
    void waitIdle();

private:
    VideoSource() = default;
    // Decodes and converts into slot (the caller has the reader to itself).
    bool produce(const VideoRequest& request, Picture& slot, bool onlyIfNew);
    // Converts frame as the request asks into slot (w × h: see pictureSize).
    bool convert(const AVFrame* frame, int64_t frameTime, const VideoRequest& request, int w, int h,
                 Picture& slot);
    void pictureSize(const VideoRequest& request, int nativeW, int nativeH, int& w, int& h) const;
    // Bytes of frame converted as the request asks (its blurred backdrop included), and its size.
    size_t convertedBytes(const AVFrame* frame, const VideoRequest& request, int& w, int& h) const;
    // Worker (Job::Warm), with the reader's frame at time in hand: decodes on at the play's asks to
    // come (grid + k × step) while the play shows its kept pictures and nothing else is asked,
    // converting each frame as m_working asks and holding it for the play (m_playAhead).
    void decodeAheadOfPlay(const AVFrame* frame, int64_t time, int64_t grid, int64_t step);
    // The picture made ahead that answers a playing request (earlier ones are let go); standIn: it
    // is rough for this ask (decoded so, standing in for a frame left out, or made for an earlier
    // ask, with perhaps a frame the worker stepped over between). Null when none does, and then
    // every picture held is let go (the reader answers: past them it stands at the frame of the
    // last one and decodes on).
    const Picture* takePlayAhead(const VideoRequest& request, bool& standIn);
    // The index in m_playAhead of the picture that answers a playing request, -1 when none does
    // (the caller holds the reader, or m_mutex while a Warm job runs).
    ptrdiff_t heldIndexFor(const VideoRequest& request, bool& standIn) const;
    // Whether a picture made ahead answers the request as it stands (the caller holds m_mutex).
    bool heldAnswers(const VideoRequest& request) const;
    // Has the worker stop after its current frame and waits for it, for an ask of fetchFrame or
    // fetchScaled (a job waiting for the worker stays); the pictures made ahead of a play go.
    void takeReader(std::unique_lock<std::mutex>& lock);
    // Whether a Warm job runs and goes on to sourceTime (the caller holds m_mutex).
    bool warmsTo(int64_t sourceTime) const;
    // Whether a kept picture serves request: the test handed to m_scrub (the native size known).
    auto keptFits(const VideoRequest& request) const;
    // The kept picture that serves request as it stands; null when none.
    const Picture* keptFor(const VideoRequest& request) const;
    // Whether the request comes from a paused preview (the converted pictures are kept for it).
    bool scrubbing(const VideoRequest& request) const;
    // The source time a dragged play head's request is answered with (the caller holds the reader):
    // the asked time when its picture is kept or the decoder reaches it within kNearestReachUs; else
    // the nearer of the key frame at or before it (a seek and one frame) and the frame
    // kNearestReachUs on from the decoder's (decoding on, no seek). A drag moves tens of frames a
    // step: decoding each exact frame from its key frame showed three pictures a second.
    int64_t nearestTime(const VideoRequest& request);
    // The request as answered: a dragged play head's with its nearest time.
    VideoRequest answered(const VideoRequest& request);
    // The reader kept a frame: converted as m_keepFor asks into the scrub cache (reader's thread).
    void keepConverted(const AVFrame* frame, int64_t start, int64_t until);
    // Worker: decodes on from the request's frame to the end of its group of pictures while
    // nothing else is asked, keeping each converted picture.
    void fillAhead(const VideoRequest& request);
    // Worker: the frame at time, read with the decoder brought there (not served from the frames
    // a paused look kept).
    const AVFrame* readMovingTo(int64_t time, bool playing, bool behind);
    // Worker, while filling: decodes from the key frame before time on to it, giving way to an ask
    // between frames; false when it gave way or a frame could not be read.
    bool catchUpTo(int64_t time);
    // Worker: whether the fill gives way (an ask came, or the source closes).
    bool fillStopped();
    // The same, the caller holding m_mutex.
    bool stopAsked() const;
    // A Warm job waits and stays waiting: the play has not come near enough to its next ask (the
    // flag alone stays set between a play's ask and the worker's waking to it). Under m_mutex.
    bool warmStaysWaiting() const;
    bool matches(const Picture& slot, int64_t frameTime, int w, int h, const VideoRequest& request) const;
    // What a job of the worker makes: the converted picture, the decoded frame only (for
    // fetchFrame), the scaled 4:2:0 frame (fetchScaled), the rest of the group of pictures (a
    // paused preview), or the first frame past the kept pictures a play goes through and the
    // frames after it (Warm, while those pictures are shown: see decodeAheadOfPlay).
    enum class Job { Convert, Raw, Scaled, Fill, Warm };
    // After a fetch of request (the caller holds m_mutex): has the worker read the next asked frame
    // ahead in the same form.
    void readAheadAfter(const VideoRequest& request, Job kind);
    // A play whose next frame is among the kept pictures: the worker brings the reader to the first
    // frame after them meanwhile (Job::Warm). True when the next frame is kept (no other read-ahead
    // is needed). The caller holds m_mutex.
    bool warmPastKept(const VideoRequest& request, int64_t next);
    // Whether a playing request is answered by a kept picture as it stands (the caller holds m_mutex).
    bool keptAnswers(const VideoRequest& request) const;
    // Whether a Warm job runs or waits for the worker and a kept picture or one the job made answers
    // the request: it is served beside the job, which goes on (the caller holds m_mutex).
    bool warmsBeside(const VideoRequest& request) const;
    // Whether a Warm job waits for the worker and the playing request has come up to its frame (the
    // caller holds m_mutex).
    bool warmWaitsFor(const VideoRequest& request) const;
    // Whether a Warm job waits for the worker and sourceTime lies at its frame or a step past it,
    // where the warm-up decodes on the play's grid (the caller holds m_mutex). A play faster than
    // the frame rate asks past the warm-up's first frame: a read-ahead started for that ask took
    // the worker from a warm-up not yet begun, and the frames past the kept pictures were then
    // decoded only as the play reached them.
    bool warmPendingFor(int64_t sourceTime) const;
    // Hands the worker a job for the request at sourceTime (the caller holds m_mutex).
    void startJob(const VideoRequest& request, int64_t sourceTime, Job kind);
    // A frame scaled for fetchScaled (the caller has the reader to itself).
    struct Scaled {
        FramePtr frame; // a buffer of its own, allocated once per size and reused
        int64_t frameTime = -1;
        bool valid = false;
    };
    // Decodes the frame at sourceTime and scales it into slot as m_scaledW × m_scaledH in
    // m_scaledMatrix; false when the stream does not fit (m_scaledUnfit) or decoding failed.
    bool produceScaled(int64_t sourceTime, Scaled& slot);
    void workerLoop();
    // Whether the request comes from a playing preview (it names the frame it asks next).
    static bool playing(const VideoRequest& request);
    // The reader's frame at sourceTime (the caller has the reader to itself), with the counts.
    // playing: a rough frame may answer, and skipLoopFilter has the clip decode without the loop
    // filter; otherwise the answer is exact.
    const AVFrame* readFrame(int64_t sourceTime, bool playing, bool skipLoopFilter = false);

    std::unique_ptr<SnapshotReader> m_reader;
    BgraConverter m_converter, m_blurConverter;
    std::vector<uint8_t> m_scratch;
    FaceTracker m_faces; // used by whichever thread has the reader
    Picture m_current;   // handed to the renderer
    Picture m_ahead;     // made by the worker for the next frame

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_worker;
    bool m_quit = false;
    bool m_jobPending = false;
    bool m_jobRunning = false;
    VideoRequest m_job;
    Job m_jobKind = Job::Convert;
    Job m_runningKind = Job::Convert; // of the job the worker runs (while m_jobRunning)
    int64_t m_warmedTo = -1;          // µs of the frame the current play's Warm job was given
    int64_t m_jobStep = 0;            // a Warm job's: µs between the play's asks (m_job names the next)
    int64_t m_workingStep = 0;        // the worker's copy of it
    // Pictures a Warm job made from its frame on, in order, each with the time it was asked for
    // (the asks a frame left out stands in for share its picture); used by whichever thread has
    // the reader.
    struct AheadPicture {
        std::shared_ptr<Picture> picture;
        int64_t asked = 0;
        int64_t frameTs = 0; // stream ticks of the picture's frame
        bool rough = false;  // decoded without the loop filter, or standing in for a frame left out
    };
    std::vector<AheadPicture> m_playAhead; // under m_mutex while a Warm job runs
    bool m_playBehind = false;             // the latest playing ask's skipLoopFilter (under m_mutex)
    int64_t m_playAt = -1;                 // the latest playing ask's time (under m_mutex)
    bool m_warmWaits = false;              // a Warm job waits for the play to come nearer (under m_mutex)
    // A pause asked the Warm job (decodeOnWhilePaused): it goes on past kPlayAheadUs until the play
    // asks again (under m_mutex).
    bool m_pausedHold = false;
    // The pending Warm job, and the one running (the worker's copy), was asked by a pause: it holds
    // up to the look-around budget's pictures (under m_mutex).
    bool m_jobDeep = false, m_workingDeep = false;
    int64_t m_warmNext = 0;  // the ask it waits to decode, while m_warmWaits (under m_mutex)
    bool m_fillStop = false; // a fetch waits: the fill stops after its current frame
    FramePtr m_raw;          // the frame handed out by fetchFrame
    bool m_rawUnfit = false; // the stream's frames are not plain limited-range 4:2:0 (or are turned)
    // fetchScaled's frames: the one handed out and the one the worker makes ahead, their size and
    // matrix (set under m_mutex while the worker is idle), and the scaler (used by whichever
    // thread has the reader).
    Scaled m_scaledCurrent, m_scaledAhead;
    int m_scaledW = 0, m_scaledH = 0;
    YuvMatrix m_scaledMatrix = YuvMatrix::Bt601;
    bool m_scaledUnfit = false; // the stream does not fit fetchScaled
    SwsContext* m_scaler = nullptr;
    VideoRequest m_working; // the worker's copy of m_job, reused so that taking a job never allocates
    int64_t m_lastAsked = -1;
    std::atomic<int64_t> m_seeks{0}; // the reader's counts, copied by whichever thread used it
    std::atomic<int64_t> m_seeksBack{0};
    int64_t m_playReach =
        -1; // µs of the latest frame the current play decoded (whichever thread has the reader)
    std::vector<int64_t> m_keyTimes; // the reader's key frames when it opened; never changed
    bool m_still = false;
    int64_t m_pictureArea = 0;
    int m_decoderThreads = 0;
    std::atomic<int64_t> m_decoded{0};
    // Used by whichever thread has the reader (see m_jobRunning).
    std::unique_ptr<ScrubCache> m_scrub;
    const VideoRequest* m_keepFor = nullptr; // converted pictures are kept for this request now
    int m_nativeW = 0, m_nativeH = 0;        // the stream's picture size after rotation
};

} // namespace ve
