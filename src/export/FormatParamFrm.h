#pragma once
// The output settings window (advanced settings of the export dialog): the eight value lists of
// the loaded format, the custom size, frame-rate and bit-rate edits and the quality radios. The
// lists, their selections and the rules live in FormatParamModel; this window only shows them.
// OK saves into the output record, Cancel restores the custom-frame flag and shows the record again.
#include "export/FormatParamModel.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QWidget;
class QLabel;
class QPushButton;

class TfrmFormatParam : public QDialog {
    Q_OBJECT
public:
    TfrmFormatParam(ex::ProjectOutput project, TVideoParam& videoParam, QWidget* parent = nullptr);

    ex::FormatParamModel& model() { return m_model; }
    // The model's lists, selections and custom panels into the controls.
    void SyncFromModel();
    void LoadLang();
    void btnOKClick();
    void btnCancelClick();

    QComboBox *cmbVideoCode, *cmbFrameSize, *cmbVideoRate, *cmbFrameRate;
    QComboBox *cmbAudioCode, *cmbAudioSample, *cmbAudioRate, *cmbChannels;
    QLineEdit *edCustomWidth, *edCustomHeight, *edCustomFrameRate, *edCustomVideoRate;
    QRadioButton *rdHigh, *rdStandard, *rdNormal;
    QWidget *pnVideo, *pnAudio, *pnCustomSize, *pnCustomFrameRate, *pnCustomVideoRate;
    QPushButton *btnOK, *btnCancel, *btnFrmClose;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override; // a language change: the words read again

private:
    void listChosen(QComboBox* combo, int index);
    void customEdited(QLineEdit* edit);
    void customLeft(QLineEdit* edit);
    void takeCustomTexts();
    void layoutForFormat();

    ex::FormatParamModel m_model;
    TVideoParam& m_param;
    bool& m_bHasCustomFrame; // g_bHasCustomFrame
    bool m_bOldHasCustomFrame = false;
    bool m_bSyncing = false;
    QLabel* m_lblTitle = nullptr;
};
