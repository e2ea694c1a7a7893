#pragma once
// Lock, show/hide and mute of a track row, and the item state that follows the row.
// The header buttons of the view call these; toasts go through the timeline host.
#include "core/UIStructAndFunction.h"
#include "timeline/TrackRows.h"

namespace tl {

// The volume factor the engine gets for an item: silent when its row or the item itself
// is muted or its sound was split off, else its own volume.
double effectiveVolumeFactor(bool rowMute, const TVideoEditInfo& edit);

// Vertical offset of a row's toast inside the main window: level with the row.
int rowToastTop(const TTimeLineItem& row, int rowTopInWindow, double dpi);

// Each flips the row's flag, applies it to the items (the show and mute switches note the items for
// the editor's announcement: the view calls them through the editor), and returns the toast text key.
QString ToggleRowLock(PTimeLineItem row);
QString ToggleRowUse(PTimeLineItem row);
QString ToggleRowMute(PTimeLineItem row);

// Header pictures and hint keys for a row's state ("Track/" button sets).
QString lockPictureSet(bool locked);
QString showPictureSet(bool shown);
QString mutePictureSet(bool muted);

} // namespace tl

// Item state tied to the row (noted for the request's announcement).
void SetImageVideoUseStatus(TImageVideo* imgVideo, bool bUse);

// Size of the owner-drawn items of the project aspect menu: wider for English texts.
void popAddTimeLine_PictureInVideoMeasureItem(int& Width, int& Height, const QString& languageCode,
                                              double dpi);
