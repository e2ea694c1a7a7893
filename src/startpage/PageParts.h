#pragma once
// Small parts both start pages build from: skin pictures, picture buttons, tool tiles.
#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class TRdImageButton;

namespace sp {

// A skin picture as a pixmap; the "@2x" file when the display wants it and it exists.
QPixmap SkinPixmap(const QString& name);
// A picture button with its normal, hover and pressed pictures (empty names are skipped).
TRdImageButton* MakePictureButton(QWidget* parent, const char* objectName, const QString& normal,
                                  const QString& hover = QString(), const QString& down = QString());
// A caption-only button (the page tabs).
TRdImageButton* MakeCaptionButton(QWidget* parent, const char* objectName, const QString& caption,
                                  int pixelSize);
// A plain label in the pages' font.
QLabel* MakeLabel(QWidget* parent, const char* objectName, const QString& text, int pixelSize,
                  const QColor& color, bool bold = false);
// The three title-row buttons: "more", minimise, close.
struct TTitleButtons {
    TRdImageButton* more = nullptr;
    TRdImageButton* min = nullptr;
    TRdImageButton* close = nullptr;
};
TTitleButtons MakeTitleButtons(QWidget* parent, int size);
// The title buttons' three pictures each, for the present scale (the "@2x" files above 1).
void LoadTitleButtonPictures(const TTitleButtons& buttons);

} // namespace sp

// A tool tile: its picture with the caption below; a click anywhere on it runs the tool.
class TToolTileButton : public QWidget {
    Q_OBJECT
public:
    TToolTileButton(QWidget* parent, const QString& objectName, int code);
    void SetPictures(const QPixmap& normal, const QPixmap& hover = QPixmap());
    void SetCaption(const QString& caption);
    const QPixmap& Picture() const { return m_normal; }
    QString Caption() const { return m_caption; }
    int code() const { return m_code; }

signals:
    void clicked(int code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPixmap m_normal, m_hover;
    QString m_caption;
    int m_code;
    bool m_hot = false;
};
