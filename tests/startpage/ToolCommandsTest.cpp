// The tool programs' argument lists, display flag, exit statuses and result files.
#include "startpage/ToolCommands.h"
#include "startpage/StartPageRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ToolCommandsTest_cpp {

namespace {
// Splits at every blank and drops empty pieces, so "zh-CN - 1" gives three items. An argument that
// is empty or holds a blank can't be written this way and needs its own comparison.
QStringList words(const char* text) {
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
} // namespace

TEST(ToolCommands, StartPageArgumentsOfEveryTile) {
    QTemporaryDir dir;
    // The quotes and blanks would break an argument list that is joined and split again. An empty
    // file is enough, since only its existence matters to the lists checked here.
    const QString file = dir.filePath(QStringLiteral("my \"clip\" 1.mp4"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        int code;
        const char* program;
        const char* withoutFile; // F is "-" here
    };
    const Case cases[] = {
        {sp::kToolSplit, "brennick", "zh-CN - 1 10"},
        {sp::kToolJoin, "brennick", "zh-CN - 1 11"},
        {sp::kToolScreenRecord, "tavrel", "zh-CN 1"},
        {sp::kToolAETemplate, "moltara", "zh-CN 1"},
        {sp::kToolCutout, "quillon/quillon", "zh-CN 1"},
        {sp::kToolConvert, "brennick", "zh-CN - 1 0"},
        {sp::kToolText2Voice, "sorvane", "zh-CN - 1"},
        {sp::kToolWatermarkRemove, "brennick", "zh-CN - 1 1"},
        {sp::kToolCompress, "brennick", "zh-CN - 1 4"},
        {sp::kToolAudioExtract, "brennick", "zh-CN - 1 6"},
        {sp::kToolAddWatermark, "brennick", "zh-CN - 1 7"},
        {sp::kToolVideoToGif, "brennick", "zh-CN - 1 8"},
        {sp::kToolVideoCutting, "brennick", "zh-CN - 1 9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sp::ToolExecutable(c.code), QLatin1String(c.program)) << c.code;
        // No file and a file that has gone must give the same list: the place of the file holds
        // "-" or, for tiles without such a place, nothing is added.
        EXPECT_EQ(sp::StartPageToolArgs(c.code, QStringLiteral("zh-CN"), QString()), words(c.withoutFile))
            << c.code;
        EXPECT_EQ(
            sp::StartPageToolArgs(c.code, QStringLiteral("zh-CN"), dir.filePath(QStringLiteral("gone.mp4"))),
            words(c.withoutFile))
            << c.code;
        // An existing file travels as one argument, quotes and blanks included.
        const QStringList withFile = sp::StartPageToolArgs(c.code, QStringLiteral("zh-CN"), file);
        // The "-" in second place marks a tile that can take a file. Join's "zh-CN - 1 11" must
        // have the path at index 1, while screen record's "zh-CN 1" has no place for it. Text to
        // voice and video cutting are the exceptions: they have the "-" but the path must not
        // replace it.
        const bool takesFile = QByteArray(c.withoutFile).startsWith("zh-CN - ") &&
                               c.code != sp::kToolText2Voice && c.code != sp::kToolVideoCutting;
        // value(1) gives an empty string for a list that is too short, so a wrong list fails the
        // comparison instead of stopping the program.
        EXPECT_EQ(withFile.value(1) == file, takesFile) << c.code;
    }
    // A code without a program gives an empty name and an unknown code an empty list, not a guess
    // at some other tool.
    EXPECT_TRUE(sp::ToolExecutable(14).isEmpty());
    EXPECT_TRUE(sp::StartPageToolArgs(-1, QStringLiteral("zh-CN"), QString()).isEmpty());

    // Text to video sends its result file escaped.
    const QStringList t2v = sp::StartPageToolArgs(sp::kToolText2Video, QStringLiteral("en-US"), file,
                                                  QStringLiteral("/t/文.ini"));
    EXPECT_EQ(t2v,
              QStringList({"en-US", "\\u002f\\u0074\\u002f\\u6587\\u002e\\u0069\\u006e\\u0069", "1", "3"}));
}

TEST(ToolCommands, MainWindowArgumentsAndDisplayFlag) {
    // 1920 wide at 150 % sends 0; at 125 % 1; 2560 wide 1 at any factor.
    EXPECT_EQ(sp::DisplayFlag(1920, 1.5), "0");
    EXPECT_EQ(sp::DisplayFlag(1920, 1.25), "1");
    EXPECT_EQ(sp::DisplayFlag(1920, 1.4), "1");
    // Width and factor count separately, not the scaled width: 2560 / 2.0 and 1920 / 1.5 both come
    // to 1280, yet the first gives 1 and the second 0. The 1.4 and 1.41 cases fix the edge of the
    // factor, with 1.4 itself still on the side of 1.
    EXPECT_EQ(sp::DisplayFlag(2560, 2.0), "1");
    EXPECT_EQ(sp::DisplayFlag(1999, 1.41), "0");

    const QStringList lang{QStringLiteral("zh-CN")};
    // The caller's words come first, then the display flag, then a mode number for some tools. The
    // numbers differ from the start page's: audio extract ends in 5 here and in 6 there, text to
    // video in 2 here and in 3 there, so the two builders can't share them.
    EXPECT_EQ(sp::MainWindowToolArgs(sp::kToolScreenRecord, lang, "0"), words("zh-CN 0"));
    EXPECT_EQ(sp::MainWindowToolArgs(sp::kToolConvert, words("zh-CN -"), "1"), words("zh-CN - 1"));
    EXPECT_EQ(sp::MainWindowToolArgs(sp::kToolText2Video, words("zh-CN R"), "1"), words("zh-CN R 1 2"));
    EXPECT_EQ(sp::MainWindowToolArgs(sp::kToolAudioExtract, words("zh-CN E"), "0"), words("zh-CN E 0 5"));
    // Text to voice and join get no display flag.
    EXPECT_EQ(sp::MainWindowToolArgs(sp::kToolText2Voice, words("buildin zh-CN r t"), "1"),
              words("buildin zh-CN r t"));
    EXPECT_EQ(sp::MainWindowToolArgs(sp::kToolJoin, lang, "1"), lang);
    EXPECT_EQ(sp::LanguageAndFileArgs(QStringLiteral("en-US"), QStringLiteral("/nowhere/x.mp4")),
              words("en-US -"));
}

TEST(ToolCommands, ExitStatusOutcomes) {
    using O = sp::TToolOutcome;
    struct Case {
        int status;
        bool crashed, fromStartPage;
        O outcome;
    };
    // Two bits of the status decide: 0x20 goes back to the start page, 0x40 closes. 0x9f is 0x80 +
    // 0x1f, with many bits set but neither of these two, so it must restore like 0 and 1.
    const Case cases[] = {
        {0, false, false, O::Restore},   {0x20, false, false, O::BackToStart}, {0x40, false, false, O::Close},
        {0x60, false, false, O::Close},  // close wins over back to the start page
        {0x20, false, true, O::Restore}, // no meaning after a start-page run
        {0x60, false, true, O::Close},   {0x40, true, false, O::Restore}, // a crash counts as exit 0
        {1, false, false, O::Restore},   {0x9f, false, false, O::Restore},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sp::OutcomeOfExit(c.status, c.crashed, c.fromStartPage), c.outcome) << c.status;
}

TEST(ToolCommands, ResultFiles) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("r.ini"));
    ASSERT_TRUE(
        sp::WriteToolResultKeys(ini, {{QStringLiteral("PVESave"), QStringLiteral("\"/p/工程 1.pve\"")},
                                      {QStringLiteral("ResultCode"), QStringLiteral("1")}}));
    // The value was written with quotes around it and must be read without them, its blank and
    // non-ASCII characters unchanged.
    EXPECT_EQ(sp::ReadToolResult(ini, QStringLiteral("PVESave")), QStringLiteral("/p/工程 1.pve"));
    EXPECT_EQ(sp::ReadToolResult(ini, QStringLiteral("ResultCode")), "1");
    // A missing key and a missing file both read as an empty string, so a caller can't tell them
    // apart by the value.
    EXPECT_TRUE(sp::ReadToolResult(ini, QStringLiteral("ResultFile")).isEmpty());
    EXPECT_TRUE(
        sp::ReadToolResult(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("PVESave")).isEmpty());

    const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 9, 12));
    // Every part has a fixed width, padded with zeros: 2024 03 05 07 08 09 and 012 for the 12
    // milliseconds.
    EXPECT_EQ(sp::ToolStamp(at), "20240305070809012");
    // One time gives one stamp, which names the result file, the save folder and the text file, so
    // the three belong together. The result file goes into the first folder, the save folder below
    // the second and the text file below the third, which is passed with its closing slash.
    const QString result = sp::PrepareText2VideoResult(dir.path(), dir.filePath(QStringLiteral("save")),
                                                       QStringLiteral("/cfg/"), at);
    EXPECT_EQ(result, dir.filePath(QStringLiteral("20240305070809012_Result.ini")));
    EXPECT_EQ(sp::ReadToolResult(result, QStringLiteral("SaveDir")),
              dir.filePath(QStringLiteral("save/文字转视频_20240305070809012/")));
    EXPECT_EQ(sp::ReadToolResult(result, QStringLiteral("TextSaveFile")),
              QStringLiteral("/cfg/TextToVideoTemp/20240305070809012.txt"));
    // Without a folder for the result file there is no path to return, and the caller gets an
    // empty string.
    EXPECT_TRUE(sp::PrepareText2VideoResult(QString(), dir.path(), QStringLiteral("/cfg/"), at).isEmpty());
}

} // namespace ToolCommandsTest_cpp
