#pragma once
// The record of one track row. Items know their row through it; the rules that make,
// place and delete rows are in TrackRows.h, which items do not need.
#include "timeline/OwnedList.h"
#include "timeline/TimelineGlobals.h"

#include <QList>
#include <QRect>
#include <QString>
#include <memory>

class TImageVideo;
using TImageVideoList = QList<TImageVideo*>;
using TOwnedImageVideoList = tl::OwnedList<TImageVideo>;

// The row owns its items: they leave it only by being taken (OwnedList::take), and
// freeing the row frees them.
struct TTimeLineItem {
    TTimeLineItem();
    ~TTimeLineItem();
    TTimeLineItem(const TTimeLineItem&) = delete;
    TTimeLineItem& operator=(const TTimeLineItem&) = delete;

    int32_t nType = 0;
    int32_t nIndex = 0;
    LongBool bUse = 0;
    LongBool bLock = 0;
    LongBool bMute = 0;
    QRect rcPos; // not used by the timeline

    // Place of the row background (imgTimeLineBK) on the timeline canvas.
    int nTop = 0;
    int nHeight = 0;
    // Header panel (pnLeftBk): its height is one pixel more than the row on main rows.
    int nHeaderHeight = 0;
    bool bHeaderVisible = true;
    TColor clrBK = kTimeLineDefaultColor; // shown until the first layout
    bool bLaidOut = false;
    // Changes whenever the bounds of one of its items do (TImageVideo::SetBounds).
    uint64_t nBoundsStamp = 0;
    // Lock overlay (imgLock): present only while locked.
    bool bHasLockOverlay = false;
    // Number label (lblIndex), hidden at creation.
    QString strIndexText;
    bool bIndexVisible = false;
    bool bHasIndexLabel = false;
    // Header hints.
    QString strIconHint;
    QString strMuteHint;
    QString strLockHint;
    QString strShowHint;
    // Main rows carry the empty-timeline hint.
    bool bHasEmptyHint = false;
    bool bEmptyHintVisible = false;

    std::unique_ptr<TOwnedImageVideoList> lstItem; // null until the first item is added
    // The item list, made on first use.
    TOwnedImageVideoList& items();
};
