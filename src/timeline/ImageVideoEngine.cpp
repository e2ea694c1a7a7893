#include "timeline/ImageVideo.h"

#include "core/Log.h"
#include "timeline/EditAnnouncement.h"
#include "timeline/ThumbnailLoader.h"
#include "timeline/TimelineEngine.h"

// The item's binding to the engine: it notes for the editor's announcement when its zooms or its
// transition changed (the engine bridge answers it), jumps to keyframes, and asks for the first
// frame it shows.

void TImageVideo::ClearPreviewImg() {
    // The first frame stays: it depends on the row's height, not on the scale. One still missing
    // is asked for when the item is painted, so a clear of every item asks the loader for nothing.
    FbmpPreview = QImage();
    FbmpWave = QImage();
    ReDraw();
}

void TImageVideo::ReGetPreviewImg(bool bForceReget) {
    if (FnType == Material_TYPE_VIDEO && !FVideoItem.bImage && (FbmpFirstFrame.isNull() || bForceReget))
        LoadFirstFrame();
    ReDraw();
}

void TImageVideo::LoadFirstFrame() {
    // Asked of the loader: the engine's snapshot (or an animation's cover) arrives later.
    FbmpFirstFrame = QImage();
    if (FVideoItem.nHeight <= 0 || Height() <= 0)
        return;
    m_bFirstFrameAsked = true;
    tl::ThumbnailLoader::instance().request(this, tl::ThumbnailLoader::FirstFrame);
}

QImage TImageVideo::CoverPicture() const {
    return !FbmpFirstFrame.isNull() ? FbmpFirstFrame : !FbmpIcon.isNull() ? FbmpIcon : FbmpPreview;
}

void TImageVideo::SetimgTrans(std::unique_ptr<TImageVideo> Value) {
    if (Value.get() != FimgTrans.get())
        FimgTrans = std::move(Value);
    if (FimgTrans)
        RefreshTransPos();
}

void TImageVideo::RefreshTransTimeLine() {
    // The clip's scene takes its transition (or none) again when the request is announced; the
    // project's changed state is the edit's business, not this refresh's.
    tl::noteChange(this, tl::ChangedTransition);
    if (FimgTrans)
        WriteLog(QStringLiteral("------RefreshTransTimeLine 转场时长:%1").arg(FimgTrans->Duration()));
}

TImageVideo* TImageVideo::AddScale(std::unique_ptr<TImageVideo> owned) {
    TImageVideo* imgScale = ListScale.append(std::move(owned));
    if (imgScale)
        tl::noteChange(this, tl::ChangedZooms);
    return imgScale;
}

std::unique_ptr<TImageVideo> TImageVideo::DeleteScale(TImageVideo* imgScale) {
    if (!ListScale.contains(imgScale))
        return nullptr;
    tl::noteChange(this, tl::ChangedZooms);
    imgScale->SetVisible(false);
    return ListScale.take(imgScale);
}

void TImageVideo::CloseAllScale(bool bHide) {
    for (TImageVideo* s : ListScale)
        s->SetVisible(!bHide);
}

void TImageVideo::ShowAllScale() {
    for (TImageVideo* s : ListScale)
        s->SetVisible(true);
}

void TImageVideo::UpdateScale(TImageVideo* imgScale) {
    if (ListScale.contains(imgScale))
        tl::noteChange(this, tl::ChangedZooms);
}

void TImageVideo::ClearScale() {
    if (!ListScale.isEmpty())
        tl::noteChange(this, tl::ChangedZooms);
    ListScale.clear();
}

int64_t TImageVideo::JumpToKeyFrameBtn(bool bPrevious) {
    tl::TransportPort* tp = tl::transport();
    tl::OverlayPort* ov = tl::overlay();
    const int64_t start = FVideoItem.nStartTimeLine;
    // The playback time stays 64-bit and relative to the item only here; the play head
    // itself keeps timeline time.
    const int64_t r = (tp ? tp->CurrentPlaybackTime() : g_nSeekTime) - start;
    const int i = tl::findJumpKeyFrame(m_KeyMainDataList, r, bPrevious);
    if (i < 0)
        return -1;
    SelectedFrameKey(i);
    const int64_t t = m_KeyMainDataList.at(i)->FrameParam.TDateTime;
    if (tp) {
        if (m_DownKeyFrameNum >= 0 && m_PkeyMainData)
            tp->SeekToTime(true, start + t);
        ov->ShowPictureInVideoUpLayer(this, g_nSeekTime);
        ov->RefreshPictureInVideoUpLayer();
    }
    return t;
}
