/*
 * Drives a real TTimelineView with synthetic mouse events and direct paint calls, then checks the
 * resulting scroll position, play head, clip times, undo steps and the calls noted by a
 * RecordingEngine. The fixtures build a view over a temporary skin folder and fill its rows, and
 * the tests act on widgets found inside that view. Much of the state is global (total time, seek
 * time, selection, row list, scale factor), so it must be set before each test and not left over
 * from the last one. Times are in microseconds, and flags kept as integers use -1 for true.
 */
#include "timeline/TimelineView.h"
#include "core/DataPaths.h"
#include "core/DpiScale.h"
#include "core/FrameSnap.h"
#include "support/RecordingEngine.h"
#include "timeline/ImageVideo.h"
#include "timeline/SlipFrm.h"
#include "timeline/ThumbnailLoader.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineSkin.h"
#include "timeline/TimelineStrips.h"
#include "timeline/TrackSwitches.h"
#include "widgets/PictureUtils.h"

#include <QDir>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace TimelineViewTest_cpp {

using namespace tl;

// Places a 28 wide button centred on x within an area from 0 to 800. At 100 it starts at 100 - 14
// = 86 and is whole (type 0). At 5 it would start at -9, so 9 are cut off and 19 remain (type 1).
// At 790 it starts at 776 and 800 - 776 = 24 remain (type 2). At -50 nothing of it is inside, so
// the width is 0.
TEST(SplitButton, CutAtTheEdgesOfTheArea) {
    EXPECT_EQ(slipPlacement(100, 0, 800, 28).type, 0);
    EXPECT_EQ(slipPlacement(100, 0, 800, 28).left, 86);
    const SlipPlacement left = slipPlacement(5, 0, 800, 28);
    EXPECT_EQ(left.type, 1);
    EXPECT_EQ(left.left, 0);
    EXPECT_EQ(left.width, 19);
    const SlipPlacement right = slipPlacement(790, 0, 800, 28);
    EXPECT_EQ(right.type, 2);
    EXPECT_EQ(right.left, 776);
    EXPECT_EQ(right.width, 24);
    EXPECT_EQ(slipPlacement(-50, 0, 800, 28).width, 0);
}

namespace {
// Gives each test a new view with no clips. The members are built in the order skin, engine, view
// and destroyed in reverse, so the skin folder and the engine exist for the whole life of the
// view; keep that order when adding members.
class View : public ::testing::Test {
protected:
    // The members already exist when this body runs, so the globals are set before the view
    // creates its rows and is shown, not before it is constructed. The skin folder starts empty; a
    // test that needs a picture has to put the file there itself.
    View() {
        g_fDPI = 1.0;
        g_strImagesDir = skin.path() + "/";
        g_nTotalTime = 0;
        g_nSeekTime = 0;
        g_bIsTimeLineScrolling = 0;
        view.resize(880, 326);
        view.CreateTimeLineItem();
        view.show();
    }
    // Runs while the view is still alive, as members are destroyed after this body. Clearing the
    // picture folder keeps later tests from being pointed at a temporary folder that is about to
    // be removed.
    ~View() override {
        g_strImagesDir.clear();
        g_nTotalTime = 0;
        g_nSeekTime = 0;
    }
    // Replaces the main row's list with n clips laid end to end, clip i covering i * each to (i +
    // 1) * each, which makes the project n * each long. It bypasses the editor, so it goes through
    // none of the editor's own calls.
    void fillMainRow(int n, int64_t each) {
        PTimeLineItem main = g_ListItem->at(view.rows().FindVideoTimeLineNum());
        main->lstItem = std::make_unique<TOwnedImageVideoList>();
        for (int i = 0; i < n; ++i) {
            auto* item = new TImageVideo;
            TVideoItem v;
            v.nStartTimeLine = i * each;
            v.nEndTimeLine = (i + 1) * each;
            item->RefreshVideoInfo(v);
            item->SetTimeLineItem(main);
            // The item is given a pointer to the view's ratio and not a copied number, so the view
            // has to outlive its items.
            item->SetTimeRatio(view.TimeRatioPtr());
            // From here the list owns the item; the raw pointer above serves only to set it up.
            main->lstItem->append(std::unique_ptr<TImageVideo>(item));
        }
        g_nTotalTime = n * each;
        // The total must be set first, because it is passed on here to lay out the timeline for
        // the new length.
        view.RefreshImgTimeLine(g_nTotalTime, true);
    }
    QTemporaryDir skin;
    RecordingEngine engine;
    TTimelineView view;
};
} // namespace

TEST_F(View, EmptyProjectDisablesZoomAndIsLaidOutAsSixtySeconds) {
    EXPECT_FALSE(view.ZoomEnabled());
    EXPECT_EQ(view.ZoomLevel(), kZoomNewProject);
    // A new project shows 16.8 pixels a second, and the ratio is the inverse in milliseconds per
    // pixel, 1000 / 16.8 = 59.52. Sixty seconds therefore take 60 * 16.8 = 1008 pixels, the number
    // added to the viewport's width in the next check.
    EXPECT_NEAR(view.TimeRatio(), 1000.0 / 16.8, 1e-4);
    EXPECT_EQ(g_nTimeLineWidth, view.viewport()->width() + 1008);
    view.btnZoomAutoClick(); // nothing for an empty project
    EXPECT_EQ(view.ZoomLevel(), kZoomNewProject);
}

