// The media tab's import button, above the local media list: the picture btnAddFilesBK with the
// import icon btnAddFiles and the caption lblAddFiles on it. A click opens the import menu popAdd
// (files, folder, subtitles) under the icon; the list stays reachable through it once it holds
// tiles and its empty-list picture is gone.
#include "shell/MainFrm.h"

#include "core/DpiScale.h"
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
} // namespace

void TfrmMain::createImportRow() {
    btnAddFilesBK = new TRdImageButton(pnMaterial);
    btnAddFilesBK->setObjectName(QStringLiteral("btnAddFilesBK"));
    btnAddFilesBK->SetStretch(true);
    btnAddFilesBK->setCursor(Qt::PointingHandCursor);
    btnAddFilesBK->resize(ScaleByDpi(kButtonWidth), ScaleByDpi(kButtonHeight));
    // The icon and the caption lie on the picture and leave the pointer to it, so that entering,
    // pressing and leaving any of the three shows on the picture.
    btnAddFiles = new QLabel(btnAddFilesBK);
    btnAddFiles->setObjectName(QStringLiteral("btnAddFiles"));
    btnAddFiles->setScaledContents(true);
    btnAddFiles->resize(ScaleByDpi(kIconSize), ScaleByDpi(kIconSize));
    lblAddFiles = new QLabel(btnAddFilesBK);
    lblAddFiles->setObjectName(QStringLiteral("lblAddFiles"));
    lblAddFiles->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    for (QLabel* l : {btnAddFiles, lblAddFiles})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(btnAddFilesBK, &TRdImageButton::OnClick, this, &TfrmMain::btnAddFilesClick);

    // The import menu in the light look of the window's pop-up menus; its captions come with the
    // window's texts (popAdd_Files, popAdd_Folder, popAdd_Subtitles).
    popAdd = new QMenu(this);
    popAdd->setObjectName(QStringLiteral("popAdd"));
    popAdd->setStyleSheet(menus::LightMenuStyle());
    popAdd->setSeparatorsCollapsible(false);
    auto item = [this](const char* name, void (TfrmMain::*command)()) {
        QAction* a = popAdd->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, command);
        return a;
    };
    popAdd_Files = item("popAdd_Files", &TfrmMain::popAdd_FilesClick);
    popAdd_Folder = item("popAdd_Folder", &TfrmMain::popAdd_FolderClick);
    popAdd_Subtitle = item("popAdd_Subtitle", &TfrmMain::popAdd_SubtitleClick);
}

void TfrmMain::layoutImportRow(const QRect& row) {
    if (!btnAddFilesBK)
        return;
    btnAddFilesBK->resize(ScaleByDpi(kButtonWidth), ScaleByDpi(kButtonHeight));
    btnAddFilesBK->move(row.x() + ScaleByDpi(18), row.y() + (row.height() - btnAddFilesBK->height()) / 2);
    btnAddFiles->move(ScaleByDpi(12), (btnAddFilesBK->height() - btnAddFiles->height()) / 2);
    // The caption centred between the icon's right edge and the picture's.
    lblAddFiles->setFont(YaHeiFont(ScaleByDpi(13)));
    lblAddFiles->adjustSize();
    const int free = btnAddFilesBK->width() - (btnAddFiles->x() + btnAddFiles->width());
    lblAddFiles->move(btnAddFiles->x() + btnAddFiles->width() + (free - lblAddFiles->width()) / 2,
                      (btnAddFilesBK->height() - lblAddFiles->height()) / 2);
    btnAddFilesBK->raise();
}

int TfrmMain::importRowHeight() const {
    return btnAddFilesBK ? ScaleByDpi(kRowHeight) : 0;
}

void TfrmMain::btnAddFilesClick() {
    // The menu's top-left corner at the icon's lower-left corner.
    popAdd->popup(btnAddFiles->mapToGlobal(QPoint(0, btnAddFiles->height())));
}
