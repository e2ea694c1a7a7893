#include "core/SlideRectOps.h"
#include "support/QtTestApp.h"
#include "widgets/MySpinEdit.h"
#include "widgets/PropertySlider.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace SpinSliderWidgetTest_cpp {

TEST(MySpinEdit, ValueIsClampedAndSteppingStopsAtTheLimit) {
    EnsureTestApp();
    TMySpinEdit e;
    e.SetMinValue(1);
    e.SetMaxValue(150);
    e.SetValue(200);
    EXPECT_EQ(e.text(), "150");
    SpinEditStep(&e, 1);
    EXPECT_EQ(e.text(), "150");
    SpinEditStep(&e, 2);
    EXPECT_EQ(e.Value(), 149);
    e.SetValue(-4);
    EXPECT_EQ(e.Value(), 1);
}

TEST(MySpinEdit, TypedNonNumbersAreRefused) {
    EnsureTestApp();
    QWidget w;
    auto* e = new TMySpinEdit(&w);
    e->SetMinValue(1);
    e->SetMaxValue(150);
    e->SetValue(12);
    auto* other = new QLineEdit(&w);
    other->move(0, 40);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    e->setFocus();
    QTest::keyClicks(e, ".5x");
    EXPECT_EQ(e->text(), "125");
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), "");
    // An empty text reads as the minimum; stepping needs a number to start from.
    EXPECT_EQ(e->Value(), 1);
    SpinEditStep(e, 1);
    EXPECT_EQ(e->text(), "");
    QTest::keyClicks(e, "-");
    EXPECT_EQ(e->text(), "-");
    EXPECT_EQ(e->Value(), 1);
    QTest::keyClicks(e, "a");
    EXPECT_EQ(e->text(), "-");
    // Leaving an unfinished text shows the number the owner read from it.
    other->setFocus();
    EXPECT_EQ(e->text(), "1");
    EXPECT_EQ(e->Value(), 1);
}

TEST(MySpinEdit, EmptyTextReadsAsTheMinimumAndTheOwnerSeesIt) {
    EnsureTestApp();
    struct Case {
        int min, max, start;
    };
    for (const Case c : {Case{1, 150, 8}, Case{0, 20, 5}, Case{-10, 10, 3}}) {
        TMySpinEdit e;
        e.SetMinValue(c.min);
        e.SetMaxValue(c.max);
        e.SetValue(c.start);
        QList<int> applied; // what a change handler reading Value would apply
        QObject::connect(&e, &QLineEdit::textChanged, [&] { applied.append(e.Value()); });
        e.clear();
        EXPECT_EQ(e.Value(), c.min) << c.min << ".." << c.max;
        ASSERT_EQ(applied.size(), 1);
        EXPECT_EQ(applied.front(), c.min);
    }
}

TEST(PropertySlider, ThumbFollowsTheTrackBarAndBack) {
    EnsureTestApp();
    QWidget panel;
    auto* track = new QWidget(&panel);
    track->setGeometry(50, 20, 200, 4);
    auto* fill = new QWidget(&panel);
    fill->setGeometry(50, 20, 0, 4);
    auto* thumb = new QWidget(&panel);
    thumb->setGeometry(0, 14, 14, 14);
    QSlider bar;
    bar.setRange(-100, 100);
    bar.setValue(0);
    SliderSyncFromTrackBar(track, fill, thumb, &bar);
    EXPECT_EQ(thumb->x(), 50 + 100 - 7);
    EXPECT_EQ(fill->width(), 100);
    SliderMoveThumbBy(track, fill, thumb, 50);
    SliderThumbToTrackBar(track, thumb, &bar);
    EXPECT_EQ(bar.value(), 50);
    SliderMoveThumbBy(track, fill, thumb, 1000);
    EXPECT_EQ(thumb->x(), 50 + 200 - 7);
    EXPECT_EQ(fill->width(), 200);
    SliderThumbToTrackBar(track, thumb, &bar);
    EXPECT_EQ(bar.value(), 100);
}

TEST(SlideRectOps, ScaleAboutTheCentreAndOffset) {
    SLIDE_RECT r{0.2f, 0.2f, 0.6f, 0.4f};
    ScaleSlideRect(r, r, 0.5);
    EXPECT_NEAR(r.Left, 0.3, 1e-6);
    EXPECT_NEAR(r.Top, 0.25, 1e-6);
    EXPECT_NEAR(r.Right, 0.5, 1e-6);
    EXPECT_NEAR(r.Bottom, 0.35, 1e-6);
    SLIDE_RECT moved{};
    OffsetSlideRect(r, moved, 0.1, -0.05);
    EXPECT_NEAR(moved.Left, 0.4, 1e-6);
    EXPECT_NEAR(moved.Top, 0.2, 1e-6);
    EXPECT_NEAR(moved.Right, 0.6, 1e-6);
    EXPECT_NEAR(moved.Bottom, 0.3, 1e-6);
}

} // namespace SpinSliderWidgetTest_cpp
