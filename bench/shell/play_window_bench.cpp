// Playing a heavy project in the real main window as a user does: a cold process, the window
// maximised on a 1920 x 1080 desktop, the sound device (PulseAudio) leading the clock, and the
// player bar's own buttons: Play, let it run, Stop, Play again (the hand-over from a stopped
// player), several rounds. Every picture the player widget paints is noted with the wall time, the
// timeline time it shows and the sound clock the player follows at that moment (how far the
// picture is behind the sound heard). Per round: the wait from the click to the first new
// picture, the longest freeze (wall time between two different pictures painted; the wait for the
// first one and a picture that stands until Stop count too), the most the picture was behind the
// sound, what the player's clips decoded and the processor time of the busiest threads.
//
// Two projects, each in a cold process of its own:
//   heavy  a 4K HEVC 10-bit clip (a key frame every 8.3 s, camera grain, sound) + a 1080p picture
//          in picture + a text
//   light  a 4K HEVC 8-bit clip alone with a camera's group of pictures (a key frame every second)
// Goal, on two busy cores: never a freeze over 0.5 s and never more than 0.5 s behind the sound.
//
// Run it on a desktop with a sound server (DISPLAY and the server from desktop.sh), pinned:
//   taskset -c 2,3 build-bench/bench/play_window_bench [heavy|light ...]
// Without DISPLAY the window runs on an offscreen screen of the desktop's size. Settings:
//   VANTELO_BENCH_PLAY_LOAD      busy processes on the same cores (default 4; they inherit the pinning)
//   VANTELO_BENCH_PLAY_ROUNDS    rounds of Play ... Stop (default 4)
//   VANTELO_BENCH_PLAY_SECONDS   seconds each round plays (default 8)
//   VANTELO_BENCH_HEVC_DIR       keeps the made clips in that folder and uses them again
//   VANTELO_BENCH_PLAY_TRACE     a file that gets every painted picture (round, s, shown, sound)
// Exits 1 when it measured nothing (no sound server, the project did not open, no round painted a
// picture) and 2 when a goal was missed.
#include "bench/text/DesktopScreen.h"
#include "bench/videoengine/BusyLoad.h"
#include "core/AllocatorRelease.h"
#include "core/DataPaths.h"
#include "core/TextParamRecord.h"
#include "engine/EngineBridge.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerPanel.h"
#include "project/ProjectFile.h"
#include "project/ProjectModel.h"
#include "project/ProjectReader.h"
#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "startpage/StartPage.h"
#include "support/MediaFixtures.h"
#include "support/ShellTestSupport.h"
#include "videoengine/audio/AudioOutput.h"
#include "videoengine/preview/Player.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kFreezeGoalMs = 500;
constexpr double kBehindGoalMs = 500;

int envInt(const char* name, int fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : std::max(0, v.toInt());
}

// The engine's warnings (the sound ran dry or stalled) are counted and still printed.
std::atomic<int> g_ranDry{0}, g_stalled{0};
QtMessageHandler g_previousHandler = nullptr;
void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("ran dry")))
        ++g_ranDry;
    if (text.contains(QLatin1String("stalled")))
        ++g_stalled;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// Processor time (clock ticks) of each thread of this process, by thread id, with its name.
struct ThreadTime {
    QString name;
    long ticks = 0;
};
std::map<int, ThreadTime> threadTimes() {
    std::map<int, ThreadTime> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid) + QStringLiteral("/stat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        const int open = stat.indexOf('('), close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() < 13)
            continue;
        // After the name: state is field 3 of stat, utime 14 and stime 15.
        out[tid.toInt()] = {QString::fromUtf8(stat.mid(open + 1, close - open - 1)),
                            fields[11].toLong() + fields[12].toLong()};
    }
    return out;
}

// The busiest threads between two readings, as "name(tid) 1.23 s".
QString busiestThreads(const std::map<int, ThreadTime>& before, const std::map<int, ThreadTime>& after) {
    std::vector<std::pair<long, QString>> used;
    const double tick = double(sysconf(_SC_CLK_TCK));
    for (const auto& [tid, t] : after) {
        const auto it = before.find(tid);
        const long ticks = t.ticks - (it == before.end() ? 0 : it->second.ticks);
        if (ticks > 0)
            used.push_back(
                {ticks, QStringLiteral("%1(%2) %3 s").arg(t.name).arg(tid).arg(ticks / tick, 0, 'f', 2)});
    }
    std::sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList top;
    for (size_t i = 0; i < std::min<size_t>(6, used.size()); ++i)
        top << used[i].second;
    return top.join(QStringLiteral(", "));
}

