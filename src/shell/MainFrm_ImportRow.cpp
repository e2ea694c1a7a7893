#include "shell/ImportRow.h"

#include "core/DpiScale.h"
#include "shell/MainFrm.h"
#include "shell/MainMenus.h"
#include "widgets/FormSupport.h"
#include "widgets/RdImageButton.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {
// The button picture's size at 100 % and the row that holds it.
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 36;
constexpr int kRowHeight = 48;
constexpr int kIconSize = 24;

TRdImageButton* importButton(const TfrmMain* w) {
    return w->pnMaterial ? w->pnMaterial->findChild<TRdImageButton*>(QStringLiteral("btnAddFilesBK"))
                         : nullptr;
}
} // namespace

void CreateImportRow(TfrmMain* w) {
    auto* back = new TRdImageButton(w->pnMaterial);
    back->setObjectName(QStringLiteral("btnAddFilesBK"));
    back->SetStretch(true);
    back->setCursor(Qt::PointingHandCursor);
    back->resize(ScaleByDpi(kButtonWidth), ScaleByDpi(kButtonHeight));
    // The icon and the caption lie on the picture and leave the pointer to it, so that entering,
    // pressing and leaving any of the three shows on the picture.
    auto* icon = new QLabel(back);
    icon->setObjectName(QStringLiteral("btnAddFiles"));
    icon->setScaledContents(true);
    icon->resize(ScaleByDpi(kIconSize), ScaleByDpi(kIconSize));
    auto* caption = new QLabel(back);
    caption->setObjectName(QStringLiteral("lblAddFiles"));
    caption->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    for (QLabel* l : {icon, caption})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The import menu in the light look of the window's pop-up menus; its captions come with the
    // window's texts (popAdd_Files, popAdd_Folder, popAdd_Subtitles).
    auto* menu = new QMenu(w);
    menu->setObjectName(QStringLiteral("popAdd"));
    menu->setStyleSheet(menus::LightMenuStyle());
    menu->setSeparatorsCollapsible(false);
    auto item = [w, menu](const char* name, void (TfrmMain::*command)()) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, w, command);
    };
    item("popAdd_Files", &TfrmMain::popAdd_FilesClick);
    item("popAdd_Folder", &TfrmMain::popAdd_FolderClick);
    item("popAdd_Subtitle", &TfrmMain::popAdd_SubtitleClick);

    // btnAddFilesClick: the menu's top-left corner at the icon's lower-left corner.
    QObject::connect(back, &TRdImageButton::OnClick, menu,
                     [menu, icon] { menu->popup(icon->mapToGlobal(QPoint(0, icon->height()))); });
}

int ImportRowHeight(const TfrmMain* w) {
    return importButton(w) ? ScaleByDpi(kRowHeight) : 0;
}

void LayoutImportRow(TfrmMain* w, const QRect& row) {
    TRdImageButton* back = importButton(w);
    if (!back)
        return;
    auto* icon = back->findChild<QLabel*>(QStringLiteral("btnAddFiles"));
    auto* caption = back->findChild<QLabel*>(QStringLiteral("lblAddFiles"));
    back->resize(ScaleByDpi(kButtonWidth), ScaleByDpi(kButtonHeight));
    back->move(row.x() + ScaleByDpi(18), row.y() + (row.height() - back->height()) / 2);
    icon->move(ScaleByDpi(12), (back->height() - icon->height()) / 2);
    // The caption centred between the icon's right edge and the picture's.
    caption->setFont(YaHeiFont(ScaleByDpi(13)));
    caption->adjustSize();
    const int right = icon->x() + icon->width();
    caption->move(right + (back->width() - right - caption->width()) / 2,
                  (back->height() - caption->height()) / 2);
    back->raise();
}

void ShowImportRow(TfrmMain* w, bool shown) {
    if (TRdImageButton* back = importButton(w))
        back->setVisible(shown);
}
