// An export shows what the preview shows: a timeline with an edited main clip (crop, brightness,
// saturation, sharpness, double speed, a quarter turn, half volume, a fade in, an equalizer gain, a
// blurred background, a mosaic area and key frames that move and shrink the picture), a picture-in-video clip
// (strong contrast, vignette, white balance, skin smoothing and tone), a transition, a zoom item
// and a caption is exported at the player's size; frames of the file at several times are compared
// with the player's frames of the same times.
#include "core/DataPaths.h"
#include "core/OutputGlobals.h"
#include "engine/EngineBridge.h"
#include "export/ExportGlobals.h"
#include "export/ExportPlan.h"
#include "export/FormatParamModel.h"
#include "export/ThreadExport.h"
#include "support/BridgeFixture.h"
#include "support/EngineHandles.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineRow.h"
#include "timeline/TrackRows.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace ExportMatchesPreviewTest_cpp {

using namespace tl;

namespace {

constexpr int kW = 160, kH = 90; // the player's picture and the export's frame
// Frames of the file against the player's: H.264 at this size keeps well above this; a lost edit
// (no crop, no turn, no zoom, ...) falls far below it.
constexpr double kMinPsnr = 30.0;

// Peak signal-to-noise ratio over blue, green and red of two BGRA pictures of kW × kH.
double psnr(const uint8_t* a, int strideA, const uint8_t* b, int strideB) {
    double sum = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) {
                const double d = double(a[y * strideA + x * 4 + c]) - double(b[y * strideB + x * 4 + c]);
                sum += d * d;
            }
    const double mse = sum / (kW * kH * 3);
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

TVideoParam mp4Param() {
    int32_t aspect = 0, rate = 0, vrate = 0;
    QSize custom;
    bool hasCustom = false;
    TVideoParam param;
    ex::FormatParamModel model({aspect, custom, rate, vrate, hasCustom}, param);
    EXPECT_TRUE(model.LoadFormatParam(ProgramDataDir() + "pf/MP4.pf"));
    model.SetDefaultParam();
    model.SaveParamFromeCtrl();
    param.szFrame = {kW, kH};
    param.fFps = 25;
    param.nVideoRate = 4000; // high enough that coding noise stays far below the threshold
    return param;
}

class ExportMatchesPreview : public ::testing::Test, public bridgetest::TimelineOnBridge {
protected:
    ExportMatchesPreview() {
        g_bCancelExport = false;
        player.resize(kW, kH);
        player.show(); // the engine draws the preview at the widget's shown size
        bridge.SetPlayerSize(kW, kH);
        EXPECT_TRUE(bridge.CreateVirualVideo(&player, float(kW) / float(kH)));
    }
    ~ExportMatchesPreview() override {}
    TImageVideo* add(int rowType, int64_t at) {
        MaterialTile t = bridgetest::VideoTile(vetest::testMedia().clip, 2 * S);
        t.FAddVideoInfo.bHasAudioTrack = -1;
        g_nSeekTime = at;
        return ed.AddMaterialToTimeLine(&t, rowType, false, false, nullptr, at);
    }
    QString picture(const char* name, const QImage& img) {
        const QString path = QString::fromStdString(dir.file(name));
        EXPECT_TRUE(img.save(path));
        return path;
    }
    // The preview's picture at a time, drawn anew (sought from a neighbouring time first).
    QImage previewAt(int64_t t) {
        for (int64_t at : {t + 40000, t}) {
            QSignalSpy frames(&player, &PlayerWidget::framePresented);
            bridge.SeekToTime(true, at);
            QElapsedTimer waited;
            waited.start();
            while (player.frameTime() != at && waited.elapsed() < 10000)
                frames.wait(200);
        }
        EXPECT_EQ(player.frame().size(), QSize(kW, kH));
        return player.frame().convertToFormat(QImage::Format_ARGB32);
    }
    void buildTimeline() {
        ASSERT_TRUE(vetest::testMedia().ok);
        a = add(Material_TYPE_VIDEO, 0);
        b = add(Material_TYPE_VIDEO, 0);
        ASSERT_TRUE(a && b);
        // The main clip's edits, as the edit panel stores them: one edit step.
        TVideoEditInfo e;
        CopyVideoEditInfo(a->VideoEditInfo(), &e);
        e.bEdit = -1;
        e.rcCrop = {0.1f, 0.1f, 0.9f, 0.8f};
        e.nBrightness = 140;
        e.nSaturation = -60;
        e.nSharp = 40;
        e.fSpeed = 2;
        e.nAngle = 90;
        e.fVolume = 0.5;
        e.fFadeIn = 0.3;
        e.nBkType = 1; // the blurred copy fills the sides
        e.arrRcMosaic = {SLIDE_RECT{0.6f, 0.1f, 0.9f, 0.4f}};
        ASSERT_TRUE(ed.EditItem(a, e));
        ASSERT_EQ(a->Duration(), S) << "double speed halves the clip";
        a->m_ArrayAudioEQData = QVector<float>{12, 12, 0, 0, 0, 0, 0, 0, 0, 0};
        // Key frames: the picture shrinks to half its size and moves a quarter of the frame right
        // and down by the end.
        a->SetrcMediaPos({0, 0, 1, 1});
        auto k0 = std::make_unique<KEYFRAME_DATA>();
        k0->FrameParam = {0, {0, 0, 1, 1}, 0, 1};
        auto k1 = std::make_unique<KEYFRAME_DATA>();
        k1->FrameParam = {a->Duration(), {0, 0, 1, 1}, 0, 1};
        k1->KeyFrameScale = 5000;
        k1->fKeyFrameLeft = 0.25;
        k1->fKeyFrameTop = 0.25;
        a->GetKeyFrameData(std::move(k0), false);
        a->GetKeyFrameData(std::move(k1), false);
        bridge.RefreshScene(a, false);

        // A transition between the clips and a zoom item on the second.
        QImage wipe(64, 48, QImage::Format_Grayscale8);
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 48; ++y)
                wipe.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
        MaterialTile trans;
        trans.FnType = Material_TYPE_TRANS;
        trans.FAddVideoInfo.nTotalTime = 400000;
        trans.strMaterialPath = picture("wipe.png", wipe);
        trans.strMaterialType = QStringLiteral("image");
        ASSERT_TRUE(ed.AddTransToDestVideo(&trans, a, false));
        ASSERT_TRUE(ed.AddScaleToLineTime(b, 200000, 800000, {0.25f, 0.25f, 0.75f, 0.75f}, true));

