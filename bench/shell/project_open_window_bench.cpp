// Opening a project in the real main window, maximised on a desktop-sized offscreen screen
// (1920 x 1080), each open in a process of its own: the bench starts itself once per open, so every
// open is the first of a cold process, as a user's double click on a project file is. Two projects
// of the kinds users make, each opened through File > Open and through the start page's open:
//   - a project of mixed kinds (default 20,000 items): clips and pictures of varied lengths on the
//     main track, a picture-in-picture row, two rows of texts, subtitles and two rows of music;
//   - a subtitle project (default 100,000 cues) over a few clips.
// The time runs from the open dialog's answer (the check of the file, the reader on its worker, the
// rows, the engine's model, the timing) to the player showing the clip at the play head; meanwhile
// and while the texts' pictures are drawn afterwards (at most 20 s), a timer of the window's
// thread notes its longest wait: the window's answer to input. Goals: the mixed project to its first
// frame within 1.5 s, the subtitle project within 3 s, the window answering within 100 ms at every
// moment; the bench exits with 1 past any of them, or when it measured nothing (the open failed, the
// items or the clip's picture did not come).
//
// With --reopen N it opens a project of N clips and goes back to the start page ten times, as a
// user going from project to project, and prints the resident memory on the start page after
// each close against the first start page (goal: within 100 MB after ten; exits with 1 past it).
// With --paused4k it opens one 4K HEVC 10-bit clip (3840 x 2160, 4 s) paused, jumps, plays 1.5 s
// through the play bar and pauses, and prints the resident memory at each step and how much of it
// is the decoder's 4K pictures; it exits with 1 when the rest passes the player's look-around budget
// and the window's share.
//
//   project_open_window_bench [items [cues]]   default 20000 100000, each open in its own process
//   project_open_window_bench --reopen 20000
//   project_open_window_bench --paused4k
#include "bench/engine/ClipProject.h"
#include "bench/text/DesktopScreen.h"
#include "bench/text/ProcessMemory.h"
#include "core/AllocatorRelease.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerPanel.h"
#include "project/ProjectFile.h"
#include "project/ProjectReader.h"
#include "shell/MainFrm.h"
#include "shell/MainMenuItems.h"
#include "shell/MixedProjectFile.h"
#include "shell/Satellites.h"
#include "startpage/StartPage.h"
#include "support/FileDialogAnswer.h"
#include "support/MediaFixtures.h"
#include "support/ShellTestSupport.h"
#include "text/SubtitlePictures.h"
#include "text/SubtitleRules.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"
#include "timeline/TrackRows.h"
#include "videoengine/decode/LargeFramePool.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <malloc.h>
#include <time.h>

namespace {

constexpr int64_t kItemLength = 200000;    // µs
constexpr double kOpenGoalMs = 1500;       // the mixed project
constexpr double kCuesOpenGoalMs = 3000;   // the subtitle project
constexpr double kAnswerGoalMs = 100;      // the window's longest wait during an open
constexpr int kAnswerWatchAfterMs = 20000; // how long the drawing of pictures is watched after it
constexpr double kMemoryGoalMb = 100;
// A paused 4K clip, beside its decoded 4K pictures (those its decoder refers to and the two the
// player keeps to look back): the player's look-around budget (176 MB, mostly preview-sized pictures
// of the group of pictures) and 64 MB for the decoder threads' own tables and the window's share
// (the timeline's filmstrip and first frame, the player's queue).
constexpr double kPaused4kGoalMb = 176 + 64;

// The pattern clip's first frame is black with a white bar: a frame showing it has a few per cent
// bright pixels, a black frame none.
bool showsTheClip(const QImage& frame) {
    if (frame.isNull())
        return false;
    const QImage f = frame.convertToFormat(QImage::Format_RGB32);
    qint64 bright = 0;
    for (int y = 0; y < f.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(f.constScanLine(y));
        for (int x = 0; x < f.width(); ++x)
            bright += qGray(line[x]) > 180;
    }
    const double share = double(bright) / (double(f.width()) * f.height());
    return share > 0.005 && share < 0.2;
}

int mainTrackItems() {
    int n = 0;
    if (g_ListItem)
        for (PTimeLineItem r : *g_ListItem)
            if (r->nType == Material_TYPE_VIDEO && r->lstItem)
                n += int(r->lstItem->size());
    return n;
}

int allItems() {
    int n = 0;
    if (g_ListItem)
        for (PTimeLineItem r : *g_ListItem)
            if (r->lstItem)
                n += int(r->lstItem->size());
    return n;
}

// The window thread's longest wait between two turns of a 10 ms timer while it runs.
// With VANTELO_BENCH_WAITS set it prints every wait past 50 ms with its ends on the monotonic clock
// (ns, as `perf record -k CLOCK_MONOTONIC` stamps its samples), to find what the thread did meanwhile.
struct AnswerWatch {
    QTimer tick;
    QElapsedTimer since;
    double longestMs = 0;
    const bool printWaits = qEnvironmentVariableIsSet("VANTELO_BENCH_WAITS");
    AnswerWatch() {
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const double waitMs = since.nsecsElapsed() / 1e6 - 10;
            if (printWaits && waitMs > 50) {
                timespec now{};
                clock_gettime(CLOCK_MONOTONIC, &now);
                const qint64 end = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
                std::printf("wait %lld %lld %.1f ms\n", static_cast<long long>(end - since.nsecsElapsed()),
                            static_cast<long long>(end), waitMs);
            }
            longestMs = std::max(longestMs, waitMs);
            since.restart();
        });
    }
    void start() {
        longestMs = 0;
        since.start();
        tick.start();
    }
    void stop() { tick.stop(); }
};

