// Save and load of a 1,000-item project: snapshot to bytes, atomic write, read back, the
// timeline editor's rows built from it and a snapshot of them. The engine is not part of it (the
// engine bridge bench opens projects to the first frame). Exits with 1 when a step lost items.
#include "ProjectSamples.h"
#include "project/ProjectFile.h"
#include "project/ProjectReader.h"
#include "project/ProjectTimelineBinding.h"
#include "project/ProjectWriter.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TrackRows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

// One document goes through every step in turn, each working on what an earlier one left: the
// saved file is read, the rows are built from what was read, and the last snapshot is taken from
// those rows. One timer is restarted between the steps, and printing waits until all are done.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const pj::ProjectDocument doc = pjtest::largeProject(dir.path(), 1000);
    for (const pj::ProjectTrack& t : doc.tracks)
        for (const pj::ProjectItem& it : t.items) {
            // Puts an empty file at the material and cover paths the project names; no media is
            // decoded here, so they need no content.
            QDir().mkpath(QFileInfo(it.materialPath).absolutePath());
            QFile f(it.materialPath);
            f.open(QIODevice::WriteOnly);
            QFile c(it.video.strCover);
            c.open(QIODevice::WriteOnly);
        }
    const pj::PathFolders folders = pjtest::sampleFolders(dir.path());
    const QString file = dir.path() + "/proj/big.pve";
    QElapsedTimer t;

    t.start();
    const QByteArray bytes = pj::WriteProjectBytes(doc, folders, false);
    const qint64 build = t.nsecsElapsed();
    t.restart();
    // The save starts from the document again, not from the bytes above, so the two times are not
    // parts of one sum.
    pj::WriteProjectFile(doc, file, folders, false);
    const qint64 save = t.nsecsElapsed();
    t.restart();
    pj::LoadEnvironment env;
    env.folders = folders;
    const pj::LoadResult r = pj::ReadProjectFile(file, env);
    const qint64 read = t.nsecsElapsed();
    t.restart();
    // Setting up the rows and the editor counts toward the time of building the model.
    TimelineRows rows(g_ListItem);
    rows.CreateTimeLineItem();
    tl::TimelineEditor editor(rows);
    const int made = pj::BuildTimeline(r.doc, editor);
    const qint64 model = t.nsecsElapsed();
    t.restart();
    // Reads the same global list the rows were built on, so it has to come before the rows are
    // freed.
    const pj::ProjectDocument snap = pj::SnapshotTimeline(g_ListItem, r.doc.settings);
    const qint64 snapshot = t.nsecsElapsed();
    int snapped = 0;
    for (const pj::ProjectTrack& track : snap.tracks)
        snapped += int(track.items.size());
    // Undo steps go before the rows, the order in which the engine bridge bench closes a project
    // too.
    editor.FreeActionSteps();
    rows.FreeTimeLineItem();

    std::printf("project_bench: 1000 items, file %lld bytes\n", static_cast<long long>(bytes.size()));
    std::printf("  bytes from snapshot   %8.2f ms\n", build / 1e6);
    std::printf("  atomic save           %8.2f ms\n", save / 1e6);
    std::printf("  read and check        %8.2f ms\n", read / 1e6);
    std::printf("  timeline rows built   %8.2f ms (%d items)\n", model / 1e6, made);
    std::printf("  snapshot of timeline  %8.2f ms (%lld tracks)\n", snapshot / 1e6,
                static_cast<long long>(snap.tracks.size()));
    std::printf("  load to model total   %8.2f ms (the engine bridge bench goes on to the first frame)\n",
                (read + model) / 1e6);
    int itemsRead = 0;
    for (const pj::ProjectTrack& track : r.doc.tracks)
        itemsRead += int(track.items.size());
    // Each count covers another stretch: itemsRead the way through the file, made the building of
    // the rows, snapped the way back from rows to document.
    if (r.status != pj::LoadStatus::Loaded || itemsRead != 1000 || made != 1000 || snapped != 1000) {
        std::printf("FAILED: items read %d, made %d, snapshot %d of 1000\n", itemsRead, made, snapped);
        return 1;
    }
    return 0;
}
