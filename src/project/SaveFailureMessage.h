#pragma once
// What the user is told when a project could not be saved: why, what became of the file, and
// whether its content was kept as a draft. A draft is promised only when one was written after
// the failure: on a full disk that holds the configuration folder too, the draft fails as well,
// and the user is told so. Every reason comes from the language texts given: the system's own
// words (English whatever the interface) go to the log only.
#include "project/ProjectFile.h"

#include <QString>

namespace pj {

// The language texts of the message; "%s" stands for the reason (failed) or the file, "%d" for
// the system's error number.
struct SaveFailureTexts {
    QString failed;          // "The project could not be saved: %s"
    QString diskFull;        // the reason when the disk had no room
    QString tooLarge;        // the reason when the file would pass the file size limit
    QString notPermitted;    // the reason when the file may not be written
    QString draftKept;       // the content is kept as a draft
    QString noDraft;         // no draft could be written either
    QString noDraftTooLarge; // no draft either, under a file size limit: no other disk helps
    QString nameTooLong;     // the reason when the file's name is too long for its file system
    QString noFolder;        // the reason when the file's folder is missing and could not be made
    QString diskError;       // the reason when the disk reported an error
    QString otherError;      // any other reason: the file and the system's error number
    QString fileUnchanged;   // a file of the project stands on disk, as it was
    QString notSaved;        // no file of the project was ever written
};

// The reason alone, for the system's error number: file is the file that was being written.
QString SaveFailureReason(int systemError, const QString& file, const SaveFailureTexts& texts);

// file is the project file that was being written; fileOnDisk tells whether a file of the project
// (the one being replaced, or the project's own file) stands on disk, untouched by the failure.
QString SaveFailedMessage(const SaveOutcome& failure, const QString& file, bool fileOnDisk, bool draftKept,
                          const SaveFailureTexts& texts);

} // namespace pj
