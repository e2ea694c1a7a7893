#pragma once
// TfrmAudioPreview: the thin bar that plays one audio material through an engine instance of
// its own (separate from the timeline's and the single-material preview's). It is a Qt::Popup:
// a press anywhere outside closes it and stops the sound. The engine's play-finished callback
// arrives on an engine thread and is forwarded to the GUI thread.
#include "core/UIStructAndFunction.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
struct VEHandle_;

class TfrmAudioPreview : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAudioPreview(QWidget* parent);
    ~TfrmAudioPreview() override;

    // Loads a material: its own engine, the file as audio media, opens paused at 0.
    void InitAudioData(const QString& strPath, const QString& strName, int64_t nTotalTime, bool bSoundEffect);
    void SetFrmPos(int nLeft, int nTop, int nWidth);
    void SetPlayerStatus();
    void PlayAudio();
    void PauseAudio();
    void SeekTo(int64_t nPos);
    void ShowPlayProgress(int64_t t);

    // State for the transport and the tests.
    int Status() const;
    int64_t TotalTime() const;
    int64_t Position() const;
    bool HasEngine() const;
    QString NowTimeText() const;
    QString TotalTimeText() const;
    bool PlayButtonShown() const;
    int FillWidth() const;
    int TrackWidth() const;
    int TrackLeft() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void CreateAudioEngine();
    void FreeAudioEngine();
    void OnPlayFinished(int generation);
    void AudioPlayTimer();
    void AudioSeekTimer();
    static void OnAudioPreviewPlayFinish(int32_t user);

    QLabel *imgAudioIco, *lbl_AudioName, *lbl_Interval, *lbl_NowTime, *lbl_line, *lbl_TotalTime;
    QPushButton *btnAudioPlay, *btnAudioPause, *btnFrmClose;
    QTimer *AudioPlay, *AudioSeek;
    QRect m_rcTrack;
    int m_nFill = 0;
    int m_nLeft = 0, m_nTop = 0;
    bool m_bMouseDown = false;
    int m_MouseDownX = 0;
    int m_nGeneration = 0;
};

// The one pop-up (null when none). A new material replaces it whole.
extern QPointer<TfrmAudioPreview> g_frmAudioPreview;
TfrmAudioPreview* ShowAudioPreview(const QString& strPath, const QString& strName, int64_t nTotalTime,
                                   bool bSoundEffect, QWidget* parent, int nLeft, int nTop, int nWidth);
