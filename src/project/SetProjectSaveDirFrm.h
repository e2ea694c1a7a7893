#pragma once
// TfrmSetProjectSaveDir: the small window, opened from the start page, in which the user
// chooses the folder where projects that were never saved are written (a closing project
// without a file gets a dated name there). The folder lives in the settings file,
// [Common] SaveDir, which the export dialog's output folder shares; the window writes it
// at once and hands it to the program (g_strSaveDir) through saveDirChanged.
#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TfrmShadow;

namespace pj {

// The folder the window shows: [Common] SaveDir of the settings file, or defaultDir when
// the file, the key or its value is missing.
QString ReadProjectSaveDir(const QString& settingFile, const QString& defaultDir);
// Writes a chosen folder, with a trailing '/', as [Common] SaveDir (UTF-8; other keys kept).
// Returns the folder as stored; empty when folder is empty or the file could not be written.
QString StoreProjectSaveDir(const QString& settingFile, const QString& folder);

} // namespace pj

class TfrmSetProjectSaveDir : public QDialog {
    Q_OBJECT
public:
    // settingFile: the configuration folder's "Setting_UTF8.ini"; defaultDir: the folder
    // used while none is set (GetDefaultSaveDir).
    TfrmSetProjectSaveDir(QWidget* owner, QString settingFile, QString defaultDir);
    ~TfrmSetProjectSaveDir() override;

    void FormShow();
    void btnBrowserClick();
    void btnOpenDirClick();
    void btnFrmCloseClick();

    // Asks for a folder (title, the folder shown); empty when cancelled. A folder dialog
    // unless replaced.
    std::function<QString(const QString& title, const QString& start)> chooseFolder;
    // Shows a folder in the file manager. The desktop's handler unless replaced.
    std::function<bool(const QString& folder)> openFolder;
    // A new folder was stored.
    std::function<void(const QString& folder)> saveDirChanged;

    QLabel *lblTitle = nullptr, *lblOutDirTip = nullptr, *lblTip = nullptr;
    QLineEdit* edSaveDir = nullptr;
    QPushButton *btnBrowser = nullptr, *btnOpenDir = nullptr, *btnFrmClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_settingFile;
    QString m_defaultDir;
    TfrmShadow* m_shadow = nullptr;
    QPoint m_dragOffset;
    bool m_bDragging = false;
};
