#pragma once
// TfrmChangeProjectAspect: the modal window while the project switches to another aspect
// mode. It starts the rebuild worker 300 ms after it shows, animates the loading picture,
// offers Cancel (which restores the old mode) and closes on WM_CHANGEASPECTDONE.
#include "project/AspectChange.h"

#include <QDialog>
#include <QSize>

class QLabel;
class QTimer;
class TfrmShadow;
class TRdImageButton;

class TfrmChangeProjectAspect : public QDialog {
    Q_OBJECT
public:
    TfrmChangeProjectAspect(QWidget* owner, pj::AspectChangeHost* host, const QList<TTimeLineItem*>* rows);
    ~TfrmChangeProjectAspect() override;

    void btnCancelClick();

    pj::TThreadChangeProjectAspect* m_ThreadChangeProjectAspect = nullptr;
    int32_t m_nAnimationIndex = 1;
    int32_t m_nNewAspectRatio = 0;
    QSize m_nNewCustomSize;

    QLabel* imgBK = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* imgAnimation = nullptr;
    QLabel* lblInfo = nullptr;
    TRdImageButton* btnCancel = nullptr;
    TRdImageButton* btnFrmClose = nullptr;
    QTimer* TimerLoad = nullptr;
    QTimer* TimerAnimation = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void TimerLoadTimer();
    void TimerAnimationTimer();

    pj::AspectChangeHost* m_host;
    const QList<TTimeLineItem*>* m_rows;
    TfrmShadow* m_shadow = nullptr;
    bool m_bDone = false;
};
