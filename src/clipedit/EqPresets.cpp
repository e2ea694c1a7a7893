/*
 * Reads equalizer presets from JSON files and works out a clip's equalizer state for a chosen list
 * entry. EqualizerEntries turns the folder's files into display names, and SelectEQdata goes back
 * from a name to its file by scanning the same folder again. Nothing is cached, so changed files
 * show up at the next call. As the name is the link, the first file in name order wins when two
 * presets share one.
 */
#include "clipedit/EqPresets.h"

#include "core/DataPaths.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/Log.h"
#include "timeline/ImageVideo.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace ce {
namespace {

// The output is written only after the whole file has parsed as a JSON object, so callers keep
// their values on failure.
bool readObject(const QString& file, QJsonObject& out) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    out = doc.object();
    return true;
}

// A gain as a number or numeric text with a '.' decimal point, whatever the user's locale.
bool gainOf(const QJsonValue& v, float& gain) {
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else if (v.isString()) {
        const QByteArray text = v.toString().trimmed().toLatin1();
        const char* first = text.constData();
        const char* last = first + text.size();
        // from_chars takes a leading minus but no plus, so a plus is skipped by hand.
        if (first != last && *first == '+')
            ++first;
        const auto [ptr, ec] = std::from_chars(first, last, d);
        // Unparsed text after the number makes it unreadable: "3dB" and "3,5" are refused.
        if (ec != std::errc() || ptr != last)
            return false;
    } else {
        return false;
    }
    // from_chars also accepts "inf" and "nan", and a NaN would pass through the clamp below.
    if (!std::isfinite(d))
        return false;
    gain = std::clamp(float(d), -kEqMaxGain, kEqMaxGain);
    return true;
}

// Grows with zeros but never shrinks a longer array.
void ensureSize(QVector<float>& a) {
    if (a.size() < kEqArraySize)
        a.resize(kEqArraySize, 0.0f);
}

} // namespace

QString LangText(const char* section, const char* key, const char* fallback) {
    QString value;
    ReadIniString(g_strLangFile, QString::fromLatin1(section), QString::fromLatin1(key), value,
                  QString::fromUtf8(fallback));
    return value;
}

QString EqPresetFolder() {
    return ProgramDataDir() + QStringLiteral("AudioMediaEQ/");
}

QStringList EqPresetFiles(const QString& folder) {
    QDir dir(folder.trimmed());
    // An empty path would make QDir mean the current directory, so it is refused explicitly.
    if (folder.trimmed().isEmpty() || !dir.exists())
        return {};
    QStringList files;
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : names)
        if (name.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
            files << dir.filePath(name);
    return files;
}

bool GetEQPresetDisplayName(const QString& file, QString& name) {
    QJsonObject o;
    if (!readObject(file, o) || !o.value(QLatin1String("zh_CN")).isString())
        return false;
    name = o.value(QLatin1String("zh_CN")).toString();
    return true;
}

bool ReadDataFromJson(const QString& file, QVector<float>& gains) {
    QJsonObject o;
    if (!readObject(file, o))
        return false;
    ensureSize(gains);
    // A missing or non-array "eq" gives an empty array: the gains stay and the result is still
    // true.
    const QJsonArray eq = o.value(QLatin1String("eq")).toArray();
    // Bands go by position, so an unreadable element does not shift the later ones. Gains of 3,
    // none and 25 set band 0 to 3, leave band 1 and set band 2 to 18.
    for (int i = 0; i < kEqBands && i < eq.size(); ++i) {
        float g = 0;
        if (gainOf(eq.at(i).toObject().value(QLatin1String("gain")), g))
            gains[i] = g;
    }
    return true;
}

QStringList EqualizerEntries(const QString& defaultText, const QString& customText, const QString& folder) {
    QStringList entries{defaultText, customText};
    for (const QString& file : EqPresetFiles(folder)) {
        QString name;
        if (GetEQPresetDisplayName(file, name))
            entries << name;
    }
    return entries;
}

TAudioEqState SelectEQdata(const TAudioEqState& now, int index, const QString& entryText,
                           const QString& folder) {
    TAudioEqState eq = now;
    ensureSize(eq.gains);
    eq.nTypeCount = index;
    if (index == 0) {
        std::fill(eq.gains.begin(), eq.gains.end(), 0.0f);
        eq.strTypeName.clear();
    } else if (index == 1) {
        ensureSize(eq.custom);
        eq.gains = eq.custom;
        eq.strTypeName.clear();
    } else {
        // Every index other than 0 and 1 comes here, and the file is found by the text, not the
        // index. The gains start from the current ones, so a band the preset gives no gain for
        // keeps its value.
        eq.strTypeName = entryText;
        for (const QString& file : EqPresetFiles(folder)) {
            QString name;
            if (GetEQPresetDisplayName(file, name) && name == entryText) {
                WriteLog(QStringLiteral("当前加载的预设场景名称为%1").arg(name));
                ReadDataFromJson(file, eq.gains);
                break;
            }
        }
    }
    return eq;
}

} // namespace ce
