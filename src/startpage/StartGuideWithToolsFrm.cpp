/*
 * Runs a modal start page whose two panels share one place: new-project tiles beside a list of
 * earlier projects, and a row of tool tiles. The constructor builds the widgets; LoadLang then
 * sets texts before UpdatePos places things, because positions depend on measured text. Choosing a
 * project ends in the base class, which stores the choice and accepts the dialog, while a tool
 * tile just calls runTool. RebuildLists reads the list files into cards, held by origin in two
 * lists and in display order in m_shownHistory, which must stay in step. A tab change hides both
 * panels while TimerAnimation fades their pictures on pnAnimation.
 */
#include "startpage/StartGuideWithToolsFrm.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "startpage/HistoryEntries.h"
#include "startpage/ImageHistory.h"
#include "startpage/PageParts.h"
#include "startpage/StartPageRules.h"
#include "widgets/FormSupport.h"
#include "widgets/RdImageButton.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {
// Opaque colour that DrawAnimationTrans lays under a fading panel picture; at transparency 100
// nothing else is left to see.
const QColor kFadeGround(0x25, 0x25, 0x27);
int byDpi(int n) {
    return ScaleByDpi(n);
}
// Rounds to the nearest pixel with the factor in force at the call: at 1.25, R(10) is 12.5 and
// gives 13, R(13) is 16.25 and gives 16. ApplyDisplay changes g_fDPI while the page is open, so
// results must not be kept across a display change.
int R(int n) {
    return qRound(n * g_fDPI);
}
// %1 takes the button state: normal, hover or press. The order is shared with kAspectNames,
// kAspectTips and the captions in LoadLang, and the first three positions double as the aspect
// numbers given to ChooseNewProject.
const char* const kAspectPictures[] = {"StartGuide/16_9/ico_16_9_%1_2.png",
                                       "StartGuide/9_16/ico_9_16_%1_2.png", "StartGuide/4_3/ico_4_3_%1_2.png",
                                       "StartGuide/More/ico_more_%1_2.png"};
const char* const kAspectNames[] = {"btnAspect16_9", "btnAspect9_16", "btnAspect4_3", "btnAspectMore"};
// The "more" tile has no second line, so its null entry makes LoadLang set an empty text.
const char* const kAspectTips[] = {"lblAspect16_9Tip", "lblAspect9_16Tip", "lblAspect4_3Tip", nullptr};
} // namespace

