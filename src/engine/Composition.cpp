// Taking the composition from the timeline's rows: values only, on the GUI thread.
#include "engine/Composition.h"

#include "engine/ClipSettings.h"
#include "engine/EngineBridgeReaders.h"
#include "engine/SceneRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/SubtitleWords.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"

#include <QFileInfo>

namespace eb {

namespace {

// Rows whose clips are scenes: the main row and the picture-in-video and animation rows.
bool isSceneRow(int rowType) {
    return rowType == Material_TYPE_VIDEO || isPipRow(rowType);
}

bool isTextual(int rowType, int kind) {
    return kind == Material_TYPE_TEXT || rowType == Material_TYPE_TEXT || rowType == Material_TYPE_TEXT_AUDIO;
}

bool fileThere(const TakeOptions& options, const QString& path) {
    return options.fileExists ? options.fileExists(path) : QFileInfo::exists(path);
}

void takeTexts(const TImageVideo* item, const TakeOptions& options, CompItem& c) {
    if (item->IsSubtitle()) {
        // An untouched subtitle's placeholder is an editing hint, not a caption; a cue shorter
        // than a frame falls between frames (it would stand for a whole one where it touches one).
        if (tl::OwnSubtitleWords(*item).isEmpty())
            return;
        if (options.fFps > 0 && double(c.nEnd - c.nStart) < 1e6 / options.fFps)
            return;
    }
    for (int i = 0; i < item->ArrTextInfo.size(); ++i) {
        const TTextInfo& info = item->ArrTextInfo.at(i);
        CompCaption t;
        t.nTextIndex = i;
        t.strPicture = options.textPicture ? options.textPicture(item, i, options.frame) : info.strSaveImg;
        const bool undrawn = t.strPicture.isEmpty() || !fileThere(options, t.strPicture);
        // A record that holds its words, style and place draws itself again at any size.
        const bool drawsItself = info.bEdit != 0 && !IsSlideRectEmpty(info.rcPos);
        // The preview shows a text once its picture is made (the picture job hands it over); the
        // export draws one not made yet at its own frame size when its record can.
        if (undrawn && !(options.bMarkUndrawnFullFrame && drawsItself))
            continue; // a text whose picture was not made shows nothing
        if (!undrawn && !info.strSaveImg_FullScreen.isEmpty() && info.strSaveImg_FullScreen != t.strPicture &&
            fileThere(options, info.strSaveImg_FullScreen))
            t.strBigPicture = info.strSaveImg_FullScreen;
        // Imported subtitles get the player's picture alone: the export draws their full-frame one.
        // Other texts keep the pictures they were given (their record may not draw them again).
        if (options.bMarkUndrawnFullFrame && (undrawn || item->IsSubtitle()) &&
            (info.strSaveImg_FullScreen.isEmpty() || !fileThere(options, info.strSaveImg_FullScreen))) {
            t.bDrawAtFrame = true;
            t.textParam = info.TextParam;
            t.textRect = info.rcPos;
            t.nAngle = info.nAngle;
        }
        const TTextParam& tp = info.TextParam;
        t.rcPos = IsSlideRectEmpty(info.rcPos) ? kWholeFrame : info.rcPos;
        const CaptionSpan span = captionSpan(c.nStart, c.nEnd - c.nStart, tp.dbDelayTime, tp.dbDuration);
        t.nStart = span.start;
        t.nEnd = span.end;
        // The text enters and leaves as its effect list shows and as a project file keeps it: by
        // nAnimation alone. Every text starts with its style's motion there, so the style's motion
        // never stands in for it: that brought a style's fade back over a text set to "None" (and
        // a file keeps no motion of its own, so a reopened project played something else again).
        t.nAnimation = info.nAnimation;
        // "None" stands the text whole from its first frame to its last: the fade times a style
        // file brings belong to its entrance and go with it.
        if (t.nAnimation != 0) {
            t.nFadeIn = tp.dbFadeInTime > 0 ? secondsToMicros(tp.dbFadeInTime) : 0;
            t.nFadeOut = tp.dbFadeOutTime > 0 ? secondsToMicros(tp.dbFadeOutTime) : 0;
        }
        t.nMotionTime = tp.dbMotionTime != 0 ? secondsToMicros(tp.dbMotionTime) : 0;
        c.texts.append(t);
    }
}

} // namespace

int64_t TextsEnd(const QList<TTimeLineItem*>& rows) {
    int64_t end = 0;
    for (const TTimeLineItem* row : rows) {
        if (!row->lstItem || row->nType == Material_TYPE_VIDEO)
            continue;
        for (const TImageVideo* item : *row->lstItem)
            if (isTextual(row->nType, item->MaterialType()))
                end = std::max(end, item->VideoItemInfo().nStartTimeLine + item->Duration());
    }
    return end;
}

bool FileMemo::operator()(const QString& path) {
    auto it = m_known.constFind(path);
    if (it == m_known.constEnd())
        it = m_known.insert(path, QFileInfo::exists(path));
    return it.value();
}

CompItem TakeItem(const TImageVideo* item, int rowType, const QList<TTimeLineItem*>& rows,
                  const TakeOptions& options, int64_t nStart) {
    CompItem c;
    const TTimeLineItem* row = item->TimeLineItem();
    const TVideoItem& v = item->VideoItemInfo();
    const TVideoEditInfo& e = *item->VideoEditInfo();
    c.nRowType = rowType;
    c.nKind = item->MaterialType();
    // Project files may give a picture-in-video clip the kind of its row: it is a clip like any
    // other there (without this the preview and the export made nothing of it).
    if (c.nKind == Material_TYPE_PICTUREINVIDEO && isSceneRow(rowType))
        c.nKind = Material_TYPE_VIDEO;
    c.bOffline = item->m_bOffline;
    c.bShown = !row || row->bUse;
    c.nStart = nStart;
    c.nEnd = nStart + item->Duration();
    c.nCutStart = v.nStartCutTime;
    // A cut end of 0 means "to the item's length"; a cut end before its start is clamped.
    c.nCutEnd = v.nEndCutTime != 0 ? v.nEndCutTime : v.nEndTimeLine - v.nStartTimeLine;
    if (c.nCutEnd < c.nCutStart)
        c.nCutEnd = c.nCutStart + 10;
    c.bMute = (row && row->bMute) || e.bMute || e.bSplitAudio;
    c.bEdit = e.bEdit;
    CopyVideoEditInfo(&e, &c.edit);
    // The item's trim is the cut: the record mirrors it, so settings never undo a trim.
    if (v.nEndCutTime > 0) {
        c.edit.nCutStartTime = c.nCutStart;
        c.edit.nCutEndTime = c.nCutEnd;
    }
    c.probe = item->AddVideoInfo;
    c.strMaterial = item->strMaterialPath();

    if (isTextual(rowType, c.nKind)) {
        c.nKind = Material_TYPE_TEXT;
        takeTexts(item, options, c);
        return c;
    }
    if (c.nKind == Material_TYPE_OVERLAY)
        c.strMaterial = item->GetOverlayMaterial(options.nAspectRatio);
    if (isSceneRow(rowType)) {
        // A picture-in-video clip opens its own file unless it plays backwards.
        if (isPipRow(rowType) && !e.bReversePlay)
            c.strMaterial = v.strPath;
        const int W = options.frame.width(), H = options.frame.height();
        const int w = item->OriginVideoWidth(), h = item->OriginVideoHeight();
        c.rc = !IsSlideRectEmpty(item->rcMediaPos()) ? item->rcMediaPos()
               : rowType == Material_TYPE_VIDEO
                   ? mainTrackRectForRatio(options.frameRatio > 0 ? options.frameRatio
                                           : H > 0                ? double(W) / double(H)
                                                                  : 0,
                                           w, h)
                   : pipDefaultRect(W, H, w, h);
        if (isPipRow(rowType) && row)
            c.nPipLevel = pipLevel(rows, row);
        // Only a picture in video shows its opacity; a main-track clip stays opaque.
        c.keyFrames = EngineKeyFrames(tl::BuildKeyFrameArray(item->m_KeyMainDataList, c.rc, e.nAngle,
                                                             isPipRow(rowType) ? e.fTransparency : 1.0,
                                                             item->Duration()));
    }
    // A clip or sound whose file is gone is offline, whether or not the item was marked so.
    if ((isSceneRow(rowType) || isAudioKind(c.nKind)) && !fileThere(options, c.strMaterial))
        c.bOffline = true;
    if (isSceneRow(rowType) || isAudioKind(c.nKind)) {
        c.eqFrequencies = item->m_ArrayFrequency.isEmpty() ? DefaultEQFrequencies()
                                                           : QVector<int32_t>(item->m_ArrayFrequency.begin(),
                                                                              item->m_ArrayFrequency.end());
        c.eqGains = item->m_ArrayAudioEQData;
    }
    if (rowType == Material_TYPE_VIDEO) {
        if (const TImageVideo* t = item->imgTrans()) {
            c.bTrans = true;
            c.strTransFile = t->strMaterialPath();
            c.strTransType = t->strMaterialType();
            c.nTransDuration = t->Duration();
        }
        for (const TImageVideo* z : item->ListScale)
            c.zooms.append({z->VideoItemInfo().nStartTimeLine, z->Duration(), z->rcMediaPos()});
    }
    return c;
}

CompItem TakeItem(const TImageVideo* item, int rowType, const QList<TTimeLineItem*>& rows,
                  const TakeOptions& options) {
    return TakeItem(item, rowType, rows, options, item->VideoItemInfo().nStartTimeLine);
}

QVector<int64_t> PackedMainStarts(const TTimeLineItem* mainRow, const TImageVideo* exclude) {
    QVector<int64_t> starts;
    if (!mainRow || !mainRow->lstItem)
        return starts;
    int64_t at = 0;
    for (const TImageVideo* item : *mainRow->lstItem) {
        starts.append(at);
        if (item != exclude)
            at += item->Duration();
    }
    return starts;
}

Composition TakeComposition(const QList<TTimeLineItem*>* rows, const TakeOptions& options) {
    Composition out;
    if (!rows)
        return out;
    TakeOptions taking = options;
    if (!taking.fileExists)
        taking.fileExists = FileMemo(); // the timeline's items share a few files
    for (qsizetype r = rows->size() - 1; r >= 0; --r) {
        const TTimeLineItem* row = rows->at(r);
        if (!row->lstItem || (!row->bUse && !options.bHiddenRows))
            continue;
        const bool main = row->nType == Material_TYPE_VIDEO;
        const QVector<int64_t> packed = main ? PackedMainStarts(row) : QVector<int64_t>();
        for (qsizetype i = 0; i < row->lstItem->size(); ++i) {
            const TImageVideo* item = row->lstItem->at(i);
            const int64_t start = main ? packed[i] : item->VideoItemInfo().nStartTimeLine;
            CompItem c = TakeItem(item, row->nType, *rows, taking, start);
            if (c.nEnd <= c.nStart || (c.nCutStart == c.nCutEnd && c.nKind != Material_TYPE_TEXT))
                continue;
            // The timeline's length counts every item, also a text whose picture is still being
            // drawn (a large subtitle file's come after the import) or that shows nothing.
            out.nTotalTime = std::max(out.nTotalTime, c.nEnd);
            if (c.nKind == Material_TYPE_TEXT && c.texts.isEmpty())
                continue;
            out.items.append(std::move(c));
        }
    }
    return out;
}

} // namespace eb
