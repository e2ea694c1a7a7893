#pragma once
// Style files of text items and subtitles: one JSON object. The subtitle style keys ("style":
// motion, motionTime, fadeInTime, fadeOutTime, delay, duration, fontSize, fontName, fontColor,
// alignment, vertical, alpha, shadow, bold, italic, underLine, useBackClr, backColorAlpha,
// backColor, strokeWidth, strokeColor, showRect) describe one text. A text item's file may add
// "texts": an array of objects, each one window with its own "style" (the same keys), "text",
// "type" (0 text, 1 coloured box), "rectColor" [r, g, b], "shadowColor" [r, g, b] and "angle";
// without "texts" the root "style" (and the root "text") make the only window.
#include "videoengine/VideoEngine.h"

#include <QJsonObject>
#include <QList>
#include <QRectF>
#include <QString>

namespace textctrl {

struct TextWndRecord {
    RD_VE_TEXT_PARAM param{};
    QRectF rect;      // fractions of the parent, unrotated
    double angle = 0; // degrees, clockwise
};

// A record with the defaults of a new window: white, opaque, 36 pixels, centred.
TextWndRecord DefaultTextWnd();
// The keys of a "style" object that are present, onto param (and rect for "showRect"); numbers
// beyond their field are clamped to its range.
void ApplyStyleObject(const QJsonObject& style, RD_VE_TEXT_PARAM& param, QRectF* rect);
// The windows a style file describes; false (and no window) when it is missing, does not parse,
// has no window or holds a number beyond its field's type.
bool ReadTextStyleFile(const QString& path, QList<TextWndRecord>& out);

} // namespace textctrl
