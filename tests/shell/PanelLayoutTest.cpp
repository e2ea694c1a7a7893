// Panel layout rules: the starting layout, the resize rules through a series of window
// sizes, the column layout, and the library tab column with its compact form.
#include "shell/PanelLayout.h"
#include "core/DpiScale.h"

#include <gtest/gtest.h>

namespace PanelLayoutTest_cpp {

using namespace panels;

namespace {
int s(int n, double dpi) {
    return ScaleSize(n, dpi);
}

// What every layout keeps: the columns side by side with 2 px gaps, inside the window,
// the timeline below them across the width, nothing overlapping.
void expectInvariants(const PanelRects& r, QSize client, double dpi, const char* where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(r.player.left(), r.material.left() + r.material.width() + s(2, dpi));
    EXPECT_EQ(r.edit.left(), r.player.left() + r.player.width() + 2);
    EXPECT_EQ(r.edit.width(), client.width() - r.material.width() - r.player.width() - 8);
    EXPECT_EQ(r.material.height(), r.option.top() - 2 - r.material.top());
    EXPECT_EQ(r.edit.height(), r.material.height());
    EXPECT_EQ(r.player.height(), r.material.height() - r.playTitleHeight);
    EXPECT_LE(r.edit.left() + r.edit.width(), client.width());
    EXPECT_LE(r.option.top() + r.option.height(), client.height());
    EXPECT_FALSE(r.material.intersects(r.player));
    EXPECT_FALSE(r.player.intersects(r.edit));
    EXPECT_FALSE(r.material.intersects(r.option));
    EXPECT_FALSE(r.edit.intersects(r.option));
    EXPECT_GE(r.option.top(), s(300, dpi));
    // The minima hold wherever the window is wide enough for all three.
    if (client.width() >= s(420, dpi) * 2 + s(440, dpi) + 8) {
        EXPECT_GE(r.material.width(), s(420, dpi));
        EXPECT_GE(r.player.width(), s(440, dpi));
        EXPECT_GE(r.edit.width(), s(420, dpi));
    }
}

PanelRects resizeTo(PanelRects r, QSize& current, QSize next, double dpi, bool max = false) {
    r = AnchorResize(r, current, next);
    current = next;
    FormState st;
    st.width = next.width();
    st.height = next.height();
    st.max = max;
    st.dpi = dpi;
    return FormResizePanels(r, st);
}
} // namespace

TEST(PanelLayout, InvariantsThroughWindowSizes) {
    for (double dpi : {1.0, 1.5}) {
        QSize size(int(1280 * dpi), int(720 * dpi));
        PanelRects r = InitialPanels(size, s(36, dpi), s(3 * 124 + 92, dpi), dpi);
        r = resizeTo(r, size, size, dpi);
        expectInvariants(r, size, dpi, "start");
        const QSize sizes[] = {{1920, 1080}, {1366, 768},  {1600, 1000},
                               {1200, 680},  {2560, 1440}, {1288, 700}};
        for (QSize next : sizes) {
            next *= dpi;
            r = resizeTo(r, size, next, dpi, next.width() == int(1920 * dpi));
            expectInvariants(
                r, size, dpi,
                qPrintable(QStringLiteral("%1x%2 at %3").arg(next.width()).arg(next.height()).arg(dpi)));
        }
    }
}

TEST(PanelLayout, TimelineKeepsItsHeightAndUpperPanelsGrow) {
    QSize size(1280, 720);
    PanelRects r = InitialPanels(size, 36, 464, 1.0);
    const int timelineH = r.option.height();
    const int materialH = r.material.height();
    r = resizeTo(r, size, QSize(1600, 1000), 1.0);
    EXPECT_EQ(r.option.height(), timelineH);
    EXPECT_EQ(r.option.top() + r.option.height(), 1000 - 2);
    EXPECT_EQ(r.material.height(), materialH + 280);
    // The property panel keeps its width; the library and the player share the rest.
    EXPECT_EQ(r.edit.width(), 420);
}

TEST(PanelLayout, LowWindowKeepsTheTimelineBelowThreeHundred) {
    // A timeline whose top came above s(300) is put back there (case A).
    QSize size(1920, 1040);
    PanelRects r = InitialPanels(size, 36, 600, 1.0);
    r = ApplyTimelineSplit(r, {250, 1040 - 250 - 2});
    FormState st{1920, 1040, false, false, false, 1.0};
    ASSERT_TRUE(ResizeCaseA(r, st));
    r = FormResizePanels(r, st);
    EXPECT_EQ(r.option.top(), 300);
    EXPECT_EQ(r.option.height(), 1040 - 300 - 2);
    expectInvariants(r, size, 1.0, "after");
}

TEST(PanelLayout, NarrowPlayerTakesCaseBAndIsWidened) {
    QSize size(1920, 1040);
    PanelRects r = InitialPanels(size, 36, 600, 1.0);
    r = ColumnLayout(r, 1300, 150, 1920, 1.0);
    FormState st{1920, 1040, false, false, false, 1.0};
    EXPECT_FALSE(ResizeCaseA(r, st));
    r = FormResizePanels(r, st);
    EXPECT_GE(r.player.width(), 440);
    expectInvariants(r, size, 1.0, "case B");
    // The full-screen player always takes case A.
    st.maxPlayer = true;
    EXPECT_TRUE(ResizeCaseA(ColumnLayout(r, 1300, 150, 1920, 1.0), st));
}

TEST(PanelLayout, ColumnLayoutReturnsEarlyOnlyWhenNothingChanges) {
    QSize size(1920, 1040);
    const PanelRects r = InitialPanels(size, 36, 600, 1.0);
    EXPECT_FALSE(ColumnLayoutChanges(r, r.material.width(), r.player.width(), 1920, 1.0));
    // The same library width with another player width still lays the columns out.
    EXPECT_TRUE(ColumnLayoutChanges(r, r.material.width(), r.player.width() - 50, 1920, 1.0));
    // A player width equal to the library width is no reason to return.
    EXPECT_TRUE(ColumnLayoutChanges(r, 700, r.material.width(), 1920, 1.0));
    // The same widths in a wider window move the property panel's edge.
    EXPECT_TRUE(ColumnLayoutChanges(r, r.material.width(), r.player.width(), 2000, 1.0));
    const PanelRects after = ColumnLayout(r, 700, 600, 1920, 1.0);
    EXPECT_EQ(after.material.width(), 700);
    EXPECT_EQ(after.player.left(), 2 + 700 + 2);
    EXPECT_EQ(after.edit.left(), 704 + 600 + 2);
    EXPECT_EQ(after.edit.width(), 1920 - 700 - 600 - 8);
}

TEST(PanelLayout, TabColumnNormalAndCompact) {
    std::array<QSize, kTabCount> labels;
    labels.fill(QSize(30, 17));
    const QSize icon(24, 24), badge(20, 10);
    TabColumn c = LayoutTabColumn(64, 640, icon, badge, labels, 1.0);
    EXPECT_FALSE(c.compact);
    for (int i = 0; i < kTabCount; ++i) {
        EXPECT_EQ(c.shapes[i], QRect(0, i * 80, 64, 80));
        EXPECT_EQ(c.icons[i].left(), (64 - 24) / 2);
        EXPECT_EQ(c.icons[i].top(), i * 80 + (80 - 24 - 17 - 10) / 2);
        EXPECT_EQ(c.labels[i].top(), c.icons[i].bottom() + 1 + 10);
        EXPECT_EQ(c.labels[i].left(), (64 - 30) / 2);
    }
    // Badges on the text, effect and transition tabs (second to fourth from the top).
    EXPECT_EQ(c.badges[0].left(), c.icons[1].left() + 24 - 5);
    EXPECT_EQ(c.badges[0].top(), c.icons[1].top() - 5);
    EXPECT_EQ(c.badges[2].top(), c.icons[3].top() - 5);
    // Below ScaleByDpi(560): labels only, centred in their shapes.
    c = LayoutTabColumn(64, 559, icon, badge, labels, 1.0);
    EXPECT_TRUE(c.compact);
    EXPECT_EQ(c.labels[0].top(), (69 - 17) / 2);
    EXPECT_EQ(c.labels[7].top(), 7 * 69 + (69 - 17) / 2);
    EXPECT_TRUE(c.icons[0].isNull());
    EXPECT_EQ(LayoutTabColumn(64, 560, icon, badge, labels, 1.0).compact, false);
    EXPECT_EQ(LayoutTabColumn(96, 839, icon, badge, labels, 1.5).compact, true);
    EXPECT_EQ(LayoutTabColumn(96, 840, icon, badge, labels, 1.5).compact, false);
}

// The title bar's project name: whole and centred when it fits the strip less 20 px,
// else cut to exactly that width and still centred.
TEST(PanelLayout, ProjectNameCentredInTheFreeStripAndCutWhenTooWide) {
    struct Case {
        int gapLeft, gapRight, text;
        int left, width;
        bool cut;
    };
    const Case cases[] = {
        {300, 900, 100, 550, 100, false}, // short: whole, centred
        {300, 900, 580, 310, 580, false}, // exactly the strip less 20
        {300, 900, 581, 310, 580, true},  // one pixel more: cut
        {300, 900, 2000, 310, 580, true}, // far too wide
        {300, 310, 50, 305, 0, true},     // no room at all
    };
    for (const Case& c : cases) {
        const NameSlot n = ProjectNameSlot(c.gapLeft, c.gapRight, c.text);
        EXPECT_EQ(n.left, c.left) << c.text;
        EXPECT_EQ(n.width, c.width) << c.text;
        EXPECT_EQ(n.cut, c.cut) << c.text;
    }
}

} // namespace PanelLayoutTest_cpp
