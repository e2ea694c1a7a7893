// Our tool programs run as the editor runs them, on media made by the test: the converter's
// jobs, text to voice, the screen recorder under a virtual X server, and the tools that are not
// part of this build telling the editor they are up.
#include "LanguageChoice.h"
#include "Recognise.h"
#include "ToolSupport.h"
#include "project/ProjectReader.h"
#include "startpage/ToolChannel.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/QtTestApp.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

namespace ToolProgramsTest_cpp {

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

namespace {

// A copy of a 16-bit PCM WAV file with seconds of silence before its sound.
bool prependSilence(const QString& in, const QString& out, double seconds) {
    QFile f(in);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    auto u32 = [&bytes](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    if (bytes.size() < 44 || !bytes.startsWith("RIFF"))
        return false;
    const quint32 byteRate = u32(28);
    qsizetype at = 12;
    while (at + 8 <= bytes.size() && bytes.mid(at, 4) != "data")
        at += 8 + u32(at + 4);
    if (at + 8 > bytes.size())
        return false;
    const QByteArray silence(qsizetype(byteRate * seconds) & ~qsizetype(1), '\0');
    bytes.insert(at + 8, silence);
    qToLittleEndian<quint32>(u32(at + 4) + quint32(silence.size()), bytes.data() + at + 4);
    qToLittleEndian<quint32>(quint32(bytes.size() - 8), bytes.data() + 4);
    QFile o(out);
    return o.open(QIODevice::WriteOnly) && o.write(bytes) == bytes.size();
}

} // namespace

TEST(VoiceToText, GroupsWordsIntoCuesByPauseCountAndLength) {
    using v2t::TWord;
    const QList<TWord> words = {{0, 300, "one"},       {350, 600, "two"},     {1500, 1800, "three"},
                                {1850, 2000, "four"},  {2050, 2300, "five"},  {2350, 2600, "six"},
                                {2650, 2900, "seven"}, {2950, 3100, "eight"}, {3150, 3400, "nine"},
                                {3450, 3600, "ten"}};
    const QList<v2t::TCue> cues = v2t::GroupWordsIntoCues(words, 600, 8, 5000);
    ASSERT_EQ(cues.size(), 2);
    EXPECT_EQ(cues[0].text, "one two");
    EXPECT_EQ(cues[0].endMs, 600);
    EXPECT_EQ(cues[1].startMs, 1500); // a pause of 900 ms starts a cue
    // At most eight words a cue; a cue stays within its length.
    EXPECT_EQ(v2t::GroupWordsIntoCues(words, 5000, 8, 100000).size(), 2);
    EXPECT_EQ(v2t::GroupWordsIntoCues(words, 5000, 100, 1000).size(), 4);
    EXPECT_TRUE(v2t::GroupWordsIntoCues({}).isEmpty());
    EXPECT_EQ(v2t::SubRipText({{3723004, 3724500, "hi"}}), "1\n01:02:03,004 --> 01:02:04,500\nhi\n\n");
}

TEST(VoiceToText, RecognisesASpokenEnglishPhraseWithItsTiming) {
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
        GTEST_SKIP() << "espeak-ng is not installed";
    QTemporaryDir dir;
    const QString spoken = dir.filePath(QStringLiteral("spoken.wav"));
    const QString sound = dir.filePath(QStringLiteral("sound with 'quote.wav"));
    QProcess speak;
    speak.start(QStringLiteral("espeak-ng"),
                {"-v", "en", "-w", spoken, "Hello world. This is a simple test of speech recognition."});
    ASSERT_TRUE(speak.waitForFinished(60000));
    ASSERT_TRUE(prependSilence(spoken, sound, 1.0));
    const double length = vetest::probeOutput(s(sound)).audioDuration;
    ASSERT_GT(length, 2.5);

    const QString result = dir.filePath(QStringLiteral("VoiceToText.txt"));
    ASSERT_EQ(run(program("tarn"), {"voicetotext", "en-US", sound, result}, 120000), 0);
    QFile f(result);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The cues start after the silence and end within the sound.
    static const QRegularExpression timeLine(
        QStringLiteral("(\\d+):(\\d\\d):(\\d\\d),(\\d{3}) --> (\\d+):(\\d\\d):(\\d\\d),(\\d{3})"));
    QList<double> starts, ends;
    for (auto it = timeLine.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        auto secs = [&m](int g) {
            return m.captured(g).toInt() * 3600 + m.captured(g + 1).toInt() * 60 + m.captured(g + 2).toInt() +
                   m.captured(g + 3).toInt() / 1000.0;
        };
        starts << secs(1);
        ends << secs(5);
    }
    ASSERT_FALSE(starts.isEmpty()) << s(text);
    EXPECT_GE(starts.first(), 0.9) << s(text);
    EXPECT_LE(starts.first(), 1.7) << s(text);
    EXPECT_LE(ends.last(), length + 0.1);
    EXPECT_GE(ends.last(), length - 1.0);
    // The synthetic voice is far from the model's speakers: a few of its words are heard right.
    int right = 0;
    for (const char* word : {"this", "is", "simple", "test", "speech", "recognition", "hello", "world"})
        right += text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(word))));
    EXPECT_GE(right, 1) << s(text);
    EXPECT_GE(text.split(QLatin1Char(' ')).size(), 4) << s(text);
}

