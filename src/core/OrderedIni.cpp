/*
 * Copies a section's entries in the order MemIniFile gives its keys; a lower-cased set of names
 * already met drops later repeats, so the first spelling is kept.
 */
#include "core/OrderedIni.h"

#include "core/MemIniFile.h"

#include <QSet>

QList<OrderedIniEntry> ReadOrderedIniSection(const QString& file, const QString& section) {
    QList<OrderedIniEntry> out;
    const MemIniFile ini(file);
    if (!ini.loaded())
        return out;
    QSet<QString> seen;
    for (const QString& key : ini.keys(section)) {
        if (seen.contains(key.toLower()))
            continue;
        seen.insert(key.toLower());
        out.append(OrderedIniEntry{key, ini.readString(section, key, QString())});
    }
    return out;
}
