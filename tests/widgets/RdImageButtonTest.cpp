/*
 * Checks an image button from its arithmetic up to its behaviour. Plain tests feed numbers to the
 * functions that place the picture and the caption and size the caption font. The fixture gives
 * each state a solid colour of its own, so a single grabbed pixel tells which picture was drawn.
 * Sent pointer events move the button between status 0 (normal), 1 (hover) and 2 (pressed), and
 * signal spies count what it reports. The last tests cover missing pictures, automatic sizing and
 * caption wrapping.
 */
#include "widgets/RdImageButton.h"
#include "core/DpiScale.h"
#include "support/QtTestApp.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace RdImageButtonTest_cpp {

namespace {
QPixmap solid(QColor color, int w = 20, int h = 20) {
    QPixmap p(w, h);
    p.fill(color);
    return p;
}

QColor pixelAt(QWidget& widget, int x, int y) {
    // grab() paints the widget at once, so the pixel reflects the present state without waiting
    // for a paint event.
    return widget.grab().toImage().pixelColor(x, y);
}

// Delivers a pointer entry / exit the way the window system does.
void enter(QWidget& w) {
    // Sending the event directly makes hover tests independent of where the real pointer is.
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&w, &e);
}
void leave(QWidget& w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}
} // namespace

TEST(RdImageButton, DestRectModes) {
    struct Case {
        int pw, ph, cw, ch;
        bool stretch, proportional;
        QRect expected;
    };
    const Case cases[] = {
        {20, 10, 100, 50, false, false, {0, 0, 20, 10}},     // own size
        {200, 100, 100, 50, false, false, {0, 0, 200, 100}}, // neither: own size even when larger
        {20, 10, 100, 50, false, true, {0, 0, 20, 10}},      // proportional, fits: own size at (0, 0)
        {200, 100, 100, 80, false, true, {0, 0, 100, 50}},   // proportional, wide picture
        {100, 200, 80, 100, true, true, {0, 0, 50, 100}},    // proportional, tall picture
        {100, 30, 50, 10, true, true, {0, 0, 33, 10}},   // wide picture limited by height: trunc(10 * 3.33)
        {30, 100, 10, 50, true, true, {0, 0, 10, 33}},   // tall picture limited by width
        {20, 10, 100, 50, true, false, {0, 0, 100, 50}}, // stretched over the client
        {0, 0, 100, 50, true, true, {0, 0, 100, 50}},    // empty picture, proportional: whole client
    };
    // With proportional scaling the side that runs out first decides: 200 x 100 in 100 x 80 is
    // limited by its width and becomes 100 x 50, while 100 x 200 in 80 x 100 is limited by its
    // height and becomes 50 x 100. The result stays at (0, 0) and is not centred.
    for (const Case& c : cases)
        EXPECT_EQ(ImageButtonDestRect(c.pw, c.ph, c.cw, c.ch, c.stretch, c.proportional), c.expected)
            << c.pw << "x" << c.ph << " in " << c.cw << "x" << c.ch << " s" << c.stretch << " p"
            << c.proportional;
}

TEST(RdImageButton, CaptionPlacement) {
    struct Case {
        TTextAlign align;
        bool pressed;
        QPoint expected;
    };
    // Button 100 x 30, text 40 x 12, offsets (7, 3).
    const Case cases[] = {{taCustom, false, {7, 3}},  {taCustom, true, {8, 4}},  {taLeft, false, {1, 9}},
                          {taCenter, false, {30, 9}}, {taRight, false, {59, 9}}, {taRight, true, {60, 10}}};
    // Only taCustom uses the offsets. The other alignments centre vertically, (30 - 12) / 2 = 9,
    // and keep one pixel from the side: left starts at 1, right at 100 - 40 - 1 = 59. A pressed
    // button shifts the text by one pixel both ways.
    for (const Case& c : cases)
        EXPECT_EQ(ImageButtonCaptionPos(c.align, 100, 30, 40, 12, 7, 3, c.pressed), c.expected)
            << c.align << " " << c.pressed;
    EXPECT_EQ(ImageButtonCaptionPos(taCenter, 101, 31, 40, 12, 0, 0, false), QPoint(30, 9)); // div truncates
}

