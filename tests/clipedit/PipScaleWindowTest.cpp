// The scale slider, the position boxes and keep aspect of a picture over the video, driven from
// the real main window: a red picture on a picture-in-video row is opened with a click, scaled,
// moved, centred and reset; the player shows each step at once, OK stores it as one undo step
// and an exported file shows the picture where the player did.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/KeyFramePage.h"
#include "clipedit/PipScaleRows.h"
#include "clipedit/SliderRow.h"
#include "clipedit/VideoPageRows.h"
#include "core/DataPaths.h"
#include "core/DpiScale.h"
#include "export/ExportPlan.h"
#include "export/FormatParamModel.h"
#include "export/ThreadExport.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "media/NetMaterialProtocol.h"
#include "player/PlayerGeometry.h"
#include "player/PlayerPanel.h"
#include "player/PlayerUpLayerFrm.h"
#include "player/ShapeEx.h"
#include "shell/EditingWindow.h"
#include "support/ClipPanelDriver.h"
#include "support/OutputProbe.h"
#include "support/OverlayDriver.h"
#include "timeline/TimelineEngine.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/RdImageButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <functional>

namespace PipScaleWindowTest_cpp {

using namespace editing;
using ce::Member;

namespace {

struct PipScaleWindow : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    ce::PipScaleRows* rows() const { return panel()->pipRows(); }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    QSize playerSize() const { return w->pnPlay->size(); }
    void open(TImageVideo* item) {
        const TVideoItem& v = item->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000)) << "nothing opened";
        ASSERT_EQ(panel()->EditedItem(), item);
    }
    static void typeInto(QLineEdit* box, const QString& text) { paneltest::typeIntoBox(box, text); }
    // The bounding box of the red picture in a BGRA picture, as fractions of its size.
    static QRectF redBox(const uchar* bits, int stride, int width, int height) {
        int l = width, t = height, r = -1, b = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uchar* p = bits + y * stride + x * 4; // B, G, R, A
                if (p[2] > 150 && p[1] < 90 && p[0] < 90) {
                    l = std::min(l, x), r = std::max(r, x);
                    t = std::min(t, y), b = std::max(b, y);
                }
            }
        if (r < 0)
            return {};
        return QRectF(double(l) / width, double(t) / height, double(r + 1 - l) / width,
                      double(b + 1 - t) / height);
    }
    QRectF shownBox() const {
        const QImage f = player()->frame().convertToFormat(QImage::Format_ARGB32);
        return redBox(f.constBits(), int(f.bytesPerLine()), f.width(), f.height());
    }
    // Waits until the player shows the red picture at a player rectangle (a pixel or two of slack).
    bool showsAt(const SLIDE_RECT& rc) {
        const double tol = 3.0 / std::max(1, player()->frame().width());
        return QTest::qWaitFor(
            [&] {
                const QRectF b = shownBox();
                return !b.isEmpty() && std::abs(b.left() - std::max(0.0f, rc.Left)) < tol &&
                       std::abs(b.right() - std::min(1.0f, rc.Right)) < tol &&
                       std::abs(b.top() - std::max(0.0f, rc.Top)) < 2 * tol &&
                       std::abs(b.bottom() - std::min(1.0f, rc.Bottom)) < 2 * tol;
            },
            5000);
    }
    // The same with a slack of a fraction of the player's size (a turned picture is sampled, its
    // edges blend over a pixel or two).
    bool showsNear(const SLIDE_RECT& rc, double slack) {
        return QTest::qWaitFor(
            [&] {
                const QRectF b = shownBox();
                return !b.isEmpty() && std::abs(b.left() - std::max(0.0f, rc.Left)) < slack &&
                       std::abs(b.right() - std::min(1.0f, rc.Right)) < slack &&
                       std::abs(b.top() - std::max(0.0f, rc.Top)) < slack &&
                       std::abs(b.bottom() - std::min(1.0f, rc.Bottom)) < slack;
            },
            5000);
    }
    static std::string describe(const QRectF& b) {
        return QString::asprintf("%.3f,%.3f .. %.3f,%.3f", b.left(), b.top(), b.right(), b.bottom())
            .toStdString();
    }
    vp::TPlayerPanel* playerPanel() const { return w->m_playerPanel; }
    QCheckBox* reverseBox() const { return panel()->findChild<QCheckBox*>(QStringLiteral("btnReversePlay")); }
    // Turns the edited picture a quarter with the player's handle: from below the frame's centre
    // to its left. Returns the angle the overlay reached.
    int quarterTurnOnPlayer() {
        TfrmPlayerUpLayer* up = playerPanel()->frmPlayerUpLayer();
        const QRect frame = up->spImage()->geometry();
        const QPoint centre(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2);
        const QPoint hand = up->imgHand()->geometry().center();
        overlaytest::dragHandle(up, centre + QPoint(-(hand.y() - centre.y()), 0));
        return up->spImage()->Angle();
    }
    // Width over height of the red picture the player shows, in pixels.
    bool showsAspect(double aspect) {
        return QTest::qWaitFor(
            [&] {
                const QRectF b = shownBox();
                const QImage f = player()->frame();
                return !b.isEmpty() &&
                       std::abs(b.width() * f.width() / (b.height() * f.height()) - aspect) < 0.04 * aspect;
            },
            5000);
    }
    // The project exported at 320 x 180: its frame at 1 s.
    struct Exported {
        std::vector<uint8_t> bgra;
        int width = 0, height = 0;
        QRectF red() const { return redBox(bgra.data(), width * 4, width, height); }
        QColor at(double fx, double fy) const {
            const uint8_t* p = bgra.data() + int(fy * height) * width * 4 + int(fx * width) * 4;
            return QColor(p[2], p[1], p[0]);
        }
    };
    void exportProject(Exported& out) {
        int32_t aspect = 0, rate = 0, vrate = 0;
        QSize custom;
        bool hasCustom = false;
        TVideoParam param;
        ex::FormatParamModel model({aspect, custom, rate, vrate, hasCustom}, param);
        ASSERT_TRUE(model.LoadFormatParam(ProgramDataDir() + "pf/MP4.pf"));
        model.SetDefaultParam();
        model.SaveParamFromeCtrl();
        param.szFrame = {320, 180};
        param.fFps = 25;
        vetest::TempDir dir;
        const std::string file = dir.file("pip.mp4");
        {
            TThreadExport job(ex::SnapshotProject(g_ListItem, 0, QSize(320, 180)), param, TSize{1920, 1080},
                              QString::fromStdString(file));
            job.wait();
            ASSERT_EQ(job.result(), 1);
        }
        out.bgra = vetest::pictureAt(file, 1.0, out.width, out.height);
        ASSERT_EQ(out.width, 320);
    }
    // The exported frame shows the red picture at a player rectangle.
    static void expectRedAt(const Exported& e, const SLIDE_RECT& rc) {
        const QRectF b = e.red();
        EXPECT_NEAR(b.left(), std::max(0.0f, rc.Left), 3.0 / e.width) << describe(b);
        EXPECT_NEAR(b.right(), std::min(1.0f, rc.Right), 3.0 / e.width) << describe(b);
        EXPECT_NEAR(b.top(), std::max(0.0f, rc.Top), 3.0 / e.height) << describe(b);
        EXPECT_NEAR(b.bottom(), std::min(1.0f, rc.Bottom), 3.0 / e.height) << describe(b);
    }
    // Whether two player rectangles lie within a player pixel of each other.
    bool samePlace(const SLIDE_RECT& a, const SLIDE_RECT& b) const {
        const double W = playerSize().width(), H = playerSize().height();
        return std::abs(a.Left - b.Left) * W < 1 && std::abs(a.Right - b.Right) * W < 1 &&
               std::abs(a.Top - b.Top) * H < 1 && std::abs(a.Bottom - b.Bottom) * H < 1;
    }
    // A red picture of a size, as a library tile of a local file.
    tl::MaterialTile redTile(const QSize& size) const {
        const QString file =
            folders.path() + QStringLiteral("/red-%1x%2.png").arg(size.width()).arg(size.height());
        QImage red(size, QImage::Format_RGB32);
        red.fill(QColor(0xE0, 0x10, 0x10));
        EXPECT_TRUE(red.save(file));
        tl::MaterialTile tile = fileTile(file, 2 * S, false, true);
        tile.FAddVideoInfo.nWidth = size.width();
        tile.FAddVideoInfo.nHeight = size.height();
        return tile;
    }
    void seekTo(int64_t t) {
        g_nSeekTime = t;
        if (tl::TransportPort* transport = tl::transport())
            transport->SeekToTime(true, g_nSeekTime);
    }
    // The red picture at the start of the picture-in-video row, or of the main track where the
    // library's add path puts it by its kind; the play head half a second into it.
    TImageVideo* addPicture(int rowType = Material_TYPE_PICTUREINVIDEO) {
        g_nSeekTime = 0;
        TImageVideo* pic =
            add(fileTile(media().picture, 2 * S, false, true), rowType == Material_TYPE_VIDEO ? -1 : rowType);
        if (pic)
            g_nSeekTime = S / 2;
        if (tl::TransportPort* transport = tl::transport())
            transport->SeekToTime(true, g_nSeekTime);
        return pic;
    }
    // The edited main-track clip's background made green with its colour button: around the red
    // picture shrunk or turned, the background is what shows.
    void greenBackground() {
        panel()->videoRows()->chooseColour = [](QColor& c) { return c = QColor(0, 255, 0), true; };
        QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("spBKColor")), Qt::LeftButton);
    }
};

