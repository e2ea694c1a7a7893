// The main window's Export command writes what its player shows: an edited project (a clip
// cropped, brightened and turned, a second clip, a picture-in-video clip over it) is exported to
// MP4 through the window's export dialog and progress window, and frames of the file match the
// player's frames of the same times. Untagged HD clips of known colours show the same frame and
// the same colours in player and file whether plain, cropped, stored turned or reversed; a mosaic
// lies on the same grid in the player's small picture and the file's large one.
#include "EditingWindow.h"
#include "ExportDialogDriver.h"
#include "clipedit/ClipEditPanel.h"
#include "core/OutputGlobals.h"
#include "export/ConvertFrm.h"
#include "export/ExportFrm.h"
#include "export/ExportGlobals.h"
#include "export/ThreadExport.h"
#include "media/ProbeMediaInfo.h"
#include "player/PlayerPanel.h"
#include "project/ProjectInfoPanel.h"
#include "shell/MainMenuItems.h"
#include "shell/NeighbourServices.h"
#include "shell/ShellGlobals.h"
#include "support/OutputProbe.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace ExportFromWindowTest_cpp {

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

// Untagged 1280 × 720 clips (1 s, 25 frames a second) whose samples are known. Bands: the top
// quarter white with a black bar 25 px wide at x = 25 × frame (which frame it is), then yellow
// down to 5/8 of the height, then green; the samples are BT.601's for pure yellow and green.
// An HD source without tags is BT.709 to every player, so both must show the BT.709 reading.
struct HdMedia {
    static constexpr int kYellow[3] = {210, 16, 146}, kGreen[3] = {145, 54, 34}; // Y, Cb, Cr
    vetest::TempDir dir;
    std::string bands, turned, reversed, stripes;
    bool ok = false;
    HdMedia() {
        bands = dir.file("bands.mp4");
        turned = dir.file("phone.mp4");
        reversed = dir.file("bands-reversed.mp4");
        stripes = dir.file("stripes.mp4");
        const std::string geq =
            "format=yuv420p,geq="
            "lum='if(lt(Y,H/4),if(between(X,25*N,25*N+24),16,235),if(lt(Y,H*5/8),210,145))':"
            "cb='if(lt(Y,H/4),128,if(lt(Y,H*5/8),16,54))':cr='if(lt(Y,H/4),128,if(lt(Y,H*5/8),146,34))'";
        const std::vector<std::string> x264 = {"-c:v", "libx264", "-preset", "veryfast", "-crf",
                                               "10",   "-g",      "25",      "-an"};
        auto clip = [&](const std::string& filter, const std::string& out) {
            std::vector<std::string> args = {"-f",  "lavfi", "-i", "color=c=black:s=1280x720:r=25:d=1",
                                             "-vf", filter};
            args.insert(args.end(), x264.begin(), x264.end());
            args.push_back(out);
            return vetest::runFfmpeg(args);
        };
        // Forty upright stripes, alternately black and white, each 1/40 of the width.
        ok = clip(geq, bands) &&
             clip("format=yuv420p,geq=lum='if(lt(mod(X,64),32),16,235)':cb=128:cr=128", stripes) &&
             // A phone's clip: stored landscape, shown turned by its display matrix.
             vetest::runFfmpeg({"-i", bands, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned});
        if (ok) { // the engine's reversed copy, as reverse play makes it
            HMEDIAREVERSE job = rdVEMediaReverseCreate();
            ok = job && rdVEMediaReverseSetInputFile(job, bands.c_str()) == VE_RESULT_OK &&
                 rdVEMediaReverseSetOutputPath(job, reversed.c_str()) == VE_RESULT_OK &&
                 rdVEMediaReverseEncode(job) == VE_RESULT_OK;
            if (job)
                rdVEMediaReverseClose(job);
        }
    }
    // The colour a player shows for samples read as limited-range BT.709.
    static std::array<int, 3> bt709(const int yuv[3]) {
        const double y = 1.164 * (yuv[0] - 16), cb = yuv[1] - 128, cr = yuv[2] - 128;
        const auto c = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
        return {c(y + 1.793 * cr), c(y - 0.213 * cb - 0.533 * cr), c(y + 2.112 * cb)};
    }
};

