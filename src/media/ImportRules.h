#pragma once
// Rules of the local media import that need no window: the order of the files, the extension
// filter, the folder scan, the EXIF-rotated copies of JPEG pictures and the failure list.
// Paths use '/' throughout.
#include <QString>
#include <QStringList>

namespace md {

// Sorts paths by their titles: numeric titles by value first ("9" before "10"), then the
// others by the locale's case-sensitive comparison (CompareNumericNames). Stable.
void SortImportList(QStringList& files);

// The import filter as the open dialog and the extension test share it: the language text
// [msgMain] strFilter in the "description|patterns|description|patterns" form; a built-in
// filter when the language file has none.
QString ImportFilterText();
QString SubtitleFilterText();
// The same filter in Qt's file-dialog form ("Media files (*.mp4 *.mov);;...").
QString QtDialogFilter(const QString& filterText);

// The extensions a filter text names, upper case with the dot (".MP4"), from its "*.ext"
// patterns.
QStringList FilterExtensions(const QString& filterText);
// True when the file's extension is one of the filter's extensions, compared whole and
// without case. A file without extension never passes.
bool ExtensionPassesFilter(const QString& path, const QStringList& filterExtensions);
// Extensions that are never imported even when the filter names them (".QSV", ".QLV").
bool IsRefusedExtension(const QString& path);

// True when path names a regular file once links are followed. A named pipe, a socket or a device
// (/dev/zero, /dev/urandom) is not: a reader may wait on it for ever or never reach its end, so
// every way into the media list refuses such a file before anything opens it.
bool IsRegularFile(const QString& path);
// The failure list's reason for such a file ([frmAddFileFailed] strNotRegularFile).
QString NotRegularFileText();

// Collects the files of a folder whose extension passes the filter, in directory order,
// hidden files included; pipes, sockets and devices among them too, so that the import lists
// them as refused (IsRegularFile) rather than leaving them out without a word. recursive:
// sub-folders too; a folder reached twice (a link back to an ancestor, two links to one
// folder) is entered once, so link loops end.
void ScanFolder(const QString& folder, const QStringList& filterExtensions, QStringList& files,
                bool recursive);

// The rotated copy of a JPEG picture: "PictureTemp/" of the configuration folder, then the
// file's title, "_", a key of its whole path and ".jpg", so that pictures of the same name in
// different folders get different copies.
QString RotatedCopyPath(const QString& configDir, const QString& source);
// When the picture's EXIF orientation asks for a turn or a flip, writes the upright picture to
// copyPath (its folder made when missing) and answers true; false when the picture needs no
// turn, cannot be read, or the copy cannot be written.
bool MakeExifRotatedCopy(const QString& source, const QString& copyPath);
// The file that stands for a picture in the media list and on the timeline: for a JPEG whose
// EXIF orientation asks for a turn or a flip, its upright copy (made when missing), because the
// video engine draws pictures as stored; otherwise the file itself. Every way into the list
// (the import, an "/addfile" run, the running editor taking that run's file) goes through it,
// so that a phone photo is upright whichever way it came in.
QString UprightPicturePath(const QString& configDir, const QString& path);

// The failure list: a ".KUX" file is left out of it; ".QLV" and ".QSV" files are offered to
// the conversion tool.
bool IsShownInFailureList(const QString& path);
bool IsOfferedToConverter(const QString& path);

} // namespace md
