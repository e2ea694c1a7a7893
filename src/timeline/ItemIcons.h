#pragma once
// The kind icons drawn on timeline items, shared between items. A subtitle import makes a hundred
// thousand items with the same icon: each holding a picture of its own cost about 5 KB an item and
// a file read, so every item with the same icon file at the same box holds one picture (QImage
// shares its pixels between copies). A file changed since it was read (its time or size) is read
// again. GUI thread only.
#include <QImage>
#include <QString>

namespace tl {

// The picture of file fitted into boxWidth x boxHeight (enlarged or shrunk, keeping its
// proportions, as LoadFittedGPBitmap with force); null when the file is missing or unreadable.
QImage SharedItemIcon(const QString& file, int boxWidth, int boxHeight);

} // namespace tl
