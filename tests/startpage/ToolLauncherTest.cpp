// The tool launcher with a stand-in tool program: argument lists, readiness, cancel, exit
// statuses, crashes and a tool that cannot start; and the start animation window.
#include "startpage/ToolLauncher.h"
#include "startpage/StartPageRules.h"
#include "startpage/StartToolsAnimationFrm.h"
#include "startpage/ThreadRunSubFunction.h"
#include "startpage/ToolChannel.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <signal.h>

namespace ToolLauncherTest_cpp {

namespace {

// A program folder holding the stand-in under the given tool name.
struct ToolFolder {
    // The folder is removed with this object, so the tests declare it before the launcher that
    // starts programs from it.
    QTemporaryDir dir;
    explicit ToolFolder(const QString& name = QStringLiteral("brennick")) {
        // A tool name may contain a folder, as "quillon/quillon" does, and the link can't be made
        // before that folder exists.
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        QFile::link(QStringLiteral(VANTELO_FAKE_TOOL), dir.filePath(name));
    }
    QString log() const { return dir.filePath(QStringLiteral("log.txt")); }
    QStringList logLines() const {
        QFile f(log());
        // A log that was not written reads as no lines. Otherwise each argument is one line, so an
        // argument holding a line break could not be compared this way.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// Sets the stand-in's orders for one case and clears them afterwards.
struct FakeOrders {
    // The orders are environment variables of the test process, which a child receives when it
    // starts, so they must be set before Launch. The names are kept so that the destructor can
    // unset them; an order left behind would steer the tools of later cases.
    QList<QByteArray> names;
    void set(const char* name, const QByteArray& value) {
        qputenv(name, value);
        names << name;
    }
    ~FakeOrders() {
        for (const QByteArray& n : names)
            qunsetenv(n.constData());
    }
};

struct RunRecord {
    bool ended = false;
    sp::TToolOutcome outcome = sp::TToolOutcome::Restore;
    // Starts at a number no case expects, so a check for 0 can't pass on a value that was never
    // filled in.
    quint32 exitCode = 99;
    bool crashed = false;
    int ready = 0;
};

// The lambdas hold the record by reference and no context object ends the connections. The record
// must therefore outlive the signals of the launcher, or the launcher must be disconnected first.
// The run's values are copied inside the handler, so the tests need not touch the run after it has
// ended.
void watch(TToolLauncher& launcher, RunRecord& record) {
    QObject::connect(&launcher, &TToolLauncher::toolReady, [&record] { ++record.ready; });
    QObject::connect(&launcher, &TToolLauncher::afterRun,
                     [&record](TThreadRunSubFunction* run, sp::TToolOutcome outcome) {
                         record.ended = true;
                         record.outcome = outcome;
                         record.exitCode = run->exitCode();
                         record.crashed = run->crashed();
                     });
}

} // namespace

TEST(ToolLauncher, ArgumentsArriveAsGivenAndExitStatusesMap) {
    ToolFolder folder;
    struct Case {
        QByteArray status;
        bool fromStartPage;
        sp::TToolOutcome outcome;
    };
    // The statuses are decimal text: 32 is 0x20, back to the start page, and 96 is 0x60, where the
    // close bit wins. The last case repeats 32 as a start-page run, where it only restores.
    const Case cases[] = {
        {"0", false, sp::TToolOutcome::Restore},
        {"32", false, sp::TToolOutcome::BackToStart},
        {"96", false, sp::TToolOutcome::Close},
        {"32", true, sp::TToolOutcome::Restore},
    };
    // A quote, blanks, a semicolon and non-ASCII: each stays one argument, nothing is run by a shell.
    const QStringList args{QStringLiteral("zh-CN"), QStringLiteral("/a b/\"x\"; touch y.mp4"),
                           QStringLiteral("工程"), QStringLiteral("1")};
    for (const Case& c : cases) {
        // Drops the lines of the previous case, so the comparison below sees this run alone.
        QFile::remove(folder.log());
        FakeOrders orders;
        orders.set("FAKE_TOOL_LOG", folder.log().toUtf8());
        orders.set("FAKE_TOOL_EXIT", c.status);
        TToolLauncher launcher;
        launcher.SetProgramDir(folder.dir.path());
        RunRecord record;
        watch(launcher, record);
        ASSERT_TRUE(launcher.Launch(
            {QStringLiteral("brennick"), args, sp::kToolConvert, c.fromStartPage, false, {}}));
        EXPECT_TRUE(launcher.busy());
        // One run at a time.
        EXPECT_FALSE(launcher.Launch({QStringLiteral("brennick"), args, sp::kToolConvert, false, false, {}}));
        // qWaitFor keeps the event loop going, which the launcher needs to hear of the tool's end;
        // a plain sleep would leave the record empty.
        ASSERT_TRUE(QTest::qWaitFor([&] { return record.ended; }, 10000));
        EXPECT_FALSE(launcher.busy());
        EXPECT_EQ(record.outcome, c.outcome) << c.status.constData();
        // The raw status is kept even where the outcome ignores it: a start-page run with 32 still
        // reports 32, although its outcome is Restore.
        EXPECT_EQ(record.exitCode, c.status.toUInt());
        // The refused second Launch left no trace either: with another run the log would hold more
        // than one set of arguments.
        EXPECT_EQ(folder.logLines(), args);
    }
}

TEST(ToolLauncher, MissingCrashedAndUnstartableTools) {
    ToolFolder folder;
    TToolLauncher launcher;
    launcher.SetProgramDir(folder.dir.path());
    // A program that is not there: nothing starts.
    EXPECT_FALSE(launcher.Launch({QStringLiteral("tavrel"), {}, sp::kToolScreenRecord, false, true, {}}));
    // A failed Launch must leave nothing behind, neither the busy state, which would block the
    // next launch, nor the animation asked for by the last flag.
    EXPECT_FALSE(launcher.busy());
    EXPECT_EQ(launcher.animation(), nullptr);

    // A crash counts as exit status 0, whatever it would have said.
    {
        FakeOrders orders;
        orders.set("FAKE_TOOL_CRASH", "1");
        // 64 is the close bit, so a Restore below shows that the crash overrode the status.
        orders.set("FAKE_TOOL_EXIT", "64");
        RunRecord record;
        watch(launcher, record);
        ASSERT_TRUE(launcher.Launch({QStringLiteral("brennick"), {}, sp::kToolConvert, false, false, {}}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return record.ended; }, 10000));
        EXPECT_TRUE(record.crashed);
        EXPECT_EQ(record.exitCode, 0u);
        EXPECT_EQ(record.outcome, sp::TToolOutcome::Restore);
        // The record ends with this block but the launcher is used again below. Without the
        // disconnect, the next run's signals would write into a record that is gone. It drops all
        // receivers of the launcher's signals, so watch is called anew for the next record.
        launcher.disconnect();
    }
    // A file that is no program: the run ends as if the tool had exited with 0.
    QFile bogus(folder.dir.filePath(QStringLiteral("moltara")));
    ASSERT_TRUE(bogus.open(QIODevice::WriteOnly));
    bogus.write("not a program");
    bogus.close();
    // With the execute permission the file looks like a program and only fails when it is started.
    // Launch therefore still returns true, and the failure comes through afterRun like a normal
    // end.
    bogus.setPermissions(bogus.permissions() | QFile::ExeOwner);
    RunRecord record;
    watch(launcher, record);
    ASSERT_TRUE(launcher.Launch({QStringLiteral("moltara"), {}, sp::kToolAETemplate, true, true, {}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return record.ended; }, 10000));
    EXPECT_EQ(record.exitCode, 0u);
    EXPECT_EQ(record.outcome, sp::TToolOutcome::Restore);
    EXPECT_EQ(launcher.animation(), nullptr); // closed with the run
}

TEST(ToolLauncher, ReadinessClosesTheAnimationAndCancelReachesTheStartingTool) {
    ToolFolder folder;
    const QString release = folder.dir.filePath(QStringLiteral("release"));
    {
        // Cancel before the tool is up: the tool is told, the run still ends with its exit.
        FakeOrders orders;
        orders.set("FAKE_TOOL_LOG", folder.log().toUtf8());
        orders.set("FAKE_TOOL_WAIT_CANCEL", "1");
        // 5 has neither the 0x20 nor the 0x40 bit and differs from the 0 of a crash, so finding it
        // below proves that the tool ended by itself.
        orders.set("FAKE_TOOL_EXIT", "5");
        TToolLauncher launcher;
        launcher.SetProgramDir(folder.dir.path());
        RunRecord record;
        watch(launcher, record);
        bool prepared = false;
        ASSERT_TRUE(launcher.Launch({QStringLiteral("brennick"),
                                     {QStringLiteral("en-US")},
                                     sp::kToolCutout,
                                     true,
                                     true,
                                     [&](std::function<void()> done) {
                                         // The preparation gets a function to call when it is
                                         // finished. The timer calls it 10 ms later, after this
                                         // lambda has returned, so the launcher has to cope with a
                                         // preparation that goes on in the background.
                                         prepared = true;
                                         QTimer::singleShot(10, done);
                                     }}));
        ASSERT_NE(launcher.animation(), nullptr);
        EXPECT_EQ(launcher.animation()->lblToolsName->text().isEmpty(), false);
        // Waits for the open channel, so that the cancel has a way to the tool. The prepared flag
        // is set on entering the preparation, so the cancel may still come before its done call.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return launcher.current()->channel()->isOpen() && prepared; }, 5000));
        // The animation's close button asks for the cancel.
        emit launcher.animation()->cancelRequested();
        ASSERT_TRUE(QTest::qWaitFor([&] { return record.ended; }, 10000));
        EXPECT_EQ(record.exitCode, 5u);
        // The tool never reported itself ready, so the cancel came in the starting phase, and the
        // log shows that it arrived.
        EXPECT_EQ(record.ready, 0);
        EXPECT_EQ(folder.logLines(), QStringList({"en-US", "cancel"}));
    }
    {
        // Ready: the animation goes; a later cancel changes nothing.
        QFile::remove(folder.log());
        FakeOrders orders;
        orders.set("FAKE_TOOL_LOG", folder.log().toUtf8());
        orders.set("FAKE_TOOL_READY", "1");
        // Keeps the tool running until the release file appears, so the cancel below meets a tool
        // that is ready and still alive.
        orders.set("FAKE_TOOL_WAIT_FILE", release.toUtf8());
        TToolLauncher launcher;
        launcher.SetProgramDir(folder.dir.path());
        RunRecord record;
        watch(launcher, record);
        ASSERT_TRUE(launcher.Launch(
            {QStringLiteral("brennick"), {QStringLiteral("en-US")}, sp::kToolConvert, false, true, {}}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return record.ready == 1; }, 10000));
        EXPECT_EQ(launcher.animation(), nullptr);
        launcher.CancelRun();
        // Opening for writing creates the file and the temporary closes it at once; its existence
        // is what lets the tool end.
        QFile(release).open(QIODevice::WriteOnly);
        ASSERT_TRUE(QTest::qWaitFor([&] { return record.ended; }, 10000));
        EXPECT_EQ(record.ready, 1);
        EXPECT_EQ(folder.logLines(), QStringList({"en-US"}));
    }
}

TEST(ToolLauncher, OwnChildIsStoppedWithALimitedWait) {
    ToolFolder folder;
    FakeOrders orders;
    // Nothing makes this file, so the tool does not end early on its own.
    orders.set("FAKE_TOOL_WAIT_FILE", folder.dir.filePath(QStringLiteral("never")).toUtf8());
    const QString pidFile = folder.dir.filePath(QStringLiteral("pid"));
    const QString ended = folder.dir.filePath(QStringLiteral("ended"));
    orders.set("FAKE_TOOL_PID", pidFile.toUtf8());
    orders.set("FAKE_TOOL_ENDED", ended.toUtf8()); // made when the tool ends by itself (after 20 s)
    // Held by pointer so that the test can destroy the launcher at a chosen moment and look at the
    // tool right after.
    auto launcher = std::make_unique<TToolLauncher>();
    launcher->SetProgramDir(folder.dir.path());
    ASSERT_TRUE(launcher->Launch({QStringLiteral("brennick"), {}, sp::kToolConvert, false, false, {}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return launcher->current() && launcher->current()->running(); }, 5000));
    qint64 pid = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The file may not exist yet or may still be empty when it is read. Empty text
            // converts to 0, so the wait goes on until a positive number is there.
            QFile f(pidFile);
            return f.open(QIODevice::ReadOnly) && (pid = f.readAll().toLongLong()) > 0;
        },
        10000));
    launcher.reset(); // the editor closing: our tool is ended, not waited for
    // Signal 0 is not delivered; it only asks whether the process exists. A child that has ended
    // but was not waited for still counts as existing, so the destructor must also collect it
    // before it returns.
    EXPECT_NE(::kill(pid_t(pid), 0), 0) << "the tool still runs";
    // Tells the two ways of ending apart: the process is gone in both, but this file would exist
    // if the launcher had simply waited.
    EXPECT_FALSE(QFileInfo::exists(ended)) << "the editor waited until the tool ended by itself";
}