TfrmStartGuideWithTools::TfrmStartGuideWithTools(QWidget* owner, TStartPageContext context)
    : TStartPage(owner, std::move(context)) {
    setObjectName(QStringLiteral("frmStartGuideWithTools"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TfrmStartGuideWithTools{background:#1B1B1B;}"));
    // Safe before the children exist: Qt holds back the resize event of a hidden widget until it
    // is shown, so UpdatePos does not run here on null pointers.
    resize(byDpi(800), byDpi(460));
    g_nHistoryItemWidth = 282;
    // Unscaled row height that ReposHistoryFileList hands to ListItemTop, so it has to be set
    // before a list is laid out.
    g_nHistoryItemHeight = 38;

    imgBK = new QLabel(this);
    imgBK->setObjectName(QStringLiteral("imgBK"));
    imgBK->setScaledContents(true);
    imgBK->setPixmap(sp::SkinPixmap(QStringLiteral("StartGuide/StartGuideBK2.png")));
    // The picture covers the whole page; letting the mouse through leaves presses on the
    // background to the page, whose mousePressEvent starts the window drag.
    imgBK->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgLogo46 = new QLabel(this);
    imgLogo46->setObjectName(QStringLiteral("imgLogo46"));
    imgLogo46->setScaledContents(true);
    imgLogo46->setPixmap(sp::SkinPixmap(QStringLiteral("StartGuide/logo/Logo26.png")));
    imgLogo46->setGeometry(byDpi(16), byDpi(12), byDpi(26), byDpi(26));
    imgLogo46->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblTitle = sp::MakeLabel(this, "lblTitle", QApplication::applicationDisplayName(), byDpi(14),
                             QColor(0xDA, 0xDA, 0xDA), true);
    lblTitle->move(byDpi(50), byDpi(16));
    lblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    MakeTitleButtons(byDpi(14));

    btnEdit = sp::MakePictureButton(this, "btnEdit", QStringLiteral("StartGuide/imgEdit.png"));
    btnTools = sp::MakePictureButton(this, "btnTools", QStringLiteral("StartGuide/imgTools.png"));
    connect(btnEdit, &TRdImageButton::OnClick, this, &TfrmStartGuideWithTools::btnEditClick);
    connect(btnTools, &TRdImageButton::OnClick, this, &TfrmStartGuideWithTools::btnToolsClick);
    lblFunction_VideoEdit =
        sp::MakeLabel(this, "lblFunction_VideoEdit", QString(), byDpi(18), QColor(0xCC, 0xCC, 0xCC));
    lblFunction_Tools =
        sp::MakeLabel(this, "lblFunction_Tools", QString(), byDpi(18), QColor(0xCC, 0xCC, 0xCC));
    // A click anywhere on a tab's picture or caption switches to it.
    lblbtnEditBK = new QWidget(this);
    lblbtnEditBK->setObjectName(QStringLiteral("lblbtnEditBK"));
    lblBtnToolBK = new QWidget(this);
    lblBtnToolBK->setObjectName(QStringLiteral("lblBtnToolBK"));
    // These plain widgets have no click signal. eventFilter turns their mouse events into tab
    // switches, and UpdatePos raises them above the pictures and captions they cover.
    for (QWidget* area : {lblbtnEditBK, lblBtnToolBK}) {
        area->setCursor(Qt::PointingHandCursor);
        area->installEventFilter(this);
    }
    imgEditTip = new QLabel(this);
    imgToolsTip = new QLabel(this);
    for (QLabel* tip : {imgEditTip, imgToolsTip}) {
        tip->setScaledContents(true);
        tip->resize(byDpi(12), byDpi(12));
    }
    imgEditTip->setObjectName(QStringLiteral("imgEditTip"));
    imgToolsTip->setObjectName(QStringLiteral("imgToolsTip"));
    imgSelected = new QWidget(this);
    imgSelected->setObjectName(QStringLiteral("imgSelected"));
    imgSelected->setAttribute(Qt::WA_StyledBackground);
    imgSelected->setStyleSheet(QStringLiteral("background:#3D8BFF;border-radius:1px;"));

    pnVideoEdit = new QWidget(this);
    pnVideoEdit->setObjectName(QStringLiteral("pnVideoEdit"));
    pnVideoTools = new QWidget(this);
    pnVideoTools->setObjectName(QStringLiteral("pnVideoTools"));
    // Makes the edit tab the starting one, since toolsShown goes by this panel's hidden state.
    pnVideoTools->hide();
    for (QWidget* panel : {pnVideoEdit, pnVideoTools}) {
        panel->setAttribute(Qt::WA_StyledBackground);
        // The selector uses the object name, which must therefore be set first; it keeps the
        // background from spreading to the panel's children.
        panel->setStyleSheet(QStringLiteral("#%1{background:#1F1F22;}").arg(panel->objectName()));
    }
    pnAnimation = new QLabel(this);
    pnAnimation->setObjectName(QStringLiteral("pnAnimation"));
    pnAnimation->hide();

    lblAspect = sp::MakeLabel(pnVideoEdit, "lblAspect", QString(), byDpi(14), QColor(0xCC, 0xCC, 0xCC));
    for (int i = 0; i < 4; ++i) {
        const QString pic = QLatin1String(kAspectPictures[i]);
        auto* tile = sp::MakePictureButton(pnVideoEdit, kAspectNames[i], pic.arg(QLatin1String("normal")),
                                           pic.arg(QLatin1String("hover")), pic.arg(QLatin1String("press")));
        // With custom alignment the caption stands where UpdatePos puts it through SetCaptionLeft
        // and SetCaptionTop.
        tile->SetCaptionAlign(taCustom);
        tile->SetFont(YaHeiFont(byDpi(15), true), Qt::white);
        aspectTiles << tile;
        auto* tip = sp::MakeLabel(tile, "tip", QString(), byDpi(12), QColor(0x9C, 0x9C, 0x9C));
        tip->setAlignment(Qt::AlignCenter);
        // The label lies on the tile, so it must let hover and clicks through or part of the tile
        // would not respond.
        tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_aspectCaptions << tip;
    }
    // The tile index is itself the aspect number, 0 to 2; the last tile opens the menu instead of
    // choosing.
    for (int i = 0; i < 3; ++i)
        connect(aspectTiles[i], &TRdImageButton::OnClick, this, [this, i] { ChooseNewProject(i); });
    connect(aspectTiles[3], &TRdImageButton::OnClick, this, &TfrmStartGuideWithTools::btnAspectMoreClick);
    popMore = new QMenu(this);
    popMore->setObjectName(QStringLiteral("popMore"));
    popMore->setStyleSheet(QStringLiteral("QMenu{background:#444444;color:white;}"
                                          "QMenu::item{padding:10px 24px 10px 8px;}"
                                          "QMenu::item:selected{background:#2687FF;}"));
    for (const sp::TAspectChoice& c : sp::AspectChoices()) {
        // Aspects 0 to 2 have their own tiles, so the menu starts at 3.
        if (c.aspect < 3)
            continue;
        QAction* a = popMore->addAction(QString());
        // The object name stores the caption key, which LoadLang reads back to set the text.
        // Renaming an action changes the text it looks up.
        a->setObjectName(QLatin1String(c.captionKey));
        const int aspect = c.aspect;
        connect(a, &QAction::triggered, this, [this, aspect] { ChooseNewProject(aspect); });
    }

    lblHistory = sp::MakeLabel(pnVideoEdit, "lblHistory", QString(), byDpi(14), QColor(0xCC, 0xCC, 0xCC));
    btnClearAll = sp::MakeCaptionButton(pnVideoEdit, "btnClearAll", QString(), byDpi(13));
    btnClearAll->SetFont(YaHeiFont(byDpi(13)), QColor(0x97, 0x97, 0x97));
    connect(btnClearAll, &TRdImageButton::OnClick, this, &TfrmStartGuideWithTools::btnClearAllClick);
    btnOpenPorject = sp::MakePictureButton(pnVideoEdit, "btnOpenPorject",
                                           QStringLiteral("StartGuide/open/btn_open_normal.png"),
                                           QStringLiteral("StartGuide/open/btn_open_hover.png"),
                                           QStringLiteral("StartGuide/open/btn_open_press.png"));
    btnOpenPorject->SetCaptionAlign(taCustom);
    btnOpenPorject->SetFont(YaHeiFont(byDpi(13)), Qt::white);
    connect(btnOpenPorject, &TRdImageButton::OnClick, this, &TStartPage::OpenProjectDialog);
    sScrollBoxHistory = new QScrollArea(pnVideoEdit);
    sScrollBoxHistory->setObjectName(QStringLiteral("sScrollBoxHistory"));
    sScrollBoxHistory->setFrameShape(QFrame::NoFrame);
    sScrollBoxHistory->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of this widget, the parent of the history cards. It is not
    // set to resize with the area, so ReposHistoryFileList has to size it.
    sScrollBoxHistory->setWidget(new QWidget);
    sScrollBoxHistory->setStyleSheet(
        QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:#272525;}"
                       "QScrollBar:vertical{background:#272525;width:8px;}"
                       "QScrollBar::handle:vertical{background:#4A4D56;border-radius:4px;}"
                       "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"));
    // Half of the 38-pixel row height, so two steps move the list by one row's height.
    sScrollBoxHistory->verticalScrollBar()->setSingleStep(19);
    imageNoFile = new QLabel(pnVideoEdit);
    imageNoFile->setObjectName(QStringLiteral("imageNoFile"));
    imageNoFile->setScaledContents(true);
    imageNoFile->setPixmap(sp::SkinPixmap(QStringLiteral("StartGuide/img_emptyList.png")));
    imageNoFile->resize(byDpi(40), byDpi(48));
    lblNoFile = sp::MakeLabel(pnVideoEdit, "lblNoFile", QString(), byDpi(13), QColor(0x6C, 0x6C, 0x6C));

    for (const sp::TToolTile& t : sp::TabbedToolTiles()) {
        auto* tile = new TToolTileButton(pnVideoTools, QLatin1String(t.name), t.code);
        // runTool is tested at the click, not here, so it can be assigned after the page is built.
        // Nothing here accepts the dialog.
        connect(tile, &TToolTileButton::clicked, this, [this](int code) {
            if (runTool)
                runTool(code);
        });
        toolTiles << tile;
    }
    // Needs toolTiles filled. Called from a constructor, this virtual call reaches this class's
    // own version.
    LoadToolTilePictures();

    TimerAnimation = new QTimer(this);
    TimerAnimation->setInterval(10);
    connect(TimerAnimation, &QTimer::timeout, this, &TfrmStartGuideWithTools::TimerAnimationTimer);

    // Texts come first because UpdatePos measures captions and centres things on label widths.
    LoadLang();
    UpdatePos();
    // The sample's files and list are dealt with before the first showEvent reads the lists.
    InstallSampleOnFirstRun();
}

TfrmStartGuideWithTools::~TfrmStartGuideWithTools() = default;

// Also called by ApplyDisplay after the scale factor changes, so the pictures are fetched afresh.
// Tiles and table entries are paired by index, and the loop stops at the shorter of the two.
void TfrmStartGuideWithTools::LoadToolTilePictures() {
    const QList<sp::TToolTile>& tiles = sp::TabbedToolTiles();
    for (int i = 0; i < toolTiles.size() && i < tiles.size(); ++i) {
        const QString base = QLatin1String(tiles[i].picture);
        toolTiles[i]->SetPictures(sp::SkinPixmap(base + QStringLiteral("_Normal.png")),
                                  sp::SkinPixmap(base + QStringLiteral("_On.png")));
    }
}

// Sets texts without placing anything, so a call has to be followed by UpdatePos: new texts change
// the widths it works from.
void TfrmStartGuideWithTools::LoadLang() {
    lblFunction_VideoEdit->setText(Text("lblFunction_VideoEdit"));
    lblFunction_Tools->setText(Text("lblFunction_Tools"));
    lblAspect->setText(Text("lblAspect"));
    const char* const captions[] = {"lblAspect16_9", "lblAspect9_16", "lblAspect4_3", "lblAspectMore"};
    for (int i = 0; i < 4; ++i) {
        aspectTiles[i]->SetCaption(Text(captions[i]));
        m_aspectCaptions[i]->setText(kAspectTips[i] ? Text(kAspectTips[i]) : QString());
    }
    for (QAction* a : popMore->actions())
        a->setText(Text(a->objectName().toLatin1().constData()));
    lblHistory->setText(Text("lblHistory"));
    btnClearAll->SetCaption(Text("btnClearAll"));
    btnClearAll->setToolTip(Text("btnClearAll"));
    btnOpenPorject->SetCaption(Text("btnOpenPorject"));
    btnOpenPorject->setToolTip(Text("btnOpenPorject"));
    lblNoFile->setText(Text("lblNoFile"));
    for (int i = 0; i < toolTiles.size(); ++i)
        toolTiles[i]->SetCaption(Text(sp::TabbedToolTiles().at(i).captionKey));
    // Labels that show a picture have an empty text and are skipped, which keeps their fixed
    // sizes, such as byDpi(12) square for the tab tips. The aspect tips are shrunk here too, and
    // UpdatePos gives them back the full tile width.
    for (QLabel* l : findChildren<QLabel*>())
        if (!l->text().isEmpty())
            l->adjustSize();
}

void TfrmStartGuideWithTools::ReloadTexts() {
    LoadLang();
    RebuildLists(); // the list names the sample in the new language
    UpdatePos();
}

// Computes the whole layout from the current size, scale, texts and tab, so it can be repeated at
// will. Later positions build on earlier ones, which makes the order of the statements matter.
void TfrmStartGuideWithTools::UpdatePos() {
    const int W = width();
    const int H = height();
    imgBK->setGeometry(rect());
    imgBK->lower();
    const int panelHeight = byDpi(180);
    // The three share one rectangle so that the fading picture lies exactly where the real panels
    // stand. The cast gives the initializer list a single element type.
    for (QWidget* panel : {pnVideoEdit, pnVideoTools, static_cast<QWidget*>(pnAnimation)})
        panel->setGeometry(0, H - panelHeight, W, panelHeight);
    btnFrmClose->move(W - btnFrmClose->width() - R(16), byDpi(18));
    btnMin->move(btnFrmClose->x() - btnMin->width() - byDpi(10), btnFrmClose->y());
    btnShowMore->move(btnMin->x() - btnShowMore->width() - byDpi(10), btnFrmClose->y());

    // The two tabs: the current one sits 10 pixels higher.
    const bool tools = toolsShown();
    btnEdit->setGeometry(R(150), tools ? R(128) : R(118), byDpi(64), byDpi(64));
    btnTools->setGeometry(R(480), tools ? R(118) : R(128), byDpi(64), byDpi(64));
    lblFunction_VideoEdit->move(btnEdit->geometry().right() + byDpi(20), btnEdit->y() + byDpi(18));
    lblFunction_Tools->move(btnTools->geometry().right() + byDpi(20), btnTools->y() + byDpi(18));
    imgEditTip->setPixmap(sp::SkinPixmap(tools ? QStringLiteral("StartGuide/imgTipClose.png")
                                               : QStringLiteral("StartGuide/imgTipOpen.png")));
    imgToolsTip->setPixmap(sp::SkinPixmap(tools ? QStringLiteral("StartGuide/imgTipOpen.png")
                                                : QStringLiteral("StartGuide/imgTipClose.png")));
    // Centred under the caption, whose width comes from the adjustSize call in LoadLang.
    imgEditTip->move(lblFunction_VideoEdit->x() + (lblFunction_VideoEdit->width() - imgEditTip->width()) / 2,
                     lblFunction_VideoEdit->geometry().bottom() + byDpi(8));
    imgToolsTip->move(lblFunction_Tools->x() + (lblFunction_Tools->width() - imgToolsTip->width()) / 2,
                      lblFunction_Tools->geometry().bottom() + byDpi(8));
    imgSelected->resize(byDpi(60), byDpi(3));
    placeMarker((tools ? btnTools : btnEdit)->geometry().center().x());
    const int areaTop = R(100);
    // Stops short of the panels and does not go below zero on a low page. At scale 1 and 800x460
    // the panels start at 280, so the height is min(170, 280 - 100) = 170.
    const int areaHeight = std::max(0, std::min(byDpi(170), pnVideoEdit->y() - areaTop));
    // The edit area runs to the middle of the page and the tools area copies its width. At scale 1
    // and width 800 they span 130 to 400 and 460 to 730, so they do not overlap.
    lblbtnEditBK->setGeometry(btnEdit->x() - R(20), areaTop, W / 2 - (btnEdit->x() - R(20)), areaHeight);
    lblBtnToolBK->setGeometry(btnTools->x() - R(20), areaTop, lblbtnEditBK->width(), areaHeight);
    lblbtnEditBK->raise();
    lblBtnToolBK->raise();

    lblAspect->move(R(10), R(13));
    int left = lblAspect->x();
    for (int i = 0; i < aspectTiles.size(); ++i) {
        TRdImageButton* tile = aspectTiles[i];
        tile->setGeometry(left, R(45), byDpi(104), byDpi(120));
        // Measured with the tile's own font, because the custom alignment does no centring of its
        // own.
        const int captionWidth = QFontMetrics(tile->Font()).horizontalAdvance(tile->Caption());
        tile->SetCaptionLeft((tile->width() - captionWidth) / 2);
        tile->SetCaptionTop(R(66));
        m_aspectCaptions[i]->setGeometry(0, R(90), tile->width(), byDpi(18));
        // QRect::right() is the last pixel inside, hence the + 1. At scale 1 the tiles start at
        // 10, 127, 244 and 361, and the last ends before 465, clear of the history column at 490.
        left = tile->geometry().right() + 1 + R(13);
    }
    lblHistory->move(R(490), lblAspect->y());
    btnClearAll->setGeometry(W - R(10) - byDpi(50), lblAspect->y(), byDpi(50), byDpi(20));
    // Wide enough for its caption in every language ("Open from folder" is longer than the
    // Chinese caption the design was drawn for).
    const int openCaption = QFontMetrics(btnOpenPorject->Font()).horizontalAdvance(btnOpenPorject->Caption());
    // Room for the 44 left of the caption, the caption itself and 12 after it, but at least 140:
    // at scale 1 a caption of 100 gives 156, while one of 84 or less stays at 140.
    btnOpenPorject->resize(std::max(byDpi(140), byDpi(44) + openCaption + byDpi(12)), byDpi(30));
    // Centred in the history column, with its lower edge level with the aspect tiles. At scale 1
    // the tiles end at 45 + 120 = 165, so the button's top is 135.
    btnOpenPorject->move(
        lblHistory->x() + (btnClearAll->geometry().right() - lblHistory->x() - btnOpenPorject->width()) / 2,
        aspectTiles.last()->geometry().bottom() + 1 - btnOpenPorject->height());
    btnOpenPorject->SetCaptionLeft(byDpi(44));
    btnOpenPorject->SetCaptionTop(byDpi(6));
    // Fills the space between the heading and the open button, so the button has to be placed
    // first. At scale 1 the height is 135 - 10 - 45 = 80.
    sScrollBoxHistory->setGeometry(lblHistory->x(), R(45),
                                   btnClearAll->geometry().right() + 1 - lblHistory->x(),
                                   btnOpenPorject->y() - R(10) - R(45));
    imageNoFile->move(sScrollBoxHistory->x() + (sScrollBoxHistory->width() - imageNoFile->width()) / 2,
                      sScrollBoxHistory->y());
    lblNoFile->move(sScrollBoxHistory->x() + (sScrollBoxHistory->width() - lblNoFile->width()) / 2,
                    imageNoFile->geometry().bottom() + R(10));

    // Tools: five tiles centred on the page, their centres byDpi(140) apart.
    const QSize tile(byDpi(110), byDpi(120));
    for (int i = 0; i < toolTiles.size(); ++i) {
        // Index 2 lands on the page's centre line: at scale 1 and width 800 the centres are 120,
        // 260, 400, 540 and 680.
        const int centre = W / 2 + (i - 2) * byDpi(140);
        toolTiles[i]->setGeometry(QRect(QPoint(centre - tile.width() / 2, R(30)), tile));
    }
    // Comes last because the cards take their width from the scroll area sized above.
    ReposHistoryFileList();
}

// Takes the marker's centre, not its left edge, so the fade can slide it between the two tab
// centres. The height is fixed just above the panels, and raising it keeps it over the click
// areas.
void TfrmStartGuideWithTools::placeMarker(int centreX) {
    imgSelected->move(centreX - imgSelected->width() / 2,
                      pnVideoEdit->y() - byDpi(1) - imgSelected->height());
    imgSelected->raise();
}

bool TfrmStartGuideWithTools::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblbtnEditBK || watched == lblBtnToolBK) {
        if (event->type() == QEvent::MouseButtonPress)
            return true; // a click, not the start of a window drag
        // Qt sends the release to the widget that took the press, even if the pointer has left it.
        // The rect test lets the user cancel by dragging off before letting go.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint()))
                watched == lblbtnEditBK ? btnEditClick() : btnToolsClick();
            return true;
        }
    }
    return TStartPage::eventFilter(watched, event);
}

