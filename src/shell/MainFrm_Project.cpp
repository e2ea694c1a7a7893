// The main window's project commands: the gate before another project, new, open, save,
// save as, the title-bar rename, the recent list, the drafts and the threaded load with its
// progress window. The file formats and the worker threads are in the project library; this
// file wires them to the window.
#include "core/PathNames.h"
#include "shell/MainFrm.h"

#include "clipedit/ClipEditPanel.h"

#include "core/CrashRestart.h"
#include "core/DataPaths.h"
#include "core/DialogFolders.h"
#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/FrameSnap.h"
#include "core/Log.h"
#include "core/MemIniFile.h"
#include "core/MessageTipTypes.h"
#include "core/ProductInfo.h"
#include "core/WindowTurns.h"
#include "engine/EngineBridge.h"
#include "engine/EngineObjectsBuild.h"
#include "engine/SinglePreview.h"
#include "export/ExportFrm.h"
#include "project/CoverHistory.h"
#include "project/LoadProjectFrm.h"
#include "project/ProjectAspect.h"
#include "project/ProjectInfoPanel.h"
#include "project/ProjectNameLook.h"
#include "project/ProjectNaming.h"
#include "project/ProjectPaths.h"
#include "project/ProjectReader.h"
#include "project/ProjectTimelineBinding.h"
#include "project/ProjectWriter.h"
#include "project/RecentLists.h"
#include "project/SaveFailureLanguage.h"
#include "project/SavedProjectBook.h"
#include "shell/MainTimelineHost.h"
#include "shell/NeighbourServices.h"
#include "shell/PanelLayout.h"
#include "shell/ProjectStore.h"
#include "shell/RecentProjects.h"
#include "shell/Satellites.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomPanel.h"
#include "widgets/FormSupport.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"
#include "widgets/WaitingFrm.h"
#include "widgets/WindowsToastFrm.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <memory>

namespace {

// The cover the timeline offers: the picture of the first clip of the first main row (none for
// a main row without clips); without a main row nothing (the cover entry stays as it was).
pj::TimelineCover timelineCover() {
    pj::TimelineCover cover;
    if (g_ListItem)
        for (PTimeLineItem row : *g_ListItem)
            if (row && row->nType == Material_TYPE_VIDEO) {
                cover.hasMainRow = true;
                if (row->lstItem && !row->lstItem->isEmpty())
                    cover.picture = row->lstItem->first()->CoverPicture();
                break;
            }
    return cover;
}

// The question for a project whose file cannot be written: "Save as…" (kDlgYes), "Don't save"
// (kDlgNo) or Cancel, side by side within the box, each named for what it does.
int askSaveAsOrLeave(QWidget* owner, const QString& text) {
    TfrmMessageTip box(owner);
    box.SetCaption(text);
    box.SetType(MSGTIP_TYPE_YESNOCANCEL);
    box.SetShowIconAndClose(true, true);
    box.btnYes->SetCaption(FormText("frmMain", "strLeaveSaveAs"));
    box.btnNo->SetCaption(FormText("frmMain", "strLeaveWithoutSaving"));
    const int gap = (box.width() - box.btnYes->width() - box.btnNo->width() - box.btnCancel->width()) / 4;
    box.btnYes->move(gap, box.btnYes->y());
    box.btnNo->move(box.btnYes->x() + box.btnYes->width() + gap, box.btnNo->y());
    box.btnCancel->move(box.btnNo->x() + box.btnNo->width() + gap, box.btnCancel->y());
    box.exec();
    return box.m_nRet;
}

void rememberSaveAsFolder(const QString& folder) {
    MemIniFile ini(SettingFilePath(GetConfigDir()));
    ini.writeString(QStringLiteral("Common"), QStringLiteral("SavePveProjectDir"), folder);
    if (!ini.updateFile())
        WriteLog(QStringLiteral("SavePveProjectDir not written"));
}

} // namespace

// ------------------------------------------------------------------ controls

void TfrmMain::createProjectControls() {
    pnAutoSave = new QWidget(pnTitle);
    pnAutoSave->setObjectName(QStringLiteral("pnAutoSave"));
    imgSaveOK = new QLabel(QStringLiteral("\u2713"), pnAutoSave);
    imgSaveOK->setObjectName(QStringLiteral("imgSaveOK"));
    imgSaveOK->setStyleSheet(QStringLiteral("color:#3CC878;"));
    imgSaveOK->hide();
    lblSaveTip = new QLabel(pnAutoSave);
    lblSaveTip->setObjectName(QStringLiteral("lblSaveTip"));
    lblSaveTip->setStyleSheet(QStringLiteral("color:#9C9C9C;"));
    edProjectName = new QLineEdit(pnTitle);
    edProjectName->setObjectName(QStringLiteral("edProjectName"));
    edProjectName->setFrame(false);
    edProjectName->setStyleSheet(QStringLiteral("color:#FFFFFF;background:#2D2821;"));
    edProjectName->hide();
    // Enter, the focus going elsewhere, or a press outside the box commits the rename.
    connect(edProjectName, &QLineEdit::editingFinished, this, [this] { CommitProjectRename(); });
    new pj::RenameBoxCommit(edProjectName, [this] { CommitProjectRename(); });
    new pj::ProjectNameLook(lblProjectName, [this] { lblProjectNameClick(); });
    lblProjectName->setCursor(Qt::IBeamCursor);

    pnEdit_ProjectMsg = new TProjectInfoPanel(pnEdit);
    m_draftTicker = std::make_unique<pj::DraftTicker>();
    m_draftTicker->makeJob = [this] {
        pj::DraftJob job;
        job.doc = pj::TakeProjectSnapshot(g_ListItem, projectSession());
        job.folders = m_ProjectSession.folders;
        job.draftDir = GetDraftDir(true);
        job.projectFile = g_strProjectFile;
        job.oldDraft = g_strDraftFile;
        job.when = QDateTime::currentDateTime();
        return job;
    };
    // The draft kept after a failed save is written on its worker too; the window is busy meanwhile.
    m_draftTicker->waitFor = [this](QThread& worker) {
        if (!isVisible())
            return; // the ticker blocks on it
        QEventLoop loop;
        connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
        if (worker.isFinished())
            return;
        ++m_saveWaits;
        const std::shared_ptr<void> busy = WaitingForProjectSave();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        --m_saveWaits;
    };
    m_draftTicker->done = [this](const pj::DraftOutcome& out) {
        if (!out.ok) {
            // The next tick tries again. The user hears of it once, with the reason, while drafts
            // keep failing: the note goes on showing the last draft that is on disk, which the
            // work since then is not in.
            if (!m_draftFailureTold) {
                m_draftFailureTold = true;
                if (!m_draftFailureQuiet)
                    ShowNoticeTip(this,
                                  tr2("frmMain", "strDraftNotWritten")
                                      .replace(QStringLiteral("%s"),
                                               pj::SaveFailureReason(out.systemError, GetDraftDir(false),
                                                                     pj::SaveFailureTextsOfLanguage())));
            }
            return;
        }
        m_draftFailureTold = false; // drafts work again: a later failure is told again
        g_strDraftFile = out.draftFile;
        UpdateCrashRestartPaths(g_strDraftFile, g_strProjectFile);
        // The time the draft holds the project of, not when its write ended.
        m_saveNote.draftWritten(out.when.isValid() ? out.when.time() : QTime::currentTime());
        refreshSaveTip();
    };
}