const HdMedia& hdMedia() {
    static const HdMedia m;
    return m;
}

// A library tile of a file as the library's import makes it.
tl::MaterialTile importedTile(const std::string& path) {
    tl::MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    BuildImportRecord(QString::fromStdString(path), t.FAddVideoInfo);
    t.strMaterialPath = t.FAddVideoInfo.strPath;
    t.FstrDisplayText = t.strMaterialPath.section('/', -1);
    return t;
}

QImage fileFrameAt(const std::string& file, int64_t t) {
    int fw = 0, fh = 0;
    const std::vector<uint8_t> bgra = vetest::pictureAt(file, double(t) / S, fw, fh);
    return bgra.empty() ? QImage() : QImage(bgra.data(), fw, fh, fw * 4, QImage::Format_ARGB32).copy();
}

// The colour at a point given in fractions of the picture.
std::array<int, 3> colourAt(const QImage& image, double fx, double fy) {
    const QRgb p = image.pixel(std::clamp(int(fx * image.width()), 0, image.width() - 1),
                               std::clamp(int(fy * image.height()), 0, image.height() - 1));
    return {qRed(p), qGreen(p), qBlue(p)};
}

::testing::AssertionResult nearColour(const std::array<int, 3>& got, const std::array<int, 3>& want,
                                      int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(got[c] - want[c]) > tolerance)
            return ::testing::AssertionFailure()
                   << "(" << got[0] << "," << got[1] << "," << got[2] << ") instead of (" << want[0] << ","
                   << want[1] << "," << want[2] << ")";
    return ::testing::AssertionSuccess();
}

// The share of a picture's middle row that is neither dark nor light.
double greyShare(const QImage& image) {
    int grey = 0;
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x)
        if (const int g = qGray(image.pixel(x, y)); g > 70 && g < 185)
            ++grey;
    return double(grey) / image.width();
}

