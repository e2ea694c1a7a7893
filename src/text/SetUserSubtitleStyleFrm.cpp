/*
 * Builds a frameless dialog that collects one line of text and paints its own background. The
 * constructor lays out everything once at a fixed size, takes captions from the supplied lookup,
 * and routes the buttons and dialog keys to accept or reject. After acceptance the caller reads
 * StyleName. With no system title bar, the mouse handlers move the window, sharing the drag flag
 * and grab offset.
 */
#include "text/SetUserSubtitleStyleFrm.h"

#include "core/DpiScale.h"
#include "widgets/DialogKeys.h"
#include "widgets/RdImageButton.h"
#include "widgets/SkinButtonSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TfrmSetUserSubtitleStyle::TfrmSetUserSubtitleStyle(QWidget* parent,
                                                   std::function<QString(const QString&)> text)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSetUserSubtitleStyle"));
    setAttribute(Qt::WA_TranslucentBackground);
    // An empty lookup result, or no lookup at all, yields the fallback. The lambda holds text by
    // reference, so it must not outlive the constructor.
    auto tr = [&text](const char* key, const char* fallback) {
        const QString t = text ? text(QLatin1String(key)) : QString();
        return t.isEmpty() ? QString::fromUtf8(fallback) : t;
    };
    // Set before the layout below, which reads width() and height().
    setFixedSize(ScaleByDpi(560), ScaleByDpi(240));
    m_defaultName = tr("strDefaultStyleName", "???");

    lblTitle = new QLabel(tr("lblTitle", "???"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("color:#DADADA;font-weight:bold;"));
    lblTitle->move(ScaleByDpi(16), ScaleByDpi(12));
    lblTitle->adjustSize();
    lblTip = new QLabel(tr("lblTip", "???"), this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setStyleSheet(QStringLiteral("color:#C5C9D2;"));
    lblTip->move(ScaleByDpi(40), ScaleByDpi(80));
    // The label must have its final size here, because the name box is placed from its right edge.
    lblTip->adjustSize();
    edStyleName = new QLineEdit(m_defaultName, this);
    edStyleName->setObjectName(QStringLiteral("edStyleName"));
    edStyleName->setStyleSheet(
        QStringLiteral("QLineEdit{color:white;background:#2A2C33;border:1px solid #3A3D46;padding:4px;}"));
    // The label's right edge cancels out: at scale 1 the box ends at 560 - 52 + 12 = 520, leaving
    // 40 on the right, however long the translated tip is.
    edStyleName->setGeometry(lblTip->geometry().right() + ScaleByDpi(12), ScaleByDpi(74),
                             width() - lblTip->geometry().right() - ScaleByDpi(52), ScaleByDpi(30));
    // Typing at once replaces the suggested name.
    edStyleName->selectAll();

    auto button = [this](const char* name, const char* set, const QString& caption, QSize size) {
        auto* b = new TRdImageButton(this);
        b->setObjectName(QLatin1String(name));
        b->resize(size);
        b->SetStretch(true);
        b->SetCaption(caption);
        b->SetCaptionAlign(taCenter);
        b->SetFont(font(), Qt::white);
        b->setCursor(Qt::PointingHandCursor);
        LoadSkinButtonSet(b, QLatin1String(set), true);
        return b;
    };
    const QSize wide(ScaleByDpi(100), ScaleByDpi(32));
    btnOK = button("btnOK", "btnOK", tr("btnOK", "OK"), wide);
    btnCancel = button("btnCancel", "btnCancel", tr("btnCancel", "Cancel"), wide);
    btnFrmClose = button("btnFrmClose", "btnCloseApp", QString(), QSize(ScaleByDpi(14), ScaleByDpi(14)));
    const int buttonsTop = height() - ScaleByDpi(60);
    btnOK->move(width() / 2 - ScaleByDpi(20) - btnOK->width(), buttonsTop);
    // QRect's right() is the last pixel inside, hence the + 1. At scale 1, OK covers 160 to 259
    // and Cancel starts at 300, so the pair is centred on 280.
    btnCancel->move(btnOK->geometry().right() + 1 + ScaleByDpi(40), buttonsTop);
    btnFrmClose->move(width() - ScaleByDpi(30), ScaleByDpi(12));
    connect(btnOK, &TRdImageButton::OnClick, this, &QDialog::accept);
    connect(btnCancel, &TRdImageButton::OnClick, this, &QDialog::reject);
    connect(btnFrmClose, &TRdImageButton::OnClick, this, &QDialog::reject);
    // Return in the name box comes here too: the box passes it on.
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnOK), dlgkeys::Press(btnCancel));
}

QString TfrmSetUserSubtitleStyle::StyleName() const {
    const QString name = edStyleName->text().trimmed();
    return name.isEmpty() ? m_defaultName : name;
}

void TfrmSetUserSubtitleStyle::paintEvent(QPaintEvent*) {
    // Rounded corners of 5 pixels on the dark window colour.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The translucent window attribute leaves the area outside this path see-through, which makes
    // the corners look round.
    path.addRoundedRect(QRectF(rect()), 5, 5);
    p.fillPath(path, QColor(0x24, 0x26, 0x2D));
    p.setPen(QColor(0x3A, 0x3D, 0x46));
    p.drawPath(path);
}

void TfrmSetUserSubtitleStyle::mousePressEvent(QMouseEvent* e) {
    // Dragging the background moves the window.
    m_dragging = e->button() == Qt::LeftButton;
    // The grab point relative to the window's corner; subtracting it during a move keeps the same
    // spot under the cursor.
    m_dragFrom = e->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TfrmSetUserSubtitleStyle::mouseMoveEvent(QMouseEvent* e) {
    // No release handler clears m_dragging, so the held button is tested as well.
    if (m_dragging && (e->buttons() & Qt::LeftButton))
        move(e->globalPosition().toPoint() - m_dragFrom);
}
