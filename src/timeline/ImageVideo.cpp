/*
 * Implements one timeline item: its times, edit settings, rectangle, selection, and the
 * transition, zoom items and keyframes that belong to it. Each item registers under a serial when
 * constructed and leaves the table when destroyed, so FindBySerial can tell whether it still
 * exists. RefreshVideoInfo lists an item whose timeline times changed until TakeMovedItems
 * collects it, while SetBounds stamps changes of rectangle with a shared, growing generation
 * number. A clip places its transition and zoom items from its own bounds, so its bounds have to
 * be set before RefreshTransPos and RefreshScalePos run.
 */
#include "timeline/ImageVideo.h"

#include "core/AspectMaterialFile.h"
#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/LocalTimeStamp.h"
#include "core/Log.h"
#include "timeline/ImageVideoParts.h"
#include "timeline/ItemIcons.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineSkin.h"
#include "widgets/PictureUtils.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <map>

using tl::roundEven;
using tl::item::dp;

namespace {

uint64_t s_zCounter = 0;
uint64_t s_serialCounter = 0;

// Live items by serial (GUI thread only).
QHash<uint64_t, TImageVideo*>& liveItems() {
    static QHash<uint64_t, TImageVideo*> items;
    return items;
}

} // namespace

namespace tl::item {

int dp(double n) {
    return int(roundEven(n * g_fDPI));
}

// Cached under the resolved file, not the name, so a name that skinFile later resolves differently
// loads its new file. A picture that fails to load is cached as a null image and not tried again.
const QImage& sharedPicture(const QString& name) {
    static QHash<QString, QImage> cache;
    const QString file = tl::skinFile(name);
    auto it = cache.find(file);
    if (it == cache.end())
        it = cache.insert(file, QImage(file));
    return *it;
}

namespace {
std::map<int, std::unique_ptr<TextFace>>& faces() {
    static std::map<int, std::unique_ptr<TextFace>> cache;
    return cache;
}
} // namespace

const TextFace& textFace(int pixelSize) {
    std::unique_ptr<TextFace>& f = faces()[pixelSize];
    if (!f) {
        // The lookup above has already inserted the empty slot, so a size of 1 marks the first
        // face, and the clean-up is registered then and not again for further sizes.
        if (faces().size() == 1) // freed with the application, while fonts still exist
            qAddPostRoutine([] { faces().clear(); });
        QFont font(QStringLiteral("微软雅黑"));
        font.setPixelSize(pixelSize);
        f = std::make_unique<TextFace>(TextFace{font, QFontMetrics(font)});
    }
    return *f;
}

} // namespace tl::item

namespace {

// Items whose timeline times changed since the last take. Each item remembers its index here in
// m_nMovedSlot, so places must not shift while the list fills.
std::vector<TImageVideo*>& movedItems() {
    static std::vector<TImageVideo*> moved;
    return moved;
}
uint64_t s_boundsGeneration = 0;

} // namespace

TImageVideo::TImageVideo() {
    FstrID = LocalTimeStamp();
    FpVideoEditInfo = std::make_unique<TVideoEditInfo>(); // a new item's settings are the record's defaults
    // Lets a RestoreVideoItem that comes before any backup keep the initial picture place.
    FrcMediaPos_Backup = FrcMediaPos;
    // Counting starts at 1, which leaves 0 free to mean "no serial" in SetSerial.
    m_nSerial = ++s_serialCounter;
    liveItems().insert(m_nSerial, this);
}

TImageVideo::~TImageVideo() {
    FbmpIcon = QImage();
    FbmpDraw = QImage();
    FimgTrans.reset();
    FbmpFirstFrame = QImage();
    FbmpPreview = QImage();
    FbmpWave = QImage();
    FreeData();
    if (FPNewSubtitleItem && FbFreeSubtitle)
        TimelineHost::instance()->DeleteSubtitleRow(FPNewSubtitleItem);
    if (g_SelectVideoTimeLineItem == this)
        g_SelectVideoTimeLineItem = nullptr;
    // The place is emptied, not erased, because erasing would shift the indexes that the items
    // behind it remember.
    if (m_nMovedSlot >= 0)
        movedItems()[size_t(m_nMovedSlot)] = nullptr;
    liveItems().remove(m_nSerial);
}

