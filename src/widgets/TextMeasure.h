#pragma once
// Measuring texts in the interface font and fitting them to labels; round window corners.
#include <QString>

class QLabel;
class QWidget;

// The interface font "微软雅黑" is not installed here: its family maps to the CJK
// sans fonts that are (WenQuanYi Micro Hei, Noto Sans CJK). Safe to call repeatedly.
void registerUiFontSubstitutes();

// Pixel width of the text in "微软雅黑" at the font height (negative: character
// height in pixels; positive: cell height). 0 without a GUI application.
int TextWidthYaHei(int fontHeight, const QString& text);
// The larger of the minimum and TextWidthYaHei.
int TextWidthYaHeiAtLeast(int fontHeight, const QString& text, int minimum);

// Fits a label to a width: a text wider than maxWidth (measured as TextWidthYaHei)
// makes the label maxWidth wide with an end ellipsis and the full text as tooltip;
// otherwise the label sizes itself to the text and has no tooltip.
void GetTextEllipsisPosition(QLabel* label, int fontHeight, int maxWidth, const QString& text);

// Gives the window a round-rectangle shape from (0, 0) to (width + 1, height + 1) with
// corner ellipses of the given diameter.
void SetRoundWindowRegion(QWidget* form, int diameter);
