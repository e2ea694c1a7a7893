// The encode loop and the files it writes, fed by a synthetic picture and sound source: every
// container and codec the format files name, borders, frame rates, stop and faults. Results are
// read back with libavformat.
#include "videoengine/encode/ExportJob.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/encode/OutputTemp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ExportJobTest_cpp {

using namespace ve;
using vetest::OutputInfo;
using vetest::probeOutput;

namespace {

// Every write past bytes fails (EFBIG, SIGXFSZ ignored), as on a full disk; put back when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

constexpr double kPi = 3.14159265358979323846;

// Left half: a grey that changes with time; right half: white from 0.4 s on, else black. Sound:
// a 440 Hz sine of amplitude 0.5.
ExportSources syntheticSources(int width, int height) {
    ExportSources s;
    s.render = [width, height](int64_t t, uint8_t* bgra, int stride) {
        const uint8_t grey = uint8_t(40 + (t / 40000) % 150);
        const uint8_t right = t >= 400000 ? 255 : 0;
        for (int y = 0; y < height; ++y) {
            uint8_t* row = bgra + size_t(y) * stride;
            for (int x = 0; x < width; ++x) {
                const uint8_t v = x < width / 2 ? grey : right;
                row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = v;
                row[x * 4 + 3] = 255;
            }
        }
        return int(VE_RESULT_OK);
    };
    s.mix = [](int64_t t, int frames, float* out) {
        const int64_t first = t * 48000 / 1000000;
        for (int i = 0; i < frames; ++i) {
            const float v = float(0.5 * std::sin(2 * kPi * 440.0 * double(first + i) / 48000.0));
            out[2 * i] = out[2 * i + 1] = v;
        }
        return int(VE_RESULT_OK);
    };
    return s;
}

// Counts the pictures the export asks of the sources.
void countPictures(ExportSources& sources, std::atomic<int>& drawn) {
    auto render = sources.render;
    sources.render = [render, &drawn](int64_t t, uint8_t* bgra, int stride) {
        ++drawn;
        return render(t, bgra, stride);
    };
}

EncoderSettings smallSettings(const std::string& path) {
    EncoderSettings s;
    s.path = path;
    s.width = 160;
    s.height = 120;
    s.fps = 25;
    s.videoKbps = 800;
    s.threads = 2;
    return s;
}

struct FormatCase {
    const char* file;
    const char* videoCodec; // null: audio only
    const char* audioCodec; // null: no sound (GIF)
    const char* expectVideo;
    const char* expectAudio;
};

const FormatCase kFormats[] = {
    {"out.mp4", "libx264", "aac", "h264", "aac"},   {"out.mov", "h264", "aac", "h264", "aac"},
    {"out.mkv", "mpeg4", "mp3", "mpeg4", "mp3"},    {"hevc.mp4", "hevc", "aac", "hevc", "aac"},
    {"out.webm", "vp9", "opus", "vp9", "opus"},     {"out.avi", "mpeg4", "mp3", "mpeg4", "mp3"},
    {"out.wmv", "wmv2", "wmav2", "wmv2", "wmav2"},  {"out.flv", "flv", "mp3", "flv1", "mp3"},
    {"out.gif", "gif", nullptr, "gif", nullptr},    {"out.mp3", nullptr, "mp3", nullptr, "mp3"},
    {"out.m4a", nullptr, "aac", nullptr, "aac"},    {"out.wav", nullptr, "pcm_s16le", nullptr, "pcm_s16le"},
    {"out.flac", nullptr, "flac", nullptr, "flac"}, {"out.ogg", nullptr, "vorbis", nullptr, "vorbis"},
};

class ExportFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(ExportFormats, WritesAFileOtherPlayersRead) {
    const FormatCase& c = GetParam();
    vetest::TempDir dir;
    EncoderSettings s = smallSettings(dir.file(c.file));
    if (c.videoCodec)
        s.videoCodec = c.videoCodec;
    if (c.audioCodec)
        s.audioCodec = c.audioCodec;
    if (std::string(c.file) == "out.gif")
        s.fps = 12;
    ExportControl control;
    const int64_t duration = 1000000;
    const ExportResult r = runExport(s, duration, c.videoCodec != nullptr, c.audioCodec != nullptr,
                                     syntheticSources(160, 120), control);
    ASSERT_EQ(r.notifyCode, 0) << r.detail;
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(control.percent.load(), 100);

