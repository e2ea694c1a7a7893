// The main window's side of subtitles: the subtitle panel over pnEdit and its list, inserting a
// subtitle at the play head, the live text window of the current subtitle, styles, applying a
// style to all, and subtitle files coming in (load button, library tile, drop on the timeline).
#include "shell/MainFrm.h"

#include "clipedit/ClipEditPanel.h"
#include "core/DataPaths.h"
#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "engine/EngineBridge.h"
#include "engine/EngineEnvironment.h"
#include "media/LocalMediaList.h"
#include "player/PlayerPanel.h"
#include "player/PlayerUpLayerFrm.h"
#include "project/ProjectInfoPanel.h"
#include "shell/KeyRouting.h"
#include "shell/MainTimelineHost.h"
#include "shell/ShellGlobals.h"
#include "text/SetUserSubtitleStyleFrm.h"
#include "text/SubtitleJobs.h"
#include "text/SubtitlePanel.h"
#include "text/SubtitlePictures.h"
#include "text/SubtitleRules.h"
#include "text/SubtitleStyles.h"
#include "text/TextImageRules.h"
#include "text/TextImages.h"
#include "text/TextPictureStore.h"
#include "text/TextTileLists.h"
#include "textctrl/SubRipMarkup.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"
#include "timeline/ItemLimit.h"
#include "timeline/SubtitleWords.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"
#include "widgets/MessageTipFrm.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <algorithm>

namespace {

// Keeps the panel over the whole of pnEdit.
class FillParent : public QObject {
public:
    FillParent(QWidget* child, QWidget* parent) : QObject(child), m_child(child) {
        parent->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize)
            m_child->setGeometry(static_cast<QWidget*>(o)->rect());
        return false;
    }

private:
    QWidget* m_child;
};

// Set while a subtitle file comes in: the rows are placed once at its end.
bool g_bImportingSubtitles = false;

QString userStyleFolder() {
    return GetConfigDir() + QStringLiteral("SubtitleStyle/");
}

QList<TImageVideo*> subtitleItemsOf(PTimeLineItem row) {
    QList<TImageVideo*> items;
    if (row && row->lstItem)
        for (TImageVideo* item : *row->lstItem)
            items.append(item);
    return items;
}

} // namespace

QString TfrmMain::subtitleFontName() const {
    const bool yaHei = g_bHasYaHeiFont && QLocale::system().name().startsWith(QLatin1String("zh"));
    return yaHei ? QStringLiteral("微软雅黑") : QStringLiteral("Times New Roman");
}

