// The tool programs from the editor: the start pages' tool tiles, the screen-recorder and
// converter buttons, and the sound extraction of a library tile or a timeline item. The launcher
// (startpage/ToolLauncher.h) runs one tool at a time without blocking this window; what happens
// when the tool ends follows its exit status.
#include "shell/MainFrm.h"

#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/ProductInfo.h"
#include "engine/EngineBridge.h"
#include "export/SoundExtraction.h"
#include "export/ThreadConvertToAudio.h"
#include "media/AddFileFailedFrm.h"
#include "media/LocalMediaList.h"
#include "project/LoadProjectFrm.h"
#include "shell/MenuCommands.h"
#include "shell/NeighbourServices.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "startpage/StartPage.h"
#include "startpage/StartPageRules.h"
#include "startpage/ThreadRunSubFunction.h"
#include "startpage/ToolCommands.h"
#include "startpage/ToolLauncher.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineView.h"
#include "timeline/TrackRows.h"
#include "widgets/FormSupport.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/WindowsToastFrm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

QString languageCode() {
    return QString::fromLatin1(g_strLanguageCode);
}

// The temporary file of a timeline item's sound: the item's name made safe as a file name, with
// ".mp3"; a file of that name already there is kept and a numbered name chosen instead.
QString newExtractionFile(const QString& folder, const QString& displayText) {
    QString base = QFileInfo(displayText).completeBaseName();
    if (base.isEmpty())
        base = displayText;
    for (QChar& c : base)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    base = base.trimmed();
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')))
        base.prepend(QStringLiteral("audio"));
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
        QFile file(QDir(folder).filePath(name + QStringLiteral(".mp3")));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
    }
    return QString();
}

// The longest the converter waits for the clip's sound before it starts without it.
constexpr int kExtractionLimitMs = 10 * 60 * 1000;

} // namespace

// A tool whose program is not in the program folder cannot start: the user is told which file
// is missing instead of a click that does nothing.
void TfrmMain::tellToolMissing(const QString& exe, QWidget* owner) {
    const QString path = QDir(m_toolLauncher ? m_toolLauncher->programDir() : QString()).filePath(exe);
    WriteLog(QStringLiteral("tool program missing: %1").arg(path));
    QString text = FormText(QStringLiteral("frmMain"), QStringLiteral("strToolMissing"));
    text.replace(QStringLiteral("%s"), QDir::toNativeSeparators(path));
    ShowMessageTip(owner ? owner : this, text, MSGTIP_TYPE_OK);
}

