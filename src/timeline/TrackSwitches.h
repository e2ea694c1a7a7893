#pragma once
// Lock, show/hide and mute of a track row, and the item state that follows the row.
// The header buttons of the view call these; toasts go through the timeline host.
#include "core/UIStructAndFunction.h"
#include "timeline/TrackRows.h"

namespace tl {

// The volume factor the engine gets for an item: silent when its row or the item itself
// is muted or its sound was split off, else its own volume.
double effectiveVolumeFactor(bool rowMute, const TVideoEditInfo& edit);
// Sends an item's effective volume (its own, muted by its row or itself) to the engine.
void ApplyItemVolume(PTimeLineItem row, TImageVideo* item);

// Vertical offset of a row's toast inside the main window: level with the row.
int rowToastTop(const TTimeLineItem& row, int rowTopInWindow, double dpi);

// Each flips the row's flag, applies it, and returns the toast text key.
QString ToggleRowLock(PTimeLineItem row);
QString ToggleRowUse(PTimeLineItem row);
QString ToggleRowMute(PTimeLineItem row);

// Header pictures and hint keys for a row's state ("Track/" button sets).
QString lockPictureSet(bool locked);
QString showPictureSet(bool shown);
QString mutePictureSet(bool muted);

} // namespace tl

// Item state tied to the row.
void SetImageVideoUseStatus(TImageVideo* imgVideo, bool bUse);
void RefreshVideoItemAttr(PTimeLineItem pItem, TImageVideo* ImageVideo);

// Size of the owner-drawn items of the project aspect menu: wider for English texts.
void popAddTimeLine_PictureInVideoMeasureItem(int& Width, int& Height, const QString& languageCode,
                                              double dpi);
