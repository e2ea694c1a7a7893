/*
 * Exercises the program's small pop-up windows: the message box with its drop shadow, the toast,
 * the hint, the dimming layer and the waiting window. The tests share one fixture, which points
 * the global language file, image folder and DPI factor at values of its own and puts the old ones
 * back afterwards. Most tests build a window over a plain owner widget, act on it with clicks,
 * timers or posted messages, and then read its geometry, result or pixels. Those that could wait
 * forever in exec() carry a five-second guard that turns a hang into a failure.
 */
#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "support/QtTestApp.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/HintWnd.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"
#include "widgets/ShadowFrm.h"
#include "widgets/WaitingFrm.h"
#include "widgets/WindowsToastFrm.h"
#include "widgets/WrappedLabel.h"

#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace MessageWindowsTest_cpp {

namespace {
// A language file and a skin folder of the test's own, restored afterwards.
class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        // The old globals are saved before anything can fail, because TearDown also runs after a
        // failed assertion here and writes these values back.
        oldLang = g_strLangFile;
        oldSkin = g_strImagesDir;
        oldDpi = g_fDPI;
        g_strLangFile = dir.filePath("English.ini");
        QFile f(g_strLangFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Holds just the keys the caption tests compare. The Convert caption comes from the
        // frmMain section, the others from frmMessageTip.
        f.write("[frmMessageTip]\r\nbtnYes=Yes\r\nbtnNo=No\r\nbtnCancel=Cancel\r\nbtnOK=OK\r\n"
                "btnFrmClose_Hint=Close\r\n[frmMain]\r\nstrConvert=Convert\r\n");
        f.close();
        // The trailing slash is part of the value. The folder starts without pictures, so a test
        // sees only those it writes with savePicture.
        g_strImagesDir = dir.path() + "/";
    }
    void TearDown() override {
        g_strLangFile = oldLang;
        g_strImagesDir = oldSkin;
        g_fDPI = oldDpi;
    }
    void savePicture(const QString& name, QSize size, QColor color) {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(color);
        // The name may contain a subfolder, such as Loading/loading_00.png, and saving does not
        // create folders.
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        ASSERT_TRUE(picture.save(dir.filePath(name)));
    }

    QTemporaryDir dir;
    QString oldLang, oldSkin;
    double oldDpi = 1;
};

using MessageTip = DialogFixture;
using Overlays = DialogFixture;

// Opens a box of the given type, ends it in one way and returns its result. The button is a
// pointer to a member, so a table can name a button before any box exists; null stands for closing
// the window without a button. The owner is declared before the box and so outlives it.
int pressAndRead(int type, TRdImageButton* TfrmMessageTip::*button) {
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    TfrmMessageTip box(&owner);
    box.SetCaption("Really?");
    box.SetType(type);
    box.SetShowIconAndClose(true, true);
    box.show();
    if (!button)
        box.close(); // closed by the system (Alt+F4)
    else
        QTest::mouseClick(box.*button, Qt::LeftButton, {}, QPoint(3, 3));
    // The result is only meaningful once the box has closed, so this is checked before m_nRet is
    // read.
    EXPECT_FALSE(box.isVisible());
    return box.m_nRet;
}
} // namespace

