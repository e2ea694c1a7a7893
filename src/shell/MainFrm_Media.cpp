// The main window's side of the media library: the local media list in the library panel, the
// import commands, and tiles going onto the timeline through the timeline's add path.
#include "shell/MainFrm.h"

#include "core/Log.h"
#include "core/SingleInstance.h"
#include "export/SoundExtraction.h"
#include "media/FileDropTarget.h"
#include "media/LocalMediaList.h"
#include "shell/MainMenus.h"
#include "shell/NeighbourServices.h"
#include "shell/ProjectStore.h"
#include "timeline/DropRules.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineView.h"
#include "widgets/FormSupport.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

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
    // A file that an "/addfile" run put into the list file while the editor runs: taken into the
    // list here, or the editor's next write of its own list would drop it.
    SetInstanceMediaAddedHandler([list = QPointer<TLocalMediaList>(sbVideoList)](const QString& path) {
        if (list)
            list->MergeAddedFile(path);
    });
    // A file such a run refused: listed here as the window's own import lists it, with the same
    // reason in the language in use (the run's terminal line is all its user may otherwise see).
    // Queued: the failure list is modal and the word arrives inside the channel's handler.
    SetInstanceMediaRefusedHandler([list = QPointer<TLocalMediaList>(sbVideoList)](const QString& path) {
        if (list)
            QTimer::singleShot(0, list.data(), [list, path] {
                if (list)
                    list->ImportFiles({path}, false);
            });
    });
    connect(sbVideoList, &TLocalMediaList::addToTimelineRequested, this,
            [this](const QList<TAddVideoInfo>& records, int nAddPos) {
                AddMaterialsToTimeLine(records, nAddPos);
            });
    // A dropped project opens through the same gate as File > Open (the open project is kept).
    connect(sbVideoList, &TLocalMediaList::projectDropped, this,
            [this](const QString& path) { OpenProjectFile(path); });
    // Files dropped anywhere on the window (the timeline keeps drags of tiles).
    new TFileDropTarget(this, [this](const QStringList& paths) { HandleDropFiles(paths); });
    // A click or right click on a tile loads it paused in the single-material player; the list's
    // 500 ms click timer then plays it.
    connect(sbVideoList, &TLocalMediaList::previewRequested, this,
            [this](const TAddVideoInfo& record, bool) { PreviewLibraryMaterial(record); });
    connect(sbVideoList, &TLocalMediaList::previewPlayRequested, this, [this] { PlayLibraryPreview(); });
    connect(sbVideoList, &TLocalMediaList::previewCloseRequested, this,
            [this] { CloseSingleMaterialPreview(); });
    connect(sbVideoList, &TLocalMediaList::convertRequested, this,
            [this](const QString& listFile) { ReturnToStartGuide(0, 1, listFile); });
    // The tile menu's sound extraction: shown for a single file that has sound.
    if (QMenu* menu = sbVideoList->PopupMenu()) {
        // The tile menu has the light look of the window's other pop-up menus.
        menu->setStyleSheet(menus::LightMenuStyle());
        QAction* audio = menu->addAction(
            FormText(QStringLiteral("frmStartGuide"), QStringLiteral("lblFunctionAudioExtract")));
        audio->setObjectName(QStringLiteral("popMaterialOption_Audio"));
        audio->setProperty("langSection", QStringLiteral("frmStartGuide"));
        audio->setProperty("langKey", QStringLiteral("lblFunctionAudioExtract"));
        connect(audio, &QAction::triggered, this, [this] { popMaterialOption_AudioClick(); });
        connect(menu, &QMenu::aboutToShow, audio, [this, audio] {
            const TImageEx* tile = sbVideoList->SelectMeterial();
            ex::SoundSource src;
            audio->setVisible(tile && sbVideoList->multiSelected().size() <= 1 &&
                              ex::SoundSourceOfTile(tile->VideoInfo(), src) &&
                              QFileInfo::exists(src.strPath));
        });
    }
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
    if (!sbVideoList || files.isEmpty())
        return;
    ChooseLibraryTab(0);
    btnTabLocalVideoClick(); // imports show in the local list
    sbVideoList->ImportFiles(files);
}

void TfrmMain::HandleDropFiles(const QStringList& paths) {
    if (!sbVideoList)
        return;
    // Dropped files show up in the media tab.
    ChooseLibraryTab(0);
    btnTabLocalVideoClick();
    sbVideoList->HandleDropFiles(paths);
}

void TfrmMain::ImportMediaFolder(const QString& folder) {
    if (sbVideoList && !folder.isEmpty())
        sbVideoList->ImportFolder(folder);
}

void TfrmMain::AddMaterialsToTimeLine(const QList<TAddVideoInfo>& records, int nAddPos) {
    if (!sbOption || records.isEmpty())
        return;
    // A subtitle file brings its cues in at the play head; the other files go on as materials.
    QList<TAddVideoInfo> materials;
    for (const TAddVideoInfo& info : records) {
        if (info.bSubtitle)
            ImportSRT(info.strPath, g_nSeekTime, false);
        else
            materials.append(info);
    }
    if (materials.isEmpty())
        return;
    const QList<tl::MaterialTile> tiles = localMaterialTiles(materials);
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
    refreshTimelineAfterAdd();
}
