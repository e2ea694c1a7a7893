/*
 * Turns a file name or a language code into a language index by a linear search of the header's
 * tables, each lookup with its own fallback.
 */
#include "core/LanguageTables.h"

int LanguageIndexFromFileName(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    QString language = name;
    // "Vantelo_German.ini" has its underscore at 7 and its dot at 14, so 6 characters from 8 give
    // "German".
    if (underscore >= 0)
        language = dot > underscore ? name.mid(underscore + 1, dot - underscore - 1) : QString();
    else if (dot >= 0)
        language = name.left(dot);
    for (int i = 0; i < kLanguageCount; ++i)
        if (language.compare(QLatin1String(LanguageNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    return 2;
}

int LanguageCodeIndex(const QString& code) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (code == QLatin1String(LanguageCodes[i]))
            return i;
    return 0;
}