constexpr double kEps = 1e-4;

} // namespace

// The slider, the boxes, the reset buttons and keep aspect each move the picture in the player at
// once; OK keeps the rectangle, the scale and keep aspect as one undo step, and undo brings the
// rectangle of before back.
TEST_F(PipScaleWindow, ScaleAndPositionMoveThePictureAndOkRecordsThem) {
    TImageVideo* pic = addPicture();
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->TimeLineItem()->nType, Material_TYPE_PICTUREINVIDEO);
    open(pic);
    ASSERT_EQ(panel()->EditType(), 3);
    ce::SliderRow* scale = rows()->scaleRow();
    ASSERT_TRUE(scale->isVisible());
    ASSERT_TRUE(rows()->positionBox(false)->isVisible());
    ASSERT_TRUE(rows()->keepAspectBox()->isVisible());
    const SLIDE_RECT before = pic->rcMediaPos();
    ASSERT_TRUE(showsAt(before)) << describe(shownBox());
    const double W = playerSize().width(), H = playerSize().height();
    // The 160 x 120 picture fitted into the player, as fractions of it.
    const double fit = std::min(W / 160.0, H / 120.0), fw = 160.0 * fit / W, fh = 120.0 * fit / H;
    EXPECT_EQ(rows()->positionBox(false)->text(), QString::number(std::lround(W * before.Left)));

    // 100 %: the picture fitted into the player, about the same centre.
    typeInto(scale->valueBox(), "100");
    EXPECT_EQ(scale->valueBox()->text(), "100.0%");
    SLIDE_RECT rc = pic->rcMediaPos();
    EXPECT_NEAR(rc.Bottom - rc.Top, fh, kEps);
    EXPECT_NEAR(rc.Right - rc.Left, fw, kEps);
    EXPECT_NEAR(rc.Left + rc.Right, before.Left + before.Right, kEps) << "the centre stays";
    EXPECT_TRUE(showsAt(rc)) << describe(shownBox());
    EXPECT_TRUE(scale->resetButton()->isVisible());

    // The down button takes a tenth of a percent; typed positions move the picture's corner.
    QTest::mouseClick(scale->downButton(), Qt::LeftButton);
    EXPECT_EQ(scale->position(), 9990);
    typeInto(scale->valueBox(), "40");
    typeInto(rows()->positionBox(false), "-20");
    typeInto(rows()->positionBox(true), "12");
    rc = pic->rcMediaPos();
    EXPECT_NEAR(rc.Left * W, -20, 0.01);
    EXPECT_NEAR(rc.Top * H, 12, 0.01);
    EXPECT_NEAR(rc.Bottom - rc.Top, 0.4 * fh, kEps) << "the size stays";
    EXPECT_TRUE(showsAt(rc)) << "partly outside the player: " << describe(shownBox());
    QTest::mouseClick(rows()->positionButton(true, true), Qt::LeftButton);
    EXPECT_EQ(rows()->positionBox(true)->text(), "13");
    EXPECT_NEAR(pic->rcMediaPos().Top * H, 13, 0.01);
    // A second minus is refused; text that is no number falls back to the value last taken.
    QLineEdit* yBox = rows()->positionBox(true);
    yBox->selectAll();
    QTest::keyClicks(yBox, "--");
    EXPECT_EQ(yBox->text(), "-");
    QTest::keyClick(yBox, Qt::Key_Return);
    EXPECT_EQ(yBox->text(), "13");
    EXPECT_NEAR(pic->rcMediaPos().Top * H, 13, 0.01);

    // The position's reset centres; the scale's reset gives half the fitted size and hides itself.
    QTest::mouseClick(rows()->positionReset(), Qt::LeftButton);
    rc = pic->rcMediaPos();
    EXPECT_NEAR((rc.Left + rc.Right) / 2, 0.5, kEps);
    EXPECT_NEAR((rc.Top + rc.Bottom) / 2, 0.5, kEps);
    EXPECT_TRUE(showsAt(rc)) << describe(shownBox());
    QTest::mouseClick(scale->resetButton(), Qt::LeftButton);
    EXPECT_EQ(scale->position(), 5000);
    EXPECT_FALSE(scale->resetButton()->isVisible());
    EXPECT_NEAR(pic->rcMediaPos().Bottom - pic->rcMediaPos().Top, 0.5 * fh, kEps);

    // The player's frame stretches the picture: the slider follows; keep aspect (off, then on)
    // brings the picture's own aspect back.
    pic->SetrcMediaPos({0.1f, 0.1f, 0.9f, 0.5f});
    panel()->PictureEditedOnPlayer(pic);
    EXPECT_NEAR(scale->position(), std::lround(0.8 / fw * 10000), 1);
    QTest::mouseClick(rows()->keepAspectBox(), Qt::LeftButton);
    EXPECT_FALSE(rows()->keepAspectBox()->isChecked());
    EXPECT_NEAR(pic->rcMediaPos().Bottom, 0.5, 2.0 / H) << "off leaves the picture alone";
    QTest::mouseClick(rows()->keepAspectBox(), Qt::LeftButton);
    EXPECT_TRUE(rows()->keepAspectBox()->isChecked());
    rc = pic->rcMediaPos();
    EXPECT_NEAR((rc.Right - rc.Left) * W / ((rc.Bottom - rc.Top) * H), 160.0 / 120.0, 0.01);
    EXPECT_NEAR(rc.Left + rc.Right, 1.0, kEps) << "about its centre";
    EXPECT_TRUE(showsAt(rc)) << describe(shownBox());

    const size_t steps = editor().g_ListAction.size();
    auto* close = panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit"));
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_FALSE(panel()->IsInEditStatus());
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1) << "OK records one undo step";
    EXPECT_EQ(pic->VideoEditInfo()->nScalePercent, scale->position());
    EXPECT_NE(pic->VideoEditInfo()->bKeepAspect_PictureInVideo, 0);
    EXPECT_NEAR(pic->rcMediaPos().Left, rc.Left, kEps);
    EXPECT_TRUE(showsAt(rc));

    // The exported file shows the picture where the player does.
    Exported exported;
    ASSERT_NO_FATAL_FAILURE(exportProject(exported));
    expectRedAt(exported, rc);

    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_NEAR(pic->rcMediaPos().Left, before.Left, kEps);
    EXPECT_NEAR(pic->rcMediaPos().Bottom, before.Bottom, kEps);
    EXPECT_TRUE(showsAt(before)) << "undo puts the picture back: " << describe(shownBox());
}

