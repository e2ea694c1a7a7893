// A subtitle project of n cues (default 20,000; 572000 for a long event's film) saved as the
// program saves it and read back as the program opens it: the file's bytes a cue (and the full
// form's for comparison), the time of the write and of the read, and the memory the read takes
// above what the process held before it (peak resident size). Exits with 1 when the read lost a
// cue or refused the file.
#include "project/ProjectFile.h"
#include "project/ProjectReader.h"
#include "project/ProjectWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

long peakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Cues as the subtitle import makes them: the style file as material, the words in the item's
// display text and its one text, the style's font, colours and place.
pj::ProjectDocument subtitleProject(const QString& style, int n) {
    pj::ProjectDocument d;
    pj::ProjectTrack main;
    main.type = pj::kTypeVideo;
    pj::ProjectTrack subtitles;
    subtitles.type = pj::kTypeTextAudio;
    subtitles.items.reserve(n);
    for (int i = 0; i < n; ++i) {
        pj::ProjectItem cue;
        cue.materialType = pj::kTypeText;
        cue.media.strPath = style;
        cue.media.bImage = kTrue;
        cue.materialPath = style;
        cue.materialTypeText = QStringLiteral("sub");
        cue.subtitleStyle = style;
        cue.video.nFileType = pj::kTypeText;
        cue.video.nStartTimeLine = int64_t(i) * 2000000;
        cue.video.nEndTimeLine = cue.video.nStartTimeLine + 1800000;
        cue.media.nTotalTime = 1800000;
        cue.displayText = QStringLiteral("Words of the cue number %1").arg(i);
        pj::ProjectText text;
        SetTextParamText(text.TextParam, cue.displayText);
        std::copy_n(u"Noto Sans CJK SC", 16, text.TextParam.szFontName);
        text.TextParam.nFontSize = 40;
        text.TextParam.clrText = 0xFFFFFF;
        text.TextParam.nStrokeSize = 2;
        text.TextParam.nAlignment = 1;
        text.rcPos = {0.1f, 0.85f, 0.9f, 0.95f};
        cue.texts = {text};
        subtitles.items << cue;
    }
    d.tracks = {main, subtitles};
    return d;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    QTemporaryDir dir;
    const QString style = dir.filePath("program/TextStyle/subtitle/style01.json");
    const QString file = dir.filePath("proj/subtitles.pve");
    pj::PathFolders folders{dir.filePath("config/Net Materials/"), dir.filePath("program/"),
                            dir.filePath("proj/")};
    qint64 fullBytes = 0, writeNs = 0;
    {
        const pj::ProjectDocument doc = subtitleProject(style, n);
        fullBytes = pj::WriteProjectBytes(doc, folders, false, pj::ProjectForm::Full).size();
        QElapsedTimer t;
        t.start();
        const pj::SaveOutcome saved = pj::WriteProjectFile(doc, file, folders, false);
        writeNs = t.nsecsElapsed();
        if (!saved.ok) {
            std::printf("FAILED: %s\n", qPrintable(saved.error));
            return 1;
        }
    }
    const qint64 bytes = QFileInfo(file).size();
    const long before = peakMiB();
    QElapsedTimer t;
    t.start();
    pj::LoadEnvironment env;
    env.folders = folders;
    const pj::LoadResult r = pj::ReadProjectFile(file, env);
    const qint64 readNs = t.nsecsElapsed();
    const long after = peakMiB();
    int read = 0;
    for (const pj::ProjectTrack& track : r.doc.tracks)
        read += int(track.items.size());

    std::printf("subtitle_project_bench: %d cues\n", n);
    std::printf("  file (compact)   %10.1f MB, %6.0f bytes a cue\n", bytes / 1048576.0, double(bytes) / n);
    std::printf("  full form        %10.1f MB, %6.0f bytes a cue\n", fullBytes / 1048576.0,
                double(fullBytes) / n);
    std::printf("  write            %10.0f ms\n", writeNs / 1e6);
    std::printf("  read             %10.0f ms\n", readNs / 1e6);
    std::printf("  read's peak      %10ld MB above the %ld MB held before\n", after - before, before);
    if (r.status != pj::LoadStatus::Loaded || read != n) {
        std::printf("FAILED: status %d, %d of %d cues read (%s)\n", int(r.status), read, n,
                    qPrintable(r.error));
        return 1;
    }
    return 0;
}
