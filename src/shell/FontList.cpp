/*
 * Splits the screen's font names into two lists in a single pass and joins them at the end.
 */
#include "shell/FontList.h"

TFontList OrderFontList(const QStringList& screenFonts, const QString& localeLang) {
    TFontList result;
    QStringList later;
    const bool chinese = localeLang == QLatin1String("zh");
    for (const QString& name : screenFonts) {
        if (name.isEmpty() || name.contains('@') || name.contains(QLatin1String("dings")) ||
            name.contains(QLatin1String("Cambria Math")))
            continue;
        if (name.compare(QStringLiteral("微软雅黑"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("Microsoft YaHei"), Qt::CaseInsensitive) == 0)
            result.hasYaHei = true;
        // 'z' is 122, so "Arial" waits while "宋体" goes straight in; at(0) relies on the empty-name
        // test above.
        if (chinese && name.at(0).toLower().unicode() < 123)
            later << name;
        else
            result.names << name;
    }
    result.names << later;
    return result;
}
