// Draws the pictures and synthesises the sounds of the starter materials.
//
//   materialgen <lists> <out> <text effect Setting.ini> <text effect tiles>
//               [<blend Setting.ini> <blend tiles> <mask Setting.ini> <mask tiles>]
//
// <lists> is the starter tree of text files (catalogue lists, shaders, configs) laid out like the
// catalogue cache; for each material listed there the generator writes what is not text into
// <out>: its cover ("thumb.png"), the grey picture of a grey-image transition, the picture of a
// sticker, overlay or backdrop, the sound of a sound effect or a piece of music (named as the
// cache names downloaded sounds; music as MP3), the cover of a text template drawn from its style
// file. The text effect tiles named in the Setting.ini are drawn into their folder; the blend
// tiles and the mask tiles with their mask pictures (detail/<base>.png) into theirs. Everything is
// drawn from code: no picture or sound is copied from anywhere.
#include "../common/WavFile.h"
#include "CoverLook.h"
#include "Mp3File.h"
#include "SampleScene.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Renderer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
int g_errors = 0;

void save(const QImage& image, const QString& path, const char* format = "PNG") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, format, format == QByteArray("JPEG") ? 92 : -1)) {
        std::fprintf(stderr, "materialgen: cannot write %s\n", qPrintable(path));
        ++g_errors;
    }
}

// A colour of its own for every name.
QColor nameColour(const QString& name, int alpha) {
    const uint h = qHash(name);
    return QColor::fromHsv(int(h % 360), 150, 230, alpha);
}

// What a material does to the sample landscape, drawn by the program's own engine, so that the
// cover shows it: a filter or video effect halfway through a two-second span (effects move); a
// transition 0.4 of the way from one landscape to the other; a media animation a third of the way into
// its second (an exit one halfway through it, so that a zoom out is drawn at another size than a zoom in).
// Null when the engine could not draw it; a material whose program the engine cannot run falls back as it
// does in the editor (a pass-through, a crossfade). moments: when to draw instead (microseconds into the
// span), one picture each; size: the frame's size. Empty when the engine could not draw.
std::vector<QImage> throughEngineAt(const QString& kind, const QString& materialFile, bool cool, bool exit,
                                    QSize size, const std::vector<int64_t>& moments) {
    const int w = size.width(), h = size.height();
    constexpr int64_t second = 1'000'000, span = 2 * second;
    QTemporaryDir dir;
    const QString firstPath = dir.path() + "/first.png", secondPath = dir.path() + "/second.png";
    auto landscape = [&](bool coolOne, const QString& path) {
        QImage scene(w, h, QImage::Format_RGB32);
        QPainter p(&scene);
        p.setRenderHint(QPainter::Antialiasing);
        gen::drawScene(p, QRectF(0, 0, w, h), coolOne);
        p.end();
        return scene.save(path);
    };
    if (!dir.isValid() || !landscape(cool, firstPath) || !landscape(!cool, secondPath))
        return {};
    const QByteArray material = materialFile.toUtf8();
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    HSCENE scene = rdVECreateScene(0, span);
    HMEDIA media = scene && rdVEAddScene(vv, scene) == VE_RESULT_OK
                       ? rdVESceneAddMedia(scene, firstPath.toUtf8().constData())
                       : nullptr;
    bool built = media != nullptr;
    int64_t at = span / 2;
    if (built && kind == "Transition") {
        HSCENE next = rdVECreateScene(span, 2 * span);
        built =
            next && rdVEAddScene(vv, next) == VE_RESULT_OK &&
            rdVESceneAddMedia(next, secondPath.toUtf8().constData()) &&
            (materialFile.endsWith(".jpeg")
                 ? rdVESetSceneTransitionWithGrayImage(vv, scene, material.constData(), second)
                 : rdVESetSceneTransitionWithShader(vv, scene, material.constData(), second)) == VE_RESULT_OK;
        at = span - second / 10; // centred on its cut: 0.4 of the way (a dip to black is black halfway)
    } else if (built && kind == "MediaAnimation") {
        built = rdVESetMediaAnimation(media, material.constData(), exit ? 1 : 0, exit ? span - second : 0,
                                      second) == VE_RESULT_OK;
        at = exit ? span - second / 2 : second / 3;
    } else if (built) {
        built = rdVEAddFilter(vv, material.constData(), 0, span) != nullptr;
    }
    std::vector<QImage> pictures;
    bool drawn = built;
    if (built) {
        auto model = std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
        ve::Renderer renderer(model);
        for (int64_t moment : moments.empty() ? std::vector<int64_t>{at} : moments) {
            QImage out(w, h, QImage::Format_ARGB32_Premultiplied); // premultiplied BGRA in memory
            drawn =
                drawn && renderer.render(moment, w, h, out.bits(), int(out.bytesPerLine())) == VE_RESULT_OK;
            pictures.push_back(out);
        }
    }
    rdVEVirtualVideoDestory(vv);
    if (!drawn)
        std::fprintf(stderr, "materialgen: the engine could not draw %s\n", qPrintable(materialFile));
    return drawn ? pictures : std::vector<QImage>();
}

