// Split and freeze frame: an item divided at the play head, or a still of its frame put
// between its two parts; and a clip's sound split off onto a music row. Each is one undo
// step; a clip's transition goes with its right part.
#include "core/FrameSnap.h"
#include "core/Log.h"
#include "core/WholeFileWriter.h"
#include "timeline/EditMath.h"
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/EngineReaders.h"
#include "timeline/ImageVideo.h"
#include "timeline/ItemLimit.h"
#include "timeline/StripMath.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TrackSwitches.h"
#include "timeline/TransitionRules.h"
#include "widgets/PictureUtils.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace tl {

namespace {

constexpr int64_t kFreezeLength = 4000000; // the still's length and the remainder's shift
constexpr int kEqEntries = 32;             // entries of a right part's equaliser arrays
constexpr int kEqCopied = 10;              // entries copied from the item

// The first kEqCopied values of the item's array, in an array of kEqEntries; bounded by both.
QVector<float> copyEq(const QVector<float>& from) {
    if (from.isEmpty())
        return {};
    QVector<float> to(kEqEntries, 0.0f);
    std::copy_n(from.begin(), std::min<qsizetype>(from.size(), kEqCopied), to.begin());
    return to;
}

// The frame of a file at a source time, read straight from the file.
QImage frameFromFile(const QString& file, int64_t time, int width, int height) {
    const auto& read = engineReaders().frame;
    return read && width > 0 && height > 0 ? read(file, time, width, height, true) : QImage();
}

} // namespace

std::unique_ptr<TImageVideo> TimelineEditor::makeRightPart(TImageVideo* item, int64_t nStart, int64_t nEnd,
                                                           int64_t nCut) {
    const TVideoItem& v = item->VideoItemInfo();
    auto part = std::make_unique<TImageVideo>();
    part->SetMaterialType(item->MaterialType());
    TVideoItem pv = v;
    pv.nStartTimeLine = nStart;
    pv.nEndTimeLine = nEnd;
    pv.nStartCutTime = std::min(nCut, v.nEndCutTime);
    part->RefreshVideoInfo(pv);
    TVideoEditInfo edit = *item->VideoEditInfo();
    edit.nCutStartTime = pv.nStartCutTime;
    edit.nCutEndTime = v.nEndCutTime;
    part->SetVideoEditInfo(&edit);
    part->AddVideoInfo = item->AddVideoInfo;
    part->SetstrMaterialPath(item->strMaterialPath());
    part->SetstrMaterialType(item->strMaterialType());
    part->SetstrDisplayText(item->strDisplayText());
    part->SetrcMediaPos(item->rcMediaPos());
    part->ArrTextInfo = item->ArrTextInfo;
    part->SetbUse(item->bUse());
    part->m_bOffline = item->m_bOffline;
    part->SetTimeRatio(m_pTimeRatio);
    part->SetBounds(item->Left(), item->Top(), std::max(2, item->Width()), item->Height());
    if (!item->strIconFile().isEmpty())
        part->SetIconImage(item->strIconFile());
    // Equaliser arrays: 32 entries each, the first ten copied, only where the item has them.
    if (item->m_NowAudioEQTypeCount != 0) {
        part->m_NowAudioEQTypeCount = item->m_NowAudioEQTypeCount;
        part->m_NowTypeName = item->m_NowTypeName;
        part->m_ArrayCustomData = copyEq(item->m_ArrayCustomData);
        part->m_ArrayAudioEQData = copyEq(item->m_ArrayAudioEQData);
    }
    return part;
}

bool TimelineEditor::SplitItem(TImageVideo* item, int64_t nTime) {
    if (!onItsRow(item) || item->TimeLineItem()->bLock)
        return false;
    const TVideoItem v = item->VideoItemInfo();
    // The cut falls on the project's frame grid, where the export changes from one part to the
    // other.
    nTime = SnapToProjectFrame(nTime, -1);
    if (nTime - v.nStartTimeLine < kShortestItem || v.nEndTimeLine - nTime < kShortestItem)
        return false;
    if (!RoomForItems(m_rows, 1)) // the right part
        return false;
    if (tl::TransportPort* e = tl::transport(); e && e->IsPreviewPlaying())
        e->PauseMaterial(true, true);
    PTimeLineItem row = item->TimeLineItem();
    const int64_t cut = v.nStartCutTime + std::llround(double(nTime - v.nStartTimeLine) * speedOf(item));
    std::unique_ptr<TImageVideo> part = makeRightPart(item, nTime, v.nEndTimeLine, cut);
    Transaction txn(*this, ACTION_TYPE_SPLIT);
    txn.touch(item);
    TImageVideo* p = putOnOrDrop(std::move(part), row, row->lstItem->indexOf(item) + 1);
    if (!p)
        return false;
    // The clip's transition belongs to the right part now.
    if (std::unique_ptr<TImageVideo> trans = item->RemoveTrans()) {
        trans->SetimgTransParent(p);
        p->SetimgTrans(std::move(trans));
        p->RefreshTransTimeLine();
    }
    TVideoItem first = v;
    first.nEndTimeLine = nTime;
    first.nEndCutTime = std::min(cut, v.nEndCutTime);
    item->RefreshVideoInfo(first);
    item->VideoEditInfo()->nCutEndTime = first.nEndCutTime;
    item->CheckFrameKey();
    item->ReDraw();
    txn.added(p);
    UnSelectedVideoTimeLineItem(nullptr);
    p->SetSelected(true);
    g_SelectVideoTimeLineItem = p;
    g_nSeekTime = nTime;
    txn.commit();
    finish(row);
    if (tl::TransportPort* e = tl::transport())
        e->SeekToTime(true, g_nSeekTime);
    return true;
}

