/*
 * Builds the classic start page and runs its two project lists, drafts and works. Each list is
 * read from its list file into hidden TImageHistory cards, and a readable entry also gets a
 * visible TWorkHistory row, tied to the card through Tag. A row's buttons hand the card back to
 * the open, rename, copy and delete commands, which change the project or list file first and then
 * the card and row to match. Which list, list file and scroll box a command works on follows from
 * the card shown in cardPanel, so a tab change must keep its order of steps. Cards and rows are
 * freed with deleteLater, because a command often runs inside a click of the row it removes.
 */
#include "startpage/StartGuideFrm.h"

#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/PathNames.h"
#include "project/SetProjectSaveDirFrm.h"
#include "startpage/HistoryEntries.h"
#include "startpage/ImageHistory.h"
#include "startpage/PageParts.h"
#include "startpage/StartPageRules.h"
#include "startpage/WorksHistory.h"
#include "widgets/FormSupport.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

namespace {
const QColor kBackground(0x0A, 0x0D, 0x0F);
const QColor kTabIdle(0x7C, 0x91, 0xAF);
int S(int n) {
    return ScaleByDpi(n);
}
// The inner widget is not resized by the scroll area, so nothing scrolls until
// ReposHistoryFileList gives it the height of its rows. The area owns it once setWidget is called.
QScrollArea* makeListBox(QWidget* parent, const char* name) {
    auto* box = new QScrollArea(parent);
    box->setObjectName(QLatin1String(name));
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setWidgetResizable(false);
    auto* inner = new QWidget;
    inner->setObjectName(QLatin1String(name) + QStringLiteral("Rows"));
    box->setWidget(inner);
    box->setStyleSheet(QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:#0A0D0F;}"
                                      "QScrollBar:vertical{background:#0A0D0F;width:8px;}"
                                      "QScrollBar::handle:vertical{background:#3A3D46;border-radius:4px;}"
                                      "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"));
    box->verticalScrollBar()->setSingleStep(19);
    return box;
}
// The box starts hidden, and its parent is the widget that holds the rows. It therefore scrolls
// with them, and RenameWorks can place it in row coordinates.
QLineEdit* makeRenameBox(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFont(YaHeiFont(S(13)));
    e->setStyleSheet(QStringLiteral("QLineEdit{color:white;background:#24262D;border:1px solid #3D8BFF;}"));
    e->hide();
    return e;
}
} // namespace

