#pragma once
// Why the import refuses a file, in the words the failure list shows beside its path (section
// [frmAddFileFailed] of the language in use). Every file that list names gets one of these, so
// that a user can tell an empty or damaged file from one of a kind the editor does not take.
#include <QString>

namespace md {

// A file the extension filter leaves out: another kind of file, or one without an extension.
QString UnsupportedTypeText(const QString& path);
// ".QLV" and ".QSV" files: taken only once converted (the list offers the conversion tool).
QString NeedsConversionText();
// A subtitle file in which no cue can be read.
QString NoSubtitleCueText();
// A file that neither probes as media nor reads as a picture, told by what the file system says
// of it: gone, empty, not readable; else it is damaged or not a video, sound or picture at all
// (the engine's answer cannot tell those two apart).
QString UnusableFileText(const QString& path);

} // namespace md
