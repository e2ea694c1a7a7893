#pragma once
// TfrmAddFileFailed: lists the files an import could not use. Files the conversion tool can
// handle (".QLV", ".QSV") are offered to it: the button writes their list to a text file
// (g_strFileToConvert) that the start page hands to the tool.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

extern QString g_strFileToConvert;

class TfrmAddFileFailed : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddFileFailed(QWidget* owner);
    void AddFailedFile(const QString& strFile);
    QString ListText() const;
    bool HasConvertible() const { return !m_strFileList.isEmpty(); }
    void btnOpenConvertClick();
    bool m_bOpenConvert = false;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel *lblTitle, *lblTip;
    QPlainTextEdit* mmFileList;
    QPushButton *btnOK, *btnOpenConvert;
    QStringList m_strFileList;
    int m_nLines = 0;
};
