#pragma once
// TfrmCompressProject: the modal window of the project archive. It starts the packing
// worker shortly after it shows, draws its progress every 500 ms, offers cancel, and on
// WM_COMPRESSDONE shows the result: the archive path with "open folder" and the
// customer-service link after success, the failure text (with the reason) otherwise.
// After a cancel it closes by itself once the worker has deleted its partial file.
#include "project/ProjectArchive.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QTimer;
class TfrmShadow;
class TRdImageButton;

// The archive path of the running job (empty outside the command).
extern QString g_strCompressFile;

// Why a packing failed, as the window says it under its failure text: the file and the reason in
// the interface's language; empty when there is nothing to add (a cancel, an answered question).
QString ArchiveFailureReason(const pj::ArchiveOutcome& outcome);

class TfrmCompressProject : public QDialog {
    Q_OBJECT
public:
    // Starts the worker; given the archive path, it returns it running (not yet started).
    using WorkerFactory = std::function<pj::TThreadCompressProject*(const QString& strSaveFile)>;

    TfrmCompressProject(QWidget* owner, WorkerFactory factory);
    ~TfrmCompressProject() override;

    // Asks for an archive path with the save dialog; empty when cancelled.
    static QString GetZipSavePath(QWidget* owner, const QString& strOldPath);
    void SetPbPosition(float nPos);

    void btnCancelClick();
    void btnOpenFolderClick();
    void lblSendFileClick();

    bool m_bRet = false;
    pj::TThreadCompressProject* m_ThreadCompressProject = nullptr;

    QLabel* imgBK = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblTip = nullptr;
    QLabel* imgPBBK = nullptr;
    QLabel* imgPBTop = nullptr;
    QLabel* imgPBTop_Center = nullptr;
    QLabel* imgPBTop_Right = nullptr;
    QLabel* lblPercent = nullptr;
    TRdImageButton* btnCancel = nullptr;
    TRdImageButton* btnOpenFolder = nullptr;
    QLabel* lblSavePath = nullptr;
    QLabel* lblSendFile = nullptr;
    TRdImageButton* btnFrmClose = nullptr;
    QTimer* TimerStart = nullptr;
    QTimer* TimerProgress = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void TimerStartTimer();
    void WMCOMPRESSDONE(bool bDone);
    QString AskOtherPath();

    WorkerFactory m_factory;
    TfrmShadow* m_shadow = nullptr;
};