        // A picture-in-video clip (muted) in the upper left, and a caption over everything.
        pip = add(Material_TYPE_PICTUREINVIDEO, 800000);
        ASSERT_TRUE(pip);
        pip->SetrcMediaPos({0.02f, 0.02f, 0.35f, 0.4f});
        TVideoEditInfo pe;
        CopyVideoEditInfo(pip->VideoEditInfo(), &pe);
        pe.bEdit = -1;
        pe.bMute = -1;
        // Strong colour and beauty settings: both the player and the file draw them.
        pe.nContrast = 70;
        pe.nVignette = 90;
        pe.nWhiteBalance = 40;
        pe.nBeautyBlur = 60;
        pe.nBeautyTone = 50;
        ASSERT_TRUE(ed.EditItem(pip, pe));
        bridge.RefreshScene(pip, false); // what the edit panel does after its edit step

        MaterialTile text;
        text.FnType = Material_TYPE_TEXT;
        text.FAddVideoInfo.nTotalTime = 2 * S;
        g_nSeekTime = 500000;
        caption = ed.AddMaterialToTimeLine(&text, Material_TYPE_TEXT, false, false, nullptr, 500000);
        ASSERT_TRUE(caption);
        QImage red(64, 16, QImage::Format_ARGB32);
        red.fill(QColor(220, 30, 30));
        TTextInfo t;
        t.strSaveImg = picture("caption.png", red);
        t.rcPos = {0.3f, 0.8f, 0.7f, 0.95f};
        caption->ArrTextInfo = {t};
        ASSERT_TRUE(bridge.AddScene(caption, Material_TYPE_TEXT));
        ASSERT_NE(vetest::captionHandle(caption, 0), nullptr);
        bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    }

