// The timeline binding: a loaded snapshot becomes rows and items, and saving them
// gives the same file again; LoadProject runs its window steps on the GUI thread.
#include "ProjectSamples.h"
#include "core/FolderUtils.h"
#include "core/IniRead.h"
#include "project/ProjectCommands.h"
#include "project/ProjectTimelineBinding.h"
#include "project/ProjectWriter.h"
#include "support/QtTestApp.h"
#include "support/RecordingEngine.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TrackRows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace ProjectBindingTest_cpp {

using namespace pj;

namespace {

class Binding : public ::testing::Test {
protected:
    Binding() : rows(list) { EnsureTestApp(); }
    ~Binding() override { rows.FreeTimeLineItem(); }
    RecordingEngine engine;
    QList<PTimeLineItem>* list = nullptr;
    TimelineRows rows;
    tl::TimelineEditor editor{rows};
    QTemporaryDir dir;
};

} // namespace

TEST_F(Binding, TimelineBuiltFromASnapshotSavesTheSameFile) {
    ProjectDocument d = pjtest::sampleProject(dir.path());
    for (ProjectTrack& t : d.tracks)
        for (ProjectItem& it : t.items) {
            it.subtitleStyle.clear();        // the timeline keeps no subtitle rows yet
            for (ProjectText& tx : it.texts) // the timeline keeps these members of a text only
                tx = [&] {
                    ProjectText k;
                    k.rcPos = tx.rcPos;
                    k.bEdit = tx.bEdit;
                    k.TextParam.dbDuration = tx.TextParam.dbDuration;
                    k.TextParam.strText = tx.TextParam.strText;
                    return k;
                }();
        }
    const int made = BuildTimeline(d, editor);
    EXPECT_EQ(made, 9);
    EXPECT_EQ(rows.GetTimeLineCount(kTypeText), 2);
    const ProjectDocument back = SnapshotTimeline(list, d.settings);
    const PathFolders f = pjtest::sampleFolders(dir.path());
    const QByteArray a = WriteProjectBytes(back, f, false, ProjectForm::Full),
                     b = WriteProjectBytes(d, f, false, ProjectForm::Full);
    // On a difference, where it starts (rather than both files dumped into the temporary folder).
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    EXPECT_TRUE(a == b) << "the files part at byte " << at << ":\n"
                        << a.mid(std::max<qsizetype>(0, at - 80), 240).toStdString() << "\n---\n"
                        << b.mid(std::max<qsizetype>(0, at - 80), 240).toStdString();
}

TEST_F(Binding, SaveProjectClearsTheFlagOnlyAfterAWrite) {
    ProjectSession session;
    bool changed = true, active = false;
    session.projectChanged = &changed;
    session.userActive = &active;
    session.folders = pjtest::sampleFolders(dir.path());
    EXPECT_TRUE(SaveProject(dir.path() + "/p.pve", false, false, list, session).ok);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(active);
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const SaveOutcome fail = SaveProject(dir.path() + "/file/p.pve", true, false, list, session);
    EXPECT_FALSE(fail.ok);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(SaveProject(dir.path() + "/p.pve", true, false, list, session).ok);
    EXPECT_FALSE(changed);
    // Saving again without changes gives the same bytes (the system texts are cached).
    QFile first(dir.path() + "/p.pve");
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray before = first.readAll();
    first.close();
    EXPECT_TRUE(SaveProject(dir.path() + "/p.pve", true, false, list, session).ok);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), before);
    EXPECT_TRUE(before.startsWith("{\"ProjectVer\":\""));
}

