// The subtitle list's and panel's rules without widgets.
#include "text/SubtitleRules.h"
#include "timeline/ImageVideo.h"

#include <QPoint>
#include <gtest/gtest.h>
#include <memory>

namespace SubtitleRulesTest_cpp {

// Between the first and last start, the expected index is the first cue that starts at or after t.
// The ends differ: before the first start gives 0, exactly on it gives 1, and at or past the last
// start gives -1. With starts 1000, 5000 and 9000, t = 5000 gives 1 and 6000 gives 2. The list
// {100} shows both ends at once: 50 gives 0 and 100 gives -1.
TEST(SubtitleRules, RowPlaceOfACue) {
    const QList<int64_t> three{1000, 5000, 9000};
    struct Case {
        QList<int64_t> starts;
        int64_t t;
        int index;
    } cases[] = {
        {{}, 5, -1},      {{100}, 50, 0},   {{100}, 100, -1}, {three, 500, 0},   {three, 1000, 1},
        {three, 4000, 1}, {three, 5000, 1}, {three, 6000, 2}, {three, 9000, -1}, {three, 20000, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sub::FindSubtitleIndexByTime(c.starts, c.t), c.index) << c.t;
}

TEST(SubtitleRules, SortIsStableByStart) {
    // Owns the items, because the sorted list holds bare pointers and only reorders them.
    std::vector<std::unique_ptr<TImageVideo>> owned;
    QList<TImageVideo*> items;
    // The doubled 300 and 100 are what make stability visible: equal starts have to keep their
    // order of insertion.
    for (int64_t start : {300, 100, 300, 0, 100}) {
        owned.push_back(std::make_unique<TImageVideo>());
        TVideoItem v;
        v.nStartTimeLine = start;
        v.nEndTimeLine = start + 10;
        owned.back()->RefreshVideoInfo(v);
        items.append(owned.back().get());
    }
    const QList<TImageVideo*> before = items;
    sub::SortByStart(items);
    EXPECT_EQ(items, (QList<TImageVideo*>{before[3], before[1], before[4], before[0], before[2]}));
}

// Arguments are the playhead, the item's start and its end, in microseconds. The boundary is
// strict: 500000 before the end still counts as outside the last half second.
TEST(SubtitleRules, RowClickSeeksOutsideTheLastHalfSecond) {
    EXPECT_TRUE(sub::RowClickSeeks(0, 1000000, 3000000));        // before the item
    EXPECT_TRUE(sub::RowClickSeeks(2600000, 1000000, 3000000));  // 400 ms before the end
    EXPECT_FALSE(sub::RowClickSeeks(2500000, 1000000, 3000000)); // exactly 500 ms before
    EXPECT_FALSE(sub::RowClickSeeks(1000000, 1000000, 3000000));
}

TEST(SubtitleRules, SetTimeChangesStartLengthAndCut) {
    TVideoItem v;
    v.nStartTimeLine = 1000000;
    v.nEndTimeLine = 6000000;
    v.nStartCutTime = 200000;
    v.nEndCutTime = 5200000;
    // Arguments are milliseconds while the item holds microseconds. 1000 and 5000 are the start
    // and length the item already has, so false means nothing changed.
    EXPECT_FALSE(sub::ApplySetTime(v, 1000, 5000));
    ASSERT_TRUE(sub::ApplySetTime(v, 2500, 1500));
    EXPECT_EQ(v.nStartTimeLine, 2500000);
    EXPECT_EQ(v.nEndTimeLine, 4000000);
    // The cut start stays at 200000 and the cut end follows the new length: 200000 + 1500000 =
    // 1700000.
    EXPECT_EQ(v.nEndCutTime, 1700000);
}

TEST(SubtitleRules, PositionFieldsTakeNumbersOnly) {
    EXPECT_EQ(sub::PositionFieldValue(QStringLiteral("320"), QStringLiteral("10")), 320);
    EXPECT_EQ(sub::PositionFieldValue(QStringLiteral("-12"), QStringLiteral("10")), -12);
    // Text that isn't a whole number falls back to the second argument; if that can't be read
    // either, the result is 0.
    EXPECT_EQ(sub::PositionFieldValue(QStringLiteral("3a"), QStringLiteral("10")), 10);
    EXPECT_EQ(sub::PositionFieldValue(QString(), QStringLiteral("x")), 0);
    EXPECT_TRUE(sub::PositionFieldAccepts(QStringLiteral("12"), QLatin1Char('3')));
    // The check sees only the current text and the new character, so a minus passes as long as the
    // text has none yet.
    EXPECT_TRUE(sub::PositionFieldAccepts(QStringLiteral("12"), QLatin1Char('-')));
    EXPECT_FALSE(sub::PositionFieldAccepts(QStringLiteral("-12"), QLatin1Char('-')));
    EXPECT_FALSE(sub::PositionFieldAccepts(QStringLiteral("12"), QLatin1Char('.')));
    // No division by a player without size.
    EXPECT_EQ(sub::PixelsToFraction(100, 0), 0.0);
    EXPECT_EQ(sub::CentreInPixels(SLIDE_RECT{0.2f, 0.8f, 0.6f, 1.0f}, 0, 0), QPoint());
    // The centre is (0.4, 0.9), and 0.4 × 640 = 256, 0.9 × 360 = 324.
    EXPECT_EQ(sub::CentreInPixels(SLIDE_RECT{0.2f, 0.8f, 0.6f, 1.0f}, 640, 360), QPoint(256, 324));
}

TEST(SubtitleRules, PlacingKeepsTheSize) {
    const SLIDE_RECT rc{0.1f, 0.1f, 0.5f, 0.3f};
    // The rectangle is 0.4 wide and 0.2 high, so half of each lies on either side of the new
    // centre.
    const SLIDE_RECT c = sub::CentreOn(rc, 0.5, 0.5);
    EXPECT_FLOAT_EQ(c.Left, 0.3f);
    EXPECT_FLOAT_EQ(c.Top, 0.4f);
    EXPECT_FLOAT_EQ(c.Right, 0.7f);
    EXPECT_FLOAT_EQ(c.Bottom, 0.6f);
    const SLIDE_RECT b = sub::BottomCentre(rc);
    EXPECT_FLOAT_EQ(b.Left, 0.3f);
    EXPECT_FLOAT_EQ(b.Top, 0.8f);
    EXPECT_FLOAT_EQ(b.Bottom, 1.0f);
    // The index counts from zero and the item in hand counts as done: (0 + 1) / 2 is 50 percent.
    EXPECT_DOUBLE_EQ(sub::ApplyProgress(0, 2), 50.0);
    EXPECT_DOUBLE_EQ(sub::ApplyProgress(1, 2), 100.0);
}

} // namespace SubtitleRulesTest_cpp
