// The dialogs and message boxes the main window opens, under a window manager, with the keys of a
// real keyboard (XTest, by xdotool): Escape closes (or cancels), Return and keypad Enter press the
// default button; and a click on the main window, or the manager raising and activating it, leaves
// the dialog above it (the stacking order the manager keeps, _NET_CLIENT_LIST_STACKING).
#include "EditingWindow.h"
#include "XWindowPlace.h"

#include "export/ExportFrm.h"
#include "export/FormatParamFrm.h"
#include "media/AddFileFailedFrm.h"
#include "media/LocalMediaList.h"
#include "project/ProjectAspect.h"
#include "shell/AboutFrm.h"
#include "startpage/StartPageRules.h"
#include "startpage/TextToVoiceFrm.h"
#include "startpage/ToolLauncher.h"
#include "text/SetUserSubtitleStyleFrm.h"
#include "timeline/MoveTimeFrm.h"
#include "timeline/SetTimeFrm.h"
#include "widgets/ForeignWindows.h"
#include "widgets/RdImageButton.h"

#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>

namespace DialogKeysTest_cpp {

using namespace editing;
using namespace placement;

namespace {

bool xdotool(const QStringList& args) {
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// The managed windows bottom to top, as the manager stacks them.
QList<quintptr> stacking() {
    QProcess prop;
    prop.start(QStringLiteral("xprop"),
               {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<quintptr> ids;
    if (!prop.waitForFinished(10000))
        return ids;
    const QString text = QString::fromLatin1(prop.readAllStandardOutput());
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return ids;
    for (const QString& part : text.mid(hash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << part.trimmed().toULongLong(nullptr, 16);
    return ids;
}

// A plain window of the test's own, which never takes the focus: moved after an action on the
// manager, it shows that the manager has dealt with what came before (the manager handles its
// requests in order), so the stacking is read once the action has had its effect.
struct Marker {
    QWidget window{nullptr, Qt::Window | Qt::WindowDoesNotAcceptFocus};
    int step = 0;
    Marker() {
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.setGeometry(0, 0, 40, 40);
        window.show();
    }
    // Asks the manager to move the marker and waits until it has.
    bool settle() {
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        const int before = XWindowRect(&window).x();
        const int x = 100 + 20 * (++step % 2);
        if (!xdotool({QStringLiteral("windowmove"), QString::number(window.winId()), QString::number(x),
                      QStringLiteral("100")}))
            return false;
        return QTest::qWaitFor([&] { return XWindowRect(&window).x() != before; }, 10000);
    }
};

// A point of owner's window that the dialog does not cover, on the screen.
QPoint uncoveredPoint(const QRect& owner, const QRect& dialog) {
    const QPoint c = owner.center();
    for (const QPoint p : {QPoint(owner.left() + 15, c.y()), QPoint(owner.right() - 15, c.y()),
                           QPoint(c.x(), owner.bottom() - 15), QPoint(c.x(), owner.top() + 50)})
        if (!dialog.contains(p))
            return p;
    return {};
}

// What happened to a dialog between its showing and its end.
struct Seen {
    QString name;
    bool shown = false, aboveAfterClick = false, aboveAfterActivate = false, activeAgain = false;
    bool finished = false, closedByKey = false;
    int result = -1;    // QDialog::DialogCode
    int boxAnswer = -1; // a message box's answer
};

// Checks the stacking of dialog against owner after a click on owner and after the manager
// activates owner, then presses key while the dialog has the keyboard.
void drive(QDialog* dialog, QWidget* owner, Marker& marker, const QString& key, Seen& seen) {
    seen.shown = true;
    seen.name = QString::fromLatin1(dialog->metaObject()->className());
    QObject::connect(dialog, &QDialog::finished, dialog, [&seen, dialog](int r) {
        seen.finished = true;
        seen.result = r;
        if (auto* box = qobject_cast<TfrmMessageTip*>(dialog))
            seen.boxAnswer = box->m_nRet;
    });
    if (!QTest::qWaitForWindowActive(dialog, 10000))
        return;
    const quintptr d = quintptr(dialog->winId()), o = quintptr(owner->window()->winId());
    const QPoint click = uncoveredPoint(XWindowRect(owner), XWindowRect(dialog));
    if (!click.isNull() &&
        xdotool({QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
                 QStringLiteral("click"), QStringLiteral("1")}) &&
        marker.settle()) {
        const QList<quintptr> order = stacking();
        seen.aboveAfterClick = order.indexOf(d) > order.indexOf(o) && order.indexOf(o) >= 0;
    }
    if (xdotool({QStringLiteral("windowactivate"), QString::number(o)}) && marker.settle()) {
        const QList<quintptr> order = stacking();
        seen.aboveAfterActivate = order.indexOf(d) > order.indexOf(o) && order.indexOf(o) >= 0;
    }
    // The manager hands the keyboard back to the modal dialog, not to the owner it blocks.
    seen.activeAgain = QTest::qWaitForWindowActive(dialog, 10000);
    if (seen.activeAgain && xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key}))
        seen.closedByKey = QTest::qWaitFor([&] { return seen.finished; }, 10000);
    // A dialog the key left open is closed here, so that the case ends and says so.
    if (!seen.finished) {
        seen.result = -1;
        QPointer<QDialog> open(dialog);
        QTimer::singleShot(0, [open] {
            if (open)
                open->done(QDialog::Rejected);
        });
    }
}

struct Row {
    const char* name;
    // Opens the dialog by the main window's own command; returns once the dialog has ended.
    std::function<void(TfrmMain*, TTimelineView*)> open;
    // The dialog among the application's windows.
    std::function<bool(QDialog*)> isIt;
    // Whether Return presses a default button (some windows have only a close box).
    bool hasDefault;
    // Expected answers of a message box (Return, Escape), when the row is one.
    int boxReturn = -1, boxEscape = -1;
};

template <class T> std::function<bool(QDialog*)> ofClass() {
    return [](QDialog* d) { return qobject_cast<T*>(d) != nullptr; };
}

struct DialogKeys : EditingWindow {
    Marker marker;

    // Opens the row's dialog, drives it with key, and tells what was seen.
    Seen run(const Row& row, const QString& key) {
        Seen seen;
        QPointer<QDialog> handled;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal || modal == handled || !modal->isVisible() || !row.isIt(modal))
                return;
            handled = modal;
            watch.stop();
            drive(modal, w, marker, key, seen);
        });
        watch.start(20);
        row.open(w, view);
        QTest::qWaitFor([&] { return seen.finished; }, 60000); // an import's list comes later
        watch.stop();
        return seen;
    }
};

// The import's refusals and reports, the timeline's and the menus' dialogs.
std::vector<Row> rows(const QString& emptySubtitles, const QString& notMedia) {
    return {
        {"message box of a subtitle import",
         [emptySubtitles](TfrmMain* w, TTimelineView*) { w->ImportSRT(emptySubtitles, 0, false); },
         ofClass<TfrmMessageTip>(), true, kDlgYes, kDlgYes},
        {"import's failure list",
         [notMedia](TfrmMain* w, TTimelineView*) {
             QWidget* target = w->sbVideoList->viewport();
             QMimeData mime;
             mime.setUrls({QUrl::fromLocalFile(notMedia)});
             const QPoint at(target->width() / 2, target->height() / 2);
             QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(target, &enter);
             QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(target->window(), &drop);
         },
         ofClass<TfrmAddFileFailed>(), true},
        {"set time", [](TfrmMain* w, TTimelineView*) { w->btnSetTimeClick(); }, ofClass<TfrmSetTime>(), true},
        {"move the timeline", [](TfrmMain*, TTimelineView* v) { v->popOption_TimeLineMoveClick(); },
         ofClass<TfrmMoveTime>(), true},
        {"subtitle style name", [](TfrmMain* w, TTimelineView*) { w->subtitleStyleName(); },
         ofClass<TfrmSetUserSubtitleStyle>(), true},
        {"about", [](TfrmMain* w, TTimelineView*) { w->popShowMore_AboutClick(); }, ofClass<TfrmAbout>(),
         false},
        {"export", [](TfrmMain* w, TTimelineView*) { w->btnExportClick(w->btnExport); },
         ofClass<TfrmExport>(), false /* Return starts the export: the export suite's */},
        // Last: its Return refits the project to the new shape.
        {"question before a change of shape",
         [](TfrmMain* w, TTimelineView*) { w->ChangeProjectAspectWhenEdit(pj::kAspect916, QSize()); },
         ofClass<TfrmMessageTip>(), true, kDlgOk, kDlgCancel},
    };
}

} // namespace

// Every row twice or three times: Escape closes as Cancel or the close box does; Return and the
// keypad's Enter press the default button; each time the dialog stays above the main window.
TEST_F(DialogKeys, EscapeCancelsReturnPressesTheDefaultAndTheDialogStaysAboveItsOwner) {
    QTemporaryDir dir;
    const QString emptySubtitles = dir.filePath(QStringLiteral("empty.srt"));
    writeTextFile(emptySubtitles, "\n");
    const QString notMedia = dir.filePath(QStringLiteral("notes.mp4"));
    writeTextFile(notMedia, "not a video at all\n");
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    for (const Row& row : rows(emptySubtitles, notMedia)) {
        QStringList keys{QStringLiteral("Escape")};
        if (row.hasDefault)
            keys << QStringLiteral("Return") << QStringLiteral("KP_Enter");
        for (const QString& key : keys) {
            SCOPED_TRACE(std::string(row.name) + ", " + key.toStdString());
            g_SelectVideoTimeLineItem = clip;
            const Seen seen = run(row, key);
            EXPECT_TRUE(seen.shown) << "the dialog did not open";
            if (!seen.shown)
                continue;
            EXPECT_TRUE(seen.aboveAfterClick) << "a click on the main window put it above the dialog";
            EXPECT_TRUE(seen.aboveAfterActivate) << "the manager raised the main window above the dialog";
            EXPECT_TRUE(seen.activeAgain) << "the dialog did not get the keyboard back";
            EXPECT_TRUE(seen.closedByKey) << "the key did not close the dialog";
            if (!seen.closedByKey)
                continue;
            const bool escape = key == QLatin1String("Escape");
            if (row.boxReturn >= 0)
                EXPECT_EQ(seen.boxAnswer, escape ? row.boxEscape : row.boxReturn);
            else
                EXPECT_EQ(seen.result, escape ? QDialog::Rejected : QDialog::Accepted);
        }
    }
}

// The export's Advanced settings, a dialog over a dialog: its owner is the export dialog.
TEST_F(DialogKeys, TheExportSettingsAnswerTheKeysAndStayAboveTheExportDialog) {
    add(fileTile(media().clip, 2 * S, false, false));
    for (const QString& key : {QStringLiteral("Escape"), QStringLiteral("Return")}) {
        SCOPED_TRACE(key.toStdString());
        Seen seen;
        bool asked = false, closing = false;
        QPointer<QDialog> handled;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* param = qobject_cast<TfrmFormatParam*>(modal); param && param != handled) {
                handled = param;
                watch.stop();
                drive(param, param->parentWidget(), marker, key, seen);
                watch.start();
            } else if (auto* frm = qobject_cast<TfrmExport*>(modal)) {
                if (!asked) {
                    asked = true;
                    QMetaObject::invokeMethod(frm->btnSetting, &QPushButton::click, Qt::QueuedConnection);
                } else if (seen.finished && !closing) {
                    closing = true;
                    QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
                }
            }
        });
        watch.start(20);
        w->btnExportClick(w->btnExport);
        ASSERT_TRUE(seen.shown) << "the Advanced settings did not open";
        EXPECT_TRUE(seen.aboveAfterClick);
        EXPECT_TRUE(seen.aboveAfterActivate);
        ASSERT_TRUE(seen.closedByKey) << "the key did not close the settings";
        EXPECT_EQ(seen.result, key == QLatin1String("Escape") ? QDialog::Rejected : QDialog::Accepted);
    }
}

