/*
 * Flips a row's lock, show and mute flags and carries the result to hint texts, items and the
 * timeline host. Each toggle changes the row first, derives the rest from the new value and
 * returns the toast key, or an empty string for a null row. Showing is written into the items,
 * while the row's mute stays on the row and meets the items' own flags in the volume factor.
 */
#include "timeline/TrackSwitches.h"

#include "timeline/EditAnnouncement.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"

namespace tl {

// Any one of the three flags is enough for silence. The stored fVolume is not changed, so the
// level returns once none of them is set.
double effectiveVolumeFactor(bool rowMute, const TVideoEditInfo& edit) {
    if (rowMute || edit.bMute || edit.bSplitAudio)
        return 0.0;
    return edit.fVolume;
}

// Centres a toast 34 units high on the row: at dpi 1, a row of height 64 at 200 gives (64 - 34) /
// 2 + 200 = 215.
int rowToastTop(const TTimeLineItem& row, int rowTopInWindow, double dpi) {
    return (row.nHeight - int(roundEven(34 * dpi))) / 2 + rowTopInWindow;
}

QString lockPictureSet(bool locked) {
    return locked ? QStringLiteral("btn_lock") : QStringLiteral("btn_unlock");
}
QString showPictureSet(bool shown) {
    return shown ? QStringLiteral("btn_showline") : QStringLiteral("btn_hideline");
}
QString mutePictureSet(bool muted) {
    return muted ? QStringLiteral("btn_mute") : QStringLiteral("btn_nomute");
}

static bool sendsSceneStatus(int rowType) {
    return isClipKind(rowType) || rowType == Material_TYPE_FILTER || rowType == Material_TYPE_OVERLAY ||
           rowType == Material_TYPE_ANIMATION || rowType == Material_TYPE_VIDEOEFFECT;
}

QString ToggleRowLock(PTimeLineItem row) {
    if (!row)
        return QString();
    row->bLock = row->bLock ? 0 : -1;
    TimelineHost* host = TimelineHost::instance();
    if (row->bLock) {
        row->strLockHint = host->ReadText(QStringLiteral("strCancelLock"));
        row->bHasLockOverlay = true;
        // Outside edit status, locking drops the selection both in the host and in the global
        // pointer; unlocking touches neither.
        if (!host->IsInEditStatus()) {
            host->UnSelectedVideoTimeLineItem(nullptr);
            g_SelectVideoTimeLineItem = nullptr;
        }
        host->RefreshSorterView();
        if (tl::OverlayPort* e = tl::overlay())
            e->ClosePictureInVideoUpLayer();
        host->SetOptionBtnStatus();
        return QStringLiteral("strToastLockLine");
    }
    row->strLockHint = host->ReadText(QStringLiteral("strLock"));
    row->bHasLockOverlay = false;
    return QStringLiteral("strToastUnlockLine");
}

QString ToggleRowUse(PTimeLineItem row) {
    if (!row)
        return QString();
    row->bUse = row->bUse ? 0 : -1;
    TimelineHost* host = TimelineHost::instance();
    row->strShowHint =
        host->ReadText(row->bUse ? QStringLiteral("strHideLine") : QStringLiteral("strShowLine"));
    if (row->lstItem)
        for (TImageVideo* item : *row->lstItem) {
            item->SetbUse(row->bUse);
            item->ReDraw();
            // Items of other kinds are switched and redrawn too, but no change is noted for them.
            if (sendsSceneStatus(row->nType) || row->nType == Material_TYPE_TEXT ||
                row->nType == Material_TYPE_TEXT_AUDIO)
                noteChange(item, ChangedShown);
        }
    return row->bUse ? QStringLiteral("strToastShowLine") : QStringLiteral("strToastHideLine");
}

QString ToggleRowMute(PTimeLineItem row) {
    if (!row)
        return QString();
    row->bMute = row->bMute ? 0 : -1;
    TimelineHost* host = TimelineHost::instance();
    row->strMuteHint =
        host->ReadText(row->bMute ? QStringLiteral("strCancelMute") : QStringLiteral("strMute"));
    // The row's mute lies over the items' own: an item the user muted stays muted when
    // the row is unmuted again.
    if (row->lstItem && !row->lstItem->isEmpty()) {
        // Nothing is written into the items here; each only has its sound change noted and its
        // wave picture refreshed.
        for (TImageVideo* item : *row->lstItem) {
            noteChange(item, ChangedSound);
            item->RefreshWaveBmp();
            item->ReDraw();
        }
        host->DisplayVideoItemImage(g_nTimeLineScrollPos, false);
    }
    return row->bMute ? QStringLiteral("strMuteTips") : QStringLiteral("strCancelMuteTips");
}

} // namespace tl

void SetImageVideoUseStatus(TImageVideo* imgVideo, bool bUse) {
    // An item already in the wanted state causes no redraw and no noted change.
    if (!imgVideo || imgVideo->bUse() == bUse)
        return;
    imgVideo->SetbUse(bUse);
    imgVideo->ReDraw();
    tl::noteChange(imgVideo, tl::ChangedShown);
}

void popAddTimeLine_PictureInVideoMeasureItem(int& Width, int& Height, const QString& languageCode,
                                              double dpi) {
    const bool english = languageCode.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0;
    // At dpi 1.5 English gets 237 by 51 and other languages 204 by 51.
    Width = int(tl::roundEven((english ? 158 : 136) * dpi));
    Height = int(tl::roundEven(34 * dpi));
}
