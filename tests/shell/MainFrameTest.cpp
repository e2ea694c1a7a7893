// The borderless main window as a user drives it: panel layout at several sizes, the
// splitters, the edge resize, maximise, restore and double-click, and the shortcuts
// through the real key hook, with text fields keeping their keys.
#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "keyhook/KeyHook.h"
#include "player/PlayOptionBar.h"
#include "shell/KeyRouting.h"
#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "shell/ShellGlobals.h"
#include "shell/StartWindowAnswerer.h"
#include "startpage/StartPage.h"
#include "support/ShellTestSupport.h"
#include "timeline/TimelineView.h"
#include "widgets/ColorPaletteFrm.h"
#include "widgets/FMScrollBar.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace MainFrameTest_cpp {

namespace {
struct MainFrame : ::testing::Test {
    void SetUp() override {
        EnsureTestApp();
        g_strLangFile.clear();
        answerer = std::make_unique<StartWindowAnswerer>();
        w = new TfrmMain(QStringList());
        CreateSatelliteWindows(w);
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
        ASSERT_TRUE(activateAndWait(w));
    }
    void TearDown() override {
        for (int c = 0; c <= int(keys::Command::MaterialDeleteRect); ++c)
            SetShortcutCommand(keys::Command(c), {});
        w->popFile_ExitAppClick(w->popFile_ExitApp);
        delete w;
        answerer.reset();
    }
    void setSize(QSize size) {
        w->btnRestoreClick(nullptr);
        w->setMinimumSize(0, 0);
        w->setGeometry(QRect(QPoint(0, 0), size));
        QApplication::processEvents();
    }
    // Checks what every layout keeps, as the user sees it.
    void expectLayout(const char* where) {
        SCOPED_TRACE(where);
        const QRect m = w->pnMaterial->geometry(), p = w->pnPlayCtrl->geometry(), e = w->pnEdit->geometry(),
                    o = w->pnOption->geometry();
        EXPECT_EQ(p.left(), m.right() + 1 + 2);
        EXPECT_EQ(e.left(), p.right() + 1 + 2);
        EXPECT_LE(e.right(), w->width() - 1);
        EXPECT_LE(o.bottom(), w->height() - 1);
        EXPECT_EQ(m.bottom() + 1 + 2, o.top());
        EXPECT_FALSE(m.intersects(p) || p.intersects(e) || m.intersects(o) || e.intersects(o));
        EXPECT_GE(o.top(), ScaleSize(300));
        EXPECT_GT(m.top(), w->pnTitle->geometry().bottom());
        if (w->width() >= 1288) {
            EXPECT_GE(m.width(), 420);
            EXPECT_GE(p.width(), 440);
            EXPECT_GE(e.width(), 420);
        }
        // The timeline's scroll box fills its panel below the tool strip.
        EXPECT_EQ(w->sbOption->width(), o.width());
    }
    std::unique_ptr<IsolatedUserFolders> folders = std::make_unique<IsolatedUserFolders>();
    std::unique_ptr<StartWindowAnswerer> answerer;
    TfrmMain* w = nullptr;
};
} // namespace

