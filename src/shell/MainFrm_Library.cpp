// The library's tab strip and its panels: the media tab (the local media list) and one panel per
// online kind, loaded when first chosen; tiles of the online kinds going onto the timeline, their
// preview, random transitions and the language of their names.
#include "shell/ImportRow.h"
#include "shell/MainFrm.h"

#include "engine/InContextPreview.h"
#include "shell/MainTimelineHost.h"

#include "clipedit/ClipEditPanel.h"
#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/LanguageTables.h"
#include "core/Log.h"
#include "core/ProductInfo.h"
#include "engine/SinglePreview.h"
#include "media/ImageEx.h"
#include "media/LocalMediaList.h"
#include "media/NetCatalogueNames.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "media/NetMaterialTileInfo.h"
#include "shell/PanelLayout.h"
#include "shell/ProjectStore.h"
#include "shell/ShellGlobals.h"
#include "timeline/DropRules.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineView.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>

namespace {

struct LibraryTab {
    const char* shape;
    const char* picture;
    const char* label;
    const char* panel;
    int kind; // online kind; -1 for the media tab
};

const LibraryTab kLibraryTabs[TfrmMain::kLibraryTabCount] = {
    {"spTabVideo", "btnTabVideo", "lblTabVideo", "pnTabVideo", -1},
    {"spTabFilter", "btnTabFilter", "lblTabFilter", "pnTabFilter", NET_KIND_FILTER},
    {"spTabText", "btnTabText", "lblTabText", "pnTabText", NET_KIND_TEXT},
    {"spTabOverLay", "btnTabOverLay", "lblTabOverLay", "pnTabOverLay", NET_KIND_OVERLAY},
    {"spTabTrans", "btnTabTrans", "lblTabTrans", "pnTabTrans", NET_KIND_TRANSITION},
    {"spTabAnimation", "btnTabAnimation", "lblTabAnimation", "pnTabAnimation", NET_KIND_STICKER},
    {"spTabMusic", "btnTabMusic", "lblTabMusic", "pnTabMusic", NET_KIND_AUDIO},
    {"spTabVideoEffect", "btnTabVideoEffect", "lblTabVideoEffect", "pnTabVideoEffect", NET_KIND_VIDEO_EFFECT},
};

// The badges lie on these tabs.
int badgeTab(const QString& name) {
    if (name == QLatin1String("Img_txtHot"))
        return 2;
    if (name == QLatin1String("Img_EffectHot"))
        return 7;
    if (name == QLatin1String("Img_TransHot"))
        return 4;
    return -1;
}

// The tab a control of the strip belongs to, or -1.
int tabOfControl(const QObject* o) {
    if (!o)
        return -1;
    const QString name = o->objectName();
    for (int t = 0; t < TfrmMain::kLibraryTabCount; ++t) {
        const LibraryTab& tab = kLibraryTabs[t];
        if (name == QLatin1String(tab.shape) || name == QLatin1String(tab.picture) ||
            name == QLatin1String(tab.label))
            return t;
    }
    return badgeTab(name);
}

// The timeline's record of an online tile.
tl::MaterialTile timelineTile(const TNetMaterialTile& rec, int kind) {
    tl::MaterialTile tile;
    tile.MaterialNetInfo = rec.info;
    tile.FstrDisplayText = MaterialNameInLanguage(QString::fromLatin1(g_strLanguageCode), rec.info);
    tile.strMaterialPath = kind == NET_KIND_AUDIO ? rec.info.strLocalFile : rec.strMaterialPath;
    tile.FAddVideoInfo = NetTileVideoInfo(kind, rec.info, rec.strMaterialPath, rec.probe);
    switch (kind) {
    case NET_KIND_BACKDROP:
        tile.FnType = Material_TYPE_VIDEO;
        tile.strMaterialType = QStringLiteral("background");
        break;
    case NET_KIND_OPENING:
        tile.FnType = Material_TYPE_VIDEO;
        tile.strMaterialType = QStringLiteral("videohead");
        break;
    case NET_KIND_STICKER:
        tile.FnType = Material_TYPE_ANIMATION;
        break;
    case NET_KIND_TRANSITION:
        tile.FnType = Material_TYPE_TRANS;
        tile.FAddVideoInfo.strPath = rec.strMaterialPath;
        tile.strMaterialType = rec.strMaterialPath.endsWith(QLatin1String(".frag"), Qt::CaseInsensitive)
                                   ? QStringLiteral("shader")
                                   : QStringLiteral("image");
        break;
    default:
        tile.FnType = kind;
        break;
    }
    if (tile.FAddVideoInfo.strPath.isEmpty())
        tile.FAddVideoInfo.strPath = tile.strMaterialPath;
    return tile;
}

// Clicks and hovering on the tab strip.
class TabStripFilter : public QObject {
public:
    explicit TabStripFilter(TfrmMain* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const int t = tabOfControl(watched);
        if (t < 0)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                m_form->btnTabVideoClick(watched);
                return true;
            }
            break;
        case QEvent::Enter:
            m_form->paintLibraryTabStrip(t);
            break;
        case QEvent::Leave:
            m_form->paintLibraryTabStrip();
            break;
        default:
            break;
        }
        return false;
    }