// Gives the item a chosen serial in place of its own. No other live item may hold that serial, as
// the insert would take over its entry.
void TImageVideo::SetSerial(uint64_t serial) {
    if (serial == 0 || serial == m_nSerial)
        return;
    liveItems().remove(m_nSerial);
    m_nSerial = serial;
    liveItems().insert(m_nSerial, this);
    // Keeps later items from getting a number already in use: with the counter at 5 and a serial
    // of 12 set here, the next new item gets 13.
    s_serialCounter = std::max(s_serialCounter, serial);
}

// A slot of 0 or more means the item is already listed, so several moves between two takes give
// one entry.
void TImageVideo::noteMoved() {
    if (m_nMovedSlot >= 0)
        return;
    m_nMovedSlot = int(movedItems().size());
    movedItems().push_back(this);
}

std::vector<TImageVideo*> TImageVideo::TakeMovedItems() {
    std::vector<TImageVideo*> out;
    out.swap(movedItems());
    // Freed items left an empty place behind.
    out.erase(std::remove(out.begin(), out.end(), nullptr), out.end());
    // With the slot reset, the next move lists the item again. A stale slot would make noteMoved
    // skip it and let the destructor write to a place that is no longer its own.
    for (TImageVideo* item : out)
        item->m_nMovedSlot = -1;
    return out;
}

// Grows with each real change of an item's rectangle, so a caller that kept an earlier value can
// tell whether anything has moved or been resized since.
uint64_t TImageVideo::BoundsGeneration() {
    return s_boundsGeneration;
}

TImageVideo* TImageVideo::FindBySerial(uint64_t serial) {
    return liveItems().value(serial, nullptr);
}

// Negative sizes become 0. An unchanged rectangle returns early, without a new generation, so
// repeated layout passes don't look like changes.
void TImageVideo::SetBounds(int left, int top, int width, int height) {
    const QRect r(left, top, std::max(0, width), std::max(0, height));
    if (r == m_rect)
        return;
    // Only a new size asks for the item to be drawn again; a plain move keeps the picture already
    // drawn.
    if (r.size() != m_rect.size())
        m_bReDraw = true;
    m_rect = r;
    ++s_boundsGeneration;
    // The row carries the generation of its latest change, so one row can be checked without
    // reading its items.
    if (FPTimeLineItem)
        FPTimeLineItem->nBoundsStamp = s_boundsGeneration;
}

// The counter only grows, so the item raised last lies on top; callers depend on the order of
// their calls.
void TImageVideo::BringToFront() {
    m_nZOrder = ++s_zCounter;
}

int TImageVideo::rowType() const {
    return FPTimeLineItem ? FPTimeLineItem->nType : -1;
}

// Read through the pointer at each call, so a changed scale applies at once. A null pointer or a
// value not above 0 gives the fallback, so the result is positive.
double TImageVideo::ratio() const {
    return FpTimeRatio && *FpTimeRatio > 0 ? *FpTimeRatio : 1000.0 / 16.8;
}

int TImageVideo::rowBackgroundHeight() const {
    return FPTimeLineItem ? FPTimeLineItem->nHeight : -1;
}

// ---------------------------------------------------------------- records

void TImageVideo::RefreshVideoInfo(const TVideoItem& item) {
    // Compared before the record is overwritten, as the old times are gone afterwards. A change of
    // the cut times alone does not count as a move.
    if (item.nStartTimeLine != FVideoItem.nStartTimeLine || item.nEndTimeLine != FVideoItem.nEndTimeLine)
        noteMoved();
    FVideoItem = item;
    // A reversed cut range is replaced by a tiny one: a start of 500 with an end of 300 becomes
    // 500 to 510. Equal times are left as they are.
    if (FVideoItem.nEndCutTime < FVideoItem.nStartCutTime)
        FVideoItem.nEndCutTime = FVideoItem.nStartCutTime + 10;
}