// The main window maximised on the desktop-sized screen, in its editor with a new empty project;
// the start page is answered with a new project whenever it shows, its resident memory noted.
struct Window {
    TfrmMain* w = nullptr;
    QTimer answer;
    QList<long> startPageMb;
    QString pageOpens;        // the start page opens this project through its dialog, once
    QString dialogFile;       // the next open dialog is answered with this file
    QElapsedTimer answeredAt; // started as the open dialog is answered
    bool pageDialogAsked = false;
    bool start() {
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible()) {
                if (!dialogFile.isEmpty()) {
                    const QString file = std::exchange(dialogFile, QString());
                    answeredAt.start();
                    vetest::answerFileDialog(dialog, file);
                }
                return;
            }
            auto* page = qobject_cast<TStartPage*>(modal);
            if (!page || !page->isVisible())
                return;
            if (!pageOpens.isEmpty()) {
                if (!pageDialogAsked) {
                    pageDialogAsked = true;
                    dialogFile = std::exchange(pageOpens, QString());
                    QMetaObject::invokeMethod(page, &TStartPage::OpenProjectDialog, Qt::QueuedConnection);
                }
                return;
            }
            if (pageDialogAsked)
                return;     // the page's dialog is on its way
            malloc_trim(0); // what is resident, not what the allocator keeps at hand
            startPageMb << bench::ProcMegabytes("VmRSS:");
            page->ChooseNewProject(0);
        });
        answer.start();
        w = new TfrmMain(QStringList());
        CreateSatelliteWindows(w);
        w->showMaximized();
        if (!QTest::qWaitFor([&] { return w->isEditing(); }, 20000))
            return false;
        QTest::qWait(500);
        return true;
    }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    // File > Open of the file; the ms until the player shows the clip at the play head, or -1.
    double open(const QString& file, int items, double limitMs = 60000) {
        PlayerWidget* p = player();
        QElapsedTimer t;
        t.start();
        double shownMs = -1;
        auto done = [&] {
            return !pj::IsLoadingProject() && mainTrackItems() == items && p->frameTime() == 0 &&
                   showsTheClip(p->frame());
        };
        QEventLoop loop;
        auto c = QObject::connect(p, &PlayerWidget::framePresented, &loop, [&] {
            if (shownMs < 0 && done()) {
                shownMs = t.nsecsElapsed() / 1e6;
                loop.quit();
            }
        });
        if (!w->OpenProjectFile(file)) {
            QObject::disconnect(c);
            return -1;
        }
        QTimer poll; // a frame presented before the load's end is looked at again
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (shownMs < 0 && done()) {
                shownMs = t.nsecsElapsed() / 1e6;
                loop.quit();
            }
            if (t.elapsed() > limitMs)
                loop.quit();
        });
        poll.start(2);
        if (shownMs < 0)
            loop.exec();
        QObject::disconnect(c);
        return shownMs;
    }
    // The project opened through File > Open (way "open") or the start page's open ("page"), its
    // dialog answered with file; the ms from the answer until the player shows the clip at the play
    // head with every item on the timeline, or -1. watch runs from before the command.
    double openThrough(const QString& way, const QString& file, int items, AnswerWatch& watch,
                       double limitMs = 120000) {
        PlayerWidget* p = player();
        double shownMs = -1;
        auto done = [&] {
            return answeredAt.isValid() && !pj::IsLoadingProject() && allItems() == items && w->isEditing() &&
                   p->frameTime() == 0 && showsTheClip(p->frame());
        };
        QElapsedTimer total;
        total.start();
        QEventLoop loop;
        auto look = [&] {
            if (shownMs < 0 && done()) {
                shownMs = answeredAt.nsecsElapsed() / 1e6;
                loop.quit();
            }
            if (total.elapsed() > limitMs)
                loop.quit();
        };
        auto c = QObject::connect(p, &PlayerWidget::framePresented, &loop, look);
        QTimer poll; // a frame presented before the load's end is looked at again
        QObject::connect(&poll, &QTimer::timeout, &loop, look);
        poll.start(2);
        answeredAt.invalidate();
        watch.start();
        if (way == QLatin1String("page")) {
            pageOpens = file;
            pageDialogAsked = false;
            QTimer::singleShot(0, w, [this] { w->ReturnToStartGuide(0, 0, QString()); });
        } else {
            dialogFile = file;
            QTimer::singleShot(0, w, [this] { w->OnMenuCommand(menus::Command::OpenProject); });
        }
        loop.exec();
        QObject::disconnect(c);
        return shownMs;
    }
    // The title bar's close: the project saved, freed and the start page shown, then answered.
    bool closeToStartPage() {
        const int before = int(startPageMb.size());
        w->ReturnToStartGuide(0, 0, QString());
        return QTest::qWaitFor([&] { return startPageMb.size() > before && w->isEditing(); }, 120000);
    }
    void quit() {
        w->popFile_ExitAppClick(w->popFile_ExitApp);
        delete w;
    }
};

