/*
 * Keeps the rows of a scrolling list, paints them and turns mouse and typing input into signals. A
 * row is held in three places that must change together: m_owned owns it, m_rows gives the order
 * and m_live tells whether a pointer is still a row, while its item links back to it. After rows
 * come or go, the rest are numbered, then the scroll range is set, then the viewport repaints. A
 * click just emits rowClicked; the editor opens in SetCurrentRow, and typed words are stored in
 * the row before rowTextChanged goes out.
 */
#include "text/SubtitleList.h"

#include "core/DpiScale.h"
#include "core/TimeText.h"
#include "text/SrtCues.h"
#include "text/SubtitleRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "widgets/PictureUtils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
// Pixel sizes at scale 1; they go through scaled() before use.
constexpr int kTextLeft = 20, kTimeTop = 11, kTimeHeight = 16, kClockSize = 16, kClockGap = 30;
// Rounds to the nearest pixel: 11 at a scale of 1.25 is 13.75 and gives 14.
int scaled(int n) {
    return int(std::lround(n * g_fDPI));
}
} // namespace

void SetSubtitleItemTextParam(tl::TimelineEditor& editor, PNewSubtitleItem row,
                              const RD_VE_TEXT_PARAM& param) {
    if (!row || !row->imgText || row->imgText->ArrTextInfo.isEmpty())
        return;
    // Works on a copy of the whole array, so the other texts go back unchanged and the item
    // changes through the editor alone.
    TArrTextInfo texts = row->imgText->ArrTextInfo;
    texts[0].TextParam = param;
    editor.LiveEditTexts(row->imgText, texts);
}

TSubtitleList::TSubtitleList(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("sbNewSubtitleList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events come only while a button is held, and the clock could not
    // light up under a resting pointer.
    viewport()->setMouseTracking(true);
    QFont f = font();
    f.setPixelSize(scaled(13));
    setFont(f);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(0x11, 0x11, 0x11));
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
}

// Clears a link only while it still names this list's row, so an item that has since been linked
// to another row keeps that link.
TSubtitleList::~TSubtitleList() {
    // The items keep no pointer to rows that are gone.
    for (PNewSubtitleItem r : m_rows)
        if (r->imgText && r->imgText->PSubtitleItem() == r)
            r->imgText->SetPSubtitleItem(nullptr);
}

// At a scale of 1.5 this is 112.5, rounded to 113. The gap between rows, kGap, is not scaled.
int TSubtitleList::RowHeight() const {
    return scaled(75);
}

// Valid for positions out of view too. At scale 1 the pitch is 85, so row 3 with the bar at 100
// has its top at 255 - 100 = 155.
QRect TSubtitleList::RowRect(int position) const {
    const int pitch = RowHeight() + kGap;
    return QRect(0, position * pitch - verticalScrollBar()->value(), viewport()->width(), RowHeight());
}

// Item times are in microseconds. The end is summed before the division so that it is cut once:
// start 1500 and duration 1500 end at 3 ms, where cutting each first would give 2.
QString TSubtitleList::timeText(PNewSubtitleItem row) const {
    if (!row->imgText)
        return QString();
    const TVideoItem& v = row->imgText->VideoItemInfo();
    return FormatTimeMsHMSCenti(v.nStartTimeLine / 1000) + QStringLiteral(" - ") +
           FormatTimeMsHMSCenti((v.nStartTimeLine + row->imgText->Duration()) / 1000);
}

// Measures the time text with the list's font, the same one paintEvent gives the painter, so the
// clickable area matches the drawn clock. A row not in the list gets an empty rectangle, which
// contains no point.
QRect TSubtitleList::ClockRect(PNewSubtitleItem row) const {
    const int i = int(m_rows.indexOf(row));
    if (i < 0)
        return QRect();
    return TImageSubtitle::SetTimeRect(RowRect(i), fontMetrics().horizontalAdvance(timeText(row)));
}

// A point in the gap below a row belongs to no row. At scale 1 with the bar at 0, y 80 falls in
// pitch 0 but is past the 75 pixels of the row, so -1; y 85 is row 1.
int TSubtitleList::RowAt(QPoint pos) const {
    const int pitch = RowHeight() + kGap;
    const int y = pos.y() + verticalScrollBar()->value();
    if (y < 0)
        return -1;
    const int i = y / pitch;
    if (i >= m_rows.size() || y - i * pitch >= RowHeight())
        return -1;
    return i;
}

