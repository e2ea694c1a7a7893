#pragma once
// The local time as "yyyyMMddHHmmsszzz", the stamp items and pictures are named with. Made for every
// item of a project as it opens (a hundred thousand subtitles): QDateTime::currentDateTime() reads
// the time zone again at every call (a stat of /etc/localtime and often the file), so the zone's
// offset is taken once a minute on each thread and the stamp is formatted from the UTC time.
#include <QDateTime>
#include <QString>

inline QString LocalTimeStamp() {
    thread_local qint64 offsetMs = 0;
    thread_local qint64 offsetTakenAt = -1;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (offsetTakenAt < 0 || now < offsetTakenAt || now - offsetTakenAt >= 60000) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc()) * 1000;
        offsetTakenAt = now;
    }
    return QDateTime::fromMSecsSinceEpoch(now + offsetMs, Qt::UTC)
        .toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}