struct ExportFromWindow : EditingWindow {
    int exportFromWindow(const QString& folder, const QString& name, QSize frame,
                         std::function<void(TfrmConvert*)> onProgress = nullptr) {
        return editing::ExportFromWindow(w, folder, name, frame, nullptr, std::move(onProgress));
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

// One colour rule and one frame for every path: a plain, a cropped, a turned (a phone's clip stored
// landscape with a quarter-turn display matrix) and a reversed HD clip follow each other on the
// main track; the project is exported at 1280 × 720 (the plain clip's own size, copied straight
// into the file), and at each clip's first frame and a middle one the player and the file show
// the same frame and the known colours read as BT.709. The player's small picture of the turned
// clip is its stored picture shrunk more than eight times, the case where the colour was lost.
TEST_F(ExportFromWindow, PlayerAndFileAgreeOnFrameAndColourForEveryKindOfClip) {
    ASSERT_TRUE(hdMedia().ok);
    const HdMedia& m = hdMedia();
    struct Case {
        const char* name;
        std::string file;
        double yellow[2], green[2]; // where the bands show, in fractions of the frame
    };
    // A 16:9 frame. Cropped to the middle half of the width and the lower 80 %, the picture is
    // 640 × 576, set in the middle of the frame's height. Turned, the 720 × 1280 picture stands
    // in the middle third of the frame, the source's top on its left.
    const Case cases[] = {{"plain", m.bands, {0.5, 0.44}, {0.5, 0.81}},
                          {"cropped", m.bands, {0.5, 0.30}, {0.5, 0.77}},
                          {"turned", m.turned, {0.48, 0.5}, {0.60, 0.5}},
                          {"reversed", m.bands, {0.5, 0.44}, {0.5, 0.81}}};
    QList<TImageVideo*> clips;
    for (const Case& c : cases) {
        g_nSeekTime = g_nTotalTime;
        TImageVideo* clip = add(importedTile(c.file));
        ASSERT_TRUE(clip) << c.name;
        clips << clip;
    }
    TVideoEditInfo e;
    CopyVideoEditInfo(clips[1]->VideoEditInfo(), &e);
    e.bEdit = -1;
    e.rcCrop = {0.25f, 0.2f, 0.75f, 1.0f};
    ASSERT_TRUE(editor().EditItem(clips[1], e));
    w->m_engine->RefreshScene(clips[1], false);
    CopyVideoEditInfo(clips[3]->VideoEditInfo(), &e);
    e.bEdit = -1;
    e.bReversePlay = -1;
    e.strReverseFile = QString::fromStdString(m.reversed);
    ASSERT_TRUE(editor().EditItem(clips[3], e));
    w->m_engine->RecreateMedia(clips[3]); // reverse play: the media opens the reversed copy
    w->m_engine->RefreshScene(clips[3], false);
    w->m_engine->UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    ASSERT_EQ(g_nTotalTime, 4 * S);

    const QString folder = QString::fromStdString(m.dir.path()) + "/Exports/";
    QDir().mkpath(folder);
    ASSERT_EQ(exportFromWindow(folder, "kinds", QSize(1280, 720)), 1) << "the export succeeds";
    const std::string file = (folder + "kinds.mp4").toStdString();
    const std::array<int, 3> yellow = HdMedia::bt709(HdMedia::kYellow),
                             green = HdMedia::bt709(HdMedia::kGreen);
    auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
    ASSERT_TRUE(player);
    for (int k = 0; k < 4; ++k) {
        const Case& c = cases[k];
        // The first frame and frame 10, on the frame grids of 25 and 30 frames a second alike.
        for (const int64_t t : {k * S, k * S + 400000}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << t << " µs");
            const QImage shown = playerAt(player, t);
            const QImage written = fileFrameAt(file, t);
            ASSERT_FALSE(written.isNull());
            EXPECT_GT(psnr(shown, written), 30.0) << "another frame or another picture";
            for (const auto& [name, image] : {std::pair{"player", &shown}, std::pair{"file", &written}}) {
                EXPECT_TRUE(nearColour(colourAt(*image, c.yellow[0], c.yellow[1]), yellow, 8))
                    << name << ": yellow";
                EXPECT_TRUE(nearColour(colourAt(*image, c.green[0], c.green[1]), green, 8))
                    << name << ": green";
            }
            if (qEnvironmentVariableIsSet("VANTELO_LOOK_DIR")) {
                const QString dir = qEnvironmentVariable("VANTELO_LOOK_DIR");
                shown.save(QStringLiteral("%1/%2_player_%3.png").arg(dir, c.name).arg(t));
                written.save(QStringLiteral("%1/%2_file_%3.png").arg(dir, c.name).arg(t));
            }
        }
    }
}

// The mosaic's cells are a fortieth of the picture at any size: over forty stripes each cell
// covers one stripe in the player's small picture and in the file's large one (a whole-pixel
// cell size drifts across the stripes and mixes them into greys).
TEST_F(ExportFromWindow, TheMosaicLiesOnTheSameGridInPlayerAndFile) {
    ASSERT_TRUE(hdMedia().ok);
    TImageVideo* clip = add(importedTile(hdMedia().stripes));
    ASSERT_TRUE(clip);
    TVideoEditInfo e;
    CopyVideoEditInfo(clip->VideoEditInfo(), &e);
    e.bEdit = -1;
    e.arrRcMosaic = {SLIDE_RECT{0.0f, 0.0f, 1.0f, 1.0f}};
    ASSERT_TRUE(editor().EditItem(clip, e));
    w->m_engine->RefreshScene(clip, false);
    auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
    ASSERT_TRUE(player);
    const QImage shown = playerAt(player, 400000);
    ASSERT_FALSE(shown.isNull());
    // A width whose fortieth is not whole.
    const QString folder = QString::fromStdString(hdMedia().dir.path()) + "/Exports/";
    QDir().mkpath(folder);
    ASSERT_EQ(exportFromWindow(folder, "mosaic", QSize(1270, 714)), 1);
    const QImage written = fileFrameAt((folder + "mosaic.mp4").toStdString(), 400000);
    ASSERT_FALSE(written.isNull());
    EXPECT_LT(greyShare(shown), 0.15)
        << "the player's cells straddle the stripes (" << shown.width() << " px)";
    EXPECT_LT(greyShare(written), 0.15) << "the file's cells straddle the stripes";
    EXPECT_GT(psnr(shown, written), 20.0);
}

// The share of a picture's middle row that is light (a white square on black).
double lightShare(const QImage& image) {
    int light = 0;
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x)
        light += qGray(image.pixel(x, y)) > 128;
    return double(light) / image.width();
}

