/*
 * Filters the listed names, keeping a name when its .ini file in langDir is usable and the result
 * does not hold it yet.
 */
#include "shell/ShippedLanguages.h"

#include "core/PathNames.h"
#include "shell/LanguageFiles.h"

QStringList ShippedLanguages(const QString& langDir, const QStringList& listed) {
    QStringList shipped;
    for (const QString& name : listed)
        if (LanguageFileUsable(AddTrailingSlash(langDir) + name + ".ini") && !shipped.contains(name))
            shipped << name;
    return shipped;
}
