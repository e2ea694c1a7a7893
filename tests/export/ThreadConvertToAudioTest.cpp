// Audio extraction through the real engine: the written MP3 is read back with libavformat.
#include "export/ThreadConvertToAudio.h"

#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <memory>

namespace ThreadConvertToAudioTest_cpp {

namespace {

constexpr int64_t kSecond = 1000000;

// 30 s of a small picture with a 440 Hz tone, made once per run.
const std::string& longClip() {
    static vetest::TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("long.mp4");
        const bool ok = vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=30", "-f", "lavfi",
                                           "-i", "sine=frequency=440:sample_rate=44100:duration=30", "-c:v",
                                           "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest", p});
        return ok ? p : std::string();
    }();
    return path;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Runs one extraction to its end and gives the caller's status word.
struct Extraction {
    TConvertStatus status = MakeConvertStatus();
    int32_t result = -100;
    int32_t threadStatus = -100;

    Extraction(const QString& src, int64_t start, int64_t end, const QString& out,
               const ex::AudioExtractCalls& calls = {}) {
        TThreadConvertToAudio job(src, start, end, out, status, calls);
        EXPECT_TRUE(job.wait(120000));
        result = job.result();
        threadStatus = job.status();
    }
};

// Every engine call goes through here first, so a case can see whether the engine was reached.
std::atomic<int> g_engineCalls{0};
ex::AudioExtractCalls countingCalls() {
    ex::AudioExtractCalls c;
    c.virtualVideoCreate = [] {
        ++g_engineCalls;
        return rdVEVirtualVideoCreate();
    };
    c.addAudioMedia = [](HVIRTUALVIDEO vv, const char* p, double v, int64_t a, int64_t b, int64_t s,
                         int64_t e) {
        ++g_engineCalls;
        return rdVEAddAudioMedia(vv, p, v, a, b, s, e);
    };
    c.setOutPath = [](HVIRTUALVIDEO vv, const char* p) {
        ++g_engineCalls;
        return rdVESetOutPath(vv, p);
    };
    c.editMedia = [](HVIRTUALVIDEO vv) {
        ++g_engineCalls;
        return rdVEEditMedia(vv);
    };
    return c;
}