TEST_F(Binding, CancelledLoadGivesAnEmptyProjectWithoutFile) {
    const ProjectDocument d = pjtest::largeProject(dir.path(), 3000);
    const QString file = dir.path() + "/proj/p.pve";
    ASSERT_TRUE(WriteProjectFile(d, file, pjtest::sampleFolders(dir.path()), false).ok);
    ProjectSession session;
    QString projectFile = "old.pve";
    bool done = false;
    int items = -1;
    LoadStatus status = LoadStatus::Loaded;
    LoadSteps steps;
    steps.buildProject = [&](const ProjectDocument& doc) {
        items = 0;
        for (const ProjectTrack& t : doc.tracks)
            items += t.items.size();
    };
    steps.setProjectFile = [&](const QString& f) { projectFile = f; };
    steps.finished = [&](const LoadResult& r) { done = true, status = r.status; };
    ASSERT_TRUE(LoadProject(file, false, false, session, steps));
    EXPECT_TRUE(IsLoadingProject());
    EXPECT_FALSE(LoadProject(file, false, false, session, steps)); // one load at a time
    CancelLoadProject();
    QElapsedTimer wait;
    wait.start();
    while (!done && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(done);
    // The reader may have finished before the cancel arrived; a cancelled one leaves nothing.
    if (status == LoadStatus::Cancelled) {
        EXPECT_EQ(items, 0);
        EXPECT_TRUE(projectFile.isEmpty());
    } else {
        EXPECT_EQ(items, 3000);
    }
    EXPECT_FALSE(IsLoadingProject());
}

TEST_F(Binding, LoadProjectRunsWindowStepsInOrderOnTheGuiThread) {
    const ProjectDocument d = pjtest::largeProject(dir.path(), 40);
    for (const ProjectTrack& t : d.tracks)
        for (const ProjectItem& it : t.items) {
            QDir().mkpath(QFileInfo(it.materialPath).absolutePath());
            QFile f(it.materialPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    const QString file = dir.path() + "/proj/p.pve";
    ASSERT_TRUE(WriteProjectFile(d, file, pjtest::sampleFolders(dir.path()), false).ok);

    struct Case {
        QString file;
        bool saveOk;
        bool started;
        QString projectFileAfter;
        int items;
    } cases[] = {
        {file, true, true, file, 40},
        {file, false, false, "old.pve", -1},           // the old project could not be saved: nothing changes
        {dir.path() + "/none.pve", true, true, "", 0}, // a new, empty project
    };
    for (const Case& c : cases) {
        ProjectSession session;
        bool changed = true;
        session.projectChanged = &changed;
        session.folders = pjtest::sampleFolders(dir.path());
        QStringList order;
        QString projectFile = "old.pve";
        bool done = false;
        int items = -1;
        const QThread* gui = QThread::currentThread();
        LoadSteps steps;
        steps.saveOldProject = [&] {
            order << "save";
            return c.saveOk;
        };
        steps.freeOldProject = [&] {
            order << "free";
            EXPECT_EQ(QThread::currentThread(), gui);
        };
        steps.buildProject = [&](const ProjectDocument& doc) {
            order << "build";
            EXPECT_EQ(QThread::currentThread(), gui);
            items = 0;
            for (const ProjectTrack& t : doc.tracks)
                items += t.items.size();
        };
        steps.setProjectFile = [&](const QString& f) {
            order << "file";
            projectFile = f;
        };
        steps.finished = [&](const LoadResult&) { done = true; };
        EXPECT_EQ(LoadProject(c.file, false, false, session, steps), c.started);
        QElapsedTimer wait;
        wait.start();
        while (c.started && !done && wait.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(done, c.started);
        EXPECT_EQ(projectFile, c.projectFileAfter);
        EXPECT_EQ(items, c.items);
        if (c.started) {
            EXPECT_EQ(order, (QStringList{"save", "free", "build", "file"}));
            EXPECT_FALSE(changed);
        }
        EXPECT_FALSE(IsLoadingProject());
    }
}

// A loaded row shows its saved states: hints, the lock overlay, hidden items; a row in the
// states of a new row keeps a new row's hints.
TEST_F(Binding, LoadedRowsShowTheirLockShowAndMuteStates) {
    struct Case {
        bool used, locked, mute;
    };
    const Case cases[] = {{true, false, false},
                          {true, true, false},
                          {false, false, false},
                          {true, false, true},
                          {false, true, true}};
    ProjectDocument d;
    for (const Case& c : cases) {
        ProjectTrack t{kTypePictureInVideo, c.used, c.locked, c.mute, {}};
        ProjectItem it;
        it.materialType = kTypeVideo;
        it.video.nEndTimeLine = 1000000;
        t.items << it << it;
        d.tracks << t;
    }
    ASSERT_EQ(BuildTimeline(d, editor), 10);
    ASSERT_EQ(rows.GetTimeLineCount(kTypePictureInVideo), int(std::size(cases)));
    int k = 0;
    for (const Case& c : cases) {
        // The n-th row of a type holds the n-th track of that type in the file.
        PTimeLineItem row = rows.FindTimeLineByIndex(kTypePictureInVideo, k++, kTimeLineDefaultColor);
        ASSERT_TRUE(row);
        const std::string what = std::to_string(k);
        // RecordingEngine answers a text key with the key itself.
        EXPECT_EQ(row->strLockHint, c.locked ? "strCancelLock" : "strLock") << what;
        EXPECT_EQ(row->bHasLockOverlay, c.locked) << what;
        EXPECT_EQ(row->strMuteHint, c.mute ? "strCancelMute" : "strMute") << what;
        EXPECT_EQ(row->strShowHint, c.used ? "strHideLine" : "strShowLine") << what;
        ASSERT_TRUE(row->lstItem) << what;
        for (TImageVideo* v : *row->lstItem)
            EXPECT_EQ(v->bUse(), c.used) << what;
    }
    EXPECT_EQ(k, int(std::size(cases)));
}

// A keyframe read from a file gets its speed-scaled time from the clip's speed, as one added in
// the session does, so a later speed change re-times it the same way.
TEST_F(Binding, LoadedKeyframesCarryTheirSpeedScaledTime) {
    ProjectDocument d = pjtest::sampleProject(dir.path());
    int checked = 0;
    for (ProjectTrack& t : d.tracks)
        for (ProjectItem& it : t.items)
            if (!it.keyFrames.isEmpty())
                it.edit.fSpeed = 2.0;
    BuildTimeline(d, editor);
    for (PTimeLineItem row : *list) {
        if (!row->lstItem) // the blank rows above and below hold no items
            continue;
        for (TImageVideo* item : *row->lstItem)
            for (const KEYFRAME_DATA* k : item->m_KeyMainDataList) {
                EXPECT_EQ(k->TStartDateTime, 2 * k->FrameParam.TDateTime);
                ++checked;
            }
    }
    EXPECT_GT(checked, 0) << "the sample project holds keyframes";
}

// The snapshot is taken on the window's thread, which waits for it: whether an item is an online
// material is asked of its paths against the online folder read once for the snapshot, not once an
// item (each read is a settings file and the folder on disk). The answer is the item's own.
TEST_F(Binding, ASnapshotReadsTheOnlineFolderOnceAndGivesEachItemsOwnAnswer) {
    const QString online = GetConfigDir() + "Net Materials/";
    const QString local = dir.path() + "/clips/";
    ProjectDocument d;
    ProjectTrack main, pip, filter;
    main.type = kTypeVideo;
    pip.type = kTypePictureInVideo;
    filter.type = kTypeFilter;
    struct Case {
        ProjectTrack* track;
        QString path;
        int materialType;
    };
    const QList<Case> cases = {
        {&main, local + "a.mp4", kTypeVideo},
        {&main, online + "video/b.mp4", kTypeVideo},
        {&main, online.toUpper() + "video/c.mp4", kTypeVideo}, // the folder's case does not matter
        {&main, QString(), kTypeVideo},                        // no path: not online
        {&filter, local + "f.glsl", kTypeFilter},              // a filter is online by its kind
        {&pip, online + "pip/d.mp4", kTypeVideo},
        {&pip, local + "e.mp4", kTypeVideo},
    };
    for (const Case& c : cases) {
        ProjectItem it;
        it.materialType = c.materialType;
        it.media.strPath = it.video.strPath = it.materialPath = c.path;
        it.video.nEndTimeLine = 1000000;
        c.track->items.append(it);
    }
    for (int i = 0; i < 200; ++i) // a long project
        main.items.append(main.items.first());
    d.tracks = {main, pip, filter};
    ASSERT_EQ(BuildTimeline(d, editor), cases.size() + 200);

    int configReads = 0;
    SetIniLookupRecorder([&](const QString&, const QString&, const QString& key) {
        if (key == "strConfigPath")
            ++configReads;
    });
    const ProjectDocument back = SnapshotTimeline(list, d.settings);
    SetIniLookupRecorder({});
    EXPECT_LE(configReads, 1) << "the online folder is read once for the snapshot";

    // Each item's answer is the one it gives itself.
    QList<bool> expected, got;
    for (PTimeLineItem row : *list)
        if (row && row->lstItem && tl::isRowType(row->nType))
            for (const TImageVideo* v : *row->lstItem)
                expected.append(v->IsFromNet());
    for (const ProjectTrack& t : back.tracks)
        for (const ProjectItem& it : t.items)
            got.append(it.fromNet);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(expected.count(true), 2 + 1 + 1) << "b, c, d and the filter are online";
}

} // namespace ProjectBindingTest_cpp