// The first resize event arrives before the page is shown, when the constructor has finished and
// the widgets exist.
void TfrmStartGuideWithTools::resizeEvent(QResizeEvent* event) {
    TStartPage::resizeEvent(event);
    UpdatePos();
}

// Reading the lists at each show picks up changes made to the files while the page was hidden.
void TfrmStartGuideWithTools::showEvent(QShowEvent* event) {
    TStartPage::showEvent(event);
    RebuildLists();
}

// ------------------------------------------------------------------ history list

void TfrmStartGuideWithTools::RebuildLists() {
    // The old cards must go first, because InitRecentlyFile appends to the lists and would
    // otherwise show the entries twice.
    ClearRecentlyList();
    ClearDraftList();
    InitRecentlyFile();
}

// Takes the cards out of m_shownHistory before deleting them, so no dangling pointer is left for
// ReposHistoryFileList. The drafts' cards stay. Deletion is immediate, so this must not run from a
// signal of one of these cards.
void TfrmStartGuideWithTools::ClearRecentlyList() {
    for (TImageHistory* tile : g_ListRecentHistoryWithTools)
        m_shownHistory.removeOne(tile);
    qDeleteAll(g_ListRecentHistoryWithTools);
    g_ListRecentHistoryWithTools.clear();
}

void TfrmStartGuideWithTools::ClearDraftList() {
    for (TImageHistory* tile : g_ListDraftHistoryWithTools)
        m_shownHistory.removeOne(tile);
    qDeleteAll(g_ListDraftHistoryWithTools);
    g_ListDraftHistoryWithTools.clear();
}

