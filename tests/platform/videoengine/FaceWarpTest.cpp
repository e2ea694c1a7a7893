// Thin face and big eye: the warp's geometry on given face and eye boxes, its pixels, and faces
// found by the cascade classifiers in a drawn face (with the tracker's reuse between frames).
#include "videoengine/render/FaceWarp.h"
#include "support/DrawnFace.h"
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/FaceTracker.h"
#include "videoengine/render/PictureEffects.h"
#include "videoengine/render/Renderer.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace FaceWarpTest_cpp {

namespace {

using ve::FaceRegion;

// A 200 × 240 face at (100, 80) with its eyes at the usual places (radius 36).
FaceRegion face() {
    FaceRegion f{100, 80, 200, 240, {}};
    f.eyes = FaceRegion::estimatedEyes(f.left, f.top, f.width, f.height);
    return f;
}

QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(70, 80, 90));
    return image;
}

ve::ImageView view(QImage& image) {
    return {image.bits(), image.width(), image.height(), int(image.bytesPerLine())};
}

// Pixels of the picture darker than the background's grey.
int darkPixels(const QImage& image, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 40;
    return n;
}

// The leftmost column at which a row turns dark.
int firstDark(const QImage& image, int y) {
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 40)
            return x;
    return -1;
}

} // namespace

// At 0 nothing moves; away from the face nothing moves at any strength.
TEST(FaceWarp, ZeroAndFarAwayAreIdentity) {
    const std::vector<FaceRegion> faces{face()};
    for (const auto& [x, y] :
         std::vector<std::pair<double, double>>{{130, 180}, {200, 250}, {260, 300}, {150, 150}}) {
        const ve::WarpPoint s = ve::faceWarpSource(x, y, faces, 0, 0);
        EXPECT_EQ(s.x, x);
        EXPECT_EQ(s.y, y);
    }
    for (int thin : {-100, 100})
        for (int eye : {-100, 100})
            for (const auto& [x, y] :
                 std::vector<std::pair<double, double>>{{5, 5}, {390, 200}, {200, 5}, {30, 330}}) {
                const ve::WarpPoint s = ve::faceWarpSource(x, y, faces, thin, eye);
                EXPECT_EQ(s.x, x) << thin << "/" << eye;
                EXPECT_EQ(s.y, y);
            }
    QImage image = picture(400, 400);
    for (int x = 0; x < 400; x += 7)
        for (int y = 0; y < 400; ++y)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 40));
    const QImage before = image;
    std::vector<uint8_t> scratch;
    ve::applyFaceWarp(view(image), faces, 0, 0, scratch);
    EXPECT_EQ(image, before);
}

// Thin face draws the cheeks towards the middle line (the colour at a cheek comes from farther
// out), more strongly the higher the value; negative values push them out; the middle line and the
// forehead stay; each row stays in order (the warp never folds).
TEST(FaceWarp, ThinFaceMovesCheeksTowardsTheMiddle) {
    const FaceRegion f = face();
    const std::vector<FaceRegion> faces{f};
    const double middle = f.left + f.width / 2, cheekY = f.top + f.height * 0.7;
    const double cheekX = f.left + f.width * 0.1; // the left cheek's outline
    double before = 0;
    for (int thin : {25, 50, 100}) {
        const ve::WarpPoint s = ve::faceWarpSource(cheekX, cheekY, faces, thin, 0);
        const double moved = (middle - s.x) - (middle - cheekX); // how much farther out the source lies
        EXPECT_GT(moved, before) << thin;
        EXPECT_DOUBLE_EQ(s.y, cheekY);
        before = moved;
        // The right cheek mirrors the left.
        const ve::WarpPoint r = ve::faceWarpSource(2 * middle - cheekX, cheekY, faces, thin, 0);
        EXPECT_NEAR(r.x - middle, middle - s.x, 1e-9);
    }
    EXPECT_GT(before, f.width * 0.03) << "at 100 the outline moves visibly";
    const ve::WarpPoint wider = ve::faceWarpSource(cheekX, cheekY, faces, -100, 0);
    EXPECT_GT(wider.x, cheekX) << "a negative value takes the outline's colour from inside: the face widens";
    EXPECT_DOUBLE_EQ(ve::faceWarpSource(middle, cheekY, faces, 100, 0).x, middle);
    EXPECT_DOUBLE_EQ(ve::faceWarpSource(cheekX, f.top + 10, faces, 100, 0).x, cheekX) << "the forehead stays";
    for (int thin : {-100, 100}) {
        double last = -1e9;
        for (double x = 0; x < 400; x += 0.5) {
            const double s = ve::faceWarpSource(x, cheekY, faces, thin, 0).x;
            ASSERT_GT(s, last) << "the warp folds at x " << x << " (" << thin << ")";
            last = s;
        }
    }
}

