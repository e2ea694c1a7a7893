#pragma once
// One edit of a timeline item from opening to OK or Cancel, without widgets: the item as it was at
// opening, the panel's values, and their way into the item: every change goes through the timeline
// editor's live step (the record written and mirrored at once), which OK records as one undo step
// and Cancel puts back.
#include "clipedit/EditInfoMapping.h"
#include "timeline/ImageVideo.h"
#include "timeline/Keyframes.h"

#include <functional>
#include <vector>

namespace tl {
class TimelineEditor;
}

namespace ce {

class ClipEditSession {
public:
    // Notes the item as it is and loads its values (SetVideoEditInfo's data part).
    void begin(TImageVideo* item);
    void clear();
    // The timeline's editor: clips after the edited one follow its speed while it is dragged.
    void setEditor(tl::TimelineEditor* editor) { m_editor = editor; }
    tl::TimelineEditor* editor() const { return m_editor; }
    TImageVideo* item() const { return m_item; }
    bool active() const { return m_item != nullptr; }
    int editType() const { return m_editType; }
    int rowType() const;
    bool musicItem() const;
    ClipPanelValues& values() { return m_values; }
    // A setting kept only in the item's record (flips, background, reverse) changed: OK records it.
    void markChanged() { m_changed = true; }
    const ClipPanelValues& values() const { return m_values; }
    // A value worked out when the panel opens (not read from the record): it counts as loaded, so
    // that opening and closing the panel changes nothing.
    void setLoadedValue(Member m, int position) { m_values[m] = m_loaded[m] = position; }

    // A member's row moved: the value goes into the item's record at once and the engine shows
    // it (speed re-times the clip and the ones after it). 1, or 0 when a new speed could not be
    // applied.
    int applyMember(Member m, int position);

    // The panel's values, with alter's change of the record (the settings no row holds: flips,
    // background, the reversed copy), a new timing and a new equalizer when given, into the item
    // through the editor's live step. False for an item that keeps no panel settings, is no longer
    // on the timeline, or could not take the timing (a locked row).
    using RecordChange = std::function<void(TVideoEditInfo&)>;
    bool liveEdit(const RecordChange& alter = {}, const TVideoItem* timing = nullptr,
                  const TAudioEqState* eq = nullptr);
    // The item's keyframes as the keyframe page or the player's frame changed them (the one at
    // selected selected, -1: none): they go into the item through the editor's live step, so that
    // Cancel and undo bring back the keyframes of before, and the player shows them at once. False
    // for an item that keeps no panel settings or is no longer on the timeline.
    bool editKeyFrames(const std::vector<KEYFRAME_DATA>& frames, int selected);
    // The item's timing and speed when the panel opened.
    const TVideoItem& timingAtOpen() const { return m_timingAtOpen; }
    double speedAtOpen() const { return m_speedAtOpen; }

    // The chroma key of the edited item as the tab holds it (written into the record at OK).
    TChromaKeyInfo& chromaKey() { return m_chromaKey; }

    // The chroma key the player shows: the tab's key (shown null), or another for the moment (none
    // while a colour is picked from the clip's own picture).
    void ShowChromaKey(const TChromaKeyInfo* shown = nullptr);
    // The picture's rectangle over the video, placed by the scale and position rows.
    void SetPictureRect(const SLIDE_RECT& rc);

    // The blend, mask and media animation of the edited item as their tabs hold them; shown at
    // once like every other setting. Always 1.
    int mediaBlend() const { return m_blend; }
    const QString& mediaMask() const { return m_mask; }
    const TMediaAnimationInfo& mediaAnimation() const { return m_animation; }
    int SetMediaBlend(int code);
    int SetMediaMask(const QString& path);
    int SetMediaAnimation(const TMediaAnimationInfo& animation);

    // SaveVideoEdit: the live step that holds the panel's changes is recorded as one undo step; the
    // record and the engine already hold them, and the clips after the item stay where the live
    // edit put them. Filters, overlays, video effects and transitions store nothing, and neither
    // does a panel whose values are those it opened with (so that opening and closing a panel
    // keeps the redo steps). Returns whether a step was recorded.
    bool commit(tl::TimelineEditor* editor);
    // Cancel: the live step is put back, the item with its engine objects as they were at opening.
    // A trim or move made on the timeline meanwhile recorded the panel's changes before it (an undo
    // step of its own, which stays): the item then takes its opening settings as a new step.
    void cancel();

private:
    // Whether the panel's speed or reverse play changed the item's timing (the only timings the
    // panel makes).
    bool retimedHere() const;
    // The panel's values (with the chroma key and rectangle given) into the item's record through
    // the timeline's editor, which has the engine mirror them. False for an item that keeps no
    // panel settings or is no longer on the timeline.
    bool showLive(const TChromaKeyInfo* chromaKey = nullptr, const SLIDE_RECT* rc = nullptr,
                  const RecordChange& alter = {}, const TVideoItem* timing = nullptr,
                  const TAudioEqState* eq = nullptr);
    // The item keeps panel settings and is still on its row.
    bool editable() const;
    // The panel's values, keyframes, equalizer, picture place or tiles differ from those at opening.
    bool changedSinceOpen() const;
    // The item's record, keyframes, equalizer and picture place are those it had at opening.
    bool recordAsOpened() const;

    TImageVideo* m_item = nullptr;
    int m_editType = -1;
    ClipPanelValues m_values;
    ClipPanelValues m_loaded; // the values at opening
    std::vector<KEYFRAME_DATA> m_keyFramesAtOpen;
    TAudioEqState m_eqAtOpen;
    TVideoItem m_timingAtOpen;
    TVideoEditInfo m_infoAtOpen;
    SLIDE_RECT m_rectAtOpen = {0, 0, 0, 0};
    double m_speedAtOpen = 1.0;
    TChromaKeyInfo m_chromaKey, m_chromaKeyAtOpen;
    int m_blend = 0, m_blendAtOpen = 0;
    QString m_mask, m_maskAtOpen;
    TMediaAnimationInfo m_animation, m_animationAtOpen;
    bool m_changed = false;
    tl::TimelineEditor* m_editor = nullptr;
};

} // namespace ce