    vetest::TempDir dir;
    TImageVideo *a = nullptr, *b = nullptr, *pip = nullptr, *caption = nullptr;
};

} // namespace

TEST_F(ExportMatchesPreview, FramesSoundAndLengthOfTheFileFollowThePreview) {
    buildTimeline();
    const int64_t total = g_nTotalTime;
    ASSERT_EQ(total, 3 * S) << "1 s of the fast clip and 2 s of the other";

    const TVideoParam p = mp4Param();
    const QString path = QString::fromStdString(dir.file("edited.mp4"));
    {
        TThreadExport job(ex::SnapshotProject(g_ListItem, 0, QSize(kW, kH)), p, TSize{1920, 1080}, path);
        job.wait();
        ASSERT_EQ(job.result(), 1);
    }
    const vetest::OutputInfo info = vetest::probeOutput(path.toStdString());
    ASSERT_TRUE(info.opened);
    ASSERT_EQ(info.width, kW);
    ASSERT_EQ(info.height, kH);
    EXPECT_NEAR(info.videoDuration, double(total) / S, 1.0 / p.fFps + 1e-3) << "the preview's length";

    // Times inside the fade, the key-frame move, the transition, the zoom, the picture in video
    // and the caption; each lies on a frame of the file (25 per second).
    for (int64_t t : {160000, 480000, 920000, 1040000, 1400000, 2000000, 2800000}) {
        SCOPED_TRACE(t);
        const QImage shown = previewAt(t);
        ASSERT_EQ(shown.size(), QSize(kW, kH));
        int w = 0, h = 0;
        const std::vector<uint8_t> file = vetest::pictureAt(path.toStdString(), double(t) / S, w, h);
        ASSERT_EQ(w, kW);
        const double q = psnr(shown.constBits(), int(shown.bytesPerLine()), file.data(), kW * 4);
        EXPECT_GT(q, kMinPsnr);
    }

    // Sound: the edited clip plays at half volume after its fade in; the second clip at full
    // volume; the muted picture in video adds nothing.
    const std::string f = path.toStdString();
    const double fading = vetest::soundLevel(f, 0.0, 0.1), half = vetest::soundLevel(f, 0.45, 0.9);
    const double full = vetest::soundLevel(f, 1.5, 2.5);
    ASSERT_GT(full, 0.05);
    EXPECT_NEAR(half / full, 0.5, 0.08);
    EXPECT_LT(fading, half * 0.7);
}

