// Exporting a project from the real main window as a user does: a cold process, the window
// maximised, a saved project opened through the window (a 1080p H.264 main clip with its sound, a
// 720p clip on the picture-in-picture row, a text on the text row for the first 10 s, a music row),
// then Export, the dialog's own defaults (only the folder and the name typed), the dialog's export
// button, until the progress window says it has finished. The processor time (user + system) of the
// whole process from the press of the export button to the end, read from /proc/self/stat, is set
// against ffmpeg making the same file (videoengine_export_bench's command line, with the frame size,
// frame rate and bit rates the dialog chose), run after it on the same cores; the ratio is taken
// per pair, pairs alternate, and the median is the figure. Goal: at most 1.05x.
//
// Also prints the processor time of the window's busiest threads during the export, and the whole
// process's time from its start (the open, the dialog).
//
//   taskset -c 2,3 build-bench/bench/export_window_bench
// Settings:
//   VANTELO_BENCH_EXPORT_ROUNDS  pairs (default 3, after an unmeasured warm-up pair)
//   VANTELO_BENCH_EXPORT_SECONDS length of the project (default 20)
//   VANTELO_BENCH_FOOTAGE        keeps the made media in that folder and uses them again
// Without DISPLAY the window runs on an offscreen screen of the desktop's size.
// Exits 1 when it measured nothing (the project did not open, the export failed or wrote fewer
// frames or no sound, ffmpeg failed) and 2 when the goal was missed.
#include "bench/shell/ThreadTimes.h"
#include "bench/text/DesktopScreen.h"
#include "bench/videoengine/BenchFootage.h"
#include "core/AllocatorRelease.h"
#include "core/OutputGlobals.h"
#include "core/TextParamRecord.h"
#include "export/ConvertFrm.h"
#include "export/ExportFrm.h"
#include "export/ExportOutputSettings.h"
#include "project/ProjectFile.h"
#include "project/ProjectModel.h"
#include "project/ProjectReader.h"
#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "startpage/StartPage.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/ShellTestSupport.h"
#include "timeline/TimelineGlobals.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kCpuGoal = 1.05;
constexpr int kCaptionSeconds = 10;

int envInt(const char* name, int fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : std::max(0, v.toInt());
}

// The process's processor time (user + system) in seconds.
double processCpu() {
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() < 13 ? 0
                              : (fields[11].toLong() + fields[12].toLong()) / double(sysconf(_SC_CLK_TCK));
}

using benchshell::ThreadTime;
using benchshell::threadTimes;