void TfrmMain::layoutProjectControls() {
    if (!pnAutoSave)
        return;
    lblSaveTip->adjustSize();
    imgSaveOK->adjustSize();
    const int tickW = imgSaveOK->isVisible() ? imgSaveOK->width() + ScaleByDpi(4) : 0;
    imgSaveOK->move(0, 0);
    lblSaveTip->move(tickW, 0);
    pnAutoSave->resize(lblSaveTip->x() + lblSaveTip->width(),
                       std::max(lblSaveTip->height(), imgSaveOK->height()));
    // Right of the menu labels, which here follow the File menu picture in the title bar.
    const QWidget* left = lblMenu_Help ? static_cast<QWidget*>(lblMenu_Help) : imgMenu_FileMenu;
    pnAutoSave->move(ScaleByDpi(16) + left->x() + left->width(),
                     imgMenu_FileMenu->y() + (imgMenu_FileMenu->height() - pnAutoSave->height()) / 2);
    pnAutoSave->raise();
    ReposlblProjectNameLeftAndWidth();
    if (pnEdit_ProjectMsg) {
        const int top = ScaleByDpi(34);
        pnEdit_ProjectMsg->setGeometry(0, top, pnEdit->width(), std::max(0, pnEdit->height() - top));
    }
}

void TfrmMain::noteProjectChanged() {
    RefreshExportState(); // every change of the items passes here, a project's loading too
    // Objects the engine builds for an item are no edit: the edit that asked for them was told.
    if (eb::EngineObjectsBuilding())
        return;
    const SaveNote::Says before = m_saveNote.says();
    m_saveNote.changed(undoDepth(), sbOption && sbOption->editor().IsApplyingStep());
    if (m_saveNote.says() != before) // most edits leave the note as it is: no new layout then
        refreshSaveTip();
    compareWithFileLater();
}

namespace {
// The walk of a project this large for each burst of edits would be felt; its note follows the undo
// history alone.
constexpr int kMostItemsCompared = 5000;

int itemCount(const QList<PTimeLineItem>* rows) {
    int n = 0;
    if (rows)
        for (const PTimeLineItem r : *rows)
            if (r && r->lstItem)
                n += int(r->lstItem->size());
    return n;
}
} // namespace

SaveNote::Content TfrmMain::projectContent(pj::ProjectDocument doc) const {
    doc.settings.seekTime = 0;
    doc.settings.timeZoom = 0;
    return [doc = std::move(doc), folders = m_ProjectSession.folders] {
        return pj::WriteProjectBytes(doc, folders, false);
    };
}

SaveNote::Content TfrmMain::projectContentNow() {
    return projectContent(pj::TakeProjectSnapshot(g_ListItem, projectSession()));
}

void TfrmMain::compareWithFileLater() {
    if (m_fileCompareQueued || !m_saveNote.wantsContent())
        return;
    m_fileCompareQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_fileCompareQueued = false;
        if (!m_saveNote.wantsContent() || itemCount(g_ListItem) > kMostItemsCompared)
            return;
        const SaveNote::Says before = m_saveNote.says();
        m_saveNote.contentIs(projectContentNow()());
        if (m_saveNote.says() != before)
            refreshSaveTip();
    });
}

int TfrmMain::undoDepth() const {
    return sbOption ? sbOption->editor().UndoDepth() : 0;
}

void TfrmMain::refreshSaveTip() {
    if (!lblSaveTip)
        return;
    const QString key = m_saveNote.textKey();
    if (key.isEmpty())
        lblSaveTip->clear();
    else
        lblSaveTip->setText(
            tr2("frmMain", key)
                .replace(QStringLiteral("%s"), QLocale().toString(m_saveNote.time(), QLocale::ShortFormat)));
    if (imgSaveOK)
        imgSaveOK->setVisible(m_saveNote.tick());
    layoutProjectControls();
}

void TfrmMain::ReposlblProjectNameLeftAndWidth() {
    if (!lblProjectName || !lblMenu_Help || !btnReturnHome)
        return;
    // The free strip of the title bar: after the menus and the auto-save note, before the
    // buttons on the right.
    int gapLeft = lblMenu_Help->x() + lblMenu_Help->width();
    if (pnAutoSave && pnAutoSave->isVisibleTo(pnTitle))
        gapLeft = std::max(gapLeft, pnAutoSave->x() + pnAutoSave->width());
    // The tool buttons with their words stand left of the home button: the name ends before them.
    int gapRight = btnReturnHome->x();
    for (const QWidget* tool :
         {static_cast<QWidget*>(btnRecord), static_cast<QWidget*>(lblRecord),
          static_cast<QWidget*>(btnVideoConvert), static_cast<QWidget*>(lblVideoConvert),
          static_cast<QWidget*>(btnText2Video), static_cast<QWidget*>(lblText2Video)})
        if (tool && tool->parentWidget() == pnTitle && tool->isVisibleTo(pnTitle))
            gapRight = std::min(gapRight, tool->x());
    const QString full = lblProjectName->property("fullName").toString();
    const QFontMetrics fm(lblProjectName->font());
    const panels::NameSlot slot = panels::ProjectNameSlot(gapLeft, gapRight, fm.horizontalAdvance(full));
    lblProjectName->setText(slot.cut ? fm.elidedText(full, Qt::ElideRight, slot.width) : full);
    lblProjectName->setGeometry(slot.left, lblMenu_Help->y(), slot.width, lblMenu_Help->height());
}