void TfrmMain::createToolButtons() {
    auto button = [this](const char* name, const QString& glyph) {
        auto* b = new QPushButton(glyph, pnTitle);
        b->setObjectName(QString::fromLatin1(name));
        b->setFlat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral("QPushButton{color:#C5C5C5;border:none;font-size:13px;}"
                           "QPushButton:hover{color:#FFD4B1;}QPushButton:pressed{color:#FFA862;}"));
        return b;
    };
    btnRecord = button("btnRecord", QStringLiteral("●"));
    btnVideoConvert = button("btnVideoConvert", QStringLiteral("⇄"));
    btnText2Video = button("btnText2Video", QStringLiteral("✎"));
    lblRecord = new QLabel(pnTitle);
    lblRecord->setObjectName(QStringLiteral("lblScreenRecord"));
    lblVideoConvert = new QLabel(pnTitle);
    lblVideoConvert->setObjectName(QStringLiteral("lblVideoConvert"));
    lblText2Video = new QLabel(pnTitle);
    lblText2Video->setObjectName(QStringLiteral("lblText2Video"));
    for (QLabel* l : {lblRecord, lblVideoConvert, lblText2Video}) {
        l->setStyleSheet(QStringLiteral("color:#C5C5C5;font-size:12px;"));
        l->setCursor(Qt::PointingHandCursor);
    }
    // The "new" mark on the text-to-video button's corner; its picture comes with the skin.
    imgNewCorner = new QLabel(pnTitle);
    imgNewCorner->setObjectName(QStringLiteral("imgNewCorner"));
    imgNewCorner->setScaledContents(true);
    imgNewCorner->setCursor(Qt::PointingHandCursor);
    imgNewCorner->resize(ScaleByDpi(22), ScaleByDpi(11));
    connect(btnRecord, &QPushButton::clicked, this, &TfrmMain::btnRecordClick);
    connect(btnVideoConvert, &QPushButton::clicked, this, &TfrmMain::btnVideoConvertClick);
    connect(btnText2Video, &QPushButton::clicked, this, &TfrmMain::btnText2VideoClick);
    // A click on a caption runs its button.
    for (auto [l, b] : {std::pair{lblRecord, btnRecord}, std::pair{lblVideoConvert, btnVideoConvert},
                        std::pair{lblText2Video, btnText2Video}, std::pair{imgNewCorner, btnText2Video}}) {
        auto* overlay = new QPushButton(l);
        overlay->setFlat(true);
        overlay->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
        overlay->setCursor(Qt::PointingHandCursor);
        overlay->setFocusPolicy(Qt::NoFocus);
        connect(overlay, &QPushButton::clicked, b, &QPushButton::click);
    }

    m_toolLauncher = new TToolLauncher(this);
    connect(m_toolLauncher, &TToolLauncher::beforeRun, this, &TfrmMain::toolBeforeRun);
    connect(m_toolLauncher, &TToolLauncher::toolReady, this, &TfrmMain::toolReady);
    connect(
        m_toolLauncher, &TToolLauncher::afterRun, this,
        [this](TThreadRunSubFunction* run, sp::TToolOutcome outcome) { toolAfterRun(run, int(outcome)); });
    connect(m_toolLauncher, &TToolLauncher::hostCollapse, this, &TfrmMain::WMCLOSESTARTTEXTTOVOICE);
    // The timeline item menu's text to voice: the selected text item's words.
    QPointer<TfrmMain> self(this);
    SetMenuCommand(menus::Command::TextToVoice, [self](const QVariant&) {
        const TImageVideo* item = g_SelectVideoTimeLineItem;
        if (self && item && item->MaterialType() == Material_TYPE_TEXT)
            self->StartTextToVoice(item->GetText());
    });
}

void TfrmMain::layoutToolButtons() {
    if (!btnRecord)
        return;
    lblRecord->setText(FormText(QStringLiteral("frmStartGuide"), QStringLiteral("lblFunction_ScreenRecord")));
    lblVideoConvert->setText(FormText(QStringLiteral("frmStartGuide"), QStringLiteral("lblFunctionConvert")));
    lblText2Video->setText(
        FormText(QStringLiteral("frmStartGuide"), QStringLiteral("lblFunctionText2Video")));
    btnText2Video->setToolTip(lblText2Video->text());
    const int h = pnTitle->height();
    int right = btnReturnHome->x() - ScaleByDpi(18);
    for (auto [b, l] : {std::pair{btnText2Video, lblText2Video}, std::pair{btnVideoConvert, lblVideoConvert},
                        std::pair{btnRecord, lblRecord}}) {
        l->adjustSize();
        for (QPushButton* overlay : l->findChildren<QPushButton*>())
            overlay->setGeometry(l->rect());
        right -= l->width();
        l->move(right, (h - l->height()) / 2);
        b->resize(ScaleByDpi(20), ScaleByDpi(20));
        right -= b->width() + ScaleByDpi(4);
        b->move(right, (h - b->height()) / 2);
        right -= ScaleByDpi(16);
    }
    // Over the button's upper right corner, inside the title bar.
    for (QPushButton* overlay : imgNewCorner->findChildren<QPushButton*>())
        overlay->setGeometry(imgNewCorner->rect());
    imgNewCorner->move(btnText2Video->geometry().right() + 1 - imgNewCorner->width() / 2,
                       std::max(0, btnText2Video->y() - imgNewCorner->height() / 2));
    imgNewCorner->raise();
}

QString TfrmMain::toolDisplayFlag() const {
    const QScreen* s = screen();
    const double ratio = s ? s->devicePixelRatio() : 1.0;
    const int width = s ? int(s->availableGeometry().width() * ratio) : 1920;
    return sp::DisplayFlag(width, ratio * g_fDPI);
}

