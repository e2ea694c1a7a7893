// Seeking readers show exactly the frames a plain decode from the start shows: on x264 footage with
// a B-pyramid (the B-frames nothing refers to are skipped on the way to a target, reading the next
// packets ahead to know which), with one, two and eight decoder threads, with and without kept
// recent frames, for every frame in a mixed order of seeks back, jumps forward and steps. The
// skipping is checked to happen: a seek decodes no unreferenced frame except those it shows.
#include "support/MediaFixtures.h"
#include "videoengine/decode/SnapshotReader.h"
#include "videoengine/decode/VideoSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace SeekExactTest_cpp {

namespace {

constexpr int kFps = 30;
constexpr int kFrames = 120; // 4 s, key frames at 0 and 2 s
constexpr int kGroup = 60;

// Frame k's time in µs, rounded to the nearest as the reader gives it.
int64_t frameTime(int k) {
    return (k * 2000000LL / kFps + 1) / 2;
}

// A decoded frame's picture, plane by plane without the padding.
std::vector<uint8_t> pictureBytes(const AVFrame* f) {
    std::vector<uint8_t> bytes;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
    if (!desc)
        return bytes;
    for (int p = 0; p < 3; ++p) {
        const int w = p ? AV_CEIL_RSHIFT(f->width, desc->log2_chroma_w) : f->width;
        const int h = p ? AV_CEIL_RSHIFT(f->height, desc->log2_chroma_h) : f->height;
        for (int y = 0; y < h; ++y)
            bytes.insert(bytes.end(), f->data[p] + y * f->linesize[p], f->data[p] + y * f->linesize[p] + w);
    }
    return bytes;
}

struct Reference {
    std::vector<std::vector<uint8_t>> pictures; // by presentation order
    int referenced = 0;                         // frames other frames may refer to
    std::vector<int> referencedUpTo;            // referenced frames among frames 0..k
};

// Every frame of the file by a plain single-threaded decode from the start; skip = AVDISCARD_NONREF
// counts the frames that are referenced instead (their presentation indices).
bool decodeAll(const std::string& path, AVDiscard skip, std::vector<std::vector<uint8_t>>& pictures,
               std::vector<int64_t>& times) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        return false;
    bool ok = avformat_find_stream_info(fmt, nullptr) >= 0;
    const int stream = ok ? av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) : -1;
    const AVCodec* codec =
        stream >= 0 ? avcodec_find_decoder(fmt->streams[stream]->codecpar->codec_id) : nullptr;
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    ok = decoder && avcodec_parameters_to_context(decoder, fmt->streams[stream]->codecpar) >= 0;
    if (ok) {
        decoder->thread_count = 1;
        decoder->skip_frame = skip;
        ok = avcodec_open2(decoder, codec, nullptr) >= 0;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool draining = false;
    while (ok) {
        const int got = avcodec_receive_frame(decoder, frame);
        if (got == 0) {
            pictures.push_back(pictureBytes(frame));
            times.push_back(frame->best_effort_timestamp);
            av_frame_unref(frame);
            continue;
        }
        if (got != AVERROR(EAGAIN) || draining)
            break;
        if (av_read_frame(fmt, packet) < 0) {
            avcodec_send_packet(decoder, nullptr);
            draining = true;
            continue;
        }
        if (packet->stream_index == stream)
            avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&fmt);
    return ok;
}

class SeekExactTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new vetest::TempDir();
        // A moving picture, x264 with three B-frames in a pyramid (the middle one referenced, the
        // outer two not), no adaptive B-frame choice or scene cuts: the group layout is fixed.
        const std::string path = s_dir->file("pyramid.mp4");
        ASSERT_TRUE(vetest::runFfmpeg(
            {"-f", "lavfi", "-i", "testsrc2=s=320x180:r=30:d=4,noise=alls=20:allf=t", "-c:v", "libx264",
             "-preset", "faster", "-pix_fmt", "yuv420p", "-g", std::to_string(kGroup), "-x264-params",
             "bframes=3:b-pyramid=normal:b-adapt=0:scenecut=0", "-an", path}));
        s_reference = new Reference();
        std::vector<int64_t> times, refTimes;
        std::vector<std::vector<uint8_t>> refPictures;
        ASSERT_TRUE(decodeAll(path, AVDISCARD_DEFAULT, s_reference->pictures, times));
        ASSERT_EQ(s_reference->pictures.size(), size_t(kFrames));
        ASSERT_TRUE(decodeAll(path, AVDISCARD_NONREF, refPictures, refTimes));
        // Presentation index of each referenced frame (times are in the stream's ticks).
        std::vector<bool> referenced(kFrames, false);
        for (int64_t t : refTimes) {
            const auto at = std::find(times.begin(), times.end(), t);
            ASSERT_NE(at, times.end());
            referenced[size_t(at - times.begin())] = true;
        }
        int count = 0;
        for (int k = 0; k < kFrames; ++k) {
            count += referenced[size_t(k)];
            s_reference->referencedUpTo.push_back(count);
        }
        s_reference->referenced = count;
    }
    static void TearDownTestSuite() {
        delete s_reference;
        s_reference = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string path() { return s_dir->file("pyramid.mp4"); }

    static vetest::TempDir* s_dir;
    static Reference* s_reference;
};

vetest::TempDir* SeekExactTest::s_dir = nullptr;
Reference* SeekExactTest::s_reference = nullptr;

