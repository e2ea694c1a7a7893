/*
 * Keeps the local media as a grid of tiles painted by hand and turns mouse, keyboard, menu and
 * drop input into selection, filtering, imports and signals to the window. The tile objects belong
 * to m_tiles, whose order is the order on screen and in the saved list; the selection, hover and
 * press pointers refer into it and must be dropped before a tile is deleted. The saved list comes
 * in from a loader thread, and imports run on a worker under a modal dialog, with results handed
 * back to methods here. While the loader exists, a save is put off and an import waits for it.
 * Changes end with a new layout, new counts and a save.
 */
#include "media/LocalMediaList.h"

#include "core/DialogFolders.h"
#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/Geometry.h"
#include "core/IniRead.h"
#include "core/Log.h"
#include "core/PathNames.h"
#include "core/ProductInfo.h"
#include "media/AddFileFailedFrm.h"
#include "media/FileInfoFrm.h"
#include "media/ImportRules.h"
#include "media/LoadFileFrm.h"
#include "media/MediaListFile.h"
#include "media/ProbeMediaInfo.h"
#include "media/ThreadMaterialList.h"
#include "media/TileRules.h"
#include "widgets/FormSupport.h"
#include "widgets/HintWnd.h"
#include "widgets/MessageTipFrm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <utility>

