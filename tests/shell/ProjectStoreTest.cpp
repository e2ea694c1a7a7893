#include "shell/ProjectStore.h"
#include "support/ShellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProjectStore, FileTextIsOneLineOfSevenBitJson) {
    const QJsonObject project{{"Text2VoiceTitle", QStringLiteral("旅行/Trip \"1\"\n")},
                              {"FilePath", QStringLiteral("/m/😀.mp4")}};
    const QByteArray text = ProjectFileText(project);
    for (const char c : text)
        EXPECT_TRUE(c >= 0x20 && c <= 0x7F) << int(c);
    EXPECT_TRUE(text.contains("\\u65c5\\u884c\\/Trip \\\"1\\\"\\n")) << text.constData();
    EXPECT_TRUE(text.contains("\\/m\\/\\ud83d\\ude00.mp4")) << "surrogates escaped one by one";
    const auto back = ParseProjectFile(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, project);
}

TEST(ProjectStore, ReadsUtf16WithByteOrderMarkAndRefusesWhatIsNoProject) {
    const QString json = QStringLiteral(R"({"ProjectVer":"1.0","Name":"片"})");
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(json.utf16()), json.size() * 2);
    const auto project = ParseProjectFile(utf16);
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->value("Name").toString(), QStringLiteral("片"));
    for (const QByteArray bad : {QByteArray("x"), QByteArray("[1,2]"), QByteArray(), QByteArray("{\"a\":")})
        EXPECT_FALSE(ParseProjectFile(bad).has_value()) << bad.constData();
}

TEST(ProjectStore, DatedNameNeverPointsAtAnExistingFile) {
    QTemporaryDir dir;
    const QDateTime when(QDate(2024, 3, 1), QTime(9, 15, 2));
    const QString first = DatedProjectPath(dir.path(), when);
    EXPECT_EQ(first, dir.filePath("20240301_091502.pve"));
    writeTextFile(first, "taken");
    EXPECT_EQ(DatedProjectPath(dir.path() + "/", when), dir.filePath("20240301_091502_2.pve"));
}

TEST(ProjectStore, NewFileIsWrittenOnlyWhereNoneExistsAndIsVerified) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.pve");
    QString error;
    ASSERT_TRUE(WriteNewFileVerified(path, "{\"a\":1}", &error)) << error.toStdString();
    EXPECT_EQ(readTextFile(path), QByteArray("{\"a\":1}"));
    EXPECT_FALSE(WriteNewFileVerified(path, "{\"b\":2}", &error));
    EXPECT_EQ(readTextFile(path), QByteArray("{\"a\":1}")) << "an existing file is never replaced";
    EXPECT_FALSE(WriteNewFileVerified(dir.filePath("missing/p.pve"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(ReplaceFileVerified(path, "{\"b\":2}", &error));
    EXPECT_EQ(readTextFile(path), QByteArray("{\"b\":2}"));
}

TEST(ProjectStore, RecentListDropsDuplicatesAndMissingFilesAndKeepsForty) {
    QTemporaryDir dir;
    const QString list = dir.filePath("Recently.ini");
    QStringList files;
    for (int i = 0; i < 45; ++i) {
        files << dir.filePath(QStringLiteral("p%1.pve").arg(i));
        writeTextFile(files.last(), "{}");
    }
    for (const QString& f : files)
        ASSERT_TRUE(AddToRecentList(list, f));
    QStringList recent = ReadRecentList(list);
    ASSERT_EQ(recent.size(), 40);
    EXPECT_EQ(recent.last(), files.last());
    EXPECT_TRUE(readTextFile(list).startsWith("\xFF\xFE")) << "UTF-16 text";

    QFile::remove(files.at(10));
    ASSERT_TRUE(AddToRecentList(list, files.at(20).toUpper().replace(dir.path().toUpper(), dir.path())));
    recent = ReadRecentList(list);
    EXPECT_FALSE(recent.contains(files.at(10))) << "its file is gone";
    EXPECT_EQ(recent.filter(QStringLiteral("p20.pve"), Qt::CaseInsensitive).size(), 1) << "no duplicate";
    EXPECT_TRUE(recent.last().endsWith(QStringLiteral("P20.PVE")));
}
