#include "widgets/FormSupport.h"

#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "widgets/PictureUtils.h"
#include "widgets/TextMeasure.h"
#include "widgets/WindowPlacement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

QString FormText(const QString& section, const QString& key) {
    QString value;
    return ReadIniString(g_strLangFile, section, key, value);
}

namespace {

const char* const kCaptionSection = "langCaptionSection";
const char* const kCaptionKey = "langCaptionKey";
const char* const kCaptionFallback = "langCaptionFallback";

void applyCaption(QWidget* w) {
    const QString key = w->property(kCaptionKey).toString();
    if (key.isEmpty())
        return;
    const QString fallback = w->property(kCaptionFallback).toString();
    QString text;
    ReadIniString(g_strLangFile, w->property(kCaptionSection).toString(), key, text, fallback);
    if (text.isEmpty() || text == QLatin1String("???"))
        text = fallback;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
        if (!label->wordWrap())
            label->adjustSize();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
        if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w))
            button->adjustSize();
    }
}

} // namespace

void LangCaption(QWidget* w, const QString& section, const QString& key, const QString& fallback) {
    if (!w)
        return;
    w->setProperty(kCaptionSection, section);
    w->setProperty(kCaptionKey, key);
    w->setProperty(kCaptionFallback, fallback);
    applyCaption(w);
}

void RetranslateCaptions(QWidget* root) {
    if (!root)
        return;
    applyCaption(root);
    for (QWidget* w : root->findChildren<QWidget*>())
        applyCaption(w);
}

void AnnounceLanguageChange() {
    // Every window, a dialog kept hidden for its next showing included; a window inside another
    // hears it from its owner as well, which reads the same words again.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::allWidgets())
        if (w->isWindow())
            windows << w;
    for (const QPointer<QWidget>& w : std::as_const(windows)) {
        if (!w)
            continue; // gone with an earlier one's change
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &change);
    }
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

void PaintRoundedSkin(QWidget* w, const QString& name, qreal radius, QColor fill) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    // A window with a progress bar is drawn whole at every step of its bar: its skin is read and
    // decoded once, not at every paint (a few skins, on the window's thread alone).
    static QHash<QString, QImage> decoded;
    const QString file = g_strImagesDir + name;
    QImage bk = decoded.value(file);
    if (bk.isNull()) {
        bk = SkinImage(name);
        if (!bk.isNull() && decoded.size() < 32)
            decoded.insert(file, bk);
    }
    QPainterPath clip;
    clip.addRoundedRect(QRectF(w->rect()), radius, radius);
    p.setClipPath(clip);
    if (!bk.isNull())
        p.drawImage(w->rect(), bk);
    else
        p.fillRect(w->rect(), fill);
}
