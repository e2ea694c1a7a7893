// Dialogs centred on their owners under a window manager, opened from the real main window: the
// import's failure list (and the import window it comes from), and the export's Advanced
// settings. The main window stands where the manager put it, which Qt is not told; positions are
// the X server's (XWindowPlace.h).
#include "EditingWindow.h"
#include "XWindowPlace.h"

#include "clipedit/AudioEqualizerFrm.h"
#include "clipedit/AudioPageRows.h"
#include "clipedit/ClipEditPanel.h"
#include "export/ExportFrm.h"
#include "export/FormatParamFrm.h"
#include "media/AddFileFailedFrm.h"
#include "media/LoadFileFrm.h"
#include "media/LocalMediaList.h"
#include "shell/AboutFrm.h"
#include "shell/MainMenuItems.h"
#include "startpage/TextToVoiceFrm.h"
#include "startpage/ToolLauncher.h"
#include "support/ClipPanelDriver.h"
#include "timeline/TimelineEngine.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/WindowPlacement.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

namespace DialogPlacementTest_cpp {

using namespace editing;
using namespace placement;

namespace {

// Where a dialog stood against its owner once shown, frames as the manager draws them (a title
// bar counts): the first look at which it was centred on
// it, or the last look when it never was within a while.
using Judged = CentringLook;

// Looks at a shown dialog until it stands centred on owner and notes where.
Judged judgeCentring(QWidget* dialog, QWidget* owner) {
    return LookUntilCentred(dialog, [owner] { return XFrameRect(owner); });
}

std::string describe(const Judged& j) {
    return ("dialog " + Text(j.window) + ", owner " + Text(j.area)).toStdString();
}

struct EditorWindow : EditingWindow {};

} // namespace

// A file that is no media, dropped on the media list: the import window is centred on the main
// window, the failure list on its owner.
TEST_F(EditorWindow, TheImportFailureListIsCentredOnItsOwner) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("notes.mp4"));
    writeTextFile(bad, "not a video at all\n");
    Judged load, failed;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            if (auto* f = qobject_cast<TfrmAddFileFailed*>(top); f && !failed.seen) {
                watch.stop();
                failed = judgeCentring(f, f->parentWidget());
                f->accept();
                watch.start();
            } else if (auto* l = qobject_cast<TfrmLoadFile*>(top); l && !load.seen) {
                watch.stop();
                load = judgeCentring(l, l->parentWidget());
                watch.start();
            }
        }
    });
    watch.start(10);
    QWidget* target = w->sbVideoList->viewport();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(bad)});
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target->window(), &drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.seen; }, 60000));
    EXPECT_LE(OffCentre(failed.window, failed.area), 1) << describe(failed);
    if (load.seen)
        EXPECT_LE(OffCentre(load.window, load.area), 1) << describe(load);
}

// Export, MP4, Advanced settings: the settings dialog is centred on the export dialog.
TEST_F(EditorWindow, TheAdvancedSettingsAreCentredOnTheExportDialog) {
    add(fileTile(media().clip, 2 * S, false, false));
    Judged settings;
    bool asked = false, closing = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* param = qobject_cast<TfrmFormatParam*>(modal); param && !settings.seen) {
            watch.stop();
            settings = judgeCentring(param, param->parentWidget());
            QMetaObject::invokeMethod(
                param, [param] { param->btnCancelClick(); }, Qt::QueuedConnection);
            watch.start();
        } else if (auto* frm = qobject_cast<TfrmExport*>(modal)) {
            if (!asked) {
                asked = true;
                const QList<ex::FormatEntry>& list = frm->formats().videos;
                for (int i = 0; i < list.size(); ++i)
                    if (list[i].strName == QLatin1String("MP4"))
                        frm->SelectFormat(i);
                QMetaObject::invokeMethod(frm->btnSetting, &QPushButton::click, Qt::QueuedConnection);
            } else if (settings.seen && !closing) {
                closing = true;
                QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
            }
        }
    });
    watch.start(10);
    w->btnExportClick(w->btnExport);
    ASSERT_TRUE(asked) << "the export dialog opened";
    ASSERT_TRUE(settings.seen) << "the Advanced settings opened";
    EXPECT_LE(OffCentre(settings.window, settings.area), 1) << describe(settings);
}

// Dialogs whose place Qt would choose (from where it believes the owner stands, with a guess of
// the manager's frame): the export dialog and the import's file dialog are centred on the main
// window all the same.
TEST_F(EditorWindow, DialogsQtWouldPlaceAreCentredOnTheirOwner) {
    add(fileTile(media().clip, 2 * S, false, false));
    Judged exportDialog, fileDialog;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* frm = qobject_cast<TfrmExport*>(modal); frm && !exportDialog.seen) {
            watch.stop();
            exportDialog = judgeCentring(frm, w);
            QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
            watch.start();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal); files && !fileDialog.seen) {
            watch.stop();
            fileDialog = judgeCentring(files, w);
            QMetaObject::invokeMethod(files, &QDialog::reject, Qt::QueuedConnection);
            watch.start();
        }
    });
    watch.start(10);
    w->btnExportClick(w->btnExport);
    ASSERT_TRUE(exportDialog.seen) << "the export dialog opened";
    EXPECT_LE(OffCentre(exportDialog.window, exportDialog.area), 1) << describe(exportDialog);
    w->OnMenuCommand(menus::Command::ImportFiles);
    ASSERT_TRUE(fileDialog.seen) << "the import's file dialog opened";
    EXPECT_LE(OffCentre(fileDialog.window, fileDialog.area), 1) << describe(fileDialog);
}