// The pattern clip and a project of n items of it in folder; empty when either could not be made.
QString patternProject(const QString& folder, int items) {
    const QString clip = folder + QStringLiteral("/clip.mp4");
    if (!vetest::makePatternClip(clip.toStdString()))
        return {};
    return bench::WriteClipProject(folder, clip, items, vetest::PatternClip::kWidth,
                                   vetest::PatternClip::kHeight, kItemLength, 2000000);
}

// The project of mixed kinds of about `items` items, or (cues) the subtitle project of `items`
// cues over a few clips; empty when its media or file could not be made.
QString kindsProject(const QString& folder, bool cues, int items, int* written) {
    mixedproject::Spec s;
    s.clip = folder + QStringLiteral("/clip.mp4");
    s.picture = folder + QStringLiteral("/picture.png");
    s.tone = folder + QStringLiteral("/tone.wav");
    s.textStyle = folder + QStringLiteral("/title.json");
    s.subtitleStyle = sub::SubtitleStyleFile();
    QImage picture(vetest::PatternClip::kWidth, vetest::PatternClip::kHeight, QImage::Format_RGB32);
    picture.fill(QColor(0x30, 0x60, 0xA0));
    QFile style(s.textStyle);
    const QByteArray styleText = R"({"ver":1,"name":"title","texts":[
 {"text":"Title","style":{"fontSize":64,"fontColor":[255,255,255],"showRect":[0.1,0.1,0.9,0.3]}}]})";
    if (!vetest::makePatternClip(s.clip.toStdString()) ||
        !vetest::makeTone(s.tone.toStdString(), 3, 0.5, 0) || !picture.save(s.picture) ||
        !style.open(QIODevice::WriteOnly) || style.write(styleText) != styleText.size())
        return {};
    style.close();
    s.tag = QStringLiteral("bench");
    if (cues) {
        s.mainItems = 20;
        s.cues = items;
    } else {
        // As a user's project: two fifths on the main track, the rest shared by the other rows.
        s.mainItems = items * 2 / 5;
        s.pipItems = items * 3 / 20;
        s.textsPerRow = items * 3 / 40;
        s.cues = items / 10;
        s.musicPerRow = items / 10;
        s.mainItems += items - mixedproject::Items(s); // what rounding left
    }
    *written = mixedproject::Items(s);
    const QString file = folder + (cues ? QStringLiteral("/cues.pve") : QStringLiteral("/mixed.pve"));
    return mixedproject::Write(file, s) ? file : QString();
}

