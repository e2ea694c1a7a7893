/*
 * Works out window minimums and the library and player columns from the work area and DPI, keeping
 * no state between calls. Size limits are raised to their floors first; WindowMinimum then caps
 * them, so the work area wins.
 */
#include "shell/MainLayoutRules.h"

#include "core/DpiScale.h"

#include <algorithm>

TMinFormSize MinFormSizeFor(QSize workArea, QSize formSize, double dpi) {
    TMinFormSize r;
    r.nMinWidth = ScaleByDpi(1200, dpi);
    r.nMinHeight = ScaleByDpi(680, dpi);
    r.nFormWidth = formSize.width();
    r.nFormHeight = formSize.height();
    if (workArea.width() < r.nMinWidth) {
        r.nMinWidth = workArea.width() * 7 / 8;
        r.nFormWidth = workArea.width();
    }
    // The floor comes after the shrink: at dpi 1 a 1024x600 area gives widths 896 and 1024, while
    // the minimum height 300 is raised to 460.
    r.nMinWidth = std::max(r.nMinWidth, ScaleByDpi(780, dpi));
    if (workArea.height() < r.nMinHeight) {
        r.nMinHeight = workArea.height() / 2;
        r.nFormHeight = workArea.height();
    }
    r.nMinHeight = std::max(r.nMinHeight, ScaleByDpi(460, dpi));
    return r;
}

QSize EdgeResizeMinimum(QSize workArea, QSize formMinimum) {
    return WindowMinimum(workArea, formMinimum.expandedTo(QSize(kEdgeResizeMinWidth, kEdgeResizeMinHeight)));
}

QSize WindowMinimum(QSize workArea, QSize formMinimum) {
    return formMinimum.boundedTo(workArea);
}

TLibraryColumn LibraryColumnFor(int workAreaWidth, double dpi, int tabStripWidth, int currentWidth,
                                int libraryLeft, int formWidth) {
    const int c = ScaleByDpi(124, dpi);
    const int p = static_cast<int>(RoundHalfToEven(10 * dpi));
    const int three = 3 * c + tabStripWidth + 18 + p;
    TLibraryColumn r;
    r.nLibraryWidth = currentWidth;
    if (workAreaWidth > ScaleByDpi(1900, dpi))
        r.nLibraryWidth = 4 * c + tabStripWidth + 18 + p;
    else if (workAreaWidth > ScaleByDpi(1200, dpi))
        r.nLibraryWidth = three;
    // Matters for narrow scaled screens: at dpi 1.25 a 1400-wide area misses the 1500 threshold,
    // yet still gets three tiles instead of keeping currentWidth.
    if (workAreaWidth < 2000 && dpi > 1.2)
        r.nLibraryWidth = three;
    r.nPlayerLeft = libraryLeft + r.nLibraryWidth + 2;
    const int minPlayer = static_cast<int>(RoundHalfToEven(440 * dpi));
    // Here the columns are placed from the form's right edge, and the library takes what remains.
    if (r.nPlayerLeft < minPlayer) {
        r.nPlayerWidth = minPlayer;
        r.nPlayerLeft = formWidth - minPlayer - 1;
        r.nLibraryWidth = r.nPlayerLeft - 2 - libraryLeft;
    }
    return r;
}
