/*
 * Checks a skinned scroll bar at two levels. The first tests call the free rule functions with
 * plain numbers: which part a position belongs to, which look a part gets, and when and where the
 * thumb is drawn. The fixture tests then attach a TFMScrollBar to a real QListWidget, drive it
 * with mouse events, content changes and hide/show, and read the recorded state in Fvb and Fhb, or
 * the grabbed pixels. InitScrollbar runs once in SetUp, before the list is first shown.
 */
#include "widgets/FMScrollBar.h"
#include "support/QtTestApp.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace FMScrollBarTest_cpp {

TEST(FMScrollBarRules, ScrollCodeAlongTheBar) {
    // Bar of 200 with 17-pixel arrows and the thumb from 60 to 90.
    const struct {
        int p, code;
    } cases[] = {{0, 0},  {16, 0},  {17, 2},  {59, 2},  {60, 5}, {89, 5},
                 {90, 3}, {182, 3}, {183, 1}, {199, 1}, {250, 1}};
    // Each range includes its start and excludes its end: 59 is still code 2, 60 is already the
    // thumb (5), and 90 is past it (3). The second arrow starts at 200 - 17 = 183, and a position
    // beyond the bar, such as 250, still counts as that arrow.
    for (const auto& c : cases)
        EXPECT_EQ(GetScrollCode(c.p, 17, 60, 90, 200), c.code) << c.p;
}

TEST(FMScrollBarRules, LooksOfArrowsAndThumb) {
    EXPECT_EQ(ScrollArrowLook(1, 1, false), slHot);
    EXPECT_EQ(ScrollArrowLook(1, 1, true), slPressed);
    // An arrow lights up only when the first two arguments agree, so a held button leaves the
    // other arrow normal.
    EXPECT_EQ(ScrollArrowLook(0, 1, true), slNormal);
    EXPECT_EQ(ScrollThumbLook(5, false), slHot);
    EXPECT_EQ(ScrollThumbLook(5, true), slPressed);
    EXPECT_EQ(ScrollThumbLook(3, true), slNormal); // page scrolling highlights nothing on the thumb
    EXPECT_EQ(ScrollThumbColor(slNormal), QColor(0x37, 0x37, 0x37));
    EXPECT_EQ(ScrollThumbColor(slHot), QColor(0x4D, 0x4D, 0x4D));
    EXPECT_EQ(ScrollThumbColor(slPressed), QColor(0x48, 0x48, 0x48));
}

TEST(FMScrollBarRules, WholeTrackThumbOnlyShowsPressed) {
    // The thumb from 17 to 183 fills everything between the two arrows (200 - 17 = 183), so there
    // is nothing to scroll and only the pressed look is drawn. With the end at 100 the same normal
    // look is drawn.
    EXPECT_FALSE(ScrollThumbDrawn(slNormal, true, 17, 183, 200, 17));
    EXPECT_FALSE(ScrollThumbDrawn(slHot, false, 17, 183, 200, 17));
    EXPECT_TRUE(ScrollThumbDrawn(slPressed, true, 17, 183, 200, 17));
    EXPECT_TRUE(ScrollThumbDrawn(slNormal, true, 17, 100, 200, 17));
    // The degenerate vertical thumb ending at 2 x arrow size hides in the normal look only.
    EXPECT_FALSE(ScrollThumbDrawn(slNormal, true, 17, 34, 200, 17));
    EXPECT_TRUE(ScrollThumbDrawn(slHot, true, 17, 34, 200, 17));
    EXPECT_TRUE(ScrollThumbDrawn(slNormal, false, 17, 34, 200, 17));
}

TEST(FMScrollBarRules, NarrowHorizontalThumbShape) {
    // QRect built from two points includes both. The span 40 to 60 is inset by 4 at each end,
    // giving 44 to 55; the 8-pixel span 40 to 48 is inset by only 2, giving 42 to 45, and its
    // corner width halves as well.
    const ScrollThumbShape wide = ScrollThumbGeometry(false, 40, 0, 60, 17);
    EXPECT_EQ(wide.rect, QRect(QPoint(44, 6), QPoint(55, 12)));
    EXPECT_EQ(wide.cornerWidth, 4);
    const ScrollThumbShape narrow = ScrollThumbGeometry(false, 40, 0, 48, 17);
    EXPECT_EQ(narrow.rect, QRect(QPoint(42, 6), QPoint(45, 12)));
    EXPECT_EQ(narrow.cornerWidth, 2);
    EXPECT_EQ(narrow.cornerHeight, 4);
    const ScrollThumbShape vertical = ScrollThumbGeometry(true, 0, 30, 17, 70);
    EXPECT_EQ(vertical.rect, QRect(QPoint(6, 30), QPoint(12, 69)));
}