void TfrmMain::createSubtitlePanel() {
    if (!pickTextColour)
        pickTextColour = [this](uint32_t& colour) { return textColourDialog(colour); };
    m_subtitlePanel = new TSubtitlePanel(
        pnEdit,
        [this](const QString& key, const QString& fallback) {
            // A key missing from the language file reads "???": the panel's own caption stands.
            const QString text = tr2(QStringLiteral("frmMain"), key);
            return text.isEmpty() || text == key || text == QLatin1String("???") ? fallback : text;
        },
        [] { return textFontNames(); },
        [this](uint32_t& colour) { return pickTextColour && pickTextColour(colour); });
    // The style fields act on the current subtitle's window: text 0 of its item.
    auto currentItem = [this]() -> TImageVideo* {
        PNewSubtitleItem row = m_subtitlePanel ? m_subtitlePanel->List()->CurrentRow() : nullptr;
        return row && row->imgText && !row->imgText->ArrTextInfo.isEmpty() ? row->imgText : nullptr;
    };
    m_subtitleStyle = std::make_unique<tx::TextStyleModel>(tx::TextStyleTarget{
        [this, currentItem] { return hSubtitleWnd && currentItem(); },
        [this, currentItem] {
            // The change is a step of its own: what the window showed before it is kept first.
            if (TImageVideo* item = currentItem()) {
                SaveSubtitleInfo(item);
                sbOption->editor().CloseLiveStep();
            }
        },
        [this](RD_VE_TEXT_PARAM& p) { return TextWndGetTextParam(hSubtitleWnd, 0, &p) != 0; },
        [this](const RD_VE_TEXT_PARAM& p) { return TextWndUpdateTextParam(hSubtitleWnd, 0, p) != 0; },
        [this](SLIDE_RECT& rc) {
            // The window's box: the item keeps the same once the window is read back.
            double l, t, r, b;
            if (!TextWndGetShowRect(hSubtitleWnd, 0, &l, &t, &r, &b))
                return false;
            rc = SLIDE_RECT{float(l), float(t), float(r), float(b)};
            return true;
        },
        [this, currentItem](const SLIDE_RECT& rc) {
            TImageVideo* item = currentItem();
            if (!item || !TextWndSetShowRect(hSubtitleWnd, 0, rc.Left, rc.Top, rc.Right, rc.Bottom))
                return false;
            TArrTextInfo texts = item->ArrTextInfo;
            texts[0].rcPos = rc;
            sbOption->editor().LiveEditTexts(item, texts);
            UpdateSubtitleXYCenterToCtrl(item);
            return true;
        },
        {},
        [this](const RD_VE_TEXT_PARAM& p) {
            PNewSubtitleItem row = m_subtitlePanel->List()->CurrentRow();
            SetSubtitleItemTextParam(sbOption->editor(), row, p);
            m_timelineHost->SetProjectChanged();
        }});
    connect(m_subtitlePanel, &TSubtitlePanel::styleEdited, this,
            [this](int prop, int value, const QString& font) { subtitleStyleEdited(prop, value, font); });
    connect(m_subtitlePanel, &TSubtitlePanel::styleSliderPressed, this,
            [this] { m_subtitleStyle->SliderPressed(); });
    connect(m_subtitlePanel, &TSubtitlePanel::styleSizeApplied, this, [this] { subtitleSizeApplied(); });
    m_subtitlePanel->hide();
    m_subtitlePanel->setGeometry(pnEdit->rect());
    new FillParent(m_subtitlePanel, pnEdit);
    TSubtitleList* list = m_subtitlePanel->List();
    connect(m_subtitlePanel, &TSubtitlePanel::insertRequested, this,
            [this] { btnAddNewSubtitleInEditClick(); });
    connect(m_subtitlePanel, &TSubtitlePanel::loadFileRequested, this,
            [this] { btnLoadSubtitleFileInEditClick(); });
    connect(m_subtitlePanel, &TSubtitlePanel::exportRequested, this, [this] { ShowExport(true); });
    connect(m_subtitlePanel, &TSubtitlePanel::closeRequested, this, [this] { btnAddNewSubtitle_OKClick(); });
    connect(m_subtitlePanel, &TSubtitlePanel::positionEdited, this,
            [this](QPoint c) { edSubtitlePosChange(c); });
    connect(m_subtitlePanel, &TSubtitlePanel::resetPositionRequested, this,
            [this] { btnResetSubtitlePosClick(); });
    connect(m_subtitlePanel, &TSubtitlePanel::styleTileClicked, this,
            [this](int i) { SubtitleStyleClicked(i); });
    connect(m_subtitlePanel, &TSubtitlePanel::deleteUserStyleRequested, this,
            [this](int i) { DeleteUserSubtitleStyle(i); });
    connect(m_subtitlePanel, &TSubtitlePanel::saveStyleRequested, this,
            [this] { btnSaveSubtitleStyleClick(); });
    connect(m_subtitlePanel, &TSubtitlePanel::applyToAllRequested, this, [this] {
        if (PNewSubtitleItem row = m_subtitlePanel->List()->CurrentRow())
            ApplySubtitleInfoToAll(row->imgText);
    });
    connect(list, &TSubtitleList::rowClicked, this,
            [this](PNewSubtitleItem row) { SubtitleItemMouseDown(row); });
    connect(list, &TSubtitleList::clockClicked, this,
            [this](PNewSubtitleItem row) { SubtitleItemTimerClick(row); });
    connect(list, &TSubtitleList::rowTextChanged, this,
            [this](PNewSubtitleItem row, const QString& text) { SubtitleMemoChange(row, text); });
    // Items can outlive the panel at shutdown: the list is asked only while it exists.
    QPointer<TSubtitleList> rows(list);
    m_timelineHost->subtitleRows.deleteRow = [rows](void* row) {
        if (rows)
            rows->DeleteSubtitleRow(static_cast<PNewSubtitleItem>(row));
    };
    m_timelineHost->subtitleRows.setCurrent = [this](void* row) {
        SetCurrentSubtitleItem(static_cast<PNewSubtitleItem>(row));
    };
    m_timelineHost->subtitleRows.redraw = [rows](void* row) {
        if (rows)
            rows->RedrawRow(static_cast<PNewSubtitleItem>(row));
    };
    QPointer<TSubtitlePanel> panel(m_subtitlePanel);
    m_timelineHost->subtitleRows.edited = [this, panel] {
        if (panel && !g_bImportingSubtitles)
            SyncSubtitleRows();
    };
    m_timelineHost->subtitleRows.panelOpen = [panel] { return panel && panel->isVisible(); };
    m_timelineHost->subtitleRows.openFor = [this](TImageVideo* item) { OpenSubtitleForEditing(item); };
    m_subtitlePictures = new TSubtitlePictureJob(this);
    // In the work folder, so it goes with it.
    m_textPictureStore =
        std::make_shared<tx::TextPictureStore>(GetTempWorkDir() + QStringLiteral("/TextPictures"));
    m_subtitlePictures->editor = [this]() -> tl::TimelineEditor* {
        return sbOption ? &sbOption->editor() : nullptr;
    };
    m_subtitlePictures->playHead = [] { return g_nSeekTime; };
    // The engine reads each picture on the worker that drew it: making its caption on this thread
    // then costs no decoding (that was most of this thread's share of the job).
    m_subtitlePictures->checkPicture = [](const QString& file) { return eb::CheckCaptionPicture(file); };
    SetShortcutCommand(keys::Command::OpenSubtitlePanel, [this] { btnAddNewSubtitleClick(false); });
    SetShortcutCommand(keys::Command::InsertSubtitle, [this] { btnAddNewSubtitleInEditClick(); });
    // A subtitle file dropped on the timeline imports its cues from the drop time.
    connect(sbOption, &TTimelineView::subtitleFileDropped, this,
            [this](const QString& file, int64_t at) { ImportSRT(file, at, false); });
    subtitleStyleName = [this]() -> QString {
        TfrmSetUserSubtitleStyle frm(this, [this](const QString& key) {
            const QString text = tr2(QStringLiteral("frmSetUserSubtitleStyle"), key);
            if (!text.isEmpty() && text != QLatin1String("???"))
                return text;
            const QString main = tr2(QStringLiteral("frmMain"), key);
            return main == QLatin1String("???") ? QString() : main; // the window's own caption stands
        });
        return frm.exec() == QDialog::Accepted ? frm.StyleName() : QString();
    };
    LoadTextStyleList();
}

// ---- rows and the timeline -----------------------------------------------------------------

void TfrmMain::SyncSubtitleRows() {
    if (!m_subtitlePanel)
        return;
    TSubtitleList* list = m_subtitlePanel->List();
    // Items that came back (undo, a loaded project) get their rows, items taken off (undo keeps
    // them) lose theirs; rows follow start order.
    QSet<const TImageVideo*> onTracks;
    QList<TImageVideo*> rowless;
    if (g_ListItem)
        for (PTimeLineItem row : *g_ListItem)
            if (row->nType == Material_TYPE_TEXT_AUDIO)
                for (TImageVideo* item : subtitleItemsOf(row))
                    if (item->IsSubtitle()) {
                        onTracks.insert(item);
                        if (!list->Contains(static_cast<PNewSubtitleItem>(item->PSubtitleItem())))
                            rowless.append(item);
                    }
    list->AddSubtitleRows(QString(), rowless);
    QList<PNewSubtitleItem> gone;
    for (PNewSubtitleItem r : list->Rows())
        if (!onTracks.contains(r->imgText)) {
            if (r == list->CurrentRow() && hSubtitleWnd) {
                DestoryTextWnd(hSubtitleWnd);
                hSubtitleWnd = nullptr;
            }
            gone.append(r);
        }
    list->DeleteSubtitleRows(gone);
    for (PNewSubtitleItem r : list->Rows())
        r->strDisplayText = r->imgText ? r->imgText->GetText() : QString();
    list->ReposSubtitleRows(true, list->CurrentRow());
    UpdateApplyToAllState();
    // Subtitles that came or went move the project's end.
    if (m_engine)
        m_engine->RefreshTotalTime(false);
}