void TfrmMain::showProjectName() {
    lblProjectName->setProperty("fullName",
                                g_strProjectFile.isEmpty() ? QString() : pj::ProjectTitle(g_strProjectFile));
    ReposlblProjectNameLeftAndWidth();
    ReturnProjectInfoView();
}

void TfrmMain::ReturnProjectInfoView() {
    if (!pnEdit_ProjectMsg)
        return;
    pnEdit_ProjectMsg->show();
    if (!g_strProjectFile.isEmpty()) {
        pnEdit_ProjectMsg->ShowProject(g_strProjectFile, QString(), QString());
    } else {
        // The folder the untitled project will be saved in, and where its "Save as" opens.
        pnEdit_ProjectMsg->ShowProject(QString(), tr2("frmMain", "lblStrNoNameProject"), ProjectSaveFolder());
    }
}

void TfrmMain::SetProjectRatioAndFPS(int nWidth, int nHeight, float fFps) {
    if (pnEdit_ProjectMsg)
        pnEdit_ProjectMsg->SetProjectRatioAndFPS(nWidth, nHeight, fFps);
}

TfrmLoadProject* TfrmMain::LoadProjectWindow() const {
    return m_frmLoadProject;
}

// ------------------------------------------------------------------ saving

pj::ProjectSession& TfrmMain::projectSession() {
    m_ProjectSession.folders.onlineDir = GetConfigDir() + QStringLiteral("Net Materials/");
    m_ProjectSession.folders.programDir = ProgramDataDir();
    m_ProjectSession.textToAudioDir = GetConfigDir() + QStringLiteral("TextToAudioTemp/");
    m_ProjectSession.projectChanged = &g_bProjectChanged;
    m_ProjectSession.userActive = &g_bUserActed;
    pj::ProjectSettings& settings = m_ProjectSession.settings;
    settings.productVersion = g_strProductVersion;
    settings.aspectRatio = m_nAspectRatio;
    // A custom frame is stored with its size, so the project reads back in its own shape.
    settings.customWidth = m_nAspectRatio == -1 ? m_szCustomFrame.width() : 0;
    settings.customHeight = m_nAspectRatio == -1 ? m_szCustomFrame.height() : 0;
    settings.timeZoom = sbOption ? sbOption->ZoomLevel() : tl::kZoomNewProject;
    settings.totalTime = std::max(g_nTotalTime, RowsEnd(g_ListItem));
    settings.seekTime = g_nSeekTime;
    return m_ProjectSession;
}

void TfrmMain::startProjectSave(const QString& path, pj::SaveTarget target, std::function<void(bool)> after) {
    // An open property panel is committed first, as every other command does: the file then holds
    // what the undo history holds, and an Undo or Cancel later cannot leave its values on disk
    // behind a title that says saved.
    if (m_timelineHost)
        m_timelineHost->CloseEdit(true);
    // No draft while the save runs: the save's end removes the drafts, and starts the timer again.
    m_TimerSaveDraft->stop();
    // The snapshot is all this thread does; the JSON and the checked write run on the worker.
    pj::ProjectSaveJob job;
    job.doc = pj::TakeProjectSnapshot(g_ListItem, projectSession());
    m_saveNote.saveStarted(undoDepth(), projectContent(job.doc));
    job.folders = m_ProjectSession.folders;
    job.file = path;
    job.target = target;
    const uint64_t edits = g_nProjectEdits;
    // Closed back to the start page, a project that is not a recent work becomes a draft.
    const bool bListRecently = !m_bClosingToStart;
    m_lastAskedSaveFile = path;
    m_projectSaves->Start(std::move(job),
                          [this, path, edits, bListRecently, after](const pj::SaveOutcome& out) {
                              // The note follows the worker's outcome: the file holds the snapshot
                              // taken above, or is as it was.
                              m_saveNote.saveEnded(out.ok, QTime::currentTime());
                              const bool ok = projectSaveEnded(path, out, edits, bListRecently);
                              if (after)
                                  after(ok);
                          });
}

bool TfrmMain::projectSaveEnded(const QString& path, const pj::SaveOutcome& out, uint64_t editsAtSnapshot,
                                bool bListRecently) {
    if (!out.ok) {
        WriteLog(QStringLiteral("Project not saved: %1").arg(out.error));
        m_lastSaveFailure = out;
        m_lastSaveFailedFile = path;
        return false;
    }
    WriteLog(QStringLiteral("Project saved: %1").arg(path));
    // The file holds the project as it was at the snapshot: an edit made while the worker wrote is
    // still unsaved, and the note does not say saved.
    const bool whole = g_nProjectEdits == editsAtSnapshot;
    if (g_bProjectChanged)
        g_bUserActed = true;
    if (whole)
        g_bProjectChanged = false;
    // The project's one bookkeeping step after the write: current file, listing and cover, drafts.
    WaitForDraftWorker(); // a draft being written would bring the folder back
    pj::SavedProjectBookkeeping book;
    book.configDir = GetConfigDir();
    book.draftDir = GetDraftDir(false);
    book.bListRecently = bListRecently;
    const pj::TimelineCover cover = timelineCover();
    book.cover = &cover;
    if (pj::RecordProjectSave(path, book, {g_strProjectFile, g_strDraftFile}) != pj::ListedIn::Nothing)
        RefreshMenuRecently();
    else
        WriteLog(QStringLiteral("SaveOpenRecently: %1 not listed").arg(path));
    RestartAutoSave(); // the note, the crash restart's paths, and the draft timer again
    return true;
}