// A clip played from its reversed copy, flipped, over a red background picture, with a voice
// effect: the file starts with the source's last picture and shows the same frames as the player.
TEST_F(ExportMatchesPreview, ReversedFlippedClipOverAPictureBackground) {
    ASSERT_TRUE(vetest::testMedia().ok);
    a = add(Material_TYPE_VIDEO, 0);
    ASSERT_TRUE(a);
    const std::string reversed = dir.file("reversed.mp4");
    HMEDIAREVERSE job = rdVEMediaReverseCreate();
    ASSERT_EQ(rdVEMediaReverseSetInputFile(job, vetest::testMedia().clip.c_str()), VE_RESULT_OK);
    ASSERT_EQ(rdVEMediaReverseSetOutputPath(job, reversed.c_str()), VE_RESULT_OK);
    ASSERT_EQ(rdVEMediaReverseEncode(job), VE_RESULT_OK);
    rdVEMediaReverseClose(job);
    QImage red(32, 18, QImage::Format_RGB32);
    red.fill(QColor(230, 20, 20));
    TVideoEditInfo e;
    CopyVideoEditInfo(a->VideoEditInfo(), &e);
    e.bEdit = -1;
    e.bReversePlay = -1;
    e.strReverseFile = QString::fromStdString(reversed);
    e.bHFlip = -1;
    e.nBkType = 2;
    e.strBKImage = picture("red.png", red);
    e.nAudioEffect = 6;
    ASSERT_TRUE(ed.EditItem(a, e));
    bridge.RecreateMedia(a); // what reverse play does: the media opens the reversed copy
    bridge.RefreshScene(a, false);
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    ASSERT_NE(vetest::backgroundHandle(a), nullptr);

    const QString path = QString::fromStdString(dir.file("reversed-out.mp4"));
    {
        TThreadExport job(ex::SnapshotProject(g_ListItem, 0, QSize(kW, kH)), mp4Param(), TSize{1920, 1080},
                          path);
        job.wait();
        ASSERT_EQ(job.result(), 1);
    }
    for (int64_t t : {0, 800000, 1600000}) {
        SCOPED_TRACE(t);
        const QImage shown = previewAt(t);
        int w = 0, h = 0;
        const std::vector<uint8_t> file = vetest::pictureAt(path.toStdString(), double(t) / S, w, h);
        ASSERT_EQ(w, kW);
        EXPECT_GT(psnr(shown.constBits(), int(shown.bytesPerLine()), file.data(), kW * 4), kMinPsnr);
        // The 4:3 clip leaves the sides of the 16:9 frame to the red picture.
        EXPECT_GT(vetest::greyAt(file, kW, 4, kH / 2), 60);
        EXPECT_GT(file[size_t((kH / 2) * kW + 4) * 4 + 2], 180) << "red at the left edge";
    }
    // Mirrored, the pattern's flat grey half lies on the right: at t = 0 it is the last
    // picture's bright grey.
    int w = 0, h = 0;
    const std::vector<uint8_t> first = vetest::pictureAt(path.toStdString(), 0.0, w, h);
    const int pictureW = kH * 4 / 3, right = (kW + pictureW) / 2;
    EXPECT_NEAR(vetest::greyAt(first, kW, right - pictureW / 4, kH / 2),
                vetest::PatternClip::leftGrey(vetest::PatternClip::kFrames - 1), 20.0);
}

TEST_F(ExportMatchesPreview, AnExportedPartKeepsTheClipsEdits) {
    buildTimeline();
    a->SetSelected(true);
    const QList<ex::PlanItem> parts = ex::SnapshotParts(g_ListItem);
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts[0].nEnd, S) << "the double-speed clip lasts 1 s alone too";
    const TVideoParam p = mp4Param();
    TThreadExport job(parts, p, TSize{1920, 1080}, QString::fromStdString(dir.path()) + "/", "part");
    job.wait();
    ASSERT_EQ(job.result(), 1);
    const vetest::OutputInfo info = vetest::probeOutput(dir.file("part.mp4"));
    ASSERT_TRUE(info.opened);
    EXPECT_NEAR(info.videoDuration, 1.0, 1.0 / p.fFps + 1e-3);
    // Before the caption and the transition the whole timeline shows the clip alone: the part's
    // picture is the preview's.
    const QImage shown = previewAt(480000);
    int w = 0, h = 0;
    const std::vector<uint8_t> file = vetest::pictureAt(dir.file("part.mp4"), 0.48, w, h);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    EXPECT_GT(psnr(shown.constBits(), int(shown.bytesPerLine()), file.data(), kW * 4), kMinPsnr);
}

