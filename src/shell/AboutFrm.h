#pragma once
// The about window: the product's logo, name and version, the rights-holder line and a
// link to the user agreement, shown modally over the dimmed start page or main window.
// Its texts come from the product information file, except the close button's hint.
#include <QDialog>
#include <QUrl>

class QLabel;
class TRdImageButton;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // owner: the start page when it is visible, else the main window; centred on it.
    explicit TfrmAbout(QWidget* owner);

    // Name and version line from the product information file; nothing when it is missing.
    void LoadLang(const QString& strSourceFile);
    void btnFrmCloseClick();
    void lblContectClick();

    // The user agreement's address: the product file's [Product] "UserAgreement" when it
    // is a web address, else the built-in one (a local file or program never opens).
    static QUrl UserAgreementUrl(const QString& productIni);

    QLabel* imgLogo = nullptr;
    QLabel* lblName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblContect = nullptr;
    QLabel* lblCopyRight = nullptr;
    TRdImageButton* btnFrmClose = nullptr;

private:
    void FormCreate();
    void centreTexts();
};