// A main-track picture has the scale and position rows too (its keep aspect belongs to pictures
// over the video): shrunk to half, it shows its background colour around it in the player and in
// the exported file; OK records it as one undo step, and undo fits it to the player again.
TEST_F(PipScaleWindow, AMainTrackPictureShrinksOverItsBackground) {
    TImageVideo* pic = addPicture(Material_TYPE_VIDEO);
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->TimeLineItem()->nType, Material_TYPE_VIDEO);
    open(pic);
    ASSERT_EQ(panel()->EditType(), 0);
    ce::SliderRow* scale = rows()->scaleRow();
    ASSERT_TRUE(scale->isVisible());
    EXPECT_TRUE(rows()->positionBox(false)->isVisible());
    EXPECT_FALSE(rows()->keepAspectBox()->isVisible());
    EXPECT_EQ(scale->valueBox()->text(), "100.0%");
    EXPECT_FALSE(scale->resetButton()->isVisible()) << "100 % is a main-track picture's own size";
    const SLIDE_RECT fitted = pic->rcMediaPos();
    ASSERT_TRUE(showsAt(fitted)) << describe(shownBox());

    // A green background, then half the size about the centre.
    greenBackground();
    typeInto(scale->valueBox(), "50");
    const SLIDE_RECT rc = pic->rcMediaPos();
    EXPECT_NEAR(rc.Right - rc.Left, (fitted.Right - fitted.Left) / 2, kEps);
    EXPECT_NEAR(rc.Left + rc.Right, fitted.Left + fitted.Right, kEps) << "about its centre";
    EXPECT_TRUE(showsAt(rc)) << describe(shownBox());
    auto greenAround = [&] {
        const QImage f = player()->frame();
        const QColor c = f.isNull() ? QColor() : f.pixelColor(f.width() / 2, f.height() / 10);
        return c.green() > 200 && c.red() < 60;
    };
    EXPECT_TRUE(QTest::qWaitFor(greenAround, 5000)) << "the background shows above the picture";
    typeInto(rows()->positionBox(false), "0");
    EXPECT_NEAR(pic->rcMediaPos().Left, 0, kEps);
    QTest::mouseClick(rows()->positionReset(), Qt::LeftButton);
    EXPECT_NEAR(pic->rcMediaPos().Left, rc.Left, kEps) << "centred again";

    const size_t steps = editor().g_ListAction.size();
    QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit")), Qt::LeftButton);
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1);
    EXPECT_EQ(pic->VideoEditInfo()->nScalePercent, 5000);
    Exported exported;
    ASSERT_NO_FATAL_FAILURE(exportProject(exported));
    expectRedAt(exported, rc);
    const QColor above = exported.at(0.5, 0.1);
    EXPECT_TRUE(above.green() > 200 && above.red() < 60)
        << "the exported background is green, not " << above.name().toStdString();

    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_NEAR(pic->rcMediaPos().Left, fitted.Left, kEps);
    EXPECT_TRUE(showsAt(fitted)) << "undo fits the picture again: " << describe(shownBox());
}

// Reset on the Video tab puts a main-track picture back on the whole frame exactly: the player's
// size in whole pixels (here not of the frame's shape) never narrows it, so that no black column
// shows beside it in a large export.
TEST_F(PipScaleWindow, ResetPutsAMainTrackPictureOnTheWholeFrameExactly) {
    w->btnRestoreClick(nullptr);
    w->setGeometry(QRect(0, 0, 1283, 797));
    QApplication::processEvents();
    const QSize p = playerSize();
    ASSERT_FALSE(p.isEmpty());
    const QString wide = folders.path() + "/wide.png"; // the frame's own shape, 16:9
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(QColor(0xE0, 0x10, 0x10));
    ASSERT_TRUE(picture.save(wide));
    g_nSeekTime = 0;
    tl::MaterialTile tile = fileTile(wide, 2 * S, false, true);
    tile.FAddVideoInfo.nWidth = 320;
    tile.FAddVideoInfo.nHeight = 180;
    TImageVideo* pic = add(tile);
    ASSERT_TRUE(pic);
    const SLIDE_RECT whole = pic->rcMediaPos();
    ASSERT_FLOAT_EQ(whole.Left, 0);
    ASSERT_FLOAT_EQ(whole.Right, 1);
    g_nSeekTime = S / 2;
    tl::transport()->SeekToTime(true, g_nSeekTime);
    for (const QSize size : {p, QSize(p.width() - 3, p.height()), QSize(p.width(), p.height() - 5)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        w->pnPlay->resize(size);
        QApplication::processEvents();
        open(pic);
        QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("btnHFlip")), Qt::LeftButton);
        QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("rdBKGAUSS")), Qt::LeftButton);
        typeInto(rows()->scaleRow()->valueBox(), "80");
        ASSERT_LT(pic->rcMediaPos().Right - pic->rcMediaPos().Left, 0.9f);
        paneltest::clickPanelReset(panel());
        const SLIDE_RECT rc = pic->rcMediaPos();
        EXPECT_EQ(rc.Left, 0.0f);
        EXPECT_EQ(rc.Top, 0.0f);
        EXPECT_EQ(rc.Right, 1.0f);
        EXPECT_EQ(rc.Bottom, 1.0f);
        EXPECT_EQ(rows()->positionBox(false)->text(), "0");
        EXPECT_EQ(rows()->positionBox(true)->text(), "0");
        EXPECT_EQ(rows()->scaleRow()->position(), 10000);
        QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit")),
                          Qt::LeftButton);
        EXPECT_EQ(pic->rcMediaPos().Right, 1.0f) << "kept by OK";
    }
}

// The row of a picture over the video that sets how much of it shows through says what it holds:
// 0 for a picture that covers what lies below, 30 for one that lets 30 % through; the keyframe
// tab's row says the same.
TEST_F(PipScaleWindow, TheTransparencyRowsSayWhatTheyHold) {
    g_strLangFile = ProgramDataDir() + "Lang/English.ini";
    TImageVideo* pic = addPicture();
    ASSERT_TRUE(pic);
    ASSERT_DOUBLE_EQ(pic->VideoEditInfo()->fTransparency, 1.0) << "a new picture covers the clip";
    open(pic);
    auto* tip = panel()->findChild<QLabel*>(QStringLiteral("lblEditVideoTransparenTip"));
    ASSERT_TRUE(tip && tip->isVisible());
    EXPECT_EQ(tip->text(), QStringLiteral("Transparency"));
    ce::SliderRow* row = panel()->slider(Member::Opacity);
    EXPECT_EQ(row->valueBox()->text(), QStringLiteral("0"));
    typeInto(row->valueBox(), "30");
    paneltest::clickPanelTab(panel(), ce::EditTab::KeyFrame);
    auto* keyTip = panel()->keyFramePage()->findChild<QLabel*>(QStringLiteral("lblTrans"));
    ASSERT_TRUE(keyTip && keyTip->isVisible());
    EXPECT_EQ(keyTip->text(), QStringLiteral("Transparency"));
    panel()->CloseEdit(true);
    EXPECT_NEAR(pic->VideoEditInfo()->fTransparency, 0.7, 1e-6) << "30 % shows through";
}

