#pragma once
// The subtitle file the subtitle benchmarks import: cues of 1.5 s every 2 s, each a short line of
// words, in SubRip form with CR LF line ends.
#include <QFile>
#include <QString>
#include <cstdint>

namespace bench {

inline QString srtTime(int64_t ms) {
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QChar('0'))
        .arg(ms / 60000 % 60, 2, 10, QChar('0'))
        .arg(ms / 1000 % 60, 2, 10, QChar('0'))
        .arg(ms % 1000, 3, 10, QChar('0'));
}

// Writes the file of cues at path; path when written whole, empty otherwise.
inline QString writeCueFile(const QString& path, int cues) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    for (int i = 0; i < cues; ++i) {
        const QByteArray cue =
            QStringLiteral("%1\r\n%2 --> %3\r\nwords of cue %1, as a film has them\r\n\r\n")
                .arg(i + 1)
                .arg(srtTime(int64_t(i) * 2000), srtTime(int64_t(i) * 2000 + 1500))
                .toUtf8();
        if (f.write(cue) != cue.size())
            return {};
    }
    return f.flush() ? path : QString();
}

} // namespace bench
