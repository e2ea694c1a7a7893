// Playing a heavy project in the real main window as a user does: a cold process, the window
// maximised on a 1920 x 1080 desktop, the sound device (PulseAudio) leading the clock, and the
// player bar's own buttons: Play, let it run, Stop (or Pause), Play again, several rounds. Every
// picture the player widget paints is noted with the wall time, the timeline time it shows and the
// sound clock the player follows at that moment (how far the picture is behind the sound heard).
// Per round: the wait from the click to the first new picture, the longest freeze (wall time
// between two different pictures painted; the wait for the first one and a picture that stands
// until Stop count too), the most the picture was behind the sound, what the player's clips decoded
// and the processor time of the busiest threads.
//
// Three projects, each in a cold process of its own:
//   heavy  a 4K HEVC 10-bit clip (a key frame every 8.3 s, camera grain, sound) + a 1080p picture
//          in picture + a text
//   light  a 4K HEVC 8-bit clip alone with a camera's group of pictures (a key frame every second)
//   long   a 1080p H.264 clip with sound and a key frame every 10 s
// Goal, on two busy cores: never a freeze over 0.5 s and never more than 0.5 s behind the sound,
// and no play's first picture on screen more than 40 ms before its sound is heard (the sound's start
// taken from the player's clock, which follows the sound heard).
//
// --pause: the rounds after the first are Play after Pause (the bar's Pause, 1 s, Play), each
// going on where the last one paused (the clip is as long as all rounds); the goal is theirs, and
// the sound must move within 0.5 s of Play too (the clock the player follows passing the paused
// time).
//
// --slider: no play. The player's own slider (the thumb on the bar under the picture, found by its
// object name) is dragged with the mouse over 3 s of the timeline in 3 s, paused, then released.
// Goals: at least 15 different pictures a second while dragging, and the exact frame of the
// release (the player idle with the play-head's frame on screen) within 0.5 s of the release.
//
// Run it on a desktop with a sound server (DISPLAY and the server from desktop.sh), pinned:
//   taskset -c 2,3 build-bench/bench/play_window_bench [--pause|--slider] [heavy|light|long ...]
// Without DISPLAY the window runs on an offscreen screen of the desktop's size. Settings:
//   VANTELO_BENCH_PLAY_LOAD      busy processes on the same cores (default 4; they inherit the pinning)
//   VANTELO_BENCH_PLAY_ROUNDS    rounds of Play ... Stop (default 4)
//   VANTELO_BENCH_PLAY_SECONDS   seconds each round plays (default 8)
//   VANTELO_BENCH_HEVC_DIR       keeps the made clips in that folder and uses them again
//   VANTELO_BENCH_PLAY_TRACE     a file that gets every painted picture (round, s, shown, sound, and
//                                "new" or "again": a frame handed over since the paint before or not)
// Exits 1 when it measured nothing (no sound server, the project did not open, no round painted a
// picture) and 2 when a goal was missed.
#include "bench/shell/ThreadTimes.h"
#include "bench/text/DesktopScreen.h"
#include "bench/videoengine/BusyLoad.h"
#include "core/AllocatorRelease.h"
#include "core/DataPaths.h"
#include "core/TextParamRecord.h"
#include "engine/EngineBridge.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerPanel.h"
#include "player/PreviewTransport.h"
#include "project/ProjectFile.h"
#include "project/ProjectModel.h"
#include "project/ProjectReader.h"
#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "startpage/StartPage.h"
#include "support/MediaFixtures.h"
#include "support/ShellTestSupport.h"
#include "timeline/TimelineGlobals.h"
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
constexpr double kLeadGoalMs = 40; // a play's first picture before its sound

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

using benchshell::ThreadTime;
using benchshell::threadTimes;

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
    // A frame was handed to the widget since the paint before: a repaint of the picture that was
    // there (an expose, the window's layout) is no new picture, even where a play's first frame
    // shows the same time (a Play from the start shows the frame that stood there).
    bool fresh = true;
};

