// Closing the main window: back to the start page, or the three closing stages.
#include "shell/MainFrm.h"

#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/SingleInstance.h"
#include "engine/EngineBridge.h"
#include "engine/EngineEnvironment.h"
#include "keyhook/KeyHook.h"
#include "media/CutdownFrm.h"
#include "media/NetMaterialLoaders.h"
#include "shell/NeighbourServices.h"
#include "shell/ShellGlobals.h"
#include "shell/ShutdownSequence.h"
#include "startpage/StartPage.h"
#include "text/SubtitlePictures.h"
#include "tracking/Tracking.h"
#include "updater/Updater.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

// The closing stages' view of the window and the services it stops.
class TfrmMain::ShutdownAdapter : public TShutdownSteps {
public:
    explicit ShutdownAdapter(TfrmMain* form) : f(form) {}
    void Log(const QString& line) override { WriteLog(line); }
    bool IsCanLoadNewProject(bool bSave) override { return f->IsCanLoadNewProject(bSave); }
    void ReportSaveFailed() override { f->ReportSaveFailed(); }
    void StopDraftTimer() override {
        f->m_TimerSaveDraft->stop();
        f->WaitForDraftWorker(); // no draft may be written once the folder goes
    }
    void StopAudioRecorder() override { ::StopAudioRecorder(); }
    void DelKeyBoardHook() override {
        ::DelKeyBoardHook();
        f->m_bKeyHookInstalled = false;
    }
    void FreeMosaicCtrl() override {}
    void FreeDelogoCtrl() override {}
    void SaveConfigSetting() override { f->SaveConfigSetting(); }
    void FreeThreadRefreshTimeLine() override { f->m_bThumbnailThread = false; }
    void DeleteDraftFolder() override { DeleteFolder(GetDraftDir(false)); }
    void ClosePlayBar() override { f->ClosePlayBar(); }
    void SingleInstanceRelease() override { ::SingleInstanceRelease(); }

    void SetDestroying() override { g_bDestroying = true; }
    bool ProjectChangedOrUserActed() override { return g_bProjectChanged || g_bUserActed; }
    void TrackTask(const QString& task, const QString& detail) override { ::TrackTask(task, detail); }
    double SecondsSinceStart() override { return (GetTickCount() - g_nStartTick) / 1000.0; }
    void UpdaterUninit() override { qvupdater_uninit(); }
    void UnloadUpdateLibrary() override {}
    void FreeMediaAnimationDurationTime() override {}
    void FreeUndoLists() override {}
    void ImageCacheClear() override { eb::EngineImageCacheClear(); }
    void FreeAllScaleImage() override {}
    void FreeVirualVideo() override { f->FreeVirualVideo(); }
    void CloseSingleMaterialPreview() override { f->CloseSingleMaterialPreview(); }
    void SaveFavorites(const QString& fileName) override { ::SaveFavorites(fileName); }
    void FreeAllMaterialCtrl() override { f->FreeAllMaterialCtrl(); }
    void FreeTimeLineItem() override {}
    void FreePlayers() override {
        delete f->pnPlay;
        f->pnPlay = nullptr;
        delete f->pnPlay_SingleMeterial;
        f->pnPlay_SingleMeterial = nullptr;
    }
    void DeleteWorkFolder() override {
        // The text pictures being drawn are waited for first: a worker writing after the folder
        // went would make it again, unmarked, and no later sweep would take it.
        if (f->m_subtitlePictures)
            f->m_subtitlePictures->Stop();
        // Only ever our own private folder under the temp folder, one the program can prove it made.
        if (IsOwnWorkFolder(g_strTempWorkDir, QDir::tempPath()))
            RemoveOwnWorkFolder(g_strTempWorkDir);
        else if (!g_strTempWorkDir.isEmpty())
            WriteLog(QStringLiteral("Work folder left in place: %1").arg(g_strTempWorkDir));
    }
    void FreeFileInfoPictures() override {}
    void FreeSubtitleTimeIcons() override {}
    void FreeAllScrollbar() override {}
    void DestroyTrackingInstance() override { DDestroyInstance(0); }
    bool LogLockReady() override { return g_bLogLockReady; }
    void DeleteLogLock() override { deleteWriteLogLock(); }
    void DeleteVideoCutRecord() override {
        const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                             "/Temp/VideoCutRecord.ini";
        WriteLog(file);
        if (QFileInfo::exists(file))
            QFile::remove(file);
    }

private:
    TfrmMain* f;
};

void TfrmMain::popFile_ExitAppClick(QObject*) {
    m_bExitRequested = true;
    close();
}

void TfrmMain::btnFrmCloseClick(QObject* Sender) {
    if (Sender && Sender == static_cast<QObject*>(btnReturnHome))
        DTrackClick(DGetInstance(0), "其他", "顶部导航栏 返回首页icon");
    if (!g_bIsRecording && !frmCutdown) {
        closeRecordAudioWindow();
        ReturnToStartGuide(0, 0, QString());
        return;
    }
    // The preview and the recorder pause while the question is open (the preview through the
    // bridge, which owns the play status) and go on when the user stays.
    const bool wasPlaying = m_engine && m_engine->IsPreviewPlaying();
    if (wasPlaying)
        m_engine->PauseMaterial(true, false);
    PauseAudioRecorder();
    const int result = ShowMessageTip(this, tr2("frmMain", "strStopRecordAudio"), MSGTIP_TYPE_OKCANCEL);
    if (result == kDlgCancel) {
        ResumeAudioRecorder();
        if (wasPlaying && m_engine->HasVirtualVideo())
            m_engine->PlayMaterial();
        return;
    }
    // The take is finished and listed before the start page comes back.
    btnStopRecordAudioClick(btnFrmClose);
    closeRecordAudioWindow();
    ReturnToStartGuide(0, 0, QString());
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (m_bClosed) {
        event->accept();
        return;
    }
    // A close arriving while a save is waited for (the window is busy) is not taken: the command
    // waiting already goes on once the save has ended.
    if (m_saveWaits > 0) {
        event->ignore();
        return;
    }
    // The system's close command leaves the project for the start page; only the exit
    // command (or closing the start page) ends the program.
    if (!m_bExitRequested) {
        event->ignore();
        // While a start page shows, closing the window closes the page, which ends the program.
        if (m_startPage) {
            m_startPage->reject();
            return;
        }
        if (!g_bTextToVoiceRunning && m_bEditing)
            btnFrmCloseClick(nullptr);
        return;
    }
    // Closing is never refused: a project that could not be saved keeps its drafts.
    m_bDraftsMayGo = FormCloseQuery();
    FormClose();
    event->accept();
    // The window may never have been shown (the start page was closed), so closing it
    // does not count as the last window closing: end the message loop here.
    QCoreApplication::quit();
}

bool TfrmMain::FormCloseQuery() {
    ShutdownAdapter steps(this);
    return RunCloseQuery(steps);
}

void TfrmMain::FormClose() {
    ShutdownAdapter steps(this);
    RunFormClose(steps, m_bDraftsMayGo);
    m_bClosed = true;
    m_bEditing = false;
}

void TfrmMain::FormDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    m_TimerStartDragFile->stop();
    m_TimerReLoad->stop();
    m_TimerLoadOther->stop();
    m_TimerSaveDraft->stop();
    WaitForProjectSave(); // a save asked for is written before the window goes
    WaitForDraftWorker();
    m_netMaterials->StopAll();
    FreeTextWnds();
    ShutdownAdapter steps(this);
    RunFormDestroy(steps);
}
