#include "export/ConvertFrm.h"

#include "core/Log.h"
#include "core/SystemInfo.h"
#include "core/TimeText.h"
#include "export/ExportGlobals.h"
#include "export/ExportRules.h"
#include "export/ExportStyle.h"
#include "export/ThreadExport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

using namespace ex::ui;

namespace {
const QString kSection = QStringLiteral("frmConvert");

QString formText(const char* key, const char* fallback) {
    return ex::LangText(kSection, QString::fromLatin1(key), QString::fromUtf8(fallback));
}

QWidget* panel(QWidget* parent, QRect r, const char* style) {
    auto* w = new QWidget(parent);
    w->setGeometry(r);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QString::fromLatin1(style));
    return w;
}
} // namespace

namespace ex {

ResultText ExportResultText(bool bCancelled, int32_t nRet, bool bAudioOutput, bool bProjectHasAudio,
                            const QString& engineError) {
    ResultText r;
    if (bCancelled) {
        r.message = bAudioOutput ? formText("strCancelExport_Audio", "The audio export was cancelled.")
                                 : formText("strCancelExport", "The export was cancelled.");
        return r;
    }
    if (nRet == 1) {
        r.message = bAudioOutput ? formText("strExportSuccessful_Audio", "The audio was exported successfully.")
                                 : formText("strExportSuccessful", "The video was exported successfully.");
        return r;
    }
    if (!bAudioOutput)
        r.message = formText("strExportFailed", "The export failed.");
    else if (bProjectHasAudio)
        r.message = formText("strExportFailed_Audio", "The audio export failed.");
    else
        r.message = formText("strExportFailed_NoAudio", "The project has no sound to export.");
    const QString code = formText("strErrorCode", "Error code");
    r.suffix = engineError.isEmpty() ? QStringLiteral(",%1:%2").arg(code).arg(nRet)
                                     : QStringLiteral("(%1),%2:%3").arg(engineError, code).arg(nRet);
    return r;
}

} // namespace ex

