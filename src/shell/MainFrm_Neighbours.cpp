// The main window's methods that belong to later subsystems (start page, project
// files, engine bridge), at the least behaviour the life cycle relies on. Each
// subsystem moves its methods into its own folder when it lands.
#include "shell/MainFrm.h"

#include "engine/InContextPreview.h"
#include "engine/SinglePreview.h"
#include "player/PlayerGeometry.h"

#include "engine/EngineBridge.h"
#include "engine/PreviewFacade.h"
#include "media/AddFileFailedFrm.h"
#include "media/LocalMediaList.h"
#include "media/NetMaterialLoaders.h"

#include "core/CrashRestart.h"
#include "core/DataPaths.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/ProductInfo.h"
#include "core/SingleInstance.h"
#include "core/WindowMessages.h"
#include "keyhook/KeyHook.h"
#include "project/ProjectNaming.h"
#include "shell/MoreList.h"
#include "shell/NeighbourServices.h"
#include "shell/ProjectStore.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "startpage/StartGuideFrm.h"
#include "startpage/StartGuideWithToolsFrm.h"
#include "startpage/StartPageRules.h"
#include "startpage/ToolCommands.h"
#include "startpage/ToolLauncher.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomPanel.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <utility>

TStartPage* TfrmMain::startPage() const {
    return m_startPage;
}

bool TfrmMain::ShowStartGuide() {
    TStartPageContext ctx;
    ctx.configDir = GetConfigDir();
    ctx.saveDir = g_strSaveDir;
    ctx.settingFile = SettingFilePath(ctx.configDir);
    ctx.defaultSaveDir = GetDefaultSaveDir();
    ctx.sampleDir = ProgramDataDir() + QStringLiteral("Sample file/");
    ctx.bFirstRun = m_bFirstRun;
    QString type = QStringLiteral("0");
    ReadIniString(g_strLangFile, QStringLiteral("frmStartGuide"), QStringLiteral("StartGuideType"), type);
    std::unique_ptr<TStartPage> page;
    if (sp::UseClassicStartPage(type))
        page = std::make_unique<TfrmStartGuide>(this, ctx);
    else
        page = std::make_unique<TfrmStartGuideWithTools>(this, ctx);
    const bool tabbed = !sp::UseClassicStartPage(type);
    // The tabbed page's "more" list is the main window's "more" menu: with the language sub-menu,
    // where a user who does not read the start language finds another.
    menus::AttachStartPageMoreList(
        page.get(), [this](const QString& key) { return tr2(QStringLiteral("frmMain"), key); },
        [this](menus::Command c) { OnMenuCommand(c); },
        tabbed ? menus::MorePlace::BelowLeftCorner : menus::MorePlace::BelowCentred,
        tabbed ? popShowMore_LangItem : nullptr);
    m_startPage = page.get();
    page->runTool = [this, p = page.get(), tabbed](int code) { RunStartPageTool(p, code, tabbed); };
    // A return from the editor may ask for the recorder or (classic page) the converter at once.
    const bool restartRecord = std::exchange(g_bRestartScreenRecord, false);
    const bool restartConvert = std::exchange(g_bRestartVideoConvert, false) && !tabbed;
    if (restartRecord || restartConvert)
        QTimer::singleShot(0, page.get(), [p = page.get(), restartRecord] {
            if (p->runTool)
                p->runTool(restartRecord ? sp::kToolScreenRecord : sp::kToolConvert);
            if (!restartRecord)
                g_strFileToConvert.clear();
        });
    for (;;) {
        page->setProperty("hiddenForTool", false);
        page->exec();
        if (!page->property("hiddenForTool").toBool())
            break;
        // The page hid itself for a tool run: the editor waits for the tool without blocking its
        // event loop, then shows the page again unless the tool asked to close or made a project.
        if (m_toolLauncher && m_toolLauncher->busy() && !m_bPageToolEnded) {
            QEventLoop wait;
            connect(m_toolLauncher, &TToolLauncher::afterRun, &wait, [&wait] { wait.quit(); });
            wait.exec();
        }
        m_toolPage = nullptr;
        if (tabbed)
            takeToolLanguage(page.get());
        if (sp::TToolOutcome(m_pageToolOutcome) == sp::TToolOutcome::Close) {
            page->m_bRet = false;
            break;
        }
        if (!m_strText2VideoResultIni.isEmpty()) {
            // Text to video from the start page: the project it made is opened in the editor.
            const QString made = sp::ReadToolResult(m_strText2VideoResultIni, QStringLiteral("PVESave"));
            m_strText2VideoResultIni.clear();
            if (!made.isEmpty() && QFileInfo(made).isFile()) {
                WriteLog(QStringLiteral("获取到的文字转视频文件：") + made);
                page->m_bRet = true;
                page->projectFile = made;
                break;
            }
        }
    }
    m_startPage = nullptr;
    g_strSaveDir = page->context().saveDir;
    if (!page->m_bRet)
        return false;
    if (page->projectFile.isEmpty())
        m_nAspectRatio = page->aspectRatio;
    else
        g_strProjectFile = page->projectFile;
    return true;
}

