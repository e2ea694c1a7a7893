// Every file the project library writes, met by a full disk: the failure is reported and the old
// file stays byte for byte (project files, drafts and their record, the recent and draft lists,
// the cover list).
#include "project/CoverHistory.h"
#include "project/DraftSaver.h"
#include "project/ProjectFile.h"
#include "project/ProjectWriter.h"
#include "project/RecentLists.h"
#include "support/FullDiskTable.h"

#include <QDateTime>

namespace FullDiskWritersTest_cpp {

namespace {

// Builds one video track of back-to-back items, each 2000000 long: item 2 runs from 4000000 to
// 6000000. The item count sets how many bytes the project takes when written, so a caller asks for
// 1 to get a short old file and 20 to get a longer replacement.
pj::ProjectDocument document(const QString& media, int items) {
    pj::ProjectDocument doc;
    pj::ProjectTrack main;
    main.type = pj::kTypeVideo;
    for (int i = 0; i < items; ++i) {
        pj::ProjectItem item;
        item.materialType = pj::kTypeVideo;
        item.media.strPath = media;
        item.materialPath = media;
        item.video.nStartTimeLine = i * 2000000;
        item.video.nEndTimeLine = (i + 1) * 2000000;
        item.video.nEndCutTime = 2000000;
        item.media.nTotalTime = 2000000;
        main.items << item;
    }
    doc.tracks << main;
    return doc;
}

// Creates the parent folders first, since opening a QFile does not. A failed ASSERT returns from
// this helper only, so the calling set-up carries on after it.
void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// These two times are 30 seconds apart, so drafts stamped with them get different names.
// firstDraft spells out kFirst by hand as 20240301_091502, so the two must change together.
const QDateTime kFirst(QDate(2024, 3, 1), QTime(9, 15, 2));
const QDateTime kSecond(QDate(2024, 3, 1), QTime(9, 15, 32));

// An empty oldDraft stands for a project with no draft yet; later drafts pass the path of the one
// before.
pj::DraftJob draftJob(const QString& dir, const QDateTime& when, const QString& oldDraft) {
    pj::DraftJob job;
    job.doc = document(dir + "/clip.mp4", 3);
    job.draftDir = dir + "/Draft/";
    job.projectFile = dir + "/Trip.pve";
    job.oldDraft = oldDraft;
    job.when = when;
    return job;
}

QString firstDraft(const QString& dir) {
    return dir + "/Draft/Trip_20240301_091502.pve";
}

} // namespace

TEST(FullDiskWriters, EveryProjectWriterReportsTheFailureAndKeepsTheOldFile) {
    // A one-item project, shorter than the 20-item one written over it. The set-up lambdas capture
    // these bytes by reference, so they must outlive the loop that runs the rows.
    const QByteArray oldProject = WriteProjectBytes(document("/old/clip.mp4", 1), {}, false);
    // Each row holds a label, a step that prepares the folder, and a step that makes one write and
    // returns whether it succeeded. The preparing lambdas return nothing because ASSERT macros
    // only compile in void functions.
    const std::vector<FullDiskRow> rows = {
        {"Save: the project file replaced", [&](const QString& d) { put(d + "/Trip.pve", oldProject); },
         [](const QString& d) {
             return pj::WriteProjectBytesToFile(WriteProjectBytes(document(d + "/clip.mp4", 20), {}, false),
                                                d + "/Trip.pve", pj::SaveTarget::Replace)
                 .ok;
         }},
        {"a new project under a dated name", [](const QString&) {},
         [](const QString& d) {
             // NewOnly goes with an empty set-up: no file stands under this name beforehand, so
             // there is no old content to keep.
             return pj::WriteProjectBytesToFile(WriteProjectBytes(document(d + "/clip.mp4", 20), {}, false),
                                                d + "/20240301_091502.pve", pj::SaveTarget::NewOnly)
                 .ok;
         }},
        {"the archive's and the tools' project copy",
         [&](const QString& d) { put(d + "/copy.pve", oldProject); },
         [](const QString& d) {
             // This row hands over the document itself, where the two above turn it into bytes
             // first and call the byte writer.
             return pj::WriteProjectFile(document(d + "/clip.mp4", 20), d + "/copy.pve", {}, false).ok;
         }},
        {"a draft beside the previous one",
         [](const QString& d) {
             put(d + "/Trip.pve", "{}");
             ASSERT_TRUE(pj::WriteDraft(draftJob(d, kFirst, QString())).ok);
         },
         [](const QString& d) { return pj::WriteDraft(draftJob(d, kSecond, firstDraft(d))).ok; }},
        {"a draft in the same second as the previous one",
         [](const QString& d) {
             put(d + "/Trip.pve", "{}");
             ASSERT_TRUE(pj::WriteDraft(draftJob(d, kFirst, QString())).ok);
         },
         [](const QString& d) {
             // Reusing kFirst makes the new draft's name equal to oldDraft, both
             // Trip_20240301_091502.pve, so the write targets the very file that has to survive.
             // Twenty items instead of the set-up's three make the new content differ from it and
             // outgrow it.
             pj::DraftJob job = draftJob(d, kFirst, firstDraft(d));
             job.doc = document(d + "/clip.mp4", 20);
             return pj::WriteDraft(job).ok;
         }},
        {"the draft's record Info.ini",
         [](const QString& d) { ASSERT_TRUE(pj::WriteDraft(draftJob(d, kFirst, QString())).ok); },
         [](const QString& d) {
             // Two paths, one of them long, where the set-up wrote a single draft, so that the new
             // record is larger than the old one.
             return pj::WriteDraftInfo(
                 d + "/Draft/", {d + "/Draft/a_much_longer_draft_name_than_before.pve", d + "/Trip.pve"},
                 kSecond);
         }},
        {"the recent list Recently.ini",
         [](const QString& d) {
             // Both projects exist on disk, but only a.pve is put on the list; adding b.pve is
             // then a real change to a list that already has content.
             put(d + "/a.pve", "{}");
             put(d + "/b.pve", "{}");
             ASSERT_TRUE(pj::WriteProjectList(d + "/Recently.ini", {d + "/a.pve"}));
         },
         [](const QString& d) { return pj::AddToProjectList(d + "/Recently.ini", d + "/b.pve"); }},
        {"the cover list RecentlyConver.js",
         [](const QString& d) {
             ASSERT_TRUE(pj::SetProjectCover(d + "/a.pve", d + "/a.png", d + "/RecentlyConver.js"));
         },
         [](const QString& d) {
             return pj::SetProjectCover(d + "/b.pve", d + "/b.png", d + "/RecentlyConver.js");
         }},
    };
    for (const FullDiskRow& row : rows)
        RunFullDiskRow(row);
}

// The reason comes back with the failure: the disk is full, and which file.
TEST(FullDiskWriters, AFailedSaveSaysTheDiskIsFull) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Trip.pve");
    put(file, "{}");
    // Declared outside the block below so that the outcome can be checked once the limit object is
    // gone.
    pj::SaveOutcome out;
    {
        // The limit lasts as long as this object, so the block keeps it to the one save. The old
        // file is written before it, as that write would otherwise come under the limit too.
        FileSizeLimit full(1);
        out = pj::WriteProjectBytesToFile(WriteProjectBytes(document("/a.mp4", 2), {}, false), file,
                                          pj::SaveTarget::Replace);
    }
    EXPECT_FALSE(out.ok);
    // EFBIG is the system's error for a file growing past a size limit, which is how this test
    // stands in for a full disk; a disk that is really full gives ENOSPC.
    EXPECT_EQ(out.systemError, EFBIG);
    EXPECT_TRUE(out.error.contains(file)) << out.error.toStdString();
}

} // namespace FullDiskWritersTest_cpp
