// The main window's methods that belong to later subsystems (start page, project
// files, engine bridge), at the least behaviour the life cycle relies on. Each
// subsystem moves its methods into its own folder when it lands.
#include "shell/MainFrm.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/SingleInstance.h"
#include "core/WindowMessages.h"
#include "keyhook/KeyHook.h"
#include "shell/NeighbourServices.h"
#include "shell/ShellGlobals.h"
#include "shell/StartGuideStandIn.h"

#include <QFileInfo>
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
    g_bProjectChanged = false;
    m_bEditing = false;
    ResizePlay();
    setWindowOpacity(0.0);
    m_TimerReLoad->start();
}

bool TfrmMain::GetLastIsExceptExit() {
    QString draft, project;
    const bool found = ReadDraftRecord(GetDraftDir(false), draft, project);
    g_strDraftFile = draft;
    g_strProjectFile = project;
    return found;
}

bool TfrmMain::IsCanLoadNewProject(bool) {
    // The editor holds no tracks until the timeline lands, so there is nothing to save.
    return true;
}

void TfrmMain::SaveOpenRecently(const QString& strFile, bool, bool) {
    WriteLog(QStringLiteral("SaveOpenRecently: %1").arg(strFile));
}

void TfrmMain::RefreshMenuRecently() {}

void TfrmMain::CreateVirualVideo() {
    if (!g_hVirualVideo)
        g_hVirualVideo = EngineCreateVirtualVideo();
}

void TfrmMain::FreeVirualVideo() {
    if (g_hVirualVideo) {
        EngineDestroyVirtualVideo(g_hVirualVideo);
        g_hVirualVideo = nullptr;
    }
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