QList<int64_t> TSubtitleList::RowStarts() const {
    QList<int64_t> starts;
    starts.reserve(m_rows.size());
    // A row without an item counts as starting at 0, as it does when the rows are sorted.
    for (PNewSubtitleItem r : m_rows)
        starts.append(r->imgText ? r->imgText->VideoItemInfo().nStartTimeLine : 0);
    return starts;
}

// A row owned by the list for the item, not yet placed among the rows.
PNewSubtitleItem TSubtitleList::makeRow(const QString& style, TImageVideo* item) {
    auto owned = std::make_unique<TNewSubtitleItem>();
    PNewSubtitleItem row = owned.get();
    row->imgText = item;
    row->imgStyle = style;
    row->strDisplayText = item->GetText();
    // Moving the owner leaves the row at its address, so the raw pointer stays good for the set,
    // the item's link and the caller.
    m_owned.push_back(std::move(owned));
    m_live.insert(row);
    item->SetPSubtitleItem(row);
    return row;
}

PNewSubtitleItem TSubtitleList::AddSubtitleRow(const QString& style, TImageVideo* item, int nIndex) {
    if (!item)
        return nullptr;
    PNewSubtitleItem row = makeRow(style, item);
    // An index outside 0 to the row count means append. The row is not sorted in; the caller picks
    // the place.
    if (nIndex < 0 || nIndex > m_rows.size())
        m_rows.append(row);
    else
        m_rows.insert(nIndex, row);
    numberRows();
    updateScrollRange();
    viewport()->update();
    return row;
}

// Numbers and measures once after the loop, not per row, which keeps a large import linear. Null
// items are skipped.
void TSubtitleList::AddSubtitleRows(const QString& style, const QList<TImageVideo*>& items) {
    m_rows.reserve(m_rows.size() + items.size());
    for (TImageVideo* item : items) {
        if (!item)
            continue;
        m_rows.append(makeRow(style, item));
    }
    numberRows();
    updateScrollRange();
    viewport()->update();
}

void TSubtitleList::RestackSubtitleList() {
    ReposSubtitleRows(true, m_current);
}

// The set drops nulls, duplicates and pointers that are not rows here, and makes each later pass
// over the rows a quick lookup instead of a search through the argument.
void TSubtitleList::DeleteSubtitleRows(const QList<PNewSubtitleItem>& rows) {
    QSet<PNewSubtitleItem> gone;
    for (PNewSubtitleItem row : rows)
        if (row && m_live.contains(row))
            gone.insert(row);
    if (gone.isEmpty())
        return;
    // closeEditor may write the placeholder into the current row, so it runs while m_current is
    // set and the row still exists.
    if (gone.contains(m_current)) {
        closeEditor();
        m_current = nullptr;
    }
    m_rows.removeIf([&gone](PNewSubtitleItem r) { return gone.contains(r); });
    // The links are cleared before m_owned lets go of the rows, because this loop still reads
    // them.
    for (PNewSubtitleItem row : gone) {
        m_live.remove(row);
        if (row->imgText && row->imgText->PSubtitleItem() == row)
            row->imgText->SetPSubtitleItem(nullptr);
    }
    m_owned.erase(std::remove_if(m_owned.begin(), m_owned.end(),
                                 [&gone](const auto& p) { return gone.contains(p.get()); }),
                  m_owned.end());
    // The hover index named a position that may now hold another row; the next mouse move finds it
    // again.
    m_hoverRow = -1;
    // Numbering comes before the scroll range: a shorter range can move the bar, which calls
    // scrollContentsBy and so placeEditor, and that reads the current row's nIndex.
    numberRows();
    updateScrollRange();
    viewport()->update();
}

void TSubtitleList::DeleteSubtitleRow(PNewSubtitleItem row) {
    if (!row || !m_live.contains(row))
        return;
    if (m_current == row) {
        closeEditor();
        m_current = nullptr;
    }
    m_rows.removeOne(row);
    m_live.remove(row);
    if (row->imgText && row->imgText->PSubtitleItem() == row)
        row->imgText->SetPSubtitleItem(nullptr);
    m_owned.erase(
        std::remove_if(m_owned.begin(), m_owned.end(), [row](const auto& p) { return p.get() == row; }),
        m_owned.end());
    m_hoverRow = -1;
    numberRows();
    updateScrollRange();
    viewport()->update();
}

// Same order as for single rows: editor, links, then the rows themselves. Clearing m_owned makes
// every row pointer handed out earlier invalid.
void TSubtitleList::FreeAllSubtitleItems() {
    closeEditor();
    m_current = nullptr;
    for (PNewSubtitleItem r : m_rows)
        if (r->imgText && r->imgText->PSubtitleItem() == r)
            r->imgText->SetPSubtitleItem(nullptr);
    m_rows.clear();
    m_live.clear();
    m_owned.clear();
    m_hoverRow = -1;
    updateScrollRange();
    viewport()->update();
}

