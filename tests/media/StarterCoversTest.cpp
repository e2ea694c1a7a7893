// The starter tiles' covers show what each material does: a backdrop, sticker or overlay is drawn
// from its own picture, a filter or video effect from the landscape as the engine draws it through
// the material (a tile once showed a square in a colour taken from its name).
#include "../../tools/materialgen/CoverLook.h"
#include "../../tools/materialgen/SampleScene.h"
#include "core/DataPaths.h"
#include "core/Geometry.h"
#include "media/ImageEx.h"
#include "videoengine/render/GpuShader.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace StarterCoversTest_cpp {

namespace {

constexpr int kBandTop = 90 * 76 / 100; // the label band below the picture

QString materials() {
    return ProgramDataDir() + "Materials/";
}

// Every folder of a kind that has a cover, with its cover and the other pictures in it.
QStringList tileFolders(const QString& kind) {
    QStringList out;
    const QDir dir(materials() + kind);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(dir.filePath(name + "/thumb.png")))
            out << dir.filePath(name);
    return out;
}

QImage coverOf(const QString& folder) {
    return QImage(folder + "/thumb.png").convertToFormat(QImage::Format_ARGB32);
}

QImage pictureOf(const QString& folder) {
    for (const QString& f : QDir(folder).entryList({"*.png"}, QDir::Files))
        if (f != "thumb.png")
            return QImage(folder + "/" + f).convertToFormat(QImage::Format_ARGB32);
    return {};
}

int channelDistance(QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The sample landscape a cover starts from, at cover size.
QImage plainLandscape(bool cool) {
    QImage image(160, 90, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    gen::drawScene(p, QRectF(image.rect()), cool);
    p.end();
    return image;
}

// The mean channel distance of two covers above the label band.
double pictureDistance(const QImage& a, const QImage& b) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < kBandTop; ++y)
        for (int x = 0; x < a.width(); ++x, ++n)
            sum += channelDistance(a.pixel(x, y), b.pixel(x, y));
    return sum / n;
}

// Edges above the label band: how many steps between neighbouring pixels exceed 12 levels (a
// doubled outline has half the contrast on each of its two lines), and the largest step.
struct Edges {
    int count = 0;
    int sharpest = 0;
};
Edges edgesOf(const QImage& image) {
    Edges e;
    for (int y = 0; y + 1 < kBandTop; ++y)
        for (int x = 0; x + 1 < image.width(); ++x)
            for (const QRgb other : {image.pixel(x + 1, y), image.pixel(x, y + 1)}) {
                const int step = channelDistance(image.pixel(x, y), other);
                e.count += step > 12;
                e.sharpest = std::max(e.sharpest, step);
            }
    return e;
}

} // namespace

// A backdrop's cover is the backdrop; an overlay's cover shows the overlay where it is opaque; a
// sticker's cover holds the sticker's colour on the tile's ground.
TEST(StarterCovers, PicturesAreDrawnFromThemselves) {
    int checked = 0;
    for (const QString& folder : tileFolders("Background")) {
        SCOPED_TRACE(folder.toStdString());
        const QImage cover = coverOf(folder), picture = pictureOf(folder);
        ASSERT_FALSE(picture.isNull());
        const QImage scaled = picture.scaled(cover.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        double sum = 0;
        int n = 0;
        for (int y = 0; y < kBandTop; y += 2)
            for (int x = 0; x < cover.width(); x += 2, ++n)
                sum += channelDistance(cover.pixel(x, y), scaled.pixel(x, y));
        EXPECT_LT(sum / n, 4.0);
        ++checked;
    }
    for (const QString& folder : tileFolders("Overlay")) {
        SCOPED_TRACE(folder.toStdString());
        const QImage cover = coverOf(folder);
        const QImage scaled =
            pictureOf(folder).scaled(cover.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int opaque = 0, alike = 0;
        for (int y = 0; y < kBandTop; ++y)
            for (int x = 0; x < cover.width(); ++x)
                if (qAlpha(scaled.pixel(x, y)) > 220) {
                    ++opaque;
                    alike += channelDistance(cover.pixel(x, y), scaled.pixel(x, y)) < 40;
                }
        if (opaque < 20)
            continue; // a faint overlay (a light leak) leaves too few pixels to judge
        EXPECT_GT(alike, opaque * 9 / 10);
        ++checked;
    }
    for (const QString& folder : tileFolders("Sticker")) {
        SCOPED_TRACE(folder.toStdString());
        const QImage cover = coverOf(folder), picture = pictureOf(folder);
        ASSERT_FALSE(picture.isNull());
        // The sticker's fill: its most common opaque colour.
        std::map<QRgb, int> counts;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2)
                if (qAlpha(picture.pixel(x, y)) == 255)
                    ++counts[picture.pixel(x, y) | 0xff000000u];
        ASSERT_FALSE(counts.empty());
        const QRgb fill = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                          })->first;
        int alike = 0;
        for (int y = 0; y < kBandTop; ++y)
            for (int x = 0; x < cover.width(); ++x)
                alike += channelDistance(cover.pixel(x, y), fill) < 12;
        EXPECT_GT(alike, 300) << "the sticker's colour fills a good part of its cover";
        ++checked;
    }
    EXPECT_GE(checked, 9);
}

