// The main window's side of the media library: the local media list in the library panel, the
// import commands, and tiles going onto the timeline through the timeline's add path.
#include "shell/MainFrm.h"

#include "media/LocalMediaList.h"
#include "shell/NeighbourServices.h"
#include "shell/ProjectStore.h"
#include "timeline/DropRules.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineView.h"

#include <QFileInfo>
#include <QMimeData>

namespace {
// Local files as the timeline takes them: kind "video" (pictures and sound files included;
// the record tells which).
QList<tl::MaterialTile> localMaterialTiles(const QList<TAddVideoInfo>& records) {
    QList<tl::MaterialTile> tiles;
    for (const TAddVideoInfo& info : records) {
        tl::MaterialTile tile;
        tile.FnType = Material_TYPE_VIDEO;
        tile.FAddVideoInfo = info;
        tile.FstrDisplayText = QFileInfo(info.strPath).fileName();
        tile.strMaterialPath = info.strPath;
        tiles.append(tile);
    }
    return tiles;
}
} // namespace

void TfrmMain::createMediaLibrary() {
    sbVideoList = new TLocalMediaList(pnMaterial);
    connect(sbVideoList, &TLocalMediaList::addToTimelineRequested, this,
            [this](const QList<TAddVideoInfo>& records, int nAddPos) {
                AddMaterialsToTimeLine(records, nAddPos);
            });
    // A click on a tile previews it in the single-material player.
    connect(sbVideoList, &TLocalMediaList::previewRequested, this,
            [this](const TAddVideoInfo& record) { PreviewLibraryMaterial(record); });
    connect(sbVideoList, &TLocalMediaList::projectDropped, this, [this](const QString& path) {
        if (IsCanLoadNewProject(true))
            LoadProject(path, false, true);
    });
    connect(sbVideoList, &TLocalMediaList::convertRequested, this,
            [this](const QString& listFile) { ReturnToStartGuide(0, 1, listFile); });
    // Tiles dragged onto the timeline arrive in its own format.
    sbVideoList->SetDragDataHandler([](QMimeData* mime, const QList<TAddVideoInfo>& records) {
        mime->setData(QLatin1String(tl::kMaterialMimeType),
                      tl::encodeMaterialDrag(localMaterialTiles(records)));
    });
}

void TfrmMain::popAdd_FilesClick() {
    if (sbVideoList)
        sbVideoList->popAdd_FilesClick();
}

void TfrmMain::popAdd_FolderClick() {
    if (sbVideoList)
        sbVideoList->popAdd_FolderClick();
}

void TfrmMain::popAdd_SubtitleClick() {
    if (sbVideoList)
        sbVideoList->popAdd_SubtitleClick();
}

void TfrmMain::ImportMediaFiles(const QStringList& files) {
    if (sbVideoList && !files.isEmpty())
        sbVideoList->ImportFiles(files);
}

void TfrmMain::ImportMediaFolder(const QString& folder) {
    if (sbVideoList && !folder.isEmpty())
        sbVideoList->ImportFolder(folder);
}

void TfrmMain::AddMaterialsToTimeLine(const QList<TAddVideoInfo>& records, int nAddPos) {
    if (!sbOption || records.isEmpty())
        return;
    const QList<tl::MaterialTile> tiles = localMaterialTiles(records);
    tl::TimelineEditor& editor = sbOption->editor();
    if (tiles.size() == 1 && nAddPos < 0) {
        const tl::MaterialTile& tile = tiles.first();
        // Local videos and pictures go to the main track; audio to a track of its kind.
        const int lineType =
            tile.FAddVideoInfo.bAudio && !tile.FAddVideoInfo.bImage ? -1 : Material_TYPE_VIDEO;
        editor.AddMaterialToTimeLine(&tile, lineType == Material_TYPE_VIDEO ? -1 : lineType, true, false,
                                     nullptr, -1);
    } else {
        editor.AddSelectLocalMaterialToTimeLine(tiles, nullptr, false, -1);
    }
    sbOption->ReposeTimeLineItem();
    sbOption->RefreshImgTimeLine(std::max(g_nTotalTime, RowsEnd(g_ListItem)), true);
    sbOption->viewport()->update();
}