TfrmStartGuide::TfrmStartGuide(QWidget* owner, TStartPageContext context)
    : TStartPage(owner, std::move(context)) {
    setObjectName(QStringLiteral("frmStartGuide"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TfrmStartGuide{background:#0A0D0F;}"));
    // Qt holds the resize event of a widget that is not yet visible until it is shown, so
    // UpdatePos does not run from here while the child widgets are still null.
    resize(S(1000), S(700));
    g_nHistoryItemWidth = 115;
    g_nHistoryItemHeight = 110;

    imgLogo46 = new QLabel(this);
    imgLogo46->setObjectName(QStringLiteral("imgLogo46"));
    imgLogo46->setGeometry(S(20), S(16), S(30), S(30));
    imgLogo46->setScaledContents(true);
    imgLogo46->setPixmap(sp::SkinPixmap(QStringLiteral("StartGuide/logo/Logo30.png")));
    imgLogo46->setAttribute(Qt::WA_TransparentForMouseEvents); // a press on it moves the page
    auto* title = sp::MakeLabel(this, "lblTitle", QApplication::applicationDisplayName(), S(16),
                                QColor(0xDA, 0xDA, 0xDA), true);
    title->move(S(60), S(20));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    MakeTitleButtons(S(16));

    imgCreateNewProject = sp::MakePictureButton(this, "imgCreateNewProject",
                                                QStringLiteral("StartGuide/2.9.0.0/newproject.png"));
    imgOpenProject =
        sp::MakePictureButton(this, "imgOpenProject", QStringLiteral("StartGuide/2.9.0.0/openproject.png"));
    for (TRdImageButton* big : {imgCreateNewProject, imgOpenProject}) {
        big->SetCaptionAlign(taCustom);
        big->SetFont(YaHeiFont(S(20), true), Qt::white);
    }
    connect(imgCreateNewProject, &TRdImageButton::OnClick, this, [this] { ChooseNewProject(0); });
    connect(imgOpenProject, &TRdImageButton::OnClick, this, &TStartPage::OpenProjectDialog);

    imgSetSaveDirIcon = sp::MakePictureButton(this, "imgSetSaveDirIcon",
                                              QStringLiteral("StartGuide/2.9.0.0/icon_save_dir.png"));
    btnSetProjectSaveDir = sp::MakeCaptionButton(this, "btnSetProjectSaveDir", QString(), S(13));
    connect(imgSetSaveDirIcon, &TRdImageButton::OnClick, this, &TfrmStartGuide::btnSetProjectSaveDirClick);
    connect(btnSetProjectSaveDir, &TRdImageButton::OnClick, this, &TfrmStartGuide::btnSetProjectSaveDirClick);
    lblSaveDir = sp::MakeLabel(this, "lblSaveDir", QString(), S(12), QColor(0x6C, 0x6C, 0x6C));

    btnVideoTool = sp::MakeCaptionButton(this, "btnVideoTool", QString(), S(15));
    btnDraft = sp::MakeCaptionButton(this, "btnDraft", QString(), S(15));
    btnWorks = sp::MakeCaptionButton(this, "btnWorks", QString(), S(15));
    connect(btnVideoTool, &TRdImageButton::OnClick, this, &TfrmStartGuide::btnVideoToolClick);
    connect(btnDraft, &TRdImageButton::OnClick, this, &TfrmStartGuide::btnDraftClick);
    connect(btnWorks, &TRdImageButton::OnClick, this, &TfrmStartGuide::btnWorksClick);
    spToolBtn = new QWidget(this);
    spToolBtn->setObjectName(QStringLiteral("spToolBtn"));
    spToolBtn->setAttribute(Qt::WA_StyledBackground);
    spToolBtn->setStyleSheet(QStringLiteral("background:#3D8BFF;border-radius:2px;"));

    cardPanel = new QStackedWidget(this);
    cardPanel->setObjectName(QStringLiteral("cardPanel"));
    cardVideoTool = new QWidget;
    cardVideoTool->setObjectName(QStringLiteral("cardVideoTool"));
    cardDraft = new QWidget;
    cardDraft->setObjectName(QStringLiteral("cardDraft"));
    cardWorks = new QWidget;
    cardWorks->setObjectName(QStringLiteral("cardWorks"));
    // The first widget added becomes the stack's current one, so the page starts on the tool
    // tiles. The stack takes ownership of the three cards.
    cardPanel->addWidget(cardVideoTool);
    cardPanel->addWidget(cardDraft);
    cardPanel->addWidget(cardWorks);
    // Tiles are kept in the order of ClassicToolTiles, because LoadLang and LoadToolTilePictures
    // match tile and table entry by index. A click passes on the tile's code, and does nothing
    // while runTool is not set.
    for (const sp::TToolTile& t : sp::ClassicToolTiles()) {
        auto* tile = new TToolTileButton(cardVideoTool, QLatin1String(t.name), t.code);
        connect(tile, &TToolTileButton::clicked, this, [this](int code) {
            if (runTool)
                runTool(code);
        });
        toolTiles << tile;
    }
    LoadToolTilePictures();
    draftBox = makeListBox(cardDraft, "draftBox");
    worksBox = makeListBox(cardWorks, "worksBox");
    edtSetDraftProjectName = makeRenameBox(draftBox->widget(), "edtSetDraftProjectName");
    edtSetProjectName = makeRenameBox(worksBox->widget(), "edtSetProjectName");
    // QLineEdit sends editingFinished on Enter and also when it loses focus, so clicking elsewhere
    // commits the name too, and one rename can bring more than one call. ChangeProjectName has to
    // cope with that.
    for (QLineEdit* e : {edtSetProjectName, edtSetDraftProjectName})
        connect(e, &QLineEdit::editingFinished, this, &TfrmStartGuide::ChangeProjectName);
    sScrollBoxHistory = new QWidget(this);
    sScrollBoxHistory->setObjectName(QStringLiteral("sScrollBoxHistory"));
    sScrollBoxHistory->hide();
    buildHeader();

    TimerGif = new QTimer(this);
    TimerGif->setInterval(40);
    connect(TimerGif, &QTimer::timeout, this, &TfrmStartGuide::TimerGifTimer);

    // Captions come before positions, since UpdatePos centres and aligns by measured text width.
    // Both need the widgets made above, the header included: UpdatePos ends up in cbCheckAllClick,
    // which uses cbCheckAll and cardPanel.
    LoadLang();
    UpdatePos();
    InstallSampleOnFirstRun();
}

// The lists hold plain pointers and free nothing here. The cards are children of sScrollBoxHistory
// and the rows children of the list boxes, so Qt deletes them along with the page.
TfrmStartGuide::~TfrmStartGuide() = default;

void TfrmStartGuide::buildHeader() {
    panelHeader = new QWidget(this);
    panelHeader->setObjectName(QStringLiteral("panelHeader"));
    panelHeader->hide();
    cbCheckAll =
        sp::MakePictureButton(panelHeader, "cbCheckAll", QStringLiteral("StartGuide/2.9.0.0/cb1.png"));
    connect(cbCheckAll, &TRdImageButton::OnClick, this, &TfrmStartGuide::cbCheckAllClick);
    // Each object name doubles as the text key that LoadLang looks up. The order must match the
    // columns array in UpdatePos, and a label added here needs a position there, or the loop would
    // read past the array's seven entries.
    for (const char* key :
         {"hdrAll", "hdrOpen", "hdrName", "hdrCreateTime", "hdrDuration", "hdrCopy", "hdrDelete"})
        m_headerLabels << sp::MakeLabel(panelHeader, key, QString(), S(13), QColor(0x9C, 0x9C, 0x9C));
    hdrPanelClear = new QWidget(panelHeader);
    hdrPanelClear->setObjectName(QStringLiteral("hdrPanelClear"));
    hdrPanelClear->setCursor(Qt::PointingHandCursor);
    auto* imgClearAll = sp::MakePictureButton(hdrPanelClear, "imgClearAll",
                                              QStringLiteral("StartGuide/2.9.0.0/btn_delete.png"));
    imgClearAll->setGeometry(0, S(4), S(16), S(16));
    lblClearAll = sp::MakeLabel(hdrPanelClear, "lblClearAll", QString(), S(13), QColor(0x3D, 0x8B, 0xFF));
    lblClearAll->move(S(24), S(2));
    lblClearAll->setCursor(Qt::PointingHandCursor);
    // The picture, the label and the panel around them all clear the list, and only the list.
    connect(imgClearAll, &TRdImageButton::OnClick, this, &TfrmStartGuide::ClearListClick);
    lblClearAll->installEventFilter(this);
    hdrPanelClear->installEventFilter(this);

    panelEmpty = new QWidget(this);
    panelEmpty->setObjectName(QStringLiteral("panelEmpty"));
    panelEmpty->hide();
    auto* imgEmpty = new QLabel(panelEmpty);
    imgEmpty->setObjectName(QStringLiteral("imgEmpty"));
    imgEmpty->setScaledContents(true);
    imgEmpty->setPixmap(sp::SkinPixmap(QStringLiteral("StartGuide/img_emptyList.png")));
    imgEmpty->resize(S(118), S(140));
    lblEmpty = sp::MakeLabel(panelEmpty, "lblEmpty", QString(), S(14), QColor(0x9C, 0x9C, 0x9C));
    lblEmpty->setAlignment(Qt::AlignCenter);
}

// The label and the panel are no buttons, so their mouse release is caught here. Returning true
// ends the event: a release on the label does not travel on to the panel around it and clear the
// list a second time.
bool TfrmStartGuide::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == lblClearAll || watched == hdrPanelClear) && event->type() == QEvent::MouseButtonRelease) {
        ClearListClick();
        return true;
    }
    return TStartPage::eventFilter(watched, event);
}