// A photo zoomed in by a key frame at 1 s and lengthened from 5 s to 10 s: the key frames' end
// moves with it, in the paused player at once as in the file (the player used to go back to
// 100 % at the old 5 s while the export did so at the new end).
TEST_F(ExportFromWindow, ALengthenedPhotosKeyFramesFollowItsNewLengthInThePlayer) {
    const QString photo = QString::fromStdString(media().dir.file("square.png"));
    QImage square(320, 180, QImage::Format_RGB32);
    square.fill(Qt::black);
    for (int y = 60; y < 120; ++y)
        for (int x = 130; x < 190; ++x)
            square.setPixel(x, y, qRgb(255, 255, 255));
    ASSERT_TRUE(square.save(photo));
    tl::MaterialTile tile = fileTile(photo, 5 * S, false, true);
    tile.FAddVideoInfo.nWidth = 320;
    tile.FAddVideoInfo.nHeight = 180;
    TImageVideo* clip = add(tile);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->Duration(), 5 * S);
    TVideoEditInfo e;
    CopyVideoEditInfo(clip->VideoEditInfo(), &e);
    std::vector<KEYFRAME_DATA> keys(1);
    keys[0].FrameParam = {S, {0, 0, 1, 1}, 0, 1};
    keys[0].KeyFrameScale = 20000; // twice the size at 1 s
    ASSERT_TRUE(editor().EditItem(clip, e, &keys));
    w->m_engine->RefreshScene(clip, false);
    // Lengthened by its right edge, as a drag of the edge does.
    ASSERT_TRUE(editor().TrimItem(clip, false, 10 * S));
    ASSERT_EQ(clip->Duration(), 10 * S);
    ASSERT_EQ(g_nTotalTime, 10 * S);

    auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
    ASSERT_TRUE(player);
    const int64_t t = 7600000; // past the old end: 200 % at 1 s, 100 % at 10 s
    const QImage shown = playerAt(player, t);
    ASSERT_FALSE(shown.isNull());
    const QString folder = QString::fromStdString(media().dir.path()) + "/Lengthened/";
    QDir().mkpath(folder);
    ASSERT_EQ(exportFromWindow(folder, "lengthened", QSize(320, 180)), 1);
    const QImage written = fileFrameAt((folder + "lengthened.mp4").toStdString(), t);
    ASSERT_FALSE(written.isNull());
    // The square is 60 / 320 of the width at 100 %; at 7.6 s the zoom is 200 % − 100 % × 6.6 / 9.
    const double want = 60.0 / 320.0 * (2.0 - 6.6 / 9.0);
    EXPECT_NEAR(lightShare(written), want, 0.02) << "the file";
    EXPECT_NEAR(lightShare(shown), want, 0.02) << "the player";
}

// The export dialog offers the default video name each time it opens: the name kept from the last
// export (another project's film) is not filled in.
TEST_F(ExportFromWindow, TheDialogOffersTheDefaultNameNotTheLastExportsName) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    g_ExportDialogFields.edSaveName = QStringLiteral("Another project's film");
    QString offered;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* frm = qobject_cast<TfrmExport*>(QApplication::activeModalWidget());
            frm && frm->isVisible()) {
            offered = frm->edSaveName->text();
            QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
        }
    });
    closer.start(20);
    w->ShowExport(false);
    closer.stop();
    EXPECT_TRUE(offered.startsWith(g_strDefaultVideoName)) << offered.toStdString();
    EXPECT_FALSE(offered.contains(QStringLiteral("Another"))) << offered.toStdString();
}

