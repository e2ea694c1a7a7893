#pragma once
// What the edited-project journey needs for the edits beyond the panel's values: the crop and
// mosaic window answered when it shows, a library tile dropped onto the timeline, a subtitle file
// in a legacy code page, the edits as one record to compare across undo, redo and reopening, and
// the checks made on the exported pictures and sound.
#include "clipedit/MaterialChangeFrm.h"
#include "clipedit/MaterialCommands.h"
#include "clipedit/RegionRectWidgets.h"
#include "e2e/UserDriver.h"
#include "e2e/WindowRun.h"
#include "media/ImageEx.h"
#include "support/MaterialChangeDriver.h"
#include "timeline/DropRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineView.h"

#include <QByteArray>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTimer>
#include <cmath>
#include <functional>
#include <vector>

namespace e2e {

using paneltest::whenMaterialChangeShows;

// ---------------------------------------------------------------- the subtitle file

// Two cues in GBK, the code page such files come in from older tools: "你好世界" and "字幕测试".
struct LegacyCue {
    int64_t startMs, endMs;
    QString text;
};
inline QList<LegacyCue> legacyCues() {
    return {{200, 1000, QString::fromUtf8("你好世界")}, {3400, 3900, QString::fromUtf8("字幕测试")}};
}
inline bool writeLegacySrt(const QString& path) {
    const QByteArray bytes =
        QByteArray("1\r\n00:00:00,200 --> 00:00:01,000\r\n") + QByteArray::fromHex("c4e3bac3cac0bde7") +
        "\r\n\r\n2\r\n00:00:03,400 --> 00:00:03,900\r\n" + QByteArray::fromHex("d7d6c4bbb2e2cad4") + "\r\n";
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// ---------------------------------------------------------------- the edits as a record

struct EditsRecord {
    SLIDE_RECT crop{};         // the first clip
    QList<QPointF> keyFrames;  // the first clip's: time (s), top offset
    QList<SLIDE_RECT> mosaics; // the second clip's
    bool keyed = false;        // the picture's chroma key
    quint32 keyColour = 0;
    QStringList subtitles; // "start-end text colour"
    QString narration;     // "file start-end"
    bool operator==(const EditsRecord& o) const {
        auto sameRect = [](const SLIDE_RECT& a, const SLIDE_RECT& b) {
            return std::abs(a.Left - b.Left) <= 1e-5f && std::abs(a.Top - b.Top) <= 1e-5f &&
                   std::abs(a.Right - b.Right) <= 1e-5f && std::abs(a.Bottom - b.Bottom) <= 1e-5f;
        };
        if (!sameRect(crop, o.crop) || mosaics.size() != o.mosaics.size())
            return false;
        for (int i = 0; i < mosaics.size(); ++i)
            if (!sameRect(mosaics[i], o.mosaics[i]))
                return false;
        if (keyFrames.size() != o.keyFrames.size())
            return false;
        for (int i = 0; i < keyFrames.size(); ++i)
            if (std::abs(keyFrames[i].x() - o.keyFrames[i].x()) > 1e-6 ||
                std::abs(keyFrames[i].y() - o.keyFrames[i].y()) > 1e-5)
                return false;
        return keyed == o.keyed && keyColour == o.keyColour && subtitles == o.subtitles &&
               narration == o.narration;
    }
};
inline std::ostream& operator<<(std::ostream& os, const EditsRecord& r) {
    os << "{crop " << r.crop.Left << "," << r.crop.Top << "," << r.crop.Right << "," << r.crop.Bottom
       << " key frames";
    for (const QPointF& k : r.keyFrames)
        os << " " << k.x() << "s:" << k.y();
    os << " mosaics";
    for (const SLIDE_RECT& m : r.mosaics)
        os << " " << m.Left << "," << m.Top << "," << m.Right << "," << m.Bottom;
    os << " key " << r.keyed << " #" << std::hex << r.keyColour << std::dec << " subtitles ["
       << r.subtitles.join(" | ").toStdString() << "] narration " << r.narration.toStdString() << "}";
    return os;
}

inline EditsRecord editsRecord() {
    EditsRecord r;
    const PTimeLineItem main = rowOfType(Material_TYPE_VIDEO);
    if (const TImageVideo* first = itemAt(main, 0)) {
        r.crop = first->VideoEditInfo()->rcCrop;
        for (const auto& k : first->m_KeyMainDataList)
            r.keyFrames << QPointF(double(k->FrameParam.TDateTime) / 1e6, k->fKeyFrameTop);
    }
    if (const TImageVideo* second = itemAt(main, 1))
        r.mosaics = second->VideoEditInfo()->arrRcMosaic;
    if (const TImageVideo* pip = itemAt(rowOfType(Material_TYPE_PICTUREINVIDEO), 0)) {
        r.keyed = pip->VideoEditInfo()->ChromaKeyInfo.bEnabled != 0;
        r.keyColour = pip->VideoEditInfo()->ChromaKeyInfo.clrChromaKey;
    }
    for (PTimeLineItem row : *g_ListItem) {
        if (!row || !row->lstItem)
            continue;
        for (TImageVideo* item : *row->lstItem) {
            const TVideoItem& v = item->VideoItemInfo();
            if (row->nType == Material_TYPE_TEXT_AUDIO)
                r.subtitles << QStringLiteral("%1-%2 %3 #%4")
                                   .arg(v.nStartTimeLine)
                                   .arg(v.nEndTimeLine)
                                   .arg(item->GetText())
                                   .arg(item->ArrTextInfo.isEmpty()
                                            ? 0u
                                            : item->ArrTextInfo.first().TextParam.clrText,
                                        0, 16);
            else if (row->nType == Material_TYPE_MUSIC && QFileInfo(v.strPath).fileName().startsWith("Rec_"))
                r.narration = QStringLiteral("%1 %2-%3")
                                  .arg(QFileInfo(v.strPath).fileName())
                                  .arg(v.nStartTimeLine)
                                  .arg(v.nEndTimeLine);
        }
    }
    return r;
}

// ---------------------------------------------------------------- checks on the files

// The amplitude of one frequency in [from, to) seconds of a sound (a single-bin Fourier sum): a
// full-scale sine of that frequency gives 1, other tones next to nothing.
inline double toneLevel(const std::vector<float>& samples, int rate, double frequency, double from,
                        double to) {
    const size_t a = size_t(std::max(0.0, from * rate)), b = std::min(samples.size(), size_t(to * rate));
    if (b <= a)
        return 0;
    double re = 0, im = 0;
    for (size_t i = a; i < b; ++i) {
        const double phase = 2 * M_PI * frequency * double(i) / rate;
        re += samples[i] * std::cos(phase);
        im += samples[i] * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / double(b - a);
}

// Pixels of a rectangle (fractions of the picture) that are clearly green: a picture showing there.
inline int greenPixels(const QImage& img, const QRectF& area) {
    int n = 0;
    const QRect px(int(area.left() * img.width()), int(area.top() * img.height()),
                   int(area.width() * img.width()), int(area.height() * img.height()));
    for (int y = std::max(0, px.top()); y <= std::min(img.height() - 1, px.bottom()); ++y)
        for (int x = std::max(0, px.left()); x <= std::min(img.width() - 1, px.right()); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += c.green() > 120 && c.green() > c.red() + 50 && c.green() > c.blue() + 50;
        }
    return n;
}

// The widest run of in-between pixels (neither the white nor the dark blue of the tall clip) along
// a row: a sharp edge gives a pixel or two, a mosaic block over the edge gives the block's width.
inline int widestBlend(const QImage& img, int y) {
    int widest = 0, run = 0;
    for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        const bool blend = c.red() > 60 && c.red() < 232;
        run = blend ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

// Mean difference per channel of two pictures of the same content at different sizes, over a
// coarse grid of cell averages (so that scaling and a GIF's palette do not count).
inline double coarseDifference(const QImage& a, const QImage& b, int cols = 9, int rows = 16) {
    const QImage sa = a.scaled(cols, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage sb = b.scaled(cols, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const QColor p = sa.pixelColor(x, y), q = sb.pixelColor(x, y);
            sum +=
                std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    return sum / (3.0 * cols * rows);
}

// The frame of an animated GIF shown at a time (its frames' delays added up).
inline QImage gifFrameAt(const QString& path, double seconds) {
    QImageReader reader(path);
    QImage frame;
    double at = 0;
    while (reader.canRead()) {
        frame = reader.read().convertToFormat(QImage::Format_ARGB32);
        at += reader.nextImageDelay() / 1000.0;
        if (at > seconds)
            break;
    }
    return frame;
}

// Another export from the same dialog: the answering starts over.
inline void nextExport(Answerer& a, std::function<void(TfrmExport*)> setup) {
    a.exportSetup = std::move(setup);
    a.exportClicked = a.exportDialogClosed = a.sawProgress = false;
    a.exportDialogMessages.clear();
    a.convertResult = -99;
    a.convertPath.clear();
}

} // namespace e2e
