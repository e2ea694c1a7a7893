/*
 * Makes UTF-8 copies and escapes of texts, and guesses the encoding of files and byte streams.
 * Both file tests read the same two-byte mark through markOf and use its result as an index into
 * their name tables, so the order of those tables must follow markOf's codes. They differ in how
 * they report an unreadable file.
 */
#include "core/TextEncoding.h"

#include <QFile>

namespace {

// 0 unicode LE, 1 big endian, 2 UTF-8, 3 ANSI; -1 when fewer than two bytes can be read.
int markOf(const QString& file) {
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(2);
    if (head.size() < 2)
        return -1;
    const auto b0 = uchar(head[0]), b1 = uchar(head[1]);
    if (b0 == 0xFF && b1 == 0xFE)
        return 0;
    if (b0 == 0xFE && b1 == 0xFF)
        return 1;
    if (b0 == 0xEF && b1 == 0xBB)
        return 2;
    return 3;
}

} // namespace

QByteArray StrToUtf8Alloc(const QString& text) {
    return text.toUtf8();
}

QByteArray WideToUtf8Alloc(const std::wstring& text) {
    return QString::fromStdWString(text).toUtf8();
}

qint64 Utf8ByteCount(const QString& text) {
    // A zero-terminated text ends at its first zero character.
    const qsizetype zero = text.indexOf(QChar(0));
    // Counts up to the first zero, then adds one for the terminator: "ab" gives 3, and "a", zero,
    // "b" gives 2.
    return (zero < 0 ? text : text.left(zero)).toUtf8().size() + 1;
}

void EscapeUnicode(const QString& text, QString& result) {
    for (QChar c : text)
        result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
}

QString DetectTextEncoding(const QString& file) {
    static const char* const names[] = {"tfUnicode", "tfUnicodeBigEndian", "tfUtf8", "tfAnsi"};
    const int mark = markOf(file);
    return QLatin1String(names[mark < 0 ? 3 : mark]);
}

QString DetectTextEncodingLower(const QString& file, bool* ok) {
    static const char* const names[] = {"tfunicode", "tfunicodeuigendian", "tfutf8", "tfansi"};
    const int mark = markOf(file);
    if (ok)
        *ok = mark >= 0;
    return mark < 0 ? QString() : QString(QLatin1String(names[mark]));
}

bool IsDbcsText(const QByteArray& bytes) {
    qsizetype run = 0;
    for (const char ch : bytes) {
        const auto b = uchar(ch);
        if (b == 0)
            return false;
        if (b >= 0x80) {
            ++run;
            continue;
        }
        // Bytes B0 A1 41 pass, since a run of two precedes 41; B0 41 fails, since B0 has no
        // partner.
        if (run % 2 == 1)
            return false;
        run = 0;
    }
    return true;
}