    const OutputInfo info = probeOutput(s.path);
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.hasVideo, c.expectVideo != nullptr);
    EXPECT_EQ(info.hasAudio, c.expectAudio != nullptr);
    if (c.expectVideo) {
        EXPECT_EQ(info.videoCodec, c.expectVideo);
        if (std::string(c.file) == "hevc.mp4") {
            EXPECT_EQ(info.videoTag, "hvc1"); // QuickTime plays HEVC only under this tag
        }
        EXPECT_EQ(info.width, 160);
        EXPECT_EQ(info.height, 120);
        EXPECT_EQ(info.videoFrames, int(exportFrameCount(duration, s.fps)));
        EXPECT_NEAR(info.videoDuration, 1.0, 1.0 / s.fps + 1e-3);
        // The picture at 0.6 s: the right half is white, the left half the grey of that time.
        int w = 0, h = 0;
        const std::vector<uint8_t> picture = vetest::pictureAt(s.path, 0.6, w, h);
        ASSERT_EQ(picture.size(), size_t(160 * 120 * 4));
        EXPECT_GT(vetest::greyAt(picture, w, 120, 60), 225);
        EXPECT_NEAR(vetest::greyAt(picture, w, 40, 60), 40 + 15, 12);
    }
    if (c.expectAudio) {
        EXPECT_EQ(info.audioCodec, c.expectAudio);
        if (!c.expectVideo) {
            EXPECT_NEAR(info.duration, 1.0, 0.05);
        }
        // A sine of amplitude 0.5 has a level of 0.5 / √2.
        EXPECT_NEAR(vetest::soundLevel(s.path, 0.2, 0.8), 0.5 / std::sqrt(2.0), 0.04);
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, ExportFormats, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& info) {
                             std::string name = info.param.file;
                             for (char& ch : name)
                                 if (ch == '.')
                                     ch = '_';
                             return name;
                         });

TEST(ExportJob, BordersAreBlackAndOddSizesBecomeEven) {
    vetest::TempDir dir;
    EncoderSettings s = smallSettings(dir.file("borders.mp4"));
    s.width = 61; // made even: 62
    s.height = 120;
    s.borders = {49, 0, 50, 1}; // 62 + 99 = 161 → 162; 121 → 122
    ExportControl control;
    const ExportResult r = runExport(s, 400000, true, true, syntheticSources(62, 120), control);
    ASSERT_EQ(r.notifyCode, 0) << r.detail;
    const OutputInfo info = probeOutput(s.path);
    EXPECT_EQ(info.width, 162);
    EXPECT_EQ(info.height, 122);
    int w = 0, h = 0;
    const std::vector<uint8_t> picture = vetest::lastPicture(s.path, w, h);
    ASSERT_FALSE(picture.empty());
    EXPECT_LT(vetest::greyAt(picture, w, 10, 60), 20);      // left border
    EXPECT_LT(vetest::greyAt(picture, w, 155, 60), 20);     // right border
    EXPECT_GT(vetest::greyAt(picture, w, 49 + 10, 60), 45); // the picture's grey half
}

