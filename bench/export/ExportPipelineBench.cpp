// The export pipeline (snapshot → export thread → engine) on a camera-like 1080p30 project: a main
// track of three clips, a picture-in-video clip, two captions and music, exported to H.264 veryfast
// 8 Mbit/s with AAC. Beside it the ffmpeg command line doing the same composition with the same
// encoder settings (a ratio), and peak memory. No transitions: none ships with the program yet.
// Exits with 1 when the export did not write the whole film (every frame, with sound).
// VANTELO_BENCH_EXPORT_SECONDS sets the length (default 60 s).
#include "../videoengine/BenchFootage.h"
#include "export/ExportGlobals.h"
#include "export/ThreadExport.h"
#include "support/OutputProbe.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

int px(float fraction, int size) {
    return static_cast<int>(fraction * size + 0.5f);
}

} // namespace

// The same composition is described twice, as an ExportPlan for the export thread and as a filter
// graph for ffmpeg, so a change to one has to be made in the other or the ratio compares different
// work. Only the samples and the pipeline's own output decide the exit code; a failed ffmpeg run
// is printed and nothing more.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 60;
    if (const char* env = getenv("VANTELO_BENCH_EXPORT_SECONDS"))
        seconds = std::max(6, atoi(env));
    // Rounded down to a multiple of three so that three whole-second cuts fill the film exactly:
    // 62 becomes 60, with cuts of 20 s. Text that is not a number reads as 0 and is raised to 6
    // above.
    seconds -= seconds % 3;
    vetest::TempDir dir;
    const std::string mainClip = dir.file("camera.mp4"), pipClip = dir.file("pip.mp4"),
                      music = dir.file("music.mp3"), caption = dir.file("caption.png");
    if (!vebench::makeCameraClip(mainClip, seconds) || !vebench::makePipClip(pipClip, seconds) ||
        !vebench::makeMusic(music, seconds) || !vebench::makeCaption(caption)) {
        printf("export pipeline: FAILED: could not make the sample files\n");
        return 1;
    }
    // Plan times are in microseconds: for 60 s, third is 20,000,000 and end is 60,000,000.
    const int64_t S = 1000000, third = int64_t(seconds / 3) * S, end = int64_t(seconds) * S;
    const float* pr = vebench::kPipRect;
    const float* cr = vebench::kCaptionRect;

    ex::ExportPlan plan;
    // The main track: three cuts of the camera clip, played in reverse order of the source.
    for (int i = 0; i < 3; ++i) {
        // For a 60 s film the first cut plays source 40 to 60 s at 0 to 20 s, the second 20 to 40
        // s at 20 to 40 s, and the third 0 to 20 s at 40 to 60 s. Each cut is as long as its place
        // on the timeline.
        ex::PlanItem clip;
        clip.nRowType = clip.nKind = Material_TYPE_VIDEO;
        clip.strMaterial = QString::fromStdString(mainClip);
        clip.nStart = i * third;
        clip.nEnd = (i + 1) * third;
        clip.nCutStart = (2 - i) * third;
        clip.nCutEnd = (3 - i) * third;
        plan.items.append(clip);
    }
    ex::PlanItem pip;
    pip.nRowType = Material_TYPE_PICTUREINVIDEO;
    pip.nKind = Material_TYPE_VIDEO; // what the project gives a clip on a picture-in-video row
    pip.strMaterial = QString::fromStdString(pipClip);
    // Only the two ends are set; the starts keep PlanItem's own defaults.
    pip.nEnd = pip.nCutEnd = end;
    pip.rc = SLIDE_RECT{pr[0], pr[1], pr[2], pr[3]};
    pip.nPipLevel = 0;
    plan.items.append(pip);
    // One plan item carries both captions, and the times are set on the texts rather than on the
    // item.
    ex::PlanItem texts;
    texts.nRowType = texts.nKind = Material_TYPE_TEXT;
    for (int i = 0; i < 2; ++i) {
        ex::PlanText t;
        t.strPicture = QString::fromStdString(caption);
        t.rcPos = SLIDE_RECT{cr[0], cr[1], cr[2], cr[3]};
        // The captions meet at the middle without a gap: 0 to 30 s and 30 to 60 s in a 60 s film.
        t.nStart = i * end / 2;
        t.nEnd = (i + 1) * end / 2;
        texts.texts.append(t);
    }
    plan.items.append(texts);
    ex::PlanItem song;
    song.nRowType = song.nKind = Material_TYPE_MUSIC;
    song.strMaterial = QString::fromStdString(music);
    song.nEnd = song.nCutEnd = end;
    plan.items.append(song);

    // Size, frame rate, bit rates, sample rate, channels and codecs repeat the values in the
    // ffmpeg arguments below; change them together.
    TVideoParam param;
    param.szFrame = {1920, 1080};
    param.fFps = 30;
    param.nVideoRate = 8000;
    param.nAudioRate = 128;
    param.nAudioSample = 44100;
    param.nChannels = 2;
    param.strExt = QStringLiteral("mp4");
    param.strVCode = QStringLiteral("libx264");
    param.strACode = QStringLiteral("aac");
    const std::string out = dir.file("pipeline.mp4");
    const long peakBefore = vebench::ownPeakKb();
    // The clock starts before the job is constructed, so the constructor's work counts as pipeline
    // time. The result and the written file are looked at only after wait() has returned.
    const Clock::time_point start = Clock::now();
    TThreadExport job(plan, param, TSize{1920, 1080}, QString::fromStdString(out));
    job.wait();
    const double pipelineSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long pipelinePeak = std::max(vebench::ownPeakKb(), peakBefore);

    // The command line: the three cuts concatenated, the picture in picture and the captions
    // overlaid, the main clip's sound mixed with the music, the same encoder settings.
    const int pipX = px(pr[0], 1920), pipY = px(pr[1], 1080);
    // The rectangles hold left, top, right and bottom, so a size is the difference of two rounded
    // edges. With edges at 0.2505 and 0.501 of 1080 that is 541 - 271 = 270; rounding the size by
    // itself would give 271 and move the far edge by a pixel.
    const int pipW = px(pr[2], 1920) - pipX, pipH = px(pr[3], 1080) - pipY;
    const int capX = px(cr[0], 1920), capY = px(cr[1], 1080);
    const int capW = px(cr[2], 1920) - capX, capH = px(cr[3], 1080) - capY;
    const std::string t = std::to_string(seconds / 3);
    std::string filters;
    for (int i = 0; i < 3; ++i) {
        // The multiplication comes first and seconds divides by three, so these are the plan's cut
        // points in whole seconds: 40:60, 20:40 and 0:20 for 60 s.
        const std::string from = std::to_string((2 - i) * seconds / 3),
                          to = std::to_string((3 - i) * seconds / 3);
        // A trimmed piece keeps its source time stamps; subtracting the first one makes it start
        // at zero, as concat expects of each segment.
        filters += "[0:v]trim=" + from + ":" + to + ",setpts=PTS-STARTPTS[v" + std::to_string(i) + "];";
        filters += "[0:a]atrim=" + from + ":" + to + ",asetpts=PTS-STARTPTS[a" + std::to_string(i) + "];";
    }
    filters += "[v0][a0][v1][a1][v2][a2]concat=n=3:v=1:a=1[mv][ma];";
    filters += "[1:v]scale=" + std::to_string(pipW) + ":" + std::to_string(pipH) +
               "[p];[mv][p]overlay=" + std::to_string(pipX) + ":" + std::to_string(pipY) + "[o];";
    // The rgba format keeps the caption's transparency for the overlay. One overlay over the whole
    // film stands for both captions, since they share picture and place and follow each other
    // directly.
    filters += "[2:v]scale=" + std::to_string(capW) + ":" + std::to_string(capH) +
               ",format=rgba[c];[o][c]overlay=" + std::to_string(capX) + ":" + std::to_string(capY) +
               ",format=yuv420p[v];";
    // duration=first ends the mix with the main clip's sound, whatever the length of the music.
    filters += "[ma][3:a]amix=inputs=2:duration=first[m]";
    // The order of the inputs gives the numbers used in the filters: 0 camera, 1 picture in
    // picture, 2 caption, 3 music. The looped caption never ends by itself, so -frames:v has to
    // stop the output, at 1800 frames for 60 s.
    std::vector<std::string> cli = {"-i",
                                    mainClip,
                                    "-i",
                                    pipClip,
                                    "-loop",
                                    "1",
                                    "-framerate",
                                    "30",
                                    "-i",
                                    caption,
                                    "-i",
                                    music,
                                    "-filter_complex",
                                    filters,
                                    "-map",
                                    "[v]",
                                    "-map",
                                    "[m]",
                                    "-frames:v",
                                    std::to_string(seconds * 30),
                                    "-c:v",
                                    "libx264",
                                    "-preset",
                                    "veryfast",
                                    "-b:v",
                                    "8000k",
                                    "-r",
                                    "30",
                                    "-pix_fmt",
                                    "yuv420p",
                                    "-c:a",
                                    "aac",
                                    "-b:a",
                                    "128k",
                                    "-ar",
                                    "44100",
                                    "-ac",
                                    "2",
                                    dir.file("cli.mp4")};
    // Run after the export has finished, so the two do not compete for the processor.
    const vebench::RunResult commandLine = vebench::runFfmpegTimed(cli);

    printf("export pipeline, %d s 1080p30 project (3 main clips, picture in video, 2 captions, music) "
           "to H.264 veryfast 8 Mbit/s + AAC:\n",
           seconds);
    printf("  pipeline %6.1f s, peak memory %ld MB%s\n", pipelineSeconds, pipelinePeak / 1024,
           job.result() == 1 ? "" : "  FAILED");
    printf("  ffmpeg   %6.1f s, peak memory %ld MB%s\n", commandLine.seconds, commandLine.peakKb / 1024,
           commandLine.ok ? "" : "  FAILED");
    // Above 1 the pipeline was the faster one: 30 s for ffmpeg against 20 s prints 1.50x.
    printf("  pipeline vs the command line: %.2fx\n", commandLine.seconds / pipelineSeconds);
    const vetest::OutputInfo written = vetest::probeOutput(out);
    // The file is probed as well as the job's result, so a job that reports success but wrote too
    // few frames or no sound still fails. Extra frames pass.
    if (job.result() != 1 || !written.hasVideo || !written.hasAudio || written.videoFrames < seconds * 30) {
        printf("  FAILED: the export wrote %d of %d frames%s\n", written.videoFrames, seconds * 30,
               written.hasAudio ? "" : ", no sound");
        return 1;
    }
    return 0;
}