// A filter's, effect's, transition's or animation's cover is the landscape drawn through the
// material: the grey filters' covers are grey, and no two such materials share a cover.
TEST(StarterCovers, MaterialsThatChangeAPictureAreDrawnThroughTheEngine) {
    std::map<QString, QImage> covers;
    for (const QString& kind : {QStringLiteral("Filter"), QStringLiteral("VideoEffect"),
                                QStringLiteral("Transition"), QStringLiteral("MediaAnimation")})
        for (const QString& folder : tileFolders(kind))
            covers[QFileInfo(folder).fileName()] = coverOf(folder);
    ASSERT_GE(covers.size(), 33u);
    if (!ve::gpuShadersAvailable()) // the build drew the filters' covers without their programs too
        GTEST_SKIP() << "no OpenGL ES context: " << ve::gpuShaderDescription();
    for (const char* grey : {"grayscale", "noir"}) {
        SCOPED_TRACE(grey);
        ASSERT_TRUE(covers.count(grey));
        const QImage& c = covers[grey];
        int spread = 0;
        for (int y = 0; y < kBandTop; y += 2)
            for (int x = 0; x < c.width(); x += 2) {
                const QRgb p = c.pixel(x, y);
                spread = std::max(spread, std::max({qRed(p), qGreen(p), qBlue(p)}) -
                                              std::min({qRed(p), qGreen(p), qBlue(p)}));
            }
        EXPECT_LE(spread, 6);
    }
    for (auto a = covers.begin(); a != covers.end(); ++a)
        for (auto b = std::next(a); b != covers.end(); ++b)
            EXPECT_NE(a->second, b->second) << a->first.toStdString() << " " << b->first.toStdString();
}

// The plain landscape whole and with the sun seen close (a jolt's view), at cover size.
std::vector<QImage> viewsOfTheSun(bool cool) {
    QImage fullHd(1920, 1080, QImage::Format_ARGB32);
    {
        QPainter p(&fullHd);
        p.setRenderHint(QPainter::Antialiasing);
        gen::drawScene(p, QRectF(fullHd.rect()), cool);
    }
    return {plainLandscape(cool),
            gen::closeUp(fullHd, gen::kSunDetail).convertToFormat(QImage::Format_ARGB32)};
}

// Covers a user once could not tell from the plain landscape or that showed the opposite of their
// material: the cool filter's sky is the cool (blue) one; a shake shows the picture doubled; a
// soft blur shows soft edges where the landscape has sharp ones.
TEST(StarterCovers, MovingAndSubtleMaterialsShowWhatTheyDo) {
    if (!ve::gpuShadersAvailable())
        GTEST_SKIP() << "no OpenGL ES context: " << ve::gpuShaderDescription();
    const QString base = materials();
    const QImage cool = coverOf(base + "Filter/cool"), shake = coverOf(base + "VideoEffect/9241_shake"),
                 blur = coverOf(base + "VideoEffect/9241_soft_blur");
    ASSERT_FALSE(cool.isNull() || shake.isNull() || blur.isNull());

    EXPECT_LT(pictureDistance(cool, plainLandscape(true)), pictureDistance(cool, plainLandscape(false)))
        << "the cool filter's cover starts from the cool landscape";
    const QRgb sky = cool.pixel(10, 5);
    EXPECT_GT(qBlue(sky), qRed(sky) + 60) << "a blue sky";

    // Against the same view of the still landscape, whichever the cover shows (the whole, or the
    // sun seen close, where the doubling is not a faint halo).
    const std::vector<QImage> views = viewsOfTheSun(gen::coolSample("shake"));
    const QImage& stillView =
        *std::min_element(views.begin(), views.end(), [&](const QImage& a, const QImage& b) {
            return pictureDistance(shake, a) < pictureDistance(shake, b);
        });
    const Edges shaken = edgesOf(shake), still = edgesOf(stillView);
    EXPECT_GT(shaken.count, still.count * 3 / 2) << "the sun's and hills' outlines doubled: " << shaken.count
                                                 << " edge steps, the still view has " << still.count;

    const Edges soft = edgesOf(blur), sharp = edgesOf(plainLandscape(gen::coolSample("soft_blur")));
    EXPECT_LT(soft.sharpest * 3, sharp.sharpest)
        << "no edge as sharp as the landscape's: " << soft.sharpest << " against " << sharp.sharpest;
}

// The plain landscape in every view a cover may show it in: whole, and each close-up of a full-HD
// frame, each at cover size.
std::vector<QImage> plainViews(bool cool) {
    std::vector<QImage> views{plainLandscape(cool)};
    QImage fullHd(1920, 1080, QImage::Format_ARGB32);
    {
        QPainter p(&fullHd);
        p.setRenderHint(QPainter::Antialiasing);
        gen::drawScene(p, QRectF(fullHd.rect()), cool);
    }
    for (const QRect& detail : gen::kDetails)
        views.push_back(gen::closeUp(fullHd, detail));
    return views;
}

