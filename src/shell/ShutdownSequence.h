#pragma once
// The three stages of closing the main window, in their fixed order, over the
// services they stop and free. The main window supplies the services; tests record them.
#include <QString>

class TShutdownSteps {
public:
    virtual ~TShutdownSteps() = default;
    virtual void Log(const QString& line) = 0;

    // Close query.
    // Saves a project with content (a never-saved one under a dated name); false when
    // that failed.
    virtual bool IsCanLoadNewProject(bool bSave) = 0;
    // True when the project that was just saved is on disk (or there was nothing to save).
    virtual bool ProjectSavedOnDisk() = 0;
    virtual void ReportSaveFailed() = 0;

    // Close stage.
    virtual void StopDraftTimer() = 0;
    virtual void StopAudioRecorder() = 0;
    virtual void DelKeyBoardHook() = 0;
    virtual void FreeMosaicCtrl() = 0;
    virtual void FreeDelogoCtrl() = 0;
    virtual void SaveConfigSetting() = 0;
    virtual void FreeThreadRefreshTimeLine() = 0;
    virtual void DeleteDraftFolder() = 0;
    virtual void ClosePlayBar() = 0;
    virtual void SingleInstanceRelease() = 0;

    // Destroy stage.
    virtual void SetDestroying() = 0;
    virtual bool ProjectChangedOrUserActed() = 0;
    virtual void TrackTask(const QString& task, const QString& detail) = 0;
    virtual double SecondsSinceStart() = 0;
    virtual void UpdaterUninit() = 0;
    virtual void UnloadUpdateLibrary() = 0;
    virtual void FreeMediaAnimationDurationTime() = 0;
    virtual void FreeUndoLists() = 0;
    virtual void ImageCacheClear() = 0;
    virtual void FreeAllScaleImage() = 0;
    virtual void FreeVirualVideo() = 0;
    virtual void CloseSingleMaterialPreview() = 0;
    virtual void SaveFavorites(const QString& fileName) = 0;
    virtual void FreeAllMaterialCtrl() = 0;
    virtual void FreeTimeLineItem() = 0;
    virtual void FreePlayers() = 0;
    virtual void DeleteWorkFolder() = 0;
    virtual void FreeFileInfoPictures() = 0;
    virtual void FreeSubtitleTimeIcons() = 0;
    virtual void FreeAllScrollbar() = 0;
    virtual void DestroyTrackingInstance() = 0;
    virtual bool LogLockReady() = 0;
    virtual void DeleteLogLock() = 0;
    virtual void DeleteVideoCutRecord() = 0;
};

// The favourites files, one per online material kind, in the order they are written.
inline constexpr int kFavoritesFileCount = 11;
extern const char* const kFavoritesFiles[kFavoritesFileCount];

// The close query: true when the window may close. A project that could not be
// saved is reported to the user and the window stays open, so no work is lost.
bool RunCloseQuery(TShutdownSteps& steps);
// The close stage: stops everything that could still write or call back.
void RunFormClose(TShutdownSteps& steps);
// The destroy stage: reports, releases, writes the favourites and frees everything.
void RunFormDestroy(TShutdownSteps& steps);

// True only for a work folder of this program: a private "gs_XXXXXX" folder directly
// under tempRoot. The work folder is deleted recursively, so anything else is refused.
bool IsOwnWorkFolder(const QString& folder, const QString& tempRoot);