PNewSubtitleItem TSubtitleList::FindRowOfItem(const TImageVideo* item) const {
    if (!item)
        return nullptr;
    // The item names its row; the walk is for an item whose link was not set.
    if (auto* named = static_cast<PNewSubtitleItem>(item->PSubtitleItem());
        Contains(named) && named->imgText == item)
        return named;
    for (PNewSubtitleItem r : m_rows)
        if (r->imgText == item)
            return r;
    return nullptr;
}

// Compares the address without reading the row, so it can be asked about a row that has been
// freed.
bool TSubtitleList::Contains(PNewSubtitleItem row) const {
    return row && m_live.contains(row);
}

void TSubtitleList::numberRows() {
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->nIndex = i;
}

// Sorting moves pointers, not records, so row pointers held elsewhere stay good. Numbers and range
// are brought up to date before scrolling, since the target uses nIndex and the bar clamps its
// value to the range.
void TSubtitleList::ReposSubtitleRows(bool bSort, PNewSubtitleItem row) {
    if (bSort)
        std::stable_sort(m_rows.begin(), m_rows.end(), [](PNewSubtitleItem a, PNewSubtitleItem b) {
            const int64_t sa = a->imgText ? a->imgText->VideoItemInfo().nStartTimeLine : 0;
            const int64_t sb = b->imgText ? b->imgText->VideoItemInfo().nStartTimeLine : 0;
            return sa < sb;
        });
    numberRows();
    updateScrollRange();
    if (Contains(row)) {
        const QRect r = RowRect(row->nIndex);
        // A row that shows in full does not move the list; otherwise it is centred. At scale 1 in
        // a viewport 400 high, row 10 gives 850 - 162 = 688, which puts its top at 162.
        if (r.top() < 0 || r.bottom() >= viewport()->height())
            verticalScrollBar()->setValue(row->nIndex * (RowHeight() + kGap) -
                                          std::max(0, (viewport()->height() - RowHeight()) / 2));
    }
    placeEditor();
    viewport()->update();
}

// The gap after the last row counts too: 10 rows at scale 1 take 850, so a viewport 400 high
// scrolls from 0 to 450. When all fits, the range is 0 to 0. The single step is one row, which
// wheelEvent relies on.
void TSubtitleList::updateScrollRange() {
    const int total = int(m_rows.size()) * (RowHeight() + kGap);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(RowHeight() + kGap);
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
}

void TSubtitleList::SetCurrentRow(PNewSubtitleItem row) {
    // Choosing the current row again keeps its editor, with cursor and selection, as it is.
    if (row == m_current)
        return;
    // Must come before m_current changes, as closing may store the placeholder in the row being
    // left. A pointer that is not a row here then counts as null.
    closeEditor();
    m_current = Contains(row) ? row : nullptr;
    if (!m_current) {
        viewport()->update();
        return;
    }
    // Scrolls the row into view without sorting, so the editor is then placed at its final
    // position.
    ReposSubtitleRows(false, m_current);
    m_editor = new QPlainTextEdit(viewport());
    m_editor->setObjectName(QStringLiteral("FmmText"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#2C2C2C;color:white;}"));
    m_editor->setFont(font());
    m_editor->setPlaceholderText(m_defaultText);
    {
        m_settingText = true;
        // Placeholder words are not put in as text: the editor starts empty and shows them as its
        // own placeholder, so typing does not have to delete them first.
        m_editor->setPlainText(m_current->strDisplayText == m_defaultText ? QString()
                                                                          : m_current->strDisplayText);
        m_settingText = false;
    }
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_settingText || !m_current)
            return;
        QString text = m_editor->toPlainText();
        // As much as a subtitle's text record holds: an imported cue that long stays whole
        // when the user types into it.
        if (text.size() > kMaxCueTextLength) {
            text.truncate(kMaxCueTextLength);
            // setPlainText emits textChanged again from inside this handler; the flag makes that
            // inner call return at once. It also puts the cursor at the start, hence the move to
            // the end.
            m_settingText = true;
            m_editor->setPlainText(text);
            m_editor->moveCursor(QTextCursor::End);
            m_settingText = false;
        }
        // The row holds the new words before the signal goes out, so a listener that reads the row
        // sees them. The editor is placed again because a typed or removed line break changes its
        // height.
        m_current->strDisplayText = text;
        placeEditor();
        emit rowTextChanged(m_current, text);
    });
    placeEditor();
    m_editor->show();
    viewport()->update();
}

