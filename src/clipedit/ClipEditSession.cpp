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
    item->BackUpVideoItem();
    TVideoEditInfo* e = item->VideoEditInfo();
    e->nCutStartTime = item->VideoItemInfo().nStartCutTime;
    e->nCutEndTime = item->VideoItemInfo().nEndCutTime;
    m_values = m_loaded = LoadPanelValues(*e);
    m_keyFramesAtOpen = item->KeyFramesCopy();
    m_chromaKey = m_chromaKeyAtOpen = e->ChromaKeyInfo;
    m_blend = m_blendAtOpen = e->nMediaBlend;
    m_mask = m_maskAtOpen = e->strMediaMask;
    m_animation = m_animationAtOpen = e->MediaAnimationInfo;
    m_changed = false;
    m_editType = EditTypeFor(item->MaterialType(), rowType());
}

void ClipEditSession::clear() {
    if (m_editor)
        m_editor->DropLiveRetime();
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
    if (musicItem() && (m == Member::Volume || m == Member::FadeIn || m == Member::FadeOut))
        m_item->RefreshWaveBmp(); // the waveform is drawn from the volume and the fades
    m_item->ReDraw();
    return VE_RESULT_OK;
}

bool ClipEditSession::showLive(const TChromaKeyInfo* chromaKey, const SLIDE_RECT* rc) {
    TImageVideo* item = m_item;
    // Filters, overlays, video effects, transitions and zoom items keep no panel settings.
    if (!item || !onTimeline(item) || IsOtherMaterialKind(item->MaterialType()) ||
        item->MaterialType() == Material_TYPE_SCALE)
        return false;
    // The one mapping of settings to the engine is the composition's: the record takes the
    // panel's values and the timeline's editor has the engine mirror the whole record, so that
    // what the player shows while a control moves is what OK keeps and the export makes.
    TVideoEditInfo info;
    CopyVideoEditInfo(item->VideoEditInfo(), &info);
    StorePanelValues(m_values, &info);
    info.ChromaKeyInfo = chromaKey ? *chromaKey : m_chromaKey;
    info.nMediaBlend = m_blend;
    info.strMediaMask = m_mask;
    info.MediaAnimationInfo = m_animation;
    if (m_editor)
        return m_editor->LiveEditSettings(item, info, rc);
    item->SetVideoEditInfo(&info);
    if (rc)
        item->SetrcMediaPos(*rc);
    if (tl::CompositionPort* composition = tl::composition())
        composition->RefreshScene(item, false);
    return true;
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

void ClipEditSession::SendKeyFrames() {
    // An item that never had keyframes keeps its plain rotation and opacity.
    if (!m_item || (m_item->KeyFrameItemNum() == 0 && m_keyFramesAtOpen.empty()))
        return;
    if (tl::CompositionPort* composition = tl::composition())
        composition->SetMediaKeyFrames(m_item, m_values[Member::Rotation],
                                       m_editType == 3 ? (100 - m_values[Member::Opacity]) / 100.0 : 1.0);
}

bool ClipEditSession::retimedHere() const {
    // Reverse play mirrors the cut in the source, so it changes the timing as a speed does.
    return m_values[Member::Speed] != m_loaded[Member::Speed] || m_values.reversePlay != m_loaded.reversePlay;
}

bool ClipEditSession::commit(tl::TimelineEditor* editor) {
    TImageVideo* item = m_item;
    if (!item || !onTimeline(item) || IsOtherMaterialKind(item->MaterialType()) ||
        item->MaterialType() == Material_TYPE_SCALE)
        return false;
    if (editor)
        editor->EndLiveRetime(); // the step below moves the clips after it again, recorded
    bool recorded = false;
    const std::vector<KEYFRAME_DATA> keyFrames = item->KeyFramesCopy();
    const bool keyFramesChanged = !SameKeyFrames(keyFrames, m_keyFramesAtOpen);
    const bool chromaChanged = !SameChromaKey(m_chromaKey, m_chromaKeyAtOpen);
    // The picture rectangle of a picture over the video changes at once (scale, position, the
    // player's frame); the undo step holds the one of before.
    const SLIDE_RECT rect = item->rcMediaPos(), rectBefore = item->rcMediaPosBack();
    const bool rectChanged = rect.Left != rectBefore.Left || rect.Top != rectBefore.Top ||
                             rect.Right != rectBefore.Right || rect.Bottom != rectBefore.Bottom;
    const TMediaAnimationInfo& a = m_animation;
    const TMediaAnimationInfo& b = m_animationAtOpen;
    const bool tilesChanged = m_blend != m_blendAtOpen || m_mask != m_maskAtOpen ||
                              a.nEndAnimation != b.nEndAnimation || a.nStartTime != b.nStartTime ||
                              a.nDuration != b.nDuration || a.strConfig != b.strConfig ||
                              a.strConver != b.strConver;
    if (m_values != m_loaded || m_changed || keyFramesChanged || chromaChanged || tilesChanged ||
        rectChanged) {
        TVideoEditInfo info;
        CopyVideoEditInfo(item->VideoEditInfo(), &info);
        StorePanelValues(m_values, &info);
        info.ChromaKeyInfo = m_chromaKey;
        info.nMediaBlend = m_blend;
        info.strMediaMask = m_mask;
        info.MediaAnimationInfo = m_animation;
        // The undo step holds the record, the timing and the keyframes as they were when the
        // panel opened; the editor re-times the item for the new speed and takes the (mirrored)
        // cut from the record.
        item->RestoreVideoEdit();
        if (retimedHere())
            item->RefreshVideoInfo(item->BackVideoItem());
        if (keyFramesChanged)
            item->SetKeyFrames(m_keyFramesAtOpen);
        item->SetrcMediaPos(rectBefore);
        recorded = editor && editor->EditItem(item, info, keyFramesChanged ? &keyFrames : nullptr);
        item->SetrcMediaPos(rect);
        if (!recorded) {
            item->SetVideoEditInfo(&info);
            if (keyFramesChanged)
                item->SetKeyFrames(keyFrames);
        }
    }
    tl::TransportPort* transport = tl::transport();
    tl::CompositionPort* composition = tl::composition();
    if (transport && composition) {
        transport->SwithcMainPlay(true);
        composition->RefreshScene(item, false); // redraws the paused player too
        composition->UpdateAllSceneTimeline(nullptr, item->TimeLineItem(), true, false);
    }
    return recorded;
}

void ClipEditSession::cancel() {
    TImageVideo* item = m_item;
    if (!item || !onTimeline(item) || IsOtherMaterialKind(item->MaterialType()) ||
        item->MaterialType() == Material_TYPE_SCALE)
        return;
    if (m_editor)
        m_editor->EndLiveRetime();
    // A trim or move made on the timeline while the panel was open is its own undo step and stays;
    // only a timing the panel's speed made is put back.
    const TVideoItem timing = item->VideoItemInfo();
    item->RestoreVideoItem();
    if (!retimedHere())
        item->RefreshVideoInfo(timing);
    item->RestoreVideoEdit();
    if (!SameKeyFrames(item->KeyFramesCopy(), m_keyFramesAtOpen))
        item->SetKeyFrames(m_keyFramesAtOpen);
    const double speed = item->VideoEditInfo()->fSpeed > 0 ? item->VideoEditInfo()->fSpeed : 1.0;
    for (KEYFRAME_DATA* k : item->m_KeyMainDataList) // the keyframes' times for the restored speed
        k->FrameParam.TDateTime = int64_t(std::trunc(double(k->TStartDateTime) / speed));
    tl::TransportPort* transport = tl::transport();
    tl::CompositionPort* composition = tl::composition();
    if (!transport || !composition)
        return;
    transport->SwithcMainPlay(true);
    // Any item whose reverse state changed gets its media made again, picture in video included.
    if (m_values.reversePlay != (item->VideoEditInfo()->bReversePlay != 0))
        composition->RecreateMedia(item);
    composition->RefreshScene(item, false);
    composition->UpdateAllSceneTimeline(nullptr, item->TimeLineItem(), true, true);
    item->ReDraw();
}

} // namespace ce