QImage throughEngine(const QString& kind, const QString& materialFile, bool cool, bool exit = false) {
    const std::vector<QImage> pictures = throughEngineAt(kind, materialFile, cool, exit, QSize(320, 180), {});
    return pictures.empty() ? QImage() : pictures.front();
}

// How far into a transition its cover is drawn (0 … 1). Most show 0.4 of the way, where both
// pictures and the edge between them are seen. A sweep shows the last wedge of the old sky left
// (at 0.4 its edge was a straight line with the new picture on the right, as a push shows it; the
// hills of both landscapes look alike, so a wedge below the horizon does not show).
double transitionProgress(const QString& name) {
    return name == "radial" ? 0.82 : 0.4;
}

// A transition's cover picture: the landscapes, the cool one coming in, at its progress. A zoom
// lays its first moments over each other, so that the old picture is seen growing (one moment of it
// was a muddy blend like a crossfade's).
QImage transitionPicture(const QString& materialFile, const QString& name) {
    constexpr int64_t second = 1'000'000, span = 2 * second;
    auto at = [](double progress) { return int64_t(span - second / 2 + progress * second); };
    if (name == "zoom_in") {
        const std::vector<QImage> steps = throughEngineAt(
            "Transition", materialFile, false, false, QSize(320, 180), {at(0), at(0.12), at(0.24), at(0.36)});
        if (steps.empty())
            return {};
        QImage picture = steps.front();
        QPainter p(&picture);
        for (size_t i = 1; i < steps.size(); ++i) {
            p.setOpacity(1.0 / double(i + 1)); // each moment an equal share
            p.drawImage(0, 0, steps[i]);
        }
        return picture;
    }
    const std::vector<QImage> pictures = throughEngineAt("Transition", materialFile, false, false,
                                                         QSize(320, 180), {at(transitionProgress(name))});
    return pictures.empty() ? QImage() : pictures.front();
}

// The mean difference of two pictures of one size, over every channel (0 … 255).
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

// How well a view of a material shows at tile size against the same view of the plain landscape:
// 1 or more where its drawing, its colour or its hue differs enough to be seen.
double visibility(const QImage& view, const QImage& plain) {
    return std::max({gen::tileStructureDifference(view, plain) / gen::kVisibleAtTileSize,
                     gen::meanColourDifference(view, plain) / gen::kVisibleColourChange,
                     gen::meanHueDifference(view, plain) / gen::kVisibleHueChange});
}

// A view that scores this much (see shownAtTileSize) shows its material beyond doubt.
constexpr double kClearly = 1.5;

// The covers of filters and effects drawn so far: a cover must not look like one of them.
std::vector<QImage> g_shownCovers;

// How far a view stands from the covers drawn before it: 1 or more where it is told apart.
double apartFromShown(const QImage& view) {
    double nearest = 1e9;
    for (const QImage& other : g_shownCovers)
        nearest = std::min(nearest, gen::tilePixelDifference(view, other));
    return nearest / gen::kCoversApart;
}