private:
    TfrmMain* m_form;
};

} // namespace

TNetMaterialPanel* TfrmMain::makeNetMaterialPanel(int kind, const QString& name) {
    auto* panel = new TNetMaterialPanel(m_netMaterials, kind, pnMaterial);
    panel->setObjectName(name);
    panel->hide();
    connect(panel, &TNetMaterialPanel::addRequested, this,
            [this](int kind, int index) { AddNetMaterialToTimeLine(kind, index); });
    connect(panel, &TNetMaterialPanel::tileClicked, this,
            [this](int kind, int index) { PreviewNetMaterial(kind, index); });
    panel->SetDragDataHandler([this](QMimeData* mime, int kind, int index) {
        const TNetMaterialTile* rec = m_netMaterials->Tile(kind, index);
        if (rec && m_netMaterials->IsAvailable(kind, index))
            mime->setData(QLatin1String(tl::kMaterialMimeType),
                          tl::encodeMaterialDrag({timelineTile(*rec, kind)}));
    });
    return panel;
}

void TfrmMain::createLibraryTabs() {
    m_libraryPanels[0] = sbVideoList;
    for (int t = 1; t < kLibraryTabCount; ++t)
        m_libraryPanels[t] =
            makeNetMaterialPanel(kLibraryTabs[t].kind, QString::fromLatin1(kLibraryTabs[t].panel));
    createMediaSubTabs();
    // Transitions: the random-transition button beside the category labels.
    if (auto* trans = NetMaterialPanel(NET_KIND_TRANSITION)) {
        auto* button = new QPushButton(tr2(QStringLiteral("frmMain"), QStringLiteral("btnRandomTrans")));
        button->setObjectName(QStringLiteral("btnRandomTrans"));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton{color:white;background:#2887FF;border:none;"
                                             "border-radius:4px;padding:4px 10px;}"
                                             "QPushButton:disabled{background:#3A4A5A;color:#9AA;}"));
        button->adjustSize();
        connect(button, &QPushButton::clicked, this, [this] { btnRandomTransClick(); });
        trans->SetHeaderButtons({button});
    }
    createTextLibraryButtons();
    // A fresh download is used at once: its panel plays a click on the tile, which previews or
    // applies it as the user's click would (not while a project loads or random transitions are
    // being put).
    m_netMaterials->SetFreshDownloadClickGate(
        [this] { return !g_bIsLoadingProject && !m_bRandomTransRunning; });
    // Downloading every missing material of the current tab: the window keeps the button hidden
    // at the left of the timeline's button row; the command is reached through it.
    if (pnOptionBtn) {
        auto* downloadAll = new QPushButton(QStringLiteral("下载素材"), pnOptionBtn);
        downloadAll->setObjectName(QStringLiteral("btnDownloadAll"));
        downloadAll->move(-19, downloadAll->y());
        downloadAll->hide();
        connect(downloadAll, &QPushButton::clicked, this, [this] { btnDownloadAllClick(); });
    }
    connect(m_netMaterials, &TNetMaterialLoaders::LanguageRefreshRequested, this,
            [this] { ReloadNetMaterialLang(); });
    auto* filter = new TabStripFilter(this);
    for (QObject* child : pnMaterial_Left->children())
        if (tabOfControl(child) >= 0) {
            child->installEventFilter(filter);
            if (auto* w = qobject_cast<QWidget*>(child))
                w->setCursor(Qt::PointingHandCursor);
        }
    m_nTabIndex = 0;
    chooseMediaSubTab(0);
    paintLibraryTabStrip();
}

