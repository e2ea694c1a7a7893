/*
 * Turns a catalogue material's kind and local paths into what its tile shows and what the timeline
 * receives. NetMaterialFolder derives the package folder from the local file and
 * NetMaterialMainFile searches it for the kind's file; IsNetMaterialAvailable and NetTileVideoInfo
 * take that path as an argument instead of searching again. NetTileHint then words its text from
 * the resulting record. Nothing is kept between calls, and the lookups read the disk, so an answer
 * describes the moment it was given. The grid and label functions are plain arithmetic on sizes.
 */
#include "media/NetMaterialTileInfo.h"

#include "core/SizeText.h"
#include "core/TimeText.h"

#include "media/NetMaterialCache.h"
#include "media/NetMaterialProtocol.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isFile(const QString& f) {
    return !f.isEmpty() && QFileInfo(f).isFile();
}

// The first of the names in the folder, then in its subfolders (one level).
QString findShallow(const QString& folder, const QStringList& names) {
    // The folder itself is tried with every name before any subfolder, so a "config.json" here
    // wins over a .frag one level down.
    for (const QString& n : names)
        if (isFile(folder + n))
            return folder + n;
    const QStringList subs = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Names form the outer loop so that their order counts more than the folder order: with
    // a/config.json and b/x.frag, asking for x.frag first returns b/x.frag.
    for (const QString& n : names)
        for (const QString& sub : subs)
            if (isFile(folder + sub + QLatin1Char('/') + n))
                return folder + sub + QLatin1Char('/') + n;
    return {};
}

} // namespace

QString NetMaterialFolder(const TMaterialNetInfo& info) {
    if (info.strLocalFile.isEmpty())
        return {};
    // Works on the path text only, so a folder comes back even when the local file no longer
    // exists.
    return QFileInfo(info.strLocalFile).absolutePath() + QLatin1Char('/');
}

bool PackageHasOwnFolder(int kind) {
    return kind == NET_KIND_TRANSITION || kind == NET_KIND_MEDIA_ANIMATION || kind == NET_KIND_VIDEO_EFFECT;
}

QString NetMaterialMainFile(int kind, const TMaterialNetInfo& info) {
    const QString folder = NetMaterialFolder(info);
    if (folder.isEmpty())
        return {};
    auto existing = [](const QString& f) { return isFile(f) ? f : QString(); };
    switch (kind) {
    case NET_KIND_AUDIO:
        return existing(info.strLocalFile);
    case NET_KIND_FILTER:
        return existing(folder + info.strName + QStringLiteral(".frag"));
    case NET_KIND_TEXT:
        return existing(folder + QStringLiteral("config.json"));
    case NET_KIND_OVERLAY:
    case NET_KIND_STICKER:
        // This path does not pass through existing(); IsNetMaterialAvailable tests it on disk.
        return GetAspectMaterialFile(folder, 0);
    case NET_KIND_TRANSITION:
        return findShallow(folder, {info.strName + QStringLiteral(".frag"),
                                    info.strName + QStringLiteral(".jpeg"), QStringLiteral("config.json")});
    case NET_KIND_VIDEO_EFFECT:
        return findShallow(folder, {QStringLiteral("config.json")});
    case NET_KIND_MEDIA_ANIMATION:
        return info.strLocalFile.isEmpty() ? QString()
                                           : existing(folder + QStringLiteral("file/config.json"));
    case NET_KIND_BACKDROP:
    case NET_KIND_OPENING:
        return FindFileWithMaterialExt(folder, info.strName);
    default:
        return {};
    }
}

bool IsNetMaterialAvailable(int kind, const TMaterialNetInfo& info, const QString& mainFile) {
    if (kind == NET_KIND_AUDIO)
        return isFile(info.strLocalFile);
    // Without a file address there is nothing to download, so this must be answered before the
    // disk test below, which would fail for an empty main file.
    if (kind == NET_KIND_MEDIA_ANIMATION && info.strUrlFile.isEmpty())
        return true; // the "none" tile
    return isFile(mainFile);
}

