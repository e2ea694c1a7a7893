// A clip's edit settings sent to real engine media, read back from the engine's model.
#include "engine/ClipSettings.h"

#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ClipSettingsTest_cpp {

using vetest::testMedia;

namespace {

// One second in the units of the engine's times: a fade of 0.5 s is read back below as 500000.
constexpr int64_t S = 1000000;

// Runs the reader while the handle is locked and hands back its result. The plain auto return type
// drops references, so what comes out is a value, made before the lock is released. A reader must
// therefore return copies, not pointers into the model.
template <class T, class F> auto readModel(VEHandle_* handle, ve::Kind kind, F read) {
    ve::Locked lk(handle, kind);
    EXPECT_TRUE(static_cast<bool>(lk));
    return read(lk.as<T>());
}
// The settings of an engine media, copied out under its lock.
struct MediaCopy {
    // The fields stand in the order in which mediaOf lists its values, and the two must be changed
    // together.
    int64_t cutEnd = 0, timelineStart = 0, timelineEnd = 0;
    ve::DisplayMode displayMode{};
    uint32_t backgroundColour = 0;
    double speed = 0;
    SLIDE_RECT crop{};
    int32_t angle = 0;
    ve::Flip flip{};
    double opacity = 0;
    ve::AudioSettings audio;
    ve::PictureEffects effects;
};
MediaCopy mediaOf(HMEDIA m) {
    return readModel<ve::Media>(m, ve::Kind::Media, [](const ve::Media& x) {
        // Filled by position. The three times share one type, so two of them swapped here would
        // still compile and only show as wrong numbers in the tests.
        return MediaCopy{x.cutEnd, x.timelineStart, x.timelineEnd, x.displayMode, x.backgroundColour,
                         x.speed,  x.crop,          x.angle,       x.flip,        x.opacity,
                         x.audio,  x.effects};
    });
}
struct AudioCopy {
    double speed = 0;
    ve::AudioSettings audio;
};
AudioCopy audioOf(HAUDIOMEDIA a) {
    return readModel<ve::AudioMedia>(a, ve::Kind::AudioMedia, [](const ve::AudioMedia& x) {
        return AudioCopy{x.speed, x.audio};
    });
}
// Returns both ends as one pair, so that a test compares the whole span in one expectation.
std::pair<int64_t, int64_t> sceneSpan(HSCENE s) {
    return readModel<ve::Scene>(s, ve::Kind::Scene, [](const ve::Scene& x) {
        return std::pair{x.start, x.end};
    });
}

// Gives each test its own virtual video and a description of a 2 s source, 160 by 120. Tests that
// need a media call addScene first; they may change info before they apply settings, since it is
// the description that is passed along and not something read back from the file.
class ClipSettings : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can count on the
    // media files and a virtual video being there.
    void SetUp() override {
        ASSERT_TRUE(testMedia().ok);
        vv = rdVEVirtualVideoCreate();
        ASSERT_NE(vv, nullptr);
        info.nTotalTime = 2 * S;
        info.nWidth = 160;
        info.nHeight = 120;
    }
    // Only the virtual video is destroyed here; the scene and media handles are not released one
    // by one.
    void TearDown() override { rdVEVirtualVideoDestory(vv); }
    // Builds a 2 s scene, puts the file into it and only then adds the scene to the virtual video.
    // The function returns void because ASSERT macros need that; a failed one leaves this helper,
    // not the test that called it.
    void addScene(bool pip, const std::string& file) {
        scene = pip ? rdVECreatePIPScene(0, 2 * S) : rdVECreateScene(0, 2 * S);
        ASSERT_NE(scene, nullptr);
        media = rdVESceneAddMedia(scene, file.c_str());
        ASSERT_NE(media, nullptr);
        ASSERT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
    }

    HVIRTUALVIDEO vv = nullptr;
    HSCENE scene = nullptr;
    HMEDIA media = nullptr;
    TAddVideoInfo info;
};

} // namespace

