// Split, freeze frame and split audio on real media, with their undo and redo.
#include "EditorOnMedia.h"
#include "timeline/StripMath.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace SplitFreezeTest_cpp {

using namespace tl;
using namespace tltest;

namespace {
// Adds nothing to its base; it gives these tests a suite name of their own.
class SplitFreeze : public EditorOnMedia {};
} // namespace

// One second of timeline at speed 2.0 uses two seconds of source, so the cut falls at 500,000 + 2
// x 1,000,000 = 2,500,000. The left part must end there and the right part begin there, with the
// original end of 8,500,000 kept on the right.
TEST_F(SplitFreeze, SplitAtTwiceTheSpeedCutsTheSourceAtTheRightPlace) {
    TImageVideo* a = addClip(4 * S);
    ASSERT_TRUE(a);
    // At speed 2.0 with the cut starting at 500,000, a split 1,000,000 after the item's start.
    TVideoItem v = a->VideoItemInfo();
    // The cut range stands in both the item record and the edit record, so both are set to the
    // same values here and both are checked after the split. The range of 8,000,000 at double
    // speed fits the clip's four seconds on the timeline.
    v.nStartCutTime = 500000;
    v.nEndCutTime = 8500000;
    a->RefreshVideoInfo(v);
    a->VideoEditInfo()->fSpeed = 2.0;
    a->VideoEditInfo()->nCutStartTime = 500000;
    a->VideoEditInfo()->nCutEndTime = 8500000;
    ASSERT_TRUE(ed.SplitItem(a, S));
    const TImageVideo* b = mainRow()->lstItem->at(1);
    EXPECT_EQ(a->VideoItemInfo().nEndTimeLine, S);
    EXPECT_EQ(a->VideoItemInfo().nEndCutTime, 2500000);
    EXPECT_EQ(a->VideoEditInfo()->nCutEndTime, 2500000);
    EXPECT_EQ(b->VideoItemInfo().nStartTimeLine, S);
    EXPECT_EQ(b->VideoItemInfo().nStartCutTime, 2500000);
    EXPECT_EQ(b->VideoEditInfo()->nCutStartTime, 2500000);
    EXPECT_EQ(b->VideoItemInfo().nEndCutTime, 8500000);
    EXPECT_EQ(g_SelectVideoTimeLineItem, b);
    EXPECT_TRUE(b->Selected());
    EXPECT_FALSE(a->Selected());
}

// A split at the start or the end would leave an empty part, and 3 s lies outside the clip. The
// row is locked only after those calls, so each refusal has one cause.
TEST_F(SplitFreeze, SplitIsRefusedAtTheEdgesAndOnLockedRows) {
    TImageVideo* a = addClip(2 * S);
    const QString before = dump();
    EXPECT_FALSE(ed.SplitItem(a, 0));
    EXPECT_FALSE(ed.SplitItem(a, 2 * S));
    EXPECT_FALSE(ed.SplitItem(a, 3 * S));
    mainRow()->bLock = -1;
    EXPECT_FALSE(ed.SplitItem(a, S));
    EXPECT_EQ(dump(), before);
    // The clip's own add may already be on the undo list, so one step is allowed; a second would
    // have come from a refused split.
    EXPECT_FALSE(ed.CanUndo() && ed.g_ListAction.size() > 1);
}

