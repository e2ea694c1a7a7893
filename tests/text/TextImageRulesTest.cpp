// Rules of text pictures: the reference size table, the foot strip, unique names, snapping.
#include "text/TextImageRules.h"

#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace TextImageRulesTest_cpp {

// The picture takes the monitor's full height and a width from the aspect. If that is too wide,
// the width is taken in full and the height follows: 1024 × 16 / 9 is about 1820, more than 1280,
// so the result is 1280 × 720. Aspect -1 uses the custom size's ratio, as 1000 × 500 gives 1920 ×
// 960, and unknown values such as 42 count as 16:9.
TEST(TextImageRules, ReferenceSizeFollowsTheAspectAndTheMonitor) {
    struct Case {
        QSize monitor;
        int aspect;
        QSize custom, expected;
    } cases[] = {
        {{1920, 1080}, 1, {}, {608, 1080}}, // 9:16: 1080 × 0.5625 = 607.5, halves to even
        {{1280, 1024}, 0, {}, {1280, 720}}, // 16:9 too wide for the height: the width rules
        {{1920, 1080}, 0, {}, {1920, 1080}},
        {{1920, 1080}, 2, {}, {1440, 1080}}, // 4:3
        {{1920, 1080}, 3, {}, {1080, 1080}}, // 1:1
        {{1920, 1080}, 4, {}, {810, 1080}},  // 3:4
        {{1920, 1080}, 5, {}, {926, 1080}},  // 6:7
        {{1920, 1080}, -1, {1000, 500}, {1920, 960}},
        {{1920, 1080}, -1, {0, 500}, {1920, 1080}}, // custom without a size: 16:9
        {{1920, 1080}, 42, {}, {1920, 1080}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tx::FullScreenSizeByRatio(c.monitor, c.aspect, c.custom), c.expected)
            << c.aspect << " on " << c.monitor.width() << "x" << c.monitor.height();
}

TEST(TextImageRules, OversizedUnplacedTextGoesToTheFootStrip) {
    // 0.4 wide and 0.2 high is a ratio of 2, so on the strip, 0.1 high, the text becomes 0.2 wide
    // and runs from 0.4 to 0.6.
    SLIDE_RECT tall{0.2f, 0.9f, 0.6f, 1.1f}; // bottom beyond 1.05, 0.2 high
    EXPECT_TRUE(tx::ApplyFootStrip(tall));
    EXPECT_FLOAT_EQ(tall.Top, 0.9f);
    EXPECT_FLOAT_EQ(tall.Bottom, 1.0f);
    EXPECT_NEAR(tall.Right - tall.Left, 0.1 * (0.4 / 0.2), 1e-6);
    EXPECT_NEAR((tall.Left + tall.Right) / 2, 0.5, 1e-6);
    // Both conditions have to hold, a bottom past 1.05 and enough height; each rectangle here
    // fails one of them and must stay untouched.
    for (SLIDE_RECT keep : {SLIDE_RECT{0.2f, 0.95f, 0.6f, 1.06f},   // only 0.11 high
                            SLIDE_RECT{0.2f, 0.5f, 0.6f, 1.05f}}) { // bottom exactly 1.05
        const SLIDE_RECT before = keep;
        EXPECT_FALSE(tx::ApplyFootStrip(keep));
        EXPECT_EQ(keep.Left, before.Left);
        EXPECT_EQ(keep.Bottom, before.Bottom);
    }
}

TEST(TextImageRules, PictureNamesAreUniqueWithinOneMillisecond) {
    QSet<QString> names;
    // Small and large names alternate, but the suffix alone can't keep 100 of each apart. The
    // names need something beyond the time stamp, as many of these calls can fall in the same
    // millisecond.
    for (int i = 0; i < 200; ++i)
        names.insert(tx::NewTextPictureName(QStringLiteral("/work-folder"), 0, i % 2 == 1));
    EXPECT_EQ(names.size(), 200);
    const QString small = tx::NewTextPictureName(QStringLiteral("/w"), 3, false);
    const QString big = tx::NewTextPictureName(QStringLiteral("/w"), 3, true);
    EXPECT_TRUE(small.endsWith(QStringLiteral("_3.png"))) << qPrintable(small);
    EXPECT_TRUE(big.endsWith(QStringLiteral("_3_big.png"))) << qPrintable(big);
    // The conversion gives 0 as soon as one of the 17 characters isn't a digit, so this checks the
    // whole stamp.
    EXPECT_TRUE(QFileInfo(small).fileName().left(17).toULongLong() > 0); // the 17-digit time stamp
}

TEST(TextImageRules, ARotatedWindowKeepsItsSizeOnTheSnappedBox) {
    const SLIDE_RECT window{0.1f, 0.1f, 0.5f, 0.3f};
    const SLIDE_RECT snapped{0.3f, 0.2f, 0.7f, 0.6f};
    // A turned window takes only the centre of the snapped box, here (0.5, 0.4), and keeps its own
    // 0.4 × 0.2. Taking the box whole would stretch it to a height of 0.4.
    const SLIDE_RECT turned = tx::SnappedWindowRect(window, snapped, 30);
    EXPECT_NEAR(turned.Right - turned.Left, 0.4, 1e-6);
    EXPECT_NEAR(turned.Bottom - turned.Top, 0.2, 1e-6);
    EXPECT_NEAR((turned.Left + turned.Right) / 2, 0.5, 1e-6);
    EXPECT_NEAR((turned.Top + turned.Bottom) / 2, 0.4, 1e-6);
    // A full turn counts as no rotation, so the snapped box is used as it is.
    const SLIDE_RECT straight = tx::SnappedWindowRect(window, snapped, 360);
    EXPECT_EQ(straight.Left, snapped.Left);
    EXPECT_EQ(straight.Bottom, snapped.Bottom);
}

} // namespace TextImageRulesTest_cpp