// Nearly every setting gets a value of its own, so that one sent to the wrong place shows up as a
// wrong number.
TEST_F(ClipSettings, PictureColourAndSoundSettingsReachTheMedia) {
    addScene(false, testMedia().clip);
    TVideoEditInfo e;
    e.nAngle = 90;
    e.rcCrop = {0.1f, 0.1f, 0.9f, 0.8f};
    // Flags in these records are switched on with -1. Both flips are set, and they must arrive
    // joined as the single value Both.
    e.bHFlip = -1;
    e.bVFlip = -1;
    e.nContrast = 10, e.nSaturation = 20, e.nBrightness = 30, e.nWhiteBalance = 40, e.nSharp = 50;
    e.nVignette = 60, e.nBeautyBlur = 5, e.nBeautyBright = 6, e.nBeautyTone = 7, e.nBeautyBigEye = 8;
    e.nBeautyThinFace = 9, e.nMediaBlend = 2;
    e.nBkType = 0;
    // The three bytes are 0, 128 and 255 from the lowest up, which makes 0xFF8000. They all
    // differ, so a changed byte order would be noticed.
    e.nBkColor = 0 | (128 << 8) | (255 << 16);
    e.ChromaKeyInfo.bEnabled = -1;
    e.ChromaKeyInfo.bEdgeSizeMode = -1;
    e.ChromaKeyInfo.clrChromaKey = 0x00FF00;
    e.ChromaKeyInfo.nAlphaLower = 40;
    e.ChromaKeyInfo.nEdgeSize = 30;
    e.fVolume = 0.5;
    e.fFadeIn = 0.5;
    e.fFadeOut = 0.25;
    e.fSpeed = 2;
    e.nAudioEffect = 2;
    e.bUseNsLevel = -1;
    e.nAudioNsLevel = 3;
    ApplyVideoEditInfo(scene, media, info, &e, 4 * S, 5 * S, Material_TYPE_VIDEO, true);

    const MediaCopy m = mediaOf(media);
    EXPECT_EQ(m.angle, 90);
    EXPECT_FLOAT_EQ(m.crop.Left, 0.1f);
    EXPECT_FLOAT_EQ(m.crop.Bottom, 0.8f);
    EXPECT_EQ(m.flip, ve::Flip::Both);
    EXPECT_EQ(m.effects.contrast, 10);
    EXPECT_EQ(m.effects.saturation, 20);
    EXPECT_EQ(m.effects.bright, 30);
    EXPECT_EQ(m.effects.whiteBalance, 40);
    EXPECT_EQ(m.effects.sharp, 50);
    EXPECT_EQ(m.effects.vignette, 60);
    EXPECT_EQ(m.effects.beautyBlur, 5);
    EXPECT_EQ(m.effects.thinFace, 9);
    // The record keeps the blend as a number, and 2 must arrive as Screen.
    EXPECT_EQ(m.effects.blendMode, ve::BlendMode::Screen);
    EXPECT_EQ(m.displayMode, ve::DisplayMode::FitColour);
    // The record's 0xFF8000 moves up by one byte and the free low byte is filled with 0xFF, giving
    // 0xFF8000FF. The fully clear background in the next test is 0 in that byte too.
    EXPECT_EQ(m.backgroundColour, 0xFF8000FFu);
    EXPECT_TRUE(m.effects.chromaKey.enabled);
    // The key colour 0x00FF00 has only its middle byte set: green arrives as 255 and red as 0.
    EXPECT_EQ(m.effects.chromaKey.green, 255);
    EXPECT_EQ(m.effects.chromaKey.red, 0);
    EXPECT_EQ(m.effects.chromaKey.alphaLower, 40);
    EXPECT_EQ(m.effects.chromaKey.alphaUpper, 0); // edge mode sends no upper bound
    EXPECT_EQ(m.effects.chromaKey.edgeSize, 30);
    EXPECT_TRUE(m.effects.animation.configPath.empty());
    EXPECT_DOUBLE_EQ(m.audio.volume, 0.5);
    // Seconds become microseconds: 0.5 s is 500000 and 0.25 s is 250000. Together they take 0.75 s
    // of the 1 s item, so neither is shortened.
    EXPECT_EQ(m.audio.fadeIn, 500000);
    EXPECT_EQ(m.audio.fadeOut, 250000);
    EXPECT_EQ(m.audio.effect, 2);
    EXPECT_EQ(m.audio.noiseLevel, 3);
    EXPECT_DOUBLE_EQ(m.speed, 2.0);
    // The place from 4 s to 5 s goes to the scene. The media's own span counts from the start of
    // its scene, so it runs from 0 to 1 s.
    EXPECT_EQ(m.timelineStart, 0);
    EXPECT_EQ(m.timelineEnd, S);
    EXPECT_EQ(sceneSpan(scene), std::make_pair(4 * S, 5 * S));
}