TEST(VoiceToText, SaysWhenItCannotWork) {
    QTemporaryDir dir;
    const QString result = dir.filePath(QStringLiteral("r.txt"));
    const QString tone = QString::fromStdString(sources().wav);
    // No model for the language; a file without sound; bad arguments. No result is written.
    EXPECT_EQ(run(program("tarn"), {"voicetotext", "zh-CN", tone, result}), 3);
    EXPECT_EQ(run(program("tarn"), {"voicetotext", "en", QString::fromStdString(sources().noise), result}),
              1);
    EXPECT_EQ(run(program("tarn"), {"voicetotext", "en", tone}), 2);
    EXPECT_FALSE(QFileInfo::exists(result));
}

TEST(Converter, TextToVideoMakesAProjectOfCardsAndSpeech) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("words.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("The first sentence. And a second one!\n");
    f.close();
    const QString result = dir.filePath(QStringLiteral("r_Text2VideoResult.ini"));
    const QString saveDir = dir.filePath(QStringLiteral("out/文字转视频_1/"));
    ASSERT_TRUE(tool::WriteResultKeys(
        result, {{"SaveDir", saveDir}, {"TextSaveFile", text}, {"TextTitle", "My/title"}}));
    ASSERT_EQ(run(program("brennick"), {"--text2video", result, "en-US"}, 120000), 0);
    const QString made = tool::ReadResultKey(result, QStringLiteral("PVESave"));
    ASSERT_TRUE(QFileInfo(made).isFile()) << s(made);
    EXPECT_EQ(QFileInfo(made).absolutePath(), QDir(saveDir).absolutePath()) << "inside the run's own folder";
    pj::LoadEnvironment env;
    const pj::LoadResult loaded = pj::ReadProjectFile(made, env);
    ASSERT_EQ(loaded.status, pj::LoadStatus::Loaded);
    const pj::ProjectDocument& doc = loaded.doc;
    EXPECT_EQ(doc.settings.textToVideoTitle, "My/title");
    const pj::ProjectTrack* cards = nullptr;
    const pj::ProjectTrack* voices = nullptr;
    for (const pj::ProjectTrack& t : doc.tracks) {
        if (t.type == pj::kTypeVideo)
            cards = &t;
        if (t.type == pj::kTypeMusic)
            voices = &t;
    }
    ASSERT_TRUE(cards);
    ASSERT_EQ(cards->items.size(), 2);
    // The cards follow each other; each lasts at least as long as its speech.
    EXPECT_EQ(cards->items[0].video.nStartTimeLine, 0);
    EXPECT_EQ(cards->items[1].video.nStartTimeLine, cards->items[0].video.nEndTimeLine);
    EXPECT_TRUE(QImage(cards->items[0].media.strPath).size() == QSize(1280, 720));
    if (!QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty()) {
        ASSERT_TRUE(voices);
        ASSERT_EQ(voices->items.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(voices->items[i].video.nStartTimeLine, cards->items[i].video.nStartTimeLine);
            EXPECT_LE(voices->items[i].video.nEndTimeLine, cards->items[i].video.nEndTimeLine);
            EXPECT_GT(vetest::probeOutput(s(voices->items[i].media.strPath)).audioDuration, 0.3);
        }
    }
    // No text: nothing is made and the result names nothing.
    const QString empty = dir.filePath(QStringLiteral("empty_Result.ini"));
    const QString none = dir.filePath(QStringLiteral("none.txt"));
    ASSERT_TRUE(tool::WriteResultKeys(empty, {{"SaveDir", saveDir + "x/"}, {"TextSaveFile", none}}));
    EXPECT_EQ(run(program("brennick"), {"--text2video", empty}), 1);
    EXPECT_TRUE(tool::ReadResultKey(empty, QStringLiteral("PVESave")).isEmpty());
}