// A material whose work is measured in pixels of a full-HD frame (a soft blur, film grain) is
// invisible on the whole landscape at tile size: its cover is then a detail of a full-HD frame,
// where the material shows as it does on a video: the sun's rim against the sky, or a few dozen of
// its pixels magnified (grain). A view scores by how well it shows the material at tile size and
// how far it stands from the covers drawn before (a soft blur and a dream glow were once two alike
// close-ups of the sun). picture is what the engine drew of the whole landscape at the moment given.
QImage shownAtTileSize(const QString& kind, const QString& materialFile, bool cool, const QImage& picture,
                       int64_t moment) {
    auto plainOf = [cool](QSize size) {
        QImage plain(size, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&plain);
        p.setRenderHint(QPainter::Antialiasing);
        gen::drawScene(p, QRectF(plain.rect()), cool);
        return plain;
    };
    auto apart = [](const QImage& view) { return apartFromShown(view); };
    // The score of a view: it shows, and stands apart from the covers before it.
    auto score = [&](const QImage& view, const QImage& plain) {
        return std::min(visibility(view, plain), apart(view));
    };
    QImage best = picture;
    const QImage plain = plainOf(picture.size());
    double bestScore = score(picture, plain);
    // The full-HD frame is drawn only for a material the whole landscape hides. The first close-up
    // that shows it clearly is kept (the sun's rim before the magnified one: more of the picture is
    // recognisable in it); else the one that shows it best.
    if (visibility(picture, plain) < 1.0) {
        const std::vector<QImage> full =
            throughEngineAt(kind, materialFile, cool, false, QSize(1920, 1080), {moment});
        const QImage fullPlain = full.empty() ? QImage() : plainOf(QSize(1920, 1080));
        for (const QRect& detail : gen::kDetails) {
            if (full.empty() || bestScore >= kClearly)
                break;
            const QImage view = gen::closeUp(full.front(), detail);
            const double s = score(view, gen::closeUp(fullPlain, detail));
            if (s > bestScore) {
                best = view;
                bestScore = s;
            }
        }
    }
    g_shownCovers.push_back(best.scaled(gen::kCoverSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return best;
}

// A video effect's cover. An effect moves, and one moment of a jolt is only the landscape a little
// shifted: the cover lays the two moments of its span that differ most over each other, so that a
// shake shows a doubled picture, seen close (kSunDetail) where the doubling is a few pixels of the
// whole landscape.
QImage effectCover(const QString& materialFile, bool cool) {
    constexpr int64_t second = 1'000'000, span = 2 * second;
    std::vector<int64_t> moments;
    for (int i = 0; i < 16; ++i)
        moments.push_back(span * i / 16); // the ninth is the halfway moment
    const std::vector<QImage> frames =
        throughEngineAt("VideoEffect", materialFile, cool, false, QSize(320, 180), moments);
    if (frames.empty())
        return {};
    size_t a = 0, b = 0;
    double most = 0;
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = i + 1; j < frames.size(); ++j)
            if (const double d = meanDifference(frames[i], frames[j]); d > most) {
                most = d;
                a = i;
                b = j;
            }
    // A move keeps the picture's mean colour; a flash or a pulse changes it, and its cover stays the
    // moment halfway through, as before.
    QImage picture = frames[frames.size() / 2];
    if (b != a && gen::meanColourDifference(frames[a], frames[b]) < most / 4) {
        const std::vector<QImage> full = throughEngineAt("VideoEffect", materialFile, cool, false,
                                                         QSize(1920, 1080), {moments[a], moments[b]});
        QImage close;
        if (full.size() == 2) {
            close = gen::closeUp(full[0], gen::kSunDetail);
            QPainter p(&close);
            p.setOpacity(0.5);
            p.drawImage(0, 0, gen::closeUp(full[1], gen::kSunDetail));
        }
        // The close view unless it looks like a cover before it (an RGB split's fringed sun doubled
        // looked like a shake's); then the whole landscape, or a close-up of it, as for any effect.
        if (!close.isNull() && apartFromShown(close) >= 1.0) {
            picture = close;
        } else {
            picture = frames[a];
            QPainter p(&picture);
            p.setOpacity(0.5);
            p.drawImage(0, 0, frames[b]);
        }
    }
    return shownAtTileSize("VideoEffect", materialFile, cool, picture, span / 2);
}

// A tile's cover. A sticker, overlay or backdrop is shown as itself (picture): a sticker on the
// tile's dark ground, an overlay over the sample landscape, a backdrop filling the tile, so the
// tile shows what it adds. A filter, video effect, transition or media animation shows the
// landscape as the engine draws it through the material.
QImage cover(const QString& kind, const QString& name, const QImage& picture) {
    QImage image(160, 90, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(0, 0, 160, 90);
    if (kind == "Sticker" && !picture.isNull()) {
        p.fillRect(r, QColor(40, 44, 52));
        // Centred, its aspect kept.
        const QRectF room(0, 6, 160, 90 - 12);
        const QSizeF fitted = QSizeF(picture.size()).scaled(room.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(room.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                    picture);
    } else if (kind == "Overlay" && !picture.isNull()) {
        gen::drawScene(p, r, true);
        p.drawImage(r, picture);
    } else if (!picture.isNull()) { // a backdrop, or what the engine drew
        p.drawImage(r, picture);
    } else {
        gen::drawScene(p, r, gen::coolSample(name));
    }
    // No name on the picture: the tile writes the name, in the interface's language, under it.
    return image;
}

// A text template's cover: its texts drawn where, and roughly as, its style file places them, over
// a dim scene (a template's words stand over a picture).
QColor styleColour(const QJsonValue& v, const QColor& fallback) {
    const QJsonArray a = v.toArray();
    return a.size() >= 3 ? QColor(a[0].toInt(), a[1].toInt(), a[2].toInt()) : fallback;
}

QImage textCover(const QString& config) {
    QImage image(160, 90, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0, 0, 160, 90);
    gen::drawScene(p, r, true);
    p.fillRect(r, QColor(0, 0, 0, 110));
    QFile f(config);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "materialgen: cannot read %s\n", qPrintable(config));
        ++g_errors;
        return image;
    }
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value("texts").toArray()) {
        const QJsonObject text = v.toObject();
        const QJsonObject style = text.value("style").toObject();
        const QJsonArray rect = style.value("showRect").toArray();
        const QRectF box = rect.size() >= 4
                               ? QRectF(QPointF(rect[0].toDouble() * 160, rect[1].toDouble() * 90),
                                        QPointF(rect[2].toDouble() * 160, rect[3].toDouble() * 90))
                               : r.adjusted(16, 30, -16, -30);
        if (style.value("useBackClr").toInt())
            p.fillRect(box, styleColour(style.value("backColor"), Qt::black));
        QFont font = p.font();
        font.setPixelSize(std::max(7, int(style.value("fontSize").toDouble(36) * 90 / 720 * 1.6)));
        font.setBold(style.value("bold").toInt() != 0);
        font.setItalic(style.value("italic").toInt() != 0);
        p.setFont(font);
        const QString align = style.value("alignment").toString();
        const Qt::Alignment h = align == "left"    ? Qt::AlignLeft
                                : align == "right" ? Qt::AlignRight
                                                   : Qt::AlignHCenter;
        const QString words = text.value("text").toString();
        if (style.value("strokeWidth").toInt() > 0) {
            p.setPen(styleColour(style.value("strokeColor"), Qt::black));
            for (const QPointF d : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
                p.drawText(box.translated(d), int(h | Qt::AlignVCenter), words);
        }
        p.setPen(styleColour(style.value("fontColor"), Qt::white));
        p.drawText(box, int(h | Qt::AlignVCenter), words);
    }
    return image;
}

// The grey picture of a wipe: dark parts change first.
QImage greyWipe(const QString& name) {
    QImage image(320, 180, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double u = x / 319.0, v = y / 179.0;
            double l = 0;
            if (name == "radial") { // a hand sweeping round from twelve o'clock ("Circle" opens one)
                const double a = std::atan2((u - 0.5) * 16 / 9, 0.5 - v);
                l = (a < 0 ? a + 2 * kPi : a) / (2 * kPi);
            } else if (name == "blinds")
                l = std::fmod(v * 8, 1.0);
            else
                l = (u + v) / 2;
            const int g = std::clamp(int(std::lround(l * 255)), 0, 255);
            image.setPixel(x, y, qRgb(g, g, g));
        }
    return image;
}

QImage sticker(const QString& name) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 8));
    QPainterPath path;
    if (name == "star" || name == "burst") {
        const int points = name == "star" ? 5 : 12;
        const double inner = name == "star" ? 0.42 : 0.7;
        for (int i = 0; i < points * 2; ++i) {
            const double a = -kPi / 2 + i * kPi / points, rad = (i % 2 ? inner : 1.0) * 110;
            const QPointF pt(128 + rad * std::cos(a), 128 + rad * std::sin(a));
            i ? path.lineTo(pt) : path.moveTo(pt);
        }
        path.closeSubpath();
        p.setBrush(name == "star" ? QColor(255, 200, 40) : QColor(255, 90, 60));
    } else if (name == "heart") {
        path.moveTo(128, 220);
        path.cubicTo(20, 140, 20, 40, 90, 40);
        path.cubicTo(115, 40, 128, 60, 128, 80);
        path.cubicTo(128, 60, 141, 40, 166, 40);
        path.cubicTo(236, 40, 236, 140, 128, 220);
        p.setBrush(QColor(235, 50, 90));
    } else {
        path.moveTo(20, 100);
        path.lineTo(150, 100);
        path.lineTo(150, 50);
        path.lineTo(236, 128);
        path.lineTo(150, 206);
        path.lineTo(150, 156);
        path.lineTo(20, 156);
        path.closeSubpath();
        p.setBrush(QColor(60, 170, 250));
    }
    p.drawPath(path);
    return image;
}

