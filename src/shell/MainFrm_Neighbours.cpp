// The main window's methods that belong to later subsystems (start page, project
// files, engine bridge), at the least behaviour the life cycle relies on. Each
// subsystem moves its methods into its own folder when it lands.
#include "shell/MainFrm.h"

#include "engine/EngineBridge.h"
#include "videoengine/widget/PlayerWidget.h"

#include "core/CrashRestart.h"
#include "core/DataPaths.h"
#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/ProductInfo.h"
#include "core/SingleInstance.h"
#include "core/WindowMessages.h"
#include "keyhook/KeyHook.h"
#include "project/ProjectFile.h"
#include "project/ProjectPaths.h"
#include "project/ProjectReader.h"
#include "project/ProjectTimelineBinding.h"
#include "project/ProjectWriter.h"
#include "shell/NeighbourServices.h"
#include "shell/ProjectStore.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "shell/StartGuideStandIn.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomPanel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSlider>
#include <QTimer>

namespace {

// The folders the path prefixes of a project file stand for.
void fillProjectFolders(pj::ProjectSession& session) {
    session.folders.onlineDir = GetConfigDir() + QStringLiteral("Net Materials/");
    session.folders.programDir = ProgramDataDir();
    session.textToAudioDir = GetConfigDir() + QStringLiteral("TextToAudioTemp/");
}

} // namespace

bool TfrmMain::ShowStartGuide() {
    StartGuideStandIn page(this);
    if (page.exec() != QDialog::Accepted)
        return false;
    if (!page.chosenProject().isEmpty())
        g_strProjectFile = page.chosenProject();
    return true;
}

void TfrmMain::ReturnToStartGuide(int, int, const QString&) {
    if (!IsCanLoadNewProject(true)) {
        ShowMessageTip(this, tr2("frmMain", "strSaveProjectFailed"), MSGTIP_TYPE_OK);
        return;
    }
    DelKeyBoardHook();
    m_bKeyHookInstalled = false;
    SaveConfigSetting();
    m_TimerSaveDraft->stop();
    FreeVirualVideo();
    g_strDraftFile.clear();
    g_strProjectFile.clear();
    m_ProjectSession.settings = pj::ProjectSettings();
    g_bProjectChanged = false;
    m_bEditing = false;
    ResizePlay();
    hide();
    m_TimerReLoad->start();
}

bool TfrmMain::GetLastIsExceptExit() {
    QString draft, project;
    const bool found = ReadDraftRecord(GetDraftDir(false), draft, project);
    g_strDraftFile = draft;
    g_strProjectFile = project;
    return found;
}

bool TfrmMain::IsCanLoadNewProject(bool bSave) {
    // No recording and no edit panel can be open yet, so there is nothing to stop first.
    m_TimerSaveDraft->stop();
    const bool hasItems = RowsHoldItems(g_ListItem);
    if (g_strProjectFile.isEmpty() && !hasItems)
        return true; // an empty, never-saved project: nothing to keep
    // A saved project that was not changed stays as it is on disk.
    if (!g_strProjectFile.isEmpty() && !g_bProjectChanged && QFileInfo(g_strProjectFile).isFile())
        return true;
    if (!bSave)
        return true;

    fillProjectFolders(m_ProjectSession);
    pj::ProjectSettings& settings = m_ProjectSession.settings;
    settings.productVersion = g_strProductVersion;
    settings.aspectRatio = m_nAspectRatio;
    settings.timeZoom = sbOption ? sbOption->ZoomLevel() : tl::kZoomNewProject;
    settings.totalTime = std::max(g_nTotalTime, RowsEnd(g_ListItem));
    settings.seekTime = g_nSeekTime;
    const pj::ProjectDocument doc = pj::TakeProjectSnapshot(g_ListItem, m_ProjectSession);
    QString path = g_strProjectFile;
    QString error;
    bool ok = false;
    if (path.isEmpty()) {
        // Never saved: a dated name in the save folder, never over an existing file.
        const QString folder = g_strSaveDir.isEmpty() ? GetDefaultSaveDir() : g_strSaveDir;
        QDir().mkpath(folder);
        path = DatedProjectPath(folder, QDateTime::currentDateTime());
        m_ProjectSession.folders.projectDir = pj::FolderOf(path);
        ok = WriteNewFileVerified(path, pj::WriteProjectBytes(doc, m_ProjectSession.folders, false), &error);
    } else {
        // Replaced atomically, then read back.
        m_ProjectSession.folders.projectDir = pj::FolderOf(path);
        const pj::SaveOutcome out = pj::WriteProjectFile(doc, path, m_ProjectSession.folders, false);
        error = out.error;
        ok = out.ok &&
             FileHoldsBytes(path, pj::WriteProjectBytes(doc, m_ProjectSession.folders, false), &error);
    }
    if (!ok) {
        WriteLog(QStringLiteral("Project not saved: %1").arg(error));
        return false;
    }
    WriteLog(QStringLiteral("Project saved: %1").arg(path));
    g_strProjectFile = path;
    g_bProjectChanged = false;
    SaveOpenRecently(path, false, true);
    // Saved and read back: the drafts are no longer needed.
    DeleteFolder(GetDraftDir(false));
    g_strDraftFile.clear();
    UpdateCrashRestartPaths(g_strDraftFile, g_strProjectFile);
    return true;
}

