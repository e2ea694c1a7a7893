#pragma once
// Small helpers shared by the three source files of TImageVideo (records, painting,
// engine binding). Not for other code.
#include <QImage>
#include <QString>

namespace tl::item {
int dp(double n);                                 // design pixels at the display factor
const QImage& sharedPicture(const QString& name); // kind badges and marks, loaded once
} // namespace tl::item
