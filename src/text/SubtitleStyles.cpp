/*
 * Converts a text's look to and from a JSON style file, and keeps a folder of the user's saved
 * styles. StyleFileBytes and ReadSubtitleStyle share their key names, so a key changed in one must
 * change in the other. Saving a user style writes the style file, then its picture, and last
 * StyleList.json, which is rebuilt whole from the caller's list. That list and the folder must
 * therefore describe the same styles, and a failed save undoes its changes to both. The list file
 * holds bare file names, which reading resolves against the folder again.
 */
#include "text/SubtitleStyles.h"

#include "core/Log.h"
#include "core/WholeFileWriter.h"
#include "textctrl/TextRender.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace sub {

namespace {

// Lowest byte first: 0x0F0D0A becomes [10, 13, 15]. colorOf reads the same order, and the top byte
// is not stored.
QJsonArray colorArray(uint32_t c) {
    return QJsonArray{int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

// A missing key, a value that is not an array, or an array with fewer than three entries gives 0.
// Each entry keeps only its low eight bits, so 256 reads as 0.
uint32_t colorOf(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    if (a.size() < 3)
        return 0;
    return uint32_t(a[0].toInt() & 0xFF) | uint32_t(a[1].toInt() & 0xFF) << 8 |
           uint32_t(a[2].toInt() & 0xFF) << 16;
}

// One line, every non-ASCII character as a \u escape.
QByteArray escapedJson(const QJsonObject& o) {
    const QString text = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            out.append(char(c.unicode()));
        else
            out.append(QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toLatin1());
    }
    return out;
}

// The one place where a failed write is logged; callers only pass the false on or roll back.
bool writeWhole(const QString& path, const QByteArray& bytes) {
    const FileWriteOutcome written = WriteFileWhole(path, bytes);
    if (!written)
        WriteLog(QStringLiteral("Subtitle style not written: %1").arg(written.error));
    return written.ok;
}

// Resolves a path from the list file. An absolute path that exists is kept; otherwise only its
// file name counts, looked up in folder, so entries still resolve after the folder has moved. The
// result may not exist, which the caller must check; an empty value stays empty so that a missing
// entry can be told from a file.
QString inFolder(const QString& folder, const QString& value) {
    if (value.isEmpty())
        return QString();
    if (QFileInfo(value).isAbsolute() && QFileInfo::exists(value))
        return value;
    return QDir(folder).filePath(QFileInfo(value).fileName());
}

} // namespace

QByteArray StyleFileBytes(const QString& name, const RD_VE_TEXT_PARAM& p, const SLIDE_RECT& r) {
    QJsonObject s;
    s.insert(QStringLiteral("motion"), p.nMotion);
    s.insert(QStringLiteral("motionTime"), p.dbMotionTime);
    s.insert(QStringLiteral("fadeInTime"), p.dbFadeInTime);
    s.insert(QStringLiteral("fadeOutTime"), p.dbFadeOutTime);
    s.insert(QStringLiteral("delay"), p.dbDelayTime);
    s.insert(QStringLiteral("duration"), p.dbDuration);
    s.insert(QStringLiteral("fontSize"), p.nFontSize);
    s.insert(QStringLiteral("fontName"), textctrl::ParamFontName(p));
    s.insert(QStringLiteral("fontColor"), colorArray(p.clrText));
    // Values other than 0 and 2 are written as "center", and reading turns any unknown word into
    // 1, so both directions fall back to centred.
    s.insert(QStringLiteral("alignment"), p.nAlignment == 0   ? QStringLiteral("left")
                                          : p.nAlignment == 2 ? QStringLiteral("right")
                                                              : QStringLiteral("center"));
    s.insert(QStringLiteral("vertical"), p.nVertical);
    s.insert(QStringLiteral("alpha"), p.dbTranspancy);
    s.insert(QStringLiteral("shadow"), p.nShadow);
    // The shadow's colour is chosen in the style fields: a saved style draws with it.
    s.insert(QStringLiteral("shadowColor"), colorArray(p.clrShadow));
    s.insert(QStringLiteral("bold"), p.nBold);
    s.insert(QStringLiteral("italic"), p.nItalic);
    s.insert(QStringLiteral("underLine"), p.nUnderLine);
    s.insert(QStringLiteral("useBackClr"), p.nEnableBkColor);
    s.insert(QStringLiteral("backColorAlpha"), p.dbBackClrTranspancy);
    s.insert(QStringLiteral("backColor"), colorArray(p.clrBack));
    s.insert(QStringLiteral("strokeWidth"), p.nStrokeSize);
    s.insert(QStringLiteral("strokeColor"), colorArray(p.clrStroke));
    s.insert(QStringLiteral("showRect"), QJsonArray{r.Left, r.Top, r.Right, r.Bottom});
    QJsonObject root;
    root.insert(QStringLiteral("ver"), 1);
    root.insert(QStringLiteral("thumb"), QString());
    root.insert(QStringLiteral("name"), name);
    root.insert(QStringLiteral("style"), s);
    return escapedJson(root);
}

// Every check that can fail comes before the first assignment to p, which is how a false return
// leaves the record untouched. Keep new checks above the field reads.
bool ReadSubtitleStyle(const QString& path, RD_VE_TEXT_PARAM& p, SLIDE_RECT* rect,
                       const QString& fallbackFont) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    // A file that does not parse gives a null document, whose object is empty, so the test for
    // "style" below catches that case too.
    const QJsonValue styleValue = doc.object().value(QLatin1String("style"));
    if (!styleValue.isObject())
        return false;
    const QJsonObject s = styleValue.toObject();
    // The text record is packed: its fields are read and written by value, never by reference.
    auto intOf = [&](const char* key, int32_t current) {
        // A key that is present with the wrong type also keeps the current value: toInt returns
        // its default for a string or for a number with a fraction, such as 12.5.
        return s.contains(QLatin1String(key)) ? s.value(QLatin1String(key)).toInt(current) : current;
    };
    auto realOf = [&](const char* key, double current) {
        return s.contains(QLatin1String(key)) ? s.value(QLatin1String(key)).toDouble(current) : current;
    };
    p.nMotion = intOf("motion", p.nMotion);
    p.dbMotionTime = realOf("motionTime", p.dbMotionTime);
    p.dbFadeInTime = realOf("fadeInTime", p.dbFadeInTime);
    p.dbFadeOutTime = realOf("fadeOutTime", p.dbFadeOutTime);
    p.dbDelayTime = realOf("delay", p.dbDelayTime);
    p.dbDuration = realOf("duration", p.dbDuration);
    p.nFontSize = intOf("fontSize", p.nFontSize);
    p.clrText = colorOf(s.value(QLatin1String("fontColor")));
    if (s.contains(QLatin1String("alignment"))) {
        const QString a = s.value(QLatin1String("alignment")).toString();
        p.nAlignment = a == QLatin1String("left") ? 0 : a == QLatin1String("right") ? 2 : 1;
    }
    p.nVertical = intOf("vertical", p.nVertical);
    p.dbTranspancy = realOf("alpha", p.dbTranspancy);
    p.nShadow = intOf("shadow", p.nShadow);
    // Only a style that carries its shadow colour sets it (the shipped ones keep the text's).
    if (s.contains(QLatin1String("shadowColor")))
        p.clrShadow = colorOf(s.value(QLatin1String("shadowColor")));
    p.nBold = intOf("bold", p.nBold);
    p.nItalic = intOf("italic", p.nItalic);
    p.nUnderLine = s.value(QLatin1String("underLine")).toInt(0);
    p.nEnableBkColor = intOf("useBackClr", p.nEnableBkColor);
    p.dbBackClrTranspancy = realOf("backColorAlpha", p.dbBackClrTranspancy);
    p.clrBack = colorOf(s.value(QLatin1String("backColor")));
    p.nStrokeSize = intOf("strokeWidth", p.nStrokeSize);
    p.clrStroke = colorOf(s.value(QLatin1String("strokeColor")));
    const QString font = s.value(QLatin1String("fontName")).toString().trimmed();
    // The font is set on every read, even when the style names none, so the caller's fallbackFont
    // then replaces the font the record had.
    textctrl::SetParamFontName(p, font.isEmpty() ? fallbackFont : font);
    const QJsonArray r = s.value(QLatin1String("showRect")).toArray();
    // With fewer than four entries the caller's rectangle stays as it was, and the read still
    // succeeds. An entry that is not a number reads as 0.
    if (rect && r.size() >= 4)
        *rect = SLIDE_RECT{float(r[0].toDouble()), float(r[1].toDouble()), float(r[2].toDouble()),
                           float(r[3].toDouble())};
    return true;
}