void TImageVideo::SetstrDisplayText(const QString& text) {
    m_strHint = text;
    FstrDisplayText = text;
}

// The reversed file is used only while reverse play is on and the file is on disk; otherwise the
// item falls back to its original material. The disk is asked at each such call.
QString TImageVideo::strMaterialPath() const {
    if (FpVideoEditInfo->bReversePlay && !FpVideoEditInfo->strReverseFile.isEmpty() &&
        QFile::exists(FpVideoEditInfo->strReverseFile))
        return FpVideoEditInfo->strReverseFile;
    return FstrMaterialPath;
}

void TImageVideo::SetVideoEditInfo(const TVideoEditInfo* info) {
    CopyVideoEditInfo(info, FpVideoEditInfo.get());
}

void TImageVideo::SetIconImage(const QString& strPath) {
    m_bIconAsked = true; // an icon set here is never fetched for a picture file
    // A missing file gives no icon (and leaves the file name as it was).
    FbmpIcon = tl::SharedItemIcon(strPath, 500, std::max(1, Height() - 4));
    // A file that exists but yields no icon is still recorded as the icon file.
    if (FbmpIcon.isNull() && !QFile::exists(strPath))
        return;
    FstrIconFile = strPath;
}

bool TImageVideo::IsFromNet() const {
    return isFromNet(nullptr);
}

bool TImageVideo::IsFromNet(const QString& netFolderKey) const {
    return isFromNet(&netFolderKey);
}

// Lower case with forward slashes, the same form isFromNet gives the path it searches. A caller
// testing many items can build the key once and pass it in.
QString TImageVideo::NetFolderKey() {
    return (QDir::fromNativeSeparators(GetConfigDir()) + QStringLiteral("Net Materials/")).toLower();
}

// Row and item type decide first; the path is looked at only for the remaining combinations. The
// key may stand anywhere in the path, not just at its start.
bool TImageVideo::isFromNet(const QString* netFolderKey) const {
    const int row = rowType();
    if (row == Material_TYPE_VIDEO &&
        (FnType == Material_TYPE_TEXT || FnType == Material_TYPE_TRANS || FnType == Material_TYPE_ANIMATION))
        return true;
    if (row == Material_TYPE_PICTUREINVIDEO && FnType == Material_TYPE_ANIMATION)
        return true;
    if (row == Material_TYPE_TEXT || row == Material_TYPE_FILTER || row == Material_TYPE_OVERLAY ||
        row == Material_TYPE_TEXT_AUDIO || row == Material_TYPE_ANIMATION || row == Material_TYPE_VIDEOEFFECT)
        return true;
    const QString path = row == Material_TYPE_PICTUREINVIDEO ? FVideoItem.strPath : strMaterialPath();
    if (path.isEmpty())
        return false;
    return QDir::fromNativeSeparators(path).toLower().contains(netFolderKey ? *netFolderKey : NetFolderKey());
}

namespace {

// Whether the stored frame size already has the display aspect: only the rounding of a stored
// aspect (a project file keeps a few decimals) is let pass. Pixels that are not square differ by
// far more: PAL's 16:15 by 6.7 %, NTSC's 10:11 by 9 %.
bool squarePixels(int w, int h, double aspect) {
    // Divides by both h and aspect, so callers rule out zero first. For example, 1920 × 1080 with
    // a stored 1.78 is off by about 0.12 % and passes, while 720 × 576 shown at 4:3 is off by 6.25
    // % and does not.
    return std::abs(double(w) / h / aspect - 1) <= 0.005;
}

} // namespace

