// The editor run a second time, as a user does by opening a project file: it opens the project
// given on its command line, mutes the music (one more edit after the save), lets the draft timer
// write the draft, prints "DRAFT <path>" and waits to be killed. It prints "FAILED <why>" and ends
// with 1 when a step could not be done.
#include "e2e/UserDriver.h"
#include "project/DraftSaver.h"
#include "project/ProjectCommands.h"
#include "shell/MainFrm.h"
#include "shell/MainMenuItems.h"
#include "shell/NeighbourServices.h"
#include "shell/Satellites.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <cstdio>

namespace {
int fail(const char* why) {
    std::printf("FAILED %s\n", why);
    std::fflush(stdout);
    return 1;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2)
        return fail("no project given");
    auto* w = new TfrmMain({QString::fromLocal8Bit(argv[1])});
    CreateSatelliteWindows(w);
    w->FormShow();
    if (!QTest::qWaitFor([&] { return w->isEditing() && !pj::IsLoadingProject(); }, 120000))
        return fail("the project did not open");
    TImageVideo* music = e2e::itemAt(e2e::rowOfType(Material_TYPE_MUSIC), 0);
    if (!music)
        return fail("no music on the timeline");
    // The user selects the music and mutes it from the Edit menu.
    e2e::clickItem(w->sbOption, music);
    if (g_SelectVideoTimeLineItem != music)
        return fail("the click did not select the music");
    w->OnMenuCommand(menus::Command::Mute);
    if (!music->VideoEditInfo()->bMute)
        return fail("the music is not muted");
    // The draft timer's tick (every 30 s in the program), run now so that the test waits less.
    w->TimerSaveDraftTimer();
    w->WaitForDraftWorker();
    pj::DraftRecord record;
    if (!pj::ReadDraftInfo(GetDraftDir(false), record) || !QFile::exists(record.draftFile))
        return fail("no draft was written");
    std::printf("DRAFT %s\n", record.draftFile.toLocal8Bit().constData());
    std::fflush(stdout);
    return app.exec(); // until the kill
}
