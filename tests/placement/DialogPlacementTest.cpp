// Dialogs centred on their owners under a window manager, opened from the real main window: the
// import's failure list (and the import window it comes from), and the export's Advanced
// settings. The main window stands where the manager put it, which Qt is not told; positions are
// the X server's (XWindowPlace.h).
#include "EditingWindow.h"
#include "XWindowPlace.h"

#include "export/ExportFrm.h"
#include "export/FormatParamFrm.h"
#include "media/AddFileFailedFrm.h"
#include "media/LoadFileFrm.h"
#include "media/LocalMediaList.h"
#include "shell/MainMenuItems.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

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

} // namespace DialogPlacementTest_cpp
