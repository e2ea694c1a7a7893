#pragma once
// Small parts shared by the property panel's pages.
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace ce {

// A page of the panel: its name and the panel's background.
inline void initPage(QWidget* page, const char* name) {
    page->setObjectName(QString::fromLatin1(name));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("QWidget#%1{background:#24201A;}").arg(QLatin1String(name)));
}

// A row caption of a page.
inline QLabel* pageTip(QWidget* parent, const char* name, const char* colour) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color:%1;").arg(QLatin1String(colour)));
    return l;
}

// Leaving a value box blank (blanks only) writes the value it stands for back into it, so that a
// box never shows nothing.
inline void UpdateEditExit(QLineEdit* edit, const QString& strDefaultValue) {
    if (edit && edit->text().trimmed().isEmpty())
        edit->setText(strDefaultValue);
}

} // namespace ce
