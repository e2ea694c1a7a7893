#pragma once
// The project file the opening benches read: n items of one clip on the main track, one after the
// other, written by the program's own writer.
#include "project/ProjectFile.h"
#include "project/ProjectModel.h"

#include <QString>
#include <cstdint>

namespace bench {

// Writes "project<w>x<h>-<n>.pve" in folder; empty when the write failed.
inline QString WriteClipProject(const QString& folder, const QString& clip, int items, int width, int height,
                                int64_t itemLength, int64_t clipLength) {
    pj::ProjectDocument doc;
    pj::ProjectTrack main;
    main.type = pj::kTypeVideo;
    for (int i = 0; i < items; ++i) {
        pj::ProjectItem it;
        it.materialType = pj::kTypeVideo;
        it.media.strPath = clip;
        it.materialPath = clip;
        it.media.nTotalTime = clipLength;
        it.media.nWidth = width;
        it.media.nHeight = height;
        it.media.dbAspect = double(width) / height;
        it.media.bHasAudioTrack = -1;
        it.video.nFileType = pj::kTypeVideo;
        it.video.strPath = clip;
        it.video.nStartTimeLine = i * itemLength;
        it.video.nEndTimeLine = it.video.nStartTimeLine + itemLength;
        it.video.nStartCutTime = 0;
        it.video.nEndCutTime = itemLength;
        it.video.nTotalTime = clipLength;
        it.displayText = QStringLiteral("clip.mp4");
        main.items.append(it);
    }
    doc.tracks.append(main);
    doc.settings.totalTime = items * itemLength;
    const QString file =
        QStringLiteral("%1/project%2x%3-%4.pve").arg(folder).arg(width).arg(height).arg(items);
    const pj::PathFolders folders{folder + "/online/", folder + "/program/", folder + "/"};
    if (!pj::WriteProjectFile(doc, file, folders, false).ok)
        return {};
    return file;
}

} // namespace bench