// Shader materials are drawn alike in the player and the file: a starter filter over part of the
// first clip and a starter shader transition between the clips.
TEST_F(ExportMatchesPreview, ShaderFilterAndTransitionLookTheSameInTheFile) {
    ASSERT_TRUE(vetest::testMedia().ok);
    a = add(Material_TYPE_VIDEO, 0);
    b = add(Material_TYPE_VIDEO, 0);
    ASSERT_TRUE(a && b);
    MaterialTile trans;
    trans.FnType = Material_TYPE_TRANS;
    trans.FAddVideoInfo.nTotalTime = 800000;
    trans.strMaterialPath = ProgramDataDir() + "Materials/Transition/wipe_right/wipe_right.frag";
    trans.strMaterialType = QStringLiteral("shader");
    ASSERT_TRUE(QFileInfo::exists(trans.strMaterialPath));
    ASSERT_TRUE(ed.AddTransToDestVideo(&trans, a, false));
    MaterialTile filter;
    filter.FnType = Material_TYPE_FILTER;
    filter.FAddVideoInfo.nTotalTime = 800000;
    filter.FAddVideoInfo.strPath = ProgramDataDir() + "Materials/Filter/sepia/sepia.frag";
    filter.strMaterialPath = filter.FAddVideoInfo.strPath;
    g_nSeekTime = 200000;
    ASSERT_TRUE(ed.AddMaterialToTimeLine(&filter, Material_TYPE_FILTER, false, false, nullptr, 200000));
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);

    const TVideoParam p = mp4Param();
    const QString path = QString::fromStdString(dir.file("materials.mp4"));
    {
        TThreadExport job(ex::SnapshotProject(g_ListItem, 0, QSize(kW, kH)), p, TSize{1920, 1080}, path);
        job.wait();
        ASSERT_EQ(job.result(), 1);
    }
    // Inside the filter, mid-transition (the wipe's edge stands in the frame), and after both.
    for (int64_t t : {480000, 2000000, 3200000}) {
        SCOPED_TRACE(t);
        const QImage shown = previewAt(t);
        int w = 0, h = 0;
        const std::vector<uint8_t> file = vetest::pictureAt(path.toStdString(), double(t) / S, w, h);
        ASSERT_EQ(w, kW);
        EXPECT_GT(psnr(shown.constBits(), int(shown.bytesPerLine()), file.data(), kW * 4), kMinPsnr);
    }
    // The filter did draw: sepia tints the grey pattern clip.
    const QImage sepia = previewAt(480000);
    const QRgb px = sepia.pixel(kW / 4, kH / 2); // the clip's left half: grey 56
    EXPECT_GT(qRed(px), qBlue(px) + 15) << "sepia drawn in the preview";
}