// Fades longer than the item together are shortened in proportion to fit it; the record keeps
// what the user set. A background picture kind shows the clip over a clear background.
TEST_F(ClipSettings, FadesFitTheItemAndAPictureBackgroundIsClear) {
    addScene(false, testMedia().clip);
    TVideoEditInfo e;
    e.fFadeIn = 1.5;
    e.fFadeOut = 0.5;
    e.nBkType = 2;
    e.strBKImage = QStringLiteral("/no/such/picture.png");
    ApplyVideoEditInfo(scene, media, info, &e, 4 * S, 5 * S, Material_TYPE_VIDEO, true);
    const MediaCopy m = mediaOf(media);
    // The item lasts 1 s and the fades ask for 1.5 + 0.5 = 2 s, so both are halved, to 0.75 s and
    // 0.25 s.
    EXPECT_EQ(m.audio.fadeIn, 750000);
    EXPECT_EQ(m.audio.fadeOut, 250000);
    EXPECT_DOUBLE_EQ(e.fFadeIn, 1.5);
    EXPECT_EQ(m.displayMode, ve::DisplayMode::FitColour) << "the same mode with or without the picture";
    EXPECT_EQ(m.backgroundColour, 0u);
}

// The record has no cut end and the call gives no span (0 to 0). The length then comes from
// info.nTotalTime, 2 s.
TEST_F(ClipSettings, UnsetCutSpanBecomesTheWholeSourceAndIsKept) {
    addScene(false, testMedia().clip);
    TVideoEditInfo e;
    ApplyVideoEditInfo(scene, media, info, &e, 0, 0, Material_TYPE_VIDEO, true);
    // The cut end is written back into the caller's record, so the record is an output of this
    // call as well as an input.
    EXPECT_EQ(e.nCutEndTime, 2 * S);
    const MediaCopy m = mediaOf(media);
    EXPECT_EQ(m.cutEnd, 2 * S);
    EXPECT_EQ(m.timelineEnd, 2 * S); // no span given: the cut's length
}

TEST_F(ClipSettings, MuteAndSplitSoundWinOverTheVolume) {
    addScene(false, testMedia().clip);
    // A fresh record in each pass leaves only one flag on: mute in the first, split sound in the
    // second. Each must silence the clip by itself, and the volume of 3 would show if it did not.
    for (int which = 0; which < 2; ++which) {
        TVideoEditInfo e;
        e.fVolume = 3;
        (which == 0 ? e.bMute : e.bSplitAudio) = -1;
        ApplyVideoEditInfo(scene, media, info, &e, 0, 2 * S, Material_TYPE_VIDEO, true);
        EXPECT_DOUBLE_EQ(mediaOf(media).audio.volume, 0.0) << which;
    }
}

TEST_F(ClipSettings, SpeedNotAboveZeroPlaysAtNormalSpeed) {
    addScene(false, testMedia().clip);
    TVideoEditInfo e;
    e.fSpeed = 0;
    ApplyVideoEditInfo(scene, media, info, &e, 0, 2 * S, Material_TYPE_VIDEO, true);
    // The corrected speed is stored in the record too, not only sent to the media.
    EXPECT_EQ(e.fSpeed, 1.0);
    EXPECT_DOUBLE_EQ(mediaOf(media).speed, 1.0);
}

// Here info.bAudio marks the source as sound only. The picture settings are all given values other
// than their defaults, so finding the defaults in the media proves that they were held back.
TEST_F(ClipSettings, AudioOnlyMediaGetTimingAndSoundButNoPicture) {
    addScene(false, testMedia().mp3);
    info.bAudio = -1;
    info.nTotalTime = S;
    TVideoEditInfo e;
    e.nAngle = 180;
    e.bHFlip = -1;
    e.nBrightness = 100;
    e.fVolume = 2;
    e.fFadeIn = 0.5;
    e.arrRcMosaic = {{0.1f, 0.1f, 0.2f, 0.2f}};
    ApplyVideoEditInfo(scene, media, info, &e, 0, S, Material_TYPE_VIDEO, true);
    ApplyMosaicDelogo(media, info.bAudio, &e, true);
    const MediaCopy m = mediaOf(media);
    EXPECT_EQ(m.angle, 0);
    EXPECT_EQ(m.flip, ve::Flip::None);
    EXPECT_EQ(m.effects.bright, 0);
    EXPECT_TRUE(m.effects.mosaics.empty());
    // A factor above 1 arrives as it is and is not cut down to 1.
    EXPECT_DOUBLE_EQ(m.audio.volume, 2.0);
    EXPECT_EQ(m.audio.fadeIn, 500000);
    // The cut end was not set, so it takes the total time, which this test lowered to 1 s.
    EXPECT_EQ(m.cutEnd, S);
}

