/*
 * Builds the common parts of the export windows. frameDialog comes first: it gives the dialog its
 * size, style sheet, dragging and shadow, and the controls that label, button and closeBox then
 * place inside it take their look from that sheet or from one of their own. Positions and sizes
 * are design pixels that go through px() here, so callers must not scale them beforehand.
 */
#include "export/ExportStyle.h"

#include "core/DpiScale.h"
#include "widgets/ShadowFrm.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace ex::ui {

namespace {

// Pads with zeros to six digits: 0x00FF00 would otherwise become "#ff00".
QString rgb(int colour) {
    return QStringLiteral("#%1").arg(colour, 6, 16, QChar('0'));
}

// Moves the dialog while the left button drags its background.
class DragFilter : public QObject {
public:
    // The dialog is the filter's parent and deletes it, so the filter needs no other owner.
    explicit DragFilter(QDialog* d) : QObject(d), m_dialog(d) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != m_dialog)
            return false;
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            // Keeps the distance from the frame's corner to the pointer, so the dialog follows
            // without jumping. The comma puts both assignments under the if.
            if (m->button() == Qt::LeftButton)
                m_offset = m->globalPosition().toPoint() - m_dialog->frameGeometry().topLeft(), m_drag = true;
        } else if (e->type() == QEvent::MouseMove && m_drag) {
            m_dialog->move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - m_offset);
        } else if (e->type() == QEvent::MouseButtonRelease) {
            m_drag = false;
        }
        // Returning false lets the dialog handle the event as well.
        return false;
    }

private:
    QDialog* m_dialog;
    QPoint m_offset;
    bool m_drag = false;
};

} // namespace

int px(int designPixels) {
    return ScaleByDpi(designPixels);
}

QLabel* frameDialog(QDialog* dialog, int width, int height, const QString& title) {
    // Belongs before the dialog is shown, as changing the window flags hides a visible widget.
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setModal(true);
    dialog->resize(px(width), px(height));
    // The first rule of the sheet matches this name; under another one the dialog would lose its
    // background and border.
    dialog->setObjectName(QStringLiteral("exportFrame"));
    dialog->setStyleSheet(QStringLiteral(
        "QDialog#exportFrame{background:#1E1F22;border:1px solid #3A3B3F;}"
        "QLabel{color:#A29C95;}"
        "QLineEdit{background:#2C2C2C;color:#E6E6E6;border:1px solid #3A3B3F;border-radius:3px;padding:2px "
        "6px;}"
        "QComboBox{background:#2C2C2C;color:#E6E6E6;border:1px solid #3A3B3F;border-radius:3px;padding:2px "
        "6px;}"
        "QComboBox QAbstractItemView{background:#2C2C2C;color:#E6E6E6;selection-background-color:#2787FF;}"
        "QPushButton{background:#3A3B3F;color:#E6E6E6;border:none;border-radius:4px;}"
        "QPushButton:hover{background:#4B4C52;}"
        "QPushButton:disabled{color:#6A6A6A;}"
        "QPushButton[primary=\"true\"]{background:#2787FF;color:white;}"
        "QPushButton[primary=\"true\"]:hover{background:#4A9BFF;}"
        "QRadioButton{color:#C8C8C8;}"
        "QScrollArea{background:#2C2C2C;border:none;}"));
    makeDraggable(dialog);
    // The soft shadow around the frame follows the dialog's moves and size and goes with it.
    new TfrmShadow(dialog);
    return label(dialog, title, 20, 14, 0xCCCCCC, 14);
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int colour, int fontPx) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;").arg(rgb(colour)).arg(px(fontPx)));
    l->move(px(x), px(y));
    // Comes after the style sheet, because the font size set there decides the label's size. A
    // later change of text needs its own call.
    l->adjustSize();
    return l;
}

QPushButton* button(QWidget* parent, const QString& text, int x, int y, int w, int h, bool primary) {
    auto* b = new QPushButton(text, parent);
    b->setGeometry(px(x), px(y), px(w), px(h));
    // The dialog's sheet selects on this property. Changed after the button has been styled, it
    // needs a repolish to show.
    b->setProperty("primary", primary);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

QPushButton* closeBox(QDialog* dialog) {
    auto* b = new QPushButton(QStringLiteral("✕"), dialog);
    b->setObjectName(QStringLiteral("btnFrmClose"));
    // dialog->width() is in scaled pixels already, so only the 34 is scaled. The box is placed
    // once and does not follow a later resize.
    b->setGeometry(dialog->width() - px(34), px(8), px(24), px(24));
    // A title-row box, reached by the mouse: never the control that opens with the keyboard's
    // focus, where Return would close the window instead of pressing its default button.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:#A29C95;}"
                                    "QPushButton:hover{color:white;}"));
    return b;
}

void makeDraggable(QDialog* dialog) {
    dialog->installEventFilter(new DragFilter(dialog));
}

} // namespace ex::ui