// UpdatePos comes last because new captions have new widths, and the rows made by RebuildLists are
// laid out along with the rest.
void TfrmStartGuide::ReloadTexts() {
    LoadLang();
    RebuildLists(); // the lists name the sample in the new language
    UpdatePos();
}

void TfrmStartGuide::LoadLang() {
    imgCreateNewProject->SetCaption(Text("lblNewProject"));
    imgOpenProject->SetCaption(Text("lblOpenProject"));
    btnSetProjectSaveDir->SetCaption(
        FormText(QStringLiteral("frmSetProjectSaveDir"), QStringLiteral("lblTitle")));
    btnVideoTool->SetCaption(Text("btnVideoTool"));
    btnDraft->SetCaption(Text("btnDraft"));
    btnWorks->SetCaption(Text("btnWorks"));
    // Tile i takes the caption key of table entry i, so toolTiles must not be sorted or filtered
    // on its own.
    for (int i = 0; i < toolTiles.size(); ++i)
        toolTiles[i]->SetCaption(Text(sp::ClassicToolTiles().at(i).captionKey));
    for (QLabel* l : m_headerLabels) {
        l->setText(Text(l->objectName().toLatin1().constData()));
        l->adjustSize();
    }
    lblClearAll->setText(Text("lblClearAll"));
    lblClearAll->adjustSize();
}

