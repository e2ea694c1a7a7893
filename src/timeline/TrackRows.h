#pragma once
// Track rows: the row record, the list of rows top to bottom, and every rule that
// creates, places, finds, lays out and deletes rows. Windowless: the timeline view
// paints the headers and backgrounds from the places computed here.
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>
#include <optional>

namespace tl {

bool isRowType(int nType);         // types that make a row (5 makes a 4)
int rowStoredType(int nType);      // 5 -> 4
int rowHeightFor(int nType);       // background height from the global row heights
QString rowIconPicture(int nType); // header icon file
QString rowIconHintKey(int nType); // icon hint at creation
QString rowIconHintKeyAfterLanguageChange(int nType);

// Header controls of a row, in header-panel coordinates.
struct HeaderLayout {
    QRect icon;
    QRect showHide; // empty when the row has none
    QRect mute;     // empty when hidden
    QRect lock;
    bool muteClickable = false;
};
HeaderLayout headerLayout(int nType, int panelHeight, double dpi, QSize iconPicture);

// Insertion line while dragging: what to do with the line.
struct BetweenLine {
    enum Action { Keep, Hide, Show } action = Keep;
    int top = 0;
};

// What is dragged over the rows.
struct DragInfo {
    bool tileDragged = false;  // a library tile rather than a timeline item
    bool tileAudio = false;    // bAudio of the dragged tile
    bool tileSubtitle = false; // bSubtitle of the dragged tile
};

} // namespace tl

// TColor of a row type at creation. The settings reader may fill these.
struct TimeLineColors {
    TColor Video = kTimeLineDefaultColor;
    TColor PictureInVideo = kTimeLineDefaultColor;
    TColor Text = kTimeLineDefaultColor;
    TColor TextAudio = kTimeLineDefaultColor;
    TColor Filter = kTimeLineDefaultColor;
    TColor Overlay = kTimeLineDefaultColor;
    TColor Music = kTimeLineDefaultColor;
    TColor RecordAudio = kTimeLineDefaultColor;
};
extern TimeLineColors g_TimeLineColors;
TColor GetTimeLineColor(int nLineType);

// The row operations on one list of rows (g_ListItem in the program, a list of the
// test's own in tests). The list pointer may be null: lookups then give their neutral
// values and the first new row creates the list.
class TimelineRows {
public:
    explicit TimelineRows(QList<PTimeLineItem>*& list) : m_list(list) {}

    // Inputs of the layout: display factor, height of the timeline area, ms per pixel,
    // timeline width.
    double dpi = 1.0;
    int viewHeight = 400;
    double timeRatio = 1000.0 / 16.8;
    int64_t timelineWidth = 0;
    // Top of the insertion line while it is shown.
    std::optional<int> betweenLineTop;

    QList<PTimeLineItem>* list() const { return m_list; }

    PTimeLineItem AddNewTimeLineItem(int nType, TColor clrBK);
    PTimeLineItem AutoAddNewTimeLine(int nType);
    void CreateTimeLineItem();
    void InputBlankTimeLineItem();
    void InputDOwnBlankTimeLineItem();
    void ReposeTimeLineItem();
    // The layout after an edit at the same scale: the main row (its clips are laid end to end),
    // rows that moved, new or changed height whole, and elsewhere only the items whose times or
    // row changed since the last layout. The same places as ReposeTimeLineItem, without visiting
    // the thousands of items an edit leaves where they are. The rows of the items that moved (a
    // null row among them: not known, the scale changed and everything was laid out).
    QSet<PTimeLineItem> ReposeChangedItems();
    // The latest end of the items on the rows (µs), as of the last layout.
    int64_t ItemsEnd() const;
    // Returns true when the timeline is empty (the zoom buttons are then disabled).
    bool CreateInitTimeLineItem();
    int contentHeight() const { return m_contentHeight; }

    int GetTimeLineCount(int nType) const;
    int FindTimeLineLastInList(int nType) const;
    int FindTimeLineIndex(PTimeLineItem pFindItem) const;
    PTimeLineItem FindTimeLineByIndex(int nType, int nIndex, TColor clrColor);
    PTimeLineItem FindTimeLineByType(int nType) const;
    // List index of the last main row; -1 when there is none (0 is a real index).
    int FindVideoTimeLineNum() const;
    PTimeLineItem GetTrueVideoTimeLineIndex(int nType) const;
    int GetNewTimeLineInsertIndex(int nType) const;
    PTimeLineItem FindTimeLineByItem(TImageVideo* Sender) const;
    PTimeLineItem FindTimeLineBySender(TImageVideo* Sender) const;
    bool IsTimeLineExists(PTimeLineItem TimeLineItem) const;
    // Row whose background spans canvas y (top <= y <= top + height).
    PTimeLineItem GetTimeLineItemByPt(int y) const;
    TImageVideo* FindVideoItemByTime(int nType, int64_t nTime) const;
    bool IsVideoInTimeLine(TImageVideo* Sender) const;
    bool IsAllTimeLineEmpty(int nLineType) const;
    bool IsMainTimeLineHasVideo() const;
    int GetTotalVideoCount() const;
    void RefreshTimeLineIndex(int nType);
    void RefreshTimeLineIndexText(int nType);
    void ChangeTimeLineHintLang();

    // Each returns true when it deleted a row (the caller then re-aligns the headers).
    bool AutoDeleteEmptyTimeLine(int nType);
    bool DeleteEmptyPictureInVideoTimeLine(int nType);
    // Every empty row of the type but the first of them (further subtitle rows come and go with
    // the overlapping cues that need them).
    bool DeleteEmptyFurtherTimeLines(int nType);
    bool DeleteAllEmptyTimeLine();
    static void FreeOneTimeLineItem(PTimeLineItem pItem);
    void FreeTimeLineItem();

    // Insertion line for a dragged kind at canvas y.
    tl::BetweenLine GetTimeLineItemIndexByPtAndType(int nType, int y, const tl::DragInfo& drag) const;
    int GetTimeLineItemInsertNum() const;

    void FreeAllScaleImage();

    // Empty rows of several kinds deleted in a row (those a project left empty when it opens)
    // are laid out once rather than once per kind, each a walk over every item: while the layout
    // is held, a deletion leaves it to the holder. ReleaseLayout() says whether one is owed.
    void HoldLayout() { m_layoutHeld = true; }
    bool ReleaseLayout() {
        const bool owed = m_layoutOwed;
        m_layoutHeld = m_layoutOwed = false;
        return owed;
    }

private:
    // Deletes the empty rows of the kind that stand after index keepUpTo.
    bool deleteEmptyRowsAfter(int nType, int keepUpTo);
    void deleteRow(int index);
    void afterDelete();
    int spacerHeightTop() const;
    int spacerHeightBottom() const;
    void placeSpacer(int nType, int height);

    void layoutRow(PTimeLineItem row);
    void layoutItem(TImageVideo* item, PTimeLineItem row) const;

    QList<PTimeLineItem>*& m_list;
    int m_contentHeight = 0;
    // What the last whole layout was made with: the scale, and each row's height.
    double m_laidRatio = -1;
    QHash<PTimeLineItem, int> m_laidHeight;
    QHash<PTimeLineItem, int64_t> m_rowEnd;    // the latest end of each row's items
    QHash<PTimeLineItem, uint64_t> m_rowStamp; // the row's list when its end was read
    bool m_layoutHeld = false;
    bool m_layoutOwed = false;
};
