#pragma once
// What the edited-project run takes from the library's online tabs, as a user takes it: a tab's
// label clicked, a tile double-clicked or dragged onto the timeline, a download box clicked; the
// play head set on the ruler and an item's end dragged; a catalogue server on 127.0.0.1 that holds
// one text style; and the colours that tell the picks apart in a frame.
#include "core/ProductInfo.h"
#include "media/NetCatalogueServer.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "media/ZipMaker.h"
#include "player/PlayerPanel.h"
#include "shell/MainFrm.h"
#include "support/ShellTestSupport.h"
#include "support/TimelineDrop.h"
#include "timeline/DropRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineView.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <functional>

namespace e2e {

// ---------------------------------------------------------------- the library's online tabs

// The index of a kind's tile by its name, or -1.
inline int netTileNamed(const TfrmMain* w, int kind, const QString& name) {
    const auto tiles = w->m_netMaterials->Tiles(kind);
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles[i].info.strName == name)
            return i;
    return -1;
}

// A click on a library tab's label; true once its panel shows tiles and its kind has loaded.
inline bool openLibraryTab(TfrmMain* w, const char* label, int kind, int timeoutMs) {
    auto* tab = w->pnMaterial_Left->findChild<QLabel*>(QString::fromLatin1(label));
    if (!tab)
        return false;
    QTest::mouseClick(tab, Qt::LeftButton);
    TNetMaterialPanel* panel = w->NetMaterialPanel(kind);
    return panel && QTest::qWaitFor(
                        [&] {
                            return panel->isVisible() && !panel->ShownTiles().isEmpty() &&
                                   !w->m_netMaterials->IsKindLoading(kind);
                        },
                        timeoutMs);
}

// The middle of a tile in its grid's viewport; a null point when the tile is out of sight.
inline QPoint tileCentre(TNetMaterialPanel* panel, int index) {
    const QRect r = panel->TileRect(index);
    return panel->Grid()->viewport()->rect().contains(r.center()) ? r.center() : QPoint();
}

// The drag of a tile onto the timeline, dropped at a point of its viewport: the events a real
// drag delivers (its blocking system loop cannot run on the offscreen platform). True when the
// timeline took the drop.
inline bool dropNetTile(TfrmMain* w, int kind, int index, QPoint at) {
    QMimeData mime;
    w->NetMaterialPanel(kind)->DragDataHandler()(&mime, kind, index);
    return mime.hasFormat(QLatin1String(tl::kMaterialMimeType)) && dropOnTimeline(w->sbOption, mime, at);
}

// ---------------------------------------------------------------- the timeline

// The play head set by a click on the ruler (the ruler strip hands its presses to the view).
inline void clickRuler(TTimelineView* view, int64_t t) {
    const QPoint at(timeInViewport(view, t, 0).x(), 5);
    view->rulerPress(at, view->mapToGlobal(at));
    view->rulerRelease(at, view->mapToGlobal(at));
    QApplication::processEvents();
}

// An item's right edge dragged to a time (the edge snaps to the clips' ends nearby); the
// timeline is first scrolled to bring the edge into sight, as the user scrolls it.
inline void dragEndTo(TTimelineView* view, const TImageVideo* item, int64_t t) {
    view->ReposeTimeLineItem();
    const QPoint canvas(item->Left() + item->Width() - 2, item->Top() + item->Height() / 2);
    QScrollBar* bar = view->horizontalScrollBar();
    const int width = view->viewport()->width();
    if (canvas.x() < bar->value() + 8 || canvas.x() > bar->value() + width - 8)
        bar->setValue(canvas.x() - width / 2);
    QApplication::processEvents();
    const QPoint from =
        canvas - QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    vetest::dragOnTimeline(view, from, timeInViewport(view, t, canvas.y()));
}

// ---------------------------------------------------------------- the catalogue server