// Width and height share the correction so that at most one of them changes: the width below an
// aspect of 1, the height from 1 upwards. A 576 × 720 frame shown at 0.75 gives 540 × 720.
int32_t TImageVideo::OriginVideoWidth() const {
    const double a = AddVideoInfo.dbAspect;
    const int w = FVideoItem.nWidth, h = FVideoItem.nHeight;
    if (a <= 0 || h == 0 || squarePixels(w, h, a) || a >= 1)
        return w;
    return int(std::round(a * h)); // halves away from zero
}

int32_t TImageVideo::OriginVideoHeight() const {
    const double a = AddVideoInfo.dbAspect;
    const int w = FVideoItem.nWidth, h = FVideoItem.nHeight;
    if (a <= 0 || h == 0 || squarePixels(w, h, a) || a < 1)
        return h;
    // A 720 × 576 frame shown at 4:3 keeps its width and becomes 540 high.
    return int(std::round(w / a));
}

void TImageVideo::SetDrawDrag(bool v) {
    FbDrawDrag = v;
    ReDraw();
}

void TImageVideo::FreeData() {
    ListRelatedEffect.clear();
}

void TImageVideo::InitScalePercent(int32_t nScalePercent) {
    FpVideoEditInfo->nScalePercent = nScalePercent;
}

QString TImageVideo::GetOverlayMaterial(int nAspect) const {
    // The overlay's own folder holds a file for each aspect; the item names one of its files.
    const QString named = !FVideoItem.strPath.isEmpty() ? FVideoItem.strPath : FstrMaterialPath;
    const QString file = GetAspectMaterialFile(MaterialFolderOfFile(named), nAspect);
    WriteLog(QStringLiteral("获取的素材：") + file);
    return file;
}

// A text item counts when it stands on the main row as a clip; transitions and zoom items do not.
bool TImageVideo::IsInMainTimeLine() const {
    return rowType() == Material_TYPE_VIDEO &&
           (FnType == Material_TYPE_VIDEO || FnType == Material_TYPE_TEXT);
}

bool TImageVideo::IsSubtitle() const {
    return FnType == Material_TYPE_TEXT && FstrMaterialType == QLatin1String("sub");
}

// ---------------------------------------------------------------- backups

void TImageVideo::BackUpVideoItem() {
    // The full backup. RestoreVideoItem brings back the times and the picture place,
    // RestoreVideoEdit the settings.
    FBackVideoItem = FVideoItem;
    FrcMediaPos_Backup = FrcMediaPos;
    CopyVideoEditInfo(FpVideoEditInfo.get(), &FBackVideoEditInfo);
}

// Leaves the backups of picture place and settings as they were, and notes the item's position in
// its row, or -1 when it is on no list.
void TImageVideo::BackUpVideoItemOnly() {
    FBackVideoItem = FVideoItem;
    FBackIndex = FPTimeLineItem && FPTimeLineItem->lstItem ? FPTimeLineItem->lstItem->indexOf(this) : -1;
}

// Bounds are left alone and the item is not listed as moved.
void TImageVideo::RestoreVideoItem() {
    FVideoItem = FBackVideoItem;
    FrcMediaPos = FrcMediaPos_Backup;
}

void TImageVideo::RestoreVideoEdit() {
    CopyVideoEditInfo(&FBackVideoEditInfo, FpVideoEditInfo.get());
}

// Compares with the last settings backup, so BackUpVideoItem has to run before the edit being
// judged.
bool TImageVideo::IsNeedRefreshImage() const {
    return (FBackVideoEditInfo.bReversePlay != 0) != (FpVideoEditInfo->bReversePlay != 0) ||
           FBackVideoEditInfo.fSpeed != FpVideoEditInfo->fSpeed;
}

void TImageVideo::BackUpTextInfo() {
    CopyTextInfoArray(FBackTextInfo, ArrTextInfo);
}

void TImageVideo::RestoreTextInfo() {
    CopyTextInfoArray(ArrTextInfo, FBackTextInfo);
    // The copied names are dropped, so the restored texts refer to no full-screen picture until
    // one is set again.
    for (TTextInfo& t : ArrTextInfo)
        t.strSaveImg_FullScreen.clear();
}

