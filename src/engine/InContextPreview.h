#pragma once
// Trying a library material where it would be used: while the project has content, a material
// (not local media, not music, not with an edit record) is put on the timeline's engine as a
// temporary item at the play-head, and the timeline player plays the stretch it covers. The item
// is invisible and on no row's list, records no undo step and never marks the project changed;
// it goes again as soon as another preview or command starts, and the play-head returns to where
// it stood.
//
// While it is set up the transport's play and pause act on the timeline player, playback pauses at
// the range's end and returns to its start, and stop returns to the start.
//
// GUI thread only.
#include "engine/SinglePreviewRules.h"
#include "timeline/TimelineEditor.h"

#include <QObject>
#include <functional>

namespace eb {

class EngineBridge;

class InContextPreview : public QObject {
    Q_OBJECT
public:
    InContextPreview(EngineBridge& bridge, tl::TimelineEditor& editor, QObject* parent = nullptr);

    // g_bPreviewInTimeLine, the range and the play-head to return to.
    bool IsActive() const { return g_bPreviewInTimeLine; }
    int64_t StartTime() const { return g_nPreviewStartTime; }
    int64_t EndTime() const { return g_nPreviewEndTime; }
    int64_t ReturnTime() const { return g_nPreviewReturnTime; }
    TImageVideo* Item() const { return m_editor.PreviewMaterial(); }

    // The project-changed flag, read before and written back after the engine work (the bridge
    // marks every added scene as a change).
    std::function<bool()> projectChanged;
    std::function<void(bool)> setProjectChanged;
    // The timeline's play-head moved (SetBtnSlipPos).
    std::function<void(int64_t)> moveTimelineCursor;

    // Sets up the preview for a tile; false when it does not apply or could not be built.
    bool SetInContextPreviewRange(const tl::MaterialTile& tile);
    // Removes the temporary item and returns the play-head. False when an engine deletion failed
    // (the item and the flag stay; the next removal tries again).
    bool RemoveInContextPreviewItem();
    // The main-track clip at t that has a clip after it (the one before the last for the last).
    TImageVideo* FindMainTrackClipAtTime(int64_t t) const;

    // The transport while the preview is set up: the play-head reached t while playing.
    void PlayHeadMoved(int64_t t);
    // Stop: pause and return to the range's start.
    void StopInRange();

signals:
    // The range the progress bar shows (start, end), or (0, 0) when the preview ended.
    void rangeChanged(qint64 nStart, qint64 nEnd);

private:
    EngineBridge& m_bridge;
    tl::TimelineEditor& m_editor;
    bool g_bPreviewInTimeLine = false;
    int64_t g_nPreviewStartTime = 0;
    int64_t g_nPreviewEndTime = 0;
    int64_t g_nPreviewReturnTime = 0;
};

} // namespace eb