void TfrmMain::ForgetSubtitleRows() {
    if (!m_subtitlePanel)
        return;
    if (hSubtitleWnd) {
        DestoryTextWnd(hSubtitleWnd);
        hSubtitleWnd = nullptr;
    }
    m_subtitlePictures->Clear();
    m_subtitlePanel->List()->FreeAllSubtitleItems();
}

void TfrmMain::UpdateApplyToAllState() {
    PNewSubtitleItem row = m_subtitlePanel ? m_subtitlePanel->List()->CurrentRow() : nullptr;
    PTimeLineItem track = row && row->imgText ? row->imgText->TimeLineItem() : nullptr;
    m_subtitlePanel->SetApplyToAllEnabled(track && track->lstItem && track->lstItem->size() > 1);
}

PTimeLineItem TfrmMain::SubtitleTrack(bool bCreate) {
    if (g_SelectVideoTimeLineItem && g_SelectVideoTimeLineItem->TimeLineItem() &&
        g_SelectVideoTimeLineItem->TimeLineItem()->nType == Material_TYPE_TEXT_AUDIO)
        return g_SelectVideoTimeLineItem->TimeLineItem();
    if (!bCreate) {
        if (g_ListItem)
            for (PTimeLineItem r : *g_ListItem)
                if (r->nType == Material_TYPE_TEXT_AUDIO)
                    return r;
        return nullptr;
    }
    return sbOption->rows().FindTimeLineByIndex(Material_TYPE_TEXT_AUDIO, 0, sub::kSubtitleTrackColor);
}

QString TfrmMain::DefaultSubtitleStyleTile() const {
    const QList<SubtitleStyleTile>& tiles = m_subtitlePanel->StyleTiles();
    const int sel = m_subtitlePanel->SelectedStyle();
    if (sel >= 0 && sel < tiles.size())
        return tiles.at(sel).file;
    return tiles.isEmpty() ? QString() : tiles.at(tiles.size() >= 4 ? 3 : 0).file;
}

TImageVideo* TfrmMain::AddSubtitleToTimeLine(const QString& styleTile, PTimeLineItem track,
                                             int64_t nTotalTime, int64_t nStartTime, const QString& words) {
    if (!track || track->bLock)
        return nullptr;
    tl::MaterialTile tile;
    tile.FnType = Material_TYPE_TEXT;
    tile.strMaterialType = QStringLiteral("sub");
    tile.strMaterialPath = sub::SubtitleStyleFile();
    tile.FAddVideoInfo.nTotalTime = nTotalTime;
    tile.FAddVideoInfo.nVolume = 100;
    tile.FAddVideoInfo.bImage = -1;
    tile.FAddVideoInfo.strPath = tile.strMaterialPath;
    tile.FstrDisplayText = words;
    TImageVideo* item = sbOption->editor().DropMaterialOnRow(tile, track, nStartTime, -1);
    if (!item)
        return nullptr;
    item->SetDefaultSubtitleText(words);
    // Its text from the style file, then the chosen style on text 0.
    TArrTextInfo texts = item->ArrTextInfo;
    int selected = item->FSelectedTextIndex;
    GetTextDefaultImage(*item, texts, &selected);
    if (!texts.isEmpty())
        applySubtitleStyleTile(texts.first(), styleTile);
    sbOption->editor().TakeNewTexts(item, texts);
    item->FSelectedTextIndex = selected;
    RefreshTextInTimeLine(item, true);
    // The block on the timeline shows the subtitle's words (the placeholder until typed into),
    // never the style file's name.
    item->RefreshText();
    return item;
}

void TfrmMain::applySubtitleStyleTile(TTextInfo& t, const QString& styleTile) const {
    if (styleTile.isEmpty())
        return;
    SLIDE_RECT place{0, 0, 0, 0};
    if (sub::ReadSubtitleStyle(styleTile, t.TextParam, &place, subtitleFontName()) &&
        !IsSlideRectEmpty(place))
        t.rcPos = sub::CentreOn(t.rcPos, (double(place.Left) + place.Right) / 2,
                                (double(place.Top) + place.Bottom) / 2);
}

TArrTextInfo TfrmMain::subtitleTemplateTexts(const QString& styleTile) {
    // Read once for a whole file: the style file's texts with the placeholder, the tile's style on
    // text 0.
    TImageVideo scratch;
    scratch.SetMaterialType(Material_TYPE_TEXT);
    scratch.SetstrMaterialPath(sub::SubtitleStyleFile());
    scratch.SetstrMaterialType(QStringLiteral("sub"));
    TArrTextInfo texts;
    GetTextDefaultImage(scratch, texts);
    if (!texts.isEmpty())
        applySubtitleStyleTile(texts.first(), styleTile);
    return texts;
}

void TfrmMain::btnAddNewSubtitleClick(bool bInsert) {
    if (!m_subtitlePanel || !sbOption)
        return;
    if (m_clipEdit && m_clipEdit->IsInEditStatus())
        m_clipEdit->CloseEdit(true);
    // The subtitle is typed over the timeline's picture: a library tile's preview ends and the
    // timeline player comes back in front; a playing timeline preview stops where it is.
    if (tl::TransportPort* tp = tl::transport()) {
        tp->SwithcMainPlay(false);
        if (m_engine && m_engine->IsPreviewPlaying())
            tp->PauseMaterial(false, false);
    }
    if (m_playerPanel)
        m_playerPanel->ClosePictureInVideoUpLayer();
    if (pnEdit_ProjectMsg)
        pnEdit_ProjectMsg->hide();
    m_subtitlePanel->show();
    m_subtitlePanel->raise();
    SyncSubtitleRows();
    if (bInsert)
        btnAddNewSubtitleInEditClick();
    m_subtitlePanel->ShowEditTab();
}

void TfrmMain::OpenSubtitleForEditing(TImageVideo* item) {
    if (!m_subtitlePanel || !sbOption || !item || !item->IsSubtitle() ||
        !sbOption->rows().IsVideoInTimeLine(item))
        return;
    if (!m_subtitlePanel->isVisible())
        btnAddNewSubtitleClick(false); // the panel opens on its list; nothing is inserted
    TSubtitleList* list = m_subtitlePanel->List();
    PNewSubtitleItem row = list->FindRowOfItem(item);
    if (!row)
        return;
    // Selecting a subtitle while the panel is open has made its row current already (a click on
    // its block selects it first); it is opened all the same: the player goes to it and its words
    // take the keyboard, for the second click of a double-click as for the first.
    if (row != list->CurrentRow() || !hSubtitleWnd) {
        if (g_SelectVideoTimeLineItem != item) {
            sbOption->editor().UnSelectedVideoTimeLineItem(item);
            g_SelectVideoTimeLineItem = item;
            item->SetSelected(true);
        }
        SetCurrentSubtitleItem(row);
        list->ReposSubtitleRows(true, row);
    }
    // The player shows the cue being edited, as a click on its row does: the live words would
    // otherwise stand over another cue's caption.
    const int64_t start = item->VideoItemInfo().nStartTimeLine;
    if (sub::RowClickSeeks(g_nSeekTime, start, start + item->Duration()))
        ShowSubtitleInPlayer(item);
    list->SelectAllText();
    sbOption->viewport()->update();
}