// A picture the player widget painted.
struct Painted {
    qint64 wallNs;
    qint64 shownUs; // timeline time of the picture
    qint64 soundUs; // the player's clock (the sound heard) when it was painted
};

// Notes every paint of the player widget while a round runs.
class PaintWatch : public QObject {
public:
    PaintWatch(PlayerWidget* widget, std::function<qint64()> clock)
        : m_widget(widget), m_clock(std::move(clock)) {
        widget->installEventFilter(this);
        m_wall.start();
        // Between paints too: a picture that stands still trails the sound more and more.
        m_sample.setInterval(20);
        QObject::connect(&m_sample, &QTimer::timeout, this, [this] {
            if (recording && m_widget->frameTime() >= 0)
                onScreen.push_back({m_wall.nsecsElapsed(), m_widget->frameTime(), m_clock()});
        });
        m_sample.start();
    }
    bool recording = false;
    std::vector<Painted> painted;
    std::vector<Painted> onScreen; // the picture on screen against the sound, every 20 ms
    qint64 nowNs() const { return m_wall.nsecsElapsed(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (recording && watched == m_widget && event->type() == QEvent::Paint)
            painted.push_back({m_wall.nsecsElapsed(), m_widget->frameTime(), m_clock()});
        return false;
    }

private:
    PlayerWidget* m_widget;
    std::function<qint64()> m_clock;
    QElapsedTimer m_wall;
    QTimer m_sample;
};

struct Round {
    double startMs = -1; // the click to the first new picture
    double freezeMs = 0; // the longest wall time between two different pictures after it
    double freezeAt = 0; // s after the click where the longest freeze ended
    double behindMs = 0; // the most the picture trailed the sound
    double behindAt = 0; // s after the click
    double shownTo = 0;  // s of the timeline the last picture showed
    int pictures = 0;    // different pictures painted
    QString threads;
};

Round measureRound(const std::vector<Painted>& painted, const std::vector<Painted>& onScreen, qint64 clickNs,
                   qint64 endNs) {
    Round r;
    qint64 lastShown = -1, lastNs = 0;
    for (const Painted& p : painted) {
        if (p.shownUs == lastShown)
            continue; // the same picture painted again (an expose), not a new one
        if (r.pictures == 0)
            r.startMs = (p.wallNs - clickNs) / 1e6;
        // Nothing moved since the click or the picture before.
        const double still = (p.wallNs - (r.pictures == 0 ? clickNs : lastNs)) / 1e6;
        if (still > r.freezeMs) {
            r.freezeMs = still;
            r.freezeAt = (p.wallNs - clickNs) / 1e9;
        }
        const double behind = (p.soundUs - p.shownUs) / 1000.0;
        if (behind > r.behindMs) {
            r.behindMs = behind;
            r.behindAt = (p.wallNs - clickNs) / 1e9;
        }
        ++r.pictures;
        lastShown = p.shownUs;
        lastNs = p.wallNs;
        r.shownTo = p.shownUs / 1e6;
    }
    // The last picture (or the stopped player's) stood until the round ended.
    if (const double still = (endNs - (r.pictures == 0 ? clickNs : lastNs)) / 1e6; still > r.freezeMs) {
        r.freezeMs = still;
        r.freezeAt = (endNs - clickNs) / 1e9;
    }
    // Before the round's first picture the one on screen is the stopped player's.
    const qint64 firstNs = r.pictures > 0 ? clickNs + qint64(r.startMs * 1e6) : INT64_MAX;
    for (const Painted& p : onScreen) {
        const double behind = (p.soundUs - p.shownUs) / 1000.0;
        if (p.wallNs >= firstNs && behind > r.behindMs) {
            r.behindMs = behind;
            r.behindAt = (p.wallNs - clickNs) / 1e9;
        }
    }
    return r;
}

struct Clips {
    QString main, pip;
    int width = 3840, height = 2160;
};

// Makes (or finds in the kept folder) the clips of a case; empty main when ffmpeg failed.
Clips makeClips(const QString& folder, bool heavy, int seconds) {
    Clips c;
    const QString tag = QString::number(seconds);
    c.main = folder + (heavy ? "/play-uhd-hevc10-" : "/play-uhd-hevc8-light-") + tag + ".mp4";
    if (heavy)
        c.pip = folder + "/play-pip-1080-" + tag + ".mp4";
    const std::string d = std::to_string(seconds);
    const std::string tone = "sine=frequency=440:sample_rate=48000:duration=" + d;
    if (!QFile::exists(c.main)) {
        // Grain that changes every frame gives the decoder a camera's work per picture.
        // The light clip: less grain, 8 bits, a key frame every second.
        const std::vector<std::string> args = {
            "-f",
            "lavfi",
            "-i",
            "testsrc2=s=3840x2160:r=30:d=" + d +
                (heavy ? ",noise=alls=10:allf=t+u" : ",noise=alls=4:allf=t+u"),
            "-f",
            "lavfi",
            "-i",
            tone,
            "-pix_fmt",
            heavy ? "yuv420p10le" : "yuv420p",
            "-c:v",
            "libx265",
            "-preset",
            "ultrafast",
            "-b:v",
            heavy ? "40M" : "20M",
            "-x265-params",
            heavy ? "keyint=250:min-keyint=250:log-level=error" : "keyint=30:min-keyint=30:log-level=error",
            "-c:a",
            "aac",
            "-shortest",
            c.main.toStdString()};
        if (!vetest::runFfmpeg(args))
            return {};
    }
    if (heavy && !QFile::exists(c.pip) &&
        !vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=1920x1080:r=30:d=" + d, "-c:v", "libx264",
                            "-preset", "faster", "-b:v", "12M", "-g", "60", "-pix_fmt", "yuv420p", "-an",
                            c.pip.toStdString()}))
        return {};
    return c;
}