// A picture stored without a scale opens at the scale its rectangle shows, computed on the
// cropped, quarter-turned picture; opening and closing records nothing; Cancel puts a scaled
// picture back.
TEST_F(PipScaleWindow, StoredRectangleTurnAndCropAndCancel) {
    TImageVideo* pic = addPicture();
    ASSERT_TRUE(pic);
    const double W = playerSize().width(), H = playerSize().height();
    TVideoEditInfo* e = pic->VideoEditInfo();
    e->nAngle = 90;
    e->rcCrop = {0, 0, 0.5f, 1}; // 80 x 120, turned 120 x 80: fitted, it spans the player's height
    e->nScalePercent = 0;
    const double fit = std::min(W / 120.0, H / 80.0), fittedW = 120.0 * fit / W, fittedH = 80.0 * fit / H;
    // Stored as the engine draws it: the unturned picture's rectangle, its pixel width the turned
    // one's height.
    const double boxW = fittedH * H / W, boxH = fittedW * W / H;
    pic->SetrcMediaPos({0.1f, 0.1f, 0.1f + float(boxW / 2), 0.1f + float(boxH / 2)});
    const size_t steps = editor().g_ListAction.size();
    open(pic);
    EXPECT_EQ(rows()->scaleRow()->position(), 5000);
    EXPECT_EQ(rows()->scaleRow()->valueBox()->text(), "50.0%");
    panel()->CloseEdit(true);
    EXPECT_EQ(editor().g_ListAction.size(), steps) << "opening and closing is no edit";

    open(pic);
    const SLIDE_RECT before = pic->rcMediaPos();
    typeInto(rows()->scaleRow()->valueBox(), "100");
    const SLIDE_RECT rc = pic->rcMediaPos();
    EXPECT_NEAR(rc.Right - rc.Left, boxW, kEps) << "the turned, cropped size fits the player";
    EXPECT_NEAR(rc.Bottom - rc.Top, boxH, kEps);
    panel()->CloseEdit(false);
    EXPECT_NEAR(pic->rcMediaPos().Right, before.Right, kEps);
    EXPECT_EQ(editor().g_ListAction.size(), steps) << "Cancel records nothing";
}

// A picture turned a quarter scales as it stands: the 160 x 120 picture turned to 120 x 160 fills
// the player's height at 100 % and half of it at 50 %, on the main track as over the video; the
// player's frame lies on the picture, and the project saved and opened again shows it the same.
TEST_F(PipScaleWindow, AQuarterTurnedPictureScalesAsItStands) {
    const QString file = folders.path() + QStringLiteral("/turned.pve");
    for (const int rowType : {Material_TYPE_VIDEO, Material_TYPE_PICTUREINVIDEO}) {
        SCOPED_TRACE(rowType);
        TImageVideo* pic = addPicture(rowType);
        ASSERT_TRUE(pic);
        ASSERT_EQ(pic->TimeLineItem()->nType, rowType);
        open(pic);
        if (rowType == Material_TYPE_VIDEO) { // a green background: the red picture alone is red
            greenBackground();
        }
        QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("btnRotateRight")), Qt::LeftButton);
        ASSERT_EQ(pic->VideoEditInfo()->nAngle, 90);
        ce::SliderRow* scale = rows()->scaleRow();
        const double W = playerSize().width(), H = playerSize().height();
        const double fit = std::min(W / 120.0, H / 160.0), fw = 120.0 * fit / W, fh = 160.0 * fit / H;
        // The turned picture's rectangle at a scale, about the centre it was given.
        auto seenAt = [&](double part) {
            const SLIDE_RECT rc = pic->rcMediaPos();
            const double cx = (rc.Left + rc.Right) / 2, cy = (rc.Top + rc.Bottom) / 2;
            return SLIDE_RECT{float(cx - fw * part / 2), float(cy - fh * part / 2), float(cx + fw * part / 2),
                              float(cy + fh * part / 2)};
        };
        typeInto(scale->valueBox(), "80"); // the box used: a scale the turn did not give
        typeInto(scale->valueBox(), "100");
        EXPECT_TRUE(showsNear(seenAt(1), 0.01))
            << "the player's height, not a part: " << describe(shownBox());
        typeInto(scale->valueBox(), "50");
        const SLIDE_RECT half = seenAt(0.5);
        EXPECT_TRUE(showsNear(half, 0.01)) << describe(shownBox());
        EXPECT_TRUE(showsAspect(120.0 / 160.0)) << describe(shownBox());
        EXPECT_EQ(scale->position(), 5000);

        // The player's frame lies on the picture (its handles half outside it).
        if (!playerPanel()->IsOverlayVisible())
            playerPanel()->ShowPictureInVideoUpLayer(pic, g_nSeekTime);
        ASSERT_TRUE(playerPanel()->IsOverlayVisible());
        const QRect frame = playerPanel()->frmPlayerUpLayer()->spImage()->geometry();
        const QSize up = playerPanel()->frmPlayerUpLayer()->size();
        EXPECT_NEAR(frame.width() - vp::kHandle, (half.Right - half.Left) * up.width(), 3);
        EXPECT_NEAR(frame.height() - vp::kHandle, (half.Bottom - half.Top) * up.height(), 3);
        panel()->CloseEdit(true);
        EXPECT_EQ(pic->VideoEditInfo()->nScalePercent, 5000);

        // Saved and opened again: the same picture at the same size, and the slider says so.
        ASSERT_TRUE(w->SaveProjectAs(file));
        ASSERT_TRUE(w->OpenProjectFile(file));
        const QList<TImageVideo*> again = itemsOf(rowType);
        ASSERT_EQ(again.size(), 1);
        pic = again[0];
        g_nSeekTime = S / 2;
        tl::transport()->SeekToTime(true, g_nSeekTime);
        EXPECT_TRUE(showsNear(half, 0.01)) << "after reopening: " << describe(shownBox());
        open(pic);
        EXPECT_EQ(rows()->scaleRow()->position(), 5000);
        panel()->CloseEdit(true);
        w->popFixedSubRegion_NewProject(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing() && itemsOf(rowType).isEmpty(); }, 10000));
    }
}

// The scale box shows the scale the picture has at every moment: a turn keeps the picture's
// rectangle, so a quarter turn changes the size it is seen at; after the turn button and after an
// angle typed into the rotation row the box already says what a click on the picture would read,
// and the picture in the player is that part of the turned picture's full fit.
TEST_F(PipScaleWindow, TheScaleBoxFollowsATurn) {
    TImageVideo* pic = addPicture();
    ASSERT_TRUE(pic);
    open(pic);
    ce::SliderRow* scale = rows()->scaleRow();
    ce::SliderRow* rotation = panel()->slider(Member::Rotation);
    const double W = playerSize().width(), H = playerSize().height();
    // Larger than half the player: placed at half its full fit, to the player's whole pixels (the
    // box says the scale of those, its drawn height within a pixel of half the fitted one).
    const double fitted = 120.0 * std::min(W / 160.0, H / 120.0);
    ASSERT_NEAR(scale->position() / 10000.0 * fitted, 0.5 * fitted, 1.5);
    const struct {
        const char* how;
        std::function<void()> turn;
        int angle;
    } turns[] = {
        {"the turn button",
         [&] {
             QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("btnRotateRight")),
                               Qt::LeftButton);
         },
         90},
        {"typed back to 0", [&] { typeInto(rotation->valueBox(), "0"); }, 0},
        {"typed 90", [&] { typeInto(rotation->valueBox(), "90"); }, 90},
        {"typed 270", [&] { typeInto(rotation->valueBox(), "270"); }, 270},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.how);
        t.turn();
        ASSERT_EQ(pic->VideoEditInfo()->nAngle, t.angle);
        const int shown = scale->position();
        const QString box = scale->valueBox()->text();
        const bool quarter = t.angle % 180 != 0;
        if (quarter)
            EXPECT_NE(shown, 5000) << "the box kept the scale of before the turn";
        // What a click on the picture in the player reads from it.
        TimelineHost::instance()->PictureEditedOnPlayer(pic, true);
        EXPECT_EQ(scale->position(), shown);
        EXPECT_EQ(scale->valueBox()->text(), box);
        // The picture seen: that part of its turned full fit.
        const double pw = quarter ? 120.0 : 160.0, ph = quarter ? 160.0 : 120.0;
        const double fit = std::min(W / pw, H / ph), part = shown / 10000.0;
        const SLIDE_RECT rc = pic->rcMediaPos();
        const double cx = (rc.Left + rc.Right) / 2, cy = (rc.Top + rc.Bottom) / 2;
        const double fw = pw * fit / W * part, fh = ph * fit / H * part;
        EXPECT_TRUE(showsNear(
            SLIDE_RECT{float(cx - fw / 2), float(cy - fh / 2), float(cx + fw / 2), float(cy + fh / 2)}, 0.01))
            << describe(shownBox());
    }
    panel()->CloseEdit(true);
}