TfrmConvert::TfrmConvert(ex::ConvertJob job, QWidget* parent) : QDialog(parent), m_job(std::move(job)) {
    setObjectName(QStringLiteral("frmConvert"));
    lblTitle = frameDialog(this, 560, 240, QFileInfo(m_job.strSavePath).fileName());
    btnFrmClose = closeBox(this);
    connect(btnFrmClose, &QPushButton::clicked, this, &TfrmConvert::btnFrmCloseClick);

    imgPBBK = panel(this, QRect(px(30), px(80), px(440), px(8)), "background:#3A3B3F;border-radius:4px;");
    imgPBFill = panel(imgPBBK, QRect(0, 0, 0, px(8)), "background:#2787FF;border-radius:4px;");
    lblPercent = label(this, QStringLiteral("0.0%"), 484, 74, 0xE6E6E6, 13);
    lblTip = label(this, formText("lblTip", "Exporting, please wait…"), 30, 104, 0xA29C95, 12);
    lblTimeLeft = label(this, QString(), 30, 128, 0x8A8A8A, 12);
    lblFinishAction = label(this, formText("lblActionTip", "When finished:"), 30, 186, 0xA29C95, 12);
    cmbFinishAction = new QComboBox(this);
    cmbFinishAction->addItems({formText("cmbFinishAction0", "Play a sound"),
                               formText("cmbFinishAction1", "Shut down the computer"),
                               formText("cmbFinishAction2", "Do nothing")});
    cmbFinishAction->setCurrentIndex(0);
    cmbFinishAction->setGeometry(px(130), px(181), px(190), px(28));

    btnCancel = button(this, formText("btnCancel", "Cancel"), 420, 180, 110, 32);
    btnFailed = button(this, formText("btnOK", "OK"), 225, 180, 110, 32, true);
    btnOpenFolder = button(this, formText("btnOpenFolder", "Open folder"), 295, 180, 120, 32);
    btnPlay = button(this, formText("btnPlay", "Play"), 145, 180, 120, 32, true);
    for (QPushButton* b : {btnFailed, btnOpenFolder, btnPlay})
        b->hide();
    connect(btnCancel, &QPushButton::clicked, this, &TfrmConvert::btnCancelClick);
    connect(btnFailed, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOpenFolder, &QPushButton::clicked, this, &TfrmConvert::btnOpenFolderClick);
    connect(btnPlay, &QPushButton::clicked, this, &TfrmConvert::btnPlayClick);

    pnCancelTip = panel(this, QRect(0, px(40), width(), height() - px(40)), "background:#1E1F22;");
    lblStopTip = label(pnCancelTip, QString(), 30, 40, 0xE6E6E6, 13);
    btnStop_Cancel = button(pnCancelTip, formText("btnCancel", "Cancel"), 160, 130, 110, 32);
    btnStop_OK = button(pnCancelTip, formText("btnOK", "OK"), 290, 130, 110, 32, true);
    connect(btnStop_OK, &QPushButton::clicked, this, &TfrmConvert::btnStop_OKClick);
    connect(btnStop_Cancel, &QPushButton::clicked, this, &TfrmConvert::btnStop_CancelClick);
    pnCancelTip->hide();

    pnShutdown = panel(this, QRect(0, px(140), width(), px(100)), "background:#1E1F22;");
    lblShutdownTip = label(pnShutdown, QString(), 30, 10, 0xE6E6E6, 12);
    btnCancelShutdown = button(pnShutdown, formText("btnCancel", "Cancel"), 300, 40, 110, 32);
    btnShutdown = button(pnShutdown, formText("btnShutdown", "Shut down now"), 420, 40, 120, 32, true);
    connect(btnShutdown, &QPushButton::clicked, this, &TfrmConvert::btnShutdownClick);
    connect(btnCancelShutdown, &QPushButton::clicked, this, &TfrmConvert::btnCancelShutdownClick);
    pnShutdown->hide();

    pnFailed = panel(this, QRect(px(30), px(128), width() - px(60), px(44)),
                     "background:#26272B;border-radius:4px;");
    lblFailedTip = label(pnFailed, QString(), 10, 4, 0xE6E6E6, 12);
    lblErrorCode = label(pnFailed, QString(), 10, 24, 0xFF8A65, 11);
    pnFailed->hide();

    TimerProgress = new QTimer(this);
    TimerProgress->setInterval(1000);
    connect(TimerProgress, &QTimer::timeout, this, &TfrmConvert::TimerProgressTimer);
    TimerShutDown = new QTimer(this);
    TimerShutDown->setInterval(1000);
    connect(TimerShutDown, &QTimer::timeout, this, &TfrmConvert::TimerShutDownTimer);

    shutdown = [] { return ShutdownWindows(); };
    openPath = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

TfrmConvert::~TfrmConvert() {
    if (m_thread) {
        // Closing while running (the program ends): stop the encoding and wait for it.
        g_bCancelExport = true;
        m_thread->Stop();
        m_thread->wait();
        m_thread.reset();
    }
    if (g_ThreadExport)
        g_ThreadExport = nullptr;
}

bool TfrmConvert::audioOutput() const {
    return ex::IsAudioOutputExt(m_job.param);
}

QString TfrmConvert::tipText() const {
    return lblTip->text();
}

void TfrmConvert::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_bStarted) {
        m_bStarted = true;
        QTimer::singleShot(0, this, &TfrmConvert::startJob);
    }
}

void TfrmConvert::startJob() {
    if (m_job.bSubtitle) {
        if (!ex::ExportSubtitlesToFile(m_job.strSavePath, m_job.cues)) {
            SubtitlesOutputError();
            m_bFinished = true;
            m_nResult = 0;
            emit exportDone(0);
            return;
        }
        SetPbPosition(100);
        btnCancel->hide();
        cmbFinishAction->hide();
        lblFinishAction->hide();
        lblTimeLeft->hide();
        lblTip->setText(formText("strExportSuccessful_Subtitles", "The subtitles were exported successfully."));
        lblTip->adjustSize();
        btnFailed->setText(formText("btnCheck", "View"));
        const int gap = px(15), total = btnFailed->width() + gap + btnOpenFolder->width();
        btnFailed->move((width() - total) / 2, btnFailed->y());
        btnOpenFolder->move(btnFailed->x() + btnFailed->width() + gap, btnOpenFolder->y());
        btnFailed->show();
        btnOpenFolder->show();
        disconnect(btnFailed, &QPushButton::clicked, this, &QDialog::accept);
        connect(btnFailed, &QPushButton::clicked, this, [this] {
            openPath(m_job.strSavePath);
            accept();
        });
        m_bFinished = true;
        m_nResult = 1;
        emit exportDone(1);
        return;
    }
    lblErrorCode->clear();
    lblErrorCode->setToolTip(QString());
    g_bCancelExport = false;
    m_nTicks = 0;
    lblTimeLeft->clear();
    if (m_job.nExportType == 1) {
        lblTitle->setText(ex::LangText(QStringLiteral("frmMain"), QStringLiteral("popOption_ExportPart"),
                                       QStringLiteral("Export selected part")));
        const QFileInfo fi(m_job.strSavePath);
        m_thread = std::make_unique<TThreadExport>(m_job.parts, m_job.param, m_job.projectFrame,
                                                   fi.absolutePath() + '/', fi.completeBaseName());
    } else {
        m_thread =
            std::make_unique<TThreadExport>(m_job.plan, m_job.param, m_job.projectFrame, m_job.strSavePath);
    }
    lblTitle->adjustSize();
    g_ThreadExport = m_thread.get();
    connect(m_thread.get(), &QThread::finished, this, &TfrmConvert::threadFinished, Qt::QueuedConnection);
    if (m_thread->isFinished())
        QTimer::singleShot(0, this, &TfrmConvert::threadFinished);
    TimerProgress->start();
}

