/*
 * Keeps the rows of the timeline in one top-to-bottom list, makes and frees them, and gives rows
 * and their items their places in pixels. Two spacer rows, one at each end, take up the height the
 * real rows leave and must be resized whenever rows come or go. A new row gets its vertical place
 * only from the next layout, which is either full or limited to what changed since the last one.
 * The layouts note each row's height, latest item end and list stamp, and the limited one compares
 * against these notes. While something is dragged, the hit test proposes an insertion line, and a
 * row added while that line is set goes in at it.
 */
#include "timeline/TrackRows.h"

#include <QSet>

#include "core/Log.h"
#include "core/WindowTurns.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"

#include <algorithm>

TimeLineColors g_TimeLineColors;

TTimeLineItem::TTimeLineItem() = default;
TTimeLineItem::~TTimeLineItem() = default;

// The list is made on first use, so a row that has held no item may have a null lstItem. Code that
// only reads must test for null, as rowEmpty does, instead of calling this.
TOwnedImageVideoList& TTimeLineItem::items() {
    if (!lstItem)
        lstItem = std::make_unique<TOwnedImageVideoList>();
    return *lstItem;
}

// Row types without a case, such as 10 and 24, get the default colour.
TColor GetTimeLineColor(int nLineType) {
    const TimeLineColors& c = g_TimeLineColors;
    switch (nLineType) {
    case 0:
    case 25:
    case 26:
        return c.Video;
    case 6:
        return c.PictureInVideo;
    case 1:
        return c.Text;
    case 9:
        return c.TextAudio;
    case 2:
        return c.Filter;
    case 3:
        return c.Overlay;
    case 4:
        return c.Music;
    case 5:
        return c.RecordAudio;
    default:
        return kTimeLineDefaultColor;
    }
}

namespace tl {

static int rd(double v) {
    return int(roundEven(v));
}

bool isRowType(int t) {
    switch (t) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 10:
    case 24:
        return true;
    default:
        return false;
    }
}

// Recordings live in music rows, so searches and counts by type must use the stored type or they
// miss those rows.
int rowStoredType(int t) {
    return t == Material_TYPE_RECORDAUDIO ? Material_TYPE_MUSIC : t;
}

int rowHeightFor(int t) {
    if (t == Material_TYPE_VIDEO)
        return g_nMainLineHeight;
    if (t == Material_TYPE_PICTUREINVIDEO)
        return g_nPipLineHeight;
    return g_nOtherLineHeight;
}

namespace {

// Header icon and hint of each row type. The hint re-read after a language change names the
// recording and picture-in-picture rows apart; at creation they share the music and video hints.
struct RowLabels {
    int type;
    const char* picture;
    const char* hintKey;
    const char* hintKeyAfterLanguageChange;
};
constexpr RowLabels kRowLabels[] = {
    {0, "imgTimeLine_Video.png", "strTimeLine_Video", "strTimeLine_Video"},
    {6, "imgTimeLine_Video.png", "strTimeLine_Video", "strTimeLine_PictureInVideo"},
    {2, "imgTimeLine_Filter.png", "lblTabFilter", "lblTabFilter"},
    {24, "imgTimeLine_Effect.png", "lblTabEffect", "lblTabEffect"},
    {10, "imgTimeLine_Animation.png", "lblTabAnimation", "lblTabAnimation"},
    {3, "imgTimeLine_overlay.png", "strTimeLine_Overlay", "strTimeLine_Overlay"},
    {9, "imgTimeLine_TextAudio.png", "strTimeLine_AudioText", "strTimeLine_AudioText"},
    {1, "imgTimeLine_Text.png", "strTimeLine_Text", "strTimeLine_Text"},
    {4, "imgTimeLine_Music.png", "strTimeLine_Audio", "strTimeLine_Audio"},
    {5, "imgTimeLine_Music.png", "strTimeLine_Audio", "strTimeLine_RecordAudio"},
};

// Returns null for a type without an entry; the three lookups below turn that into an empty
// string.
const RowLabels* rowLabels(int t) {
    for (const RowLabels& l : kRowLabels)
        if (l.type == t)
            return &l;
    return nullptr;
}

} // namespace

QString rowIconPicture(int t) {
    const RowLabels* l = rowLabels(t);
    return l ? QString::fromLatin1(l->picture) : QString();
}

QString rowIconHintKey(int t) {
    const RowLabels* l = rowLabels(t);
    return l ? QString::fromLatin1(l->hintKey) : QString();
}

QString rowIconHintKeyAfterLanguageChange(int t) {
    const RowLabels* l = rowLabels(t);
    return l ? QString::fromLatin1(l->hintKeyAfterLanguageChange) : QString();
}

