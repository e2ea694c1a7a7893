#include "media/MediaListFile.h"
#include "media/ProbeMediaInfo.h"
#include "support/MediaFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ImportRecord, ClassifiesEachKindOfFile) {
    vetest::TempDir dir;
    ASSERT_TRUE(vetest::makePatternClip(dir.file("clip.mp4")));
    ASSERT_TRUE(vetest::makePicture(dir.file("still.png"), 64, 48));
    ASSERT_TRUE(vetest::makeGif(dir.file("anim.gif")));
    ASSERT_TRUE(vetest::makeTone(dir.file("tone.wav"), 1.0, 0.5, 0.0));
    ASSERT_TRUE(vetest::makeTone(dir.file("blip.wav"), 0.03, 0.5, 0.0));
    writeFile(q(dir.file("subs.srt")), "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n"
                                       "2\r\n00:01:00,000 --> 00:01:03,250\r\n你好\r\n");

    TAddVideoInfo info;
    ASSERT_TRUE(BuildImportRecord(q(dir.file("clip.mp4")), info));
    EXPECT_FALSE(info.bImage);
    EXPECT_FALSE(info.bAudio);
    EXPECT_TRUE(info.bHasAudioTrack);
    EXPECT_EQ(info.nWidth, 160);
    EXPECT_EQ(info.nHeight, 120);
    EXPECT_NEAR(info.nTotalTime, 2000000, 100000);
    EXPECT_EQ(info.nEndTime, info.nTotalTime);
    EXPECT_EQ(info.nVolume, 100);
    EXPECT_NEAR(info.fFrameRate, 25.0, 0.01);
    EXPECT_GT(info.nFileSize, 0);

    ASSERT_TRUE(BuildImportRecord(q(dir.file("still.png")), info));
    EXPECT_TRUE(info.bImage);
    EXPECT_EQ(info.nTotalTime, PICTURE_TILE_LENGTH);
    EXPECT_EQ(info.nWidth, 64);

    ASSERT_TRUE(BuildImportRecord(q(dir.file("anim.gif")), info)); // a GIF is always a 5 s picture
    EXPECT_TRUE(info.bImage);
    EXPECT_EQ(info.nTotalTime, PICTURE_TILE_LENGTH);

    ASSERT_TRUE(BuildImportRecord(q(dir.file("tone.wav")), info));
    EXPECT_TRUE(info.bAudio);
    EXPECT_FALSE(info.bImage);

    ASSERT_TRUE(BuildImportRecord(q(dir.file("blip.wav")), info)); // shorter than 50 ms
    EXPECT_TRUE(info.bImage);
    EXPECT_TRUE(info.bAudio);
    EXPECT_EQ(info.nTotalTime, PICTURE_TILE_LENGTH);

    ASSERT_TRUE(BuildImportRecord(q(dir.file("subs.srt")), info));
    EXPECT_TRUE(info.bSubtitle);
    EXPECT_EQ(info.nTotalTime, 63250000);
}

TEST(ImportRecord, RefusesWhatCannotBeUsed) {
    vetest::TempDir dir;
    writeFile(q(dir.file("noise.mp4")), QByteArray(4096, '\x5a'));
    writeFile(q(dir.file("empty.srt")), "no cues here\n");
    writeFile(q(dir.file("bad.srt")), "1\n00:00:05,000 --> 00:00:01,000\nend before start\n");
    TAddVideoInfo info;
    EXPECT_FALSE(BuildImportRecord(q(dir.file("noise.mp4")), info));
    EXPECT_FALSE(BuildImportRecord(q(dir.file("empty.srt")), info));
    EXPECT_FALSE(BuildImportRecord(q(dir.file("bad.srt")), info));
}

TEST(MediaListFile, InsertsAtTheTopAndWritesAsciiOnOneLine) {
    QTemporaryDir dir;
    const QString list = dir.filePath("MateriaList.json");
    TAddVideoInfo a;
    a.strPath = "/films/第一.mp4";
    a.nTotalTime = 3000000000LL;                               // 50 minutes: beyond 32 bits of µs
    EXPECT_FALSE(InsertIntoMediaListFile(list, a, "1.1.0.0")); // created, not inserted
    TAddVideoInfo b;
    b.strPath = "/films/b.mp4";
    EXPECT_TRUE(InsertIntoMediaListFile(list, b, "9.9"));

    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains('\n'));
    for (char c : bytes)
        ASSERT_GE(static_cast<unsigned char>(c), 0x20) << "control or non-ASCII byte in the file";
    EXPECT_TRUE(bytes.contains("\\u7b2c\\u4e00"));
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(root.value("AppVersion").toString(), "1.1.0.0");
    const QJsonArray items = root.value("MaterialList").toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).toObject().value("FilePath").toString(), "/films/b.mp4");
    EXPECT_EQ(items.at(1).toObject().value("FilePath").toString(), QStringLiteral("/films/第一.mp4"));
    EXPECT_EQ(items.at(1).toObject().value("TotalTime").toInteger(), 3000000000LL);
    for (const char* key :
         {"Cover", "IsImage", "IsAudio", "IsSubtitle", "HasAudioTrack", "VideoAspect", "Volume", "StartTime",
          "EndTime", "FileSize", "Zoom", "Width", "Height", "FrameRate", "VideoRate"})
        EXPECT_TRUE(items.at(0).toObject().contains(key)) << key;
}

TEST(MediaListFile, AnUnreadableListIsNeverOverwritten) {
    QTemporaryDir dir;
    const QString list = dir.filePath("MateriaList.json");
    writeFile(list, "{\"MaterialList\": [ broken");
    TAddVideoInfo a;
    a.strPath = "/x.mp4";
    EXPECT_FALSE(InsertIntoMediaListFile(list, a, "1"));
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("{\"MaterialList\": [ broken"));
}

// The whole command as the desktop starts it: exit code 1 only for an existing list.
TEST(AddFileCommand, ExitCodesOfTheProgram) {
    vetest::TempDir media;
    ASSERT_TRUE(vetest::makePicture(media.file("p.png"), 32, 32));
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path());
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(VANTELO_PROGRAM, args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return p.exitCode();
    };
    EXPECT_EQ(run({"/addfile", q(media.file("p.png"))}), 0); // list created
    EXPECT_EQ(run({"/ADDFILE", q(media.file("p.png"))}), 1); // inserted into the existing list
    EXPECT_EQ(run({"/addfile", q(media.file("missing.png"))}), 0);
    EXPECT_EQ(run({"/addfile"}), 0);
}
