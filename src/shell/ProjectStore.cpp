#include "shell/ProjectStore.h"

#include "project/RecentLists.h"
#include "timeline/ImageVideo.h"
#include "timeline/TrackRows.h"

#include <QFile>
#include <QFileInfo>

bool FileHoldsBytes(const QString& path, const QByteArray& bytes, QString* error) {
    QFile back(path);
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != bytes) {
        if (error)
            *error = QStringLiteral("%1 does not hold what was written").arg(path);
        return false;
    }
    return true;
}

bool RowsHoldItems(const QList<PTimeLineItem>* rows) {
    if (!rows)
        return false;
    for (const TTimeLineItem* row : *rows)
        if (row->lstItem && !row->lstItem->isEmpty())
            return true;
    return false;
}

int64_t RowsEnd(const QList<PTimeLineItem>* rows) {
    int64_t end = 0;
    if (rows)
        for (const TTimeLineItem* row : *rows)
            if (row->lstItem)
                for (const TImageVideo* item : *row->lstItem)
                    end = std::max(end, item->VideoItemInfo().nEndTimeLine);
    return end;
}

QString DatedProjectPath(const QString& folder, const QDateTime& when) {
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = dir + stamp + QStringLiteral(".pve");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir + stamp + QStringLiteral("_%1.pve").arg(n);
    return path;
}

bool WriteNewFileVerified(const QString& path, const QByteArray& bytes, QString* error) {
    QFile f(path);
    // NewOnly: the open fails when a file of that name exists, so nothing is ever replaced.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    if (written && f.error() == QFileDevice::NoError && FileHoldsBytes(path, bytes, error))
        return true;
    if (error && error->isEmpty())
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
    QFile::remove(path); // our own partial file
    return false;
}

QStringList ReadRecentList(const QString& recentFile) {
    return pj::ReadProjectList(recentFile);
}

bool AddToRecentList(const QString& recentFile, const QString& path) {
    return pj::AddToProjectList(recentFile, path);
}
