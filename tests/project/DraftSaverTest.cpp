// Drafts: the worker's atomic write, Info.ini, the ticks of the draft timer.
#include "project/DraftSaver.h"
#include "project/ProjectReader.h"
#include "project/ProjectWriter.h"
#include "support/QtTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace DraftSaverTest_cpp {

namespace {

// Builds a document with one video track holding one item. Start 0 and the equal end, cut end and
// total of 2000000 make the item span its whole media. The tests never create the media file, and
// the reader still reports such a draft as loaded.
pj::ProjectDocument sampleDocument(const QString& media) {
    pj::ProjectDocument doc;
    pj::ProjectTrack main;
    main.type = pj::kTypeVideo;
    pj::ProjectItem item;
    item.materialType = pj::kTypeVideo;
    item.media.strPath = media;
    item.materialPath = media;
    item.video.nStartTimeLine = 0;
    item.video.nEndTimeLine = 2000000;
    item.video.nEndCutTime = 2000000;
    item.media.nTotalTime = 2000000;
    main.items << item;
    doc.tracks << main;
    return doc;
}

// The filter leaves Info.ini out, and a folder that doesn't exist gives an empty list.
QStringList draftsIn(const QString& dir) {
    return QDir(dir).entryList({"*.pve"}, QDir::Files);
}

// Holds a temporary root with the drafts folder inside it, so that projects and other files can
// lie next to the drafts without being counted among them. dir() ends with a slash because file
// names are appended to it directly.
struct DraftFolder {
    QTemporaryDir root;
    QString dir() const { return root.path() + "/Draft/"; }
    DraftFolder() { QDir().mkpath(dir()); }
    // An empty oldDraft means there is no draft to replace, and an empty project means one that
    // was never saved.
    pj::DraftJob job(const QDateTime& when, const QString& oldDraft = QString(),
                     const QString& project = QString()) const {
        pj::DraftJob j;
        j.doc = sampleDocument(root.filePath("clip.mp4"));
        j.draftDir = dir();
        j.projectFile = project;
        j.oldDraft = oldDraft;
        j.when = when;
        return j;
    }
};

// The two moments are 30 seconds apart. Draft names carry the time down to the second, so they
// give different files, 091502 and 091532.
const QDateTime kFirst(QDate(2024, 3, 1), QTime(9, 15, 2));
const QDateTime kSecond(QDate(2024, 3, 1), QTime(9, 15, 32));

} // namespace

TEST(DraftSaver, NewDraftFirstThenInfoThenTheOldOneGoes) {
    DraftFolder f;
    const pj::DraftOutcome one = pj::WriteDraft(f.job(kFirst));
    ASSERT_TRUE(one.ok) << one.error.toStdString();
    // Without a project file the name is the time stamp alone.
    EXPECT_EQ(one.draftFile, f.dir() + "20240301_091502.pve");
    // Passing the first draft as oldDraft is what gets it deleted once the new one is written.
    const pj::DraftOutcome two = pj::WriteDraft(f.job(kSecond, one.draftFile));
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(draftsIn(f.dir()), QStringList{"20240301_091532.pve"}) << "one draft at a time";
    pj::DraftRecord record;
    ASSERT_TRUE(pj::ReadDraftInfo(f.dir(), record));
    // The record must name the new draft; one still naming the first would point at a deleted
    // file.
    EXPECT_EQ(record.draftFile, two.draftFile);
    const pj::LoadResult loaded = pj::ReadProjectFile(two.draftFile, {});
    ASSERT_EQ(loaded.status, pj::LoadStatus::Loaded);
    ASSERT_EQ(loaded.doc.tracks.size(), 1);
    EXPECT_EQ(loaded.doc.tracks[0].items.size(), 1);
}

TEST(DraftSaver, AFailedWriteKeepsTheOldDraftAndItsRecord) {
    DraftFolder f;
    const pj::DraftOutcome one = pj::WriteDraft(f.job(kFirst));
    ASSERT_TRUE(one.ok);
    // The drafts folder cannot be written: a file stands where it should be.
    QFile blocker(f.root.filePath("blocker"));
    // A path below a regular file can't be created, whoever runs the test, whereas withdrawn
    // folder permissions would not stop an administrator.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    pj::DraftJob job = f.job(kSecond, one.draftFile);
    job.draftDir = f.root.filePath("blocker") + "/Draft/";
    const pj::DraftOutcome two = pj::WriteDraft(job);
    EXPECT_FALSE(two.ok);
    EXPECT_FALSE(two.error.isEmpty());
    // A failed outcome hands back the old draft's path, so a caller that takes it over still
    // points at an existing file.
    EXPECT_EQ(two.draftFile, one.draftFile) << "the old draft stays current";
    EXPECT_TRUE(QFileInfo::exists(one.draftFile)) << "the old draft stays until a new one exists";
    pj::DraftRecord record;
    // Read from the real drafts folder, not the blocked one, to show that the first record was
    // left alone.
    ASSERT_TRUE(pj::ReadDraftInfo(f.dir(), record));
    EXPECT_EQ(record.draftFile, one.draftFile);
}

