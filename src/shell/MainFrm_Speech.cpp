// The speech and text hand-offs of the main window: voice to text (the selected clip's sound is
// recognised offline and imported as subtitles at the clip's start), text to voice (the words
// go to the text-to-voice tool; the audio it makes comes back onto a music track) and text to
// video (the converter makes a project from a text; the editor opens it as the current project).
//
// Tool windows. While the text-to-voice or text-to-video tool starts, the editor stays in place
// and shows the tool's waiting window (TfrmLoadProject) in front of itself. Once the tool says it
// is up, its window is looked for by its title and taken into the host frame TfrmTextToVoice,
// shown modally over the editor; the frame closes when the tool ends. Where no program's window
// can be taken into another's (Wayland, or no screen: widgets/ForeignWindows.h), or the window is
// not found, the tool keeps its own top-level window beside the editor and the waiting window
// stays: its close button asks a tool still starting to cancel, and ends a tool already up
// (only this run's own child). The tool's collapse and restore requests hide and show whichever
// of the two is up.
#include "shell/MainFrm.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/ProductInfo.h"
#include "engine/EngineBridge.h"
#include "export/SoundExtraction.h"
#include "media/ProbeMediaInfo.h"
#include "project/LoadProjectFrm.h"
#include "shell/MainTimelineHost.h"
#include "shell/NeighbourServices.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "shell/VoiceToTextRun.h"
#include "startpage/SpeechHandOff.h"
#include "startpage/StartPageRules.h"
#include "startpage/TextToVoiceFrm.h"
#include "startpage/ThreadRunSubFunction.h"
#include "startpage/ToolCommands.h"
#include "startpage/ToolLauncher.h"
#include "text/SubtitleJobs.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineView.h"
#include "timeline/TrackRows.h"
#include "widgets/ForeignWindows.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace {
QString uiLanguageCode() {
    return QString::fromLatin1(g_strLanguageCode);
}
// A language's name for the question ("English").
QString languageName(const QString& code) {
    return QLocale::languageToString(QLocale(code).language());
}
} // namespace

// ---- voice to text --------------------------------------------------------------------------