TImageVideo* TimelineEditor::FreezeFrame(TImageVideo* item, int64_t nTime) {
    if (!onItsRow(item) || item->TimeLineItem()->bLock || item->MaterialType() != Material_TYPE_VIDEO ||
        item->VideoItemInfo().bImage || item->m_bOffline)
        return nullptr;
    const TVideoItem v = item->VideoItemInfo();
    // Neither at the clip's very start nor its very end: a part of no length is never made.
    if (nTime - v.nStartTimeLine < kShortestItem || v.nEndTimeLine - nTime < kShortestItem)
        return nullptr;
    PTimeLineItem row = item->TimeLineItem();
    const bool onMain = row->nType == Material_TYPE_VIDEO;
    const int index = row->lstItem->indexOf(item);
    // Off the main row the remainder moves back by 4 s: the place must be free.
    if (!onMain)
        for (const TImageVideo* o : *row->lstItem)
            if (o != item && o->VideoItemInfo().nStartTimeLine < v.nEndTimeLine + kFreezeLength &&
                o->VideoItemInfo().nEndTimeLine > v.nEndTimeLine)
                return nullptr;
    if (!RoomForItems(m_rows, 2)) // the still and the remainder
        return nullptr;
    tl::TransportPort* tp = tl::transport();
    tl::MediaPicturePort* pics = tl::mediaPictures();
    if (tp && tp->IsPreviewPlaying())
        tp->PauseMaterial(true, true);
    const int64_t cut = v.nStartCutTime + std::llround(double(nTime - v.nStartTimeLine) * speedOf(item));
    // The frame: the engine's, else read from the file; without one the command is refused.
    QImage frame;
    const int fw = item->OriginVideoWidth(), fh = item->OriginVideoHeight();
    if (freezeFrameSource)
        frame = freezeFrameSource(item, cut);
    else {
        if (tp)
            frame = pics->GetMediaThumbnail(item->strMaterialPath(), cut, fw, fh);
        if (frame.isNull())
            frame = frameFromFile(item->strMaterialPath(), cut, fw, fh);
    }
    if (frame.isNull()) {
        WriteLog(QStringLiteral("freeze frame: no frame at %1 of %2").arg(cut).arg(item->strMaterialPath()));
        return nullptr;
    }
    const QString name = FreezeFrameName(cut);
    const QString file = GetFreezeFramePath(v.strPath, name, freezeFrameConfigDir);
    if (!WriteImageWhole(file, frame.convertToFormat(QImage::Format_RGB32), "JPEG")) {
        WriteLog(QStringLiteral("freeze frame: cannot write %1").arg(file));
        return nullptr;
    }
    const int64_t fileSize = QFileInfo(file).size();

    Transaction txn(*this, ACTION_TYPE_FREEZE);
    txn.touch(item);
    Followers followers;
    if (onMain) {
        txn.touchMainRow(index + 1);
        followers = collectMainFollowers(txn, index + 1);
    }
    // The remainder: the clip from the freeze point on, 4 s later.
    std::unique_ptr<TImageVideo> rest =
        makeRightPart(item, nTime + kFreezeLength, v.nEndTimeLine + kFreezeLength, cut);
    // The still: the clip's records as a 4 s picture of the JPEG.
    auto still = std::make_unique<TImageVideo>();
    still->SetMaterialType(item->MaterialType());
    TVideoItem sv = v;
    sv.bImage = -1;
    sv.bAudio = 0;
    sv.nStartCutTime = 0;
    sv.nEndCutTime = kFreezeLength;
    sv.nTotalTime = kFreezeLength;
    sv.nStartTimeLine = nTime;
    sv.nEndTimeLine = nTime + kFreezeLength;
    sv.strPath = file;
    sv.nFileSize = fileSize;
    still->RefreshVideoInfo(sv);
    still->SetstrDisplayText(name);
    still->SetstrMaterialPath(file);
    still->SetstrMaterialType(item->strMaterialType());
    still->SetrcMediaPos(item->rcMediaPos());
    still->AddVideoInfo = item->AddVideoInfo;
    still->AddVideoInfo.bImage = -1;
    still->AddVideoInfo.bHasAudioTrack = 0;
    still->AddVideoInfo.nStartTime = 0;
    still->AddVideoInfo.nEndTime = kFreezeLength;
    still->AddVideoInfo.nTotalTime = kFreezeLength;
    still->AddVideoInfo.nFileSize = fileSize;
    still->AddVideoInfo.strPath = file;
    still->AddVideoInfo.strCover = file;
    TVideoEditInfo stillEdit = *item->VideoEditInfo();
    stillEdit.nCutStartTime = 0;
    stillEdit.nCutEndTime = kFreezeLength;
    still->SetVideoEditInfo(&stillEdit);
    still->SetTimeRatio(m_pTimeRatio);
    still->SetBounds(item->Left(), item->Top(), 2, item->Height());

    TImageVideo* s = putOnOrDrop(std::move(still), row, index + 1);
    if (!s)
        return nullptr;
    TImageVideo* r = putOnOrDrop(std::move(rest), row, index + 2);
    if (!r) {
        takeOff(s); // freed: the request changes nothing
        return nullptr;
    }
    if (std::unique_ptr<TImageVideo> trans = item->RemoveTrans()) {
        trans->SetimgTransParent(r);
        r->SetimgTrans(std::move(trans));
        r->RefreshTransTimeLine();
    }
    TVideoItem first = v;
    first.nEndTimeLine = nTime;
    first.nEndCutTime = std::min(cut, v.nEndCutTime);
    item->RefreshVideoInfo(first);
    item->VideoEditInfo()->nCutEndTime = first.nEndCutTime;
    item->CheckFrameKey();
    item->ReDraw();
    if (onMain) {
        repackMain();
        followMainClips(followers, {});
    }
    txn.added(s);
    txn.added(r);
    UnSelectedVideoTimeLineItem(nullptr);
    r->SetSelected(true);
    g_SelectVideoTimeLineItem = r;
    g_nSeekTime = r->VideoItemInfo().nStartTimeLine;
    txn.commit();
    finish(row);
    if (tp)
        tp->SeekToTime(true, g_nSeekTime);
    return s;
}