bool TfrmMain::saveProjectTo(const QString& path, pj::SaveTarget target) {
    bool saved = false;
    startProjectSave(path, target, [&saved](bool ok) { saved = ok; });
    WaitForProjectSave(); // delivers this save's end before it returns
    return saved;
}

bool TfrmMain::IsProjectSaving() const {
    return m_projectSaves->IsBusy();
}

void TfrmMain::WaitForProjectSave() {
    if (!m_projectSaves->IsBusy())
        return;
    if (!isVisible()) {
        m_projectSaves->WaitAll();
        return;
    }
    // Busy, not frozen: the waiting window (modal) animates, paints and timers go on, input waits
    // until the save has ended. The close command coming meanwhile is refused (closeEvent).
    ++m_saveWaits;
    const std::shared_ptr<void> busy = WaitingForProjectSave();
    while (m_projectSaves->IsBusy())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    --m_saveWaits;
}

QString TfrmMain::plainSaveFile() const {
    return IsProjectSaving() && !m_lastAskedSaveFile.isEmpty() ? m_lastAskedSaveFile : g_strProjectFile;
}

void TfrmMain::ReportSaveFailed() {
    // The changes are still only in memory: a draft written now keeps them for the next start.
    // Where the configuration folder is on the same full disk this fails too, and nothing is
    // promised then.
    // Not saved: the note shows the draft's time, or that it is not saved.
    // The message below tells whether the draft was written: no notice of its own then.
    m_draftFailureQuiet = true;
    const bool draftKept = m_draftTicker && m_draftTicker->WriteNow().ok;
    m_draftFailureQuiet = false;
    refreshSaveTip();
    // A failed write leaves what stood there: the file being replaced, or the project's own file
    // when it was saved under another name. A project never saved has no file to speak of.
    const bool fileOnDisk = QFileInfo::exists(m_lastSaveFailedFile) ||
                            (!g_strProjectFile.isEmpty() && QFileInfo::exists(g_strProjectFile));
    ShowMessageTip(this,
                   pj::SaveFailedMessage(m_lastSaveFailure, m_lastSaveFailedFile, fileOnDisk, draftKept,
                                         pj::SaveFailureTextsOfLanguage()),
                   MSGTIP_TYPE_OK);
}

bool TfrmMain::IsCanLoadNewProject(bool bSave) {
    // A running take ends first: it lands on the timeline and is saved with the project.
    GetbRecordAudioIsShow(true);
    // A save still running ends first (a failed one is told): what follows reads its file.
    WaitForProjectSave();
    // Nothing to keep: an empty, never-saved project. The draft timer stays as it was.
    const bool hasItems = RowsHoldItems(g_ListItem);
    const bool hasFile = !g_strProjectFile.isEmpty() && QFileInfo(g_strProjectFile).isFile();
    if (!hasFile && !hasItems)
        return true;
    m_TimerSaveDraft->stop();
    WaitForDraftWorker();
    // A saved project that was not changed stays as it is on disk.
    if (hasFile && !g_bProjectChanged)
        return true;
    if (!bSave)
        return true;

    QString path = g_strProjectFile;
    pj::SaveTarget target = pj::SaveTarget::Replace;
    if (path.isEmpty()) {
        // Never saved: a dated name in the save folder, never over an existing file.
        if (g_strSaveDir.isEmpty())
            g_strSaveDir = ProjectSaveFolder();
        path = DatedProjectPath(g_strSaveDir, QDateTime::currentDateTime());
        target = pj::SaveTarget::NewOnly;
    }
    if (!saveProjectTo(path, target))
        return false;
    m_TimerSaveDraft->stop(); // the next project starts the timer
    return true;
}

void TfrmMain::popFile_SaveProjectClick(QObject* Sender) {
    if (pj::IsLoadingProject())
        return;
    const QString file = plainSaveFile();
    if (file.isEmpty()) {
        popFile_SaveAsClick(Sender);
        return;
    }
    // The write runs on while the user works on; its end shows "Saved", or tells why not.
    startProjectSave(file, pj::SaveTarget::Replace, [this](bool ok) {
        if (ok)
            return;
        ReportSaveFailed();
        m_TimerSaveDraft->start();
    });
}

QString TfrmMain::askSaveAsFile() {
    QString base = tr2("msgMain", "strDefaultProjectName");
    if (base.isEmpty() || base == QLatin1String("???"))
        base = QStringLiteral("KorvelProject");
    // The dialog opens where the project is, or for an untitled one in the save folder the
    // information panel names, with a name that is free there. (The folder of the last "Save as"
    // is remembered for the settings file but does not lead the dialog elsewhere.)
    const QString folder = SaveAsDialogFolder();
    const QString suggestion = pj::SuggestSaveAsName(folder, base);
    m_TimerSaveDraft->stop();
    QString filter = tr2("msgMain", "strProjectFilter");
    filter = filter.section(u'|', 0, 0); // "Project files (*.pve)"
    return QFileDialog::getSaveFileName(this, tr2("msgMain", "strSaveProjectTitle"),
                                        QDir(folder).filePath(suggestion), filter);
}

void TfrmMain::popFile_SaveAsClick(QObject*) {
    if (pj::IsLoadingProject())
        return;
    const QString file = askSaveAsFile();
    if (file.isEmpty()) {
        m_TimerSaveDraft->start();
        return;
    }
    SaveProjectAs(file, SaveWait::No);
}