// The text-to-voice tool taken into the editor's frame (the real tool): the frame stays above the
// editor when the editor is clicked or raised, and Escape typed in the tool's window closes it as
// the close box does: the tool ends, no audio is made.
TEST_F(DialogKeys, TheTextToVoiceWindowStaysAboveTheEditorAndClosesOnEscape) {
    ASSERT_TRUE(CanEmbedForeignWindows()) << "this suite runs on an X server";
    const QString sorvane = QStringLiteral(VANTELO_TEXT_TO_VOICE_PROGRAM);
    ASSERT_TRUE(QFileInfo(sorvane).isExecutable()) << "the text-to-voice tool is not built";
    QTemporaryDir programDir;
    ASSERT_TRUE(QFile::link(QFileInfo(sorvane).canonicalFilePath(), programDir.filePath("sorvane")));
    w->toolLauncher()->SetProgramDir(programDir.path());
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    QTest::mouseClick(w->btnTextToVoice, Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->textToVoiceHost() && w->textToVoiceHost()->isVisible(); }, 15000))
        << "the tool's window was not taken in";
    TfrmTextToVoice* host = w->textToVoiceHost();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host));
    const quintptr d = quintptr(host->winId()), o = quintptr(w->winId());
    const QRect frame = XWindowRect(host);
    const QPoint click = uncoveredPoint(XWindowRect(w), frame);
    ASSERT_FALSE(click.isNull());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(click.x()), QString::number(click.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(marker.settle());
    QList<quintptr> order = stacking();
    EXPECT_GT(order.indexOf(d), order.indexOf(o)) << "a click on the editor put it above the frame";
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QString::number(o)}));
    ASSERT_TRUE(marker.settle());
    order = stacking();
    EXPECT_GT(order.indexOf(d), order.indexOf(o)) << "the manager raised the editor above the frame";
    // A click into the tool's words gives it the keyboard, as a user typing there would.
    const QPoint words = frame.topLeft() + QPoint(frame.width() / 2, TfrmTextToVoice::TitleHeight() + 40);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(words.x()), QString::number(words.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Escape")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->toolLauncher()->busy(); }, 15000)) << "the tool did not end";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host->isVisible(); }, 10000)) << "the frame stayed open";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isRunningTextToVoice(); }, 5000));
    EXPECT_TRUE(itemsOf(Material_TYPE_MUSIC).isEmpty()) << "closed without making audio";
}

} // namespace DialogKeysTest_cpp
