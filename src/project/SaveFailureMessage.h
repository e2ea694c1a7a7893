#pragma once
// What the user is told when a project could not be saved: why, and whether its content was kept
// as a draft. A draft is promised only when one was written after the failure: on a full disk
// that holds the configuration folder too, the draft fails as well, and the user is told so.
#include "project/ProjectFile.h"

#include <QString>

namespace pj {

// The language texts of the message; "%s" stands for the reason (failed) or the file.
struct SaveFailureTexts {
    QString failed;       // "The project could not be saved: %s"
    QString diskFull;     // the reason when the disk had no room
    QString notPermitted; // the reason when the file may not be written
    QString nameTooLong;  // the reason when the file system refuses a name of that length
    QString draftKept;    // the content is kept as a draft
    QString noDraft;      // no draft could be written either
};

// file is the project file that was being written.
QString SaveFailedMessage(const SaveOutcome& failure, const QString& file, bool draftKept,
                          const SaveFailureTexts& texts);

} // namespace pj