bool TfrmMain::AskToLeaveUnsaved() {
    // The project's file could not be written (a read-only file, a full disk): the user saves it
    // elsewhere, leaves it without saving, or stays with it. Nothing here promises a restore.
    // Kept meanwhile as a draft, as after every failed save; the question does not lean on it.
    m_draftFailureQuiet = true;
    if (m_draftTicker)
        m_draftTicker->WriteNow();
    m_draftFailureQuiet = false;
    refreshSaveTip();
    for (;;) {
        const pj::SaveFailureTexts texts = pj::SaveFailureTextsOfLanguage();
        const bool fileOnDisk = QFileInfo::exists(m_lastSaveFailedFile) ||
                                (!g_strProjectFile.isEmpty() && QFileInfo::exists(g_strProjectFile));
        const QString text =
            QString(texts.failed)
                .replace(QStringLiteral("%s"),
                         pj::SaveFailureReason(m_lastSaveFailure.systemError, m_lastSaveFailedFile, texts)) +
            QLatin1Char('\n') + (fileOnDisk ? texts.fileUnchanged : texts.notSaved) + QLatin1Char('\n') +
            tr2("frmMain", "strLeaveUnsavedAsk");
        const int answer = askSaveAsOrLeave(this, text);
        if (answer == kDlgNo) {
            // The user's word: the changes go, and so do the drafts that kept them (no later
            // start offers what the user threw away).
            WriteLog(QStringLiteral("The project is left without saving: %1").arg(g_strProjectFile));
            WaitForDraftWorker();
            DeleteFolder(GetDraftDir(false));
            g_strDraftFile.clear();
            g_bProjectChanged = false;
            return true;
        }
        if (answer != kDlgYes)
            return false;
        const QString file = askSaveAsFile();
        // A cancelled dialog, or a Save as that failed too (told on its own): asked again.
        if (!file.isEmpty() && SaveProjectAs(file, SaveWait::Yes))
            return true;
    }
}

bool TfrmMain::SaveProjectAs(const QString& strFile, SaveWait wait) {
    const QString file = pj::WithProjectExtension(strFile);
    const auto saved = std::make_shared<bool>(false);
    startProjectSave(file, pj::SaveTarget::Replace, [this, file, saved](bool ok) {
        *saved = ok;
        if (!ok) {
            ReportSaveFailed();
            m_TimerSaveDraft->start();
            return;
        }
        showProjectName();
        rememberSaveAsFolder(QFileInfo(file).absolutePath() + u'/');
    });
    if (wait == SaveWait::No)
        return true;
    WaitForProjectSave();
    return *saved;
}

// ------------------------------------------------------------------ opening

namespace {
// From this many timeline items on, emptying the project shows the waiting window.
constexpr int kFreeWithWaitingItemCount = 6;

int timelineItemCount() {
    int n = 0;
    if (g_ListItem)
        for (PTimeLineItem row : *g_ListItem)
            if (row && row->lstItem)
                n += int(row->lstItem->size());
    return n;
}

// After a project is started or opened, the export dialog (once created) shows the output
// settings of its selected format for the new project's shape.
void refreshExportFormat(QWidget* owner) {
    if (auto* frm = owner->findChild<TfrmExport*>(QString(), Qt::FindDirectChildrenOnly))
        frm->SelectFormat(frm->selectedIndex());
}
} // namespace

void TfrmMain::popFixedSubRegion_NewProject(int nNewObj) {
    if (pj::IsLoadingProject())
        return;
    // Not written: saved elsewhere, left unsaved as the user says, or it stays open, unsaved,
    // and drafting goes on; as every way of leaving the project does it.
    if (!IsCanLoadNewProject(true) && !AskToLeaveUnsaved()) {
        m_TimerSaveDraft->start();
        return;
    }
    m_nAspectRatio = nNewObj;
    LoadProject(QString(), false, true);
    refreshExportFormat(this);
}

void TfrmMain::popFile_OpenProjectClick(QObject*) {
    if (pj::IsLoadingProject())
        return;
    QString filter = tr2("msgMain", "strProjectFilter").section(u'|', 0, 0);
    const QString file = QFileDialog::getOpenFileName(this, tr2("msgMain", "strOpenProjectTitle"),
                                                      ProjectDialogFolder(), filter);
    if (file.isEmpty())
        return;
    RememberDialogFolder(QStringLiteral("project"), file);
    OpenProjectFile(file);
}

namespace {

// The heap brought in for the project File > Open checks, handed to its load.
std::shared_ptr<HeapWarmup> g_openWarmup;

// The check reads and parses the whole file (seconds for a project of many thousand items): on a
// worker, while this thread keeps drawing the window and running its timers. Input waits for the
// verdict, as it waits behind the loading window that follows; the open counts as under way, so
// a project handed over meanwhile, a draft tick or another open waits for it as for a load.
// The check reads the items as the load will (the session's folders), so that the load takes its
// reading instead of walking the file a second time.
pj::LoadResult checkProjectFileAside(const QString& file, const pj::LoadEnvironment& env) {
    pj::LoadResult check;
    const QScopedValueRollback<LongBool> checking(g_bIsLoadingProject, kTrue);
    QEventLoop wait;
    std::unique_ptr<QThread> worker(
        QThread::create([&check, file, env] { check = pj::CheckProjectFile(file, env); }));
    QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    return check;
}

} // namespace

bool TfrmMain::OpenProjectFile(const QString& strFile) {
    if (pj::IsLoadingProject() || strFile.isEmpty())
        return false;
    WaitForProjectSave(); // the file asked for may be the one being written
    if (!QFileInfo(strFile).isFile())
        return false;
    // A file that would be refused is refused before the open project is saved and closed for
    // it: the open project stays as it is. The check reads the items for the load; meanwhile this
    // thread brings in the memory the project is built in.
    g_openWarmup = pj::WarmHeapForProject(strFile);
    const pj::LoadResult check = checkProjectFileAside(strFile, pj::LoadEnvironmentOf(projectSession()));
    if (check.status != pj::LoadStatus::Loaded) {
        g_openWarmup.reset();
        WriteLog(QStringLiteral("[LoadProject]refused before closing the open project: %1").arg(check.error));
        ShowMessageTip(this,
                       tr2("frmMain", "strLoadProjectFailed").replace(QStringLiteral("%s"), check.error),
                       MSGTIP_TYPE_OK);
        return true;
    }
    // The open project is written to its own file first; only then does the current file
    // become the one being opened.
    // Not written: saved elsewhere, left unsaved as the user says, or it stays open, unsaved,
    // and drafting goes on.
    if (!IsCanLoadNewProject(true) && !AskToLeaveUnsaved()) {
        pj::ForgetCheckedProjectFile();
        g_openWarmup.reset();
        m_TimerSaveDraft->start();
        return false;
    }
    LoadProject(strFile, false, true);
    pj::ForgetCheckedProjectFile(); // the load took the checked text, or did not start
    g_openWarmup.reset();
    refreshExportFormat(this);
    return true;
}

