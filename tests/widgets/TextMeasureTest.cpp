#include "widgets/TextMeasure.h"
#include "support/QtTestApp.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace TextMeasureTest_cpp {

TEST(TextMeasure, WidthGrowsWithTextAndFont) {
    EnsureTestApp();
    const int one = TextWidthYaHei(-13, "Export");
    EXPECT_GT(one, 10);
    EXPECT_GT(TextWidthYaHei(-13, "Export video"), one);
    EXPECT_GT(TextWidthYaHei(-26, "Export"), one);
    EXPECT_EQ(TextWidthYaHei(-13, ""), 0);
    EXPECT_GT(TextWidthYaHei(-13, QString::fromUtf8("导出视频")), 0);
    EXPECT_EQ(TextWidthYaHeiAtLeast(-13, "a", 110), 110);
    EXPECT_EQ(TextWidthYaHeiAtLeast(-13, "Export", 0), one);
}

TEST(TextMeasure, LabelGetsEllipsisAndHintOnlyWhenTooWide) {
    EnsureTestApp();
    QLabel label;
    label.resize(10, 20);
    const QString longText = QStringLiteral("A rather long material name that cannot fit");
    GetTextEllipsisPosition(&label, -13, 70, longText);
    EXPECT_EQ(label.width(), 70);
    EXPECT_EQ(label.toolTip(), longText);
    EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();

    GetTextEllipsisPosition(&label, -13, 400, QStringLiteral("Short"));
    EXPECT_EQ(label.text(), "Short");
    EXPECT_TRUE(label.toolTip().isEmpty());
    EXPECT_LT(label.width(), 400);
    GetTextEllipsisPosition(nullptr, -13, 70, longText); // nothing happens
}

TEST(TextMeasure, RoundRegionCutsTheCorners) {
    EnsureTestApp();
    QWidget w;
    w.resize(100, 60);
    SetRoundWindowRegion(&w, 20);
    const QRegion mask = w.mask();
    EXPECT_TRUE(mask.contains(QPoint(50, 30)));
    EXPECT_TRUE(mask.contains(QPoint(50, 0)));
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(99, 59)) && mask.contains(QPoint(100, 60)));
    EXPECT_TRUE(mask.contains(QPoint(99, 30)));
}

} // namespace TextMeasureTest_cpp