// Threads that ended unseen are missing from the second reading: their time is the process's less
// what the threads seen account for.
QString busiestThreads(const std::map<int, ThreadTime>& before, const std::map<int, ThreadTime>& after,
                       double processSeconds) {
    std::map<QString, long> byName; // the engine's workers share names: summed
    long seen = 0;
    for (const auto& [tid, t] : after) {
        const auto it = before.find(tid);
        const long ticks = t.ticks - (it == before.end() ? 0 : it->second.ticks);
        if (ticks > 0) {
            byName[t.name] += ticks;
            seen += ticks;
        }
    }
    const double tick = double(sysconf(_SC_CLK_TCK));
    std::vector<std::pair<long, QString>> used(byName.size());
    std::transform(byName.begin(), byName.end(), used.begin(), [](const auto& e) {
        return std::pair<long, QString>{e.second, e.first};
    });
    std::sort(used.begin(), used.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList top;
    for (size_t i = 0; i < std::min<size_t>(8, used.size()); ++i)
        top << QStringLiteral("%1 %2 s").arg(used[i].second).arg(used[i].first / tick, 0, 'f', 2);
    top << QStringLiteral("threads that ended unseen %1 s")
               .arg(std::max(0.0, processSeconds - seen / tick), 0, 'f', 2);
    return top.join(QStringLiteral(", "));
}

struct Media {
    std::string main, pip, music, caption;
};

Media makeMedia(const QString& folder, int seconds) {
    const std::string base = folder.toStdString() + "/export-window-" + std::to_string(seconds) + "-";
    Media m{base + "camera.mp4", base + "pip.mp4", base + "music.mp3", base + "caption.png"};
    const auto made = [](const std::string& f) { return QFile::exists(QString::fromStdString(f)); };
    if ((!made(m.main) && !vebench::makeCameraClip(m.main, seconds)) ||
        (!made(m.pip) && !vebench::makePipClip(m.pip, seconds)) ||
        (!made(m.music) && !vebench::makeMusic(m.music, seconds)) ||
        (!made(m.caption) && !vebench::makeCaption(m.caption)))
        return {};
    return m;
}

pj::ProjectItem clipItem(int type, const QString& file, int w, int h, int64_t length, bool sound) {
    pj::ProjectItem it;
    it.materialType = type;
    it.media.strPath = file;
    it.materialPath = file;
    it.media.nTotalTime = length;
    it.media.nWidth = w;
    it.media.nHeight = h;
    it.media.dbAspect = h > 0 ? double(w) / h : 0;
    it.media.bHasAudioTrack = sound ? -1 : 0;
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

// The project, written by the program's own writer; empty when the write failed.
QString writeProject(const QString& folder, const Media& m, int64_t length) {
    pj::ProjectDocument doc;
    pj::ProjectTrack text;
    text.type = pj::kTypeText;
    pj::ProjectItem t = clipItem(pj::kTypeText, QString(), 0, 0, kCaptionSeconds * 1000000LL, false);
    t.displayText = QStringLiteral("Caption");
    pj::ProjectText tx;
    SetTextParamText(tx.TextParam, QStringLiteral("An evening by the river"));
    std::copy_n(u"Sans", 4, tx.TextParam.szFontName);
    tx.TextParam.clrText = 0xFFFFFFFFu;
    tx.TextParam.nFontSize = 48;
    tx.TextParam.dbDuration = kCaptionSeconds;
    const float* cr = vebench::kCaptionRect;
    tx.rcPos = {cr[0], cr[1], cr[2], cr[3]};
    t.texts = {tx};
    text.items = {t};
    doc.tracks.append(text);
    pj::ProjectTrack pip;
    pip.type = pj::kTypePictureInVideo;
    pj::ProjectItem p = clipItem(pj::kTypeVideo, QString::fromStdString(m.pip), 1280, 720, length, false);
    const float* pr = vebench::kPipRect;
    p.mediaPos = {pr[0], pr[1], pr[2], pr[3]};
    pip.items = {p};
    doc.tracks.append(pip);
    pj::ProjectTrack music;
    music.type = pj::kTypeMusic;
    music.items = {clipItem(pj::kTypeMusic, QString::fromStdString(m.music), 0, 0, length, true)};
    doc.tracks.append(music);
    pj::ProjectTrack main;
    main.type = pj::kTypeVideo;
    main.items = {clipItem(pj::kTypeVideo, QString::fromStdString(m.main), 1920, 1080, length, true)};
    doc.tracks.append(main);
    doc.settings.totalTime = length;
    const QString file = folder + "/export-window.pve";
    const pj::PathFolders folders{folder + "/online/", folder + "/program/", folder + "/"};
    return pj::WriteProjectFile(doc, file, folders, false).ok ? file : QString();
}

// One export in this (cold) process. Prints a line the parent reads:
// "result <cpu from the press> <wall> <cpu of the whole process> <w> <h> <fps> <video kbit/s>
// <audio kbit/s> <sample rate> <channels> <codec>".
int runOne(const QString& userFolder, const QString& mediaFolder, int seconds) {
    const int64_t length = seconds * 1000000LL;
    const Media media = makeMedia(mediaFolder, seconds);
    if (media.main.empty())
        return std::printf("FAILED: the media could not be made (ffmpeg with libx264)\n"), 1;
    const QString project = writeProject(userFolder, media, length);
    if (project.isEmpty())
        return std::printf("FAILED: the project could not be written\n"), 1;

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
        return std::printf("FAILED: the editor did not open\n"), 1;
    answer.stop();
    auto* widget = qobject_cast<PlayerWidget*>(w->pnPlay);
    if (!widget || !w->OpenProjectFile(project) ||
        !QTest::qWaitFor([&] { return !pj::IsLoadingProject() && !widget->frame().isNull(); }, 60000))
        return std::printf("FAILED: the project showed no picture\n"), 1;
    QTest::qWait(2000); // a user looks at it before pressing Export

    const QString outFolder = userFolder + QStringLiteral("/out");
    QDir().mkpath(outFolder);
    const QString name = QStringLiteral("export-window");
    int result = -99;
    bool pressed = false, closed = false;
    double cpuAtPress = 0, cpuAtEnd = 0;
    std::map<int, ThreadTime> threadsAtPress, threadsAtEnd;
    QElapsedTimer wall;
    double wallSeconds = 0;
    TVideoParam used;
    // The engine's threads end with the export: their last reading, taken once a second (the
    // reading costs processor time of its own), stands for them.
    QTimer sampler;
    sampler.setInterval(1000);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        for (const auto& [tid, t] : threadTimes())
            threadsAtEnd[tid] = t;
    });
    QTimer poll; // the user's eyes: what is on screen, every 25 ms
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* convert = qobject_cast<TfrmConvert*>(modal)) {
            if (convert->finished() && result == -99) {
                cpuAtEnd = processCpu();
                sampler.stop();
                for (const auto& [tid, t] : threadTimes())
                    threadsAtEnd[tid] = t;
                wallSeconds = wall.elapsed() / 1000.0;
                result = convert->exportResult();
                QMetaObject::invokeMethod(
                    convert, [convert] { convert->btnFrmCloseClick(); }, Qt::QueuedConnection);
            }
        } else if (auto* frm = qobject_cast<TfrmExport*>(modal)) {
            if (!pressed) {
                pressed = true;
                frm->edSaveDir->setText(outFolder);
                frm->edSaveName->setText(name);
                used = g_VideoParam; // the dialog's defaults
                threadsAtPress = threadTimes();
                cpuAtPress = processCpu();
                wall.start();
                sampler.start();
                QMetaObject::invokeMethod(frm->btnExport, &QPushButton::click, Qt::QueuedConnection);
            } else if ((result != -99 || !frm->lastMessage().isEmpty()) && !closed) {
                closed = true;
                if (result == -99)
                    std::printf("FAILED: the dialog said: %s\n", qPrintable(frm->lastMessage()));
                QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
            }
        }
    });
    poll.start();
    w->btnExportClick(w->btnExport);
    poll.stop();
    const double whole = processCpu();
    const QString file =
        outFolder + '/' + name + '.' + (used.strExt.isEmpty() ? QStringLiteral("mp4") : used.strExt);
    const vetest::OutputInfo written = vetest::probeOutput(file.toStdString());
    const int frames = int(seconds * ex::ExportFrameRate(used.fFps));
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
    if (result != 1 || written.videoFrames < frames || !written.hasAudio)
        return std::printf("FAILED: the export returned %d and wrote %d of %d frames%s (%s)\n", result,
                           written.videoFrames, frames, written.hasAudio ? "" : ", no sound",
                           qPrintable(file)),
               1;
    std::printf("  window threads during the export: %s\n",
                qPrintable(busiestThreads(threadsAtPress, threadsAtEnd, cpuAtEnd - cpuAtPress)));
    std::printf("result %.3f %.3f %.3f %d %d %.3f %d %d %d %d %s %s\n", cpuAtEnd - cpuAtPress, wallSeconds,
                whole, written.width, written.height, ex::ExportFrameRate(used.fFps), used.nVideoRate,
                used.nAudioRate, used.nAudioSample, used.nChannels > 0 ? used.nChannels : 2,
                qPrintable(used.strVCode), written.videoCodec.c_str());
    std::fflush(stdout);
    return 0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    KeepFewAllocatorArenas(); // as the program does
    const int seconds = std::max(4, envInt("VANTELO_BENCH_EXPORT_SECONDS", 20));
    const QByteArray keep = qgetenv("VANTELO_BENCH_FOOTAGE");
    if (argc > 2 && QByteArray(argv[1]) == "--one") {
        IsolatedUserFolders folders;
        if (qEnvironmentVariableIsEmpty("DISPLAY") && !bench::UseDesktopSizedScreen(folders.path()))
            return std::printf("the desktop-sized screen could not be described\n"), 1;
        int appArgc = 1;
        char name[] = "export_window_bench";
        char* appArgv[] = {name, nullptr};
        QApplication app(appArgc, appArgv);
        return runOne(folders.path(), QString::fromLocal8Bit(argv[2]), seconds);
    }
    const int rounds = std::clamp(envInt("VANTELO_BENCH_EXPORT_ROUNDS", 3), 1, 9);
    vetest::TempDir dir;
    const QString mediaFolder =
        keep.isEmpty() ? QString::fromStdString(dir.path()) : QString::fromLocal8Bit(keep);
    QDir().mkpath(mediaFolder);
    // Made before the pairs (and on every core), so that no round pays for it.
    const Media media = makeMedia(mediaFolder, seconds);
    if (media.main.empty())
        return std::printf("FAILED: the media could not be made (ffmpeg with libx264)\n"), 1;
    std::printf("export of a %d s project (1080p H.264 main clip with sound, 720p picture in picture, a "
                "text for %d s, music) from the main window with the dialog's defaults, %d pairs after a "
                "warm-up, each window a cold process%s\n",
                seconds, kCaptionSeconds, rounds,
                qEnvironmentVariableIsEmpty("DISPLAY") ? " (offscreen)" : "");
    std::fflush(stdout);

    struct Window {
        bool ok = false;
        double cpu = 0, wall = 0, whole = 0;
        vebench::ReferenceExport reference;
        QString codec;
    };
    const auto window = [&]() {
        Window r;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--one"), mediaFolder});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
            return r;
        for (const QByteArray& line : p.readAll().split('\n')) {
            if (!line.startsWith("result ")) {
                if (line.contains("FAILED") || line.startsWith("  window threads"))
                    std::printf("%s\n", line.constData());
                continue;
            }
            const QList<QByteArray> f = line.split(' ');
            if (f.size() < 13)
                continue;
            r.cpu = f[1].toDouble();
            r.wall = f[2].toDouble();
            r.whole = f[3].toDouble();
            r.reference.width = f[4].toInt();
            r.reference.height = f[5].toInt();
            r.reference.fps = int(f[6].toDouble() + 0.5);
            r.reference.videoKbps = f[7].toInt();
            r.reference.audioKbps = f[8].toInt();
            r.reference.audioRate = f[9].toInt();
            r.reference.channels = f[10].toInt();
            r.codec = QString::fromUtf8(f[12]);
            r.ok = p.exitCode() == 0;
        }
        return r;
    };
    const auto reference = [&](const Window& settings, vebench::RunResult& run) {
        vebench::ReferenceExport ref = settings.reference;
        ref.mainClip = media.main;
        ref.pipClip = media.pip;
        ref.caption = media.caption;
        ref.music = media.music;
        ref.out = dir.file("cli.mp4");
        ref.seconds = seconds;
        ref.captionSeconds = kCaptionSeconds;
        std::remove(ref.out.c_str());
        run = vebench::runFfmpegTimed(vebench::referenceExportArgs(ref));
        return run.ok && vetest::probeOutput(ref.out).videoFrames >= seconds * ref.fps;
    };

    std::vector<double> ratios;
    for (int round = 0; round <= rounds; ++round) {
        const Window w = window();
        if (!w.ok)
            return std::printf("  FAILED: the window's export measured nothing\n"), 1;
        if (w.codec != QLatin1String("h264"))
            return std::printf("  FAILED: the dialog's default wrote %s, not H.264\n", qPrintable(w.codec)),
                   1;
        vebench::RunResult run;
        if (!reference(w, run))
            return std::printf("  FAILED: ffmpeg did not write the file\n"), 1;
        if (round == 0) {
            std::printf("  warm-up: %dx%d at %d fps, %d kbit/s, sound %d kbit/s %d Hz %d channels\n",
                        w.reference.width, w.reference.height, w.reference.fps, w.reference.videoKbps,
                        w.reference.audioKbps, w.reference.audioRate, w.reference.channels);
            continue;
        }
        ratios.push_back(w.cpu / run.cpuSeconds);
        std::printf("  pair %d: window CPU from the press %.2f s (whole process %.2f s), wall %.2f s; ffmpeg "
                    "CPU %.2f s, wall %.2f s; CPU %.3fx\n",
                    round, w.cpu, w.whole, w.wall, run.cpuSeconds, run.seconds, ratios.back());
        std::fflush(stdout);
    }
    const double ratio = median(ratios);
    const bool reached = ratio <= kCpuGoal;
    std::printf(
        "  window CPU / ffmpeg's, per pair: median %.3fx, spread %.3f-%.3fx (goal at most %.2fx): %s\n",
        ratio, *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()), kCpuGoal, reached ? "reached" : "NOT reached");
    return reached ? 0 : 2;
}
