#pragma once
// Which item a click on the player picture means: texts of the text and subtitle rows first (rows
// top to bottom), then animation rows, then picture-in-video rows, then the main track; within a
// row the first item in list order whose span holds the play-head (both ends included). Pictures
// are hit inside their turned bounding box at the play-head (keyframes applied).
#include <QList>
#include <QPoint>
#include <QSize>
#include <cstdint>

class TImageVideo;
struct TTimeLineItem;

namespace vp {

// Null when nothing is under pt (player pixels of a player of size player). A text hit sets the
// item's selected text index.
TImageVideo* GetImageVideoByPlayerPt(const QList<TTimeLineItem*>* rows, QPoint pt, QSize player,
                                     int64_t nSeekTime);

} // namespace vp