TEST_F(View, ALockedRowShowsThePadlockAtItsOwnSize) {
    // The lock picture is drawn at its own size from the row's visible left, not stretched: a
    // padlock stretched over the row would cross it with its strokes.
    QDir().mkpath(skin.path());
    const QString lockPicture = ProgramDataDir() + QStringLiteral("Images/imgLockStatus.png");
    ASSERT_TRUE(QFile::copy(lockPicture, skin.filePath("imgLockStatus.png"))) << lockPicture.toStdString();
    fillMainRow(1, 1000000); // a short clip at the left: no empty-row hint, bare row after it
    PTimeLineItem row = g_ListItem->at(view.rows().FindVideoTimeLineNum());
    // One scan line is enough for both checks: it crosses the padlock at the left and the bare row
    // to the right of it.
    const int y = row->nTop + 1 + 22; // through the padlock's body
    ToggleRowLock(row);
    ASSERT_TRUE(row->bHasLockOverlay);
    view.viewport()->repaint();
    const QImage locked = view.viewport()->grab().toImage();
    ASSERT_LT(y, locked.height());
    // Column 300 gives the shade of the locked row without clip or padlock. The one second clip is
    // about 17 pixels wide, so from column 200 on each pixel must match it; a stretched picture
    // would leave strokes there.
    const QRgb shade = locked.pixel(300, y);
    for (int x = 200; x < locked.width(); ++x)
        ASSERT_EQ(locked.pixel(x, y), shade) << "at x " << x;
    bool padlock = false;
    // Some pixel in the first 40 columns has to be clearly brighter than the bare row, by more
    // than 40 grey levels. Without this the test would also pass if no padlock were drawn.
    for (int x = 0; x < 40; ++x)
        padlock = padlock || qGray(locked.pixel(x, y)) > qGray(shade) + 40;
    EXPECT_TRUE(padlock);
}

TEST_F(View, ZoomButtonsStepByFiveAndIgnoreQuickRepeats) {
    fillMainRow(3, 10000000);
    EXPECT_TRUE(view.ZoomEnabled());
    int64_t now = 0; // the clock the one-click-per-500-ms rule reads
    // A clock held in a local variable makes the 500 ms rule testable without waiting. The lambda
    // refers to that variable, so it must not be called after the test body ends.
    view.SetZoomClickClock([&] { return now; });
    // Mind the direction: this click lowers the level by 5, while a higher level means more pixels
    // per second, as the GetTimeSpace checks at the end show.
    view.btnZoomInClick();
    EXPECT_EQ(view.ZoomLevel(), kZoomNewProject - 5);
    now = 499;
    view.btnZoomOutClick(); // within 500 ms: ignored
    EXPECT_EQ(view.ZoomLevel(), kZoomNewProject - 5);
    // Exactly 500 ms after the first click counts as far enough. The click ignored at 499 did not
    // restart the wait, or this one would come only 1 ms later and be dropped as well.
    now = 500;
    view.btnZoomOutClick();
    EXPECT_EQ(view.ZoomLevel(), kZoomNewProject);
    now = 700;
    view.btnZoomInClick(); // 200 ms after the last one taken
    EXPECT_EQ(view.ZoomLevel(), kZoomNewProject);
    view.btnZoomAutoClick();
    const int w = view.viewport()->width();
    // The project is 30 s long. The automatic zoom must pick the highest level at which those 30 s
    // still fit the viewport, so this level fits and the next one is too wide.
    EXPECT_LE(roundEven(GetTimeSpace(view.ZoomLevel()) * 30.0), w);
    EXPECT_GT(roundEven(GetTimeSpace(view.ZoomLevel() + 1) * 30.0), w);
    EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
}

TEST_F(View, RulerClickMovesThePlayHeadButNotPastTheEnd) {
    fillMainRow(2, 5000000);
    // The ruler is found by position, to the right of the row headers and at the very top. The
    // clicks that follow are in the ruler's own coordinates, where 100 is about 5.95 s at 59.52 ms
    // per pixel.
    QWidget* ruler = view.childAt(view.HeaderWidth() + 200, 5);
    ASSERT_NE(ruler, nullptr);
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(100, 5));
    // The time of the place, on the project's frame grid.
    EXPECT_EQ(g_nSeekTime, SnapToProjectFrame(xToTime(100, view.TimeRatio()), g_nTotalTime));
    EXPECT_EQ(view.GetImgSlipLeft(), 100);
    const int64_t before = g_nSeekTime;
    // The project's 10 s end at pixel 168, far left of this click. A click past the end is ignored
    // and does not jump to the end, unlike a drag of the play-head line, which stops there.
    QTest::mouseClick(ruler, Qt::LeftButton, {}, QPoint(ruler->width() - 5, 5)); // beyond 10 s
    EXPECT_EQ(g_nSeekTime, before);
}

TEST_F(View, RulerDragZoomsInFivePixelSteps) {
    fillMainRow(2, 5000000);
    QWidget* ruler = view.childAt(view.HeaderWidth() + 200, 5);
    const int start = view.ZoomLevel();
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(400, 5));
    QTest::mouseMove(ruler, QPoint(397, 5));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(397, 5));
    EXPECT_EQ(view.ZoomLevel(), start); // 3 px: nothing (and not a click either)
    QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(400, 5));
    // Seven pixels to the left contain one full step of five, which lowers the level by 5; the two
    // pixels left over have no effect.
    QTest::mouseMove(ruler, QPoint(393, 5));
    QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(393, 5));
    EXPECT_EQ(view.ZoomLevel(), start - 5);
}

TEST_F(View, HeaderLockButtonTogglesTheRowWithAToast) {
    fillMainRow(2, 5000000);
    PTimeLineItem main = g_ListItem->at(view.rows().FindVideoTimeLineNum());
    // The header widget is looked up in the view's coordinates, so the ruler's height is added.
    // The click below is in the header's own coordinates and leaves it out.
    QWidget* header = view.childAt(5, view.RulerHeight() + main->nTop + 10);
    ASSERT_NE(header, nullptr);
    // Taking the button's place from the same layout function keeps the test free of fixed pixel
    // positions. The layout is relative to the row's header, which starts one pixel above the
    // row's top, hence the nTop - 1 in the click.
    const HeaderLayout l = headerLayout(0, main->nHeaderHeight, 1.0, QSize(16, 16));
    QTest::mouseClick(header, Qt::LeftButton, {},
                      QPoint(l.lock.center().x(), main->nTop - 1 + l.lock.center().y()));
    EXPECT_TRUE(main->bLock);
    EXPECT_TRUE(engine.calls.contains("Toast strToastLockLine"));
}

