#include "widgets/FormSupport.h"

#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "widgets/PictureUtils.h"
#include "widgets/TextMeasure.h"
#include "widgets/WindowPlacement.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

QString FormText(const QString& section, const QString& key) {
    QString value;
    return ReadIniString(g_strLangFile, section, key, value);
}

QFont YaHeiFont(int pixelHeight, bool bold) {
    registerUiFontSubstitutes();
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QImage SkinImage(const QString& name) {
    const QString file = g_strImagesDir + name;
    return QFileInfo::exists(file) ? QImage(file) : QImage();
}

void CentreOnOwnerWindow(QWidget* w) {
    wp::CentreOnOwner(w, w->parentWidget());
}

void PaintRoundedSkin(QWidget* w, const QString& name, qreal radius) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    const QImage bk = SkinImage(name);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(w->rect()), radius, radius);
    p.setClipPath(clip);
    if (!bk.isNull())
        p.drawImage(w->rect(), bk);
    else
        p.fillRect(w->rect(), QColor(0x23, 0x28, 0x2E));
}
