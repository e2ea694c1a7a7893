/*
 * Scales layout numbers by a shared global factor, which the one-argument overloads pass to the
 * two-argument ones, and decides when denser pictures are needed.
 */
#include "core/DpiScale.h"

#include <QGuiApplication>
#include <cmath>

double g_fDPI = 1.0;

int ScaleByDpi(int n, double dpi) {
    // Written as a negation so that NaN also returns n unchanged.
    if (!(dpi > 1.0))
        return n;
    return static_cast<int>(std::round(n * dpi)); // std::round takes halves away from zero
}

int ScaleByDpi(int n) {
    return ScaleByDpi(n, g_fDPI);
}

long long RoundHalfToEven(double x) {
    return static_cast<long long>(std::nearbyint(x));
}

// Unlike ScaleByDpi, this also shrinks for factors below 1. Halves differ too: 3 at 1.5 is 4.5,
// giving 4 here and 5 there.
int ScaleSize(int n, double dpi) {
    return static_cast<int>(RoundHalfToEven(n * dpi));
}

int ScaleSize(int n) {
    return ScaleSize(n, g_fDPI);
}

double PictureDevicePixelRatio() {
    const double ratio =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qGuiApp->devicePixelRatio() : 1.0;
    return ratio > 1.0 ? ratio : 1.0;
}

bool UseHighDensityPictures(double dpi, double devicePixelRatio) {
    return dpi > 1.0 || devicePixelRatio > 1.0;
}

bool UseHighDensityPictures() {
    return UseHighDensityPictures(g_fDPI, PictureDevicePixelRatio());
}
