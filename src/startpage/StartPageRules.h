#pragma once
// Plain rules of the start pages: which page shows, the tool tiles and their grid, the
// frames of the animated tile, the aspect choices, and where list rows and tiles go.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace sp {

// The language file's [frmStartGuide] "StartGuideType": exactly "1" picks the classic page;
// anything else (missing, empty, "0", "2") the tabbed page.
bool UseClassicStartPage(const QString& startGuideType);

// The tool codes of the family's tool programs (the launcher's table, ToolCommands.h).
enum TToolCode : int {
    kToolSplit = 0,
    kToolJoin = 1,
    kToolScreenRecord = 2,
    kToolAETemplate = 3,
    kToolCutout = 4,
    kToolConvert = 5,
    kToolText2Voice = 6,
    kToolWatermarkRemove = 7,
    kToolText2Video = 8,
    kToolCompress = 9,
    kToolAudioExtract = 10,
    kToolAddWatermark = 11,
    kToolVideoToGif = 12,
    kToolVideoCutting = 13,
};

struct TToolTile {
    const char* name;       // the tile's object name ("btnFunction…")
    const char* captionKey; // [frmStartGuide] key, read as written (three end in a blank)
    const char* picture;    // skin picture; empty for the animated tile
    int code;
};
// The classic page's fourteen tiles in the order the grid places them.
const QList<TToolTile>& ClassicToolTiles();
// The tabbed page's five tiles, left to right.
const QList<TToolTile>& TabbedToolTiles();

// The top-left corner of the n-th tile (from 0) of the classic grid: five columns of
// pageWidth / 5, rows rowHeight apart, the picture and its label centred in the column.
QPoint ToolTilePos(int n, int pageWidth, int rowHeight, int pictureWidth, int labelWidth);

// The frames of the animated tile: the ".png" files of folder, sorted by name (numbers in
// names in numeric order), so the animation never depends on the file system's order.
QStringList ListFrameFiles(const QString& folder);

// The new-project choices of the tabbed page: aspect code and caption.
struct TAspectChoice {
    int aspect;
    const char* captionKey;
    const char* design; // the caption without a language file
};
const QList<TAspectChoice>& AspectChoices(); // 16:9, 9:16, 4:3, then the menu's 1:1, 3:4, 6:7

// Vertical place of item index in a list of items itemHeight high, gap apart, scrolled by
// scroll pixels.
int ListItemTop(int index, int itemHeight, int gap, int scroll);

// The tabbed page's cross-fade between its two panels: 10 frames, then the switch ends.
// Frame a (1..10) towards the tools panel (toTools) shows the edit panel for a <= 5 and the
// tools panel afterwards (the other way round towards the edit panel), at transparency
// percent: 20, 40, .. 100 while the old panel fades out, then 80, 60, .. 0.
struct TFadeFrame {
    bool showsOldPanel = true;
    int transparency = 0;
};
inline constexpr int kFadeTicks = 11; // the 11th tick ends the switch
TFadeFrame CrossFadeFrame(int a);

// Where a start page goes after a display change: 850 × 526 at the display factor, a side that
// does not fit the work area becoming the work area's less 20 pixels, centred in the work area
// (integer halves). The present geometry when the size stays the same (the page is not moved).
QRect DisplayChangeGeometry(const QRect& workArea, double dpi, const QRect& current);

} // namespace sp
