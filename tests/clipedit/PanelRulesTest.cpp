// The property panel's rules without a window: filling from and storing into an edit record,
// Reset per page, the tab sets per kind and row, the tab strip's wrapping.
#include "clipedit/EditInfoMapping.h"
#include "clipedit/EditTabs.h"
#include "timeline/TimelineGlobals.h"

#include <gtest/gtest.h>

namespace PanelRulesTest_cpp {

using namespace ce;

namespace {
// The shared sample record for the load, store and reset tests. The beauty fields differ from one
// another, so a value loaded into a neighbour's row would be noticed. Changing a number here means
// changing the expected control values in those tests too.
TVideoEditInfo edited() {
    TVideoEditInfo e;
    e.fSpeed = 0.25; // 2.5 -> 2 (halves to even)
    e.nContrast = 40;
    // The record counts brightness to 128 where the slider counts to 50, so this loads as the
    // slider's 50, and a slider at -50 stores -128.
    e.nBrightness = 128;
    e.nSaturation = -20;
    e.nWhiteBalance = 15;
    e.nSharp = -60;
    e.nVignette = 70;
    e.nBeautyBlur = 11;
    e.nBeautyBright = 12;
    e.nBeautyTone = 13;
    e.nBeautyThinFace = -14;
    e.nBeautyBigEye = 15;
    e.fVolume = 1.5;
    e.fFadeIn = 0.3;
    e.fFadeOut = 1.25;
    e.bReversePlay = kTrue;
    e.nAudioEffect = 2;
    e.nAudioEQType = 3;
    // The slider holds the complement in percent: (1 - 0.7) * 100 = 30.
    e.fTransparency = 0.7;
    e.nScalePercent = 5000;
    e.bUseNsLevel = kTrue;
    e.nAudioNsLevel = 3;
    e.bKeepAspect_PictureInVideo = 0;
    return e;
}
} // namespace

// Volume and the fades are held in hundredths, so 1.5 loads as 150 and 1.25 s as 125, while speed
// is held in tenths.
TEST(EditInfoMapping, LoadsEveryFieldIntoItsControl) {
    const ClipPanelValues v = LoadPanelValues(edited());
    EXPECT_EQ(v[Member::Speed], 2);
    EXPECT_EQ(v[Member::Contrast], 40);
    EXPECT_EQ(v[Member::Brightness], 50);
    EXPECT_EQ(v[Member::Saturation], -20);
    EXPECT_EQ(v[Member::WhiteBalance], 15);
    EXPECT_EQ(v[Member::Sharp], -60);
    EXPECT_EQ(v[Member::Vignette], 70);
    EXPECT_EQ(v[Member::BeautyThinFace], -14);
    EXPECT_EQ(v[Member::BeautyBigEye], 15);
    EXPECT_EQ(v[Member::Volume], 150);
    EXPECT_EQ(v[Member::FadeIn], 30);
    EXPECT_EQ(v[Member::FadeOut], 125);
    EXPECT_TRUE(v.reversePlay);
    EXPECT_EQ(v.audioEffect, 2);
    EXPECT_EQ(v.audioEQType, 3);
    EXPECT_EQ(v[Member::Opacity], 30);
    EXPECT_EQ(v[Member::PictureInVideoScale], 5000);
    EXPECT_TRUE(v.useNsLevel);
    EXPECT_EQ(v[Member::NsLevel], 3);
    EXPECT_FALSE(v.keepAspectPictureInVideo);
    TVideoEditInfo none;
    // A stored scale of 0 means that no scale was recorded; it loads as 10000, which is 100 % in
    // hundredths of a percent, and not as a picture of no size.
    none.nScalePercent = 0;
    EXPECT_EQ(LoadPanelValues(none)[Member::PictureInVideoScale], 10000);
}

TEST(EditInfoMapping, StoreWritesThePanelAndLeavesOtherPagesAlone) {
    TVideoEditInfo e = edited();
    // The sample's 0.25 would not survive the trip, since it loads as 2 tenths. 0.5 loads as 5 and
    // stores as exactly 0.5.
    e.fSpeed = 0.5;
    e.nBkType = 2;
    e.strBKImage = QStringLiteral("bk.png");
    e.bHFlip = kTrue;
    e.nAngle = 90;
    e.ChromaKeyInfo.bEdgeSizeMode = kTrue;
    e.ChromaKeyInfo.bEnabled = kTrue;
    e.nMediaBlend = 4;
    e.strMediaMask = QStringLiteral("mask.png");
    e.rcCrop = {0.1f, 0.1f, 0.9f, 0.9f};
    // Store writes into an existing record, so the copy starts with the background, flip, angle,
    // blend, mask and crop already set. Starting from an empty record would hide whether Store
    // keeps the fields it has no value for.
    TVideoEditInfo stored = e;
    StorePanelValues(LoadPanelValues(e), &stored);
    EXPECT_NE(stored.bEdit, 0);
    EXPECT_DOUBLE_EQ(stored.fSpeed, 0.5);
    EXPECT_EQ(stored.nBrightness, 128);
    EXPECT_EQ(stored.nContrast, 40);
    EXPECT_EQ(stored.nBeautyBigEye, 15);
    EXPECT_DOUBLE_EQ(stored.fVolume, 1.5);
    EXPECT_DOUBLE_EQ(stored.fFadeOut, 1.25);
    EXPECT_NEAR(stored.fTransparency, 0.7, 1e-9) << "the opacity a clip had survives OK";
    EXPECT_EQ(stored.nBkType, 2);
    EXPECT_EQ(stored.strBKImage, e.strBKImage);
    EXPECT_EQ(stored.nAngle, 90);
    EXPECT_NE(stored.bHFlip, 0);
    EXPECT_NE(stored.ChromaKeyInfo.bEdgeSizeMode, 0) << "the chroma key's mode survives OK";
    EXPECT_EQ(stored.nMediaBlend, 4);
    EXPECT_EQ(stored.strMediaMask, e.strMediaMask);
    EXPECT_EQ(stored.rcCrop.Right, e.rcCrop.Right);

    // The second pass changes the controls and stores into the same record: speed 25 becomes 2.5,
    // and opacity 30 becomes 1 - 0.30 = 0.7.
    ClipPanelValues v = LoadPanelValues(e);
    v[Member::Brightness] = -50;
    v[Member::Opacity] = 30;
    v[Member::Speed] = 25;
    StorePanelValues(v, &stored);
    EXPECT_EQ(stored.nBrightness, -128);
    EXPECT_NEAR(stored.fTransparency, 0.7, 1e-9);
    EXPECT_DOUBLE_EQ(stored.fSpeed, 2.5);
}

// With the audio split off, the volume row loads as 0 although the record says 0.8. That 0 is for
// display only: if Store wrote it back, pressing OK would lose the clip's own volume.
TEST(EditInfoMapping, ASplitClipShowsNoVolumeButKeepsItsOwn) {
    TVideoEditInfo e;
    e.fVolume = 0.8;
    e.bSplitAudio = kTrue;
    const ClipPanelValues v = LoadPanelValues(e);
    EXPECT_EQ(v[Member::Volume], 0);
    TVideoEditInfo stored = e;
    StorePanelValues(v, &stored);
    EXPECT_DOUBLE_EQ(stored.fVolume, 0.8);
}

TEST(EditInfoMapping, ResetSetsOnlyItsPageBack) {
    const ClipPanelValues loaded = LoadPanelValues(edited());
    // ResetPage changes the values in place, so each case starts again from the loaded copy;
    // otherwise an earlier reset would hide what a later one touches.
    ClipPanelValues v = loaded;
    ResetPage(v, EditPage::ColorMix, false);
    for (Member m : kColorMixRows)
        EXPECT_EQ(v[m], 0);
    EXPECT_EQ(v[Member::BeautyBlur], 11);
    EXPECT_EQ(v[Member::Speed], 2);

    v = loaded;
    ResetPage(v, EditPage::Beauty, false);
    for (Member m : kBeautyRows)
        EXPECT_EQ(v[m], 0);
    EXPECT_EQ(v[Member::Contrast], 40);

    v = loaded;
    ResetPage(v, EditPage::Video, false);
    // 10 tenths is normal speed, so this row's neutral value is 10 and not 0.
    EXPECT_EQ(v[Member::Speed], 10);
    EXPECT_EQ(v[Member::Volume], 150) << "a video's Video page leaves its sound";

    // A music item: the speed row and the Audio page together.
    v = loaded;
    // The last argument marks a music item. It widens the same Video reset to volume, fades,
    // effect, equalizer and noise level, with 100 as the neutral volume.
    ResetPage(v, EditPage::Video, true);
    EXPECT_EQ(v[Member::Speed], 10);
    EXPECT_EQ(v[Member::Volume], 100);
    EXPECT_EQ(v[Member::FadeIn], 0);
    EXPECT_EQ(v[Member::FadeOut], 0);
    EXPECT_EQ(v.audioEffect, 0);
    EXPECT_EQ(v.audioEQType, 0);
    EXPECT_FALSE(v.useNsLevel);
    EXPECT_EQ(v[Member::Contrast], 40);
}

// The lists are compared in order, so these cases fix the tabs' sequence as well as their
// presence. The arguments are the item's kind, its row's kind, a still-picture flag that drops the
// Audio tab, and a subtitle flag.
TEST(EditTabs, TabSetsPerKindAndRow) {
    using T = EditTab;
    const QList<T> video{T::Video,     T::ColorMix, T::Beauty,  T::MediaAnimation,
                         T::ChromaKey, T::Audio,    T::KeyFrame};
    EXPECT_EQ(VisibleEditTabs(Material_TYPE_VIDEO, Material_TYPE_VIDEO, false, false), video);
    const QList<T> picture{T::Video, T::ColorMix, T::Beauty, T::MediaAnimation, T::ChromaKey, T::KeyFrame};
    EXPECT_EQ(VisibleEditTabs(Material_TYPE_VIDEO, Material_TYPE_VIDEO, true, false), picture);
    // The row decides here: the same video kind on a picture-in-video row gains Blend and Mask,
    // placed between Beauty and MediaAnimation.
    const QList<T> pip{T::Video,          T::ColorMix,  T::Beauty, T::Blend,   T::Mask,
                       T::MediaAnimation, T::ChromaKey, T::Audio,  T::KeyFrame};
    EXPECT_EQ(VisibleEditTabs(Material_TYPE_VIDEO, Material_TYPE_PICTUREINVIDEO, false, false), pip);
    const QList<T> sticker{T::Video, T::ColorMix,       T::Beauty,    T::Blend,
                           T::Mask,  T::MediaAnimation, T::ChromaKey, T::KeyFrame};
    EXPECT_EQ(VisibleEditTabs(Material_TYPE_ANIMATION, Material_TYPE_ANIMATION, true, false), sticker);
    EXPECT_EQ(VisibleEditTabs(Material_TYPE_MUSIC, Material_TYPE_MUSIC, false, false), QList<T>{T::Audio});
    EXPECT_EQ(VisibleEditTabs(Material_TYPE_RECORDAUDIO, Material_TYPE_RECORDAUDIO, false, false),
              QList<T>{T::Audio});
    for (int k :
         {Material_TYPE_FILTER, Material_TYPE_OVERLAY, Material_TYPE_VIDEOEFFECT, Material_TYPE_TRANS})
        EXPECT_EQ(VisibleEditTabs(k, k, false, false), QList<T>{T::Filter}) << k;
    EXPECT_EQ(VisibleEditTabs(Material_TYPE_TEXT, Material_TYPE_TEXT, false, false),
              (QList<T>{T::TextStyle, T::TextEffect}));
    EXPECT_EQ(VisibleEditTabs(Material_TYPE_TEXT, Material_TYPE_TEXT_AUDIO, false, true),
              (QList<T>{T::SubtitleEdit, T::SubtitleStyle}));
    // A kind without an editor gives an empty list here and -1 from EditTypeFor below, so callers
    // must allow for both.
    EXPECT_TRUE(VisibleEditTabs(Material_TYPE_SCALE, Material_TYPE_VIDEO, false, false).isEmpty());

    EXPECT_EQ(VideoTabCaptionKey(false, Material_TYPE_VIDEO), "btnEditVideo_TabVideo");
    EXPECT_EQ(VideoTabCaptionKey(true, Material_TYPE_VIDEO), "btnEditVideo_TabBasics");
    EXPECT_EQ(VideoTabCaptionKey(false, Material_TYPE_ANIMATION), "btnEditVideo_TabBasics");

    EXPECT_EQ(EditTypeFor(Material_TYPE_VIDEO, Material_TYPE_VIDEO), 0);
    EXPECT_EQ(EditTypeFor(Material_TYPE_VIDEO, Material_TYPE_PICTUREINVIDEO), 3);
    EXPECT_EQ(EditTypeFor(Material_TYPE_ANIMATION, Material_TYPE_ANIMATION), 3);
    EXPECT_EQ(EditTypeFor(Material_TYPE_TEXT, Material_TYPE_TEXT), 4);
    // A filter shares type 0 with a main-track video, so the edit type alone does not tell the two
    // apart.
    EXPECT_EQ(EditTypeFor(Material_TYPE_FILTER, Material_TYPE_FILTER), 0);
    EXPECT_EQ(EditTypeFor(Material_TYPE_SCALE, Material_TYPE_VIDEO), -1);
}

TEST(EditTabs, ManyTabsOnANarrowStripWrapIntoRows) {
    int rows = 0;
    const QVector<QPoint> one = WrapTabLabels({40, 40, 40}, 420, 1.0, &rows);
    EXPECT_EQ(rows, 1);
    // Labels start 30 in, and each next one follows the previous width plus a gap of 32: 30 + 40 +
    // 32 = 102, then 174.
    EXPECT_EQ(one, (QVector<QPoint>{{30, 0}, {102, 0}, {174, 0}}));
    const QVector<QPoint> wrapped = WrapTabLabels({60, 60, 60, 60}, 250, 1.0, &rows);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(wrapped[0], QPoint(30, 0));
    EXPECT_EQ(wrapped[1], QPoint(122, 0)); // 122 + 60 <= 250
    EXPECT_EQ(wrapped[2], QPoint(30, 34)); // 214 + 60 > 250: a new row
    // A new row starts at the left margin again, 34 lower.
    EXPECT_EQ(wrapped[3], QPoint(122, 34));
    // The scale factor applies to the margin: 30 * 2.0 = 60.
    EXPECT_EQ(WrapTabLabels({60}, 420, 2.0, &rows).front(), QPoint(60, 0));
    EXPECT_TRUE(WrapTabLabels({}, 420, 1.0, &rows).isEmpty());
    // The row count is written for an empty list too, so a count left by an earlier call does not
    // linger.
    EXPECT_EQ(rows, 0);
}

} // namespace PanelRulesTest_cpp
