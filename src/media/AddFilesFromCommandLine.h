#pragma once
// The "/addfile" start: probes each file named and puts it at the top of the media list file in
// the configuration folder. Its exit code is 1 only when every file went into a list that existed
// before it and 0 for every other outcome; a line per file says which outcome it was.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

enum class AddFileOutcome {
    AddedToList,    // exit code 1
    ListCreated,    // the list did not exist: created with this file alone
    NoFile,         // no argument, or it names nothing
    NotRegularFile, // a pipe, socket, device or folder: never opened
    NameNotUtf8,    // the file name's bytes are not UTF-8: refused rather than guessed at
    NotUsable,      // not a media file, picture or subtitle the editor can use
    ListUnreadable, // the existing list could not be read; it was left as it was
    ListBusy,       // another writer kept the list locked
    ListWriteFailed // the list could not be written
};

// The file's outcome, with no log line. A refused file's reason, as the window's import words it
// (in the language of g_strLangFile), goes to reason when given.
AddFileOutcome AddFileToMediaList(const QString& file, const QString& appVersion, QString* reason = nullptr);

// The log line's description of an outcome.
QString AddFileOutcomeText(AddFileOutcome outcome);

// The whole command for the file arguments as their bytes arrived, each in turn: refuses a name
// that is not UTF-8, adds the file, says its outcome on stderr (a refusal with the reason the
// window's import gives), one line per file. Returns the exit code: 1 only when every file went
// into a list that existed before it (for one file: into an existing list), 0 otherwise and
// without a file. added is told each file's absolute path once it is in the list (the program
// tells a running editor, which would otherwise write its own list over the entry). refused is told
// the absolute path of each named file that was refused (missing, not a regular file, not usable),
// so that a running editor lists it with its reason as its own import does.
int RunAddFileCommand(const QList<QByteArray>& rawFiles, const QString& appVersion,
                      const std::function<void(const QString& file)>& added = {},
                      const std::function<void(const QString& file)>& refused = {});