void TfrmMain::ShowSubtitleInPlayer(TImageVideo* item) {
    // As a click on the ruler: the timeline's player in front, the play head, the play bar and the
    // preview's picture all at the cue's start.
    if (tl::TransportPort* tp = tl::transport())
        tp->SwithcMainPlay(false);
    if (m_playerPanel)
        m_playerPanel->transport().SeekToItem(item, true);
    else
        sbOption->SetBtnSlipPos(item->VideoItemInfo().nStartTimeLine, true, true);
}

TImageVideo* TfrmMain::btnAddNewSubtitleInEditClick() {
    if (!m_subtitlePanel || !sbOption)
        return nullptr;
    if (!m_subtitlePanel->isVisible())
        btnAddNewSubtitleClick(false);
    SetCurrentSubtitleItem(nullptr);
    PTimeLineItem track = SubtitleTrack(true);
    if (!track || track->bLock)
        return nullptr;
    const int64_t start = sbOption->editor().GetAutoAddPos(track);
    TImageVideo* item = AddSubtitleToTimeLine(DefaultSubtitleStyleTile(), track, sub::kDefaultSubtitleLength,
                                              start, QString());
    if (!item)
        return nullptr;
    TSubtitleList* list = m_subtitlePanel->List();
    PNewSubtitleItem row = list->FindRowOfItem(item);
    if (!row)
        row = list->AddSubtitleRow(DefaultSubtitleStyleTile(), item);
    row->imgStyle = DefaultSubtitleStyleTile();
    row->strDisplayText = item->GetText();
    // The total time (and with it the play range and the export's length) takes the new subtitle.
    if (m_engine)
        m_engine->RefreshTotalTime(false);
    refreshTimelineAfterAdd();
    // The player goes with the play head to the new subtitle (placed after the one under the play
    // head, it may start later).
    ShowSubtitleInPlayer(item);
    sbOption->editor().UnSelectedVideoTimeLineItem(nullptr);
    g_SelectVideoTimeLineItem = item;
    item->SetSelected(true); // makes its row current while the panel is open
    SetCurrentSubtitleItem(row);
    list->ReposSubtitleRows(true, row);
    list->SelectAllText();
    UpdateApplyToAllState();
    sbOption->viewport()->update();
    return item;
}

void TfrmMain::btnAddNewSubtitle_OKClick() {
    if (!m_subtitlePanel)
        return;
    SetCurrentSubtitleItem(nullptr);
    m_subtitlePanel->hide();
    ReturnProjectInfoView();
}

void TfrmMain::SetCurrentSubtitleItem(PNewSubtitleItem row) {
    if (!m_subtitlePanel)
        return;
    TSubtitleList* list = m_subtitlePanel->List();
    PNewSubtitleItem old = list->CurrentRow();
    if (row == old && (row || !hSubtitleWnd))
        return;
    if (old && old->imgText) {
        TImageVideo* item = old->imgText;
        SaveSubtitleInfo(item);
        item->RefreshText();
        list->SetCurrentRow(nullptr);
        list->RefreshText(old, item->GetText());
        RefreshTextInTimeLine(item, true);  // shown again: the window no longer stands in
        sbOption->editor().CloseLiveStep(); // the row's edit is one undo step
    }
    if (hSubtitleWnd) {
        DestoryTextWnd(hSubtitleWnd);
        hSubtitleWnd = nullptr;
    }
    list->SetCurrentRow(row);
    if (!row || !row->imgText) {
        UpdateSubtitleInfoToCtrl(nullptr);
        return;
    }
    CreateSubtitleEditCtrl(row);
    UpdateSubtitleInfoToCtrl(row->imgText);
    UpdateSubtitleXYCenterToCtrl(row->imgText);
    const QList<SubtitleStyleTile>& tiles = m_subtitlePanel->StyleTiles();
    int styleIndex = -1;
    for (int i = 0; i < tiles.size(); ++i)
        if (tiles.at(i).file == row->imgStyle)
            styleIndex = i;
    m_subtitlePanel->SelectStyle(styleIndex);
    UpdateApplyToAllState();
}

void TfrmMain::CreateSubtitleEditCtrl(PNewSubtitleItem row) {
    if (!row || !row->imgText || !pnPlay)
        return;
    if (hSubtitleWnd)
        DestoryTextWnd(hSubtitleWnd);
    TImageVideo* item = row->imgText;
    hSubtitleWnd = CreateTextWnd(pnPlay, pnPlay->width(), pnPlay->height(), sub::SubtitleStyleFile(), 0, 0);
    if (!hSubtitleWnd) {
        WriteLog(QStringLiteral("--------CreateTextWnd failed------"));
        return;
    }
    for (int i = 0; i < item->ArrTextInfo.size(); ++i) {
        const TTextInfo& t = item->ArrTextInfo.at(i);
        if (!TextWndUpdateTextParam(hSubtitleWnd, i, t.TextParam))
            WriteLog(QStringLiteral("--------TextWndUpdateTextParam failed------"));
        if (t.nAngle % 360 != 0)
            TextWndUpdateAngle(hSubtitleWnd, i, t.nAngle);
        if (!IsSlideRectEmpty(t.rcPos) &&
            !TextWndSetShowRect(hSubtitleWnd, i, t.rcPos.Left, t.rcPos.Top, t.rcPos.Right, t.rcPos.Bottom))
            WriteLog(QStringLiteral("--------TextWndSetShowRect failed------"));
        TextWndShow(hSubtitleWnd, i, 1);
    }
    if (!item->ArrTextInfo.isEmpty())
        TextWndSetFocusStatus(hSubtitleWnd, 0, 1);
    SetSubtitleWndEvents(row);
    sbOption->editor().TextWindowsChanged(item); // while editing, the window shows the text
}