void TfrmMain::createTextLibraryButtons() {
    TNetMaterialPanel* texts = NetMaterialPanel(NET_KIND_TEXT);
    if (!texts)
        return;
    // The subtitle commands live beside the text templates, so that a user who does not know the
    // T key finds them: the skin gives their pictures by name, the language file their captions.
    auto make = [this](const char* name, int captionLeft) {
        auto* b = new TRdImageButton(this);
        b->setObjectName(QLatin1String(name));
        b->setCursor(Qt::PointingHandCursor);
        b->SetCaptionLeft(ScaleByDpi(captionLeft));
        b->SetCaptionAlign(taCustom);
        b->resize(ScaleByDpi(32), ScaleByDpi(32));
        return b;
    };
    btnAddNewSubtitle = make("btnAddNewSubtitle", 35);
    btnLoadSubtitleFile = make("btnLoadSubtitleFile", 30);
    connect(btnAddNewSubtitle, &TRdImageButton::OnClick, this, [this] { btnAddNewSubtitleClick(true); });
    connect(btnLoadSubtitleFile, &TRdImageButton::OnClick, this,
            [this] { btnLoadSubtitleFileInEditClick(); });
    texts->SetHeaderButtons({btnAddNewSubtitle, btnLoadSubtitleFile});
    fitTextLibraryButtons();
}

void TfrmMain::fitTextLibraryButtons() {
    if (!btnAddNewSubtitle || !btnLoadSubtitleFile)
        return;
    // The captions of the current language: Chinese bold at 12 pixels, others regular at 11; each
    // button as wide as its picture and caption.
    const bool chinese = LanguageCodeIndex(g_strUILangCode) < 2;
    btnAddNewSubtitle->SetCaption(tr2(QStringLiteral("frmMain"), QStringLiteral("btnAddNewSubtitle")));
    btnLoadSubtitleFile->SetCaption(tr2(QStringLiteral("frmLoadSRT"), QStringLiteral("btnLoadSubtitleFile")));
    for (TRdImageButton* b : {btnAddNewSubtitle, btnLoadSubtitleFile}) {
        QFont f = b->Font();
        f.setPixelSize(ScaleByDpi(chinese ? 12 : 11));
        f.setBold(chinese);
        b->SetFont(f, QColor(0xDA, 0xDA, 0xDA));
        b->SetCaptionTop((b->height() - QFontMetrics(f).height()) / 2);
        const int captionWidth = b->Caption().isEmpty() ? 0 : QFontMetrics(f).horizontalAdvance(b->Caption());
        b->resize(b->CaptionLeft() + captionWidth + ScaleByDpi(8), b->height());
    }
    if (TNetMaterialPanel* texts = NetMaterialPanel(NET_KIND_TEXT))
        texts->ReposCategoryLabels();
}

QWidget* TfrmMain::LibraryTabPanel(int nTab) const {
    return nTab >= 0 && nTab < kLibraryTabCount ? m_libraryPanels[nTab] : nullptr;
}

TNetMaterialPanel* TfrmMain::NetMaterialPanel(int kind) const {
    for (int t = 1; t < kLibraryTabCount; ++t)
        if (kLibraryTabs[t].kind == kind)
            return qobject_cast<TNetMaterialPanel*>(m_libraryPanels[t]);
    return nullptr;
}

void TfrmMain::layoutLibraryTabs() {
    if (!sbVideoList || !pnMaterial_Left)
        return;
    const int left = pnMaterial_Left->width();
    const QRect area(left, 0, std::max(0, pnMaterial->width() - left), pnMaterial->height());
    for (int t = 1; t < kLibraryTabCount; ++t)
        if (m_libraryPanels[t])
            m_libraryPanels[t]->setGeometry(area);
    layoutMediaSubTabs(area);
}

void TfrmMain::btnTabVideoClick(QObject* Sender) {
    const int t = tabOfControl(Sender);
    if (t >= 0)
        ChooseLibraryTab(t);
}

