#pragma once
// What the timeline asks of the main window: language texts and toasts. The other questions
// keep their neutral answers until the panels behind them exist.
#include "timeline/TimelineEngine.h"

#include <functional>

class QWidget;
class TTimelineView;
namespace ce {
class TClipEditPanel;
}
namespace tx {
class TTextEditPanel;
}

class TMainTimelineHost : public TimelineHost {
public:
    explicit TMainTimelineHost(QWidget* mainWindow) : m_mainWindow(mainWindow) {}
    // Told after every edit that leaves the project with unsaved changes.
    std::function<void()> onProjectChanged;
    QString ReadText(const QString& key) override;
    void ShowToast(const QString& text, int nTop) override;
    void SetProjectChanged() override;
    // Filmstrips and waveforms are drawn by the timeline view's worker.
    void setTimelineView(TTimelineView* view) { m_view = view; }
    void DisplayVideoItemImage(int64_t nScrollPos, bool bForce) override;
    void ClearVideoItemImage() override;
    // The main window's tool bar and menus follow the selection, the play head and the
    // undo history.
    void SetOptionBtnStatus() override;
    void SetbtnSplitStatus(int64_t nTime) override;
    bool IsSplitEnabled() override;
    // The split command of the main window (a click on the play-head knob).
    void btnSplitClick() override;
    void SetUndoRedoState(bool bCanUndo, bool bCanRedo) override;
    bool TextWindowStandsIn(const TImageVideo* item) override;
    // The property panel: opened by a click on a clip, Alt+E and the Edit commands.
    void setClipEditPanel(ce::TClipEditPanel* panel) { m_clipEdit = panel; }
    // Text items open the text panel instead; one panel is open at a time.
    void setTextEditPanel(tx::TTextEditPanel* panel) { m_textEdit = panel; }
    void OpenEditPanel(TImageVideo* item) override;
    void CloseEdit(bool bSaveChange) override;
    bool IsInEditStatus() override;
    int EditType() override;
    void SetKeyFrameBtnState(int64_t nTime) override;
    bool IsKeyFrameTabShown() override;
    void KeyFrameEditedOnPlayer(TImageVideo* item) override;
    void PictureEditedOnPlayer(TImageVideo* item, bool bDone) override;
    void RefreshTransTimeWhenEdit(TImageVideo* trans) override;
    bool RotatedOnPlayer(TImageVideo* item, int nAngle) override;
    // A microphone recording runs; the recording window is open (selecting opens no edit panel).
    bool IsRecording() override;
    bool IsRecordPanelOpen() override;

    // The subtitle list's rows (set by the subtitle panel).
    struct SubtitleRows {
        std::function<void(void*)> deleteRow, setCurrent, redraw;
        std::function<void()> edited; // after every edit, undo and redo
        std::function<bool()> panelOpen;
        std::function<void(TImageVideo*)> openFor; // the subtitle panel with this subtitle current
    } subtitleRows;
    void DeleteSubtitleRow(void* row) override;
    void SetCurrentSubtitleItem(void* row) override;
    void RedrawSubtitleRow(void* row) override;

private:
    QWidget* m_mainWindow;
    TTimelineView* m_view = nullptr;
    ce::TClipEditPanel* m_clipEdit = nullptr;
    tx::TTextEditPanel* m_textEdit = nullptr;
};