// Big eye magnifies around each eye's centre: at +100 a point near the centre takes its colour from
// 0.65 of its distance; -100 shrinks (1.35); at the eye's radius and beyond nothing moves.
TEST(FaceWarp, BigEyeMagnifiesAroundEachEye) {
    const FaceRegion f = face();
    const std::vector<FaceRegion> faces{f};
    for (const FaceRegion::Eye& e : f.eyes) {
        const struct {
            int value;
            double factor;
        } cases[] = {{100, 0.65}, {50, 0.825}, {-100, 1.35}};
        for (const auto& c : cases) {
            const ve::WarpPoint s = ve::faceWarpSource(e.x + 1, e.y - 1, faces, 0, c.value);
            EXPECT_NEAR(s.x - e.x, c.factor, 0.01) << c.value;
            EXPECT_NEAR(s.y - e.y, -c.factor, 0.01) << c.value;
        }
        const ve::WarpPoint edge = ve::faceWarpSource(e.x + e.radius, e.y, faces, 0, 100);
        EXPECT_NEAR(edge.x, e.x + e.radius, 1e-9);
    }
}

// On pixels: a dark pupil grows with big eye and shrinks below 0; a dark cheek outline moves
// inwards with thin face.
TEST(FaceWarp, PixelsFollowTheWarp) {
    const FaceRegion f = face();
    const std::vector<FaceRegion> faces{f};
    std::vector<uint8_t> scratch;
    auto withPupils = [&] {
        QImage image = picture(400, 400);
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const FaceRegion::Eye& e : f.eyes)
            p.drawEllipse(QPointF(e.x, e.y), 10, 10);
        return image;
    };
    const QRect leftEye(int(f.eyes[0].x) - 40, int(f.eyes[0].y) - 40, 80, 80);
    QImage plain = withPupils(), big = withPupils(), small = withPupils();
    ve::applyFaceWarp(view(big), faces, 0, 100, scratch);
    ve::applyFaceWarp(view(small), faces, 0, -100, scratch);
    const int area = darkPixels(plain, leftEye);
    EXPECT_GT(darkPixels(big, leftEye), area * 2) << "1/0.65² of the area";
    EXPECT_LT(darkPixels(small, leftEye), area * 0.7);

    QImage cheeks = picture(400, 400);
    const int cheekY = int(f.top + f.height * 0.7);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            if (x < f.left + 20 || x >= f.left + f.width - 20)
                cheeks.setPixel(x, y, qRgb(0, 0, 0));
    const QImage before = cheeks;
    ve::applyFaceWarp(view(cheeks), faces, 100, 0, scratch);
    // Dark from the left, then light: the light face begins later on the cheek row.
    auto lightFrom = [](const QImage& image, int y) {
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 40)
                return x;
        return -1;
    };
    EXPECT_GT(lightFrom(cheeks, cheekY), lightFrom(before, cheekY) + 5);
    EXPECT_EQ(lightFrom(cheeks, int(f.top) + 5), lightFrom(before, int(f.top) + 5)) << "the forehead stays";
    EXPECT_EQ(firstDark(cheeks, 10), 0);
}