// Places everything by hand from the current width and height, with no Qt layouts. It runs at
// construction, on each resize, after a language change and when the save folder may have changed.
// Later steps read the geometry of earlier ones, so the order matters.
void TfrmStartGuide::UpdatePos() {
    const int W = width();
    const int H = height();
    btnFrmClose->move(W - btnFrmClose->width() - qRound(16 * g_fDPI), S(20));
    btnMin->move(btnFrmClose->x() - btnMin->width() - S(20), btnFrmClose->y());
    btnShowMore->move(btnMin->x() - btnShowMore->width() - S(20), btnFrmClose->y());

    // At scale 1 and a width of 1000 the left tile starts at 500 - 10 - 470 = 20 and covers 20 to
    // 489. QRect's right() is the last pixel inside, here 489, so 1 is added before the gap of 20
    // and the right tile starts at 510.
    imgCreateNewProject->setGeometry(W / 2 - S(10) - S(470), S(72), S(470), S(152));
    imgOpenProject->setGeometry(imgCreateNewProject->geometry().right() + 1 + S(20), S(72), S(470), S(152));
    // The caption under the tile's picture, centred.
    for (TRdImageButton* big : {imgCreateNewProject, imgOpenProject}) {
        big->SetCaptionLeft((big->width() - QFontMetrics(big->Font()).horizontalAdvance(big->Caption())) / 2);
        big->SetCaptionTop(S(96));
    }
    imgSetSaveDirIcon->setGeometry(W - S(20) - S(150), imgOpenProject->geometry().bottom() + 1 + S(12), S(16),
                                   S(16));
    btnSetProjectSaveDir->setGeometry(imgSetSaveDirIcon->geometry().right() + S(6),
                                      imgSetSaveDirIcon->y() - S(4), S(130), S(24));
    // The path is shortened in the middle, so that its start and its last folder stay readable.
    // The label is then fitted to the text before the move, because it is aligned by its right
    // edge, S(10) left of the icon.
    lblSaveDir->setText(QFontMetrics(lblSaveDir->font()).elidedText(m_ctx.saveDir, Qt::ElideMiddle, S(420)));
    lblSaveDir->adjustSize();
    lblSaveDir->move(imgSetSaveDirIcon->x() - lblSaveDir->width() - S(10), imgSetSaveDirIcon->y());

    int left = S(20);
    // Each tab starts S(20) after the end of the one before. At scale 1 that gives x = 40, 140 and
    // 240 for tabs 80 wide.
    for (TRdImageButton* tab : {btnVideoTool, btnDraft, btnWorks}) {
        tab->setGeometry(left + S(20), S(268), S(80), S(20));
        left = tab->geometry().right() + 1;
    }
    spToolBtn->resize(S(35), S(4));
    // Sets the height of the marker bar alone, 268 + 20 + 6 = 294 at scale 1. Its x comes from
    // UpdateShapeToolBtnPos below, which in turn keeps this y.
    spToolBtn->move(spToolBtn->x(), btnVideoTool->geometry().bottom() + 1 + S(6));
    // No tab has been chosen before the first selectTab, so the bar goes under the tool tab until
    // then.
    UpdateShapeToolBtnPos(m_oldFunction ? m_oldFunction : btnVideoTool);

    // The list area of the drafts and works cards.
    panelHeader->setGeometry(S(20), S(300), W - S(40), S(40));
    cbCheckAll->setGeometry(S(20), S(8), S(24), S(24));
    const int columns[] = {S(64), S(190), S(280), S(435), S(612), S(712), S(786)};
    for (int i = 0; i < m_headerLabels.size(); ++i)
        m_headerLabels[i]->move(columns[i], S(10));
    hdrPanelClear->setGeometry(S(870), S(8), S(100), S(24));
    cardPanel->setGeometry(0, S(326), W, H - S(326));
    // This rectangle is in the coordinates of a card, not of the page. At scale 1 the card starts
    // at 326 and the list at 40 - 16 = 24 inside it, so at 350 on the page, 10 below the header's
    // end at 340. The card reaches up under the header, which was created later and so lies above
    // it.
    const QRect list(S(20), panelHeader->height() - S(16), W - S(40),
                     cardPanel->height() - panelHeader->height());
    worksBox->setGeometry(list);
    draftBox->setGeometry(list);
    panelEmpty->setGeometry(S(20), S(340), W - S(40), H - S(340));
    auto* imgEmpty = panelEmpty->findChild<QLabel*>(QStringLiteral("imgEmpty"));
    imgEmpty->move((panelEmpty->width() - imgEmpty->width()) / 2,
                   (panelEmpty->height() - imgEmpty->height()) / 2 - S(20));
    lblEmpty->setGeometry(0, imgEmpty->geometry().bottom() - S(10), panelEmpty->width(), S(24));

    for (int n = 0; n < toolTiles.size(); ++n) {
        const QSize tile(S(176), S(100));
        toolTiles[n]->setGeometry(
            QRect(sp::ToolTilePos(n, W, S(117), tile.width(), 0) + QPoint(0, S(14)), tile));
    }
    // Row widths follow the width of the boxes, so the rows are laid out after the boxes got their
    // new geometry.
    ReposHistoryFileList();
}