void TfrmConvert::threadFinished() {
    if (!m_thread || m_bFinished)
        return;
    WMCLOSEEXPORT(m_thread->result());
}

void TfrmConvert::SetPbPosition(double nPos) {
    nPos = std::clamp(nPos, 0.0, 100.0);
    imgPBFill->resize(int(imgPBBK->width() * nPos / 100.0), imgPBFill->height());
    lblPercent->setText(QString::asprintf("%.1f%%", nPos));
    lblPercent->adjustSize();
}

void TfrmConvert::TimerProgressTimer() {
    if (!m_thread || !m_thread->HasVirtualVideo())
        return;
    const double p = std::max<double>(m_thread->ConvertPercent(), m_fShown);
    m_fShown = p;
    g_nLastExportPercent = p;
    SetPbPosition(p);
    ++m_nTicks;
    if (p > 0) {
        QString caption = formText("strEstimated", "Time left:");
        if (caption.endsWith(':'))
            caption += ' '; // the language file keeps no trailing blank
        lblTimeLeft->setText(caption + FormatTimeSecHMS(ex::RemainingSeconds(m_nTicks, p)));
        lblTimeLeft->adjustSize();
    }
}

void TfrmConvert::btnCancelClick() {
    lblStopTip->setText(audioOutput() ? formText("strCancelTip_Audio", "Stop exporting the audio?")
                                      : formText("strCancelTip", "Stop exporting the video?"));
    lblStopTip->adjustSize();
    pnCancelTip->move(0, px(40));
    pnCancelTip->show();
    pnCancelTip->raise();
}

void TfrmConvert::btnStop_OKClick() {
    pnCancelTip->hide();
    g_bCancelExport = true;
    if (m_thread)
        m_thread->Stop();
}

void TfrmConvert::btnStop_CancelClick() {
    pnCancelTip->hide();
}

void TfrmConvert::btnFrmCloseClick() {
    if (m_thread && !m_bFinished) {
        btnCancelClick();
        return;
    }
    TimerShutDown->stop();
    reject();
}