// A catalogue on 127.0.0.1 with one text style, "Headline", in category "Titles"; its package holds
// the style file. The other kinds get 404 and keep what the cache holds (the starter materials).
// The product file names the server while it lives.
struct TextStyleCatalogue {
    mdtest::NetCatalogueServer server;
    QString savedIni;
    TextStyleCatalogue(const QString& folder, const QByteArray& style) {
        const QString base = server.baseUrl();
        server.setCategories("text", mdtest::reply({QJsonObject{{"id", 31}, {"name", "Titles"}}}));
        server.setMaterialList(
            "text", "31",
            mdtest::reply({QJsonObject{
                {"name", "Headline"}, {"id", "txt_headline"}, {"file_package", base + "/p/Headline.zip"}}}));
        server.setFile("/p/Headline.zip", "application/zip",
                       mdtest::makeZip({{"config.json", style}}).toStdString());
        savedIni = g_strProductIni;
        g_strProductIni = folder + "/Product.ini";
        writeTextFile(g_strProductIni, "[Product]\nCatalogueServer=" + base.toUtf8() + "\n");
    }
    ~TextStyleCatalogue() { g_strProductIni = savedIni; }
    TextStyleCatalogue(const TextStyleCatalogue&) = delete;
    TextStyleCatalogue& operator=(const TextStyleCatalogue&) = delete;
};

// ---------------------------------------------------------------- frames

// The player's picture at a time, drawn anew (sought from a neighbouring time first, so that a
// frame of an earlier seek is not taken for it). Null when the player never shows the time.
inline QImage playerFrameAt(TfrmMain* w, int64_t t, int timeoutMs) {
    auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
    if (!player)
        return {};
    for (int64_t at : {t + 40000, t}) {
        w->m_playerPanel->transport().SeekToTime(at, true);
        if (!QTest::qWaitFor([&] { return player->frameTime() == at; }, timeoutMs))
            return {};
    }
    return player->frame().convertToFormat(QImage::Format_ARGB32);
}

// The share of a region's pixels (fractions of the picture) that a test accepts.
inline double shareOf(const QImage& img, QRectF region, const std::function<bool(QColor)>& test) {
    const QRect r(int(region.left() * img.width()), int(region.top() * img.height()),
                  std::max(1, int(region.width() * img.width())),
                  std::max(1, int(region.height() * img.height())));
    int hits = 0, all = 0;
    for (int y = r.top(); y <= r.bottom() && y < img.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < img.width(); ++x) {
            ++all;
            hits += test(img.pixelColor(x, y)) ? 1 : 0;
        }
    return all ? double(hits) / all : 0.0;
}

// The mean colour of a region (fractions of the picture).
inline QColor meanOf(const QImage& img, QRectF region) {
    const QRect r(int(region.left() * img.width()), int(region.top() * img.height()),
                  std::max(1, int(region.width() * img.width())),
                  std::max(1, int(region.height() * img.height())));
    double s[3] = {0, 0, 0};
    int n = 0;
    for (int y = r.top(); y <= r.bottom() && y < img.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            s[0] += c.red();
            s[1] += c.green();
            s[2] += c.blue();
            ++n;
        }
    return n ? QColor(int(s[0] / n), int(s[1] / n), int(s[2] / n)) : QColor();
}

// How alike two pictures are, on a small grid of cells: the largest difference of a cell's mean
// colour (0 … 255). The player's picture and the file's frame differ in size and compression;
// a missing material changes whole cells.
// Rows of cells above firstRow are left out.
inline int cellDifference(const QImage& a, const QImage& b, int firstRow = 0, int cols = 9, int rows = 16) {
    int worst = 0;
    for (int y = firstRow; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const QRectF cell(double(x) / cols, double(y) / rows, 1.0 / cols, 1.0 / rows);
            const QColor p = meanOf(a, cell), q = meanOf(b, cell);
            worst = std::max({worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                              std::abs(p.blue() - q.blue())});
        }
    return worst;
}

} // namespace e2e