void TfrmMain::SaveSubtitleInfo(TImageVideo* item) {
    if (!item || !hSubtitleWnd)
        return;
    const int n = TextWndGetWindowCount(hSubtitleWnd);
    TArrTextInfo texts = item->ArrTextInfo;
    while (texts.size() < n)
        texts.append(TTextInfo());
    TArrTextInfo read = texts;
    tx::SaveTextInfo(hSubtitleWnd, read, GetFullScreenSizeByRatio(), GetTempWorkDir());
    // The texts change within the editor's live step of the subtitle, so that undo brings them
    // back; the pictures they had stay on disk for it (they go with the temporary folder).
    sbOption->editor().LiveEditTexts(item, read);
}

void TfrmMain::SubtitleMemoChange(PNewSubtitleItem row, const QString& text) {
    if (!row || !row->imgText || !hSubtitleWnd || row != m_subtitlePanel->List()->CurrentRow())
        return;
    // Never an empty text in the window and the item: the placeholder stands for it.
    const QString words = text.isEmpty() ? m_subtitlePanel->List()->DefaultText() : text;
    double l = 0, t = 0, r = 0, b = 0;
    const bool hadRect = TextWndGetShowRect(hSubtitleWnd, 0, &l, &t, &r, &b);
    TextWndUpdateText(hSubtitleWnd, 0, words);
    double l2 = 0, t2 = 0, r2 = 0, b2 = 0;
    if (hadRect && TextWndGetShowRect(hSubtitleWnd, 0, &l2, &t2, &r2, &b2))
        TextWndSetShowRect(hSubtitleWnd, 0, l, t, l + (r2 - l2), t + (b2 - t2));
    if (!row->imgText->ArrTextInfo.isEmpty()) {
        TArrTextInfo texts = row->imgText->ArrTextInfo;
        RD_VE_TEXT_PARAM p{};
        if (TextWndGetTextParam(hSubtitleWnd, 0, &p))
            texts[0].TextParam = p;
        SetTextParamText(texts[0].TextParam, words);
        SetSubtitleItemTextParam(sbOption->editor(), row, texts[0].TextParam); // merged while the user types
    }
    // The placeholder back in the words (the words' own undo brings it back) is no words typed.
    row->imgText->SetDefaultSubtitleText(tl::IsSubtitlePlaceholder(text) ? QString() : text);
    sbOption->viewport()->update();
}

void TfrmMain::SubtitleItemMouseDown(PNewSubtitleItem row) {
    TSubtitleList* list = m_subtitlePanel->List();
    if (!row || !row->imgText || row == list->CurrentRow())
        return;
    TImageVideo* item = row->imgText;
    if (g_SelectVideoTimeLineItem && g_SelectVideoTimeLineItem != item)
        sbOption->editor().UnSelectedVideoTimeLineItem(item);
    g_SelectVideoTimeLineItem = item;
    item->SetSelected(true);
    SetCurrentSubtitleItem(row);
    const int64_t start = item->VideoItemInfo().nStartTimeLine;
    if (sub::RowClickSeeks(g_nSeekTime, start, start + item->Duration()))
        ShowSubtitleInPlayer(item);
    else
        sbOption->SetBtnSlipPos(g_nSeekTime, true, true);
    list->SelectAllText();
    sbOption->viewport()->update();
}

void TfrmMain::SubtitleItemTimerClick(PNewSubtitleItem row) {
    if (!row || !row->imgText)
        return;
    SubtitleItemMouseDown(row);
    // The set-time dialog of the selected item, as the toolbar's button opens it; the editor
    // applies it within the track's rules. Confirmed, the row takes its place and the player goes
    // to the subtitle's (new) start; cancelled, nothing moves.
    btnSetTimeClick();
}

// ---- style fields ---------------------------------------------------------------------------

void TfrmMain::subtitleStyleEdited(int prop, int value, const QString& font) {
    m_subtitleStyle->Change(tx::TextProp(prop), value, font);
}

void TfrmMain::subtitleSizeApplied() {
    // The window took the new size: the guide lines go, and the subtitle's box as the window now
    // has it is kept in its item and shown in the position fields.
    if (m_playerPanel && m_playerPanel->frmPlayerUpLayer())
        m_playerPanel->frmPlayerUpLayer()->ShowAllAlignment(false);
    PNewSubtitleItem row = m_subtitlePanel->List()->CurrentRow();
    double l, t, r, b;
    if (!row || !row->imgText || row->imgText->ArrTextInfo.isEmpty() || !hSubtitleWnd ||
        !TextWndGetShowRect(hSubtitleWnd, 0, &l, &t, &r, &b))
        return;
    TArrTextInfo texts = row->imgText->ArrTextInfo;
    texts[0].rcPos = SLIDE_RECT{float(l), float(t), float(r), float(b)};
    sbOption->editor().LiveEditTexts(row->imgText, texts);
    UpdateSubtitleXYCenterToCtrl(row->imgText);
}

void TfrmMain::UpdateSubtitleInfoToCtrl(TImageVideo* item) {
    if (!m_subtitlePanel)
        return;
    if (!item || item->ArrTextInfo.isEmpty()) {
        m_subtitlePanel->FillStyle(nullptr);
        return;
    }
    // A text of another kind leaves the fields as they are.
    const TTextInfo& t = item->ArrTextInfo.first();
    if (t.TextParam.nType != 0)
        return;
    RD_VE_TEXT_PARAM p = t.TextParam;
    if (hSubtitleWnd) // the window holds the words being typed
        TextWndGetTextParam(hSubtitleWnd, 0, &p);
    m_subtitlePanel->FillStyle(&p);
}

// ---- position fields --------------------------------------------------------------------------

void TfrmMain::UpdateSubtitleXYCenterToCtrl(TImageVideo* item) {
    if (!item || item->ArrTextInfo.isEmpty() || !pnPlay) {
        m_subtitlePanel->SetPosition(0, 0);
        return;
    }
    SLIDE_RECT rc = item->ArrTextInfo.first().rcPos;
    double l, t, r, b;
    if (hSubtitleWnd && TextWndGetShowRect(hSubtitleWnd, 0, &l, &t, &r, &b))
        rc = SLIDE_RECT{float(l), float(t), float(r), float(b)};
    const QPoint c = sub::CentreInPixels(rc, pnPlay->width(), pnPlay->height());
    m_subtitlePanel->SetPosition(c.x(), c.y());
}

