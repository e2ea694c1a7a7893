// The converted pictures a paused preview's source keeps for scrubbing: every picture served while
// dragging back and forth is byte for byte the one a fresh source makes; once the group of pictures
// was decoded (by the seek or by decoding ahead while paused) stepping inside it decodes nothing;
// decoding ahead stops at the next group; a source standing where its kept pictures start gets its
// reader ready to play on after them, and a play from them finds the frames after them decoded
// while it showed them; the kept bytes never exceed the bound.
#include "videoengine/decode/ScrubCache.h"
#include "support/MediaFixtures.h"
#include "support/PinnedCores.h"
#include "videoengine/decode/VideoSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ScrubCacheTest_cpp {

namespace {

constexpr int kW = 96, kH = 54;

int64_t at30(int frame) {
    return frame * 1000000LL / 30;
}

class ScrubCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new vetest::TempDir();
        // A picture that changes every frame, a key frame every 30 frames, B-frames.
        ASSERT_TRUE(
            vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=96x54:r=30:d=4", "-c:v", "libx264", "-preset",
                               "veryfast", "-g", "30", "-keyint_min", "30", "-sc_threshold", "0", "-bf", "2",
                               "-pix_fmt", "yuv420p", s_dir->file("gop30.mp4")}));
        ASSERT_TRUE(vetest::makeVariableRateIndexClip(s_dir->file("vfr.mp4")));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string file(const char* name) { return s_dir->file(name); }

    // A paused preview's ask (it names no next frame).
    static ve::VideoRequest paused(int64_t t, int w = kW, int h = kH) {
        ve::VideoRequest r;
        r.sourceTime = t;
        r.destWidth = w;
        r.destHeight = h;
        r.frameWidth = w;
        r.frameHeight = h;
        return r;
    }

    static std::unique_ptr<ve::VideoSource> scrubSource(const std::string& path, size_t scrubBytes) {
        return ve::VideoSource::open(path, 2, ve::VideoSource::kDecodedShare + scrubBytes);
    }

    // The picture a source that keeps nothing makes.
    static void expectSameAsFresh(const ve::VideoSource::Picture& got, ve::VideoSource& plain,
                                  const ve::VideoRequest& request) {
        const ve::VideoSource::Picture* want = plain.fetch(request);
        ASSERT_NE(want, nullptr);
        EXPECT_EQ(got.frameTime, want->frameTime) << "t = " << request.sourceTime;
        EXPECT_EQ(got.width, want->width);
        EXPECT_EQ(got.height, want->height);
        EXPECT_TRUE(got.pixels == want->pixels) << "t = " << request.sourceTime;
    }

    // A play of frames from … to at 30 a second, each ask naming the next frame; every picture as
    // a fresh source makes it.
    static void play(ve::VideoSource& source, ve::VideoSource& plain, int from, int to, int w = kW,
                     int h = kH) {
        for (int f = from; f <= to; ++f) {
            ve::VideoRequest r = paused(at30(f), w, h);
            r.nextSourceTime = at30(f + 1);
            const ve::VideoSource::Picture* got = source.fetch(r);
            ASSERT_NE(got, nullptr) << f;
            expectSameAsFresh(*got, plain, r);
        }
    }

    // Paused at frame 33 with room for ten pictures: 33 … 42 are kept. Then a play elsewhere (a
    // Stop leaves the reader where the play ended), which keeps those pictures as they are.
    static void keepTenThenPlayElsewhere(std::unique_ptr<ve::VideoSource>& source,
                                         std::unique_ptr<ve::VideoSource>& plain) {
        const size_t picture = size_t(kW) * kH * 4;
        source = scrubSource(file("gop30.mp4"), 10 * picture + picture / 2);
        plain = ve::VideoSource::open(file("gop30.mp4"), 2);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(source->fetch(paused(at30(33))), nullptr);
        source->waitIdle();
        const size_t kept = source->scrubBytes();
        EXPECT_EQ(kept, 10 * picture);
        play(*source, *plain, 70, 75);
        EXPECT_EQ(source->scrubBytes(), kept) << "the play elsewhere kept pictures or dropped them";
    }

    static vetest::TempDir* s_dir;
};

vetest::TempDir* ScrubCacheTest::s_dir = nullptr;