void TfrmMain::ChooseLibraryTab(int nTab) {
    if (nTab < 0 || nTab >= kLibraryTabCount)
        return;
    const int kind = kLibraryTabs[nTab].kind;
    // An online kind loads the first time it is needed (and again while it has nothing).
    if (kind >= 0 && !m_netMaterials->IsKindLoading(kind) && m_netMaterials->Tiles(kind).isEmpty())
        m_netMaterials->StartMaterialLoader(kind, false, 0);
    m_nTabIndex = nTab;
    layoutLibraryTabs();
    for (int t = 0; t < kLibraryTabCount; ++t)
        if (m_libraryPanels[t] && t != nTab)
            m_libraryPanels[t]->hide();
    if (m_mediaSubTabBar)
        m_mediaSubTabBar->setVisible(nTab == 0);
    if (nTab == 0) {
        chooseMediaSubTab(m_nMediaSubTab); // the sub-tab's list shows, the others hide
    } else {
        for (TNetMaterialPanel* p : m_mediaNetPanels)
            if (p)
                p->hide();
        // The media tab's own list and its import row go too: lying below the chosen panel is
        // not enough, since a layout raises the row again (a window un-maximised).
        sbVideoList->hide();
        ShowImportRow(this, false);
    }
    if (QWidget* panel = nTab == 0 ? nullptr : m_libraryPanels[nTab]) {
        panel->show();
        panel->raise();
        if (auto* net = qobject_cast<TNetMaterialPanel*>(panel)) {
            net->ReposCategoryLabels();
            net->ReposTiles();
            if (net->Grid()->isVisible())
                net->Grid()->setFocus();
        } else if (panel->isVisible()) {
            panel->setFocus();
        }
    }
    if (auto* label = pnMaterial_Left->findChild<QLabel*>(QString::fromLatin1(kLibraryTabs[nTab].label)))
        SetLeftTabImage(label);
    paintLibraryTabStrip();
}

void TfrmMain::paintLibraryTabStrip(int hoverTab) {
    if (!pnMaterial_Left)
        return;
    for (int t = 0; t < kLibraryTabCount; ++t) {
        const LibraryTab& tab = kLibraryTabs[t];
        const bool current = t == m_nTabIndex;
        if (auto* shape = pnMaterial_Left->findChild<QWidget*>(QString::fromLatin1(tab.shape))) {
            shape->setAttribute(Qt::WA_StyledBackground);
            shape->setStyleSheet(current ? QStringLiteral("background:rgb(55,55,55);")
                                         : QStringLiteral("background:rgb(33,40,45);"));
        }
        QColor color = current ? QColor(Qt::white) : QColor(149, 156, 162);
        if (!current && t == hoverTab)
            color = QColor(98, 164, 224);
        if (auto* label = pnMaterial_Left->findChild<QLabel*>(QString::fromLatin1(tab.label)))
            label->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
        if (auto* picture = pnMaterial_Left->findChild<QLabel*>(QString::fromLatin1(tab.picture)))
            picture->setStyleSheet(QStringLiteral("color:%1;font-size:16px;").arg(color.name()));
    }
}

void TfrmMain::refreshTimelineAfterAdd() {
    sbOption->ReposeTimeLineItem();
    sbOption->RefreshImgTimeLine(std::max(g_nTotalTime, RowsEnd(g_ListItem)), true);
    sbOption->viewport()->update();
}

void TfrmMain::AddNetMaterialToTimeLine(int kind, int index) {
    const TNetMaterialTile* rec = m_netMaterials->Tile(kind, index);
    if (!sbOption || !rec || !m_netMaterials->IsAvailable(kind, index))
        return;
    const tl::MaterialTile tile = timelineTile(*rec, kind);
    tl::TimelineEditor& editor = sbOption->editor();
    if (!editor.GetIsCanAddMaterial(&tile))
        return;
    // The tile's preview over the project ends first: its item (a template's captions included)
    // must not stay in the player beside the one added, and the play-head goes back to where the
    // user had it, where the added item lands.
    if (m_inContext)
        m_inContext->RemoveInContextPreviewItem();
    editor.AddMaterialToTimeLine(&tile, -1, true, false, nullptr, -1);
    refreshTimelineAfterAdd();
}

void TfrmMain::PreviewNetMaterial(int kind, int index) {
    const TNetMaterialTile* rec = m_netMaterials->Tile(kind, index);
    // Every kind previews, transitions too: a new preview is also what takes the previous one's
    // temporary item off the timeline's engine.
    if (!m_singlePreview || !rec || !m_netMaterials->IsAvailable(kind, index))
        return;
    const tl::MaterialTile tile = timelineTile(*rec, kind);
    m_singlePreview->skinDir = g_strImagesDir;
    m_singlePreview->sampleDir = g_strImagesDir + QStringLiteral("Sample/");
    m_singlePreview->workDir = GetTempWorkDir();
    m_singlePreview->InitPlaySingleMaterial(&tile, nullptr, true, false);
}