TEST(StartToolsAnimation, NamesPicturesAndBar) {
    TfrmStartToolsAnimation w;
    w.SetAnimationType(sp::kToolCutout);
    // The animation type is the tool's code itself, 4 for this tool.
    EXPECT_EQ(w.animationType(), 4);
    EXPECT_FALSE(w.lblToolsName->text().isEmpty());
    // A code without a name must clear the label, or the window would go on showing the previous
    // tool's name.
    w.SetAnimationType(20);
    EXPECT_TRUE(w.lblToolsName->text().isEmpty());
    // 50 pixels a tick, re-entering from the left once past the width.
    EXPECT_EQ(TfrmStartToolsAnimation::NextBarLeft(-200, 200, 700), -150);
    // 650 + 50 = 700 puts the bar just at the right edge and is still kept. From 700 it starts
    // again at minus its own width and takes the step in the same tick: -200 + 50 = -150.
    EXPECT_EQ(TfrmStartToolsAnimation::NextBarLeft(650, 200, 700), 700);
    EXPECT_EQ(TfrmStartToolsAnimation::NextBarLeft(700, 200, 700), -150);
    // The time-out closes the animation of a launch from anywhere.
    TToolLauncher launcher;
    launcher.ShowStartToolsAnimation(sp::kToolSplit);
    // The QPointer turns null when the window is deleted, so the wait below checks for its
    // deletion and not just for its being hidden.
    QPointer<TfrmStartToolsAnimation> shown = launcher.animation();
    ASSERT_TRUE(shown);
    launcher.ShowStartToolsAnimation(sp::kToolJoin); // the first window stays
    EXPECT_EQ(launcher.animation(), shown.data());
    EXPECT_EQ(shown->animationType(), sp::kToolSplit);
    // Cuts the time-out to 20 ms so that the test need not wait for the real one.
    shown->TimerCloseSelf->setInterval(20);
    shown->TimerCloseSelf->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown; }, 3000));
    EXPECT_EQ(launcher.animation(), nullptr);
}

} // namespace ToolLauncherTest_cpp