void TfrmStartGuide::resizeEvent(QResizeEvent* event) {
    TStartPage::resizeEvent(event);
    UpdatePos();
}

// Runs for each show event, so coming back to the page reads both lists from their files again and
// returns to the tool tab.
void TfrmStartGuide::showEvent(QShowEvent* event) {
    TStartPage::showEvent(event);
    FormShow();
}

void TfrmStartGuide::LoadToolTilePictures() {
    // The text-to-video tile shows its own animation (TimerGifTimer).
    const QList<sp::TToolTile>& tiles = sp::ClassicToolTiles();
    // An entry with an empty picture name is left out. The first character is read directly, so
    // the pointer itself must not be null.
    for (int i = 0; i < toolTiles.size() && i < tiles.size(); ++i)
        if (*tiles[i].picture)
            toolTiles[i]->SetPictures(sp::SkinPixmap(QLatin1String(tiles[i].picture)));
}

void TfrmStartGuide::FormShow() {
    RebuildLists();
    cardPanel->setCurrentWidget(cardVideoTool);
    // Forgetting the last tab keeps selectTab from returning early when the tool tab was already
    // chosen, so fonts, marker bar and notices are set afresh on each show.
    m_oldFunction = nullptr;
    selectTab(btnVideoTool);
    m_TxtVideoFiles = sp::ListFrameFiles(
        g_strImagesDir + (UseHighDensityPictures() ? QStringLiteral("SingleFrameGif/TxtVideoGif2x")
                                                   : QStringLiteral("SingleFrameGif/TxtVideoGif")));
    // Without frames TimerGifTimer returns at once, so the first tile gets a still picture
    // instead. The first entry of toolTiles must therefore stay the animated one.
    if (m_TxtVideoFiles.isEmpty())
        toolTiles.first()->SetPictures(sp::SkinPixmap(QStringLiteral("imgText2Video.png")));
    TimerGif->start();
}

// Shows one frame per tick, every 40 ms or about 25 a second, and skips the work while the tile is
// not visible. With three frames the index runs 0, 1, 2, and at 3 it goes back to 0. The same test
// covers an index left over from a longer set of frames.
void TfrmStartGuide::TimerGifTimer() {
    if (!toolTiles.first()->isVisible() || m_TxtVideoFiles.isEmpty())
        return;
    if (m_TxtVideoIndex >= m_TxtVideoFiles.size())
        m_TxtVideoIndex = 0;
    toolTiles.first()->SetPictures(QPixmap(m_TxtVideoFiles.at(m_TxtVideoIndex++)));
}

// ------------------------------------------------------------------ tabs

void TfrmStartGuide::UpdateShapeToolBtnPos(TRdImageButton* tab) {
    // Centres the bar under the tab: a tab at 40, 80 wide, with a bar of 35 gives 40 + 45 / 2 = 62
    // in whole numbers.
    spToolBtn->move(tab->x() + (tab->width() - spToolBtn->width()) / 2, spToolBtn->y());
    // Every tab change clears the check marks of the list being left.
    m_checkAll = true;
    // The click handler flips m_checkAll, so setting it to true first makes the flip end at false,
    // with the rows unchecked.
    cbCheckAllClick();
}

void TfrmStartGuide::selectTab(TRdImageButton* tab) {
    if (tab == m_oldFunction)
        return;
    ++m_tabClicks;
    m_oldFunction = tab;
    // Must come before setCurrentWidget. The check marks are cleared through GetCurrentHisList,
    // which follows the card still shown; after the switch it would give the new tab's list and
    // the old one would keep its marks.
    UpdateShapeToolBtnPos(tab);
    for (TRdImageButton* t : {btnVideoTool, btnDraft, btnWorks})
        t->SetFont(YaHeiFont(S(15), t == tab), t == tab ? QColor(Qt::white) : kTabIdle);
    QWidget* card = tab == btnDraft ? cardDraft : tab == btnWorks ? cardWorks : cardVideoTool;
    cardPanel->setCurrentWidget(card);
    // Comes after the switch for the opposite reason: the notice has to judge the list of the card
    // now shown.
    ShowEmptyPanel(card != cardVideoTool && GetCurrentHisList().isEmpty());
}

void TfrmStartGuide::btnVideoToolClick() {
    selectTab(btnVideoTool);
}

void TfrmStartGuide::btnDraftClick() {
    selectTab(btnDraft);
}

void TfrmStartGuide::btnWorksClick() {
    selectTab(btnWorks);
}

bool TfrmStartGuide::isDraftCard() const {
    return cardPanel->currentWidget() == cardDraft;
}

