#pragma once
// Where the timeline finds its skin pictures.
#include <QString>

namespace tl {
// The picture's path in the skin folder ("Track/..." for header buttons).
QString skinFile(const QString& name);
} // namespace tl
