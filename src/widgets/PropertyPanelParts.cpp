/*
 * Makes the styled background panel and the grey label that property panels are put together from.
 */
#include "widgets/PropertyPanelParts.h"

#include <QLabel>
#include <QWidget>

QWidget* PropertyPanel(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setAttribute(Qt::WA_StyledBackground);
    // The selector with the object name keeps the background from spreading to the child widgets.
    w->setStyleSheet(QStringLiteral("QWidget#%1{background:%2;}")
                         .arg(QLatin1String(name), QLatin1String(kPropertyPanelColour)));
    return w;
}

QLabel* PropertyTipLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color:#C5C9D2;"));
    return l;
}