// The transition sits at the end of the first clip, where the next clip begins. After a split that
// end belongs to the right part, so the transition and its parent pointer have to change owner,
// and undo has to turn both back.
TEST_F(SplitFreeze, TheTransitionGoesWithTheRightPartAndComesBackOnUndo) {
    TImageVideo* a = addClip(4 * S);
    addClip(2 * S);
    const MaterialTile t = transTile(S);
    ASSERT_TRUE(ed.AddTransToDestVideo(&t, a, false));
    ASSERT_TRUE(a->imgTrans());
    roundTrip("split with a transition", [&] { return ed.SplitItem(a, S); });
    // roundTrip ends with the redo, so the split is in force here and the right part is at index
    // 1.
    const TImageVideo* right = mainRow()->lstItem->at(1);
    EXPECT_FALSE(a->imgTrans());
    ASSERT_TRUE(right->imgTrans());
    EXPECT_EQ(right->imgTrans()->imgTransParent(), right);
    EXPECT_EQ(right->imgTrans()->Duration(), S);
    ASSERT_TRUE(ed.btnRebackClick());
    ASSERT_TRUE(a->imgTrans());
    EXPECT_EQ(a->imgTrans()->imgTransParent(), a);
    EXPECT_EQ(mainRow()->lstItem->size(), 2);
}

// Ten values are copied into arrays of 32. The first source has just four, so indexes 0 to 3 carry
// 1.5 and the rest must be zero instead of being read past the end. The second source has 40, so
// index 9 is the last one copied and index 10 is already zero.
TEST_F(SplitFreeze, SplitCopiesTheEqualiserWithinBounds) {
    TImageVideo* a = addClip(4 * S);
    a->m_NowAudioEQTypeCount = 3;
    a->m_ArrayCustomData = QVector<float>(4, 1.5f); // shorter than the ten copied
    a->m_ArrayAudioEQData = QVector<float>(40, 2.5f);
    ASSERT_TRUE(ed.SplitItem(a, S));
    const TImageVideo* b = mainRow()->lstItem->at(1);
    ASSERT_EQ(b->m_ArrayCustomData.size(), 32);
    ASSERT_EQ(b->m_ArrayAudioEQData.size(), 32);
    EXPECT_EQ(b->m_ArrayCustomData[3], 1.5f);
    EXPECT_EQ(b->m_ArrayCustomData[4], 0.0f);
    EXPECT_EQ(b->m_ArrayAudioEQData[9], 2.5f);
    EXPECT_EQ(b->m_ArrayAudioEQData[10], 0.0f);
}

TEST_F(SplitFreeze, FreezeFrameInsertsAStillOfTheRealFrameAndMovesTheRestBack) {
    TImageVideo* a = addClip(2 * S);
    TImageVideo* c = addClip(2 * S);
    const MaterialTile t = transTile(S);
    ASSERT_TRUE(ed.AddTransToDestVideo(&t, a, false));
    // 1,200,000 microseconds is frame 30, which makes a frame 40,000 long. It also gives the
    // picture name: 120 hundredths of a second, padded to eight digits.
    const int64_t at = 1200000; // frame 30 of the pattern clip
    // Filled by the first run of the edit inside roundTrip. The comparisons below use the same
    // pointer after an undo and a redo, so redo must bring back the same object and not a copy.
    TImageVideo* still = nullptr;
    roundTrip("freeze frame", [&] { return (still = ed.FreezeFrame(a, at)) != nullptr; });
    ASSERT_TRUE(still);
    ASSERT_EQ(mainRow()->lstItem->size(), 4);
    EXPECT_EQ(mainRow()->lstItem->at(0), a);
    EXPECT_EQ(mainRow()->lstItem->at(1), still);
    TImageVideo* rest = mainRow()->lstItem->at(2);
    EXPECT_EQ(mainRow()->lstItem->at(3), c);
    EXPECT_EQ(a->VideoItemInfo().nEndTimeLine, at);
    EXPECT_EQ(still->VideoItemInfo().nStartTimeLine, at);
    EXPECT_EQ(still->Duration(), 4 * S);
    EXPECT_TRUE(still->VideoItemInfo().bImage);
    EXPECT_EQ(rest->VideoItemInfo().nStartTimeLine, at + 4 * S);
    EXPECT_EQ(rest->VideoItemInfo().nStartCutTime, at);
    // Two clips of 2 s and a still of 4 s make 8 s.
    EXPECT_EQ(g_nTotalTime, 8 * S); // 4 s longer
    // The transition belongs to the remainder.
    EXPECT_FALSE(a->imgTrans());
    ASSERT_TRUE(rest->imgTrans());
    // One JPEG named after the source position, holding the frame that was shown there.
    EXPECT_EQ(still->strDisplayText(), "00000120");
    const QString file = still->strMaterialPath();
    EXPECT_EQ(file, GetFreezeFramePath(QString::fromStdString(media().clip), "00000120", config.path()));
    EXPECT_TRUE(file.endsWith("_00000120.jpg"));
    const QImage jpeg(file);
    ASSERT_FALSE(jpeg.isNull());
    EXPECT_EQ(jpeg.size(), QSize(160, 120));
    EXPECT_EQ(still->VideoItemInfo().nFileSize, QFileInfo(file).size());
    const double grey = qGray(jpeg.pixel(20, 60));
    // The tolerance of 10 grey levels leaves room for JPEG loss while still telling the wanted
    // frame's grey from a clearly different one.
    EXPECT_NEAR(grey, vetest::PatternClip::leftGrey(30), 10.0);
    // Undo takes the still and the remainder off and gives the clip its transition back.
    ASSERT_TRUE(ed.btnRebackClick());
    EXPECT_EQ(mainRow()->lstItem->size(), 2);
    EXPECT_EQ(a->VideoItemInfo().nEndTimeLine, 2 * S);
    EXPECT_TRUE(a->imgTrans());
    EXPECT_EQ(g_nTotalTime, 4 * S);
}

