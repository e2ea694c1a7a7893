#include "export/ExportPlan.h"

#include "engine/SceneRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"

#include <QFileInfo>
#include <cmath>

namespace ex {

namespace {

constexpr SLIDE_RECT kWholeFrame{0, 0, 1, 1};

bool isEmptyRect(const SLIDE_RECT& r) {
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

int64_t us(double seconds) {
    return int64_t(std::llround(seconds * 1000000.0));
}

// The times and source range every item kind shares; false when the item plays nothing.
bool baseOf(const TImageVideo* item, const TTimeLineItem* row, PlanItem& p) {
    const TVideoItem& v = item->VideoItemInfo();
    p.nRowType = row->nType;
    p.nKind = item->MaterialType();
    p.nStart = v.nStartTimeLine;
    p.nEnd = v.nStartTimeLine + item->Duration();
    p.nCutStart = v.nStartCutTime;
    // A cut end of 0 means "to the item's length"; the live item keeps its own value.
    p.nCutEnd = v.nEndCutTime != 0 ? v.nEndCutTime : v.nEndTimeLine - v.nStartTimeLine;
    p.bMute = row->bMute || item->VideoEditInfo()->bMute || item->VideoEditInfo()->bSplitAudio;
    p.strMaterial = item->strMaterialPath();
    return p.nCutStart != p.nCutEnd && p.nEnd > p.nStart;
}

} // namespace

QString StoredTextPicture(const TImageVideo* item, int textIndex, QSize) {
    const TTextInfo& t = item->ArrTextInfo.at(textIndex);
    if (!t.strSaveImg_FullScreen.isEmpty() && QFileInfo::exists(t.strSaveImg_FullScreen))
        return t.strSaveImg_FullScreen;
    if (!t.strSaveImg.isEmpty() && QFileInfo::exists(t.strSaveImg))
        return t.strSaveImg;
    return QString();
}

void CaptionTimes(int64_t itemStart, int64_t itemEnd, double dbDelayTime, double dbDuration, int64_t& start,
                  int64_t& end) {
    // The preview's rule, so the export shows captions exactly when the player does.
    const eb::CaptionSpan span = eb::captionSpan(itemStart, itemEnd - itemStart, dbDelayTime, dbDuration);
    start = span.start;
    end = span.end;
}

ExportPlan SnapshotProject(const QList<PTimeLineItem>* rows, int32_t nAspectRatio, QSize frame,
                           const TextPictureFn& textPicture) {
    ExportPlan plan;
    if (!rows)
        return plan;
    for (qsizetype r = rows->size() - 1; r >= 0; --r) {
        const TTimeLineItem* row = rows->at(r);
        if (!row->lstItem || !row->bUse) // a hidden row shows nothing in the preview either
            continue;
        for (const TImageVideo* item : *row->lstItem) {
            PlanItem p;
            if (!baseOf(item, row, p))
                continue;
            switch (row->nType) {
            case Material_TYPE_VIDEO:
                if (item->MaterialType() == Material_TYPE_TEXT)
                    break; // a text on the main row comes as captions below
                p.rc = isEmptyRect(item->rcMediaPos()) ? kWholeFrame : item->rcMediaPos();
                if (const TImageVideo* t = item->imgTrans()) {
                    p.strTransFile = t->strMaterialPath();
                    p.strTransType = t->strMaterialType();
                    p.nTransDuration = t->Duration();
                }
                for (const TImageVideo* z : item->ListScale)
                    p.zooms.append({z->VideoItemInfo().nStartTimeLine, z->Duration(), z->rcMediaPos()});
                break;
            case Material_TYPE_PICTUREINVIDEO:
            case Material_TYPE_ANIMATION:
                if (!item->VideoEditInfo()->bReversePlay)
                    p.strMaterial = item->VideoItemInfo().strPath;
                p.rc = isEmptyRect(item->rcMediaPos()) ? kWholeFrame : item->rcMediaPos();
                p.nPipLevel = eb::pipLevel(*rows, row);
                break;
            case Material_TYPE_OVERLAY:
                p.strMaterial = item->GetOverlayMaterial(nAspectRatio);
                break;
            case Material_TYPE_FILTER:
            case Material_TYPE_VIDEOEFFECT:
            case Material_TYPE_MUSIC:
            case Material_TYPE_RECORDAUDIO:
            case Material_TYPE_TEXT:
            case Material_TYPE_TEXT_AUDIO:
                break;
            default:
                continue;
            }
            const bool textual =
                row->nType == Material_TYPE_TEXT || row->nType == Material_TYPE_TEXT_AUDIO ||
                (row->nType == Material_TYPE_VIDEO && item->MaterialType() == Material_TYPE_TEXT);
            if (textual) {
                p.nKind = Material_TYPE_TEXT;
                for (int i = 0; i < item->ArrTextInfo.size(); ++i) {
                    const TTextInfo& info = item->ArrTextInfo.at(i);
                    PlanText t;
                    t.strPicture = textPicture ? textPicture(item, i, frame) : QString();
                    if (t.strPicture.isEmpty() || !QFileInfo::exists(t.strPicture))
                        continue;
                    const RD_VE_TEXT_PARAM& tp = info.TextParam;
                    t.rcPos = info.rcPos;
                    CaptionTimes(p.nStart, p.nEnd, tp.dbDelayTime, tp.dbDuration, t.nStart, t.nEnd);
                    t.nFadeIn = tp.dbFadeInTime > 0 ? us(tp.dbFadeInTime) : 0;
                    t.nFadeOut = tp.dbFadeOutTime > 0 ? us(tp.dbFadeOutTime) : 0;
                    t.nAnimation = info.nAnimation != 0 ? info.nAnimation : tp.nMotion;
                    t.nMotionTime = tp.dbMotionTime != 0 ? us(tp.dbMotionTime) : 0;
                    p.texts.append(t);
                }
                if (p.texts.isEmpty())
                    continue;
            }
            plan.nTotalTime = std::max(plan.nTotalTime, p.nEnd);
            plan.items.append(p);
        }
    }
    return plan;
}

QList<PlanItem> SnapshotParts(const QList<PTimeLineItem>* rows) {
    QList<PlanItem> parts;
    if (!rows)
        return parts;
    for (const TTimeLineItem* row : *rows) {
        if (!row->lstItem || !isClipKind(row->nType))
            continue;
        for (const TImageVideo* item : *row->lstItem) {
            if (!item->Selected() || item->VideoItemInfo().nFileType != 0)
                continue;
            PlanItem p;
            if (!baseOf(item, row, p))
                continue;
            p.rc = isEmptyRect(item->rcMediaPos()) ? kWholeFrame : item->rcMediaPos();
            // A part stands alone: it starts at 0 on its own timeline.
            p.nEnd -= p.nStart;
            p.nStart = 0;
            parts.append(p);
        }
    }
    return parts;
}

bool IsHasExportPart(const QList<PTimeLineItem>* rows) {
    if (!rows)
        return false;
    for (const TTimeLineItem* row : *rows) {
        if (!row->lstItem || !isClipKind(row->nType))
            continue;
        for (const TImageVideo* item : *row->lstItem) {
            if (!item->Selected())
                continue;
            if (item->VideoItemInfo().nFileType == 0)
                return true;
            break; // the search of a row stops at a selected item of another file type
        }
    }
    return false;
}

} // namespace ex