// Places the header's icon and buttons for a row of height h. With h = 60, dpi = 1 and a 16 by 16
// picture, the icon lands at (9, 22), the lock at (40, 23), and a stacked pair of buttons at y = 8
// and y = 38.
HeaderLayout headerLayout(int t, int h, double dpi, QSize pic) {
    HeaderLayout l;
    const int iw = rd(pic.width() * dpi), ih = rd(pic.height() * dpi);
    l.icon = QRect((34 - iw) / 2, (h - ih) / 2, iw, ih);
    const int b = rd(14 * dpi);
    const int x62 = rd(62 * dpi), x40 = rd(40 * dpi);
    const int above = h / 2 - rd(8 * dpi) - b, below = h / 2 + rd(8 * dpi), centred = (h - b) / 2;
    l.lock = QRect(x40, centred, b, b);
    // Clip rows have both picture and sound, so show/hide and mute are stacked around the middle.
    // Music rows get only mute and other rows only show/hide, centred; a rectangle not set here
    // keeps its default.
    if (isClipKind(t)) {
        l.showHide = QRect(x62, above, b, b);
        l.mute = QRect(x62, below, b, b);
        l.muteClickable = true;
    } else if (t == Material_TYPE_MUSIC) {
        l.mute = QRect(x62, centred, b, b);
        l.muteClickable = true;
    } else {
        l.showHide = QRect(x62, centred, b, b);
    }
    return l;
}

} // namespace tl

using namespace tl;

static bool rowEmpty(const TTimeLineItem* r) {
    return !r->lstItem || r->lstItem->isEmpty();
}

// Makes a row, puts it in the list and resizes the spacers, but does not set nTop: the caller must
// run a layout afterwards. The list holds plain pointers, so the row lives until
// FreeOneTimeLineItem deletes it. A type that is no row type gives null.
PTimeLineItem TimelineRows::AddNewTimeLineItem(int nType, TColor clrBK) {
    if (!isRowType(nType))
        return nullptr;
    const int stored = rowStoredType(nType);
    auto* row = new TTimeLineItem;
    row->nType = stored;
    // Counted before the row is inserted, so with two rows of the kind present the new one gets
    // index 2 and the text "3", wherever it is put.
    row->nIndex = GetTimeLineCount(stored);
    // These flags are ints where any nonzero value counts as set; a row in use starts with the
    // hint that offers to hide it.
    row->bUse = -1;
    row->nHeight = rowHeightFor(stored);
    // The layout advances by the header height while items use nHeight, so the main row is
    // followed by a gap of one scaled pixel.
    row->nHeaderHeight = row->nHeight + (stored == Material_TYPE_VIDEO ? rd(1 * dpi) : 0);
    // The colour is looked up by the requested type, not the stored one, so a recording row keeps
    // its own colour although it is stored as music.
    row->clrBK = clrBK == kTimeLineDefaultColor ? GetTimeLineColor(nType) : clrBK;
    TimelineHost* host = TimelineHost::instance();
    row->strIconHint = host->ReadText(rowIconHintKey(stored));
    row->strShowHint = host->ReadText(QStringLiteral("strHideLine"));
    row->strMuteHint = host->ReadText(QStringLiteral("strMute"));
    row->strLockHint = host->ReadText(QStringLiteral("strLock"));
    row->bHasIndexLabel = stored != Material_TYPE_VIDEO && stored != Material_TYPE_TEXT_AUDIO;
    row->strIndexText = QString::number(row->nIndex + 1);
    row->bHasEmptyHint = stored == Material_TYPE_VIDEO;

    // A new row goes right after the last of its kind (last at 3, new at 4); the first of a kind
    // goes where the fixed sequence of kinds puts it.
    int pos = FindTimeLineLastInList(stored);
    pos = pos >= 0 ? pos + 1 : GetNewTimeLineInsertIndex(stored);
    // A set insertion line overrides that place. If no row edge lies near the line the result is
    // -1, which the range check below turns into an append.
    if (betweenLineTop)
        pos = GetTimeLineItemInsertNum();
    if (!m_list)
        m_list = new QList<PTimeLineItem>;
    if (pos < 0 || pos > m_list->size()) {
        WriteLog(QStringLiteral("g_ListItem.Add"));
        m_list->append(row);
    } else {
        WriteLog(QStringLiteral("g_ListItem.Insert") + QString::number(pos));
        m_list->insert(pos, row);
    }
    // Both spacers depend on the heights of the other rows, so they are sized after the insertion.
    // The top one comes first because the bottom one's height counts it.
    InputBlankTimeLineItem();
    InputDOwnBlankTimeLineItem();
    return row;
}

PTimeLineItem TimelineRows::AutoAddNewTimeLine(int nType) {
    PTimeLineItem row = AddNewTimeLineItem(nType, kTimeLineDefaultColor);
    ReposeTimeLineItem();
    return row;
}

void TimelineRows::CreateTimeLineItem() {
    AddNewTimeLineItem(Material_TYPE_VIDEO, kTimeLineDefaultColor);
    ReposeTimeLineItem();
    CreateInitTimeLineItem();
}