void TfrmMain::btnVoiceToTextClick() {
    if (m_voiceToText || !RecordingAllowsCommand())
        return;
    if (m_engine && m_engine->IsPreviewPlaying())
        m_engine->PauseMaterial(true, false);
    TImageVideo* item = g_SelectVideoTimeLineItem;
    if (!item)
        return;
    // Clips whose sound was split off have none of their own; other kinds carry no speech.
    const int kind = item->MaterialType();
    if (kind == Material_TYPE_VIDEO) {
        if (item->VideoEditInfo() && item->VideoEditInfo()->bSplitAudio)
            return;
    } else if (kind != Material_TYPE_MUSIC && kind != Material_TYPE_RECORDAUDIO) {
        return;
    }
    ex::SoundSource source;
    if (!ex::SoundSourceOfItem(item, source))
        return;
    const QString recogniser =
        m_toolLauncher ? m_toolLauncher->ToolPath(sp::VoiceToTextExecutable()) : QString();
    if (recogniser.isEmpty()) {
        tellToolMissing(sp::VoiceToTextExecutable());
        return;
    }
    // The recogniser knows few languages: under any other interface language the user is offered
    // the one it knows (the speech of the clip need not be in the interface's language).
    QString lang = sp::RecognitionLanguageFor(uiLanguageCode());
    if (lang.isEmpty()) {
        const QString offered = sp::VoiceToTextLanguages().value(0);
        QString ask = tr2(QStringLiteral("frmMain"), QStringLiteral("strVoiceToTextChooseLanguage"));
        ask.replace(QLatin1String("%s"), languageName(offered));
        if (offered.isEmpty() || ShowMessageTip(this, ask, MSGTIP_TYPE_OKCANCEL) != kDlgOk)
            return;
        lang = offered;
    }
    const QString work = GetTempWorkDir();
    const sp::TVoiceToTextFiles files = work.isEmpty()
                                            ? sp::TVoiceToTextFiles{}
                                            : sp::NewVoiceToTextFiles(work + QStringLiteral("VoiceToText/"));
    if (recogniser.isEmpty() || files.result.isEmpty()) {
        WriteLog(QStringLiteral("voice to text: the recogniser or its files are missing"));
        ShowMessageTip(this, tr2(QStringLiteral("frmMain"), QStringLiteral("strVoiceToTextFailed")),
                       MSGTIP_TYPE_OK);
        QFile::remove(files.sound);
        QFile::remove(files.result);
        return;
    }
    const int64_t start = item->VideoItemInfo().nStartTimeLine;
    auto* run = new TVoiceToTextRun(recogniser, lang, files, this);
    m_voiceToText = run;
    TSubtitleProgressFrm frm(this, tr2(QStringLiteral("frmMain"), QStringLiteral("btnVoiceToText_Hint")),
                             tr2(QStringLiteral("frmMain"), QStringLiteral("btnCancel")));
    frm.setObjectName(QStringLiteral("frmVoiceToText"));
    frm.SetTip(tr2(QStringLiteral("frmMain"), QStringLiteral("strVoiceToTextWait")));
    auto outcome = TVoiceToTextRun::TOutcome::Stopped;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &frm, [&] { frm.SetPbPosition(run->Progress()); });
    poll.start(100);
    connect(run, &TVoiceToTextRun::finished, &frm, [&](TVoiceToTextRun::TOutcome o) {
        outcome = o;
        frm.accept();
    });
    connect(&frm, &TSubtitleProgressFrm::cancelled, run, &TVoiceToTextRun::Stop);
    run->Start(source.strPath, source.nStartTime, source.nEndTime);
    frm.exec();
    poll.stop();
    run->Stop(); // nothing left running once the window is gone
    delete run;
    m_voiceToText = nullptr;
    switch (outcome) {
    case TVoiceToTextRun::TOutcome::Written:
        ImportSRT(files.result, start, false);
        break;
    case TVoiceToTextRun::TOutcome::NoModel: {
        QString text = tr2(QStringLiteral("frmMain"), QStringLiteral("strVoiceToTextNoModel"));
        text.replace(QLatin1String("%s"), lang);
        ShowMessageTip(this, text, MSGTIP_TYPE_OK);
        break;
    }
    case TVoiceToTextRun::TOutcome::NoSpeech:
        ShowMessageTip(this, tr2(QStringLiteral("frmMain"), QStringLiteral("strVoiceToTextNoSpeech")),
                       MSGTIP_TYPE_OK);
        break;
    case TVoiceToTextRun::TOutcome::Failed:
        ShowMessageTip(this, tr2(QStringLiteral("frmMain"), QStringLiteral("strVoiceToTextFailed")),
                       MSGTIP_TYPE_OK);
        break;
    case TVoiceToTextRun::TOutcome::Stopped:
        break;
    }
    QFile::remove(files.result);
}

// ---- text to voice ---------------------------------------------------------------------------

void TfrmMain::btnTextToVoiceClick() {
    // The words of a selected text item; otherwise the project's words file.
    TImageVideo* item = g_SelectVideoTimeLineItem;
    StartTextToVoice(item && item->MaterialType() == Material_TYPE_TEXT ? item->GetText() : QString());
}

QString TfrmMain::GetTextToVoiceSrcFile(const QString& words) {
    return sp::WriteTextToVoiceWords(GetTempWorkDir(), words);
}

void TfrmMain::StartTextToVoice(const QString& words) {
    const QString exe = sp::ToolExecutable(sp::kToolText2Voice);
    if (!m_toolLauncher || m_toolLauncher->busy())
        return;
    if (m_toolLauncher->ToolPath(exe).isEmpty()) {
        tellToolMissing(exe);
        return;
    }
    if (!RecordingAllowsCommand())
        return;
    if (btnTextToVoice)
        btnTextToVoice->SetEnabled(false);
    if (m_engine && m_engine->IsPreviewPlaying())
        m_engine->PauseMaterial(true, false);
    QString wordsFile;
    if (words.isEmpty()) {
        QString& projectWords = m_ProjectSession.settings.textToVoiceFile;
        if (projectWords.isEmpty() || !QFileInfo(projectWords).isFile()) {
            projectWords = sp::NewStampedFile(GetConfigDir() + QStringLiteral("TextToAudioTemp/"),
                                              QStringLiteral(".txt"));
            m_timelineHost->SetProjectChanged();
        }
        wordsFile = projectWords;
    } else {
        wordsFile = GetTextToVoiceSrcFile(words);
    }
    const QString result =
        sp::PrepareTextToVoiceResult(GetTempWorkDir(), GetConfigDir() + QStringLiteral("文字转语音/"));
    if (!result.isEmpty()) {
        m_strText2VoiceResultIni = result;
        m_bRunTextToVoice = true;
        TrackTask(QStringLiteral("TextToVoice"), QString());
        if (!StartupSoftwareWithThread(exe, sp::TextToVoiceArgs(uiLanguageCode(), result, wordsFile),
                                       sp::kToolText2Voice))
            m_bRunTextToVoice = false;
    }
    if (btnTextToVoice)
        btnTextToVoice->SetEnabled(true);
}