// A shipped sticker dropped from the Stickers tab is drawn by its own size, not at a set part of
// its full fit: the box says the scale it is drawn at, as a click on the picture reads it, so that
// typing that value leaves it where it is; turned a quarter it keeps its size and the box agrees.
TEST_F(PipScaleWindow, AStickerShowsTheScaleItIsDrawnAt) {
    ASSERT_TRUE(openStickersTab());
    const int tiles = std::min<int>(2, int(w->m_netMaterials->Tiles(NET_KIND_STICKER).size()));
    ASSERT_GT(tiles, 0);
    ce::SliderRow* scale = rows()->scaleRow();
    const double W = playerSize().width(), H = playerSize().height();
    auto sameRect = [&](const SLIDE_RECT& a, const SLIDE_RECT& b) {
        return std::abs(a.Left - b.Left) * W < 1 && std::abs(a.Right - b.Right) * W < 1 &&
               std::abs(a.Top - b.Top) * H < 1 && std::abs(a.Bottom - b.Bottom) * H < 1;
    };
    auto agrees = [&](TImageVideo* item) {
        const int shown = scale->position();
        const QString box = scale->valueBox()->text();
        // What a click on the picture in the player reads from it.
        TimelineHost::instance()->PictureEditedOnPlayer(item, true);
        EXPECT_EQ(scale->position(), shown);
        EXPECT_EQ(scale->valueBox()->text(), box);
        // The same value typed: the picture stays as it is.
        const SLIDE_RECT before = item->rcMediaPos();
        QString typed = box;
        typed.remove(QLatin1Char('%'));
        typeInto(scale->valueBox(), typed.trimmed());
        EXPECT_TRUE(sameRect(item->rcMediaPos(), before))
            << box.toStdString() << " moved the picture to "
            << item->rcMediaPos().Right - item->rcMediaPos().Left << " wide from "
            << before.Right - before.Left;
        return shown;
    };
    for (int i = 0; i < tiles; ++i) {
        SCOPED_TRACE(w->m_netMaterials->Tiles(NET_KIND_STICKER)[i].info.strName.toStdString());
        ASSERT_TRUE(w->m_netMaterials->IsAvailable(NET_KIND_STICKER, i)) << "shipped, so on disk";
        QMimeData mime;
        w->NetMaterialPanel(NET_KIND_STICKER)->DragDataHandler()(&mime, NET_KIND_STICKER, i);
        ASSERT_TRUE(mime.hasFormat(QLatin1String(tl::kMaterialMimeType)));
        const PTimeLineItem last = g_ListItem->last();
        ASSERT_TRUE(vetest::dropOnTimeline(view, mime, at(S / 2, last) + QPoint(0, last->nHeight)));
        const QList<TImageVideo*> stickers = itemsOf(Material_TYPE_ANIMATION);
        ASSERT_EQ(stickers.size(), 1);
        TImageVideo* sticker = stickers.first();
        const SLIDE_RECT placed = sticker->rcMediaPos();
        ASSERT_FALSE(IsSlideRectEmpty(placed));
        g_nSeekTime = sticker->VideoItemInfo().nStartTimeLine + S / 4;
        if (tl::TransportPort* transport = tl::transport())
            transport->SeekToTime(true, g_nSeekTime);
        open(sticker);
        ASSERT_TRUE(rows()->isVisible());
        const int shown = agrees(sticker);
        EXPECT_LT(shown, 10000) << "a sticker is drawn below its full fit";
        EXPECT_TRUE(sameRect(sticker->rcMediaPos(), placed)) << "opening and typing moved it";

        // Turned a quarter: the same picture, the box says its scale as it now stands.
        QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("btnRotateRight")), Qt::LeftButton);
        ASSERT_EQ(sticker->VideoEditInfo()->nAngle, 90);
        EXPECT_TRUE(sameRect(sticker->rcMediaPos(), placed)) << "the turn resized it";
        agrees(sticker);
        EXPECT_TRUE(sameRect(sticker->rcMediaPos(), placed));
        panel()->CloseEdit(false);
        ASSERT_TRUE(editor().btnRebackClick());
        ASSERT_TRUE(itemsOf(Material_TYPE_ANIMATION).isEmpty());
    }
}

// A video or photo put on the picture-in-picture track is placed by its own size, fitted without
// enlarging into half the frame: a small one is drawn below 50 %, a large one at 50 %. Whichever
// way it came in (the library's add, a drop on the row, a paste, the add undone and redone, the
// project saved and opened again) the scale box says the scale it is drawn at: that part of its
// full fit is what the player shows, a click on the picture reads the same, and typing the shown
// value back changes nothing.
TEST_F(PipScaleWindow, ANewPictureShowsTheScaleItIsDrawnAt) {
    const double W = playerSize().width(), H = playerSize().height();
    ASSERT_GT(W, 100);
    // Below half the player either way (a 16:9 and an upright one), and a 1920 x 1080 picture,
    // larger than any player.
    const int smallW = int(W / 4) / 16 * 16;
    const struct {
        const char* what;
        QSize size;
        bool small;
    } pictures[] = {
        {"small, 16:9", QSize(smallW, smallW * 9 / 16), true},
        {"small, upright", QSize(int(H / 3) * 9 / 16, int(H / 3)), true},
        {"large", QSize(1920, 1080), false},
    };
    ce::SliderRow* scale = rows()->scaleRow();
    const QString file = folders.path() + QStringLiteral("/pictures.pve");
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.what);
        const double pw = p.size.width(), ph = p.size.height();
        const double fit = std::min(W / pw, H / ph); // the full fit, player pixels per picture pixel
        // The picture in the player: its box's value times its full fit is what
        // the player draws, and that value typed back leaves it where it is.
        auto check = [&](TImageVideo* pic, const char* how) {
            SCOPED_TRACE(how);
            ASSERT_TRUE(pic);
            ASSERT_EQ(pic->TimeLineItem()->nType, Material_TYPE_PICTUREINVIDEO);
            const TVideoItem& v = pic->VideoItemInfo();
            seekTo(v.nStartTimeLine + (v.nEndTimeLine - v.nStartTimeLine) / 4); // off the click's place
            ASSERT_NO_FATAL_FAILURE(open(pic));
            const int shown = scale->position();
            const QString box = scale->valueBox()->text();
            if (p.small) {
                EXPECT_LT(shown, 5000) << "a small picture is drawn at its own size";
                EXPECT_NEAR(shown / 10000.0 * fit * pw, pw, 0.001 * fit * pw + 1);
            } else { // half the full fit, to the player's whole pixels (of the width or height)
                EXPECT_NEAR(shown / 10000.0 * fit * pw, 0.5 * fit * pw, 1 + pw / ph);
            }
            const double part = shown / 10000.0, dw = part * fit * pw / W, dh = part * fit * ph / H;
            const SLIDE_RECT placed = pic->rcMediaPos();
            const double cx = (placed.Left + placed.Right) / 2, cy = (placed.Top + placed.Bottom) / 2;
            EXPECT_TRUE(showsAt(
                SLIDE_RECT{float(cx - dw / 2), float(cy - dh / 2), float(cx + dw / 2), float(cy + dh / 2)}))
                << box.toStdString() << " of the full fit, the player shows " << describe(shownBox());
            TimelineHost::instance()->PictureEditedOnPlayer(pic, true);
            EXPECT_EQ(scale->position(), shown) << "what a click on the picture reads";
            QString typed = box;
            typed.remove(QLatin1Char('%'));
            typeInto(scale->valueBox(), typed.trimmed());
            EXPECT_TRUE(samePlace(pic->rcMediaPos(), placed))
                << box.toStdString() << " typed resized the picture from " << placed.Right - placed.Left
                << " to " << pic->rcMediaPos().Right - pic->rcMediaPos().Left << " of the player";
            panel()->CloseEdit(false);
        };

        seekTo(0);
        const tl::MaterialTile tile = redTile(p.size);
        TImageVideo* added = add(tile, Material_TYPE_PICTUREINVIDEO);
        check(added, "added to the picture-in-picture track");
        {
            // Reset on the Video tab: half the full fit, about the centre, and the box says so.
            SCOPED_TRACE("reset");
            ASSERT_NO_FATAL_FAILURE(open(added));
            ASSERT_NO_FATAL_FAILURE(paneltest::clickPanelReset(panel()));
            EXPECT_EQ(scale->position(), 5000);
            EXPECT_EQ(scale->valueBox()->text(), "50.0%");
            const double dw = 0.5 * fit * pw / W, dh = 0.5 * fit * ph / H;
            EXPECT_TRUE(showsAt(SLIDE_RECT{float(0.5 - dw / 2), float(0.5 - dh / 2), float(0.5 + dw / 2),
                                           float(0.5 + dh / 2)}))
                << describe(shownBox());
            panel()->CloseEdit(false);
        }

        PTimeLineItem row = added->TimeLineItem();
        ASSERT_TRUE(dropTile(tile, at(4 * S, row))) << "the row takes the drop";
        QList<TImageVideo*> pips = itemsOf(Material_TYPE_PICTUREINVIDEO);
        ASSERT_EQ(pips.size(), 2);
        TImageVideo* dropped = pips[0] == added ? pips[1] : pips[0];
        check(dropped, "dropped on the row");

        ASSERT_TRUE(editor().btnRebackClick());
        ASSERT_EQ(itemsOf(Material_TYPE_PICTUREINVIDEO).size(), 1) << "the drop undone";
        ASSERT_TRUE(editor().btnRecoverClick());
        pips = itemsOf(Material_TYPE_PICTUREINVIDEO);
        ASSERT_EQ(pips.size(), 2);
        check(pips[0] == added ? pips[1] : pips[0], "the drop undone and redone");

        editor().CopyItems({added});
        TImageVideo* pasted = nullptr;
        ASSERT_EQ(editor().PasteItems(8 * S, &pasted), 1);
        check(pasted, "pasted");

        ASSERT_TRUE(w->SaveProjectAs(file));
        ASSERT_TRUE(w->OpenProjectFile(file));
        pips = itemsOf(Material_TYPE_PICTUREINVIDEO);
        ASSERT_EQ(pips.size(), 3);
        for (TImageVideo* pic : pips)
            check(pic, "in the project opened again");

        w->popFixedSubRegion_NewProject(0);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w->isEditing() && itemsOf(Material_TYPE_PICTUREINVIDEO).isEmpty(); }, 10000));
    }
}

