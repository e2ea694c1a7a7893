// The export dialog's and progress window's rules that need no window.
#include "export/ExportRules.h"
#include "support/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace ExportRulesTest_cpp {

using namespace ex;

namespace {
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}
} // namespace

TEST(ExportFrame, BordersKeepTheProjectRatioInsideTheOutput) {
    struct Case {
        int W, H;
        float ratio;
        int outW, outH, w, h, left, top, right, bottom;
    } cases[] = {
        {1280, 720, 1080.0f / 1920.0f, 1280, 720, 406, 720, 437, 0, 437, 0}, // a 9:16 project
        {1921, 1081, 16.0f / 9.0f, 1922, 1082, 1922, 1082, 0, 0, 0, 0},      // odd sides made even
        {1280, 720, 16.0f / 9.0f, 1280, 720, 1280, 720, 0, 0, 0, 0},         // same ratio: no borders
        {1080, 1080, 16.0f / 9.0f, 1080, 1080, 1080, 608, 0, 236, 0, 236},   // 16:9 in a square
    };
    for (const Case& c : cases) {
        const FrameGeometry g = ExportFrameGeometry(c.W, c.H, c.ratio);
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        EXPECT_EQ(g.outW, c.outW);
        EXPECT_EQ(g.outH, c.outH);
        EXPECT_EQ(g.w, c.w);
        EXPECT_EQ(g.h, c.h);
        EXPECT_EQ(g.left, c.left);
        EXPECT_EQ(g.top, c.top);
        EXPECT_EQ(g.right, c.right);
        EXPECT_EQ(g.bottom, c.bottom);
        EXPECT_EQ(g.left + g.w + g.right, g.outW);
        EXPECT_EQ(g.top + g.h + g.bottom, g.outH);
    }
    EXPECT_EQ(ExportFrameGeometry(0, 720, 1.0f).outW, 0);
}

TEST(ExportRules, RemainingTimeFollowsTheProgress) {
    EXPECT_EQ(RemainingSeconds(10, 25), 30);
    EXPECT_EQ(RemainingSeconds(10, 100), 0);
    EXPECT_EQ(RemainingSeconds(10, 0), 0);
    EXPECT_EQ(RemainingSeconds(3, 50), 3);
}

TEST(ExportRules, AudioOutputIsKnownByTheFormatNotOnlyMp3AndAac) {
    for (const char* ext : {"mp3", "aac", "m4a", "wav", "flac", "MP3"}) {
        TVideoParam p;
        p.strExt = QString::fromLatin1(ext);
        EXPECT_TRUE(IsAudioOutputExt(p)) << ext;
    }
    TVideoParam video;
    video.strExt = QStringLiteral("mp4");
    EXPECT_FALSE(IsAudioOutputExt(video));
    video.bAudio = -1; // a sound format of any extension
    EXPECT_TRUE(IsAudioOutputExt(video));
}

TEST(ExportRules, EstimatesCountTheStreamsTheFormatWrites) {
    TVideoParam p;
    p.nVideoRate = 6000;
    p.nAudioRate = 128;
    p.strExt = QStringLiteral("mp4");
    // Ten seconds and a half: the half counts too.
    const double bytes = (6000 + 128) * 10.5 * 125;
    EXPECT_NEAR(double(EstimateOutputBytes(p, 10500000)), bytes * 1.01, bytes * 0.01);
    // A GIF by its frames, never by the video bit rate it does not use.
    p.strExt = QStringLiteral("gif");
    p.szFrame = {320, 180};
    p.fFps = 10;
    EXPECT_NEAR(double(EstimateOutputBytes(p, 10 * 1000000)), 100 * 320 * 180 * kGifBytesPerPixel, 10000);
    p.strExt = QStringLiteral("mp3");
    p.bAudio = -1;
    EXPECT_NEAR(double(EstimateOutputBytes(p, 10 * 1000000)), 128 * 10 * 125, 128 * 10 * 125 * 0.02);
    // PCM by its sample rate and channels, whatever bit rate the format names.
    p.strExt = QStringLiteral("wav");
    p.strACode = QStringLiteral("pcm_s16le");
    p.nAudioSample = 48000;
    p.nChannels = 2;
    EXPECT_EQ(EstimateOutputBytes(p, 10 * 1000000), 48000 * 2 * 2 * 10 + 44);
    EXPECT_EQ(EstimateOutputBytes(p, -5), 44) << "no length, only the header";
    EXPECT_NEAR(EstimateOutputSize(6000, 128, 60), (6000.0 + 128.0) * 60 / 8388.608, 0.01);
    // Absurd rates are capped, never overflow.
    EXPECT_GT(EstimateOutputSize(INT32_MAX, INT32_MAX, 3600), 0);
}

