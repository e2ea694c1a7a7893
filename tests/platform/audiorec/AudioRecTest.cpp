// The recorder end to end on real PCM: a WAV made by FFmpeg is played by a test capture backend,
// recorded to MP3 and decoded again.
#include "audiorec/AudioRec.h"
#include "audiorec/AudioCapture.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/PcmFileCapture.h"
#include "support/TestSoundServer.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace AudioRecTest_cpp {

namespace {

std::atomic<int64_t> g_lastTime{0};
std::atomic<int> g_lastPeak{0}, g_calls{0};

int32_t levelCallback(uint32_t lo, uint32_t hi, int32_t l1, int32_t, int32_t, int32_t) {
    g_lastTime = int64_t(uint64_t(hi) << 32 | lo);
    g_lastPeak = l1;
    ++g_calls;
    return 1;
}

struct Fixtures {
    vetest::TempDir dir;
    QString tone, noise;
    bool ok = false;
    Fixtures() {
        tone = QString::fromStdString(dir.file("tone.wav"));
        noise = QString::fromStdString(dir.file("noise.wav"));
        ok = vetest::makeTone(tone.toStdString(), 1.5, 0.5, 0) &&
             vetest::runFfmpeg({"-f", "lavfi", "-i", "anoisesrc=a=0.1:c=white:d=3:r=44100", "-ac", "2",
                                "-c:a", "pcm_s16le", noise.toStdString()});
    }
};

const Fixtures& fixtures() {
    static const Fixtures f;
    return f;
}

RECORD_AUDIO_PARAM mp3Format() {
    RECORD_AUDIO_PARAM p{};
    strcpy(p.szFormat, "mp3");
    p.nBitRate = 192;
    p.nSampleRate = 44100;
    p.nChannels = 2;
    p.dbFactor = 1.0;
    return p;
}

class AudioRec : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixtures().ok); }
    void TearDown() override { audiorec::SetCaptureBackend(nullptr); }
    // Records the whole of file (unpaced) with the given cleaning; returns the output's path.
    std::string recordWhole(const QString& file, bool ns, int agcDb, const std::string& name) {
        auto backend = std::make_shared<vetest::PcmFileCapture>(QStringList{"Mic"}, file, 0.0);
        audiorec::SetCaptureBackend(backend);
        const int64_t length = int64_t(vetest::readWav16(file).samples.size() / 2) * 1000 / 44100;
        HAUDIORECORDER h = apiCreateAudioReocrder(levelCallback);
        if (ns) {
            apiAudioRecorderEnableNs(h);
            apiAudioRecorderSetNsLevel(h, 3);
        }
        apiAudioRecorderSetAgcDb(h, agcDb);
        const std::string out = dir.file(name);
        g_lastTime = 0;
        EXPECT_EQ(apiAudioRecorderStart(h, out.c_str(), mp3Format()), 1);
        // The level callback reports the recorded time; wait until the whole file went through.
        EXPECT_TRUE(QTest::qWaitFor([&] { return g_lastTime >= length - 20; }, 10000)) << g_lastTime;
        apiAudioRecorderStop(h);
        apiCloseAudioReocrder(h);
        return out;
    }
    vetest::TempDir dir;
};

TEST_F(AudioRec, RecordsAnMp3OfTheCapturedLengthAndLevel) {
    g_calls = 0;
    const std::string out = recordWhole(fixtures().tone, false, 0, "tone.mp3");
    const vetest::OutputInfo info = vetest::probeOutput(out);
    ASSERT_TRUE(info.hasAudio);
    EXPECT_EQ(info.audioCodec, "mp3");
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_NEAR(info.audioDuration, 1.5, 0.1);
    // A sine of amplitude 0.5 has an RMS of 0.354; the peak reported is about half of full scale.
    EXPECT_NEAR(vetest::soundLevel(out, 0.2, 1.3), 0.354, 0.03);
    EXPECT_NEAR(g_lastPeak.load(), 16384, 1200);
    EXPECT_GT(g_calls.load(), 10);
}

