#include "project/ProjectTimelineBinding.h"

#include <cmath>

#include "core/WindowTurns.h"
#include "timeline/EditorItems.h"
#include "timeline/ImageVideo.h"
#include "timeline/Keyframes.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TrackRows.h"
#include "timeline/TrackSwitches.h"

#include <memory>

namespace pj {

namespace {

// netFolderKey: TImageVideo::NetFolderKey(), read once for the whole snapshot.
ProjectItem snapshotItem(const TImageVideo& v, const QString& netFolderKey) {
    ProjectItem it;
    it.materialType = v.FnType;
    it.video = v.FVideoItem;
    it.media = v.AddVideoInfo;
    if (v.VideoEditInfo())
        CopyVideoEditInfo(v.VideoEditInfo(), &it.edit);
    it.mediaPos = v.FrcMediaPos;
    it.materialPath = v.strMaterialPath();
    it.displayText = v.FstrDisplayText;
    it.materialTypeText = v.FstrMaterialType;
    it.eqGains = v.m_ArrayAudioEQData;
    if (it.edit.nAudioEQType >= 2)
        it.eqPresetName = v.m_NowTypeName;
    it.fromNet = v.IsFromNet(netFolderKey);
    for (const KEYFRAME_DATA* k : v.m_KeyMainDataList) {
        if (!k)
            continue;
        ProjectKeyFrame pk;
        pk.startTime = k->FrameParam.TDateTime;
        pk.scale = k->KeyFrameScale;
        pk.angle = k->FrameParam.angle;
        pk.alpha = k->FrameParam.alpha;
        pk.leftOffset = k->fKeyFrameLeft;
        pk.topOffset = k->fKeyFrameTop;
        pk.rtShow = k->FrameParam.rtShow;
        it.keyFrames.append(pk);
    }
    if (const TImageVideo* t = v.imgTrans(); t && t->Visible())
        it.trans =
            ProjectTransition{t->strMaterialPath(), t->FVideoItem.strCover,       t->FstrDisplayText,
                              t->FstrMaterialType,  t->FVideoItem.nStartTimeLine, t->FVideoItem.nEndTimeLine};
    for (const TImageVideo* s : v.ListScale)
        if (s)
            it.scales.append(
                ProjectScale{s->FVideoItem.nStartTimeLine, s->FVideoItem.nEndTimeLine, s->FrcMediaPos});
    for (const TTextInfo& t : v.ArrTextInfo) {
        ProjectText pt;
        pt.bEdit = t.bEdit;
        pt.rcPos = t.rcPos;
        pt.nAnimation = t.nAnimation;
        pt.nAngle = t.nAngle;
        pt.TextParam = t.TextParam;
        it.texts.append(pt);
    }
    return it;
}

// A new item from the file's values, on no row yet: the timeline's editor puts it on its row.
std::unique_ptr<TImageVideo> buildItem(const ProjectItem& it, double* timeRatio) {
    auto v = std::make_unique<TImageVideo>();
    v->SetTimeRatio(timeRatio);
    v->FnType = it.materialType;
    v->FVideoItem = it.video;
    v->AddVideoInfo = it.media;
    v->SetVideoEditInfo(&it.edit);
    // The file carries no scale of the picture, only its rectangle: 0 has the clip panel read the
    // scale from the rectangle when it opens, rather than show 100 % for a picture at half size.
    v->VideoEditInfo()->nScalePercent = 0;
    v->FrcMediaPos = it.mediaPos;
    v->FstrMaterialPath = it.materialPath;
    v->FstrDisplayText = it.displayText;
    v->FstrMaterialType = it.materialTypeText;
    v->m_ArrayAudioEQData = it.eqGains;
    v->m_NowTypeName = it.eqPresetName;
    if (it.edit.nAudioEQType == 1)
        v->m_ArrayCustomData = QVector<float>(it.eqGains.mid(0, 10)) + QVector<float>(22, 0.0f);
    for (const ProjectKeyFrame& k : it.keyFrames) {
        auto data = std::make_unique<KEYFRAME_DATA>();
        data->FrameParam.TDateTime = k.startTime;
        data->FrameParam.angle = float(k.angle);
        data->FrameParam.alpha = float(k.alpha);
        data->FrameParam.rtShow = k.rtShow;
        data->KeyFrameScale = k.scale;
        data->fKeyFrameLeft = k.leftOffset;
        data->fKeyFrameTop = k.topOffset;
        // The file keeps no speed-scaled time: it is derived from the clip's speed, so that a
        // later speed change re-times the keyframe as it does one added in the editor.
        data->TStartDateTime =
            std::llround((it.edit.fSpeed > 0 ? it.edit.fSpeed : 1.0) * double(k.startTime));
        v->GetKeyFrameData(std::move(data), false);
    }
    if (it.trans) {
        auto t = std::make_unique<TImageVideo>();
        t->FnType = kTypeTrans;
        t->FstrMaterialPath = it.trans->file;
        t->FVideoItem.strCover = it.trans->cover;
        t->FstrDisplayText = it.trans->displayText;
        t->FstrMaterialType = it.trans->materialType;
        t->FVideoItem.nStartTimeLine = it.trans->start;
        t->FVideoItem.nEndTimeLine = it.trans->end;
        t->SetimgTransParent(v.get());
        t->SetTimeRatio(timeRatio);
        v->SetimgTrans(std::move(t));
    }
    for (const ProjectScale& s : it.scales) {
        auto sc = std::make_unique<TImageVideo>();
        sc->FnType = kTypeScale;
        sc->FVideoItem.nStartTimeLine = s.start;
        sc->FVideoItem.nEndTimeLine = s.end;
        sc->FrcMediaPos = s.rect;
        sc->SetimgScaleParent(v.get());
        v->AddScale(std::move(sc));
    }
    for (int i = 0; i < it.texts.size(); ++i) {
        const ProjectText& pt = it.texts[i];
        TTextInfo t;
        t.bEdit = pt.bEdit;
        t.rcPos = pt.rcPos;
        t.nAnimation = pt.nAnimation;
        t.nAngle = pt.nAngle;
        t.TextParam = pt.TextParam;
        t.TextParam.nIndex = i;
        v->ArrTextInfo.append(t);
    }
    return v;
}

} // namespace

ProjectDocument SnapshotTimeline(const QList<TTimeLineItem*>* rows, const ProjectSettings& settings) {
    ProjectDocument doc;
    doc.settings = settings;
    if (!rows)
        return doc;
    // The window's thread waits for the snapshot: nothing in it touches the disk once an item.
    const QString netFolderKey = TImageVideo::NetFolderKey();
    for (const TTimeLineItem* row : *rows) {
        if (!row || !tl::isRowType(row->nType))
            continue; // the blank spacer rows are no tracks
        ProjectTrack t;
        t.type = row->nType;
        t.used = row->bUse != 0;
        t.locked = row->bLock != 0;
        t.mute = row->bMute != 0;
        if (row->lstItem) {
            t.items.reserve(row->lstItem->size());
            for (const TImageVideo* v : *row->lstItem)
                if (v)
                    t.items.append(snapshotItem(*v, netFolderKey));
        }
        doc.tracks.append(t);
    }
    return doc;
}

int BuildTimeline(const ProjectDocument& doc, tl::TimelineEditor& editor) {
    TimelineRows& rows = editor.rows();
    int made = 0;
    std::vector<tl::LoadedRow> loaded;
    for (const ProjectTrack& t : doc.tracks) {
        tl::LoadedRow& l = loaded.emplace_back();
        l.type = t.type;
        l.used = t.used;
        l.locked = t.locked;
        l.muted = t.mute;
        for (const ProjectItem& it : t.items) {
            l.items.push_back(buildItem(it, &rows.timeRatio));
            ++made;
            if (!WindowTurns::Give())
                break; // the open was cancelled: its project goes
        }
    }
    // The timeline's editor puts the rows and items on the timeline; their headers show their states.
    for (PTimeLineItem row : editor.LoadRows(std::move(loaded)))
        ApplyTrackStates(row);
    // The blocks' pictures (a filter's or an overlay's cover, a kind's icon) as the editor gives
    // them when it adds an item: loaded now that the items have their heights.
    if (rows.list())
        for (const PTimeLineItem row : *rows.list())
            if (row && row->lstItem)
                for (TImageVideo* item : *row->lstItem)
                    if (const QString icon =
                            tl::iconFor(row->nType, item->AddVideoInfo, item->FnType == kTypeText);
                        !icon.isEmpty()) {
                        item->SetIconImage(icon);
                        if (!WindowTurns::Give())
                            return made; // the open was cancelled: its project goes
                    }
    return made;
}

void ApplyTrackStates(TTimeLineItem* row) {
    if (!row)
        return;
    TimelineHost* host = TimelineHost::instance();
    auto text = [host](const char* key) { return host ? host->ReadText(QLatin1String(key)) : QString(); };
    if (row->bLock) {
        row->strLockHint = text("strCancelLock");
        row->bHasLockOverlay = true;
    }
    if (row->bMute)
        row->strMuteHint = text("strCancelMute");
    if (!row->bUse)
        row->strShowHint = text("strShowLine");
}

} // namespace pj
