// Drag and drop of library materials: the data format, the row acceptance and drop tables,
// insertion and reorder indices, auto-scroll; and drops onto a real view on the offscreen
// platform (insertion gap, cancel, transitions, a new row at the line), plus the item drag.
#include "timeline/DropRules.h"
#include "EditorOnMedia.h"
#include "core/DpiScale.h"
#include "timeline/ThumbnailLoader.h"
#include "timeline/TimelineView.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

namespace DropRulesTest_cpp {

using namespace tl;
using namespace tltest;

TEST(MaterialDrag, PayloadRoundTripAndBadEntries) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    MaterialTile clip;
    clip.FnType = 0;
    clip.strMaterialPath = QString::fromStdString(m.clip);
    clip.FstrDisplayText = "pattern";
    clip.FAddVideoInfo.nTotalTime = 2000000;
    clip.FAddVideoInfo.nWidth = 160;
    clip.FAddVideoInfo.nHeight = 120;
    clip.FAddVideoInfo.bHasAudioTrack = -1;
    clip.FAddVideoInfo.dbAspect = 16.0 / 9.0; // stored 160 x 120, shown wide
    clip.FAddVideoInfo.fFrameRate = 25;
    clip.FAddVideoInfo.nFileSize = 12345;
    const QList<MaterialTile> back = decodeMaterialDrag(encodeMaterialDrag({clip}));
    ASSERT_EQ(back.size(), 1);
    EXPECT_DOUBLE_EQ(back[0].FAddVideoInfo.dbAspect, 16.0 / 9.0);
    EXPECT_FLOAT_EQ(back[0].FAddVideoInfo.fFrameRate, 25.0f);
    EXPECT_EQ(back[0].FAddVideoInfo.nFileSize, 12345);
    EXPECT_EQ(back[0].strMaterialPath, clip.strMaterialPath);
    EXPECT_EQ(back[0].FAddVideoInfo.nTotalTime, 2000000);
    EXPECT_EQ(back[0].FstrDisplayText, "pattern");
    EXPECT_TRUE(back[0].FAddVideoInfo.bHasAudioTrack);
    // Only path and type given: the rest is read from the files.
    const QByteArray minimal = QStringLiteral(R"([{"path":"%1","type":0},{"path":"%2","type":0},)"
                                              R"({"path":"%3","type":0},{"path":"/no/such.mp4","type":0},)"
                                              R"({"type":0},{"path":"%1"},{"path":"%4","type":7}])")
                                   .arg(QString::fromStdString(m.clip), QString::fromStdString(m.mp3),
                                        QString::fromStdString(m.png), QString::fromStdString(m.jpg))
                                   .toUtf8();
    const QList<MaterialTile> tiles = decodeMaterialDrag(minimal);
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_NEAR(double(tiles[0].FAddVideoInfo.nTotalTime), 2e6, 1e5);
    EXPECT_EQ(tiles[0].FAddVideoInfo.nWidth, 160);
    EXPECT_FALSE(tiles[0].FAddVideoInfo.bAudio);
    EXPECT_TRUE(tiles[1].FAddVideoInfo.bAudio);
    EXPECT_TRUE(tiles[2].FAddVideoInfo.bImage);
    EXPECT_EQ(tiles[2].FAddVideoInfo.nTotalTime, 5000000);
    EXPECT_EQ(tiles[3].FnType, Material_TYPE_TRANS);
    EXPECT_EQ(tiles[3].strMaterialType, "image");
    EXPECT_EQ(tiles[3].FAddVideoInfo.nTotalTime, 1000000);
    // Read from the file, an anamorphic clip's shape comes with its stored size.
    const QList<MaterialTile> wide = decodeMaterialDrag(
        QStringLiteral(R"([{"path":"%1","type":0}])").arg(QString::fromStdString(m.anamorphic)).toUtf8());
    ASSERT_EQ(wide.size(), 1);
    EXPECT_EQ(wide[0].FAddVideoInfo.nWidth, 120);
    EXPECT_NEAR(wide[0].FAddVideoInfo.dbAspect, 16.0 / 9.0, 1e-3);
    EXPECT_TRUE(decodeMaterialDrag("not json").isEmpty());
    EXPECT_TRUE(decodeMaterialDrag(R"({"path":"x"})").isEmpty());
    QMimeData mime;
    mime.setData(kMaterialMimeType, encodeMaterialDrag({clip}));
    EXPECT_EQ(materialsFromMime(&mime).size(), 1);
    EXPECT_TRUE(materialsFromMime(nullptr).isEmpty());
}