// One line of text sits where DrawRow paints the words; with a line break the box is two lines
// high, however many there are. At scale 1 with a 15 pixel font, a row at 0 gives top 44 and
// height 19, or top 37 and height 38. The minimum keeps the box from passing the row's lower edge.
void TSubtitleList::placeEditor() {
    if (!m_editor || !m_current)
        return;
    const QRect r = RowRect(m_current->nIndex);
    const int line = fontMetrics().height() + 4;
    const bool twoLines = m_editor->toPlainText().contains(QLatin1Char('\n'));
    const int h = twoLines ? 2 * line : line;
    const int top = twoLines ? r.top() + r.height() / 2 : r.top() + r.height() / 2 + scaled(kTimeTop) - 4;
    m_editor->setGeometry(scaled(kTextLeft), std::min(top, r.bottom() - h + 1), r.width() - scaled(kTextLeft),
                          h);
}

// An emptied editor leaves the placeholder as the row's words, without emitting rowTextChanged.
void TSubtitleList::closeEditor() {
    if (!m_editor)
        return;
    if (m_current && m_editor->toPlainText().isEmpty())
        m_current->strDisplayText = m_defaultText;
    m_editor->hide();
    // Closing can be asked for from a rowTextChanged listener, while the editor's own signal is
    // still running, so deletion waits for the event loop. Clearing m_editor at once makes the
    // list treat it as gone.
    m_editor->deleteLater();
    m_editor = nullptr;
}

void TSubtitleList::RefreshText(PNewSubtitleItem row, const QString& text) {
    if (!Contains(row))
        return;
    row->strDisplayText = text;
    // When the words came from the editor itself they are equal, and setting them again would
    // throw the cursor to the start. The flag keeps words from elsewhere from going out again as
    // typing.
    if (row == m_current && m_editor && m_editor->toPlainText() != text) {
        m_settingText = true;
        m_editor->setPlainText(text == m_defaultText ? QString() : text);
        m_settingText = false;
    }
    viewport()->update();
}

void TSubtitleList::RedrawRow(PNewSubtitleItem row) {
    if (Contains(row))
        viewport()->update(RowRect(row->nIndex));
}

void TSubtitleList::SelectAllText() {
    if (!m_editor)
        return;
    m_editor->setFocus();
    m_editor->selectAll();
}

// state is 0 for plain, 1 for hovered and 2 for pressed; other values run past the arrays. Each
// picture loads on first use and is kept, and one that failed to load is tried again at the next
// call.
const QImage& TSubtitleList::clockPicture(int state) {
    static const char* const names[3] = {"ico_time", "ico_time_on", "ico_time_down"};
    if (m_clock[state].isNull()) {
        const QString base = g_strImagesDir + QStringLiteral("TextTimer/") + QLatin1String(names[state]);
        // The large pictures only from 1.75 on: the small ones stay sharp up to 1.5.
        if (g_fDPI > 1.5)
            m_clock[state].load(base + QStringLiteral("@2x.png"));
        // Also the fallback when the large picture could not be loaded.
        if (m_clock[state].isNull())
            m_clock[state].load(base + QStringLiteral(".png"));
    }
    return m_clock[state];
}

// Used for both drawing and hit tests. At scale 1, a row at x 0 with a time text 120 wide has its
// clock at 20 + 120 + 30 = 170, 11 below the row's top, 16 by 16.
QRect TImageSubtitle::SetTimeRect(const QRect& r, int timeWidth) {
    return QRect(r.left() + scaled(kTextLeft) + timeWidth + scaled(kClockGap), r.top() + scaled(kTimeTop),
                 scaled(kClockSize), scaled(kClockSize));
}

void TImageSubtitle::DrawRow(QPainter& p, const QRect& r, const QString& time, const QImage& clock,
                             const QString& words, bool placeholder, bool editorOpen) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), r.height() / 2), QColor(0x11, 0x11, 0x11));
    // The lower half takes the odd pixel: a height of 75 splits into 37 and 38, leaving no
    // unpainted line.
    p.fillRect(QRect(r.left(), r.top() + r.height() / 2, r.width(), r.height() - r.height() / 2),
               QColor(0x2C, 0x2C, 0x2C));
    p.setPen(Qt::white);
    const int timeWidth = p.fontMetrics().horizontalAdvance(time);
    p.drawText(
        QRect(r.left() + scaled(kTextLeft), r.top() + scaled(kTimeTop), timeWidth + 1, scaled(kTimeHeight)),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, time);
    // The picture is stretched to the rectangle, so either picture size fits any scale.
    if (!clock.isNull())
        p.drawImage(SetTimeRect(r, timeWidth), clock);
    if (editorOpen)
        return;
    p.setPen(placeholder ? QColor(0x66, 0x66, 0x66) : QColor(Qt::white));
    const QRect text(r.left() + scaled(kTextLeft), r.top() + r.height() / 2 + scaled(kTimeTop) - 4,
                     r.width() - 2 * scaled(kTextLeft), r.height() / 2 - scaled(kTimeTop) + 4);
    // Words are drawn as one line with breaks turned into spaces, cut with an ellipsis at the
    // width. The replacement works on a copy, so the row's words keep their breaks.
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop,
               p.fontMetrics().elidedText(QString(words).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                          Qt::ElideRight, text.width()));
}