// The same button gives different results by type: btnYes yields 6 in an OK or Yes/No box but 1 in
// an OK/Cancel or Convert box. The frame's close button also depends on the type (6 for OK, 7 for
// Yes/No, 2 for Convert), while closing without a button gives 2 in both types tried here.
TEST_F(MessageTip, ResultOfEachTypeAndClosePath) {
    struct Case {
        int type;
        TRdImageButton* TfrmMessageTip::*button;
        int result;
    } cases[] = {
        {MSGTIP_TYPE_OK, &TfrmMessageTip::btnYes, 6},
        {MSGTIP_TYPE_OK, &TfrmMessageTip::btnFrmClose, 6},
        {MSGTIP_TYPE_OK, nullptr, 2},
        {MSGTIP_TYPE_OKCANCEL, &TfrmMessageTip::btnYes, 1},
        {MSGTIP_TYPE_OKCANCEL, &TfrmMessageTip::btnNo, 2},
        {MSGTIP_TYPE_OKCANCEL, nullptr, 2},
        {MSGTIP_TYPE_YESNOCANCEL, &TfrmMessageTip::btnNo, 7},
        {MSGTIP_TYPE_YESNOCANCEL, &TfrmMessageTip::btnCancel, 2},
        {MSGTIP_TYPE_YESNO, &TfrmMessageTip::btnYes, 6},
        {MSGTIP_TYPE_YESNO, &TfrmMessageTip::btnFrmClose, 7},
        {MSGTIP_TYPE_CONVERT, &TfrmMessageTip::btnYes, 1},
        {MSGTIP_TYPE_CONVERT, &TfrmMessageTip::btnFrmClose, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pressAndRead(c.type, c.button), c.result) << "type " << c.type;
}

TEST_F(MessageTip, CaptionsComeFromTheLanguageFileForEveryType) {
    TfrmMessageTip box(nullptr);
    // Before SetType is called, the first button already carries the Yes caption.
    EXPECT_EQ(box.btnYes->Caption(), "Yes");
    EXPECT_EQ(box.btnFrmClose->toolTip(), "Close");
    box.SetType(MSGTIP_TYPE_OKCANCEL);
    EXPECT_EQ(box.btnYes->Caption(), "OK");
    EXPECT_EQ(box.btnNo->Caption(), "Cancel");
    // The box is never shown here, so isVisible() would be false for every child. isVisibleTo()
    // tells whether the button would appear together with the box.
    EXPECT_FALSE(box.btnCancel->isVisibleTo(&box));
    TfrmMessageTip convert(nullptr);
    convert.SetType(MSGTIP_TYPE_CONVERT);
    EXPECT_EQ(convert.btnYes->Caption(), "Convert");
    EXPECT_EQ(convert.btnNo->Caption(), "Cancel");
    TfrmMessageTip ok(nullptr);
    ok.SetType(MSGTIP_TYPE_OK);
    EXPECT_EQ(ok.btnYes->Caption(), "OK");
    // The single button moves to the middle of the box, as the others are hidden.
    EXPECT_EQ(ok.btnYes->x(), (ok.width() - ok.btnYes->width()) / 2);
    EXPECT_FALSE(ok.btnNo->isVisibleTo(&ok));
}

TEST_F(MessageTip, TheTitleNeverRunsUnderTheLogo) {
    for (const bool icon : {true, false}) {
        TfrmMessageTip box(nullptr);
        box.SetCaption("Really?", "A title");
        box.SetShowIconAndClose(icon, true);
        EXPECT_EQ(box.imgLogo->isVisibleTo(&box), icon);
        if (icon)
            EXPECT_GE(box.lblTitle->x(), box.imgLogo->geometry().right())
                << "the title starts right of the logo";
        else
            EXPECT_EQ(box.lblTitle->x(), 10) << "without the logo the title starts at the edge";
    }
}

// A text of any length is shown whole: a box whose text wraps to three lines or more grows, its
// buttons below the text; one or two lines keep the box as it is.
TEST_F(MessageTip, ALongTextIsShownWhole) {
    const QString line = QStringLiteral("项目文件已不存在，将从历史记录中移除。");
    for (const int lines : {1, 2, 3, 5}) {
        SCOPED_TRACE(lines);
        TfrmMessageTip box(nullptr);
        // Taken before the text is set, so it is the height that one or two lines must leave
        // unchanged.
        const int before = box.height();
        box.SetCaption(QStringList(lines, line).join(QStringLiteral("\n")));
        box.SetType(MSGTIP_TYPE_YESNO);
        QLabel* text = box.lblInfo;
        // heightForWidth() gives the height the text needs once wrapped at the label's present
        // width; a smaller label would cut off its last lines.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        for (TRdImageButton* b : {box.btnYes, box.btnNo})
            EXPECT_GE(b->y(), text->geometry().bottom()) << "the buttons stay below the text";
        EXPECT_GE(box.height(), box.btnYes->geometry().bottom());
        if (lines <= 2)
            EXPECT_EQ(box.height(), before);
        else
            EXPECT_GT(box.height(), before);
    }
}

// A long path in a message (a failure names the file) wraps inside itself where it is wider than
// the box: every part of it is on a line within the box, none cut off at the right edge.
TEST_F(MessageTip, ALongPathWrapsInsteadOfBeingCut) {
    // The three long runs contain no spaces, so wrapping at spaces alone could not break them; the
    // middle one uses wide characters to mix glyph widths.
    const QString path = "/home/user/" + QString(40, u'd') + "/" + QString(60, QChar(0x65C5)) + "/" +
                         QString(80, u'p') + ".pve";
    TfrmMessageTip box(nullptr);
    box.SetCaption(QStringLiteral("项目保存失败：无法写入 %1。").arg(path));
    box.SetType(MSGTIP_TYPE_OK);
    QLabel* text = box.lblInfo;
    // Wrapping must not alter the stored text, for instance by inserting line breaks.
    EXPECT_EQ(text->text(), QStringLiteral("项目保存失败：无法写入 %1。").arg(path)) << "the text as given";
    const QFontMetrics fm(text->font());
    // Rounds up to the least number of lines the text can take: an advance of 1000 in a width of
    // 300 gives (1000 + 299) / 300 = 4.
    const int lines = (fm.horizontalAdvance(text->text()) + text->width() - 1) / text->width();
    // With fewer than three lines the box would not have to grow, and the checks below would prove
    // little.
    ASSERT_GE(lines, 3);
    EXPECT_GE(text->heightForWidth(text->width()), lines * fm.height()) << "room for every part of the path";
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    EXPECT_TRUE(box.rect().contains(text->geometry()));
    EXPECT_GE(box.btnYes->y(), text->geometry().bottom());
}

// A message of several long sentences (an import's account of its cues) wraps with a margin on
// both sides of the box: no line runs to its edges.
TEST_F(MessageTip, ALongMessageKeepsAMarginFromTheEdges) {
    const QString text = QStringLiteral(
        "2 subtitles overlap others and were put on further subtitle tracks, at their own times.\n"
        "3 subtitles have a time line that cannot be read (such as minute 60, a negative time or four "
        "digits after the seconds) and were left out.\n"
        "1 subtitle is too long to show whole in its box at a readable size: it shows the lines that fit.");
    TfrmMessageTip box(nullptr);
    box.SetCaption(text);
    box.SetType(MSGTIP_TYPE_OK);
    // wrappedLines() belongs to TWrappedLabel. The cast is unchecked, so it relies on the box
    // creating lblInfo as that type.
    auto* label = static_cast<TWrappedLabel*>(box.lblInfo);
    const int margin = ScaleByDpi(16);
    EXPECT_GE(label->x(), margin);
    EXPECT_LE(label->geometry().right(), box.width() - margin);
    const QFontMetrics fm(label->font());
    const QStringList lines = label->wrappedLines(label->width());
    ASSERT_GE(lines.size(), 5);
    // Each line is measured without its outer spaces, since a blank left at a wrap point may hang
    // over the edge unseen.
    for (const QString& line : lines)
        EXPECT_LE(fm.horizontalAdvance(line.trimmed()), label->width()) << line.toStdString();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GE(box.btnYes->y(), label->geometry().bottom());
}

TEST_F(MessageTip, ButtonsAt150Percent) {
    // Set before the box is built, so that construction and SetType both work with the factor.
    // Divided by 1.5, the expected numbers are 170 and 280 for the buttons and 400 x 180 for the
    // box. TearDown restores the factor.
    g_fDPI = 1.5;
    TfrmMessageTip box(nullptr);
    box.SetType(MSGTIP_TYPE_OKCANCEL);
    EXPECT_EQ(box.btnYes->x(), 255);
    EXPECT_EQ(box.btnNo->x(), 420);
    EXPECT_EQ(box.size(), QSize(600, 270));
}

TEST_F(MessageTip, ShadowFollowsTheBox) {
    // Written before the box exists, so the picture is in place whenever the shadow loads it.
    savePicture("shadow.png", QSize(60, 60), QColor(0, 0, 0, 200));
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    TfrmMessageTip box(&owner);
    QPointer<TfrmShadow> shadow = box.shadow();
    ASSERT_TRUE(shadow);
    box.show();
    EXPECT_TRUE(shadow->isVisible());
    // The shadow reaches 6 pixels beyond the box on each side, and after the move below it must
    // have followed without any event processing in between.
    EXPECT_EQ(shadow->geometry(), box.geometry().adjusted(-6, -6, 6, 6));
    box.move(box.pos() + QPoint(30, 10));
    EXPECT_EQ(shadow->geometry(), box.geometry().adjusted(-6, -6, 6, 6));
    const QImage& image = shadow->shadowImage();
    // The border keeps the picture's alpha of 200, while the middle, which lies under the box, is
    // left clear.
    EXPECT_EQ(qAlpha(image.pixel(2, 2)), 200);
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0);
}