// A tool of the tabbed page hands the interface language back in its exit status (our tools
// offer the choice in their window): the editor and the page go on in it, and it is stored. A
// crashed tool said nothing and changes nothing.
void TfrmMain::takeToolLanguage(TStartPage* page) {
    if (m_pageToolExit < 0)
        return;
    const QString name = sp::LanguageOfToolExit(m_pageToolExit);
    if (!m_strSelectedLang.toLower().contains(name.toLower())) {
        SetLanguage(name);
        if (page)
            page->ReloadTexts();
    }
    GetConfigSetting();
}

void TfrmMain::ReturnToStartGuide(int bRestartScreenRecord, int bRestartVideoConvert,
                                  const QString& strFileToConvert) {
    m_bClosingToStart = true;
    bool saved = false;
    {
        // Saving a large project takes a while: the waiting window shows meanwhile.
        const std::shared_ptr<void> waiting = WaitingForLargeProject();
        saved = IsCanLoadNewProject(true);
    }
    m_bClosingToStart = false;
    // Not written (its file read-only, the disk full): saved elsewhere, left unsaved as the user
    // says, or it stays open, unsaved, and drafting goes on.
    if (!saved && !AskToLeaveUnsaved()) {
        m_TimerSaveDraft->start();
        return;
    }
    DelKeyBoardHook();
    m_bKeyHookInstalled = false;
    m_netMaterials->TerminateAllMaterialThreads();
    // Nothing of the library carries over to the next session: it is loaded anew.
    FreeAllMaterialCtrl();
    SaveConfigSetting();
    m_TimerSaveDraft->stop();
    FreeVirualVideo();
    g_strDraftFile.clear();
    g_strProjectFile.clear();
    m_bFirstRun = false; // the sample is installed once per run
    m_ProjectSession.settings = pj::ProjectSettings();
    g_bProjectChanged = false;
    m_saveNote.closed(); // the next project starts with nothing said
    refreshSaveTip();
    m_bEditing = false;
    ResizePlay();
    // The library shows all its kinds again when the editor comes back.
    if (sbVideoList)
        sbVideoList->ResetTypeFilter();
    // The start page starts the recorder or the converter as soon as it shows.
    g_bRestartScreenRecord = bRestartScreenRecord != 0;
    g_bRestartVideoConvert = bRestartVideoConvert != 0;
    g_strFileToConvert = strFileToConvert;
    hide();
    m_TimerReLoad->start();
}

void TfrmMain::CreateVirualVideo() {
    if (!m_engine || m_engine->HasVirtualVideo())
        return;
    // The project's exact ratio: the player's pixel size is only its rounding.
    const float ratio = vp::PlayerFrameRatio(m_nAspectRatio, m_szCustomFrame);
    m_engine->SetAspectRatio(m_nAspectRatio);
    m_engine->CreateVirualVideo(eb::PlayerViewSink(pnPlay), ratio);
    PlayerVirtualVideoCreated();
}

void TfrmMain::FreeVirualVideo() {
    if (m_engine)
        m_engine->FreeVirualVideo();
}

void TfrmMain::CloseSingleMaterialPreview() {
    // Emptying the project or closing the window: the tried material leaves the timeline first.
    if (m_inContext)
        m_inContext->RemoveInContextPreviewItem();
    if (m_singlePreview) {
        m_singlePreview->CloseSingleMaterialPreview();
        if (m_engine && m_engine->PlayType() == 1)
            m_singlePreview->ReturnToTimelinePlayer(true);
    }
}

void TfrmMain::ClosePlayBar() {
    PlayerClosePlayBar();
}

