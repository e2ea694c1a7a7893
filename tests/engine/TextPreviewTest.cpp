// The text previews on the real engine: a template's texts as captions over black, and the edited
// item's texts over the main clip's frame, whose picture follows the clip's speed and direction.
#include "engine/SinglePreview.h"

#include "engine/TextPictures.h"
#include "support/BridgeFixture.h"
#include "support/MediaFixtures.h"
#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace TextPreviewTest_cpp {

using namespace tl;

namespace {

// Builds one text window's data. The rectangle is given in fractions of the picture, and a
// duration or fade of 0 means not set, so the caption then lasts as long as the preview.
eb::PaintedTextWindows::Text text(const QString& s, SLIDE_RECT rc, double duration = 0, double fadeIn = 0) {
    eb::PaintedTextWindows::Text t;
    t.rc = rc;
    SetTextParamText(t.param, s);
    t.param.clrText = 0xFFFFFF;
    // The record is set up by hand, so the opacity has to be given; the painted pixels checked
    // later depend on it.
    t.param.dbTranspancy = 1; // opaque
    t.param.dbDuration = duration;
    t.param.dbFadeInTime = fadeIn;
    return t;
}

// Runs the preview with painted text windows in place of real ones. They and the player share the
// size 160 x 90, and the work folder receives each picture painted for a caption, which lets the
// tests count and inspect them.
class TextPreview : public ::testing::Test, public bridgetest::TimelineOnBridge {
protected:
    TextPreview() : single(bridge), windows(QSize(160, 90)) {
        bridge.SetPlayerSize(160, 90);
        single.SetPlayer(&singlePlayer, 160, 90);
        const QString d = QString::fromStdString(dir.path());
        single.skinDir = d + "/";
        single.workDir = d + "/previews/";
        QDir().mkpath(single.workDir);
    }
    // The preview goes first, while its player and the bridge are still there, then the timeline's
    // own video is freed.
    ~TextPreview() override {
        single.CloseSingleMaterialPreview();
        bridge.FreeVirualVideo();
    }
    void SetUp() override {
        ASSERT_TRUE(vetest::testMedia().ok);
        // The background for text without a clip is looked up in the skin folder, so it has to
        // exist before a preview is set up.
        ASSERT_TRUE(vetest::makePicture(dir.path() + "/Black.png", 16, 16));
        ASSERT_TRUE(bridge.CreateVirualVideo(&player, 16.0f / 9.0f));
    }
    // Read from disk on each call, so lists taken before and after a step show which files it
    // added.
    QStringList workFiles() const { return QDir(single.workDir).entryList(QDir::Files, QDir::Name); }
    // A text item with n texts (its records), not on any row.
    static void giveTexts(TImageVideo& item, int n) {
        // Clearing first makes the count exact when a test gives the same item a new number of
        // texts.
        item.ArrTextInfo.clear();
        for (int i = 0; i < n; ++i) {
            TTextInfo t;
            t.nAnimation = 0;
            item.ArrTextInfo.append(t);
        }
    }

    vetest::TempDir dir;
    PlayerWidget singlePlayer;
    eb::SinglePreview single;
    eb::PaintedTextWindows windows;
};

} // namespace

TEST_F(TextPreview, ATemplateGivesOneCaptionPerTextOverBlack) {
    windows.Add(text("One", {0.1f, 0.1f, 0.9f, 0.3f}));
    windows.Add(text("Two", {0.1f, 0.4f, 0.9f, 0.6f}, 3.5));
    windows.Add(text("Three", {0.1f, 0.7f, 0.9f, 0.9f}, 0, 0.5));
    MaterialTile tile;
    tile.FnType = Material_TYPE_TEXT;
    // The windows are passed in along with the tile, which carries no texts here; the captions
    // come from the three windows added above.
    ASSERT_TRUE(single.InitPlayText(&tile, true, false, windows));
    EXPECT_EQ(bridge.PlayType(), 1);
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PAUSE);
    EXPECT_TRUE(single.Scene()); // the black background
    ASSERT_EQ(single.Captions().size(), 3);
    for (HCAPTION c : single.Captions())
        EXPECT_TRUE(c);
    ASSERT_EQ(single.TextParams().size(), 3);
    // The parameters keep the order of the windows, so index 1 is "Two" with its own 3.5 s.
    EXPECT_DOUBLE_EQ(single.TextParams().at(1).dbDuration, 3.5);
    // The template's length of 5 s stands, because the longest duration set by a text is only 3.5
    // s.
    EXPECT_EQ(single.TotalTime(), 5 * S);
    // Each text has a picture of its own in the work folder, with the text painted on it.
    const QStringList files = workFiles();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), 3);
    const QImage pic(QDir(single.workDir).filePath(files.first()));
    ASSERT_FALSE(pic.isNull());
    // One pixel that is not fully transparent proves that the text was drawn; the search stops
    // there. An empty picture would have alpha 0 everywhere.
    bool painted = false;
    for (int y = 0; y < pic.height() && !painted; ++y)
        for (int x = 0; x < pic.width() && !painted; ++x)
            painted = qAlpha(pic.pixel(x, y)) > 0;
    EXPECT_TRUE(painted);
}