// ---------------------------------------------------------------- texts

QString TImageVideo::GetText() const {
    if (FnType != Material_TYPE_TEXT)
        return QString();
    // Only the parts with nType 0 count, joined in list order with nothing between them.
    QString s;
    for (const TTextInfo& t : ArrTextInfo)
        if (t.TextParam.nType == 0)
            s += TextParamText(t.TextParam);
    return s;
}

void TImageVideo::RefreshText() {
    if (FnType != Material_TYPE_TEXT)
        return;
    const QString s = GetText();
    // Empty text keeps the last display text on the item, while the hint below is cleared with it.
    if (!s.isEmpty()) {
        FstrDisplayText = s;
        ReDraw();
    }
    m_strHint = s;
}

SLIDE_RECT TImageVideo::GetSelectTextPos() const {
    if (FSelectedTextIndex < 0 || FSelectedTextIndex >= ArrTextInfo.size())
        return {0, 0, 0, 0};
    return ArrTextInfo[FSelectedTextIndex].rcPos;
}

// ---------------------------------------------------------------- selection

void TImageVideo::SetSelected(bool Value) {
    // The earlier state is kept so that clearing an item that was not selected does nothing. When
    // selecting, items are raised from the bottom up: the clip, its zoom items, then the
    // transition markers.
    const bool was = FbSelected;
    FbSelected = Value;
    TimelineHost* host = TimelineHost::instance();
    if (Value && IsSubtitle() && host->IsInEditStatus() && FPNewSubtitleItem)
        host->SetCurrentSubtitleItem(FPNewSubtitleItem);
    if (Value) {
        auto scalesToFront = [](TImageVideo* clip) {
            if (clip)
                for (TImageVideo* s : clip->ListScale)
                    s->BringToFront();
        };
        if (FnType == Material_TYPE_SCALE) {
            // The siblings go up first, so the chosen zoom item ends above any that overlap it.
            scalesToFront(FimgScaleParent);
            BringToFront();
        } else {
            BringToFront();
            scalesToFront(this);
        }
        if (FnType == Material_TYPE_TRANS) {
            if (FimgTransParent) {
                FimgTransParent->BringToFront();
                scalesToFront(FimgTransParent);
            }
            // Raised again because its clip and the clip's zoom items have just been put above it.
            BringToFront();
            if (TImageVideo* prev = GetPrevMainClip(FimgTransParent); prev && prev->FimgTrans)
                prev->FimgTrans->BringToFront();
        } else {
            if (FimgTrans)
                FimgTrans->BringToFront();
            // The previous clip's transition is centred on the cut and so reaches over this clip's
            // left end; raising the clip alone would cover that half.
            if (rowType() == Material_TYPE_VIDEO)
                if (TImageVideo* prev = GetPrevMainClip(this); prev && prev->FimgTrans)
                    prev->FimgTrans->BringToFront();
        }
        // No panel opens while a selection rectangle is drawn, while the record panel is open, or
        // while m_bMouseDownForSelect is set.
        if (!host->IsRectSelecting() && !host->IsRecordPanelOpen() && !m_bMouseDownForSelect)
            host->OpenEditPanel(this);
        if (FState != msSelect) {
            FState = msSelect;
            ReDraw();
        }
    } else if (was) {
        FState = msNormal;
        // The chosen keyframe goes with the selection, so neither its index nor its pointer
        // outlives it.
        m_DownKeyFrameNum = -1;
        m_PkeyMainData = nullptr;
        ReDraw();
    }
}

// ---------------------------------------------------------------- drawing

// ---------------------------------------------------------------- waveform

bool TImageVideo::IsHasWave() const {
    const int row = rowType();
    return isAudioRow(row) && !FpVideoEditInfo->bSplitAudio && !AddVideoInfo.bImage &&
           AddVideoInfo.bHasAudioTrack;
}