void TfrmMain::placeSubtitleWindow(const std::function<SLIDE_RECT(const SLIDE_RECT&)>& place) {
    PNewSubtitleItem row = m_subtitlePanel->List()->CurrentRow();
    double l, t, r, b;
    if (!row || !row->imgText || !hSubtitleWnd || !TextWndGetShowRect(hSubtitleWnd, 0, &l, &t, &r, &b))
        return;
    SaveSubtitleInfo(row->imgText);
    const SLIDE_RECT now = place(SLIDE_RECT{float(l), float(t), float(r), float(b)});
    TextWndSetShowRect(hSubtitleWnd, 0, now.Left, now.Top, now.Right, now.Bottom);
    if (!row->imgText->ArrTextInfo.isEmpty()) {
        TArrTextInfo texts = row->imgText->ArrTextInfo;
        texts[0].rcPos = now;
        sbOption->editor().LiveEditTexts(row->imgText, texts);
    }
    m_timelineHost->SetProjectChanged();
}

void TfrmMain::edSubtitlePosChange(QPoint centre) {
    if (!pnPlay || pnPlay->width() <= 0 || pnPlay->height() <= 0)
        return;
    const double x = sub::PixelsToFraction(centre.x(), pnPlay->width());
    const double y = sub::PixelsToFraction(centre.y(), pnPlay->height());
    placeSubtitleWindow([x, y](const SLIDE_RECT& rc) { return sub::CentreOn(rc, x, y); });
}

void TfrmMain::btnResetSubtitlePosClick() {
    placeSubtitleWindow([](const SLIDE_RECT& rc) { return sub::BottomCentre(rc); });
    if (PNewSubtitleItem row = m_subtitlePanel->List()->CurrentRow())
        UpdateSubtitleXYCenterToCtrl(row->imgText);
}

// ---- styles -------------------------------------------------------------------------------

void TfrmMain::LoadTextStyleList() {
    // The presets of the style folder's settings file, then the user's own styles.
    QList<SubtitleStyleTile> tiles;
    const QString presets = ProgramDataDir() + QStringLiteral("TextStyle");
    const QList<tx::TextStyleTile> shipped = tx::ReadTextStyleTiles(presets, g_fDPI);
    for (const tx::TextStyleTile& t : shipped)
        tiles.append({t.styleFile, t.picture, t.name, false});
    m_userStyles =
        sub::ReadUserStyleList(userStyleFolder(), shipped.isEmpty() ? QString() : shipped.first().picture);
    for (const sub::UserStyle& s : m_userStyles)
        tiles.append({s.file, s.thumb, s.name, true});
    RefreshTextStyleLanguage(tiles);
    m_subtitlePanel->SetStyleTiles(tiles);
}

void TfrmMain::RefreshTextStyleLanguage(QList<SubtitleStyleTile>& tiles) const {
    // The first four tiles are named in the current language once the list holds more than three.
    if (!QFileInfo::exists(g_strLangFile) || tiles.size() <= 3)
        return;
    for (int i = 0; i < 4; ++i)
        tiles[i].name = tr2(QStringLiteral("frmMain"), QStringLiteral("TextStyle%1").arg(i + 1));
}

void TfrmMain::SubtitleStyleClicked(int index) {
    const QList<SubtitleStyleTile>& tiles = m_subtitlePanel->StyleTiles();
    PNewSubtitleItem row = m_subtitlePanel->List()->CurrentRow();
    if (index < 0 || index >= tiles.size() || !row || !row->imgText || row->imgText->ArrTextInfo.isEmpty())
        return;
    const SubtitleStyleTile& tile = tiles.at(index);
    SaveSubtitleInfo(row->imgText);
    row->imgStyle = tile.file;
    TArrTextInfo texts = row->imgText->ArrTextInfo;
    TTextInfo& t = texts[0];
    SLIDE_RECT place{0, 0, 0, 0};
    // A style that names no font keeps the one chosen for the subtitle.
    const QString chosen = textctrl::ParamFontName(t.TextParam);
    if (!sub::ReadSubtitleStyle(tile.file, t.TextParam, tile.user ? &place : nullptr,
                                chosen.isEmpty() ? subtitleFontName() : chosen))
        return;
    sbOption->editor().LiveEditTexts(row->imgText, texts);
    if (hSubtitleWnd)
        TextWndUpdateTextParam(hSubtitleWnd, 0, t.TextParam);
    if (tile.user && !IsSlideRectEmpty(place))
        placeSubtitleWindow([&place](const SLIDE_RECT& rc) {
            return sub::CentreOn(rc, (double(place.Left) + place.Right) / 2,
                                 (double(place.Top) + place.Bottom) / 2);
        });
    UpdateSubtitleInfoToCtrl(row->imgText);
    UpdateSubtitleXYCenterToCtrl(row->imgText);
    m_timelineHost->SetProjectChanged();
}

void TfrmMain::btnSaveSubtitleStyleClick() {
    if (m_userStyles.size() >= sub::kMaxUserStyles) {
        ShowMessageTip(this, tr2(QStringLiteral("frmSetUserSubtitleStyle"), QStringLiteral("strMaxNumDes")),
                       MSGTIP_TYPE_OK);
        return;
    }
    RD_VE_TEXT_PARAM p{};
    double l, t, r, b;
    if (!hSubtitleWnd || !TextWndGetTextParam(hSubtitleWnd, 0, &p) ||
        !TextWndGetShowRect(hSubtitleWnd, 0, &l, &t, &r, &b))
        return;
    QString name = subtitleStyleName ? subtitleStyleName() : QString();
    if (name.isNull())
        return; // cancelled
    name = name.trimmed();
    if (name.isEmpty())
        name = tr2(QStringLiteral("frmSetUserSubtitleStyle"), QStringLiteral("strDefaultStyleName"));
    RD_VE_TEXT_PARAM sample = p;
    textctrl::SetParamText(sample, QStringLiteral("Text"));
    const SLIDE_RECT rect{float(l), float(t), float(r), float(b)};
    const QSize size(std::max(1, int((r - l) * pnPlay->width())),
                     std::max(1, int((b - t) * pnPlay->height())));
    if (!sub::SaveUserStyle(userStyleFolder(), m_userStyles, name, p, rect,
                            textctrl::RenderText(sample, size)))
        WriteLog(QStringLiteral("subtitle: the style could not be saved"));
    LoadTextStyleList();
}