void TfrmMain::MenuRecentlyClick(const QString& strFile) {
    if (!OpenProjectFile(strFile))
        RefreshMenuRecently();
}

void TfrmMain::MenuClearRecentlyClick() {
    if (!pj::ClearRecentList(GetConfigDir()))
        WriteLog(QStringLiteral("Recently.ini could not be deleted"));
    RefreshMenuRecently();
}

QStringList TfrmMain::RecentProjectList() const {
    return pj::RecentMenuPaths(GetConfigDir());
}

void TfrmMain::RefreshMenuRecently() {
    // The menu's list is checked again on its worker: no file is looked at on this thread.
    if (m_recentProjects)
        m_recentProjects->refresh();
}

void TfrmMain::SaveOpenRecently(const QString& strFile, bool bSaveConver, bool bSaveRecently) {
    WriteLog(QStringLiteral("SaveOpenRecently: %1").arg(strFile));
    const pj::TimelineCover cover = bSaveConver ? timelineCover() : pj::TimelineCover();
    if (pj::RecordSavedProject(GetConfigDir(), strFile, bSaveRecently, bSaveConver ? &cover : nullptr) ==
        pj::ListedIn::Nothing)
        return;
    RefreshMenuRecently();
}

// ------------------------------------------------------------------ rename

int TfrmMain::ChangeProjectName(QString& strProjectFile, const QString& strNewName) {
    return pj::ChangeProjectName(strProjectFile, strNewName);
}

void TfrmMain::lblProjectNameClick() {
    if (!edProjectName || g_strProjectFile.isEmpty())
        return;
    const int w = std::max(lblProjectName->width(), ScaleByDpi(50));
    edProjectName->resize(w, lblProjectName->height() + ScaleByDpi(4));
    edProjectName->move(lblProjectName->x() + lblProjectName->width() - w,
                        lblProjectName->y() + lblProjectName->height() - edProjectName->height());
    edProjectName->setText(lblProjectName->property("fullName").toString());
    edProjectName->show();
    edProjectName->raise();
    edProjectName->setFocus();
    edProjectName->selectAll();
}