// A picture in video keyed, blended, masked and animated: the player and the file agree, and each
// setting shows. The picture's left half is the key green, its right half orange; the mask hides
// its upper half; the orange is screened over the clip below; an entrance fade runs over 1 s.
TEST_F(ExportMatchesPreview, ChromaKeyBlendMaskAndAnimationLookTheSameInTheFile) {
    ASSERT_TRUE(vetest::testMedia().ok);
    a = add(Material_TYPE_VIDEO, 0);
    b = add(Material_TYPE_VIDEO, 0);
    ASSERT_TRUE(a && b);
    const int64_t t = 1600000, early = 240000;
    const QImage before = previewAt(t); // the clips alone

    QImage halves(64, 64, QImage::Format_RGB32);
    halves.fill(QColor(0, 255, 0));
    for (int y = 0; y < 64; ++y)
        for (int x = 32; x < 64; ++x)
            halves.setPixel(x, y, qRgb(230, 120, 20));
    QImage mask(32, 32, QImage::Format_RGB32);
    mask.fill(Qt::white);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            mask.setPixel(x, y, qRgb(0, 0, 0));
    const QString fade = QString::fromStdString(dir.file("fade_in.json"));
    {
        QFile f(fade);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"version":1,"keys":[{"t":0,"alpha":0},{"t":1,"alpha":1}]})");
    }
    MaterialTile tile;
    tile.FnType = Material_TYPE_VIDEO;
    tile.FAddVideoInfo.nTotalTime = 3 * S;
    tile.FAddVideoInfo.bImage = -1;
    tile.FAddVideoInfo.nWidth = 64;
    tile.FAddVideoInfo.nHeight = 64;
    tile.FAddVideoInfo.strPath = tile.strMaterialPath = picture("halves.png", halves);
    g_nSeekTime = 0;
    pip = ed.AddMaterialToTimeLine(&tile, Material_TYPE_PICTUREINVIDEO, false, false, nullptr, 0);
    ASSERT_TRUE(pip);
    pip->SetrcMediaPos({0.2f, 0.1f, 0.8f, 0.9f});
    TVideoEditInfo e;
    CopyVideoEditInfo(pip->VideoEditInfo(), &e);
    e.bEdit = -1;
    e.ChromaKeyInfo.bEnabled = -1;
    e.ChromaKeyInfo.bEdgeSizeMode = -1;
    e.ChromaKeyInfo.clrChromaKey = 0x00FF00;
    e.ChromaKeyInfo.nAlphaLower = 40;
    e.ChromaKeyInfo.nEdgeSize = 50;
    e.nMediaBlend = 2; // screen
    e.strMediaMask = picture("mask.png", mask);
    e.MediaAnimationInfo.strConfig = fade;
    e.MediaAnimationInfo.nDuration = S;
    ASSERT_TRUE(ed.EditItem(pip, e));
    bridge.RefreshScene(pip, false);
    bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);

    const TVideoParam p = mp4Param();
    const QString path = QString::fromStdString(dir.file("keyed.mp4"));
    {
        TThreadExport job(ex::SnapshotProject(g_ListItem, 0, QSize(kW, kH)), p, TSize{1920, 1080}, path);
        job.wait();
        ASSERT_EQ(job.result(), 1);
    }
    for (int64_t at : {early, t}) {
        SCOPED_TRACE(at);
        const QImage shown = previewAt(at);
        int w = 0, h = 0;
        const std::vector<uint8_t> file = vetest::pictureAt(path.toStdString(), double(at) / S, w, h);
        ASSERT_EQ(w, kW);
        EXPECT_GT(psnr(shown.constBits(), int(shown.bytesPerLine()), file.data(), kW * 4), kMinPsnr);
    }
    const QImage after = previewAt(t);
    // Points of the picture (frame x 0.2 … 0.8, y 0.1 … 0.9): masked top, keyed green, orange.
    const QPoint masked(int(kW * 0.65), int(kH * 0.3)), keyed(int(kW * 0.35), int(kH * 0.7)),
        orange(int(kW * 0.65), int(kH * 0.7));
    auto near = [](QRgb x, QRgb y) {
        return std::abs(qRed(x) - qRed(y)) <= 6 && std::abs(qGreen(x) - qGreen(y)) <= 6 &&
               std::abs(qBlue(x) - qBlue(y)) <= 6;
    };
    EXPECT_TRUE(near(after.pixel(masked), before.pixel(masked))) << "the mask hides the upper half";
    EXPECT_TRUE(near(after.pixel(keyed), before.pixel(keyed))) << "the green is keyed out";
    // Screen: every channel at least the larger of the two layers.
    const QRgb o = after.pixel(orange), under = before.pixel(orange);
    EXPECT_GE(qRed(o), std::max(qRed(under), 230) - 6);
    EXPECT_GE(qGreen(o), std::max(qGreen(under), 120) - 6);
    EXPECT_GE(qBlue(o), std::max(qBlue(under), 20) - 6);
    EXPECT_FALSE(near(o, under));
    // The entrance fade: early on the orange half barely shows.
    const QImage fading = previewAt(early);
    const QImage plain = [&] {
        pip->TimeLineItem()->bUse = false;
        bridge.RefreshScene(pip, false);
        QImage img = previewAt(early);
        pip->TimeLineItem()->bUse = true;
        bridge.RefreshScene(pip, false);
        return img;
    }();
    const int lift = qRed(fading.pixel(orange)) - qRed(plain.pixel(orange));
    const int full = qRed(o) - qRed(under);
    EXPECT_LT(lift, full / 2) << "the first frames of the entrance differ from its end";
}