// The export dialog is kept for its next showing: opened again after the main window was
// un-maximised and moved, it stands centred on the window where it stands now, not where it stood
// the first time.
TEST_F(EditorWindow, AKeptDialogIsCentredWhereItsOwnerStandsNow) {
    add(fileTile(media().clip, 2 * S, false, false));
    QList<Judged> shown;
    QPointer<TfrmExport> first;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* frm = qobject_cast<TfrmExport*>(QApplication::activeModalWidget());
        if (!frm || frm->property("test_judged").toBool())
            return;
        frm->setProperty("test_judged", true);
        if (!first)
            first = frm;
        watch.stop();
        shown << judgeCentring(frm, w);
        QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
    });
    watch.start(10);
    w->btnExportClick(w->btnExport);
    ASSERT_EQ(shown.size(), 1) << "the export dialog opened";
    ASSERT_TRUE(first) << "the export dialog is kept";
    first->setProperty("test_judged", false);
    w->showNormal();
    w->setGeometry(40, 60, 900, 600);
    (void)QTest::qWaitFor([&] { return XWindowRect(w).topLeft().x() < 300; }, 3000);
    watch.start(10);
    w->btnExportClick(w->btnExport);
    ASSERT_EQ(shown.size(), 2) << "the export dialog opened again";
    for (const Judged& j : shown)
        EXPECT_LE(OffCentre(j.window, j.area), 1) << describe(j);
}