// Centres the main row roughly in the view by filling what the rows above it leave free. With a
// view height of 674, dpi 1 and 100 pixels of rows above, the spacer is (674 - 74) / 2 - 100 =
// 200. When nothing is left it falls back to 20 scaled pixels. The list must exist.
int TimelineRows::spacerHeightTop() const {
    int above = 0;
    for (PTimeLineItem r : *m_list) {
        if (r->nType == Material_TYPE_VIDEO)
            break;
        if (r->nType != Material_TYPE_BLANK_TOP && r->nType != Material_TYPE_BLANK_BOTTOM)
            above += r->nHeight;
    }
    const int h = int((int64_t(viewHeight) - rd(74 * dpi)) / 2) - above;
    return h <= 0 ? rd(20 * dpi) : h;
}

// Fills the view below all other rows, the top spacer included, plus 5 pixels. At dpi 1 and a view
// of 600, rows totalling 500 give 105, while rows totalling 700 give the minimum of 40.
int TimelineRows::spacerHeightBottom() const {
    int others = 0;
    for (PTimeLineItem r : *m_list)
        if (r->nType != Material_TYPE_BLANK_BOTTOM)
            others += r->nHeight;
    return std::max(viewHeight + 5 - others, rd(40 * dpi));
}

// Reuses the spacer of this type if there is one, so repeated calls only resize it and add no
// second one.
void TimelineRows::placeSpacer(int nType, int height) {
    PTimeLineItem row = nullptr;
    for (PTimeLineItem r : *m_list)
        if (r->nType == nType) {
            row = r;
            break;
        }
    if (!row) {
        row = new TTimeLineItem;
        row->nType = nType;
        row->bUse = 0;
        // Marked as locked, so FindTimeLineByType passes over it.
        row->bLock = -1;
        if (nType == Material_TYPE_BLANK_TOP)
            m_list->insert(0, row);
        else
            m_list->append(row);
    }
    row->nHeight = height;
    row->nHeaderHeight = height;
    row->bHeaderVisible = false;
    row->clrBK = GetTimeLineColor(nType);
    // Forces ReposeChangedItems to lay the spacer out again even if its top and height come out
    // the same.
    row->bLaidOut = false;
}

void TimelineRows::InputBlankTimeLineItem() {
    if (m_list)
        placeSpacer(Material_TYPE_BLANK_TOP, spacerHeightTop());
}

void TimelineRows::InputDOwnBlankTimeLineItem() {
    if (m_list)
        placeSpacer(Material_TYPE_BLANK_BOTTOM, spacerHeightBottom());
}

// Places an item by its own start time and length; the row's nTop must already be set. The item is
// one pixel lower than the row, and never negative in height.
void TimelineRows::layoutItem(TImageVideo* item, PTimeLineItem row) const {
    item->SetBounds(int(timeToX(item->VideoItemInfo().nStartTimeLine, timeRatio)), row->nTop,
                    int(lengthToWidth(item->Duration(), timeRatio)), std::max(0, row->nHeight - 1));
}

// Lays out one row whose nTop the caller has set. The notes on height, latest end and stamp are
// written before any item is placed, so they are complete even if the loops below stop early.
void TimelineRows::layoutRow(PTimeLineItem row) {
    row->bLaidOut = true;
    m_laidHeight.insert(row, row->nHeight);
    int64_t end = 0;
    if (row->lstItem)
        for (TImageVideo* item : *row->lstItem)
            end = std::max(end, item->VideoItemInfo().nEndTimeLine);
    m_rowEnd.insert(row, end);
    m_rowStamp.insert(row, row->lstItem ? row->lstItem->stamp() : 0);
    if (!row->lstItem)
        return;
    // Laid out for an open, a row of a hundred thousand items takes a while: the window draws
    // between slices (nothing else lays out or edits the rows meanwhile, the open being under way).
    if (row->nType != Material_TYPE_VIDEO) {
        for (TImageVideo* item : *row->lstItem) {
            layoutItem(item, row);
            if (!WindowTurns::Give())
                return; // the open was cancelled: its project goes
        }
        return;
    }
    // Main row clips are placed by adding up their widths, not by their start times, so they touch
    // without gaps or overlaps from rounding.
    const int h = std::max(0, row->nHeight - 1);
    int64_t x = 0;
    for (TImageVideo* item : *row->lstItem) {
        // A very short clip still gets 2 pixels, and that pushes the later ones along: computed
        // widths of 100, 1 and 50 give left edges 0, 100 and 102.
        const int64_t w = std::max<int64_t>(2, lengthToWidth(item->Duration(), timeRatio));
        item->SetBounds(int(x), row->nTop, int(w), h);
        x += w;
        // Transitions and zoom items hang on the clip, so they are refreshed after it has its new
        // bounds.
        if (item->imgTrans())
            item->RefreshTransPos();
        if (!item->ListScale.isEmpty())
            item->RefreshScalePos();
        if (!WindowTurns::Give())
            return; // the open was cancelled: its project goes
    }
}