// The progress window's Cancel asks whether to stop, and the export writes nothing while the
// question is open: it is held until the answer. "Cancel" lets it go on to the whole film.
TEST_F(ExportFromWindow, TheExportIsHeldWhileCancelAsksWhetherToStop) {
    for (int i = 0; i < 3; ++i) {
        g_nSeekTime = i * 2 * S;
        ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    }
    const QString folder = QString::fromStdString(media().dir.path()) + "/Held/";
    QDir().mkpath(folder);
    bool asked = false, heldWhileAsked = false, questionShown = false, goesOnAfter = false;
    const int result = exportFromWindow(folder, "held", QSize(160, 120), [&](TfrmConvert* convert) {
        if (asked || !g_ThreadExport)
            return;
        asked = true;
        QTest::mouseClick(convert->btnCancel, Qt::LeftButton);
        questionShown = convert->pnCancelTip->isVisible();
        heldWhileAsked = g_ThreadExport->IsPaused();
        QTest::mouseClick(convert->btnStop_Cancel, Qt::LeftButton);
        goesOnAfter = !g_ThreadExport->IsPaused() && !convert->pnCancelTip->isVisible();
    });
    ASSERT_TRUE(asked) << "the export ran";
    EXPECT_TRUE(questionShown);
    EXPECT_TRUE(heldWhileAsked);
    EXPECT_TRUE(goesOnAfter);
    EXPECT_EQ(result, 1);
    const vetest::OutputInfo info = vetest::probeOutput((folder + "held.mp4").toStdString());
    EXPECT_NEAR(info.duration, 6.0, 0.1) << "the whole film";
}

// What the timeline holds is what the export writes: the project's length is the latest end over
// every row after each edit, undo and redo (an item past the main track's end stays in the file),
// and a project made at its own frame rate exports at that rate with the export dialog's defaults.
// The clips print their own frame numbers, so the file is checked picture by picture.
namespace {

// 64 × 36 clips (the project's 16:9, so a clip fills the frame) whose frame n shows the number
// first + n: bit b is the column from 8b to 8b + 7, white or black.
bool makeNumberedClip(const std::string& path, int fps, double seconds, int first) {
    char length[32];
    snprintf(length, sizeof length, "%g", seconds);
    return vetest::runFfmpeg(
        {"-f", "lavfi", "-i", "color=c=black:s=64x36:r=" + std::to_string(fps) + ":d=" + length, "-vf",
         "format=yuv420p,geq=lum='if(bitand(N+" + std::to_string(first) +
             ",pow(2,floor(X/8))),235,16)':cb=128:cr=128",
         "-c:v", "libx264", "-preset", "veryfast", "-crf", "12", "-bf", "2", "-an", path});
}

struct Numbered {
    vetest::TempDir dir;
    std::string main25, pip25, main30;
    bool ok = false;
    Numbered() {
        main25 = dir.file("main25.mp4");
        pip25 = dir.file("pip25.mp4");
        main30 = dir.file("main30.mp4");
        ok = makeNumberedClip(main25, 25, 2, 0) && makeNumberedClip(pip25, 25, 1, 100) &&
             makeNumberedClip(main30, 30, 2, 0);
    }
};

const Numbered& numbered() {
    static const Numbered m;
    return m;
}

// An item of a project file as this program writes it.
QJsonObject itemObject(const std::string& media, int64_t start, int64_t length, int materialType, bool image,
                       bool audio) {
    const QString path = QString::fromStdString(media);
    return QJsonObject{
        {"FilePath", path},
        {"MaterialPath", path},
        {"IsImage", image},
        {"IsAudio", audio},
        {"HasAudioTrack", audio},
        {"Width", audio ? 0 : 64},
        {"Height", audio ? 0 : 36},
        {"VideoAspect", 64.0 / 36.0},
        {"TotalTime", qint64(length)},
        {"FileType", 0},
        {"StartTimeLine", qint64(start)},
        {"EndTimeLine", qint64(start + length)},
        {"StartCutTime", 0},
        {"EndCutTime", image ? qint64(0) : qint64(length)},
        {"MaterialType", materialType},
        {"rcMediaPos", QJsonObject{{"Left", 0.0}, {"Top", 0.0}, {"Right", 1.0}, {"Bottom", 1.0}}}};
}

QJsonObject track(int type, QJsonArray items) {
    return QJsonObject{{"LineType", type}, {"LineIndex", 0}, {"MaterialList", items}};
}

bool writeProject(const QString& path, const QJsonObject& root) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) > 0;
}