int openOnce(const QString& folder, const QString& kind, const QString& way, int size) {
    const bool cues = kind == QLatin1String("cues");
    int items = 0;
    const QString file = kindsProject(folder, cues, size, &items);
    const QString what = QStringLiteral("%1 %2 through %3")
                             .arg(size)
                             .arg(cues ? QStringLiteral("cues") : QStringLiteral("items of mixed kinds"),
                                  way == QLatin1String("page") ? QStringLiteral("the start page")
                                                               : QStringLiteral("File > Open"));
    if (file.isEmpty())
        return std::printf("%s  FAILED: the media or the project file could not be made\n", qPrintable(what)),
               1;
    Window win;
    if (!win.start())
        return std::printf("%s  FAILED: the editor did not open\n", qPrintable(what)), 1;
    const long before = bench::ProcMegabytes("VmRSS:");
    AnswerWatch watch;
    const double ms = win.openThrough(way, file, items, watch);
    const double answerToFrame = watch.longestMs;
    // The pictures of the texts drawn afterwards: the window is watched while they are.
    QElapsedTimer drawing;
    drawing.start();
    const TSubtitlePictureJob* job = win.w->SubtitlePictures();
    (void)QTest::qWaitFor([&] { return job->Pending() == 0; }, kAnswerWatchAfterMs);
    const double drawnMs = job->Pending() == 0 ? drawing.nsecsElapsed() / 1e6 : -1;
    watch.stop();
    const long after = bench::ProcMegabytes("VmRSS:");
    const QSize player = win.player()->size();
    const double goal = cues ? kCuesOpenGoalMs : kOpenGoalMs;
    bool failed = ms < 0;
    if (ms < 0) {
        std::printf("%s  FAILED: no frame of the clip after the open (%d of %d items on the timeline)\n",
                    qPrintable(what), allItems(), items);
    } else {
        std::printf(
            "%s  to the first frame %8.1f ms (goal under %.0f ms: %s); the window's longest wait %6.1f ms "
            "to the first frame, %6.1f ms with the pictures drawn after it (goal under %.0f ms: %s); "
            "pictures drawn %s after the first frame   (window %dx%d, player %dx%d; resident %ld -> %ld "
            "MB)\n",
            qPrintable(what), ms, goal, ms < goal ? "reached" : "NOT reached", answerToFrame, watch.longestMs,
            kAnswerGoalMs, watch.longestMs < kAnswerGoalMs ? "reached" : "NOT reached",
            drawnMs < 0 ? "not all within 20 s" : qPrintable(QStringLiteral("%1 ms").arg(drawnMs, 0, 'f', 0)),
            win.w->width(), win.w->height(), player.width(), player.height(), before, after);
        failed = ms >= goal || watch.longestMs >= kAnswerGoalMs;
    }
    if (const QByteArray shot = qgetenv("VANTELO_BENCH_FRAME"); !shot.isEmpty())
        win.player()->frame().save(QString::fromLocal8Bit(shot));
    win.quit();
    return failed ? 1 : 0;
}

int reopen(const QString& folder, int items) {
    const QString file = patternProject(folder, items);
    Window win;
    if (file.isEmpty() || !win.start() || win.startPageMb.isEmpty())
        return std::printf("FAILED: the editor did not open\n"), 1;
    const long fresh = win.startPageMb.first();
    std::printf("%5d items  opened and closed ten times in the main window; the first start page: %ld MB\n",
                items, fresh);
    for (int round = 1; round <= 10; ++round) {
        const double ms = win.open(file, items);
        const long open = bench::ProcMegabytes("VmRSS:");
        QTest::qWait(1500); // the thumbnails and filmstrips of what is in view
        const long looked = bench::ProcMegabytes("VmRSS:");
        if (ms < 0 || !win.closeToStartPage())
            return std::printf("FAILED: round %d did not open or close\n", round), 1;
        std::printf("%5d items  round %2d: opened in %6.0f ms, %5ld MB open, %5ld MB after 1.5 s, start page "
                    "%5ld MB\n",
                    items, round, ms, open, looked, win.startPageMb.last());
    }
    const long left = win.startPageMb.last() - fresh;
    std::printf("%5d items  left after ten projects: %ld MB over the first start page (goal: within %.0f MB, "
                "%s)\n",
                items, left, kMemoryGoalMb, left <= kMemoryGoalMb ? "reached" : "NOT reached");
    win.quit();
    return left <= kMemoryGoalMb ? 0 : 1;
}