// Lays out every row from scratch. Use it when rows were added or removed or the zoom changed;
// ReposeChangedItems is the cheaper way after edits to items.
void TimelineRows::ReposeTimeLineItem() {
    if (!m_list || m_list->isEmpty())
        return;
    TImageVideo::TakeMovedItems(); // all are laid out now
    // The notes are keyed by row pointer, so clearing them also drops entries of rows deleted
    // since the last layout.
    m_laidHeight.clear();
    m_rowEnd.clear();
    m_rowStamp.clear();
    int y = 0;
    for (PTimeLineItem row : *m_list) {
        row->nTop = y;
        layoutRow(row);
        // Header heights of 20, 61 and 40 give tops 0, 20 and 81 and a content height of 121.
        y += row->nHeaderHeight;
    }
    m_laidRatio = timeRatio;
    m_contentHeight = y;
    // No log line here: the layout runs on every zoom, scroll and edit.
    CreateInitTimeLineItem();
}

// Lays out only what changed since the last layout. The result holds the rows of items that moved;
// a single null entry means that everything was laid out anew, and an empty set that no item on a
// row moved. Rows laid out merely because their top or height changed are not reported.
QSet<PTimeLineItem> TimelineRows::ReposeChangedItems() {
    if (!m_list || m_list->isEmpty())
        return {};
    // Another time ratio changes the place and width of every item, so nothing can be kept.
    if (timeRatio != m_laidRatio) {
        ReposeTimeLineItem();
        return {nullptr};
    }
    const std::vector<TImageVideo*> moved = TImageVideo::TakeMovedItems();
    QSet<PTimeLineItem> movedRows;
    for (TImageVideo* item : moved)
        if (item->TimeLineItem()) // one taken off left its engine objects with it
            movedRows.insert(item->TimeLineItem());
    // The list's stamp differs from the one noted at the last layout when items came or went, even
    // if none of those remaining moved.
    auto listChanged = [&](PTimeLineItem row) {
        return row->lstItem && m_rowStamp.value(row, 0) != row->lstItem->stamp();
    };
    QSet<PTimeLineItem> whole;
    int y = 0;
    // Tops are recomputed for all rows, so when one row grows from 40 to 60, each row below it no
    // longer matches its old top and is laid out whole. A row without a noted height gets -1 and
    // is laid out too.
    for (PTimeLineItem row : *m_list) {
        // The main row's clips lie end to end (one that moved moves all after it), and its layout
        // places the transitions and zoom items hanging on them.
        if (row->nType == Material_TYPE_VIDEO || !row->bLaidOut || row->nTop != y ||
            m_laidHeight.value(row, -1) != row->nHeight) {
            row->nTop = y;
            layoutRow(row);
            whole.insert(row);
        }
        y += row->nHeaderHeight;
    }
    m_contentHeight = y;
    // Rows where items moved, came or went: their latest end is read again.
    QSet<PTimeLineItem> shifted;
    // Rows laid out whole are skipped, since layoutRow has just renewed their end and stamp.
    for (PTimeLineItem row : *m_list)
        if (!whole.contains(row) && listChanged(row))
            shifted.insert(row);
    // In the remaining rows only the moved items get new bounds; their neighbours keep theirs.
    for (TImageVideo* item : moved) {
        PTimeLineItem row = item->TimeLineItem();
        // Items off the timeline (held by an undo step) are laid out when they come back.
        if (row && !whole.contains(row) && row->lstItem && m_list->contains(row)) {
            layoutItem(item, row);
            shifted.insert(row);
        }
    }
    // The end is searched over all items because it can also shrink, for example when the last
    // item moved left or was removed. Both places that fill this set have checked that lstItem
    // exists.
    for (PTimeLineItem row : shifted) {
        int64_t end = 0;
        for (TImageVideo* item : *row->lstItem)
            end = std::max(end, item->VideoItemInfo().nEndTimeLine);
        m_rowEnd.insert(row, end);
        m_rowStamp.insert(row, row->lstItem->stamp());
    }
    CreateInitTimeLineItem();
    return movedRows;
}

// Reads the ends noted by the last layout instead of walking the items, so a layout must follow an
// edit before this is right. Rows emptied since then are skipped, so their old end does not count.
int64_t TimelineRows::ItemsEnd() const {
    int64_t end = 0;
    if (m_list)
        for (PTimeLineItem row : *m_list)
            if (row->lstItem && !row->lstItem->isEmpty())
                end = std::max(end, m_rowEnd.value(row, 0));
    return end;
}