TEST(ExportJob, PicturesDrawnAs420AndAsBgraFollowEachOtherInOrder) {
    // Picture k is a flat grey 40 + 4k; the 4:2:0 drawing declines every third picture, which the
    // BGRA drawing then makes. Borders of even size keep the 4:2:0 pictures; odd ones leave every
    // picture to the BGRA drawing.
    for (const Borders borders : {Borders{2, 4, 2, 0}, Borders{1, 0, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "left border " << borders.left);
        vetest::TempDir dir;
        EncoderSettings s = smallSettings(dir.file("mixed.mp4"));
        s.borders = borders;
        const auto frameOf = [](int64_t t) { return int((t * 25 + 500000) / 1000000); };
        std::atomic<int> straight{0}, declined{0}, drawn{0};
        ExportSources sources = syntheticSources(160, 120);
        sources.render = [&](int64_t t, uint8_t* bgra, int stride) {
            ++drawn;
            const uint8_t grey = uint8_t(40 + 4 * frameOf(t));
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 160; ++x) {
                    uint8_t* p = bgra + size_t(y) * stride + x * 4;
                    p[0] = p[1] = p[2] = grey;
                    p[3] = 255;
                }
            return int(VE_RESULT_OK);
        };
        sources.renderYuv = [&](int64_t t, uint8_t* const planes[3], const int strides[3], ve::YuvMatrix) {
            const int k = frameOf(t);
            if (k % 3 == 0) {
                ++declined;
                return ExportSources::kNeedsBgra;
            }
            ++straight;
            const uint8_t luma = uint8_t(16 + (40 + 4 * k) * 219 / 255); // limited range
            for (int y = 0; y < 120; ++y) {
                std::memset(planes[0] + size_t(y) * strides[0], luma, 160);
                if (y % 2 == 0) {
                    std::memset(planes[1] + size_t(y / 2) * strides[1], 128, 80);
                    std::memset(planes[2] + size_t(y / 2) * strides[2], 128, 80);
                }
            }
            return int(VE_RESULT_OK);
        };
        ExportControl control;
        const ExportResult r = runExport(s, 1000000, true, true, sources, control);
        ASSERT_EQ(r.notifyCode, 0) << r.detail;
        const std::vector<double> greys =
            vetest::greysOfPictures(s.path, borders.left + 80, borders.top + 60);
        ASSERT_EQ(greys.size(), 25u);
        for (size_t k = 0; k < greys.size(); ++k)
            EXPECT_NEAR(greys[k], 40 + 4 * double(k), 3) << "picture " << k;
        const std::vector<double> border = vetest::greysOfPictures(s.path, 0, 60);
        EXPECT_LT(*std::max_element(border.begin(), border.end()), 20) << "black borders";
        if (borders.left % 2 == 0) {
            EXPECT_EQ(straight.load(), 16);
            EXPECT_EQ(declined.load(), 9);
            EXPECT_EQ(drawn.load(), 9);
        } else {
            EXPECT_EQ(straight.load() + declined.load(), 0);
            EXPECT_EQ(drawn.load(), 25);
        }
    }
}

TEST(ExportJob, FrameRatesAreClamped) {
    EXPECT_EQ(clampFps(120), 30);
    EXPECT_EQ(clampFps(0.5), 25);
    EXPECT_EQ(clampFps(std::nan("")), 25);
    EXPECT_EQ(clampFps(60), 60);
    EXPECT_EQ(clampFps(1), 1);
    vetest::TempDir dir;
    EncoderSettings s = smallSettings(dir.file("fast.mp4"));
    s.fps = 120;
    ExportControl control;
    ASSERT_EQ(runExport(s, 500000, true, false, syntheticSources(160, 120), control).notifyCode, 0);
    EXPECT_NEAR(probeOutput(s.path).fps, 30, 0.01);
}

// An export has a picture for each frame its timeline reaches into, and no more: frame times in
// whole microseconds end up to a microsecond past the exact frame's end (200 frames at 30 fps
// are 6,666,667 µs), which is no frame of its own; 1.76 ms past the end is one.
TEST(ExportJob, FramesAreThoseTheTimelineReachesInto) {
    const struct {
        int64_t duration;
        double fps;
        int64_t frames;
    } cases[] = {
        {8000000, 25, 200}, {8000001, 25, 200}, {8000002, 25, 201},   {7999999, 25, 200},
        {6666667, 30, 200}, {6668427, 30, 201}, {1001000, 29.97, 30}, {1, 25, 1},
        {40000, 25, 1},     {40001, 25, 1},     {40002, 25, 2},       {0, 25, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportFrameCount(c.duration, c.fps), c.frames) << c.duration << " µs at " << c.fps;
    // A timeline ending 10 ms into its 26th frame: the sound lasts as long as the 26 pictures.
    vetest::TempDir dir;
    const EncoderSettings s = smallSettings(dir.file("frames.mp4"));
    ASSERT_EQ(s.fps, 25);
    ExportControl control;
    ASSERT_EQ(runExport(s, 1010000, true, true, syntheticSources(160, 120), control).notifyCode, 0);
    const OutputInfo info = probeOutput(s.path);
    EXPECT_EQ(info.videoFrames, 26);
    EXPECT_GE(info.audioDuration, 1.04 - 0.002);
    EXPECT_LE(info.audioDuration, 1.04 + 0.03); // and the encoder's last frame of padding
}

TEST(ExportJob, StopReturnsPromptlyAndLeavesAClosedFile) {
    vetest::TempDir dir;
    EncoderSettings s = smallSettings(dir.file("stopped.mp4"));
    ExportSources sources = syntheticSources(160, 120);
    ExportControl control;
    // Each picture takes 5 ms to draw: the whole hour would take far longer than the test.
    std::atomic<int> drawn{0};
    auto render = sources.render;
    sources.render = [render, &drawn](int64_t t, uint8_t* bgra, int stride) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++drawn;
        return render(t, bgra, stride);
    };
    int drawnAtStop = 0;
    std::thread stopper([&] {
        while (drawn.load() < 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        drawnAtStop = drawn.load();
        control.stop = true;
    });
    const ExportResult r = runExport(s, 3600LL * 1000000, true, true, sources, control);
    stopper.join();
    // Promptly by the work done, whatever the machine's speed: a picture or two after the stop.
    EXPECT_LE(drawn.load() - drawnAtStop, 2) << "pictures drawn after the stop";
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.notifyCode, 0);
    EXPECT_LT(control.percent.load(), 100);
    // Closed: it can be removed, and what was written is a readable file.
    EXPECT_TRUE(probeOutput(s.path).opened);
    EXPECT_TRUE(std::filesystem::remove(s.path));
}