bool ReadSubtitleStyle(const QString& path, TTextParam& param, SLIDE_RECT* rect,
                       const QString& fallbackFont) {
    // The fields are read into a copy of the base record and handed back only on success, so param
    // changes completely or not at all.
    RD_VE_TEXT_PARAM read = param;
    if (!ReadSubtitleStyle(path, read, rect, fallbackFont))
        return false;
    param = read;
    return true;
}

// A list file that is missing or does not parse gives an empty list, the same result as having no
// saved styles.
QList<UserStyle> ReadUserStyleList(const QString& folder, const QString& defaultThumb) {
    QList<UserStyle> out;
    QFile f(QDir(folder).filePath(QStringLiteral("StyleList.json")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QJsonArray list =
        QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("StyleList")).toArray();
    for (const QJsonValue& v : list) {
        // Counts the styles accepted so far, not the entries read, so skipped entries do not use
        // up any of the ten places.
        if (out.size() >= kMaxUserStyles)
            break;
        const QJsonObject o = v.toObject();
        UserStyle s;
        s.file = inFolder(folder, o.value(QLatin1String("FilePath")).toString());
        if (s.file.isEmpty() || !QFileInfo::exists(s.file))
            continue; // a bad entry is left out, the ones after it stay
        s.thumb = inFolder(folder, o.value(QLatin1String("thumb")).toString());
        if (s.thumb.isEmpty() || !QFileInfo::exists(s.thumb))
            s.thumb = defaultThumb;
        s.name = o.value(QLatin1String("DisplayName")).toString();
        // Without a display name the file name is shown, less its last extension and any question
        // marks: "my.style.json" gives "my.style".
        if (s.name.isEmpty())
            s.name = QFileInfo(s.file).completeBaseName().remove(QLatin1Char('?'));
        out.append(s);
    }
    return out;
}

bool SaveUserSubtitleStyleList(const QString& folder, const QList<UserStyle>& styles) {
    if (!QDir().mkpath(folder))
        return false;
    QJsonArray list;
    // Only file names are stored, so the style files must lie in folder itself. A style that shows
    // a default picture from elsewhere has that picture's name stored; when folder has no such
    // file, ReadUserStyleList falls back to its defaultThumb again.
    for (const UserStyle& s : styles)
        list.append(QJsonObject{{QStringLiteral("FilePath"), QFileInfo(s.file).fileName()},
                                {QStringLiteral("thumb"), QFileInfo(s.thumb).fileName()},
                                {QStringLiteral("DisplayName"), s.name}});
    return writeWhole(QDir(folder).filePath(QStringLiteral("StyleList.json")),
                      escapedJson(QJsonObject{{QStringLiteral("StyleList"), list}}));
}

// Works in three steps (files, caller's list, list file), and a failure at any step takes back the
// ones before it. The limit, the picture and the folder are checked first, so a refusal there
// leaves no file behind.
bool SaveUserStyle(const QString& folder, QList<UserStyle>& styles, const QString& name,
                   const RD_VE_TEXT_PARAM& param, const SLIDE_RECT& rect, const QImage& textPicture,
                   UserStyle* saved) {
    if (styles.size() >= kMaxUserStyles || textPicture.isNull() || !QDir().mkpath(folder))
        return false;
    QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    // Two saves within one millisecond get distinct files.
    for (int n = 1; QFileInfo::exists(QDir(folder).filePath(stamp + QStringLiteral(".json"))); ++n)
        stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QString::number(n);
    UserStyle s;
    s.file = QDir(folder).filePath(stamp + QStringLiteral(".json"));
    s.thumb = QDir(folder).filePath(stamp + QStringLiteral(".png"));
    s.name = name;
    QImage tile(106, 82, QImage::Format_ARGB32);
    tile.fill(QColor(0x3E, 0x36, 0x53));
    {
        // Pictures are only ever shrunk, never enlarged. One of 400 x 100 becomes 100 x 25 and is
        // drawn at (3, 28) in the 106 x 82 tile; one of 60 x 40 keeps its size and is centred.
        const QSize fit = textPicture.width() > 100 || textPicture.height() > 80
                              ? textPicture.size().scaled(100, 80, Qt::KeepAspectRatio)
                              : textPicture.size();
        // The painter lives in its own block so that it has finished with the tile before the tile
        // is written out below.
        QPainter p(&tile);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect((106 - fit.width()) / 2, (82 - fit.height()) / 2, fit.width(), fit.height()),
                    textPicture);
    }
    // The picture is not attempted when the style file fails. Both names are removed either way,
    // since removing a file that was never created merely returns false.
    if (!writeWhole(s.file, StyleFileBytes(name, param, rect)) || !WriteImageWhole(s.thumb, tile, "PNG")) {
        QFile::remove(s.file);
        QFile::remove(s.thumb);
        return false;
    }
    // The list file is written from styles, so the new entry has to be in it first; it is taken
    // out again when that write fails.
    styles.append(s);
    if (!SaveUserSubtitleStyleList(folder, styles)) {
        styles.removeLast();
        QFile::remove(s.file);
        QFile::remove(s.thumb);
        return false;
    }
    if (saved)
        *saved = s;
    return true;
}

// The files go before the list is rewritten. If that last write fails, the result is false
// although the style is already gone from styles; the stale entry left in the list file is skipped
// by ReadUserStyleList once its style file no longer exists.
bool DeleteUserStyle(const QString& folder, QList<UserStyle>& styles, int index) {
    if (index < 0 || index >= styles.size())
        return false;
    const UserStyle gone = styles.takeAt(index);
    QFile::remove(gone.file);
    // A picture is deleted only when it lies in the same folder as the style file, which tells the
    // style's own picture from a shared default kept elsewhere.
    if (QFileInfo(gone.thumb).absolutePath() == QFileInfo(gone.file).absolutePath())
        QFile::remove(gone.thumb); // never the program's default picture
    return SaveUserSubtitleStyleList(folder, styles);
}

} // namespace sub