bool TfrmStartGuide::isWorksCard() const {
    return cardPanel->currentWidget() == cardWorks;
}

// Any card but the drafts card counts as works, so on the tool tab this gives the works list.
// currentListFile and currentBox choose by the same test, which keeps list, file and box in step.
QList<TImageHistory*>& TfrmStartGuide::GetCurrentHisList() {
    return isDraftCard() ? g_ListDraftHistory : g_ListRecentHistory;
}

QString TfrmStartGuide::currentListFile() const {
    return isDraftCard() ? draftList() : recentList();
}

QScrollArea* TfrmStartGuide::currentBox() const {
    return isDraftCard() ? draftBox : worksBox;
}

void TfrmStartGuide::btnSetProjectSaveDirClick() {
    if (m_ctx.saveDir.isEmpty())
        m_ctx.saveDir = m_ctx.defaultSaveDir;
    TfrmSetProjectSaveDir dlg(this, m_ctx.settingFile, m_ctx.defaultSaveDir);
    // The dialog reports a folder through this callback while exec runs. The code after exec deals
    // with text that stands in the edit but was not reported that way.
    dlg.saveDirChanged = [this](const QString& folder) { m_ctx.saveDir = folder; };
    dlg.exec();
    const QString shown = dlg.edSaveDir->text().trimmed();
    // Both sides get a trailing slash, so the same folder written with and without one counts as
    // equal. UpdatePos still runs, since the callback may have changed the folder that lblSaveDir
    // shows.
    if (shown.isEmpty() || AddTrailingSlash(shown) == AddTrailingSlash(m_ctx.saveDir)) {
        UpdatePos();
        return;
    }
    // A typed folder is taken only when projects can be written there.
    if (sp::CheckSaveFolder(shown) != sp::TSaveFolderCheck::Ok) {
        ShowMessageTip(this, Text("strSaveDirInvalid"), MSGTIP_TYPE_OK);
    } else {
        m_ctx.saveDir = pj::StoreProjectSaveDir(m_ctx.settingFile, shown);
        // When storing gives no folder back, the page goes on with the typed one, slash added, so
        // that saveDir is not left empty.
        if (m_ctx.saveDir.isEmpty())
            m_ctx.saveDir = AddTrailingSlash(shown);
    }
    UpdatePos();
}

// ------------------------------------------------------------------ lists

void TfrmStartGuide::RebuildLists() {
    ClearRecentlyList();
    InitRecentlyFile();
    ClearDraftList();
    InitDraftFile();
    ShowEmptyPanel(cardPanel->currentWidget() != cardVideoTool && GetCurrentHisList().isEmpty());
}

void TfrmStartGuide::InitRecentlyFile() {
    InitList(g_ListRecentHistory, worksBox, recentList(), true);
}

void TfrmStartGuide::InitDraftFile() {
    InitList(g_ListDraftHistory, draftBox, draftList(), false);
}

void TfrmStartGuide::ClearRecentlyList() {
    ClearList(g_ListRecentHistory);
}

void TfrmStartGuide::ClearDraftList() {
    ClearList(g_ListDraftHistory);
}

// Hides the rows at once, because deleteLater frees them only when control is back in the event
// loop. The list is emptied right away, so no command can reach a dying card through it. The
// selection is dropped whichever list it belonged to, which also turns a rename still open into a
// no-op.
void TfrmStartGuide::ClearList(QList<TImageHistory*>& list) {
    // A row button may be the one whose click led here: rows and cards go once it returned.
    for (TImageHistory* tile : list) {
        if (tile->Tag) {
            tile->Tag->hide();
            tile->Tag->deleteLater();
        }
        tile->deleteLater();
    }
    list.clear();
    g_SelectImageHistory = nullptr;
}

void TfrmStartGuide::InitList(QList<TImageHistory*>& list, QScrollArea* box, const QString& listFile,
                              bool works) {
    ClearList(list);
    box->verticalScrollBar()->setValue(0);
    // The sample project belongs to the works list; the drafts get an empty record. Both lists
    // share one cover list.
    const sp::TSampleFiles sample =
        works ? sp::SampleFiles(m_ctx.configDir, m_ctx.saveDir) : sp::TSampleFiles{};
    for (const sp::THistoryEntry& e : sp::ReadHistoryEntries(listFile, coverList(), sample)) {
        auto* tile = new TImageHistory(sScrollBoxHistory);
        tile->strHistoryFilePath = e.path;
        tile->SetstrDisplayText(e.name);
        tile->strDisplayDate = sp::EntryDateText(e);
        tile->strDisplayTime = sp::EntryTimeText(e);
        tile->strDisplayFileSize = e.sizeText;
        tile->SetstrCoverPath(e.cover);
        tile->strDisPlayProjectTime = e.duration;
        list << tile;
        // A project that cannot be read keeps its card (it counts for the empty notice) but
        // gets no row.
        if (e.bReadable)
            UpdateWorksHistoryList(tile, list);
    }
    ReposHistoryFileList();
}

