#pragma once
// Reading the cues of a subtitle file (SubRip and the forms users have: any hour width, "," or
// "." before the milliseconds, blank-line noise, words that are numbers) in the encodings such
// files come in.
#include "core/UIStructAndFunction.h" // TSRTSubtitleInfo, one parsed cue

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// The end (µs) of the last valid cue: lines are scanned from the last for "-->" whose two
// times read with end >= start. False (and 0) when there is none or the file is missing.
bool GetSrtLastEndTime(const QString& path, int64_t& endTime);

// One time text in µs; -1 when it is no time. "0", "H:MM:SS" and "H:MM:SS" followed by "," or
// "." and one to three fraction digits; hours of any width.
int64_t ParseSrtTime(const QString& text);

// The legacy code page of files without byte-order mark that are not UTF-8: the locale's
// character set when that is not UTF-8, else GBK.
QByteArray LegacyCodePage();
// The code page the character-set detector names for bytes with enough non-ASCII bytes to judge;
// empty when it has no answer or the text is too short.
QByteArray DetectCodePage(const QByteArray& bytes);
// The text of a subtitle file's bytes: by byte-order mark (UTF-16 LE/BE, UTF-32, UTF-8); without
// one, valid UTF-8 as UTF-8, else through iconv the detected code page of a long text, the legacy
// code page, Big5 and Windows-1252, the first that decodes. False when nothing decodes.
bool DecodeSubtitleBytes(const QByteArray& bytes, QString& text, const QByteArray& legacy = LegacyCodePage());

// What reading a file changed in its cues or left out of them, all told to the user.
struct SrtOddCues {
    int endBeforeStart = 0; // left out: they end before they start
    int noLength = 0;       // kept: they end as they start
    int nulRemoved = 0;     // kept without the NUL characters their words held
    int cut = 0;            // kept, their words cut to kMaxCueTextLength
    bool Any() const { return endBeforeStart || noLength || nulRemoved || cut; }
};

// The cues of a file's text in file order; cues that end before they start are left out and
// counted in odd. In voice-to-text mode a cue's words are the single line after its time line
// (the second one when present), trimmed.
QList<TSRTSubtitleInfo> ParseSrtText(const QString& text, bool voiceToText = false,
                                     SrtOddCues* odd = nullptr);

enum class SrtReadResult { Ok, Missing, Undecodable, NoCue };
// A subtitle's text record holds at most this many UTF-16 units of words.
inline constexpr int kMaxCueTextLength = 1023;
// Makes the cues fit a subtitle, counting each change in odd: NUL characters are taken out of the
// words (the text record ends at the first one) and words too long are cut; cues of no length
// are counted.
void TidySrtCues(QList<TSRTSubtitleInfo>& cues, SrtOddCues& odd);

// Reads, parses and tidies a file; voice-to-text mode when the lower-cased path contains
// "voicetotext.txt".
SrtReadResult ReadSrtFile(const QString& path, QList<TSRTSubtitleInfo>& cues, SrtOddCues* odd = nullptr);
