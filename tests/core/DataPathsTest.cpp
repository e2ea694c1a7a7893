/*
 * Checks that the data folder path ends with a slash, so names can be appended directly, and
 * contains the product file.
 */
#include "core/DataPaths.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace DataPathsTest_cpp {

TEST(DataPaths, FindsTheBuildDataFolderWithProductFile) {
    const QString dir = ProgramDataDir();
    ASSERT_TRUE(dir.endsWith('/'));
    EXPECT_TRUE(QFileInfo(dir + "Lang/ValdoProject_Product.ini").isFile()) << dir.toStdString();
}

} // namespace DataPathsTest_cpp