TEST(RdImageButton, CaptionFontFollowsMonitorFactor) {
    EXPECT_EQ(ImageButtonCaptionPixelSize(11, 1.0), 11);
    EXPECT_EQ(ImageButtonCaptionPixelSize(11, 1.5), 16); // 16.5 -> 16, halves to even
    // 13.75 rounds up to 14, so the size is rounded and not just cut off.
    EXPECT_EQ(ImageButtonCaptionPixelSize(11, 1.25), 14);
}

class RdImageButtonStates : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        // The same size as the pictures, so each state's colour covers the whole button and any
        // pixel can be sampled.
        button.resize(20, 20);
        button.SetPicNormal(solid(Qt::red));
        button.SetPicMouseOn(solid(Qt::green));
        button.SetPicMouseDown(solid(Qt::blue));
        button.SetPicDisabled(solid(Qt::gray));
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    }
    TRdImageButton button;
};

TEST_F(RdImageButtonStates, HoverPressClickAndLeave) {
    QSignalSpy clicks(&button, &TRdImageButton::OnClick);
    QSignalSpy enters(&button, &TRdImageButton::OnMouseEnter);
    QSignalSpy ups(&button, &TRdImageButton::OnMouseUp);
    QSignalSpy downs(&button, &TRdImageButton::OnMouseDown);
    // Spies count signals but cannot tell the order between two of them, so the handlers below
    // write it down.
    std::vector<std::string> order;
    QObject::connect(&button, &TRdImageButton::OnClick, [&] {
        order.push_back("click");
        // The flag is set while the click handlers run and is already cleared when checked after
        // the release.
        EXPECT_TRUE(button.IsClicked());
    });
    QObject::connect(&button, &TRdImageButton::OnMouseUp, [&] { order.push_back("up"); });

    enter(button);
    EXPECT_EQ(button.MouseStatus(), 1);
    EXPECT_EQ(pixelAt(button, 5, 5), QColor(Qt::green));
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.MouseStatus(), 2);
    EXPECT_EQ(pixelAt(button, 5, 5), QColor(Qt::blue));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(enters.count(), 1);
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(ups.count(), 1);
    // The click is reported before the mouse-up, although both come from the same release.
    EXPECT_EQ(order, (std::vector<std::string>{"click", "up"}));
    EXPECT_FALSE(button.IsClicked());
    // The pressed look stays after the click until the pointer leaves.
    EXPECT_EQ(button.MouseStatus(), 2);
    EXPECT_EQ(pixelAt(button, 5, 5), QColor(Qt::blue));
    leave(button);
    EXPECT_EQ(button.MouseStatus(), 0);
    EXPECT_EQ(pixelAt(button, 5, 5), QColor(Qt::red));
}

