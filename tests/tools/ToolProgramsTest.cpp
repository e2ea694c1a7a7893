// Our tool programs run as the editor runs them, on media made by the test: the converter's
// jobs, text to voice, the screen recorder under a virtual X server, and the tools that are not
// part of this build telling the editor they are up.
#include "ToolSupport.h"
#include "startpage/ToolChannel.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString program(const char* name) {
    return QStringLiteral(VANTELO_TOOL_DIR "/") + QLatin1String(name);
}

// Runs a tool to its end (at most timeoutMs) and answers its exit status (-1: did not end).
int run(const QString& program, const QStringList& args, int timeoutMs = 60000,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    // Under the sanitizers a leak report of the tool (its libraries' process-lifetime caches) is
    // printed but does not change the exit status the contract is about.
    QProcessEnvironment childEnv = env;
    if (childEnv.contains(QStringLiteral("LSAN_OPTIONS")))
        childEnv.insert(QStringLiteral("LSAN_OPTIONS"),
                        childEnv.value(QStringLiteral("LSAN_OPTIONS")) + QStringLiteral(":exitcode=0"));
    p.setProcessEnvironment(childEnv);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

std::string s(const QString& text) {
    return text.toStdString();
}

// The converter's sources, made once for the suite: the 2 s pattern clip, a tone of 1 s followed
// by 1 s of silence, and random bytes named as a video.
struct Sources {
    vetest::TempDir dir;
    std::string clip = dir.file("clip.mp4"), wav = dir.file("tone.wav"), noise = dir.file("noise.mp4");
    bool ok = false;
    Sources() {
        QFile junk(QString::fromStdString(noise));
        ok = vetest::makePatternClip(clip) && vetest::makeTone(wav, 1.0, 0.5, 1.0) &&
             junk.open(QIODevice::WriteOnly) && junk.write(QByteArray(4096, '\x5a')) == 4096;
    }
};
const Sources& sources() {
    static const Sources made;
    return made;
}

} // namespace

