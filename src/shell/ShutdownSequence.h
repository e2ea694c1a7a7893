#pragma once
// The three stages of closing the main window, in their fixed order, over the
// services they stop and free. The main window supplies the services; tests record them.
#include <QString>

class TShutdownSteps {
public:
    virtual ~TShutdownSteps() = default;
    virtual void Log(const QString& line) = 0;

    // Close query.
    // Saves a project with content (a never-saved one under a dated name); true when it
    // was written and read back, or when there was nothing to save.
    virtual bool IsCanLoadNewProject(bool bSave) = 0;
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

// The close query: saves the project without asking. Closing is never refused; the
// answer tells whether the drafts may go: false when the project could not be saved,
// which the user is told, so that the next start offers the draft again.
bool RunCloseQuery(TShutdownSteps& steps);
// The close stage: stops everything that could still write or call back. The drafts
// folder is deleted only when bDraftsMayGo.
void RunFormClose(TShutdownSteps& steps, bool bDraftsMayGo);
// The destroy stage: reports, releases, writes the favourites and frees everything.
void RunFormDestroy(TShutdownSteps& steps);

// True only for a work folder of this program directly under tempRoot, one it can prove it made
// (IsProvenWorkFolder: its own hidden name, its mark, a real folder of this user). The work
// folder and what is in it are deleted at the close, so anything else is refused.
bool IsOwnWorkFolder(const QString& folder, const QString& tempRoot);
