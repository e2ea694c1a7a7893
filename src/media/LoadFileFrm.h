#pragma once
// TfrmLoadFile: the import's progress dialog. It lives as long as the media list and shows
// modally for every import; the worker reports through the media list and ends with
// WM_FINISHLOADFILES, which closes the dialog. Cancel only asks the worker to stop after the
// file in progress: the tiles made so far stay and the list is saved.
#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;
class TThreadLoadFiles;
class TfrmShadow;

// The running import; null when none (one import at a time).
extern QPointer<TThreadLoadFiles> g_ThreadLoadFiles;

class TfrmLoadFile : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLoadFile(QWidget* owner);
    ~TfrmLoadFile() override;

    // Shows the dialog modally, starts the worker 500 ms later and returns when it has ended
    // (the dialog takes the thread and deletes it). Returns whether the user asked for the
    // conversion tool.
    bool RunImport(TThreadLoadFiles* thread);

    void SetPbPosition(int nPos);
    void SetTip(const QString& fileName);
    void btnCancelClick();
    void LoadLang(const QString& strSourceFile);
    int Percent() const { return m_nPercent; }
    // After a change of the display scale: laid out again at the new factor, corners rounded
    // again, the shadow 12 px larger than the dialog.
    void ScaleChanged();
    TfrmShadow* Shadow() const { return m_shadow; }

    bool m_bOpenConvert = false;
    QTimer* TimerDblClick = nullptr; // the tiles' 500 ms click-to-play timer

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void layoutControls();
    void Timer1Timer();
    QLabel *lblTitle, *lblTip, *lblPercent;
    QWidget *imgPBBK, *imgPBTop_Center;
    QPushButton* btnCancel;
    QTimer* Timer1;
    TfrmShadow* m_shadow = nullptr;
    int m_nPercent = 0;
    QPoint m_ptDrag;
};
