/*
 * Checks that a named section of an ini file, read by path, comes back as key and value pairs in
 * file order.
 */
#include "core/IniSectionOrder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(IniSectionOrder, KeepsTheFilesOrderAcrossSectionsAndOddLines) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Setting.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four lines carry a key, yet three entries result: "zeta=again" lands on the entry "Zeta"
    // made. The section is written "[data]" and asked for as "Data".
    f.write("\xEF\xBB\xBF; comment\n[Other]\nZ=1\n[data]\r\nZeta = z\nAlpha=\n# note\nno equals sign\n"
            "Beta=b=c\nzeta=again\n[Next]\nGamma=g\n");
    f.close();
    const QList<IniEntry> e = ReadIniSectionInOrder(path, "Data");
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0].key, "Zeta"); // file order, not sorted
    EXPECT_EQ(e[0].value, "again") << "a repeated key keeps its place and takes its last value";
    EXPECT_EQ(e[1].key, "Alpha");
    EXPECT_EQ(e[1].value, "") << "an empty value is an entry too";
    EXPECT_EQ(e[2].value, "b=c");
    EXPECT_TRUE(ReadIniSectionInOrder(path, "Missing").isEmpty());
    EXPECT_TRUE(ReadIniSectionInOrder(dir.filePath("none.ini"), "Data").isEmpty());
}