QImage overlay(const QString& name) {
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (name == "light_leak") {
        QRadialGradient g(QPointF(1100, 80), 700);
        g.setColorAt(0, QColor(255, 170, 60, 200));
        g.setColorAt(0.5, QColor(255, 80, 40, 70));
        g.setColorAt(1, QColor(255, 40, 40, 0));
        p.fillRect(image.rect(), g);
    } else if (name == "snow") {
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / double(1 << 24);
        };
        for (int i = 0; i < 260; ++i) {
            const double r = 2 + next() * 5;
            p.setBrush(QColor(255, 255, 255, int(120 + next() * 135)));
            p.drawEllipse(QPointF(next() * 1280, next() * 720), r, r);
        }
    } else {
        QPainterPath outer, inner;
        outer.addRect(0, 0, 1280, 720);
        inner.addRoundedRect(48, 48, 1184, 624, 28, 28);
        p.setBrush(QColor(250, 245, 235, 235));
        p.drawPath(outer.subtracted(inner));
    }
    return image;
}

QImage backdrop(const QString& name) {
    QImage image(1280, 720, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1280, 720);
    const struct {
        const char* name;
        QColor a, b;
    } palette[] = {{"dusk", QColor(60, 30, 90), QColor(240, 120, 90)},
                   {"sea", QColor(10, 60, 120), QColor(60, 200, 210)},
                   {"mint", QColor(170, 240, 210), QColor(240, 250, 245)},
                   {"charcoal", QColor(30, 32, 36), QColor(70, 74, 80)}};
    for (const auto& c : palette)
        if (name == c.name) {
            g.setColorAt(0, c.a);
            g.setColorAt(1, c.b);
        }
    p.fillRect(image.rect(), g);
    return image;
}

