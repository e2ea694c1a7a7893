/*
 * Stateless helpers for rounding, common divisors and the angle in degrees, 0 to 180, between two
 * points seen from a centre.
 */
#include "core/NumberUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int64_t RoundHalfAwayFromZero(double x) {
    return int64_t(std::round(x));
}

// Gcd(12, 18) steps through (18, 12), (12, 6) and (6, 0), giving 6.
int64_t Gcd(int64_t a, int64_t b) {
    while (b != 0) {
        const int64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

double AngleBetween(const QPoint& p1, const QPoint& p2, const QPoint& c) {
    const double x1 = double(p1.x()) - c.x(), y1 = double(p1.y()) - c.y();
    const double x2 = double(p2.x()) - c.x(), y2 = double(p2.y()) - c.y();
    const double dot = x1 * x2 + y1 * y2;
    const double cross = x1 * y2 - y1 * x2;
    const double length = std::sqrt(dot * dot + cross * cross);
    if (length == 0)
        return 0; // a point on the centre has no direction (the formula would give NaN)
    // Rounding can push the quotient just past 1, where acos gives NaN.
    return std::acos(std::clamp(dot / length, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}
