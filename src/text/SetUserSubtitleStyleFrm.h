#pragma once
// TfrmSetUserSubtitleStyle: the "save as preset" window of the subtitle panel. It asks for the
// new style's name; the caller writes the style when it is accepted.
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class TRdImageButton;

class TfrmSetUserSubtitleStyle : public QDialog {
    Q_OBJECT
public:
    // text: the language text of a key of the window's section, empty when the file lacks it.
    TfrmSetUserSubtitleStyle(QWidget* parent, std::function<QString(const QString& key)> text);

    // The trimmed name; the default name ("strDefaultStyleName") when nothing was typed.
    QString StyleName() const;

    QLabel *lblTitle = nullptr, *lblTip = nullptr;
    QLineEdit* edStyleName = nullptr;
    TRdImageButton *btnOK = nullptr, *btnCancel = nullptr, *btnFrmClose = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QString m_defaultName;
    QPoint m_dragFrom;
    bool m_dragging = false;
};