void TfrmMain::WMFINISHTEXTTOVOICE() {
    m_bRunTextToVoice = false;
    const QString result = m_strText2VoiceResultIni;
    m_strText2VoiceResultIni.clear();
    if (result.isEmpty() || !QFileInfo(result).isFile())
        return;
    const int code = sp::ReadToolResult(result, QStringLiteral("ResultCode")).toInt();
    const QString file = sp::ReadToolResult(result, QStringLiteral("ResultFile"));
    QFile::remove(result); // read once: it is never taken for a later run's answer
    WriteLog(QStringLiteral("获取到的文字转语音返回值：%1").arg(code));
    WriteLog(QStringLiteral("获取到的文字转语音文件：") + file);
    if (code != 1 || file.isEmpty() || !QFileInfo(file).isFile() || !sbOption)
        return;
    WriteLog(QStringLiteral("导入：") + file);
    TAddVideoInfo info;
    if (!BuildImportRecord(file, info))
        return;
    WriteLog(QStringLiteral("导入：完成") + file);
    info.nVolume = 100;
    tl::MaterialTile tile;
    tile.FnType = Material_TYPE_VIDEO;
    tile.FAddVideoInfo = info;
    tile.FstrDisplayText = QFileInfo(file).fileName();
    tile.strMaterialPath = file;
    if (sbOption->editor().AddMaterialToTimeLine(&tile, Material_TYPE_MUSIC, true, false, nullptr, -1)) {
        WriteLog(QStringLiteral("加入到配音轨道"));
        TrackTask(QStringLiteral("TextToVoiceResult"), QString());
        refreshTimelineAfterAdd();
    }
}

// ---- text to video ---------------------------------------------------------------------------

void TfrmMain::btnText2VideoClick() {
    const QString exe = sp::ToolExecutable(sp::kToolText2Video);
    if (!m_toolLauncher || m_toolLauncher->busy())
        return;
    if (m_toolLauncher->ToolPath(exe).isEmpty()) {
        tellToolMissing(exe);
        return;
    }
    if (!RecordingAllowsCommand())
        return;
    if (m_engine && m_engine->IsPreviewPlaying())
        m_engine->PauseMaterial(true, false);
    if (imgNewCorner)
        imgNewCorner->hide();
    const QString textFile = m_ProjectSession.settings.textToVideoFile;
    const QString title = m_ProjectSession.settings.textToVideoTitle;
    if (sbOption && !sbOption->rows().IsAllTimeLineEmpty(-1)) {
        if (ShowMessageTip(this, tr2(QStringLiteral("frmMain"), QStringLiteral("strOpenTextToVideoTip")),
                           MSGTIP_TYPE_OKCANCEL) != kDlgOk)
            return;
        if (!IsCanLoadNewProject(true))
            return;
        m_nAspectRatio = 0;
        LoadProjectFile(QString(), false, false);
    }
    if (btnText2Video)
        btnText2Video->setEnabled(false);
    QString text = textFile;
    if (text.isEmpty())
        text =
            sp::NewStampedFile(GetConfigDir() + QStringLiteral("TextToVideoTemp/"), QStringLiteral(".txt"));
    m_ProjectSession.settings.textToVideoFile = text;
    m_ProjectSession.settings.textToVideoTitle = title;
    const QString saveDir = g_strSaveDir.isEmpty() ? GetDefaultSaveDir() : g_strSaveDir;
    const QString result = sp::PrepareMainText2VideoResult(GetTempWorkDir(), saveDir, text, title);
    if (!result.isEmpty()) {
        m_strMainText2VideoResultIni = result;
        m_bRunTextToVideo = true;
        TrackTask(QStringLiteral("TextToVideo"), QString());
        if (!StartupSoftwareWithThread(exe, {uiLanguageCode(), sp::EscapeToolPath(result)},
                                       sp::kToolText2Video))
            m_bRunTextToVideo = false;
    }
    if (btnText2Video)
        btnText2Video->setEnabled(true);
}

