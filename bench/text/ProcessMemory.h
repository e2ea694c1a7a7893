#pragma once
// What the kernel says of this process's memory, for the benches that open the main window.
#include <QByteArray>
#include <QFile>

namespace bench {

// A field of /proc/self/status in MB ("VmRSS:" resident now, "VmHWM:" its peak); -1 when unknown.
inline long ProcMegabytes(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong() / 1024;
    return -1;
}

} // namespace bench