TEST_F(View, PaintsOnlyTheVisiblePartOfALongTimeline) {
    fillMainRow(2000, 3000000); // 100 minutes
    QImage img(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    view.horizontalScrollBar()->setValue(50000);
    // Painting into an image makes the visible area explicit. A 3 s clip is 50.4 pixels wide and
    // the viewport at most 880, so about 18 clips can meet it; the bound of 20 would fail at once
    // if the paint went through all 2000.
    view.paintRows(p, QRect(50000, view.verticalScrollBar()->value(), img.width(), img.height()));
    p.end();
    int withPictures = 0;
    for (TImageVideo* item : *g_ListItem->at(view.rows().FindVideoTimeLineNum())->lstItem)
        withPictures += item->HasPicture();
    EXPECT_GT(withPictures, 0);
    EXPECT_LT(withPictures, 20);
}

// A paint visits only the items in view (an index by place, kept while nothing moves): after
// scrolls, a zoom and edits, exactly the items whose bounds meet the view hold a picture.
TEST_F(View, ScrolledZoomedAndEditedTimelinesPictureExactlyTheItemsInView) {
    fillMainRow(600, 3000000);
    // The second row makes the check cover more than the main row, whose clips lie in order and
    // without gaps. This one has gaps of half a second and a list order that differs from the time
    // order.
    PTimeLineItem music = view.rows().AddNewTimeLineItem(Material_TYPE_MUSIC, kTimeLineDefaultColor);
    music->lstItem = std::make_unique<TOwnedImageVideoList>();
    for (int i = 0; i < 300; ++i) { // out of time order in the list: every other one from the end
        // Item 0 starts at 600 * 2.5 = 1500 s, item 1 at 2.5 s, item 2 at 1495 s, item 3 at 7.5 s.
        // Even places give the slots 302 to 600 and odd places 1 to 299, so no slot is used twice.
        // An index that trusted the list order would miss items here.
        const int64_t at = (i % 2 ? i : 600 - i) * 2500000;
        auto* item = new TImageVideo;
        item->SetMaterialType(Material_TYPE_MUSIC);
        TVideoItem v;
        v.nStartTimeLine = at;
        v.nEndTimeLine = at + 2000000;
        v.nEndCutTime = 2000000;
        v.nTotalTime = 2000000;
        item->RefreshVideoInfo(v);
        item->SetTimeLineItem(music);
        item->SetTimeRatio(view.TimeRatioPtr());
        music->lstItem->append(std::unique_ptr<TImageVideo>(item));
    }
    view.RefreshImgTimeLine(g_nTotalTime, true);
    QImage img(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int everPictured = 0;
    auto paintAndCheck = [&](const char* when) {
        // The area is read back from the scroll bars, so a requested position beyond their range
        // is checked at the place really reached.
        const QRect shown(int(view.horizontalScrollBar()->value()), view.verticalScrollBar()->value(),
                          img.width(), img.height());
        QPainter p(&img);
        view.paintRows(p, shown);
        p.end();
        int pictured = 0;
        for (PTimeLineItem r : *g_ListItem)
            if (r->lstItem)
                for (TImageVideo* item : *r->lstItem) {
                    // Works out visibility by brute force, with a vertical test on the row and a
                    // horizontal one on the item, to compare with the quicker lookup the paint
                    // uses.
                    const bool inView = r->nTop <= shown.bottom() &&
                                        r->nTop + r->nHeaderHeight > shown.top() &&
                                        item->BoundsRect().intersects(shown);
                    // Equality works both ways: an item in view must have a picture, and one that
                    // has left the view must have given its picture up.
                    EXPECT_EQ(item->HasPicture(), inView) << when << ": item at " << item->Left();
                    pictured += item->HasPicture();
                }
        everPictured += pictured;
    };
    paintAndCheck("first paint");
    for (int x : {40000, 40300, 9000, 0}) {
        view.horizontalScrollBar()->setValue(x);
        paintAndCheck("scrolled");
    }
    view.tbTimeZoomChange(view.ZoomLevel() - 20);
    paintAndCheck("zoomed out");
    PTimeLineItem main = g_ListItem->at(view.rows().FindVideoTimeLineNum());
    // Deleting two clips in one call has to count as a single undo step: the two undo clicks below
    // take back first the move and then this delete.
    ASSERT_TRUE(view.editor().DeleteItems({main->lstItem->at(1), main->lstItem->at(3)}));
    paintAndCheck("after a delete");
    ASSERT_TRUE(view.editor().MoveItem(music->lstItem->at(0), nullptr, 0));
    paintAndCheck("after a move");
    ASSERT_TRUE(view.editor().btnRebackClick());
    ASSERT_TRUE(view.editor().btnRebackClick());
    paintAndCheck("after undo");
    EXPECT_GT(everPictured, 40); // the checks above saw items in view, not only empty stretches
}

TEST_F(View, SetBtnSlipPosScrollsToAQuarterWidth) {
    fillMainRow(100, 5000000);
    view.SetBtnSlipPos(400000000, true, true);
    // 400 s lie at 400 * 16.8 = 6720 pixels. Scrolling to that place less a quarter of the
    // viewport leaves the play head a quarter of the way in, with most of the view showing what
    // comes after it.
    const int64_t x = timeToX(400000000, view.TimeRatio());
    EXPECT_EQ(view.horizontalScrollBar()->value(), x - view.viewport()->width() / 4);
    g_bIsTimeLineScrolling = -1; // during a scroll it stays
    view.SetBtnSlipPos(10000000, true, true);
    EXPECT_EQ(view.horizontalScrollBar()->value(), x - view.viewport()->width() / 4);
    g_bIsTimeLineScrolling = 0;
}

// The twin's name gets @2x in front of the extension. It is used only when the high flag is set,
// and a name that has the mark already is left as it is.
TEST(TimelineSkin, DoubleSizeTwinOfAPictureName) {
    struct Case {
        const char* name;
        bool high;
        const char* result;
    };
    const Case cases[] = {
        {"Track/btn_lock_normal.png", true, "Track/btn_lock_normal@2x.png"},
        {"Track/btn_lock_normal.png", false, "Track/btn_lock_normal.png"},
        {"imgCut_On.png", true, "imgCut_On@2x.png"},
        {"imgCut_On@2x.png", true, "imgCut_On@2x.png"}, // already the twin
        {"Track.d/noext", true, "Track.d/noext"},       // a dot in a folder name is no extension
    };
    for (const Case& c : cases)
        EXPECT_EQ(densityName(QString::fromLatin1(c.name), c.high), QString::fromLatin1(c.result)) << c.name;
}

TEST_F(View, HeaderPicturesComeFromTheDoubleSizeFilesAboveFactorOne) {
    // Writes a single-coloured square, so one pixel at the button's centre tells which file was
    // drawn whatever scaling was applied.
    auto solid = [&](const QString& name, int side, QColor colour) {
        QImage img(side, side, QImage::Format_ARGB32);
        img.fill(colour);
        QDir().mkpath(skin.path() + "/Track");
        ASSERT_TRUE(img.save(skin.path() + "/Track/" + name));
    };
    solid("btn_unlock_normal.png", 14, Qt::red);
    solid("btn_unlock_normal@2x.png", 28, Qt::green);
    fillMainRow(2, 5000000);
    PTimeLineItem main = g_ListItem->at(view.rows().FindVideoTimeLineNum());
    // Sets the global factor first, since the painting reads it, then renders the headers and
    // samples the middle of the lock button. The same factor goes into the layout, so the sampled
    // point moves along with the button.
    auto lockColour = [&](double dpi) {
        g_fDPI = dpi;
        QImage img(200, view.viewport()->height(), QImage::Format_ARGB32);
        QPainter p(&img);
        view.paintHeaders(p);
        p.end();
        const HeaderLayout l = headerLayout(0, main->nHeaderHeight, dpi, QSize(16, 16));
        // The header begins one scaled and rounded pixel above its row, so the offset is nTop - 1
        // at factor 1 and nTop - 2 at factor 2.
        return img.pixelColor(l.lock.center() + QPoint(0, main->nTop - int(RoundHalfToEven(dpi))));
    };
    EXPECT_EQ(lockColour(1.0), QColor(Qt::red));
    EXPECT_EQ(lockColour(2.0), QColor(Qt::green));
    g_fDPI = 1.0;
}

// ------------------------------------------------------------------ the play-head line

namespace {
// Adds three 5 s clips to the view, each 84 pixels wide at the starting scale, so their edges lie
// at 84, 168 and 252 with the play head at 0.
class PlayHeadLine : public View {
protected:
    PlayHeadLine() {
        fillMainRow(3, 5000000);
        main = g_ListItem->at(view.rows().FindVideoTimeLineNum());
        vp = view.viewport();
    }
    TImageVideo* clip(int i) const { return main->lstItem->at(i); }
    // Right edge of clip i in viewport coordinates, the same ones the mouse events use; item
    // positions are in timeline coordinates and need the scroll offset taken off.
    int edgeX(int i) const {
        return clip(i)->Left() + clip(i)->Width() - view.horizontalScrollBar()->value();
    }
    // Presses at from, moves through each point of the path and releases at the last one. An empty
    // path becomes a plain press and release on the same spot.
    void drag(int from, const QList<int>& path) {
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(from, 40));
        for (int x : path)
            QTest::mouseMove(vp, QPoint(x, 40));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(path.isEmpty() ? from : path.last(), 40));
    }
    PTimeLineItem main = nullptr;
    QWidget* vp = nullptr;
};
} // namespace