TEST(DraftSaver, InfoIsUtf8AndKeepsAnyPath) {
    DraftFolder f;
    // Spaces, an umlaut and Chinese characters together would expose a path that went through a
    // local 8-bit encoding or was escaped.
    const QString project = f.root.filePath(QStringLiteral("Reise nach Köln 旅行.pve"));
    QFile p(project);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write("{}");
    p.close();
    const pj::DraftOutcome out = pj::WriteDraft(f.job(kFirst, QString(), project));
    ASSERT_TRUE(out.ok);
    // For a saved project the name is its base name, an underscore and the time stamp.
    EXPECT_EQ(QFileInfo(out.draftFile).fileName(),
              QStringLiteral("Reise nach Köln 旅行_20240301_091502.pve"));
    QFile i(f.dir() + "Info.ini");
    // Opened without the Text flag, so the carriage returns stay visible to the checks below.
    ASSERT_TRUE(i.open(QIODevice::ReadOnly));
    const QByteArray bytes = i.readAll();
    EXPECT_TRUE(bytes.startsWith("[Main]\r\n"));
    EXPECT_TRUE(bytes.contains(project.toUtf8()));
    EXPECT_TRUE(bytes.contains("Time=2024/03/01 09:15:02\r\n"));
    pj::DraftRecord record;
    ASSERT_TRUE(pj::ReadDraftInfo(f.dir(), record));
    EXPECT_EQ(record.projectFile, project);
    EXPECT_EQ(record.draftFile, out.draftFile);
}

TEST(DraftSaver, RecordDecision) {
    DraftFolder f;
    pj::DraftRecord record;
    EXPECT_FALSE(pj::ReadDraftInfo(f.dir(), record)) << "no Info.ini: a normal exit";
    const pj::DraftOutcome out = pj::WriteDraft(f.job(kFirst));
    ASSERT_TRUE(out.ok);
    ASSERT_TRUE(pj::ReadDraftInfo(f.dir(), record));
    // The record is valid although it names no project; the draft alone is enough to restore from.
    EXPECT_TRUE(record.projectFile.isEmpty()) << "a never-saved project";
    // A deleted draft but an existing project: restore from the project.
    const QString project = f.root.filePath("p.pve");
    QFile p(project);
    // Opening for writing creates the project with no content, and the record still names it: its
    // content doesn't matter here.
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.close();
    // Writes the record directly, which ties the existing draft to a project that the job knew
    // nothing of.
    ASSERT_TRUE(pj::WriteDraftInfo(f.dir(), {out.draftFile, project}, kFirst));
    QFile::remove(out.draftFile);
    ASSERT_TRUE(pj::ReadDraftInfo(f.dir(), record));
    // A recorded path whose file is gone comes back empty, so the caller needn't check for it
    // again.
    EXPECT_TRUE(record.draftFile.isEmpty());
    EXPECT_EQ(record.projectFile, project);
    QFile::remove(project);
    // Info.ini itself is still there; with neither file left, the record counts as absent.
    EXPECT_FALSE(pj::ReadDraftInfo(f.dir(), record)) << "both gone";
}

