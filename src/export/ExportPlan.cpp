/*
 * Turns the timeline rows into values an export can work from. Both snapshot functions fill an
 * eb::TakeOptions and leave the taking to eb: SnapshotProject asks for the whole composition,
 * SnapshotParts for the selected clips one by one, whose ties to their row it then rewrites.
 * IsHasExportPart looks for such a clip without building anything.
 */
#include "export/ExportPlan.h"

#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"

#include <QFileInfo>

namespace ex {

// textIndex must be a valid index, as at() accepts no other. A stored path counts only while its
// file exists; an empty string means that neither picture is there.
QString StoredTextPicture(const TImageVideo* item, int textIndex, QSize) {
    const TTextInfo& t = item->ArrTextInfo.at(textIndex);
    if (!t.strSaveImg_FullScreen.isEmpty() && QFileInfo::exists(t.strSaveImg_FullScreen))
        return t.strSaveImg_FullScreen;
    if (!t.strSaveImg.isEmpty() && QFileInfo::exists(t.strSaveImg))
        return t.strSaveImg;
    return QString();
}

ExportPlan SnapshotProject(const QList<PTimeLineItem>* rows, int32_t nAspectRatio, QSize frame,
                           const TextPictureFn& textPicture, double fps) {
    eb::TakeOptions o;
    o.nAspectRatio = nAspectRatio;
    o.frame = frame;
    o.fFps = fps;
    // An empty callback is replaced, so the composition gets one it can call.
    o.textPicture = textPicture ? textPicture : TextPictureFn(StoredTextPicture);
    o.bMarkUndrawnFullFrame = true; // drawn at the output's size on the export's thread
    return eb::TakeComposition(rows, o);
}

QList<PlanItem> SnapshotParts(const QList<PTimeLineItem>* rows) {
    QList<PlanItem> parts;
    if (!rows)
        return parts;
    eb::TakeOptions o;
    for (const TTimeLineItem* row : *rows) {
        if (!row->lstItem || !isClipKind(row->nType))
            continue;
        for (const TImageVideo* item : *row->lstItem) {
            if (!item->Selected() || item->VideoItemInfo().nFileType != 0)
                continue;
            // A part stands alone: a main-track scene of its own from 0, nothing else around it.
            PlanItem p = eb::TakeItem(item, row->nType, *rows, o, 0);
            if (p.nCutStart == p.nCutEnd || p.nEnd <= p.nStart)
                continue;
            // These fields make a clip from a picture-in-video row a main-track one; the
            // transition goes too, since a lone part has no neighbour to blend with.
            p.nRowType = Material_TYPE_VIDEO;
            p.nPipLevel = -1;
            p.bTrans = false;
            p.strTransFile.clear();
            p.strTransType.clear();
            p.nTransDuration = 0;
            p.bShown = true;
            p.bOffline = false;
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
