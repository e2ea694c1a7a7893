// Keyboard shortcuts of the main window: the key hook's callback builds the context of
// a key press from the running program, routes it (Shortcuts.h) and runs the commands.
#include "shell/KeyRouting.h"
#include "shell/MainFrm.h"

#include "core/FrameSnap.h"
#include "core/Log.h"
#include "engine/EngineBridge.h"
#include "keyhook/KeyHook.h"
#include "media/AudioRecorder.h"
#include "shell/NeighbourServices.h"
#include "shell/Satellites.h"
#include "shell/ShellGlobals.h"
#include "text/TextEditPanel.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineView.h"
#include "widgets/DisplayPickColorFrm.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/RdImageButton.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace {
// Turns a key press into actions of the main window. ProcessKeyDown takes a snapshot of the
// program's state with shortcutContext, hands it to keys::ProcessKey, and passes the commands that
// come back to runShortcut one after another. A command goes first to the handler registered for
// it in a process-wide table and only then to the built-in switch. That table is a function-local
// static, created on first use, so a subsystem can register a handler however early it starts. It
// has no lock of its own.
QHash<int, std::function<void()>>& commandTable() {
    static QHash<int, std::function<void()>> table;
    return table;
}

// Sorts a window into the kinds the key routing knows. The two windows with global pointers are
// matched by identity, the others by exact class name, so a renamed or derived class with its own
// meta-object falls to Other until the table lists it.
keys::Front frontOf(const QWidget* w) {
    if (!w)
        return keys::Front::Other;
    if (w == frmMain)
        return keys::Front::Main;
    if (w == frmHalfTransLayer)
        return keys::Front::HalfTransLayer;
    const QString name = QString::fromLatin1(w->metaObject()->className());
    static const QHash<QString, keys::Front> byClass = {
        {QStringLiteral("TfrmPlayerUpLayer"), keys::Front::PlayerUpLayer},
        {QStringLiteral("TfrmSlip"), keys::Front::Slip},
        {QStringLiteral("TfrmPlayBar"), keys::Front::PlayBar},
        {QStringLiteral("TfrmPopSelectRegion"), keys::Front::MenuBar},
        {QStringLiteral("TfrmPopFixedRegion"), keys::Front::MenuBar},
        {QStringLiteral("TAudioFrm"), keys::Front::Equalizer},
        {QStringLiteral("TfrmMaterialChange"), keys::Front::MaterialChange},
        {QStringLiteral("TfrmAudioRecord"), keys::Front::RecordPanel},
    };
    return byClass.value(name, keys::Front::Other);
}

// Needs a non-null widget, which focusOf checks first. Read-only text and plain-text editors do
// not count as text fields, while a QLineEdit or spin box counts even when read-only.
bool isTextField(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return !t->isReadOnly();
    // A combo box is settled here: a non-editable one returns false and never reaches the
    // input-method test below.
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable();
    // Our own edits (time and number boxes) take text input through the input method.
    return w->testAttribute(Qt::WA_InputMethodEnabled);
}

keys::Focus focusOf(const QWidget* w, const QWidget* timeline) {
    if (!w)
        return keys::Focus::None;
    // Tested before the timeline, so an edit box placed inside the timeline still counts as a text
    // field.
    if (isTextField(w))
        return keys::Focus::TextField;
    if (timeline && (w == timeline || timeline->isAncestorOf(w)))
        return keys::Focus::TimelineScroll;
    return keys::Focus::Other;
}
} // namespace

// The table holds one handler per command: a later call replaces the earlier handler, and an empty
// function removes it, which brings back the built-in action in runShortcut.
void SetShortcutCommand(keys::Command command, std::function<void()> handler) {
    if (handler)
        commandTable().insert(int(command), std::move(handler));
    else
        commandTable().remove(int(command));
}

bool HasShortcutCommand(keys::Command command) {
    return commandTable().contains(int(command));
}

// True means a handler was found and called, not that its work succeeded. False lets runShortcut
// go on to its own switch.
bool RunShortcutCommand(keys::Command command) {
    const auto it = commandTable().constFind(int(command));
    if (it == commandTable().constEnd())
        return false;
    const std::function<void()> handler = *it; // the handler may replace itself
    handler();
    return true;
}

