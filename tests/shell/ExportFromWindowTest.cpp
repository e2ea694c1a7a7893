// The main window's Export command writes what its player shows: an edited project (a clip
// cropped, brightened and turned, a second clip, a picture-in-video clip over it) is exported to
// MP4 through the window's export dialog and progress window, and frames of the file match the
// player's frames of the same times.
#include "EditingWindow.h"
#include "core/OutputGlobals.h"
#include "export/ConvertFrm.h"
#include "export/ExportFrm.h"
#include "player/PlayerPanel.h"
#include "support/OutputProbe.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QPushButton>
#include <QTimer>
#include <cmath>

using namespace editing;

namespace {

// Both pictures are brought to this size before they are compared.
constexpr int kCmpW = 160, kCmpH = 90;
// Player and file frames, scaled to kCmpW × kCmpH, stay well above this; a lost edit (no turn,
// no crop, no brightness, no picture-in-video) falls far below it.
constexpr double kMinPsnr = 24.0;

double psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32)
                         .scaled(kCmpW, kCmpH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.convertToFormat(QImage::Format_RGB32)
                         .scaled(kCmpW, kCmpH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int j = 0; j < kCmpH; ++j)
        for (int i = 0; i < kCmpW; ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    const double mse = sum / (kCmpW * kCmpH * 3);
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct ExportFromWindow : EditingWindow {
    // The export dialog is set up and its export button clicked; the progress window is closed
    // once it has finished, then the dialog. Runs until the dialog is gone.
    int exportFromWindow(const QString& folder, const QString& name, QSize frame) {
        int result = -99;
        bool clicked = false, closed = false;
        QTimer poll;
        poll.setInterval(25);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* convert = qobject_cast<TfrmConvert*>(modal)) {
                if (convert->finished() && result == -99) {
                    result = convert->exportResult();
                    QMetaObject::invokeMethod(
                        convert, [convert] { convert->btnFrmCloseClick(); }, Qt::QueuedConnection);
                }
            } else if (auto* frm = qobject_cast<TfrmExport*>(modal)) {
                if (!clicked) {
                    clicked = true;
                    const QList<ex::FormatEntry>& list = frm->formats().videos;
                    for (int i = 0; i < list.size(); ++i)
                        if (list[i].strName == QLatin1String("MP4"))
                            frm->SelectFormat(i);
                    g_VideoParam.szFrame = {frame.width(), frame.height()}; // the player's shape, quick
                    frm->edSaveDir->setText(folder);
                    frm->edSaveName->setText(name);
                    QMetaObject::invokeMethod(frm->btnExport, &QPushButton::click, Qt::QueuedConnection);
                } else if ((result != -99 || !frm->lastMessage().isEmpty()) && !closed) {
                    closed = true;
                    QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
                }
            }
        });
        poll.start();
        w->btnExportClick(w->btnExport);
        return result;
    }
    // The player's picture at a time, drawn anew (sought from a neighbouring time first).
    QImage playerAt(PlayerWidget* player, int64_t t) {
        for (int64_t at : {t + 40000, t}) {
            w->m_playerPanel->transport().SeekToTime(at, true);
            EXPECT_TRUE(QTest::qWaitFor([&] { return player->frameTime() == at; }, 10000))
                << "no player frame at " << at;
        }
        return player->frame().copy();
    }
};

} // namespace

TEST_F(ExportFromWindow, TheExportedFileShowsWhatThePlayerShows) {
    TImageVideo* a = add(fileTile(media().clip, 2 * S, false, false));
    g_nSeekTime = 2 * S;
    TImageVideo* b = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(a && b);
    TVideoEditInfo e;
    CopyVideoEditInfo(a->VideoEditInfo(), &e);
    e.bEdit = -1;
    e.rcCrop = {0.1f, 0.1f, 0.9f, 0.8f};
    e.nBrightness = 150;
    e.nAngle = 90;
    ASSERT_TRUE(editor().EditItem(a, e));
    w->m_engine->RefreshScene(a, false); // what the edit panel does after its edit step
    g_nSeekTime = 2500000;
    TImageVideo* pip = add(fileTile(media().picture, S, false, true), Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(pip);
    pip->SetrcMediaPos({0.05f, 0.05f, 0.4f, 0.45f});
    w->m_engine->RefreshScene(pip, false);
    w->m_engine->UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    ASSERT_EQ(g_nTotalTime, 4 * S);

    auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
    ASSERT_TRUE(player);
    const QSize shown = player->frame().isNull() ? QSize(320, 180) : player->frame().size();
    const QSize frame(std::max(2, shown.width() / 2 * 2), std::max(2, shown.height() / 2 * 2));

    const QString folder = QString::fromStdString(media().dir.path()) + "/Exports/";
    QDir().mkpath(folder);
    ASSERT_EQ(exportFromWindow(folder, "edited", frame), 1) << "the export succeeds";
    const std::string file = (folder + "edited.mp4").toStdString();
    const vetest::OutputInfo info = vetest::probeOutput(file);
    ASSERT_TRUE(info.opened);
    EXPECT_NEAR(info.duration, 4.0, 0.1) << "the project's length";

    // The picture-in-video item ends at 3.5 s. The file's frames fall on its own frame grid, so
    // its end is checked at the file's last frame before it and the first frame after it: a
    // time between two frames compares the file's earlier frame with a picture drawn later.
    ASSERT_GT(info.fps, 0);
    const int64_t lastWith = int64_t(std::ceil(3.5 * info.fps) - 1) * S / int64_t(std::lround(info.fps));
    const int64_t firstWithout = int64_t(std::ceil(3.5 * info.fps)) * S / int64_t(std::lround(info.fps));
    for (const int64_t t : {int64_t(500000), int64_t(1500000), int64_t(2800000), lastWith, firstWithout}) {
        const QImage shownAt = playerAt(player, t);
        int fw = 0, fh = 0;
        const std::vector<uint8_t> bgra = vetest::pictureAt(file, double(t) / S, fw, fh);
        ASSERT_FALSE(bgra.empty()) << "no frame of the file at " << t;
        const QImage fileAt = QImage(bgra.data(), fw, fh, fw * 4, QImage::Format_ARGB32).copy();
        EXPECT_GT(psnr(shownAt, fileAt), kMinPsnr) << "at " << t << " µs";
        if (qEnvironmentVariableIsSet("VANTELO_LOOK_DIR")) { // side by side, to look at
            const QString dir = qEnvironmentVariable("VANTELO_LOOK_DIR");
            shownAt.save(QStringLiteral("%1/player_%2.png").arg(dir).arg(t));
            fileAt.save(QStringLiteral("%1/file_%2.png").arg(dir).arg(t));
        }
    }
}