// A shaded dialog that moves while exec() shows it must not run queued work at that moment: a
// close queued before exec() would otherwise land before exec() waits, and exec() never returns.
TEST_F(Overlays, ShadedDialogClosedByAQueuedCallLeavesExec) {
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    QDialog dialog(&owner);
    new TfrmShadow(&dialog);
    dialog.resize(300, 200);
    struct MoveOnShow : QObject {
        bool eventFilter(QObject* o, QEvent* e) override {
            // The filter sees the Show event before the dialog does, so the move happens while
            // exec() is still showing it. Returning false lets the dialog handle the event as
            // usual.
            if (e->type() == QEvent::Show)
                static_cast<QWidget*>(o)->move(240, 180);
            return false;
        }
    } mover;
    dialog.installEventFilter(&mover);
    QMetaObject::invokeMethod(
        &dialog, [&] { dialog.accept(); }, Qt::QueuedConnection);
    // A guard so a failure ends the case instead of hanging it: shown again, so done() reaches
    // the waiting exec().
    QTimer::singleShot(5000, &dialog, [&] {
        dialog.show();
        // The value -1 differs from Accepted, so ending through the guard fails the check on
        // exec()'s result.
        dialog.done(-1);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

TEST_F(Overlays, ShadowWithoutPictureIsFullyTransparent) {
    QWidget dialog;
    dialog.setGeometry(50, 50, 200, 100);
    TfrmShadow shadow(&dialog);
    dialog.show();
    const QImage& image = shadow.shadowImage();
    // The dialog's 200 x 100 plus 6 pixels on each side; the image has its full size even with no
    // picture to fill it.
    ASSERT_EQ(image.size(), QSize(212, 112));
    for (QPoint p : {QPoint(0, 0), QPoint(3, 3), QPoint(100, 2), QPoint(211, 111)})
        EXPECT_EQ(qAlpha(image.pixel(p)), 0);
}

TEST_F(Overlays, ToastIsSizedPlacedReplacedAndHidesItself) {
    QWidget owner;
    owner.resize(1000, 700);
    owner.show();
    ShowToast("Saved", &owner, 80);
    // A QPointer turns null when its object is deleted, which is how the test later sees that the
    // second toast destroyed the first instead of reusing it.
    QPointer<TfrmWindowsToast> first = g_frmWindowsToast;
    ASSERT_TRUE(first);
    // The width is the label's plus a fixed 74 pixels, so it follows the length of the text.
    EXPECT_EQ(first->width(), first->lblToastTip->width() + 74);
    // The macro keeps processing events until the values match or time runs out, so the toast may
    // reach its place late. It ends up centred in the 1000-pixel owner, 80 pixels from the top.
    QTRY_COMPARE(first->geometry(), QRect((1000 - first->width()) / 2, 80, first->width(), first->height()));
    EXPECT_TRUE(first->TimerHide->isActive());
    EXPECT_EQ(first->TimerHide->interval(), 5000);
    ShowToast("A much longer message than before", &owner, 80);
    EXPECT_TRUE(first.isNull());
    TfrmWindowsToast* second = g_frmWindowsToast;
    EXPECT_GT(second->width(), second->lblToastTip->width());
    // Cuts the five-second wait to 30 ms; the restart makes the short interval count from now.
    second->TimerHide->setInterval(30);
    second->TimerHide->start();
    QTRY_VERIFY(!second->isVisible());
    EXPECT_EQ(g_frmWindowsToast, second); // hidden, still there until the next toast
    // Also leaves no toast behind in the global for later tests, after its owner has gone.
    CloseToast(true);
    EXPECT_EQ(g_frmWindowsToast, nullptr);
}

TEST_F(Overlays, HintNearTheRightEdgeEndsAtTheDesktopWidth) {
    TwdHintWnd hint;
    const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
    // The hint would run from 40 pixels before the right edge to 80 beyond it. It is moved left by
    // those 80 pixels, so it starts at the desktop width minus 120 and keeps its size.
    hint.ActivateHint(QRect(desk.width() - 40, 100, 120, 20), "A hint");
    EXPECT_EQ(hint.geometry(), QRect(desk.width() - 120, 100, 120, 20));
    EXPECT_TRUE(hint.isVisible());
    EXPECT_EQ(hint.hintBitmap().pixelColor(0, 0), QColor(0x70, 0x70, 0x70));
    InstallHintWindow();
    ASSERT_NE(CurrentHintWindow(), nullptr);
}

TEST_F(Overlays, DimmingLayerClosesOnTheRetainMessage) {
    QWidget main;
    main.setGeometry(10, 10, 400, 300);
    main.show();
    TfrmHalfTransLayer layer(&main);
    layer.SetAlpha(100);
    layer.ShowOver(&main);
    EXPECT_EQ(layer.size(), main.size());
    ASSERT_TRUE(layer.isVisible());
    PostMessage(&layer, WM_CLOSERETAINVIEW);
    // The message is handled once events are processed, so the check polls instead of reading the
    // state at once.
    QTRY_VERIFY(!layer.isVisible());
}

namespace {
// A job whose work fails with an exception. The base class gets the message it is to report with,
// and the test needs that report to arrive even though Execute() never returns normally.
class ThrowingJob : public WaitingWorker {
public:
    ThrowingJob() : WaitingWorker(WM_REMOVEMATERIALDONE) {}
    void Execute() override { throw std::runtime_error("disk gone"); }
};

// Runs the waiting window modally; -1 when it had to be stopped from outside.
int runWaiting(int function) {
    QWidget main;
    main.resize(400, 300);
    main.show();
    TfrmWaiting waiting(&main);
    // The global points at a window on this stack frame, so it has to be cleared again before the
    // function returns.
    g_frmWaiting = &waiting;
    // Chooses the job and must be set before exec() shows the window: in the tests below 0 goes
    // with the close-all starter and 1 with the remove-material starter.
    waiting.m_nFunction = function;
    bool stoppedFromOutside = false;
    // The window is the timer's context object, so if it is destroyed earlier the pending call is
    // dropped and cannot touch the dead locals.
    QTimer::singleShot(5000, &waiting, [&] {
        stoppedFromOutside = true;
        waiting.done(0);
    });
    waiting.exec();
    g_frmWaiting = nullptr;
    return stoppedFromOutside ? -1 : 0;
}
} // namespace

TEST_F(Overlays, WaitingEndsWhenItsWorkerDies) {
    // A job that throws still reports its end.
    TfrmWaiting::SetRemoveMaterialStarter([] {
        auto* job = new ThrowingJob;
        // The starter hands back a thread that is already running, so it may finish before the
        // window begins to wait for it.
        job->start();
        return job;
    });
    EXPECT_EQ(runWaiting(1), 0);
    // A worker that ends without reporting ends the wait too.
    TfrmWaiting::SetCloseAllStarter([] {
        // This thread does nothing and posts no message, so its end is the only sign the window
        // can react to.
        QThread* silent = QThread::create([] {});
        silent->start();
        return silent;
    });
    EXPECT_EQ(runWaiting(0), 0);
    // Nothing started: nothing to wait for.
    TfrmWaiting::SetCloseAllStarter([]() -> QThread* { return nullptr; });
    EXPECT_EQ(runWaiting(0), 0);
    // No starter was set for this number, and the wait must still end by itself.
    EXPECT_EQ(runWaiting(7), 0);
    // The starters are static and outlive the window, so they are reset to keep these jobs out of
    // other tests.
    TfrmWaiting::SetCloseAllStarter(nullptr);
    TfrmWaiting::SetRemoveMaterialStarter(nullptr);
}

TEST_F(Overlays, WaitingAnimationLoopsAtTwentyFramesASecond) {
    // Writes frames loading_00 to loading_49; the number is padded to two digits.
    for (int i = 0; i < 50; ++i)
        savePicture(QString("Loading/loading_%1.png").arg(i, 2, 10, QChar('0')), QSize(10, 10), Qt::gray);
    TfrmWaiting waiting(nullptr);
    waiting.m_nFunction = 7; // no job: the window only animates until closed
    // Timer1 is slowed to a minute so that it cannot interfere while the frames are being watched.
    waiting.Timer1->setInterval(60000);
    waiting.show();
    // One frame every 50 ms makes twenty a second, so three frames take about 150 ms and the
    // three-second limits below are generous.
    EXPECT_EQ(waiting.TimerDraw->interval(), 50);
    EXPECT_TRUE(waiting.TimerDraw->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(waiting.m_nWaitIndex >= 3, 3000);
    // Jumps to the last of the 50 frames; the next tick has to wrap round, which shows as any
    // index below 49.
    waiting.m_nWaitIndex = 49;
    QTRY_VERIFY_WITH_TIMEOUT(waiting.m_nWaitIndex < 49, 3000);
    waiting.close();
    EXPECT_FALSE(waiting.TimerDraw->isActive());
}

// Without a compositing manager a translucent window's clear pixels show black: the waiting
// window is then opaque and shows the part of its owner below it, around the animation.
TEST_F(Overlays, WaitingWindowWithoutCompositorShowsItsOwnerBelow) {
    // The variable belongs to the whole process, so its value is kept and written back after the
    // loop.
    const QByteArray saved = qgetenv("VT_WINDOW_COMPOSITING");
    QWidget main;
    main.resize(400, 300);
    main.setStyleSheet(QStringLiteral("background:#C03020;"));
    main.setAutoFillBackground(true);
    main.show();
    for (const char* composited : {"0", "1"}) {
        // Set before the window is constructed, and each pass builds a new window, so the setting
        // holds for its whole life.
        qputenv("VT_WINDOW_COMPOSITING", composited);
        TfrmWaiting waiting(&main);
        // Keeps this window from blocking its owner, as it is only shown and grabbed here, not run
        // with exec().
        waiting.setModal(false);
        waiting.show();
        // grab() renders the widget itself, alpha included, so the result does not depend on
        // whether the test machine has a compositor.
        const QImage shown = waiting.grab().toImage();
        // A corner pixel lies outside the animation, so it shows what the window puts around it:
        // the owner's colour or nothing at all.
        const QColor corner = shown.pixelColor(1, 1);
        if (composited[0] == '0')
            EXPECT_EQ(corner, QColor(0xC0, 0x30, 0x20)) << "the owner shows through";
        else
            EXPECT_EQ(corner.alpha(), 0) << "left to the compositor";
        waiting.hide();
    }
    qputenv("VT_WINDOW_COMPOSITING", saved);
}

// A drop shadow is a translucent window of its own: it shows only where the window system blends
// windows, else its clear pixels would be a black frame around the dialog.
TEST_F(MessageTip, ShadowOnlyWhereWindowsAreComposited) {
    const QByteArray saved = qgetenv("VT_WINDOW_COMPOSITING");
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    for (const char* composited : {"0", "1"}) {
        qputenv("VT_WINDOW_COMPOSITING", composited);
        // A new box, and with it a new shadow, is made for each setting. Only the shadow depends
        // on the setting; the box itself is shown in both passes.
        TfrmMessageTip box(&owner);
        box.setModal(false);
        box.show();
        EXPECT_EQ(box.shadow()->isVisible(), composited[0] == '1') << composited;
        box.hide();
    }
    qputenv("VT_WINDOW_COMPOSITING", saved);
}

} // namespace MessageWindowsTest_cpp
