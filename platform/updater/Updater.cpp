/*
 * Compares the version given at init with the one in a local JSON file and calls the callback if
 * the file's is newer. Init must come first; without it, or after uninit, the check does nothing.
 */
#include "updater/Updater.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {
struct UpdaterState {
    bool initialised = false;
    QString version;
    QString manifest;
    QvUpdateTipsCallback callback = nullptr;
};
UpdaterState& state() {
    static UpdaterState s;
    return s;
}
} // namespace

int CompareVersions(const char* a, const char* b) {
    const QStringList pa = QString::fromUtf8(a ? a : "").split('.');
    const QStringList pb = QString::fromUtf8(b ? b : "").split('.');
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // A missing part reads as an empty string and so as 0, as does one that is not a number:
        // "1.2" equals "1.2.0", and "1.10" is above "1.9" because 10 > 9.
        const long long x = pa.value(i).toLongLong();
        const long long y = pb.value(i).toLongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

int qvupdater_init(const char*, const char* version, const char*, const char* appDataDirUtf8, int, int,
                   QvUpdateTipsCallback callback, int, int) {
    UpdaterState& s = state();
    s.initialised = true;
    s.version = QString::fromUtf8(version ? version : "");
    s.manifest = QDir(QString::fromUtf8(appDataDirUtf8 ? appDataDirUtf8 : "")).filePath("update.json");
    s.callback = callback;
    return kQvUpdateGoOn;
}

int qvupdater_auto_update() {
    UpdaterState& s = state();
    if (!s.initialised)
        return kQvUpdateGoOn;
    QFile f(s.manifest);
    if (!f.open(QIODevice::ReadOnly))
        return kQvUpdateGoOn;
    // Text that is not valid JSON gives an empty object, so latest stays empty and no callback
    // runs.
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    const QByteArray latest = o.value("version").toString().toUtf8();
    if (!latest.isEmpty() && CompareVersions(latest.constData(), s.version.toUtf8().constData()) > 0 &&
        s.callback)
        s.callback(1, o.value("notice").toInt(0));
    return kQvUpdateGoOn;
}

void qvupdater_uninit() {
    // Also drops the callback, so a later check can't call it.
    state() = UpdaterState{};
}