TAddVideoInfo NetTileVideoInfo(int kind, const TMaterialNetInfo& info, const QString& mainFile,
                               const TProbeResult& probe) {
    // A still picture probes as one frame: it takes a picture's length, as an imported one does.
    const int64_t moving = probe.nTotalTime >= 50000 ? probe.nTotalTime : 0;
    TAddVideoInfo v;
    v.nVolume = 100;
    // Five seconds is the starting length; the cases below replace it where the kind has a length
    // of its own.
    v.nTotalTime = PICTURE_TILE_LENGTH;
    v.strPath = mainFile;
    switch (kind) {
    case NET_KIND_AUDIO:
        v.bAudio = 1;
        // The probed length is taken as it is, without the 50 ms threshold, so a very short sound
        // keeps its real length.
        v.nTotalTime = probe.nTotalTime;
        v.strPath = info.strLocalFile;
        break;
    case NET_KIND_TEXT:
    case NET_KIND_FILTER:
    case NET_KIND_VIDEO_EFFECT:
        v.bImage = 1;
        break;
    case NET_KIND_OVERLAY:
        v.bImage = 1;
        if (moving > 0)
            v.nTotalTime = moving;
        break;
    case NET_KIND_TRANSITION:
        v.bImage = 1;
        v.nTotalTime = 1000000;
        // The record of a transition carries no file, even when a main file was found.
        v.strPath.clear();
        break;
    case NET_KIND_STICKER:
        v.nTotalTime = moving > 0 ? moving : PICTURE_TILE_LENGTH;
        break;
    case NET_KIND_BACKDROP:
    case NET_KIND_OPENING:
        // The image flag is set only for a still whose main file exists; with no main file the
        // record keeps the default length and no flag.
        if (moving > 0)
            v.nTotalTime = moving;
        else if (!mainFile.isEmpty())
            v.bImage = 1;
        break;
    case NET_KIND_MEDIA_ANIMATION:
        v.bImage = 1;
        v.nTotalTime = 1000000;
        // The "none" tile points at its own cover; a real animation leaves the path empty.
        v.strPath = info.strUrlFile.isEmpty() ? info.strLocalCover : QString();
        v.strGifCover = info.strLocalGifCover;
        break;
    default:
        break;
    }
    // Has to follow the switch, since the cases change nTotalTime.
    v.nEndTime = v.nTotalTime;
    v.strCover = info.strLocalCover;
    v.nWidth = probe.nWidth;
    v.nHeight = probe.nHeight;
    v.nVideoRate = probe.nVideoRate;
    v.bHasAudioTrack = probe.bHasAudioTrack;
    // Measures the downloaded file, not the main file found in its folder.
    if (isFile(info.strLocalFile))
        v.nFileSize = QFileInfo(info.strLocalFile).size();
    return v;
}

TNetGrid NetTileGrid(int boxWidth, int tileWidth) {
    TNetGrid g;
    const int a = boxWidth - 18;
    // Box 318 and tile 50 give a = 300 and 300 / 70 = 4 columns of 75; that is below 94, so the
    // loop settles on 3 columns of 100. Both std::max calls keep the divisors at 1 or more, even
    // for a box narrower than the 18 taken off.
    g.columns = std::max(1, a / std::max(1, tileWidth + 20));
    g.columnWidth = a / g.columns;
    while (g.columnWidth < 94 && g.columns > 1) {
        --g.columns;
        g.columnWidth = a / g.columns;
    }
    // A box narrower than a tile still shows its column.
    g.columnWidth = std::max(g.columnWidth, tileWidth);
    return g;
}

QPoint NetTilePosition(int n, const TNetGrid& grid, QSize tile, int scrollY) {
    const int cols = std::max(1, grid.columns);
    // Tiles are centred in their column. With 3 columns of 100 and tiles of 80 × 60, n = 4 falls
    // in column 1, row 1, at x = 100 + 10 and y = 80 + 2, less the scroll offset.
    return QPoint((n % cols) * grid.columnWidth + (grid.columnWidth - tile.width()) / 2,
                  (n / cols) * (tile.height() + 20) + 2 - scrollY);
}

QList<QPoint> LayoutCategoryLabels(int panelWidth, const QList<QSize>& sizes, const QList<bool>& visible,
                                   int top) {
    QList<QPoint> places;
    int x = 20, row = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        // A hidden label still gets an entry, which keeps the result index for index with sizes.
        // Labels past the end of visible count as shown.
        if (i < visible.size() && !visible[i]) {
            places.append(QPoint(0, -200));
            continue;
        }
        const QSize s = sizes[i];
        // The x > 20 test lets a label wider than the panel stay at the start of its row instead
        // of leaving an empty row above it. With panel 300 and labels 80 wide, x runs 20, 130,
        // 240; the third needs 350 against 290 and wraps.
        if (panelWidth - 10 < x + s.width() + 30 && x > 20) {
            x = 20;
            ++row;
        }
        // The row offset uses this label's own height, so rows line up when all labels share one
        // height.
        places.append(QPoint(x, top + row * (s.height() + 10) + 20));
        x += s.width() + 30;
    }
    return places;
}

QString NetTileHint(int kind, const QString& caption, bool available, const QString& failure,
                    const TAddVideoInfo& info, const TNetTileHintTexts& texts) {
    const QString nl = QStringLiteral("\r\n");
    // Tested before the kind, so a failure text left from an earlier try no longer shows once the
    // material is on disk.
    if (!available) {
        QString hint = caption + nl + texts.clickToDownload;
        if (!failure.isEmpty())
            hint += nl + texts.downloadFailed + QLatin1Char(' ') + failure;
        return hint;
    }
    switch (kind) {
    case NET_KIND_AUDIO:
        return caption + nl + FormatByteSize(info.nFileSize) + nl +
               FormatTimeMsHMSCenti(info.nTotalTime / 1000);
    case NET_KIND_STICKER:
    case NET_KIND_BACKDROP:
    case NET_KIND_OPENING:
        // Whole seconds, rounded down: 1,999,999 µs reads as one second.
        return caption + nl + FormatByteSize(info.nFileSize) + nl +
               FormatTimeSecHMS(int32_t(info.nTotalTime / 1000000));
    case NET_KIND_MEDIA_ANIMATION:
        return caption + nl + texts.clickToApply;
    default:
        return caption + nl + texts.dragToTimeLine;
    }
}