void TfrmMain::CommitProjectRename() {
    if (!edProjectName || !edProjectName->isVisible())
        return;
    edProjectName->hide();
    const QString name = edProjectName->text().trimmed();
    if (name.isEmpty())
        return;
    WaitForProjectSave(); // a save running writes the file under its present name
    WaitForDraftWorker();
    switch (ChangeProjectName(g_strProjectFile, name)) {
    case pj::kRenameDone:
        showProjectName();
        SaveOpenRecently(g_strProjectFile, true, true);
        UpdateCrashRestartPaths(g_strDraftFile, g_strProjectFile);
        break;
    case pj::kRenameExists:
        ShowToast(tr2("frmMain", "strNewNameHasExists").replace(QStringLiteral("%s"), name), this, 36);
        break;
    case pj::kRenameFailed:
        ShowMessageTip(this, tr2("frmMain", "strRenameFailed"), MSGTIP_TYPE_OK);
        break;
    case pj::kRenameRefused:
        ShowMessageTip(this, tr2("frmMain", "strRenameInvalid"), MSGTIP_TYPE_OK);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------ drafts

void TfrmMain::TimerSaveDraftTimer() {
    // While a save runs the drafts wait: its end removes them and starts the timer again.
    if (pj::IsLoadingProject() || IsProjectSaving() || !m_draftTicker)
        return;
    m_draftTicker->Tick();
}

void TfrmMain::WaitForDraftWorker() {
    if (m_draftTicker)
        m_draftTicker->WaitForWorker();
}

bool TfrmMain::IsDraftWorkerRunning() const {
    return m_draftTicker && m_draftTicker->IsRunning();
}

void TfrmMain::RestartAutoSave() {
    // The draft is gone with the save's bookkeeping: the crash restart names the saved file.
    UpdateCrashRestartPaths(g_strDraftFile, g_strProjectFile);
    refreshSaveTip();
    m_TimerSaveDraft->setInterval(pj::kDraftIntervalMs);
    m_TimerSaveDraft->start();
}

bool TfrmMain::GetLastIsExceptExit() {
    pj::DraftRecord record;
    if (!pj::ReadDraftInfo(GetDraftDir(false), record))
        return false;
    // Both paths as the record gives them (a missing file: empty), never a value of before.
    g_strDraftFile = record.draftFile;
    g_strProjectFile = record.projectFile;
    return true;
}

// ------------------------------------------------------------------ loading

void LoadProject(const QString& strFile, bool bLoadDraftProject, bool bAddToRecently) {
    if (frmMain)
        frmMain->LoadProjectFile(strFile, bLoadDraftProject, bAddToRecently);
}

void TfrmMain::FreeAllData() {
    if (m_timelineHost) // an open property panel is committed before its item goes
        m_timelineHost->CloseEdit(true);
    // A large project takes a while to free: the waiting window tells the user so. The work stays
    // on this thread and no events run until the window is gone, so nothing reaches the
    // timeline while its rows are freed.
    const std::shared_ptr<void> waiting = WaitingForLargeProject();
    FreeVirualVideo();
    CloseSingleMaterialPreview();
    // The selection frame lets go of its item before the item is freed.
    if (m_engine)
        m_engine->ClosePictureInVideoUpLayer();
    g_SelectVideoTimeLineItem = nullptr;
    ResetTimelineForSession();
    if (m_singlePreview)
        m_singlePreview->SetSpeed(1.0);
    m_ProjectSession.settings.keepAskFrameSize = true;
    m_szCustomFrame = QSize(0, 0);
    m_nCustomFrameRate = 0;
    m_nCustomVideoRate = 0;
    g_fProjectFps = pj::kDefaultProjectFrameRate;
    lblProjectName->clear();
    lblProjectName->setProperty("fullName", QString());
}

std::shared_ptr<void> TfrmMain::WaitingForLargeProject() {
    if (timelineItemCount() < kFreeWithWaitingItemCount)
        return nullptr;
    return WaitingForProjectSave();
}

std::shared_ptr<void> TfrmMain::WaitingForProjectSave() {
    if (!isVisible())
        return nullptr;
    // One waiting window at a time: a save waited for inside a wait already shown.
    for (const TfrmWaiting* shown : findChildren<TfrmWaiting*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown->isVisible())
            return nullptr;
    // The dimming layer is closed here only when it was shown here.
    const bool dimmed = frmHalfTransLayer && !frmHalfTransLayer->isVisible();
    if (dimmed)
        ShowHalfTransLayer(this, 100);
    auto* waiting = new TfrmWaiting(this);
    waiting->show();
    // The window starts no job of its own: the caller does the work, or waits for its worker.
    waiting->Timer1->stop();
    waiting->raise();
    waiting->repaint();
    return std::shared_ptr<void>(waiting, [dimmed](void* p) {
        delete static_cast<TfrmWaiting*>(p);
        if (dimmed)
            CloseHalfTransLayer();
    });
}

namespace {

// Keeps a widget from drawing until the returned holder goes; it draws again then, if it still is.
std::shared_ptr<void> holdDrawing(QWidget* w) {
    const bool drawn = w && w->updatesEnabled();
    if (drawn)
        w->setUpdatesEnabled(false);
    return std::shared_ptr<void>(nullptr, [held = QPointer<QWidget>(w), drawn](void*) {
        if (drawn && held)
            held->setUpdatesEnabled(true);
    });
}

} // namespace

void TfrmMain::buildLoadedProject(const pj::ProjectDocument& doc) {
    // The rows and the engine's model of a large project take seconds: the window draws and its
    // timers run between slices of them, while the loading window keeps input away.
    const WindowTurns turns;
    // The timeline is drawn once it is whole: drawn between the slices, a row of thousands of
    // items half built would cost more than the slices themselves.
    const std::shared_ptr<void> drawAgain = holdDrawing(sbOption);
    m_ProjectSession.settings = doc.settings;
    m_ProjectSession.settings.seekTime = 0;
    m_nAspectRatio = doc.settings.aspectRatio;
    if (m_nAspectRatio == -1) {
        m_szCustomFrame = QSize(doc.settings.customWidth, doc.settings.customHeight);
        m_nCustomFrameRate = doc.settings.customFrameRate;
        m_nCustomVideoRate = doc.settings.customVideoRate;
        if (m_szCustomFrame.width() == 0 || m_szCustomFrame.height() == 0)
            m_nAspectRatio = 0;
    }
    // The scenes are built on the project's frame grid.
    g_fProjectFps = pj::ProjectFrameRate(m_nAspectRatio, m_nCustomFrameRate);
    ResizePlay();
    CreateVirualVideo();
    if (!sbOption)
        return;
    pj::BuildTimeline(doc, sbOption->editor());
    if (WindowTurns::Stopped())
        return; // the open was cancelled: what was built goes
    if (sbOption->editor().PackLoadedMainRow())
        WriteLog(QStringLiteral("LoadProject: the main track's clips were packed end to end"));
    // The engine gets every item's scene and each edited or muted item's settings. Building the
    // engine's model is no change of the project.
    if (m_engine && g_ListItem) {
        const bool bChanged = g_bProjectChanged;
        if (!m_engine->LoadAllScenes())
            WriteLog(QStringLiteral("LoadProject: the engine could not build the project's scenes"));
        g_bProjectChanged = bChanged;
    }
    if (WindowTurns::Stopped())
        return;
    g_nTotalTime = std::max(doc.settings.totalTime, RowsEnd(g_ListItem));
    // Each layout walks every item: the project's zoom, when it changes the scale, lays out the
    // rows itself, and they are laid out here only when it does not.
    const int zoomBefore = sbOption->ZoomLevel();
    if (pnZoom && doc.settings.timeZoom > 0)
        pnZoom->tbTimeZoom->setValue(doc.settings.timeZoom);
    if (sbOption->ZoomLevel() == zoomBefore)
        sbOption->ReposeTimeLineItem();
}

void TfrmMain::finishLoadedProject(const pj::LoadResult& result) {
    // A project of many thousand items takes a while here too (every item laid out, every text
    // queued for its picture, every scene timed): the window draws and its timers run between
    // slices while the load still counts as under way, so nothing asked meanwhile finds the project
    // half finished (the load's own scope of turns; a new empty project is finished in one piece).
    // The timeline is drawn once it is laid out.
    const std::shared_ptr<void> drawAgain = holdDrawing(sbOption);
    g_nSeekTime = 0;
    bool layoutOwed = false;
    if (sbOption && result.status == pj::LoadStatus::Loaded) {
        // Tracks the file asked for but that hold nothing go; the main track stays. The rows are
        // laid out once for all of them, below.
        TimelineRows& rows = sbOption->rows();
        rows.HoldLayout();
        for (int type : {Material_TYPE_PICTUREINVIDEO, Material_TYPE_TEXT, Material_TYPE_MUSIC})
            rows.DeleteEmptyPictureInVideoTimeLine(type);
        for (int type : {Material_TYPE_FILTER, Material_TYPE_OVERLAY}) {
            if (rows.IsAllTimeLineEmpty(type))
                rows.AutoDeleteEmptyTimeLine(type);
            else
                rows.DeleteEmptyPictureInVideoTimeLine(type);
        }
        for (int type : {Material_TYPE_MUSIC, Material_TYPE_TEXT_AUDIO, Material_TYPE_VIDEOEFFECT,
                         Material_TYPE_ANIMATION})
            rows.AutoDeleteEmptyTimeLine(type);
        layoutOwed = rows.ReleaseLayout();
        sbOption->ReposeLeftOption();
    }
    // A Cancel answered in a slice ends the open: what was built goes, and nothing more is done
    // for it.
    if (WindowTurns::Stopped())
        return;
    if (m_engine) {
        m_engine->UpdateAllSceneTimeline(nullptr, nullptr, true, true);
        g_nTotalTime = std::max(g_nTotalTime, RowsEnd(g_ListItem));
        // The play-head stands at the start: the player shows the first frame there, the one
        // an export starts with, while the rest is finished.
        if (m_engine->HasVirtualVideo())
            m_engine->PreviewSeek(g_nSeekTime);
    }
    if (sbOption) {
        sbOption->SetBtnSlipPos(0, false, true);
        if (g_nTotalTime > 0)
            sbOption->RefreshImgTimeLine(g_nTotalTime, true); // lays out every row
        else if (layoutOwed)
            sbOption->ReposeTimeLineItem();
        sbOption->DisplayVideoItemImage(true); // filmstrips and waveforms of what is visible
    }
    if (WindowTurns::Stopped())
        return;
    if (sbOption && result.status == pj::LoadStatus::Loaded) {
        // The texts come back without their pictures: queued now for the picture job, which draws
        // them off this thread from the play-head on (the window answers meanwhile); an export
        // draws those still missing at its own frame size. Queued last: its workers share the
        // cores with what is left of the open.
        m_bNeedRecreateText = true;
        ResizeAllTextInTimeLine();
    }
}

void TfrmMain::finishLoad(const pj::LoadResult& result, bool bLoadDraftProject, bool bAddToRecently) {
    // The play head's mark shows once the load has ended.
    if (sbOption)
        sbOption->SetBtnSlipPos(0, false, true);
    showProjectName();
    // Nothing of the project before stays in the note. A project read from its own file is what
    // the file holds; a new one, or one restored from a draft, has no file that holds it.
    const bool fromItsFile =
        result.status == pj::LoadStatus::Loaded && !bLoadDraftProject && !g_strProjectFile.isEmpty();
    // What the file holds is kept for the note's compare, which a project past the compared size
    // never makes (its content can equal the file's only with as many items): a snapshot of 100,000
    // items taken here for nothing held the window a second.
    const bool compared = fromItsFile && itemCount(g_ListItem) <= kMostItemsCompared;
    m_saveNote.opened(fromItsFile, compared ? projectContentNow() : SaveNote::Content());
    refreshSaveTip();
    if (result.status == pj::LoadStatus::Loaded && bAddToRecently)
        SaveOpenRecently(g_strProjectFile, false, true); // empty for a restored unsaved draft: not listed
    // A restored draft stays on disk until a newer draft or a save replaces it: a second
    // crash before the next tick must not lose the restored work.
    if (!bLoadDraftProject) {
        DeleteFolder(GetDraftDir(false));
        g_strDraftFile.clear();
    }
    UpdateCrashRestartPaths(g_strDraftFile, g_strProjectFile);
    m_TimerSaveDraft->setInterval(pj::kDraftIntervalMs);
    m_TimerSaveDraft->start();
    ResizePlay();
    layoutAspectSelector(); // the project's mode in the selector and the information panel
    SetOptionBtnStatus();   // nothing is selected in the project just opened
}

void TfrmMain::LoadProjectFile(const QString& strFile, bool bLoadDraftProject, bool bAddToRecently) {
    if (pj::IsLoadingProject())
        return;
    WriteLog(
        QStringLiteral("[LoadProject]---start--- %1%2").arg(strFile, bLoadDraftProject ? " (draft)" : ""));
    m_TimerSaveDraft->stop();
    WaitForProjectSave();
    WaitForDraftWorker();
    pj::ProjectSession& session = projectSession();

    if (strFile.isEmpty() || !QFileInfo(strFile).isFile()) {
        // A new, empty project: nothing to read, so no worker and no progress window.
        FreeAllData();
        pj::ProjectDocument empty;
        empty.settings.aspectRatio = m_nAspectRatio;
        empty.settings.keepAskFrameSize = m_ProjectSession.settings.keepAskFrameSize; // as emptying left it
        buildLoadedProject(empty);
        if (!bLoadDraftProject)
            g_strProjectFile.clear();
        g_bProjectChanged = false;
        pj::LoadResult r;
        r.status = pj::LoadStatus::NoFile;
        finishLoadedProject(r);
        finishLoad(r, bLoadDraftProject, bAddToRecently);
        WriteLog(QStringLiteral("[LoadProject]---end---"));
        return;
    }

    if (m_frmLoadProject) // a window left from an earlier load
        delete m_frmLoadProject.data();
    auto* window = new TfrmLoadProject(this, TfrmLoadProject::LoadProjectFile);
    m_frmLoadProject = window;
    window->m_strConfigFile = strFile;
    window->m_bLoadDraftProject = bLoadDraftProject;
    window->m_bSaveToRecently = bAddToRecently;
    QString error;
    QPointer<TfrmLoadProject> guard(window);

    pj::LoadSteps steps;
    steps.warmup = std::exchange(g_openWarmup, nullptr);
    steps.freeOldProject = [this] { FreeAllData(); };
    steps.buildProject = [this](const pj::ProjectDocument& doc) { buildLoadedProject(doc); };
    steps.setProjectFile = [](const QString& file) { g_strProjectFile = file; };
    steps.showError = [&error](const QString& text) { error = text; };
    steps.progress = [guard](int percent) {
        if (guard)
            guard->SetPbPosition(percent);
    };
    steps.finishProject = [this](const pj::LoadResult& r) { finishLoadedProject(r); };
    steps.finished = [this, guard, bLoadDraftProject, bAddToRecently](const pj::LoadResult& r) {
        finishLoad(r, bLoadDraftProject, bAddToRecently);
        if (guard)
            guard->accept();
    };
    window->startLoad = [window, strFile, bLoadDraftProject, bAddToRecently, &session, steps] {
        if (!pj::LoadProject(strFile, bLoadDraftProject, bAddToRecently, session, steps))
            window->done(QDialog::Rejected);
        else if (window->m_bCancelLoad) // cancelled before the loader was there to ask
            pj::CancelLoadProject();
    };
    window->cancelLoad = [] { pj::CancelLoadProject(); };
    // The loading window stands over the editor until the project is built and finished: its
    // Cancel is answered in the slices of that work too.
    const WindowTurns::LetInput cancelAnswered;
    window->exec();
    // The loader always ends before the window closes; a window closed some other way
    // (its owner going) leaves the loader to end on its own.
    while (pj::IsLoadingProject())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    delete window;
    if (!error.isEmpty())
        ShowMessageTip(this, tr2("frmMain", "strLoadProjectFailed").replace(QStringLiteral("%s"), error),
                       MSGTIP_TYPE_OK);
    WriteLog(QStringLiteral("[LoadProject]---end---"));
}