void TfrmMain::btnRandomTransClick() {
    if (!sbOption || m_bRandomTransRunning)
        return;
    // The new transitions take the place of the clips' old ones: a panel open on one of those keeps
    // its edit and closes first, as for every command that changes the timeline.
    if (m_timelineHost)
        m_timelineHost->CloseEdit(true);
    QList<tl::MaterialTile> tiles;
    QList<int> indexes;
    const QList<TNetMaterialTile> all = m_netMaterials->Tiles(NET_KIND_TRANSITION);
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].info.strUrlFile.isEmpty() && !m_netMaterials->IsAvailable(NET_KIND_TRANSITION, i))
            continue;
        tiles.append(timelineTile(all[i], NET_KIND_TRANSITION));
        indexes.append(i);
    }
    if (tiles.isEmpty())
        return;
    auto* button = findChild<QPushButton*>(QStringLiteral("btnRandomTrans"));
    m_bRandomTransRunning = true;
    if (button)
        button->setEnabled(false);
    // A tile not on disk yet is downloaded first; the job waits for its main file.
    auto startDownload = [this, &tiles, &indexes](const tl::MaterialTile& tile) {
        for (int n = 0; n < tiles.size(); ++n)
            if (tiles[n].MaterialNetInfo.strID == tile.MaterialNetInfo.strID &&
                tiles[n].MaterialNetInfo.strCategory == tile.MaterialNetInfo.strCategory) {
                const int i = indexes[n];
                m_netMaterials->StartDownload(NET_KIND_TRANSITION, i);
                return;
            }
    };
    // The job waits for the drawn tile's main file, whose path is known once its package is
    // unpacked: the arrival fills it into the very tile the job holds (the list is not copied).
    const auto arrival = connect(m_netMaterials, &TNetMaterialLoaders::DownloadFinished, this,
                                 [this, &tiles, &indexes](int kind, int index, bool ok) {
                                     const int n = int(indexes.indexOf(index));
                                     const TNetMaterialTile* rec = m_netMaterials->Tile(kind, index);
                                     if (kind != NET_KIND_TRANSITION || !ok || n < 0 || !rec)
                                         return;
                                     const tl::MaterialTile fresh = timelineTile(*rec, kind);
                                     tiles[n].FAddVideoInfo = fresh.FAddVideoInfo;
                                     tiles[n].strMaterialType = fresh.strMaterialType;
                                     tiles[n].strMaterialPath = fresh.strMaterialPath;
                                 });
    const int put = sbOption->editor().btnRandomTransClick(tiles, startDownload);
    disconnect(arrival);
    WriteLog(QStringLiteral("random transitions: %1 put").arg(put));
    m_bRandomTransRunning = false;
    if (button)
        button->setEnabled(true);
    refreshTimelineAfterAdd();
}

void TfrmMain::btnDownloadAllClick() {
    const int kind =
        m_nTabIndex > 0 && m_nTabIndex < kLibraryTabCount - 1 ? kLibraryTabs[m_nTabIndex].kind : -1;
    if (kind < 0)
        return;
    const int count = int(m_netMaterials->Tiles(kind).size());
    for (int i = 0; i < count; ++i)
        if (!m_netMaterials->IsAvailable(kind, i))
            m_netMaterials->StartDownload(kind, i);
}

void TfrmMain::ReloadNetMaterialLang() {
    m_netMaterials->RefreshAllCategoryLabelNames(QString::fromLatin1(g_strLanguageCode));
    for (int t = 1; t < kLibraryTabCount; ++t)
        if (auto* panel = qobject_cast<TNetMaterialPanel*>(m_libraryPanels[t])) {
            panel->RefreshNames();
            panel->ReposCategoryLabels();
        }
    for (TNetMaterialPanel* panel : m_mediaNetPanels)
        if (panel)
            panel->RefreshNames();
    // The clip panel's animation tiles too ("None" was named in the language of its loading).
    if (m_clipEdit)
        for (TNetMaterialPanel* panel : m_clipEdit->findChildren<TNetMaterialPanel*>())
            panel->RefreshNames();
    chooseMediaSubTab(m_nMediaSubTab); // the sub-tabs' captions, and the labels' rule
    if (auto* button = findChild<QPushButton*>(QStringLiteral("btnRandomTrans"))) {
        button->setText(tr2(QStringLiteral("frmMain"), QStringLiteral("btnRandomTrans")));
        button->adjustSize();
    }
}

void TfrmMain::RefreshMaterialFromNetWhenChangLang() {
    m_netMaterials->RequestLanguageRefresh();
}

void TfrmMain::FreeAllMaterialCtrl() {
    // Loaders and downloads stop (a stalled one too), the favourites are written, and every
    // online tile, label and selected category goes; each kind loads anew when it is next needed
    // (the start-up's all-kinds pass, or its tab).
    m_netMaterials->FreeAllMaterialCtrl();
    FreeTilePictures();
}
