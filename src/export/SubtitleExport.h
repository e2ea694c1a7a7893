#pragma once
// Writing the project's subtitles to a file: SubRip ("srt": numbered cues "HH:MM:SS,mmm -->
// HH:MM:SS,mmm" and their text) or plain text ("txt": one subtitle a line), UTF-8 with byte-order
// mark and CR LF line ends. The file is written whole or not at all.
#include "timeline/TimelineGlobals.h"

#include <QList>
#include <QString>

namespace ex {

struct SubtitleCue {
    int64_t nStart = 0, nEnd = 0; // µs
    QString strText;
};

// A subtitle's words as the user gave them; empty for one still showing the placeholder (its own,
// or the language's placeholder text when given).
QString SubtitleWords(const TImageVideo* item, const QString& placeholder = QString());
// Every subtitle of the subtitle rows in time order, with its words (empty ones too: a cue
// without words keeps its time).
QList<SubtitleCue> CollectSubtitleCues(const QList<PTimeLineItem>* rows,
                                       const QString& placeholder = QString());
// The file's text for the extension ("srt" when not "txt").
QString SubtitleFileText(const QList<SubtitleCue>& cues, const QString& ext);
// True when the file was written (by the extension of path); otherwise the system's error number
// goes to systemError when given.
bool ExportSubtitlesToFile(const QString& path, const QList<SubtitleCue>& cues, int* systemError = nullptr);

} // namespace ex
