#pragma once
// TfrmAudioRecord: the recording window. Shows the recorded time, the level and the status, lets
// the user choose the microphone and whether the timeline plays muted while recording, and has
// the start and stop buttons. The main window owns the recording itself: the window calls it
// through the three handlers, set before the window is shown.
#include <QPointer>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class TRdImageButton;
class TfrmShadow;

class TfrmAudioRecord : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAudioRecord(QWidget* owner);
    ~TfrmAudioRecord() override;

    void InitRecordAudioDevices();
    void LoadImage();
    void LoadLang(const QString& strSourceFile);
    // True locks the options while a countdown or a recording runs; false unlocks them.
    void SetRecordAudioCtrlStatus(bool bRecord);
    // The status line from a key of the language file's main-window section.
    void SetStatus(const QString& key);
    // Idle look: time 00:00:00.0, start button shown, options unlocked.
    void ShowIdle();
    bool MuteWhenRecord() const { return m_nMuteTag != 0; }

    void btnStartRecordAudioClick();
    void btnStopRecordAudioClick();
    void btnClose_RecordAudioClick();
    void btnMuteWhenRecordClick();
    void btnRecordAudioDevicesClick();
    void cmbRecordAudioDevicesChange();
    void cmbRecordAudioDevicesSelect();

    // The main window's side: start the countdown, stop (with the sender), and the guard that
    // closes this window (false: the user keeps recording).
    std::function<void()> onStartRecord;
    std::function<void(QObject*)> onStopRecord;
    std::function<bool()> onCloseRecord;

    QWidget *pnRecordEditView, *pnRecordEdit, *pnRecordAudioDevices;
    QLabel *imgEditBk, *lblRecordTitle, *lblRecordTime, *lblRecordStatusTip, *imgWaveBk, *imgWaveTop,
        *lblAudioDevicesTip, *lblRecordAudioDevices, *lblMuteWhenRecord, *lblMuteWhenRecordTip;
    TRdImageButton *btnClose_RecordAudio, *btnStartRecordAudio, *btnStopRecordAudio, *btnRecordAudioDevices,
        *btnMuteWhenRecord;
    QComboBox* cmbRecordAudioDevices;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void setMutePicture(const QString& name);
    void placeDeviceList();
    QString m_strStatusKey;
    int m_nMuteTag = 1;
    TfrmShadow* m_shadow = nullptr;
};

// The open recording window (null while closed).
extern QPointer<TfrmAudioRecord> frmAudioRecord;