TEST(DraftSaver, TicksLeaveOneDraftAndATickWhileTheWorkerRunsWritesNothing) {
    // The wait below processes events, which needs an application object.
    EnsureTestApp();
    DraftFolder f;
    QDateTime clock = kFirst;
    // The callbacks capture clock and current by reference, so each job is built from their values
    // at the time of its tick.
    QString current;
    int jobs = 0, done = 0;
    pj::DraftTicker ticker;
    ticker.makeJob = [&] {
        ++jobs;
        return f.job(clock, current);
    };
    // The path is taken over on success alone and becomes the next job's oldDraft, which keeps the
    // folder at one draft.
    ticker.done = [&](const pj::DraftOutcome& out) {
        ++done;
        if (out.ok)
            current = out.draftFile;
    };
    ASSERT_TRUE(ticker.Tick());
    EXPECT_TRUE(ticker.IsRunning());
    // The refused tick returns before makeJob is called, so jobs stays at 1 and no document is
    // built for nothing.
    EXPECT_FALSE(ticker.Tick()) << "the previous draft is still being written";
    EXPECT_EQ(jobs, 1);
    // Runs the event loop for up to 10 seconds until the outcome has been delivered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 1; }, 10000));
    EXPECT_FALSE(ticker.IsRunning());
    clock = kSecond;
    ASSERT_TRUE(ticker.Tick());
    // Blocks until the worker has finished and done has been called; the count is 2 right after
    // it, with no event loop run by the test.
    ticker.WaitForWorker();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(draftsIn(f.dir()), QStringList{"20240301_091532.pve"});
    EXPECT_EQ(current, f.dir() + "20240301_091532.pve");
}

// The draft of a project of many subtitles grows with their words, not with every member of every
// item: written compact, it holds a small share of the full form's bytes for each subtitle, and it
// opens with every subtitle and its words.
TEST(DraftSaver, TheDraftOfManySubtitlesIsCompactAndOpensWhole) {
    DraftFolder f;
    pj::DraftJob job = f.job(kFirst);
    pj::ProjectTrack subtitles;
    subtitles.type = pj::kTypeTextAudio;
    constexpr int kCues = 500;
    for (int i = 0; i < kCues; ++i) {
        pj::ProjectItem cue;
        cue.materialType = pj::kTypeText;
        cue.media.strPath = f.root.filePath("style.json");
        cue.materialPath = cue.media.strPath;
        cue.materialTypeText = QStringLiteral("sub");
        // Cue 3 runs from 6000000 to 7500000, which leaves a gap of 500000 before cue 4. The
        // multiplication is done in 64 bits, since a 32-bit int would overflow from cue 1074 on.
        cue.video.nStartTimeLine = int64_t(i) * 2000000;
        cue.video.nEndTimeLine = cue.video.nStartTimeLine + 1500000;
        pj::ProjectText text;
        // The number in the words makes each cue distinct, so a lost or swapped one shows up after
        // loading.
        SetTextParamText(text.TextParam, QStringLiteral("words of cue %1").arg(i));
        std::copy_n(u"Sans", 4, text.TextParam.szFontName);
        text.TextParam.nFontSize = 36;
        text.TextParam.clrText = 0xFFFFFF;
        text.TextParam.nStrokeSize = 2;
        text.rcPos = {0.1f, 0.85f, 0.9f, 0.95f};
        cue.texts = {text};
        subtitles.items << cue;
    }
    // Appended after the video track, so the document has two tracks.
    job.doc.tracks << subtitles;
    const pj::DraftOutcome draft = pj::WriteDraft(job);
    ASSERT_TRUE(draft.ok) << draft.error.toStdString();
    // The same document in the full form, built in memory as the yardstick for the draft's size.
    const qint64 full =
        pj::WriteProjectBytes(job.doc, pj::PathFolders{}, false, pj::ProjectForm::Full).size();
    const qint64 written = QFileInfo(draft.draftFile).size();
    // The draft has to stay below half of the full form: against 1000000 bytes it may have at most
    // 499999.
    EXPECT_LT(written * 2, full) << written << " bytes against " << full << " in the full form";
    const pj::LoadResult loaded = pj::ReadProjectFile(draft.draftFile, {});
    ASSERT_EQ(loaded.status, pj::LoadStatus::Loaded);
    int cues = 0;
    // The video track is skipped by its type; its item carries no subtitle.
    for (const pj::ProjectTrack& t : loaded.doc.tracks)
        if (t.type == pj::kTypeTextAudio)
            for (const pj::ProjectItem& item : t.items) {
                // Must stop the test on failure, because texts[0] is read next.
                ASSERT_EQ(item.texts.size(), 1);
                // The counter runs in loaded order, so this checks the order of the cues along
                // with their words.
                EXPECT_EQ(TextParamText(item.texts[0].TextParam),
                          QStringLiteral("words of cue %1").arg(cues));
                // A member other than the words, to show that the compact form keeps the style
                // values that were set.
                EXPECT_EQ(item.texts[0].TextParam.nFontSize, 36);
                ++cues;
            }
    // Without this count, a draft that lost its subtitles would pass, since the loops would check
    // nothing.
    EXPECT_EQ(cues, kCues);
}

} // namespace DraftSaverTest_cpp