TEST(ExportNames, DefaultTitleTakesTheFirstFreeNumber) {
    vetest::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));
    const DefaultNames names;
    EXPECT_EQ(DefaultSaveTitle(folder, QString(), names, false, false, "mp4", now), "MyVideo_1");
    touch(folder + "/MyVideo_1.mp4");
    touch(folder + "/MyVideo_2.mp4");
    EXPECT_EQ(DefaultSaveTitle(folder, "MyVideo_1", names, false, false, "mp4", now), "MyVideo_3");
    EXPECT_EQ(DefaultSaveTitle(folder, "MyVideo_3", names, false, true, "mp3", now), "MyAudio_1");
    EXPECT_EQ(DefaultSaveTitle(folder, "holiday", names, false, false, "mp4", now), "holiday");
    EXPECT_EQ(DefaultSaveTitle(folder + "/missing", "", names, false, false, "mp4", now), "MyVideo_1");
    EXPECT_EQ(DefaultSaveTitle(folder, "MyVideo_2", names, true, false, "srt", now), "字幕_20260102030405");
}

TEST(ExportNames, OutputPathIsMadeUnique) {
    vetest::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    EXPECT_EQ(UniqueExportPath(folder, "clip", "MP4"), folder + "/clip.mp4");
    touch(folder + "/clip.mp4");
    EXPECT_EQ(UniqueExportPath(folder + "/", "clip", "mp4"), folder + "/clip_1.mp4");
    touch(folder + "/clip_1.mp4");
    EXPECT_EQ(UniqueExportPath(folder, "clip", "mp4"), folder + "/clip_2.mp4");
}

TEST(ExportNames, ALongFolderNeverLeavesAnEmptyName) {
    const QString folder250 = "/" + QString(248, 'a') + "/"; // 250 characters with its separators
    ASSERT_EQ(folder250.size(), 250);
    EXPECT_TRUE(NameTooLong(folder250, "holiday", "mp4"));
    EXPECT_EQ(FitNameToPathLimit(folder250, "holiday", "mp4"), "ho");
    const QString folder260 = "/" + QString(258, 'a') + "/";
    EXPECT_EQ(FitNameToPathLimit(folder260, "holiday", "mp4"), QString());
    EXPECT_FALSE(NameTooLong("/tmp/", "holiday", "mp4"));
    // The folder is joined with its separator whether or not it was typed.
    EXPECT_EQ(FitNameToPathLimit("/" + QString(248, 'a'), "holiday", "mp4"), "ho");
    // A name of 255 bytes in Chinese (85 characters) is as much too long for the disk as 255 ASCII
    // letters: both are offered the same cut, whole characters within the disk's 255 bytes.
    const QString chinese(85, QChar(0x65C5));
    const QString ascii(255, 'a');
    for (const QString& name : {chinese, ascii}) {
        EXPECT_TRUE(NameTooLong("/tmp/", name, "mp4")) << name.size();
        const QString fit = FitNameToPathLimit("/tmp/", name, "mp4");
        EXPECT_TRUE(name.startsWith(fit));
        EXPECT_LE(fit.toUtf8().size() + 4, 255) << name.size();
        if (name == chinese) {
            EXPECT_EQ(fit.size(), 83) << "cut no more than the disk needs";
        }
        EXPECT_FALSE(NameTooLong("/tmp/", fit, "mp4"));
    }
    const QString faces = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(70); // 4 bytes, two units each
    const QString fitFaces = FitNameToPathLimit("/tmp/", faces, "mp4");
    EXPECT_EQ(fitFaces.toUtf8().size(), 248) << "never half a character";
}

TEST(ExportNames, IllegalCharactersAreRefused) {
    for (const char* bad : {"a\"b", "a/b", "a\\b", "a:b", "a?b", "a*b", "a<b", "a>b", "a|b"})
        EXPECT_TRUE(HasIllegalNameChar(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(HasIllegalNameChar(QStringLiteral("假期 2026-01")));
}

} // namespace ExportRulesTest_cpp