// The records go into one array under the key "MaterialList" of a compact JSON object.
// DecodeMediaTilesMime looks for the same key, so the two have to change together.
QByteArray EncodeMediaTilesMime(const QList<TAddVideoInfo>& records) {
    QJsonArray list;
    for (const TAddVideoInfo& r : records)
        list.append(MediaRecordToJson(r));
    QJsonObject root;
    root.insert("MaterialList", list);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Anything unreadable ends as an empty list and not as an error: bytes that are no JSON give a
// null document, whose object and array are empty. An entry that is no object, or that
// MediaRecordFromJson turns down, is left out, so the result can be shorter than the array.
QList<TAddVideoInfo> DecodeMediaTilesMime(const QByteArray& payload) {
    QList<TAddVideoInfo> out;
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    for (const QJsonValue& v : doc.object().value("MaterialList").toArray()) {
        MediaListElement element;
        if (v.isObject() && MediaRecordFromJson(v.toObject(), element))
            out.append(element.info);
    }
    return out;
}

namespace {
// Unscaled pixels. The viewport's top margin and the strip's geometry both scale this value, so
// the tiles begin just below the strip at each display scale.
constexpr int kTypeStripHeight = 34;

// The import dialogs share the folder they were last left in.
const QString kImportDialog = QStringLiteral("import");

// Reads the language file anew at each call. A text already set on a widget therefore stays in the
// old language until LoadLang sets it again.
QString langText(const char* section, const QString& key, const QString& fallback = QStringLiteral("???")) {
    QString value;
    return ReadIniString(g_strLangFile, QLatin1String(section), key, value, fallback);
}
} // namespace

// The order of the steps matters: the labels, the combo and the menu must exist before
// selectTypeLabel and LoadLang fill them, and the import dialog before its click timer can be
// connected. No tiles are loaded here; that waits for StartLoadMaterialList.
TLocalMediaList::TLocalMediaList(QWidget* parent) : QAbstractScrollArea(parent) {
    setObjectName(QStringLiteral("sbVideoList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events come only while a button is held, and neither the hover state
    // nor the hand over the add button would follow the pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(true);
    // The program's hint window asks the list for the hint of the tile under the pointer.
    SetHintSource(viewport(), [this](QPoint at) { return HintAt(at); });
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, QColor(0x1B, 0x1C, 0x21));
    viewport()->setPalette(pal);
    verticalScrollBar()->setSingleStep(ScaleByDpi(20));
    m_strConfigDir = GetConfigDir();

    pnTypeStrip = new QWidget(this);
    pnTypeStrip->setObjectName(QStringLiteral("pnTypeStrip"));
    auto typeLabel = [this](const char* name) {
        auto* l = new QLabel(pnTypeStrip);
        l->setObjectName(QLatin1String(name));
        l->setCursor(Qt::PointingHandCursor);
        l->setFont(YaHeiFont(ScaleByDpi(13)));
        // A QLabel has no clicked signal; presses and hover colours of these labels are handled in
        // eventFilter.
        l->installEventFilter(this);
        return l;
    };
    lblVideoType_All = typeLabel("lblVideoType_All");
    lblVideoType_Video = typeLabel("lblVideoType_Video");
    lblVideoType_Audio = typeLabel("lblVideoType_Audio");
    lblVideoType_Image = typeLabel("lblVideoType_Image");
    setViewportMargins(0, ScaleByDpi(kTypeStripHeight), 0, 0);

    // The combo filter at the right of the strip; usable once the list has loaded.
    pnVideoType = new QWidget(pnTypeStrip);
    pnVideoType->setObjectName(QStringLiteral("pnVideoType"));
    pnVideoType->setStyleSheet(QStringLiteral("#pnVideoType{background:#2A2C33;border:1px solid #3A3D46;"
                                              "border-radius:3px;}"));
    cmbVideoType = new QComboBox(pnVideoType);
    cmbVideoType->setObjectName(QStringLiteral("cmbVideoType"));
    cmbVideoType->setFont(YaHeiFont(ScaleByDpi(12)));
    cmbVideoType->setStyleSheet(
        QStringLiteral("QComboBox QAbstractItemView{background:#2A2C33;color:#E1E1E1;"
                       "border:1px solid #3A3D46;selection-background-color:#3D8BFF;}"));
    // This label and the button lie over the combo's own text and arrow. The combo beneath
    // supplies the items, the current index and the popup list.
    lblVideoType = new QLabel(pnVideoType);
    lblVideoType->setObjectName(QStringLiteral("lblVideoType"));
    lblVideoType->setFont(YaHeiFont(ScaleByDpi(12)));
    lblVideoType->setStyleSheet(QStringLiteral("color:#E1E1E1;background:#2A2C33;"));
    lblVideoType->setCursor(Qt::PointingHandCursor);
    lblVideoType->installEventFilter(this);
    btnVideoType = new QToolButton(pnVideoType);
    btnVideoType->setObjectName(QStringLiteral("btnVideoType"));
    btnVideoType->setArrowType(Qt::DownArrow);
    btnVideoType->setAutoRaise(true);
    btnVideoType->setStyleSheet(QStringLiteral("background:#2A2C33;border:none;"));
    btnVideoType->setEnabled(false);
    connect(btnVideoType, &QToolButton::clicked, this, &TLocalMediaList::btnVideoTypeClick);
    // activated comes from a choice by the user alone, currentIndexChanged from code as well.
    // Setting the index in code thus renews the text shown but doesn't filter the tiles.
    connect(cmbVideoType, &QComboBox::activated, this, &TLocalMediaList::cmbVideoTypeSelect);
    connect(cmbVideoType, &QComboBox::currentIndexChanged, this, [this] { cmbVideoTypeChange(); });

    frmLoadFile = new TfrmLoadFile(this);
    popMaterialOption = new QMenu(this);
    popMaterialOption->setObjectName(QStringLiteral("popMaterialOption"));
    auto item = [this](const char* key, void (TLocalMediaList::*slot)()) {
        QAction* a = popMaterialOption->addAction(langText("frmMain", QLatin1String(key)));
        a->setObjectName(QLatin1String(key));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    popMaterialOption_AddToTimeLine =
        item("popMaterialOption_AddToTimeLine", &TLocalMediaList::popMaterialOption_AddToTimeLineClick);
    popMaterialOption_Preview =
        item("popMaterialOption_Preview", &TLocalMediaList::popMaterialOption_PreviewClick);
    popMaterialOption->addSeparator();
    popMaterialOption_Info = item("popMaterialOption_Info", &TLocalMediaList::popMaterialOption_InfoClick);
    popMaterialOption_OpenDir =
        item("popMaterialOption_OpenDir", &TLocalMediaList::popMaterialOption_OpenDirClick);
    popMaterialOption_Remove =
        item("popMaterialOption_Remove", &TLocalMediaList::popMaterialOption_RemoveClick);
    connect(frmLoadFile->TimerDblClick, &QTimer::timeout, this, &TLocalMediaList::TimerDblClickTimer);
    selectTypeLabel(0);
    LoadLang();
}

// The threads go before the tiles, because the loader was given a pointer to this list and the
// import worker reports to it.
TLocalMediaList::~TLocalMediaList() {
    if (m_loader) {
        // This only sets a flag for the thread to look at. The wait after it is what makes the
        // delete possible, as a QThread must not be destroyed while it runs.
        m_loader->requestInterruption();
        m_loader->wait();
        delete m_loader;
    }
    delete frmLoadFile; // waits for a running import
    frmLoadFile = nullptr;
    qDeleteAll(m_tiles);
}

// ListFile joins the folder and the file name without a separator, so the folder has to end in a
// slash.
void TLocalMediaList::SetConfigDir(const QString& dir) {
    m_strConfigDir = AddTrailingSlash(dir);
}

QString TLocalMediaList::ListFile() const {
    return m_strConfigDir + QStringLiteral("MateriaList.json");
}

double TLocalMediaList::factor() const {
    return g_fDPI;
}
// Worked out from the current scale at each call, while a tile keeps the rectangle of its last
// layout. After a change of scale LayoutMaterialTiles has to run before sizes and positions agree
// again.
int TLocalMediaList::tileWidth() const {
    return ScaleByDpi(TImageEx::kDefaultWidth);
}
int TLocalMediaList::tileHeight() const {
    return ScaleByDpi(TImageEx::kDefaultHeight);
}

// ---- list ------------------------------------------------------------------------------------

TImageEx* TLocalMediaList::AddMaterialTile(const TAddVideoInfo& info, const QImage& picture,
                                           bool bInsertFirst) {
    // Loaded entries go to the end, which keeps the order of the file; imported ones go to the
    // front. The new tile belongs to m_tiles, and the pointer returned is for use only.
    auto* tile = new TImageEx;
    tile->FnType = md::kTileKindVideo;
    // A provisional place. An appended tile gets its cell below at once; after an insertion at the
    // front the caller must call LayoutMaterialTiles, as MergeAddedFile and AddFileTile do.
    tile->geometry = QRect(0, -200, tileWidth(), tileHeight());
    tile->FstrDisplayText = QFileInfo(info.strPath).fileName();
    tile->RefreshVideoInfo(info);
    tile->FPicDisplay = picture;
    if (bInsertFirst)
        m_tiles.prepend(tile);
    else
        m_tiles.append(tile);
    tile->visible = md::TileShownByFilter(m_nFilterType, info, tile->strMaterialPath());
    if (!bInsertFirst)
        LayoutMaterialTiles();
    viewport()->update();
    return tile;
}

void TLocalMediaList::appendLoadedTile(const TAddVideoInfo& info, const QImage& picture) {
    if (FindMaterialTileByPath(info.strPath))
        return; // already imported while the list was loading
    AddMaterialTile(info, picture, false);
    btnVideoType->setEnabled(true);
}

// Ends the loading state, then does what had to wait for it: the final layout, the counts and a
// save asked for in the meantime.
void TLocalMediaList::loadFinished(int status, const QString& problem) {
    if (m_loader) {
        m_loader->wait();
        m_loader->deleteLater();
        // Must be null before SaveMaterialList is called below, which would otherwise only put the
        // save off again. It also ends the loop in WaitForLoad.
        m_loader = nullptr;
    }
    if (status == int(MediaListRead::Status::Damaged)) {
        m_strLoadProblem = problem;
        WriteLog(QStringLiteral("media list damaged; kept aside as %1").arg(problem));
        // A hidden list shows no notice; the path then stays available in m_strLoadProblem.
        if (isVisible())
            ShowNoticeTip(window(), tr("The media list could not be read. It was kept as:\n%1").arg(problem));
    }
    LayoutMaterialTiles();
    btnVideoType->setEnabled(true);
    RefreshLocalMaterialCount();
    // The save now covers both the loaded entries and those added while the load was running.
    if (m_bSavePending) {
        m_bSavePending = false;
        SaveMaterialList();
    }
}

// Shown tiles are numbered in list order and take the cell of their number, so hidden ones leave
// no gap: of A, B and C with B filtered out, A gets cell 0 and C cell 1. The rectangles are
// content coordinates, as if unscrolled; TileViewportRect converts them. A hidden tile keeps its
// old rectangle, so code that tests positions must test visible first.
void TLocalMediaList::LayoutMaterialTiles() {
    const md::GridColumns grid = md::LayoutGrid(viewport()->width(), tileWidth());
    int n = 0;
    for (TImageEx* tile : m_tiles) {
        tile->visible = md::TileShownByFilter(m_nFilterType, tile->VideoInfo(), tile->strMaterialPath());
        if (!tile->visible)
            continue;
        tile->geometry =
            QRect(md::TilePosition(n, grid, tileWidth(), tileHeight(), 0), QSize(tileWidth(), tileHeight()));
        ++n;
    }
    // Counts the visible flags, so it has to follow the loop that sets them.
    updateScrollRange();
    viewport()->update();
}

// The value is an index of the combo filter, 0 for no restriction up to 4 for subtitles. Values
// outside are clamped: -1 becomes 0 and 7 becomes 4.
void TLocalMediaList::FilterMaterialTiles(int nType) {
    m_nFilterType = std::clamp(nType, 0, 4);
    LayoutMaterialTiles();
}

void TLocalMediaList::updateScrollRange() {
    int shown = 0;
    for (const TImageEx* t : m_tiles)
        shown += t->visible ? 1 : 0;
    const md::GridColumns grid = md::LayoutGrid(viewport()->width(), tileWidth());
    // The range is what doesn't fit: with a content height of 900 and a viewport of 600 the bar
    // runs from 0 to 300, and with content shorter than the viewport it stays at 0.
    const int content = md::GridContentHeight(shown, grid, tileHeight());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

// Ignores case, so two spellings of one path count as the same file. A tile is also found by its
// FstrReversePath; the test for empty keeps an empty search path from matching tiles that have
// none.
TImageEx* TLocalMediaList::FindMaterialTileByPath(const QString& path) const {
    for (TImageEx* t : m_tiles)
        if (t->strMaterialPath().compare(path, Qt::CaseInsensitive) == 0 ||
            (!t->FstrReversePath.isEmpty() && t->FstrReversePath.compare(path, Qt::CaseInsensitive) == 0))
            return t;
    return nullptr;
}

// Deletes the tile object and leaves the media file alone. A pointer that isn't in the list is
// only compared, never followed. Counts and the saved file are left to the caller, which can then
// remove several tiles and update once.
void TLocalMediaList::RemoveMaterialTile(TImageEx* tile) {
    if (!m_tiles.contains(tile))
        return;
    m_tiles.removeAll(tile);
    // A removed tile also leaves the multi-selection and every pointer of the list.
    m_multi.removeAll(tile);
    if (m_select == tile) {
        m_select = nullptr;
        // The preview may be showing this very tile, so the window is asked to close it.
        emit previewCloseRequested();
    }
    if (m_lastSelect == tile)
        m_lastSelect = nullptr;
    if (m_hover == tile)
        m_hover = nullptr;
    if (m_pressed == tile)
        m_pressed = nullptr;
    if (m_lastAdd == tile)
        m_lastAdd = nullptr;
    // Comes after the pointers above have been cleared; one left over would be followed at the
    // next paint, move or release.
    delete tile;
    LayoutMaterialTiles();
}

// Clears the same pointers as RemoveMaterialTile. A new member that points to a tile has to be
// added in both places.
void TLocalMediaList::FreeTileList() {
    m_multi.clear();
    m_select = m_lastSelect = m_hover = m_pressed = m_lastAdd = nullptr;
    qDeleteAll(m_tiles);
    m_tiles.clear();
    LayoutMaterialTiles();
}

// Writes the whole list in tile order. True while a load is running means that the save has been
// noted, not yet done; loadFinished carries it out.
bool TLocalMediaList::SaveMaterialList() {
    if (m_loader) {
        // Saving now would drop the entries still loading: save once the load has ended.
        m_bSavePending = true;
        return true;
    }
    QList<TAddVideoInfo> records;
    for (const TImageEx* t : m_tiles)
        records.append(t->VideoInfo());
    // Creates the folder with its missing parents, so that a first save finds a place to write.
    QDir().mkpath(m_strConfigDir);
    return WriteMediaListFile(
        ListFile(), records, g_strProductVersion.isEmpty() ? QStringLiteral("1.1.0.0") : g_strProductVersion);
}

// True means that the file is in the list now, whether it was there before or has just been added.
// False means that it is no regular file or couldn't be probed.
bool TLocalMediaList::MergeAddedFile(const QString& added) {
    if (!md::IsRegularFile(added))
        return false;
    // The run listed a turned photo under its upright copy, as the import does.
    const QString path = md::UprightPicturePath(m_strConfigDir, added);
    if (FindMaterialTileByPath(path))
        return true;
    // Probed here as the run probed it: the list file may already have lost the entry to a write
    // of ours made between that run's write and its word to us.
    TAddVideoInfo info;
    if (!BuildImportRecord(path, info))
        return false;
    const QImage picture = md::BuildTilePicture(info, m_strConfigDir);
    AddMaterialTile(info, picture, true);
    LayoutMaterialTiles();
    btnVideoType->setEnabled(true);
    RefreshLocalMaterialCount();
    SaveMaterialList();
    return true;
}

// Starts over from an empty list, and does nothing while a load is already running.
void TLocalMediaList::StartLoadMaterialList() {
    if (m_loader)
        return;
    FreeTileList();
    m_strLoadProblem.clear();
    m_loader = new ThreadMaterialList(this, ListFile(), m_strConfigDir);
    m_loader->start();
}

bool TLocalMediaList::IsLoading() const {
    return m_loader != nullptr;
}

// Runs until loadFinished has set m_loader to null. Waiting for the thread alone would not do,
// since its results still have to be delivered to this object: each round waits up to 50 ms, hands
// over the events posted to the list and runs the event loop. User input is held back, so no click
// can change the list in between. Without a load it returns at once.
void TLocalMediaList::WaitForLoad() {
    while (m_loader) {
        m_loader->wait(50);
        QCoreApplication::sendPostedEvents(this);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// Counts the whole list, whatever the filter hides, so the numbers on the labels don't change with
// the chosen type. The new texts have new widths, which is why the labels are placed again.
md::MaterialCounts TLocalMediaList::RefreshLocalMaterialCount() {
    QList<TAddVideoInfo> records;
    for (const TImageEx* t : m_tiles)
        records.append(t->VideoInfo());
    const md::MaterialCounts c = md::CountMaterials(records);
    lblVideoType_All->setText(QStringLiteral("%1(%2)").arg(langText("frmMain", "cmbVideoType0")).arg(c.all));
    lblVideoType_Video->setText(
        QStringLiteral("%1(%2)").arg(langText("frmMain", "cmbVideoType1")).arg(c.video));
    lblVideoType_Audio->setText(
        QStringLiteral("%1(%2)").arg(langText("frmMain", "cmbVideoType2")).arg(c.audio));
    lblVideoType_Image->setText(
        QStringLiteral("%1(%2)").arg(langText("frmMain", "cmbVideoType3")).arg(c.picture));
    layoutTypeLabels();
    emit countsChanged(c);
    return c;
}

void TLocalMediaList::layoutTypeLabels() {
    pnTypeStrip->setGeometry(0, 0, width(), ScaleByDpi(kTypeStripHeight));
    int x = ScaleByDpi(12);
    for (QLabel* l : {lblVideoType_All, lblVideoType_Video, lblVideoType_Audio, lblVideoType_Image}) {
        l->adjustSize();
        l->move(x, (pnTypeStrip->height() - l->height()) / 2);
        // right() is the last pixel inside the rectangle, hence the 1. At factor 1 a label at 12
        // that is 40 wide has right() 51, and the next one starts at 51 + 1 + 27 = 79.
        x = l->geometry().right() + 1 + ScaleByDpi(27);
    }
    // Last, because the combo is measured against the place of the picture label.
    layoutTypeCombo();
}

void TLocalMediaList::layoutTypeCombo() {
    const int h = ScaleByDpi(24), w = ScaleByDpi(96), button = ScaleByDpi(20);
    // At factor 1 a strip 400 wide gives 400 - 96 - 12 = 292. The combo then shows as long as the
    // last label ends at 280 or before.
    const int left = pnTypeStrip->width() - w - ScaleByDpi(12);
    pnVideoType->setGeometry(left, (pnTypeStrip->height() - h) / 2, w, h);
    // The type labels filter the same way: on a narrow column the combo gives way to them rather
    // than cover the last one.
    pnVideoType->setVisible(left >= lblVideoType_Image->geometry().right() + 1 + ScaleByDpi(12));
    cmbVideoType->setGeometry(0, 0, w, h);
    // Label and button share the inside of the frame. At factor 1 the label covers 1 to 74 and the
    // button 75 to 94, which leaves pixels 0 and 95 to the border.
    lblVideoType->setGeometry(1, 1, w - button - 2, h - 2);
    lblVideoType->setIndent(ScaleByDpi(6));
    btnVideoType->setGeometry(w - button - 1, 1, button, h - 2);
    // Both have to lie above the combo, a sibling that fills the whole panel and would hide them.
    lblVideoType->raise();
    btnVideoType->raise();
}

// Serves the first fill from the constructor as well as a later change of language. Neither the
// filter nor the tiles are touched.
void TLocalMediaList::LoadLang() {
    // Refilled keeping the chosen item; the subtitle entry reads "字幕" when the file lacks it.
    const int index = std::max(0, cmbVideoType->currentIndex());
    // Clearing and refilling moves the current index, and each move would send a signal; the text
    // is renewed once at the end instead. On the first call the combo is empty and its index -1,
    // which the line above turns into 0.
    const QSignalBlocker block(cmbVideoType);
    cmbVideoType->clear();
    for (int i = 0; i < 5; ++i)
        cmbVideoType->addItem(langText("frmMain", QStringLiteral("cmbVideoType%1").arg(i),
                                       i == 4 ? QStringLiteral("字幕") : QStringLiteral("???")));
    cmbVideoType->setCurrentIndex(std::min(index, cmbVideoType->count() - 1));
    cmbVideoTypeChange();
    // Items others add to this menu name their text by "langSection"/"langKey"; ours by object name.
    for (QAction* a : popMaterialOption->actions()) {
        if (a->isSeparator())
            continue;
        const QString section = a->property("langSection").toString();
        if (section.isEmpty())
            a->setText(langText("frmMain", a->objectName()));
        else
            a->setText(langText(section.toUtf8().constData(), a->property("langKey").toString()));
    }
    RefreshLocalMaterialCount();
    if (frmLoadFile)
        frmLoadFile->LoadLang(g_strLangFile);
}

void TLocalMediaList::cmbVideoTypeChange() {
    lblVideoType->setText(cmbVideoType->currentText());
}

void TLocalMediaList::cmbVideoTypeSelect(int index) {
    cmbVideoTypeChange();
    // The labels follow the combo; the subtitle entry has no label.
    selectTypeLabel(index);
    FilterMaterialTiles(index);
    // Gives the keys back to the list, so that Delete and Select All work on the tiles again.
    setFocus();
}

void TLocalMediaList::btnVideoTypeClick() {
    // Tested here because eventFilter also calls this for a press on the text label, which is not
    // disabled together with the button.
    if (!btnVideoType->isEnabled())
        return;
    // A second click closes the list again.
    if (cmbVideoType->view() && cmbVideoType->view()->isVisible()) {
        cmbVideoType->hidePopup();
    } else {
        cmbVideoType->setFocus();
        cmbVideoType->showPopup();
    }
}

// Setting the index in code sends no activated signal, so the text, the labels and the tiles are
// each brought into line here.
void TLocalMediaList::ResetTypeFilter() {
    if (cmbVideoType->currentIndex() != 0) {
        cmbVideoType->setCurrentIndex(0);
        cmbVideoTypeChange();
    }
    selectTypeLabel(0);
    FilterMaterialTiles(0);
}

void TLocalMediaList::selectTypeLabel(int index) {
    const QList<QLabel*> labels{lblVideoType_All, lblVideoType_Video, lblVideoType_Audio, lblVideoType_Image};
    for (int i = 0; i < labels.size(); ++i) {
        QLabel* l = labels.at(i);
        const bool active = i == index;
        // eventFilter reads this property to tell the active label from the others.
        l->setProperty("tag", active ? 1 : 0);
        QFont f = l->font();
        f.setUnderline(active);
        l->setFont(f);
        // Colours 16746280 and 14803425 of the active and the other labels (BGR values).
        l->setStyleSheet(active ? QStringLiteral("color:#28AFFF;") : QStringLiteral("color:#E1E1E1;"));
    }
}

// Handles presses and hover for the type labels, and presses on the combo's text. That text is a
// QLabel too but isn't in the list, so its index is -1 and it has its own branch below.
bool TLocalMediaList::eventFilter(QObject* watched, QEvent* event) {
    const QList<QLabel*> labels{lblVideoType_All, lblVideoType_Video, lblVideoType_Audio, lblVideoType_Image};
    const int index = labels.indexOf(qobject_cast<QLabel*>(watched));
    if (index >= 0) {
        auto* l = labels.at(index);
        const bool active = l->property("tag").toInt() == 1;
        // A press on the label already active changes nothing and goes on to the base class.
        if (event->type() == QEvent::MouseButtonPress && !active) {
            selectTypeLabel(index);
            FilterMaterialTiles(index);
            // The combo shows the same filter.
            const QSignalBlocker block(cmbVideoType);
            cmbVideoType->setCurrentIndex(index);
            cmbVideoTypeChange();
            return true;
        }
        // The active label keeps its colour under the pointer; the others get back on leaving the
        // colour that selectTypeLabel gave them.
        if (event->type() == QEvent::Enter && !active)
            l->setStyleSheet(QStringLiteral("color:#62A4E0;"));
        else if (event->type() == QEvent::Leave && !active)
            l->setStyleSheet(QStringLiteral("color:#E1E1E1;"));
    }
    if (watched == lblVideoType && event->type() == QEvent::MouseButtonPress) {
        btnVideoTypeClick();
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---- selection -------------------------------------------------------------------------------

void TLocalMediaList::AddMulitVideoSelected(TImageEx* img) {
    // The selection is recorded twice: Selected() on the tile, which GetSelectVideoList and the
    // remove command go by, and m_multi, which the menu goes by. This sets both. m_multi keeps the
    // order of selection without duplicates, and its first entry is the anchor of a Shift click.
    if (!img)
        return;
    if (!m_multi.contains(img))
        m_multi.append(img);
    if (!img->Selected())
        img->SetSelected(true);
    viewport()->update();
}

// The tile passed in keeps its selected flag but leaves m_multi like the rest. A caller that wants
// it to stay selected must add it again, as MateriaFileMouseUp does.
void TLocalMediaList::ClearMulitVideoSelected(TImageEx* imgIngore) {
    for (TImageEx* t : m_multi)
        if (t != imgIngore)
            t->SetSelected(false);
    m_multi.clear();
    viewport()->update();
}

void TLocalMediaList::ClearSelectMeterial() {
    ClearMulitVideoSelected(nullptr);
    // m_select can be selected without being in m_multi, as after a right click on a tile whose
    // file is gone, so clearing m_multi alone wouldn't reach it.
    if (m_select) {
        m_select->SetSelected(false);
        m_select = nullptr;
    }
    viewport()->update();
}

void TLocalMediaList::SelectedAllMeterial() {
    ClearMulitVideoSelected(nullptr);
    for (TImageEx* t : m_tiles)
        if (t->visible)
            AddMulitVideoSelected(t);
}

// Goes by the tiles' flags and returns them in list order, not in the order they were clicked.
QList<TImageEx*> TLocalMediaList::GetSelectVideoList(bool bIncludeSubtitle) const {
    QList<TImageEx*> out;
    for (TImageEx* t : m_tiles)
        if (t->Selected() && (bIncludeSubtitle || !t->VideoInfo().bSubtitle))
            out.append(t);
    return out;
}

// From content to viewport coordinates: a tile at y 300 with the bar at 120 is seen at 180.
QRect TLocalMediaList::TileViewportRect(const TImageEx* tile) const {
    return tile->geometry.translated(0, -verticalScrollBar()->value());
}

TImageEx* TLocalMediaList::TileAt(QPoint pos) const {
    for (TImageEx* t : m_tiles)
        if (t->visible && TileViewportRect(t).contains(pos))
            return t;
    return nullptr;
}

// ---- painting --------------------------------------------------------------------------------

QRect TLocalMediaList::addTipRect() const {
    // Painting and the click test both use this rectangle, so what can be clicked is what is
    // drawn. The size comes from the picture, or is 460 by 254 without one, and is reduced to
    // leave a margin but never enlarged. The limits of 1 keep it valid in a viewport smaller than
    // the margin.
    const QImage tip = SkinImage(QStringLiteral("imgAddTip.png"));
    int w = tip.isNull() ? 460 : tip.width(), h = tip.isNull() ? 254 : tip.height();
    FitSizeNoEnlarge(std::max(1, viewport()->width() - ScaleByDpi(20)),
                     std::max(1, viewport()->height() - ScaleByDpi(20)), w, h);
    return QRect((viewport()->width() - w) / 2, (viewport()->height() - h) / 2 - 10, w, h);
}

void TLocalMediaList::paintEvent(QPaintEvent* e) {
    QPainter p(viewport());
    const QRect visible = e->rect();
    p.fillRect(visible, QColor(0x1B, 0x1C, 0x21));
    // The invitation to add files is for a list that is really empty: not while entries are still
    // loading, and not when a filter hides them, which leaves the area blank.
    if (m_tiles.isEmpty() && !m_loader) {
        const QRect r = addTipRect();
        // Drawn into the rectangle measured from the plain picture, so both describe the same
        // area.
        const QImage tip = SkinImage(QStringLiteral("imgAddTip@2x.png"));
        if (!tip.isNull())
            p.drawImage(r, tip);
        p.setPen(QColor(0xC5, 0xC9, 0xD2));
        p.setFont(YaHeiFont(ScaleByDpi(13)));
        p.drawText(QRect(r.left(), r.center().y() + ScaleByDpi(30), r.width(), ScaleByDpi(24)),
                   Qt::AlignCenter, langText("frmMain", QStringLiteral("lblAddTip")));
        return;
    }
    // Only tiles that meet the visible part paint; each repaints off screen only when changed.
    const double ratio = viewport()->devicePixelRatioF();
    for (TImageEx* t : m_tiles) {
        if (!t->visible)
            continue;
        const QRect r = TileViewportRect(t);
        if (!r.intersects(visible))
            continue;
        p.drawImage(r.topLeft(), t->Picture(factor(), ratio));
    }
    if (m_bMouseDownVideoList && !m_band.isNull()) {
        p.setPen(QPen(QColor(0x3D, 0x8B, 0xFF), 1));
        p.setBrush(QColor(0x3D, 0x8B, 0xFF, 40));
        // A one pixel outline is drawn one pixel beyond the rectangle's width and height; the
        // adjustment keeps it inside the band.
        p.drawRect(m_band.normalized().adjusted(0, 0, -1, -1));
    }
}

// The viewport's width decides the number of columns, so the tiles are placed anew. This also
// covers the scroll bar appearing or going, since that resizes the viewport.
void TLocalMediaList::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    layoutTypeLabels();
    LayoutMaterialTiles();
}

// Tiles are no child widgets, so there is nothing to move: painting subtracts the new scroll
// value.
void TLocalMediaList::scrollContentsBy(int, int) {
    viewport()->update();
}

QString TLocalMediaList::HintAt(QPoint at) const {
    TImageEx* t = TileAt(at);
    if (!t)
        return QString();
    // Over the add button of a video or picture tile: where that button puts it.
    const QRect r = TileViewportRect(t);
    // The same test as for the menu text in PreparePopup: a picture, or something that is neither
    // audio nor subtitle, goes to the main track. The two have to agree.
    const TAddVideoInfo& info = t->VideoInfo();
    if (t->FrcAdd.contains(at - r.topLeft()) && !info.bSubtitle && (info.bImage || !info.bAudio))
        return langText("frmMain", QStringLiteral("btnAddToMainTrackHint"));
    return QString(t->Hint()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Keeps at most one tile lit. Leaving early for the same tile saves a repaint at each mouse move.
void TLocalMediaList::setHoverTile(TImageEx* tile) {
    if (tile == m_hover)
        return;
    if (m_hover)
        m_hover->SetHover(false);
    m_hover = tile;
    if (m_hover)
        m_hover->SetHover(true);
    viewport()->update();
}

void TLocalMediaList::leaveEvent(QEvent* e) {
    // No move event follows once the pointer is outside, so the last tile would stay lit.
    setHoverTile(nullptr);
    QAbstractScrollArea::leaveEvent(e);
}

// ---- mouse -----------------------------------------------------------------------------------

void TLocalMediaList::mousePressEvent(QMouseEvent* e) {
    setFocus();
    const QPoint pos = e->position().toPoint();
    if (TImageEx* tile = TileAt(pos)) {
        tilePress(tile, e);
        return;
    }
    // Set by a double click on empty space. The next press there only clears it and starts no
    // rubber band.
    if (m_bMouseDblVideoList) {
        m_bMouseDblVideoList = false;
        return;
    }
    ClearMulitVideoSelected(nullptr);
    if (m_tiles.isEmpty() && e->button() == Qt::LeftButton && addTipRect().contains(pos)) {
        popAdd_FilesClick(); // the empty-list picture
        return;
    }
    if (e->button() == Qt::LeftButton) {
        m_ptMouseDown = pos;
        m_bMouseDownVideoList = true;
        m_bIsMouseDownMove = false;
        // A null band isn't painted, so a plain click shows no rectangle.
        m_band = QRect();
    }
}

// A press changes the selection; for the left button, preview and drag come later. IsNeedPlay and
// m_lastSelect are left for MateriaFileMouseUp to read at the release, and the position for
// mouseMoveEvent to measure the drag distance. The add icon, a missing file and a right click in a
// multiple selection are settled first, each with its own return.
void TLocalMediaList::tilePress(TImageEx* tile, QMouseEvent* e) {
    if (!md::AcceptTilePress())
        return; // a press too soon after the last one is ignored entirely
    md::RunTilePressHook();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrlShift = mods & (Qt::ControlModifier | Qt::ShiftModifier);
    const bool right = e->button() == Qt::RightButton;
    m_pressed = tile;
    tile->FbIsMouseDown = true;
    tile->IsNeedPlay = true;
    // Asked of the disk at each press, so a file deleted or moved after its import is noticed
    // here.
    const bool exists = QFileInfo::exists(tile->strMaterialPath());
    const QPoint local = e->position().toPoint() - TileViewportRect(tile).topLeft();
    if (!right && exists && tile->FrcAdd.contains(local)) {
        // The add icon: add every selected tile (subtitles too) to the timeline.
        tile->IsNeedPlay = false;
        // A tile that wasn't selected is selected just for this request, because the records are
        // collected by the selected flag, and is put back afterwards.
        const bool wasSelected = tile->Selected();
        if (!wasSelected) {
            if (!ctrlShift)
                ClearMulitVideoSelected(nullptr);
            AddMulitVideoSelected(tile);
        }
        QList<TAddVideoInfo> records;
        for (TImageEx* t : GetSelectVideoList(true))
            records.append(t->VideoInfo());
        // Several records go out with 0 and a single one with -1, the same values that the menu
        // command and the double click use.
        emit addToTimelineRequested(records, records.size() > 1 ? 0 : -1);
        if (!wasSelected) {
            tile->SetSelected(false);
            m_multi.removeAll(tile);
        }
        tile->FbIsMouseDown = false;
        viewport()->update();
        return;
    }
    if (!exists) {
        if (right) {
            ClearMulitVideoSelected(nullptr);
            if (m_select)
                m_select->SetSelected(false);
            m_lastSelect = m_select;
            // The menu's commands act on m_select, so it has to be this tile before the menu
            // opens. For a missing file only Remove is offered.
            m_select = tile;
            tile->SetSelected(true);
            viewport()->update();
            openPopup(e->globalPosition().toPoint(), true, false);
        } else {
            ShowMessageTip(window(), langText("frmMain", QStringLiteral("strFileNotExists")), MSGTIP_TYPE_OK);
        }
        // The release of this press opens no preview: the user has been told once.
        tile->FbIsMouseDown = false;
        tile->IsNeedPlay = false;
        m_pressed = nullptr;
        return;
    }
    if (tile->VideoInfo().bSubtitle)
        tile->IsNeedPlay = false;
    // Returns before the code below can change the selection, so the menu opens for the whole
    // group.
    if (right && m_multi.size() > 1 && tile->Selected() && !tile->VideoInfo().bSubtitle) {
        openPopup(e->globalPosition().toPoint(), false, true);
        return;
    }
    // Taken before m_select changes; the preview request below uses it to tell whether the file
    // must be loaded again.
    const bool wasSelectMeterial = m_select == tile;
    // A press on a tile that is already selected keeps the group, so that it can be dragged
    // together; if no drag follows, the release reduces it to this tile. A subtitle tile always
    // ends the group, as it is dragged alone.
    if (m_select && m_select != tile) {
        if (tile->VideoInfo().bSubtitle) {
            ClearMulitVideoSelected(nullptr);
            m_select->SetSelected(false);
        } else if (!(ctrlShift || tile->Selected())) {
            ClearMulitVideoSelected(nullptr);
            m_select->SetSelected(false);
        }
    }
    // The release compares the tile with this one: a second click on the same tile finds them
    // equal and doesn't reload the preview.
    m_lastSelect = m_select;
    m_select = tile;
    tile->SetSelected(true);
    if (!ctrlShift) {
        AddMulitVideoSelected(tile);
    } else if ((mods & Qt::ShiftModifier) && !m_multi.isEmpty()) {
        // The anchor is the tile selected first. It has to be read before the clear below empties
        // m_multi.
        const int anchor = m_tiles.indexOf(m_multi.first());
        const int clicked = m_tiles.indexOf(tile);
        QList<bool> shown;
        for (const TImageEx* t : m_tiles)
            shown.append(t->visible);
        ClearMulitVideoSelected(nullptr);
        for (int i : md::ShiftRange(anchor, clicked, shown))
            AddMulitVideoSelected(m_tiles.at(i));
    } else {
        // Ctrl, or Shift with nothing selected yet: the tile is added, and one already selected
        // stays so.
        AddMulitVideoSelected(tile);
    }
    viewport()->update();
    if (!right) {
        m_ptMouseDown = e->position().toPoint();
        m_bMouseDown = true;
    } else {
        // A right click shows the tile in the preview (paused) before its menu opens.
        if (tile->FnType != md::kTileKindMusic)
            emit previewRequested(tile->VideoInfo(), !wasSelectMeterial);
        openPopup(e->globalPosition().toPoint(), false, false);
    }
}

void TLocalMediaList::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    // Held still, the button is a click; only past the drag distance does the press become a drag.
    if (m_bMouseDown && m_pressed && m_pressed->FbIsMouseDown && md::IsDragDistance(m_ptMouseDown, pos)) {
        // Cleared first, because the drag runs its own event loop and comes back only after the
        // drop.
        m_bMouseDown = false;
        startTileDrag(m_pressed);
        return;
    }
    if (m_bMouseDownVideoList) {
        // Dragged up or to the left, this rectangle has a negative size; painting normalizes it.
        m_band = QRect(m_ptMouseDown, pos);
        QList<QRect> rects;
        QList<bool> shown;
        for (const TImageEx* t : m_tiles) {
            rects.append(TileViewportRect(t));
            shown.append(t->visible);
        }
        const QList<int> hit = md::TilesInBand(rects, shown, m_ptMouseDown, pos);
        for (int i = 0; i < m_tiles.size(); ++i) {
            if (!m_tiles.at(i)->visible)
                continue;
            // Only the flags follow the band, and a tile that the band leaves again is unselected.
            // m_multi catches up at the release.
            m_tiles.at(i)->SetSelected(hit.contains(i));
        }
        // Stays set once a tile has been hit, even if the band shrinks again; a band that met
        // nothing leaves m_multi alone.
        if (!hit.isEmpty())
            m_bIsMouseDownMove = true;
        viewport()->update();
        return;
    }
    TImageEx* tile = TileAt(pos);
    setHoverTile(tile);
    // The hand over a tile's add button, the arrow elsewhere.
    const bool onAdd = tile && tile->FrcAdd.contains(pos - TileViewportRect(tile).topLeft());
    viewport()->setCursor(onAdd ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TLocalMediaList::mouseReleaseEvent(QMouseEvent* e) {
    if (m_bMouseDownVideoList) {
        m_bMouseDownVideoList = false;
        m_band = QRect();
        if (m_bIsMouseDownMove)
            for (TImageEx* t : m_tiles)
                if (t->Selected())
                    AddMulitVideoSelected(t);
        viewport()->update();
        return;
    }
    // Null after a drag, a menu or the notice of a missing file, whose release then has no effect.
    if (m_pressed)
        tileRelease(m_pressed, e);
}

void TLocalMediaList::tileRelease(TImageEx* tile, QMouseEvent* e) {
    m_bMouseDown = false;
    tile->FbIsMouseDown = false;
    m_pressed = nullptr;
    // A right click has had its preview and menu at the press.
    if (e->button() != Qt::LeftButton)
        return;
    MateriaFileMouseUp(tile, e->modifiers());
}

// The second half of a click, also called by FinishImport to imitate one. It acts only on the tile
// that is m_select, so the caller must have set that, m_lastSelect and IsNeedPlay beforehand.
void TLocalMediaList::MateriaFileMouseUp(TImageEx* tile, Qt::KeyboardModifiers modifiers) {
    m_bMouseDown = false;
    if (!tile || tile != m_select)
        return;
    if (tile->IsNeedPlay) {
        previewTile(tile, tile != m_lastSelect);
        // The preview opens at once and starts to play when the timer runs out.
        frmLoadFile->TimerDblClick->start();
    } else {
        frmLoadFile->TimerDblClick->stop();
        emit previewCloseRequested();
    }
    if (!(modifiers & (Qt::ControlModifier | Qt::ShiftModifier))) {
        // Empties m_multi but spares this tile's flag, so the tile has to be put in again right
        // after.
        ClearMulitVideoSelected(tile);
        tile->SetSelected(true);
        AddMulitVideoSelected(tile);
    }
}

void TLocalMediaList::TimerDblClickTimer() {
    // Stopped first, so that one click asks for play once even if the timer repeats.
    frmLoadFile->TimerDblClick->stop();
    emit previewPlayRequested();
}

void TLocalMediaList::previewTile(TImageEx* tile, bool bReload) {
    // A local file, audio included, plays in the single-material player (the window's handler);
    // only music materials of the catalogue use the audio pop-up.
    emit previewRequested(tile->VideoInfo(), bReload);
}

void TLocalMediaList::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    if (TImageEx* tile = TileAt(pos)) {
        if (e->button() == Qt::LeftButton && QFileInfo::exists(tile->strMaterialPath()))
            emit addToTimelineRequested({tile->VideoInfo()}, -1);
        return;
    }
    if (e->button() == Qt::LeftButton) {
        // Both flags are set before the file dialog opens, since that call returns only when the
        // dialog is closed.
        m_bMouseDblVideoList = true;
        m_bMouseDownVideoList = false;
        popAdd_FilesClick();
    }
}

// Never returns an empty list: a tile outside the selection is dragged by itself. Subtitles in a
// mixed selection stay behind.
QList<TImageEx*> TLocalMediaList::draggedTiles(TImageEx* tile) {
    // A subtitle tile is dragged alone: dropped on the timeline it brings its cues.
    QList<TImageEx*> dragged =
        tile->VideoInfo().bSubtitle ? QList<TImageEx*>{tile} : GetSelectVideoList(false);
    if (dragged.isEmpty())
        dragged.append(tile);
    return dragged;
}

// The result has no parent, so it belongs to the caller; startTileDrag passes it on to the QDrag.
// The optional handler gets the same object and the same records.
QMimeData* TLocalMediaList::TileDragData(TImageEx* tile) {
    QList<TAddVideoInfo> records;
    for (const TImageEx* t : draggedTiles(tile))
        records.append(t->VideoInfo());
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(kMediaTilesMimeType), EncodeMediaTilesMime(records));
    if (m_dragDataHandler)
        m_dragDataHandler(mime, records);
    return mime;
}

void TLocalMediaList::startTileDrag(TImageEx* tile) {
    // The same helper fills the payload, so the number on the badge is the number of records
    // carried.
    const QList<TImageEx*> dragged = draggedTiles(tile);
    auto* drag = new QDrag(this);
    drag->setMimeData(TileDragData(tile));
    QPixmap picture = QPixmap::fromImage(tile->Picture(factor(), devicePixelRatioF()));
    if (dragged.size() > 1) {
        QPainter p(&picture);
        p.setBrush(QColor(0x3D, 0x8B, 0xFF));
        p.setPen(Qt::NoPen);
        const int d = ScaleByDpi(20);
        // The badge sits 2 px from the top right corner: at factor 1 a tile 120 wide puts it at x
        // 120 - 20 - 2 = 98.
        p.drawEllipse(QRect(tileWidth() - d - 2, 2, d, d));
        p.setPen(Qt::white);
        p.drawText(QRect(tileWidth() - d - 2, 2, d, d), Qt::AlignCenter, QString::number(dragged.size()));
    }
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(tileWidth() / 2, tileHeight() / 2));
    // The drag takes the mouse release for itself, so the press has to be ended here.
    tile->FbIsMouseDown = false;
    m_pressed = nullptr;
    drag->exec(Qt::CopyAction);
}

void TLocalMediaList::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::SelectAll)) {
        SelectedAllMeterial();
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        popMaterialOption_RemoveClick();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

// ---- context menu ----------------------------------------------------------------------------

void TLocalMediaList::PreparePopup(bool bMissingFile, bool bMulti) {
    // Sets the menu up without opening it. The same menu serves each tile, so visibility and text
    // are set anew each time. With several tiles selected the text goes by m_select.
    const TImageEx* tile = m_select;
    const bool subtitle = tile && tile->VideoInfo().bSubtitle;
    popMaterialOption_AddToTimeLine->setVisible(!bMissingFile);
    // A single subtitle has nothing to preview; in a multiple selection the item shows regardless.
    popMaterialOption_Preview->setVisible(!bMissingFile && (bMulti || !subtitle));
    popMaterialOption_Info->setVisible(!bMissingFile);
    popMaterialOption_OpenDir->setVisible(!bMissingFile);
    popMaterialOption_Remove->setVisible(true);
    popMaterialOption_AddToTimeLine->setEnabled(true);
    // Video and picture tiles go to the main track and say so; subtitle and audio tiles to a
    // track of their kind.
    const bool mainTrack = tile && !subtitle && (tile->VideoInfo().bImage || !tile->VideoInfo().bAudio);
    popMaterialOption_AddToTimeLine->setText(
        langText("frmMain", mainTrack ? QStringLiteral("btnAddToMainTrackHint")
                                      : QStringLiteral("popMaterialOption_AddToTimeLine")));
}

void TLocalMediaList::openPopup(QPoint globalPos, bool bMissingFile, bool bMulti) {
    PreparePopup(bMissingFile, bMulti);
    // The open menu takes the release, so the press ends here. popup returns at once, and the
    // chosen command runs later on m_select.
    if (m_pressed)
        m_pressed->FbIsMouseDown = false;
    m_pressed = nullptr;
    popMaterialOption->popup(globalPos);
}

void TLocalMediaList::popMaterialOption_AddToTimeLineClick() {
    // With at most one tile in m_multi, m_select decides, as that is the tile the menu was opened
    // for.
    if (m_multi.size() <= 1) {
        if (m_select)
            emit addToTimelineRequested({m_select->VideoInfo()}, -1);
        return;
    }
    QList<TAddVideoInfo> records;
    for (TImageEx* t : m_tiles) // list order
        if (m_multi.contains(t))
            records.append(t->VideoInfo());
    emit addToTimelineRequested(records, 0);
}

void TLocalMediaList::popMaterialOption_PreviewClick() {
    // The play command of the preview, for the tile the menu belongs to.
    if (m_select) {
        // No reload is asked for, since the right click that opened the menu has already requested
        // the preview.
        previewTile(m_select, false);
        emit previewPlayRequested();
    }
}

void TLocalMediaList::popMaterialOption_InfoClick() {
    if (!m_select)
        return;
    TfrmFileInfo info(window());
    // The dialog describes a subtitle from its record and other tiles from their file.
    if (m_select->VideoInfo().bSubtitle)
        info.LoadVideoInfo(m_select->VideoInfo());
    else
        info.LoadFileInfo(m_select->strMaterialPath());
    info.exec();
}

void TLocalMediaList::popMaterialOption_OpenDirClick() {
    if (m_select)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_select->strMaterialPath()).absolutePath()));
}

void TLocalMediaList::popMaterialOption_RemoveClick() {
    bool removed = false;
    // Backwards, because each removal shortens the list: going forwards, removing tile 2 would
    // move tile 3 to index 2, and the loop would pass over it.
    for (int i = m_tiles.size() - 1; i >= 0; --i) {
        if (m_tiles.at(i)->Selected()) {
            RemoveMaterialTile(m_tiles.at(i));
            removed = true;
        }
    }
    if (!removed)
        return;
    // Once after the loop, so that removing ten tiles writes the list once.
    RefreshLocalMaterialCount();
    SaveMaterialList();
    viewport()->update();
}

// ---- import ----------------------------------------------------------------------------------

void TLocalMediaList::importPaths(const QStringList& files, bool bFolder, const QString& folder, bool bPlay,
                                  bool bOfferConvert) {
    // The add commands and drops all lead here. A waiting file is noted once, and its later import
    // runs without playing.
    if (g_ThreadLoadFiles) { // one import at a time: files wait for the running one's end
        if (!bFolder)
            for (const QString& f : files)
                if (!m_filesWaiting.contains(f))
                    m_filesWaiting.append(f);
        return;
    }
    if (m_loader)
        WaitForLoad(); // the worker checks against the whole list
    ClearMulitVideoSelected(nullptr);
    // Null at the start tells FinishImport whether this import brought or found a tile.
    m_lastAdd = nullptr;
    auto* thread = new TThreadLoadFiles(bFolder, folder, bPlay, this, this, frmLoadFile);
    thread->SetArrFiles(files);
    // The paths are collected here, before the worker starts, so that it needn't go through
    // m_tiles while this thread changes it.
    QStringList listed;
    for (const TImageEx* t : m_tiles)
        listed.append(t->strMaterialPath());
    thread->SetListedFiles(listed);
    thread->SetConfigDir(m_strConfigDir);
    // Returns only when the worker has ended, by which time the tiles are in the list.
    const bool openConvert = frmLoadFile->RunImport(thread);
    if (bOfferConvert && openConvert && !g_strFileToConvert.isEmpty())
        emit convertRequested(g_strFileToConvert);
    importWaitingFiles();
}

void TLocalMediaList::importWaitingFiles() {
    // Runs from the event loop, after the import that has just ended has returned to its caller,
    // so imports don't nest.
    if (!m_filesWaiting.isEmpty())
        QTimer::singleShot(0, this, [this] {
            // The queue is emptied before the import starts, as files that arrive during it are
            // queued anew. If two of these calls are pending, the second finds nothing and stops.
            const QStringList waiting = std::exchange(m_filesWaiting, {});
            if (!waiting.isEmpty())
                importPaths(waiting, false, QString(), false);
        });
}

void TLocalMediaList::ImportFiles(const QStringList& files, bool bPlay) {
    for (const QString& f : files)
        WriteLog(QStringLiteral("添加的文件：%1").arg(f));
    importPaths(files, false, QString(), bPlay);
}

void TLocalMediaList::ImportFolder(const QString& folder) {
    if (folder.isEmpty())
        return;
    importPaths({}, true, AddTrailingSlash(folder), true);
}

void TLocalMediaList::popAdd_FilesClick() {
    const QStringList files = QFileDialog::getOpenFileNames(
        window(), QString(), DialogStartFolder({LastDialogFolder(kImportDialog)}),
        md::QtDialogFilter(md::ImportFilterText()));
    if (files.isEmpty())
        return;
    // The files of one choice share a folder, so the first is enough.
    RememberDialogFolder(kImportDialog, files.first());
    ImportFiles(files);
}

void TLocalMediaList::popAdd_FolderClick() {
    QString title;
    ReadIniString(g_strLangFile, QStringLiteral("msgMain"), QStringLiteral("strSelectFolder"), title,
                  QStringLiteral("选择文件夹"));
    const QString folder = QFileDialog::getExistingDirectory(
        window(), title, DialogStartFolder({LastDialogFolder(kImportDialog)}));
    if (folder.isEmpty())
        return;
    RememberDialogFolder(kImportDialog, folder);
    ImportFolder(folder);
}

void TLocalMediaList::popAdd_SubtitleClick() {
    const QStringList files = QFileDialog::getOpenFileNames(
        window(), QString(), DialogStartFolder({LastDialogFolder(kImportDialog)}),
        md::QtDialogFilter(md::SubtitleFilterText()));
    if (!files.isEmpty())
        RememberDialogFolder(kImportDialog, files.first());
    // Subtitle files are never offered to the conversion tool.
    if (!files.isEmpty())
        importPaths(files, false, QString(), true, false);
}

void TLocalMediaList::HandleDropFiles(const QStringList& paths) {
    if (paths.isEmpty())
        return;
    // Holds for a file dropped alone; among several paths it goes on to the import.
    if (paths.size() == 1 && QFileInfo(paths.first()).isFile() &&
        GetFileExtUpper(paths.first()) == QLatin1String("KUX"))
        return;
    const QStringList filter = md::FilterExtensions(md::ImportFilterText());
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo fi(path);
        if (fi.isFile() && GetFileExtUpper(path) == QLatin1String("PVE"))
            emit projectDropped(path);
        else if (fi.isDir())
            md::ScanFolder(path, filter, files, false);
        else if (fi.exists()) // pipes and devices too: the import refuses them with the reason
            files.append(path);
    }
    // The case when only projects were dropped.
    if (files.isEmpty())
        return;
    importPaths(files, false, QString(), true);
}

// ---- the import worker's calls ---------------------------------------------------------------

void TLocalMediaList::ReportProgress(int nPercent, const QString& strFile) {
    // The worker's calls change widgets and m_tiles without a lock, so they have to arrive in the
    // GUI thread.
    frmLoadFile->SetPbPosition(nPercent);
    frmLoadFile->SetTip(strFile);
}

void TLocalMediaList::SelectExistingTile(const QString& strPath) {
    // A file already listed gets no second tile. Its old one is selected and counts as the last
    // added, so the import can still end by playing it.
    if (TImageEx* tile = FindMaterialTileByPath(strPath)) {
        m_lastAdd = tile;
        tile->SetSelected(true);
        AddMulitVideoSelected(tile);
    }
}

void TLocalMediaList::AddFileTile(const TAddVideoInfo& info, const QImage& picture) {
    // Each new tile goes to the very front: a, b and c added in turn stand as c, b, a.
    TImageEx* tile = AddMaterialTile(info, picture, true);
    m_lastAdd = tile;
    tile->SetSelected(true);
    AddMulitVideoSelected(tile);
    LayoutMaterialTiles();
}

// Closes an import in a fixed order: layout and counts, the preview of the last tile, the
// failures, the save. The result tells whether the conversion tool was asked for, and importPaths
// acts on it.
bool TLocalMediaList::FinishImport(const QStringList& failedFiles, const QHash<QString, QString>& reasons,
                                   const QString& lastPath, bool bPlay) {
    Q_UNUSED(lastPath);
    LayoutMaterialTiles();
    RefreshLocalMaterialCount();
    if (m_lastAdd && bPlay) {
        // As a left click without keys on the last tile: previewed, then played, and the only
        // selected tile.
        m_lastSelect = m_select;
        // MateriaFileMouseUp turns away a tile that isn't m_select, so the state a press would
        // have left is set up first. IsNeedPlay may still be off from an earlier press.
        m_select = m_lastAdd;
        m_lastAdd->IsNeedPlay = true;
        MateriaFileMouseUp(m_lastAdd, Qt::NoModifier);
    }
    // A filter could hide the new tile, so it is lifted whenever the import added or found one.
    if (m_lastAdd && (cmbVideoType->currentIndex() != 0 || m_nFilterType != 0))
        ResetTypeFilter();
    bool openConvert = false;
    if (!failedFiles.isEmpty()) {
        // A handler, when set, takes the place of the dialog and gives the answer itself.
        if (m_failureHandler) {
            openConvert = m_failureHandler(failedFiles);
        } else {
            // A file without an entry in reasons is listed with an empty reason.
            TfrmAddFileFailed failed(frmLoadFile);
            for (const QString& f : failedFiles)
                failed.AddFailedFile(f, reasons.value(f));
            failed.exec();
            openConvert = failed.m_bOpenConvert;
        }
    }
    // A failed save is reported, but the tiles stay in the list.
    if (!SaveMaterialList())
        ShowNoticeTip(window(), tr("The media list could not be saved to %1.").arg(ListFile()));
    return openConvert;
}
