// The user's subtitle style list met by a full disk: the failure is reported and the old list
// stays byte for byte.
#include "support/FullDiskTable.h"
#include "text/SubtitleStyles.h"

namespace FullDiskWritersTest_cpp {

namespace {

QList<sub::UserStyle> styles(const QString& dir, int count) {
    QList<sub::UserStyle> list;
    for (int i = 0; i < count; ++i)
        list << sub::UserStyle{QStringLiteral("%1/style%2.json").arg(dir).arg(i),
                               QStringLiteral("%1/style%2.png").arg(dir).arg(i),
                               QStringLiteral("Style %1").arg(i)};
    return list;
}

} // namespace

TEST(FullDiskWriters, TheStyleListReportsTheFailureAndKeepsTheOldFile) {
    RunFullDiskRow({"StyleList.json",
                    [](const QString& d) { ASSERT_TRUE(sub::SaveUserSubtitleStyleList(d, styles(d, 1))); },
                    [](const QString& d) { return sub::SaveUserSubtitleStyleList(d, styles(d, 6)); }});
}

} // namespace FullDiskWritersTest_cpp