TEST(FMScrollBarRules, MissingSpriteLoadsNothing) {
    EnsureTestApp();
    FreeScrollBarImage();
    EXPECT_FALSE(LoadScrollBarImage("/nonexistent/RES_SCROLLBAR.png"));
    EXPECT_FALSE(ScrollBarImageLoaded());
}

class FMScrollBarList : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        list.resize(200, 150);
        // One short item needs no horizontal bar, so the policy forces it; the tests that look at
        // both bars and at the corner between them depend on this.
        list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list.addItem("one");
        bars.InitScrollbar(&list);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    void grow() {
        for (int i = 0; i < 100; ++i)
            list.addItem(QString("item %1").arg(i));
        // Lets the list lay itself out and update its scroll range before a test reads the bar.
        QApplication::processEvents();
    }
    // Declared before bars, so it is destroyed after them and the attached list outlives the
    // TFMScrollBar.
    QListWidget list;
    TFMScrollBar bars;
};

TEST_F(FMScrollBarList, BarAppearsWhenContentGrows) {
    EXPECT_FALSE(bars.Fvb->FsbVisible);
    grow();
    EXPECT_TRUE(bars.Fvb->FsbVisible);
    EXPECT_EQ(bars.Fvb->FCW, 17);
    EXPECT_EQ(bars.Fvb->FLen, list.verticalScrollBar()->height());
}

TEST_F(FMScrollBarList, LowerArrowScrollsALineAndIsDrawnHot) {
    grow();
    QScrollBar* bar = list.verticalScrollBar();
    const int before = bar->value();
    // Five pixels above the end lies well inside the 17-pixel lower arrow.
    const QPoint lowerArrow(bar->width() / 2, bar->height() - 5);
    QTest::mousePress(bar, Qt::LeftButton, {}, lowerArrow);
    EXPECT_EQ(bars.Fvb->FScrollPos, kScrollSecondArrow);
    EXPECT_TRUE(bars.Fvb->FLButtonDown);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, lowerArrow);
    EXPECT_EQ(bar->value(), before + bar->singleStep());
    EXPECT_FALSE(bars.Fvb->FLButtonDown);
    // The part stays marked after the release; only the button flag is cleared.
    EXPECT_EQ(bars.Fvb->FScrollPos, kScrollSecondArrow);
    // A scroll reported for the bar marks its part.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bars.Fvb->FScrollPos, kScrollPageAfter);
}

TEST_F(FMScrollBarList, HidingTheWindowHidesBothBarsAndShowingPlacesThem) {
    grow();
    ASSERT_TRUE(bars.Fvb->FsbVisible);
    ASSERT_TRUE(bars.Fhb->FsbVisible);
    list.hide();
    EXPECT_FALSE(bars.Fvb->FsbVisible);
    EXPECT_FALSE(bars.Fhb->FsbVisible);
    list.show();
    QApplication::processEvents();
    EXPECT_TRUE(bars.Fvb->FsbVisible);
    EXPECT_TRUE(bars.Fhb->FsbVisible);
}

TEST_F(FMScrollBarList, PaintsSkinColoursAndTheCorner) {
    grow();
    const QImage image = list.grab().toImage();
    QScrollBar* v = list.verticalScrollBar();
    QScrollBar* h = list.horizontalScrollBar();
    // The bars sit in containers of the list: map their rectangles onto the list.
    const QRect vr(v->mapTo(&list, QPoint(0, 0)), v->size());
    const QRect hr(h->mapTo(&list, QPoint(0, 0)), h->size());
    // The x of the vertical bar and the y of the horizontal one meet in the corner that belongs to
    // neither bar.
    EXPECT_EQ(image.pixelColor(vr.center().x(), hr.center().y()), ScrollBarBackColor());
    // Off the thumb the bar shows the background; on the thumb the thumb colour.
    const int x = vr.left() + 9;
    // The thumb limits are relative to the bar, so the bar's top within the list is added.
    const int thumbMid = vr.top() + (bars.Fvb->FthumbTop + bars.Fvb->Fthumbbottom) / 2;
    EXPECT_EQ(image.pixelColor(x, thumbMid), ScrollThumbColor(slNormal));
    // Twenty pixels up is just clear of the arrow, and the unscrolled list keeps its thumb near
    // the top, so this point is bare track.
    EXPECT_EQ(image.pixelColor(x, vr.bottom() - 20), ScrollBarBackColor());
}

} // namespace FMScrollBarTest_cpp
