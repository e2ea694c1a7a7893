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
// The text of a subtitle file's bytes: by byte-order mark (UTF-16 LE/BE, UTF-8); without one,
// valid UTF-8 as UTF-8, else the legacy code page through iconv. False when nothing decodes.
bool DecodeSubtitleBytes(const QByteArray& bytes, QString& text, const QByteArray& legacy = LegacyCodePage());

// The cues of a file's text in file order. In voice-to-text mode a cue's words are the single
// line after its time line (the second one when present), trimmed.
QList<TSRTSubtitleInfo> ParseSrtText(const QString& text, bool voiceToText = false);

enum class SrtReadResult { Ok, Missing, Undecodable, NoCue, TooLong };
// A subtitle's text record holds at most this many UTF-16 units of words.
inline constexpr int kMaxCueTextLength = 1023;
// The number (nIndex) of the first cue whose words are longer than a subtitle keeps; 0 when none.
int FindOverlongCue(const QList<TSRTSubtitleInfo>& cues);

// Reads and parses a file; voice-to-text mode when the lower-cased path contains
// "voicetotext.txt".
SrtReadResult ReadSrtFile(const QString& path, QList<TSRTSubtitleInfo>& cues);