bool TfrmMain::StartupSoftwareWithThread(const QString& exe, QStringList args, int code) {
    if (!m_toolLauncher || m_toolLauncher->busy())
        return false;
    CloseToast(true);
    TToolLauncher::TRequest request;
    request.exe = exe;
    request.args = sp::MainWindowToolArgs(code, std::move(args), toolDisplayFlag());
    request.code = code;
    request.fromStartPage = false;
    request.showAnimation = code != sp::kToolText2Voice && code != sp::kToolText2Video;
    // The sound of a timeline item goes to its temporary file before the converter starts.
    const QString extractTo = g_strExtractAudioFile;
    ex::SoundSource source;
    if (code == sp::kToolAudioExtract && !extractTo.isEmpty() && QFileInfo::exists(extractTo) &&
        ex::SoundSourceOfItem(g_SelectVideoTimeLineItem, source)) {
        request.prepare = [this, source, extractTo](std::function<void()> done) {
            WriteLog(QStringLiteral("-------------等待线程结束------------------"));
            auto* job = new TThreadConvertToAudio(source.strPath, source.nStartTime, source.nEndTime,
                                                  extractTo, MakeConvertStatus());
            auto finish = std::make_shared<std::function<void()>>(std::move(done));
            auto* limit = new QTimer(job);
            limit->setSingleShot(true);
            connect(limit, &QTimer::timeout, job, [job] { job->Stop(); });
            limit->start(kExtractionLimitMs);
            // A cancelled start skips the sound that has not been written yet.
            connect(m_toolLauncher, &TToolLauncher::cancelRequested, job, [job] { job->Stop(); });
            auto onEnd = [job, finish] {
                if (!*finish)
                    return;
                job->deleteLater();
                (*finish)();
                *finish = nullptr;
            };
            connect(job, &QThread::finished, this, onEnd);
            if (job->isFinished()) // ended before the connection was made
                QTimer::singleShot(0, this, onEnd);
        };
    }
    g_strExtractAudioFile.clear();
    return m_toolLauncher->Launch(std::move(request));
}

void TfrmMain::prepareForTool(const QString& task) {
    if (m_engine && m_engine->IsPreviewPlaying())
        m_engine->PauseMaterial(true, false);
    IsCanLoadNewProject(true);
    if (sbOption && !sbOption->rows().IsAllTimeLineEmpty(-1))
        ShowToast(tr2(QStringLiteral("frmMain"), QStringLiteral("strSaveProjectToHistory")), this, 36);
    TrackTask(QStringLiteral("Tool"), task);
}

void TfrmMain::btnRecordClick() {
    // A narration being recorded is ended (when the user agrees) before a tool starts.
    if (!RecordingAllowsCommand())
        return;
    const QString exe = sp::ToolExecutable(sp::kToolScreenRecord);
    if (!m_toolLauncher || m_toolLauncher->busy())
        return;
    if (m_toolLauncher->ToolPath(exe).isEmpty())
        return tellToolMissing(exe);
    prepareForTool(QStringLiteral("ScreenRecord"));
    StartupSoftwareWithThread(exe, {languageCode()}, sp::kToolScreenRecord);
}

void TfrmMain::btnVideoConvertClick() {
    if (!RecordingAllowsCommand())
        return;
    const QString exe = sp::ToolExecutable(sp::kToolConvert);
    if (!m_toolLauncher || m_toolLauncher->busy())
        return;
    if (m_toolLauncher->ToolPath(exe).isEmpty())
        return tellToolMissing(exe);
    prepareForTool(QStringLiteral("Convert"));
    StartupSoftwareWithThread(exe, sp::LanguageAndFileArgs(languageCode(), g_strFileToConvert),
                              sp::kToolConvert);
}

// Sound extraction through the converter; without the converter the sound is written to a file
// of the user's choice in the editor itself (MainFrm_Export.cpp).
bool TfrmMain::extractSoundWithTool(const TImageVideo* item, const QString& tileFile) {
    const QString exe = sp::ToolExecutable(sp::kToolAudioExtract);
    if (!m_toolLauncher || m_toolLauncher->ToolPath(exe).isEmpty())
        return false;
    if (m_toolLauncher->busy())
        return true;
    prepareForTool(QStringLiteral("AudioExtract"));
    if (!item)
        return StartupSoftwareWithThread(exe, sp::LanguageAndFileArgs(languageCode(), tileFile),
                                         sp::kToolAudioExtract),
               true;
    const QString folder = ProductAppDataDir() + QStringLiteral("ExtractTempAudio/");
    QDir().mkpath(folder);
    const QString target = newExtractionFile(folder, item->strDisplayText());
    QStringList args{languageCode()};
    if (target.isEmpty()) {
        args << QStringLiteral("-");
    } else {
        g_strExtractAudioFile = target;
        g_strFileToConvert = sp::EscapeToolPath(target);
        args << g_strFileToConvert;
    }
    StartupSoftwareWithThread(exe, args, sp::kToolAudioExtract);
    return true;
}

