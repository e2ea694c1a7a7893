// The engine's picture cache holds at most its bound in bytes, letting the least recently used
// pictures go first; a picture handed out stays whole while its holder keeps it; a virtual video
// that is destroyed or cleared takes its pictures out of the cache.
#include "videoengine/decode/PictureCache.h"
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace PictureCacheTest_cpp {

namespace {

// A picture file of w × h pixels.
bool makePicture(const std::string& path, int w, int h, const char* colour) {
    return vetest::runFfmpeg({"-f", "lavfi", "-i",
                              "color=c=" + std::string(colour) + ":s=" + std::to_string(w) + "x" +
                                  std::to_string(h) + ",format=rgba",
                              "-frames:v", "1", "-update", "1", path});
}

struct BudgetScope {
    explicit BudgetScope(size_t bytes) {
        ve::clearPictureCache();
        ve::setPictureCacheBudget(bytes);
    }
    ~BudgetScope() {
        ve::setPictureCacheBudget(ve::kPictureCacheBudget);
        ve::clearPictureCache();
    }
};

constexpr size_t kPictureBytes = 100 * 50 * 4; // each test picture decoded

} // namespace

TEST(PictureCacheTest, HoldsAtMostItsBoundLettingTheLeastRecentlyUsedGo) {
    vetest::TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(dir.file("p" + std::to_string(i) + ".png"));
        ASSERT_TRUE(makePicture(files.back(), 100, 50, i % 2 ? "red" : "blue"));
    }
    // Room for three pictures (and a little of their bookkeeping), not four.
    BudgetScope scope(3 * kPictureBytes + 1024);
    std::shared_ptr<const ve::Picture> first = ve::loadPicture(files[0]);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->bgra.size(), kPictureBytes);
    ASSERT_TRUE(ve::loadPicture(files[1]));
    ASSERT_TRUE(ve::loadPicture(files[2]));
    EXPECT_EQ(ve::pictureCacheSize(), 3);
    // The first is used again: the second is now the least recently used and goes for the fourth.
    EXPECT_EQ(ve::loadPicture(files[0]), first) << "a hit hands out the kept picture";
    ASSERT_TRUE(ve::loadPicture(files[3]));
    EXPECT_EQ(ve::pictureCacheSize(), 3);
    EXPECT_LE(ve::pictureCacheBytes(), ve::pictureCacheBudget());
    EXPECT_EQ(ve::loadPicture(files[0]), first) << "still kept";
    std::shared_ptr<const ve::Picture> again = ve::loadPicture(files[1]);
    ASSERT_TRUE(again) << "a picture let go is decoded again when asked for";

    // Many more than fit: the bytes never pass the bound, and a picture held by its user stays
    // whole after the cache let it go.
    for (int round = 0; round < 3; ++round)
        for (const std::string& f : files) {
            ASSERT_TRUE(ve::loadPicture(f));
            EXPECT_LE(ve::pictureCacheBytes(), ve::pictureCacheBudget());
        }
    ASSERT_EQ(first->bgra.size(), kPictureBytes);
    EXPECT_EQ(first->width, 100);
    EXPECT_EQ(first->bgra[0], 255) << "blue, premultiplied BGRA, still readable";
}

TEST(PictureCacheTest, APictureLargerThanTheBoundIsKeptAloneWhileItIsTheNewest) {
    vetest::TempDir dir;
    const std::string big = dir.file("big.png"), small = dir.file("small.png");
    ASSERT_TRUE(makePicture(big, 100, 50, "white"));
    ASSERT_TRUE(makePicture(small, 10, 10, "white"));
    BudgetScope scope(kPictureBytes / 2);
    std::shared_ptr<const ve::Picture> p = ve::loadPicture(big);
    ASSERT_TRUE(p);
    EXPECT_EQ(ve::pictureCacheSize(), 1);
    EXPECT_EQ(ve::loadPicture(big), p) << "shown on frame after frame, it is decoded once";
    ASSERT_TRUE(ve::loadPicture(small));
    EXPECT_EQ(ve::pictureCacheSize(), 1) << "the large one made room";
}

TEST(PictureCacheTest, ADestroyedOrClearedVirtualVideoTakesItsCaptionPicturesAlong) {
    vetest::TempDir dir;
    const std::string a = dir.file("a.png"), b = dir.file("b.png"), other = dir.file("other.png");
    for (const std::string& f : {a, b, other})
        ASSERT_TRUE(makePicture(f, 100, 50, "green"));
    BudgetScope scope(ve::kPictureCacheBudget);
    ASSERT_TRUE(ve::loadPicture(other)); // not the project's
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "cleared");
        HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
        ASSERT_TRUE(vv);
        HCAPTION ca = rdVECreateCaption(vv, a.c_str(), 0, 1000000, SLIDE_RECT{0, 0.8f, 1, 1});
        HCAPTION cb = rdVECreateCaption(vv, b.c_str(), 0, 1000000, SLIDE_RECT{0, 0.8f, 1, 1});
        ASSERT_TRUE(ca && cb);
        ASSERT_EQ(rdVEAddCaption(vv, 0, ca), VE_RESULT_OK);
        ASSERT_EQ(rdVESetCaptionBigSizePath(cb, other.c_str()), VE_RESULT_OK);
        std::shared_ptr<const ve::Picture> held = ve::loadPicture(a);
        EXPECT_EQ(ve::pictureCacheSize(), 3);
        if (destroy) {
            ASSERT_EQ(rdVEVirtualVideoDestory(vv), VE_RESULT_OK);
        } else {
            ASSERT_EQ(rdVEClearScenes(vv), VE_RESULT_OK);
            ASSERT_EQ(rdVEVirtualVideoDestory(vv), VE_RESULT_OK);
        }
        EXPECT_EQ(ve::pictureCacheSize(), 0) << "none of the project's pictures stays";
        EXPECT_EQ(ve::pictureCacheBytes(), 0u);
        EXPECT_EQ(held->width, 100) << "a picture still held stays whole";
        ASSERT_TRUE(ve::loadPicture(other));
    }
}