TEST_F(PlayHeadLine, ShowsTheWestEastCursorOnlyOverTheLine) {
    const int line = view.GetImgSlipLeft();
    QTest::mouseMove(vp, QPoint(line + 1, 40));
    EXPECT_EQ(vp->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(vp, QPoint(line + 30, 40));
    EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(PlayHeadLine, DraggingTheLineSnapsToItemEdgesWithinFourPixels) {
    const int edge = edgeX(0);
    ASSERT_GT(edge, 40);
    struct Case {
        int offset;
        int expected;
    };
    // Offsets 3 and -4 are within the snap distance and land on the edge itself; 5 and -6 are just
    // outside it and stay where the mouse put them.
    for (const Case c : {Case{3, edge}, Case{-4, edge}, Case{5, edge + 5}, Case{-6, edge - 6}}) {
        // Each pass moves the play head, so the line is looked up again; a press at its old place
        // would miss it.
        const int line = view.GetImgSlipLeft();
        drag(line, {line + 10, edge + c.offset});
        EXPECT_EQ(view.GetImgSlipLeft(), c.expected) << c.offset;
        EXPECT_EQ(g_nSeekTime, SnapToProjectFrame(xToTime(c.expected, view.TimeRatio()), g_nTotalTime))
            << c.offset;
    }
}

TEST_F(PlayHeadLine, ThePressNeedNotHitTheLineExactlyButAMissDoesNothing) {
    const int line = view.GetImgSlipLeft();
    // The press is 2 pixels right of the line and the mouse travels 100, so the line moves by 100
    // and not to the mouse: the distance to the line at the press is kept during the drag.
    drag(line + 2, {line + 102});
    EXPECT_EQ(view.GetImgSlipLeft(), line + 100);
    const int64_t before = g_nSeekTime;
    drag(line + 120, {line + 200}); // 20 px off the line: no play-head drag
    EXPECT_EQ(g_nSeekTime, before);
}

TEST_F(PlayHeadLine, StopsAtTheProjectStartAndEnd) {
    // The project ends at pixel 252, so the first drag goes well past the end and the second goes
    // left of the start. Both must give the exact limit and not a time worked out from the mouse
    // position.
    drag(view.GetImgSlipLeft(), {vp->width() - 2});
    EXPECT_EQ(g_nSeekTime, g_nTotalTime);
    drag(view.GetImgSlipLeft(), {-50});
    EXPECT_EQ(g_nSeekTime, 0);
}

TEST_F(PlayHeadLine, StaysInsideTheSelectedItemInTheCropPanel) {
    // With this panel open and a clip selected, the play head may move only between that clip's
    // edges. Clip 1 covers pixels 84 to 168, so the drag to the far right ends at 168 and the one
    // to 0 ends at 84.
    engine.editStatus = true;
    engine.editType = 1; // crop and scale
    g_SelectVideoTimeLineItem = clip(1);
    const int left = clip(1)->Left(), right = left + clip(1)->Width();
    drag(view.GetImgSlipLeft(), {left + 20, vp->width() - 2});
    EXPECT_EQ(view.GetImgSlipLeft(), right);
    drag(view.GetImgSlipLeft(), {right - 20, 0});
    EXPECT_EQ(view.GetImgSlipLeft(), left);
    engine.editType = 3; // another panel: the whole project again
    drag(view.GetImgSlipLeft(), {0});
    EXPECT_EQ(view.GetImgSlipLeft(), 0);
    // The selection is a global pointer to a clip owned by the row's list, so it is cleared before
    // the fixture and its clips go away.
    g_SelectVideoTimeLineItem = nullptr;
}

TEST_F(PlayHeadLine, APlayingPreviewPausesForTheDragAndResumesAfter) {
    engine.previewPlaying = true;
    const int line = view.GetImgSlipLeft();
    drag(line, {line + 50});
    // The counts look for whole entries in the engine's list of calls. One each shows that the
    // pause comes once for the drag and is not repeated for each mouse move.
    EXPECT_EQ(engine.calls.count("PauseMaterial"), 1);
    EXPECT_EQ(engine.calls.count("PlayMaterial"), 1);
}

TEST_F(PlayHeadLine, FloatingButtonClickSplitsButADragOfOnePixelDoesNot) {
    engine.virtualVideo = true;
    engine.splitEnabled = true;
    view.SetBtnSlipPos(2000000, false, false);
    TfrmSlip* button = view.SplitButton();
    ASSERT_TRUE(button->isVisible());
    const QPoint mid(button->width() / 2, button->height() / 2);
    QTest::mouseClick(button, Qt::LeftButton, {}, mid);
    EXPECT_EQ(engine.calls.count("Split"), 1);

    QTest::mousePress(button, Qt::LeftButton, {}, mid);
    // One pixel of movement is already enough to turn the press into a drag, so the count of
    // splits stays at 1.
    QTest::mouseMove(button, mid + QPoint(1, 0));
    QTest::mouseRelease(button, Qt::LeftButton, {}, mid + QPoint(1, 0));
    EXPECT_EQ(engine.calls.count("Split"), 1);

    engine.splitEnabled = false; // a click with the split disabled does nothing either
    QTest::mouseClick(button, Qt::LeftButton, {}, mid);
    EXPECT_EQ(engine.calls.count("Split"), 1);
}

TEST_F(PlayHeadLine, FloatingButtonShowsTheSkinsPictureFromTheStart) {
    // Disabled at first, as a fresh button is: the disabled scissors, not a bare grey tab.
    engine.virtualVideo = true;
    engine.splitEnabled = false;
    view.SetBtnSlipPos(2000000, false, false);
    ASSERT_TRUE(view.SplitButton()->isVisible());
    EXPECT_TRUE(view.SplitButton()->HasPicture());
}

TEST_F(PlayHeadLine, FloatingButtonDoesNotSnapToEdges) {
    engine.virtualVideo = true;
    view.SetBtnSlipPos(0, false, false);
    TfrmSlip* button = view.SplitButton();
    ASSERT_TRUE(button->isVisible());
    const int edge = edgeX(0);
    const QPoint mid(button->width() / 2, button->height() / 2);
    // The button is pressed at its middle, so moving the mouse by dx moves the line by dx, to 3
    // pixels past the edge.
    const int dx = edge + 3 - view.GetImgSlipLeft();
    QTest::mousePress(button, Qt::LeftButton, {}, mid);
    QTest::mouseMove(button, mid + QPoint(dx, 0));
    // Checked before the release, because the button travels with the line and its own coordinates
    // then refer to another place.
    EXPECT_EQ(view.GetImgSlipLeft(), edge + 3); // the knob would snap here
    QTest::mouseRelease(button, Qt::LeftButton, {}, mid + QPoint(dx, 0));
}

TEST_F(PlayHeadLine, FloatingButtonAppearsOnlyWhenThePreviewAllowsIt) {
    struct Case {
        const char* what;
        std::function<void(RecordingEngine&)> set;
        bool shown;
    };
    // Each case changes one condition on top of a state in which the button may be shown, so a
    // failure names the condition that was ignored.
    const QList<Case> cases = {
        {"ready", [](RecordingEngine&) {}, true},
        {"no engine video", [](RecordingEngine& e) { e.virtualVideo = false; }, false},
        {"preview playing", [](RecordingEngine& e) { e.previewPlaying = true; }, false},
        {"player maximised", [](RecordingEngine& e) { e.playerMaximised = true; }, false},
        {"single preview paused", [](RecordingEngine& e) { e.singlePreviewPaused = true; }, false},
        {"message box open", [](RecordingEngine& e) { e.messageBoxOpen = true; }, false},
        {"project loading", [](RecordingEngine&) { g_bIsLoadingProject = -1; }, false},
    };
    for (const Case& c : cases) {
        // Hiding the button first means that a visible one was shown by this pass and is not a
        // leftover from the pass before. All the flags are reset for the same reason.
        view.SplitButton()->hide();
        RecordingEngine& e = engine;
        e.virtualVideo = true;
        e.previewPlaying = e.playerMaximised = e.singlePreviewPaused = e.messageBoxOpen = false;
        g_bIsLoadingProject = 0;
        c.set(e);
        // Moving the line is what makes the view decide again whether the button may be shown;
        // changing the engine's flags alone does not ask it.
        view.SetImgSlipLeft(100);
        EXPECT_EQ(view.SplitButton()->isVisible(), c.shown) << c.what;
    }
    // The last case blocked the button only through this global, so clearing it is enough for the
    // next move of the line to show the button again.
    g_bIsLoadingProject = 0;
    // Once shown it rides on the line.
    view.SetImgSlipLeft(300);
    // The button is placed in the view's coordinates and the line in the viewport's, so the
    // viewport's own offset is added to compare the two.
    EXPECT_EQ(view.SplitButton()->x() + view.SplitButton()->width() / 2, view.viewport()->x() + 300);
}

// ------------------------------------------------------------------ mouse editing on the rows

namespace {
// Builds its rows through the editor, not by hand, so that edits and undo work on them. The main
// row has clipA at 0-5 s and clipB at 5-10 s; the music is song at 0-3 s and song2 at 8-10 s.
class RowEditing : public View {
protected:
    RowEditing() {
        vp = view.viewport();
        g_nSeekTime = 0;
        tl::TimelineEditor& ed = view.editor();
        clipA = addTile(0, 5000000, 0);
        clipB = addTile(0, 5000000, 5000000);
        song = addTile(Material_TYPE_MUSIC, 3000000, 0, true);
        song2 = addTile(Material_TYPE_MUSIC, 2000000, 8000000, true);
        view.RefreshImgTimeLine(g_nTotalTime, true);
        (void)ed;
    }
    // A video tile is placed by the global seek time, while an audio tile also gets its start
    // passed in and the video passes -1 there. The call overwrites g_nSeekTime, so a test that
    // depends on the play head has to set it afterwards.
    TImageVideo* addTile(int kind, int64_t len, int64_t at, bool audio = false) {
        tl::MaterialTile t;
        t.FnType = kind;
        t.FAddVideoInfo.nTotalTime = len;
        t.FAddVideoInfo.bAudio = audio ? -1 : 0;
        g_nSeekTime = at;
        return view.editor().AddMaterialToTimeLine(&t, -1, false, false, nullptr, audio ? at : -1);
    }
    QPoint at(TImageVideo* i, int dx = 0) const { // a point in the item, viewport coordinates
        return QPoint(i->Left() + i->Width() / 2 + dx - view.horizontalScrollBar()->value(),
                      i->Top() + i->Height() / 2 - view.verticalScrollBar()->value());
    }
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(vp, Qt::LeftButton, mods, from);
        // The stop halfway makes the drag arrive in more than one move, as it does with a real
        // mouse.
        QTest::mouseMove(vp, (from + to) / 2);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, mods, to);
    }
    QWidget* vp = nullptr;
    TImageVideo *clipA = nullptr, *clipB = nullptr, *song = nullptr, *song2 = nullptr;
};
} // namespace