void TfrmMain::RunStartPageTool(TStartPage* page, int code, bool tabbed) {
    if (!m_toolLauncher || m_toolLauncher->busy() || !page)
        return;
    TToolLauncher::TRequest request;
    request.code = code;
    request.fromStartPage = true;
    if (tabbed) {
        // The tabbed page's tools get the language alone and no start animation.
        request.exe = sp::TabbedToolExecutable(code);
        request.args = QStringList{languageCode()};
        request.showAnimation = false;
    } else {
        request.exe = sp::ToolExecutable(code);
        QString result;
        if (code == sp::kToolText2Video) {
            // The page may have changed the save folder; it reaches g_strSaveDir only when the
            // page closes, and the tool's project belongs in the folder the user sees on it.
            QString saveDir = page->context().saveDir;
            if (saveDir.isEmpty())
                saveDir = g_strSaveDir.isEmpty() ? GetDefaultSaveDir() : g_strSaveDir;
            result = sp::PrepareText2VideoResult(GetTempWorkDir(), saveDir, GetConfigDir());
            m_strText2VideoResultIni = result;
        }
        request.args = sp::StartPageToolArgs(code, languageCode(), g_strFileToConvert, result);
    }
    if (m_toolLauncher->ToolPath(request.exe).isEmpty())
        return tellToolMissing(request.exe, page);
    TrackTask(QStringLiteral("StartPageTool"), request.exe);
    CloseToast(true);
    m_toolPage = page;
    m_bPageToolEnded = false;
    if (!m_toolLauncher->Launch(std::move(request)))
        m_toolPage = nullptr;
}

void TfrmMain::toolBeforeRun(TThreadRunSubFunction* run) {
    if (run->startGuid() && m_toolPage) {
        // The page's modal run ends while it is hidden; ShowStartGuide waits for the tool and
        // shows the page again.
        m_toolPage->setProperty("hiddenForTool", true);
        m_toolPage->hide();
    }
    if (!run->startGuid() && (m_bRunTextToVoice || m_bRunTextToVideo))
        showToolWait(run->startFunction());
}

void TfrmMain::toolReady(TThreadRunSubFunction* run) {
    CloseToast(true);
    if (run->startGuid())
        return;
    // The editor steps aside while the tool's window is up; text to voice and text to video keep
    // it in place and take the tool's window into their host frame (MainFrm_Speech.cpp).
    if (m_bRunTextToVoice || m_bRunTextToVideo)
        embedToolWindow(run);
    else
        hide();
}

void TfrmMain::toolAfterRun(TThreadRunSubFunction* run, int outcomeValue) {
    const auto outcome = sp::TToolOutcome(outcomeValue);
    if (run->startGuid()) {
        m_pageToolOutcome = outcomeValue;
        m_pageToolExit = run->crashed() ? -1 : int(run->exitCode());
        m_bPageToolEnded = true;
        return; // ShowStartGuide goes on
    }
    if (m_bRunTextToVoice || m_bRunTextToVideo) {
        // The result is read once the launcher has let the run go.
        closeToolHost();
        const bool voice = m_bRunTextToVoice;
        QTimer::singleShot(0, this, [this, voice] { voice ? WMFINISHTEXTTOVOICE() : WMFINISHTEXTTOVIDEO(); });
        return;
    }
    switch (outcome) {
    case sp::TToolOutcome::Close:
        popFile_ExitAppClick(nullptr);
        return;
    case sp::TToolOutcome::BackToStart:
        show();
        ReturnToStartGuide(0, 0, QString());
        return;
    case sp::TToolOutcome::Restore:
        show();
        raise();
        activateWindow();
        if (m_engine)
            m_engine->RefreshPreview();
        break;
    }
    // The recorder and the converter may have added files to the media list.
    const int code = run->startFunction();
    if (sbVideoList &&
        (code == sp::kToolScreenRecord || code == sp::kToolConvert || code == sp::kToolAudioExtract)) {
        sbVideoList->FreeTileList();
        sbVideoList->StartLoadMaterialList();
    }
}