TImageVideo* TimelineEditor::SplitItemAudio(TImageVideo* item) {
    if (!item || !item->TimeLineItem() || !onRowList(item->TimeLineItem(), item) ||
        item->TimeLineItem()->bLock)
        return nullptr;
    PTimeLineItem from = item->TimeLineItem();
    if ((from->nType != Material_TYPE_VIDEO && from->nType != Material_TYPE_PICTUREINVIDEO) ||
        (item->MaterialType() != Material_TYPE_VIDEO && item->MaterialType() != Material_TYPE_ANIMATION) ||
        item->VideoEditInfo()->bSplitAudio || !item->AddVideoInfo.bHasAudioTrack ||
        item->VideoItemInfo().bImage)
        return nullptr;
    if (!RoomForItems(m_rows, 1)) // the sound's own item
        return nullptr;
    const TVideoItem v = item->VideoItemInfo();
    const int64_t len = item->Duration();
    Transaction txn(*this, ACTION_TYPE_SPLITAUDIO);
    txn.touch(item);
    // Placement never overlaps: the first music row free over the clip's time, else a new one.
    PTimeLineItem row = GetAutoAddToTimeLine(v.nStartTimeLine, len, Material_TYPE_MUSIC);
    if (!row)
        row = m_rows.AutoAddNewTimeLine(Material_TYPE_MUSIC);
    if (!row)
        return nullptr;
    auto audio = std::make_unique<TImageVideo>();
    audio->SetMaterialType(Material_TYPE_MUSIC);
    TVideoItem av = v;
    av.nEndTimeLine = av.nStartTimeLine + len;
    audio->RefreshVideoInfo(av);
    TVideoEditInfo edit = *item->VideoEditInfo();
    edit.bSplitAudio = 0;
    edit.bMute = row->bMute ? -1 : 0;
    audio->SetVideoEditInfo(&edit);
    audio->AddVideoInfo = item->AddVideoInfo;
    audio->SetstrMaterialPath(item->strMaterialPath());
    audio->SetstrMaterialType(item->strMaterialType());
    const QString text = item->strDisplayText();
    const QFileInfo fi(text);
    audio->SetstrDisplayText(
        fi.suffix().toLower() == QLatin1String("mp3")
            ? text
            : text.left(text.size() - (fi.suffix().isEmpty() ? 0 : fi.suffix().size() + 1)) +
                  QStringLiteral(".mp3"));
    audio->SetIconImage(g_strImagesDir + QStringLiteral("imgMusicListIcon_Drag.png"));
    audio->m_bOffline = item->m_bOffline;
    TImageVideo* a = putOnOrDrop(std::move(audio), row, -1);
    if (!a) {
        removeEmptyRows();
        return nullptr;
    }
    noteChange(a, ChangedSound);
    TVideoEditInfo clipEdit = *item->VideoEditInfo();
    clipEdit.bSplitAudio = -1;
    item->SetVideoEditInfo(&clipEdit);
    noteChange(item, ChangedSound); // the clip's own sound is silent now
    item->ClearPreviewImg();
    if (item->imgTrans())
        item->RefreshTransPos();
    if (!item->ListScale.isEmpty())
        item->RefreshScalePos();
    item->ReDraw();
    txn.added(a);
    txn.commit();
    finish(row);
    return a;
}

} // namespace tl