TEST(ConvertToAudio, RangeOfAFileBecomesASpeechMp3) {
    ASSERT_FALSE(longClip().empty());
    vetest::TempDir dir;
    const std::string out = dir.file("speech.mp3");
    Extraction job(q(longClip()), 10 * kSecond, 25 * kSecond, q(out));
    EXPECT_EQ(job.result, 1);
    EXPECT_EQ(job.status->load(), CONVERT_STATUS_DONE);
    EXPECT_EQ(job.threadStatus, CONVERT_STATUS_DONE);
    const vetest::OutputInfo info = vetest::probeOutput(out);
    ASSERT_TRUE(info.opened);
    EXPECT_FALSE(info.hasVideo);
    EXPECT_EQ(info.audioCodec, "mp3");
    EXPECT_EQ(info.sampleRate, 16000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_NEAR(info.duration, 15.0, 0.15);
    // The tone is there (noise suppression keeps a steady tone audible).
    EXPECT_GT(vetest::soundLevel(out, 2.0, 12.0), 0.05);
}

TEST(ConvertToAudio, MissingOutputFolderIsCreated) {
    ASSERT_TRUE(vetest::testMedia().ok);
    vetest::TempDir dir;
    const std::string out = dir.file("not/yet/there/clip.mp3");
    Extraction job(q(vetest::testMedia().clip), 0, kSecond, q(out));
    EXPECT_EQ(job.status->load(), CONVERT_STATUS_DONE);
    const vetest::OutputInfo info = vetest::probeOutput(out);
    EXPECT_EQ(info.audioCodec, "mp3");
    EXPECT_NEAR(info.duration, 1.0, 0.1);
}

// Checks made before the engine is reached: each fails with status 2, result 0, no engine call and
// no file.
struct EarlyFailure {
    const char* name;
    bool missingSource;
    int64_t start, end;
};

class ConvertToAudioEarlyFailure : public testing::TestWithParam<EarlyFailure> {};

TEST_P(ConvertToAudioEarlyFailure, FailsWithoutCallingTheEngine) {
    ASSERT_TRUE(vetest::testMedia().ok);
    const EarlyFailure& c = GetParam();
    vetest::TempDir dir;
    const std::string out = dir.file("out.mp3");
    g_engineCalls = 0;
    Extraction job(q(c.missingSource ? vetest::testMedia().missing : vetest::testMedia().clip), c.start,
                   c.end, q(out), countingCalls());
    EXPECT_EQ(job.status->load(), CONVERT_STATUS_FAILED);
    EXPECT_EQ(job.threadStatus, CONVERT_STATUS_FAILED);
    EXPECT_EQ(job.result, 0);
    EXPECT_EQ(g_engineCalls.load(), 0);
    EXPECT_FALSE(QFileInfo::exists(q(out)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConvertToAudioEarlyFailure,
                         testing::Values(EarlyFailure{"ZeroRange", false, kSecond, kSecond},
                                         EarlyFailure{"ReversedRange", false, kSecond, kSecond / 2},
                                         EarlyFailure{"MissingSource", true, 0, kSecond}),
                         [](const testing::TestParamInfo<EarlyFailure>& i) { return i.param.name; });

TEST(ConvertToAudio, FailedEncodingLeavesNoFile) {
    ASSERT_TRUE(vetest::testMedia().ok);
    vetest::TempDir dir;
    const std::string out = dir.file("broken.mp3");
    // The engine writes the whole file, then the encoding is reported failed (as after a write
    // error while finishing the file).
    ex::AudioExtractCalls calls;
    calls.editMedia = [](HVIRTUALVIDEO vv) {
        rdVEEditMedia(vv);
        return int32_t(VE_RESULT_FAILED);
    };
    Extraction job(q(vetest::testMedia().clip), 0, kSecond, q(out), calls);
    EXPECT_EQ(job.status->load(), CONVERT_STATUS_FAILED);
    EXPECT_EQ(job.result, 0);
    EXPECT_FALSE(QFileInfo::exists(q(out)));
}

TEST(ConvertToAudio, AFailedOrStoppedRunKeepsTheFileTheUserHadUnderThatName) {
    ASSERT_TRUE(vetest::testMedia().ok);
    // The engine fails before it has a whole file to put under the name, so the file that stood
    // there is the user's own and stays byte for byte.
    struct Case {
        const char* name;
        int32_t (*edit)(HVIRTUALVIDEO);
    };
    const Case cases[] = {
        {"failed", [](HVIRTUALVIDEO) { return int32_t(VE_RESULT_FAILED); }},
        {"refused", [](HVIRTUALVIDEO) { return int32_t(VE_ERROR_INVALID_ARGUMENT); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vetest::TempDir dir;
        const QString out = q(dir.file("kept.mp3"));
        const QByteArray mine = "the sound the user already had";
        {
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(mine);
        }
        ex::AudioExtractCalls calls;
        calls.editMedia = c.edit;
        Extraction job(q(vetest::testMedia().clip), 0, kSecond, out, calls);
        EXPECT_EQ(job.result, 0);
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), mine);
    }
}

TEST(ConvertToAudio, OutputStepRefusedByTheEngineFailsWithItsValue) {
    ASSERT_TRUE(vetest::testMedia().ok);
    vetest::TempDir dir;
    // No file type of this extension can be written: the engine refuses the output path.
    const std::string out = dir.file("speech.notaformat");
    Extraction job(q(vetest::testMedia().clip), 0, kSecond, q(out));
    EXPECT_EQ(job.status->load(), CONVERT_STATUS_FAILED);
    EXPECT_EQ(job.result, VE_ERROR_INVALID_ARGUMENT);
    EXPECT_FALSE(QFileInfo::exists(q(out)));
}

TEST(ConvertToAudio, SourceWithoutSoundFails) {
    ASSERT_TRUE(vetest::testMedia().ok);
    vetest::TempDir dir;
    const std::string out = dir.file("silence.mp3");
    Extraction job(q(vetest::testMedia().png), 0, kSecond, q(out));
    EXPECT_EQ(job.status->load(), CONVERT_STATUS_FAILED);
    EXPECT_FALSE(QFileInfo::exists(q(out)));
}

TEST(ConvertToAudio, OutputOnTheSourceItselfIsRefusedAndTheSourceKept) {
    ASSERT_TRUE(vetest::testMedia().ok);
    vetest::TempDir dir;
    const std::string src = dir.file("tone.mp3");
    ASSERT_TRUE(QFile::copy(q(vetest::testMedia().mp3), q(src)));
    const qint64 size = QFileInfo(q(src)).size();
    g_engineCalls = 0;
    Extraction job(q(src), 0, kSecond / 2, q(src), countingCalls());
    EXPECT_EQ(job.status->load(), CONVERT_STATUS_FAILED);
    EXPECT_EQ(g_engineCalls.load(), 0);
    EXPECT_EQ(QFileInfo(q(src)).size(), size);
}

TEST(ConvertToAudio, DestroyingTheJobWaitsAndTheStatusStaysReadable) {
    ASSERT_TRUE(vetest::testMedia().ok);
    vetest::TempDir dir;
    const std::string out = dir.file("early.mp3");
    TConvertStatus status = MakeConvertStatus();
    {
        auto job = std::make_unique<TThreadConvertToAudio>(q(vetest::testMedia().clip), 0, 2 * kSecond,
                                                           q(out), status);
        EXPECT_NE(job->status(), CONVERT_STATUS_FAILED);
    } // destroyed while (most likely) still encoding
    EXPECT_EQ(status->load(), CONVERT_STATUS_DONE);
    EXPECT_EQ(status.use_count(), 1); // the job let go of the word
    EXPECT_NEAR(vetest::probeOutput(out).duration, 2.0, 0.1);
}

TEST(ConvertToAudio, StatusWordIsZeroedAtCreation) {
    ASSERT_TRUE(vetest::testMedia().ok);
    TConvertStatus status = MakeConvertStatus();
    status->store(CONVERT_STATUS_DONE); // left from an earlier job
    ex::AudioExtractCalls calls;
    static std::atomic<int32_t> seen{-1};
    static TConvertStatus* watched = nullptr;
    watched = &status;
    // The job's first engine call sees the word as the creation left it.
    calls.virtualVideoCreate = [] {
        seen = (*watched)->load();
        return HVIRTUALVIDEO(nullptr);
    };
    vetest::TempDir dir;
    TThreadConvertToAudio job(q(vetest::testMedia().clip), 0, kSecond, q(dir.file("never.mp3")), status,
                              calls);
    ASSERT_TRUE(job.wait(60000));
    EXPECT_EQ(seen.load(), CONVERT_STATUS_CREATED);
    EXPECT_EQ(status->load(), CONVERT_STATUS_FAILED);
    EXPECT_EQ(job.result(), 0);
}

} // namespace

} // namespace ThreadConvertToAudioTest_cpp