void TfrmStartGuide::UpdateWorksHistoryList(TImageHistory* tile, QList<TImageHistory*>& list) {
    // The box is chosen by the address of the list, not by the current tab, because RebuildLists
    // fills both lists whichever card is shown.
    QScrollArea* box = &list == &g_ListRecentHistory ? worksBox : draftBox;
    tile->resize(box->width() - S(10), tile->height());
    auto* row = new TWorkHistory(box->widget());
    row->setObjectName(QStringLiteral("row_") + tile->strDisplayText());
    row->InitData(
        tile, nullptr, [this](TImageHistory* t) { RenameWorks(t); },
        [this](TImageHistory* t) { DeleteWorks(t); }, [this](TImageHistory* t) { OpenWorks(t); },
        [this](TImageHistory* t) { CopyWorks(t); });
    row->SetWorkName(tile->strDisplayText());
    row->show();
    // Tag is the link from card to row. The casts of Tag to TWorkHistory elsewhere rely on nothing
    // else being stored in it, and the loops over a list test it for null, as an unreadable
    // project has no row.
    tile->Tag = row;
}

void TfrmStartGuide::ReposHistoryFileList() {
    for (auto [list, box] :
         {std::pair{&g_ListRecentHistory, worksBox}, std::pair{&g_ListDraftHistory, draftBox}}) {
        const int rowHeight = S(60);
        int height = 0;
        for (int k = 0; k < list->size(); ++k) {
            QWidget* row = list->at(k)->Tag;
            const int top = sp::ListItemTop(k, rowHeight, S(20), 0);
            if (row) {
                row->setGeometry(0, top, box->width() - S(10), rowHeight);
                row->show();
            }
            height = top + rowHeight;
        }
        // The inner widget ends at the bottom of the last place, which sets the scroll range. An
        // empty list gives height 0, raised to 1.
        box->widget()->resize(box->width() - S(10), std::max(height, 1));
    }
}

void TfrmStartGuide::ShowEmptyPanel(bool bShow) {
    if (cardPanel->currentWidget() == cardVideoTool) {
        panelHeader->hide();
        panelEmpty->hide();
        return;
    }
    // The list itself decides: the header shows when it has entries, and the notice whenever it
    // has none, even with bShow false. Passing true can force the notice on but false cannot hide
    // it for an empty list.
    const bool empty = GetCurrentHisList().isEmpty();
    panelHeader->setVisible(!empty);
    panelEmpty->setVisible(empty || bShow);
    if (empty)
        lblEmpty->setText(Text(isDraftCard() ? "lblEmptyDraft" : "lblEmptyWorks"));
    panelEmpty->raise();
}

void TfrmStartGuide::RemoveHistoryFileFromList(TImageHistory* tile) {
    QList<TImageHistory*>& list = GetCurrentHisList();
    // Looks in the list of the current tab alone. A card not found there is left untouched, so a
    // second call for the same card does not free it twice. The list file is not changed here.
    if (!list.removeOne(tile))
        return;
    if (g_SelectImageHistory == tile)
        g_SelectImageHistory = nullptr;
    if (tile->Tag) {
        tile->Tag->hide();
        tile->Tag->deleteLater();
    }
    tile->deleteLater();
    ReposHistoryFileList();
    ShowEmptyPanel(false);
}

// ------------------------------------------------------------------ row commands

void TfrmStartGuide::OpenWorks(TImageHistory* tile) {
    // A failed open drops the row only when the project file is gone. A file that exists but could
    // not be opened keeps its row.
    if (!OpenListed(tile, currentListFile()))
        if (!QFileInfo(tile->strHistoryFilePath).isFile())
            RemoveHistoryFileFromList(tile);
}

// Reached from a row's button, so the card has a row and Tag is not tested. The card is remembered
// in g_SelectImageHistory, since editingFinished carries no card for ChangeProjectName to work on.
void TfrmStartGuide::RenameWorks(TImageHistory* tile) {
    g_SelectImageHistory = tile;
    QLineEdit* box = isWorksCard() ? edtSetProjectName : edtSetDraftProjectName;
    auto* row = static_cast<TWorkHistory*>(tile->Tag);
    tile->bChangeStatus = false;
    // The edit box and the row share a parent and the row sits at x = 0, so the name panel's x
    // serves as it is, while its y needs the row's y added.
    box->setGeometry(row->panelName->x(), row->y() + row->panelName->y(), S(150),
                     row->lblName->height() + S(2));
    row->btnChangeName->hide();
    box->setText(tile->strDisplayText());
    box->show();
    box->raise();
    box->setFocus();
    box->selectAll();
}