int TImageVideo::GetWaveMaxHeight() const {
    const int row = rowType();
    return isAudioRow(row) ? Height() - 2 : dp(30);
}

// Two straight pieces that meet at volume 1: up to there the wave fills the lower half of the
// height, from 1 to 4 the upper half, and above 4 it stays full. With a height of 60, volume 1
// gives 30, 2.5 gives 45 and 4 gives 60.
int TImageVideo::GetWaveDrawHeight() const {
    const int M = GetWaveMaxHeight();
    const double v = FpVideoEditInfo->fVolume;
    if (v <= 1)
        return int(roundEven(v * M / 2));
    if (v <= 4)
        return int(roundEven(M * (v - 1) / 6)) + M / 2;
    return M;
}

// ---------------------------------------------------------------- transitions and scale items

TImageVideo* TImageVideo::GetPrevMainClip(TImageVideo* clip) const {
    // Null and clips on other rows give null, so callers can pass a parent pointer without testing
    // it.
    if (!clip || !clip->FPTimeLineItem || clip->FPTimeLineItem->nType != Material_TYPE_VIDEO ||
        !clip->FPTimeLineItem->lstItem)
        return nullptr;
    const int i = clip->FPTimeLineItem->lstItem->indexOf(clip);
    return i > 0 ? clip->FPTimeLineItem->lstItem->at(i - 1) : nullptr;
}

TImageVideo* TImageVideo::GetNextMainClip(TImageVideo* clip) const {
    if (!clip || !clip->FPTimeLineItem || clip->FPTimeLineItem->nType != Material_TYPE_VIDEO ||
        !clip->FPTimeLineItem->lstItem)
        return nullptr;
    const TOwnedImageVideoList& l = *clip->FPTimeLineItem->lstItem;
    const int i = l.indexOf(clip);
    // The test for i >= 0 matters: a clip missing from the list has index -1, and -1 + 1 would
    // return the first clip.
    return i >= 0 && i + 1 < l.size() ? l.at(i + 1) : nullptr;
}

// Both sides must agree: the item names the clip and the clip still holds the item. One that was
// taken off but kept its parent pointer hangs on nothing.
TImageVideo* TImageVideo::HangsOn() const {
    if (FnType == Material_TYPE_TRANS && FimgTransParent && FimgTransParent->imgTrans() == this)
        return FimgTransParent;
    if (FnType == Material_TYPE_SCALE && FimgScaleParent && FimgScaleParent->ListScale.contains(this))
        return FimgScaleParent;
    return nullptr;
}

// At most half of the shorter of the two clips that meet at the cut, and never above 5 s; 1 s
// without a clip. Clips of 3 s and 8 s allow 1.5 s, clips of 20 s and 30 s allow 5 s.
int64_t TImageVideo::GetMaxTransDuration() const {
    TImageVideo* clip = FimgTransParent;
    if (!clip)
        return 1000000;
    int64_t shorter = clip->Duration();
    if (TImageVideo* next = GetNextMainClip(clip))
        shorter = std::min(shorter, next->Duration());
    return std::min<int64_t>(shorter / 2, 5000000);
}

void TImageVideo::SetTransDuration(int64_t nTime) {
    TImageVideo* clip = FimgTransParent;
    if (!clip)
        return;
    const int64_t d = std::min(nTime, GetMaxTransDuration());
    // Centred on the clip's end: with a cut at 10 s, a length of 2 s runs from 9 s to 11 s. Taking
    // the end from the start keeps an odd length exact.
    FVideoItem.nStartTimeLine = clip->FVideoItem.nEndTimeLine - d / 2;
    FVideoItem.nEndTimeLine = FVideoItem.nStartTimeLine + d;
    const int w = int(tl::lengthToWidth(d, ratio()));
    SetBounds(clip->Left() + clip->Width() - w / 2, Top(), w, Height());
    ReDraw();
}

