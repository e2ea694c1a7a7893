#pragma once
// File-name, path and URL helpers. Paths use '/'.
#include <QString>
#include <QStringList>

// The path with one trailing '/' (none added when it already ends in one).
QString AddTrailingSlash(const QString& path);

// Extension without the dot, upper case; empty when there is none.
QString GetFileExtUpper(const QString& name);
// File name without folder and extension.
QString GetFileTitle(const QString& name);
// GetFileTitle with every '?' removed.
QString GetCleanFileTitle(const QString& name);
// The last component after dropping one trailing '/'.
QString GetLastPathComponent(const QString& path);
// The text after the last '/' (else after the last '\'), "%20" turned into blanks.
QString FileNameFromUrl(const QString& url);
// From after the first marker up to and including the next ".com"; the whole text
// when either is missing.
QString ExtractUrlDomain(const QString& text, const QString& marker);
// False when the name holds any of  " / \ : ? * < > |  (an empty name is valid).
bool IsValidFileName(const QString& name);
// True for the audio extensions (without the dot, any case).
bool IsAudioFileExt(const QString& extension);
// The first "<title>_<n>.pve" (n = 1, 2, ...) that does not exist in the folder.
QString MakeUniqueProjectName(const QString& folder, const QString& title);
// Sort order of two paths of the list by title: numeric when both titles are
// non-negative integers, else locale-aware and case-sensitive. <0, 0 or >0.
int CompareNumericNames(const QStringList& list, int i, int j);
