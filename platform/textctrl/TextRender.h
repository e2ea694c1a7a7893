#pragma once
// Paints one text record (RD_VE_TEXT_PARAM) into a transparent picture. Uses only QImage,
// QPainter and QTextLayout, so it may run on any thread once the application object exists.
//
// The record's font size is in pixels of the window the text belongs to; a picture for a larger
// frame passes the ratio as fontScale. Horizontal lines wider than the picture wrap at its width
// (between words where they can, anywhere in a word too long and in text without spaces); text
// that still does not fit is scaled down as a whole, but not below a readable size
// (kReadableTextPixels, or the record's own size when that is smaller): words that do not fit
// even then are cut after the last line the picture holds, which ends in an ellipsis. Subtitle markup (<b>,
// <i>, <u>, <font color>) styles the words it wraps and is not drawn. Horizontal text aligns its lines left,
// centre or right; vertical text stacks the characters of each line in a column (columns run right to left)
// and aligns them to the top, the centre or the bottom.
#include "videoengine/VideoEngine.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSize>
#include <QString>

namespace textctrl {

// A colour value with red in the low byte, at the given opacity (0..1).
QColor ColorFromRef(uint32_t color, double opacity = 1.0);
QString ParamText(const RD_VE_TEXT_PARAM& param);
// Sets szText (at most 1023 units, zero-terminated).
void SetParamText(RD_VE_TEXT_PARAM& param, const QString& text);
QString ParamFontName(const RD_VE_TEXT_PARAM& param);
void SetParamFontName(RD_VE_TEXT_PARAM& param, const QString& name);

// Where the caret stands after the text's last character in its unrotated picture at size: a
// vertical line for horizontal text, a horizontal one below the last column for vertical text.
QLineF TextCaretLine(const RD_VE_TEXT_PARAM& param, QSize size, double fontScale = 1.0);

// The smallest font size (pixels on a frame of the reference height) a text is shrunk to so that
// it fits its picture.
constexpr double kReadableTextPixels = 18.0;

// The picture of one text at size (at least 1 × 1), rotated by angle degrees (clockwise) about
// its centre inside that size.
QImage RenderText(const RD_VE_TEXT_PARAM& param, QSize size, double fontScale = 1.0, double angle = 0.0);

// Font sizes of records are pixels on a frame this many pixels high.
constexpr double kTextReferenceHeight = 720.0;

// The one size rule of a text's picture, whoever draws it (the text windows and the panels, the
// subtitle picture job, applying a style to all subtitles, a reopened project, the export): the
// picture for a frame covers the text's rectangle (fractions of the frame; the whole frame when
// empty) at that frame's size, rounded to whole pixels (at least 1), and its font sizes scale with
// the frame's height over the reference height. A picture drawn for the player and one drawn for
// the full frame so show the text at the same share of the frame.
QSize TextPictureSize(const QRectF& rect, QSize frame);
double TextFontScale(QSize frame);
QImage RenderTextForFrame(const RD_VE_TEXT_PARAM& param, const QRectF& rect, QSize frame, double angle = 0.0);
// Whether RenderText / RenderTextForFrame cut the words of a horizontal text that does not fit its
// picture at the readable size.
bool TextIsCut(const RD_VE_TEXT_PARAM& param, QSize size, double fontScale = 1.0);
bool TextIsCutForFrame(const RD_VE_TEXT_PARAM& param, const QRectF& rect, QSize frame);

} // namespace textctrl