TEST(DropTables, RowAcceptance) {
    const DropTile video{0, false, false, false, false, 1, false};
    const DropTile picture{0, false, true, false, false, 1, false};
    const DropTile audio{0, true, false, false, false, 1, false};
    const DropTile subtitle{0, false, false, true, false, 1, false};
    const DropTile filter{2, false, false, false, false, 1, false};
    const DropTile music{4, true, false, false, false, 1, false};
    const DropTile several{0, false, false, false, false, 3, true};
    struct Case {
        int row;
        DropTile tile;
        bool fits;
    };
    const Case cases[] = {
        {0, video, true},
        {6, video, true},
        {0, audio, false},
        {6, subtitle, false},
        {4, video, true},
        {4, picture, false},
        {4, audio, true},
        {4, music, true},
        {4, several, false},
        {4, subtitle, false},
        {5, audio, false},
        {2, filter, true},
        {3, filter, false},
        {9, subtitle, true},
        {9, video, false},
        {1, filter, false},
        {25, filter, true},
        {26, video, true},
        {24, DropTile{24, false, false, false, false, 1, false}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowAcceptsTile(c.row, c.tile), c.fits) << "row " << c.row << " kind " << c.tile.kind;
}

TEST(DropTables, WhatADropDoes) {
    const DropTile video{0, false, false, false, false, 1, false};
    const DropTile audio{0, true, false, false, false, 1, false};
    const DropTile subtitle{0, false, false, true, false, 1, false};
    const DropTile filter{2, false, false, false, false, 1, false};
    const DropTile music{4, true, false, false, false, 1, false};
    const DropTile trans{7, false, false, false, false, 1, false};
    const DropTile several{0, false, false, false, false, 3, true};
    using A = DropAction;
    struct Case {
        bool line;
        DropTile tile;
        int row;
        A action;
    };
    const Case cases[] = {
        {false, several, 6, A::AddSeveral},     {false, subtitle, 9, A::SubtitleImport},
        {false, subtitle, 4, A::Nothing},       {false, audio, 4, A::ItemOnRow},
        {false, audio, 6, A::Nothing},          {false, video, 6, A::ItemOnRow},
        {false, video, 4, A::ItemOnRow},        {false, video, 2, A::Nothing},
        {false, filter, 2, A::ItemOnRow},       {false, filter, 3, A::Nothing},
        {false, music, 5, A::ItemOnRow},        {false, trans, 4, A::Transition},
        {true, several, 6, A::SeveralOnNewRow}, {true, subtitle, 9, A::SubtitleOnNewRow},
        {true, audio, 4, A::ItemOnRow},         {true, video, 6, A::ItemOnNewRowOfRow},
        {true, video, 4, A::ItemOnNewRowOfRow}, {true, filter, 1, A::ItemOnNewRowOfKind},
        {true, trans, 0, A::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dropRule(c.line, c.tile, c.row), c.action)
            << "line " << c.line << " kind " << c.tile.kind << " row " << c.row;
}

TEST(DropTables, InsertionReorderTransitionAndScroll) {
    const QVector<int> lefts{0, 100, 200}, widths{100, 100, 100};
    EXPECT_EQ(mainInsertIndex(lefts, widths, 130), 1); // left half of the second clip
    EXPECT_EQ(mainInsertIndex(lefts, widths, 160), 2); // right half: after it
    EXPECT_EQ(mainInsertIndex(lefts, widths, 150), 1); // the middle counts as the left half
    EXPECT_EQ(mainInsertIndex(lefts, widths, 400), 3);
    EXPECT_EQ(mainInsertIndex({}, {}, 50), 0);
    // The first of three dragged past the middle of the third goes last.
    EXPECT_EQ(mainReorderIndex(lefts, widths, 0, 260, 100, 0), 2);
    EXPECT_EQ(mainReorderIndex(lefts, widths, 0, 150, 100, 0), 1);
    EXPECT_EQ(mainReorderIndex(lefts, widths, 0, 350, 100, 0), 3);             // past the end: the count
    EXPECT_EQ(mainReorderIndex(lefts, widths, 1, 100, 100, 1), 1);             // its own place: stays
    EXPECT_EQ(mainReorderIndex(lefts, widths, -1, 40, 30, 3), 0);              // from another row
    EXPECT_EQ(mainReorderIndex({0}, {100}, 0, 500, 100, 0), 0);                // alone: stays
    EXPECT_EQ(transTargetIndex(lefts, widths, {false, false, false}, 100), 0); // ends included
    EXPECT_EQ(transTargetIndex(lefts, widths, {true, false, false}, 50), -1);
    EXPECT_EQ(transTargetIndex(lefts, widths, {false, false, false}, 301), -1);
    // The cut nearest the drop: just right of a cut is that cut, not the clip's far end; on the
    // last clip only its left end is a cut.
    EXPECT_EQ(transTargetIndex(lefts, widths, {false, false, false}, 110), 0);
    EXPECT_EQ(transTargetIndex(lefts, widths, {false, false, false}, 190), 1);
    EXPECT_EQ(transTargetIndex(lefts, widths, {false, false, false}, 290), 1);
    EXPECT_EQ(transTargetIndex(lefts, widths, {false, false, false}, 10), 0); // no cut before the first
    EXPECT_EQ(transTargetIndex(lefts, widths, {true, false, false}, 110), 1); // a text before: no cut there
    EXPECT_EQ(transTargetIndex({0}, {100}, {false}, 90), 0);                  // alone: the drop refuses it
    const QSize c(800, 300);
    EXPECT_EQ(autoScrollStep(c, {400, 280}), QPoint(0, 10));
    EXPECT_EQ(autoScrollStep(c, {780, 10}), QPoint(0, -10)); // vertical first
    EXPECT_EQ(autoScrollStep(c, {780, 150}), QPoint(20, 0));
    EXPECT_EQ(autoScrollStep(c, {20, 150}), QPoint(-20, 0));
    EXPECT_EQ(autoScrollStep(c, {400, 150}), QPoint(0, 0));
}

// ------------------------------------------------------------------ on a real view

namespace {

class ViewDrop : public ::testing::Test {
protected:
    ViewDrop() {
        g_fDPI = 1.0;
        g_nTotalTime = 0;
        g_nSeekTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
        view.resize(900, 400);
        view.CreateTimeLineItem();
        view.show();
        vp = view.viewport();
        view.editor().afterEdit = [this] {
            const QStringList faults = CheckTimelineModel(g_ListItem);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        };
    }
    ~ViewDrop() override {
        ThumbnailLoader::instance().flush();
        view.editor().FreeActionSteps();
        g_nTotalTime = 0;
        g_nSeekTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
    }
    PTimeLineItem main() { return g_ListItem->at(view.rows().FindVideoTimeLineNum()); }
    MaterialTile clip(int64_t len) {
        MaterialTile t;
        t.FnType = 0;
        t.strMaterialPath = QString::fromStdString(vetest::testMedia().clip);
        t.FAddVideoInfo.strPath = t.strMaterialPath;
        t.FAddVideoInfo.nTotalTime = len;
        t.FAddVideoInfo.nWidth = 160;
        t.FAddVideoInfo.nHeight = 120;
        t.FstrDisplayText = "clip";
        return t;
    }
    void addClips(int n, int64_t len) {
        for (int i = 0; i < n; ++i)
            view.editor().DropMaterialOnRow(clip(len), main(), 0, -1);
        view.ReposeTimeLineItem();
    }
    QPoint vpOf(const QPoint& canvas) const {
        return canvas - QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
    }
    QMimeData* mimeOf(const QList<MaterialTile>& tiles) {
        auto* m = new QMimeData;
        m->setData(kMaterialMimeType, encodeMaterialDrag(tiles));
        return m;
    }
    // Sends enter and moves over the viewport; returns whether the last move was accepted.
    bool dragOver(QMimeData* mime, const QVector<QPoint>& points) {
        QDragEnterEvent enter(points.first(), Qt::CopyAction, mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(vp, &enter);
        bool accepted = enter.isAccepted();
        for (const QPoint& p : points) {
            QDragMoveEvent move(p, Qt::CopyAction, mime, Qt::LeftButton, {});
            QCoreApplication::sendEvent(vp, &move);
            accepted = move.isAccepted();
        }
        return accepted;
    }
    void drop(QMimeData* mime, const QPoint& p) {
        QDropEvent ev(p, Qt::CopyAction, mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(vp, &ev);
    }
    void leave() {
        QDragLeaveEvent ev;
        QCoreApplication::sendEvent(vp, &ev);
    }
    QString lefts() {
        QStringList s;
        for (TImageVideo* c : *main()->lstItem)
            s << QString::number(c->Left());
        return s.join(",");
    }

    RecordingEngine engine;
    TTimelineView view;
    QWidget* vp = nullptr;
};

} // namespace

TEST_F(ViewDrop, AClipOverTheMainRowOpensAGapAndACancelClosesIt) {
    addClips(3, 2000000);
    const QString before = lefts();
    TImageVideo* second = main()->lstItem->at(1);
    TImageVideo* third = main()->lstItem->at(2);
    const int y = main()->nTop + main()->nHeight / 2;
    std::unique_ptr<QMimeData> mime(mimeOf({clip(1000000)}));
    // Between the second and the third: the right half of the second clip.
    const QPoint over = vpOf(QPoint(second->Left() + second->Width() * 3 / 4, y));
    ASSERT_TRUE(dragOver(mime.get(), {over}));
    EXPECT_EQ(view.DragInsertIndex(), 2);
    const int gap = int(lengthToWidth(1000000, view.TimeRatio()));
    EXPECT_EQ(third->Left(), second->Left() + second->Width() + gap); // moved aside
    EXPECT_EQ(view.DragPictureRect().left(), second->Left() + second->Width());
    leave(); // released elsewhere: the clips go back
    EXPECT_EQ(lefts(), before);
    EXPECT_TRUE(view.DragPictureRect().isNull());
    EXPECT_FALSE(view.rows().betweenLineTop);
}

// A drop puts the play head at the new item's time; the view refreshed after it stays where it
// was when that time is in sight (it used to scroll the new time to the knob's old place: the left
// edge). A zoom still keeps the knob, on the play head, where it is on the screen.
TEST_F(ViewDrop, AMovedPlayHeadDoesNotDragTheViewAlongButAZoomKeepsTheKnob) {
    addClips(2, 2000000);
    g_nSeekTime = 0;
    view.SetBtnSlipPos(0, false, true);
    ASSERT_EQ(view.horizontalScrollBar()->value(), 0);
    g_nSeekTime = 3000000; // in sight
    view.RefreshImgTimeLine(g_nTotalTime, true);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
    view.SetBtnSlipPos(g_nSeekTime, false, true);
    const int knob = view.GetImgSlipLeft();
    EXPECT_EQ(knob, int(timeToX(g_nSeekTime, view.TimeRatio())));
    view.tbTimeZoomChange(view.ZoomLevel() + 20); // more pixels a second
    EXPECT_NEAR(view.GetImgSlipLeft(), knob, 1);
    EXPECT_GT(view.horizontalScrollBar()->value(), 0); // zoomed in about the knob
}

TEST_F(ViewDrop, DroppingInsertsAtTheGapAsOneStep) {
    addClips(3, 2000000);
    TImageVideo* second = main()->lstItem->at(1);
    const int y = main()->nTop + main()->nHeight / 2;
    std::unique_ptr<QMimeData> mime(mimeOf({clip(1000000)}));
    const QPoint over = vpOf(QPoint(second->Left() + second->Width() / 4, y)); // left half: before it
    ASSERT_TRUE(dragOver(mime.get(), {over}));
    const size_t steps = view.editor().g_ListAction.size();
    drop(mime.get(), over);
    ASSERT_EQ(main()->lstItem->size(), 4);
    EXPECT_EQ(main()->lstItem->at(1)->Duration(), 1000000);
    EXPECT_EQ(main()->lstItem->at(2), second);
    EXPECT_EQ(second->VideoItemInfo().nStartTimeLine, 3000000);
    EXPECT_EQ(view.editor().g_ListAction.size(), steps + 1);
    ASSERT_TRUE(view.editor().btnRebackClick());
    EXPECT_EQ(main()->lstItem->size(), 3);
}

TEST_F(ViewDrop, TheEngineRefusingADropLeavesNothing) {
    addClips(1, 2000000);
    engine.nextSceneResult = 0;
    std::unique_ptr<QMimeData> mime(mimeOf({clip(1000000)}));
    const QPoint over = vpOf(QPoint(10, main()->nTop + main()->nHeight / 2));
    ASSERT_TRUE(dragOver(mime.get(), {over}));
    drop(mime.get(), over);
    EXPECT_EQ(main()->lstItem->size(), 1);
    EXPECT_EQ(main()->lstItem->at(0)->Left(), 0);
}

// A transition tile dropped on the main track goes to the cut nearest the drop: just right of a
// cut to that cut (not to the clip's far end), on the last clip to the cut before it; a lone clip
// has no cut and the drop tells so.
TEST_F(ViewDrop, ATransitionGoesToTheCutNearestTheDrop) {
    addClips(3, 2000000);
    QTemporaryDir dir;
    const QString file = dir.path() + "/wipe.glsl";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    MaterialTile t;
    t.FnType = Material_TYPE_TRANS;
    t.strMaterialPath = file;
    t.FAddVideoInfo.nTotalTime = 1000000;
    std::unique_ptr<QMimeData> mime(mimeOf({t}));
    const int y = main()->nTop + main()->nHeight / 2;
    TImageVideo* first = main()->lstItem->at(0);
    TImageVideo* second = main()->lstItem->at(1);
    TImageVideo* last = main()->lstItem->at(2);
    // Just right of the first cut.
    const QPoint rightOfCut = vpOf(QPoint(second->Left() + second->Width() / 4, y));
    ASSERT_TRUE(dragOver(mime.get(), {rightOfCut}));
    const QRect pic = view.DragPictureRect(); // centred on the cut
    EXPECT_LE(std::abs(pic.left() + pic.width() / 2 - (first->Left() + first->Width())), 1);
    drop(mime.get(), rightOfCut);
    ASSERT_TRUE(first->imgTrans());
    EXPECT_EQ(first->imgTrans()->strMaterialType(), "shader");
    EXPECT_FALSE(second->imgTrans());
    // Just left of the second cut.
    const QPoint leftOfCut = vpOf(QPoint(second->Left() + second->Width() * 3 / 4, y));
    ASSERT_TRUE(dragOver(mime.get(), {leftOfCut}));
    drop(mime.get(), leftOfCut);
    EXPECT_TRUE(second->imgTrans());
    // Near the last clip's end, which is no cut: the cut before it.
    const QPoint nearTheEnd = vpOf(QPoint(last->Left() + last->Width() * 3 / 4, y));
    ASSERT_TRUE(dragOver(mime.get(), {nearTheEnd}));
    drop(mime.get(), nearTheEnd);
    EXPECT_FALSE(last->imgTrans());
    EXPECT_FALSE(engine.calls.contains("Toast strTransNeed2Video"));
}

TEST_F(ViewDrop, ATransitionOnALoneClipToasts) {
    addClips(1, 2000000);
    QTemporaryDir dir;
    const QString file = dir.path() + "/wipe.glsl";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    MaterialTile t;
    t.FnType = Material_TYPE_TRANS;
    t.strMaterialPath = file;
    t.FAddVideoInfo.nTotalTime = 1000000;
    std::unique_ptr<QMimeData> mime(mimeOf({t}));
    TImageVideo* lone = main()->lstItem->at(0);
    const QPoint on = vpOf(QPoint(lone->Left() + lone->Width() / 4, main()->nTop + main()->nHeight / 2));
    ASSERT_TRUE(dragOver(mime.get(), {on}));
    drop(mime.get(), on);
    EXPECT_TRUE(engine.calls.contains("Toast strTransNeed2Video"));
    EXPECT_FALSE(lone->imgTrans());
}

TEST_F(ViewDrop, AVideoOnTheLineBelowTheMainRowMakesAPictureInVideoRow) {
    addClips(1, 2000000);
    std::unique_ptr<QMimeData> mime(mimeOf({clip(1000000)}));
    // The top edge of the main row: the line where a picture-in-video row goes.
    const QPoint p = vpOf(QPoint(300, main()->nTop + 1));
    ASSERT_TRUE(dragOver(mime.get(), {p}));
    ASSERT_TRUE(view.rows().betweenLineTop);
    const int pipBefore = view.rows().GetTimeLineCount(Material_TYPE_PICTUREINVIDEO);
    const int64_t dropTime = xToTime(300 + view.horizontalScrollBar()->value(), view.TimeRatio());
    drop(mime.get(), p); // the view may scroll to the play head at the new item
    ASSERT_EQ(view.rows().GetTimeLineCount(Material_TYPE_PICTUREINVIDEO), pipBefore + 1);
    PTimeLineItem pip = view.rows().FindTimeLineByType(Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(pip && pip->lstItem && pip->lstItem->size() == 1);
    EXPECT_NEAR(double(pip->lstItem->at(0)->VideoItemInfo().nStartTimeLine), double(dropTime), 200000.0);
    EXPECT_EQ(main()->lstItem->size(), 1);
}

// ------------------------------------------------------------------ the item drag

TEST_F(ViewDrop, DraggingTheFirstClipPastTheThirdsMiddlePutsItLastInOneStep) {
    addClips(3, 2000000);
    TImageVideo* a = main()->lstItem->at(0);
    TImageVideo* c = main()->lstItem->at(2);
    const int y = main()->nTop + main()->nHeight / 2;
    const QPoint from = vpOf(QPoint(a->Left() + 10, y));
    const QPoint to = vpOf(QPoint(c->Left() + c->Width() / 2 + 20 + 10, y));
    const size_t steps = view.editor().g_ListAction.size();
    const qsizetype windows = QApplication::topLevelWidgets().size();
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QTest::mouseMove(vp, (from + to) / 2);
    QTest::mouseMove(vp, to);
    // The ghost is painted inside the timeline: no window of its own.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    EXPECT_EQ(main()->lstItem->indexOf(a), 2);
    EXPECT_EQ(view.editor().g_ListAction.size(), steps + 1);
    int64_t at = 0;
    for (TImageVideo* x : *main()->lstItem) { // gap-free
        EXPECT_EQ(x->VideoItemInfo().nStartTimeLine, at);
        at = x->VideoItemInfo().nEndTimeLine;
    }
    // A drag that keeps the clip at its place (the last, a little further right) records nothing.
    const QPoint ap = vpOf(QPoint(a->Left() + 10, y));
    QTest::mousePress(vp, Qt::LeftButton, {}, ap);
    QTest::mouseMove(vp, ap + QPoint(6, 0));
    QTest::mouseMove(vp, ap + QPoint(12, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, ap + QPoint(12, 0));
    EXPECT_EQ(main()->lstItem->indexOf(a), 2);
    EXPECT_EQ(view.editor().g_ListAction.size(), steps + 1);
}

TEST_F(ViewDrop, AClipDraggedOntoAPictureInVideoRowLandsAtTheDropX) {
    addClips(2, 2000000);
    PTimeLineItem pip = view.rows().AutoAddNewTimeLine(Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(view.editor().DropMaterialOnRow(clip(1000000), pip, 8000000, -1)); // keeps the row
    view.ReposeTimeLineItem();
    TImageVideo* a = main()->lstItem->at(0);
    const QPoint from = vpOf(QPoint(a->Left() + 10, main()->nTop + main()->nHeight / 2));
    const QPoint to = vpOf(QPoint(a->Left() + 10 + 300, pip->nTop + pip->nHeight / 2));
    QTest::mousePress(vp, Qt::LeftButton, {}, from);
    QTest::mouseMove(vp, (from + to) / 2);
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    EXPECT_EQ(a->TimeLineItem(), pip);
    EXPECT_NEAR(double(a->VideoItemInfo().nStartTimeLine), double(xToTime(a->Left(), view.TimeRatio())), 1e5);
    EXPECT_NEAR(double(a->VideoItemInfo().nStartTimeLine), double(xToTime(300, view.TimeRatio())), 2e5);
    EXPECT_EQ(main()->lstItem->size(), 1);
    EXPECT_EQ(main()->lstItem->at(0)->VideoItemInfo().nStartTimeLine, 0);
    ASSERT_TRUE(view.editor().btnRebackClick());
    EXPECT_EQ(a->TimeLineItem(), main());
    EXPECT_EQ(main()->lstItem->indexOf(a), 0);
}

// ------------------------------------------------------------------ the Edit menu's commands

TEST_F(ViewDrop, SplitFreezeAndSplitAudioWorkOnTheSelectedItemAtThePlayHead) {
    MaterialTile t = clip(2000000);
    t.FAddVideoInfo.bHasAudioTrack = -1;
    ASSERT_TRUE(view.editor().DropMaterialOnRow(t, main(), 0, -1));
    TImageVideo* a = main()->lstItem->at(0);
    g_SelectVideoTimeLineItem = nullptr;
    EXPECT_FALSE(view.popOption_SplitClick()); // nothing selected
    g_SelectVideoTimeLineItem = a;
    g_nSeekTime = 500000;
    ASSERT_TRUE(view.popOption_SplitClick());
    ASSERT_EQ(main()->lstItem->size(), 2);
    TImageVideo* right = main()->lstItem->at(1);
    EXPECT_EQ(g_SelectVideoTimeLineItem, right);
    g_nSeekTime = 1000000;
    QTemporaryDir config;
    view.editor().freezeFrameConfigDir = config.path();
    ASSERT_TRUE(view.popOption_FreezeFrameClick());
    ASSERT_EQ(main()->lstItem->size(), 4);
    EXPECT_EQ(g_nTotalTime, 6000000);
    TImageVideo* rest = main()->lstItem->at(3);
    EXPECT_EQ(g_SelectVideoTimeLineItem, rest);
    ASSERT_TRUE(view.popOption_SplitAudioClick());
    ASSERT_TRUE(g_SelectVideoTimeLineItem);
    EXPECT_EQ(g_SelectVideoTimeLineItem->TimeLineItem()->nType, Material_TYPE_MUSIC);
    EXPECT_EQ(g_SelectVideoTimeLineItem->VideoItemInfo().nStartTimeLine,
              rest->VideoItemInfo().nStartTimeLine);
    // Three steps back: the clip as it was.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(view.editor().btnRebackClick());
    ASSERT_EQ(main()->lstItem->size(), 1);
    EXPECT_EQ(a->Duration(), 2000000);
    EXPECT_FALSE(view.rows().FindTimeLineByType(Material_TYPE_MUSIC) &&
                 view.rows().FindTimeLineByType(Material_TYPE_MUSIC)->lstItem &&
                 !view.rows().FindTimeLineByType(Material_TYPE_MUSIC)->lstItem->isEmpty());
}

} // namespace DropRulesTest_cpp