struct ProjectLengthExport : EditingWindow {
    // The main track's first clip turned a quarter on the clip panel, as the user does it.
    void turnFirstClip() {
        const PTimeLineItem main = rowOf(Material_TYPE_VIDEO);
        ASSERT_TRUE(main && main->lstItem && !main->lstItem->isEmpty());
        TImageVideo* clip = main->lstItem->at(0);
        clip->SetSelected(true);
        g_SelectVideoTimeLineItem = clip;
        w->OnMenuCommand(menus::Command::EditItem);
        ce::TClipEditPanel* panel = w->ClipEditPanel();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsInEditStatus(); }, 5000));
        auto* turn = panel->findChild<QPushButton*>(QStringLiteral("btnRotateRight"));
        ASSERT_TRUE(turn);
        QTest::mouseClick(turn, Qt::LeftButton);
        panel->CloseEdit(true);
        ASSERT_EQ(clip->VideoEditInfo()->nAngle, 90);
    }
    void undo() { w->OnMenuCommand(menus::Command::Undo); }
    void redo() { w->OnMenuCommand(menus::Command::Redo); }
    QString folder() const { return QString::fromStdString(numbered().dir.path()) + "/Exports/"; }
};

} // namespace

// The main track 0–2 s, a picture in picture 2–3 s (both full frame, the clip in picture of the
// picture-in-video kind as project files carry it): the project opens as 3 s, and stays 3 s
// through a turn of the main clip, its undo, its redo and a second undo; the file then holds every
// frame of both, each once, in order.
TEST_F(ProjectLengthExport, APictureInPicturePastTheMainTrackStaysThroughEditsAndTheExport) {
    ASSERT_TRUE(numbered().ok);
    MessageBoxAnswerer answers;
    const QString path = QString::fromStdString(numbered().dir.file("pip-last.pve"));
    QJsonObject root{{"ProjectVer", "1.1.0.0"}, {"TimeZoom", 400}};
    root["TimeLine"] = QJsonArray{
        track(Material_TYPE_VIDEO,
              {itemObject(numbered().main25, 0, 2 * S, Material_TYPE_VIDEO, false, false)}),
        track(Material_TYPE_PICTUREINVIDEO,
              {itemObject(numbered().pip25, 2 * S, S, Material_TYPE_PICTUREINVIDEO, false, false)})};
    ASSERT_TRUE(writeProject(path, root));
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(itemsOf(Material_TYPE_PICTUREINVIDEO).size(), 1);
    EXPECT_EQ(g_nTotalTime, 3 * S) << "opened";
    turnFirstClip();
    EXPECT_EQ(g_nTotalTime, 3 * S) << "after the turn";
    undo();
    EXPECT_EQ(itemsOf(Material_TYPE_VIDEO).at(0)->VideoEditInfo()->nAngle, 0);
    EXPECT_EQ(g_nTotalTime, 3 * S) << "after the undo";
    redo();
    EXPECT_EQ(g_nTotalTime, 3 * S) << "after the redo";
    undo();
    EXPECT_EQ(g_nTotalTime, 3 * S) << "after the second undo";
    ASSERT_EQ(itemsOf(Material_TYPE_VIDEO).at(0)->VideoEditInfo()->nAngle, 0);

    QDir().mkpath(folder());
    ASSERT_EQ(editing::ExportFromWindow(w, folder(), "pip-last", QSize(128, 72)), 1);
    const std::string file = (folder() + "pip-last.mp4").toStdString();
    const vetest::OutputInfo info = vetest::probeOutput(file);
    ASSERT_TRUE(info.opened);
    EXPECT_NEAR(info.fps, 25.0, 0.01);
    std::vector<int> want;
    for (int n = 0; n < 50; ++n)
        want.push_back(n);
    for (int n = 100; n < 125; ++n)
        want.push_back(n);
    EXPECT_EQ(vetest::frameIndicesOfPictures(file), want);
}

// Whatever kind of row ends last, the project's length is its end after a turn of the main
// clip, the undo and the redo.
struct RowEndingLast : ProjectLengthExport, ::testing::WithParamInterface<int> {};

