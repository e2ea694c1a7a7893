// Makes the sample project that the first run puts into the user's save folder.
//
//   samplegen <out>
//
// Writes into <out> (the program's "Sample file" folder): "示例.pve", its cover "示例.png" and the
// media in "素材/": three pictures drawn here and a short piece of music synthesised here. The
// project names its media with the project-folder prefix ("?素材/..."), so the copy in the save
// folder opens wherever that folder is. Nothing is copied from anywhere.
#include "../common/WavFile.h"
#include "core/ProductInfo.h"
#include "project/ProjectWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Times in the project are counted in millionths of a second, so a picture lasts 3000000 units.
constexpr int64_t kSecond = 1000000;
constexpr int64_t kPictureLength = 3 * kSecond;
constexpr int kPictures = 3;

// A calm scene per picture: a sky gradient, a sun or moon, and rolling hills in three shades.
QImage drawPicture(int n) {
    // Each pair holds the colour at the horizon first and the colour at the top second; the
    // gradient below reads them in that order.
    static const QColor skies[kPictures][2] = {
        {QColor(0xFF, 0xB3, 0x6B), QColor(0x6B, 0x4C, 0xC4)},
        {QColor(0x8E, 0xD8, 0xFF), QColor(0xE8, 0xF6, 0xFF)},
        {QColor(0x10, 0x18, 0x3C), QColor(0x3A, 0x2A, 0x6E)},
    };
    static const QColor hills[kPictures] = {QColor(0x5A, 0x2E, 0x5E), QColor(0x3E, 0x8E, 0x41),
                                            QColor(0x1F, 0x2A, 0x44)};
    // RGB32 has no alpha channel, so the sky must cover the whole image before anything else is
    // drawn.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, skies[n][1]);
    sky.setColorAt(1, skies[n][0]);
    p.fillRect(image.rect(), sky);
    // The sun moves right from picture to picture: n = 0, 1, 2 puts it at x = 320, 640 and 960, at
    // the same height.
    const QPointF sun(kWidth * (0.25 + 0.25 * n), kHeight * 0.32);
    QRadialGradient glow(sun, 140);
    glow.setColorAt(0, n == 2 ? QColor(0xF4, 0xF1, 0xDE) : QColor(0xFF, 0xF3, 0xB0));
    // The disc keeps a strong colour out to 0.45 of the radius, 63 of 140 pixels, and then fades
    // out as a halo.
    glow.setColorAt(0.45, n == 2 ? QColor(0xF4, 0xF1, 0xDE) : QColor(0xFF, 0xE0, 0x70));
    glow.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, 140, 140);
    // Layers are painted from back to front, each starting lower (base 446.4, 532.8, 619.2) and
    // covering the foot of the one behind it.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath hill;
        const double base = kHeight * (0.62 + 0.12 * layer);
        hill.moveTo(0, kHeight);
        // 1280 is a multiple of 16, so the last point falls exactly on the right edge and the
        // outline closes without a gap. Both n and layer shift the wave, so no two ridges run in
        // parallel.
        for (int x = 0; x <= kWidth; x += 16)
            hill.lineTo(x, base - 50 * std::sin(x / (180.0 + 60 * layer) + n + layer * 1.7));
        hill.lineTo(kWidth, kHeight);
        hill.closeSubpath();
        // The factors are 150, 125 and 100: the farthest hill is the palest and the nearest has
        // the colour from the table.
        p.setBrush(hills[n].lighter(100 + 25 * (2 - layer)));
        p.drawPath(hill);
    }
    return image;
}

// Nine seconds of a soft arpeggio over three chords, one chord per picture.
std::vector<double> music() {
    const double chords[kPictures][3] = {
        {261.63, 329.63, 392.00}, {220.00, 261.63, 329.63}, {196.00, 246.94, 293.66}};
    const double rate = gen::kWavRate;
    // Derived from the picture constants, 9 seconds here, so the music ends with the last picture.
    const double total = double(kPictures * kPictureLength) / kSecond;
    std::vector<double> s(size_t(total * rate));
    const double step = 0.25; // one note every quarter second
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / rate;
        // The chord changes every 3 seconds, together with the picture. The min keeps the index
        // inside the table if rounding reaches the end.
        const int chord = std::min(kPictures - 1, int(t / (double(kPictureLength) / kSecond)));
        const int note = int(t / step);
        const double since = t - note * step;
        // Six notes make one figure: the three chord tones, then the same three an octave higher.
        // At t = 1.0 the note is 4, so tone 1 is doubled: 329.63 becomes 659.26 Hz.
        const double f = chords[chord][note % 3] * (note % 6 >= 3 ? 2 : 1);
        // A quiet drone an octave below the chord's first and third tones, which fills the space
        // between the plucked notes.
        const double pad = 0.08 * (std::sin(2 * kPi * chords[chord][0] / 2 * t) +
                                   0.5 * std::sin(2 * kPi * chords[chord][2] / 2 * t));
        // Rises over the first half second and falls over the last one, so the piece neither
        // starts nor stops with a click.
        const double fade = std::min({1.0, t / 0.5, (total - t) / 1.0});
        // The decay restarts with each note and is down to about 22% when the next begins. Note
        // and drone together stay within 0.42, well short of full scale.
        s[i] = fade * (0.3 * std::sin(2 * kPi * f * t) * std::exp(-since * 6) + pad);
    }
    return s;
}

