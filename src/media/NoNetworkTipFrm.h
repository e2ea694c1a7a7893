#pragma once
// TfrmNoNetworkTip: the modal notice that there is no internet connection, shown before a
// material download that cannot reach its server. Its refresh button asks the connection
// check again and closes the notice once there is one; the close box gives up. The check is
// the caller's, so that it can be replaced (tests have no network).
//
// Threads: GUI thread only.
#include <QDialog>
#include <functional>

class QLabel;
class TfrmShadow;
class TRdImageButton;

class TfrmNoNetworkTip : public QDialog {
    Q_OBJECT
public:
    // tip: the notice's text; refresh: the refresh button's caption.
    TfrmNoNetworkTip(QWidget* owner, std::function<bool()> isOnline, const QString& tip,
                     const QString& refresh);
    ~TfrmNoNetworkTip() override;

    void btnRefreshClick();
    void btnFrmCloseClick();

    QLabel* imgNoNetwork = nullptr;
    QLabel* lblTip = nullptr;
    TRdImageButton* btnRefresh = nullptr;
    TRdImageButton* btnFrmClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<bool()> m_isOnline;
    TfrmShadow* m_shadow = nullptr;
};

// Shows the notice modally when isOnline says there is no connection; answers whether there is
// one afterwards (asked again when the notice has closed).
bool EnsureNetworkWithNotice(QWidget* owner, const std::function<bool()>& isOnline, const QString& tip,
                             const QString& refresh);