// Faces at and over the picture's edges, tiny and empty pictures: samples stay inside the picture
// (the sanitizers' build watches), premultiplied colour never exceeds its alpha.
TEST(FaceWarp, EdgesAreSafe) {
    std::vector<uint8_t> scratch;
    const std::vector<std::vector<FaceRegion>> cases = {
        {FaceRegion{-120, -100, 200, 240, FaceRegion::estimatedEyes(-120, -100, 200, 240)}},
        {FaceRegion{150, 100, 200, 240, FaceRegion::estimatedEyes(150, 100, 200, 240)}},
        {FaceRegion{-1000, -1000, 5000, 5000, FaceRegion::estimatedEyes(-1000, -1000, 5000, 5000)}},
        {FaceRegion{500, 500, 50, 50, FaceRegion::estimatedEyes(500, 500, 50, 50)}},
        {FaceRegion{10, 10, 0, 0, {}}},
    };
    for (const auto& faces : cases) {
        QImage image(240, 200, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgba(x % 128, y % 128, (x + y) % 128, 128));
        for (int v : {-100, 100})
            ve::applyFaceWarp(view(image), faces, v, v, scratch);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                ASSERT_LE(std::max({qRed(c), qGreen(c), qBlue(c)}), qAlpha(c));
            }
    }
    QImage tiny(1, 1, QImage::Format_ARGB32_Premultiplied);
    tiny.fill(Qt::white);
    ve::applyFaceWarp(view(tiny), {face()}, 100, 100, scratch);
    ve::applyFaceWarp({nullptr, 0, 0, 0}, {face()}, 100, 100, scratch);
}

// The detector finds the drawn face and its eyes (in a 1 × 1 picture's coordinates), nothing in a
// picture without a face; the tracker reuses a detection for frames shortly after it.
TEST(FaceDetection, FindsTheDrawnFaceAndItsEyes) {
    ve::FaceDetector& detector = ve::FaceDetector::shared();
    if (!detector.available())
        GTEST_SKIP() << "OpenCV's face cascades are not installed (opencv-data)";
    QImage image = picture(640, 360);
    const vetest::DrawnFace drawn = vetest::drawFace(image, QPointF(400, 180), 180);
    const std::vector<FaceRegion> found = detector.detect(view(image));
    ASSERT_EQ(found.size(), 1u);
    const FaceRegion f = found[0].scaled(640, 360);
    EXPECT_NEAR(f.left + f.width / 2, drawn.centre.x(), 20);
    EXPECT_NEAR(f.top + f.height / 2, drawn.centre.y(), 40);
    EXPECT_GT(f.width, drawn.width * 0.8);
    ASSERT_EQ(f.eyes.size(), 2u);
    for (int side = 0; side < 2; ++side) {
        EXPECT_NEAR(f.eyes[side].x, drawn.eyes[side].x(), 12) << side;
        EXPECT_NEAR(f.eyes[side].y, drawn.eyes[side].y(), 12) << side;
        EXPECT_GT(f.eyes[side].radius, 10);
    }

    QImage empty = picture(640, 360);
    EXPECT_TRUE(detector.detect(view(empty)).empty());

    ve::FaceTracker tracker(detector);
    EXPECT_EQ(tracker.facesFor(view(image), 0).size(), 1u);
    EXPECT_EQ(tracker.facesFor(view(image), 40000).size(), 1u);
    EXPECT_EQ(tracker.facesFor(view(image), ve::FaceTracker::kReuseUs - 1).size(), 1u);
    EXPECT_EQ(tracker.detections(), 1) << "frames near a detection reuse it";
    EXPECT_TRUE(tracker.facesFor(view(empty), ve::FaceTracker::kReuseUs * 2).empty());
    EXPECT_EQ(tracker.detections(), 2);
}

