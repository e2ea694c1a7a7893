#include "clipedit/MaterialCommands.h"

#include "clipedit/CropGeometry.h"
#include "engine/SceneRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TrackRows.h"

#include <QPointer>
#include <QTimer>
#include <cmath>

namespace ce {
namespace {

QPointer<TfrmMaterialChange> g_frmMaterialChange;

// The engine took the edit with the editor's announcement; the overlay over the player shows the
// item's new place.
void refreshOnEngine(TImageVideo* item) {
    (void)item;
    if (tl::OverlayPort* o = tl::overlay(); o && o->IsPictureInVideoUpLayerVisible())
        o->RefreshPictureInVideoUpLayer();
}

} // namespace

TfrmMaterialChange* ActiveMaterialChange() {
    return g_frmMaterialChange.data();
}

bool ApplyCropResult(tl::TimelineEditor& ed, TImageVideo* item, const CropInfoWriter& GetVideoCropInfo,
                     double frameRatio) {
    if (!item || !item->VideoEditInfo())
        return false;
    TVideoEditInfo info;
    CopyVideoEditInfo(item->VideoEditInfo(), &info);
    GetVideoCropInfo(&info);
    info.nScalePercent = 10000;
    float w = 0, h = 0;
    CroppedDisplaySize(float(item->OriginVideoWidth()), float(item->OriginVideoHeight()), info.rcCrop, w, h);
    // Fitted into the project's frame by its exact ratio, as a main-track clip is placed: the
    // player's whole pixels hold that ratio only roughly, and the export scaled the difference up
    // into dark columns. On the main track a gap narrower than one of the cropped picture's own
    // pixels is rounding, and the picture fills that side.
    if (!(frameRatio > 0))
        frameRatio = 16.0 / 9.0;
    const bool mainTrack = item->TimeLineItem() && item->TimeLineItem()->nType == Material_TYPE_VIDEO;
    const SLIDE_RECT rc =
        mainTrack ? eb::mainTrackRectForRatio(frameRatio, int(std::lround(w)), int(std::lround(h)))
                  : FitCentredInPlayer(w, h, float(frameRatio), 1.0f);
    // The crop and the picture's new place are one undo step, holding the record and place of before.
    ed.CloseLiveStep();
    tl::LiveEdit with;
    with.rc = &rc;
    if (!ed.LiveEditSettings(item, info, with))
        return false;
    ed.CloseLiveStep();
    refreshOnEngine(item);
    // The crop re-placed the picture: a clip panel open on it shows the new position and scale,
    // or its next nudge of the position would start from the old place.
    TimelineHost::instance()->PictureEditedOnPlayer(item, true);
    return true;
}

TImageVideo* ApplyScaleResult(tl::TimelineEditor& ed, TImageVideo* edited, int64_t seek,
                              const CropInfoWriter& GetVideoCropInfo,
                              const std::function<void(TImageVideo*, TImageVideo*)>& showZoom,
                              ZoomRefusal* refusal) {
    ZoomRefusal ignored = ZoomRefusal::None;
    ZoomRefusal& why = refusal ? *refusal : ignored;
    why = ZoomRefusal::None;
    TVideoEditInfo result;
    GetVideoCropInfo(&result);
    const SLIDE_RECT zoom = result.rcCrop;
    // A zoom onto the whole picture shows the clip as it is: storing it would only take the time
    // a real zoom needs.
    if (zoom.Left <= 0 && zoom.Top <= 0 && zoom.Right >= 1 && zoom.Bottom >= 1) {
        why = ZoomRefusal::WholeFrame;
        return nullptr;
    }
    TImageVideo* clip =
        edited && edited->MaterialType() == Material_TYPE_SCALE ? edited->imgScaleParent() : edited;
    const bool onMain = clip && clip->TimeLineItem() && clip->TimeLineItem()->nType == Material_TYPE_VIDEO;
    if (!onMain)
        clip = ed.rows().FindVideoItemByTime(Material_TYPE_VIDEO, seek);
    if (!clip) {
        why = ZoomRefusal::NoClip;
        return nullptr;
    }
    const TVideoItem& v = clip->VideoItemInfo();
    const int64_t start =
        std::clamp<int64_t>(seek - v.nStartTimeLine, 0, std::max<int64_t>(0, clip->Duration()));
    // The window's result is the new zoom's record, taken in the zoom's undo step.
    TImageVideo* made = ed.AddScaleToLineTime(clip, start, kZoomLength, zoom, true, &result);
    if (!made) {
        why = ZoomRefusal::NoRoom;
        return nullptr;
    }
    if (showZoom)
        showZoom(clip, made);
    return made;
}

namespace {
// The window gives back its rectangles through its pixels: a rectangle it was given and that was
// not touched comes back within a small fraction of a pixel.
bool sameRects(const QList<SLIDE_RECT>& a, const QList<SLIDE_RECT>& b) {
    constexpr float kSame = 1e-4f;
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::fabs(a[i].Left - b[i].Left) > kSame || std::fabs(a[i].Top - b[i].Top) > kSame ||
            std::fabs(a[i].Right - b[i].Right) > kSame || std::fabs(a[i].Bottom - b[i].Bottom) > kSame)
            return false;
    return true;
}
} // namespace

