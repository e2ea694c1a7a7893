// A playing preview behind its clock decodes H.264 and HEVC pictures that nothing refers to without
// the loop filter, or leaves them out: those frames are rough (they differ from the file's, or an
// earlier frame stands in), while the references, and so every frame decoded from them, stay exact. An exact
// ask after such a play (a paused preview) gets the frame a fresh reader decodes, decoding on from where the
// play stood without going back to a key frame unless its answer is a rough frame already passed; a play that
// stops skipping decodes on and is exact at once. A source's converted pictures follow the same rule. A
// walk to a far frame that leaves out what nothing refers to, cut short, leaves every later ask exact.
#include "support/MediaFixtures.h"
#include "videoengine/decode/SnapshotReader.h"
#include "videoengine/decode/VideoSource.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LoopFilterSkipTest_cpp {

namespace {

constexpr int kWidth = 320, kHeight = 240;

int64_t frameTime(int64_t k) {
    return (k * 1000000 + 15) / 30;
}

// Whether two decoded frames hold the same picture, byte for byte.
bool samePicture(const AVFrame* a, const AVFrame* b) {
    if (!a || !b || a->width != b->width || a->height != b->height || a->format != b->format)
        return false;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(a->format));
    const int bytes = desc->comp[0].step; // 1 for 8-bit, 2 for 10-bit samples
    for (int p = 0; p < 3; ++p) {
        const int w = p ? AV_CEIL_RSHIFT(a->width, desc->log2_chroma_w) : a->width;
        const int h = p ? AV_CEIL_RSHIFT(a->height, desc->log2_chroma_h) : a->height;
        for (int y = 0; y < h; ++y)
            if (std::memcmp(a->data[p] + y * a->linesize[p], b->data[p] + y * b->linesize[p], w * bytes) != 0)
                return false;
    }
    return true;
}

struct Codec {
    const char* name;
    std::vector<std::string> args; // encoder arguments: a key frame every 30 frames, B-frames
};

// Coarse quantisation over moving detail: the loop filter changes many samples. Key frames only
// every 30 frames (no scene cuts), so the next one after frame 20 is frame 30.
const std::vector<Codec>& codecs() {
    static const std::vector<Codec> list{
        {"h264",
         {"-c:v", "libx264", "-preset", "fast", "-crf", "40", "-g", "30", "-sc_threshold", "0", "-bf", "2",
          "-pix_fmt", "yuv420p"}},
        {"hevc10",
         {"-c:v", "libx265", "-preset", "ultrafast", "-crf", "40", "-pix_fmt", "yuv420p10le", "-x265-params",
          "keyint=30:min-keyint=30:scenecut=0:bframes=3:log-level=error"}},
    };
    return list;
}

// The clip of each codec, encoded once per process instead of once per case: every case only reads
// it. Empty when the encoder failed.
const std::string& clipOf(size_t index) {
    static vetest::TempDir dir;
    static std::vector<std::optional<std::string>> made(codecs().size());
    std::optional<std::string>& clip = made[index];
    if (!clip) {
        const Codec& codec = codecs()[index];
        const std::string path = dir.file(std::string(codec.name) + ".mp4");
        std::vector<std::string> args{"-f", "lavfi", "-i",
                                      "testsrc2=s=320x240:r=30:d=3,noise=alls=20:allf=t+u", "-an"};
        args.insert(args.end(), codec.args.begin(), codec.args.end());
        args.push_back(path);
        clip = vetest::runFfmpeg(args) ? path : std::string();
    }
    return *clip;
}

class LoopFilterSkipTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        m_clip = clipOf(GetParam());
        ASSERT_FALSE(m_clip.empty());
    }

    // A preview's source, with converted pictures kept.
    std::unique_ptr<ve::VideoSource> previewSource() const {
        return ve::VideoSource::open(m_clip, 2, (48u << 20) + (16u << 20));
    }
    // An ask for the whole frame at the clip's own size.
    static ve::VideoRequest wholeFrame() {
        ve::VideoRequest request;
        request.destWidth = kWidth;
        request.destHeight = kHeight;
        request.frameWidth = kWidth;
        request.frameHeight = kHeight;
        return request;
    }

    // The exact frame k, from a reader of its own.
    ve::FramePtr exactFrame(int64_t k) const {
        std::unique_ptr<ve::SnapshotReader> fresh = ve::SnapshotReader::open(m_clip, 2);
        const AVFrame* frame = fresh ? fresh->frameAt(frameTime(k)) : nullptr;
        return ve::FramePtr(frame ? av_frame_clone(frame) : nullptr);
    }

    // A reader that played frames 0 … 20 in turn as a play behind its clock does (rough frames
    // accepted, the loop filter skipped); null when a frame was missing.
    std::unique_ptr<ve::SnapshotReader> afterARoughPlay() const {
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(m_clip, 2);
        if (!reader)
            return nullptr;
        reader->setRoughAccepted(true);
        reader->setSkipLoopFilter(true);
        for (int64_t k = 0; k <= 20; ++k)
            if (!reader->frameAt(frameTime(k)))
                return nullptr;
        return reader;
    }

    std::string m_clip;
};

TEST_P(LoopFilterSkipTest, AnExactAskAfterARoughPlayGetsTheExactFrame) {
    std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(m_clip, 2);
    ASSERT_NE(reader, nullptr);
    // A play behind its clock: frames 0 … 20 in turn without the loop filter.
    reader->setRoughAccepted(true);
    reader->setSkipLoopFilter(true);
    int differing = 0, rough = 0;
    for (int64_t k = 0; k <= 20; ++k) {
        const AVFrame* frame = reader->frameAt(frameTime(k));
        ASSERT_NE(frame, nullptr) << k;
        const ve::FramePtr exact = exactFrame(k);
        ASSERT_NE(exact, nullptr) << k;
        const bool same = samePicture(frame, exact.get());
        differing += same ? 0 : 1;
        rough += reader->frameRough() ? 1 : 0;
        // Only the pictures nothing refers to went without the filter: a frame not marked rough
        // is the file's (a wrong mark would let a paused preview show a rough picture).
        if (!reader->frameRough()) {
            EXPECT_TRUE(same) << "frame " << k << " differs but is not marked rough";
        }
    }
    EXPECT_GE(differing, 4) << "the loop filter was not skipped";
    EXPECT_LT(rough, 18) << "reference pictures were marked rough";

    // Paused: the frame in hand, the one after it and the one before it, each exact.
    reader->setSkipLoopFilter(false);
    reader->setRoughAccepted(false);
    for (const int64_t k : {20, 21, 19, 20}) {
        const AVFrame* frame = reader->frameAt(frameTime(k));
        ASSERT_NE(frame, nullptr) << k;
        EXPECT_FALSE(reader->frameRough()) << k;
        const ve::FramePtr exact = exactFrame(k);
        EXPECT_TRUE(samePicture(frame, exact.get())) << "frame " << k << " is not the file's";
    }
}

// The decoder's references stay exact through a rough play: a paused ask ahead of it decodes on
// from where the play stood, with no seek back to the key frame, and gets the file's frame.
TEST_P(LoopFilterSkipTest, AnExactAskAheadOfARoughPlayDecodesOnWithoutASeek) {
    std::unique_ptr<ve::SnapshotReader> reader = afterARoughPlay();
    ASSERT_NE(reader, nullptr);
    const int64_t seeks = reader->seekCount();
    reader->setSkipLoopFilter(false);
    reader->setRoughAccepted(false);
    for (const int64_t k : {26, 27, 29}) {
        const AVFrame* frame = reader->frameAt(frameTime(k));
        ASSERT_NE(frame, nullptr) << k;
        EXPECT_FALSE(reader->frameRough()) << k;
        const ve::FramePtr exact = exactFrame(k);
        EXPECT_TRUE(samePicture(frame, exact.get())) << "frame " << k << " is not the file's";
    }
    EXPECT_EQ(reader->seekCount(), seeks) << "the paused ask went back to the key frame";
}

