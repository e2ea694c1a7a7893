#pragma once
// TfrmMessageTip: the skinned modal message box. The caller creates it with
// itself as owner, calls SetCaption, SetType and SetShowIconAndClose, shows it
// modally and reads m_nRet.
#include "core/MessageTipTypes.h"

#include <QDialog>

class QLabel;
class QWidget;
class TfrmShadow;
class TRdImageButton;

class TfrmMessageTip : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMessageTip(QWidget* owner);
    ~TfrmMessageTip() override;

    void SetCaption(const QString& info, const QString& title = QString(), const QString& tip = QString());
    void SetType(int type);
    void SetShowIconAndClose(bool showIcon, bool showClose);

    void btnYesClick();
    void btnNoClick();
    void btnCancelClick();
    void btnFrmCloseClick();

    int FnType = MSGTIP_TYPE_YESNOCANCEL;
    int m_nRet = kDlgCancel;

    QLabel* imgBK = nullptr;
    QWidget* panelTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* imgLogo = nullptr;
    TRdImageButton* btnFrmClose = nullptr;
    QLabel* lblInfo = nullptr;
    QLabel* lblTipInfo = nullptr;
    QLabel* imgInformation = nullptr;
    TRdImageButton* btnYes = nullptr;
    TRdImageButton* btnNo = nullptr;
    TRdImageButton* btnCancel = nullptr;
    TfrmShadow* shadow() const { return m_shadow; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Grows the box when the text wraps to more lines than its place holds.
    void fitInfo();
    void FormCreate();
    void finish(int result);

    TfrmShadow* m_shadow = nullptr;
};

// The shadow of the message box that is open, or nullptr.
extern TfrmShadow* g_frmMessageTipShadow;

// Every message of the program goes through these two.
// The box of the given type (MessageTipTypes.h), owned by owner, with logo and close box, shown
// modally; answers the box's result code.
int ShowMessageTip(QWidget* owner, const QString& text, int type);
// The same box with an OK button, shown without waiting for an answer (work goes on behind it).
void ShowNoticeTip(QWidget* owner, const QString& text);