// 48 kHz mono 16-bit sound effects.
std::vector<double> sound(const QString& name) {
    constexpr double rate = 48000;
    std::vector<double> s;
    uint32_t seed = 99;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 23) - 1.0;
    };
    auto length = [&](double seconds) { s.assign(size_t(seconds * rate), 0.0); };
    if (name == "beep") {
        length(0.25);
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = i / rate;
            s[i] = 0.5 * std::sin(2 * kPi * 1000 * t) * std::min({1.0, t / 0.01, (0.25 - t) / 0.02});
        }
    } else if (name == "whoosh") {
        length(0.7);
        double low = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = i / rate, f = t / 0.7;
            const double k = 0.02 + 0.25 * std::sin(kPi * f); // the filter opens and closes
            low += k * (noise() - low);
            s[i] = 1.6 * low * std::sin(kPi * f);
        }
    } else if (name == "pop") {
        length(0.15);
        double phase = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = i / rate;
            phase += 2 * kPi * (600 - 2500 * t) / rate;
            s[i] = 0.7 * std::sin(phase) * std::exp(-t * 30);
        }
    } else if (name == "chime") {
        length(1.4);
        for (size_t i = 0; i < s.size(); ++i) {
            const double t = i / rate;
            s[i] = (0.3 * std::sin(2 * kPi * 880 * t) + 0.2 * std::sin(2 * kPi * 1320 * t) +
                    0.12 * std::sin(2 * kPi * 1760 * t)) *
                   std::exp(-t * 3) * std::min(1.0, t / 0.005);
        }
    } else {
        length(0.03);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = 0.8 * noise() * std::exp(-double(i) / rate * 400);
    }
    return s;
}

// The starter music: bars of soft chords, a bass and a plucked arpeggio over them, a minute or
// more long, made from sines (22050 Hz mono) and written as MP3 at 32 kbit/s.
constexpr int kMusicRate = 22050;
constexpr int kMusicBitRate = 32000;

struct Piece {
    const char* name;
    double bpm;
    int key;                 // MIDI note of the key's root
    bool minor;              // the key's scale
    std::vector<int> chords; // the roots of the bars' chords, in semitones above the key, repeated
    int bars;
};

double noteHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<double> music(const QString& name) {
    static const Piece pieces[] = {
        {"morning", 96, 60, false, {0, 7, 9, 5}, 26},
        {"lake", 72, 57, true, {0, 5, 7, 3}, 20},
        {"stroll", 112, 55, false, {0, 5, 7, 0, 9, 5, 2, 7}, 30},
    };
    const Piece* piece = &pieces[0];
    for (const Piece& p : pieces)
        if (name == QLatin1String(p.name))
            piece = &p;
    const double beat = 60.0 / piece->bpm;
    const double bar = 4 * beat;
    const double total = piece->bars * bar + 2.0; // the last chord rings out
    std::vector<double> s(size_t(total * kMusicRate), 0.0);
    // Adds a tone of the given length from start: a sine and its octave shaped by env(t).
    auto add = [&](double start, double length, double hz, double octave, auto env) {
        const size_t from = size_t(start * kMusicRate);
        const size_t n = std::min(s.size() - std::min(s.size(), from), size_t(length * kMusicRate));
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kMusicRate;
            const double w = 2 * kPi * hz * t;
            s[from + i] += env(t) * (std::sin(w) + octave * std::sin(2 * w));
        }
    };
    for (int b = 0; b < piece->bars; ++b) {
        const int degree = piece->chords[size_t(b) % piece->chords.size()];
        const std::vector<int> minorDegrees =
            piece->minor ? std::vector<int>{0, 5, 7} : std::vector<int>{2, 4, 9};
        const int third =
            std::find(minorDegrees.begin(), minorDegrees.end(), degree) != minorDegrees.end() ? 3 : 4;
        const int root = piece->key + degree;
        const double start = b * bar;
        // Pad: the triad, slowly in and out over the bar.
        for (int step : {0, third, 7})
            add(start, bar + 0.3, noteHz(root + step), 0.0, [bar](double t) {
                return 0.05 * std::min({1.0, t / 0.4, std::max(0.0, (bar + 0.3 - t) / 0.4)});
            });
        // Bass on the first and third beats.
        for (int half : {0, 2})
            add(start + half * beat, 2 * beat, noteHz(root - 24), 0.25,
                [](double t) { return 0.22 * std::min(1.0, t / 0.01) * std::exp(-t * 2.0); });
        // Arpeggio in eighth notes, an octave up.
        const int pattern[] = {0, third, 7, 12, 7, third, 0, 7};
        for (int k = 0; k < 8; ++k)
            add(start + k * beat / 2, 1.2, noteHz(root + 12 + pattern[k]), 0.3,
                [](double t) { return 0.09 * std::min(1.0, t / 0.005) * std::exp(-t * 5.0); });
    }
    double peak = 0;
    for (double v : s)
        peak = std::max(peak, std::abs(v));
    const double gain = peak > 0 ? 0.8 / peak : 1.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = double(i) / kMusicRate;
        s[i] *= gain * std::min({1.0, t / 0.5, (total - t) / 3.0});
    }
    return s;
}

void saveWav(const std::vector<double>& samples, const QString& path) {
    if (!gen::SaveWav(samples, path)) {
        std::fprintf(stderr, "materialgen: cannot write %s\n", qPrintable(path));
        ++g_errors;
    }
}

// The cache's name of a downloaded sound: characters 9 to 24 of the address's MD5.
QString soundFileName(const QString& address) {
    const QByteArray digest =
        QCryptographicHash::hash(address.toLower().toUtf8(), QCryptographicHash::Md5).toHex();
    const int dot = address.lastIndexOf('.');
    return QString::fromLatin1(digest.mid(8, 16)) + (dot >= 0 ? address.mid(dot) : QString());
}

QJsonArray listOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "materialgen: cannot read %s\n", qPrintable(file));
        ++g_errors;
        return {};
    }
    return QJsonDocument::fromJson(f.readAll()).object().value("data").toArray();
}

