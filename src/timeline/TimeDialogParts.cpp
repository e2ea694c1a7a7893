/*
 * Builds the widgets of frameless dialogs: picture buttons, labels, time edits and a background
 * that also moves the window. Captions are passed in by the caller, who can read them with text,
 * while the pictures come from the skin through skinPixmap. Positions and sizes passed in are used
 * as given, without applying g_fDPI; only inner measures such as the label font go through px.
 */
#include "timeline/TimeDialogParts.h"

#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"
#include "widgets/TextMeasure.h"

#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace tl::dlg {

namespace {
// The lowest byte is red and the third is blue, the reverse of the usual RRGGBB order: 0x0000FF
// gives pure red.
QColor tcolor(int c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

QPixmap skinPixmap(const QString& name, QSize size) {
    QPixmap pixmap;
    if (g_fDPI > 1) {
        QString high = name;
        high.insert(high.lastIndexOf(u'.'), QStringLiteral("@2x"));
        if (LoadScaledPicture(pixmap, size.width(), size.height(), g_strImagesDir + high))
            return pixmap;
    }
    return QPixmap::fromImage(SkinImage(name));
}

namespace {

// Background that paints "ConvertBK.png" stretched and drags its window.
class Background : public QWidget {
public:
    explicit Background(QDialog* d) : QWidget(d), m_pic(SkinImage(QStringLiteral("ConvertBK.png"))) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (m_pic.isNull())
            p.fillRect(rect(), QColor(0x1E, 0x20, 0x24));
        else
            p.drawImage(rect(), m_pic);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Keeps the cursor's offset from the window's corner: a window at (100, 100) pressed at
        // (130, 110) stores (30, 10), so a cursor at (150, 140) moves it to (120, 130).
        m_grab = e->globalPosition().toPoint() - window()->pos();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (e->buttons() & Qt::LeftButton)
            window()->move(e->globalPosition().toPoint() - m_grab);
    }

private:
    QImage m_pic;
    QPoint m_grab;
};
} // namespace

int px(double n) {
    // At a factor of 1.5, 3 gives 4.5 and so 4, while 5 gives 7.5 and so 8.
    return int(RoundHalfToEven(n * g_fDPI));
}

QString text(const QString& section, const QString& key) {
    QString value;
    return ReadIniString(g_strLangFile, section, key, value);
}

TRdImageButton* button(QWidget* parent, const QString& set, const QString& caption, QRect geometry,
                       bool withDisabled) {
    auto* b = new TRdImageButton(parent);
    b->setGeometry(geometry);
    b->SetPicNormal(skinPixmap(set + QStringLiteral("_Normal.png"), geometry.size()));
    b->SetPicMouseOn(skinPixmap(set + QStringLiteral("_On.png"), geometry.size()));
    b->SetPicMouseDown(skinPixmap(set + QStringLiteral("_Down.png"), geometry.size()));
    if (withDisabled)
        b->SetPicDisabled(skinPixmap(set + QStringLiteral("_Disable.png"), geometry.size()));
    // Lets a plain picture that skinPixmap returned unscaled fill the button.
    b->SetStretch(true);
    b->SetCaption(caption);
    b->SetCaptionAlign(taCenter);
    return b;
}

QLabel* label(QWidget* parent, const QString& caption, QPoint at, int colour) {
    auto* l = new QLabel(caption, parent);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(std::max(1, px(14)));
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent").arg(tcolor(colour).name()));
    // Comes after the font and style are set, because the size is measured from them.
    l->adjustSize();
    l->move(at);
    return l;
}

void frame(QDialog* dialog, int width, int height) {
    // Must come before the dialog is shown, since Qt hides a widget whose window flags change.
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setFixedSize(width, height);
    auto* bk = new Background(dialog);
    bk->setGeometry(0, 0, width, height);
    // Puts the background behind any child the dialog already has, so it doesn't cover them.
    bk->lower();
    SetRoundWindowRegion(dialog, 5);
    if (QWidget* owner = dialog->parentWidget())
        dialog->move(owner->window()->geometry().center() - QPoint(width / 2, height / 2));
}

TNewDateTime* timeEdit(QWidget* parent, QObject* owner, int left, int top, int width, int height,
                       int fieldWidth, int fontPixels) {
    auto* e = new TNewDateTime(owner);
    e->SetMillisecond(true);
    e->InitControl(parent, left, top);
    // The field height and left offset are scaled here, unlike the sizes passed in.
    e->SetEditWidth(fieldWidth, px(18));
    e->SetWidth(width);
    e->SetHeight(height);
    e->SetLeftOffset(px(8));
    e->SetColor(1447446);
    e->SetEdgeColor(3355443);
    QFont f(QStringLiteral("微软雅黑"));
    // Qt rejects a pixel size of 0 or less.
    f.setPixelSize(std::max(1, fontPixels));
    e->SetFont(f, tcolor(13421772));
    return e;
}

} // namespace tl::dlg