// Switches the main row between its empty look, with a hint, and its normal one, and returns
// whether no row holds an item. It must run after any change that may empty or fill the timeline;
// both layouts end with it.
bool TimelineRows::CreateInitTimeLineItem() {
    const bool empty = IsAllTimeLineEmpty(-1);
    if (!m_list)
        return empty;
    PTimeLineItem main = nullptr;
    for (PTimeLineItem r : *m_list)
        if (r->nType == Material_TYPE_VIDEO)
            main = r;
    if (!main)
        return empty;
    if (empty) {
        // On an empty timeline the main header is hidden unless the row is locked.
        main->bHeaderVisible = main->bLock != 0;
        main->bEmptyHintVisible = true;
    } else {
        main->bHeaderVisible = true;
        main->bEmptyHintVisible = false;
    }
    return empty;
}

int TimelineRows::GetTimeLineCount(int nType) const {
    if (!m_list)
        return 0;
    return int(
        std::count_if(m_list->begin(), m_list->end(), [&](PTimeLineItem r) { return r->nType == nType; }));
}

int TimelineRows::FindTimeLineLastInList(int nType) const {
    if (!m_list)
        return -1;
    for (int i = m_list->size() - 1; i >= 0; --i)
        if (m_list->at(i)->nType == nType)
            return i;
    return -1;
}

// Gives the row's zero-based place among rows of its own kind, not in the whole list: the second
// text row yields 1 whatever lies above it.
int TimelineRows::FindTimeLineIndex(PTimeLineItem p) const {
    if (!m_list || !p || !m_list->contains(p))
        return -1;
    int n = 0;
    for (PTimeLineItem r : *m_list) {
        if (r == p)
            return n;
        if (r->nType == p->nType)
            ++n;
    }
    return -1;
}

// Returns the row with the zero-based nIndex of its kind, adding rows until there are enough. It
// relies on rows of one kind lying side by side.
PTimeLineItem TimelineRows::FindTimeLineByIndex(int nType, int nIndex, TColor clrColor) {
    const int type = rowStoredType(nType);
    if (m_list) {
        int first = -1;
        for (int i = 0; i < m_list->size(); ++i)
            if (m_list->at(i)->nType == type) {
                first = i;
                break;
            }
        const int last = FindTimeLineLastInList(type);
        // With the first at 2 and the last at 4 there are three rows, so index 2 is found at 4 and
        // index 3 falls through to the creation below.
        if (first >= 0 && last - first + 1 >= nIndex + 1)
            return m_list->at(first + nIndex);
    }
    // Without this check the loop below would not end, because AddNewTimeLineItem adds nothing for
    // such a type and the count would not grow.
    if (!isRowType(nType))
        return nullptr;
    while (GetTimeLineCount(type) < nIndex + 1)
        AddNewTimeLineItem(nType, clrColor);
    ReposeTimeLineItem();
    return m_list->at(FindTimeLineLastInList(type));
}

// Compares with the stored type as it is, and gives null both when there is no such row and when
// all of them are locked.
PTimeLineItem TimelineRows::FindTimeLineByType(int nType) const {
    if (!m_list)
        return nullptr;
    for (PTimeLineItem r : *m_list)
        if (r->nType == nType && !r->bLock)
            return r;
    return nullptr;
}

int TimelineRows::FindVideoTimeLineNum() const {
    return FindTimeLineLastInList(Material_TYPE_VIDEO);
}

// Gives the row that anchors an insertion line: for video the topmost picture-in-picture or main
// row, for music the last main row. Other types have no anchor.
PTimeLineItem TimelineRows::GetTrueVideoTimeLineIndex(int nType) const {
    if (!m_list)
        return nullptr;
    if (nType == Material_TYPE_VIDEO) {
        for (PTimeLineItem r : *m_list)
            if (r->nType == Material_TYPE_VIDEO || r->nType == Material_TYPE_PICTUREINVIDEO)
                return r;
    } else if (nType == Material_TYPE_MUSIC) {
        const int i = FindTimeLineLastInList(Material_TYPE_VIDEO);
        return i >= 0 ? m_list->at(i) : nullptr;
    }
    return nullptr;
}

int TimelineRows::GetNewTimeLineInsertIndex(int nType) const {
    const int* seq = g_arrTimeLineSequence;
    const int n = int(std::size(g_arrTimeLineSequence));
    const int at = int(std::find(seq, seq + n, nType) - seq);
    if (at >= n) {
        WriteLog(QStringLiteral("nTimelineIndex = -1"));
        return 0;
    }
    int pos = 0;
    // Walks back through the kinds that precede this one to the nearest that has a row, and goes
    // after its last: if that is at 3, the result is 4. If none has a row the result stays 0.
    for (int j = at - 1; j >= 0; --j) {
        const int last = FindTimeLineLastInList(seq[j]);
        if (last >= 0) {
            pos = last + 1;
            break;
        }
    }
    // Picture-in-picture rows belong directly above the main row, so the place moves down until it
    // reaches that row, or the end of the list without one.
    if (nType == Material_TYPE_PICTUREINVIDEO && m_list)
        while (pos < m_list->size() && m_list->at(pos)->nType != Material_TYPE_VIDEO)
            ++pos;
    return pos;
}