void TSubtitleList::drawRow(QPainter& p, PNewSubtitleItem row, const QRect& r) {
    // The pressed picture shows only while the pointer is over the clock; dragging off it brings
    // back the plain one.
    const bool hoverClock = m_clockHover && m_hoverRow == row->nIndex;
    const bool placeholder = row->strDisplayText.isEmpty() || row->strDisplayText == m_defaultText;
    TImageSubtitle::DrawRow(p, r, timeText(row),
                            clockPicture(hoverClock && m_clockDown ? 2
                                         : hoverClock              ? 1
                                                                   : 0),
                            placeholder ? m_defaultText : row->strDisplayText, placeholder,
                            row == m_current && m_editor);
}

void TSubtitleList::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setFont(font());
    if (m_rows.isEmpty())
        return;
    // Only the rows that show are drawn.
    const int pitch = RowHeight() + kGap;
    // At scale 1 with the bar at 100 and a viewport 400 high, first is 100 / 85 = 1 and last is
    // 500 / 85 = 5, held to the last row there is.
    const int first = std::max(0, verticalScrollBar()->value() / pitch);
    const int last =
        std::min<int>(int(m_rows.size()) - 1, (verticalScrollBar()->value() + viewport()->height()) / pitch);
    for (int i = first; i <= last; ++i)
        drawRow(p, m_rows.at(i), RowRect(i));
}

// The height decides how far the list scrolls, and the width sets the editor's width.
void TSubtitleList::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    updateScrollRange();
    placeEditor();
}

// The editor is a child widget at fixed coordinates, so it has to be moved along with the painted
// rows.
void TSubtitleList::scrollContentsBy(int, int) {
    placeEditor();
    viewport()->update();
}

void TSubtitleList::mousePressEvent(QMouseEvent* e) {
    const int i = RowAt(e->position().toPoint());
    if (i < 0 || e->button() != Qt::LeftButton)
        return;
    PNewSubtitleItem row = m_rows.at(i);
    m_clockDown = ClockRect(row).contains(e->position().toPoint());
    viewport()->update(RowRect(i));
    // The signal comes last because a listener may change or free rows; the list makes the row
    // current when SetCurrentRow is called.
    if (row != m_current)
        emit rowClicked(row);
}

void TSubtitleList::mouseMoveEvent(QMouseEvent* e) {
    const int i = RowAt(e->position().toPoint());
    const bool clock = i >= 0 && ClockRect(m_rows.at(i)).contains(e->position().toPoint());
    // Repaints when the hovered row or clock state changes, not on every move.
    if (i != m_hoverRow || clock != m_clockHover) {
        m_hoverRow = i;
        m_clockHover = clock;
        viewport()->update();
    }
}

// A clock click needs both press and release on a clock, and the row under the release is
// reported. The pressed state is cleared before the signal, so it does not linger while a listener
// runs a dialog.
void TSubtitleList::mouseReleaseEvent(QMouseEvent* e) {
    const bool wasDown = m_clockDown;
    m_clockDown = false;
    const int i = RowAt(e->position().toPoint());
    viewport()->update();
    if (wasDown && i >= 0 && ClockRect(m_rows.at(i)).contains(e->position().toPoint()))
        emit clockClicked(m_rows.at(i));
}

void TSubtitleList::leaveEvent(QEvent* e) {
    m_hoverRow = -1;
    m_clockHover = false;
    viewport()->update();
    QAbstractScrollArea::leaveEvent(e);
}

// The size of the turn does not matter, one event moves one row. Accepting the event keeps a
// scrolling parent from moving as well, even at the end of the list.
void TSubtitleList::wheelEvent(QWheelEvent* e) {
    // One line per wheel step, down for a turn toward the user.
    verticalScrollBar()->triggerAction(e->angleDelta().y() < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                               : QAbstractSlider::SliderSingleStepSub);
    e->accept();
}
