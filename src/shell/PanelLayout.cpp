/*
 * Computes the rectangles of the main window's panels, the library's tabs and the project name as
 * plain arithmetic, without touching a widget. A PanelRects comes in by value and a changed copy
 * goes out, so steps can be chained: InitialPanels makes the first one, AnchorResize spreads a
 * change of window size over it, and FormResizePanels then applies the limits. ColumnLayout is the
 * shared step that turns two chosen widths into three columns. The tab functions share one index
 * order.
 */
#include "shell/PanelLayout.h"

#include "core/DpiScale.h"

#include <algorithm>

namespace panels {

namespace {
// The upper panels end 2 px above the timeline; the player sits below its title strip.
PanelRects followMaterialHeight(PanelRects r) {
    // QRect::setTop keeps the bottom edge and so changes the height; the height has to be set
    // after it.
    r.edit.setTop(r.material.top());
    r.edit.setHeight(r.material.height());
    r.player.setHeight(r.material.height() - r.playTitleHeight);
    return r;
}
} // namespace

PanelRects InitialPanels(QSize client, int titleBarHeight, int libraryWidth, double dpi) {
    PanelRects r;
    const int top = titleBarHeight + 2;
    const frame::TimelineSplit split = frame::DisplayChangeSplit(client.height(), dpi);
    r.material = QRect(2, top, libraryWidth, split.top - 2 - top);
    r.player = QRect(0, top, 0, r.material.height());
    r.edit = QRect(0, top, ScaleSize(420, dpi), r.material.height());
    r.option = QRect(2, split.top, client.width() - 4, split.height);
    // The player gets what the other two columns leave, but at least its minimum. With scaled
    // sizes of 420 and 440, a 1600 px client and a 420 px library give 1600 - 420 - 420 - 8 = 752;
    // at 1200 px the 352 left become 440, and ColumnLayout narrows the property panel to 332.
    const int p = std::max(client.width() - libraryWidth - r.edit.width() - 8, ScaleSize(440, dpi));
    return ColumnLayout(r, libraryWidth, p, client.width(), dpi);
}

PanelRects AnchorResize(PanelRects r, QSize oldSize, QSize newSize) {
    const int dw = newSize.width() - oldSize.width();
    const int dh = newSize.height() - oldSize.height();
    r.option.translate(0, dh);
    r.option.setWidth(r.option.width() + dw);
    r.material.setHeight(r.material.height() + dh);
    // The player alone takes the change in width; the library keeps its own and the property panel
    // only moves. A player squeezed below its minimum here is what sends ResizeCaseA to case B.
    r.player.setWidth(r.player.width() + dw);
    r.player.setHeight(r.player.height() + dh);
    r.edit.translate(dw, 0);
    r.edit.setHeight(r.edit.height() + dh);
    return r;
}

PanelRects ColumnLayout(PanelRects r, int m, int p, int windowW, double dpi) {
    r.material.setWidth(m);
    r.player = QRect(r.material.left() + m + ScaleSize(2, dpi), r.player.top(), p, r.player.height());
    r.edit.moveLeft(r.player.left() + p + 2);
    // The 8 stands for the four 2 px gaps at an unscaled dpi: with W 1600, m 420 and p 752 the
    // player starts at 424 and the property panel at 1178, 420 wide, ending 2 px before the
    // window's edge. Nothing is clamped here, so callers must pass widths that leave room.
    r.edit.setWidth(windowW - m - p - 8);
    return r;
}

bool ColumnLayoutChanges(const PanelRects& r, int m, int p, int windowW, double dpi) {
    // Runs the real layout on a copy, so the two cannot drift apart. The timeline is not compared
    // because ColumnLayout leaves it alone.
    const PanelRects after = ColumnLayout(r, m, p, windowW, dpi);
    return after.material != r.material || after.player != r.player || after.edit != r.edit;
}

PanelRects ApplyTimelineSplit(PanelRects r, frame::TimelineSplit split) {
    r.option.setTop(split.top);
    r.option.setHeight(split.height);
    // With the library's top at 42 and a split at 600 the height is 556, so the last row used is
    // 597.
    r.material.setHeight(split.top - 2 - r.material.top());
    return followMaterialHeight(r);
}

bool ResizeCaseA(const PanelRects& r, const FormState& s) {
    const int minP = ScaleSize(440, s.dpi);
    return s.maxPlayer || (r.player.left() <= s.width && r.player.width() >= minP &&
                           r.player.left() + r.player.width() + 1 - r.edit.width() <= s.width);
}

PanelRects FormResizePanels(PanelRects r, const FormState& s) {
    const int minP = ScaleSize(440, s.dpi);
    const int minC = ScaleSize(420, s.dpi);
    const int s300 = ScaleSize(300, s.dpi);
    const int W = s.width;
    // Holds r by reference, so it works on the heights as they stand when it is called, after any
    // correction made above.
    auto playerUnderTitle = [&r] {
        r.player.setTop(r.material.top() + r.playTitleHeight);
        r.player.setHeight(r.material.height() - r.playTitleHeight);
    };
    if (ResizeCaseA(r, s)) {
        // Case A limits the timeline's top edge, while case B limits the library's height. With
        // the library's top at 42 and s300 at 300, A puts the timeline at 300 and leaves the
        // library 256; B gives the library 300 and puts the timeline at 344.
        if (r.option.top() < s300) {
            r.option.setTop(s300);
            r.option.setHeight(s.height - s300 - 2);
            r.material.setHeight(r.option.top() - r.material.top() - 2);
            r = followMaterialHeight(r);
        }
        if (!s.maxPlayer && s.max) {
            playerUnderTitle();
            r.material.setWidth(std::max(r.material.width(), minC));
            r.player.moveLeft(r.material.left() + r.material.width() + ScaleSize(2, s.dpi));
            r.player.setWidth(W - r.material.width() - r.edit.width() - 8);
        }
    } else {
        if (r.material.height() < s300) {
            r.material.setHeight(s300);
            r.option.setTop(r.material.top() + r.material.height() + 2);
            r.option.setHeight(s.height - r.option.top() - 2);
            r = followMaterialHeight(r);
        }
        r.material.setWidth(std::max(r.material.width(), minC));
        r.edit.setWidth(std::max(r.edit.width(), minC));
        r.player.setWidth(std::max(r.player.width(), minP));
        if (!s.maxPlayer) {
            playerUnderTitle();
            r.player.moveLeft(r.material.left() + r.material.width() + ScaleSize(2, s.dpi));
        }
        // The property panel becomes the remainder here and may fall below minC again; the block
        // below raises it, unless the full-screen player is being switched.
        r = ColumnLayout(r, r.material.width(), r.player.width(), W, s.dpi);
    }
    if (!s.switchingMaxPlayer) {
        r.player.setWidth(std::max(r.player.width(), minP));
        r.edit.setWidth(std::max(r.edit.width(), minC));
        // The library takes the slack. With W 1500, a player of 700 and a property panel of 420,
        // only 372 is left, so the library is raised to 420 and the player then drops to 652.
        r.material.setWidth(std::max(W - r.player.width() - r.edit.width() - 8, minC));
        // A library raised to its minimum takes its width from the player (down to the
        // player's minimum), not from the property panel, which would else end below its own.
        if (r.material.width() + r.player.width() + r.edit.width() + 8 > W)
            r.player.setWidth(std::max(minP, W - r.material.width() - r.edit.width() - 8));
        // A window too narrow for the three minima (small screens allow 780 px) shares
        // its width in their proportion rather than pushing the property panel off it.
        if (W < 2 * minC + minP + 8) {
            // For W 1200 and minima of 420, 440 and 420, room is 1192: the library gets 391, the
            // player 409, and ColumnLayout leaves 392 to the property panel, which absorbs the
            // rounding. Multiplying before dividing keeps the integer shares from becoming zero.
            const int room = std::max(0, W - 8);
            r.material.setWidth(room * minC / (2 * minC + minP));
            r.player.setWidth(room * minP / (2 * minC + minP));
        }
        // The widths were changed without moving any left edge, so the columns are set side by
        // side again.
        r = ColumnLayout(r, r.material.width(), r.player.width(), W, s.dpi);
    }
    return r;
}

NameSlot ProjectNameSlot(int gapLeft, int gapRight, int textWidth) {
    NameSlot n;
    // A gap from 200 to 500 leaves 280: a 400 px name is cut to 280 and starts at 210, a 100 px
    // name starts at 300. In a gap under 20 px free is negative and the width becomes 0.
    const int free = gapRight - gapLeft - 20;
    n.cut = free < textWidth;
    n.width = n.cut ? std::max(0, free) : textWidth;
    n.left = gapLeft + (gapRight - gapLeft - n.width) / 2;
    return n;
}

// The position in this list is the tab's index in the icon and shape lists and in TabColumn too,
// so a reordering must be made in all of them and in TabBadgeTabs.
const std::array<const char*, kTabCount>& TabLabelNames() {
    static const std::array<const char*, kTabCount> names = {
        "lblTabVideo",  "lblTabText",    "lblTabVideoEffect", "lblTabTrans",
        "lblTabFilter", "lblTabOverLay", "lblTabAnimation",   "lblTabMusic"};
    return names;
}

const std::array<const char*, kTabCount>& TabIconNames() {
    static const std::array<const char*, kTabCount> names = {
        "btnTabVideo",  "btnTabText",    "btnTabVideoEffect", "btnTabTrans",
        "btnTabFilter", "btnTabOverLay", "btnTabAnimation",   "btnTabMusic"};
    return names;
}

const std::array<const char*, kTabCount>& TabShapeNames() {
    static const std::array<const char*, kTabCount> names = {
        "spTabVideo",  "spTabText",    "spTabVideoEffect", "spTabTrans",
        "spTabFilter", "spTabOverLay", "spTabAnimation",   "spTabMusic"};
    return names;
}

const std::array<const char*, kBadgeCount>& TabBadgeNames() {
    static const std::array<const char*, kBadgeCount> names = {"Img_txtHot", "Img_EffectHot", "Img_TransHot"};
    return names;
}

const std::array<int, kBadgeCount>& TabBadgeTabs() {
    static const std::array<int, kBadgeCount> tabs = {1, 2, 3};
    return tabs;
}

TabColumn LayoutTabColumn(int columnWidth, int columnHeight, QSize icon, QSize badge,
                          const std::array<QSize, kTabCount>& labels, double dpi) {
    TabColumn c;
    c.compact = columnHeight < ScaleByDpi(560, dpi);
    // Integer division leaves up to 7 px unused below the last tab.
    const int h = columnHeight / kTabCount;
    for (int i = 0; i < kTabCount; ++i) {
        c.shapes[i] = QRect(0, i * h, columnWidth, h);
        const QSize l = labels[i];
        const int labelLeft = (columnWidth - l.width()) / 2;
        // In the compact form the icon and badge rectangles stay null.
        if (c.compact) {
            c.labels[i] = QRect(QPoint(labelLeft, i * h + (h - l.height()) / 2), l);
            continue;
        }
        // Icon, 10 px gap and label are centred as one block: for h 80, an icon 24 high and a
        // label 16 high, 15 px stay free above and below.
        const int iconTop = i * h + (h - icon.height() - l.height() - 10) / 2;
        c.icons[i] = QRect(QPoint((columnWidth - icon.width()) / 2, iconTop), icon);
        c.labels[i] = QRect(QPoint(labelLeft, iconTop + icon.height() + 10), l);
    }
    if (!c.compact)
        for (int b = 0; b < kBadgeCount; ++b) {
            // The badge starts a little inside the icon's right edge and rises half its height
            // above the icon. It needs the icon rectangles, hence the second loop.
            const QRect& i = c.icons[TabBadgeTabs()[b]];
            c.badges[b] =
                QRect(QPoint(i.left() + i.width() - ScaleByDpi(5, dpi), i.top() - badge.height() / 2), badge);
        }
    return c;
}

} // namespace panels
