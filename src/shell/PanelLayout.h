#pragma once
// Geometry of the main window's four large panels and of the library tab column,
// apart from the widgets: the resize rules (cases A and B), the column layout of
// the splitters, the anchors of a window resize, and the tab column with its
// compact form. All rectangles are in the window's client coordinates.
#include "shell/FrameRules.h"

#include <QRect>
#include <QSize>
#include <array>

namespace panels {

// The library (pnMaterial), the player (pnPlayCtrl, below its title strip of
// playTitleHeight), the property panel (pnEdit; the recording panel takes its place
// and size) and the timeline (pnOption).
struct PanelRects {
    QRect material;
    QRect player;
    QRect edit;
    QRect option;
    int playTitleHeight = 0;
};

struct FormState {
    int width = 0; // window (= client) width and height
    int height = 0;
    bool maxPlayer = false;          // the player fills the window
    bool max = false;                // the program's maximised state
    bool switchingMaxPlayer = false; // full-screen player being switched
    double dpi = 1.0;
};

// The starting layout for a window: library width, the property panel s(420) wide,
// the player between, the timeline split as after a display change.
PanelRects InitialPanels(QSize client, int titleBarHeight, int libraryWidth, double dpi);
// What a window resize does before the resize rules run: the timeline keeps its
// height and follows the bottom edge, the upper panels grow with the window, the
// property panel follows the right edge (the anchors of the design).
PanelRects AnchorResize(PanelRects r, QSize oldSize, QSize newSize);
// The column layout for library width m and player width p (ChangeMaterialAndPlayerSize).
PanelRects ColumnLayout(PanelRects r, int m, int p, int windowW, double dpi);
// Whether ColumnLayout would change anything: a call that changes nothing returns early.
bool ColumnLayoutChanges(const PanelRects& r, int m, int p, int windowW, double dpi);
// The timeline at top/height, the upper panels ending 2 px above it.
PanelRects ApplyTimelineSplit(PanelRects r, frame::TimelineSplit split);
// Whether the resize rules take case A (the player fits) rather than case B.
bool ResizeCaseA(const PanelRects& r, const FormState& s);
// The resize rules (FormResize) applied to the panels.
PanelRects FormResizePanels(PanelRects r, const FormState& s);

// The title bar's project name in the free strip between its neighbours (gapLeft to
// gapRight): a name wider than the strip less 20 px is cut to that width (with a trailing
// ellipsis); the name is centred in the strip either way.
struct NameSlot {
    int left = 0;
    int width = 0;
    bool cut = false;
};
NameSlot ProjectNameSlot(int gapLeft, int gapRight, int textWidth);

// Library tab column: eight tabs stacked top to bottom, each H / 8 high.
enum { kTabCount = 8, kBadgeCount = 3 };
// The tab order from the top (names of the label controls).
const std::array<const char*, kTabCount>& TabLabelNames();
const std::array<const char*, kTabCount>& TabIconNames();
const std::array<const char*, kTabCount>& TabShapeNames();
// Badge names and the tab each sits on (index into the order above).
const std::array<const char*, kBadgeCount>& TabBadgeNames();
const std::array<int, kBadgeCount>& TabBadgeTabs();

struct TabColumn {
    bool compact = false; // icons and badges hidden
    std::array<QRect, kTabCount> shapes;
    std::array<QRect, kTabCount> icons;
    std::array<QRect, kTabCount> labels;
    std::array<QRect, kBadgeCount> badges;
};
// columnWidth, columnHeight: the tab column; icon, badge: picture sizes; labels:
// each label's size. Compact below ScaleByDpi(560).
TabColumn LayoutTabColumn(int columnWidth, int columnHeight, QSize icon, QSize badge,
                          const std::array<QSize, kTabCount>& labels, double dpi);

} // namespace panels
