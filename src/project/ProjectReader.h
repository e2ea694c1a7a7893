#pragma once
// Reading a ".pve" file into a project snapshot: the steps of the loader that do not
// touch windows or the engine (tracks by count, clamped indexes, the upgrades of
// older files, the missing-file search, the speed and end repairs). The timeline
// binding then builds rows and items from the result on the GUI thread.
#include "project/ProjectModel.h"
#include "timeline/ItemLimit.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <functional>

namespace pj {

// Most tracks of one type a file may ask for; larger counts and indexes are capped.
inline constexpr int kMaxTracksPerType = 100;
// The largest project the loader opens: every project the editor can make (the editor refuses
// a request that would take the timeline past the item limit, tl::ProjectItemLimit). A file of
// the item limit's subtitles takes about 400 MB written compact, and the one older writers made
// in the full form about 1,000 MB; past these the reader's memory and time grow without bound
// (parsing takes about five times the file's size in memory), so such a file is refused with a
// message instead.
inline constexpr qint64 kMaxProjectFileBytes = 1024LL * 1024 * 1024;
inline constexpr int kMaxProjectItems = tl::kMaxProjectItems;

struct LoadEnvironment {
    PathFolders folders;    // projectDir is filled from the file when empty
    QString textToAudioDir; // configuration folder + "TextToAudioTemp/"
    // Fills length, size, aspect and audio flag of a file; false when it cannot.
    std::function<bool(const QString& path, TAddVideoInfo& info)> probe;
    std::function<bool()> cancelled;           // polled before each track and item
    std::function<void(int percent)> progress; // 0..100
    // Waits for an online material that is not on disk yet (WaitForNetMaterial); none: no wait.
    std::function<void(const QString& path, int trackType, int materialType)> waitForNetMaterial;
};

enum class LoadStatus {
    Loaded,      // the document holds the project
    NoFile,      // no file or an empty path: an empty project
    Unreadable,  // the file could not be read
    Invalid,     // not a JSON object (also a 0-byte or truncated file)
    NoTimeLine,  // a document without "TimeLine": an empty project
    BadTimeLine, // "TimeLine" is not an array: an empty project
    Cancelled,   // the user cancelled: an empty project
    TooLarge,    // past kMaxProjectFileBytes or tl::ProjectItemLimit(): an empty project
};

struct LoadResult {
    LoadStatus status = LoadStatus::NoFile;
    QString error; // a readable reason for Unreadable, Invalid, BadTimeLine, TooLarge
    int32_t version = 0;
    ProjectDocument doc;  // settings always; tracks when Loaded
    int offlineItems = 0; // items whose media file is missing
    // The file said whether to keep asking about the frame size; when it did not, the flag stays
    // as the session had it (doc.settings then holds only the default).
    bool keepAskFrameSizeGiven = false;
};

// UTF-16LE text with the bytes FF FE first becomes UTF-8; other bytes stay as they are.
QByteArray DecodeProjectText(const QByteArray& bytes);
// Parses the project text; an empty document and a reason when it is not a JSON object.
QJsonDocument ParseProjectText(const QByteArray& bytes, QString* error);

LoadResult ReadProjectFile(const QString& file, const LoadEnvironment& env);
// The checks a file passes before the open project is given up for it: all that ReadProjectFile
// refuses (unreadable, past the size or item limit, not a JSON object, no track list, a number
// its field cannot take), without probing media. Loaded when it passes; NoFile for no file;
// otherwise the refusal with its reason, as ReadProjectFile gives (the items read are not returned).
// The items are read with env's folders and text-to-voice folder (never its probe, wait, progress or
// cancel). A file that passes keeps its parsed text and those items for the next ReadProjectFile of
// the same file, unchanged since: a read with the same folders and neither probe nor wait is handed
// the check's items, any other walks the kept text again; a read of another file drops both.
LoadResult CheckProjectFile(const QString& file, const LoadEnvironment& env = {});
// Drops what a check kept (the load it was kept for did not come).
void ForgetCheckedProjectFile();
// The refusals' texts in the language in use.
QString ProjectFileTooLargeText(qint64 bytes);
QString ProjectTooManyItemsText(int items);
// The reading of a document Qt parsed: the reference the file's own reading (ReadProjectFile, a
// faster parser that gives the same values) is checked against. The program reads files only
// through ReadProjectFile, which hands a text its parser declines to Qt's itself.
LoadResult ReadProjectDocument(const QJsonDocument& json, const LoadEnvironment& env);

// Row order of the timeline, top to bottom, by type.
int TrackRank(int type);

} // namespace pj
