#pragma once
// Colour conversions of the colour picker: HSL read-out and the byte orders of
// screen pixels (0xAARRGGBB) and stored colours (0x00BBGGRR).
#include <QColor>
#include <QtGlobal>

struct HslValue {
    int hue;        // 0..360
    int saturation; // 0..100
    int lightness;  // 0..100
};

HslValue RgbToHsl(int red, int green, int blue);

// A screen pixel 0xAARRGGBB as a stored colour 0x00BBGGRR.
quint32 ArgbToColorRef(quint32 argb);

QColor ColorRefToQColor(quint32 colorRef);
quint32 QColorToColorRef(const QColor& color);
