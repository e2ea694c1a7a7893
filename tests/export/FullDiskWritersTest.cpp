// An exported subtitle file met by a full disk: the failure is reported and a file already under
// the chosen name stays byte for byte.
#include "export/SubtitleExport.h"
#include "support/FullDiskTable.h"

namespace FullDiskWritersTest_cpp {

namespace {

QList<ex::SubtitleCue> cues(int count) {
    QList<ex::SubtitleCue> list;
    for (int i = 0; i < count; ++i)
        list << ex::SubtitleCue{i * 2000000LL, i * 2000000LL + 1500000, QStringLiteral("Line %1").arg(i)};
    return list;
}

} // namespace

TEST(FullDiskWriters, AnExportedSubtitleFileReportsTheFailureAndKeepsTheOldFile) {
    for (const char* name : {"/words.srt", "/words.txt"}) {
        RunFullDiskRow(
            {name, [name](const QString& d) { ASSERT_TRUE(ex::ExportSubtitlesToFile(d + name, cues(1))); },
             [name](const QString& d) { return ex::ExportSubtitlesToFile(d + name, cues(40)); }});
    }
}

} // namespace FullDiskWritersTest_cpp