TEST_F(TextPreview, ATemplatesCaptionsFollowTheSpeed) {
    windows.Add(text("Fade", {0.1f, 0.1f, 0.9f, 0.9f}, 0, 1.0));
    MaterialTile tile;
    tile.FnType = Material_TYPE_TEXT;
    ASSERT_TRUE(single.InitPlayText(&tile, true, false, windows));
    single.ApplySinglePreviewPlaySpeed(false, 2.0);
    // The 5 s template at 2.0 lasts 2.5 s, so background and captions must both be shortened: one
    // left at its old length would keep the total at 5 s.
    EXPECT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), 5 * S / 2);
}

TEST_F(TextPreview, AnEffectBuildsOnlyTheTextsThatHaveBothAWindowAndARecord) {
    windows.Add(text("A", {0.1f, 0.1f, 0.9f, 0.3f}));
    windows.Add(text("B", {0.1f, 0.4f, 0.9f, 0.6f}));
    windows.Add(text("C", {0.1f, 0.7f, 0.9f, 0.9f}));
    TImageVideo item;
    // Three windows but two records: the third window has no record to go with and must be left
    // out.
    giveTexts(item, 2);
    ASSERT_TRUE(single.InitPlayTextEffect(&item, windows)); // empty main track: over black
    // One file per built text; the black background adds none to the work folder.
    EXPECT_EQ(workFiles().size(), 2);
    EXPECT_EQ(single.TotalTime(), 2 * S);
    // Unlike a template, which stands paused after its set-up, an effect starts playing at once.
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PLAYING);
    EXPECT_TRUE(single.Captions().isEmpty()); // the effect's captions are not kept for re-timing

    giveTexts(item, 5); // more records than windows
    ASSERT_TRUE(single.InitPlayTextEffect(&item, windows));
    EXPECT_EQ(workFiles().size(), 5); // 2 before, 3 now: every name new
}

TEST_F(TextPreview, TheBackgroundFrameFollowsTheClipsSpeedAndDirection) {
    // An index clip tells which source frame the background shows: 25 fps, 2 s.
    const std::string clipFile = dir.path() + "/index.mp4";
    // 25 frames a second for 2 s give 50 frames, and each picture carries its own index in a form
    // that can be read back.
    ASSERT_TRUE(vetest::makeIndexClip(clipFile, 25, 1, 2.0));
    MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    t.FAddVideoInfo.nTotalTime = 2 * S;
    t.FAddVideoInfo.strPath = QString::fromStdString(clipFile);
    t.FAddVideoInfo.nWidth = vetest::IndexClip::kWidth;
    t.FAddVideoInfo.nHeight = vetest::IndexClip::kHeight;
    t.strMaterialPath = t.FAddVideoInfo.strPath;
    // The clip goes on the main track, which is where the effect takes its background from; the
    // edited item itself stays off the rows.
    TImageVideo* clip = ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1);
    ASSERT_TRUE(clip);
    windows.Add(text("T", {0.1f, 0.1f, 0.9f, 0.9f}));
    TImageVideo item;
    giveTexts(item, 1);

    struct Case {
        double speed;
        bool reverse;
        int64_t seek;
        // 0.4 s at 25 frames a second is frame 10. At speed 2.0 the source stands at 0.8 s, frame
        // 20. Reversed, it is 2 s - 0.4 s = 1.6 s, frame 40.
        int frame;
    } cases[] = {{1.0, false, 400000, 10}, {2.0, false, 400000, 20}, {1.0, true, 400000, 40}};
    for (const Case& c : cases) {
        clip->VideoEditInfo()->fSpeed = c.speed;
        clip->VideoEditInfo()->bReversePlay = c.reverse ? -1 : 0;
        // The background is taken at the timeline's global position, so it has to be set before
        // the preview is built.
        g_nSeekTime = c.seek;
        const QStringList before = workFiles();
        ASSERT_TRUE(single.InitPlayTextEffect(&item, windows));
        QString background;
        // Text pictures end in an underscore and their window index, so the new file without an
        // underscore is the background. Files of earlier rounds stay in the folder and are ruled
        // out by the list taken before.
        for (const QString& f : workFiles())
            if (!before.contains(f) && !f.contains('_'))
                background = f;
        ASSERT_FALSE(background.isEmpty()) << c.speed;
        QImage pic(QDir(single.workDir).filePath(background));
        // The index is read from raw bytes, so the pixel layout must be fixed first, whatever
        // format the file was loaded in.
        pic = pic.convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(vetest::readFrameIndex(pic.constBits(), pic.width(), pic.height(), int(pic.bytesPerLine())),
                  c.frame)
            << "speed " << c.speed << (c.reverse ? " reversed" : "");
    }
}

TEST_F(TextPreview, TheEndOfATextPreviewHandsThePanelBack) {
    int ended = 0;
    // Counts the calls instead of setting a flag, so a second announcement of the same end would
    // be noticed.
    single.hooks.textPreviewEnded = [&] { ++ended; };
    windows.Add(text("End", {0.1f, 0.1f, 0.9f, 0.9f}));
    TImageVideo item;
    giveTexts(item, 1);
    ASSERT_TRUE(single.InitPlayTextEffect(&item, windows));
    ASSERT_EQ(bridge.PlayType(), 1);
    // The freed engine is the sign that the preview is over; the loop gives it at most 10 s and
    // keeps events running.
    for (int i = 0; i < 200 && single.VirtualVideo(); ++i)
        QTest::qWait(50);
    // A material preview returns to its first frame at the end, but a text effect closes its
    // engine and gives the screen back to the timeline.
    EXPECT_FALSE(single.VirtualVideo());
    EXPECT_EQ(bridge.PlayType(), 0);
    EXPECT_EQ(ended, 1);
}

} // namespace TextPreviewTest_cpp