TEST_P(LoopFilterSkipTest, APlayThatStopsSkippingGoesOnAndIsExactAtOnce) {
    std::unique_ptr<ve::SnapshotReader> reader = afterARoughPlay();
    ASSERT_NE(reader, nullptr);
    const int64_t seeks = reader->seekCount();
    // Caught up: the filter is on again, and the play takes what it decodes on.
    reader->setSkipLoopFilter(false);
    for (int64_t k = 21; k <= 50; ++k) {
        const AVFrame* frame = reader->frameAt(frameTime(k));
        ASSERT_NE(frame, nullptr) << k;
        // Exact from the references on, but for the few frames still in the decoder that were
        // sent without the filter.
        if (k >= 27) {
            EXPECT_FALSE(reader->frameRough()) << k;
        }
        if (!reader->frameRough()) {
            const ve::FramePtr exact = exactFrame(k);
            EXPECT_TRUE(samePicture(frame, exact.get())) << "frame " << k << " is not the file's";
        }
    }
    EXPECT_EQ(reader->seekCount(), seeks) << "the play went back to a key frame";
}

// A play behind its clock that steps three frames at a time decodes the answers and what they
// refer to, not the pictures nothing refers to before them (the frame before the answer included):
// fewer frames than a play on time makes the same steps with. Each answer is still the frame at its
// time, and an exact ask one frame back afterwards (a frame the play left out) gets the file's.
TEST_P(LoopFilterSkipTest, APlayBehindItsClockLeavesOutThePicturesNothingRefersTo) {
    const auto stepThrough = [&](bool behind, int64_t& decoded) -> std::unique_ptr<ve::SnapshotReader> {
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(m_clip, 2);
        if (!reader)
            return nullptr;
        reader->setRoughAccepted(true);
        reader->setSkipLoopFilter(behind);
        for (int64_t k = 0; k <= 27; k += 3) {
            const AVFrame* frame = reader->frameAt(frameTime(k));
            EXPECT_NE(frame, nullptr) << k;
            if (!frame)
                return nullptr;
            EXPECT_EQ(reader->lastFrameTime(), frameTime(k)) << "not the frame at " << k;
            if (!reader->frameRough()) {
                EXPECT_TRUE(samePicture(frame, exactFrame(k).get())) << "frame " << k << " is not the file's";
            }
        }
        decoded = reader->decodedFrames();
        return reader;
    };
    int64_t onTime = 0, behind = 0;
    ASSERT_NE(stepThrough(false, onTime), nullptr);
    std::unique_ptr<ve::SnapshotReader> reader = stepThrough(true, behind);
    ASSERT_NE(reader, nullptr);
    EXPECT_LE(behind, onTime);
    // In the H.264 clip each such frame is sent while the answer before is still being decoded
    // (its frame threads ask for packets ahead), before the next answer is known: only the HEVC
    // clip's pyramid shows the saving here.
    if (std::string(codecs()[GetParam()].name) == "hevc10") {
        EXPECT_LT(behind, onTime) << "the frames before each answer were decoded all the same";
    }

    reader->setSkipLoopFilter(false);
    reader->setRoughAccepted(false);
    for (const int64_t k : {26, 27, 25}) {
        const AVFrame* frame = reader->frameAt(frameTime(k));
        ASSERT_NE(frame, nullptr) << k;
        EXPECT_EQ(reader->lastFrameTime(), frameTime(k)) << k;
        EXPECT_TRUE(samePicture(frame, exactFrame(k).get())) << "frame " << k << " is not the file's";
    }
}