void TfrmStartGuideWithTools::InitRecentlyFile() {
    // This page has no drafts tab: the drafts are listed with the works, so that an untitled
    // project closed back to the start page (kept as a draft) can be opened from here.
    const sp::TSampleFiles sample = sp::SampleFiles(m_ctx.configDir, m_ctx.saveDir);
    // The sample is passed for the works alone. The merged order becomes the order of
    // m_shownHistory and so of the rows.
    const QList<sp::TListedEntry> entries =
        sp::MergeWorksAndDrafts(sp::ReadHistoryEntries(recentList(), coverList(), sample),
                                sp::ReadHistoryEntries(draftList(), coverList()));
    QWidget* box = sScrollBoxHistory->widget();
    for (const sp::TListedEntry& listed : entries) {
        const sp::THistoryEntry& e = listed.entry;
        auto* tile = new TImageHistory(box);
        tile->setObjectName((listed.bDraft ? QStringLiteral("draft_") : QStringLiteral("tile_")) + e.name);
        tile->strHistoryFilePath = e.path;
        tile->SetstrDisplayText(e.name);
        tile->strDisplayDate = sp::EntryDateText(e, u'/');
        tile->strDisplayTime = sp::EntryTimeText(e);
        tile->strDisplayFileSize = e.sizeText;
        tile->strDisPlayProjectTime = e.duration;
        tile->SetstrCoverPath(e.cover);
        connect(tile, &TImageHistory::doubleClicked, this, &TfrmStartGuideWithTools::HistoryFileDblClick);
        // A child created after its parent is visible stays hidden until it is shown explicitly.
        tile->show();
        (listed.bDraft ? g_ListDraftHistoryWithTools : g_ListRecentHistoryWithTools) << tile;
        m_shownHistory << tile;
    }
    ReposHistoryFileList();
}

