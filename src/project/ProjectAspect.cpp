#include "project/ProjectAspect.h"

#include "core/NumberUtils.h"

#include <cmath>

namespace pj {

namespace {

struct AspectRow {
    int32_t code;
    const char* suffix; // item name and icon
    const char* shortName;
    int w, h;
};

constexpr AspectRow kRows[] = {
    {kAspect169, "169", "16:9", 1920, 1080}, {kAspect916, "916", "9:16", 1080, 1920},
    {kAspect43, "43", "4:3", 1440, 1080},    {kAspect11, "11", "1:1", 1080, 1080},
    {kAspect34, "34", "3:4", 1080, 1440},    {kAspect67, "67", "6:7", 1080, 1260},
};

const AspectRow* row(int32_t code) {
    for (const AspectRow& r : kRows)
        if (r.code == code)
            return &r;
    return nullptr;
}

bool hasArea(QSize s) {
    return s.width() > 0 && s.height() > 0;
}

} // namespace

QList<int32_t> AspectPopupCodes() {
    return {kAspect169, kAspect916, kAspect43, kAspect11, kAspect34, kAspect67, kAspectOriginal};
}

QString AspectItemName(int32_t nAspect) {
    if (nAspect == kAspectOriginal)
        return QStringLiteral("popProjectAspect_Original");
    const AspectRow* r = row(nAspect);
    return r ? QStringLiteral("popProjectAspect_") + QLatin1String(r->suffix) : QString();
}

QString AspectIconFile(int32_t nAspect) {
    if (nAspect == kAspectOriginal)
        return QStringLiteral("IconAspect/ico_orginal.png");
    const AspectRow* r = row(nAspect);
    return r ? QStringLiteral("IconAspect/ico_") + QLatin1String(r->suffix) + QStringLiteral(".png")
             : QString();
}

QString AspectShortName(int32_t nAspect) {
    if (nAspect == kAspectOriginal)
        return QStringLiteral("original");
    const AspectRow* r = row(nAspect);
    return r ? QLatin1String(r->shortName) : QStringLiteral("16:9");
}

QSize GetDefaultFrameSize(int32_t nAspect, QSize szCustomFrame) {
    if (nAspect == kAspectOriginal)
        return szCustomFrame.width() != 0 && szCustomFrame.height() != 0 ? szCustomFrame : QSize(1920, 1080);
    const AspectRow* r = row(nAspect);
    return r ? QSize(r->w, r->h) : QSize(1920, 1080);
}

float ProjectFrameRate(int32_t nAspect, int32_t nCustomFrameRate) {
    return nAspect == kAspectOriginal && nCustomFrameRate > 0 ? float(nCustomFrameRate)
                                                              : kDefaultProjectFrameRate;
}

double AspectShape(int32_t nAspect, QSize szCustomFrame) {
    QSize s = GetDefaultFrameSize(nAspect, szCustomFrame);
    if (!hasArea(s))
        s = QSize(1920, 1080); // a negative custom frame is no shape
    return double(s.width()) / double(s.height());
}

bool IsAspectChange(int32_t nCurrent, QSize szCurrentCustom, int32_t nChosen, QSize szChosenCustom) {
    if (nChosen != nCurrent)
        return true;
    return nChosen == kAspectOriginal && szChosenCustom != szCurrentCustom;
}

SLIDE_RECT RefitMediaRect(const SLIDE_RECT& rcIn, QSize oldPlayer, QSize newPlayer) {
    if (!hasArea(oldPlayer) || !hasArea(newPlayer))
        return rcIn;
    SLIDE_RECT rc = rcIn;
    if (IsSlideRectEmpty(rc))
        rc = SLIDE_RECT{0, 0, 1, 1};
    const double L = rc.Left, T = rc.Top, R = rc.Right, B = rc.Bottom;
    const double oldW = oldPlayer.width(), oldH = oldPlayer.height();
    const double newW = newPlayer.width(), newH = newPlayer.height();
    // The picture's old size in pixels.
    const int64_t a = RoundHalfAwayFromZero((R - L) * oldW);
    const int64_t b = RoundHalfAwayFromZero((B - T) * oldH);
    if (a <= 0 || b <= 0)
        return rcIn; // no picture to keep the shape of
    const double c = double(a) / double(b);
    int64_t w = 0, h = 0;
    auto byHeight = [&] {
        h = RoundHalfAwayFromZero((B - T) * newH);
        w = RoundHalfAwayFromZero(c * (B - T) * newH);
    };
    if (a < b) {
        byHeight();
    } else {
        w = RoundHalfAwayFromZero((R - L) * newW);
        h = RoundHalfAwayFromZero((R - L) * newW / c);
    }
    if (oldH >= double(b) && double(h - 5) > newH)
        byHeight();
    SLIDE_RECT out;
    const double left = (R - L) / 2 + L - (double(w) / newW) / 2;
    const double top = (B - T) / 2 + T - (double(h) / newH) / 2;
    out.Left = float(left);
    out.Right = float(left + double(w) / newW);
    out.Top = float(top);
    out.Bottom = float(top + double(h) / newH);
    return out;
}

SLIDE_RECT RelayoutTextRect(const SLIDE_RECT& rc, QSize oldPlayer, QSize newPlayer) {
    if (!hasArea(oldPlayer) || !hasArea(newPlayer))
        return rc;
    const double w = double(rc.Right) - double(rc.Left), h = double(rc.Bottom) - double(rc.Top);
    if (RoundHalfAwayFromZero(w * oldPlayer.width()) <= 0 ||
        RoundHalfAwayFromZero(h * oldPlayer.height()) <= 0)
        return rc; // an empty text keeps its place until its picture gives it a size
    // Its height in pixels follows the player's width and its width keeps the shape, so as
    // fractions of the player its width stays and its height scales by the players' shapes.
    // Worked in fractions, not in whole pixels of the new player: a change to another shape and
    // back gives the box back where it was (whole pixels moved it a little on each trip).
    const double scale =
        (double(oldPlayer.height()) * newPlayer.width()) / (double(oldPlayer.width()) * newPlayer.height());
    SLIDE_RECT out = rc;
    out.Bottom = float(double(rc.Top) + h * scale);
    return out;
}

SLIDE_RECT FitTextRectToPicture(const SLIDE_RECT& rc, QSize picture, QSize newPlayer) {
    if (!hasArea(picture) || !hasArea(newPlayer))
        return rc;
    // A picture drawn for the box is the box in whole pixels: the box stays as it is (taking
    // the rounded size would move it on every change of shape).
    const double bw = (double(rc.Right) - double(rc.Left)) * newPlayer.width();
    const double bh = (double(rc.Bottom) - double(rc.Top)) * newPlayer.height();
    if (std::fabs(picture.width() - bw) <= 1.0 && std::fabs(picture.height() - bh) <= 1.0)
        return rc;
    SLIDE_RECT out = rc;
    out.Right = float(double(rc.Left) + double(picture.width()) / newPlayer.width());
    out.Bottom = float(double(rc.Top) + double(picture.height()) / newPlayer.height());
    return out;
}

} // namespace pj