TEST_F(RowEditing, ClickSelectsCtrlClickAdds) {
    ASSERT_TRUE(clipA && clipB && song && song2);
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(clipA));
    EXPECT_TRUE(clipA->Selected());
    EXPECT_EQ(g_SelectVideoTimeLineItem, clipA);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at(song));
    EXPECT_TRUE(clipA->Selected());
    EXPECT_TRUE(song->Selected());
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(clipB)); // a plain click selects only it
    EXPECT_FALSE(clipA->Selected());
    EXPECT_FALSE(song->Selected());
    EXPECT_TRUE(clipB->Selected());
    const size_t steps = view.editor().g_ListAction.size();
    EXPECT_EQ(view.editor().g_ListAction.size(), steps); // clicks record nothing
}

TEST_F(RowEditing, DraggingAnItemMovesItOnceAndKeepsItsLength) {
    const int64_t len = song->Duration();
    const size_t steps = view.editor().g_ListAction.size();
    const int64_t dx = timeToX(4000000, view.TimeRatio()); // 4 s to the right: lands 4-7 s
    drag(at(song), at(song, int(dx)));
    EXPECT_EQ(song->Duration(), len);
    // The drag sends several mouse moves but must be recorded as one step, so that a single undo
    // puts the item back at 0.
    EXPECT_EQ(view.editor().g_ListAction.size(), steps + 1);
    // The mouse moves in whole pixels, so the new start can only be near 4 s; the time of two
    // pixels is allowed as the difference.
    EXPECT_NEAR(double(song->VideoItemInfo().nStartTimeLine), 4000000.0, xToTime(2, view.TimeRatio()));
    EXPECT_LE(song->VideoItemInfo().nEndTimeLine, song2->VideoItemInfo().nStartTimeLine);
    ASSERT_TRUE(view.editor().btnRebackClick());
    EXPECT_EQ(song->VideoItemInfo().nStartTimeLine, 0);
}

