/*
 * Writes each message to stderr as UTF-8 with a closing newline.
 */
#include "Log.h"

#include <cstdio>

void WriteLog(const QString& message) { OutputLog(message); }

void OutputLog(const QString& message) {
    const QByteArray utf8 = message.toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
}
