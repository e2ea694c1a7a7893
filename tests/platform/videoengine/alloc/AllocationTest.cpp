// Heap allocations in the steady state: once a composition has been drawn for a few frames, drawing
// further frames of it (preview playback, export) and mixing further sound blocks allocate nothing.
//
// Counted: every global operator new on any thread while a measured span runs, so the renderer's
// own code, the read-ahead workers of its video sources, the mixer and its audio filters, and the
// export's pipeline all count. Not counted: FFmpeg's own memory (av_malloc; decoded frames come
// from its pools), which is C and never goes through operator new.
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/audio/AudioMixer.h"
#include "videoengine/audio/AudioOutput.h"
#include "videoengine/common/FrameSink.h"
#include "videoengine/encode/ExportJob.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* allocate(std::size_t size, std::size_t alignment = 0) {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0)
        size = 1;
    void* p = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&p, alignment, size) != 0)
            p = nullptr;
    } else {
        p = std::malloc(size);
    }
    return p;
}

// Counts the allocations made while it lives.
class Counter {
public:
    Counter() {
        g_allocations = 0;
        g_counting = true;
    }
    ~Counter() { g_counting = false; }
    long count() const { return g_allocations.load(); }
};

} // namespace

void* operator new(std::size_t size) {
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t a) {
    if (void* p = allocate(size, static_cast<std::size_t>(a)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) {
    if (void* p = allocate(size, static_cast<std::size_t>(a)))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

constexpr int64_t kFrameUs = 40000; // the pattern clip's 25 frames per second

class AllocationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new vetest::TempDir();
        ASSERT_TRUE(vetest::makePatternClip(file("pattern.mp4")));
        ASSERT_TRUE(vetest::makePicture(file("caption.png"), 64, 16));
        ASSERT_TRUE(vetest::makePicture(file("mask.png"), 32, 32));
        ASSERT_TRUE(vetest::makeTone(file("music.wav"), 3, 0.3, 0));
        FILE* config = std::fopen(file("animation.json").c_str(), "w");
        ASSERT_NE(config, nullptr);
        std::fputs("{ \"version\": 1, \"keys\": [ { \"t\": 0, \"x\": -0.2, \"alpha\": 0.5 },"
                   " { \"t\": 1, \"x\": 0.1, \"scale\": 1.2 } ] }\n",
                   config);
        std::fclose(config);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static std::string file(const std::string& name) { return dir->file(name); }

    // A main clip fitted over its blurred copy with colour, sharpness, a mosaic, a logo area and a
    // mask; an animated picture-in-picture clip; a caption fading in; music with an equalizer.
    void SetUp() override {
        vv = rdVEVirtualVideoCreate();
        HSCENE scene = rdVECreateScene(0, 2000000);
        ASSERT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
        HMEDIA main = rdVESceneAddMedia(scene, file("pattern.mp4").c_str());
        ASSERT_NE(main, nullptr);
        rdVESetMediaDisplayMode(main, 1);
        rdVESetMediaBright(main, 20);
        rdVESetMediaContrast(main, 10);
        rdVESetMediaSharp(main, 30);
        rdVEMediaAddMosaic(main, {0.1f, 0.1f, 0.3f, 0.3f});
        rdVEMediaAddDeLogo(main, {0.6f, 0.6f, 0.9f, 0.9f});
        rdVESetMediaMaskImg(main, file("mask.png").c_str());

        HSCENE pip = rdVECreatePIPScene(0, 2000000);
        ASSERT_EQ(rdVEAddScene(vv, pip), VE_RESULT_OK);
        HMEDIA small = rdVESceneAddMedia(pip, file("pattern.mp4").c_str());
        ASSERT_NE(small, nullptr);
        rdVESetMediaDisplayMode(small, 3);
        rdVESetMediaShowRect(small, {0.55f, 0.05f, 0.95f, 0.45f});
        rdVESetMediaTransparency(small, 0.8);
        rdVESetMediaSaturation(small, -40);
        rdVESetMediaAnimation(small, file("animation.json").c_str(), 0, 0, 1500000);

        HCAPTION caption =
            rdVECreateCaption(vv, file("caption.png").c_str(), 0, 2000000, {0.1f, 0.8f, 0.9f, 0.95f});
        ASSERT_NE(caption, nullptr);
        rdVESetCaptionFadeTime(vv, caption, 1500000, 0);
        ASSERT_EQ(rdVEAddCaption(vv, 0, caption), VE_RESULT_OK);

        HAUDIOMEDIA music = rdVEAddAudioMedia(vv, file("music.wav").c_str(), 0.8, 0, 0, 0, 0);
        ASSERT_NE(music, nullptr);
        int32_t frequencies[10] = {31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
        float gains[10] = {0, 0, 3, 0, 0, -4, 0, 0, 0, 0};
        rdVESetAudioMediaEQ(music, frequencies, gains);
        rdVESetAudioMediaFadeTime(music, 300000, 300000);
        // Played faster: its sound goes through the tempo change too.
        ASSERT_EQ(rdVESetAudioMediaPlaySpeed(music, 1.5), VE_RESULT_OK);
    }
    void TearDown() override { rdVEVirtualVideoDestory(vv); }

    std::shared_ptr<ve::VirtualVideo> model() const {
        return std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
    }

    static vetest::TempDir* dir;
    HVIRTUALVIDEO vv = nullptr;
};
vetest::TempDir* AllocationTest::dir = nullptr;

TEST_F(AllocationTest, RenderingFramesAllocatesNothing) {
    ve::Renderer renderer(model());
    const int w = 320, h = 180;
    std::vector<uint8_t> frame(static_cast<size_t>(w) * h * 4);
    // Warm-up: decoders opened, pictures cached, buffers grown, read-ahead running.
    for (int k = 0; k < 10; ++k)
        ASSERT_EQ(renderer.render(k * kFrameUs, w, h, frame.data(), w * 4), VE_RESULT_OK);
    long allocations = 0;
    {
        Counter counter;
        // Across the clip's second key frame (at 1 s), with new source frames each time.
        for (int k = 10; k < 40; ++k)
            renderer.render(k * kFrameUs, w, h, frame.data(), w * 4);
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0) << "over 30 frames";
}

TEST_F(AllocationTest, MixingBlocksAllocatesNothing) {
    ve::AudioMixer mixer(model());
    constexpr int kBlock = 1024;
    std::vector<float> block(static_cast<size_t>(kBlock) * 2);
    int64_t frame = 0;
    for (int i = 0; i < 20; ++i, frame += kBlock)
        ASSERT_EQ(mixer.mix(ve::mixerTimeOf(frame), kBlock, block.data()), VE_RESULT_OK);
    long allocations = 0;
    {
        Counter counter;
        for (int i = 0; i < 40; ++i, frame += kBlock)
            mixer.mix(ve::mixerTimeOf(frame), kBlock, block.data());
        allocations = counter.count();
    }
    EXPECT_EQ(allocations, 0) << "over 40 blocks of " << kBlock << " frames";
}

// Counts presented frames; takes them without allocating.
class FrameCounter : public ve::FrameSink {
public:
    void preferredSize(int32_t& w, int32_t& h) const override {
        w = 320;
        h = 180;
    }
    void presentFrame(const uint8_t*, int32_t, int32_t, int32_t, int64_t) override {
        std::lock_guard<std::mutex> lock(mutex);
        ++frames;
        changed.notify_all();
    }
    // False when the player stopped presenting before `count` frames.
    bool waitFor(int count) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return frames >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int frames = 0;
};

// Takes the sound at the pace of a device, without allocating.
class PacedOutput : public ve::AudioOutput {
public:
    bool write(const float*, int frames) override {
        std::this_thread::sleep_for(std::chrono::microseconds(frames * 1000000LL / 48000));
        return true;
    }
    int64_t latency() override { return 0; }
    void flush() override {}
};
std::unique_ptr<ve::AudioOutput> pacedOutput() {
    return std::make_unique<PacedOutput>();
}

TEST_F(AllocationTest, PreviewPlaybackAllocatesNothing) {
    // The player's video thread (render, present) and its audio thread (mix, write) both count.
    ve::setAudioOutputFactory(pacedOutput);
    FrameCounter sink;
    ASSERT_EQ(rdVESetPreviewWindowsHwnd(vv, &sink), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreviewInit(vv), VE_RESULT_OK);
    ASSERT_EQ(rdVEPreview(vv), VE_RESULT_OK);
    ASSERT_TRUE(sink.waitFor(10));
    long allocations = 0;
    bool presented = false;
    {
        Counter counter;
        presented = sink.waitFor(25);
        allocations = counter.count();
    }
    rdVEPreviewStop(vv);
    rdVESetPreviewWindowsHwnd(vv, nullptr);
    ve::setAudioOutputFactory(nullptr);
    ASSERT_TRUE(presented);
    EXPECT_EQ(allocations, 0) << "while 15 frames were presented";
}

// The export loop (its pipeline between the drawing and the encoder thread, the muxer) allocates
// the same for 3 s as for 1 s: nothing per picture. Synthetic sources keep drawing out of it.
long exportAllocations(const std::string& path, int64_t duration) {
    ve::EncoderSettings s;
    s.path = path;
    s.width = 160;
    s.height = 120;
    s.fps = 25;
    s.videoKbps = 800;
    s.threads = 2;
    ve::ExportSources sources;
    sources.render = [](int64_t t, uint8_t* bgra, int stride) {
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                uint8_t* p = bgra + static_cast<size_t>(y) * stride + x * 4;
                p[0] = p[1] = p[2] = static_cast<uint8_t>(x + y + t / 40000);
                p[3] = 255;
            }
        return static_cast<int>(VE_RESULT_OK);
    };
    sources.mix = [](int64_t, int frames, float* out) {
        for (int i = 0; i < frames * 2; ++i)
            out[i] = (i % 64 < 32) ? 0.1f : -0.1f;
        return static_cast<int>(VE_RESULT_OK);
    };
    ve::ExportControl control;
    Counter counter;
    const ve::ExportResult r = ve::runExport(s, duration, true, true, sources, control);
    EXPECT_EQ(r.notifyCode, 0) << r.detail;
    return counter.count();
}

TEST_F(AllocationTest, ExportAllocationsDoNotGrowWithLength) {
    const long shortExport = exportAllocations(file("short.mp4"), 1000000);
    const long longExport = exportAllocations(file("long.mp4"), 3000000);
    EXPECT_EQ(longExport, shortExport) << "50 more pictures and 2 s more sound";
}

} // namespace