namespace {
// Projects handed over by second starts, oldest first, each kept until it can be opened: while
// the start-up runs, a load is under way or a dialog of ours works on the open project. They open
// one after another, each as the open-project command opens a file. There is one main window per
// process, the single instance's receiver: the queue is the program's, as the instance's is.
QStringList& handedOverProjects() {
    static QStringList queue;
    return queue;
}
} // namespace

bool TfrmMain::event(QEvent* e) {
    if (const TMessageEvent* m = AsMessage(e); m && m->msg == WM_OPENPROJECT) {
        WriteLog(QStringLiteral("---------------WMOPENPROJECT"));
        // Every path handed over since the last word, taken at once: a later word does not bring
        // them back, and starts at the same moment are all queued.
        for (const QString& path : TakeHandedOverPaths()) {
            if (!QFileInfo(path).isFile())
                continue;
            WriteLog(QStringLiteral("strOpenFile:%1").arg(path));
            if (pj::HasProjectExtension(path))
                handedOverProjects().append(path);
        }
        openHandedOverProject();
        return true;
    }
    return QWidget::event(e);
}

QStringList TfrmMain::handedOverProjectsWaiting() const {
    return handedOverProjects();
}

void TfrmMain::queueProjectToOpen(const QString& path) {
    // The project the start was asked for came before any handed over while the start-up asked
    // its questions: it opens first, so the last one asked for is the one that stays open.
    handedOverProjects().prepend(path);
    // From the event loop: the caller's own start-up or load ends first.
    QTimer::singleShot(0, this, &TfrmMain::openHandedOverProject);
}

void TfrmMain::openHandedOverProject() {
    // Looks again shortly whether the editor is free for the next handed-over project.
    auto waitToOpenHandedOver = [this] {
        if (!m_TimerHandedOver) {
            m_TimerHandedOver = new QTimer(this);
            m_TimerHandedOver->setSingleShot(true);
            m_TimerHandedOver->setInterval(200);
            connect(m_TimerHandedOver, &QTimer::timeout, this, &TfrmMain::openHandedOverProject);
        }
        if (!m_TimerHandedOver->isActive())
            m_TimerHandedOver->start();
    };
    if (m_bClosed)
        handedOverProjects().clear(); // the editor is gone: nothing opens any more
    if (handedOverProjects().isEmpty())
        return;
    if (m_startPage && m_startPage->isVisible()) {
        // Either start page closes and the editor opens the first project; the others follow
        // once it is open.
        m_startPage->OpenHandedProject(handedOverProjects().takeFirst());
        if (!handedOverProjects().isEmpty())
            waitToOpenHandedOver();
        return;
    }
    // The start-up has not reached the editor yet, a load runs, or the export dialog, a packing,
    // an aspect change works on the open project: it is not replaced under them, and the handed
    // projects wait until they are done.
    QWidget* modal = QApplication::activeModalWidget();
    if (!m_bEditing || pj::IsLoadingProject() || (modal && modal != this)) {
        if (!m_TimerHandedOver || !m_TimerHandedOver->isActive())
            WriteLog(QStringLiteral("WMOPENPROJECT kept until the editor is free: %1")
                         .arg(handedOverProjects().join(QStringLiteral(", "))));
        waitToOpenHandedOver();
        return;
    }
    // The open project is saved (or left, unchanged) exactly as the open command does it.
    const QString next = handedOverProjects().takeFirst();
    if (!QFileInfo(next).isFile()) {
        WriteLog(QStringLiteral("WMOPENPROJECT: gone before it could be opened: %1").arg(next));
    } else if (!OpenProjectFile(next)) {
        // The open project could not be saved and the user chose to stay with it: the projects
        // still waiting are not opened over it, each to ask the same again. The user is told
        // which were not opened: they were asked for, and nothing else would say so.
        QStringList notOpened{next};
        notOpened += handedOverProjects();
        handedOverProjects().clear();
        WriteLog(QStringLiteral("WMOPENPROJECT: the open project stays; not opened: %1")
                     .arg(notOpened.join(QStringLiteral(", "))));
        QStringList names;
        for (const QString& path : notOpened)
            names << QDir::toNativeSeparators(path);
        ShowMessageTip(this,
                       tr2("frmMain", "strHandedOverNotOpened")
                           .replace(QStringLiteral("%s"), names.join(QLatin1Char('\n'))),
                       MSGTIP_TYPE_OK);
        return;
    }
    if (!handedOverProjects().isEmpty())
        waitToOpenHandedOver(); // the next once this one has loaded
}
