#include "clipedit/ClipEditSession.h"

#include "clipedit/ChromaKeyRules.h"
#include "clipedit/ClipVideoActions.h"
#include "clipedit/EditTabs.h"
#include "clipedit/KeyFrameRules.h"
#include "clipedit/MediaTileLists.h"
#include "core/Log.h"
#include "engine/ClipFades.h"
#include "timeline/ImageVideo.h"
#include "timeline/Keyframes.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "videoengine/VideoEngine.h"

#include <cmath>

namespace ce {
namespace {

int checked(int32_t result, const char* call) {
    if (result != VE_RESULT_OK)
        WriteLog(QString::fromUtf8(call) + QString::fromUtf8(" 失败，返回值:%1").arg(result));
    return result;
}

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
    if (!m_item || !onTimeline(m_item))
        return VE_RESULT_OK;
    if (musicItem())
        return applyAudioMember(m, p);
    HMEDIA h = m_item->hMedia();
    if (!h)
        return VE_RESULT_OK;
    switch (m) {
    case Member::Contrast:
        return checked(rdVESetMediaContrast(h, p), "rdVESetMediaContrast");
    case Member::Saturation:
        return checked(rdVESetMediaSaturation(h, p), "rdVESetMediaSaturation");
    case Member::Brightness:
        return checked(rdVESetMediaBright(h, BrightnessToEngine(p)), "rdVESetMediaBright");
    case Member::WhiteBalance:
        return checked(rdVESetMediaWhiteBalance(h, p), "rdVESetMediaWhiteBalance");
    case Member::Sharp:
        return checked(rdVESetMediaSharp(h, p), "rdVESetMediaSharp");
    case Member::Vignette:
        return checked(rdVESetMediaVignette(h, p), "rdVESetMediaVignette");
    case Member::BeautyBlur:
        return checked(rdVESetMediaBeautyBlurIntensity(h, p), "rdVESetMediaBeautyBlurIntensity");
    case Member::BeautyBright:
        return checked(rdVESetMediaBeautyBrightIntensity(h, p), "rdVESetMediaBeautyBrightIntensity");
    case Member::BeautyTone:
        return checked(rdVESetMediaBeautyToneIntensity(h, p), "rdVESetMediaBeautyToneIntensity");
    case Member::BeautyThinFace:
        return checked(rdVESetMediaThinFaceIntensity(h, p), "rdVESetMediaThinFaceIntensity");
    case Member::BeautyBigEye:
        return checked(rdVESetMediaBigEyeIntensity(h, p), "rdVESetMediaBigEyeIntensity");
    case Member::Opacity:
        // Only a picture-in-video clip shows through; a main-track clip stays opaque.
        if (m_editType != 3)
            return VE_RESULT_OK;
        {
            const int r = checked(rdVESetMediaTransparency(h, (100 - p) / 100.0), "rdVESetMediaTransparency");
            SendKeyFrames();
            return r;
        }
    case Member::Rotation: {
        m_item->VideoEditInfo()->nAngle = p; // kept at once, also when the engine refuses it
        const int r = checked(rdVESetMediaAnimationAngle(h, p), "rdVESetMediaAnimationAngle");
        SendKeyFrames(); // keyframes carry the clip's rotation
        return r;
    }
    case Member::Volume: {
        const TVideoEditInfo* e = m_item->VideoEditInfo();
        if (e->bMute || e->bSplitAudio)
            return VE_RESULT_OK;
        return checked(rdVESetMediaFactor(h, float(p / 100.0)), "rdVESetMediaFactor");
    }
    case Member::FadeIn:
    case Member::FadeOut:
        return checked(rdVESetMediaFadeTime(h, int64_t(m_values[Member::FadeIn]) * 10000,
                                            int64_t(m_values[Member::FadeOut]) * 10000),
                       "rdVESetMediaFadeTime");
    default:
        return VE_RESULT_OK; // speed and the rest are applied when the panel is committed
    }
}

int ClipEditSession::applyAudioMember(Member m, int p) {
    // Music and recorded sound are audio media of their own: volume and fades reach them at once,
    // so that a playing preview follows the thumb. The record takes the value too (the waveform
    // is drawn from it); Cancel puts the record back and rebuilds the media from it.
    TVideoEditInfo* e = m_item->VideoEditInfo();
    HAUDIOMEDIA audio = m_item->hScenes();
    switch (m) {
    case Member::Volume: {
        // A muted item or row stays silent; its volume is kept for when it is heard again.
        const bool muted = e->bMute || (m_item->TimeLineItem() && m_item->TimeLineItem()->bMute);
        if (audio && !muted) {
            const int r = checked(rdVESetAudioMediaVolFactor(audio, p / 100.0), "rdVESetAudioMediaVolFactor");
            if (r != VE_RESULT_OK)
                return r;
        }
        e->fVolume = p / 100.0;
        m_item->RefreshWaveBmp();
        m_item->ReDraw();
        return VE_RESULT_OK;
    }
    case Member::FadeIn:
    case Member::FadeOut: {
        if (audio) {
            // Both times together, fitted into the item as the built composition fits them.
            int64_t fadeIn = int64_t(m_values[Member::FadeIn]) * 10000;
            int64_t fadeOut = int64_t(m_values[Member::FadeOut]) * 10000;
            eb::FitFadesToLength(fadeIn, fadeOut, m_item->Duration());
            const int r =
                checked(rdVESetAudioMediaFadeTime(audio, fadeIn, fadeOut), "rdVESetAudioMediaFadeTime");
            if (r != VE_RESULT_OK)
                return r;
        }
        (m == Member::FadeIn ? e->fFadeIn : e->fFadeOut) = p / 100.0;
        m_item->ReDraw();
        return VE_RESULT_OK;
    }
    default:
        return VE_RESULT_OK; // the rest reach the audio media when the panel is committed
    }
}

int ClipEditSession::SetMediaBlend(int code) {
    m_blend = code;
    HMEDIA h = m_item && onTimeline(m_item) ? m_item->hMedia() : nullptr;
    return h ? checked(rdVESetMediaBlendMode(h, code), "rdVESetMediaBlendMode") : VE_RESULT_OK;
}

int ClipEditSession::SetMediaMask(const QString& path) {
    m_mask = path;
    HMEDIA h = m_item && onTimeline(m_item) ? m_item->hMedia() : nullptr;
    if (!h)
        return VE_RESULT_OK;
    // The "none" tile takes any mask away.
    const QByteArray utf8 = path.toUtf8();
    const bool none = path.isEmpty() || IsNoneMaskFile(path);
    return checked(rdVESetMediaMaskImg(h, none ? nullptr : utf8.constData()), "rdVESetMediaMaskImg");
}

int ClipEditSession::SetMediaAnimation(const TMediaAnimationInfo& animation) {
    m_animation = animation;
    HMEDIA h = m_item && onTimeline(m_item) ? m_item->hMedia() : nullptr;
    if (!h)
        return VE_RESULT_OK;
    const QByteArray utf8 = animation.strConfig.toUtf8();
    if (animation.strConfig.isEmpty() || animation.nDuration <= 0)
        return checked(rdVESetMediaAnimation(h, nullptr, 0, 0, 0), "rdVESetMediaAnimation");
    return checked(
        rdVESetMediaAnimation(h, utf8.constData(), animation.nEndAnimation, 0, animation.nDuration),
        "rdVESetMediaAnimation");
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
    return m_values[Member::Speed] != m_loaded[Member::Speed];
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
        composition->RefreshScene(item, false);
        composition->UpdateAllSceneTimeline(nullptr, item->TimeLineItem(), true, false);
        if (item->MaterialType() == Material_TYPE_ANIMATION)
            composition->rdVEPreviewRefresh();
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
