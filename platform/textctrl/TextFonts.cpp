/*
 * Turns font names into installed families and remembers each answer, so the font database is
 * searched once per spelling of a name. ResolveFontFamily looks in g_resolved first; on a miss,
 * resolve tries the named face, then the CJK list, then the system's general font. One mutex
 * guards both the cache and the log function.
 */
#include "textctrl/TextFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QStringList>

namespace textctrl {

namespace {

// Still held while g_log runs. QMutex is not recursive, so a log function that calls
// ResolveFontFamily or SetFontLog would deadlock.
QMutex g_mutex;
QHash<QString, QString> g_resolved; // asked name → installed family
std::function<void(const QString&)> g_log;

bool isYaHei(const QString& name) {
    return name == QStringLiteral("微软雅黑") ||
           name.compare(QLatin1String("Microsoft YaHei"), Qt::CaseInsensitive) == 0;
}

QString firstInstalled(const QStringList& families, const QStringList& wanted) {
    // wanted is the outer loop, so its order decides, not the database's.
    for (const QString& w : wanted)
        for (const QString& f : families)
            if (f.compare(w, Qt::CaseInsensitive) == 0)
                return f;
    return {};
}

QString resolve(const QString& name) {
    const QStringList families = QFontDatabase::families();
    if (!name.isEmpty()) {
        const QString exact = firstInstalled(families, {name});
        if (!exact.isEmpty())
            return exact;
    }
    // CJK faces that Linux distributions ship, best first.
    static const QStringList cjk{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                 QStringLiteral("Source Han Sans SC"),  QStringLiteral("Droid Sans Fallback"),
                                 QStringLiteral("WenQuanYi Zen Hei"),   QStringLiteral("AR PL UMing CN")};
    if (isYaHei(name) || name.isEmpty()) {
        const QString f = firstInstalled(families, cjk);
        if (!f.isEmpty())
            return f;
    }
    // Other missing names come here too: even a Latin face becomes the first CJK face installed.
    QString fallback = firstInstalled(families, cjk);
    if (fallback.isEmpty())
        fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return fallback;
}

} // namespace

void SetFontLog(std::function<void(const QString&)> log) {
    QMutexLocker lock(&g_mutex);
    g_log = std::move(log);
}

QString ResolveFontFamily(const QString& name) {
    QMutexLocker lock(&g_mutex);
    const auto it = g_resolved.constFind(name);
    if (it != g_resolved.constEnd())
        return *it;
    const QString family = resolve(name);
    g_resolved.insert(name, family);
    // A difference in case alone is not reported: "arial" found as "Arial" stays silent.
    if (!name.isEmpty() && family.compare(name, Qt::CaseInsensitive) != 0) {
        const QString line =
            QStringLiteral("Text font \"%1\" is not installed; texts use \"%2\"").arg(name, family);
        if (g_log)
            g_log(line);
        else
            qWarning("%s", qPrintable(line));
    }
    return family;
}

} // namespace textctrl
