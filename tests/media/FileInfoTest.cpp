/*
 * Checks the texts that describe a media file, from plain values up to the dialog that shows them.
 * FileInfoFromProbe takes a path, a size and a probe result, and the tests change one good probe
 * to reach pictures, sound and failures. FileInfoFromRecord does the same job from a list record,
 * used here for a subtitle. The last test loads real files one after another into a single dialog.
 * A text that doesn't apply reads "---", except the length, which falls back to "00:00:00".
 */
#include "MediaTestSupport.h"
#include "media/FileInfoFormat.h"
#include "media/FileInfoFrm.h"
#include "support/TestMedia.h"

#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

namespace FileInfoTest_cpp {

using namespace mdtest;

namespace {
// A complete, successful probe that the tests copy and then spoil in one respect. Durations are in
// microseconds and bit rates in bits per second, so 4500000 reads "4500.00 Kbps".
md::FileInfoProbe videoProbe() {
    md::FileInfoProbe p;
    p.result = 1;
    p.duration = 65500000;
    p.videoCodec = "h264";
    p.audioCodec = "aac";
    p.width = 1920;
    p.height = 1080;
    p.videoBitRate = 4500000;
    p.frameRate = 29.97;
    p.aspect = 1.7777;
    p.channels = 2;
    p.audioBitRate = 128000;
    return p;
}
} // namespace

TEST(FileInfoFormat, VideoTextsWithAspectAndKbps) {
    const md::FileInfoTexts t = md::FileInfoFromProbe("/m/clip.mp4", 1024, videoProbe());
    EXPECT_EQ(t.name, "clip.mp4");
    EXPECT_EQ(t.location, "/m/clip.mp4");
    // 65500000 µs are 65.5 s; the half second is cut, not rounded up.
    EXPECT_EQ(t.length, "00:01:05");
    EXPECT_EQ(t.frameSize, "1920 x 1080(1.78)");
    EXPECT_EQ(t.frameRate, "29.97 fps");
    EXPECT_EQ(t.vbitRate, "4500.00 Kbps");
    EXPECT_EQ(t.vcode, "h264");
    EXPECT_EQ(t.acode, "aac");
    EXPECT_EQ(t.channels, "2");
    EXPECT_EQ(t.abitRate, "128.00 Kbps");
}

TEST(FileInfoFormat, NeverANanAspect) {
    md::FileInfoProbe p = videoProbe();
    // Neither "(nan)" nor "(inf)" may reach the user: for these values the bracketed ratio is left
    // out and the plain size stays.
    for (double aspect : {std::nan(""), 0.0, -1.0, double(INFINITY)}) {
        p.aspect = aspect;
        EXPECT_EQ(md::FileInfoFromProbe("/m/clip.mp4", 1, p).frameSize, "1920 x 1080") << aspect;
    }
}

TEST(FileInfoFormat, PicturesAudioFailuresAndRecords) {
    md::FileInfoProbe pic = videoProbe();
    // The probe still carries a frame rate and sound, yet for a picture those texts must be
    // dashes.
    pic.videoCodec = "mjpeg";
    md::FileInfoTexts t = md::FileInfoFromProbe("/m/photo.jpeg", 1, pic);
    EXPECT_EQ(t.frameSize, "1920 x 1080");
    EXPECT_EQ(t.vcode, "mjpeg");
    EXPECT_EQ(t.frameRate, "---");
    EXPECT_EQ(t.acode, "---");
    EXPECT_EQ(t.abitRate, "---");

    // An animated GIF with a length is shown like a video.
    t = md::FileInfoFromProbe("/m/anim.gif", 1, videoProbe());
    EXPECT_EQ(t.frameRate, "29.97 fps");

    md::FileInfoProbe audio = videoProbe();
    // Without a picture size the video texts are dashes, even though the probe still names h264 as
    // its video codec.
    audio.width = audio.height = 0;
    t = md::FileInfoFromProbe("/m/song.mp3", 1, audio);
    EXPECT_EQ(t.frameSize, "---");
    EXPECT_EQ(t.frameRate, "---");
    EXPECT_EQ(t.vcode, "---");
    EXPECT_EQ(t.acode, "aac");

    md::FileInfoProbe failed;
    failed.result = 0;
    // A length left behind in a failed probe must be ignored.
    failed.duration = 99000000;
    t = md::FileInfoFromProbe("/m/bad.mp4", 0, failed);
    EXPECT_EQ(t.length, "00:00:00");
    EXPECT_EQ(t.vcode, "---");
    EXPECT_EQ(t.channels, "---");

    TAddVideoInfo srt;
    srt.strPath = "/m/subs.srt";
    srt.bSubtitle = kTrue;
    // 3723 s are 1 h, 2 min and 3 s. The value in microseconds doesn't fit in 32 bits.
    srt.nTotalTime = 3723000000;
    t = md::FileInfoFromRecord(srt, 0);
    EXPECT_EQ(t.length, "01:02:03");
    EXPECT_EQ(t.name, "subs.srt");
    EXPECT_EQ(t.frameSize, "---");
}

TEST(FileInfoFormat, RealFilesThroughTheDialog) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    TfrmFileInfo dialog(nullptr);
    dialog.LoadFileInfo(q(m.clip));
    // The first nine characters are compared because a ratio in brackets may follow the size.
    EXPECT_EQ(dialog.Texts().frameSize.left(9), "160 x 120");
    EXPECT_EQ(dialog.Texts().frameRate, "25.00 fps");
    EXPECT_EQ(dialog.Texts().length, "00:00:02");
    EXPECT_NE(dialog.Texts().channels, "---");
    dialog.LoadFileInfo(q(m.mp3));
    EXPECT_EQ(dialog.Texts().frameSize, "---");
    EXPECT_TRUE(dialog.Texts().abitRate.endsWith(" Kbps"));
    // Loaded after a good file into the same dialog, so texts of the previous file must not
    // remain.
    dialog.LoadFileInfo(q(m.noise));
    EXPECT_EQ(dialog.Texts().length, "00:00:00");
    EXPECT_EQ(dialog.Texts().vcode, "---");
}

} // namespace FileInfoTest_cpp
