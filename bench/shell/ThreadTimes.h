#pragma once
// Processor time of each thread of this process, read from /proc: which threads an operation kept
// busy, by name.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <map>

namespace benchshell {

// Processor time (clock ticks) of each thread of this process, by thread id, with its name.
struct ThreadTime {
    QString name;
    long ticks = 0;
};

inline std::map<int, ThreadTime> threadTimes() {
    std::map<int, ThreadTime> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid) + QStringLiteral("/stat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        const int open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        // After the name: state is field 3 of stat, utime 14 and stime 15.
        out[tid.toInt()] = {QString::fromUtf8(stat.mid(open + 1, close - open - 1)),
                            fields[11].toLong() + fields[12].toLong()};
    }
    return out;
}

} // namespace benchshell
