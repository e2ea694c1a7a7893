#include "media/StarterMaterials.h"

#include "core/Log.h"
#include "media/NetMaterialCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray digestOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// A file inside a material folder ("<Kind>/<material>/<file>") whose folder the catalogue never
// checked against a server's update time: nothing but the starter set can have put it there.
bool inStarterOnlyFolder(const QString& cacheRoot, const QString& relative) {
    if (relative.count(QLatin1Char('/')) < 2)
        return false; // a kind's catalogue replies, which the server may have sent
    return ReadMaterialUpdateTime(QFileInfo(cacheRoot + relative).absolutePath()) <= 0;
}

} // namespace

QString StarterRecordFile(const QString& cacheRoot) {
    return cacheRoot + QStringLiteral("starter_installed.json");
}

int InstallStarterMaterials(const QString& starterRoot, const QString& cacheRoot) {
    const QDir starter(starterRoot);
    if (starterRoot.isEmpty() || cacheRoot.isEmpty() || !starter.exists())
        return -1;
    // What each starter file held when it was last copied: a cache file that still holds it was
    // left as we put it and takes the program's newer version; one that differs was replaced by a
    // catalogue reply or a download and is kept.
    const QString recordFile = StarterRecordFile(cacheRoot);
    QJsonObject record = QJsonDocument::fromJson(ReadJsonFileText(recordFile)).object();
    bool recordChanged = false;
    int copied = 0;
    // Plain files only: a link could name anything on the machine.
    QDirIterator it(starterRoot, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        if (QFileInfo(source).isSymLink())
            continue;
        const QString relative = starter.relativeFilePath(source);
        if (!relative.contains(QLatin1Char('/')))
            continue; // the generator's note at the top, not a material
        const QString target = cacheRoot + relative;
        const QByteArray shipped = digestOf(source);
        if (QFileInfo::exists(target)) {
            const QByteArray present = digestOf(target);
            if (present == shipped) {
                if (record.value(relative).toString().toLatin1() != shipped) {
                    record.insert(relative, QString::fromLatin1(shipped));
                    recordChanged = true;
                }
                continue;
            }
            const QJsonValue copiedBefore = record.value(relative);
            // A cache filled before copies were recorded: a material folder no server answer
            // ever touched holds an earlier starter copy.
            const bool ours = copiedBefore.isString() ? copiedBefore.toString().toLatin1() == present
                                                      : inStarterOnlyFolder(cacheRoot, relative);
            if (!ours || !QFile::remove(target))
                continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFile::copy(source, target)) {
            ++copied;
            record.insert(relative, QString::fromLatin1(shipped));
            recordChanged = true;
        } else {
            WriteLog(QStringLiteral("starter material not copied: %1").arg(target));
        }
    }
    if (recordChanged && !SaveCacheJson(recordFile, QJsonDocument(record)))
        WriteLog(QStringLiteral("starter materials: cannot write %1").arg(recordFile));
    return copied;
}