// A drag: forward, back past where it started, forward again; frame starts, a µs either side.
std::vector<int64_t> dragTimes(int from, int to) {
    std::vector<int64_t> times;
    for (int f = from; f <= to; ++f)
        times.push_back(at30(f));
    for (int f = to; f >= from - 6; f -= 2)
        times.push_back(at30(f) - 1);
    for (int f = from - 6; f <= to; f += 3)
        times.push_back(at30(f) + 1);
    return times;
}

TEST_F(ScrubCacheTest, DraggedPicturesEqualAFreshDecodeAndTheGroupIsDecodedOnce) {
    struct Case {
        const char* clip;
        std::vector<int64_t> times;
    };
    // The variable-rate clip: 30 then 12 frames per second, frames of both rates.
    std::vector<int64_t> vfr;
    for (int j = 24; j < 40; ++j)
        vfr.push_back(vetest::VariableRateIndexClip::timeSixtieths(j) * 1000000LL / 60);
    for (int j = 39; j >= 20; --j)
        vfr.push_back(vetest::VariableRateIndexClip::timeSixtieths(j) * 1000000LL / 60 + 1);
    for (const Case& c : {Case{"gop30.mp4", dragTimes(40, 55)}, Case{"vfr.mp4", vfr}}) {
        SCOPED_TRACE(c.clip);
        std::unique_ptr<ve::VideoSource> source = scrubSource(file(c.clip), 64u << 20);
        std::unique_ptr<ve::VideoSource> plain = ve::VideoSource::open(file(c.clip), 2);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(plain, nullptr);
        for (const int64_t t : c.times) {
            const ve::VideoSource::Picture* got = source->fetch(paused(t));
            ASSERT_NE(got, nullptr) << t;
            expectSameAsFresh(*got, *plain, paused(t));
        }
        // Dragged over once (and decoded on while paused): dragging again decodes nothing.
        source->waitIdle();
        const int64_t decoded = source->decodedFrames(), seeks = source->seekCount();
        for (const int64_t t : c.times) {
            const ve::VideoSource::Picture* got = source->fetch(paused(t));
            ASSERT_NE(got, nullptr) << t;
            expectSameAsFresh(*got, *plain, paused(t));
        }
        EXPECT_EQ(source->decodedFrames(), decoded);
        EXPECT_EQ(source->seekCount(), seeks);
    }
}

TEST_F(ScrubCacheTest, PausedSourceDecodesAheadToTheEndOfItsGroupOnly) {
    std::unique_ptr<ve::VideoSource> source = scrubSource(file("gop30.mp4"), 64u << 20);
    std::unique_ptr<ve::VideoSource> plain = ve::VideoSource::open(file("gop30.mp4"), 2);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(source->fetch(paused(at30(33))), nullptr);
    source->waitIdle();
    const int64_t decoded = source->decodedFrames();
    // The group is frames 30 … 59: decoding ahead went on to its end and stopped at frame 60's
    // group (a few frames of it are in the decoder's threads at most).
    EXPECT_GE(decoded, 27);
    EXPECT_LE(decoded, 36);
    for (int f = 34; f <= 59; ++f) {
        const ve::VideoSource::Picture* got = source->fetch(paused(at30(f)));
        ASSERT_NE(got, nullptr);
        EXPECT_NEAR(got->frameTime, at30(f), 1);
    }
    EXPECT_EQ(source->decodedFrames(), decoded);
    // The jump skipped what it could before frame 33: the first step back decodes the group's start
    // once, and from then on the whole group is served without decoding.
    ASSERT_NE(source->fetch(paused(at30(32))), nullptr);
    source->waitIdle();
    const int64_t whole = source->decodedFrames();
    EXPECT_GT(whole, decoded);
    for (int f = 59; f >= 30; --f) {
        const ve::VideoSource::Picture* got = source->fetch(paused(at30(f)));
        ASSERT_NE(got, nullptr);
        EXPECT_NEAR(got->frameTime, at30(f), 1);
    }
    EXPECT_EQ(source->decodedFrames(), whole);
    expectSameAsFresh(*source->fetch(paused(at30(47))), *plain, paused(at30(47)));
    // Another size is another picture: converted anew, never served from the kept ones.
    const ve::VideoSource::Picture* other = source->fetch(paused(at30(47), 48, 27));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->width, 48);
    expectSameAsFresh(*other, *plain, paused(at30(47), 48, 27));
    // A playing preview names its next frame: nothing is decoded ahead for it beyond that frame.
    std::unique_ptr<ve::VideoSource> playing = scrubSource(file("gop30.mp4"), 64u << 20);
    ve::VideoRequest r = paused(at30(33));
    r.nextSourceTime = at30(34);
    ASSERT_NE(playing->fetch(r), nullptr);
    playing->waitIdle();
    EXPECT_EQ(playing->scrubBytes(), 0u);
}

