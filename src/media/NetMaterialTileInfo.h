#pragma once
// What an online material tile is, by kind, without widgets: its material folder, its main file
// (the file the timeline and the engine use), the media record it hands to the timeline, whether
// it is available on disk, and the grid and label-row arithmetic of the library panels.
//
// Main files, by kind, inside the material folder (the folder of the downloaded package):
//   text templates "config.json"; filters <name>.frag; overlays and stickers the aspect file
//   (GetAspectMaterialFile); transitions <name>.frag, <name>.jpeg, then "config.json";
//   video effects "config.json"; backdrops and openings <name> + a media extension. Transitions
//   and effects are looked up in the folder itself, then one folder down (a package with a top
//   folder of its own), never deeper.
#include "core/UIStructAndFunction.h"
#include "media/ProbeMediaInfo.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

// The folder of the material's package, with a trailing '/'; empty without a local file.
QString NetMaterialFolder(const TMaterialNetInfo& info);
// The main file of a material by kind; empty when the folder holds none.
QString NetMaterialMainFile(int kind, const TMaterialNetInfo& info);
// Available: music and sound effects when their file is on disk, the others when their main
// file is (the "none" media animation always).
bool IsNetMaterialAvailable(int kind, const TMaterialNetInfo& info, const QString& mainFile);
// The media record of a tile (durations in µs): pictures, audio flag, duration, path, cover and
// size as the timeline takes the kind's materials.
TAddVideoInfo NetTileVideoInfo(int kind, const TMaterialNetInfo& info, const QString& mainFile,
                               const TProbeResult& probe);
// The language texts of an online tile's hint.
struct TNetTileHintTexts {
    QString clickToDownload; // [frmMain] strClickToDownload
    QString clickToApply;    // [frmMain] strClickToApply
    QString dragToTimeLine;  // [frmMain] strDragToTimeLine
    QString downloadFailed;  // [frmMain] strDownloadFailed
};
// The hint of an online tile, lines joined by "\r\n". Not on disk: the name, then that a click
// downloads it, and after a failed download the failure with its reason. On disk: music and
// sound effects the name, size and length (HH:MM:SS.cc); stickers, openings and backgrounds the
// name, size and length (HH:MM:SS); media animations the name and "click to apply"; the others
// the name and "drag to the timeline".
QString NetTileHint(int kind, const QString& caption, bool available, const QString& failure,
                    const TAddVideoInfo& info, const TNetTileHintTexts& texts);

// Whether a package of the kind unpacks into the material folder without its own top folder
// (transitions, media animations, video effects); the others hold a top folder named like the
// material folder, which is dropped when unpacking.
bool PackageHasOwnFolder(int kind);

// The grid of a panel: columns = (width − 18) ÷ (tile width + 20), at least one; the column
// width, one column fewer while it is below 94.
struct TNetGrid {
    int columns = 1;
    int columnWidth = 0;
};
TNetGrid NetTileGrid(int boxWidth, int tileWidth);
QPoint NetTilePosition(int n, const TNetGrid& grid, QSize tile, int scrollY);

// The label row: labels left to right from x 20, 30 apart, a new row (10 below) when a label
// would come closer than 40 to the panel's right edge. Hidden labels take no place. Returns the
// top-left of each label (hidden ones at (0, -200)).
QList<QPoint> LayoutCategoryLabels(int panelWidth, const QList<QSize>& sizes, const QList<bool>& visible,
                                   int top = 0);