TEST_F(ClipSettings, PictureInPictureGetsOpacityAndNoMaskForTheNoneTile) {
    addScene(true, testMedia().clip);
    QTemporaryDir dir;
    const QString none = dir.filePath("None.PNG");
    QFile f(none);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file really exists, so the empty mask path below comes from its name and not from a
    // missing file.
    f.write("x");
    f.close();
    TVideoEditInfo e;
    e.fTransparency = 0.25;
    e.strMediaMask = none;
    e.nBkType = 0;
    e.nBkColor = 0xFF;
    ApplyVideoEditInfo(scene, media, info, &e, 0, 2 * S, Material_TYPE_PICTUREINVIDEO, true);
    const MediaCopy m = mediaOf(media);
    // In spite of the field's name the value is passed on as opacity, unchanged: 0.25 stays 0.25
    // and does not become 0.75.
    EXPECT_DOUBLE_EQ(m.opacity, 0.25);
    EXPECT_TRUE(m.effects.maskPath.empty());
    EXPECT_EQ(m.backgroundColour, 0x000000FFu); // background settings are for the main track only
}

TEST_F(ClipSettings, MosaicAndLogoAreasFollowTheCrop) {
    addScene(false, testMedia().clip);
    TVideoEditInfo e;
    e.rcCrop = {0.5f, 0.5f, 1, 1};
    e.arrRcMosaic = {{0.5f, 0.5f, 0.75f, 0.75f}, {0, 0, 0.25f, 0.25f}}; // the second lies outside
    e.arrRcDelogo = {{0.75f, 0.75f, 1, 1}};
    // The second argument says whether the media is sound only, the last whether areas are
    // converted to the crop.
    ApplyMosaicDelogo(media, false, &e, true);
    MediaCopy m = mediaOf(media);
    ASSERT_EQ(m.effects.mosaics.size(), 1u);
    // The crop starts at 0.5 and is 0.5 wide, so the right edge at 0.75 becomes (0.75 - 0.5) / 0.5
    // = 0.5. The logo area's left edge, also 0.75, gives the same number.
    EXPECT_FLOAT_EQ(m.effects.mosaics[0].rect.Right, 0.5f);
    ASSERT_EQ(m.effects.delogos.size(), 1u);
    EXPECT_FLOAT_EQ(m.effects.delogos[0].rect.Left, 0.5f);
    // Applied again, the areas are replaced, not added.
    ApplyMosaicDelogo(media, false, &e, true);
    m = mediaOf(media);
    EXPECT_EQ(m.effects.mosaics.size(), 1u);
    EXPECT_EQ(m.effects.delogos.size(), 1u);
    // Without the crop the areas go as they are.
    ApplyMosaicDelogo(media, false, &e, false);
    // Both mosaics arrive now: the second was left out only because it lay outside the crop.
    EXPECT_EQ(mediaOf(media).effects.mosaics.size(), 2u);
}

// The engine crops and applies the areas before it turns the picture: whatever the turn, an
// area goes to the media relative to the crop as stored.
TEST_F(ClipSettings, AreasOfATurnedClipFollowTheUnturnedCrop) {
    addScene(false, testMedia().clip);
    TVideoEditInfo e;
    e.rcCrop = {0.5f, 0, 1, 1};
    e.arrRcMosaic = {{0.5f, 0, 1, 0.5f}};
    // The crop is the right half and the area is the upper half of it, which gives 0, 0, 1, 0.5.
    // That shape is not the same after a quarter turn, so an area turned by mistake would fail.
    // One mosaic per pass also relies on each call replacing the last one's areas.
    for (int angle : {0, 90, 180, 270, -90}) {
        SCOPED_TRACE(angle);
        e.nAngle = angle;
        ApplyMosaicDelogo(media, false, &e, true);
        const MediaCopy m = mediaOf(media);
        ASSERT_EQ(m.effects.mosaics.size(), 1u);
        const SLIDE_RECT r = m.effects.mosaics[0].rect;
        EXPECT_FLOAT_EQ(r.Left, 0);
        EXPECT_FLOAT_EQ(r.Top, 0);
        EXPECT_FLOAT_EQ(r.Right, 1);
        EXPECT_FLOAT_EQ(r.Bottom, 0.5f);
    }
}