// Held (its user is asked whether to stop it), an export draws no further picture and the file
// stops growing; let go, it writes the whole film; stopped while held, it ends at once.
TEST(ExportJob, AHeldExportMakesNothingMoreUntilLetGoOrStopped) {
    for (const bool stopWhileHeld : {false, true}) {
        vetest::TempDir dir;
        EncoderSettings s = smallSettings(dir.file("held.mp4"));
        ExportSources sources = syntheticSources(160, 120);
        ExportControl control;
        std::atomic<int> drawn{0};
        auto render = sources.render;
        sources.render = [render, &drawn, &control](int64_t t, uint8_t* bgra, int stride) {
            if (++drawn == 10)
                control.hold(true); // as the window does when Cancel is pressed
            return render(t, bgra, stride);
        };
        ExportResult r;
        std::thread job([&] { r = runExport(s, 2 * 1000000, true, true, sources, control); });
        // The drawing waits before its 11th picture; nothing else runs meanwhile.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!control.waiting() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(control.waiting());
        EXPECT_EQ(drawn.load(), 10);
        const int percentHeld = control.percent.load();
        EXPECT_LT(percentHeld, 100);
        if (stopWhileHeld)
            control.stop = true;
        else
            control.hold(false);
        job.join();
        if (stopWhileHeld) {
            EXPECT_TRUE(r.stopped);
            EXPECT_EQ(drawn.load(), 10) << "no picture after the stop";
            continue;
        }
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.notifyCode, 0);
        EXPECT_EQ(drawn.load(), 50);
        EXPECT_EQ(control.percent.load(), 100);
        EXPECT_EQ(probeOutput(s.path).videoFrames, 50);
    }
}

TEST(ExportJob, AStoppedExportEndsPictureAndSoundTogether) {
    vetest::TempDir dir;
    EncoderSettings s = smallSettings(dir.file("stopped.mp4"));
    ExportSources sources = syntheticSources(160, 120);
    ExportControl control;
    // Stopped while picture 50 (2 s) is drawn: the video encoder still holds its look-ahead then.
    auto render = sources.render;
    sources.render = [render, &control](int64_t t, uint8_t* bgra, int stride) {
        if (t >= 2000000)
            control.stop = true;
        return render(t, bgra, stride);
    };
    const ExportResult r = runExport(s, 20 * 1000000, true, true, sources, control);
    EXPECT_TRUE(r.stopped);
    const OutputInfo info = probeOutput(s.path);
    ASSERT_TRUE(info.hasVideo && info.hasAudio);
    EXPECT_GT(info.videoDuration, 1.5);
    EXPECT_LT(info.videoDuration, 2.5);
    // Within a picture and a sound frame of each other.
    EXPECT_NEAR(info.audioDuration, info.videoDuration, 1.0 / s.fps + 0.03);
}