// Finds the row through the item's own pointer, and also requires that the item's kind fits the
// row; a picture-in-picture row takes any clip kind. FindTimeLineBySender searches the lists
// instead and ignores the kind.
PTimeLineItem TimelineRows::FindTimeLineByItem(TImageVideo* Sender) const {
    if (!m_list || !Sender)
        return nullptr;
    PTimeLineItem row = Sender->TimeLineItem();
    // The row is looked up in the list by address before anything is read from it, so a pointer to
    // a row already deleted is not followed. Keep this order.
    if (!row || !m_list->contains(row) || !row->lstItem || !row->lstItem->contains(Sender))
        return nullptr;
    const int kind = Sender->MaterialType();
    if (kind == row->nType)
        return row;
    if (row->nType == Material_TYPE_PICTUREINVIDEO && isClipKind(kind))
        return row;
    return nullptr;
}

PTimeLineItem TimelineRows::FindTimeLineBySender(TImageVideo* Sender) const {
    if (!m_list || !Sender)
        return nullptr;
    for (PTimeLineItem r : *m_list)
        if (r->lstItem && r->lstItem->contains(Sender))
            return r;
    return nullptr;
}

bool TimelineRows::IsTimeLineExists(PTimeLineItem p) const {
    return m_list && p && m_list->contains(p);
}

// Both edges count, so where two rows meet the upper one wins: with a row from 20 to 60 and the
// next starting at 60, y = 60 gives the first.
PTimeLineItem TimelineRows::GetTimeLineItemByPt(int y) const {
    if (!m_list)
        return nullptr;
    for (PTimeLineItem r : *m_list)
        if (r->nTop <= y && y <= r->nTop + r->nHeight)
            return r;
    return nullptr;
}

TImageVideo* TimelineRows::FindVideoItemByTime(int nType, int64_t nTime) const {
    if (!m_list)
        return nullptr;
    for (PTimeLineItem r : *m_list) {
        if (r->nType != nType || !r->lstItem)
            continue;
        // The end time is excluded, so where one clip ends and the next starts the later clip is
        // found.
        for (TImageVideo* item : *r->lstItem)
            if (item->VideoItemInfo().nStartTimeLine <= nTime && nTime < item->VideoItemInfo().nEndTimeLine)
                return item;
    }
    return nullptr;
}

// Looks beyond the rows' own lists to the transition and the zoom items of each clip, which
// FindTimeLineBySender does not see. The ID is read first, so Sender must be a living object.
bool TimelineRows::IsVideoInTimeLine(TImageVideo* Sender) const {
    if (!m_list || !Sender)
        return false;
    const QString id = Sender->ID();
    auto same = [&](TImageVideo* v) { return v == Sender && v->ID() == id; };
    for (PTimeLineItem r : *m_list) {
        if (!r->lstItem)
            continue;
        for (TImageVideo* item : *r->lstItem) {
            if (same(item) || (item->imgTrans() && same(item->imgTrans())))
                return true;
            for (TImageVideo* s : item->ListScale)
                if (same(s))
                    return true;
        }
    }
    return false;
}

// With -1 all kinds are checked. A kind without rows, or a missing list, counts as empty.
bool TimelineRows::IsAllTimeLineEmpty(int nLineType) const {
    if (!m_list)
        return true;
    for (PTimeLineItem r : *m_list)
        if ((nLineType == -1 || r->nType == nLineType) && !rowEmpty(r))
            return false;
    return true;
}

bool TimelineRows::IsMainTimeLineHasVideo() const {
    if (!m_list)
        return false;
    for (PTimeLineItem r : *m_list) {
        if (r->nType != Material_TYPE_VIDEO || !r->lstItem)
            continue;
        // Clips from the net do not count, except those whose material type is "videohead".
        for (TImageVideo* item : *r->lstItem)
            if (item->MaterialType() == Material_TYPE_VIDEO &&
                (!item->IsFromNet() || item->strMaterialType() == QLatin1String("videohead")))
                return true;
    }
    return false;
}

int TimelineRows::GetTotalVideoCount() const {
    int n = 0;
    if (m_list)
        for (PTimeLineItem r : *m_list)
            if (r->lstItem)
                n += r->lstItem->size();
    return n;
}

void TimelineRows::RefreshTimeLineIndex(int nType) {
    if (!m_list)
        return;
    int n = 0;
    for (PTimeLineItem r : *m_list)
        if (r->nType == nType)
            r->nIndex = n++;
}

void TimelineRows::RefreshTimeLineIndexText(int nType) {
    if (!m_list)
        return;
    int n = 0;
    for (PTimeLineItem r : *m_list) {
        if (r->nType != nType)
            continue;
        // Whether a row has a number depends on its kind alone, so the first one without it ends
        // the work for all.
        if (!r->bHasIndexLabel)
            return;
        r->strIndexText = QString::number(++n);
    }
}