// Through the picture effects as the renderer runs them: the face is warped, a picture without
// a face is left as it was, and without the cascade files every picture passes unchanged.
TEST(FaceDetection, EffectsWarpFacesOnly) {
    if (!ve::FaceDetector::shared().available())
        GTEST_SKIP() << "OpenCV's face cascades are not installed (opencv-data)";
    ve::LayerEffects effects;
    effects.thinFace = 100;
    effects.bigEye = 100;
    ASSERT_FALSE(effects.none());
    std::vector<uint8_t> scratch;
    QImage withFace = picture(640, 360);
    vetest::drawFace(withFace, QPointF(320, 180), 180);
    QImage warped = withFace, noFace = picture(640, 360);
    const QImage emptyBefore = noFace;
    ve::FaceTracker tracker;
    ve::applyPictureEffects(view(warped), effects, 0, 0, 640, 360, scratch, &tracker, 0);
    EXPECT_NE(warped, withFace);
    ve::FaceTracker other;
    ve::applyPictureEffects(view(noFace), effects, 0, 0, 640, 360, scratch, &other, 0);
    EXPECT_EQ(noFace, emptyBefore);

    ve::FaceDetector missing("/nonexistent-cascades");
    EXPECT_FALSE(missing.available());
    ve::FaceTracker blind(missing);
    QImage kept = withFace;
    ve::applyPictureEffects(view(kept), effects, 0, 0, 640, 360, scratch, &blind, 0);
    EXPECT_EQ(kept, withFace);
}

// The renderer (the preview's and the export's) applies the media's thin face and big eye: the
// face's cheek row narrows; a picture without a face renders the same at any value.
TEST(FaceDetection, TheRendererWarpsTheMediasFace) {
    if (!ve::FaceDetector::shared().available())
        GTEST_SKIP() << "OpenCV's face cascades are not installed (opencv-data)";
    vetest::TempDir dir;
    QImage withFace = picture(640, 360), noFace = picture(640, 360);
    const vetest::DrawnFace drawn = vetest::drawFace(withFace, QPointF(320, 180), 200);
    ASSERT_TRUE(withFace.save(QString::fromStdString(dir.file("face.png"))));
    ASSERT_TRUE(noFace.save(QString::fromStdString(dir.file("plain.png"))));
    // Renders the picture with the values; the frame as a picture.
    auto render = [&](const char* name, int thin, int eye) {
        HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
        HSCENE scene = rdVECreateScene(0, 2000000);
        EXPECT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
        HMEDIA media = rdVESceneAddMedia(scene, dir.file(name).c_str());
        EXPECT_NE(media, nullptr);
        EXPECT_EQ(rdVESetMediaThinFaceIntensity(media, thin), VE_RESULT_OK);
        EXPECT_EQ(rdVESetMediaBigEyeIntensity(media, eye), VE_RESULT_OK);
        QImage frame(640, 360, QImage::Format_ARGB32_Premultiplied);
        {
            ve::Renderer renderer(
                std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo)));
            EXPECT_EQ(renderer.render(500000, 640, 360, frame.bits(), int(frame.bytesPerLine())),
                      VE_RESULT_OK);
        }
        rdVEVirtualVideoDestory(vv);
        return frame;
    };
    // The light run through the middle of the cheek row.
    const int cheekY = int(drawn.centre.y() + drawn.width * 0.22);
    auto cheekWidth = [&](const QImage& f) {
        int left = 320, right = 320;
        while (left > 0 && qGray(f.pixel(left - 1, cheekY)) > 150)
            --left;
        while (right + 1 < f.width() && qGray(f.pixel(right + 1, cheekY)) > 150)
            ++right;
        return right - left + 1;
    };
    const QImage plain = render("face.png", 0, 0);
    const QImage thin = render("face.png", 100, 0);
    EXPECT_GT(cheekWidth(plain), 150);
    EXPECT_LT(cheekWidth(thin), cheekWidth(plain) * 0.93);
    EXPECT_NE(render("face.png", 0, 100), plain);
    EXPECT_EQ(render("plain.png", 100, 100), render("plain.png", 0, 0));
}

} // namespace FaceWarpTest_cpp