// The sound is mixed on a thread of its own, ahead of the encoder: stopped while the mixer lags
// behind the pictures or runs ahead of them, the file still ends picture and sound together, and
// each picture's sound is the sound of its own time (quiet in the first second, loud after).
TEST(ExportJob, PictureAndSoundStayTogetherWhicheverIsMadeFaster) {
    struct Case {
        const char* name;
        int drawMs, mixMs; // time each picture takes to draw, each picture's sound to mix
    };
    const Case cases[] = {{"mixer behind", 0, 4}, {"mixer ahead", 4, 0}};
    for (const Case& c : cases) {
        vetest::TempDir dir;
        EncoderSettings s = smallSettings(dir.file("stopped.mp4"));
        ExportSources sources = syntheticSources(160, 120);
        ExportControl control;
        auto render = sources.render;
        sources.render = [render, &control, c](int64_t t, uint8_t* bgra, int stride) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.drawMs));
            if (t >= 2000000)
                control.stop = true;
            return render(t, bgra, stride);
        };
        sources.mix = [c](int64_t t, int frames, float* out) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.mixMs));
            const int64_t first = t * 48000 / 1000000;
            for (int i = 0; i < frames; ++i) {
                const double amplitude = first + i < 48000 ? 0.1 : 0.6;
                const float v = float(amplitude * std::sin(2 * kPi * 440.0 * double(first + i) / 48000.0));
                out[2 * i] = out[2 * i + 1] = v;
            }
            return int(VE_RESULT_OK);
        };
        const ExportResult r = runExport(s, 20 * 1000000, true, true, sources, control);
        EXPECT_TRUE(r.stopped) << c.name;
        EXPECT_EQ(r.notifyCode, 0) << c.name << ": " << r.detail;
        const OutputInfo info = probeOutput(s.path);
        ASSERT_TRUE(info.hasVideo && info.hasAudio) << c.name;
        EXPECT_GT(info.videoDuration, 1.5) << c.name;
        EXPECT_LT(info.videoDuration, 2.5) << c.name;
        EXPECT_NEAR(info.audioDuration, info.videoDuration, 1.0 / s.fps + 0.03) << c.name;
        // A sine's RMS is its amplitude / √2.
        EXPECT_NEAR(vetest::soundLevel(s.path, 0.2, 0.8), 0.1 / std::sqrt(2.0), 0.02) << c.name;
        EXPECT_NEAR(vetest::soundLevel(s.path, 1.2, 1.4), 0.6 / std::sqrt(2.0), 0.06) << c.name;
    }
}

// A mixer that fails while pictures are exported (on its own thread) ends the export with its fault,
// whichever way it fails.
TEST(ExportJob, AMixerFaultInAPictureExportIsReported) {
    struct Case {
        const char* name;
        int failure; // 0: returns an error, 1: throws, 2: runs out of memory
        int code;
        const char* detail;
    };
    const Case cases[] = {
        {"error", 0, VE_ERROR_DECODE_AUDIO, "could not be mixed"},
        {"exception", 1, VE_ERROR_DECODE_AUDIO, "a broken mixer"},
        {"memory", 2, VE_ERROR_ALLOC_MEM, "out of memory"},
    };
    for (const Case& c : cases) {
        vetest::TempDir dir;
        EncoderSettings s = smallSettings(dir.file("mixing.mp4"));
        ExportSources sources = syntheticSources(160, 120);
        auto mix = sources.mix;
        sources.mix = [mix, c](int64_t t, int frames, float* out) {
            if (t >= 500000) {
                if (c.failure == 1)
                    throw std::runtime_error("a broken mixer");
                if (c.failure == 2)
                    throw std::bad_alloc();
                return int(VE_ERROR_DECODE_AUDIO);
            }
            return mix(t, frames, out);
        };
        std::atomic<int> drawn{0};
        countPictures(sources, drawn);
        ExportControl control;
        const ExportResult r = runExport(s, 10 * 1000000, true, true, sources, control);
        EXPECT_EQ(r.notifyCode, c.code) << c.name << ": " << r.detail;
        EXPECT_NE(r.detail.find(c.detail), std::string::npos) << c.name << ": " << r.detail;
        EXPECT_FALSE(r.stopped) << c.name;
        EXPECT_LT(control.percent.load(), 100) << c.name;
        // The drawing stopped soon after the fault, not at the end of the 250 pictures.
        EXPECT_LT(drawn.load(), 100) << c.name;
    }
}