// The hints name what a click would do, so each follows the current state: a muted row offers to
// cancel the mute, a hidden one to show the line.
void TimelineRows::ChangeTimeLineHintLang() {
    if (!m_list)
        return;
    TimelineHost* host = TimelineHost::instance();
    for (PTimeLineItem r : *m_list) {
        if (r->nType == Material_TYPE_BLANK_TOP || r->nType == Material_TYPE_BLANK_BOTTOM)
            continue;
        r->strIconHint = host->ReadText(rowIconHintKeyAfterLanguageChange(r->nType));
        r->strMuteHint =
            host->ReadText(r->bMute ? QStringLiteral("strCancelMute") : QStringLiteral("strMute"));
        r->strLockHint =
            host->ReadText(r->bLock ? QStringLiteral("strCancelLock") : QStringLiteral("strLock"));
        r->strShowHint =
            host->ReadText(r->bUse ? QStringLiteral("strHideLine") : QStringLiteral("strShowLine"));
    }
}

// The row leaves the list before it is freed, so the list holds no dangling pointer. Callers must
// go on to afterDelete.
void TimelineRows::deleteRow(int index) {
    FreeOneTimeLineItem(m_list->takeAt(index));
}

void TimelineRows::afterDelete() {
    InputBlankTimeLineItem();
    InputDOwnBlankTimeLineItem();
    // While the layout is held, the deletion only records that one is owed.
    if (m_layoutHeld)
        m_layoutOwed = true;
    else
        ReposeTimeLineItem();
}

bool TimelineRows::AutoDeleteEmptyTimeLine(int nType) {
    if (!m_list)
        return false;
    bool deleted = false;
    // If no main row holds a clip, the last of them stays so the timeline keeps one. With empty
    // main rows at 3 and 4, 4 stays and 3 goes.
    int keep = -1;
    if (nType == Material_TYPE_VIDEO && IsAllTimeLineEmpty(Material_TYPE_VIDEO))
        keep = FindTimeLineLastInList(Material_TYPE_VIDEO);
    // Runs backwards, as the other deletions do, because removing a row shifts the indexes behind
    // it.
    for (int i = m_list->size() - 1; i >= 0; --i) {
        PTimeLineItem r = m_list->at(i);
        if (r->nType == nType && rowEmpty(r) && i != keep) {
            deleteRow(i);
            deleted = true;
        }
    }
    if (deleted) {
        afterDelete();
        RefreshTimeLineIndexText(nType);
    }
    return deleted;
}

// The -1 spares no row, so even the first of the kind goes if it is empty.
bool TimelineRows::DeleteEmptyPictureInVideoTimeLine(int nType) {
    return deleteEmptyRowsAfter(nType, -1);
}

bool TimelineRows::DeleteEmptyFurtherTimeLines(int nType) {
    if (!m_list)
        return false;
    for (int i = 0; i < m_list->size(); ++i)
        if (m_list->at(i)->nType == nType)
            return deleteEmptyRowsAfter(nType, i); // the first row of the kind always stays
    return false;
}

// Deletes empty rows of the kind at indexes above keepUpTo; that row itself and those before it
// stay.
bool TimelineRows::deleteEmptyRowsAfter(int nType, int keepUpTo) {
    if (!m_list)
        return false;
    bool deleted = false;
    for (int i = m_list->size() - 1; i > keepUpTo; --i)
        if (m_list->at(i)->nType == nType && rowEmpty(m_list->at(i))) {
            deleteRow(i);
            deleted = true;
        }
    if (deleted) {
        afterDelete();
        RefreshTimeLineIndexText(nType);
    }
    return deleted;
}

bool TimelineRows::DeleteAllEmptyTimeLine() {
    if (!m_list)
        return false;
    bool deleted = false;
    // The spacers hold no items, so they are deleted here too; afterDelete then makes them anew.
    for (int i = m_list->size() - 1; i >= 0; --i)
        if (m_list->at(i)->nType != Material_TYPE_VIDEO && rowEmpty(m_list->at(i))) {
            deleteRow(i);
            deleted = true;
        }
    if (deleted)
        afterDelete();
    return deleted;
}

// Frees the row but does not take it out of the list; the caller does that or discards the whole
// list.
void TimelineRows::FreeOneTimeLineItem(PTimeLineItem pItem) {
    if (!pItem)
        return;
    if (pItem->lstItem)
        for (TImageVideo* item : *pItem->lstItem) {
            item->SetFreeSubtitle(false);
            // The item does not free its scale items itself; the row does, so none leaks.
            item->ClearScale();
        }
    delete pItem; // and with it its items
}

void TimelineRows::FreeTimeLineItem() {
    if (!m_list)
        return;
    for (PTimeLineItem r : *m_list)
        FreeOneTimeLineItem(r);
    delete m_list;
    // AddNewTimeLineItem makes a new list when this is null, so rows can be added again
    // afterwards.
    m_list = nullptr;
}