// One 4K HEVC 10-bit clip opened paused: the resident memory with its first frame and after a paused jump and
// the decoding ahead that follows it.
int paused4k(const QString& folder) {
    const QString clip = folder + QStringLiteral("/uhd-hevc10.mp4");
    // A camera-like 4K HEVC 10-bit clip: grain that changes every frame, one key frame.
    if (!vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=3840x2160:r=30:d=4,noise=alls=10:allf=t+u",
                            "-pix_fmt", "yuv420p10le", "-c:v", "libx265", "-preset", "ultrafast", "-b:v",
                            "40M", "-x265-params", "keyint=250:min-keyint=250:log-level=error", "-an",
                            clip.toStdString()}))
        return std::printf("FAILED: the 4K HEVC clip could not be made (ffmpeg with libx265)\n"), 1;
    const QString file = bench::WriteClipProject(folder, clip, 1, 3840, 2160, 4000000, 4000000);
    Window win;
    if (file.isEmpty() || !win.start())
        return std::printf("FAILED: the editor did not open\n"), 1;
    malloc_trim(0);
    const long empty = bench::ProcMegabytes("VmRSS:");
    PlayerWidget* p = win.player();
    QElapsedTimer t;
    t.start();
    if (!win.w->OpenProjectFile(file) ||
        !QTest::qWaitFor(
            [&] { return !pj::IsLoadingProject() && mainTrackItems() == 1 && !p->frame().isNull(); }, 30000))
        return std::printf("FAILED: the 4K project showed no frame\n"), 1;
    QTest::qWait(1000);
    const long shown = bench::ProcMegabytes("VmRSS:");
    const auto pictures = [] { return long(ve::LargeFramePool::bytesInMemory() >> 20); };
    const long shownPictures = pictures();
    win.w->sbOption->SetBtnSlipPos(1500000, true, true);
    QTest::qWait(3000);
    const long looked = bench::ProcMegabytes("VmRSS:");
    const long lookedPictures = pictures();
    // Play from the jump and pause, through the play bar's buttons as a user does.
    vp::TPlayOptionBar* bar = win.w->m_playerPanel->pnPlayOption();
    QTest::mouseClick(bar->btnPlay, Qt::LeftButton);
    QTest::qWait(1500);
    const long playing = bench::ProcMegabytes("VmRSS:");
    const long playingPictures = pictures();
    QTest::mouseClick(bar->btnPause, Qt::LeftButton);
    QTest::qWait(3000);
    const long paused = bench::ProcMegabytes("VmRSS:");
    const long pausedPictures = pictures();
    std::printf("4K HEVC 10-bit in the main window (player %dx%d): empty editor %ld MB; resident over it "
                "(decoded 4K pictures among it):\n"
                "  first frame %ld MB (%ld), after a paused jump and 3 s %ld MB (%ld), playing %ld MB (%ld), "
                "3 s after Pause %ld MB (%ld)\n",
                p->width(), p->height(), empty, shown - empty, shownPictures, looked - empty, lookedPictures,
                playing - empty, playingPictures, paused - empty, pausedPictures);
    // The decoded pictures grow with the decoder's frame threads (a thread per core and one more:
    // each holds the pictures its frame refers to) and are not the player's to free while it stands
    // still: Play and a step decode on from them, where a flushed decoder would start again from the
    // key frame, seconds at 4K.
    const long own = std::max(looked - lookedPictures, paused - pausedPictures) - empty;
    std::printf(
        "4K HEVC 10-bit paused: the rest of what the clip holds, beside its decoder's pictures, at most %ld "
        "MB (goal: under %.0f MB, %s)\n",
        own, kPaused4kGoalMb, own < kPaused4kGoalMb ? "reached" : "NOT reached");
    win.quit();
    return own < kPaused4kGoalMb ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    KeepFewAllocatorArenas(); // as the program does
    const QByteArray first = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (first == "--one" || first == "--reopen" || first == "--paused4k") {
        // One case in this process: its own user folders, the desktop-sized screen, the application.
        IsolatedUserFolders folders;
        if (!bench::UseDesktopSizedScreen(folders.path()))
            return std::printf("the desktop-sized screen could not be described\n"), 1;
        int appArgc = 1;
        char name[] = "project_open_window_bench";
        char* appArgv[] = {name, nullptr};
        QApplication app(appArgc, appArgv);
        const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 0;
        if (first == "--one")
            return argc > 4 ? openOnce(folders.path(), QString::fromLocal8Bit(argv[3]),
                                       QString::fromLocal8Bit(argv[4]), std::max(1, count))
                            : 1;
        if (first == "--reopen")
            return reopen(folders.path(), count > 0 ? count : 20000);
        return paused4k(folders.path());
    }
    const int items = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int cues = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
    // Each open in a cold process of its own.
    int failed = 0;
    for (const auto& [kind, size] : {std::pair{"mixed", items}, std::pair{"cues", cues}})
        for (const char* way : {"open", "page"}) {
            std::fflush(stdout);
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedChannels);
            p.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--one"), QString::number(size),
                                                      QString::fromLatin1(kind), QString::fromLatin1(way)});
            if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                failed = 1;
        }
    return failed;
}