pj::ProjectItem clipItem(int type, const QString& file, int w, int h, int64_t length) {
    pj::ProjectItem it;
    it.materialType = type;
    it.media.strPath = file;
    it.materialPath = file;
    it.media.nTotalTime = length;
    it.media.nWidth = w;
    it.media.nHeight = h;
    it.media.dbAspect = double(w) / h;
    it.media.bHasAudioTrack = type == pj::kTypeVideo ? -1 : 0;
    it.video.nFileType = type;
    it.video.strPath = file;
    it.video.nStartTimeLine = 0;
    it.video.nEndTimeLine = length;
    it.video.nStartCutTime = 0;
    it.video.nEndCutTime = length;
    it.video.nTotalTime = length;
    it.displayText = QFileInfo(file).fileName();
    return it;
}

// The project of a case, written by the program's own writer; empty when the write failed.
QString writeProject(const QString& folder, const Clips& c, bool heavy, int64_t length) {
    pj::ProjectDocument doc;
    if (heavy) {
        pj::ProjectTrack text;
        text.type = pj::kTypeText;
        // A shipped text style, its picture drawn by the window as the project opens.
        const QDir styles(ProgramDataDir() + QStringLiteral("Materials/Text/bold_title"));
        const QStringList found = styles.entryList({QStringLiteral("*.json")}, QDir::Files);
        const QString style = found.isEmpty() ? QString() : styles.filePath(found.first());
        pj::ProjectItem t = clipItem(pj::kTypeText, style, 0, 0, length);
        t.media.strPath.clear();
        t.video.strPath.clear();
        t.displayText = QStringLiteral("Heavy clip");
        pj::ProjectText tx;
        SetTextParamText(tx.TextParam, QStringLiteral("A 4K HEVC evening"));
        std::copy_n(u"Sans", 4, tx.TextParam.szFontName);
        tx.TextParam.clrText = 0xFFFFFFFFu;
        tx.TextParam.nFontSize = 48;
        tx.TextParam.dbDuration = length / 1e6;
        tx.rcPos = {0.1f, 0.78f, 0.9f, 0.93f};
        t.texts = {tx};
        text.items = {t};
        doc.tracks.append(text);
        pj::ProjectTrack pip;
        pip.type = pj::kTypePictureInVideo;
        // A clip on the picture-in-picture row (the row says where it goes, the item that it is a clip).
        pj::ProjectItem p = clipItem(pj::kTypeVideo, c.pip, 1920, 1080, length);
        p.media.bHasAudioTrack = 0; // made without sound
        p.mediaPos = {0.62f, 0.06f, 0.95f, 0.39f};
        pip.items = {p};
        doc.tracks.append(pip);
    }
    pj::ProjectTrack main;
    main.type = pj::kTypeVideo;
    main.items = {clipItem(pj::kTypeVideo, c.main, c.width, c.height, length)};
    doc.tracks.append(main);
    doc.settings.totalTime = length;
    const QString file = folder + (heavy ? "/play-heavy.pve" : "/play-light.pve");
    const pj::PathFolders folders{folder + "/online/", folder + "/program/", folder + "/"};
    return pj::WriteProjectFile(doc, file, folders, false).ok ? file : QString();
}