// Two clips whose paths differ only in Chinese characters, frozen at the same source time: two
// pictures, the first one's never replaced by the second's.
TEST_F(SplitFreeze, FreezeFramesOfClipsWhoseNamesDifferOnlyInChineseAreTwoPictures) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("视频")));
    const QString trip = folder.filePath(QStringLiteral("视频/旅行.mp4"));
    const QString festival = folder.filePath(QStringLiteral("视频/春节.mp4"));
    // Both names lead to the same media, so nothing but the path can keep the two pictures apart.
    for (const QString& name : {trip, festival})
        ASSERT_TRUE(QFile::link(QString::fromStdString(media().clip), name));
    const auto add = [&](const QString& path) {
        // The play head is put at the project's end first, so the second clip is added behind the
        // first.
        g_nSeekTime = g_nTotalTime;
        tl::MaterialTile t = clipTile();
        t.strMaterialPath = path;
        t.FAddVideoInfo.strPath = path;
        return ed.AddMaterialToTimeLine(&t, -1, false, true, nullptr, -1);
    };
    TImageVideo* a = add(trip);
    TImageVideo* b = add(festival);
    ASSERT_TRUE(a && b);
    TImageVideo* stillA = ed.FreezeFrame(a, 1200000);
    ASSERT_TRUE(stillA);
    const QString fileA = stillA->strMaterialPath();
    const QDateTime writtenA = QFileInfo(fileA).lastModified();
    // FreezeFrame takes a timeline time. The first still has pushed this clip back by then, so its
    // start is read now instead of being assumed to be 2 s.
    TImageVideo* stillB = ed.FreezeFrame(b, b->VideoItemInfo().nStartTimeLine + 1200000); // source 1.2 s too
    ASSERT_TRUE(stillB);
    const QString fileB = stillB->strMaterialPath();
    EXPECT_NE(fileA, fileB);
    EXPECT_TRUE(QFileInfo(fileA).isFile());
    EXPECT_TRUE(QFileInfo(fileB).isFile());
    EXPECT_EQ(QFileInfo(fileA).lastModified(), writtenA) << "the first clip's picture stays its own";
    EXPECT_EQ(QDir(config.path() + "/FreezeFrame").entryList(QDir::Files).size(), 2);
}

