#include "clipedit/ClipEditSession.h"

#include "clipedit/ChromaKeyRules.h"
#include "clipedit/ClipVideoActions.h"
#include "clipedit/EditTabs.h"
#include "clipedit/KeyFrameRules.h"
#include "clipedit/MediaTileLists.h"
#include "core/Log.h"
#include "timeline/ImageVideo.h"
#include "timeline/Keyframes.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"

#include <cmath>

namespace ce {
namespace {

// A setter's answer, in the engine's terms that the panel's callers compare with: 1 taken, 0 not.
constexpr int VE_RESULT_OK = 1;
constexpr int VE_RESULT_FAILED = 0;

// The item is still on a row: a panel never touches an item the timeline let go of.
bool onTimeline(const TImageVideo* item) {
    if (g_ListItem)
        for (PTimeLineItem row : *g_ListItem)
            if (row && row->lstItem && row->lstItem->contains(const_cast<TImageVideo*>(item)))
                return true;
    return false;
}

} // namespace

void ClipEditSession::begin(TImageVideo* item) {
    clear();
    m_item = item;
    if (!item)
        return;
    // The panel reads the cut from the timing; the record takes it with the first change.
    TVideoEditInfo e;
    CopyVideoEditInfo(item->VideoEditInfo(), &e);
    e.nCutStartTime = item->VideoItemInfo().nStartCutTime;
    e.nCutEndTime = item->VideoItemInfo().nEndCutTime;
    CopyVideoEditInfo(item->VideoEditInfo(), &m_infoAtOpen);
    m_timingAtOpen = item->VideoItemInfo();
    m_rectAtOpen = item->rcMediaPos();
    m_speedAtOpen = e.fSpeed > 0 ? e.fSpeed : 1.0;
    m_values = m_loaded = LoadPanelValues(e);
    m_keyFramesAtOpen = item->KeyFramesCopy();
    m_eqAtOpen = item->AudioEq();
    m_chromaKey = m_chromaKeyAtOpen = e.ChromaKeyInfo;
    m_blend = m_blendAtOpen = e.nMediaBlend;
    m_mask = m_maskAtOpen = e.strMediaMask;
    m_animation = m_animationAtOpen = e.MediaAnimationInfo;
    m_changed = false;
    m_editType = EditTypeFor(item->MaterialType(), rowType());
}

void ClipEditSession::clear() {
    m_item = nullptr;
}

int ClipEditSession::rowType() const {
    return m_item && m_item->TimeLineItem() ? m_item->TimeLineItem()->nType : -1;
}

bool ClipEditSession::musicItem() const {
    return m_item && (m_item->MaterialType() == Material_TYPE_MUSIC ||
                      m_item->MaterialType() == Material_TYPE_RECORDAUDIO);
}

int ClipEditSession::applyMember(Member m, int p) {
    m_values[m] = p;
    if (m == Member::Speed && m_item && onTimeline(m_item)) // re-timed at once, music too
        return RefreshTimeLineWhenChangeSpeed(*this, p) ? VE_RESULT_OK : VE_RESULT_FAILED;
    if (!showLive())
        return VE_RESULT_OK;
    // The player's frame around the picture is drawn turned: it follows the new angle, or it
    // keeps the outline of the angle it was shown at.
    if (m == Member::Rotation)
        if (tl::OverlayPort* o = tl::overlay(); o && o->IsPictureInVideoUpLayerVisible())
            o->ShowPictureInVideoUpLayer(m_item, g_nSeekTime);
    if (musicItem() && (m == Member::Volume || m == Member::FadeIn || m == Member::FadeOut))
        m_item->RefreshWaveBmp(); // the waveform is drawn from the volume and the fades
    m_item->ReDraw();
    return VE_RESULT_OK;
}

bool ClipEditSession::editable() const {
    // Filters, overlays, video effects, transitions and zoom items keep no panel settings.
    return m_item && onTimeline(m_item) && !IsOtherMaterialKind(m_item->MaterialType()) &&
           m_item->MaterialType() != Material_TYPE_SCALE;
}

bool ClipEditSession::liveEdit(const RecordChange& alter, const TVideoItem* timing, const TAudioEqState* eq) {
    return showLive(nullptr, nullptr, alter, timing, eq);
}

bool ClipEditSession::showLive(const TChromaKeyInfo* chromaKey, const SLIDE_RECT* rc,
                               const RecordChange& alter, const TVideoItem* timing, const TAudioEqState* eq) {
    TImageVideo* item = m_item;
    if (!editable() || !m_editor)
        return false;
    // The one mapping of settings to the engine is the composition's: the record takes the
    // panel's values through the timeline's editor, which has the engine mirror the whole record,
    // so that what the player shows while a control moves is what OK keeps and the export makes.
    TVideoEditInfo info;
    CopyVideoEditInfo(item->VideoEditInfo(), &info);
    StorePanelValues(m_values, &info);
    const TVideoItem& cut = timing ? *timing : item->VideoItemInfo();
    info.nCutStartTime = cut.nStartCutTime;
    info.nCutEndTime = cut.nEndCutTime;
    info.ChromaKeyInfo = chromaKey ? *chromaKey : m_chromaKey;
    info.nMediaBlend = m_blend;
    info.strMediaMask = m_mask;
    info.MediaAnimationInfo = m_animation;
    if (alter)
        alter(info);
    tl::LiveEdit with;
    with.rc = rc;
    with.timing = timing;
    with.eq = eq;
    return m_editor->LiveEditSettings(item, info, with);
}

bool ClipEditSession::editKeyFrames(const std::vector<KEYFRAME_DATA>& frames, int selected) {
    return editable() && m_editor && m_editor->LiveEditKeyFrames(m_item, frames, selected);
}

void ClipEditSession::ShowChromaKey(const TChromaKeyInfo* shown) {
    showLive(shown ? shown : &m_chromaKey);
}

void ClipEditSession::SetPictureRect(const SLIDE_RECT& rc) {
    showLive(nullptr, &rc);
}

int ClipEditSession::SetMediaBlend(int code) {
    m_blend = code;
    showLive();
    return VE_RESULT_OK;
}

int ClipEditSession::SetMediaMask(const QString& path) {
    m_mask = path;
    showLive();
    return VE_RESULT_OK;
}

int ClipEditSession::SetMediaAnimation(const TMediaAnimationInfo& animation) {
    m_animation = animation;
    showLive();
    return VE_RESULT_OK;
}

bool ClipEditSession::retimedHere() const {
    // Reverse play mirrors the cut in the source, so it changes the timing as a speed does.
    return m_values[Member::Speed] != m_loaded[Member::Speed] || m_values.reversePlay != m_loaded.reversePlay;
}

bool ClipEditSession::changedSinceOpen() const {
    const TImageVideo* item = m_item;
    const SLIDE_RECT rect = item->rcMediaPos(), rectBefore = m_rectAtOpen;
    const bool rectChanged = rect.Left != rectBefore.Left || rect.Top != rectBefore.Top ||
                             rect.Right != rectBefore.Right || rect.Bottom != rectBefore.Bottom;
    const TMediaAnimationInfo& a = m_animation;
    const TMediaAnimationInfo& b = m_animationAtOpen;
    const bool tilesChanged = m_blend != m_blendAtOpen || m_mask != m_maskAtOpen ||
                              a.nEndAnimation != b.nEndAnimation || a.nStartTime != b.nStartTime ||
                              a.nDuration != b.nDuration || a.strConfig != b.strConfig ||
                              a.strConver != b.strConver;
    return m_values != m_loaded || m_changed || !SameKeyFrames(item->KeyFramesCopy(), m_keyFramesAtOpen) ||
           item->AudioEq() != m_eqAtOpen || !SameChromaKey(m_chromaKey, m_chromaKeyAtOpen) || tilesChanged ||
           rectChanged;
}

bool ClipEditSession::recordAsOpened() const {
    const TVideoEditInfo& e = *m_item->VideoEditInfo();
    const TVideoEditInfo& o = m_infoAtOpen;
    const TMediaAnimationInfo &a = e.MediaAnimationInfo, &b = o.MediaAnimationInfo;
    const SLIDE_RECT &r = m_item->rcMediaPos(), &q = m_rectAtOpen;
    return LoadPanelValues(e) == LoadPanelValues(o) && e.bHFlip == o.bHFlip && e.bVFlip == o.bVFlip &&
           e.nBkType == o.nBkType && e.nBkColor == o.nBkColor && e.strBKImage == o.strBKImage &&
           e.strReverseFile == o.strReverseFile && SameChromaKey(e.ChromaKeyInfo, o.ChromaKeyInfo) &&
           e.nMediaBlend == o.nMediaBlend && e.strMediaMask == o.strMediaMask &&
           a.nEndAnimation == b.nEndAnimation && a.nStartTime == b.nStartTime && a.nDuration == b.nDuration &&
           a.strConfig == b.strConfig && a.strConver == b.strConver &&
           SameKeyFrames(m_item->KeyFramesCopy(), m_keyFramesAtOpen) && m_item->AudioEq() == m_eqAtOpen &&
           r.Left == q.Left && r.Top == q.Top && r.Right == q.Right && r.Bottom == q.Bottom;
}

bool ClipEditSession::commit(tl::TimelineEditor* editor) {
    if (!editable() || !editor)
        return false;
    if (tl::TransportPort* transport = tl::transport())
        transport->SwithcMainPlay(true);
    // Nothing of the panel's is open: it changed nothing, or a request on the timeline recorded
    // its changes already.
    if (!editor->LiveStepHolds(m_item))
        return false;
    // Changed and changed back: the step goes without a trace, the redo steps stay.
    if (!changedSinceOpen()) {
        editor->CancelLiveStep();
        return false;
    }
    editor->CloseLiveStep();
    return true;
}

void ClipEditSession::cancel() {
    TImageVideo* item = m_item;
    if (!editable() || !m_editor)
        return;
    if (tl::TransportPort* transport = tl::transport())
        transport->SwithcMainPlay(true);
    if (m_editor->LiveStepHolds(item))
        m_editor->CancelLiveStep();
    if (recordAsOpened())
        return;
    // The changes were recorded before a request made on the timeline meanwhile (which stays):
    // the opening settings come back as a step of their own, the timing only where the panel's
    // speed or reverse play made it.
    const TVideoItem now = item->VideoItemInfo();
    TVideoItem timing = now;
    if (retimedHere()) {
        timing.nStartCutTime = m_timingAtOpen.nStartCutTime;
        timing.nEndCutTime = m_timingAtOpen.nEndCutTime;
        timing.nEndTimeLine =
            now.nStartTimeLine + (m_timingAtOpen.nEndTimeLine - m_timingAtOpen.nStartTimeLine);
    }
    TVideoEditInfo info;
    CopyVideoEditInfo(&m_infoAtOpen, &info);
    tl::LiveEdit with;
    with.rc = &m_rectAtOpen;
    with.keyFrames = &m_keyFramesAtOpen;
    with.timing = &timing;
    with.eq = &m_eqAtOpen;
    if (m_editor->LiveEditSettings(item, info, with))
        m_editor->CloseLiveStep();
    m_values = m_loaded;
}

} // namespace ce