void TfrmMain::DeleteUserSubtitleStyle(int tileIndex) {
    const QList<SubtitleStyleTile>& tiles = m_subtitlePanel->StyleTiles();
    if (tileIndex < 0 || tileIndex >= tiles.size() || !tiles.at(tileIndex).user)
        return;
    const QString file = tiles.at(tileIndex).file;
    for (int i = 0; i < m_userStyles.size(); ++i)
        if (m_userStyles.at(i).file == file) {
            sub::DeleteUserStyle(userStyleFolder(), m_userStyles, i);
            break;
        }
    for (PNewSubtitleItem r : m_subtitlePanel->List()->Rows())
        if (r->imgStyle == file)
            r->imgStyle.clear();
    if (m_subtitlePanel->SelectedStyle() == tileIndex)
        m_subtitlePanel->SelectStyle(-1);
    LoadTextStyleList();
}

// ---- apply to all -------------------------------------------------------------------------

void TfrmMain::ApplySubtitleInfoToAll(TImageVideo* source) {
    if (!source || source->ArrTextInfo.isEmpty())
        return;
    SaveSubtitleInfo(source);
    PTimeLineItem track = source->TimeLineItem();
    if (!track || track->nType != Material_TYPE_TEXT_AUDIO)
        track = SubtitleTrack(false);
    const QList<TImageVideo*> items = subtitleItemsOf(track);
    if (items.size() < 2)
        return;
    TThreadApplyToAllSubtitle::Job job;
    job.source = source;
    job.items = items;
    job.windowSize = pnPlay ? pnPlay->size() : QSize();
    job.fullSize = GetFullScreenSizeByRatio();
    job.folder = GetTempWorkDir();
    TfrmApplyStyleToAllSubtitle frm(
        this, tr2(QStringLiteral("frmApplyStyleToAllSubtitle"), QStringLiteral("lblTitle")),
        tr2(QStringLiteral("frmApplyStyleToAllSubtitle"), QStringLiteral("btnCancel")));
    TThreadApplyToAllSubtitle thread(job);
    PNewSubtitleItem sourceRow = m_subtitlePanel->List()->FindRowOfItem(source);
    const QString tip = tr2(QStringLiteral("frmApplyStyleToAllSubtitle"), QStringLiteral("lblTip"));
    connect(
        &frm, &TSubtitleProgressFrm::cancelled, &thread, [&thread] { thread.Stop(); }, Qt::DirectConnection);
    connect(&thread, &TThreadApplyToAllSubtitle::itemDone, &frm,
            [&](const SubtitleRestyle& change, double percent, const QString& words) {
                TImageVideo* item = change.item;
                if (!item || item->ArrTextInfo.isEmpty() || !sbOption->rows().IsVideoInTimeLine(item))
                    return;
                frm.SetTip(QString(tip).replace(QStringLiteral("%s"), words));
                // Every subtitle restyled goes into the one live step of the apply: one undo
                // brings all of them back (with their pictures, which stay on disk for it).
                TArrTextInfo texts = item->ArrTextInfo;
                texts[0] = change.text;
                sbOption->editor().LiveEditTexts(item, texts);
                RefreshTextInTimeLine(item); // captions from the new pictures
                if (PNewSubtitleItem row = m_subtitlePanel->List()->FindRowOfItem(item); row && sourceRow)
                    row->imgStyle = sourceRow->imgStyle;
                frm.SetPbPosition(percent, true);
            });
    connect(&thread, &TThreadApplyToAllSubtitle::finishedAll, &frm, [&frm] {
        frm.SetPbPosition(100, true);
        frm.accept();
    });
    QTimer::singleShot(500, &frm, [&thread] { thread.start(); });
    frm.exec();
    thread.Stop();
    thread.wait();
    QCoreApplication::sendPostedEvents(&frm); // results already queued are applied (or dropped with frm)
    sbOption->editor().CloseLiveStep();
    if (m_engine)
        m_engine->RefreshPreview();
    m_timelineHost->SetProjectChanged();
    sbOption->viewport()->update();
}

// ---- subtitle files -----------------------------------------------------------------------

