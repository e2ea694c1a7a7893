#pragma once
// Reading the cues of a subtitle file (SubRip and the forms users have: any hour width, "," or
// "." before the milliseconds, blank-line noise, words that are numbers) in the encodings such
// files come in.
#include "core/UIStructAndFunction.h" // TSRTSubtitleInfo, one parsed cue
#include "text/SubtitleCodePages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <cstdint>

// The end (µs) of the last valid cue: lines are scanned from the last for "-->" whose two
// times read with end >= start. False (and 0) when there is none or the file is missing.
bool GetSrtLastEndTime(const QString& path, int64_t& endTime);

// One time text in µs; -1 when it is no time. "0", "H:MM:SS" and "H:MM:SS" followed by "," or
// "." and one to three fraction digits; hours of any width.
int64_t ParseSrtTime(QStringView text);

// What reading a file changed in its cues or left out of them, all told to the user.
struct SrtOddCues {
    int endBeforeStart = 0; // left out: they end before they start
    int unreadable = 0;     // left out: their time lines do not read (minute 60, "-00:00:01,000")
    int noLength = 0;       // kept: they end as they start
    int nulRemoved = 0;     // kept without the NUL characters their words held
    int cut = 0;            // kept, their words cut to kMaxCueTextLength
    bool Any() const { return endBeforeStart || unreadable || noLength || nulRemoved || cut; }
};

// A time line's two times in µs (-1 where none reads). The start is the text before the arrow,
// the end the first word after it: what follows the end (SubRip's box, "X1:63 X2:223 …") is
// not part of it. The arrow is "-->"; a line with "->" is a time line only when both times read,
// so that words such as "Paris -> Rome" stay words.
struct SrtTimeLine {
    qsizetype arrow = -1; // where the arrow starts; -1: the line has none
    int64_t start = -1, end = -1;
    bool Valid() const { return start >= 0 && end >= 0; }
};
SrtTimeLine ReadSrtTimeLine(QStringView line);

// The cues of a file's text in file order, read in one pass over its lines; cues that end before
// they start and time lines that do not read are left out and counted in odd. A line is a time
// line when times stand on both sides of its arrow; "He said --> go" is words. Words lose the indent of their
// lines (a line of spaces is a blank line). In voice-to-text mode a cue's words are the single line after its
// time line (the second one when present), trimmed. A stop (checked every few thousand lines)
// ends the reading early with the cues read so far.
QList<TSRTSubtitleInfo> ParseSrtText(const QString& text, bool voiceToText = false, SrtOddCues* odd = nullptr,
                                     const std::atomic<bool>* stop = nullptr);

enum class SrtReadResult { Ok, Missing, Undecodable, NoCue, Stopped };
// A subtitle's text record holds at most this many UTF-16 units of words.
inline constexpr int kMaxCueTextLength = 1023;
// Makes the cues fit a subtitle, counting each change in odd: NUL characters are taken out of the
// words (the text record ends at the first one) and words too long are cut; cues of no length
// are counted.
void TidySrtCues(QList<TSRTSubtitleInfo>& cues, SrtOddCues& odd);

// How to read a file and what was found beside its cues.
struct SrtReadOptions {
    QList<QByteArray> codePages = SubtitleCodePages(QString()); // after the detector's answer
    QList<QByteArray> ownPages;                                 // first when the detector is weak
    QList<QByteArray> localePages;                              // their reading is no guess
    QByteArray forced;                                          // the code page the user picked
    SubtitleDecoding* decoding = nullptr;                       // how the text was read (no text kept)
    const std::atomic<bool>* stop = nullptr;                    // Stopped as soon as it is set
    QList<QByteArray>* tried = nullptr;                         // Undecodable: the code pages tried, in turn
};
// Reads, parses and tidies a file; voice-to-text mode when the lower-cased path contains
// "voicetotext.txt".
SrtReadResult ReadSrtFile(const QString& path, QList<TSRTSubtitleInfo>& cues, SrtOddCues* odd = nullptr,
                          const SrtReadOptions& options = {});
