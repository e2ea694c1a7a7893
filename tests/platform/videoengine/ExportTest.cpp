// Export through the engine calls: a 3 s composition (two scenes, a picture-in-picture clip, a
// caption, a music track) written to several containers and read back with libavformat; odd sizes,
// borders, stop, faults and their notification, audio extraction.
#include "SoundOut.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/TestMedia.h"
#include "videoengine/VideoEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace ExportTest_cpp {

using vetest::testMedia;

namespace {

// Runs whole exports through the C-style engine calls and judges them by decoding the files they
// write. Most tests take the same route: build a virtual video, set path and encoder options, call
// the blocking rdVEEditMedia, destroy the handle, then probe streams, sample pixels and measure
// sound. makeComposition supplies the shared timeline, whose source files are generated once and
// reused, so tests first assert that those files exist. Times passed to the engine are in
// microseconds, while the probing helpers take seconds.
constexpr int64_t kSecond = 1000000;
// The level of a sine is its amplitude divided by √2, here about 0.354, which soundLevel is
// compared with. This holds only while the music is the sole sound in the mix and is added at
// volume 1.0.
const double kMusicLevel = 0.5 / std::sqrt(2.0); // a sine of amplitude 0.5

// The files of the composition, made once.
struct CompositionMedia {
    vetest::TempDir dir;
    std::string caption, music;
    // Stays false if either file can't be made. The && skips the tone once the picture has failed,
    // so a test must check this before using the paths.
    bool ok = false;
    CompositionMedia() {
        caption = dir.file("caption.png");
        music = dir.file("music.wav");
        ok = vetest::runFfmpeg(
                 {"-f", "lavfi", "-i", "color=c=red:s=64x32", "-frames:v", "1", "-update", "1", caption}) &&
             vetest::makeTone(music, 4.0, 0.5, 0.0);
    }
};

// The function-local static is built on the first call and shared by later ones. A failed build is
// therefore not retried, and every test that asserts ok then fails.
const CompositionMedia& compositionMedia() {
    static CompositionMedia media;
    return media;
}

// Scene 1 (0–1.5 s) and scene 2 (1.5–3 s) of the pattern clip and a picture, both muted; a
// picture-in-picture clip at the bottom left from 0.5 to 2.5 s, muted; a red caption at the top
// right from 1 to 2 s; music over the whole 3 s.
HVIRTUALVIDEO makeComposition() {
    const vetest::TestMedia& m = testMedia();
    const CompositionMedia& c = compositionMedia();
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE first = rdVECreateScene(0, 1500000);
    HMEDIA clip = rdVESceneAddMedia(first, m.clip.c_str());
    rdVESetMediaDisplayMode(clip, 3);
    // The clip's own sound has to be off here and on the small clip below, or it would add to the
    // music and shift the level compared with kMusicLevel.
    rdVESetMediaFactor(clip, 0);
    rdVEAddScene(vv, first);
    HSCENE second = rdVECreateScene(1500000, 3 * kSecond);
    HMEDIA picture = rdVESceneAddMedia(second, m.png.c_str());
    rdVESetMediaDisplayMode(picture, 3);
    rdVEAddScene(vv, second);
    HSCENE pip = rdVECreatePIPScene(500000, 2500000);
    HMEDIA small = rdVESceneAddMedia(pip, m.clip.c_str());
    rdVESetMediaDisplayMode(small, 3);
    // The rectangle is left, top, right, bottom as fractions of the frame: x from 5 % to 35 % and
    // y from 55 % to 95 %, clear of the caption's area.
    rdVESetMediaShowRect(small, SLIDE_RECT{0.05f, 0.55f, 0.35f, 0.95f});
    rdVESetMediaFactor(small, 0);
    rdVEAddScene(vv, pip);
    HCAPTION caption =
        rdVECreateCaption(vv, c.caption.c_str(), kSecond, 2 * kSecond, SLIDE_RECT{0.6f, 0.1f, 0.9f, 0.4f});
    rdVEAddCaption(vv, 0, caption);
    // The first pair of times is the range taken from the music file, the second its place on the
    // timeline. Ending at 3 s keeps the music from lengthening the composition.
    rdVEAddAudioMedia(vv, c.music.c_str(), 1.0, 0, 3 * kSecond, 0, 3 * kSecond);
    // The caller owns the handle and has to destroy it.
    return vv;
}

// Reads four bytes per pixel in B, G, R order from rows without padding, so width must be the
// decoded picture's own width and the point must lie inside it. The loose thresholds leave room
// for the colour shifts of lossy encoding.
bool isRed(const std::vector<uint8_t>& bgra, int width, int x, int y) {
    const uint8_t* p = &bgra[(size_t(y) * width + x) * 4];
    return p[2] > 200 && p[1] < 60 && p[0] < 60;
}

struct ContainerCase {
    const char* file;
    const char* videoCodec; // null: audio only, no video settings sent
    const char* audioCodec; // null: GIF, no audio settings sent
    const char* expectVideo;
    const char* expectAudio;
};

const ContainerCase kContainers[] = {
    {"out.mp4", "libx264", "aac", "h264", "aac"}, {"out.mkv", "hevc", "mp3", "hevc", "mp3"},
    {"out.webm", "vp9", "opus", "vp9", "opus"},   {"out.avi", "mpeg4", "mp3", "mpeg4", "mp3"},
    {"out.gif", "gif", nullptr, "gif", nullptr},  {"out.mp3", nullptr, "mp3", nullptr, "mp3"},
    {"out.m4a", nullptr, "aac", nullptr, "aac"},
};

class ExportContainers : public testing::TestWithParam<ContainerCase> {};

TEST_P(ExportContainers, CompositionReadsBack) {
    ASSERT_TRUE(testMedia().ok && compositionMedia().ok);
    const ContainerCase& c = GetParam();
    vetest::TempDir dir;
    const std::string out = dir.file(c.file);
    HVIRTUALVIDEO vv = makeComposition();
    ASSERT_EQ(rdVEGetTotalPlaybackTime(vv), 3 * kSecond);
    // Only the GIF row has no audio codec, so this picks 12 frames per second for it. A frame then
    // lasts 8.33 hundredths of a second, which GIF can only approximate by mixing whole delays,
    // hence the wider tolerance below.
    const double fps = c.audioCodec ? 25 : 12;
    ASSERT_EQ(rdVESetFrameSize(vv, 192, 108), VE_RESULT_OK);
    ASSERT_EQ(rdVESetOutPath(vv, out.c_str()), VE_RESULT_OK);
    if (c.videoCodec) {
        ASSERT_EQ(rdVESetVideoCodec(vv, c.videoCodec), VE_RESULT_OK);
        ASSERT_EQ(rdVESetFPS(vv, fps), VE_RESULT_OK);
        ASSERT_EQ(rdVESetVideoBitrate(vv, 1000), VE_RESULT_OK);
    }
    if (c.audioCodec) {
        ASSERT_EQ(rdVESetAudioCodec(vv, c.audioCodec), VE_RESULT_OK);
        ASSERT_EQ(rdVESetAudioBitrate(vv, 128), VE_RESULT_OK);
        ASSERT_EQ(rdVESetAudioSamples(vv, 44100), VE_RESULT_OK);
        ASSERT_EQ(rdVESetAudioChannels(vv, 2), VE_RESULT_OK);
    }
    ASSERT_EQ(rdVEEditMedia(vv), VE_RESULT_OK);
    // Progress has to be read before the handle is destroyed, because a destroyed handle reports
    // 0.
    EXPECT_EQ(rdVEEditProgressEx(vv), 100);
    rdVEVirtualVideoDestory(vv);

    const vetest::OutputInfo info = vetest::probeOutput(out);
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.hasVideo, c.expectVideo != nullptr);
    EXPECT_EQ(info.hasAudio, c.expectAudio != nullptr);
    if (c.expectVideo) {
        EXPECT_EQ(info.videoCodec, c.expectVideo);
        EXPECT_EQ(info.width, 192);
        EXPECT_EQ(info.height, 108);
        EXPECT_NEAR(info.fps, fps, c.audioCodec ? 0.01 : 0.05); // GIF delays are whole 1/100 s
        // Allows one frame of error plus a millisecond: 0.041 s at 25 frames per second, about
        // 0.084 s for the GIF.
        EXPECT_NEAR(info.videoDuration, 3.0, 1.0 / fps + 1e-3);
        int w = 0, h = 0;
        // 1.5 s is the middle of the caption's 1 to 2 s. The point (144, 27) is the centre of its
        // rectangle: 0.75 × 192 and 0.25 × 108.
        const std::vector<uint8_t> withCaption = vetest::pictureAt(out, 1.5, w, h);
        ASSERT_EQ(w, 192);
        EXPECT_TRUE(isRed(withCaption, w, 144, 27)) << "caption at 1.5 s";
        const std::vector<uint8_t> before = vetest::pictureAt(out, 0.5, w, h);
        EXPECT_FALSE(isRed(before, w, 144, 27)) << "no caption at 0.5 s";
    }
    if (c.expectAudio) {
        EXPECT_EQ(info.audioCodec, c.expectAudio);
        // Measuring from 0.5 to 2.5 s keeps away from both ends, where encoder delay and padding
        // would lower the level.
        EXPECT_NEAR(vetest::soundLevel(out, 0.5, 2.5), kMusicLevel, 0.05);
        if (!c.expectVideo) {
            // Compressed sound is stored in whole frames of roughly 25 ms at 44100 Hz, so the
            // length can't be expected to be exactly 3 s.
            EXPECT_NEAR(info.duration, 3.0, 0.1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, ExportContainers, testing::ValuesIn(kContainers),
                         [](const testing::TestParamInfo<ContainerCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // out.mp4 becomes out_mp4. File names in the table must stay
                             // distinct, since they are the whole name.
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (ch == '.')
                                     ch = '_';
                             return name;
                         });

std::mutex g_notifyMutex;
// Global because the callback is a plain function without a user pointer. The test reads it
// without the lock, after the engine calls have returned.
std::vector<std::pair<int, std::string>> g_notified;
void recordNotify(uint8_t code, const char* detail) {
    std::lock_guard<std::mutex> guard(g_notifyMutex);
    // Copies the text, so the entry doesn't depend on how long the engine keeps the pointer; a
    // null detail is stored as an empty string.
    g_notified.emplace_back(code, detail ? detail : "");
}

TEST(Export, OddSizesBecomeEvenAndBordersAreBlack) {
    ASSERT_TRUE(testMedia().ok && compositionMedia().ok);
    vetest::TempDir dir;
    const std::string out = dir.file("odd.mp4");
    HVIRTUALVIDEO vv = makeComposition();
    // A 16:9 picture of 95 × 54 (→ 96 × 54) with borders to 161 × 121 (→ 162 × 122).
    ASSERT_EQ(rdVESetFrameSize(vv, 95, 54), VE_RESULT_OK);
    // The borders are left, top, right, bottom. Width is 96 + 33 + 32 = 161, rounded up to 162;
    // height is 54 + 33 + 34 = 121, rounded up to 122.
    ASSERT_EQ(rdVESetFrameAppendBlackSize(vv, 33, 33, 32, 34), VE_RESULT_OK);
    ASSERT_EQ(rdVESetOutPath(vv, out.c_str()), VE_RESULT_OK);
    ASSERT_EQ(rdVESetFPS(vv, 120), VE_RESULT_OK); // encoded at 30
    ASSERT_EQ(rdVEEditMedia(vv), VE_RESULT_OK);
    rdVEVirtualVideoDestory(vv);
    const vetest::OutputInfo info = vetest::probeOutput(out);
    EXPECT_EQ(info.width, 162);
    EXPECT_EQ(info.height, 122);
    EXPECT_NEAR(info.fps, 30, 0.01);
    int w = 0, h = 0;
    const std::vector<uint8_t> picture = vetest::pictureAt(out, 1.5, w, h);
    ASSERT_EQ(w, 162);
    EXPECT_LT(vetest::greyAt(picture, w, 10, 60), 20);  // left border
    EXPECT_LT(vetest::greyAt(picture, w, 80, 10), 20);  // top border
    // The picture ends at row 33 + 54 = 87, so row 115 lies well inside the bottom border.
    EXPECT_LT(vetest::greyAt(picture, w, 80, 115), 20); // bottom border
    // The caption's centre in the 96 × 54 picture is (72, 13), moved by the left and top borders
    // of 33 each.
    EXPECT_TRUE(isRed(picture, w, 33 + 72, 33 + 13));   // the caption inside the picture
}

TEST(Export, FaultsAreNotifiedAndNeverLookLikeSuccess) {
    ASSERT_TRUE(testMedia().ok && compositionMedia().ok);
    vetest::TempDir dir;
    HVIRTUALVIDEO vv = makeComposition();
    ASSERT_EQ(rdVESetErrorNotifyCB(vv, recordNotify), VE_RESULT_OK);
    // The list is global, so entries of an earlier run in the same process would upset the count
    // below.
    g_notified.clear();
    EXPECT_EQ(rdVEEditMedia(vv), VE_ERROR_INVALID_ARGUMENT); // no output path yet
    EXPECT_EQ(rdVESetVideoCodec(vv, "nosuchcodec"), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVESetAudioCodec(vv, "libx264"), VE_ERROR_INVALID_ARGUMENT); // not a sound encoder
    EXPECT_EQ(rdVESetOutPath(vv, dir.file("out.nosuchtype").c_str()), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVESetFrameSize(vv, 0, 100), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVESetAudioChannels(vv, 3), VE_ERROR_INVALID_ARGUMENT);
    const std::string unwritable = dir.file("no-such-folder/out.mp4");
    // Setting the path succeeds although the folder doesn't exist: an unknown file type is refused
    // here, but a file that can't be created shows only when the export runs.
    ASSERT_EQ(rdVESetOutPath(vv, unwritable.c_str()), VE_RESULT_OK);
    ASSERT_EQ(rdVESetFrameSize(vv, 64, 36), VE_RESULT_OK);
    EXPECT_EQ(rdVEEditMedia(vv), VE_RESULT_FAILED);
    rdVEVirtualVideoDestory(vv);
    // Seven calls above fail but only three notify: the two refused codecs and the output file.
    // The missing path, unknown file type, zero width and three channels are reported by return
    // value alone. Being an assert, this also guards the indexing that follows.
    ASSERT_EQ(g_notified.size(), 3u);
    EXPECT_EQ(g_notified[0], std::make_pair(int(VE_ERROR_OPEN_VIDEO_ENCODER), std::string("nosuchcodec")));
    EXPECT_EQ(g_notified[1].first, VE_ERROR_OPEN_AUDIO_ENCODER);
    EXPECT_EQ(g_notified[2], std::make_pair(int(VE_ERROR_CREATE_OUTPUT_FILE), unwritable));
    EXPECT_FALSE(std::filesystem::exists(unwritable));

    // An empty virtual video has nothing to encode.
    HVIRTUALVIDEO empty = rdVEVirtualVideoCreate();
    ASSERT_EQ(rdVESetOutPath(empty, dir.file("empty.mp4").c_str()), VE_RESULT_OK);
    EXPECT_EQ(rdVEEditMedia(empty), VE_RESULT_FAILED);
    rdVEVirtualVideoDestory(empty);
    // The stale handle is used on purpose: it must be recognised as invalid, which differs from
    // the plain failure of an empty video. Progress has no error code and gives 0.
    EXPECT_EQ(rdVEEditMedia(empty), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVEEditStop(empty), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVEEditProgressEx(empty), 0);
}

TEST(Export, StopMidwayReturnsPromptlyAndLeavesAClosableFile) {
    ASSERT_TRUE(testMedia().ok && compositionMedia().ok);
    vetest::TempDir dir;
    const std::string out = dir.file("stopped.mp4");
    HVIRTUALVIDEO vv = makeComposition();
    // A long tail of music makes the export far longer than the test waits.
    rdVEAddAudioMedia(vv, compositionMedia().music.c_str(), 1.0, 0, 0, 0, 600 * kSecond);
    rdVESetFrameSize(vv, 320, 180);
    ASSERT_EQ(rdVESetOutPath(vv, out.c_str()), VE_RESULT_OK);
    // -100 means that the export hasn't returned yet. The wait loop also watches it, so an export
    // that ends early can't leave the test waiting for progress forever.
    std::atomic<int32_t> result{-100};
    // rdVEEditMedia blocks until the export ends, so it needs its own thread for the stop to come
    // from this one. The lambda refers to locals, which must outlive it.
    std::thread encoder([&] { result = rdVEEditMedia(vv); });
    int last = 0;
    bool monotonic = true;
    while (rdVEEditProgressEx(vv) < 1 && result == -100) {
        const int p = rdVEEditProgressEx(vv);
        monotonic = monotonic && p >= last;
        last = p;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Taken before the stop, so that the later difference covers all work done after the request.
    const int atStop = rdVEEditProgressEx(vv);
    // An EXPECT, not an ASSERT: returning here would destroy a thread that is still joinable,
    // which terminates the process.
    EXPECT_EQ(rdVEEditStop(vv), VE_RESULT_OK);
    // Joining comes before the result is judged and the handle destroyed, as the export uses both
    // until it returns.
    encoder.join();
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(result.load(), VE_RESULT_FAILED);
    // Promptly by the work done, whatever the machine's speed: the export went on by at most a
    // hundredth of its length (six seconds of it) after the stop.
    EXPECT_LE(rdVEEditProgressEx(vv) - atStop, 1) << "the export went on after the stop";
    rdVEVirtualVideoDestory(vv);
    // An MP4 opens only if its index is present, so this shows that the stopped export still
    // finished the file.
    EXPECT_TRUE(vetest::probeOutput(out).opened);
    EXPECT_TRUE(std::filesystem::remove(out));
}

TEST(Export, AudioExtractionOfAClipRange) {
    ASSERT_TRUE(testMedia().ok && compositionMedia().ok);
    vetest::TempDir dir;
    const std::string out = dir.file("speech.mp3");
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    rdSetCaptionShowTopMost(vv, 1);
    // 1 s … 3.5 s of the music placed at the start, mono 16 kHz MP3 at 64 kbit/s, noise level 2.
    HAUDIOMEDIA audio =
        rdVEAddAudioMedia(vv, compositionMedia().music.c_str(), 1.0, kSecond, 3500000, 0, 2500000);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(rdVESetAudioMediaNsLevel(audio, 2), VE_RESULT_OK);
    ASSERT_EQ(rdVESetOutPath(vv, out.c_str()), VE_RESULT_OK);
    ASSERT_EQ(rdVESetAudioCodec(vv, "mp3"), VE_RESULT_OK);
    ASSERT_EQ(rdVESetAudioBitrate(vv, 64), VE_RESULT_OK);
    ASSERT_EQ(rdVESetAudioSamples(vv, 16000), VE_RESULT_OK);
    ASSERT_EQ(rdVESetAudioChannels(vv, 1), VE_RESULT_OK);
    ASSERT_EQ(rdVEEditMedia(vv), VE_RESULT_OK);
    rdVEVirtualVideoDestory(vv);
    const vetest::OutputInfo info = vetest::probeOutput(out);
    EXPECT_FALSE(info.hasVideo);
    EXPECT_EQ(info.audioCodec, "mp3");
    EXPECT_EQ(info.sampleRate, 16000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_NEAR(info.duration, 2.5, 0.1);
    // Only a lower bound, unlike the container test, because the noise setting may change the
    // level of a steady tone.
    EXPECT_GT(vetest::soundLevel(out, 0.5, 2.0), 0.1);
}

// A clip with two white frames and a 50 ms beep at each second, exported at four speeds: each beep's
// sound lies where the speed puts it within 10 ms, and each flash on the frame that shows its time.
TEST(Export, FlashAndBeepStayTogetherAtEverySpeed) {
    vetest::TempDir dir;
    const std::string source = dir.file("flash.mkv");
    // White covers source frames 25k and 25k + 1, and the beep the first 50 ms of each second.
    // B-frames make decoding order differ from display order, and PCM adds no encoder delay to the
    // source's sound.
    ASSERT_TRUE(vetest::runFfmpeg(
        {"-f", "lavfi", "-i",
         "color=c=black:s=160x120:r=25:d=8,format=yuv420p,geq=lum='if(lt(mod(N,25),2),235,16)':cb=128:cr=128",
         "-f", "lavfi", "-i", "aevalsrc='if(lt(mod(t,1),0.05),0.5*sin(2*PI*1000*t),0)':s=48000:c=stereo:d=8",
         "-c:v", "libx264", "-bf", "2", "-c:a", "pcm_s16le", "-shortest", source}));
    for (const double speed : {0.5, 0.75, 1.5, 2.0}) {
        const std::string out = dir.file("speed.mp4");
        // The scene lasts as long as the whole 8 s clip at this speed: 16 s at 0.5, 4 s at 2.0.
        const int64_t length = int64_t(8e6 / speed);
        HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
        HSCENE scene = rdVECreateScene(0, length);
        HMEDIA clip = rdVESceneAddMedia(scene, source.c_str());
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(rdVESetMediaPlaySpeed(clip, speed), VE_RESULT_OK);
        rdVEAddScene(vv, scene);
        ASSERT_EQ(rdVESetFrameSize(vv, 160, 120), VE_RESULT_OK);
        ASSERT_EQ(rdVESetFPS(vv, 25), VE_RESULT_OK);
        int rate = 0;
        // This call produces the file that greysOfPictures decodes next, so the order matters.
        const std::vector<float> sound = soundout::exportedSound(vv, out, rate);
        ASSERT_GT(rate, 0);
        const std::vector<double> greys = vetest::greysOfPictures(out, 80, 60);
        // Starts at the beep of second 1 and stops half a second before the end so that the search
        // window fits. At speed 2 the length is 4 s and k runs from 1 to 6.
        for (int k = 1; k * 1e6 / speed < length - 500000; ++k) {
            // The beep's energy centre against where the speed puts it.
            const double ideal = (k + 0.025) / speed;
            // The window reaches 0.2 s to either side of the beep's middle. Even at speed 2, where
            // beeps are 0.5 s apart, it holds just one.
            double energy = 0, moment = 0;
            for (int64_t i = std::max<int64_t>(0, std::llround((ideal - 0.2) * rate));
                 i < std::min<int64_t>(int64_t(sound.size()), std::llround((ideal + 0.2) * rate)); ++i) {
                energy += double(sound[i]) * sound[i];
                moment += double(sound[i]) * sound[i] * double(i);
            }
            // Also protects the division below: moment / energy is the energy-weighted mean sample
            // index, and dividing by the rate turns it into seconds.
            ASSERT_GT(energy, 0) << "no beep near " << ideal << " s at speed " << speed;
            EXPECT_NEAR(moment / energy / rate, ideal, 0.010) << "speed " << speed << ", beep " << k;
            // The flash: the first frame at or after its time on the timeline.
            const size_t frame = size_t(std::ceil(k * 25 / speed - 1e-9));
            ASSERT_LT(frame, greys.size());
            // At speed 2 the first flash is due at frame 12.5, so frame 13 is checked. It shows
            // source time 1.04 s, which is the second white frame; with a single white frame the
            // flash would be skipped.
            EXPECT_GT(greys[frame], 128) << "speed " << speed << ", flash " << k << " not on frame " << frame;
        }
    }
}

} // namespace

} // namespace ExportTest_cpp
