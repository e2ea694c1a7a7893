/*
 * Reads the format catalogue of a pf folder into four lists, one for each category. LoadFormatList
 * opens pf.dat there and hands one section at a time to readCategory, which turns the numbered
 * names into entries and drops those whose files are absent. The result is built afresh on each
 * call, and no state is kept between calls.
 */
#include "export/FormatList.h"

#include "core/MemIniFile.h"

#include <QFile>

namespace ex {

namespace {

QList<FormatEntry> readCategory(const MemIniFile& ini, const QString& section, const QString& dir,
                                bool subtitles) {
    QList<FormatEntry> entries;
    // Without a Count the section gives an empty list. Names are numbered from 1, so a Count of 2
    // reads Type1 and Type2.
    const int count = ini.readInteger(section, QStringLiteral("Count"), 0);
    for (int i = 1; i <= count; ++i) {
        const QString name = ini.readString(section, QStringLiteral("Type%1").arg(i), QString());
        if (name.isEmpty())
            continue;
        FormatEntry e;
        e.strName = name;
        e.strimgNormal = dir + QStringLiteral("Icons/") + name + QStringLiteral("_normal.png");
        e.strimgOn = dir + QStringLiteral("Icons/") + name + QStringLiteral("_On.png");
        e.strimgSelected = dir + QStringLiteral("Icons/") + name + QStringLiteral("_Selected.png");
        // Just the normal picture is required; the On and Selected paths are stored without a
        // check.
        if (!QFile::exists(e.strimgNormal))
            continue;
        if (subtitles) {
            e.strConfigPath = name;
        } else {
            e.strConfigPath = dir + name + QStringLiteral(".pf");
            if (!QFile::exists(e.strConfigPath))
                continue;
        }
        entries << e;
    }
    return entries;
}

} // namespace

FormatCategories LoadFormatList(const QString& pfDir) {
    FormatCategories categories;
    const QString dir = pfDir.endsWith(QLatin1Char('/')) ? pfDir : pfDir + QLatin1Char('/');
    const MemIniFile ini(dir + QStringLiteral("pf.dat"));
    if (!ini.loaded())
        return categories;
    categories.videos = readCategory(ini, QStringLiteral("Videos"), dir, false);
    categories.audios = readCategory(ini, QStringLiteral("Audios"), dir, false);
    categories.subtitles = readCategory(ini, QStringLiteral("Subtitles"), dir, true);
    categories.platform = readCategory(ini, QStringLiteral("Paltform"), dir, false);
    return categories;
}

} // namespace ex