// The rule that keeps a centred window on the screen, along each axis: moved just enough where it
// hangs off and fits; left where it does not fit; and left centred where its owner covers the
// whole screen (as under a small screen, where the editor is larger than the screen).
TEST(KeptOnScreen, MovesAWindowJustEnoughOntoTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(400, 300);
    const auto kept = [&](const QRect& owner) {
        return wp::KeptOnScreen(screen, owner, wp::CentredOn(owner, size), size);
    };
    struct Case {
        const char* what;
        QRect owner;
        QPoint want;
    } cases[] = {
        {"in the middle: centred", QRect(320, 180, 1280, 720), QPoint(760, 390)},
        {"3/4 off right and bottom", QRect(1600, 900, 1280, 720), QPoint(1520, 780)},
        {"3/4 off left and top", QRect(-960, -540, 1280, 720), QPoint(0, 0)},
        {"off the right only", QRect(1700, 100, 1280, 720), QPoint(1520, 310)},
        {"wider than the screen, covering it", QRect(-100, 100, 2400, 720), QPoint(900, 310)},
        {"wider than the screen, moved right", QRect(1000, 100, 2400, 720), QPoint(1520, 310)},
        {"larger than the screen both ways", QRect(0, 0, 2400, 1400), QPoint(1000, 550)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kept(c.owner), c.want) << c.what;
    // A window larger than the screen keeps its centred place.
    const QSize huge(2000, 1200);
    const QRect owner(1600, 900, 1280, 720);
    EXPECT_EQ(wp::KeptOnScreen(screen, owner, wp::CentredOn(owner, huge), huge), wp::CentredOn(owner, huge));
}

namespace {

// One dialog of the editor: how the user opens it (a modal one returns once it is closed) and how
// it is known and closed.
struct EditorDialog {
    const char* name;
    std::function<void()> open;
    std::function<bool(QWidget*)> is;
    std::function<void(QWidget*)> close;
};

} // namespace

// The editor un-maximised, first in the middle of the screen, then moved so that three quarters of
// it stand off the right and bottom edges: each of its dialogs, however it is placed (by Qt, kept
// for the next showing, by the program, another program's window taken in), opens centred on the
// editor in the middle, and wholly on the screen, against its right and bottom edges, when the
// editor stands mostly off the screen.
TEST_F(EditorWindow, EveryDialogStandsWhollyOnTheScreenWhenTheEditorMostlyDoesNot) {
    const QString sorvane = QStringLiteral(VANTELO_TEXT_TO_VOICE_PROGRAM);
    ASSERT_TRUE(QFileInfo(sorvane).isExecutable()) << "the text-to-voice tool is not built";
    QTemporaryDir programDir;
    ASSERT_TRUE(QFile::link(QFileInfo(sorvane).canonicalFilePath(), programDir.filePath("sorvane")));
    w->toolLauncher()->SetProgramDir(programDir.path());
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    const auto rejectLater = [](QWidget* d) {
        QMetaObject::invokeMethod(
            d,
            [d = QPointer<QWidget>(d)] {
                if (auto* dialog = qobject_cast<QDialog*>(d))
                    dialog->reject();
            },
            Qt::QueuedConnection);
    };
    const QList<EditorDialog> dialogs = {
        {"export (placed by Qt, kept for the next showing)", [&] { w->btnExportClick(w->btnExport); },
         [](QWidget* d) { return qobject_cast<TfrmExport*>(d) != nullptr; },
         [](QWidget* d) {
             QMetaObject::invokeMethod(static_cast<TfrmExport*>(d)->btnFrmClose, &QPushButton::click,
                                       Qt::QueuedConnection);
         }},
        {"import's file dialog", [&] { w->OnMenuCommand(menus::Command::ImportFiles); },
         [](QWidget* d) { return qobject_cast<QFileDialog*>(d) != nullptr; }, rejectLater},
        {"message box", [&] { ShowMessageTip(w, QStringLiteral("text"), MSGTIP_TYPE_OK); },
         [](QWidget* d) { return qobject_cast<TfrmMessageTip*>(d) != nullptr; }, rejectLater},
        {"About", [&] { w->OnMenuCommand(menus::Command::About); },
         [](QWidget* d) { return qobject_cast<TfrmAbout*>(d) != nullptr; }, rejectLater},
        {"equalizer",
         [&] {
             TimelineHost::instance()->OpenEditPanel(clip);
             ce::TClipEditPanel* panel = w->ClipEditPanel();
             paneltest::clickPanelTab(panel, ce::EditTab::Audio);
             panel->audioRows()->customButton()->click();
             panel->CloseEdit(false);
         },
         [](QWidget* d) { return qobject_cast<ce::TAudioFrm*>(d) != nullptr; }, rejectLater},
        {"text to speech (the tool's window taken in)",
         [&] {
             // Shown once the tool's window is taken in; closed below, the tool ends with it.
             QTest::mouseClick(w->btnTextToVoice, Qt::LeftButton);
         },
         [](QWidget* d) { return qobject_cast<TfrmTextToVoice*>(d) != nullptr; },
         [](QWidget* d) {
             auto* host = static_cast<TfrmTextToVoice*>(d);
             QMetaObject::invokeMethod(
                 host, [host] { QTest::mouseClick(host->btnFrmClose, Qt::LeftButton); },
                 Qt::QueuedConnection);
         }},
    };

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize editor(1280, 720);
    const QPoint middle = wp::CentredOn(screen, editor),
                 mostlyOff =
                     screen.bottomRight() + QPoint(1, 1) - QPoint(editor.width() / 4, editor.height() / 4);
    w->showNormal();
    for (const QPoint at : {middle, mostlyOff}) {
        const bool off = at == mostlyOff;
        SCOPED_TRACE(off ? "editor mostly off the screen" : "editor in the middle");
        w->setGeometry(QRect(at, editor));
        ASSERT_TRUE(QTest::qWaitFor([&] { return XWindowRect(w).topLeft() == at; }, 5000))
            << Text(XWindowRect(w)).toStdString();
        for (const EditorDialog& d : dialogs) {
            SCOPED_TRACE(d.name);
            Judged j;
            QRect stood;
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                QWidget* shown = QApplication::activeModalWidget();
                if (!shown || !d.is(shown) || j.seen || !shown->isVisible())
                    return;
                watch.stop();
                if (off) {
                    // Where it settles: once the program has taken its second look (after the
                    // window was shown; the manager may first put a new window on the screen
                    // itself) and the window stands where the program put it (bounds, no goals).
                    j.seen = QTest::qWaitForWindowExposed(shown);
                    (void)QTest::qWaitFor(
                        [&] { return !shown->findChild<QObject*>(QStringLiteral("wp_placeWindow")); }, 10000);
                    (void)QTest::qWaitFor([&] { return XFrameRect(shown).topLeft() == shown->pos(); }, 5000);
                    j.window = XFrameRect(shown);
                } else {
                    j = judgeCentring(shown, w);
                }
                d.close(shown);
            });
            // The text-to-speech tool of the first round has ended.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w->toolLauncher()->busy(); }, 15000));
            watch.start(10);
            d.open();
            // A window that is not modal to the end of open: closed once seen.
            (void)QTest::qWaitFor([&] { return j.seen && !QApplication::activeModalWidget(); }, 30000);
            watch.stop();
            ASSERT_TRUE(j.seen) << "it opened";
            if (off) {
                EXPECT_TRUE(screen.contains(j.window))
                    << "dialog " << Text(j.window).toStdString() << ", screen " << Text(screen).toStdString();
                // Moved no further than it takes: against the edges it would have crossed.
                EXPECT_LE(std::abs(j.window.right() - screen.right()), 1) << Text(j.window).toStdString();
                EXPECT_LE(std::abs(j.window.bottom() - screen.bottom()), 1) << Text(j.window).toStdString();
            } else {
                EXPECT_LE(OffCentre(j.window, j.area), 1) << describe(j);
            }
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->toolLauncher()->busy(); }, 15000)) << "the tool ended";
}

} // namespace DialogPlacementTest_cpp
