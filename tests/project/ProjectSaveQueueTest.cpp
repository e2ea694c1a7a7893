// The save worker of the main window: saves asked for one after another are written in that order
// and their outcomes come back on the asking thread in that order, never from inside Start; a
// failed save is reported and does not stop the next; a queue that goes writes what it was asked
// for first.
#include "project/ProjectSaveQueue.h"
#include "ProjectSamples.h"
#include "project/ProjectReader.h"
#include "project/ProjectWriter.h"
#include "support/FileSizeLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace ProjectSaveQueueTest_cpp {

namespace {

qsizetype itemsIn(const pj::ProjectDocument& doc) {
    qsizetype n = 0;
    for (const pj::ProjectTrack& t : doc.tracks)
        n += t.items.size();
    return n;
}

pj::ProjectSaveJob job(const QString& root, const QString& file, int items) {
    pj::ProjectSaveJob j;
    j.doc = pjtest::largeProject(root, items);
    j.folders = pjtest::sampleFolders(root);
    j.file = file;
    return j;
}

qsizetype itemsInFile(const QString& file) {
    const pj::LoadResult r = pj::ReadProjectFile(file, {});
    return r.status == pj::LoadStatus::Loaded ? itemsIn(r.doc) : -1;
}

} // namespace

TEST(ProjectSaveQueue, SavesEndInTheOrderAskedAndTheLastOneStays) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Trip.pve");
    pj::ProjectSaveQueue queue;
    QList<int> ended;
    QList<Qt::HANDLE> threads;
    // A large save first, two small ones behind it: the small ones may not overtake it.
    const int counts[] = {4000, 40, 41};
    for (int i = 0; i < 3; ++i)
        queue.Start(job(dir.path(), file, counts[i]), [&, i](const pj::SaveOutcome& out) {
            EXPECT_TRUE(out.ok) << out.error.toStdString();
            ended << i;
            threads << QThread::currentThreadId();
        });
    EXPECT_TRUE(ended.isEmpty()) << "no outcome from inside Start";
    EXPECT_TRUE(queue.IsBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !queue.IsBusy(); }, 60000)) << "the event loop delivers them";
    EXPECT_EQ(ended, QList<int>({0, 1, 2}));
    for (Qt::HANDLE t : threads)
        EXPECT_EQ(t, QThread::currentThreadId()) << "delivered on the asking thread";
    EXPECT_EQ(itemsInFile(file), 41) << "the file holds the last save asked for";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Trip.pve"}))
        << "no temporary file left";
}

// A save that fails (a file size limit, as a full disk) keeps the old file, is reported with its
// reason, and the next save asked for is written.
TEST(ProjectSaveQueue, AFailedSaveIsReportedAndTheNextIsWritten) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Trip.pve");
    const QString other = dir.filePath("Other.pve");
    pj::ProjectSaveQueue queue;
    queue.Start(job(dir.path(), file, 5), {});
    queue.WaitAll();
    const QByteArray old = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(old.isEmpty());

    QList<pj::SaveOutcome> outs;
    {
        FileSizeLimit limit(rlim_t(old.size() + 100));
        ASSERT_TRUE(limit.set());
        queue.Start(job(dir.path(), file, 2000), [&](const pj::SaveOutcome& out) { outs << out; });
        queue.WaitAll(); // the limit holds for the worker's write, which ends before it goes
    }
    queue.Start(job(dir.path(), other, 7), [&](const pj::SaveOutcome& out) { outs << out; });
    queue.WaitAll();
    ASSERT_EQ(outs.size(), 2);
    EXPECT_FALSE(outs[0].ok);
    EXPECT_FALSE(outs[0].error.isEmpty()) << "the reason for the user";
    EXPECT_TRUE(outs[1].ok);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old) << "the old file stays byte for byte";
    EXPECT_EQ(itemsInFile(other), 7);
}

// The queue going (the window closing) while saves wait: each is written whole, the last one asked
// for last.
TEST(ProjectSaveQueue, AQueueThatGoesWritesWhatWasAskedFirst) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Trip.pve");
    bool delivered = false;
    {
        pj::ProjectSaveQueue queue;
        queue.Start(job(dir.path(), file, 3000), [&](const pj::SaveOutcome&) { delivered = true; });
        queue.Start(job(dir.path(), file, 3001), [&](const pj::SaveOutcome&) { delivered = true; });
    }
    EXPECT_FALSE(delivered) << "nobody is left to be told";
    EXPECT_EQ(itemsInFile(file), 3001);
}

} // namespace ProjectSaveQueueTest_cpp