int runCase(const QString& userFolder, const QString& kind) {
    const bool heavy = kind == QLatin1String("heavy");
    const int rounds = std::max(1, envInt("VANTELO_BENCH_PLAY_ROUNDS", 4));
    const int playSeconds = std::max(2, envInt("VANTELO_BENCH_PLAY_SECONDS", 8));
    const int load = envInt("VANTELO_BENCH_PLAY_LOAD", 4);
    const int clipSeconds = std::max(20, playSeconds + 2);
    const int64_t length = clipSeconds * 1000000LL;
    const char* title =
        heavy ? "4K HEVC 10-bit + 1080p picture in picture + text" : "light 4K HEVC 8-bit alone";

    // The sound device first: without one the clock is the wall's and nothing here means anything.
    if (!ve::openPulseOutput())
        return std::printf("%s: FAILED: no sound server (PulseAudio); run it on a desktop with one\n", title),
               1;

    const QByteArray keep = qgetenv("VANTELO_BENCH_HEVC_DIR");
    const QString mediaFolder = keep.isEmpty() ? userFolder : QString::fromLocal8Bit(keep);
    QDir().mkpath(mediaFolder);
    const Clips clips = makeClips(mediaFolder, heavy, clipSeconds);
    if (clips.main.isEmpty())
        return std::printf("%s: FAILED: the clips could not be made (ffmpeg with libx265)\n", title), 1;
    const QString project = writeProject(userFolder, clips, heavy, length);
    if (project.isEmpty())
        return std::printf("%s: FAILED: the project could not be written\n", title), 1;

    QTimer answer; // the start page is answered with a new project
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* page = qobject_cast<TStartPage*>(QApplication::activeModalWidget());
            page && page->isVisible())
            page->ChooseNewProject(0);
    });
    answer.start();
    auto* w = new TfrmMain(QStringList());
    CreateSatelliteWindows(w);
    w->showMaximized();
    if (!QTest::qWaitFor([&] { return w->isEditing(); }, 20000))
        return std::printf("%s: FAILED: the editor did not open\n", title), 1;
    auto* widget = qobject_cast<PlayerWidget*>(w->pnPlay);
    if (!widget || !w->OpenProjectFile(project) ||
        !QTest::qWaitFor([&] { return !pj::IsLoadingProject() && !widget->frame().isNull(); }, 60000))
        return std::printf("%s: FAILED: the project showed no picture\n", title), 1;
    QTest::qWait(1500);
    HVIRTUALVIDEO vv = w->m_engine->VirtualVideo();
    std::shared_ptr<ve::Player> player = ve::playerOf(vv, false);
    if (!player)
        return std::printf("%s: FAILED: the window has no player\n", title), 1;
    vp::TPlayOptionBar* bar = w->m_playerPanel->pnPlayOption();

    PaintWatch watch(widget, [&] { return qint64(player->playClock()); });
    const std::vector<pid_t> children = vebench::startLoad(load);
    QTest::qWait(300);
    std::printf("%s, %d s, in the main window %dx%d (player %dx%d, platform %s), %d rounds of %d s, %d busy "
                "processes:\n",
                title, clipSeconds, w->width(), w->height(), widget->width(), widget->height(),
                qPrintable(QGuiApplication::platformName()), rounds, playSeconds, load);
    QFile trace(QString::fromLocal8Bit(qgetenv("VANTELO_BENCH_PLAY_TRACE")));
    const bool tracing = !trace.fileName().isEmpty() && trace.open(QIODevice::Append);
    std::vector<Round> results;
    for (int round = 1; round <= rounds; ++round) {
        const uint64_t presentedBefore = player->framesPresented();
        const int64_t decodedBefore = player->decodedFrames(), seeksBefore = player->sourceSeeks(),
                      jumpsBefore = player->keyFrameJumps();
        const uint64_t droppedBefore = player->framesDropped();
        const auto threadsBefore = threadTimes();
        watch.painted.clear();
        watch.onScreen.clear();
        watch.recording = true;
        const qint64 clickNs = watch.nowNs();
        QTest::mouseClick(bar->btnPlay, Qt::LeftButton);
        QTest::qWait(playSeconds * 1000);
        watch.recording = false;
        Round r = measureRound(watch.painted, watch.onScreen, clickNs, watch.nowNs());
        r.threads = busiestThreads(threadsBefore, threadTimes());
        const uint64_t given = player->framesPresented() - presentedBefore;
        // What the player did meanwhile: frames its clips decoded, their seeks (jumps to a key frame
        // the clock had passed among them), rendered frames dropped as late.
        const long long decoded = player->decodedFrames() - decodedBefore;
        const long long seeks = player->sourceSeeks() - seeksBefore,
                        jumps = player->keyFrameJumps() - jumpsBefore;
        const unsigned long long dropped = player->framesDropped() - droppedBefore;
        if (const QByteArray shot = qgetenv("VANTELO_BENCH_FRAME"); round == 1 && !shot.isEmpty())
            widget->frame().save(QString::fromLocal8Bit(shot));
        QTest::mouseClick(bar->btnStop, Qt::LeftButton);
        std::printf(
            "  round %d (%s): first picture after %.0f ms; %d pictures painted (%llu given); longest "
            "freeze %.0f ms, ended %.2f s after Play; most behind the sound %.0f ms, %.2f s after Play; "
            "the last picture at %.2f s\n    the clips decoded %lld frames, %lld seeks (%lld jumps to a key "
            "frame the clock had passed), %llu rendered frames dropped as late\n    busiest threads: %s\n",
            round, round == 1 ? "Play after the open" : "Play after Stop", r.startMs, r.pictures,
            static_cast<unsigned long long>(given), r.freezeMs, r.freezeAt, r.behindMs, r.behindAt, r.shownTo,
            decoded, seeks, jumps, dropped, qPrintable(r.threads));
        std::fflush(stdout);
        if (tracing)
            for (const Painted& p : watch.painted)
                trace.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                                .arg(kind)
                                .arg(round)
                                .arg((p.wallNs - clickNs) / 1e9, 0, 'f', 3)
                                .arg(p.shownUs / 1e6, 0, 'f', 3)
                                .arg(p.soundUs / 1e6, 0, 'f', 3)
                                .toUtf8());
        results.push_back(r);
        QTest::qWait(1000);
    }
    vebench::stopLoad(children);
    double freeze = 0, behind = 0;
    bool measured = false;
    for (const Round& r : results) {
        freeze = std::max(freeze, r.freezeMs);
        behind = std::max(behind, r.behindMs);
        measured = measured || r.pictures > 0;
    }
    std::printf(
        "  over all rounds: longest freeze %.0f ms, most behind the sound %.0f ms; the engine said %d "
        "times that the sound ran dry, %d times that it stalled\n",
        freeze, behind, g_ranDry.load(), g_stalled.load());
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
    if (!measured)
        return std::printf("  FAILED: no round painted a picture\n"), 1;
    const bool reached = freeze <= kFreezeGoalMs && behind <= kBehindGoalMs;
    std::printf("  goal (no freeze over %.0f ms, never over %.0f ms behind the sound): %s\n", kFreezeGoalMs,
                kBehindGoalMs, reached ? "reached" : "NOT reached");
    return reached ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    KeepFewAllocatorArenas(); // as the program does
    const QByteArray first = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (first == "--one" && argc > 2) {
        // One case in this process: its own user folders, the application, the desktop's screen.
        // The sound server is found through the runtime folder, which stays the user's.
        IsolatedUserFolders folders;
        if (qEnvironmentVariableIsEmpty("DISPLAY") && !bench::UseDesktopSizedScreen(folders.path()))
            return std::printf("the desktop-sized screen could not be described\n"), 1;
        int appArgc = 1;
        char name[] = "play_window_bench";
        char* appArgv[] = {name, nullptr};
        QApplication app(appArgc, appArgv);
        g_previousHandler = qInstallMessageHandler(countWarnings);
        return runCase(folders.path(), QString::fromLatin1(argv[2]));
    }
    QStringList kinds;
    for (int i = 1; i < argc; ++i)
        kinds << QString::fromLocal8Bit(argv[i]);
    if (kinds.isEmpty())
        kinds = {QStringLiteral("heavy"), QStringLiteral("light")};
    // Each case in a cold process of its own; the worst exit code is the bench's.
    int worst = 0;
    for (const QString& kind : kinds) {
        if (kind != QLatin1String("heavy") && kind != QLatin1String("light"))
            return std::printf("unknown case %s (heavy or light)\n", qPrintable(kind)), 1;
        std::fflush(stdout);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--one"), kind});
        const int code = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 1;
        worst = code == 1 || worst == 1 ? 1 : std::max(worst, code);
    }
    return worst;
}
