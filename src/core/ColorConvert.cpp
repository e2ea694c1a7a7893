/*
 * Converts colours with plain arithmetic and no shared state: channels to rounded HSL, and between
 * pixel, stored and QColor forms by moving bytes. Alpha is dropped on the way to a stored colour.
 */
#include "core/ColorConvert.h"

#include "core/DpiScale.h"
#include <algorithm>

HslValue RgbToHsl(int red, int green, int blue) {
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    double h = 0, s = 0;
    // Greys skip this block and keep hue and saturation 0, which also avoids dividing by zero for
    // black and white.
    if (mx != mn) {
        const double d = mx - mn;
        s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (mx == r)
            h = (g - b) / d;
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
        // Reds leaning to blue come out negative and wrap: 255, 0, 128 gives about -0.084, then
        // 0.916, so hue 330.
        if (h < 0)
            h += 1;
    }
    return {int(RoundHalfToEven(h * 360)), int(RoundHalfToEven(s * 100)), int(RoundHalfToEven(l * 100))};
}

quint32 ArgbToColorRef(quint32 argb) {
    const quint32 r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r | (g << 8) | (b << 16);
}

QColor ColorRefToQColor(quint32 colorRef) {
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

quint32 QColorToColorRef(const QColor& color) {
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}