void TfrmStartGuide::ChangeProjectName() {
    QLineEdit* box = isWorksCard() ? edtSetProjectName : edtSetDraftProjectName;
    TImageHistory* tile = g_SelectImageHistory;
    // Ends calls that have nothing to commit: the box was closed already, or the card was freed by
    // a rebuild or belongs to the other tab. The contains test compares pointers and does not
    // touch the card.
    if (!box->isVisible() || !tile || !GetCurrentHisList().contains(tile))
        return;
    // Hidden before the rename, so that a further editingFinished, for instance from lost focus
    // while a message is up, finds the box closed and returns.
    box->hide();
    auto* row = static_cast<TWorkHistory*>(tile->Tag);
    const QString name = box->text().trimmed();
    if (!name.isEmpty() && name != tile->strDisplayText()) {
        const sp::TCommandResult r = sp::RenameListedProject(
            currentListFile(), coverList(), tile->strHistoryFilePath, name, tile->strCoverPath());
        // ListFailed takes over the returned path just as Done does. The card must point at the
        // path that came back, or the next command on this row would use the old one. The title is
        // taken from that path, not from the typed text.
        if (r.outcome == sp::TOutcome::Done || r.outcome == sp::TOutcome::ListFailed) {
            tile->strHistoryFilePath = r.path;
            tile->SetstrDisplayText(GetFileTitle(r.path));
            row->SetWorkName(tile->strDisplayText());
            row->setObjectName(QStringLiteral("row_") + tile->strDisplayText());
        }
        ReportOutcome(r);
    }
    row->btnChangeName->show();
    tile->bChangeStatus = true;
    tile->nCurrentStatus = 0;
    tile->ReDraw();
}

void TfrmStartGuide::CopyWorks(TImageHistory* tile) {
    g_SelectImageHistory = tile;
    const sp::TCommandResult r =
        sp::CopyListedProject(currentListFile(), coverList(), tile->strHistoryFilePath);
    ReportOutcome(r);
    // A project that is gone loses its row and nothing is read again. For the other outcomes the
    // current list is rebuilt from its file, which frees this card, so tile must not be used after
    // that.
    if (r.outcome == sp::TOutcome::Missing) {
        RemoveHistoryFileFromList(tile);
        return;
    }
    if (isDraftCard()) {
        ClearDraftList();
        InitDraftFile();
    } else {
        ClearRecentlyList();
        InitRecentlyFile();
    }
    ShowEmptyPanel(false);
}

void TfrmStartGuide::DeleteWorks(TImageHistory* tile) {
    g_SelectImageHistory = tile;
    TfrmMessageTip box(this);
    box.SetCaption(Text("strDeleteAsk"), Text("strDeleteTitle"));
    box.SetType(MSGTIP_TYPE_OKCANCEL);
    box.SetShowIconAndClose(false, true);
    box.exec();
    if (box.m_nRet != kDlgOk)
        return;
    const sp::TCommandResult r = sp::TrashListedProject(currentListFile(), tile->strHistoryFilePath);
    // Missing removes the row without a message, as the user wanted it gone anyway. Failed is
    // reported and keeps the row. The remaining outcomes are reported and the row goes.
    if (r.outcome != sp::TOutcome::Missing)
        ReportOutcome(r);
    if (r.outcome != sp::TOutcome::Failed)
        RemoveHistoryFileFromList(tile);
}

// Flips the mark and applies it to the current tab's list alone. Cards without a row are redrawn
// but have nothing to check.
void TfrmStartGuide::cbCheckAllClick() {
    m_checkAll = !m_checkAll;
    cbCheckAll->SetPicNormal(sp::SkinPixmap(m_checkAll ? QStringLiteral("StartGuide/2.9.0.0/cb2.png")
                                                       : QStringLiteral("StartGuide/2.9.0.0/cb1.png")));
    for (TImageHistory* tile : GetCurrentHisList()) {
        tile->nCurrentStatus = 0;
        tile->ReDraw();
        if (auto* row = static_cast<TWorkHistory*>(tile->Tag))
            row->SetChecked(m_checkAll);
    }
}

void TfrmStartGuide::ClearListClick() {
    // The list only: every project file stays where it is.
    if (!sp::ClearProjectList(currentListFile())) {
        ReportOutcome({sp::TOutcome::ListFailed, currentListFile()});
        return;
    }
    if (isDraftCard())
        ClearDraftList();
    else
        ClearRecentlyList();
    ReposHistoryFileList();
    ShowEmptyPanel(true);
}