TEST_F(AudioRec, NoiseSuppressionLowersANoiseOnlyInput) {
    const std::string plain = recordWhole(fixtures().noise, false, 0, "plain.mp3");
    const std::string cleaned = recordWhole(fixtures().noise, true, 0, "cleaned.mp3");
    const double before = vetest::soundLevel(plain, 1.0, 2.8);
    const double after = vetest::soundLevel(cleaned, 1.0, 2.8);
    EXPECT_GT(before, 0.03);
    EXPECT_LT(after, before / 4) << before << " " << after;
}

TEST_F(AudioRec, AFailedStartLeavesNoFileAndNoDeviceMeansNoneListed) {
    audiorec::SetCaptureBackend(
        std::make_shared<vetest::PcmFileCapture>(QStringList{}, fixtures().tone, 0.0));
    EXPECT_EQ(wrcGetMicphoneCount(), 0);
    char16_t name[kMicNameChars] = {}, second[kMicNameChars] = {};
    EXPECT_EQ(wrcGetMicphoneDeviceName(0, name, second), 0);
    HAUDIORECORDER h = apiCreateAudioReocrder(levelCallback);
    const std::string out = dir.file("none.mp3");
    EXPECT_EQ(apiAudioRecorderStart(h, out.c_str(), mp3Format()), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out)));

    // A device whose file cannot be written: nothing is left either.
    audiorec::SetCaptureBackend(
        std::make_shared<vetest::PcmFileCapture>(QStringList{"Mic"}, fixtures().tone, 0.0));
    const std::string bad = dir.file("missing-folder/x.mp3");
    EXPECT_EQ(apiAudioRecorderStart(h, bad.c_str(), mp3Format()), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(bad)));
    apiCloseAudioReocrder(h);
}

TEST_F(AudioRec, TheChosenDeviceIsKeptByNameInTheSettingsFile) {
    auto backend =
        std::make_shared<vetest::PcmFileCapture>(QStringList{"A", "B", "C"}, fixtures().tone, 0.0, 2);
    audiorec::SetCaptureBackend(backend);
    const QString ini = QString::fromStdString(dir.file("WaveRec.ini"));
    ASSERT_TRUE(wrcInitSetting(reinterpret_cast<const char16_t*>(ini.utf16())));
    EXPECT_EQ(wrcGetMicphoneLineIndex(), 2); // nothing chosen: the system's default
    EXPECT_TRUE(wrcSetMicphoneLineIndex(1));
    EXPECT_FALSE(wrcSetMicphoneLineIndex(3));
    ASSERT_TRUE(wrcSetOption(2) && wrcSaveSetting());
    // Read again with the list in another order: still device "B".
    audiorec::SetCaptureBackend(
        std::make_shared<vetest::PcmFileCapture>(QStringList{"B", "C", "A"}, fixtures().tone, 0.0, 0));
    ASSERT_TRUE(wrcInitSetting(reinterpret_cast<const char16_t*>(ini.utf16())));
    EXPECT_EQ(wrcGetOption(), 2);
    EXPECT_EQ(wrcGetMicphoneLineIndex(), 0);
    char16_t name[kMicNameChars] = {}, second[kMicNameChars] = {};
    ASSERT_NE(wrcGetMicphoneDeviceName(0, name, second), 0);
    EXPECT_EQ(QString::fromUtf16(name), "B");
}

} // namespace

namespace {

// Through the system's capture on a sound server of the test's own whose only input sends a tone:
// the recorder's own calls list it, record from it and write an MP3 of what it heard.
TEST(AudioRecSystem, RecordsFromTheSystemInput) {
    if (!TestSoundServer::Available())
        GTEST_SKIP() << "no pulseaudio and pactl to run a sound server of the test's own";
    TestSoundServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddSineSource(QStringLiteral("tone"), 440));
    audiorec::SetCaptureBackend(nullptr);
    ASSERT_EQ(wrcGetMicphoneCount(), 1);
    vetest::TempDir dir;
    HAUDIORECORDER h = apiCreateAudioReocrder(levelCallback);
    const std::string out = dir.file("system.mp3");
    g_lastTime = 0;
    g_lastPeak = 0;
    ASSERT_EQ(apiAudioRecorderStart(h, out.c_str(), mp3Format()), 1);
    EXPECT_TRUE(QTest::qWaitFor([] { return g_lastTime >= 1000; }, 30000)) << g_lastTime;
    EXPECT_GT(g_lastPeak.load(), 0) << "the tone's level reaches the meter";
    apiAudioRecorderStop(h);
    apiCloseAudioReocrder(h);
    const vetest::OutputInfo info = vetest::probeOutput(out);
    ASSERT_TRUE(info.hasAudio);
    EXPECT_GT(info.audioDuration, 0.9);
}

} // namespace