TEST_F(ClipSettings, AudioItemSettingsAndEqualizer) {
    HAUDIOMEDIA a = rdVEAddAudioMedia(vv, testMedia().mp3.c_str(), 1.0, 0, S, 0, S);
    ASSERT_NE(a, nullptr);
    TImageVideo item;
    item.SetMaterialType(Material_TYPE_MUSIC);
    // A reference into the item itself, so the mute set further down is seen by the next apply.
    TVideoEditInfo& e = *item.VideoEditInfo();
    e.fVolume = 1.5;
    e.fFadeIn = 0.2;
    e.fFadeOut = 0.3;
    e.fSpeed = -1; // treated as normal speed
    e.nAudioEffect = 1;
    e.bUseNsLevel = 0;
    e.nAudioNsLevel = 4;
    item.m_ArrayAudioEQData = {1, 2, 3}; // fewer gains than bands: the rest stay flat
    ApplyAudioMediaSettings(a, &item);
    // The standard band centres reach the engine; the item's record is only read.
    EXPECT_TRUE(item.m_ArrayFrequency.isEmpty());
    const AudioCopy m = audioOf(a);
    EXPECT_EQ(m.audio.equalizer.frequencies[0], 31);
    // There are ten bands, 0 to 9. The three gains fill bands 0 to 2, so band 3 is the first that
    // must stay at 0.
    EXPECT_EQ(m.audio.equalizer.frequencies[9], 16000);
    EXPECT_DOUBLE_EQ(m.audio.volume, 1.5);
    EXPECT_EQ(m.audio.fadeIn, 200000);
    EXPECT_EQ(m.audio.fadeOut, 300000);
    EXPECT_DOUBLE_EQ(m.speed, 1.0);
    EXPECT_EQ(m.audio.effect, 1);
    EXPECT_EQ(m.audio.noiseLevel, 0); // the level counts only when switched on
    EXPECT_FLOAT_EQ(m.audio.equalizer.gains[2], 3);
    EXPECT_FLOAT_EQ(m.audio.equalizer.gains[3], 0);
    // Muted: factor 0 whatever the volume.
    e.bMute = -1;
    ApplyAudioMediaSettings(a, &item);
    EXPECT_DOUBLE_EQ(readModel<ve::AudioMedia>(a, ve::Kind::AudioMedia,
                                               [](const ve::AudioMedia& x) { return x.audio.volume; }),
                     0.0);
    // No gains any more (a tried curve put back by undo or Cancel): the engine's curve goes flat.
    item.m_ArrayAudioEQData.clear();
    ApplyAudioMediaSettings(a, &item);
    EXPECT_TRUE(audioOf(a).audio.equalizer.isFlat());
}

// Leaves out one part per call. The record asks for a turn of 90 degrees, so an angle of 0 at the
// end shows that nothing reached the media.
TEST_F(ClipSettings, MissingPartsDoNothing) {
    addScene(false, testMedia().clip);
    TVideoEditInfo e;
    e.nAngle = 90;
    ApplyVideoEditInfo(nullptr, media, info, &e, 0, 0, 0, true);
    ApplyVideoEditInfo(scene, nullptr, info, &e, 0, 0, 0, true);
    ApplyVideoEditInfo(scene, media, info, nullptr, 0, 0, 0, true);
    ApplyMosaicDelogo(nullptr, false, &e, true);
    ApplyAudioMediaSettings(nullptr, nullptr);
    ApplyAudioEQ(nullptr, media, nullptr);
    EXPECT_EQ(mediaOf(media).angle, 0);
    // The record is untouched as well: a complete call would have filled in the cut end, as the
    // test of the unset cut span shows.
    EXPECT_EQ(e.nCutEndTime, 0);
}

} // namespace ClipSettingsTest_cpp
