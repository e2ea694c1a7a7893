#pragma once
// The text of a subtitle file's bytes. Files come from every corner of the world: with a
// byte-order mark, in UTF-8, in UTF-16 without a mark, or in the Windows code page of the
// language they were written in. Without a mark the character-set detector is asked at every
// length; its answer and the code pages the interface language needs are weighed by how
// plainly each one reads, since short texts leave the detector unsure.
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>

// The code pages tried after the detector's answer, in turn: the locale's own (when it is not
// UTF-8), then those of the interface language (uiLanguage as "zh-CN", "en"), then those of the
// program's other language: Simplified Chinese (GB18030, which holds GBK), Traditional Chinese
// (Big5) and Western (Windows-1252).
QList<QByteArray> SubtitleCodePages(const QString& uiLanguage);

// The code page the character-set detector names for the bytes; empty when it has none.
QByteArray DetectCodePage(const QByteArray& bytes);

// The text of a subtitle file's bytes: by byte-order mark (UTF-8, UTF-16, UTF-32); without one,
// UTF-16 when the zero bytes say so, valid UTF-8 as UTF-8, else the code page among the
// detector's answer and codePages that decodes every byte and reads most plainly (the first of
// them on a tie). False when none decodes every byte; tried then names those tried, in turn.
// A stop, looked at between pieces of a few megabytes, ends it early with false.
bool DecodeSubtitleBytes(const QByteArray& bytes, QString& text,
                         const QList<QByteArray>& codePages = SubtitleCodePages(QString()),
                         QList<QByteArray>* tried = nullptr, const std::atomic<bool>* stop = nullptr);

// How many characters of a decoded text read as a wrong code page's work: symbols inside words,
// letters of two scripts in one word, a capital after a small letter, private-use characters,
// and Chinese characters outside the common set of the code page read (GB2312 for GB18030,
// Big5's first level for Big5; their bytes give it). 0 for ordinary words in any language.
int MisreadScore(const QString& text, const QByteArray& codePage = QByteArray(),
                 const QByteArray& bytes = QByteArray());
