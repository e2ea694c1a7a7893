#pragma once
// Font names of text records as installed families. The program's default Chinese face and its
// English name are mapped to an installed CJK family; a face missing on this machine falls back
// to the default family, and each such fallback is logged once.
#include <QString>
#include <functional>

namespace textctrl {

// The installed family a record's font name stands for; never empty.
QString ResolveFontFamily(const QString& name);
// Where fallbacks are reported (default: Qt's warning channel). Not thread-safe: set at start-up.
void SetFontLog(std::function<void(const QString&)> log);

} // namespace textctrl