TEST_F(RdImageButtonStates, ReleaseOutsideIsNoClick) {
    QSignalSpy clicks(&button, &TRdImageButton::OnClick);
    QSignalSpy ups(&button, &TRdImageButton::OnMouseUp);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    // The point (50, 50) lies outside the 20 x 20 button. The release still reaches it, because
    // the widget that took the press keeps the mouse, so OnMouseUp is emitted but no click.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(ups.count(), 1);
    // A right press and release inside the button must not count as a click either.
    QTest::mousePress(&button, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(RdImageButtonStates, DisabledButtonEmitsNothingAndShowsArrow) {
    QSignalSpy clicks(&button, &TRdImageButton::OnClick);
    QSignalSpy downs(&button, &TRdImageButton::OnMouseDown);
    QSignalSpy ups(&button, &TRdImageButton::OnMouseUp);
    QSignalSpy enters(&button, &TRdImageButton::OnMouseEnter);
    QSignalSpy leaves(&button, &TRdImageButton::OnMouseLeave);
    QSignalSpy moves(&button, &TRdImageButton::OnMouseMove);
    // This switches the button's own state, not QWidget's. A widget disabled in Qt would get no
    // mouse events, and then neither the arrow cursor nor the forwarded moves would work.
    button.SetEnabled(false);
    EXPECT_TRUE(button.isEnabled()); // the widget itself keeps receiving the mouse
    // Disabling alone does not change the cursor; that happens on the next entry.
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    enter(button);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&button, QPoint(6, 6));
    leave(button);
    // Counts cannot be negative, so a sum of zero proves that each of the five signals stayed
    // silent.
    EXPECT_EQ(clicks.count() + downs.count() + ups.count() + enters.count() + leaves.count(), 0);
    EXPECT_GE(moves.count(), 1); // moves are passed on in both states
    EXPECT_EQ(button.MouseStatus(), 0);
    EXPECT_EQ(pixelAt(button, 5, 5), QColor(Qt::gray));

    // Enabled again, the button points once more.
    button.SetEnabled(true);
    enter(button);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(RdImageButtonStates, SettersDropTheHoverLook) {
    enter(button);
    ASSERT_EQ(button.MouseStatus(), 1);
    button.SetCaption("x");
    // The setter puts the status back to 0 although the pointer has not left, so the normal
    // picture shows until the next entry.
    EXPECT_EQ(button.MouseStatus(), 0);
    EXPECT_EQ(pixelAt(button, 1, 1), QColor(Qt::red));
    enter(button);
    // The button is enabled already, so even setting an unchanged value drops the hover look.
    button.SetEnabled(true);
    EXPECT_EQ(button.MouseStatus(), 0);
    // Setting the hover picture does not change the state.
    enter(button);
    // Unlike the setters above, this one keeps status 1, so a hover picture can be replaced while
    // it is showing.
    button.SetPicMouseOn(solid(Qt::yellow));
    EXPECT_EQ(button.MouseStatus(), 1);
}

// The fallback is decided by the main picture of a state. If that is empty, the normal picture is
// used together with the normal small picture; if it is present, an empty small picture simply
// stays away.
TEST(RdImageButton, EmptyStatePicturesFallBackToNormal) {
    EnsureTestApp();
    TRdImageButton button;
    button.resize(20, 20);
    button.SetPicNormal(solid(Qt::red));
    button.SetPicMouseOn(solid(Qt::green));
    button.SetSmallPicNormal(solid(Qt::white, 4, 4));
    button.SetSmallPicLeft(2);
    // Normal: small picture at (2, 8).
    EXPECT_EQ(pixelAt(button, 3, 9), QColor(Qt::white));
    button.SetMouseStatus(1); // hover picture present, hover small picture empty
    EXPECT_EQ(pixelAt(button, 3, 9), QColor(Qt::green));
    button.SetMouseStatus(2); // no pressed picture: the normal one with its small picture
    EXPECT_EQ(pixelAt(button, 3, 9), QColor(Qt::white));
    // This point is outside the small picture, so it shows the main picture under it.
    EXPECT_EQ(pixelAt(button, 15, 15), QColor(Qt::red));
    button.SetEnabled(false); // no disabled picture: normal
    EXPECT_EQ(pixelAt(button, 15, 15), QColor(Qt::red));
}

TEST(RdImageButton, AutoSizeTakesThePictureSize) {
    EnsureTestApp();
    TRdImageButton button;
    // The default size holds even after a picture is set; only SetAutoSize(true) makes the button
    // adopt the picture's size, both at once and for every picture set later in this test.
    EXPECT_EQ(button.size(), QSize(105, 105));
    button.SetPicNormal(solid(Qt::red, 32, 24));
    EXPECT_EQ(button.size(), QSize(105, 105));
    button.SetAutoSize(true);
    EXPECT_EQ(button.size(), QSize(32, 24));
    button.SetPicNormal(solid(Qt::red, 40, 30));
    EXPECT_EQ(button.size(), QSize(40, 30));
}

TEST(RdImageButton, WideCentredCaptionWraps) {
    EnsureTestApp();
    // Counts the pixel rows that hold at least one pixel that is not pure white, as a measure of
    // how tall the drawn text is. The break ends a row at its first such pixel, so each row counts
    // once.
    auto inkRows = [](TRdImageButton& b) {
        const QImage img = b.grab().toImage();
        int rows = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) != QColor(Qt::white)) {
                    ++rows;
                    break;
                }
        return rows;
    };
    TRdImageButton button;
    button.resize(40, 60);
    // A white picture over the whole button leaves the caption as the only thing inkRows can
    // count.
    button.SetPicNormal(solid(Qt::white, 40, 60));
    button.SetStretch(true);
    button.SetCaption("alpha beta gamma delta");
    const int centred = inkRows(button);
    button.SetCaptionAlign(taLeft);
    const int left = inkRows(button);
    // Guards the comparison below: with no text drawn at all, twice zero would be too easy to
    // beat.
    EXPECT_GT(left, 0);
    EXPECT_GT(centred, left * 2); // several lines against one
}

} // namespace RdImageButtonTest_cpp