TEST_F(MainFrame, LayoutAtSeveralSizes) {
    // The first layout, before any resize, already keeps the rules (here on the small
    // offscreen screen, where the window starts at the work area's size).
    expectLayout("as the window first shows");
    for (QSize size :
         {QSize(1280, 720), QSize(1920, 1080), QSize(1366, 768), QSize(1600, 1000), QSize(1100, 650)}) {
        setSize(size);
        expectLayout(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    }
    // The library tabs: compact below ScaleByDpi(560) of tab column height.
    auto* icon = w->findChild<QWidget*>(QStringLiteral("btnTabVideo"));
    ASSERT_NE(icon, nullptr);
    setSize(QSize(1280, 720));
    EXPECT_LT(w->pnMaterial_Left->height(), 560);
    EXPECT_FALSE(icon->isVisible());
    setSize(QSize(1920, 1200));
    EXPECT_GE(w->pnMaterial_Left->height(), 560);
    EXPECT_TRUE(icon->isVisible());
    expectLayout("tall");
}

// The player's aspect caption and selector in both languages: beside the transport buttons on a
// large window, and shown on a second row of the control bar at the smallest window (1280 x 720),
// where the row beside the buttons is too narrow for them; nothing lies over another control and
// the picture stays above the bar.
TEST_F(MainFrame, TheAspectCaptionShowsAtTheSmallestWindow) {
    auto* bar = w->findChild<vp::TPlayOptionBar*>(QStringLiteral("pnPlayOption"));
    ASSERT_NE(bar, nullptr);
    for (const char* language : {"Chinese(Simplified)", "English"}) {
        w->SetLanguage(QString::fromLatin1(language));
        for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
            setSize(size);
            SCOPED_TRACE(QStringLiteral("%1 at %2x%3")
                             .arg(language)
                             .arg(size.width())
                             .arg(size.height())
                             .toStdString());
            QWidget* const aspect[] = {bar->lblAspectRatioTip, bar->lblAspectRatio, bar->imgAspectRatio,
                                       bar->btnSelectAspect};
            for (QWidget* c : aspect) {
                EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();
                EXPECT_TRUE(bar->rect().contains(c->geometry())) << c->objectName().toStdString();
            }
            ASSERT_FALSE(bar->lblAspectRatioTip->text().isEmpty());
            EXPECT_GE(bar->lblAspectRatioTip->width(), bar->lblAspectRatioTip->sizeHint().width())
                << "not cut";
            // The caption ends where the selector's picture starts, on the selector's line.
            EXPECT_LE(bar->lblAspectRatioTip->geometry().right(), bar->lblAspectRatio->x());
            EXPECT_LE(std::abs(bar->lblAspectRatioTip->geometry().center().y() -
                               bar->imgAspectRatio->geometry().center().y()),
                      2);
            const QWidget* const others[] = {bar->btnPlay,       bar->btnStop,        bar->btnVolume,
                                             bar->btnFullScreen, bar->lblCurrentTime, bar->lblTotalTime};
            for (QWidget* c : aspect)
                for (const QWidget* o : others)
                    EXPECT_FALSE(c->geometry().intersects(o->geometry()))
                        << c->objectName().toStdString() << " over " << o->objectName().toStdString();
            const bool large = size.width() == 1920;
            EXPECT_EQ(bar->height(),
                      large ? vp::TPlayOptionBar::RowHeight() : bar->WantedHeight(bar->width(), false));
            if (large) // one row, left of the volume button as designed
                EXPECT_EQ(bar->imgAspectRatio->geometry().right() + 1, bar->btnVolume->x() - 20);
            else
                EXPECT_GT(bar->imgAspectRatio->y(), bar->btnPlay->geometry().center().y())
                    << "on the second row";
            // The picture stands above the bar.
            EXPECT_LE(w->pnPlay->geometry().bottom(), bar->y());
        }
    }
}

TEST_F(MainFrame, SplittersFollowThePointerWithinTheirClamps) {
    setSize(QSize(1920, 1080));
    // Timeline splitter: the gap above the timeline.
    const int gapY = w->pnOption->y() - 1;
    QTest::mouseMove(w, QPoint(900, gapY));
    EXPECT_EQ(w->cursor().shape(), Qt::SplitVCursor);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(900, gapY));
    QTest::mouseMove(w, QPoint(900, 600));
    EXPECT_EQ(w->pnOption->y(), 600);
    QTest::mouseMove(w, QPoint(900, 1075));
    EXPECT_EQ(w->pnOption->height(), 240) << "far down: s(240) high";
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(900, 1075));
    expectLayout("after the timeline splitter");

    // Library/player splitter to the far left, then the player/property splitter to the far right.
    const int y = w->pnPlayCtrl->y() + 50;
    QTest::mouseMove(w, QPoint(w->pnPlayCtrl->x() - 1, y));
    EXPECT_EQ(w->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(w->pnPlayCtrl->x() - 1, y));
    QTest::mouseMove(w, QPoint(20, y));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(20, y));
    EXPECT_EQ(w->pnMaterial->width(), 420);
    expectLayout("library at its minimum");
    QTest::mouseMove(w, QPoint(w->pnEdit->x() - 1, y));
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(w->pnEdit->x() - 1, y));
    QTest::mouseMove(w, QPoint(1915, y));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(1915, y));
    EXPECT_EQ(w->pnEdit->width(), 420);
    expectLayout("property panel at its minimum");
}

