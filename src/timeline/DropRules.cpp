/*
 * Packs dragged material tiles into JSON, unpacks them on the receiving side and decides what a
 * drag over the timeline means. materialsFromMime hands the bytes to decodeMaterialDrag, which
 * lets probe fill gaps from the file before a tile is accepted. dropTileOf then reduces the tiles
 * to one DropTile, and isClipLike, rowAcceptsTile and dropRule judge that without touching files.
 * The index functions and autoScrollStep work on plain pixel numbers.
 */
#include "timeline/DropRules.h"

#include "timeline/EngineReaders.h"
#include "timeline/TransitionRules.h"

#include <algorithm>

#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QSize>

namespace tl {

namespace {

// In microseconds like the drag's duration, so 5 seconds.
constexpr int64_t kPictureLength = 5000000; // a picture's length on the timeline

bool isSubtitleFile(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("srt") || ext == QLatin1String("ass") || ext == QLatin1String("lrc");
}

// Fills what the drag did not say from the file itself.
void probe(MaterialTile& t, const QJsonObject& o) {
    TAddVideoInfo& a = t.FAddVideoInfo;
    // The duration key alone decides whether the file is opened: a drag that gives a duration but
    // no width keeps width 0.
    const bool known = o.contains(QLatin1String("duration"));
    // A transition is never opened as media; without a given length it gets 1000000 µs, one
    // second.
    if (t.FnType == Material_TYPE_TRANS) {
        if (!known)
            a.nTotalTime = 1000000;
        a.bImage = -1;
        return;
    }
    // Checked even when the duration is known, so a subtitle file is still recognised by its
    // ending if the drag left the flag out.
    if (!o.contains(QLatin1String("subtitle")) && isSubtitleFile(t.strMaterialPath))
        a.bSubtitle = -1;
    // A subtitle needs no length, because decodeMaterialDrag lets it through with 0.
    if (known || a.bSubtitle)
        return;
    const auto& read = engineReaders().mediaFacts;
    const MediaFacts f = read ? read(t.strMaterialPath) : MediaFacts();
    // Anything shorter than 0.05 s, or reported as a still, is not taken as a clip and goes on to
    // the picture test below.
    if (f.bReadable && !f.bStillPicture && f.nDuration >= 50000) {
        a.nTotalTime = f.nDuration;
        a.nWidth = f.nWidth;
        a.nHeight = f.nHeight;
        a.dbAspect = f.dbAspect;
        a.fFrameRate = float(f.dbFrameRate);
        a.bHasAudioTrack = f.bHasAudio ? -1 : 0;
        // A readable file without a picture size is taken as sound only.
        if (f.nWidth == 0 || f.nHeight == 0)
            a.bAudio = -1;
        return;
    }
    // If this finds no size either, the length stays 0 and decodeMaterialDrag drops the tile.
    const QSize size = QImageReader(t.strMaterialPath).size();
    if (size.isValid()) {
        a.bImage = -1;
        a.nWidth = size.width();
        a.nHeight = size.height();
        a.nTotalTime = kPictureLength;
    }
}

} // namespace

QByteArray encodeMaterialDrag(const QList<MaterialTile>& tiles) {
    QJsonArray list;
    for (const MaterialTile& t : tiles) {
        const TAddVideoInfo& a = t.FAddVideoInfo;
        QJsonObject o;
        o.insert(QStringLiteral("path"), t.strMaterialPath);
        o.insert(QStringLiteral("type"), t.FnType);
        // A length of 0 is left out rather than written, since a present key would stop probe from
        // reading the real one.
        if (a.nTotalTime > 0)
            o.insert(QStringLiteral("duration"), qint64(a.nTotalTime));
        o.insert(QStringLiteral("width"), a.nWidth);
        o.insert(QStringLiteral("height"), a.nHeight);
        // The display aspect carries a clip's sample aspect: without it an anamorphic clip is
        // fitted to the frame by its stored size and shown too small.
        if (a.dbAspect > 0)
            o.insert(QStringLiteral("aspect"), a.dbAspect);
        if (a.fFrameRate > 0)
            o.insert(QStringLiteral("frameRate"), double(a.fFrameRate));
        if (a.nVideoRate > 0)
            o.insert(QStringLiteral("videoRate"), a.nVideoRate);
        if (a.nFileSize > 0)
            o.insert(QStringLiteral("fileSize"), qint64(a.nFileSize));
        // The flags are written even when false. The subtitle key is therefore present in drags
        // encoded here, and probe does not guess from the file ending for them.
        o.insert(QStringLiteral("image"), a.bImage != 0);
        o.insert(QStringLiteral("audio"), a.bAudio != 0);
        o.insert(QStringLiteral("hasAudio"), a.bHasAudioTrack != 0);
        o.insert(QStringLiteral("subtitle"), a.bSubtitle != 0);
        if (!t.FstrDisplayText.isEmpty())
            o.insert(QStringLiteral("name"), t.FstrDisplayText);
        if (!a.strCover.isEmpty())
            o.insert(QStringLiteral("cover"), a.strCover);
        if (!t.strMaterialType.isEmpty())
            o.insert(QStringLiteral("materialType"), t.strMaterialType);
        list.append(o);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QList<MaterialTile> decodeMaterialDrag(const QByteArray& data) {
    QList<MaterialTile> out;
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isArray())
        return out;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QString path = o.value(QLatin1String("path")).toString();
        const QJsonValue type = o.value(QLatin1String("type"));
        // An array element that is not an object becomes an empty one and falls out here through
        // its empty path. The file must also exist at the time of decoding.
        if (path.isEmpty() || !type.isDouble() || !QFileInfo(path).isFile())
            continue;
        MaterialTile t;
        t.FnType = type.toInt();
        t.strMaterialPath = path;
        TAddVideoInfo& a = t.FAddVideoInfo;
        a.strPath = path;
        a.nVolume = 100;
        a.nTotalTime = o.value(QLatin1String("duration")).toInteger();
        a.nWidth = o.value(QLatin1String("width")).toInt();
        a.nHeight = o.value(QLatin1String("height")).toInt();
        // Negative numbers from the drag are raised to 0, which encodeMaterialDrag treats as
        // unknown; a negative duration is caught after probe instead.
        a.dbAspect = std::max(0.0, o.value(QLatin1String("aspect")).toDouble());
        a.fFrameRate = float(std::max(0.0, o.value(QLatin1String("frameRate")).toDouble()));
        a.nVideoRate = std::max(0, o.value(QLatin1String("videoRate")).toInt());
        a.nFileSize = std::max<qint64>(0, o.value(QLatin1String("fileSize")).toInteger());
        // True is stored as -1 in these fields, so test them against 0 and not against 1.
        a.bImage = o.value(QLatin1String("image")).toBool() ? -1 : 0;
        a.bAudio = o.value(QLatin1String("audio")).toBool() ? -1 : 0;
        a.bHasAudioTrack = o.value(QLatin1String("hasAudio")).toBool() ? -1 : 0;
        a.bSubtitle = o.value(QLatin1String("subtitle")).toBool() ? -1 : 0;
        a.strCover = o.value(QLatin1String("cover")).toString();
        t.FstrDisplayText = o.value(QLatin1String("name")).toString(QFileInfo(path).fileName());
        t.strMaterialType = o.value(QLatin1String("materialType")).toString();
        if (t.FnType == Material_TYPE_TRANS && t.strMaterialType.isEmpty())
            t.strMaterialType = transMaterialType(path);
        probe(t, o);
        // A drag that states a duration of 0 also ends here, because probe took the key as an
        // answer and did not open the file.
        if (a.nTotalTime <= 0 && !a.bSubtitle)
            continue; // nothing readable
        out.append(t);
    }
    return out;
}

QList<MaterialTile> materialsFromMime(const QMimeData* mime) {
    if (!mime || !mime->hasFormat(QLatin1String(kMaterialMimeType)))
        return {};
    return decodeMaterialDrag(mime->data(QLatin1String(kMaterialMimeType)));
}

DropTile dropTileOf(const QList<MaterialTile>& tiles) {
    DropTile d;
    if (tiles.isEmpty())
        return d;
    const MaterialTile& t = tiles.first();
    d.kind = t.FnType;
    d.audio = t.FAddVideoInfo.bAudio != 0;
    d.image = t.FAddVideoInfo.bImage != 0;
    d.subtitle = t.FAddVideoInfo.bSubtitle != 0;
    d.titleClip = t.IsTextHeadOrEnd();
    d.count = int(tiles.size());
    // The first tile alone may mislead in a mixed drag. With a song first and a clip second, audio
    // is true so far; the clip sets multiWithVideo, and the block below clears audio again. Three
    // songs leave it false and stay an audio drag.
    if (d.count > 1)
        for (const MaterialTile& x : tiles)
            if (x.FnType == Material_TYPE_VIDEO && !x.FAddVideoInfo.bAudio && !x.FAddVideoInfo.bSubtitle)
                d.multiWithVideo = true;
    if (d.multiWithVideo) { // counts as a video without sound
        d.audio = false;
        d.subtitle = false;
        d.kind = Material_TYPE_VIDEO;
    }
    return d;
}

bool isClipLike(const DropTile& t) {
    return !t.audio && !t.subtitle &&
           (t.kind == Material_TYPE_VIDEO || t.kind == Material_TYPE_ANIMATION || t.titleClip);
}

bool rowAcceptsTile(int rowType, const DropTile& t) {
    switch (rowType) {
    case Material_TYPE_VIDEO:
    case Material_TYPE_PICTUREINVIDEO:
        return t.kind == Material_TYPE_VIDEO && !t.audio && !t.subtitle;
    case Material_TYPE_TEXT:
    case Material_TYPE_FILTER:
    case Material_TYPE_OVERLAY:
    case Material_TYPE_ANIMATION:
    case Material_TYPE_VIDEOEFFECT:
        return t.kind == rowType;
    // Decided by the subtitle flag alone, as subtitle files share kind 0 with videos and pictures.
    case Material_TYPE_TEXT_AUDIO:
        return t.subtitle;
    case Material_TYPE_MUSIC:
        // Takes sound files and also a single video, but no picture: a picture has audio false and
        // image true, so both sides of the last test fail.
        return !t.multiWithVideo &&
               (t.kind == Material_TYPE_VIDEO || t.kind == Material_TYPE_MUSIC ||
                t.kind == Material_TYPE_RECORDAUDIO) &&
               !t.subtitle && (t.audio || (t.kind == Material_TYPE_VIDEO && !t.image));
    case Material_TYPE_RECORDAUDIO:
        return false;
    default: // spacer rows
        return true;
    }
}

// The checks run from special to general, and their order matters. The line flag chooses between
// dropping onto a row and dropping between rows, where most answers create a new row.
DropAction dropRule(bool line, const DropTile& t, int row) {
    const bool kind0 = t.kind == Material_TYPE_VIDEO;
    const bool audioRow = row == Material_TYPE_MUSIC || row == Material_TYPE_RECORDAUDIO;
    const bool audioFile = kind0 && t.audio && !t.subtitle;
    const bool videoOrPicture = kind0 && !t.audio && !t.subtitle;
    if (!line) {
        // Stands before the subtitle and audio checks, so three subtitle files dropped together
        // give AddSeveral and not the import.
        if (t.count > 1 && kind0)
            return DropAction::AddSeveral;
        if (kind0 && t.subtitle)
            return row == Material_TYPE_TEXT_AUDIO ? DropAction::SubtitleImport : DropAction::Nothing;
        if (audioFile)
            return audioRow ? DropAction::ItemOnRow : DropAction::Nothing;
        // A clip or picture on a Material_TYPE_VIDEO row gets Nothing from this rule; positions in
        // the main row come from mainInsertIndex and mainReorderIndex.
        if (videoOrPicture)
            return row == Material_TYPE_PICTUREINVIDEO || audioRow ? DropAction::ItemOnRow
                                                                   : DropAction::Nothing;
        if (t.kind == Material_TYPE_FILTER || t.kind == Material_TYPE_VIDEOEFFECT ||
            t.kind == Material_TYPE_OVERLAY || t.kind == Material_TYPE_TEXT ||
            t.kind == Material_TYPE_ANIMATION)
            return row == t.kind ? DropAction::ItemOnRow : DropAction::Nothing;
        if (t.kind == Material_TYPE_MUSIC)
            return audioRow ? DropAction::ItemOnRow : DropAction::Nothing;
        // The row type plays no part, since a transition belongs to a clip; transTargetIndex finds
        // which one.
        if (t.kind == Material_TYPE_TRANS)
            return DropAction::Transition;
        return DropAction::Nothing;
    }
    if (t.count > 1 && kind0)
        return DropAction::SeveralOnNewRow;
    if (kind0 && t.subtitle)
        return row == Material_TYPE_TEXT_AUDIO ? DropAction::SubtitleOnNewRow : DropAction::Nothing;
    // Sound files are the exception between rows: they still go onto the existing audio row and
    // create none.
    if (audioFile)
        return audioRow ? DropAction::ItemOnRow : DropAction::Nothing;
    if (videoOrPicture)
        return row == Material_TYPE_PICTUREINVIDEO || audioRow ? DropAction::ItemOnNewRowOfRow
                                                               : DropAction::Nothing;
    if (t.kind == Material_TYPE_TRANS)
        return DropAction::Nothing;
    // Kind 0 has been fully handled above, so this serves the other kinds. A filter gets a new
    // filter row whatever row type was passed in.
    return DropAction::ItemOnNewRowOfKind;
}

int mainInsertIndex(const QVector<int>& lefts, const QVector<int>& widths, int x) {
    // The shorter list sets the count, so lists of unequal length are not read past their end.
    const int n = int(std::min(lefts.size(), widths.size()));
    for (int i = 0; i < n; ++i) {
        const int l = lefts[i], w = widths[i];
        // With clips at 0 to 100 and 100 to 150, x = 30 gives 0, x = 60 gives 1 and x = 130 gives
        // 2. The exact middle counts as the left half.
        if (x >= l && x < l + w) // the clip under the pointer
            return x - l <= w / 2 ? i : i + 1;
        // Reached when x is not on this clip. In a gap before it, its middle lies to the right of
        // x, so the new clip goes in front of it.
        if (l + w / 2 >= x)
            return i;
    }
    return n;
}

int mainReorderIndex(const QVector<int>& lefts, const QVector<int>& widths, int self, int x, int width,
                     int oldIndex) {
    const int n = int(std::min(lefts.size(), widths.size()));
    // The dragged clip may itself be last in the row. The test for lying past the end then has to
    // use the last clip that is not being dragged.
    int lastOther = -1;
    for (int i = 0; i < n; ++i)
        if (i != self)
            lastOther = i;
    for (int i = 0; i < n; ++i) {
        if (i == self)
            continue;
        const int l = lefts[i], r = lefts[i] + widths[i];
        // The open ends mean that clips which merely touch do not match. The lower index wins when
        // both edges hit: with clips at 0 to 100 and 100 to 200, a foreign clip of width 100 at x
        // = 60 gives 0, although its right end lies in the second.
        if ((l <= x && x < r) || (l < x + width && x + width <= r))
            return i;
        if (i == lastOther && x >= r)
            return n;
    }
    return oldIndex;
}

int transTargetIndex(const QVector<int>& lefts, const QVector<int>& widths, const QVector<bool>& isText,
                     int x) {
    const int n = int(std::min(lefts.size(), widths.size()));
    // A clip without an entry in isText counts as not being text.
    const auto text = [&](int i) { return i < isText.size() && isText[i]; };
    for (int i = 0; i < n; ++i) {
        // Both ends are included, so at an edge shared by two clips the left one is tried first
        // and, unless it is text, decides the result.
        if (text(i) || x < lefts[i] || x > lefts[i] + widths[i])
            continue;
        // A transition stands on the cut at a clip's right end. Nearer the clip's left end, the
        // cut there (the clip before's right end) is the one meant; the last clip's right end is
        // no cut at all.
        const bool cutBefore = i > 0 && !text(i - 1);
        const bool cutAfter = i + 1 < n;
        // With three clips of width 100 from 0 on, x = 130 is 30 from the left cut and 70 from the
        // right, so it gives 0. At x = 150 the tie goes to the clip itself, 1. At x = 290 the last
        // clip has no cut after it, so the result is again 1.
        if (cutBefore && (!cutAfter || x - lefts[i] < lefts[i] + widths[i] - x))
            return i - 1;
        // Also reached by a lone clip, which returns its own index although it has no neighbour.
        return i;
    }
    return -1;
}

QPoint autoScrollStep(const QSize& client, const QPoint& pos) {
    const int w = client.width(), h = client.height();
    // Vertical edges are tested before horizontal ones, so a corner scrolls up or down only. In an
    // area 600 high, y from 561 to 599 scrolls down; at 600 and beyond this test no longer
    // applies, while a negative y still scrolls up.
    if (pos.y() > h - 40 && pos.y() < h)
        return {0, 10};
    if (pos.y() < 30)
        return {0, -10};
    if (pos.x() > w - 40)
        return {20, 0};
    if (pos.x() < 40)
        return {-20, 0};
    return {0, 0};
}

} // namespace tl
