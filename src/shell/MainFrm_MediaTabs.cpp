// The media tab's three sub-tabs: the local media list under its import button, and the openings
// and backgrounds of the online catalogue, each kind loaded the first time its sub-tab is chosen.
#include "shell/MainFrm.h"

#include "core/DpiScale.h"
#include "media/LocalMediaList.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "shell/ImportRow.h"
#include "widgets/FormSupport.h"
#include "widgets/RdImageButton.h"

namespace {

// Builds a bar of three buttons at the top of the library area and shows at most one list below
// it. The sub-tab number, 0 to 2, ties the parts together: it indexes the names and kinds here,
// and sub-tabs 1 and 2 use m_mediaNetPanels[0] and [1]. createMediaSubTabs has to run first, since
// layout and choice return early while the bar is null. The click methods all end in
// chooseMediaSubTab, which requests tiles if needed, then sets button looks, visibility and focus.
const char* const kSubTabButtons[3] = {"btnTabLocalVideo", "btnTabVideoHead", "btnTabBackGround"};
// The -1 stands for the local list, which has no catalogue kind; the kind >= 0 test in
// chooseMediaSubTab then starts no loader for it.
const int kSubTabKinds[3] = {-1, NET_KIND_OPENING, NET_KIND_BACKDROP};

// Looks the button up by object name. The same names are the language keys of the captions, so a
// renamed entry needs its key renamed too.
TRdImageButton* subTabButton(QWidget* bar, int n) {
    return bar ? bar->findChild<TRdImageButton*>(QString::fromLatin1(kSubTabButtons[n])) : nullptr;
}

} // namespace

void TfrmMain::createMediaSubTabs() {
    m_mediaSubTabBar = new QWidget(pnMaterial);
    m_mediaSubTabBar->setObjectName(QStringLiteral("pnMediaSubTabs"));
    m_mediaSubTabBar->setAttribute(Qt::WA_StyledBackground);
    m_mediaSubTabBar->setStyleSheet(QStringLiteral("#pnMediaSubTabs{background:#1A2024;}"));
    for (int n = 0; n < 3; ++n) {
        auto* b = new TRdImageButton(m_mediaSubTabBar);
        b->setObjectName(QString::fromLatin1(kSubTabButtons[n]));
        b->resize(ScaleByDpi(96), ScaleByDpi(24));
        b->SetStretch(true);
        b->SetCaptionAlign(taCenter);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &TRdImageButton::OnClick, this, [this, n] {
            if (n == 0)
                btnTabLocalVideoClick();
            else if (n == 1)
                btnTabVideoHeadClick();
            else
                btnTabBackGroundClick();
        });
    }
    m_mediaNetPanels[0] = makeNetMaterialPanel(NET_KIND_OPENING, QStringLiteral("sbVideoHead"));
    m_mediaNetPanels[1] = makeNetMaterialPanel(NET_KIND_BACKDROP, QStringLiteral("sbVideoBackGround"));
    // Only the number is set here; pictures, text colours and visibility wait for the first
    // chooseMediaSubTab call.
    m_nMediaSubTab = 0;
}

void TfrmMain::layoutMediaSubTabs(const QRect& area) {
    if (!m_mediaSubTabBar)
        return;
    const int barH = ScaleByDpi(34);
    m_mediaSubTabBar->setGeometry(area.x(), area.y(), area.width(), barH);
    // The openings' button in the middle, the others 1 px beside it.
    TRdImageButton* head = subTabButton(m_mediaSubTabBar, 1);
    const int top = (barH - head->height()) / 2;
    head->move((area.width() - head->width()) / 2, top);
    // All three buttons have one size, so the middle one's width serves for the left. In a 400 px
    // area with 96 px buttons, the lefts are 55, 152 and 249.
    subTabButton(m_mediaSubTabBar, 0)->move(head->x() - 1 - head->width(), top);
    subTabButton(m_mediaSubTabBar, 2)->move(head->x() + head->width() + 1, top);
    // The captions in the language in force (the layout runs again after a language change).
    for (int n = 0; n < 3; ++n)
        subTabButton(m_mediaSubTabBar, n)
            ->SetCaption(tr2(QStringLiteral("frmMain"), QString::fromLatin1(kSubTabButtons[n])));
    // An area shorter than the bar gives height 0 instead of a negative one.
    const QRect below(area.x(), area.y() + barH, area.width(), std::max(0, area.height() - barH));
    // The local list leaves the import button its row on top.
    const QRect importRow(below.x(), below.y(), below.width(),
                          std::min(ImportRowHeight(this), below.height()));
    LayoutImportRow(this, importRow);
    sbVideoList->setGeometry(below.adjusted(0, importRow.height(), 0, 0));
    // These panels also cover the import row's place, because that row is hidden on their
    // sub-tabs.
    for (TNetMaterialPanel* panel : m_mediaNetPanels)
        if (panel)
            panel->setGeometry(below);
}

void TfrmMain::btnTabLocalVideoClick() {
    chooseMediaSubTab(0);
}

void TfrmMain::btnTabVideoHeadClick() {
    chooseMediaSubTab(1);
}

void TfrmMain::btnTabBackGroundClick() {
    chooseMediaSubTab(2);
}

void TfrmMain::chooseMediaSubTab(int nSubTab) {
    if (!m_mediaSubTabBar || nSubTab < 0 || nSubTab > 2)
        return;
    const int kind = kSubTabKinds[nSubTab];
    // A kind that is loading or already has tiles is not requested again; one that ended up empty
    // is requested at the next choice.
    if (kind >= 0 && !m_netMaterials->IsKindLoading(kind) && m_netMaterials->Tiles(kind).isEmpty())
        m_netMaterials->StartMaterialLoader(kind, false, 0);
    // Stored even while another library tab is current, when everything below stays hidden.
    m_nMediaSubTab = nSubTab;
    for (int n = 0; n < 3; ++n) {
        TRdImageButton* b = subTabButton(m_mediaSubTabBar, n);
        const bool chosen = n == nSubTab;
        b->SetCaption(tr2(QStringLiteral("frmMain"), QString::fromLatin1(kSubTabButtons[n])));
        b->SetPicNormal(QPixmap::fromImage(SkinImage(chosen ? QStringLiteral("btnSmallTab96_On.png")
                                                            : QStringLiteral("btnSmallTab96_Normal.png"))));
        b->SetPicMouseOn(QPixmap::fromImage(SkinImage(QStringLiteral("btnSmallTab96_On.png"))));
        b->SetPicMouseDown(QPixmap::fromImage(SkinImage(QStringLiteral("btnSmallTab96_Down.png"))));
        // Passing the button's own font back changes only the text colour.
        b->SetFont(b->Font(), chosen ? QColor(Qt::white) : QColor(153, 153, 153));
    }
    // Only while the media tab is current are its lists on screen.
    const bool shown = m_nTabIndex == 0;
    sbVideoList->setVisible(shown && nSubTab == 0);
    ShowImportRow(this, shown && nSubTab == 0);
    for (int n = 0; n < 2; ++n) {
        TNetMaterialPanel* panel = m_mediaNetPanels[n];
        const bool on = shown && nSubTab == n + 1;
        panel->setVisible(on);
        // A hidden panel skips the tile layout and must not take the focus.
        if (!on)
            continue;
        panel->raise();
        panel->ReposCategoryLabels(); // a single category shows no label
        panel->ReposTiles();
        panel->Grid()->setFocus();
    }
    if (shown && nSubTab == 0)
        sbVideoList->setFocus();
}
