/*
 * Answers the start pages' choice and layout questions with free functions that need no order of
 * calls. Results follow from the arguments alone, except that ListFrameFiles also reads a folder.
 * The tables of tiles and aspects are built on first use and handed out by const reference, so a
 * caller may keep the reference for the life of the program. Positions are whole pixels, and
 * divisions drop the remainder.
 */
#include "startpage/StartPageRules.h"

#include "core/DpiScale.h"

#include <QDir>

namespace sp {

namespace {
// Runs of digits compare by their value, everything else character by character: "2" < "10".
bool naturalLess(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Both runs are compared as whole numbers: for "f2" and "f10" the letters match, then
            // 2 < 10 puts "f2" first, where comparing characters would put "f10" first.
            const qulonglong x = a.mid(i, ei - i).toULongLong(), y = b.mid(j, ej - j).toULongLong();
            if (x != y)
                return x < y;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j])
                return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // At least one name is used up here, so the one with nothing left sorts first: "f" before
    // "f1". Equal names give 0 < 0, false both ways, as std::sort requires of its comparison.
    return a.size() - i < b.size() - j;
}
} // namespace

bool UseClassicStartPage(const QString& startGuideType) {
    return startGuideType == QLatin1String("1");
}

const QList<TToolTile>& ClassicToolTiles() {
    static const QList<TToolTile> tiles = {
        {"btnFunctionText2Video", "lblFunctionText2Video", "", kToolText2Video},
        {"btnFunctionScreenRecord", "lblFunction_ScreenRecord ", "StartGuide/2.9.0.0/ico_lx.png",
         kToolScreenRecord},
        {"btnFunctionSplit", "lblFunction_VideoSplit", "StartGuide/2.9.0.0/ico_fg.png", kToolSplit},
        {"btnFunctionCutout", "lblFunction_Cutout ", "StartGuide/2.9.0.0/ico_kt.png", kToolCutout},
        {"btnFunctionJoin", "lblFunction_VideoJoin", "StartGuide/2.9.0.0/ico_hb.png", kToolJoin},
        {"btnFunctionConvert", "lblFunctionConvert", "StartGuide/2.9.0.0/ico_zh.png", kToolConvert},
        {"btnFunctionText2Voice", "lblFunctionText2Voice", "StartGuide/2.9.0.0/ico_text2voice_normal.png",
         kToolText2Voice},
        {"btnFunctionWatermarkRemove", "lblFunctionWatermarkRemove",
         "StartGuide/2.9.0.0/btnFunctionWatermark_Normal.png", kToolWatermarkRemove},
        {"btnFunctionCompress", "lblFunctionCompress", "StartGuide/2.9.0.0/ico_CompressVideo_normal.png",
         kToolCompress},
        {"btnFunctionAudioExtract", "lblFunctionAudioExtract",
         "StartGuide/2.9.0.0/ico_AudioExtract_Normal.png", kToolAudioExtract},
        {"btnFunctionAddWatermark", "lblFunctionAddWatermark",
         "StartGuide/2.9.0.0/ico_AddWatermark_Normal.png", kToolAddWatermark},
        {"btnFunctionVideoToGif", "lblFunctionVideoToGIF",
         "StartGuide/2.9.0.0/btnFunctionVideoToGif_Normal.png", kToolVideoToGif},
        {"btnFunctionVideoCutting", "lblFunctionVideoCutting",
         "StartGuide/2.9.0.0/btnFunctionVideoCutting_Normal.png", kToolVideoCutting},
        {"btnFunctionAETemplate", "lblFunctionAETemplate ", "StartGuide/2.9.0.0/ico_mb.png", kToolAETemplate},
    };
    return tiles;
}

// The picture entries here have no file extension, while the classic table's non-empty ones are
// complete ".png" names, so the two kinds cannot be loaded the same way.
const QList<TToolTile>& TabbedToolTiles() {
    static const QList<TToolTile> tiles = {
        {"btnFunctionScreenRecord", "lblFunction_ScreenRecord ", "StartGuide/Tools/btnFunctionScreenRecord",
         kToolScreenRecord},
        {"btnFunctionSplit", "lblFunction_VideoSplit", "StartGuide/Tools/btnFunctionSplit", kToolSplit},
        {"btnFunctionJoin", "lblFunction_VideoJoin", "StartGuide/Tools/btnFunctionJoin", kToolJoin},
        {"btnFunctionCutout", "lblFunction_Cutout ", "StartGuide/Tools/btnFunctionCutout", kToolCutout},
        {"btnFunctionAETemplate", "lblFunctionAETemplate ", "StartGuide/Tools/btnFunctionAETemplate",
         kToolAETemplate},
    };
    return tiles;
}

QPoint ToolTilePos(int n, int pageWidth, int rowHeight, int pictureWidth, int labelWidth) {
    constexpr int kColumns = 5;
    const int column = pageWidth / kColumns;
    // With pageWidth 850, rowHeight 80, a picture of 50 and a label of 60, tile 7 falls in column
    // 2 of row 1: x = 2 * 170 + (170 - 110) / 2 = 370, y = 80. Contents wider than the column make
    // the offset negative and reach into the column to the left.
    return {(n % kColumns) * column + (column - pictureWidth - labelWidth) / 2, rowHeight * (n / kColumns)};
}

QStringList ListFrameFiles(const QString& folder) {
    QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    // The directory's own name order would put "10.png" before "2.png". Bare names are sorted
    // before the folder is joined on; a folder that does not exist simply yields an empty list.
    std::sort(names.begin(), names.end(), naturalLess);
    QStringList paths;
    for (const QString& n : names)
        paths << QDir(folder).filePath(n);
    return paths;
}

const QList<TAspectChoice>& AspectChoices() {
    static const QList<TAspectChoice> choices = {
        {0, "lblAspect16_9", "16:9"}, {1, "lblAspect9_16", "9:16"}, {2, "lblAspect4_3", "4:3"},
        {3, "popAspect1_1", "1:1"},   {4, "popAspect3_4", "3:4"},   {5, "popAspect6_7", "6:7"},
    };
    return choices;
}

TFadeFrame CrossFadeFrame(int a) {
    if (a <= 5)
        return {true, a * 20};
    // Frame 6 gives 100 - 100 / 5 = 80 and frame 10 gives 100 - 500 / 5 = 0. Frame 11 would give
    // -20, so the caller has to end the switch on that tick instead of drawing it.
    return {false, 100 - (a * 100 - 500) / 5};
}

int ListItemTop(int index, int itemHeight, int gap, int scroll) {
    // Item 3 of height 60 with gap 10, scrolled by 100, sits at 3 * 70 - 100 = 110; a negative
    // result lies above the top of the view.
    return index * (itemHeight + gap) - scroll;
}

QRect DisplayChangeGeometry(const QRect& workArea, double dpi, const QRect& current) {
    int w = ScaleByDpi(850, dpi), h = ScaleByDpi(526, dpi);
    // Each side is limited on its own: a work area 800 wide and 900 high at factor 1 gives 780 ×
    // 526, leaving 10 pixels free left and right.
    if (workArea.width() < w)
        w = workArea.width() - 20;
    if (workArea.height() < h)
        h = workArea.height() - 20;
    if (QSize(w, h) == current.size())
        return current;
    // The work area's own left and top are added because a second screen or a docked panel can
    // move its origin away from 0, 0.
    return QRect(workArea.left() + (workArea.width() - w) / 2, workArea.top() + (workArea.height() - h) / 2,
                 w, h);
}

} // namespace sp
