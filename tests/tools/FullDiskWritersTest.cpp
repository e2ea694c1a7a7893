// The tools' result file met by a full disk: the failure is reported and the old file stays
// byte for byte.
#include "ToolSupport.h"
#include "support/FullDiskTable.h"

namespace FullDiskWritersTest_cpp {

TEST(FullDiskWriters, AToolsResultFileReportsTheFailureAndKeepsTheOldFile) {
    RunFullDiskRow({"a result file",
                    [](const QString& d) {
                        ASSERT_TRUE(tool::WriteResultKeys(d + "/Result.ini", {{"ResultCode", "0"}}));
                    },
                    [](const QString& d) {
                        QList<QPair<QString, QString>> keys;
                        for (int i = 0; i < 30; ++i)
                            keys << qMakePair(QStringLiteral("Key%1").arg(i),
                                              QStringLiteral("a value of some length"));
                        return tool::WriteResultKeys(d + "/Result.ini", keys);
                    }});
}

} // namespace FullDiskWritersTest_cpp
