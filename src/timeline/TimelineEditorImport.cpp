// Subtitles from a file: each cue at the time the file gives it. Cues overlap in real files
// (two speakers, a sign over speech), so a cue that meets a subtitle goes to a further subtitle
// row instead of being pushed to another time; the whole file is one undo step.
#include "core/Log.h"
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/ItemLimit.h"

#include <QScopeGuard>
#include <algorithm>
#include <array>
#include <vector>

namespace tl {

namespace {

constexpr int kProgressBatch = 1000;

// Where a cue's words stand: the style's rectangle moved to the top (keypad 7..9, as far from the
// top as the style is from the bottom) or the middle (4..6) when the file says so, then, for a
// cue at level k of the cues overlapping it at the same place, k rectangles' heights away from
// the edge it stands at, so that it stands clear of them. Kept inside the frame.
SLIDE_RECT cuePlace(SLIDE_RECT rc, int position, size_t level) {
    const float h = rc.Bottom - rc.Top;
    if (h <= 0 || h >= 1)
        return rc;
    float top = rc.Top;
    const bool atTop = position >= 7 && position <= 9;
    if (atTop)
        top = std::max(0.f, 1.f - rc.Bottom);
    else if (position >= 4 && position <= 6)
        top = (1.f - h) / 2;
    top += (atTop ? 1.f : -1.f) * h * float(level);
    top = std::clamp(top, 0.f, 1.f - h);
    rc.Top = top;
    rc.Bottom = top + h;
    return rc;
}

} // namespace

TimelineEditor::SubtitleImport TimelineEditor::ImportSubtitleItems(const MaterialTile& tile,
                                                                   PTimeLineItem firstRow,
                                                                   const TArrTextInfo& texts,
                                                                   const QList<SubtitleCueItem>& cues,
                                                                   const std::function<bool(int)>& progress) {
    SubtitleImport out;
    if (!firstRow || firstRow->bLock || firstRow->nType != Material_TYPE_TEXT_AUDIO || cues.isEmpty() ||
        !m_rows.IsTimeLineExists(firstRow) || m_bAdding)
        return out;
    if (!RoomForItems(m_rows, int(cues.size()), false))
        return out; // refused whole: the caller says how many fit
    // The first row, then the other unlocked subtitle rows in their order; more are made as needed.
    std::vector<RowSpanIndex> rows;
    rows.emplace_back(firstRow);
    for (PTimeLineItem r : *m_rows.list())
        if (r != firstRow && r->nType == Material_TYPE_TEXT_AUDIO && !r->bLock)
            rows.emplace_back(r);
    // The levels of words at the bottom (the subtitles already there stand at the style's place),
    // in the middle and at the top: a cue takes the first level of its place free at its time.
    std::array<std::vector<RowSpanIndex>, 3> levels;
    for (const RowSpanIndex& r : rows)
        levels[0].emplace_back(r.row());
    // Nothing else is added while the progress lets the window paint.
    m_bAdding = true;
    auto adding = qScopeGuard([this] { m_bAdding = false; });
    Transaction txn(*this, ACTION_TYPE_ADD);
    out.items.reserve(cues.size());
    MaterialTile one = tile;
    for (const SubtitleCueItem& cue : cues) {
        const int64_t start = std::max<int64_t>(0, cue.nStart);
        // A cue of no length keeps its times: a microsecond long (no item is shorter), which no
        // frame shows and a file written back, in milliseconds, does not see.
        const int64_t end = std::max(cue.nEnd, start + 1);
        size_t k = 0;
        while (k < rows.size() && !rows[k].isFree(start, end))
            ++k;
        if (k == rows.size()) {
            PTimeLineItem made = m_rows.AutoAddNewTimeLine(Material_TYPE_TEXT_AUDIO);
            if (!made)
                break;
            rows.emplace_back(made);
        }
        if (k > 0)
            ++out.nOnFurtherRows;
        PTimeLineItem row = rows[k].row();
        one.FAddVideoInfo.nTotalTime = end - start;
        one.FstrDisplayText = cue.words;
        std::unique_ptr<TImageVideo> item = buildItem(one, row, start);
        item->ArrTextInfo = texts;
        if (!item->ArrTextInfo.isEmpty()) {
            TTextInfo& t0 = item->ArrTextInfo.first();
            if (!cue.words.isEmpty()) {
                SetTextParamText(t0.TextParam, cue.words);
                t0.strDefaultText = cue.words;
            }
            std::vector<RowSpanIndex>& place = levels[cue.position >= 7 && cue.position <= 9   ? 2
                                                      : cue.position >= 4 && cue.position <= 6 ? 1
                                                                                               : 0];
            size_t level = 0;
            while (level < place.size() && !place[level].isFree(start, end))
                ++level;
            if (level == place.size())
                place.emplace_back(nullptr);
            place[level].add(start, end);
            t0.rcPos = cuePlace(t0.rcPos, cue.position, level);
        }
        item->SetDefaultSubtitleText(cue.words);
        TImageVideo* placed = item.get();
        putOn(std::move(item), row, -1, false);
        rows[k].add(start, end);
        txn.added(placed);
        out.items.append(placed);
        if (progress && out.items.size() % kProgressBatch == 0 && !progress(int(out.items.size())))
            break;
    }
    if (out.items.isEmpty()) {
        removeEmptyRows();
        return out;
    }
    txn.commit();
    finish(firstRow);
    WriteLog(QStringLiteral("subtitles imported: %1, on further rows: %2")
                 .arg(out.items.size())
                 .arg(out.nOnFurtherRows));
    return out;
}

} // namespace tl