TEST_P(RowEndingLast, KeepsTheProjectsLengthThroughEdits) {
    ASSERT_TRUE(numbered().ok);
    MessageBoxAnswerer answers;
    tl::MaterialTile tile;
    int row = 0, addTo = -1; // the row kind it is put on (-1: the tile's own)
    int64_t end = 3 * S;
    switch (GetParam()) {
    case 0: // a clip in picture
        tile = importedTile(numbered().pip25);
        row = addTo = Material_TYPE_PICTUREINVIDEO;
        break;
    case 1: // a still in picture
        tile = fileTile(media().picture, S, false, true);
        row = addTo = Material_TYPE_PICTUREINVIDEO;
        break;
    case 2:
        tile = fileTile(media().tone, 3 * S, true, false);
        row = tile.FnType = Material_TYPE_MUSIC;
        end = 5 * S;
        break;
    default:
        tile = fileTile(media().picture, S, false, true);
        row = tile.FnType = Material_TYPE_ANIMATION;
        break;
    }
    g_nSeekTime = 0;
    ASSERT_TRUE(add(importedTile(numbered().main25)));
    ASSERT_EQ(g_nTotalTime, 2 * S);
    g_nSeekTime = 2 * S;
    TImageVideo* last = add(tile, addTo);
    ASSERT_TRUE(last);
    ASSERT_EQ(last->TimeLineItem()->nType, row);
    ASSERT_EQ(last->VideoItemInfo().nEndTimeLine, end);
    EXPECT_EQ(g_nTotalTime, end) << "added";
    turnFirstClip();
    EXPECT_EQ(g_nTotalTime, end) << "after the turn";
    undo();
    EXPECT_EQ(g_nTotalTime, end) << "after the undo";
    redo();
    EXPECT_EQ(g_nTotalTime, end) << "after the redo";
}

INSTANTIATE_TEST_SUITE_P(Kinds, RowEndingLast, ::testing::Values(0, 1, 2, 3));

// A project file that sets its own frame (custom aspect, 1920 × 1080, 30 frames a second): the
// information panel shows 30, the export dialog offers 30 and 1920 × 1080 (every time it opens),
// and the file is 30 frames a second with every frame of the 30 fps clip once.
TEST_F(ProjectLengthExport, AProjectAtItsOwnRateExportsAtThatRateWithTheDialogsDefaults) {
    ASSERT_TRUE(numbered().ok);
    MessageBoxAnswerer answers;
    const QString path = QString::fromStdString(numbered().dir.file("own-rate.pve"));
    QJsonObject root{{"ProjectVer", "1.1.0.0"}, {"TimeZoom", 400},      {"AspectRation", -1},
                     {"CustomWidth", 1920},     {"CustomHeight", 1080}, {"CustomFrameRate", 30},
                     {"CustomVideoRate", 6000}};
    root["TimeLine"] = QJsonArray{track(
        Material_TYPE_VIDEO, {itemObject(numbered().main30, 0, 2 * S, Material_TYPE_VIDEO, false, false)})};
    ASSERT_TRUE(writeProject(path, root));
    ASSERT_TRUE(w->OpenProjectFile(path));
    EXPECT_EQ(w->ProjectInfoPanel()->lbl_ProjectFPS->text(), QStringLiteral("30"));
    QDir().mkpath(folder());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "export " << round);
        // What the dialog offers once the format is chosen, before anything is changed.
        float offeredFps = 0;
        QString offeredFrame;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (auto* frm = qobject_cast<TfrmExport*>(QApplication::activeModalWidget());
                frm && offeredFps == 0) {
                offeredFps = g_VideoParam.fFps;
                offeredFrame = frm->lblFrameSize->text();
            }
        });
        look.start(5);
        const QString name = QStringLiteral("own-rate-%1").arg(round);
        // The dialog's size is made small to keep the export quick; its rate is left as offered.
        ASSERT_EQ(editing::ExportFromWindow(w, folder(), name, QSize(128, 72)), 1);
        look.stop();
        EXPECT_EQ(offeredFps, 30.0f);
        EXPECT_EQ(offeredFrame, QStringLiteral("1920 x 1080"));
        const std::string file = (folder() + name + ".mp4").toStdString();
        const vetest::OutputInfo info = vetest::probeOutput(file);
        ASSERT_TRUE(info.opened);
        EXPECT_NEAR(info.fps, 30.0, 0.01);
        std::vector<int> want;
        for (int n = 0; n < 60; ++n)
            want.push_back(n);
        EXPECT_EQ(vetest::frameIndicesOfPictures(file), want);
    }
}

} // namespace ExportFromWindowTest_cpp
