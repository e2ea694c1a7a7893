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

// The locale the C library reads text in ("ru_RU.UTF-8", "C.UTF-8").
QString SystemLocaleName();

// The code pages of a locale: its code set when that is no UTF-8, then the Windows code pages of
// its language ("ru_RU.UTF-8": Windows-1251 and KOI8-R). None for the C locale.
QList<QByteArray> LocaleCodePages(const QString& locale);

// The code pages a user most likely writes in: the locale's, then those of the interface
// language (uiLanguage as "zh-CN", "en"; Chinese when empty).
QList<QByteArray> SubtitleOwnCodePages(const QString& uiLanguage, const QString& locale = SystemLocaleName());

// The code pages tried after the detector's answer, in turn: the own ones above, then those of
// the program's other language: Simplified Chinese (GB18030, which holds GBK), Traditional
// Chinese (Big5) and Western (Windows-1252).
QList<QByteArray> SubtitleCodePages(const QString& uiLanguage, const QString& locale = SystemLocaleName());

// The code page the character-set detector names for the bytes; empty when it has none.
QByteArray DetectCodePage(const QByteArray& bytes);

// One way of reading a file's bytes.
struct SubtitleReading {
    QByteArray codePage;
    QString text;
};

// How a file's bytes were read.
struct SubtitleDecoding {
    bool ok = false;
    QString text;
    QByteArray codePage; // the code page read, or the Unicode form ("UTF-8", "UTF-16LE")
    // A short text whose bytes read plainly in more than one code page: the reading taken is a
    // guess. readings then holds every plain reading, the one taken first (of a file past a few
    // hundred kilobytes, only its lines that hold non-ASCII bytes).
    bool guess = false;
    QList<SubtitleReading> readings;
    // Some lines are UTF-8 while others are not: the file was read in one code page and the
    // UTF-8 lines show garbled.
    bool mixed = false;
    QList<QByteArray> tried; // the code pages tried, in turn
};

struct SubtitleDecodeOptions {
    QList<QByteArray> codePages = SubtitleCodePages(QString());
    // Read first when the detector's answer is weak; empty: the first of codePages.
    QList<QByteArray> ownPages;
    // The system locale's: a reading in one of them is the user's own language, taken without
    // calling it a guess.
    QList<QByteArray> localePages;
    QByteArray forced; // the code page the user picked: read in it and no other
    const std::atomic<bool>* stop = nullptr;
};

// The text of a subtitle file's bytes: by byte-order mark (UTF-8, UTF-16, UTF-32); without one,
// UTF-16 when the zero bytes say so, valid UTF-8 as UTF-8. Otherwise the detector's answer is
// taken when it reads plainly and the text is long enough for it to be sure; when it is weak,
// the own code pages, the detector's answer, the other code pages and those of the common
// writing systems are weighed by how plainly each reads, the earliest of the plainest taken,
// and the reading is called a guess when another code page reads as plainly with other words
// (unless the locale's code page gives it).
SubtitleDecoding DecodeSubtitleText(const QByteArray& bytes, const SubtitleDecodeOptions& options);

// DecodeSubtitleText's text with the first of codePages as the own one. False when no code page
// decodes every byte; tried then names those tried, in turn. A stop, looked at between pieces of
// a few megabytes, ends it early with false.
bool DecodeSubtitleBytes(const QByteArray& bytes, QString& text,
                         const QList<QByteArray>& codePages = SubtitleCodePages(QString()),
                         QList<QByteArray>* tried = nullptr, const std::atomic<bool>* stop = nullptr);

// How many characters of a decoded text read as a wrong code page's work: symbols inside words,
// letters of two scripts in one word, a capital after a small letter, private-use characters,
// box-drawing and half-width katakana, a word of accented Latin letters and signs with no plain
// letter, Thai that starts a word with a following vowel or puts a mark on no Thai letter,
// Korean read with Chinese characters and no Hangul, and Chinese characters outside the common
// set of the code page read (GB2312 for GB18030, Big5's first level for Big5; their bytes give
// it). 0 for ordinary words in any language.
int MisreadScore(const QString& text, const QByteArray& codePage = QByteArray(),
                 const QByteArray& bytes = QByteArray());