// Switches between the list and the "no file" picture, then stacks the cards in m_shownHistory
// order. Call it after a change to that list or to the scroll area's size.
void TfrmStartGuideWithTools::ReposHistoryFileList() {
    const bool empty = m_shownHistory.isEmpty();
    sScrollBoxHistory->setVisible(!empty);
    btnClearAll->setVisible(!empty);
    imageNoFile->setVisible(empty);
    lblNoFile->setVisible(empty);
    // Leaves room at the right for the vertical scroll bar, 8 pixels wide in the style sheet.
    const int width = sScrollBoxHistory->width() - byDpi(10);
    int height = 0;
    for (int k = 0; k < m_shownHistory.size(); ++k) {
        TImageHistory* tile = m_shownHistory[k];
        const int top = sp::ListItemTop(k, g_nHistoryItemHeight, R(10), 0);
        tile->setGeometry(0, top, width, tile->height());
        height = top + tile->height();
    }
    // The content ends at the bottom of the last card, which sets the scroll range; an empty list
    // still gets a height of 1.
    sScrollBoxHistory->widget()->resize(width, std::max(height, 1));
}

void TfrmStartGuideWithTools::HistoryFileDblClick(TImageHistory* tile) {
    // The list holding the card tells which file its line belongs to, and OpenListed needs that
    // file to drop the line if the project is gone.
    const bool draft = g_ListDraftHistoryWithTools.contains(tile);
    if (!OpenListed(tile, draft ? draftList() : recentList()))
        RemoveHistoryFileFromList(tile);
}