// A project file may give a picture no rectangle (other programs and older versions leave out what
// equals the reader's default; so did our own sample): opened, each picture holds the place the
// player draws it at. The box says that scale (a main-track picture's full fit is 100 %), the
// position boxes say where it stands (never "-0"), and a nudge of the box scales it from there.
TEST_F(PipScaleWindow, APictureTheFileGivesNoRectangleScalesFromWhereItIsDrawn) {
    const struct {
        const char* what;
        int rowType;
        QSize size;
    } pictures[] = {
        {"main track, the frame's shape", Material_TYPE_VIDEO, QSize(1280, 720)},
        {"main track, 4:3", Material_TYPE_VIDEO, QSize(640, 480)},
        {"picture over the video", Material_TYPE_PICTUREINVIDEO, QSize(1280, 720)},
    };
    ce::SliderRow* scale = rows()->scaleRow();
    const QString file = folders.path() + QStringLiteral("/no-rectangle.pve");
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.what);
        seekTo(0);
        TImageVideo* added = add(redTile(p.size), p.rowType == Material_TYPE_VIDEO ? -1 : p.rowType);
        ASSERT_TRUE(added);
        const SLIDE_RECT placed = added->rcMediaPos();
        // A main-track picture is fitted to the frame; one over the video at half that, to whole
        // pixels of the player: what its panel says when it is added.
        int percent = 10000;
        if (p.rowType != Material_TYPE_VIDEO) {
            seekTo(S / 2);
            ASSERT_NO_FATAL_FAILURE(open(added));
            percent = scale->position();
            EXPECT_NEAR(percent, 5000, 100);
            panel()->CloseEdit(false);
        }
        ASSERT_TRUE(w->SaveProjectAs(file));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(f.readAll());
            f.close();
            const QRegularExpression rect(QStringLiteral(R"("rcMediaPos":\{[^}]*\},?)"));
            ASSERT_TRUE(text.contains(rect));
            text.remove(rect);
            text.replace(QRegularExpression(QStringLiteral(",\\s*\\}")), QStringLiteral("}"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toUtf8());
        }
        ASSERT_TRUE(w->OpenProjectFile(file));
        const QList<TImageVideo*> items = itemsOf(p.rowType);
        ASSERT_EQ(items.size(), 1);
        TImageVideo* pic = items.first();
        EXPECT_TRUE(samePlace(pic->rcMediaPos(), placed)) << "opened where the player draws it";
        seekTo(S / 2);
        ASSERT_NO_FATAL_FAILURE(open(pic));
        EXPECT_EQ(scale->position(), percent);
        EXPECT_EQ(scale->valueBox()->text(), QString::asprintf("%.1f%%", percent / 100.0));
        const double W = playerSize().width(), H = playerSize().height();
        EXPECT_EQ(rows()->positionBox(false)->text(), QString::number(std::lround(W * placed.Left)));
        EXPECT_EQ(rows()->positionBox(true)->text(), QString::number(std::lround(H * placed.Top)));
        EXPECT_TRUE(showsAt(placed)) << describe(shownBox());

        // One step up, then a typed 101 %: from the drawn size about its centre, still drawn.
        const double cx = (placed.Left + placed.Right) / 2, cy = (placed.Top + placed.Bottom) / 2;
        const double w0 = placed.Right - placed.Left, h0 = placed.Bottom - placed.Top;
        auto expectScaled = [&](double by) {
            const SLIDE_RECT rc = pic->rcMediaPos();
            EXPECT_NEAR(rc.Right - rc.Left, w0 * by, 1.0 / W);
            EXPECT_NEAR(rc.Bottom - rc.Top, h0 * by, 1.0 / H);
            EXPECT_NEAR((rc.Left + rc.Right) / 2, cx, 1.0 / W);
            EXPECT_NEAR((rc.Top + rc.Bottom) / 2, cy, 1.0 / H);
            EXPECT_TRUE(showsAt(rc)) << "the player shows " << describe(shownBox());
            for (bool y : {false, true})
                EXPECT_NE(rows()->positionBox(y)->text(), QStringLiteral("-0"));
        };
        QTest::mouseClick(scale->upButton(), Qt::LeftButton);
        EXPECT_EQ(scale->position(), percent + 10);
        expectScaled((percent + 10) / double(percent));
        const int typed = percent / 100 + 1;
        typeInto(scale->valueBox(), QString::number(typed));
        EXPECT_EQ(scale->position(), typed * 100);
        expectScaled(typed * 100 / double(percent));
        panel()->CloseEdit(false);

        w->popFixedSubRegion_NewProject(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing() && itemsOf(p.rowType).isEmpty(); }, 10000));
    }
}