// Call after the clip's times or bounds change. A transition that became too long is shortened: 2
// s on a clip trimmed to 3 s becomes 1.5 s, or less if the next clip is shorter still.
void TImageVideo::RefreshTransPos() {
    TImageVideo* t = FimgTrans.get();
    if (!t)
        return;
    int64_t d = t->Duration();
    const int64_t max = t->GetMaxTransDuration();
    const bool clamped = max < d;
    if (clamped)
        d = max;
    // The minimum of 4 pixels affects the marker alone; the times below use the real length.
    const int w = std::max(4, int(tl::lengthToWidth(d, ratio())));
    // The marker's height follows its clip's, whoever made the transition (the library, an undo,
    // a project just read): one made without a height would be invisible and never hit.
    const int h = std::max(2, Height() - tl::item::dp(30));
    t->SetBounds(Left() + Width() - w / 2, Top() + (Height() - h) / 2, w, h);
    t->ReDraw();
    t->BringToFront();
    t->FVideoItem.nStartTimeLine = FVideoItem.nEndTimeLine - d / 2;
    t->FVideoItem.nEndTimeLine = t->FVideoItem.nStartTimeLine + d;
    // Needed only when the length itself was cut, and run after the new times are stored.
    if (clamped)
        RefreshTransTimeLine();
}

void TImageVideo::SetAllScaleTop() {
    for (TImageVideo* s : ListScale)
        s->BringToFront();
}

void TImageVideo::RefreshScalePos() {
    const double r = ratio();
    const int clipRight = Left() + Width();
    for (TImageVideo* s : ListScale) {
        int w = int(tl::lengthToWidth(s->Duration(), r));
        w = std::max(2, std::min(w, Width() - 2));
        // A zoom item's start counts from its clip's start, not from the timeline's zero, so
        // moving the clip leaves the zoom's times valid.
        const int left = Left() + int(tl::timeToX(s->FVideoItem.nStartTimeLine, r));
        // Only the rectangle is cut at the clip's end, not the times. In a clip from 100 to 200, a
        // zoom 150 wide that starts 30 in is first held to 98, then cut to 70.
        if (left + w > clipRight)
            w = std::max(0, clipRight - left);
        s->SetBounds(left, Top() + (Height() - s->Height()) / 2, w, s->Height());
        s->ReDraw();
    }
}

// Still pictures share the video type, so bImage has to tell them apart.
bool TImageVideo::HasSourceLength() const {
    return (FnType == Material_TYPE_VIDEO && !FVideoItem.bImage) || FnType == Material_TYPE_MUSIC ||
           FnType == Material_TYPE_RECORDAUDIO || FnType == Material_TYPE_ANIMATION;
}

// ---------------------------------------------------------------- keyframes

void TImageVideo::GetKeyFrameData(std::unique_ptr<KEYFRAME_DATA> Item, bool bDraw) {
    // Takes over the keyframe passed in. The pressed index is dropped first, since an insertion
    // can shift the positions.
    m_KeyFrameDate = 0;
    m_DownKeyFrameNum = -1;
    tl::insertKeyFrame(m_KeyMainDataList, std::move(Item));
    if (bDraw)
        DrawItem();
}

// An index out of range leaves the earlier choice in place.
void TImageVideo::ManageKeyFrameData(int n) {
    if (n >= 0 && n < m_KeyMainDataList.size())
        m_PkeyMainData = m_KeyMainDataList.at(n);
}

void TImageVideo::SelectedFrameKey(int nIndex) {
    if (nIndex < 0 || nIndex >= m_KeyMainDataList.size())
        return;
    m_DownKeyFrameNum = nIndex;
    ManageKeyFrameData(nIndex);
    ReDraw();
}

void TImageVideo::UnSelectedFrameKey() {
    m_DownKeyFrameNum = -1;
    m_PkeyMainData = nullptr;
    ReDraw();
}