// Does nothing for a card found in neither list, so a repeated call for the same card has no
// effect.
void TfrmStartGuideWithTools::RemoveHistoryFileFromList(TImageHistory* tile) {
    if (!g_ListRecentHistoryWithTools.removeOne(tile) && !g_ListDraftHistoryWithTools.removeOne(tile))
        return;
    m_shownHistory.removeOne(tile);
    // The line is gone already (OpenListed); the project file, if any, stays.
    tile->hide();
    // The call comes from the card's own doubleClicked signal, so deletion waits for the event
    // loop; deleting at once would destroy the sender while it is still emitting.
    tile->deleteLater();
    ReposHistoryFileList();
}

void TfrmStartGuideWithTools::btnClearAllClick() {
    // The lists only, as on the classic page: every project file stays.
    for (const QString& list : {recentList(), draftList()})
        if (!sp::ClearProjectList(list)) {
            // Returning here keeps the cards on the page; they are removed once both files have
            // been cleared.
            ReportOutcome({sp::TOutcome::ListFailed, list});
            return;
        }
    ClearRecentlyList();
    ClearDraftList();
    ReposHistoryFileList();
}

void TfrmStartGuideWithTools::btnAspectMoreClick() {
    // byDpi(2) right of the tile's right edge, level with its top, from where the page stands on the
    // screen.
    QWidget* tile = aspectTiles.last();
    wp::PopupMenuAt(popMore, tile, QPoint(tile->width() + byDpi(2), 0));
}