// The position boxes hold the top-left corner of the picture as it is drawn, turned or not: after
// a turn (the turn button, or an angle typed) they say where the turned picture stands in the
// player, typing the shown values back moves nothing, and a typed place is where the player and
// the exported file show the picture's corner.
TEST_F(PipScaleWindow, ThePositionBoxesSayWhereTheTurnedPictureStands) {
    TImageVideo* pic = addPicture();
    ASSERT_TRUE(pic);
    open(pic);
    const double W = playerSize().width(), H = playerSize().height();
    QLineEdit* xBox = rows()->positionBox(false);
    QLineEdit* yBox = rows()->positionBox(true);
    ce::SliderRow* rotation = panel()->slider(Member::Rotation);
    auto* turnRight = panel()->findChild<QPushButton*>(QStringLiteral("btnRotateRight"));
    ASSERT_TRUE(turnRight);
    // Off the centre, so that a place that forgot the turn would show.
    typeInto(xBox, QString::number(int(W / 10)));
    typeInto(yBox, QString::number(int(H / 12)));
    // What the boxes show is the corner of the red picture the player draws.
    auto boxesShowThePlayer = [&] {
        return QTest::qWaitFor(
            [&] {
                const QRectF b = shownBox();
                return !b.isEmpty() && std::abs(b.left() * W - xBox->text().toDouble()) < 3 &&
                       std::abs(b.top() * H - yBox->text().toDouble()) < 3;
            },
            5000);
    };
    ASSERT_TRUE(boxesShowThePlayer()) << xBox->text().toStdString() << ", " << yBox->text().toStdString()
                                      << " against " << describe(shownBox());
    const struct {
        const char* how;
        std::function<void()> turn;
        int angle;
    } turns[] = {
        {"the turn button", [&] { QTest::mouseClick(turnRight, Qt::LeftButton); }, 90},
        {"the turn button twice", [&] { QTest::mouseClick(turnRight, Qt::LeftButton); }, 180},
        {"typed 270", [&] { typeInto(rotation->valueBox(), "270"); }, 270},
        {"typed 0", [&] { typeInto(rotation->valueBox(), "0"); }, 0},
        {"typed 30", [&] { typeInto(rotation->valueBox(), "30"); }, 30},
        {"typed 90", [&] { typeInto(rotation->valueBox(), "90"); }, 90},
    };
    int step = 0;
    for (const auto& t : turns) {
        SCOPED_TRACE(t.how);
        t.turn();
        ASSERT_EQ(pic->VideoEditInfo()->nAngle, t.angle);
        EXPECT_TRUE(boxesShowThePlayer()) << xBox->text().toStdString() << ", " << yBox->text().toStdString()
                                          << " against " << describe(shownBox());
        // The shown values typed back: the picture stays.
        const SLIDE_RECT before = pic->rcMediaPos();
        typeInto(xBox, xBox->text());
        typeInto(yBox, yBox->text());
        EXPECT_TRUE(samePlace(pic->rcMediaPos(), before)) << "typing the shown place moved the picture";
        // A new place typed: the turned picture's corner goes there.
        const int x = int(W / 8) + 7 * step, y = int(H / 10) + 5 * step;
        ++step;
        typeInto(xBox, QString::number(x));
        typeInto(yBox, QString::number(y));
        EXPECT_EQ(xBox->text(), QString::number(x));
        EXPECT_EQ(yBox->text(), QString::number(y));
        EXPECT_TRUE(boxesShowThePlayer())
            << x << ", " << y << " typed, the player shows " << describe(shownBox());
    }

    // Kept by OK; the exported frame shows the turned picture's corner where the boxes say.
    const double x = xBox->text().toDouble() / W, y = yBox->text().toDouble() / H;
    const QRectF drawn = shownBox();
    panel()->CloseEdit(true);
    EXPECT_EQ(pic->VideoEditInfo()->nAngle, 90);
    Exported exported;
    ASSERT_NO_FATAL_FAILURE(exportProject(exported));
    const QRectF red = exported.red();
    EXPECT_NEAR(red.left(), x, 3.0 / exported.width) << describe(red);
    EXPECT_NEAR(red.top(), y, 3.0 / exported.height) << describe(red);
    EXPECT_NEAR(red.width(), drawn.width(), 3.0 / exported.width) << describe(red);
    EXPECT_NEAR(red.height(), drawn.height(), 3.0 / exported.height) << describe(red);
}

// A clip of the main track is fitted to the frame: turned a quarter by the turn button or a typed
// angle it keeps its 100 %, and 100 % is the turned picture's full fit (it fills the player's
// height as it now stands).
TEST_F(PipScaleWindow, AMainTrackPictureTurnedStaysFitted) {
    TImageVideo* pic = addPicture(Material_TYPE_VIDEO);
    ASSERT_TRUE(pic);
    ASSERT_EQ(pic->TimeLineItem()->nType, Material_TYPE_VIDEO);
    open(pic);
    greenBackground();
    ce::SliderRow* scale = rows()->scaleRow();
    ASSERT_EQ(scale->position(), 10000);
    const double W = playerSize().width(), H = playerSize().height();
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed 90" : "the turn button");
        if (typed) {
            typeInto(panel()->slider(Member::Rotation)->valueBox(), "0");
            ASSERT_EQ(pic->VideoEditInfo()->nAngle, 0);
            typeInto(panel()->slider(Member::Rotation)->valueBox(), "90");
        } else {
            QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("btnRotateRight")),
                              Qt::LeftButton);
        }
        ASSERT_EQ(pic->VideoEditInfo()->nAngle, 90);
        EXPECT_EQ(scale->position(), 10000);
        const double fit = std::min(W / 120.0, H / 160.0), fw = 120.0 * fit / W, fh = 160.0 * fit / H;
        EXPECT_TRUE(showsNear(
            SLIDE_RECT{float(0.5 - fw / 2), float(0.5 - fh / 2), float(0.5 + fw / 2), float(0.5 + fh / 2)},
            0.01))
            << describe(shownBox());
        TimelineHost::instance()->PictureEditedOnPlayer(pic, true);
        EXPECT_EQ(scale->position(), 10000) << "what a click on the picture reads";
    }
    panel()->CloseEdit(true);
}

// A picture over the video plays forwards only: its panel has no reverse-play row, while a
// main-track clip's panel keeps it. The keep-aspect box wears the skin's check pictures, the
// "@2x" ones on a dense screen.
TEST_F(PipScaleWindow, NoReverseRowOverTheVideoAndKeepAspectWearsTheSkin) {
    TImageVideo* main = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(main);
    open(main);
    ASSERT_TRUE(reverseBox());
    EXPECT_TRUE(reverseBox()->isVisible()) << "a main-track clip plays backwards on request";
    panel()->CloseEdit(true);

    g_nSeekTime = 0;
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false), Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->TimeLineItem()->nType, Material_TYPE_PICTUREINVIDEO);
    ASSERT_EQ(clip->VideoItemInfo().bImage, 0) << "a video, which has a reverse row elsewhere";
    const double keptDpi = g_fDPI;
    struct RestoreDpi {
        double dpi;
        ~RestoreDpi() { g_fDPI = dpi; }
    } restore{keptDpi};
    for (const double dpi : {1.0, 2.0}) {
        SCOPED_TRACE(dpi);
        g_fDPI = dpi;
        open(clip);
        ASSERT_EQ(panel()->EditType(), 3);
        EXPECT_FALSE(reverseBox()->isVisible());
        QCheckBox* keep = rows()->keepAspectBox();
        ASSERT_TRUE(keep->isVisible());
        const QString style = keep->styleSheet(), twin = dpi > 1 ? "@2x" : "";
        EXPECT_TRUE(style.contains("chk_Check" + twin + ".png")) << style.toStdString();
        EXPECT_TRUE(style.contains("chk_NoCheck" + twin + ".png")) << style.toStdString();
        // The pictures are what shows: the ticked box carries the skin's accent, the empty one not.
        auto accent = [keep] {
            const QImage look = keep->grab().toImage();
            int n = 0;
            for (int y = 0; y < look.height(); ++y)
                for (int x = 0; x < look.height() && x < look.width(); ++x) {
                    const QColor c = look.pixelColor(x, y);
                    n += c.blue() > 200 && c.red() < 120;
                }
            return n;
        };
        const bool was = keep->isChecked();
        const int before = accent();
        QTest::mouseClick(keep, Qt::LeftButton);
        ASSERT_NE(keep->isChecked(), was);
        const int after = accent();
        EXPECT_GT(keep->isChecked() ? after : before, 4 * std::max(1, keep->isChecked() ? before : after))
            << before << " accent pixels before, " << after << " after";
        panel()->CloseEdit(false);
    }
}

