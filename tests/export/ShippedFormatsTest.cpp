// The format files shipped in the data folder: each is offered, parses, and its fresh settings
// encode a short clip through the engine into a file that libavformat and the ffmpeg command line
// read back as chosen.
#include "core/DataPaths.h"
#include "export/ExportOutputSettings.h"
#include "export/FormatList.h"
#include "export/FormatParamModel.h"

#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ShippedFormatsTest_cpp {

namespace {

using namespace ex;

// Takes the program's own format files through the steps of the export dialog: listing them,
// loading each into a FormatParamModel and encoding with the result. The table kShipped holds the
// expected extension and codecs and drives both parameterised tests. In these a model is built
// over local variables and a TVideoParam, then loaded, set to its defaults and, for the encoding,
// given a size and saved, in that order, before the engine reads the TVideoParam. Paths are built
// by plain appending, so the folder returned here has to end in a slash.
QString pfDir() {
    return ProgramDataDir() + QStringLiteral("pf/");
}

struct Shipped {
    // Names the .pf file and also the test case, so it may hold only letters, digits and
    // underscores and must be unique.
    const char* name;
    const char* ext;
    const char* videoCodec; // FFmpeg's name of the codec written; null for sound only
    const char* audioCodec; // null for pictures only
};

const Shipped kShipped[] = {
    {"MP4", "mp4", "h264", "aac"},        {"MOV", "mov", "h264", "aac"},
    {"MKV", "mkv", "h264", "aac"},        {"AVI", "avi", "mpeg4", "mp3"},
    {"WMV", "wmv", "wmv2", "wmav2"},      {"WEBM", "webm", "vp9", "opus"},
    {"FLV", "flv", "h264", "aac"},        {"MPEG", "mpg", "mpeg2video", "mp2"},
    {"GIF", "gif", "gif", nullptr},       {"MP3", "mp3", nullptr, "mp3"},
    {"AAC", "aac", nullptr, "aac"},       {"M4A", "m4a", nullptr, "aac"},
    {"WAV", "wav", nullptr, "pcm_s16le"}, {"FLAC", "flac", nullptr, "flac"},
};

QStringList namesOf(const QList<FormatEntry>& entries) {
    QStringList names;
    for (const FormatEntry& e : entries)
        names << e.strName;
    return names;
}

TEST(ShippedFormats, EveryFormatIsOfferedInItsCategory) {
    const FormatCategories c = LoadFormatList(pfDir());
    // The order is compared too, not just the set of names.
    EXPECT_EQ(namesOf(c.videos),
              QStringList({"MP4", "MOV", "MKV", "AVI", "WMV", "WEBM", "FLV", "MPEG", "GIF"}));
    EXPECT_EQ(namesOf(c.audios), QStringList({"MP3", "AAC", "M4A", "WAV", "FLAC"}));
    EXPECT_EQ(namesOf(c.subtitles), QStringList({"srt", "txt"}));
    EXPECT_TRUE(c.platform.isEmpty());
    for (const FormatEntry& e : c.videos + c.audios) {
        EXPECT_TRUE(QFileInfo(e.strConfigPath).isAbsolute() || e.strConfigPath.startsWith(pfDir()));
        for (const QString& picture : {e.strimgNormal, e.strimgOn, e.strimgSelected})
            EXPECT_TRUE(QFileInfo::exists(picture)) << picture.toStdString();
    }
    // Stops the test here when the list is empty, since the next line indexes it.
    ASSERT_FALSE(c.subtitles.isEmpty());
    // A subtitle entry has no .pf file behind it; its path is the bare type name.
    EXPECT_EQ(c.subtitles[0].strConfigPath, "srt");
}

TEST(ShippedFormats, FormatListSkipsWhatIsMissing) {
    vetest::TempDir dir;
    const QString d = QString::fromStdString(dir.path()) + "/";
    EXPECT_TRUE(LoadFormatList(d).videos.isEmpty()); // no pf.dat
    QFile dat(d + "pf.dat");
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    // Of the four video types only A is complete: the second has no name, NOICON lacks its picture
    // and NOPF lacks its .pf file. For subtitles the picture alone decides, so srt is listed
    // without a .pf file and ass is left out.
    dat.write(
        "[Videos]\nCount=4\nType1=A\nType2=\nType3=NOICON\nType4=NOPF\n[Subtitles]\nCount=2\nType1=srt\n"
        "Type2=ass\n");
    dat.close();
    QDir().mkpath(d + "Icons");
    for (const char* f :
         {"A.pf", "NOICON.pf", "Icons/A_normal.png", "Icons/NOPF_normal.png", "Icons/srt_normal.png"}) {
        QFile file(d + f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte is enough because listing depends on the files being there, not on what they
        // hold.
        file.write("x");
    }
    const FormatCategories c = LoadFormatList(d);
    EXPECT_EQ(namesOf(c.videos), QStringList({"A"}));
    EXPECT_EQ(c.videos[0].strConfigPath, d + "A.pf");
    EXPECT_EQ(namesOf(c.subtitles), QStringList({"srt"}));
}

class ShippedFormat : public testing::TestWithParam<Shipped> {};

TEST_P(ShippedFormat, ParsesIntoItsLists) {
    const Shipped& s = GetParam();
    int32_t aspect = 0, frameRate = 0, videoRate = 0;
    QSize customFrame;
    bool hasCustom = false;
    TVideoParam param;
    // Built once for all six aspects. The loop changes only the local variable and expects the
    // next load to follow it, so the model must see the variable's current value and not the one
    // it had at construction.
    FormatParamModel model({aspect, customFrame, frameRate, videoRate, hasCustom}, param);
    for (aspect = 0; aspect < 6; ++aspect) {
        ASSERT_TRUE(model.LoadFormatParam(pfDir() + s.name + ".pf"));
        model.SetDefaultParam();
        EXPECT_EQ(param.strExt, s.ext);
        // A nonzero bAudio marks a format with sound only, which is why it must be the opposite of
        // having a video codec.
        EXPECT_EQ(param.bAudio != 0, s.videoCodec == nullptr);
        EXPECT_EQ(model.cmbAudioCode.isEmpty(), s.audioCodec == nullptr);
        if (s.audioCodec) {
            EXPECT_FALSE(model.cmbAudioSample.text().isEmpty());
            EXPECT_FALSE(model.cmbAudioRate.text().isEmpty());
            EXPECT_EQ(model.cmbChannels.text(), "2");
        }
        if (!s.videoCodec)
            continue;
        // Every aspect has its sizes, the default size among them, and levels for each size.
        const TSize expected = GetDefaultFrameSize(aspect);
        EXPECT_GT(model.cmbFrameSize.count(), 2) << "aspect " << aspect;
        EXPECT_FALSE(model.IsCustomSelected(model.cmbFrameSize)) << "aspect " << aspect;
        EXPECT_FALSE(model.IsCustomSelected(model.cmbFrameRate)) << "aspect " << aspect;
        EXPECT_FALSE(model.IsCustomSelected(model.cmbVideoRate)) << "aspect " << aspect;
        EXPECT_EQ(param.szFrame.cx, expected.cx);
        EXPECT_EQ(param.szFrame.cy, expected.cy);
        EXPECT_LT(model.m_nLowVideoRate, model.m_nHighVideoRate);
        // The last entry is left out because it is not a listed size; EncodesAShortClip relies on
        // the same layout when it takes count - 2 as the smallest.
        for (int i = 0; i + 1 < model.cmbFrameSize.count(); ++i) {
            const TSize size = ParseFrameSizeText(model.cmbFrameSize.items[i]);
            // Choosing a size has to bring up bit-rate levels for that size, so the custom entry
            // must not end up selected.
            model.FrameSizeChosen(i);
            EXPECT_FALSE(model.IsCustomSelected(model.cmbVideoRate))
                << model.cmbFrameSize.items[i].toStdString();
            EXPECT_LE(model.m_nLowVideoRate, model.m_nStandardVideoRate) << size.cx << "x" << size.cy;
        }
    }
}

// Encodes one second of the pattern clip with the format's fresh settings at its smallest size.
TEST_P(ShippedFormat, EncodesAShortClip) {
    ASSERT_TRUE(vetest::testMedia().ok);
    const Shipped& s = GetParam();
    int32_t aspect = 0, frameRate = 0, videoRate = 0;
    QSize customFrame;
    bool hasCustom = false;
    TVideoParam param;
    FormatParamModel model({aspect, customFrame, frameRate, videoRate, hasCustom}, param);
    ASSERT_TRUE(model.LoadFormatParam(pfDir() + s.name + ".pf"));
    model.SetDefaultParam();
    if (s.videoCodec)
        model.FrameSizeChosen(model.cmbFrameSize.count() - 2); // the smallest listed size
    // Has to follow the size choice, since param is all that the engine calls below get to see.
    model.SaveParamFromeCtrl();

    vetest::TempDir dir;
    // strExt carries no dot, so the dot is part of the stem: "out." and "mp4" give out.mp4.
    const QString out = QString::fromStdString(dir.file("out.")) + param.strExt;
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    ASSERT_NE(vv, nullptr);
    // Times are in microseconds, so the scene lasts the one second that the duration check
    // expects.
    HSCENE scene = rdVECreateScene(0, 1000000);
    ASSERT_NE(rdVESceneAddMedia(scene, vetest::testMedia().clip.c_str()), nullptr);
    ASSERT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
    // A sound-only format has no picture, so no frame size is set for it.
    if (!param.bAudio) {
        ASSERT_EQ(rdVESetFrameSize(vv, param.szFrame.cx, param.szFrame.cy), VE_RESULT_OK);
    }
    ASSERT_EQ(ApplyOutputSettings(vv, param, out), VE_RESULT_OK);
    // The result is kept and checked only after the handle is destroyed, so a failed encoding
    // releases it as well.
    const int32_t encoded = rdVEEditMedia(vv);
    rdVEVirtualVideoDestory(vv);
    ASSERT_EQ(encoded, VE_RESULT_OK);

    const vetest::OutputInfo info = vetest::probeOutput(out.toStdString());
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.hasVideo, s.videoCodec != nullptr);
    EXPECT_EQ(info.hasAudio, s.audioCodec != nullptr);
    if (s.videoCodec) {
        EXPECT_EQ(info.videoCodec, s.videoCodec);
        EXPECT_EQ(info.width, param.szFrame.cx);
        EXPECT_EQ(info.height, param.szFrame.cy);
        // GIF stores frame delays in hundredths of a second, so many rates cannot be met exactly:
        // 15 fps with a delay of 7 plays at about 14.3, inside 1.0 but outside 0.5. The
        // std::string makes this a comparison of text and not of pointers.
        EXPECT_NEAR(info.fps, param.fFps, s.ext == std::string("gif") ? 1.0 : 0.5);
    }
    if (s.audioCodec) {
        EXPECT_EQ(info.audioCodec, s.audioCodec);
        EXPECT_EQ(info.channels, param.nChannels);
    }
    // Sound codecs write whole frames and may add padding, so the length is only near one second.
    EXPECT_NEAR(info.duration, 1.0, 0.15);
    // The ffmpeg command line decodes it whole without an error.
    EXPECT_TRUE(vetest::runFfmpeg({"-xerror", "-i", out.toStdString(), "-f", "null", "-"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, ShippedFormat, testing::ValuesIn(kShipped),
                         [](const testing::TestParamInfo<Shipped>& i) { return std::string(i.param.name); });

} // namespace

} // namespace ShippedFormatsTest_cpp