TEST_F(ScrubCacheTest, PlayingOnFromAPauseNeverGoesBackToAKeyFrame) {
    // Paused at frame 33, the source decodes ahead to the end of its group while the user waits;
    // playing on from there must read what was decoded ahead and decode on from where that
    // stopped, in the paused preview's size (the kept pictures) or another one (the reader's recent
    // frames), never seeking back to the key frame.
    for (const int playW : {kW, 48}) {
        SCOPED_TRACE(playW);
        const int playH = playW * kH / kW;
        std::unique_ptr<ve::VideoSource> source = scrubSource(file("gop30.mp4"), 64u << 20);
        std::unique_ptr<ve::VideoSource> plain = ve::VideoSource::open(file("gop30.mp4"), 2);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(source->fetch(paused(at30(33))), nullptr);
        source->waitIdle();
        const int64_t seeks = source->seekCount();
        play(*source, *plain, 34, 75, playW, playH);
        EXPECT_EQ(source->seekCount(), seeks) << "the play went back to a key frame";
    }
}

TEST_F(ScrubCacheTest, AStoppedSourceGetsItsReaderReadyToPlayOnFromItsKeptPictures) {
    // After the play elsewhere the reader stands at frame 76. Standing at 33 again, the source brings the
    // reader back to frame 43 while nothing is asked, so a play from 33 shows the kept pictures and decodes
    // on from there: no seek while it plays (before, frame 43 went back to the key frame at 30 and decoded
    // the group again, a long stand-still for a 4K clip). On the way it leaves out what nothing refers to.
    std::unique_ptr<ve::VideoSource> source, plain;
    ASSERT_NO_FATAL_FAILURE(keepTenThenPlayElsewhere(source, plain));
    const size_t kept = source->scrubBytes();
    const int64_t decodedBefore = source->decodedFrames();
    const ve::VideoSource::Picture* again = source->fetch(paused(at30(33)));
    ASSERT_NE(again, nullptr);
    expectSameAsFresh(*again, *plain, paused(at30(33)));
    source->waitIdle();
    EXPECT_EQ(source->scrubBytes(), kept) << "getting ready pushed out pictures the play is to show";
    // Frames 30 … 43 on the way, a third of them B-frames nothing refers to: those are left out
    // (a walk of a frame at a time decoded 15).
    EXPECT_LE(source->decodedFrames() - decodedBefore, 12) << "the walk decoded what nothing refers to";
    const int64_t seeks = source->seekCount();
    play(*source, *plain, 34, 65);
    EXPECT_EQ(source->seekCount(), seeks) << "the play from the kept pictures went back to a key frame";
}

TEST_F(ScrubCacheTest, APlayOnKeptPicturesBringsTheReaderToTheirEndMeanwhile) {
    // As above, but Play comes at once after the Stop's picture, before the reader was brought back
    // (a Play soon after a Stop on busy cores): while the play shows the kept pictures 34 … 42, the
    // source's worker decodes on to frame 43, so the play reaches it with nothing left to decode and
    // goes on without going back to the key frame (before, frame 43 decoded its whole group while the
    // picture stood). A player catching up with its clock makes its first asks one right after
    // another; all on one core as on a busy machine, they come before the worker runs, and must
    // leave its job handed over, up to an ask for frame 43 itself.
    struct Case {
        const char* name;
        int atOnce; // the asks made one right after another; the rest at 30 a second
    };
    for (const Case c :
         {Case{"four asks at once, then at the frame rate", 4}, Case{"every ask at once", 10}}) {
        SCOPED_TRACE(c.name);
        const vetest::PinnedCores oneCore(1);
        std::unique_ptr<ve::VideoSource> source, plain;
        ASSERT_NO_FATAL_FAILURE(keepTenThenPlayElsewhere(source, plain));
        ASSERT_NE(source->fetch(paused(at30(33))), nullptr);
        std::vector<ve::VideoRequest> asks;
        std::vector<ve::VideoSource::Picture> shown;
        int64_t decoded = 0;
        for (int f = 34; f <= 43; ++f) {
            if (f - 34 >= c.atOnce)
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            if (f == 43)
                decoded = source->decodedFrames();
            asks.push_back(paused(at30(f)));
            asks.back().nextSourceTime = at30(f + 1);
            const ve::VideoSource::Picture* got = source->fetch(asks.back());
            ASSERT_NE(got, nullptr) << f;
            shown.push_back(*got);
        }
        if (c.atOnce < 10)
            EXPECT_LE(source->decodedFrames() - decoded, 2)
                << "frame 43 was decoded only when the play reached it";
        const int64_t seeks = source->seekCount();
        for (size_t i = 0; i < asks.size(); ++i)
            expectSameAsFresh(shown[i], *plain, asks[i]);
        play(*source, *plain, 44, 65);
        EXPECT_EQ(source->seekCount(), seeks) << "the play went back to the key frame past the kept pictures";
    }
}

