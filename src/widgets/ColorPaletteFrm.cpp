/*
 * Shows a frameless pop-up of colour squares with a button for further colours. The squares only
 * report the pointer through signals; the palette changes their frames and passes the chosen
 * colour to the host. The button leads to the host's colour dialog instead, and a confirmed colour
 * goes to the host's swatch as well. Without a host the window still opens and closes but changes
 * nothing.
 */
#include "widgets/ColorPaletteFrm.h"

#include "core/ColorConvert.h"
#include "core/DpiScale.h"
#include "core/PaletteLayout.h"
#include "widgets/ChromaKeyHost.h"
#include "widgets/FormSupport.h"
#include "widgets/RdImageButton.h"

#include <QMouseEvent>
#include <QPainter>

PaletteSquare::PaletteSquare(TColor color, QWidget* parent)
    : QWidget(parent), m_color(color), m_border(ColorRefToQColor(color)) {}

void PaletteSquare::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ColorRefToQColor(m_color));
    p.setPen(m_border);
    // A one-pixel outline is drawn one pixel beyond the rectangle's right and bottom, so both are
    // pulled in to keep the frame visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PaletteSquare::enterEvent(QEnterEvent*) {
    emit entered();
}

void PaletteSquare::leaveEvent(QEvent*) {
    emit left();
}

void PaletteSquare::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit pressed();
}

TfrmColorPalette::TfrmColorPalette(ChromaKeyHost* host, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_host(host) {
    FormCreate();
}

void TfrmColorPalette::FormCreate() {
    const int step = ScaleByDpi(15), margin = ScaleByDpi(4), size = ScaleByDpi(13);
    // m_arrColor and m_arrShape hold 48 entries each, so the colour count must not exceed that.
    for (int i = 0; i < kPaletteColorCount; ++i) {
        m_arrColor[i] = PaletteColor(i);
        auto* square = new PaletteSquare(m_arrColor[i], this);
        square->setGeometry(PaletteSquareRect(i, step, margin, size));
        // The signals carry no arguments, so each connection captures the square it belongs to.
        connect(square, &PaletteSquare::entered, this, [this, square] { spColorMouseEnter(square); });
        connect(square, &PaletteSquare::left, this, [this, square] { spColorMouseLeave(square); });
        connect(square, &PaletteSquare::pressed, this, [this, square] { spColorMouseDown(square); });
        m_arrShape[i] = square;
    }
    // The button row sits in the strip the window keeps below the squares (at design
    // size that is where the layout puts it; scaled squares would otherwise cover it).
    const QSize window = PaletteWindowSize(step, margin, size, 18);
    const int rowTop = window.height() - 18;
    btnSelectColor = new TRdImageButton(this);
    // The row is not scaled: the button covers 3..90, and the swatch starts at 94 after a gap of
    // three pixels.
    btnSelectColor->setGeometry(3, rowTop, 88, 18);
    btnSelectColor->SetStretch(true);
    btnSelectColor->SetCaption(QStringLiteral("更多..."));
    btnSelectColor->SetFont(YaHeiFont(12), Qt::white);
    btnSelectColor->SetPicNormal(QPixmap::fromImage(SkinImage(QStringLiteral("btnSelectColor_Normal.png"))));
    btnSelectColor->SetPicMouseOn(QPixmap::fromImage(SkinImage(QStringLiteral("btnSelectColor_On.png"))));
    btnSelectColor->SetPicMouseDown(QPixmap::fromImage(SkinImage(QStringLiteral("btnSelectColor_Down.png"))));
    connect(btnSelectColor, &TRdImageButton::OnClick, this, &TfrmColorPalette::btnSelectColorClick);
    pnColor_ChromaKey = new QWidget(this);
    pnColor_ChromaKey->setGeometry(94, rowTop, 28, 18);
    // A plain widget paints its palette's window colour only with this set; SetKeyColor relies on
    // it.
    pnColor_ChromaKey->setAutoFillBackground(true);
    resize(window);
}

void TfrmColorPalette::SetKeyColor(TColor color) {
    QPalette p = pnColor_ChromaKey->palette();
    p.setColor(QPalette::Window, ColorRefToQColor(color));
    pnColor_ChromaKey->setPalette(p);
}

void TfrmColorPalette::showEvent(QShowEvent* event) {
    FormShow();
    QWidget::showEvent(event);
}

void TfrmColorPalette::FormShow() {
    // Read again at each show, replacing the fixed caption given at creation.
    btnSelectColor->SetCaption(FormText(QStringLiteral("frmMain"), QStringLiteral("btnSelectColor")));
    // These must stay the same three sizes as in FormCreate, or the window no longer fits its
    // squares and button row.
    const QSize window =
        PaletteWindowSize(ScaleByDpi(15), ScaleByDpi(4), ScaleByDpi(13), btnSelectColor->height());
    resize(window);
}

void TfrmColorPalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ColorRefToQColor(0x363636));
}

void TfrmColorPalette::spColorMouseEnter(PaletteSquare* square) {
    square->m_border = Qt::red;
    square->update();
}

void TfrmColorPalette::spColorMouseLeave(PaletteSquare* square) {
    // The frame returns to the square's own colour, which makes it blend into the fill.
    square->m_border = ColorRefToQColor(square->color());
    square->update();
}

void TfrmColorPalette::spColorMouseDown(PaletteSquare* square) {
    if (m_host)
        m_host->SetChromaKey(square->color());
    close();
}

void TfrmColorPalette::btnSelectColorClick() {
    // A visible pop-up holds the mouse, so it is closed before the dialog opens.
    close();
    if (!m_host)
        return;
    // The dialog starts from the swatch's colour, and the host hears of a new one only after a
    // confirmation.
    TColor color = m_host->SwatchColor();
    if (m_host->ChooseColor(color, this)) {
        m_host->SetSwatchColor(color);
        m_host->SetChromaKey(color);
    }
}