// A play far behind its clock decodes the references alone: the pictures nothing refers to are not
// decoded, and the frame before each stands in for it, marked rough. A frame not marked rough is the
// file's frame at the asked time. Once the play catches up it decodes every frame again, and an exact
// ask for a frame the play left out gets the file's frame, decoded anew.
TEST_P(LoopFilterSkipTest, APlayDroppingWhatNothingRefersToMarksEveryStandInRough) {
    const auto play = [&](bool drop, int64_t& decoded, int& standIns) -> std::unique_ptr<ve::SnapshotReader> {
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(m_clip, 2);
        if (!reader)
            return nullptr;
        reader->setRoughAccepted(true);
        reader->setSkipLoopFilter(drop);
        reader->setDropNonReferences(drop);
        standIns = 0;
        for (int64_t k = 0; k <= 29; ++k) {
            const AVFrame* frame = reader->frameAt(frameTime(k));
            EXPECT_NE(frame, nullptr) << k;
            if (!frame)
                return nullptr;
            const int64_t shown = reader->lastFrameTime();
            EXPECT_LE(shown, frameTime(k)) << "a later frame answered " << k;
            if (!reader->frameRough()) {
                EXPECT_EQ(shown, frameTime(k)) << "an earlier frame answered " << k << " unmarked";
                EXPECT_TRUE(samePicture(frame, exactFrame(k).get())) << "frame " << k << " is not the file's";
            } else if (shown < frameTime(k)) {
                ++standIns;
                // A stand-in is itself an exact frame of the file: only its time is not the asked one.
                const int64_t standing = (shown * 30 + 500000) / 1000000;
                EXPECT_TRUE(samePicture(frame, exactFrame(standing).get())) << "the stand-in for " << k;
            }
        }
        decoded = reader->decodedFrames();
        return reader;
    };
    int64_t all = 0, references = 0;
    int noStandIns = 0, standIns = 0;
    ASSERT_NE(play(false, all, noStandIns), nullptr);
    EXPECT_EQ(noStandIns, 0);
    std::unique_ptr<ve::SnapshotReader> reader = play(true, references, standIns);
    ASSERT_NE(reader, nullptr);
    EXPECT_GE(standIns, 5) << "no picture was left out";
    EXPECT_LE(references, all - 5) << "the pictures nothing refers to were decoded all the same";

    // Caught up: every frame is decoded again, and a frame that is not marked is the asked one.
    reader->setSkipLoopFilter(false);
    reader->setDropNonReferences(false);
    int rough = 0;
    for (int64_t k = 30; k <= 59; ++k) {
        const AVFrame* frame = reader->frameAt(frameTime(k));
        ASSERT_NE(frame, nullptr) << k;
        if (reader->frameRough()) {
            ++rough;
            continue;
        }
        EXPECT_EQ(reader->lastFrameTime(), frameTime(k)) << k;
        EXPECT_TRUE(samePicture(frame, exactFrame(k).get())) << "frame " << k << " is not the file's";
    }
    EXPECT_LE(rough, 10) << "the play did not come back to every frame";

    // Paused: exact asks back into the dropping stretch, on frames it left out among others.
    reader->setRoughAccepted(false);
    for (int64_t k = 29; k >= 20; --k) {
        const AVFrame* frame = reader->frameAt(frameTime(k));
        ASSERT_NE(frame, nullptr) << k;
        EXPECT_FALSE(reader->frameRough()) << k;
        EXPECT_EQ(reader->lastFrameTime(), frameTime(k)) << k;
        EXPECT_TRUE(samePicture(frame, exactFrame(k).get())) << "frame " << k << " is not the file's";
    }
}