TEST_F(SplitFreeze, FreezeFrameIsRefusedWhereNoStillCanBeMade) {
    TImageVideo* a = addClip(2 * S);
    const QString before = dump();
    const size_t steps = ed.g_ListAction.size();
    EXPECT_FALSE(ed.FreezeFrame(a, 0));     // at the very start
    EXPECT_FALSE(ed.FreezeFrame(a, 2 * S)); // at the very end
    ed.freezeFrameSource = [](const TImageVideo*, int64_t) { return QImage(); };
    EXPECT_FALSE(ed.FreezeFrame(a, S)); // no frame to be had
    // The replaced source is cleared before the picture case; otherwise the missing frame would be
    // the reason for that refusal and the bImage check would go untested.
    ed.freezeFrameSource = {};
    TVideoItem v = a->VideoItemInfo();
    v.bImage = -1;
    a->RefreshVideoInfo(v);
    EXPECT_FALSE(ed.FreezeFrame(a, S)); // a picture
    EXPECT_EQ(dump(), before);
    // Neither the model nor the undo list may show a trace of the four refused calls.
    EXPECT_EQ(ed.g_ListAction.size(), steps);
}

// The first item lies at 0 to 2 s and the second at 3 to 5 s. Freezing at 1 s needs 1 to 5 s for
// the still and 5 to 6 s for the remainder, and items on such a row are not pushed back, so the
// call is refused until the second item is gone.
TEST_F(SplitFreeze, FreezeOnAPictureInVideoRowNeedsRoomForTheRemainder) {
    addClip(8 * S);
    const MaterialTile t = clipTile(2 * S);
    PTimeLineItem pip = rows.AutoAddNewTimeLine(Material_TYPE_PICTUREINVIDEO);
    TImageVideo* p1 = ed.DropMaterialOnRow(t, pip, 0, -1);
    TImageVideo* p2 = ed.DropMaterialOnRow(t, pip, 3 * S, -1);
    ASSERT_TRUE(p1 && p2);
    EXPECT_FALSE(ed.FreezeFrame(p1, S)); // the remainder would run into p2
    ed.DeleteItems({p2});
    roundTrip("freeze on a picture-in-video row", [&] { return ed.FreezeFrame(p1, S) != nullptr; });
    ASSERT_EQ(pip->lstItem->size(), 3);
    // The cut at 1 s plus the still's 4 s.
    EXPECT_EQ(pip->lstItem->at(2)->VideoItemInfo().nStartTimeLine, 5 * S);
}

TEST_F(SplitFreeze, SplitAudioTakesAFreeMusicRowAndUndoes) {
    TImageVideo* a = addClip(2 * S);
    ASSERT_TRUE(a);
    // A music row busy over the clip's time: the sound goes to a new, free one.
    tl::MaterialTile song = clipTile(3 * S);
    song.FAddVideoInfo.bAudio = -1;
    PTimeLineItem music = rows.AutoAddNewTimeLine(Material_TYPE_MUSIC);
    ASSERT_TRUE(ed.DropMaterialOnRow(song, music, 0, -1));
    TImageVideo* audio = nullptr;
    roundTrip("split audio", [&] { return (audio = ed.SplitItemAudio(a)) != nullptr; });
    ASSERT_TRUE(audio);
    EXPECT_NE(audio->TimeLineItem(), music);
    EXPECT_EQ(audio->TimeLineItem()->nType, Material_TYPE_MUSIC);
    EXPECT_EQ(audio->VideoItemInfo().nStartTimeLine, 0);
    EXPECT_EQ(audio->Duration(), 2 * S);
    EXPECT_TRUE(a->VideoEditInfo()->bSplitAudio);
    EXPECT_EQ(audio->strDisplayText(), "clip.mp3");
    ASSERT_TRUE(ed.btnRebackClick());
    EXPECT_FALSE(a->VideoEditInfo()->bSplitAudio);
    // The row made for the sound goes with the undo, leaving the busy row that was there before.
    EXPECT_EQ(rowsOf(Material_TYPE_MUSIC).size(), 1);
}

} // namespace SplitFreezeTest_cpp