TEST(PictureCacheTest, PicturesCheckedForNewCaptionsNeverPushOutThoseShown) {
    vetest::TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back(dir.file("c" + std::to_string(i) + ".png"));
        ASSERT_TRUE(makePicture(files.back(), 100, 50, "yellow"));
    }
    BudgetScope scope(2 * kPictureBytes + 1024);
    std::shared_ptr<const ve::Picture> shown = ve::loadPicture(files[0]);
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    for (int i = 1; i < 4; ++i)
        ASSERT_TRUE(rdVECreateCaption(vv, files[i].c_str(), 0, 1000000, SLIDE_RECT{0, 0.8f, 1, 1}));
    EXPECT_EQ(ve::loadPicture(files[0]), shown) << "the shown picture stayed";
    EXPECT_LE(ve::pictureCacheBytes(), ve::pictureCacheBudget());
    const std::string missing = dir.file("none.png");
    EXPECT_FALSE(rdVECreateCaption(vv, missing.c_str(), 0, 1000000, SLIDE_RECT{0, 0.8f, 1, 1}));
    ASSERT_EQ(rdVEVirtualVideoDestory(vv), VE_RESULT_OK);
}

// Thousands of captions made at once (a subtitle import) keep only a quarter of the bound of the
// pictures decoded to check them; the pictures shown may still fill the whole bound.
TEST(PictureCacheTest, PicturesCheckedForNewCaptionsFillAtMostAQuarterOfTheBound) {
    vetest::TempDir dir;
    std::vector<std::string> files;
    for (int i = 0; i < 8; ++i) {
        files.push_back(dir.file("q" + std::to_string(i) + ".png"));
        ASSERT_TRUE(makePicture(files.back(), 100, 50, "purple"));
    }
    BudgetScope scope(8 * kPictureBytes + 4096);
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    for (const std::string& f : files)
        ASSERT_TRUE(rdVECreateCaption(vv, f.c_str(), 0, 1000000, SLIDE_RECT{0, 0.8f, 1, 1}));
    EXPECT_GE(ve::pictureCacheSize(), 1) << "a few are kept for the first frames";
    EXPECT_LE(ve::pictureCacheBytes(), ve::pictureCacheBudget() / 4);
    for (const std::string& f : files)
        ASSERT_TRUE(ve::loadPicture(f));
    EXPECT_EQ(ve::pictureCacheSize(), 8) << "the pictures shown fill the whole bound";
    ASSERT_EQ(rdVEVirtualVideoDestory(vv), VE_RESULT_OK);
}

// A picture checked ahead on the thread that wrote it (a subtitle picture worker) is not decoded
// again when its caption is made, while the file is as it was checked; a file changed since, or
// never checked, is decoded as before, and what cannot be read is refused at either check.
TEST(PictureCacheTest, APictureCheckedAheadIsNotDecodedAgainForItsCaption) {
    vetest::TempDir dir;
    const std::string good = dir.file("ahead.png"), changed = dir.file("changed.png"),
                      unchecked = dir.file("unchecked.png"), noise = dir.file("noise.png");
    for (const std::string& f : {good, changed, unchecked})
        ASSERT_TRUE(makePicture(f, 100, 50, "green"));
    {
        std::FILE* f = std::fopen(noise.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("not a picture at all", f);
        std::fclose(f);
    }
    // Nothing is kept of the pictures themselves: only the record of the check can answer.
    BudgetScope scope(0);
    ASSERT_TRUE(ve::checkPictureAhead(good));
    ASSERT_TRUE(ve::checkPictureAhead(changed));
    EXPECT_FALSE(ve::checkPictureAhead(noise));
    EXPECT_FALSE(ve::checkPictureAhead(dir.file("missing.png")));
    EXPECT_EQ(ve::pictureCacheSize(), 0);

    // Spoil the files' bytes, keeping their size: the checked and unchanged one is taken on its
    // check (no decoding); the one whose time changed and the one never checked are decoded.
    auto spoil = [](const std::string& path, bool keepTime) {
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_TRUE(f);
        const std::string junk(size_t(before.st_size), 'x');
        std::fwrite(junk.data(), 1, junk.size(), f);
        std::fclose(f);
        const timespec times[2] = {before.st_atim,
                                   keepTime ? before.st_mtim : timespec{before.st_mtim.tv_sec + 5, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    spoil(good, true);
    spoil(changed, false);
    spoil(unchecked, true);
    EXPECT_TRUE(ve::pictureReadable(good)) << "checked ahead: not decoded again";
    EXPECT_FALSE(ve::pictureReadable(changed)) << "changed since its check: decoded, and refused";
    EXPECT_FALSE(ve::pictureReadable(unchecked)) << "never checked: decoded, and refused";
    EXPECT_FALSE(ve::pictureReadable(noise));
    EXPECT_FALSE(ve::pictureReadable(good)) << "a check answers for one caption; the next decodes";
}

} // namespace PictureCacheTest_cpp