TEST_F(MainFrame, EdgeResizeWithoutWindowManagerUsesTheOutline) {
    setSize(QSize(1300, 800));
    w->setMinimumSize(1000, 600);
    const QPoint edge(w->width() - 1, 400);
    QTest::mouseMove(w, edge);
    EXPECT_EQ(w->cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(w, Qt::LeftButton, {}, edge);
    QTest::mouseMove(w, edge + QPoint(60, 0));
    QTest::mouseRelease(w, Qt::LeftButton, {}, edge + QPoint(60, 0));
    QApplication::processEvents();
    EXPECT_EQ(w->width(), 1360);
    EXPECT_EQ(w->height(), 800);
    expectLayout("wider by the right edge");
    // Far inward the window stops at 1280 x 720, not at its own (smaller) minimum size.
    const QPoint corner(w->width() - 1, w->height() - 1);
    QTest::mouseMove(w, corner);
    EXPECT_EQ(w->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mousePress(w, Qt::LeftButton, {}, corner);
    QTest::mouseMove(w, corner - QPoint(900, 900));
    QTest::mouseRelease(w, Qt::LeftButton, {}, corner - QPoint(900, 900));
    QApplication::processEvents();
    EXPECT_EQ(w->size(), QSize(1280, 720));
    EXPECT_EQ(w->pos(), QPoint(0, 0)) << "the opposite edges stay";
}

TEST_F(MainFrame, MaximiseRestoreAndDoubleClick) {
    const QRect area = w->screen()->availableGeometry();
    w->btnMaxClick(nullptr);
    EXPECT_TRUE(w->m_bMax);
    EXPECT_FALSE(w->m_bEnableMove);
    EXPECT_EQ(w->geometry(), area);
    EXPECT_FALSE(w->btnMax->isVisibleTo(w));
    EXPECT_TRUE(w->btnRestore->isVisibleTo(w));
    // Restoring a rectangle the size of the work area gives 7/8 of it, centred (at least the minimum).
    w->m_orgPos = area;
    w->btnRestoreClick(w->btnRestore);
    EXPECT_FALSE(w->m_bMax);
    EXPECT_TRUE(w->m_bEnableMove);
    const QSize expected(std::max(area.width() * 7 / 8, w->minimumWidth()),
                         std::max(area.height() * 7 / 8, w->minimumHeight()));
    EXPECT_EQ(w->size(), expected);
    // Double-clicking the title bar maximises and restores again (a window inside the work area).
    w->setGeometry(QRect(area.topLeft() + QPoint(10, 10),
                         QSize(std::min(w->minimumWidth() + 10, area.width() - 20), area.height() - 100)));
    const QRect before = w->geometry();
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2 + 40, 5));
    EXPECT_TRUE(w->m_bMax);
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2 + 40, 5));
    QApplication::processEvents();
    EXPECT_FALSE(w->m_bMax);
    EXPECT_EQ(w->geometry(), before);
    EXPECT_TRUE(w->m_bEnableMove) << "the release after the double-click allows moving again";
}

TEST_F(MainFrame, DragFromTheMaximisedTitleBarRestores) {
    w->btnMaxClick(nullptr);
    w->m_orgPos = QRect(100, 100, 900, 600);
    const QPoint press(w->width() / 2 + 40, 10);
    QTest::mousePress(w, Qt::LeftButton, {}, press);
    QTest::mouseMove(w, press + QPoint(4, 0));
    EXPECT_TRUE(w->m_bMax) << "4 px restore nothing";
    QTest::mouseMove(w, press + QPoint(5, 0));
    EXPECT_FALSE(w->m_bMax);
    EXPECT_EQ(w->size(), QSize(std::max(900, w->minimumWidth()), std::max(600, w->minimumHeight())));
    QTest::mouseRelease(w, Qt::LeftButton, {}, press + QPoint(5, 0));
}

TEST_F(MainFrame, PaintedScrollBarsAndSatellitesAreInstalled) {
    ASSERT_NE(w->m_ListSrcollbar, nullptr);
    ASSERT_FALSE(w->m_ListSrcollbar->isEmpty());
    EXPECT_EQ(w->m_ListSrcollbar->first()->FControl, static_cast<QWidget*>(w->sbOption));
    EXPECT_NE(frmDisplayPickColor, nullptr);
    EXPECT_NE(frmDisplayPickColorValue, nullptr);
    ASSERT_NE(frmHalfTransLayer, nullptr);
    ShowHalfTransLayer(w, 100);
    EXPECT_TRUE(frmHalfTransLayer->isVisible());
    EXPECT_EQ(frmHalfTransLayer->Alpha(), 100);
    EXPECT_EQ(frmHalfTransLayer->size(), w->size());
    CloseHalfTransLayer();
    EXPECT_FALSE(frmHalfTransLayer->isVisible());
    EXPECT_EQ(ShowColorPalette(QPoint(50, 50)), frmColorPalette);
    EXPECT_TRUE(frmColorPalette->isVisible());
    frmColorPalette->close();
}