bool TfrmMain::ImportSRT(const QString& file, int64_t nStartTimeLine, bool bAddToLocalList) {
    if (!m_subtitlePanel || !sbOption)
        return false;
    if (tl::TransportPort* tp = tl::transport(); tp && m_engine && m_engine->IsPreviewPlaying())
        tp->PauseMaterial(false, false);
    SetCurrentSubtitleItem(nullptr);
    PTimeLineItem track = nullptr;
    QString style;
    int onFurtherRows = 0, shownCut = 0;
    int refusedCues = 0; // the file's cues, when the project has no room for them all
    TfrmLoadSRT::Hooks hooks;
    hooks.begin = [&] {
        track = SubtitleTrack(true);
        style = DefaultSubtitleStyleTile();
        return track && !track->bLock;
    };
    hooks.importCues = [&](const QList<TSRTSubtitleInfo>& cues, int64_t at,
                           const TfrmLoadSRT::Progress& progress, int64_t& lastEnd) {
        QList<tl::TimelineEditor::SubtitleCueItem> items;
        items.reserve(cues.size());
        for (const TSRTSubtitleInfo& cue : cues)
            items.append({at + cue.startTime * 1000, at + cue.endTime * 1000, cue.SubtitleText,
                          textctrl::SubRipPosition(cue.SubtitleText)});
        tl::MaterialTile tile;
        tile.FnType = Material_TYPE_TEXT;
        tile.strMaterialType = QStringLiteral("sub");
        tile.strMaterialPath = sub::SubtitleStyleFile();
        tile.FAddVideoInfo.nVolume = 100;
        tile.FAddVideoInfo.bImage = -1;
        tile.FAddVideoInfo.strPath = tile.strMaterialPath;
        // All the file's cues or none: past the item limit nothing is placed, and the user is told.
        if (!tl::RoomForItems(sbOption->rows(), int(items.size()), false)) {
            refusedCues = int(items.size());
            return 0;
        }
        const tl::TimelineEditor::SubtitleImport made = sbOption->editor().ImportSubtitleItems(
            tile, track, subtitleTemplateTexts(style), items, progress);
        onFurtherRows = made.nOnFurtherRows;
        // Cues whose words do not fit their box at a readable size show cut: counted for the message.
        const QSize frame = GetFullScreenSizeByRatio();
        for (TImageVideo* item : made.items)
            if (!item->ArrTextInfo.isEmpty() &&
                textctrl::TextIsCutForFrame(item->ArrTextInfo.first().TextParam,
                                            tx::TextRectOf(item->ArrTextInfo.first().rcPos), frame))
                ++shownCut;
        m_subtitlePanel->List()->AddSubtitleRows(style, made.items);
        m_subtitlePanel->List()->RestackSubtitleList();
        for (TImageVideo* item : made.items)
            lastEnd = std::max(lastEnd, item->VideoItemInfo().nEndTimeLine);
        // Their pictures are drawn off this thread; each batch brings its captions. Only the
        // player's, at the size it shows them: a full-frame picture at the monitor's size cost
        // several times more, and the export draws the texts it lacks at its own frame size.
        const QSize window = pnPlay ? pnPlay->size() : QSize();
        m_subtitlePictures->Add(made.items,
                                {window.isEmpty() ? QSize(1280, 720) : window, GetFullScreenSizeByRatio(),
                                 GetTempWorkDir(), m_textPictureStore});
        return int(made.items.size());
    };
    hooks.finish = [&](int, int64_t lastEnd) {
        refreshTimelineAfterAdd();
        if (bAddToLocalList && sbVideoList)
            sbVideoList->ImportFilesQuietly({file});
        WriteLog(QStringLiteral("subtitle import ended at %1").arg(lastEnd));
    };
    g_bImportingSubtitles = true;
    const auto importing = qScopeGuard([] { g_bImportingSubtitles = false; });
    TfrmLoadSRT frm(this, tr2(QStringLiteral("frmLoadSRT"), QStringLiteral("lblTitle")),
                    tr2(QStringLiteral("frmMain"), QStringLiteral("btnCancel")), hooks);
    frm.m_strSRTFile = file;
    frm.m_nStartTimeLine = nStartTimeLine;
    frm.m_codePages = SubtitleCodePages(g_strUILangCode);
    frm.m_ownCodePages = SubtitleOwnCodePages(g_strUILangCode);
    frm.m_localeCodePages = LocaleCodePages(SystemLocaleName());
    frm.m_strPickTitle = tr2(QStringLiteral("frmLoadSRT"), QStringLiteral("strEncodingTitle"));
    frm.m_strPickInfo = tr2(QStringLiteral("frmLoadSRT"), QStringLiteral("strEncodingGuess"))
                            .replace(QLatin1String("%s"), QFileInfo(file).fileName());
    frm.m_strPickOK = tr2(QStringLiteral("frmMessageTip"), QStringLiteral("btnOK"));
    frm.m_strPickCancel = tr2(QStringLiteral("frmMain"), QStringLiteral("btnCancel"));
    frm.m_strTip = tr2(QStringLiteral("frmLoadSRT"), QStringLiteral("lblTip"));
    frm.SetTip(QString(frm.m_strTip).remove(QLatin1String("%s")));
    frm.exec();
    if (frm.Ret() == 0 && frm.CancelRequested())
        return false; // the user stopped it: nothing to tell
    if (frm.Ret() == 0 && refusedCues > 0) {
        // Refused whole before any cue was placed: how many items still fit is said.
        ShowMessageTip(this, tl::TooManyItemsText(refusedCues, sbOption->rows().GetTotalVideoCount()),
                       MSGTIP_TYPE_OK);
        return false;
    }
    if (frm.Ret() == 0) {
        // Said, never silent: the file gave no subtitle.
        const SrtReadResult why = frm.ReadResult();
        QString text = why == SrtReadResult::Missing
                           ? tr2(QStringLiteral("frmMain"), QStringLiteral("strFileNotExists"))
                       : why == SrtReadResult::Undecodable
                           ? tr2(QStringLiteral("frmLoadSRT"), QStringLiteral("strSubtitleFileBadText"))
                           : tr2(QStringLiteral("frmLoadSRT"), QStringLiteral("strSubtitleFileNoCue"));
        text.replace(QLatin1String("%s"), QFileInfo(file).fileName());
        if (why == SrtReadResult::Undecodable) {
            QStringList pages;
            for (const QByteArray& page : frm.Tried())
                pages << QString::fromLatin1(page);
            text.replace(QLatin1String("%c"), pages.join(QLatin1String(", ")));
        }
        ShowMessageTip(this, text, MSGTIP_TYPE_OK);
        return false;
    }
    SyncSubtitleRows();
    m_timelineHost->SetProjectChanged();
    // What the import did to the file's cues is told in one message, never silently.
    const SrtOddCues& odd = frm.Odd();
    QStringList told;
    auto tell = [&](const char* key, int count) {
        if (count <= 0)
            return;
        // One subtitle is told in the singular ("1 subtitle ends …"), more in the plural.
        const QString section = QStringLiteral("frmLoadSRT");
        QString text;
        if (count == 1)
            text = tr2(section, QString::fromLatin1(key) + QStringLiteral("One"));
        if (text.isEmpty() || text == QLatin1String("???"))
            text = tr2(section, QString::fromLatin1(key));
        told << text.replace(QLatin1String("%d"), QString::number(count))
                    .replace(QLatin1String("%n"), QString::number(kMaxCueTextLength));
    };
    tell("strCuesOnFurtherTracks", onFurtherRows);
    tell("strCuesLeftOut", odd.endBeforeStart);
    tell("strCuesUnreadable", odd.unreadable);
    tell("strCuesNoLength", odd.noLength);
    tell("strCuesNulRemoved", odd.nulRemoved);
    tell("strCuesCut", odd.cut);
    tell("strCuesShownCut", shownCut);
    if (frm.Decoding().mixed)
        told << tr2(QStringLiteral("frmLoadSRT"), QStringLiteral("strMixedEncodings"))
                    .replace(QLatin1String("%c"), QString::fromLatin1(frm.Decoding().codePage));
    if (!told.isEmpty())
        ShowMessageTip(this, told.join(QLatin1Char('\n')), MSGTIP_TYPE_OK);
    return true;
}

void TfrmMain::btnLoadSubtitleFileInEditClick() {
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), QString(),
        tr2(QStringLiteral("frmLoadSRT"), QStringLiteral("strSRTFilter")) + QStringLiteral(" (*.srt *.txt)"));
    if (file.isEmpty())
        return;
    if (m_subtitlePanel->isVisible())
        btnAddNewSubtitle_OKClick();
    ImportSRT(file, g_nSeekTime, true);
}