TEST(ExportJob, WindowsMediaGetsTheCodecsOfTheCodecTable) {
    EXPECT_EQ(defaultVideoCodecFor("/x/OUT.WMV"), "wmv2");
    EXPECT_EQ(defaultAudioCodecFor("/x/out.wmv"), "wmav2");
    EXPECT_EQ(defaultAudioCodecFor("/x/out.wma"), "wmav2");
    EXPECT_EQ(defaultVideoCodecFor("/x/out.mp4"), ""); // the container's own
    vetest::TempDir dir;
    for (const char* name : {"out.wmv", "out.wma"}) {
        EncoderSettings s = smallSettings(dir.file(name)); // no codec set
        const bool video = std::string(name) == "out.wmv";
        ExportControl control;
        const ExportResult r = runExport(s, 400000, video, true, syntheticSources(160, 120), control);
        ASSERT_EQ(r.notifyCode, 0) << r.detail;
        const OutputInfo info = probeOutput(s.path);
        EXPECT_EQ(info.videoCodec, video ? "wmv2" : "") << name;
        EXPECT_EQ(info.audioCodec, "wmav2") << name;
    }
}

TEST(ExportJob, FaultsGiveTheirNotifyCode) {
    vetest::TempDir dir;
    struct Case {
        std::string path, videoCodec, audioCodec;
        int code;
    };
    const Case cases[] = {
        {dir.file("missing-folder/out.mp4"), "libx264", "aac", VE_ERROR_CREATE_OUTPUT_FILE},
        {dir.file("out.unknownext"), "libx264", "aac", VE_ERROR_CREATE_OUTPUT_FILE},
        {dir.file("out.mp4"), "nosuchcodec", "aac", VE_ERROR_OPEN_VIDEO_ENCODER},
        {dir.file("out.mp4"), "libx264", "nosuchcodec", VE_ERROR_OPEN_AUDIO_ENCODER},
        {dir.file("out.flv"), "vp9", "mp3", VE_ERROR_OPEN_VIDEO_ENCODER}, // FLV cannot hold VP9
    };
    for (const Case& c : cases) {
        EncoderSettings s = smallSettings(c.path);
        s.videoCodec = c.videoCodec;
        s.audioCodec = c.audioCodec;
        ExportControl control;
        const ExportResult r = runExport(s, 400000, true, true, syntheticSources(160, 120), control);
        EXPECT_EQ(r.notifyCode, c.code) << c.path << " " << c.videoCodec << " " << c.audioCodec;
        EXPECT_FALSE(r.detail.empty());
    }
}

TEST(ExportJob, AnExceptionIsReportedAsWhatItWas) {
    vetest::TempDir dir;
    struct Case {
        const char* file;
        bool throwBadAlloc;
        bool inMixer;
        int code;
    };
    const Case cases[] = {
        {"drawing.mp4", false, false, VE_ERROR_DECODE_VIDEO},
        {"memory.mp4", true, false, VE_ERROR_ALLOC_MEM},
        {"palette.gif", false, false, VE_ERROR_DECODE_VIDEO}, // thrown in the palette pass
        {"mixing.mp3", false, true, VE_ERROR_DECODE_AUDIO},
    };
    for (const Case& c : cases) {
        EncoderSettings s = smallSettings(dir.file(c.file));
        ExportSources sources = syntheticSources(160, 120);
        auto fail = [&c](int64_t t) {
            if (t < 200000)
                return;
            if (c.throwBadAlloc)
                throw std::bad_alloc();
            throw std::runtime_error("a broken source");
        };
        auto render = sources.render;
        auto mix = sources.mix;
        if (c.inMixer) {
            sources.mix = [mix, fail](int64_t t, int frames, float* out) {
                fail(t);
                return mix(t, frames, out);
            };
        } else {
            sources.render = [render, fail](int64_t t, uint8_t* bgra, int stride) {
                fail(t);
                return render(t, bgra, stride);
            };
        }
        const bool video = !c.inMixer;
        const bool audio = !isGifPath(s.path);
        ExportControl control;
        const ExportResult r = runExport(s, 1000000, video, audio, sources, control);
        EXPECT_EQ(r.notifyCode, c.code) << c.file << ": " << r.detail;
        if (!c.throwBadAlloc) {
            EXPECT_NE(r.detail.find("a broken source"), std::string::npos) << c.file << ": " << r.detail;
        }
    }
}

