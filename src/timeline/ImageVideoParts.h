#pragma once
// Small helpers shared by the three source files of TImageVideo (records, painting,
// engine binding). Not for other code.
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>

namespace tl::item {
int dp(double n);                                 // design pixels at the display factor
const QImage& sharedPicture(const QString& name); // kind badges and marks, loaded once
// The items' caption font and its metrics by pixel size, made once: the font match is
// the slow part of a first paint.
struct TextFace {
    QFont font;
    QFontMetrics metrics;
};
const TextFace& textFace(int pixelSize);
} // namespace tl::item