// Turning a picture with the handle on the player's frame turns it through the panel's rotation
// row: the row shows the angle at once, OK keeps it as one undo step, Cancel puts the picture
// back straight.
TEST_F(PipScaleWindow, TheRotationRowFollowsATurnOnThePlayer) {
    TImageVideo* pic = addPicture();
    ASSERT_TRUE(pic);
    open(pic);
    ASSERT_EQ(panel()->EditType(), 3);
    ce::SliderRow* rotation = panel()->slider(Member::Rotation);
    ASSERT_TRUE(rotation->isVisible());
    ASSERT_EQ(rotation->position(), 0);
    if (!playerPanel()->IsOverlayVisible())
        playerPanel()->ShowPictureInVideoUpLayer(pic, g_nSeekTime);
    ASSERT_TRUE(playerPanel()->IsOverlayVisible());
    ASSERT_TRUE(showsAspect(160.0 / 120.0)) << describe(shownBox());
    const size_t steps = editor().g_ListAction.size();

    const int angle = quarterTurnOnPlayer();
    ASSERT_NEAR(angle, 90, 3) << "a quarter turn on the player";
    EXPECT_EQ(rotation->position(), angle);
    EXPECT_EQ(rotation->valueBox()->text(), QString::number(angle) + "°");
    EXPECT_TRUE(rotation->resetButton()->isVisible());
    EXPECT_EQ(pic->VideoEditInfo()->nAngle, angle);
    EXPECT_TRUE(showsAspect(120.0 / 160.0))
        << "the player shows the picture turned: " << describe(shownBox());
    EXPECT_TRUE(panel()->IsInEditStatus()) << "the turn leaves the panel open";
    EXPECT_EQ(editor().g_ListAction.size(), steps) << "the panel keeps its own undo step";

    // OK keeps the angle as one step; undo turns the picture back.
    auto* close = panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit"));
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_FALSE(panel()->IsInEditStatus());
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1);
    EXPECT_EQ(pic->VideoEditInfo()->nAngle, angle);
    EXPECT_TRUE(showsAspect(120.0 / 160.0)) << describe(shownBox());
    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(pic->VideoEditInfo()->nAngle, 0);
    EXPECT_TRUE(showsAspect(160.0 / 120.0)) << "undo: " << describe(shownBox());

    // Cancel drops a turn made on the player.
    open(pic);
    EXPECT_EQ(rotation->position(), 0);
    if (!playerPanel()->IsOverlayVisible())
        playerPanel()->ShowPictureInVideoUpLayer(pic, g_nSeekTime);
    ASSERT_NEAR(quarterTurnOnPlayer(), 90, 3);
    EXPECT_EQ(rotation->position(), pic->VideoEditInfo()->nAngle);
    EXPECT_TRUE(showsAspect(120.0 / 160.0)) << describe(shownBox());
    const size_t before = editor().g_ListAction.size();
    panel()->CloseEdit(false);
    EXPECT_EQ(pic->VideoEditInfo()->nAngle, 0);
    EXPECT_EQ(editor().g_ListAction.size(), before);
    EXPECT_TRUE(showsAspect(160.0 / 120.0)) << "after Cancel: " << describe(shownBox());

    // A main-track clip's panel follows a turn on the player the same way.
    g_nSeekTime = 4 * S;
    TImageVideo* main = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(main);
    playerPanel()->transport().SeekToTime(main->VideoItemInfo().nStartTimeLine + S / 2, true);
    open(main);
    ASSERT_EQ(panel()->EditType(), 0);
    if (!playerPanel()->IsOverlayVisible())
        playerPanel()->ShowPictureInVideoUpLayer(main, g_nSeekTime);
    ASSERT_TRUE(playerPanel()->IsOverlayVisible());
    // The frame fills the player's height, its handle lies below the player: turned by its own steps.
    TfrmPlayerUpLayer* up = playerPanel()->frmPlayerUpLayer();
    const QPoint hand = up->imgHand()->geometry().center();
    up->imgHandMouseDown(hand);
    up->imgHandMouseMove(hand + QPoint(-120, -120));
    up->imgHandMouseUp();
    const int turned = up->spImage()->Angle();
    EXPECT_NE(turned, 0);
    EXPECT_EQ(rotation->position(), turned);
    EXPECT_EQ(main->VideoEditInfo()->nAngle, turned);
    panel()->CloseEdit(true);
    EXPECT_EQ(main->VideoEditInfo()->nAngle, turned) << "OK keeps the turn";
}

// The turn buttons of the clip panel turn the player's frame with the picture: turned a quarter
// it lies across the player, turned back it stands as before (not the outline of the last turn).
TEST_F(PipScaleWindow, ThePlayersFrameFollowsTheTurnButtons) {
    TImageVideo* main = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(main);
    playerPanel()->transport().SeekToTime(main->VideoItemInfo().nStartTimeLine + S / 2, true);
    open(main);
    if (!playerPanel()->IsOverlayVisible())
        playerPanel()->ShowPictureInVideoUpLayer(main, g_nSeekTime);
    ASSERT_TRUE(playerPanel()->IsOverlayVisible());
    TfrmPlayerUpLayer* up = playerPanel()->frmPlayerUpLayer();
    const QRect upright = up->spImage()->geometry();
    ASSERT_EQ(up->spImage()->Angle(), 0);
    auto* right = panel()->findChild<QPushButton*>(QStringLiteral("btnRotateRight"));
    auto* left = panel()->findChild<QPushButton*>(QStringLiteral("btnRotateLeft"));
    ASSERT_TRUE(right && left);

    QTest::mouseClick(right, Qt::LeftButton);
    ASSERT_EQ(main->VideoEditInfo()->nAngle, 90);
    EXPECT_EQ(up->spImage()->Angle(), 90);
    const QRect across = up->spImage()->geometry();
    EXPECT_NE(across.size(), upright.size()) << "the 4:3 frame turned a quarter";

    QTest::mouseClick(left, Qt::LeftButton);
    ASSERT_EQ(main->VideoEditInfo()->nAngle, 0);
    EXPECT_EQ(up->spImage()->Angle(), 0);
    EXPECT_EQ(up->spImage()->geometry(), upright) << "back to the frame of before";
    panel()->CloseEdit(true);
}

} // namespace PipScaleWindowTest_cpp

namespace PipScaleWindowTest_cpp {

// The position boxes count the player's pixels: after the window, and with it the player, changes
// size, they say the picture's place in the new pixels, and a value typed back moves nothing.
TEST_F(PipScaleWindow, ThePositionBoxesFollowThePlayersSize) {
    TImageVideo* pic = addPicture();
    ASSERT_TRUE(pic);
    open(pic);
    typeInto(rows()->positionBox(false), "30");
    typeInto(rows()->positionBox(true), "20");
    const SLIDE_RECT placed = pic->rcMediaPos();
    for (const QSize window :
         {QSize(w->width() + 300, w->height() + 200), QSize(w->width() - 200, w->height())}) {
        SCOPED_TRACE(std::to_string(window.width()) + "x" + std::to_string(window.height()));
        const QSize before = playerSize();
        w->resize(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return playerSize() != before; }, 5000))
            << "the player kept its size";
        const double W = playerSize().width(), H = playerSize().height();
        EXPECT_EQ(rows()->positionBox(false)->text(), QString::number(std::lround(W * placed.Left)));
        EXPECT_EQ(rows()->positionBox(true)->text(), QString::number(std::lround(H * placed.Top)));
        for (bool y : {false, true})
            typeInto(rows()->positionBox(y), rows()->positionBox(y)->text());
        EXPECT_NEAR(pic->rcMediaPos().Left, placed.Left, 1.0 / W) << "typed back, it moved";
        EXPECT_NEAR(pic->rcMediaPos().Top, placed.Top, 1.0 / H) << "typed back, it moved";
    }
}

} // namespace PipScaleWindowTest_cpp