// How far apart two covers' layouts of colour are as the tile shows them: the mean of the largest
// channel difference between the mean colours of 6 × 3 blocks. Two covers with the new picture in
// the same part of the tile look alike at a glance even where their details differ (a sweep's half
// turn and a push, each with the new sky on the right).
double layoutDifference(const QImage& a, const QImage& b) {
    const QImage x = gen::asTileShowsIt(a).scaled(6, 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = gen::asTileShowsIt(b).scaled(6, 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double total = 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 6; ++col)
            total += channelDistance(x.pixel(col, row), y.pixel(col, row));
    return total / 18;
}

// Every effect's and filter's cover as the tile shows it (94 × 52 on the 1920 × 1080 desktop):
// none looks like the plain landscape, whole or in a close-up (fine scan lines, a faint glow and
// film grain once averaged away into a picture only a little darker or lighter; a jolt's one
// moment was the landscape a little shifted); none looks like another's, a transition's included
// (a soft blur and film grain were two alike close-ups of the sun); the warm filter's tile reads
// warm (over the daytime sky it read grey).
TEST(StarterCovers, EveryEffectShowsAtTileSize) {
    int fitted = gen::kCoverSize.width(), fittedHeight = gen::kCoverSize.height();
    ScaleSizeToFit(TImageEx::kDefaultWidth, TImageEx::kDefaultHeight - TImageEx::kCaptionStrip, fitted,
                   fittedHeight);
    ASSERT_EQ(QSize(fitted, fittedHeight), gen::kTileCoverSize) << "the size the tiles show a cover at";
    if (!ve::gpuShadersAvailable())
        GTEST_SKIP() << "no OpenGL ES context: " << ve::gpuShaderDescription();
    const QStringList effects = tileFolders("VideoEffect"), filters = tileFolders("Filter");
    ASSERT_GE(effects.size(), 6);
    ASSERT_GE(filters.size(), 6);
    std::map<QString, QImage> covers;
    for (const QString& folder : effects + filters) {
        // An effect's folder carries its category before its name.
        const QString name = effects.contains(folder) ? QFileInfo(folder).fileName().section('_', 1)
                                                      : QFileInfo(folder).fileName();
        SCOPED_TRACE(name.toStdString());
        const QImage cover = coverOf(folder);
        covers[name] = cover;
        // Told apart from each view of the plain landscape by its drawing, its colour or its hue.
        for (const QImage& plain : plainViews(gen::coolSample(name))) {
            const double drawing = gen::tileStructureDifference(cover, plain);
            const double colour = gen::meanColourDifference(cover, plain);
            const double hue = gen::meanHueDifference(cover, plain);
            EXPECT_TRUE(drawing >= gen::kVisibleAtTileSize || colour >= gen::kVisibleColourChange ||
                        hue >= gen::kVisibleHueChange)
                << "drawing differs by " << drawing << " levels, colour by " << colour << ", hue by " << hue;
        }
    }
    const size_t effectsAndFilters = covers.size();
    for (const QString& folder : tileFolders("Transition"))
        covers[QFileInfo(folder).fileName()] = coverOf(folder);
    ASSERT_GE(covers.size(), effectsAndFilters + 6);
    for (auto a = covers.begin(); a != covers.end(); ++a)
        for (auto b = std::next(a); b != covers.end(); ++b) {
            const double apart = gen::tilePixelDifference(a->second, b->second);
            EXPECT_GE(apart, gen::kCoversApart)
                << a->first.toStdString() << " and " << b->first.toStdString();
        }
    // Pairs a user once could not tell apart at tile size although they passed the bar above (a
    // sweep's half-turned edge read as a push, a zoom's one moment as a crossfade's blend, a soft
    // blur's and a dream glow's close-ups of the sun as one): each stands clearly apart, in its
    // details and in where its colours lie.
    const std::pair<const char*, const char*> onceAlike[] = {
        {"radial", "slide_left"}, {"zoom_in", "crossfade"}, {"soft_blur", "dream"}, {"shake", "rgb_split"}};
    for (const auto& [a, b] : onceAlike) {
        ASSERT_TRUE(covers.count(a) && covers.count(b)) << a << " " << b;
        EXPECT_GE(gen::tilePixelDifference(covers.at(a), covers.at(b)), 1.5 * gen::kCoversApart)
            << a << " " << b;
        // The old covers of the first three pairs were 13 … 32 apart by it, the new ones 46 … 109.
        EXPECT_GE(layoutDifference(covers.at(a), covers.at(b)), 40.0) << a << " " << b;
    }
    ASSERT_TRUE(covers.count("warm"));
    const QImage warm = gen::asTileShowsIt(covers.at("warm"));
    double red = 0, blue = 0;
    for (int y = 0; y < warm.height(); ++y)
        for (int x = 0; x < warm.width(); ++x) {
            red += qRed(warm.pixel(x, y));
            blue += qBlue(warm.pixel(x, y));
        }
    const double n = double(warm.width()) * warm.height();
    EXPECT_GT(red / n, blue / n + 20)
        << "the warm filter's tile is warm: red " << red / n << ", blue " << blue / n;
}

} // namespace StarterCoversTest_cpp