TEST_F(SeekExactTest, TheFootageHasUnreferencedFramesToSkip) {
    // Else the tests below would not exercise the skipping.
    EXPECT_GT(s_reference->referenced, 0);
    EXPECT_LE(s_reference->referenced, kFrames * 3 / 4);
}

TEST_F(SeekExactTest, SeekedFramesEqualTheFramesOfAPlainDecode) {
    struct Case {
        int threads;
        size_t recentBudget;
    };
    // Every frame asked at its own time and inside its span, in a shuffled order: seeks back, jumps
    // within a group and across key frames, steps either way.
    std::vector<std::pair<int, int64_t>> asks; // frame, time asked
    for (int k = 0; k < kFrames; ++k) {
        asks.emplace_back(k, frameTime(k));
        asks.emplace_back(k, frameTime(k) + 20000);
    }
    std::mt19937 random(7);
    std::shuffle(asks.begin(), asks.end(), random);
    for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{8, 0}, Case{8, 48u << 20}}) {
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(path(), c.threads);
        ASSERT_NE(reader, nullptr);
        reader->setRecentFrameBudget(c.recentBudget);
        for (const auto& [k, t] : asks) {
            const AVFrame* frame = reader->frameAt(t);
            ASSERT_NE(frame, nullptr) << "threads " << c.threads << ", t = " << t;
            EXPECT_EQ(reader->lastFrameTime(), frameTime(k)) << "threads " << c.threads << ", t = " << t;
            EXPECT_TRUE(pictureBytes(frame) == s_reference->pictures[size_t(k)])
                << "threads " << c.threads << ", budget " << c.recentBudget << ", frame " << k;
        }
    }
}

TEST_F(SeekExactTest, ASeekDecodesOnlyReferencedFramesBesidesThoseItShows) {
    // From the key frame before the target: every referenced frame up to the target is needed, and
    // of the rest only the frame shown, the one before it and the first one after it (and frames
    // that decoding past the target to find that one brings out: at most the next group of three
    // B-frames and its P-frame).
    for (int threads : {1, 8}) {
        for (int target : {kGroup - 1, kGroup - 5, kGroup + 30, kGroup + 31, kFrames - 2}) {
            std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(path(), threads);
            ASSERT_NE(reader, nullptr);
            ASSERT_NE(reader->frameAt(frameTime(target)), nullptr);
            ASSERT_EQ(reader->lastFrameTime(), frameTime(target));
            const int key = target / kGroup * kGroup;
            const int needed = s_reference->referencedUpTo[size_t(target)] -
                               (key > 0 ? s_reference->referencedUpTo[size_t(key - 1)] : 0);
            EXPECT_LE(reader->decodedFrames(), needed + 3 + 4)
                << "threads " << threads << ", target " << target << " (" << needed << " referenced)";
            // Far fewer than every frame from the key frame on.
            EXPECT_LT(reader->decodedFrames(), (target - key) * 3 / 4 + 4) << "target " << target;
        }
    }
}

TEST_F(SeekExactTest, ASeekStopsAtItsTargetWhenThePacketsTellNoFrameFollowsBeforeIt) {
    // The packets' times say which frame is shown at the target once it is decoded: of the frames
    // nothing refers to, only the one before the target is decoded (kept for a step back), none
    // after it (before, the frame after the target had to come out of the decoder first).
    for (int target : {kGroup + 4, kGroup + 30, kGroup + 31, kGroup + 33}) {
        std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(path(), 1);
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(reader->frameAt(frameTime(target) + 10000), nullptr);
        ASSERT_EQ(reader->lastFrameTime(), frameTime(target));
        const int needed =
            s_reference->referencedUpTo[size_t(target)] - s_reference->referencedUpTo[kGroup - 1];
        EXPECT_LE(reader->decodedFrames(), needed + 1)
            << "target " << target << " (" << needed << " referenced)";
    }
}

// The preview's sources decode with more threads: the pictures they make are those of a plain
// decode too.
TEST_F(SeekExactTest, PreviewSourcesShowTheFramesOfAPlainDecode) {
    std::unique_ptr<ve::VideoSource> source = ve::VideoSource::open(path(), 2, 48u << 20);
    ASSERT_NE(source, nullptr);
    std::unique_ptr<ve::SnapshotReader> check = ve::SnapshotReader::open(path(), 1);
    ASSERT_NE(check, nullptr);
    ve::VideoRequest request;
    request.destWidth = 320;
    request.destHeight = 180;
    request.frameWidth = 320;
    request.frameHeight = 180;
    std::vector<uint8_t> expected(320u * 180u * 4u);
    for (int k : {97, 12, 59, 60, 3, 118, 61, 45}) {
        request.sourceTime = frameTime(k);
        const ve::VideoSource::Picture* picture = source->fetch(request);
        ASSERT_NE(picture, nullptr) << k;
        ASSERT_EQ(picture->frameTime, frameTime(k));
        ASSERT_EQ(check->read(ve::SnapshotReader::Mode::Accurate, frameTime(k), 320, 180, expected.data()),
                  1);
        ASSERT_EQ(check->lastFrameTime(), frameTime(k));
        EXPECT_TRUE(picture->pixels == expected) << "frame " << k;
    }
}

} // namespace

} // namespace SeekExactTest_cpp
