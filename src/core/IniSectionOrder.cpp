/*
 * Reads the whole file and walks its lines once, a flag telling whether the latest header matched,
 * so a section that appears again adds to the same list.
 */
#include "core/IniSectionOrder.h"

#include <QFile>

QList<IniEntry> ReadIniSectionInOrder(const QString& file, const QString& section) {
    QList<IniEntry> out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QString text = QString::fromUtf8(f.readAll());
    bool inside = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // A mark left in front would hide a header from the bracket test below.
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inside = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Splits at the first '=', so "k=a=b" has the value "a=b"; an empty key is dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inside || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        bool known = false;
        for (IniEntry& e : out)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                // Lines a=1, b=2, A=3 yield a=3, b=2.
                e.value = value;
                known = true;
                break;
            }
        if (!known)
            out.append({key, value});
    }
    return out;
}