// Mosaic and logo removal through the one composition builder: a picture with a white logo in its
// top left corner (touching both edges) and fine stripes on the right; a logo area over the corner
// and a mosaic area over part of the stripes. The player and the file both show the corner filled
// with the grey around it, the stripes under the mosaic flattened, the stripes beside it and the
// rest of the picture unchanged.
TEST_F(ExportMatchesPreview, MosaicAndLogoRemovalShowInThePlayerAndTheFile) {
    QImage pic(kW, kH, QImage::Format_RGB32);
    pic.fill(QColor(128, 128, 128));
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x)
            pic.setPixel(x, y, qRgb(255, 255, 255));
    for (int y = 30; y < 80; ++y)
        for (int x = 96; x < 144; ++x)
            pic.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    t.FAddVideoInfo.nTotalTime = S;
    t.FAddVideoInfo.bImage = -1;
    t.FAddVideoInfo.nWidth = kW;
    t.FAddVideoInfo.nHeight = kH;
    t.FAddVideoInfo.strPath = t.strMaterialPath = picture("logo.png", pic);
    g_nSeekTime = 0;
    TImageVideo* item = ed.AddMaterialToTimeLine(&t, Material_TYPE_VIDEO, false, false, nullptr, 0);
    ASSERT_TRUE(item);
    TVideoEditInfo e;
    CopyVideoEditInfo(item->VideoEditInfo(), &e);
    e.bEdit = -1;
    e.arrRcDelogo = {SLIDE_RECT{0, 0, 26.0f / kW, 20.0f / kH}};
    e.arrRcMosaic = {SLIDE_RECT{96.0f / kW, 30.0f / kH, 120.0f / kW, 80.0f / kH}};
    ASSERT_TRUE(ed.EditItem(item, e));
    bridge.RefreshScene(item, false);

    const TVideoParam p = mp4Param();
    const QString path = QString::fromStdString(dir.file("areas.mp4"));
    {
        TThreadExport job(ex::SnapshotProject(g_ListItem, 0, QSize(kW, kH)), p, TSize{1920, 1080}, path);
        job.wait();
        ASSERT_EQ(job.result(), 1);
    }
    const QImage shown = previewAt(480000);
    int w = 0, h = 0;
    const std::vector<uint8_t> file = vetest::pictureAt(path.toStdString(), 0.48, w, h);
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    struct Frame {
        const char* name;
        const uint8_t* bits;
        int stride;
    } frames[] = {{"player", shown.constBits(), int(shown.bytesPerLine())}, {"file", file.data(), kW * 4}};
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        auto green = [&](int x, int y) { return double(f.bits[y * f.stride + x * 4 + 1]); };
        auto mean = [&](int x0, int y0, int x1, int y1) {
            double s = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    s += green(x, y);
            return s / ((x1 - x0) * (y1 - y0));
        };
        // Mean difference between horizontal neighbours: high over the stripes, low where flat.
        auto texture = [&](int x0, int y0, int x1, int y1) {
            double s = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0 + 1; x < x1; ++x)
                    s += std::abs(green(x, y) - green(x - 1, y));
            return s / ((x1 - x0 - 1) * (y1 - y0));
        };
        EXPECT_NEAR(mean(2, 2, 20, 15), 128, 14) << "the logo in the corner is not removed";
        EXPECT_NEAR(mean(50, 40, 80, 60), 128, 8) << "outside the areas";
        EXPECT_LT(texture(98, 36, 118, 74), 25) << "the stripes under the mosaic are not flattened";
        EXPECT_GT(texture(124, 36, 142, 74), 80) << "the stripes beside the mosaic changed";
    }
}

} // namespace ExportMatchesPreviewTest_cpp
