#include "media/MediaListFile.h"
#include "media/ProbeMediaInfo.h"
#include "support/MediaFixtures.h"
#include "support/RuntimeFolder.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace AddFileTest_cpp {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The environment of an "/addfile" run whose configuration and runtime folders lie under home (a
// run tells the editor listening in its runtime folder of each file it adds).
QProcessEnvironment addFileEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home);
    // A user whose system speaks English: a run words its refusals as the window's English does.
    env.insert("LANGUAGE", "en");
    vetest::UseOwnRuntimeFolder(env, home + "/runtime");
    return env;
}

// The media list file that runs under home wrote, or an empty path.
QString findMediaList(const QString& home) {
    QDirIterator it(home, {"MateriaList.json"}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

QJsonArray readMediaList(const QString& listFile) {
    QFile f(listFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value("MaterialList").toArray();
}

struct RunResult {
    bool finished = false;
    int exitCode = -1;
    QString log; // what the run wrote to stderr (its log before any window exists)
};

// Starts the processes all at once and waits for every one of them.
std::vector<RunResult> runTogether(const QProcessEnvironment& env, const std::vector<QStringList>& argLists) {
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& args : argLists) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setProcessEnvironment(env);
        processes.back()->start(VANTELO_PROGRAM, args);
    }
    std::vector<RunResult> results;
    for (auto& p : processes) {
        RunResult r;
        r.finished = p->waitForFinished(120000);
        if (!r.finished) {
            p->kill();
            p->waitForFinished();
        }
        r.exitCode = p->exitCode();
        r.log = QString::fromUtf8(p->readAllStandardError());
        results.push_back(r);
    }
    return results;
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

// Runs started at the same moment each put their file into the list: none is lost, exactly one
// created the list, and the lock file is gone afterwards.
TEST(AddFileCommand, SimultaneousRunsKeepEveryEntry) {
    vetest::TempDir media;
    ASSERT_TRUE(vetest::makePicture(media.file("p.png"), 32, 32));
    QTemporaryDir home;
    const QProcessEnvironment env = addFileEnvironment(home.path());
    QSet<QString> expected;
    for (int round = 0; round < 2; ++round) {
        std::vector<QStringList> runs;
        for (int i = 0; i < 10; ++i) {
            const QString file =
                q(media.file("p_" + std::to_string(round) + "_" + std::to_string(i) + ".png"));
            ASSERT_TRUE(QFile::copy(q(media.file("p.png")), file));
            expected.insert(file);
            runs.push_back({"/addfile", file});
        }
        const std::vector<RunResult> results = runTogether(env, runs);
        int created = 0, added = 0;
        for (const RunResult& r : results) {
            ASSERT_TRUE(r.finished);
            if (r.exitCode == 0 && r.log.contains("media list created"))
                ++created;
            else if (r.exitCode == 1 && r.log.contains("added to the media list"))
                ++added;
            else
                ADD_FAILURE() << "exit code " << r.exitCode << ", log: " << r.log.toStdString();
        }
        EXPECT_EQ(created, round == 0 ? 1 : 0) << "round " << round;
        EXPECT_EQ(added, round == 0 ? 9 : 10) << "round " << round;
    }
    const QString list = findMediaList(home.path());
    ASSERT_FALSE(list.isEmpty());
    QSet<QString> kept;
    for (const QJsonValue& v : readMediaList(list))
        kept.insert(v.toObject().value("FilePath").toString());
    for (const QString& file : expected)
        EXPECT_TRUE(kept.contains(file)) << "lost: " << file.toStdString();
    EXPECT_EQ(readMediaList(list).size(), 20);
    EXPECT_FALSE(QFile::exists(list + ".lock"));
}

// A writer killed while it took the list's lock left the lock file empty: the next run adds its
// file at once rather than waiting and giving up.
TEST(AddFileCommand, AnEmptyLockLeftByAKilledWriterIsNoLock) {
    vetest::TempDir media;
    ASSERT_TRUE(vetest::makePicture(media.file("p.png"), 32, 32));
    ASSERT_TRUE(vetest::makePicture(media.file("q.png"), 32, 32));
    QTemporaryDir home;
    const QProcessEnvironment env = addFileEnvironment(home.path());
    ASSERT_EQ(runTogether(env, {{"/addfile", q(media.file("p.png"))}}).front().exitCode, 0);
    const QString list = findMediaList(home.path());
    ASSERT_FALSE(list.isEmpty());
    writeFile(list + ".lock", QByteArray());
    const RunResult r = runTogether(env, {{"/addfile", q(media.file("q.png"))}}).front();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1) << r.log.toStdString();
    EXPECT_TRUE(r.log.contains("added to the media list")) << r.log.toStdString();
    EXPECT_EQ(readMediaList(list).size(), 2);
}

// The whole command as the desktop starts it: exit code 1 only for a file put into an existing
// list, 0 otherwise; the log says which outcome each run was. The command's name is taken in any
// case (the last run).
TEST(AddFileCommand, LogsWhichOutcomeEachRunWas) {
    vetest::TempDir media;
    ASSERT_TRUE(vetest::makePicture(media.file("p.png"), 32, 32));
    writeFile(q(media.file("noise.mp4")), QByteArray(4096, '\x5a'));
    ASSERT_EQ(::mkfifo(media.file("pipe.mp4").c_str(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", q(media.file("zero.png"))));
    QTemporaryDir home;
    const QProcessEnvironment env = addFileEnvironment(home.path());
    struct Case {
        QStringList args;
        int exitCode;
        const char* log;
    };
    const Case cases[] = {
        {{"/addfile", q(media.file("missing.png"))}, 0, "refused: the file is no longer there"},
        {{"/addfile"}, 0, "refused: no such file"},
        {{"/addfile", q(media.file("noise.mp4"))},
         0,
         "refused: damaged, or not a video, sound or picture file"},
        // Things that exist but are no files are named for what they are, never "no such file".
        {{"/addfile", q(media.file("pipe.mp4"))}, 0, "refused: not a regular file"},
        {{"/addfile", q(media.file("zero.png"))}, 0, "refused: not a regular file"},
        {{"/addfile", q(media.path())}, 0, "refused: not a regular file"},
        {{"/addfile", q(media.file("p.png"))}, 0, "media list created"},
        {{"/ADDFILE", q(media.file("p.png"))}, 1, "added to the media list"},
    };
    for (const Case& c : cases) {
        const RunResult r = runTogether(env, {c.args}).front();
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.log.contains(c.log)) << c.args.join(' ').toStdString() << ": " << r.log.toStdString();
    }
    // A list that is not a media list is left as it was and the run says so.
    const QString list = findMediaList(home.path());
    ASSERT_FALSE(list.isEmpty());
    writeFile(list, "not json");
    const RunResult r = runTogether(env, {{"/addfile", q(media.file("p.png"))}}).front();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.log.contains("media list cannot be read")) << r.log.toStdString();
}

// Several files on one command line (no editor running): every usable one goes into the list,
// the last named on top, each refused one gets its own line with its reason, and the exit code is
// 1 only when every file went into a list that existed before it.
TEST(AddFileCommand, EveryFileNamedIsAddedOrRefusedWithItsReason) {
    vetest::TempDir media;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"})
        ASSERT_TRUE(vetest::makePicture(media.file(name), 32, 32));
    writeFile(q(media.file("noise.mp4")), QByteArray(4096, '\x5a'));
    QTemporaryDir home;
    const QProcessEnvironment env = addFileEnvironment(home.path());
    const QString a = q(media.file("a.png")), b = q(media.file("b.png")), noise = q(media.file("noise.mp4")),
                  missing = q(media.file("missing.png"));

    // The list is created by the first file, the second goes into it: not all into an existing list.
    RunResult r = runTogether(env, {{"/addfile", a, noise, b, missing}}).front();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    for (const QString& line : {"/addfile \"" + a + "\": media list created",
                                "/addfile \"" + noise + "\": refused: damaged, or not a video",
                                "/addfile \"" + b + "\": added to the media list",
                                "/addfile \"" + missing + "\": refused: the file is no longer there"})
        EXPECT_TRUE(r.log.contains(line)) << line.toStdString() << "\n" << r.log.toStdString();
    const QString list = findMediaList(home.path());
    ASSERT_FALSE(list.isEmpty());
    auto paths = [&] {
        QStringList listed;
        for (const QJsonValue& v : readMediaList(list))
            listed << v.toObject().value("FilePath").toString();
        return listed;
    };
    EXPECT_EQ(paths(), QStringList({b, a}));

    // Into the existing list, every one taken: 1. One refused among them: 0, the others kept.
    r = runTogether(env, {{"/addfile", q(media.file("c.png")), q(media.file("d.png"))}}).front();
    EXPECT_EQ(r.exitCode, 1) << r.log.toStdString();
    r = runTogether(env, {{"/addfile", noise, q(media.file("e.png"))}}).front();
    EXPECT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(paths(),
              QStringList({q(media.file("e.png")), q(media.file("d.png")), q(media.file("c.png")), b, a}));
}

// A file name whose bytes are not UTF-8 is refused with a log line, even when the file exists.
TEST(AddFileCommand, RefusesANameThatIsNotUtf8) {
    vetest::TempDir media;
    ASSERT_TRUE(vetest::makePicture(media.file("p.png"), 32, 32));
    const std::string badName = "\xff\xfe-bad.png"; // not UTF-8
    ASSERT_EQ(::link(media.file("p.png").c_str(), media.file(badName).c_str()), 0);
    QTemporaryDir home;
    QProcess p;
    p.setProcessEnvironment(addFileEnvironment(home.path()));
    p.setWorkingDirectory(q(media.path()));
    // The raw bytes go through the shell: a QProcess argument is always UTF-8.
    p.start("/bin/sh", {"-c", R"sh(exec "$0" /addfile "$(printf '\377\376-bad.png')")sh", VANTELO_PROGRAM});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString log = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(log.contains("not valid UTF-8")) << log.toStdString();
    EXPECT_TRUE(log.contains("%FF%FE-bad.png")) << log.toStdString();
    EXPECT_TRUE(findMediaList(home.path()).isEmpty()); // nothing was added
}

// A text playlist named .mp4 whose segment is a FIFO: the run ends, refuses the file and adds
// nothing. (Before, the probe waited for a writer forever.)
TEST(AddFileCommand, PlaylistWithAFifoSegmentIsRefusedAndDoesNotHang) {
    vetest::TempDir media;
    ASSERT_EQ(::mkfifo(media.file("seg.ts").c_str(), 0600), 0);
    writeFile(q(media.file("film.mp4")), "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n"
                                         "#EXTINF:2.0,\nseg.ts\n#EXT-X-ENDLIST\n");
    QTemporaryDir home;
    QProcess p;
    p.setProcessEnvironment(addFileEnvironment(home.path()));
    p.start(VANTELO_PROGRAM, {"/addfile", q(media.file("film.mp4"))});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool finished = p.waitForFinished(120000); // a hang guard, not a speed goal
    if (!finished) {
        // Release whatever waits on the FIFO, then end the run.
        const int fd = ::open(media.file("seg.ts").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        p.kill();
        p.waitForFinished();
    }
    ASSERT_TRUE(finished) << "the probe hung on the playlist's FIFO segment";
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains("refused: damaged, or not a video"));
    EXPECT_TRUE(findMediaList(home.path()).isEmpty());
}

} // namespace AddFileTest_cpp
