// The main window's methods that belong to later subsystems (start page, project
// files, engine bridge), at the least behaviour the life cycle relies on. Each
// subsystem moves its methods into its own folder when it lands.
#include "shell/MainFrm.h"

#include "engine/EngineBridge.h"
#include "videoengine/widget/PlayerWidget.h"

#include "core/CrashRestart.h"
#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/ProductInfo.h"
#include "core/SingleInstance.h"
#include "core/WindowMessages.h"
#include "keyhook/KeyHook.h"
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
    g_ProjectCarry.clear();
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
    const bool hasItems = RowsHoldItems(g_ListItem) || g_ProjectCarry.hasItems();
    if (g_strProjectFile.isEmpty() && !hasItems)
        return true; // an empty, never-saved project: nothing to keep
    // A saved project that was not changed stays as it is on disk.
    if (!g_strProjectFile.isEmpty() && !g_bProjectChanged && QFileInfo(g_strProjectFile).isFile())
        return true;
    if (!bSave)
        return true;

    TProjectState state;
    state.strVersion = g_strProductVersion;
    state.nAspectRatio = m_nAspectRatio;
    state.nTimeZoom = sbOption ? sbOption->ZoomLevel() : tl::kZoomNewProject;
    state.nTotalTime = std::max(g_nTotalTime, RowsEnd(g_ListItem));
    state.nSeekTime = g_nSeekTime;
    const QByteArray bytes = ProjectFileText(ProjectJson(g_ListItem, g_ProjectCarry, state));
    QString path = g_strProjectFile;
    QString error;
    bool ok = false;
    if (path.isEmpty()) {
        // Never saved: a dated name in the save folder, never over an existing file.
        const QString folder = g_strSaveDir.isEmpty() ? GetDefaultSaveDir() : g_strSaveDir;
        QDir().mkpath(folder);
        path = DatedProjectPath(folder, QDateTime::currentDateTime());
        ok = WriteNewFileVerified(path, bytes, &error);
    } else {
        ok = ReplaceFileVerified(path, bytes, &error);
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
    QFile file(strFile);
    const std::optional<QJsonObject> project =
        file.open(QIODevice::ReadOnly) ? ParseProjectFile(file.readAll()) : std::nullopt;
    if (!project) {
        WriteLog(QStringLiteral("LoadProject: %1 is not a project file").arg(strFile));
        return;
    }
    if (!bLoadDraftProject)
        g_strProjectFile = strFile;
    ResetTimelineForSession();
    if (!sbOption)
        return;
    m_nAspectRatio = project->value(QStringLiteral("AspectRation")).toInt(0);
    g_bIsLoadingProject = -1;
    g_nTotalTime = PlaceProject(*project, sbOption->rows(), sbOption->TimeRatioPtr(), g_ProjectCarry);
    g_bIsLoadingProject = 0;
    sbOption->ReposeTimeLineItem();
    sbOption->RefreshImgTimeLine(g_nTotalTime, true);
    const int zoom = project->value(QStringLiteral("TimeZoom")).toInt(333);
    if (pnZoom)
        pnZoom->tbTimeZoom->setValue(zoom);
    if (bAddToRecently && !bLoadDraftProject)
        SaveOpenRecently(strFile, false, true);
}

void TfrmMain::RefreshMenuRecently() {}

void TfrmMain::CreateVirualVideo() {
    if (g_hVirualVideo || !m_engine)
        return;
    const float ratio =
        pnPlay && pnPlay->height() > 0 ? float(pnPlay->width()) / float(pnPlay->height()) : 16.0f / 9.0f;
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