// ------------------------------------------------------------------ tab switch

bool TfrmStartGuideWithTools::isSwitching() const {
    // The running timer is the sole record of a fade in progress, so stopping it is what ends the
    // switching state.
    return TimerAnimation->isActive();
}

bool TfrmStartGuideWithTools::toolsShown() const {
    // isVisibleTo asks whether the panel would show if the page did, so the answer also holds
    // before the page is shown. During a fade both panels are hidden and this is false in either
    // direction.
    return pnVideoTools->isVisibleTo(const_cast<TfrmStartGuideWithTools*>(this));
}

void TfrmStartGuideWithTools::btnToolsClick() {
    if (toolsShown())
        return;
    // The fade to the tools reads this picture before the panel is shown. The edit panel needs no
    // such step: it is visible at the start, so InitAnimationParam takes its picture on the first
    // switch.
    if (m_bmpTools.isNull()) {
        // The tools panel has never been drawn: its picture is taken once, off screen.
        pnVideoTools->ensurePolished();
        m_bmpTools = pnVideoTools->grab().toImage();
    }
    startSwitch(0);
}

void TfrmStartGuideWithTools::btnEditClick() {
    // During a fade the edit panel is hidden, so the click goes on to startSwitch, which decides
    // between ignoring and reversing.
    if (pnVideoEdit->isVisibleTo(this) && !isSwitching())
        return;
    startSwitch(1);
}

