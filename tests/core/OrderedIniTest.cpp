#include "core/OrderedIni.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace OrderedIniTest_cpp {

TEST(OrderedIni, KeysComeInFileOrderNotSorted) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Setting.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // UTF-8 with a BOM, CR LF, a comment, a key listed twice in another case, an empty value.
    f.write("\xEF\xBB\xBF[Name]\r\nzeta=Z\r\n[Data]\r\n; tiles\r\nzeta=z1\r\nalpha=a1\r\n"
            "Empty=\r\nmiddle = m1 \r\nALPHA=again\r\nequation=b=c\r\n");
    f.close();
    const QList<OrderedIniEntry> data = ReadOrderedIniSection(path, QStringLiteral("data"));
    ASSERT_EQ(data.size(), 5);
    const QStringList keys = {data[0].key, data[1].key, data[2].key, data[3].key, data[4].key};
    EXPECT_EQ(keys, QStringList({"zeta", "alpha", "Empty", "middle", "equation"}));
    EXPECT_EQ(data[1].value, "a1"); // the first of a key listed twice
    EXPECT_TRUE(data[2].value.isEmpty());
    EXPECT_EQ(data[3].value, "m1");
    EXPECT_EQ(data[4].value, "b=c"); // split at the first "="
    EXPECT_TRUE(ReadOrderedIniSection(path, QStringLiteral("Missing")).isEmpty());
    EXPECT_TRUE(
        ReadOrderedIniSection(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("Data")).isEmpty());
}

} // namespace OrderedIniTest_cpp