void TfrmConvert::WMCLOSEEXPORT(int32_t nRet) {
    WriteLog(QStringLiteral("WMCLOSEEXPORT"));
    TimerProgress->stop();
    QStringList parts;
    if (m_thread) {
        m_thread->wait();
        if (m_job.nExportType == 1) {
            for (const auto& r : m_thread->partResults())
                parts << QStringLiteral("%1: %2").arg(QFileInfo(r.strPath).fileName()).arg(r.nRet);
            const QStringList written = m_thread->writtenFiles();
            if (!written.isEmpty())
                g_strExportFile = written.last();
        }
        m_thread.reset();
    }
    g_ThreadExport = nullptr;
    m_bFinished = true;
    m_nResult = nRet;
    pnCancelTip->hide();
    cmbFinishAction->hide();
    lblFinishAction->hide();
    const bool cancelled = g_bCancelExport.load();
    const ex::ResultText text =
        ex::ExportResultText(cancelled, nRet, audioOutput(), m_job.bProjectHasAudio, ex::EngineErrorText());
    if (cancelled) {
        btnFailed->show();
        btnPlay->hide();
        btnOpenFolder->hide();
        SetPbPosition(0);
    } else if (nRet == 1) {
        btnFailed->hide();
        if (m_job.nExportType == 1) {
            btnPlay->hide();
            btnOpenFolder->move((width() - btnOpenFolder->width()) / 2, btnOpenFolder->y());
        } else {
            btnPlay->show();
            btnPlay->move(width() / 2 - px(15) - btnPlay->width(), btnPlay->y());
            btnOpenFolder->move(width() / 2 + px(15), btnOpenFolder->y());
        }
        btnOpenFolder->show();
        SetPbPosition(100);
    } else {
        btnFailed->show();
        btnPlay->hide();
        btnOpenFolder->hide();
        SetPbPosition(0);
        lblFailedTip->setText(formText("strExportFailedWithSorry", "Sorry, the export did not succeed."));
        lblFailedTip->adjustSize();
        QString code = text.suffix;
        if (!parts.isEmpty())
            code += QStringLiteral(" [") + parts.join(QStringLiteral(", ")) + ']';
        lblErrorCode->setToolTip(code);
        lblErrorCode->setText(fontMetrics().elidedText(code, Qt::ElideRight, pnFailed->width() - px(20)));
        lblErrorCode->adjustSize();
        pnFailed->show();
    }
    lblTitle->setText(text.message);
    lblTitle->adjustSize();
    lblTip->setText(text.message + text.suffix);
    lblTip->adjustSize();
    btnCancel->hide();
    lblTimeLeft->hide();
    WriteLog(QStringLiteral("export result %1").arg(nRet));
    emit exportDone(nRet);
    if (cancelled) {
        reject();
        return;
    }
    switch (cmbFinishAction->currentIndex()) {
    case 1:
        // Only a written file ends in a shut-down.
        if (nRet == 1) {
            m_nTotalShutdown = 60;
            lblShutdownTip->setText(formText("strShutdown", "The computer shuts down in %d seconds.")
                                        .replace(QLatin1String("%d"), QString::number(m_nTotalShutdown)));
            lblShutdownTip->adjustSize();
            pnShutdown->show();
            pnShutdown->raise();
            TimerShutDown->start();
        }
        break;
    case 0:
        QApplication::beep();
        break;
    default:
        break;
    }
}

void TfrmConvert::TimerShutDownTimer() {
    --m_nTotalShutdown;
    if (m_nTotalShutdown > 0) {
        lblShutdownTip->setText(formText("strShutdown", "The computer shuts down in %d seconds.")
                                    .replace(QLatin1String("%d"), QString::number(m_nTotalShutdown)));
        lblShutdownTip->adjustSize();
        return;
    }
    TimerShutDown->stop();
    pnShutdown->hide();
    if (shutdown)
        shutdown();
}

void TfrmConvert::btnShutdownClick() {
    TimerShutDown->stop();
    if (shutdown)
        shutdown();
    accept();
}

void TfrmConvert::btnCancelShutdownClick() {
    TimerShutDown->stop();
    pnShutdown->hide();
    accept();
}

void TfrmConvert::btnOpenFolderClick() {
    const QFileInfo fi(g_strExportFile.isEmpty() ? m_job.strSavePath : g_strExportFile);
    openPath(fi.absolutePath());
    accept();
}

void TfrmConvert::btnPlayClick() {
    accept();
    const QString file = g_strExportFile.isEmpty() ? m_job.strSavePath : g_strExportFile;
    if (QFileInfo::exists(file))
        openPath(file);
}

void TfrmConvert::SubtitlesOutputError() {
    pnFailed->show();
    lblTitle->setText(formText("strExportFailed_Subtitle", "The subtitles could not be exported."));
    lblTitle->adjustSize();
    lblTip->setText(lblTitle->text());
    lblTip->adjustSize();
    lblFailedTip->setText(formText("strExportFailedWithSorry", "Sorry, the export did not succeed."));
    lblFailedTip->adjustSize();
    lblErrorCode->setText(ex::LangText(QStringLiteral("frmExport"), QStringLiteral("strDirCannotCreate"),
                                       QStringLiteral("The folder cannot be written.")));
    lblErrorCode->adjustSize();
    cmbFinishAction->hide();
    lblFinishAction->hide();
    btnCancel->hide();
    lblTimeLeft->hide();
    btnFailed->show();
}

void TfrmConvert::closeEvent(QCloseEvent* e) {
    if (m_thread && !m_bFinished) {
        e->ignore();
        btnCancelClick();
        return;
    }
    TimerShutDown->stop();
    QDialog::closeEvent(e);
}

void TfrmConvert::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        btnFrmCloseClick();
        return;
    }
    QDialog::keyPressEvent(e);
}
