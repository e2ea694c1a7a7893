/*
 * Measures text in one interface font, fits labels by those widths, and gives windows rounded
 * corners. The width functions share a font builder that registers the substitute families first,
 * so a measurement does not depend on the caller having done so.
 */
#include "widgets/TextMeasure.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <mutex>

namespace {

const QString& yaHei() {
    static const QString name = QString::fromUtf8("微软雅黑");
    return name;
}

QFont yaHeiFont(int fontHeight) {
    registerUiFontSubstitutes();
    QFont font(yaHei());
    if (fontHeight < 0) {
        font.setPixelSize(-fontHeight);
    } else if (fontHeight > 0) {
        // A cell height: choose the character height whose ascent + descent matches it.
        font.setPixelSize(fontHeight);
        const int cell = QFontMetrics(font).height();
        // Scales by wanted height over measured height: if 20 is asked for and 20 pixels give a
        // cell of 25, the result is 20 * 20 / 25 = 16. The division rounds down, so the lower
        // bound keeps the pixel size above zero.
        if (cell > 0)
            font.setPixelSize(std::max(1, fontHeight * fontHeight / cell));
    }
    return font;
}

bool haveGui() {
    // Font metrics need a QGuiApplication; a plain QCoreApplication, or none, gives null here.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void registerUiFontSubstitutes() {
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitutions(yaHei(),
                                   {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("Noto Sans CJK"), QStringLiteral("Droid Sans Fallback")});
    });
}

int TextWidthYaHei(int fontHeight, const QString& text) {
    if (!haveGui())
        return 0;
    return QFontMetrics(yaHeiFont(fontHeight)).horizontalAdvance(text);
}

int TextWidthYaHeiAtLeast(int fontHeight, const QString& text, int minimum) {
    return std::max(minimum, TextWidthYaHei(fontHeight, text));
}

void GetTextEllipsisPosition(QLabel* label, int fontHeight, int maxWidth, const QString& text) {
    if (!label)
        return;
    if (TextWidthYaHei(fontHeight, text) > maxWidth) {
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, maxWidth));
        label->resize(maxWidth, label->height());
        label->setToolTip(text);
    } else {
        label->setText(text);
        label->setToolTip(QString());
        label->adjustSize();
    }
}

void SetRoundWindowRegion(QWidget* form, int diameter) {
    if (!form)
        return;
    QPainterPath path;
    // addRoundedRect takes radii, so a diameter of 9 becomes 4.5, not 4.
    const qreal radius = diameter / 2.0;
    path.addRoundedRect(QRectF(0, 0, form->width() + 1, form->height() + 1), radius, radius);
    form->setMask(QRegion(path.toFillPolygon().toPolygon()));
}
