#pragma once
// The subtitle list of the subtitle panel: one row per subtitle item, in start order. A row
// shows the item's time range, a clock that opens the set-time dialog, and its words; the
// current row carries an in-place editor whose typing goes to the subtitle at once. Rows are
// drawn where they show, so a layout is one pass over the list whatever its length.
#include "core/UIStructAndFunction.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>
#include <QSet>
#include <memory>

class QPainter;
class QPlainTextEdit;
class TImageVideo;

// One row (g_ListNewSubtitleItem's record).
struct TNewSubtitleItem {
    TImageVideo* imgText = nullptr; // the subtitle item; it points back through PSubtitleItem
    QString imgStyle;               // the style tile's file last applied; empty when none
    QString strDisplayText;         // the words the row shows
    int nIndex = -1;                // display position given by the layout
};
using PNewSubtitleItem = TNewSubtitleItem*;
namespace tl {
class TimelineEditor;
}

// Text 0 of the row's subtitle takes the whole text record (words and look) of its window, through
// the timeline editor's open live step (merged while the user types); a row without a subtitle, or
// a subtitle without a text, is left alone.
void SetSubtitleItemTextParam(tl::TimelineEditor& editor, PNewSubtitleItem row,
                              const RD_VE_TEXT_PARAM& param);

// The look of one row: the top half holds the time range and the clock that opens the set-time
// dialog, the bottom half the words (grey while they are the placeholder). A row is not a widget
// of its own: the list draws each row that shows with this, so a file of many thousand subtitles
// costs no more than a screenful.
class TImageSubtitle {
public:
    // The clock's rectangle in a row at r, after a time text of timeWidth pixels.
    static QRect SetTimeRect(const QRect& r, int timeWidth);
    // clock: the picture of the clock's state (may be null: no clock is drawn); editorOpen: the
    // row's words are in its in-place editor, which covers their line.
    static void DrawRow(QPainter& p, const QRect& r, const QString& time, const QImage& clock,
                        const QString& words, bool placeholder, bool editorOpen);
};

class TSubtitleList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TSubtitleList(QWidget* parent = nullptr);
    ~TSubtitleList() override;

    // The placeholder of an empty subtitle (strDefaultSubtitle).
    void SetDefaultText(const QString& text) { m_defaultText = text; }
    const QString& DefaultText() const { return m_defaultText; }

    // A row for the item (null for none), appended (nIndex -1) or inserted at nIndex; the
    // item points to it. Laid out at once.
    PNewSubtitleItem AddSubtitleRow(const QString& style, TImageVideo* item, int nIndex = -1);
    // Rows for many items at once (an imported file), appended; placed by RestackSubtitleList.
    void AddSubtitleRows(const QString& style, const QList<TImageVideo*>& items);
    // Re-places every row after rows came in out of order: start order (stable), numbered once.
    void RestackSubtitleList();
    // Frees the row (the item is going); the current row is cleared when it is this one.
    void DeleteSubtitleRow(PNewSubtitleItem row);
    // Frees many rows in one pass (their items went at once, as an undone import's do).
    void DeleteSubtitleRows(const QList<PNewSubtitleItem>& rows);
    void FreeAllSubtitleItems();
    PNewSubtitleItem FindRowOfItem(const TImageVideo* item) const;
    bool Contains(PNewSubtitleItem row) const;
    const QList<PNewSubtitleItem>& Rows() const { return m_rows; }
    // Start times of the rows in list order.
    QList<int64_t> RowStarts() const;

    // Layout: with bSort the rows go into start order (stable); row is scrolled into view.
    void ReposSubtitleRows(bool bSort, PNewSubtitleItem row = nullptr);
    // The current row: its editor opens (null closes it).
    void SetCurrentRow(PNewSubtitleItem row);
    PNewSubtitleItem CurrentRow() const { return m_current; }
    // The row's words changed elsewhere: shown again (and in its editor).
    void RefreshText(PNewSubtitleItem row, const QString& text);
    void RedrawRow(PNewSubtitleItem row);
    // Focuses the current row's editor with its words selected.
    void SelectAllText();
    QPlainTextEdit* Editor() const { return m_editor; }

    int RowHeight() const;
    static constexpr int kGap = 10;
    QRect RowRect(int position) const;           // in viewport coordinates
    QRect ClockRect(PNewSubtitleItem row) const; // in viewport coordinates
    int RowAt(QPoint viewportPos) const;         // -1 when none

signals:
    void rowClicked(PNewSubtitleItem row);
    void clockClicked(PNewSubtitleItem row);
    void rowTextChanged(PNewSubtitleItem row, const QString& text);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    PNewSubtitleItem makeRow(const QString& style, TImageVideo* item);
    void drawRow(QPainter& p, PNewSubtitleItem row, const QRect& r);
    QString timeText(PNewSubtitleItem row) const;
    void updateScrollRange();
    void placeEditor();
    void closeEditor();
    void numberRows();
    const QImage& clockPicture(int state);

    QList<PNewSubtitleItem> m_rows;
    QSet<PNewSubtitleItem> m_live; // the rows of m_rows, for Contains without a walk
    std::vector<std::unique_ptr<TNewSubtitleItem>> m_owned;
    PNewSubtitleItem m_current = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QString m_defaultText;
    int m_hoverRow = -1;
    bool m_clockHover = false, m_clockDown = false;
    bool m_settingText = false;
    QImage m_clock[3];
};