// Fills the media, video and edit parts of one item with matching values. The flags use -1 for
// true and 0 for false, and a sound keeps the default size and position.
pj::ProjectItem mediaItem(int kind, const QString& file, int64_t start, int64_t length, bool picture) {
    pj::ProjectItem it;
    it.materialType = kind;
    it.media.strPath = QStringLiteral("?素材/") + file;
    it.media.nTotalTime = length;
    it.media.bImage = picture ? -1 : 0;
    it.media.bAudio = picture ? 0 : -1;
    it.media.bHasAudioTrack = picture ? 0 : -1;
    it.media.nVolume = 100;
    if (picture) {
        it.media.nWidth = kWidth;
        it.media.nHeight = kHeight;
        it.media.dbAspect = double(kWidth) / kHeight;
        it.mediaPos = SLIDE_RECT{0, 0, 1, 1}; // a 16:9 picture fills the 16:9 frame
    }
    it.media.nEndTime = length;
    it.materialPath = it.media.strPath;
    it.displayText = file;
    it.video.nFileType = kind;
    it.video.nVolume = 1;
    // Timeline times say where the item plays, cut times which part of the medium is used. The
    // third picture runs from 6000000 to 9000000 on the timeline but from 0 to 3000000 in its own
    // time.
    it.video.nStartTimeLine = start;
    it.video.nEndTimeLine = start + length;
    it.video.nStartCutTime = 0;
    it.video.nEndCutTime = length;
    it.video.nTotalTime = length;
    it.video.bImage = it.media.bImage;
    it.video.bAudio = it.media.bAudio;
    it.video.nWidth = it.media.nWidth;
    it.video.nHeight = it.media.nHeight;
    it.video.strPath = it.media.strPath;
    it.edit.nCutEndTime = length;
    return it;
}

// Replaces a file that exists already; a short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Exit status 2 means wrong usage, 1 that something could not be written, 0 that the sample is
// complete.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplegen <out>\n");
        return 2;
    }
    // The closing slash matters, because the file names below are simply appended to this text.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const QString media = out + QStringLiteral("素材/");
    // Creates the output folder as well, since it is the parent of the media folder.
    if (!QDir().mkpath(media))
        return 1;
    // A failed file is counted and the work goes on, so the final message gives the total.
    int errors = 0;

    pj::ProjectDocument doc;
    doc.settings.productVersion =
        g_strProductVersion.isEmpty() ? doc.settings.productVersion : g_strProductVersion;
    doc.settings.aspectRatio = 0; // 16:9
    doc.settings.totalTime = kPictures * kPictureLength;
    pj::ProjectTrack pictures, sound;
    pictures.type = pj::kTypeVideo;
    sound.type = pj::kTypeMusic;
    for (int n = 0; n < kPictures; ++n) {
        const QString name = QStringLiteral("picture_%1.png").arg(n + 1);
        const QImage image = drawPicture(n);
        errors += !image.save(media + name);
        if (n == 0)
            errors += !image.scaled(320, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           .save(out + QStringLiteral("示例.png"));
        pictures.items << mediaItem(pj::kTypeVideo, name, n * kPictureLength, kPictureLength, true);
    }
    errors += !gen::SaveWav(music(), media + QStringLiteral("music.wav"));
    sound.items << mediaItem(pj::kTypeMusic, QStringLiteral("music.wav"), 0, kPictures * kPictureLength,
                             false);
    // The tracks are copied here, so their items have to be added before this line.
    doc.tracks = {pictures, sound};

    const pj::PathFolders folders{out + QStringLiteral("Net Materials/"), out, out};
    errors += !writeFile(out + QStringLiteral("示例.pve"), pj::WriteProjectBytes(doc, folders, false));
    if (errors)
        std::fprintf(stderr, "samplegen: %d file(s) not written in %s\n", errors, qPrintable(out));
    return errors ? 1 : 0;
}
