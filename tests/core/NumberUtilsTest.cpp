/*
 * Fixed-value checks of three number helpers: rounding, greatest common divisor, and the angle
 * between two points as seen from a centre.
 */
#include "core/NumberUtils.h"

#include <gtest/gtest.h>

namespace NumberUtilsTest_cpp {

TEST(NumberUtils, RoundsHalvesAwayFromZero) {
    struct Case {
        double x;
        int64_t r;
    } const cases[] = {{2.5, 3}, {-2.5, -3}, {-0.5, -1},    {0.49, 0},
                       {0.5, 1}, {1.5, 2},   {-1.4999, -1}, {3e12 + 0.5, 3000000000001}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfAwayFromZero(c.x), c.r) << c.x;
}

// Argument order does not matter, and a zero argument yields the other number.
TEST(NumberUtils, GcdTable) {
    EXPECT_EQ(Gcd(1920, 1080), 120);
    EXPECT_EQ(Gcd(1080, 1920), 120);
    EXPECT_EQ(Gcd(7, 0), 7);
    EXPECT_EQ(Gcd(0, 5), 5);
    EXPECT_EQ(Gcd(17, 5), 1);
}

TEST(NumberUtils, AngleBetweenTwoPointsAroundACentre) {
    const QPoint c(100, 100);
    EXPECT_NEAR(AngleBetween({200, 100}, {100, 0}, c), 90.0, 1e-9);
    EXPECT_NEAR(AngleBetween({200, 100}, {0, 100}, c), 180.0, 1e-9);
    EXPECT_NEAR(AngleBetween({200, 100}, {300, 100}, c), 0.0, 1e-9);
    EXPECT_NEAR(AngleBetween({200, 200}, {200, 0}, c), 90.0, 1e-9);
    // From the centre the points lie at (100, 0) and (-100, 1), so the angle misses 180 by
    // atan(1/100), about 0.573 degrees.
    EXPECT_NEAR(AngleBetween({200, 100}, {0, 101}, c), 180.0 - 0.5729386976834859, 1e-9);
    EXPECT_EQ(AngleBetween(c, {200, 100}, c), 0.0) << "a point on the centre";
}

} // namespace NumberUtilsTest_cpp
