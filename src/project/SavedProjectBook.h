#pragma once
// What a saved project leaves behind besides its file, as one step after every successful write:
// its listing (the recent works, or the drafts when it is closed back to the start page and is not
// a recent work) and its cover, the picture of its first main-track clip. The timeline only hands
// over that picture; the files and lists are the project's.
#include "project/RecentLists.h"

#include <QImage>
#include <QString>

namespace pj {

// The cover a project's timeline offers: with a main track, the picture of its first clip (null
// when the track holds none: the cover is cleared); without a main track, the cover stays.
struct TimelineCover {
    bool hasMainRow = false;
    QImage picture;
};

// Writes picture into the configuration folder's "ProjectConver/" and records it as project's
// cover; a null picture records none. False when the picture could not be written or the cover
// list not updated.
bool RecordProjectCover(const QString& configDir, const QString& project, const QImage& picture);

// The listing of a saved project (bListRecently as ListOpenedProject takes it) and, when cover is
// given, its cover. Returns where the project was listed (Nothing: no cover recorded either).
ListedIn RecordSavedProject(const QString& configDir, const QString& path, bool bListRecently,
                            const TimelineCover* cover);

// The project's bookkeeping after a successful write, as one step: the file written becomes the
// current project, it is listed with its cover (RecordSavedProject), and the crash-restore draft
// it supersedes goes (the draft file and the draft folder: the saved file holds the work now).
struct SavedProjectBookkeeping {
    QString configDir;
    QString draftDir;          // the crash-restore draft folder
    bool bListRecently = true; // as ListOpenedProject takes it
    const TimelineCover* cover = nullptr;
};
struct CurrentProjectFiles {
    QString& projectFile; // the current project
    QString& draftFile;   // its auto-saved draft, empty when none
};
ListedIn RecordProjectSave(const QString& path, const SavedProjectBookkeeping& book,
                           CurrentProjectFiles current);

} // namespace pj