TEST_F(ScrubCacheTest, WhileAPlayShowsKeptPicturesTheFramesAfterThemAreDecodedAhead) {
    // A play from the paused frame 33 shows the kept pictures 34 … 42 without decoding; meanwhile
    // the worker decodes the frames after them and converts them for the play (a decoder left idle
    // there fell behind the clock where the kept pictures end), a second past the play's latest ask
    // at most. Here the play lingers on them until the worker has gone that far, and then whatever
    // comes next gets the pictures a fresh source makes; a play behind its clock (only the
    // references decoded) may get a rough picture, never a later frame, and every picture it gets
    // unmarked is the exact one.
    struct Case {
        const char* name;
        int step;    // frames between the play's asks
        int offset;  // µs after each frame's start
        bool behind; // the asks say the play is behind its clock
        bool paused; // Stop on the first frame past the kept ones
    };
    for (const Case c :
         {Case{"playing on at the frame rate", 1, 0, false, false},
          Case{"at twice the speed", 2, 0, false, false},
          Case{"asking between the frames' starts", 1, 9000, false, false},
          Case{"behind its clock", 1, 0, true, false}, Case{"stopped there", 1, 0, false, true}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ve::VideoSource> source, plain;
        ASSERT_NO_FATAL_FAILURE(keepTenThenPlayElsewhere(source, plain));
        ASSERT_NE(source->fetch(paused(at30(33))), nullptr);
        source->waitIdle(); // the reader back at frame 43 (see above)
        const auto ask = [&](int f) {
            ve::VideoRequest r = paused(at30(f) + c.offset);
            r.nextSourceTime = at30(f + c.step) + c.offset;
            r.skipLoopFilter = c.behind;
            return r;
        };
        const auto playTo = [&](int& f, int last) {
            for (; f <= last; f += c.step) {
                const ve::VideoSource::Picture* got = source->fetch(ask(f));
                ASSERT_NE(got, nullptr) << f;
                if (!got->rough) {
                    ve::VideoRequest exact = ask(f);
                    exact.skipLoopFilter = false;
                    expectSameAsFresh(*got, *plain, exact);
                } else {
                    EXPECT_TRUE(c.behind) << "a rough picture at " << f;
                    EXPECT_LE(got->frameTime, ask(f).sourceTime) << f;
                }
            }
        };
        const int64_t before = source->decodedFrames();
        int f = 34;
        ASSERT_NO_FATAL_FAILURE(playTo(f, 42));
        source->waitIdle(); // the worker has gone as far ahead of the play as it goes
        const int64_t decoded = source->decodedFrames(), seeks = source->seekCount();
        EXPECT_GE(decoded - before, 8) << "the frames past the kept pictures were decoded only when asked";
        EXPECT_LE(decoded - before, 31) << "more than a second ahead of the play (frames 43 … 72)";
        if (c.paused) {
            const ve::VideoSource::Picture* got = source->fetch(paused(at30(f)));
            ASSERT_NE(got, nullptr);
            EXPECT_FALSE(got->rough) << "a paused picture is exact";
            expectSameAsFresh(*got, *plain, paused(at30(f)));
            continue;
        }
        // On past the kept pictures and past what the worker made (it goes on beside the play): the
        // reader decodes on from where the worker left it.
        ASSERT_NO_FATAL_FAILURE(playTo(f, 43 + 34 * c.step));
        EXPECT_GT(source->decodedFrames(), decoded);
        EXPECT_EQ(source->seekCount(), seeks) << "the play went back to a key frame";
    }
}

TEST_F(ScrubCacheTest, APausedPlayDecodesOnAndThePlayAfterItShowsWhatWasMadeWithoutDecoding) {
    // A play from 33 on past the pictures kept there, paused with the reader at frame 65 (the ask
    // that play names next). While paused the source decodes on from there and holds the pictures;
    // the Play after the Pause then shows them without decoding or seeking, the exact frames (also
    // after a play behind its clock, whose frames went without the loop filter). Where the reader
    // stands past the ask, or kept pictures answer it, nothing is decoded while paused.
    struct Case {
        const char* name;
        bool behind;    // the play before the pause was behind its clock
        int pausedAsk;  // the ask the pause names (the reader stands at 65)
        bool decodesOn; // the source decodes on while paused
    };
    for (const Case c : {Case{"paused where the reader stands", false, 65, true},
                         Case{"after a play behind its clock", true, 65, true},
                         Case{"the reader past the ask", false, 62, false},
                         Case{"kept pictures answer the ask", false, 40, false}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ve::VideoSource> source = scrubSource(file("gop30.mp4"), 64u << 20);
        std::unique_ptr<ve::VideoSource> plain = ve::VideoSource::open(file("gop30.mp4"), 2);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(source->fetch(paused(at30(33))), nullptr);
        source->waitIdle(); // 33 … 59 kept
        const auto ask = [&](int f, bool behind) {
            ve::VideoRequest r = paused(at30(f));
            r.nextSourceTime = at30(f + 1);
            r.skipLoopFilter = behind;
            return r;
        };
        for (int f = 34; f <= 64; ++f)
            ASSERT_NE(source->fetch(ask(f, c.behind && f > 59)), nullptr) << f;
        source->waitIdle();
        const int64_t beforePause = source->decodedFrames(), seeks = source->seekCount();

        source->decodeOnWhilePaused(ask(c.pausedAsk, false));
        source->waitIdle(); // as far as the look-around budget goes: here to the clip's end
        const int64_t decoded = source->decodedFrames();
        EXPECT_EQ(source->seekCount(), seeks) << "decoding on while paused went back to a key frame";
        if (!c.decodesOn) {
            // The pause starts no decoding of its own here; a read-ahead the play had under way
            // (waiting at its reach when the play's asks stopped) may still go on while paused,
            // as far as its own reach, and never back to a key frame.
            EXPECT_LE(decoded - beforePause, 30) << "the pause decoded on by itself";
            continue;
        }
        // Frames 66 … 119, less the few the play had read ahead.
        EXPECT_GE(decoded - beforePause, 40) << "the source stood idle while paused";
        int rough = 0;
        for (int f = 65; f <= 119; ++f) {
            const ve::VideoSource::Picture* got = source->fetch(ask(f, c.behind));
            ASSERT_NE(got, nullptr) << f;
            if (got->rough) {
                ++rough;
                EXPECT_LE(got->frameTime, at30(f)) << f;
            } else {
                expectSameAsFresh(*got, *plain, ask(f, false));
            }
        }
        EXPECT_EQ(source->decodedFrames(), decoded) << "the play after the pause decoded what was made";
        EXPECT_EQ(source->seekCount(), seeks) << "the play after the pause went back to a key frame";
        // Only frames the play behind its clock had sent the decoder before the pause are rough.
        EXPECT_LE(rough, c.behind ? 4 : 0);
    }
}

TEST_F(ScrubCacheTest, KeptPicturesNeverExceedTheBound) {
    // Room for ten pictures of 96 × 54: a drag over 90 frames keeps the ten nearest the play-head.
    const size_t picture = size_t(kW) * kH * 4;
    std::unique_ptr<ve::VideoSource> source = scrubSource(file("gop30.mp4"), 10 * picture + picture / 2);
    std::unique_ptr<ve::VideoSource> plain = ve::VideoSource::open(file("gop30.mp4"), 2);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(source->scrubBudget(), 10 * picture + picture / 2);
    size_t most = 0;
    for (const int64_t t : dragTimes(10, 100)) {
        const ve::VideoSource::Picture* got = source->fetch(paused(t));
        ASSERT_NE(got, nullptr);
        EXPECT_LE(source->scrubBytes(), source->scrubBudget()) << t;
        source->waitIdle();
        EXPECT_LE(source->scrubBytes(), source->scrubBudget()) << t;
        most = std::max(most, source->scrubBytes());
        if (t % 7 == 0)
            expectSameAsFresh(*source->fetch(paused(t)), *plain, paused(t));
    }
    EXPECT_EQ(most, 10 * picture);
}

TEST(ScrubCacheUnit, EvictsTheFarthestFirstAndRefusesWhatLiesFartherThanAllKept) {
    ve::ScrubCache cache(3000);
    const auto any = [](const ve::VideoSource::Picture&) { return true; };
    auto put = [&](int64_t start, int64_t near) {
        ve::VideoSource::Picture* p = cache.add(start, start + 10, false, 1000, near);
        if (!p)
            return false;
        p->pixels.resize(1000);
        p->frameTime = start;
        p->valid = true;
        cache.commit(p);
        return true;
    };
    EXPECT_TRUE(put(0, 0));
    EXPECT_TRUE(put(10, 0));
    EXPECT_TRUE(put(20, 0));
    EXPECT_FALSE(put(30, 0)); // farther from the play-head than every kept one
    EXPECT_EQ(cache.bytes(), 3000u);
    EXPECT_TRUE(put(30, 25)); // the play-head moved: 0 … 10 is the farthest
    EXPECT_EQ(cache.find(5, any), nullptr);
    ASSERT_NE(cache.find(15, any), nullptr);
    EXPECT_EQ(cache.find(35, any)->frameTime, 30);
    EXPECT_EQ(cache.bytes(), 3000u);
    // A picture filled beyond what it asked for is not kept.
    ve::VideoSource::Picture* big = cache.add(40, 50, false, 1000, 45);
    ASSERT_NE(big, nullptr);
    big->pixels.resize(5000);
    big->valid = true;
    cache.commit(big);
    EXPECT_LE(cache.bytes(), 3000u);
    EXPECT_EQ(cache.find(45, any), nullptr);
    EXPECT_TRUE(cache.extend(30, 60, any));
    EXPECT_NE(cache.find(55, any), nullptr);
}

TEST(ScrubCacheUnit, APictureOfTheSameSizeTakesTheStorageOfTheOneEvictedForIt) {
    // A drag over a full cache evicts a picture for every one it keeps: the new one is made in the
    // evicted one's storage (no fresh pages to zero), and the bound still holds. One of another
    // size gets storage of its own.
    ve::ScrubCache cache(3000);
    const auto any = [](const ve::VideoSource::Picture&) { return true; };
    std::vector<const uint8_t*> storage;
    const auto put = [&](int64_t start, int64_t near, size_t bytes) -> ve::VideoSource::Picture* {
        ve::VideoSource::Picture* p = cache.add(start, start + 10, false, bytes, near);
        if (!p)
            return nullptr;
        p->pixels.resize(bytes);
        p->frameTime = start;
        p->valid = true;
        cache.commit(p);
        return p;
    };
    for (const int64_t start : {0, 10, 20})
        storage.push_back(put(start, 0, 1000)->pixels.data());
    ve::VideoSource::Picture* moved = put(30, 35, 1000); // evicts 0 … 10
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->pixels.data(), storage[0]) << "fresh storage for a picture of the evicted one's size";
    EXPECT_EQ(cache.find(5, any), nullptr);
    EXPECT_EQ(cache.find(35, any)->frameTime, 30);
    EXPECT_EQ(cache.bytes(), 3000u);
    // Half the size: the evicted storage is not lent (it would hold twice what the picture needs).
    ve::VideoSource::Picture* small = put(40, 45, 500);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->pixels.capacity(), 500u);
    EXPECT_LE(cache.bytes(), 3000u);
    // Nothing kept lies farther than the new one: refused, and nothing is lost on the way.
    EXPECT_EQ(put(100, 0, 1000), nullptr);
    EXPECT_LE(cache.bytes(), 3000u);
}

} // namespace

} // namespace ScrubCacheTest_cpp
