#pragma once
// UTF-8 copies for the engine and text-encoding tests of files and byte streams.
#include <QByteArray>
#include <QString>
#include <string>

// A UTF-8 copy; constData() is zero-terminated. Every path and text handed to the
// engine goes through it. The array owns its memory, so there is nothing to free.
QByteArray StrToUtf8Alloc(const QString& text);
QByteArray WideToUtf8Alloc(const std::wstring& text);
// UTF-8 size of the text including the terminating zero.
qint64 Utf8ByteCount(const QString& text);
// Appends "\uXXXX" (lower-case hexadecimal) for every UTF-16 code unit.
void EscapeUnicode(const QString& text, QString& result);

// From the first two bytes: "tfUnicode" (FF FE), "tfUnicodeBigEndian" (FE FF),
// "tfUtf8" (EF BB), else "tfAnsi", also when the file cannot be read.
QString DetectTextEncoding(const QString& file);
// The same answered "tfunicode", "tfunicodeuigendian", "tfutf8", "tfansi"; a file that
// cannot be opened or holds less than two bytes gives an empty text and *ok false.
QString DetectTextEncodingLower(const QString& file, bool* ok = nullptr);

// True when the bytes look like double-byte code-page text: an empty stream is;
// a zero byte, or a byte below 0x80 after an odd-length run of bytes >= 0x80, is
// not; the last run is not tested.
bool IsDbcsText(const QByteArray& bytes);