TEST_F(MainFrame, ShortcutsRunThroughTheKeyHookAndTextFieldsKeepTheirKeys) {
    ASSERT_TRUE(KeyBoardHookInstalled());
    int deletes = 0, undos = 0;
    SetShortcutCommand(keys::Command::DeleteTimelineItems, [&] { ++deletes; });
    SetShortcutCommand(keys::Command::Undo, [&] { ++undos; });
    auto* number = new QSpinBox(w->pnEdit);
    number->setValue(12);
    number->show();
    number->setFocus();
    QTest::keyClick(number, Qt::Key_End);
    QTest::keyClick(number, Qt::Key_Backspace);
    QTest::keyClick(number, Qt::Key_Delete);
    EXPECT_EQ(deletes, 0) << "Delete in a number box never deletes timeline items";
    EXPECT_EQ(number->text(), QStringLiteral("1"));
    QTest::keyClick(number, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos, 0) << "the field's own undo";

    // A click on the timeline takes the focus from the number box.
    QTest::mouseClick(w->sbOption->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->sbOption));
    QTest::keyClick(w->sbOption, Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
    QTest::keyClick(w->sbOption, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos, 1);
    // Zoom in with Ctrl+= runs the timeline's own handler.
    const int level = w->sbOption->ZoomLevel();
    int64_t now = 0; // the zoom buttons take one click per 500 ms of this clock
    w->sbOption->SetZoomClickClock([&] { return now; });
    QTest::keyClick(w->sbOption, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(w->sbOption->ZoomLevel(), level) << "Ctrl+= zooms in";
    now += 600;
    QTest::keyClick(w->sbOption, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w->sbOption->ZoomLevel(), level) << "Ctrl+- zooms out again";
    w->sbOption->SetZoomClickClock({});

    // While the start page is back the hook is gone.
    DelKeyBoardHook();
    QTest::keyClick(w->sbOption, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos, 1);
}

TEST_F(MainFrame, OneWheelStepScrollsTheTimelineOnce) {
    setSize(QSize(1280, 720));
    QScrollBar* v = w->sbOption->verticalScrollBar();
    v->setRange(0, 1000);
    v->setSingleStep(20);
    v->setValue(100);
    QWidget* vp = w->sbOption->viewport();
    const QPoint at(vp->width() / 2, vp->height() / 2);
    QWheelEvent down(at, vp->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &down);
    EXPECT_EQ(v->value(), 120) << "one line, not one line plus the default scroll";
    QWheelEvent up(at, vp->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &up);
    EXPECT_EQ(v->value(), 100);
}

TEST_F(MainFrame, DisplayChangeFitsTheWindowToTheWorkArea) {
    const QRect area = w->screen()->availableGeometry();
    setSize(QSize(area.width() + 400, area.height() + 300));
    w->HandleDisplayChange();
    // Larger than the work area: 20 px smaller than it, centred in it.
    EXPECT_EQ(w->size(), QSize(area.width() - 20, area.height() - 20));
    EXPECT_EQ(w->pos(), area.topLeft() + QPoint(10, 10));
    EXPECT_EQ(w->minimumWidth(), std::min(g_nMinFormWidth, area.width()));
    // The timeline is split anew: at 2/3 of the height, at least ScaleByDpi(280) high.
    EXPECT_GE(w->pnOption->height(), 278);
    expectLayout("after a display change");
    // Maximised: the whole work area, and a restore rectangle inside it.
    w->btnMaxClick(nullptr);
    w->HandleDisplayChange();
    EXPECT_EQ(w->geometry(), area);
    EXPECT_TRUE(area.contains(w->m_orgPos.topLeft()));
    expectLayout("maximised after a display change");
}

// Moving to a screen of another scale: the three picture buttons that follow it get their
// caption offsets and their "@2x" pictures fitted to their own size; missing files keep
// the old picture.
TEST_F(MainFrame, ScaleChangeReloadsTheHighDensityButtonPictures) {
    QTemporaryDir skin;
    const QString keepDir = g_strImagesDir;
    const double keepDpi = g_fDPI;
    g_strImagesDir = skin.path() + "/";
    for (const char* f : {"btnRandomTrans_Normal@2x.png", "btnRandomTrans_On@2x.png",
                          "btnRandomTrans_Down@2x.png", "btnRandomTrans_Disable@2x.png"}) {
        QImage big(200, 80, QImage::Format_ARGB32);
        big.fill(Qt::red);
        ASSERT_TRUE(big.save(skin.path() + "/" + f));
    }
    auto* random = new TRdImageButton(w);
    random->setObjectName("btnRandomTrans");
    random->resize(100, 40);
    auto* subtitle = new TRdImageButton(w);
    subtitle->setObjectName("btnAddNewSubtitle");
    subtitle->resize(60, 30);
    QPixmap old(10, 10);
    subtitle->SetPicNormal(old);

    w->FormBeforeMonitorDpiChanged(2.0);
    w->FormAfterMonitorDpiChanged(2.0);
    EXPECT_EQ(random->CaptionLeft(), 70);
    EXPECT_EQ(subtitle->CaptionLeft(), 70);
    EXPECT_EQ(random->PicNormal().size(), QSize(100, 40));
    EXPECT_EQ(random->PicDisabled().size(), QSize(100, 40));
    EXPECT_EQ(subtitle->PicNormal().size(), QSize(10, 10)); // its files are missing

    w->FormAfterMonitorDpiChanged(1.0); // back at normal density: offsets only
    EXPECT_EQ(random->CaptionLeft(), 35);
    EXPECT_EQ(random->PicNormal().size(), QSize(100, 40));
    g_strImagesDir = keepDir;
    g_fDPI = keepDpi;
}

} // namespace MainFrameTest_cpp