void materials(const QString& lists, const QString& out) {
    const QStringList kinds = {"Filter",  "Transition", "VideoEffect", "MediaAnimation",
                               "Sticker", "Overlay",    "Background",  "Text"};
    for (const QString& kind : kinds) {
        for (const QString& listFile : QDir(lists + "/" + kind).entryList({"SaveList_*.json"}, QDir::Files)) {
            const QString category = listFile.mid(9, listFile.size() - 9 - 5);
            for (const QJsonValue& v : listOf(lists + "/" + kind + "/" + listFile)) {
                const QJsonObject e = v.toObject();
                const QString name = e.value("name").toString();
                const QString package = e.value("file_package").toString().section('/', -1);
                const bool prefixed = kind == "VideoEffect" || kind == "MediaAnimation";
                const QString folder =
                    out + "/" + kind + "/" + (prefixed ? category + "_" : QString()) + name + "/";
                QImage picture; // what a sticker, overlay or backdrop adds, or what the engine drew
                const QString source = lists + "/" + kind + "/" + folder.section('/', -2, -2) + "/" + package;
                if (kind == "Sticker" || kind == "Overlay" || kind == "Background") {
                    picture = kind == "Sticker"   ? sticker(name)
                              : kind == "Overlay" ? overlay(name)
                                                  : backdrop(name);
                    save(picture, folder + package);
                } else if (package.endsWith(".jpeg")) { // a grey-image transition's picture
                    save(greyWipe(name), folder + package, "JPEG");
                    picture = transitionPicture(folder + package, name);
                } else if (kind == "VideoEffect") {
                    picture = effectCover(source, gen::coolSample(name));
                } else if (kind == "Transition") {
                    picture = transitionPicture(source, name);
                } else if (kind == "Filter") {
                    const bool cool = gen::coolSample(name);
                    picture =
                        shownAtTileSize(kind, source, cool, throughEngine(kind, source, cool), 1'000'000);
                } else if (kind != "Text") {
                    picture = throughEngine(kind, source, gen::coolSample(name),
                                            kind == "MediaAnimation" && category == "55");
                }
                if (kind == "Text") // the template's own style file lies beside its cover
                    save(textCover(lists + "/Text/" + name + "/config.json"), folder + "thumb.png");
                else
                    save(cover(kind, name, picture), folder + "thumb.png");
            }
        }
    }
    for (const QString& listFile : QDir(lists + "/Music").entryList({"SaveList_*.json"}, QDir::Files))
        for (const QJsonValue& v : listOf(lists + "/Music/" + listFile)) {
            const QJsonObject e = v.toObject();
            const QString file = e.value("file").toString();
            const QString target = out + "/Music/" + soundFileName(file);
            if (file.endsWith(".mp3")) {
                if (!gen::SaveMp3(music(e.value("name").toString()), kMusicRate, kMusicBitRate, target)) {
                    std::fprintf(stderr, "materialgen: cannot write %s\n", qPrintable(target));
                    ++g_errors;
                }
            } else {
                saveWav(sound(e.value("name").toString()), target);
            }
        }
}

// The text effect tiles: the effect's name over a caption drawn as the effect moves it.
void textEffects(const QString& settings, const QString& folder) {
    QSettings ini(settings, QSettings::IniFormat);
    ini.beginGroup("Data");
    const QStringList keys = ini.childKeys();
    for (const QString& key : keys) {
        const QString base = ini.value(key).toString();
        if (base.isEmpty())
            continue;
        for (int scale : {1, 2}) {
            QImage image(64 * scale, 64 * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(48, 52, 60));
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(scale, scale);
            QFont font = p.font();
            font.setPixelSize(22);
            font.setBold(true);
            p.setFont(font);
            p.setPen(nameColour(base, 255));
            p.drawText(QRectF(0, 8, 64, 34), Qt::AlignCenter, base == "none" ? "-" : "Aa");
            font.setPixelSize(9);
            font.setBold(false);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 44, 64, 16), Qt::AlignCenter, base);
            p.end();
            save(image, folder + base + (scale == 2 ? "@2X.png" : ".png"));
        }
    }
}

// The values of [Data] in file order (QSettings sorts keys; the lists' order is their meaning).
QStringList dataValues(const QString& settings) {
    QStringList out;
    QFile f(settings);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "materialgen: cannot read %s\n", qPrintable(settings));
        ++g_errors;
        return out;
    }
    bool inside = false;
    for (QString line : QString::fromUtf8(f.readAll()).split('\n')) {
        line = line.trimmed();
        if (line.startsWith('['))
            inside = line.compare("[Data]", Qt::CaseInsensitive) == 0;
        else if (inside && !line.startsWith(';') && line.contains('='))
            out << line.section('=', 1).trimmed();
    }
    return out;
}

