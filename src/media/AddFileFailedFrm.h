#pragma once
// TfrmAddFileFailed: lists the files an import could not use. Files the conversion tool can
// handle (".QLV", ".QSV") are offered to it: the button writes their list to a text file
// (g_strFileToConvert) that the start page hands to the tool.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TfrmShadow;

extern QString g_strFileToConvert;

class TfrmAddFileFailed : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddFileFailed(QWidget* owner);
    // One line "n: path", followed by the reason when one is given.
    void AddFailedFile(const QString& strFile, const QString& reason = QString());
    QString ListText() const;
    void btnOpenConvertClick();
    bool m_bOpenConvert = false;
    // After a change of the display scale: laid out again at the new factor, the shadow 12 px
    // larger than the dialog.
    void ScaleChanged();
    TfrmShadow* Shadow() const { return m_shadow; }
    // The page of the link label: the product information file's, else the built-in one.
    static QString CustomerServiceUrl();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutControls();
    QLabel *lblTitle, *lblTip, *lblConnect;
    QPlainTextEdit* mmFileList;
    QPushButton *btnOK, *btnOpenConvert, *btnFrmClose;
    TfrmShadow* m_shadow = nullptr;
    QStringList m_strFileList;
    int m_nLines = 0;
};