TEST(ExportJob, FullDiskIsAWriteFault) {
    vetest::TempDir dir;
    const std::string path = dir.file("full.mp4");
    EncoderSettings s = smallSettings(path);
    ExportControl control;
    ExportResult r;
    {
        const FileSizeLimit full(0); // no file may grow: every write fails as on a full disk
        r = runExport(s, 1000000, true, true, syntheticSources(160, 120), control);
    }
    EXPECT_EQ(r.notifyCode, VE_ERROR_WRITE_FRAME) << r.detail;
    EXPECT_EQ(r.systemError, EFBIG) << "the file's own error, for the user's message";
    EXPECT_TRUE(filesIn(dir.path()).empty()) << "nothing is left, under the name or beside it";
}

// A finished export of every kind has the permissions of any new file (0666 less the umask), so
// that it can be shared; a name of 250 bytes is written (its temporary name stays short), one
// past the system's limit is refused at once as a name too long, not as a full disk.
TEST(ExportJob, FilesGetTheUmasksModeAndLongNamesAreWritten) {
    struct Case {
        const char* ext;
        bool video, audio;
    };
    const Case kinds[] = {{"mp4", true, true}, {"gif", true, false}, {"m4a", false, true}};
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        for (const Case& c : kinds) {
            vetest::TempDir dir;
            const std::string base = std::string(250 - 1 - std::strlen(c.ext), 'n');
            const std::string path = dir.file(base + "." + c.ext);
            ASSERT_EQ(std::filesystem::path(path).filename().string().size(), 250u);
            EncoderSettings s = smallSettings(path);
            ExportControl control;
            const mode_t old = ::umask(mask);
            const ExportResult r =
                runExport(s, 500000, c.video, c.audio, syntheticSources(160, 120), control);
            ::umask(old);
            ASSERT_EQ(r.notifyCode, 0) << c.ext << ": " << r.detail;
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0) << c.ext;
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << c.ext << " under umask 0" << std::oct << mask;
            EXPECT_EQ(filesIn(dir.path()).size(), 1u) << "nothing beside it";
        }
    }
    vetest::TempDir dir;
    EncoderSettings s = smallSettings(dir.file(std::string(256 - 4, 'n') + ".mp4"));
    ExportControl control;
    const ExportResult r = runExport(s, 500000, true, true, syntheticSources(160, 120), control);
    EXPECT_EQ(r.notifyCode, VE_ERROR_CREATE_OUTPUT_FILE) << r.detail;
    EXPECT_EQ(r.systemError, ENAMETOOLONG) << r.detail;
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

