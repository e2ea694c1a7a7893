/*
 * Runs the three closing stages as fixed sequences of calls on a TShutdownSteps object and keeps
 * no state of its own between them. RunCloseQuery's answer is the bDraftsMayGo that RunFormClose
 * expects, and RunFormDestroy comes last because it frees what the earlier stages may still use.
 * The order of the calls is the substance here, and the log lines between them show how far a
 * shutdown got. IsOwnWorkFolder stands apart as the test of whether a folder may be deleted.
 */
#include "shell/ShutdownSequence.h"

#include "core/FolderUtils.h"

#include <QDir>
#include <QFileInfo>

// A new name needs kFavoritesFileCount raised as well: too many names do not compile, while too
// few leave null pointers at the end for the loop in RunFormDestroy.
const char* const kFavoritesFiles[kFavoritesFileCount] = {
    "FavoritesText.js",      "FavoritesVideoEffect.js", "FavoritesTrans.js",
    "FavoritesFilter.js",    "FavoritesOverlay.js",     "FavoritesAnimation.js",
    "FavoritesVideoHead.js", "FavoritesBackGround.js",  "FavoritesMediaAnimation.js",
    "FavoritesMusic.js",     "FavoritesSountEffect.js"};

bool RunCloseQuery(TShutdownSteps& steps) {
    if (steps.IsCanLoadNewProject(true))
        return true;
    steps.ReportSaveFailed();
    return false;
}

void RunFormClose(TShutdownSteps& steps, bool bDraftsMayGo) {
    // Stopped before the drafts folder is dealt with below, so that no timed save brings a draft
    // back after its deletion.
    steps.StopDraftTimer();
    steps.StopAudioRecorder();
    steps.Log(QStringLiteral("Enter form close"));
    steps.DelKeyBoardHook();
    steps.FreeMosaicCtrl();
    steps.FreeDelogoCtrl();
    steps.SaveConfigSetting();
    steps.FreeThreadRefreshTimeLine();
    // The close query saved the project, so the drafts are no longer needed; their
    // absence tells the next start that this run ended normally. A project that could
    // not be saved keeps them, and the next start offers the draft.
    if (bDraftsMayGo)
        steps.DeleteDraftFolder();
    else
        steps.Log(QStringLiteral("Drafts kept: the project could not be saved"));
    steps.Log(QStringLiteral("Exit form close"));
    steps.ClosePlayBar();
    steps.SingleInstanceRelease();
}

void RunFormDestroy(TShutdownSteps& steps) {
    steps.SetDestroying();
    steps.Log(QStringLiteral("Enter form Destroy"));
    if (!steps.ProjectChangedOrUserActed())
        steps.TrackTask(QStringLiteral("跳出用户"), QString());
    steps.Log(QStringLiteral("Form Destroy - DTrackTask"));
    // QString::number keeps six significant digits of a double, so 12345.678 seconds is reported
    // as "12345.7".
    steps.TrackTask(QStringLiteral("软件关闭"), QString::number(steps.SecondsSinceStart()));
    steps.Log(QStringLiteral("Form Destroy - QvUpdaterUninit"));
    steps.UpdaterUninit();
    steps.Log(QStringLiteral("Form Destroy - Free Ctrl"));
    steps.UnloadUpdateLibrary();
    steps.FreeMediaAnimationDurationTime();
    steps.FreeUndoLists();
    steps.Log(QStringLiteral("Form Destroy - rdVEImageCacheClear"));
    steps.ImageCacheClear();
    steps.FreeAllScaleImage();
    steps.Log(QStringLiteral("Form Destroy - FreeVirualVideo"));
    steps.FreeVirualVideo();
    steps.Log(QStringLiteral("Form Destroy - CloseSingleMaterial"));
    steps.CloseSingleMaterialPreview();
    steps.Log(QStringLiteral("Form Destroy - SaveFavoritesHistory"));
    for (const char* file : kFavoritesFiles)
        steps.SaveFavorites(QString::fromLatin1(file));
    steps.FreeAllMaterialCtrl();
    steps.Log(QStringLiteral("Form Destroy - FreeTimeLineItem"));
    steps.FreeTimeLineItem();
    steps.Log(QStringLiteral("Form Destroy - Free pnPlay"));
    steps.FreePlayers();
    steps.DeleteWorkFolder();
    steps.FreeFileInfoPictures();
    steps.FreeSubtitleTimeIcons();
    steps.FreeAllScrollbar();
    steps.Log(QStringLiteral("Form Destroy - DDestroyInstance"));
    steps.DestroyTrackingInstance();
    steps.Log(QStringLiteral("Form Destroy - Exit"));
    // The log lock goes after the last line is written; a new log line in this stage belongs above
    // this point.
    if (steps.LogLockReady()) {
        steps.Log(QStringLiteral("Form Destroy - DeleteCriticalSection g_csWriteLog"));
        steps.DeleteLogLock();
    }
    steps.DeleteVideoCutRecord();
}

bool IsOwnWorkFolder(const QString& folder, const QString& tempRoot) {
    if (folder.trimmed().isEmpty() || tempRoot.trimmed().isEmpty())
        return false;
    // Both paths are made absolute and cleaned so they can be compared as text: "/tmp/a/../b/"
    // becomes "/tmp/b", whose parent is "/tmp". With the trailing slash left on, path() would
    // return the folder itself instead of its parent.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString root = QDir::cleanPath(QFileInfo(tempRoot).absoluteFilePath());
    return QFileInfo(path).path() == root && IsProvenWorkFolder(path);
}
