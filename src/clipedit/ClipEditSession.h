#pragma once
// One edit of a timeline item from opening to OK or Cancel, without widgets: the item's backups,
// the panel's values, the engine part of each member's apply step, and committing (one undo step
// through the timeline editor) or restoring.
#include "clipedit/EditInfoMapping.h"
#include "timeline/Keyframes.h"

#include <vector>

class TImageVideo;
namespace tl {
class TimelineEditor;
}

namespace ce {

class ClipEditSession {
public:
    // Takes the item's backups and loads its values (SetVideoEditInfo's data part).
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

    // GetListToInterface for the edited item: its keyframes with the panel's rotation and opacity.
    void SendKeyFrames();

    // SaveVideoEdit: stores the values (and keyframe changes) into the item as one undo step of editor, then
    // brings the item's engine objects in line. Filters, overlays, video effects and transitions store
    // nothing, and neither does a panel whose values are those it opened with (so that opening
    // and closing a panel keeps the redo steps). Returns whether a step was recorded.
    bool commit(tl::TimelineEditor* editor);
    // Cancel: the item back to its state at opening, its engine objects with it; the media is made
    // again when the panel's reverse state differs from the restored one. A trim or move made on
    // the timeline meanwhile (an undo step of its own) stays.
    void cancel();

private:
    // Whether the panel's speed or reverse play changed the item's timing (the only timings the
    // panel makes).
    bool retimedHere() const;
    // The panel's values (with the chroma key and rectangle given) into the item's record through
    // the timeline's editor, which has the engine mirror them. False for an item that keeps no
    // panel settings or is no longer on the timeline.
    bool showLive(const TChromaKeyInfo* chromaKey = nullptr, const SLIDE_RECT* rc = nullptr);

    TImageVideo* m_item = nullptr;
    int m_editType = -1;
    ClipPanelValues m_values;
    ClipPanelValues m_loaded; // the values at opening
    std::vector<KEYFRAME_DATA> m_keyFramesAtOpen;
    TChromaKeyInfo m_chromaKey, m_chromaKeyAtOpen;
    int m_blend = 0, m_blendAtOpen = 0;
    QString m_mask, m_maskAtOpen;
    TMediaAnimationInfo m_animation, m_animationAtOpen;
    bool m_changed = false;
    tl::TimelineEditor* m_editor = nullptr;
};

} // namespace ce
