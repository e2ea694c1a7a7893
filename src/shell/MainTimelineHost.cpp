/*
 * Passes the timeline's requests on to whoever can answer them: the main window, the timeline
 * view, the clip and text edit panels, or the callbacks in subtitleRows. The view and panel
 * pointers stay null until their setters run and a callback may be empty, so each is tested first;
 * a missing one makes the call do nothing or give a neutral answer. Opening an item for editing is
 * the one call that chooses between the panels, and it commits an open text edit before another
 * panel takes over.
 */
#include "shell/MainTimelineHost.h"

#include "clipedit/ClipEditPanel.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "media/AudioRecorder.h"
#include "project/CoverHistory.h"
#include "shell/MainFrm.h"
#include "shell/ShellGlobals.h"
#include "text/TextEditPanel.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineView.h"
#include "widgets/RdImageButton.h"
#include "widgets/WindowsToastFrm.h"

QString TMainTimelineHost::ReadText(const QString& key) {
    QString value;
    ReadIniString(g_strLangFile, QStringLiteral("frmMain"), key, value);
    return value;
}

void TMainTimelineHost::ShowToast(const QString& text, int nTop) {
    ::ShowToast(text, m_mainWindow, nTop);
}

void TMainTimelineHost::SetProjectChanged() {
    MarkProjectChanged(); // an edit on the timeline: the project has unsaved changes
    if (onProjectChanged)
        onProjectChanged();
}

// The scroll position is dropped here; only bForce reaches the view.
void TMainTimelineHost::DisplayVideoItemImage(int64_t, bool bForce) {
    if (m_view)
        m_view->DisplayVideoItemImage(bForce);
}

void TMainTimelineHost::ClearVideoItemImage() {
    if (m_view)
        m_view->ClearVideoItemImage();
}

void TMainTimelineHost::SetOptionBtnStatus() {
    // The cast gives null for a missing window and also for one of another class, so in both cases
    // the call does nothing.
    if (auto* w = qobject_cast<TfrmMain*>(m_mainWindow))
        w->SetOptionBtnStatus();
}

void TMainTimelineHost::SetbtnSplitStatus(int64_t nTime) {
    if (auto* w = qobject_cast<TfrmMain*>(m_mainWindow))
        w->SetbtnSplitStatus(nTime);
}

bool TMainTimelineHost::IsSplitEnabled() {
    auto* w = qobject_cast<TfrmMain*>(m_mainWindow);
    return w && w->btnSplit && w->btnSplit->Enabled();
}

void TMainTimelineHost::btnSplitClick() {
    // Goes through the menu command, so the knob and the menu's Split item end in the same
    // handler.
    if (auto* w = qobject_cast<TfrmMain*>(m_mainWindow))
        w->OnMenuCommand(menus::Command::Split);
}

void TMainTimelineHost::SetUndoRedoState(bool bCanUndo, bool bCanRedo) {
    if (auto* w = qobject_cast<TfrmMain*>(m_mainWindow))
        w->SetUndoRedoState(bCanUndo, bCanRedo);
    // Stands outside the window test on purpose of order: the subtitle list hears of the new undo
    // state after the buttons are set, and also when there is no TfrmMain.
    if (subtitleRows.edited)
        subtitleRows.edited();
}

void TMainTimelineHost::OpenEditPanel(TImageVideo* item) {
    if (!item || IsRecording() || IsRecordPanelOpen())
        return;
    // Subtitles are kept out even when their material type is text, so that they reach their own
    // branch below.
    const bool textItem = item->MaterialType() == Material_TYPE_TEXT && !item->IsSubtitle();
    // Without a text panel a text item falls through to the clip panel at the end.
    if (textItem && m_textEdit) {
        // Whichever panel is open is committed first.
        CloseEdit(true);
        if (tl::TransportPort* transport = tl::transport(); transport && transport->IsPreviewPlaying())
            transport->PauseMaterial(false, false);
        m_textEdit->SetTextInVideoEditInfo(item);
        return;
    }
    // Only the text panel is committed here; the clip panel receives the new item itself further
    // down.
    if (m_textEdit)
        m_textEdit->CloseEdit(true);
    // A subtitle is edited in the subtitle panel, as its current row.
    if (item->IsSubtitle()) {
        // The return below stands outside this test, so a subtitle never lands in the clip panel,
        // even when openFor is empty.
        if (subtitleRows.openFor)
            subtitleRows.openFor(item);
        return;
    }
    if (m_clipEdit)
        m_clipEdit->popOption_EditClick(item);
}

void TMainTimelineHost::CloseEdit(bool bSaveChange) {
    if (m_textEdit)
        m_textEdit->CloseEdit(bSaveChange);
    if (m_clipEdit)
        m_clipEdit->CloseEdit(bSaveChange);
}

bool TMainTimelineHost::IsInEditStatus() {
    // An open subtitle panel counts as editing by itself, whatever the two other panels answer.
    if (subtitleRows.panelOpen && subtitleRows.panelOpen())
        return true;
    return (m_textEdit && m_textEdit->IsInEditStatus()) || (m_clipEdit && m_clipEdit->IsInEditStatus());
}

void TMainTimelineHost::SetKeyFrameBtnState(int64_t nTime) {
    if (m_clipEdit)
        m_clipEdit->SetKeyFrameBtnState(nTime);
}

bool TMainTimelineHost::IsKeyFrameTabShown() {
    return m_clipEdit && m_clipEdit->IsKeyFrameTabShown();
}

void TMainTimelineHost::KeyFrameEditedOnPlayer(TImageVideo* item) {
    if (m_clipEdit)
        m_clipEdit->KeyFrameEditedOnPlayer(item);
}

void TMainTimelineHost::PictureEditedOnPlayer(TImageVideo* item, bool) {
    if (m_clipEdit)
        m_clipEdit->PictureEditedOnPlayer(item);
}

void TMainTimelineHost::RefreshTransTimeWhenEdit(TImageVideo* trans) {
    if (m_clipEdit)
        m_clipEdit->RefreshTransTimeWhenEdit(trans);
}

bool TMainTimelineHost::RotatedOnPlayer(TImageVideo* item, int nAngle) {
    return m_clipEdit && m_clipEdit->RotatedOnPlayer(item, nAngle);
}

void TMainTimelineHost::DeleteSubtitleRow(void* row) {
    if (subtitleRows.deleteRow)
        subtitleRows.deleteRow(row);
}

void TMainTimelineHost::SetCurrentSubtitleItem(void* row) {
    // The row is passed on only while the subtitle panel is open; otherwise the selection is
    // dropped, not kept for later.
    if (subtitleRows.setCurrent && subtitleRows.panelOpen && subtitleRows.panelOpen())
        subtitleRows.setCurrent(row);
}

void TMainTimelineHost::RedrawSubtitleRow(void* row) {
    if (subtitleRows.redraw)
        subtitleRows.redraw(row);
}

int TMainTimelineHost::EditType() {
    // A text edit in progress wins over the clip panel's own type; -1 means there is no clip panel
    // to ask.
    if (m_textEdit && m_textEdit->IsInEditStatus())
        return 4; // VIDEOEDIT_TYPE_TEXT
    return m_clipEdit ? m_clipEdit->EditType() : -1;
}

bool TMainTimelineHost::IsRecording() {
    return g_bRecording;
}

bool TMainTimelineHost::IsRecordPanelOpen() {
    return g_bRecordAudioIsShow;
}

bool TMainTimelineHost::TextWindowStandsIn(const TImageVideo* item) {
    auto* w = qobject_cast<TfrmMain*>(m_mainWindow);
    return w && w->TextWindowStandsIn(item);
}
