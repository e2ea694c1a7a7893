#pragma once
// The temporary files the program writes beside a file before it takes that file's name. They
// carry a mark no name of the user's carries, so that what a killed write left can be found and
// removed without ever touching a file the user keeps beside ours ("trip.pve.backup",
// "Setting_UTF8.ini.201612"):
//
//     ".<start of the target's name>.vtmp-XXXXXX"   (six letters or digits)
//
// hidden (leading dot), with the program's own infix, and short whatever the target's length:
// only the first bytes of the target's name are kept, so a name of 255 bytes still gets a
// temporary name within the system's limit. Exports use the same mark with ".partial" after it
// (videoengine/encode/OutputTemp.h keeps that rule on the engine's side).
//
// While it is written the file is held (flock): the start-up sweep leaves a held one alone.
#include <QByteArray>
#include <QString>

#include <sys/types.h>

// The most bytes of the target's name a temporary name keeps.
inline constexpr int kWriteTempKeptBytes = 40;

// The temporary name for a file named targetFileName (no folder) with the given six-character
// random part: ".<first bytes of targetFileName>.vtmp-<random>". The kept bytes end on a whole
// UTF-8 character.
QByteArray WriteTempName(const QByteArray& targetFileName, const QByteArray& random);

// True for a name WriteTempName makes (a file name, no folder).
bool IsWriteTempName(const QByteArray& fileName);

// Creates a new, held temporary file beside target (an absolute or relative path) with mode
// (less the umask), exclusively. Returns its descriptor and its path in name, or -1 with errno.
int CreateWriteTemp(const QString& target, mode_t mode, QByteArray& name);

// Removes from folder the temporary files that killed writes left: marked names only, regular
// files of this user that no process holds. Returns how many went. Runs at start-up.
int RemoveStaleWriteTemps(const QString& folder);