// Decides what the insertion line does while material of kind nType is dragged at height Y: show
// it at a given top, hide it, or, with the default result, neither. Rows are visited from the top
// and a later match replaces an earlier one.
BetweenLine TimelineRows::GetTimeLineItemIndexByPtAndType(int nType, int Y, const DragInfo& drag) const {
    BetweenLine out;
    if (!m_list || nType == Material_TYPE_TRANS)
        return out;
    PTimeLineItem under = GetTimeLineItemByPt(Y);
    if (!under)
        return out;
    // A video dragged as its audio goes by the rules for music.
    if (nType == Material_TYPE_VIDEO && drag.tileAudio)
        nType = Material_TYPE_MUSIC;
    WriteLog(QStringLiteral("nType==%1").arg(nType));
    auto show = [&](int top) { out = {BetweenLine::Show, top}; };
    auto hide = [&]() { out = {BetweenLine::Hide, 0}; };
    const bool textLike = isTextLikeKind(nType) || nType == Material_TYPE_ANIMATION;
    const bool videoLike = isClipKind(nType);
    if (!textLike && !videoLike && nType != Material_TYPE_MUSIC)
        return out;
    for (PTimeLineItem r : *m_list) {
        const int T = r->nTop, H = r->nHeight, R = r->nTop;
        auto topBand = [&](int k) { return R - 1 <= Y && Y <= R + k; };
        const bool bottomBand = R + H - 5 <= Y && Y <= R + H + 1;
        const bool middle = R + 5 <= Y && Y <= R + H - 5;
        // For a row at 100 with height 40 and k = 7, Y from 99 to 107 shows the line at 99, 135 to
        // 141 shows it at 140, and the rest of the middle hides it. The bands overlap, so the
        // order of the tests decides.
        auto bands = [&](int k, bool withBottom) {
            if (topBand(k))
                show(T - 1);
            else if (withBottom && bottomBand)
                show(T + H);
            else if (middle)
                hide();
        };
        // Reaching a row of the same kind as the one under the pointer ends the search, but only
        // if that kind has no rule of its own for this material.
        const bool stop = under->nType == r->nType;
        const int t = r->nType;
        if (textLike || (videoLike && drag.tileSubtitle)) {
            const bool rowTextLike = isTextLikeKind(t) || (textLike && t == Material_TYPE_ANIMATION);
            if (t == Material_TYPE_BLANK_TOP) {
                if (textLike) {
                    // Over a top spacer from 0 to 100, text shows the line at its foot for Y from
                    // 6 to 100 and hides it at 5 or less.
                    if (R + 5 < Y && Y <= R + H)
                        show(T + H);
                    else if (Y <= R + 5)
                        hide();
                } else if (Y <= R + H) {
                    show(T + H);
                }
            } else if (rowTextLike) {
                bands(7, true);
            } else if (stop) {
                break;
            }
        } else if (videoLike) {
            if (t == Material_TYPE_PICTUREINVIDEO) {
                bands(5, true);
            } else if (t == Material_TYPE_VIDEO) {
                // The main row offers only its upper edge, as picture-in-picture rows are placed
                // above it.
                bands(5, false);
            } else if (!isClipKind(under->nType) && drag.tileDragged) {
                // Over a row that takes no clips, a dragged tile gets the line just above the
                // topmost video row.
                if (PTimeLineItem v = GetTrueVideoTimeLineIndex(nType))
                    show(v->nTop - 1);
            } else if (stop) {
                break;
            }
        } else { // music
            if (t == Material_TYPE_MUSIC) {
                bands(5, true);
            } else if (under->nType != Material_TYPE_MUSIC && drag.tileDragged) {
                // Away from music rows, a dragged tile gets the line at the foot of the last main
                // row: top 200 and height 60 give 260.
                if (PTimeLineItem v = GetTrueVideoTimeLineIndex(Material_TYPE_MUSIC))
                    show(v->nTop + v->nHeight);
            } else if (stop) {
                break;
            }
        }
    }
    return out;
}

// Turns the insertion line into a list index by finding the row whose bottom edge it lies on, or
// returns -1 without a match.
int TimelineRows::GetTimeLineItemInsertNum() const {
    if (!m_list || !betweenLineTop)
        return -1;
    const int L = *betweenLineTop;
    for (int i = 0; i < m_list->size(); ++i) {
        const int B = m_list->at(i)->nTop + m_list->at(i)->nHeight;
        // At dpi 1 a bottom edge at 140 accepts lines from 138 to 142. The margin is needed
        // because a line shown above a row lies one pixel over its top, and one shown below lies
        // on the edge itself.
        if (-2 <= L - B && L - B <= rd(2 * dpi))
            return i + 1;
    }
    return -1;
}

// Clears the zoom items of main row clips only; those of clips in other rows stay.
void TimelineRows::FreeAllScaleImage() {
    if (!m_list)
        return;
    for (PTimeLineItem r : *m_list)
        if (r->nType == Material_TYPE_VIDEO && r->lstItem)
            for (TImageVideo* item : *r->lstItem)
                item->ClearScale();
}