keys::Context TfrmMain::shortcutContext() const {
    keys::Context c;
    // The order matters: an open popup hides a modal window, which hides the active window. The
    // focus widget's window is the last resort.
    QWidget* front = QApplication::activePopupWidget();
    if (!front)
        front = QApplication::activeModalWidget();
    if (!front)
        front = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    if (!front && focus)
        front = focus->window();
    // An open popup always gives Other, whatever its class, so frontOf only judges modal, active
    // or focus windows.
    c.front = QApplication::activePopupWidget() ? keys::Front::Other : frontOf(front);
    c.focus = focusOf(focus, sbOption);
    c.pickColorVisible = frmDisplayPickColor && frmDisplayPickColor->isVisible();
    TimelineHost* host = TimelineHost::instance();
    c.editPanelOpen = host->IsInEditStatus();
    c.editType = host->EditType();
    c.textMemoActive = m_textEdit && m_textEdit->TextMemoActive();
    c.itemSelected = g_SelectVideoTimeLineItem != nullptr;
    // With nothing selected, the kind and the keyframe flag keep the defaults of keys::Context.
    if (g_SelectVideoTimeLineItem) {
        c.selectedItemKind = g_SelectVideoTimeLineItem->MaterialType();
        c.keyframeSelected = g_SelectVideoTimeLineItem->m_PkeyMainData != nullptr;
    }
    tl::SinglePlayerPort* engine = tl::singlePlayer();
    c.playType = engine && engine->IsSinglePreviewActive() ? 1 : 0;
    c.playStatus = m_engine ? m_engine->PlayStatus() : 0;
    // 1 is playing, 2 is paused, 0 is neither or no player; playing is tested first.
    c.playStatusSingle = engine ? (engine->IsSinglePreviewPlaying()  ? 1
                                   : engine->IsSinglePreviewPaused() ? 2
                                                                     : 0)
                                : 0;
    c.tabIndex = m_nTabIndex;
    c.maxPlayer = m_bMaxPlayer || IsPlayerMaximised();
    c.recording = g_bIsRecording;
    c.hasRecorder = g_hAudioRecorder != nullptr;
    // Both must hold: the flag alone does not count once no child widget of that name exists.
    c.recordPanelOpen =
        g_bRecordPanelOpen && findChild<QWidget*>(QStringLiteral("frmAudioRecord")) != nullptr;
    c.splitEnabled = host->IsSplitEnabled();
    // The tool buttons draw their own disabled state and stay enabled widgets: their own flag
    // says whether they act (a subtitle has nothing to crop or freeze).
    c.cropEnabled = btnCrop && btnCrop->Enabled();
    c.freezeFrameEnabled = btnFreezeFrame && btnFreezeFrame->Enabled();
    if (auto* subtitles = findChild<QWidget*>(QStringLiteral("pnAddNewSubtitle")))
        c.subtitlePanelVisible = subtitles->isVisible();
    return c;
}

void TfrmMain::runShortcut(keys::Command command) {
    // A command set by its subsystem wins over the stand-ins below.
    if (RunShortcutCommand(command))
        return;
    using keys::Command;
    tl::TransportPort* tp = tl::transport();
    tl::SinglePlayerPort* single = tl::singlePlayer();
    // Moves the playhead by delta and keeps it within the project. At 400000, a step of -1000000
    // gives -600000 and lands on 0. The inner max keeps the upper bound from dropping below 0,
    // since std::clamp requires ordered bounds.
    auto seekBy = [this](int64_t delta) {
        const int64_t t = std::clamp<int64_t>(g_nSeekTime + delta, 0, std::max<int64_t>(g_nTotalTime, 0));
        sbOption->SetBtnSlipPos(t, true, true);
    };
    switch (command) {
    case Command::CancelPickColor:
        if (frmDisplayPickColor) {
            // Cleared before the timer starts, so the delayed close finds no picked colour.
            frmDisplayPickColor->m_bHasPick = false;
            frmDisplayPickColor->TimerClose->start();
        }
        return;
    case Command::ZoomIn:
        sbOption->btnZoomOutClick(); // the button captioned "放大"
        return;
    // The handler names run opposite to the commands here as in ZoomIn; swap neither alone.
    case Command::ZoomOut:
        sbOption->btnZoomInClick();
        return;
    case Command::ZoomAuto:
        sbOption->btnZoomAutoClick();
        return;
    case Command::Split:
        TimelineHost::instance()->btnSplitClick();
        return;
    case Command::OpenEditPanel:
        if (RecordingAllowsCommand())
            TimelineHost::instance()->OpenEditPanel(g_SelectVideoTimeLineItem);
        return;
    case Command::TimelineHome:
        sbOption->SetBtnSlipPos(0, true, true);
        return;
    case Command::TimelineEnd:
        sbOption->SetBtnSlipPos(std::max<int64_t>(g_nTotalTime, 0), true, true);
        return;
    case Command::BackSecond:
        // Timeline positions count 1000000 units to the second.
        seekBy(-1000000);
        return;
    case Command::ForwardSecond:
        seekBy(1000000);
        return;
    case Command::BackStep:
        seekBy(-ProjectFramesLength(kOneFrameStep));
        return;
    case Command::ForwardStep:
        seekBy(ProjectFramesLength(kOneFrameStep));
        return;
    case Command::Play:
        if (tp)
            single->IsSinglePreviewActive() ? single->PlaySingleMaterial() : tp->PlayMaterial();
        return;
    case Command::Pause:
        if (tp)
            single->IsSinglePreviewActive() ? single->PauseSingleMaterialPreview()
                                            : tp->PauseMaterial(true, false);
        return;
    // Reached by commands that have neither a registered handler nor a case above; they leave only
    // a log line.
    default:
        WriteLog(QStringLiteral("shortcut: %1 is not available yet").arg(keys::CommandName(command)));
        return;
    }
}

// Only the low byte of each parameter is used: a wParam of 0x0141 is routed as 0x41. Without a
// main window the key is left alone.
void ProcessKeyDown(int32_t, int32_t wParam, int32_t lParam) {
    if (!frmMain)
        return;
    // Taken once per press, so when several commands result, the later ones were also chosen from
    // the state before the first ran.
    const keys::Context ctx = frmMain->shortcutContext();
    const keys::Result r =
        keys::ProcessKey(ctx, wParam & 0xFF, unsigned(lParam) & 0xFF, GetTickCount(), frmMain->m_keyClocks);
    for (const QString& line : r.log)
        WriteLog(line);
    // Separate from the command list: a press can be consumed without running anything.
    if (r.handled)
        KeyBoardHookConsumeKey();
    for (keys::Command c : r.commands)
        frmMain->runShortcut(c);
}