void TfrmMain::WMFINISHTEXTTOVIDEO() {
    m_bRunTextToVideo = false;
    const QString result = m_strMainText2VideoResultIni;
    m_strMainText2VideoResultIni.clear();
    if (result.isEmpty() || !QFileInfo(result).isFile())
        return;
    const QString made = sp::ReadToolResult(result, QStringLiteral("PVESave"));
    QFile::remove(result);
    WriteLog(QStringLiteral("获取到的文字转视频文件：") + made);
    if (made.isEmpty() || !QFileInfo(made).isFile())
        return;
    // The generated project becomes the current one: a later save writes it, never the project
    // that was open before the run.
    LoadProjectFile(made, false, true);
}

// ---- the waiting window and the host frame of text to voice and text to video ---------------

void TfrmMain::showToolWait(int code) {
    if (m_frmToolWait)
        return;
    auto* wait = new TfrmLoadProject(this, code == sp::kToolText2Voice ? TfrmLoadProject::TextToVoice
                                                                       : TfrmLoadProject::TextToVideo);
    wait->setObjectName(QStringLiteral("frmTextToVoiceWait"));
    wait->setAttribute(Qt::WA_DeleteOnClose);
    wait->setWindowModality(Qt::WindowModal);
    wait->cancelRun = [this] {
        if (!m_toolLauncher || !m_toolLauncher->busy())
            return;
        if (m_toolLauncher->current()->toolUp())
            m_toolLauncher->StopRun(); // our own child only
        else
            m_toolLauncher->CancelRun();
    };
    m_frmToolWait = wait;
    wait->show();
    wait->raise();
}

// The tool says it is up as it shows its window; the window system may map and title it a moment
// later, so the window is looked for a few times before the tool is left in its own window.
void TfrmMain::embedToolWindow(TThreadRunSubFunction* run) {
    if (!CanEmbedForeignWindows() || !run)
        return;
    constexpr int kLookEveryMs = 100, kLooks = 50;
    const QPointer<TThreadRunSubFunction> running(run);
    const int code = run->startFunction();
    const QStringList titles = sp::ToolWindowTitles(code);
    auto* look = new QTimer(this);
    look->setInterval(kLookEveryMs);
    auto tries = std::make_shared<int>(0);
    connect(look, &QTimer::timeout, this, [this, look, running, code, titles, tries] {
        const bool sameRun = running && m_toolLauncher && m_toolLauncher->current() == running;
        const TForeignWindow found =
            sameRun ? PickWindowByTitle(ListTopLevelWindows(), titles) : TForeignWindow{};
        if (sameRun && !found.id && ++*tries < kLooks)
            return;
        look->stop();
        look->deleteLater();
        if (found.id)
            showTextToVoiceHost(found.id, found.size, code);
        else if (sameRun)
            WriteLog(QStringLiteral("tool window not found; it stays on its own: ") +
                     titles.join(QLatin1Char('|')));
    });
    look->start();
}

void TfrmMain::showTextToVoiceHost(quintptr toolId, const QSize& toolSize, int code) {
    QWindow* tool = QWindow::fromWinId(WId(toolId));
    if (!tool)
        return;
    if (!m_frmTextToVoice)
        m_frmTextToVoice = new TfrmTextToVoice(this);
    if (m_frmToolWait)
        m_frmToolWait->close();
    m_frmToolWait = nullptr;
    m_frmTextToVoice->EmbedToolWindow(toolId, tool, toolSize);
    QString title;
    if (code == sp::kToolText2Voice)
        title = lblTextToVoice ? lblTextToVoice->text() : QString();
    else
        title = btnText2Video ? btnText2Video->toolTip() : QString();
    m_frmTextToVoice->ShowModal(title);
}

void TfrmMain::closeToolHost() {
    if (m_frmToolWait)
        m_frmToolWait->close();
    m_frmToolWait = nullptr;
    if (m_frmTextToVoice)
        m_frmTextToVoice->close();
}

void TfrmMain::WMCLOSESTARTTEXTTOVOICE(bool collapse) {
    if (m_frmTextToVoice && m_frmTextToVoice->toolWindow())
        m_frmTextToVoice->Collapse(collapse);
    else if (m_frmToolWait)
        m_frmToolWait->setVisible(!collapse);
}
