/*
 * Gives buttons, check boxes and drop-down lists the panel's dark look from picture files and
 * style sheets. RowSkinFile turns a set name and a state into the path of an existing file or an
 * empty string. The two Skin functions test that result before they touch the control, so a
 * missing required picture leaves it as it was and returns false. DarkComboList needs no pictures
 * and works through colours alone.
 */
#include "clipedit/RowSkin.h"

#include "core/DpiScale.h"
#include "widgets/PictureUtils.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QIcon>

namespace ce {

QString RowSkinFile(const QString& set, const char* state) {
    const QString name = set + QLatin1String(state) + QStringLiteral(".png");
    if (UseHighDensityPictures()) {
        QString high = name;
        high.insert(high.lastIndexOf(u'.'), QStringLiteral("@2x"));
        if (QFileInfo::exists(g_strImagesDir + high))
            return g_strImagesDir + high;
    }
    return QFileInfo::exists(g_strImagesDir + name) ? g_strImagesDir + name : QString();
}

bool SkinRowButton(QAbstractButton* button, const QString& set, QSize size, bool withCaption) {
    const QString normal = RowSkinFile(set, "_Normal");
    if (!button || normal.isEmpty())
        return false;
    const QString on = RowSkinFile(set, "_On"), down = RowSkinFile(set, "_Down");
    QIcon icon;
    icon.addFile(normal, size, QIcon::Normal, QIcon::Off);
    // Only the normal picture is required; a missing hover or down picture falls back to it. Both
    // On entries share the down picture, so a checked button looks the same with the mouse over
    // it.
    icon.addFile(on.isEmpty() ? normal : on, size, QIcon::Active, QIcon::Off);
    icon.addFile(down.isEmpty() ? normal : down, size, QIcon::Normal, QIcon::On);
    icon.addFile(down.isEmpty() ? normal : down, size, QIcon::Active, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(size);
    if (withCaption) {
        button->setStyleSheet(
            QStringLiteral("QAbstractButton{border:none;background:transparent;padding:0;color:#DADADA;}"
                           "QAbstractButton:hover{color:#FFFFFF;}"));
        // Lifts any fixed size set earlier, which would keep adjustSize() from making room for the
        // caption.
        button->setMinimumSize(0, 0);
        button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        button->adjustSize();
        return true;
    }
    // The hint must be taken before setText() clears the caption. On a second call the text is
    // already empty and the earlier hint stays.
    if (!button->text().isEmpty())
        button->setToolTip(button->text());
    button->setText(QString());
    button->setFixedSize(size);
    button->setStyleSheet(QStringLiteral("QAbstractButton{border:none;background:transparent;padding:0;}"));
    return true;
}

bool SkinRowCheckBox(QCheckBox* box) {
    const QString off = RowSkinFile(QStringLiteral("chk_NoCheck"), ""),
                  on = RowSkinFile(QStringLiteral("chk_Check"), "");
    if (!box || off.isEmpty() || on.isEmpty())
        return false;
    const int side = ScaleByDpi(14);
    box->setStyleSheet(QStringLiteral("QCheckBox{color:#D0D3DA;background:transparent;spacing:%1px;}"
                                      "QCheckBox::indicator{width:%2px;height:%2px;}"
                                      // Quoted: the style sheet parser refuses an "@" in a bare url.
                                      "QCheckBox::indicator:unchecked{image:url(\"%3\");}"
                                      "QCheckBox::indicator:checked{image:url(\"%4\");}")
                           .arg(ScaleByDpi(8))
                           .arg(side)
                           .arg(off, on));
    return true;
}

void DarkComboList(QComboBox* combo) {
    if (!combo || !combo->view())
        return;
    QAbstractItemView* list = combo->view();
    const QColor text(0xD0, 0xD3, 0xDA), back(0x2B, 0x2B, 0x2B), picked(0x26, 0x87, 0xFF);
    // Starts from the list's own palette so that the roles not set here survive. The style sheet
    // below repeats these colours (0x2B2B2B, 0xD0D3DA, 0x2687FF), so a change belongs in both
    // places.
    QPalette palette = list->palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
        palette.setColor(role, back);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(role, text);
    palette.setColor(QPalette::Highlight, picked);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    list->setPalette(palette);
    list->setStyleSheet(
        QStringLiteral("QAbstractItemView{color:#D0D3DA;background:#2B2B2B;border:1px solid #3A3A3A;"
                       "selection-color:#FFFFFF;selection-background-color:#2687FF;outline:none;}"));
}

} // namespace ce
