#pragma once
// The entries of the works and drafts lists as the start pages show them: read from a list
// file ("Recently.ini" or "Draft.ini"), newest first, with the texts each tile and row shows.
#include <QDateTime>
#include <QList>
#include <QString>

namespace sp {

// One listed project.
struct THistoryEntry {
    QString path;           // full path of the project file
    QString name;           // file name without ".pve"
    QDateTime written;      // last-write time, local
    QString sizeText;       // FormatFileSizeText
    QString cover;          // cover picture (may be empty)
    QString duration;       // "HH:MM:SS", "99:59:59", or "---" when the project could not be read
    bool bReadable = false; // the project parsed and its length is not negative: it gets a row
};

// A project length (microseconds) as the lists show it: whole seconds "HH:MM:SS"; from
// 100 hours on "99:59:59". Negative lengths are never shown (the entry gets no row).
QString FormatProjectDuration(qint64 totalTimeUs);

// The project's "TotalTime" (0 when absent). False when the file cannot be read or parsed.
bool ReadProjectTotalTime(const QString& projectFile, qint64& totalTimeUs);

// Where the first-run sample project and its cover are looked for: the save folder's
// "Sample file/" when the sample is there, else the configuration folder's.
struct TSampleFiles {
    QString project;
    QString cover;
    // The name the lists show for it, in the language in use ([frmStartGuide] strSampleName):
    // its file keeps the name it shipped with.
    QString name;
};
TSampleFiles SampleFiles(const QString& configDir, const QString& saveDir);

// The entries of listFile, newest first; lines whose file is gone are skipped, a path
// listed twice is shown once. coverList is "RecentlyConver.js"; a project without a
// recorded cover that is the sample project gets the sample cover when it exists.
QList<THistoryEntry> ReadHistoryEntries(const QString& listFile, const QString& coverList,
                                        const TSampleFiles& sample = {});

// One card of the tabbed page's history list, which shows the drafts beside the works: that page
// has no drafts tab, and an untitled project closed back to the start page is kept as a draft.
struct TListedEntry {
    THistoryEntry entry;
    bool bDraft = false;
};
// Works and drafts (each newest first, as ReadHistoryEntries gives them) as one list: each keeps
// its own order, and a draft comes before every work written earlier than it (so the project just
// closed is on top). A draft that is also listed as a work is shown once, as the work.
QList<TListedEntry> MergeWorksAndDrafts(const QList<THistoryEntry>& works,
                                        const QList<THistoryEntry>& drafts);

// The date and time texts of an entry: "yyyy-MM-dd" (the classic page; the tabbed page
// separates with '/') and "HH:mm".
QString EntryDateText(const THistoryEntry& e, QChar separator = u'-');
QString EntryTimeText(const THistoryEntry& e);

} // namespace sp
