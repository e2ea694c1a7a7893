#pragma once
// Where the timeline finds its skin pictures.
#include <QString>

namespace tl {
// The picture's path in the skin folder ("Track/..." for header buttons).
QString skinFile(const QString& name);

// The "@2x" twin of a picture name ("a.png" -> "a@2x.png") when high is set, else the name.
QString densityName(const QString& name, bool high);
// The same for the current display: "@2x" when the display factor or the device pixel
// ratio is above 1.
QString densityName(const QString& name);
} // namespace tl
