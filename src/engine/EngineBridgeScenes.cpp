// The timeline model mirrored into the engine: each item's engine objects by kind and row, the
// transitions of main-track clips, re-timing after edits, and the whole model built at once.
#include "engine/ClipSettings.h"
#include "engine/EngineBridge.h"
#include "engine/EngineBridgeReaders.h"
#include "engine/EngineObjectsBuild.h"
#include "engine/SceneRules.h"

#include "core/FrameSnap.h"
#include "core/Log.h"
#include "core/OutputGlobals.h"
#include "core/WindowTurns.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"

#include <QFileInfo>
#include <vector>

namespace eb {

namespace {

// The project counts as changed while the bridge builds objects for an item; the save note, which
// follows the edits, is left as it is (EngineObjectsBuilding).
void projectChangedByBuild() {
    const EngineObjectsBuild building;
    TimelineHost::instance()->SetProjectChanged();
}

// The ratio main-track clips are fitted to: the project's once the player has a size; before it,
// 0, which leaves them the whole frame.
double mainFitRatio(int playerWidth, int playerHeight, float projectRatio) {
    return playerWidth > 0 && playerHeight > 0 ? projectRatio : 0;
}

int64_t endOf(const TImageVideo* item) {
    return item->VideoItemInfo().nStartTimeLine + item->Duration();
}

int rowTypeOf(const TImageVideo* item, int fallback) {
    return item->TimeLineItem() ? item->TimeLineItem()->nType : fallback;
}

bool isTextRow(int rowType) {
    return rowType == Material_TYPE_TEXT || rowType == Material_TYPE_TEXT_AUDIO;
}

} // namespace

int EngineBridge::PipLevel(const TTimeLineItem* row) const {
    return pipLevel(Rows(), row);
}

int64_t EngineBridge::GetTotalTime() const {
    int64_t total = 0;
    for (PTimeLineItem row : Rows())
        if (row->lstItem)
            for (TImageVideo* item : *row->lstItem)
                total = std::max(total, endOf(item));
    return total;
}

SLIDE_RECT EngineBridge::GetAutoMaterialPos(TImageVideo* item) {
    if (!item)
        return kWholeFrame;
    const int W = m_nPlayerWidth, H = m_nPlayerHeight;
    if (rowTypeOf(item, -1) == Material_TYPE_VIDEO)
        return mainTrackRectForRatio(mainFitRatio(W, H, m_fRatio), item->OriginVideoWidth(),
                                     item->OriginVideoHeight());
    return pipDefaultRect(W, H, item->OriginVideoWidth(), item->OriginVideoHeight());
}

TakeOptions EngineBridge::PreviewTakeOptions() const {
    TakeOptions o;
    o.nAspectRatio = m_nAspectRatio;
    o.frame = QSize(m_nPlayerWidth, m_nPlayerHeight);
    o.frameRatio = mainFitRatio(m_nPlayerWidth, m_nPlayerHeight, m_fRatio);
    // The preview shows each text as its picture at player size; the text panel draws them.
    o.textPicture = [](const TImageVideo* item, int i, QSize) { return item->ArrTextInfo.at(i).strSaveImg; };
    o.bHiddenRows = true;
    o.fFps = g_fProjectFps;
    return o;
}

BuiltItem EngineBridge::BuiltOf(const TImageVideo* item) const {
    BuiltItem b;
    b.hHandle = m_handles.Scene(item);
    b.hMedia = m_handles.Media(item);
    b.hMediaBK = m_handles.MediaBK(item);
    return b;
}

void EngineBridge::buildTextCaptions(TImageVideo* item, CompItem& c) {
    // Texts that already show keep their captions; the item's own handle stays as it was.
    c.texts.removeIf([&](const CompCaption& t) { return m_handles.Caption(item, t.nTextIndex); });
    BuiltItem built;
    BuildItem(m_hVirualVideo, c, built);
    for (int i = 0; i < built.captions.size(); ++i)
        if (built.captions[i])
            m_handles.SetCaption(item, i, built.captions[i]);
    showCaptions(item);
}

void EngineBridge::RetakeCaptions(TImageVideo* item) {
    const CompItem c = TakeItem(item, rowTypeOf(item, -1), Rows(), PreviewTakeOptions());
    for (const CompCaption& t : c.texts)
        if (const HCAPTION h = m_handles.Caption(item, t.nTextIndex))
            RetakeCaption(m_hVirualVideo, h, t);
}

void EngineBridge::remakeCaptions(TImageVideo* item) {
    for (HCAPTION h : m_handles.TakeCaptions(item))
        if (const int r = ::rdVEDeleteCaption(m_hVirualVideo, h); r != VE_RESULT_OK)
            WriteLog(QStringLiteral("rdVEDeleteCaption failed, result:%1").arg(r));
    CompItem c = TakeItem(item, rowTypeOf(item, -1), Rows(), PreviewTakeOptions());
    if (c.nKind == Material_TYPE_TEXT)
        buildTextCaptions(item, c);
}

void EngineBridge::showCaptions(TImageVideo* item) {
    const TTimeLineItem* row = item->TimeLineItem();
    TimelineHost* host = TimelineHost::instance();
    const bool shown = row && row->bUse && !(host && host->TextWindowStandsIn(item));
    for (int i = 0; i < item->ArrTextInfo.size(); ++i)
        if (const HCAPTION h = m_handles.Caption(item, i))
            ::rdVESetCaptionStatus(h, shown ? 1 : 0);
}

bool EngineBridge::AddScene(TImageVideo* item, int nLineType) {
    if (!item || !m_hVirualVideo)
        return false;
    CompItem c;
    return addScene(item, nLineType, Rows(), PreviewTakeOptions(), c);
}

bool EngineBridge::addScene(TImageVideo* item, int nLineType, const QList<TTimeLineItem*>& rows,
                            const TakeOptions& options, CompItem& c) {
    projectChangedByBuild();
    const int rowType = rowTypeOf(item, nLineType);
    c = TakeItem(item, rowType, rows, options);
    if (c.nKind == Material_TYPE_TEXT) {
        buildTextCaptions(item, c);
        return true;
    }
    const bool sceneRow = rowType == Material_TYPE_VIDEO || isPipRow(rowType);
    if ((c.nKind == Material_TYPE_VIDEO || c.nKind == Material_TYPE_ANIMATION) && !sceneRow)
        return true; // nothing is made for a clip on any other row
    BuiltItem built;
    if (!BuildItem(m_hVirualVideo, c, built))
        return false;
    if (rowType == Material_TYPE_VIDEO && built.hMedia)
        WriteLog(QStringLiteral("AddScene--rdVECreateScene"));
    else if (isPipRow(rowType) && built.hMedia)
        WriteLog(QStringLiteral("addScene--rdVECreatePIPScened nLevel==%1").arg(c.nPipLevel));
    m_handles.SetScene(item, built.hHandle);
    m_handles.SetMedia(item, built.hMedia);
    m_handles.SetMediaBK(item, built.hMediaBK);
    QVector<uint64_t> zooms;
    for (int i = 0; i < built.zooms.size() && i < item->ListScale.size(); ++i)
        if (built.zooms[i]) {
            m_handles.SetScene(item->ListScale.at(i), built.zooms[i]);
            zooms << item->ListScale.at(i)->Serial();
        }
    m_handles.SetZoomsOf(item, std::move(zooms));
    return true;
}

bool EngineBridge::AddTrans(TImageVideo* item) {
    if (!item || !m_hVirualVideo)
        return false;
    projectChangedByBuild();
    const HSCENE hScene = m_handles.Scene(item);
    if (!hScene)
        return false;
    const CompItem c = TakeItem(item, Material_TYPE_VIDEO, Rows(), PreviewTakeOptions());
    return ApplyTransition(m_hVirualVideo, hScene, c) == VE_RESULT_OK;
}

void EngineBridge::PreviewTransition(TImageVideo* clip, const TImageVideo* trans) {
    if (!clip || !trans || !m_hVirualVideo || !m_handles.Scene(clip))
        return;
    // The clip as the composition takes it, with the tried transition in place of its own.
    CompItem c = TakeItem(clip, Material_TYPE_VIDEO, Rows(), PreviewTakeOptions());
    c.bTrans = true;
    c.strTransFile = trans->strMaterialPath();
    c.strTransType = trans->strMaterialType();
    c.nTransDuration = trans->Duration();
    ApplyTransition(m_hVirualVideo, m_handles.Scene(clip), c);
}

void EngineBridge::RemoveScene(TImageVideo* item, bool bUpdate) {
    if (!item || !m_hVirualVideo)
        return;
    const int kind = item->MaterialType();
    const HSCENE hScene = m_handles.Scene(item);
    if (!hScene && kind != Material_TYPE_TEXT)
        return;
    if (m_nPlayStatus == PLAY_STATUS_PLAYING)
        PauseMaterial(true, true);
    if (kind == Material_TYPE_TEXT) {
        for (HCAPTION h : m_handles.TakeCaptions(item))
            if (rdVEDeleteCaption(m_hVirualVideo, h) != VE_RESULT_OK)
                WriteLog(QStringLiteral("RemoveScene--rdVEDeleteCaption failed"));
    } else if (isAudioKind(kind)) {
        if (rdVEDeleteAudioMedia(hScene) != VE_RESULT_OK) {
            WriteLog(QStringLiteral("RemoveScene--rdVEDeleteAudioMedia failed"));
            return;
        }
    } else {
        if (HMEDIA bk = m_handles.MediaBK(item))
            rdVEDeleteScene(bk);
        if (rdVEDeleteScene(hScene) != VE_RESULT_OK) {
            WriteLog(QStringLiteral("RemoveScene--rdVEDeleteScene failed"));
            return;
        }
    }
    // The item's zooms went with its media.
    for (uint64_t zoom : m_handles.ZoomsOf(item))
        m_handles.DropBySerial(zoom);
    m_handles.DropScene(item);
    if (bUpdate) {
        UpdateAllSceneTimeline(item, item->TimeLineItem(), true, true);
        SetTotalTime(rdVEGetTotalPlaybackTime(m_hVirualVideo));
    }
}

void EngineBridge::RecreateMedia(TImageVideo* item) {
    if (!item || !m_handles.Scene(item))
        return;
    // The zooms lie on the old media and go with it; the new one takes them again below.
    for (uint64_t zoom : m_handles.ZoomsOf(item))
        m_handles.DropBySerial(zoom);
    m_handles.SetZoomsOf(item, {});
    if (HMEDIA old = m_handles.Media(item))
        rdVESceneDeleteMedia(old);
    HMEDIA m = rdVESceneAddMedia(m_handles.Scene(item), item->strMaterialPath().toUtf8().constData());
    if (m) {
        rdVESetMediaDisplayMode(m, 3);
        rdVESetMediaShowRect(m, item->rcMediaPos());
    } else {
        WriteLog(QStringLiteral("RecreateMedia--rdVESceneAddMedia failed"));
    }
    m_handles.SetMedia(item, m);
    SyncZooms(item);
}

bool EngineBridge::RefreshScene(TImageVideo* item, bool bSetReversePlay, bool bRedraw) {
    if (!item)
        return false;
    const int rowType = rowTypeOf(item, -1);
    TVideoEditInfo* edit = item->VideoEditInfo();
    if (bSetReversePlay && bool(item->FBackVideoEditInfo.bReversePlay) != bool(edit->bReversePlay))
        RecreateMedia(item);
    // The same settings step the composition builds with, on the item's own engine objects.
    const CompItem c = TakeItem(item, rowType, Rows(), PreviewTakeOptions());
    BuiltItem built = BuiltOf(item);
    ApplyItemSettings(c, built);
    m_handles.SetMediaBK(item, built.hMediaBK);
    const TTimeLineItem* row = item->TimeLineItem();
    if (!row)
        return false;
    if (isTextRow(rowType))
        showCaptions(item);
    else if (bRedraw && m_handles.Scene(item) && !isAudioKind(rowType))
        RefreshPreview();
    return false;
}

void EngineBridge::RetimeCaptions(TImageVideo* item, int64_t nStart) {
    if (!m_hVirualVideo)
        return;
    for (int i = 0; i < item->ArrTextInfo.size(); ++i) {
        const HCAPTION h = m_handles.Caption(item, i);
        if (!h)
            continue;
        const TTextInfo& t = item->ArrTextInfo.at(i);
        const CaptionSpan s =
            captionSpan(nStart, item->Duration(), t.TextParam.dbDelayTime, t.TextParam.dbDuration);
        if (rdVESetCaptionTimeLine(m_hVirualVideo, h, s.start, s.end) != VE_RESULT_OK)
            WriteLog(QStringLiteral("UpdateTextSceneTimeline--rdVESetCaptionTimeLine failed"));
    }
}

void EngineBridge::RetimeMedia(TImageVideo* item, int rowType) {
    const TVideoItem& v = item->VideoItemInfo();
    if (HMEDIA media = m_handles.Media(item)) {
        rdVESetMediaCutTime(media, v.nStartCutTime, v.nEndCutTime);
        rdVESetMediaTimeLine(media, 0, 0);
        // The key frames' array ends at the item's length: a lengthened or shortened item gets
        // it anew, so that the player follows the new length as the export does.
        if (item->KeyFrameItemNum() > 0) {
            const CompItem c = TakeItem(item, rowType, Rows(), PreviewTakeOptions());
            if (rdVESetMediaKeyFrame(media, c.keyFrames.empty() ? nullptr : c.keyFrames.data(),
                                     int32_t(c.keyFrames.size())) != VE_RESULT_OK)
                WriteLog(QStringLiteral("RetimeMedia--rdVESetMediaKeyFrame failed"));
        }
    }
    if (isPipRow(rowType)) {
        const int level = PipLevel(item->TimeLineItem());
        if (level >= 0)
            rdVESetPIPSceneLevel(m_hVirualVideo, m_handles.Scene(item), level);
    }
}

void EngineBridge::RetimeAudio(TImageVideo* item, int64_t nStart) {
    // The timeline's values on a copy: a cut end before its start is clamped here, not in the item.
    const TVideoItem& v = item->VideoItemInfo();
    const int64_t cutEnd = v.nStartCutTime > v.nEndCutTime ? v.nStartCutTime + 10 : v.nEndCutTime;
    const HAUDIOMEDIA audio = m_handles.Scene(item);
    if (rdVESetAudioMediaCutTime(audio, v.nStartCutTime, cutEnd) != VE_RESULT_OK ||
        rdVESetAudioMediaTimeline(audio, nStart, nStart + item->Duration()) != VE_RESULT_OK)
        WriteLog(QStringLiteral("RetimeAudio--audio timing failed"));
}

void EngineBridge::UpdateAllSceneTimeline(TImageVideo* exclude, TTimeLineItem* pUpdateItem, bool bSwitch,
                                          bool bUpdateTime) {
    // Reads the timeline, never writes it: the main row is packed on a copy of its starts (the
    // editor keeps the row itself packed inside its own undo steps).
    if (!m_hVirualVideo)
        return;
    if (m_nPlayStatus == PLAY_STATUS_PLAYING)
        PauseMaterial(true, true);
    for (PTimeLineItem row : Rows()) {
        if ((pUpdateItem && row != pUpdateItem) || !row->lstItem)
            continue;
        const bool textRow = isTextRow(row->nType);
        const bool main = row->nType == Material_TYPE_VIDEO;
        const QVector<int64_t> packed = main ? PackedMainStarts(row, exclude) : QVector<int64_t>();
        for (qsizetype i = 0; i < row->lstItem->size(); ++i) {
            // An open's timing of every item: the window draws between slices.
            if (!WindowTurns::Give())
                break; // the open was cancelled: its project goes
            TImageVideo* item = row->lstItem->at(i);
            if (item == exclude)
                continue;
            const bool mainText = main && item->MaterialType() == Material_TYPE_TEXT;
            if (!textRow && !m_handles.Scene(item) && !mainText)
                continue;
            const int64_t start = main ? packed[i] : item->VideoItemInfo().nStartTimeLine;
            if (isAudioKind(row->nType)) {
                RetimeAudio(item, start);
                continue;
            }
            if (textRow || mainText) {
                RetimeCaptions(item, start);
                continue;
            }
            if (!bUpdateTime)
                continue;
            if (main || isPipRow(row->nType))
                RetimeMedia(item, row->nType);
            if (rdVEUpdateSceneTimeline(m_handles.Scene(item), start, start + item->Duration()) !=
                VE_RESULT_OK)
                WriteLog(QStringLiteral("UpdateAllSceneTimeline--rdVEUpdateSceneTimeline failed"));
            if (main)
                RetimeZooms(item);
        }
    }
    if (bUpdateTime)
        RefreshTotalTime(bSwitch);
}

bool EngineBridge::InitPlayAllMaterial() {
    if (!m_hVirualVideo && !CreateVirualVideo())
        return false;
    g_nSeekTime = 0;
    SetTotalTime(GetTotalTime());
    if (const QList<TTimeLineItem*> rows = Rows(); !rows.isEmpty()) {
        // One build: the rows, the options and each shared file are taken once for all items.
        const ModelBuildScope scope;
        TakeOptions options = PreviewTakeOptions();
        options.fileExists = FileMemo();
        for (PTimeLineItem row : rows) {
            if (!row->lstItem)
                continue;
            for (TImageVideo* item : *row->lstItem) {
                // Items that already have their engine objects keep them.
                const bool built = m_handles.Scene(item) || (item->MaterialType() == Material_TYPE_TEXT &&
                                                             m_handles.HasCaptions(item));
                const bool mainClip =
                    item->MaterialType() == Material_TYPE_VIDEO && row->nType == Material_TYPE_VIDEO;
                if (built) {
                    if (mainClip)
                        AddTrans(item);
                    continue;
                }
                CompItem c;
                addScene(item, row->nType, rows, options, c);
                // A built clip got its transition with its scene; a missing one only its place.
                if (mainClip && m_handles.Scene(item) && c.bOffline)
                    ApplyTransition(m_hVirualVideo, m_handles.Scene(item), c);
                // A loaded project's model: the window draws between slices.
                if (!WindowTurns::Give())
                    break; // the open was cancelled: its project goes
            }
        }
    }
    UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    SetTotalTime(rdVEGetTotalPlaybackTime(m_hVirualVideo));
    m_nPlayType = 0;
    // The first frame, paused.
    m_timerPlay.stop();
    ::rdVEPreview(m_hVirualVideo);
    ::rdVEPreviewPause(m_hVirualVideo);
    ::rdVEPreviewSeek(m_hVirualVideo, 0);
    SetPlayStatus(PLAY_STATUS_PAUSE);
    emit playHeadMoved(0);
    return true;
}

bool EngineBridge::LoadAllScenes() {
    if (!InitPlayAllMaterial())
        return false;
    for (PTimeLineItem row : Rows()) {
        if (!row->lstItem)
            continue;
        for (TImageVideo* item : *row->lstItem) {
            if (item->VideoEditInfo()->bEdit || !row->bUse)
                RefreshScene(item, false);
            else if (row->bMute)
                ApplyVolume(item, row); // the row's mute lies over the items' own volume
            if (!WindowTurns::Give())
                break; // the open was cancelled: its project goes
        }
    }
    UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    ::rdVEPreviewSeek(m_hVirualVideo, g_nSeekTime);
    return true;
}

} // namespace eb