void TfrmMain::SaveOpenRecently(const QString& strFile, bool, bool bSaveRecently) {
    WriteLog(QStringLiteral("SaveOpenRecently: %1").arg(strFile));
    if (bSaveRecently && !AddToRecentList(GetConfigDir() + QStringLiteral("Recently.ini"), strFile))
        WriteLog(QStringLiteral("Recent list not written"));
}

void LoadProject(const QString& strFile, bool bLoadDraftProject, bool bAddToRecently) {
    if (frmMain)
        frmMain->LoadProjectFile(strFile, bLoadDraftProject, bAddToRecently);
}

void TfrmMain::LoadProjectFile(const QString& strFile, bool bLoadDraftProject, bool bAddToRecently) {
    WriteLog(QStringLiteral("LoadProject: %1%2").arg(strFile, bLoadDraftProject ? " (draft)" : ""));
    fillProjectFolders(m_ProjectSession);
    pj::LoadEnvironment env;
    env.folders = m_ProjectSession.folders;
    env.folders.projectDir.clear(); // the reader takes the file's folder
    env.textToAudioDir = m_ProjectSession.textToAudioDir;
    env.probe = m_ProjectSession.probe;
    const pj::LoadResult result = pj::ReadProjectFile(strFile, env);
    // A file without a timeline opens as an empty project, as before.
    if (result.status != pj::LoadStatus::Loaded && result.status != pj::LoadStatus::NoTimeLine) {
        WriteLog(QStringLiteral("LoadProject: %1 is not a project file %2").arg(strFile, result.error));
        return;
    }
    if (!bLoadDraftProject)
        g_strProjectFile = strFile;
    FreeVirualVideo(); // the previous project's engine objects go with its rows
    ResetTimelineForSession();
    if (!sbOption)
        return;
    m_ProjectSession.settings = result.doc.settings;
    m_nAspectRatio = result.doc.settings.aspectRatio;
    g_bIsLoadingProject = -1;
    pj::BuildTimeline(result.doc, sbOption->rows());
    g_bIsLoadingProject = 0;
    g_nTotalTime = std::max(result.doc.settings.totalTime, RowsEnd(g_ListItem));
    // Mirroring the loaded rows into the engine is not an edit of the project.
    const bool bChanged = g_bProjectChanged;
    CreateVirualVideo();
    if (m_engine && m_engine->LoadAllScenes())
        g_nTotalTime = std::max(g_nTotalTime, RowsEnd(g_ListItem));
    g_bProjectChanged = bChanged;
    sbOption->ReposeTimeLineItem();
    sbOption->RefreshImgTimeLine(g_nTotalTime, true);
    if (pnZoom)
        pnZoom->tbTimeZoom->setValue(result.doc.settings.timeZoom);
    if (bAddToRecently && !bLoadDraftProject)
        SaveOpenRecently(strFile, false, true);
}

void TfrmMain::RefreshMenuRecently() {}

void TfrmMain::CreateVirualVideo() {
    if (g_hVirualVideo || !m_engine)
        return;
    const float ratio =
        pnPlay && pnPlay->height() > 0 ? float(pnPlay->width()) / float(pnPlay->height()) : 16.0f / 9.0f;
    m_engine->SetAspectRatio(m_nAspectRatio);
    if (m_engine->CreateVirualVideo(qobject_cast<PlayerWidget*>(pnPlay), ratio))
        g_hVirualVideo = m_engine->VirtualVideo();
}

void TfrmMain::FreeVirualVideo() {
    if (m_engine)
        m_engine->FreeVirualVideo();
    g_hVirualVideo = nullptr;
}

void TfrmMain::CloseSingleMaterialPreview() {}

void TfrmMain::ClosePlayBar() {}

bool TfrmMain::event(QEvent* e) {
    if (const TMessageEvent* m = AsMessage(e); m && m->msg == WM_OPENPROJECT) {
        WriteLog(QStringLiteral("---------------WMOPENPROJECT"));
        const TInstanceShareData* view = InstanceView();
        if (!view)
            return true;
        const QString path = InstancePath(*view);
        if (!QFileInfo(path).isFile())
            return true;
        WriteLog(QStringLiteral("strOpenFile:%1").arg(path));
        if (QFileInfo(path).suffix() != QLatin1String("pve"))
            return true;
        if (QWidget* page = findChild<StartGuideStandIn*>(); page && page->isVisible()) {
            g_strProjectFile = path;
            static_cast<StartGuideStandIn*>(page)->accept();
        } else if (IsCanLoadNewProject(true)) {
            LoadProject(path, false, true);
        }
        return true;
    }
    return QWidget::event(e);
}