// The same through a preview's source: a play behind its clock gets pictures made from stand-ins
// marked rough (also where a picture of that frame was made before), and every picture not marked
// is the one a source that never played makes for that time.
TEST_P(LoopFilterSkipTest, ASourceBehindItsClockMarksThePicturesOfStandInsRough) {
    std::unique_ptr<ve::VideoSource> source = previewSource();
    std::unique_ptr<ve::VideoSource> fresh = previewSource();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(fresh, nullptr);
    ve::VideoRequest request = wholeFrame();
    ve::VideoRequest paused = request;
    paused.nextSourceTime = ve::VideoRequest::kGuessNext;
    request.skipLoopFilter = true;
    int rough = 0;
    for (int64_t k = 0; k <= 29; ++k) {
        request.sourceTime = frameTime(k);
        request.nextSourceTime = frameTime(k + 1);
        const ve::VideoSource::Picture* picture = source->fetch(request);
        ASSERT_NE(picture, nullptr) << k;
        // The read-ahead of the next frame, which may be left out, runs meanwhile: the picture
        // handed out stays as it was (it is the file's frame k, or it is marked).
        source->waitIdle();
        const std::vector<uint8_t> pixels = picture->pixels;
        const bool marked = picture->rough;
        paused.sourceTime = frameTime(k);
        const ve::VideoSource::Picture* exact = fresh->fetch(paused);
        ASSERT_NE(exact, nullptr) << k;
        if (marked) {
            ++rough;
            EXPECT_FALSE(pixels == exact->pixels) << "frame " << k << " is the file's but is marked rough";
        } else {
            EXPECT_TRUE(pixels == exact->pixels) << "frame " << k << " is not the file's but is not marked";
        }
    }
    EXPECT_GE(rough, 5) << "no picture was left out";
    // Paused on a frame of that stretch: the exact picture.
    for (const int64_t k : {29, 28, 27}) {
        paused.sourceTime = frameTime(k);
        const ve::VideoSource::Picture* picture = source->fetch(paused);
        ASSERT_NE(picture, nullptr) << k;
        EXPECT_FALSE(picture->rough) << k;
        const std::vector<uint8_t> pixels = picture->pixels;
        const ve::VideoSource::Picture* exact = fresh->fetch(paused);
        ASSERT_NE(exact, nullptr) << k;
        EXPECT_TRUE(pixels == exact->pixels) << "frame " << k << " is not the file's";
    }
}

TEST_P(LoopFilterSkipTest, APausedSourceServesTheExactPictureAfterARoughPlay) {
    std::unique_ptr<ve::VideoSource> source = previewSource();
    ASSERT_NE(source, nullptr);
    ve::VideoRequest request = wholeFrame();
    request.skipLoopFilter = true;
    // Played on to a frame nothing refers to from frame 10 on: the rough picture it showed.
    std::vector<uint8_t> played;
    int64_t last = -1;
    for (int64_t k = 0; k <= 20 && last < 0; ++k) {
        request.sourceTime = frameTime(k);
        request.nextSourceTime = frameTime(k + 1);
        const ve::VideoSource::Picture* picture = source->fetch(request);
        ASSERT_NE(picture, nullptr) << k;
        played = picture->pixels;
        if (k >= 10 && picture->rough)
            last = k;
    }
    ASSERT_GE(last, 10) << "no rough picture";
    // The same frame from a source that never played.
    std::unique_ptr<ve::VideoSource> fresh = previewSource();
    ASSERT_NE(fresh, nullptr);
    ve::VideoRequest paused = request;
    paused.skipLoopFilter = false;
    paused.nextSourceTime = ve::VideoRequest::kGuessNext;
    paused.sourceTime = frameTime(last);
    const ve::VideoSource::Picture* exact = fresh->fetch(paused);
    ASSERT_NE(exact, nullptr);
    const std::vector<uint8_t> exactPixels = exact->pixels;
    ASSERT_NE(played, exactPixels) << "the play's picture was not rough";

    // Paused on the frame the play showed last, then a step on and back.
    for (const int64_t k : {last, last + 1, last}) {
        paused.sourceTime = frameTime(k);
        const ve::VideoSource::Picture* picture = source->fetch(paused);
        ASSERT_NE(picture, nullptr) << k;
        const ve::VideoSource::Picture* reference = fresh->fetch(paused);
        ASSERT_NE(reference, nullptr) << k;
        EXPECT_TRUE(picture->pixels == reference->pixels) << "frame " << k << " is not the file's";
    }
    EXPECT_TRUE(source->fetch(paused)->pixels == exactPixels);
}

