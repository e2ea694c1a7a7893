// Every material the editor ships (the library's filters, overlays, stickers and video effects)
// dragged from its library tab onto the timeline over a clip: the player's picture shows it, and
// the project with it exports, the file showing what the player shows.
#include "EditingWindow.h"
#include "ExportDialogDriver.h"
#include "core/OutputGlobals.h"
#include "core/ProductInfo.h"
#include "export/ConvertFrm.h"
#include "export/ExportFrm.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "media/NetMaterialProtocol.h"
#include "player/PlayerPanel.h"
#include "support/OutputProbe.h"
#include "support/PlayerFrames.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace ShippedMaterialsTest_cpp {

using namespace editing;

namespace {

struct ShippedMaterials : EditingWindow {
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    // A click on a library tab's label; true once its kind's tiles are there.
    bool openTab(const char* label, int kind) {
        auto* tab = w->pnMaterial_Left->findChild<QLabel*>(QString::fromLatin1(label));
        if (!tab)
            return false;
        QTest::mouseClick(tab, Qt::LeftButton);
        return QTest::qWaitFor(
            [&] {
                return !w->m_netMaterials->IsKindLoading(kind) && !w->m_netMaterials->Tiles(kind).isEmpty();
            },
            30000);
    }
    // The drag of a tile onto the timeline with the data its panel gives it.
    bool dropNetTile(int kind, int index, QPoint at) {
        QMimeData mime;
        w->NetMaterialPanel(kind)->DragDataHandler()(&mime, kind, index);
        return mime.hasFormat(QLatin1String(tl::kMaterialMimeType)) && vetest::dropOnTimeline(view, mime, at);
    }
    // The player's picture at a time, drawn anew (sought from a neighbouring time first).
    QImage playerAt(int64_t t) {
        for (int64_t at : {t + 40000, t}) {
            w->m_playerPanel->transport().SeekToTime(at, true);
            EXPECT_TRUE(QTest::qWaitFor([&] { return player()->frameTime() == at; }, 10000))
                << "no player frame at " << at;
        }
        return vetest::settledPlayerFrame(player());
    }
    int exportFromWindow(const QString& folder, const QString& name, QSize frame, QString* message) {
        return editing::ExportFromWindow(w, folder, name, frame, message);
    }
};

QImage fileFrameAt(const std::string& file, int64_t t) {
    int fw = 0, fh = 0;
    const std::vector<uint8_t> bgra = vetest::pictureAt(file, double(t) / S, fw, fh);
    return bgra.empty() ? QImage() : QImage(bgra.data(), fw, fh, fw * 4, QImage::Format_ARGB32).copy();
}

} // namespace

TEST_F(ShippedMaterials, EveryShippedTileIsDrawnAndExported) {
    // A picture of every hue and brightness, which each filter changes, crossed by white bands,
    // whose edges a blur sized for the player's small frame still softens.
    const QString colours = folders.path() + "/colours.png";
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y,
                                  x % 40 < 4 ? QColor(Qt::white)
                                             : QColor::fromHsv(x * 359 / picture.width(), 120 + y, 60 + y));
    ASSERT_TRUE(picture.save(colours));
    MessageBoxAnswerer messages; // an export the check refuses says so in a message box
    ASSERT_TRUE(add(fileTile(colours, 2 * S, false, true)));
    const QSize shown = vetest::settledPlayerFrame(player()).size();
    ASSERT_FALSE(shown.isEmpty());
    const QSize frame(std::max(2, shown.width() / 2 * 2), std::max(2, shown.height() / 2 * 2));
    const QString folder = folders.path() + "/Exports/";
    QDir().mkpath(folder);
    const struct {
        const char* tab;
        int kind;
        int rowType;
    } kinds[] = {{"lblTabFilter", NET_KIND_FILTER, Material_TYPE_FILTER},
                 {"lblTabOverLay", NET_KIND_OVERLAY, Material_TYPE_OVERLAY},
                 {"lblTabAnimation", NET_KIND_STICKER, Material_TYPE_ANIMATION},
                 {"lblTabVideoEffect", NET_KIND_VIDEO_EFFECT, Material_TYPE_VIDEOEFFECT}};
    const int64_t t = S; // inside the clip and every dropped tile
    const QImage plain = playerAt(t);
    ASSERT_FALSE(plain.isNull());
    int dropped = 0;
    for (const auto& k : kinds) {
        ASSERT_TRUE(openTab(k.tab, k.kind)) << k.tab;
        const auto tiles = w->m_netMaterials->Tiles(k.kind);
        for (int i = 0; i < tiles.size(); ++i) {
            const std::string name = tiles[i].info.strName.toStdString();
            SCOPED_TRACE(name);
            ASSERT_TRUE(w->m_netMaterials->IsAvailable(k.kind, i)) << "shipped, so on disk";
            // Dropped below the rows at 0.5 s: it gets a row of its own.
            const PTimeLineItem last = g_ListItem->last();
            ASSERT_TRUE(dropNetTile(k.kind, i, at(S / 2, last) + QPoint(0, last->nHeight)));
            ASSERT_EQ(itemsOf(k.rowType).size(), 1);
            const QImage withIt = playerAt(t);
            // A fine material drawn at the player's small size (film grain: the mean of the grains
            // a pixel covers) changes each pixel only slightly, but every one of them.
            EXPECT_TRUE(vetest::frameDifference(withIt, plain) > 1.0 ||
                        vetest::changedShare(withIt, plain) > 0.5)
                << "the player shows it: " << vetest::frameDifference(withIt, plain) << " on "
                << vetest::changedShare(withIt, plain) << " of the pixels";

            QString message;
            const QString fileName = QStringLiteral("tile%1").arg(++dropped);
            EXPECT_EQ(exportFromWindow(folder, fileName, frame, &message), 1)
                << message.toStdString() << messages.texts.join(" | ").toStdString();
            messages.texts.clear();
            const QImage exported = fileFrameAt((folder + fileName + ".mp4").toStdString(), t);
            ASSERT_FALSE(exported.isNull()) << "a frame of the file";
            EXPECT_LT(vetest::frameDifference(exported.scaled(withIt.size()), withIt), 12.0)
                << "the file shows what the player shows";
            ASSERT_TRUE(editor().btnRebackClick());
            ASSERT_TRUE(itemsOf(k.rowType).isEmpty());
        }
    }
    EXPECT_GE(dropped, 10);
}

} // namespace ShippedMaterialsTest_cpp