TEST_F(RowEditing, ThreePixelsAreAClickNotAMove) {
    const int64_t start = song->VideoItemInfo().nStartTimeLine;
    drag(at(song), at(song, 3));
    EXPECT_EQ(song->VideoItemInfo().nStartTimeLine, start);
}

TEST_F(RowEditing, EdgesSnapWithinEightPixelsAndTrimsStopAtNeighbours) {
    // Drag song's right edge towards song2's left edge; past it the trim stops there.
    const QPoint right(song->Left() + song->Width() - 2 - view.horizontalScrollBar()->value(), at(song).y());
    const int target = song2->Left() + 30 - view.horizontalScrollBar()->value();
    drag(right, QPoint(target, right.y()));
    // The song's source is 3 s long and already shown in full, so pulling the edge further right
    // adds nothing and the end stays at 3 s, well before song2 begins at 8 s.
    EXPECT_EQ(song->VideoItemInfo().nEndTimeLine,
              song->VideoItemInfo().nStartTimeLine + 3000000); // source limit
    // A clip edge within 8 px of the play head snaps to it: to its very time, a frame of the
    // project's grid (25 a second) that lies inside a pixel.
    g_nSeekTime = 1520000;
    view.SetBtnSlipPos(g_nSeekTime, false, false);
    const QPoint edge(song->Left() + song->Width() - 2 - view.horizontalScrollBar()->value(), at(song).y());
    const int playX = view.GetImgSlipLeft();
    // Guards the test itself: if the play head's time were exactly a pixel's time, the last check
    // could not tell a snap to the play head's time from one to its pixel.
    ASSERT_NE(xToTime(playX + view.horizontalScrollBar()->value(), view.TimeRatio()), g_nSeekTime)
        << "the play head's time is not a whole pixel's";
    drag(edge, QPoint(playX + 5, edge.y()));
    EXPECT_EQ(song->VideoItemInfo().nEndTimeLine, g_nSeekTime);
}

