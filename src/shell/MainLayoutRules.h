#pragma once
// Window-size rules of the main window at creation, apart from the widgets.
#include <QSize>

struct TMinFormSize {
    int nMinWidth = 0;
    int nMinHeight = 0;
    int nFormWidth = 0; // the form's size, shrunk to the work area where it does not fit
    int nFormHeight = 0;
};

// The minimum window size for a work area, and the form size clamped to it.
TMinFormSize MinFormSizeFor(QSize workArea, QSize formSize, double dpi);

// The smallest rectangle an edge drag gives, in pixels, not scaled.
inline constexpr int kEdgeResizeMinWidth = 1280;
inline constexpr int kEdgeResizeMinHeight = 720;

// The window's minimum while its edges are dragged: never below 1280 x 720 unscaled (nor below the
// window's own minimum), and never beyond the work area, where the window system could not honour it.
QSize EdgeResizeMinimum(QSize workArea, QSize formMinimum);

// The window's own minimum (formMinimum), limited to the work area.
QSize WindowMinimum(QSize workArea, QSize formMinimum);

struct TLibraryColumn {
    int nLibraryWidth = 0;
    int nPlayerLeft = 0;
    int nPlayerWidth = -1; // -1: the player column keeps its width
};

// The library column's width by screen width: four tile columns on very wide work
// areas, three on wide ones (and always three on high-density screens below 2000 px);
// the player column right of it is kept at least 440 design pixels wide.
// currentWidth is the library width before the rule (narrow screens set it first).
TLibraryColumn LibraryColumnFor(int workAreaWidth, double dpi, int tabStripWidth, int currentWidth,
                                int libraryLeft, int formWidth);