TEST(ToolSupport, ArgumentPathsAndResultFiles) {
    EXPECT_EQ(tool::ArgumentPath(QStringLiteral("-")), QString());
    EXPECT_EQ(tool::ArgumentPath(QStringLiteral("\\u002f\\u0074\\u6587")), QStringLiteral("/t文"));
    EXPECT_EQ(tool::ArgumentPath(QStringLiteral("/plain/\\uzz.mp4")), QStringLiteral("/plain/\\uzz.mp4"));
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("r.ini"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF[Result]\r\nSaveDir=/s/\r\n[Other]\r\nResultCode=7\r\n");
    f.close();
    ASSERT_TRUE(tool::WriteResultKeys(ini, {{QStringLiteral("ResultCode"), QStringLiteral("1")},
                                            {QStringLiteral("ResultFile"), QStringLiteral("/s/语音.wav")}}));
    EXPECT_EQ(tool::ReadResultKey(ini, QStringLiteral("SaveDir")), "/s/");
    EXPECT_EQ(tool::ReadResultKey(ini, QStringLiteral("ResultCode")), "1");
    EXPECT_EQ(tool::ReadResultKey(ini, QStringLiteral("ResultFile")), QStringLiteral("/s/语音.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("[Other]\r\nResultCode=7")); // other sections stay
}

TEST(Converter, JoinSplitSoundCropAndGif) {
    const Sources& media = sources();
    ASSERT_TRUE(media.ok);
    QTemporaryDir dir;
    const QString clip = QString::fromStdString(media.clip);
    const double clipSeconds = vetest::probeOutput(media.clip).duration;
    ASSERT_GT(clipSeconds, 1.0);

    const QString joined = dir.filePath(QStringLiteral("joined.mp4"));
    ASSERT_EQ(run(program("brennick"), {"--run", "join", "--out", joined, clip, clip}), 0);
    const vetest::OutputInfo j = vetest::probeOutput(s(joined));
    EXPECT_TRUE(j.hasVideo);
    EXPECT_NEAR(j.duration, 2 * clipSeconds, 0.15);

    const QString part = dir.filePath(QStringLiteral("part.mp4"));
    ASSERT_EQ(
        run(program("brennick"), {"--run", "split", "--start", "0.5", "--end", "1.5", "--out", part, clip}),
        0);
    EXPECT_NEAR(vetest::probeOutput(s(part)).duration, 1.0, 0.1);

    const QString sound = dir.filePath(QStringLiteral("tone.mp3"));
    ASSERT_EQ(run(program("brennick"), {"--run", "sound", "--out", sound, QString::fromStdString(media.wav)}),
              0);
    const vetest::OutputInfo a = vetest::probeOutput(s(sound));
    EXPECT_TRUE(a.hasAudio);
    EXPECT_FALSE(a.hasVideo);
    EXPECT_NEAR(a.audioDuration, 2.0, 0.15);
    EXPECT_GT(vetest::soundLevel(s(sound), 0.1, 0.9), 0.1);

    const QString cropped = dir.filePath(QStringLiteral("crop.mp4"));
    ASSERT_EQ(run(program("brennick"), {"--run", "crop", "--rect", "0:0:0.5:0.5", "--out", cropped, clip}),
              0);
    const vetest::OutputInfo c = vetest::probeOutput(s(cropped));
    EXPECT_EQ(c.width, vetest::PatternClip::kWidth / 2);
    EXPECT_EQ(c.height, vetest::PatternClip::kHeight / 2);

    const QString gif = dir.filePath(QStringLiteral("clip.gif"));
    ASSERT_EQ(run(program("brennick"), {"--run", "gif", "--out", gif, clip}), 0);
    EXPECT_EQ(vetest::probeOutput(s(gif)).videoCodec, "gif");
}

TEST(Converter, AFailedJobLeavesTheOutputAndInputsAlone) {
    const Sources& media = sources();
    ASSERT_TRUE(media.ok);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("kept.mp4"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    EXPECT_EQ(
        run(program("brennick"), {"--run", "convert", "--out", out, QString::fromStdString(media.noise)}), 1);
    EXPECT_EQ(run(program("brennick"),
                  {"--run", "crop", "--rect", "0:0:2:1", "--out", out, QString::fromStdString(media.clip)}),
              1);
    // The output may not be one of the inputs.
    const QString copy = dir.filePath(QStringLiteral("copy.mp4"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(media.clip), copy));
    const qint64 size = QFileInfo(copy).size();
    EXPECT_EQ(run(program("brennick"), {"--run", "convert", "--out", copy, copy}), 1);
    EXPECT_EQ(QFileInfo(copy).size(), size);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no partial file left
}

TEST(TextToVoice, SpeaksAudibleWordsOfPlausibleLength) {
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
        GTEST_SKIP() << "espeak-ng is not installed";
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("words.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Hello. This sentence is spoken by the text to voice tool.");
    f.close();
    const QString wav = dir.filePath(QStringLiteral("speech.wav"));
    ASSERT_EQ(run(program("sorvane"), {"--speak", text, "--out", wav, "--voice", "en"}), 0);
    const vetest::OutputInfo info = vetest::probeOutput(s(wav));
    ASSERT_TRUE(info.hasAudio);
    // About a dozen words: two to eight seconds of speech, and not silence.
    EXPECT_GT(info.audioDuration, 2.0);
    EXPECT_LT(info.audioDuration, 8.0);
    EXPECT_GT(vetest::soundLevel(s(wav), 0.0, info.audioDuration), 0.02);
    // No words: no file and a failure.
    EXPECT_EQ(
        run(program("sorvane"), {"--speak", dir.filePath(QStringLiteral("none.txt")), "--out", wav + "2"}),
        1);
}

TEST(ScreenRecorder, RecordsTwoSecondsOfAVirtualScreen) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QProcess server;
    const QString display = QStringLiteral(":%1").arg(90 + QCoreApplication::applicationPid() % 500);
    server.start(xvfb, {display, "-screen", "0", "320x240x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted(5000));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("rec.mp4"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_SESSION_TYPE"));
    int status = -1;
    // The server needs a moment to accept clients: the recorder is tried until it can open it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return (status = run(program("tavrel"), {"--record", "2", "--out", out}, 30000, env)) == 0;
        },
        15000));
    const vetest::OutputInfo info = vetest::probeOutput(s(out));
    EXPECT_TRUE(info.hasVideo);
    EXPECT_EQ(info.width, 320);
    EXPECT_NEAR(info.videoDuration, 2.0, 0.2);
    server.terminate();
    server.waitForFinished(3000);

    // On Wayland it says that it is not supported.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    env.remove(QStringLiteral("DISPLAY"));
    EXPECT_EQ(
        run(program("tavrel"), {"--record", "1", "--out", dir.filePath(QStringLiteral("w.mp4"))}, 10000, env),
        1);
}

TEST(ToolsNotBuilt, SayTheyAreUpAndEndWhenCancelled) {
    for (const char* name : {"moltara", "quillon/quillon"}) {
        TToolChannel channel;
        ASSERT_TRUE(channel.Open());
        bool ready = false;
        QObject::connect(&channel, &TToolChannel::ready, [&] {
            ready = true;
            channel.SetCancel();
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTELO_TOOL_CHANNEL"), channel.address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program(name), {"en-US", "1"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 15000)) << name;
        EXPECT_TRUE(ready) << name;
        EXPECT_EQ(p.exitCode(), 0) << name;
    }
}
