#pragma once
// The chroma-key palette: a pop-up of 48 colour squares and a button for more
// colours (the colour dialog). Any click outside it closes it without choosing.
#include "core/UIStructAndFunction.h"

#include <QWidget>

class ChromaKeyHost;
class TRdImageButton;

// One square of the palette: filled and framed in its colour, framed red under the pointer.
class PaletteSquare : public QWidget {
    Q_OBJECT
public:
    PaletteSquare(TColor color, QWidget* parent);
    TColor color() const { return m_color; }
    QColor borderColor() const { return m_border; }

signals:
    void entered();
    void left();
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class TfrmColorPalette;
    TColor m_color;
    QColor m_border;
};

class TfrmColorPalette : public QWidget {
    Q_OBJECT
public:
    explicit TfrmColorPalette(ChromaKeyHost* host, QWidget* parent = nullptr);

    // The current key colour, shown on the palette's own swatch.
    void SetKeyColor(TColor color);

    TRdImageButton* btnSelectColor = nullptr;
    QWidget* pnColor_ChromaKey = nullptr;
    TColor m_arrColor[48] = {};
    PaletteSquare* m_arrShape[48] = {};

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void btnSelectColorClick();
    void spColorMouseEnter(PaletteSquare* square);
    void spColorMouseLeave(PaletteSquare* square);
    void spColorMouseDown(PaletteSquare* square);

    ChromaKeyHost* m_host;
};