// A walk from the key frame to frame 24 in one ask leaves out on the way the pictures nothing refers
// to; ended early by its interrupt (an ask of the player meanwhile), it answers nothing, and every ask
// after it, exact or a play's, gets the file's frame: a picture left out past the frame the walk
// stopped at is never answered by the frame before it.
TEST_P(LoopFilterSkipTest, AWalkCutShortLeavesEveryLaterAskExact) {
    // Not among the last frames before the key frame at 30: a file's index gives the key frame's
    // decoding time, which B-frames put up to three frames before its own.
    constexpr int64_t kTarget = 24;
    std::vector<ve::FramePtr> exact;
    for (int64_t k = 0; k <= kTarget + 1; ++k) {
        exact.push_back(exactFrame(k));
        ASSERT_NE(exact.back(), nullptr) << k;
    }
    // The walk from where a play ended (frame 70), ended once its interrupt has been asked `cut` times.
    const auto cutShort = [&](int cut) -> std::unique_ptr<ve::SnapshotReader> {
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(m_clip, 2);
        if (!reader || !reader->frameAt(frameTime(70)))
            return nullptr;
        int asked = 0;
        reader->setInterrupt([&asked, cut] { return ++asked > cut; });
        EXPECT_EQ(reader->frameAt(frameTime(kTarget)), nullptr) << "the walk was not ended at " << cut;
        reader->setInterrupt(nullptr);
        return reader;
    };

    // Whole, it decodes fewer frames than it passes.
    std::unique_ptr<ve::SnapshotReader> whole = ve::SnapshotReader::open(m_clip, 2);
    ASSERT_NE(whole, nullptr);
    whole->setInterrupt([] { return false; });
    const AVFrame* reached = whole->frameAt(frameTime(kTarget));
    ASSERT_NE(reached, nullptr);
    EXPECT_TRUE(samePicture(reached, exact[kTarget].get()));
    EXPECT_LT(whole->decodedFrames(), kTarget) << "the walk decoded the pictures nothing refers to";

    for (const int cut : {1, 3, 5, 8, 12, 17}) {
        SCOPED_TRACE(cut);
        // A paused ask of any frame up to the target and the one after it.
        for (int64_t k = 0; k <= kTarget + 1; ++k) {
            std::unique_ptr<ve::SnapshotReader> reader = cutShort(cut);
            ASSERT_NE(reader, nullptr);
            const AVFrame* frame = reader->frameAt(frameTime(k));
            ASSERT_NE(frame, nullptr) << k;
            EXPECT_TRUE(samePicture(frame, exact[static_cast<size_t>(k)].get())) << "frame " << k;
        }
        // A play from where the walk stopped: its first ask is the walk's target, then every frame
        // on; a picture not marked rough is the file's.
        std::unique_ptr<ve::SnapshotReader> reader = cutShort(cut);
        ASSERT_NE(reader, nullptr);
        reader->setRoughAccepted(true);
        const int64_t seeks = reader->seekCount();
        for (int64_t k = kTarget; k <= kTarget + 1; ++k) {
            const AVFrame* frame = reader->frameAt(frameTime(k));
            ASSERT_NE(frame, nullptr) << k;
            EXPECT_FALSE(reader->frameRough()) << k;
            EXPECT_TRUE(samePicture(frame, exact[static_cast<size_t>(k)].get())) << "frame " << k;
        }
        EXPECT_EQ(reader->seekCount(), seeks) << "the play did not decode on from where the walk stopped";
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, LoopFilterSkipTest, ::testing::Range<size_t>(0, 2),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return codecs()[info.param].name;
                         });

} // namespace

} // namespace LoopFilterSkipTest_cpp
