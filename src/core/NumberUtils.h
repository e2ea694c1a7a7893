#pragma once
// Small numeric helpers.
#include <QPoint>
#include <cstdint>

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
int64_t RoundHalfAwayFromZero(double x);
// Greatest common divisor by Euclid's remainder steps; Gcd(a, 0) = a.
int64_t Gcd(int64_t a, int64_t b);
// Angle in degrees, 0..180, between the vectors c->p1 and c->p2; 0 when either is empty.
double AngleBetween(const QPoint& p1, const QPoint& p2, const QPoint& c);