TEST(ExportJob, AGifToAFullDiskFailsBeforeItsPalettePass) {
    vetest::TempDir dir;
    const std::string path = dir.file("full.gif");
    EncoderSettings s = smallSettings(path);
    ExportSources sources = syntheticSources(160, 120);
    std::atomic<int> drawn{0};
    countPictures(sources, drawn);
    ExportControl control;
    ExportResult r;
    {
        const FileSizeLimit full(0);
        r = runExport(s, 2000000, true, false, sources, control);
    }
    EXPECT_EQ(r.notifyCode, VE_ERROR_WRITE_FRAME) << r.detail;
    EXPECT_EQ(drawn.load(), 0) << "no picture is drawn for a file that cannot be written";
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

// Not a case of its own: the export that AKilledExportLeavesNothingUnderItsName runs in a child
// process and kills there (an hour long, it never ends on its own).
TEST(ExportJob, ChildExportToBeKilled) {
    const char* target = std::getenv("VANTELO_EXPORT_TO_KILL");
    if (!target)
        GTEST_SKIP() << "run by AKilledExportLeavesNothingUnderItsName";
    const std::string path = target;
    const bool gif = path.find(".gif") != std::string::npos, sound = path.find(".m4a") != std::string::npos;
    EncoderSettings s = smallSettings(path);
    ExportControl control;
    runExport(s, 3600LL * 1000000, !sound, !gif, syntheticSources(160, 120), control);
}

// A killed export leaves no file under the user's name, only its temporary file beside it, which
// a running export's sweep leaves alone while the writer lives and removes once it is gone; a
// file of the user's under that name stays as it was.
TEST(ExportJob, AKilledExportLeavesNothingUnderItsName) {
    for (const char* name : {"killed.mp4", "killed.gif", "killed.m4a"}) {
        vetest::TempDir dir;
        const std::string target = dir.file(name);
        const bool existing = std::string(name) == "killed.mp4";
        if (existing) {
            std::FILE* f = std::fopen(target.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputs("the user's own file", f);
            std::fclose(f);
        }
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const pid_t child = ::fork();
        if (child == 0) {
            ::setenv("VANTELO_EXPORT_TO_KILL", target.c_str(), 1);
            ::execl(self.c_str(), self.c_str(), "--gtest_filter=ExportJob.ChildExportToBeKilled", nullptr);
            ::_exit(127);
        }
        ASSERT_GT(child, 0);
        // Until the child's file holds something (a hang guard, not a speed goal).
        std::string partial;
        for (int i = 0; i < 6000 && partial.empty(); ++i) {
            for (const std::string& f : filesIn(dir.path()))
                if (f != name && std::filesystem::file_size(dir.file(f)) > 0)
                    partial = f;
            if (partial.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(removeStaleOutputTemps(dir.path()), 0) << "a running export keeps its file";
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_FALSE(partial.empty()) << name << ": the export wrote nothing beside its target";
        EXPECT_EQ(partial.rfind("." + std::string(name) + ".vtmp-", 0), 0u) << partial;
        EXPECT_EQ(partial.substr(partial.size() - 8), ".partial") << partial;
        if (existing) {
            std::ifstream in(target);
            std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(kept, "the user's own file");
        } else {
            EXPECT_FALSE(std::filesystem::exists(target)) << name << ": a file under the user's name";
        }
        EXPECT_EQ(removeStaleOutputTemps(dir.path()), 1);
        EXPECT_FALSE(std::filesystem::exists(dir.file(partial)));
    }
}

// The sweep takes only files named with the program's mark as an export's temporary file, that
// no process holds; names of the user's that merely look like one stay.
TEST(ExportJob, TheSweepTakesOnlyUnheldExportFiles) {
    vetest::TempDir dir;
    const std::vector<std::string> users = {"a.mp4.Ab12Cd.partial",       "a.mp4.partial",
                                            "a.mp4.Ab12C.partial",        "notes.Ab12Cd.txt",
                                            ".a.mp4.Ab12Cd.partial",      "a.mp4.vtmp-Ab12Cd.partial",
                                            ".a.mp4.vtmp-Ab-2Cd.partial", ".a.mp4.vtmp-Ab12Cd"};
    for (const std::string& f : users) {
        std::FILE* out = std::fopen(dir.file(f).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fclose(out);
    }
    {
        std::FILE* out = std::fopen(dir.file(".a.mp4.vtmp-Ab12Cd.partial").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fclose(out);
    }
    OutputTemp held;
    ASSERT_TRUE(held.create(dir.file("b.mp4"))) << held.error();
    EXPECT_EQ(removeStaleOutputTemps(dir.path()), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file(".a.mp4.vtmp-Ab12Cd.partial")));
    EXPECT_TRUE(std::filesystem::exists(held.path()));
    for (const std::string& f : users)
        EXPECT_TRUE(std::filesystem::exists(dir.file(f))) << f;
    EXPECT_EQ(filesIn(dir.path()).size(), users.size() + 1);
    ASSERT_TRUE(held.commit());
    EXPECT_TRUE(std::filesystem::exists(dir.file("b.mp4")));
}

TEST(ExportJob, ProgressNeverGoesDown) {
    vetest::TempDir dir;
    EncoderSettings s = smallSettings(dir.file("progress.gif"));
    s.fps = 10;
    ExportControl control;
    std::atomic<bool> done{false};
    std::vector<int> seen;
    std::thread poller([&] {
        while (!done.load()) {
            seen.push_back(control.percent.load());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const ExportResult r = runExport(s, 2000000, true, false, syntheticSources(160, 120), control);
    done = true;
    poller.join();
    ASSERT_EQ(r.notifyCode, 0) << r.detail;
    seen.push_back(control.percent.load());
    for (size_t i = 1; i < seen.size(); ++i)
        ASSERT_GE(seen[i], seen[i - 1]);
    EXPECT_EQ(seen.back(), 100);
}

} // namespace

} // namespace ExportJobTest_cpp