bool ApplyMosaicResult(tl::TimelineEditor& ed, TImageVideo* item, const QList<SLIDE_RECT>& mosaics,
                       const QList<SLIDE_RECT>& delogos) {
    if (!item || !item->VideoEditInfo())
        return false;
    // OK on rectangles as they were changes nothing and is no undo step.
    if (sameRects(item->VideoEditInfo()->arrRcMosaic, mosaics) &&
        sameRects(item->VideoEditInfo()->arrRcDelogo, delogos))
        return false;
    TVideoEditInfo info;
    CopyVideoEditInfo(item->VideoEditInfo(), &info);
    info.arrRcMosaic = mosaics;
    info.arrRcDelogo = delogos;
    info.bEdit = -1;
    if (!ed.EditItem(item, info))
        return false;
    refreshOnEngine(item);
    return true;
}

bool RunMaterialChange(MaterialChangeMode mode, const MaterialCommandHooks& hooks) {
    tl::TimelineEditor* ed = hooks.editor ? hooks.editor() : nullptr;
    TImageVideo* item = g_SelectVideoTimeLineItem;
    if (!ed || g_frmMaterialChange)
        return false;
    // 1. A recording must stop first (crop and mosaic); nothing without a selected item.
    if (mode != MaterialChangeMode::Scale && hooks.stopRecording && !hooks.stopRecording())
        return false;
    if (!item || !item->VideoEditInfo())
        return false;
    // 2. The timeline preview pauses.
    tl::TransportPort* transport = tl::transport();
    if (transport && transport->IsPreviewPlaying())
        transport->PauseMaterial(false, false);
    // 3. The play-head inside the item (a zoom item: its own start).
    const TVideoItem& v = item->VideoItemInfo();
    int64_t seek = g_nSeekTime;
    if (item->MaterialType() == Material_TYPE_SCALE) {
        seek = v.nStartTimeLine +
               (item->imgScaleParent() ? item->imgScaleParent()->VideoItemInfo().nStartTimeLine : 0);
    } else if (seek < v.nStartTimeLine || seek > v.nEndTimeLine) {
        seek = v.nStartTimeLine;
    }
    if (seek != g_nSeekTime) {
        g_nSeekTime = seek;
        if (transport)
            transport->SeekToTime(true, seek);
    }
    TImageVideo* shown =
        item->MaterialType() == Material_TYPE_SCALE && item->imgScaleParent() ? item->imgScaleParent() : item;
    // 4. and 5. The window over the dimmed main window.
    if (hooks.dim)
        hooks.dim(true);
    auto* w = new TfrmMaterialChange(hooks.owner, hooks.window);
    g_frmMaterialChange = w;
    w->SetFormType(mode);
    w->SetMaterialToPlayer(shown, seek);
    if (hooks.shown)
        QTimer::singleShot(0, w, [w, f = hooks.shown] { f(w); });
    w->exec();
    if (hooks.dim)
        hooks.dim(false);
    bool changed = false;
    if (w->m_bRet) {
        const double frameRatio = hooks.frameRatio ? hooks.frameRatio() : 16.0 / 9.0;
        const CropInfoWriter crop = [w](TVideoEditInfo* e) { w->GetVideoCropInfo(e); };
        switch (mode) {
        case MaterialChangeMode::Crop:
            changed = ApplyCropResult(*ed, shown, crop, frameRatio);
            break;
        case MaterialChangeMode::Scale: {
            ZoomRefusal why = ZoomRefusal::None;
            changed = ApplyScaleResult(*ed, item, seek, crop, hooks.showZoom, &why) != nullptr;
            if (why == ZoomRefusal::NoRoom && hooks.tell)
                hooks.tell(QStringLiteral("strZoomNoRoom"));
            break;
        }
        case MaterialChangeMode::Mosaic: {
            QList<SLIDE_RECT> mosaics, delogos;
            w->GetMosaicDelogoInfo(mosaics, delogos);
            changed = ApplyMosaicResult(*ed, shown, mosaics, delogos);
            break;
        }
        }
    }
    delete w;
    return changed;
}

} // namespace ce