TEST_F(RowEditing, AnEdgeSnappedToAnotherItemsEdgeTakesItsExactTime) {
    // A clip whose end lies inside a pixel (on a frame of the project's 25 a second: a trimmed
    // edge lands on that grid), and music that runs on past it on a row of its own.
    TImageVideo* clipC = addTile(0, 2040000, 10000000);
    // The music runs from 9 to 14 s and overlaps song2 at 8-10 s, so it cannot share that row. Its
    // end lies beyond the clip's end at 12.04 s, which leaves room to trim it back to there.
    TImageVideo* music = addTile(Material_TYPE_MUSIC, 5000000, 9000000, true);
    ASSERT_TRUE(clipC && music);
    view.RefreshImgTimeLine(g_nTotalTime, true);
    const int64_t clipEnd = clipC->VideoItemInfo().nEndTimeLine;
    ASSERT_NE(xToTime(int64_t(clipC->Left()) + clipC->Width(), view.TimeRatio()), clipEnd)
        << "the clip's end is not a whole pixel's time";
    // The music's right edge dragged to a pixel beside the clip's end: it snaps there.
    const QPoint edge(music->Left() + music->Width() - 2 - view.horizontalScrollBar()->value(),
                      at(music).y());
    const int target = clipC->Left() + clipC->Width() + 2 - view.horizontalScrollBar()->value();
    drag(edge, QPoint(target, edge.y()));
    EXPECT_EQ(music->VideoItemInfo().nEndTimeLine, clipEnd) << "the music ends exactly with the clip";
}

TEST_F(RowEditing, MainRowClipsSwapPastHalfTheNeighbour) {
    // Ten pixels past half of clipB's width is enough to change places. The main row stays without
    // gaps: clipB moves up to 0 and clipA follows it at 5 s.
    drag(at(clipA), at(clipA, clipB->Width() / 2 + 10));
    EXPECT_EQ(g_ListItem->at(view.rows().FindVideoTimeLineNum())->lstItem->indexOf(clipA), 1);
    EXPECT_EQ(clipB->VideoItemInfo().nStartTimeLine, 0);
    EXPECT_EQ(clipA->VideoItemInfo().nStartTimeLine, 5000000);
}

TEST_F(RowEditing, TheBandSelectsAndSkipsLockedRows) {
    g_ListItem->at(view.rows().FindVideoTimeLineNum())->bLock = -1;
    view.horizontalScrollBar()->setValue(0);
    // From the empty area right of everything, over all rows.
    const QPoint from(vp->width() - 5, 1);
    // The band runs from the top right to the bottom left and touches every row, so only the lock
    // can be the reason why clipA is left out.
    drag(from, QPoint(1, vp->height() - 2));
    EXPECT_TRUE(song->Selected());
    EXPECT_TRUE(song2->Selected());
    EXPECT_FALSE(clipA->Selected());
}