// The tools the tabbed start page starts hand the interface language back in their exit status
// (2 English, 1 Traditional Chinese, 0 Simplified Chinese): the list in their window is preset
// to the language they were started in, the user's pick is what they end with, and a start from
// elsewhere (more than the language on the command line) shows no list and ends with 0.
TEST(ToolLanguage, TheLanguageListsPickIsTheExitStatus) {
    const struct {
        const char* code;
        int status;
    } codes[] = {{"en", 2}, {"en-US", 2}, {"zh-TW", 1}, {"zh-CN", 0}, {"de-DE", 0}, {"", 0}};
    for (const auto& c : codes)
        EXPECT_EQ(tool::LanguageExitCode(QLatin1String(c.code)), c.status) << c.code;
    EXPECT_TRUE(tool::StartedWithLanguageOnly({"tavrel", "zh-CN"}));
    EXPECT_FALSE(tool::StartedWithLanguageOnly({"tavrel", "zh-CN", "1"}));
    EXPECT_FALSE(tool::StartedWithLanguageOnly({"tavrel"}));

    EnsureTestApp();
    // With every language file beside it, the list offers all three, each ending with its status.
    QTemporaryDir all;
    for (const char* name : {"Chinese(Simplified)", "Chinese(Traditional)", "English"}) {
        QFile file(QDir(all.path()).filePath(QString::fromLatin1(name) + ".ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[frmMain]\n");
    }
    tool::TLanguageChoice list(QStringLiteral("zh-CN"), nullptr, all.path());
    EXPECT_EQ(list.exitCode(), 0);
    EXPECT_EQ(list.count(), 3);
    list.setCurrentIndex(list.findText(QStringLiteral("English")));
    EXPECT_EQ(list.exitCode(), 2);
    list.setCurrentIndex(list.findText(QStringLiteral("繁體中文")));
    EXPECT_EQ(list.exitCode(), 1);
    EXPECT_EQ(tool::TLanguageChoice(QStringLiteral("zh-TW"), nullptr, all.path()).exitCode(), 1);

    // The languages that ship with the editor and no other: a pick the editor cannot show is not
    // offered, and a start in such a language presets Simplified Chinese.
    const QDir shipped(tool::EditorLanguageDir());
    QStringList expected;
    for (const tool::TToolLanguage& l : tool::ToolLanguages())
        if (shipped.exists(QString::fromLatin1(l.fileName) + ".ini"))
            expected << QString::fromUtf8(l.caption);
    ASSERT_TRUE(expected.contains(QStringLiteral("English")));
    ASSERT_TRUE(expected.contains(QStringLiteral("简体中文")));
    tool::TLanguageChoice offered(QStringLiteral("zh-TW"));
    QStringList shown;
    for (int i = 0; i < offered.count(); ++i)
        shown << offered.itemText(i);
    EXPECT_EQ(shown, expected);
    if (!expected.contains(QStringLiteral("繁體中文"))) {
        EXPECT_EQ(offered.findText(QStringLiteral("繁體中文")), -1);
        EXPECT_EQ(offered.exitCode(), 0);
    }

    // The programs themselves, ended through the editor's line once they are up.
    const bool traditionalShips = expected.contains(QStringLiteral("繁體中文"));
    const struct {
        const char* program;
        QStringList args;
        int status;
    } runs[] = {
        {"moltara", {"en"}, 2},    {"quillon/quillon", {"zh-TW"}, traditionalShips ? 1 : 0},
        {"moltara", {"zh-CN"}, 0}, {"moltara", {"en-US", "1"}, 0},
        {"calvex", {"en"}, 2},     {"tavrel", {"en"}, 2},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(std::string(r.program) + " " + r.args.join(' ').toStdString());
        TToolChannel channel;
        ASSERT_TRUE(channel.Open());
        QObject::connect(&channel, &TToolChannel::ready, [&] { channel.SetCancel(); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTELO_TOOL_CHANNEL"), channel.address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (env.contains(QStringLiteral("LSAN_OPTIONS")))
            env.insert(QStringLiteral("LSAN_OPTIONS"),
                       env.value(QStringLiteral("LSAN_OPTIONS")) + ":exitcode=0");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program(r.program), r.args);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), r.status);
    }
}

} // namespace ToolProgramsTest_cpp