// Notes every paint of the player widget while a round runs.
class PaintWatch : public QObject {
public:
    PaintWatch(PlayerWidget* widget, std::function<qint64()> clock)
        : m_widget(widget), m_clock(std::move(clock)) {
        widget->installEventFilter(this);
        QObject::connect(widget, &PlayerWidget::framePresented, this, [this] { m_fresh = true; });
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
    // From now on a paint counts as a new picture only after a frame handed over from now on.
    void startRecording() {
        painted.clear();
        onScreen.clear();
        m_fresh = false;
        recording = true;
    }
    std::vector<Painted> painted;
    std::vector<Painted> onScreen; // the picture on screen against the sound, every 20 ms
    qint64 nowNs() const { return m_wall.nsecsElapsed(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (recording && watched == m_widget && event->type() == QEvent::Paint) {
            painted.push_back({m_wall.nsecsElapsed(), m_widget->frameTime(), m_clock(), m_fresh});
            m_fresh = false;
        }
        return false;
    }

private:
    PlayerWidget* m_widget;
    std::function<qint64()> m_clock;
    QElapsedTimer m_wall;
    QTimer m_sample;
    bool m_fresh = false;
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

// shownAtClick: the picture on screen when Play was clicked, which is no new picture (-1: any
// picture painted counts, as after Stop, where the stopped player's picture is the play's first).
Round measureRound(const std::vector<Painted>& painted, const std::vector<Painted>& onScreen, qint64 clickNs,
                   qint64 endNs, qint64 shownAtClick = -1) {
    Round r;
    qint64 lastShown = shownAtClick, lastNs = 0;
    for (const Painted& p : painted) {
        if (p.shownUs == lastShown || !p.fresh)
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

// The long case: a 1080p H.264 clip with sound and a key frame every 10 s (a camera's long group
// of pictures); empty main when ffmpeg failed.
Clips makeLongClip(const QString& folder, int seconds) {
    Clips c;
    c.width = 1920;
    c.height = 1080;
    c.main = folder + "/play-1080-h264-long-" + QString::number(seconds) + ".mp4";
    const std::string d = std::to_string(seconds);
    if (!QFile::exists(c.main) &&
        !vetest::runFfmpeg({"-f",
                            "lavfi",
                            "-i",
                            "testsrc2=s=1920x1080:r=30:d=" + d + ",noise=alls=6:allf=t+u",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=frequency=440:sample_rate=48000:duration=" + d,
                            "-c:v",
                            "libx264",
                            "-preset",
                            "veryfast",
                            "-b:v",
                            "12M",
                            "-g",
                            "300",
                            "-keyint_min",
                            "300",
                            "-sc_threshold",
                            "0",
                            "-pix_fmt",
                            "yuv420p",
                            "-c:a",
                            "aac",
                            "-shortest",
                            c.main.toStdString()}))
        return {};
    return c;
}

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
QString writeProject(const QString& folder, const Clips& c, bool heavy, int64_t length, const QString& kind) {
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
    const QString file = folder + "/play-" + kind + ".pve";
    const pj::PathFolders folders{folder + "/online/", folder + "/program/", folder + "/"};
    return pj::WriteProjectFile(doc, file, folders, false).ok ? file : QString();
}

enum class Mode { Stop, Pause, Slider };

constexpr double kSliderPicturesGoal = 15; // different pictures a second while the slider is dragged
constexpr double kReleaseGoalMs = 500;     // the release to the exact frame

// Drags the player's own slider with the mouse over 3 s of the timeline in 3 s of wall time (from
// 1 s on, a move every 16 ms as a mouse reports them), rests 0.1 s, releases, and waits for the
// exact frame of the release. On a desktop the mouse is the X server's (xdotool), so the window
// gets the presses and moves as from a hand; offscreen, Qt's test events. Returns the exit code.
int dragSlider(TfrmMain* w, PlayerWidget* widget, const std::shared_ptr<ve::Player>& player,
               const char* title) {
    // The floating play head over the bar under the picture.
    auto* thumb = w->findChild<QWidget*>(QStringLiteral("frmPlayBar"));
    auto* track = w->findChild<QWidget*>(QStringLiteral("imgPlaybarBottom"));
    if (!thumb || !track || !thumb->isVisible() || track->width() <= 0)
        return std::printf("%s: FAILED: the player's slider (frmPlayBar) is not shown\n", title), 1;
    const vp::PreviewTransport& transport = w->m_playerPanel->transport();
    const double total = double(g_nTotalTime);
    const int64_t from = 1000000, to = 4000000;
    // Pixels of the track per µs; the thumb's centre stands over the fill's end.
    const double perUs = track->width() / total;
    // First a click on the track at 1 s (the paused preview goes there exactly), then the drag.
    QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(int(std::lround(from * perUs)), track->height() / 2));
    if (!QTest::qWaitFor([&] { return player->idle() && widget->frameTime() == g_nSeekTime; }, 30000))
        return std::printf("%s: FAILED: the click on the slider showed no picture\n", title), 1;
    QTest::qWait(1500); // the paused clip's reading ahead settles
    const QPoint grab = thumb->mapToGlobal(thumb->rect().center());
    const int dx = int(std::lround((to - from) * perUs));
    constexpr int kMoves = 188; // 3 s of moves every 16 ms
    PaintWatch watch(widget, [&] { return qint64(player->playClock()); });
    const int64_t seeksBefore = player->sourceSeeks(), decodedBefore = player->decodedFrames();
    qint64 pressNs = -1, releaseNs = -1;
    QTimer poll; // when the transport saw the press and the release
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pressNs < 0 && transport.IsThumbDragging())
            pressNs = watch.nowNs();
        if (pressNs >= 0 && releaseNs < 0 && !transport.IsThumbDragging())
            releaseNs = watch.nowNs();
    });
    poll.start();
    watch.recording = true;
    int64_t target = -1;
    if (qEnvironmentVariableIsSet("DISPLAY")) {
        QStringList script = {QStringLiteral("mousemove"), QString::number(grab.x()),
                              QString::number(grab.y()),   QStringLiteral("sleep"),
                              QStringLiteral("0.2"),       QStringLiteral("mousedown"),
                              QStringLiteral("1")};
        for (int i = 1; i <= kMoves; ++i)
            script << QStringLiteral("mousemove") << QString::number(grab.x() + dx * i / kMoves)
                   << QString::number(grab.y()) << QStringLiteral("sleep") << QStringLiteral("0.016");
        script << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup")
               << QStringLiteral("1");
        QProcess hand;
        hand.start(QStringLiteral("xdotool"), script);
        if (!hand.waitForStarted(5000))
            return std::printf("%s: FAILED: xdotool did not start\n", title), 1;
        QTest::qWaitFor([&] { return hand.state() == QProcess::NotRunning; }, 30000);
    } else {
        const QPoint at = thumb->rect().center();
        QTest::mousePress(thumb, Qt::LeftButton, {}, at);
        for (int i = 1; i <= kMoves; ++i) {
            QMouseEvent move(
                QEvent::MouseMove, QPointF(thumb->mapFromGlobal(grab + QPoint(dx * i / kMoves, 0))),
                QPointF(grab + QPoint(dx * i / kMoves, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(thumb, &move);
            QTest::qWait(16);
        }
        QTest::qWait(100);
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, thumb->mapFromGlobal(grab + QPoint(dx, 0)));
    }
    QTest::qWaitFor([&] { return releaseNs >= 0; }, 5000);
    target = g_nSeekTime;
    const bool exact =
        releaseNs >= 0 &&
        QTest::qWaitFor([&] { return player->idle() && widget->frameTime() == target; }, 30000);
    const double releaseMs = exact ? (watch.nowNs() - releaseNs) / 1e6 : -1;
    watch.recording = false;
    poll.stop();
    if (pressNs < 0 || releaseNs < 0 || target <= from)
        return std::printf("%s: FAILED: the slider was not dragged (%s)\n", title,
                           pressNs < 0     ? "no press"
                           : releaseNs < 0 ? "no release"
                                           : "it did not move"),
               1;
    // Different pictures painted between the press and the release, less the last 0.1 s rest.
    const qint64 dragEndNs = releaseNs - 100'000'000;
    int pictures = 0;
    qint64 last = -1, lastNs = pressNs;
    double longest = 0;
    for (const Painted& p : watch.painted) {
        if (p.wallNs < pressNs || p.wallNs > dragEndNs || p.shownUs == last)
            continue;
        longest = std::max(longest, (p.wallNs - lastNs) / 1e6);
        ++pictures;
        last = p.shownUs;
        lastNs = p.wallNs;
    }
    const double seconds = (dragEndNs - pressNs) / 1e9;
    const double rate = pictures / seconds;
    std::printf(
        "%s: the player's slider dragged by the mouse from %.2f s to %.2f s of the timeline in %.2f s "
        "(%d moves, the track %d px):\n  %d different pictures painted while dragging, %.1f a second, "
        "the longest still %.0f ms; the exact frame at %.3f s %.0f ms after the release%s\n  the "
        "clips decoded %lld frames, %lld seeks\n",
        title, from / 1e6, target / 1e6, seconds, kMoves, track->width(), pictures, rate, longest,
        target / 1e6, releaseMs, exact ? "" : " (NOT shown within 30 s)",
        static_cast<long long>(player->decodedFrames() - decodedBefore),
        static_cast<long long>(player->sourceSeeks() - seeksBefore));
    const bool reached = rate >= kSliderPicturesGoal && exact && releaseMs <= kReleaseGoalMs;
    std::printf(
        "  goal (at least %.0f pictures a second while dragging, the exact frame within %.0f ms of the "
        "release): %s\n",
        kSliderPicturesGoal, kReleaseGoalMs, reached ? "reached" : "NOT reached");
    return reached ? 0 : 2;
}

int runCase(const QString& userFolder, const QString& kind, Mode mode) {
    const bool heavy = kind == QLatin1String("heavy"), longGroup = kind == QLatin1String("long");
    const int rounds = std::max(1, envInt("VANTELO_BENCH_PLAY_ROUNDS", 4));
    const int playSeconds = std::max(2, envInt("VANTELO_BENCH_PLAY_SECONDS", 8));
    const int load = envInt("VANTELO_BENCH_PLAY_LOAD", 4);
    // After Pause the rounds play on from where the last one paused: the clip holds them all.
    const int clipSeconds = std::max(20, (mode == Mode::Pause ? rounds * playSeconds : playSeconds) + 2);
    const int64_t length = clipSeconds * 1000000LL;
    const char* title = heavy       ? "4K HEVC 10-bit + 1080p picture in picture + text"
                        : longGroup ? "1080p H.264, a key frame every 10 s"
                                    : "light 4K HEVC 8-bit alone";

    // The sound device first: without one the clock is the wall's and nothing here means anything.
    if (!ve::openPulseOutput())
        return std::printf("%s: FAILED: no sound server (PulseAudio); run it on a desktop with one\n", title),
               1;

    const QByteArray keep = qgetenv("VANTELO_BENCH_HEVC_DIR");
    const QString mediaFolder = keep.isEmpty() ? userFolder : QString::fromLocal8Bit(keep);
    QDir().mkpath(mediaFolder);
    const Clips clips =
        longGroup ? makeLongClip(mediaFolder, clipSeconds) : makeClips(mediaFolder, heavy, clipSeconds);
    if (clips.main.isEmpty())
        return std::printf("%s: FAILED: the clips could not be made (ffmpeg with libx265 and libx264)\n",
                           title),
               1;
    const QString project = writeProject(userFolder, clips, heavy, length, kind);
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

    if (mode == Mode::Slider) {
        const std::vector<pid_t> children = vebench::startLoad(load);
        QTest::qWait(300);
        std::printf("%d busy processes, platform %s, main window %dx%d, player %dx%d\n", load,
                    qPrintable(QGuiApplication::platformName()), w->width(), w->height(), widget->width(),
                    widget->height());
        const int code = dragSlider(w, widget, player, title);
        vebench::stopLoad(children);
        w->popFile_ExitAppClick(w->popFile_ExitApp);
        delete w;
        return code;
    }

    PaintWatch watch(widget, [&] { return qint64(player->playClock()); });
    const std::vector<pid_t> children = vebench::startLoad(load);
    QTest::qWait(300);
    std::printf("%s, %d s, in the main window %dx%d (player %dx%d, platform %s), %d rounds of %d s, %d busy "
                "processes%s:\n",
                title, clipSeconds, w->width(), w->height(), widget->width(), widget->height(),
                qPrintable(QGuiApplication::platformName()), rounds, playSeconds, load,
                mode == Mode::Pause ? ", Pause between rounds" : "");
    QFile trace(QString::fromLocal8Bit(qgetenv("VANTELO_BENCH_PLAY_TRACE")));
    const bool tracing = !trace.fileName().isEmpty() && trace.open(QIODevice::Append);
    std::vector<Round> results;
    double soundWorst = 0; // Play after Pause: the click to the sound moving, the longest
    double leadWorst = 0;  // the most a play's first picture came before its sound
    for (int round = 1; round <= rounds; ++round) {
        const uint64_t presentedBefore = player->framesPresented();
        const int64_t decodedBefore = player->decodedFrames(), seeksBefore = player->sourceSeeks(),
                      jumpsBefore = player->keyFrameJumps();
        const uint64_t droppedBefore = player->framesDropped();
        const auto threadsBefore = threadTimes();
        const bool afterPause = mode == Mode::Pause && round > 1;
        const qint64 shownAtClick = afterPause ? widget->frameTime() : -1;
        watch.startRecording();
        const qint64 clickNs = watch.nowNs();
        QTest::mouseClick(bar->btnPlay, Qt::LeftButton);
        // Where the play starts: the play-head, or after a pause on a play behind its sound, the
        // frame the play goes on from (the clock stands there until the sound is heard).
        const qint64 startedAt = player->playClock();
        QTest::qWait(playSeconds * 1000);
        watch.recording = false;
        Round r = measureRound(watch.painted, watch.onScreen, clickNs, watch.nowNs(), shownAtClick);
        r.threads = busiestThreads(threadsBefore, threadTimes());
        // The sound moves once the clock the player follows (the sound heard) passes where the play
        // started: at the first sample past it, less what the clock had moved on by then (it moves
        // with the wall clock once the sound is heard), so the 20 ms between samples do not count.
        double soundMs = -1;
        for (const Painted& p : watch.onScreen)
            if (p.wallNs >= clickNs && p.soundUs > startedAt) {
                soundMs = std::max(0.0, (p.wallNs - clickNs) / 1e6 - (p.soundUs - startedAt) / 1e3);
                break;
            }
        if (afterPause)
            soundWorst = std::max(soundWorst, soundMs < 0 ? playSeconds * 1000.0 : soundMs);
        // How long the play's first new picture was on screen before its sound was heard.
        const double leadMs = r.startMs >= 0 && soundMs >= 0 ? soundMs - r.startMs : 0;
        leadWorst = std::max(leadWorst, leadMs); // every play, the first after the open too
        const uint64_t given = player->framesPresented() - presentedBefore;
        // What the player did meanwhile: frames its clips decoded, their seeks (jumps to a key frame
        // the clock had passed among them), rendered frames dropped as late.
        const long long decoded = player->decodedFrames() - decodedBefore;
        const long long seeks = player->sourceSeeks() - seeksBefore,
                        jumps = player->keyFrameJumps() - jumpsBefore;
        const unsigned long long dropped = player->framesDropped() - droppedBefore;
        if (const QByteArray shot = qgetenv("VANTELO_BENCH_FRAME"); round == 1 && !shot.isEmpty())
            widget->frame().save(QString::fromLocal8Bit(shot));
        QTest::mouseClick(mode == Mode::Pause ? bar->btnPause : bar->btnStop, Qt::LeftButton);
        std::printf(
            "  round %d (%s): first picture after %.0f ms, the sound moving after %.0f ms (the picture %.0f "
            "ms "
            "ahead); %d pictures painted "
            "(%llu given); longest freeze %.0f ms, ended %.2f s after Play; most behind the sound %.0f ms, "
            "%.2f s after Play; the last picture at %.2f s\n    the clips decoded %lld frames, %lld seeks "
            "(%lld jumps to a key frame the clock had passed), %llu rendered frames dropped as late\n    "
            "busiest threads: %s\n",
            round,
            round == 1   ? "Play after the open"
            : afterPause ? "Play after Pause"
                         : "Play after Stop",
            r.startMs, soundMs, leadMs, r.pictures, static_cast<unsigned long long>(given), r.freezeMs,
            r.freezeAt, r.behindMs, r.behindAt, r.shownTo, decoded, seeks, jumps, dropped,
            qPrintable(r.threads));
        std::fflush(stdout);
        if (tracing)
            for (const Painted& p : watch.painted)
                trace.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                                .arg(kind)
                                .arg(round)
                                .arg((p.wallNs - clickNs) / 1e9, 0, 'f', 3)
                                .arg(p.shownUs / 1e6, 0, 'f', 3)
                                .arg(p.soundUs / 1e6, 0, 'f', 3)
                                .arg(p.fresh ? "new" : "again")
                                .toUtf8());
        results.push_back(r);
        QTest::qWait(1000);
    }
    vebench::stopLoad(children);
    // After Pause the goal is the rounds that Play after a pause (the first, after the open, is the
    // Stop rounds' own).
    double freeze = 0, behind = 0;
    bool measured = false;
    for (size_t i = mode == Mode::Pause && results.size() > 1 ? 1 : 0; i < results.size(); ++i) {
        const Round& r = results[i];
        freeze = std::max(freeze, r.freezeMs);
        behind = std::max(behind, r.behindMs);
        measured = measured || r.pictures > 0;
    }
    std::printf(
        "  over all rounds%s: longest freeze %.0f ms, most behind the sound %.0f ms; the engine said %d "
        "times that the sound ran dry, %d times that it stalled\n",
        mode == Mode::Pause ? " of Play after Pause" : "", freeze, behind, g_ranDry.load(), g_stalled.load());
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
    if (!measured)
        return std::printf("  FAILED: no round painted a picture\n"), 1;
    bool reached = freeze <= kFreezeGoalMs && behind <= kBehindGoalMs && leadWorst <= kLeadGoalMs;
    std::printf("  a play's first picture at most %.0f ms before its sound\n", leadWorst);
    if (mode == Mode::Pause) {
        reached = reached && soundWorst <= kFreezeGoalMs;
        std::printf("  after Pause: the sound moving at the latest %.0f ms after Play\n", soundWorst);
    }
    std::printf(
        "  goal (no freeze over %.0f ms, never over %.0f ms behind the sound nor a first picture over "
        "%.0f ms before it%s): %s\n",
        kFreezeGoalMs, kBehindGoalMs, kLeadGoalMs,
        mode == Mode::Pause ? ", the sound moving within 500 ms of Play" : "",
        reached ? "reached" : "NOT reached");
    return reached ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    KeepFewAllocatorArenas(); // as the program does
    const QByteArray first = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (first == "--one" && argc > 3) {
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
        const QByteArray mode(argv[3]);
        return runCase(folders.path(), QString::fromLatin1(argv[2]),
                       mode == "--pause"    ? Mode::Pause
                       : mode == "--slider" ? Mode::Slider
                                            : Mode::Stop);
    }
    QString mode = QStringLiteral("--stop");
    QStringList kinds;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--pause") || arg == QLatin1String("--slider"))
            mode = arg;
        else
            kinds << arg;
    }
    if (kinds.isEmpty())
        kinds = mode == QLatin1String("--slider")
                    ? QStringList{QStringLiteral("long")}
                    : QStringList{QStringLiteral("heavy"), QStringLiteral("light")};
    // Each case in a cold process of its own; the worst exit code is the bench's.
    int worst = 0;
    for (const QString& kind : kinds) {
        if (kind != QLatin1String("heavy") && kind != QLatin1String("light") && kind != QLatin1String("long"))
            return std::printf("unknown case %s (heavy, light or long)\n", qPrintable(kind)), 1;
        std::fflush(stdout);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--one"), kind, mode});
        const int code = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 1;
        worst = code == 1 || worst == 1 ? 1 : std::max(worst, code);
    }
    return worst;
}