// A blend tile: two overlapping discs mixed by the mode, with the mode's name.
void blendTiles(const QString& settings, const QString& folder) {
    const QStringList bases = dataValues(settings);
    static const QPainter::CompositionMode modes[] = {
        QPainter::CompositionMode_SourceOver, QPainter::CompositionMode_Multiply,
        QPainter::CompositionMode_Screen,     QPainter::CompositionMode_Overlay,
        QPainter::CompositionMode_Darken,     QPainter::CompositionMode_Lighten,
        QPainter::CompositionMode_ColorDodge, QPainter::CompositionMode_ColorBurn,
        QPainter::CompositionMode_HardLight,  QPainter::CompositionMode_SoftLight,
        QPainter::CompositionMode_Difference, QPainter::CompositionMode_Exclusion,
        QPainter::CompositionMode_Plus};
    for (int i = 0; i < bases.size(); ++i) {
        if (bases[i].isEmpty())
            continue;
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(48, 52, 60));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 230));
        p.drawEllipse(QRectF(8, 6, 32, 32));
        p.setCompositionMode(modes[std::min<int>(i, int(std::size(modes)) - 1)]);
        p.setBrush(QColor(240, 150, 40));
        p.drawEllipse(QRectF(24, 6, 32, 32));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QFont font = p.font();
        font.setPixelSize(9);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 44, 64, 16), Qt::AlignCenter, bases[i]);
        p.end();
        save(image, folder + bases[i] + ".png");
    }
}

// The shape of a mask, white on black, in a square of side n.
QImage maskShape(const QString& base, int n) {
    QImage image(n, n, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const double s = n / 64.0;
    if (base == "none") {
        image.fill(Qt::white);
    } else if (base == "circle") {
        p.drawEllipse(QRectF(8 * s, 8 * s, 48 * s, 48 * s));
    } else if (base == "ellipse_soft") {
        QRadialGradient g(QPointF(n / 2.0, n / 2.0), n / 2.0);
        g.setColorAt(0.0, Qt::white);
        g.setColorAt(0.6, Qt::white);
        g.setColorAt(1.0, Qt::black);
        p.setBrush(g);
        p.drawRect(image.rect());
    } else if (base == "heart") {
        QPainterPath path;
        path.moveTo(32 * s, 56 * s);
        path.cubicTo(4 * s, 36 * s, 4 * s, 10 * s, 32 * s, 20 * s);
        path.cubicTo(60 * s, 10 * s, 60 * s, 36 * s, 32 * s, 56 * s);
        p.drawPath(path);
    } else if (base == "star") {
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
            const double r = (k % 2 ? 12 : 28) * s, a = -kPi / 2 + k * kPi / 5;
            star << QPointF(32 * s + r * std::cos(a), 34 * s + r * std::sin(a));
        }
        p.drawPolygon(star);
    } else if (base == "split_left") {
        p.drawRect(QRectF(0, 0, 32 * s, 64 * s));
    } else if (base == "split_top") {
        p.drawRect(QRectF(0, 0, 64 * s, 32 * s));
    } else if (base == "fade_bottom") {
        QLinearGradient g(0, 0, 0, n);
        g.setColorAt(0.0, Qt::white);
        g.setColorAt(1.0, Qt::black);
        p.setBrush(g);
        p.drawRect(image.rect());
    }
    p.end();
    return image;
}

// A mask tile (the shape over the tile's background, named) and its mask picture.
void maskTiles(const QString& settings, const QString& folder) {
    for (const QString& base : dataValues(settings)) {
        if (base.isEmpty())
            continue;
        save(maskShape(base, 256), folder + "detail/" + base + ".png");
        QImage tile(64, 64, QImage::Format_ARGB32_Premultiplied);
        tile.fill(QColor(48, 52, 60));
        QPainter p(&tile);
        p.drawImage(QRectF(14, 4, 36, 36), maskShape(base, 64));
        QFont font = p.font();
        font.setPixelSize(9);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 44, 64, 16), Qt::AlignCenter, base);
        p.end();
        save(tile, folder + base + ".png");
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 5 && argc != 9) {
        std::fprintf(stderr, "usage: materialgen <lists> <out> <Setting.ini> <tiles> "
                             "[<blend Setting.ini> <blend tiles> <mask Setting.ini> <mask tiles>]\n");
        return 2;
    }
    materials(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    textEffects(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]) + "/");
    if (argc == 9) {
        blendTiles(QString::fromLocal8Bit(argv[5]), QString::fromLocal8Bit(argv[6]) + "/");
        maskTiles(QString::fromLocal8Bit(argv[7]), QString::fromLocal8Bit(argv[8]) + "/");
    }
    QFile stamp(QString::fromLocal8Bit(argv[2]) + "/generated.txt");
    if (stamp.open(QIODevice::WriteOnly))
        stamp.write("pictures and sounds of the starter materials, drawn by materialgen\n");
    return g_errors ? 1 : 0;
}