// The system's inputs come from the sound server as it is at each query: a server that starts,
// and an input that is added, after the program first looked are seen at the next look, and the
// new input records; stopping returns also while the input sends nothing.
TEST(SystemCapture, AnInputAddedLaterIsListedAndRecords) {
    if (!TestSoundServer::Available())
        GTEST_SKIP() << "no pulseaudio and pactl to run a sound server of the test's own";
    TestSoundServer server;
    audiorec::SetCaptureBackend(audiorec::MakeSystemCaptureBackend());
    audiorec::CaptureBackend& backend = audiorec::CurrentCaptureBackend();
    EXPECT_TRUE(backend.Devices().isEmpty()) << "nothing answers yet";
    EXPECT_EQ(backend.DefaultDevice(), -1);
    EXPECT_FALSE(backend.Open(0, {44100, 2}));

    ASSERT_TRUE(server.Start());
    vetest::TempDir dir;
    const QString fifo = QString::fromStdString(dir.file("plugged.fifo"));
    ASSERT_TRUE(server.AddPipeSource("plugged", fifo));
    ASSERT_EQ(backend.DeviceIds(), QStringList({"plugged"}));
    ASSERT_EQ(backend.Devices().size(), 1);
    EXPECT_FALSE(backend.Devices()[0].isEmpty());
    EXPECT_EQ(backend.DefaultDevice(), 0);

    // Silence: the stream opens and stops although no sample came.
    std::unique_ptr<audiorec::CaptureStream> quiet = backend.Open(0, {44100, 2});
    ASSERT_TRUE(quiet);
    ASSERT_TRUE(quiet->Start([](const int16_t*, int) {}));
    quiet->Stop();

    std::unique_ptr<audiorec::CaptureStream> stream = backend.Open(0, {44100, 2});
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Format().sampleRate, 44100);
    EXPECT_EQ(stream->Format().channels, 2);
    std::atomic<int> frames{0}, peak{0};
    ASSERT_TRUE(stream->Start([&](const int16_t* s, int n) {
        for (int i = 0; i < n * 2; ++i)
            peak = std::max(peak.load(), std::abs(int(s[i])));
        frames += n;
    }));
    QFile in(fifo);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    std::vector<int16_t> block(2 * 4410, 8000); // 0.1 s of a steady level
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(in.write(reinterpret_cast<const char*>(block.data()), qint64(block.size() * 2)),
                  qint64(block.size() * 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames >= 4410; }, 10000)) << frames;
    EXPECT_NEAR(peak.load(), 8000, 80) << "the level written is the level recorded";
    stream->Stop();
    const int after = frames;
    // A second recording of the same device hears what is written next: once it has, a stopped
    // stream that still read would have had it too.
    std::unique_ptr<audiorec::CaptureStream> witness = backend.Open(0, {44100, 2});
    ASSERT_TRUE(witness);
    std::atomic<int> heard{0};
    ASSERT_TRUE(witness->Start([&](const int16_t*, int n) { heard += n; }));
    for (int i = 0; i < 5; ++i)
        in.write(reinterpret_cast<const char*>(block.data()), qint64(block.size() * 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard >= 4410; }, 10000)) << heard;
    witness->Stop();
    EXPECT_EQ(frames, after) << "nothing is handed on after Stop";
    audiorec::SetCaptureBackend(nullptr);
}

} // namespace AudioRecTest_cpp