// Type 0 goes to the tools, 1 to the edit tab. A click for the direction already running is
// ignored; the opposite one restarts the fade from its beginning.
void TfrmStartGuideWithTools::startSwitch(int type) {
    if (isSwitching() && type == m_nAnimationType)
        return;
    // Must come before the panels are hidden, since it takes pictures of the visible one.
    InitAnimationParam(type);
    pnVideoEdit->hide();
    pnVideoTools->hide();
    pnAnimation->show();
    pnAnimation->raise();
    imgSelected->raise();
    TimerAnimation->start();
}

void TfrmStartGuideWithTools::InitAnimationParam(int type) {
    m_nAnimationCount = 0;
    m_nAnimationType = type;
    // A visible panel is photographed afresh. When a fade is reversed neither is visible, and the
    // pictures already stored are used again.
    if (pnVideoEdit->isVisibleTo(this))
        m_bmpEdit = pnVideoEdit->grab().toImage();
    if (pnVideoTools->isVisibleTo(this))
        m_bmpTools = pnVideoTools->grab().toImage();
    // Starts with the panel being left, undimmed, so the swap from the real panel to its picture
    // does not show.
    pnAnimation->setPixmap(QPixmap::fromImage(type == 0 ? m_bmpEdit : m_bmpTools));
}

QImage TfrmStartGuideWithTools::DrawAnimationTrans(const QImage& source, int transparency) {
    if (source.isNull())
        return {};
    QImage out(source.size(), QImage::Format_RGB32);
    // Source and copy need the same ratio, or the picture would be drawn at another size on a
    // scaled display.
    out.setDevicePixelRatio(source.devicePixelRatio());
    out.fill(kFadeGround);
    QPainter p(&out);
    // Transparency is a percentage: 0 draws the picture in full, 30 gives opacity 0.7, and 100
    // leaves the bare ground.
    p.setOpacity(transparency == 0 ? 1.0 : (100 - transparency) / 100.0);
    p.drawImage(QPoint(0, 0), source);
    return out;
}

void TfrmStartGuideWithTools::TimerAnimationTimer() {
    // Counted up before use, so the first frame is 1; the tick that reaches kFadeTicks draws
    // nothing and ends the switch.
    const int a = ++m_nAnimationCount;
    if (a >= sp::kFadeTicks) {
        TimerAnimation->stop();
        finishSwitch();
        return;
    }
    const sp::TFadeFrame f = sp::CrossFadeFrame(a);
    const bool toTools = m_nAnimationType == 0;
    // Equal flags mean the edit picture: the old panel on the way to the tools, or the new one on
    // the way back. Unequal flags mean the tools picture.
    const QImage& shot = f.showsOldPanel == toTools ? m_bmpEdit : m_bmpTools;
    pnAnimation->setPixmap(QPixmap::fromImage(DrawAnimationTrans(shot, f.transparency)));
    const int from = (toTools ? btnEdit : btnTools)->geometry().center().x();
    const int to = (toTools ? btnTools : btnEdit)->geometry().center().x();
    // Moves a tenth of the way per tick, multiplying before the integer division to keep
    // precision. At scale 1 the centres are 181 and 511, so tick 3 gives 181 + 330 * 3 / 10 = 280.
    placeMarker(from + (to - from) * a / 10);
}

void TfrmStartGuideWithTools::finishSwitch() {
    const bool toTools = m_nAnimationType == 0;
    pnVideoTools->setVisible(toTools);
    pnVideoEdit->setVisible(!toTools);
    pnAnimation->hide();
    // Has to follow the visibility changes, because toolsShown decides which tab is raised, which
    // tip is open and where the marker finally rests.
    UpdatePos();
}