void TImageVideo::RemoveFrameKeyByIndex(int Index) {
    if (Index < 0 || Index >= m_KeyMainDataList.size())
        return;
    TKeyFrameList& l = m_KeyMainDataList;
    // Removing the last keyframe makes the one before it the last, with nothing left for its arrow
    // to lead to.
    if (Index == l.size() - 1 && Index > 0)
        l[Index - 1]->bIsHaveArrow = 0;
    // The keyframe lives in k until the method returns, so the pointer to it is cleared before it
    // is freed.
    const std::unique_ptr<KEYFRAME_DATA> k = l.takeAt(Index);
    if (m_PkeyMainData == k.get())
        m_PkeyMainData = nullptr;
    if (m_DownKeyFrameNum == Index)
        m_DownKeyFrameNum = -1;
    ReDraw();
}

std::vector<KEYFRAME_DATA> TImageVideo::KeyFramesCopy() const {
    std::vector<KEYFRAME_DATA> out;
    out.reserve(size_t(m_KeyMainDataList.size()));
    for (const KEYFRAME_DATA* k : m_KeyMainDataList)
        out.push_back(*k);
    return out;
}

void TImageVideo::SetKeyFrames(const std::vector<KEYFRAME_DATA>& frames) {
    // Forget the pointer and indexes before clear() destroys the keyframes they refer to.
    m_PkeyMainData = nullptr;
    m_DownKeyFrameNum = -1;
    m_OnKeyFrameNum = -1;
    m_KeyMainDataList.clear();
    for (const KEYFRAME_DATA& k : frames)
        tl::insertKeyFrame(m_KeyMainDataList, std::make_unique<KEYFRAME_DATA>(k));
    ReDraw();
}

void TImageVideo::CheckFrameKey() {
    TKeyFrameList& l = m_KeyMainDataList;
    // Runs backwards so that a removal does not shift the entries still to be checked. A keyframe
    // exactly at the item's end stays.
    for (int i = l.size() - 1; i >= 0; --i)
        if (l[i]->FrameParam.TDateTime > Duration()) {
            if (m_PkeyMainData == l[i])
                m_PkeyMainData = nullptr;
            l.removeAt(i);
        }
}

// Where marks overlap, the one earliest in the list wins.
int TImageVideo::KeyFrameAt(const QPoint& local) const {
    if (!IsKeyFrameExist())
        return -1;
    for (int i = 0; i < m_KeyMainDataList.size(); ++i)
        if (m_KeyMainDataList[i]->KeyFrameRectData.contains(local))
            return i;
    return -1;
}

// Tells whether the hover changed, so pointer moves within one mark cause no redraw.
bool TImageVideo::SetHoveredKeyFrame(int nIndex) {
    if (m_OnKeyFrameNum == nIndex)
        return false;
    m_OnKeyFrameNum = nIndex;
    ReDraw();
    return true;
}

// Also false while no item at all is selected, whatever keyframes this one has, which makes
// KeyFrameAt find nothing then.
bool TImageVideo::IsKeyFrameExist() const {
    return g_SelectVideoTimeLineItem && KeyFrameItemNum() > 0;
}

void TImageVideo::GetAngleAndRectBySeekTime(int& nAngle, SLIDE_RECT& rcPos, double* pTop, double* pLeft,
                                            double* pScale, int64_t nSeekTime) {
    // The item's own angle and place stand unless keyframes replace them.
    tl::KeyFramePlacement p;
    p.angle = FpVideoEditInfo->nAngle;
    p.rect = FrcMediaPos;
    // Keyframe times count from the item's start, so a seek to 12 s on an item starting at 10 s is
    // looked up at 2 s.
    if (!m_KeyMainDataList.isEmpty())
        p = tl::interpolateKeyFrames(m_KeyMainDataList, nSeekTime - FVideoItem.nStartTimeLine, Duration(),
                                     FrcMediaPos, FpVideoEditInfo->nAngle);
    nAngle = p.angle;
    rcPos = p.rect;
    if (pTop)
        *pTop = p.top;
    if (pLeft)
        *pLeft = p.left;
    if (pScale)
        *pScale = p.scale;
}