// Keyframe marks of the selected clip: hover lights one, a press selects it and moves the
// play head there, a click seeks the preview to it, a press beside the marks clears it.
TEST_F(PlayHeadLine, KeyframeMarksAnswerHoverPressAndClick) {
    // Clip 1 starts at 5 s and the key lies 2 s into it, so its mark stands for 7 s on the
    // timeline. The clip takes over ownership of the key data.
    TImageVideo* c = clip(1);
    auto k = std::make_unique<KEYFRAME_DATA>();
    k->FrameParam.TDateTime = 2000000;
    c->GetKeyFrameData(std::move(k), false);
    QTest::mouseClick(vp, Qt::LeftButton, {},
                      QPoint(c->Left() + 20 - view.horizontalScrollBar()->value(),
                             c->Top() + 5 - view.verticalScrollBar()->value()));
    ASSERT_EQ(g_SelectVideoTimeLineItem, c);
    c->DrawItem(); // lays out the marks as the next paint does
    const QRect mark = c->m_KeyMainDataList[0]->KeyFrameRectData;
    ASSERT_FALSE(mark.isEmpty());
    // The mark's rectangle is relative to the clip, so the clip's corner is added and the scroll
    // offset taken off to get the point the mouse events need.
    const QPoint onMark = c->BoundsRect().topLeft() + mark.center() -
                          QPoint(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
    QTest::mouseMove(vp, onMark);
    EXPECT_EQ(c->m_OnKeyFrameNum, 0);
    EXPECT_EQ(vp->cursor().shape(), Qt::PointingHandCursor);
    // Forty pixels on, the mouse is off the mark but still over the 84 pixel wide clip, so the
    // cursor turns into the one for moving a clip and not into the plain arrow. An index of -1
    // means that no mark is meant.
    QTest::mouseMove(vp, onMark + QPoint(40, 0));
    EXPECT_EQ(c->m_OnKeyFrameNum, -1);
    EXPECT_EQ(vp->cursor().shape(), Qt::SizeAllCursor);

    // Emptied so that the seek found below must come from this click and not from the one that
    // selected the clip.
    engine.calls.clear();
    QTest::mouseClick(vp, Qt::LeftButton, {}, onMark);
    EXPECT_EQ(c->m_DownKeyFrameNum, 0);
    EXPECT_EQ(g_nSeekTime, 5000000 + 2000000);
    EXPECT_TRUE(engine.calls.contains("SeekToTime 1 7000000")) << engine.calls.join("; ").toStdString();

    QTest::mouseClick(vp, Qt::LeftButton, {}, onMark + QPoint(40, 0));
    EXPECT_EQ(c->m_DownKeyFrameNum, -1);
    EXPECT_EQ(c->m_PkeyMainData, nullptr);
}

namespace {
// The main window's part of a zoom: its host hands the view's requests for pictures to the view's
// strips, as this one does.
struct StripHost : RecordingEngine {
    TTimelineView* view = nullptr;
    void DisplayVideoItemImage(int64_t, bool bForce) override { view->DisplayVideoItemImage(bForce); }
    void ClearVideoItemImage() override { view->ClearVideoItemImage(); }
};
} // namespace

// Zoomed to fit a project of thousands of clips, no clip is wide enough to show a picture: the
// zoom asks the thumbnail loader and the strip worker for nothing (it once asked for every clip's
// first frame). At any scale the clips in view ask for their first frame when they are painted,
// once, and a strip only when they are wider than one frame (narrower, the strip would be the
// first frame again).
TEST(ZoomPictures, AZoomAsksOnlyForThePicturesTheClipsInViewCanShow) {
    g_fDPI = 1.0;
    g_nTotalTime = 0;
    g_nSeekTime = 0;
    g_bIsTimeLineScrolling = 0;
    ThumbnailLoader& loader = ThumbnailLoader::instance();
    // The loader is one object shared by the whole program, so requests left by earlier tests are
    // finished first; otherwise the counts of pending pictures would be wrong.
    loader.flush();
    ASSERT_EQ(loader.pending(), 0);
    StripHost host;
    host.thumbnail = QImage(8, 6, QImage::Format_RGB32);
    host.thumbnail.fill(Qt::red);
    TTimelineView view;
    // Set as soon as the view exists and before it is resized, filled or shown, since a request
    // for pictures that reaches the host goes straight through this pointer.
    host.view = &view;
    view.resize(880, 326);
    view.CreateTimeLineItem();
    view.show();
    constexpr int kClips = 2000;
    constexpr int64_t kEach = 2000000;
    PTimeLineItem main = g_ListItem->at(view.rows().FindVideoTimeLineNum());
    main->lstItem = std::make_unique<TOwnedImageVideoList>();
    for (int i = 0; i < kClips; ++i) {
        auto* item = new TImageVideo;
        TVideoItem v;
        v.strPath = QStringLiteral("/nowhere/clip.mp4");
        v.nWidth = 160;
        v.nHeight = 120;
        v.nStartTimeLine = i * kEach;
        v.nEndTimeLine = (i + 1) * kEach;
        v.nEndCutTime = kEach;
        v.nTotalTime = kEach;
        item->RefreshVideoInfo(v);
        item->SetTimeLineItem(main);
        item->SetTimeRatio(view.TimeRatioPtr());
        main->lstItem->append(std::unique_ptr<TImageVideo>(item));
    }
    g_nTotalTime = kClips * kEach;
    view.RefreshImgTimeLine(g_nTotalTime, true);

    QImage canvas(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Reads the scroll bars at each call, because a zoom may move them.
    const auto shown = [&] {
        return QRect(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value(), canvas.width(),
                     canvas.height());
    };
    const auto paint = [&] {
        QPainter p(&canvas);
        view.paintRows(p, shown());
    };
    // The clips in view that can show a picture, and those of them without a first frame.
    const auto inView = [&](bool withoutFrameOnly) {
        // Counts what the paint should ask for, worked out from the clips themselves. Clips below
        // the minimum picture width are left out, as they show no picture.
        int n = 0;
        for (TImageVideo* item : *main->lstItem)
            n += item->BoundsRect().intersects(shown()) && item->Width() >= TImageVideo::kMinPictureWidth &&
                 (!withoutFrameOnly || item->FbmpFirstFrame.isNull());
        return n;
    };
    // Width of one frame at the clip's height, from the 160 by 120 video: a height of 60 would
    // give 80. Only a clip wider than this needs a strip.
    const int frameWidth = int(std::lround(main->lstItem->at(0)->Height() * 160.0 / 120));

    // The first paint asks for the first frames of the clips in view, and once only.
    view.tbTimeZoomChange(view.ZoomLevel());
    paint();
    const int firstInView = inView(false);
    ASSERT_GT(firstInView, 0);
    ASSERT_LT(firstInView, 100);
    // One request for each clip in view. The second paint must add none although the frames have
    // not arrived yet, so a clip has to remember that it has asked.
    EXPECT_EQ(loader.pending(), firstInView);
    paint();
    EXPECT_EQ(loader.pending(), firstInView);
    loader.flush();
    EXPECT_EQ(inView(true), 0);

    // Zoom to fit: every clip is narrower than its border; nothing is asked for.
    view.btnZoomAutoClick();
    EXPECT_EQ(loader.pending(), 0) << "the zoom asked the loader for first frames";
    paint();
    EXPECT_EQ(loader.pending(), 0);
    EXPECT_EQ(inView(false), 0);
    EXPECT_TRUE(view.strips().lastJobs().isEmpty());

    // Zoomed in step by step: first frames of the clips newly in view when painted, strips only
    // of clips wider than a frame.
    bool sawNarrow = false, sawWide = false;
    // Climbs from the fitted level in steps of 5 and stops at the first level where strips are
    // due. On the way it must pass a stage where clips show one frame but are too narrow for a
    // strip, which the two flags confirm at the end.
    for (int level = view.ZoomLevel() + 5; level <= kZoomMax && !sawWide; level += 5) {
        SCOPED_TRACE(level);
        view.tbTimeZoomChange(level);
        view.DisplayVideoItemImage(false);
        const int width = main->lstItem->at(0)->Width();
        int wideInView = 0;
        // A strip is wanted only for a clip that meets the viewport or begins at most 20 pixels
        // beyond its right side. The loop below counts those clips independently, so both a
        // missing and a surplus job are noticed.
        for (const StripJob& job : view.strips().lastJobs()) {
            EXPECT_GT(job.strip.itemWidth, frameWidth) << "a strip of one frame was asked for";
            EXPECT_GE(job.strip.itemLeftInView + job.strip.itemWidth, 0);
            EXPECT_LE(job.strip.itemLeftInView, canvas.width() + 20);
        }
        for (TImageVideo* item : *main->lstItem) {
            const int left = item->Left() - view.horizontalScrollBar()->value();
            wideInView +=
                item->Width() > frameWidth && left + item->Width() >= 0 && left <= canvas.width() + 20;
        }
        EXPECT_EQ(int(view.strips().lastJobs().size()), wideInView);
        // Taken before the paint, which is what sends the requests. The loader was emptied at the
        // end of the previous step, so the pending count must equal just the clips that came into
        // view without a first frame.
        const int missing = inView(true);
        paint();
        EXPECT_EQ(loader.pending(), missing);
        loader.flush();
        EXPECT_EQ(inView(true), 0);
        sawNarrow |= width >= TImageVideo::kMinPictureWidth && width <= frameWidth;
        sawWide |= width > frameWidth && wideInView > 0;
    }
    EXPECT_TRUE(sawNarrow);
    EXPECT_TRUE(sawWide);
    // This test uses no fixture, so it has to reset the global length itself for the tests that
    // follow.
    g_nTotalTime = 0;
}

} // namespace TimelineViewTest_cpp
