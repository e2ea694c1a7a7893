// Text windows over the player and the captions of text items: the two window sets, their
// handlers, text pictures and the engine captions made from them.
#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/NumberUtils.h"
#include "core/WindowTurns.h"
#include "engine/EngineBridge.h"
#include "player/PlayerGeometry.h"
#include "player/PlayerPanel.h"
#include "player/PlayerUpLayerFrm.h"
#include "shell/MainFrm.h"
#include "shell/ShellGlobals.h"
#include "text/SubtitleList.h"
#include "text/SubtitlePanel.h"
#include "text/SubtitlePictures.h"
#include "text/TextEditPanel.h"
#include "text/TextImageRules.h"
#include "text/TextImages.h"
#include "text/TextPictureStore.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <cmath>

namespace {

constexpr int kEditTypeText = 4; // VIDEOEDIT_TYPE_TEXT

// Sets a flag for one scope: an early return cannot leave it set.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

bool textPanelOpen() {
    TimelineHost* host = TimelineHost::instance();
    return host && host->IsInEditStatus() && host->EditType() == kEditTypeText;
}

TfrmPlayerUpLayer* upLayer() {
    return frmMain && frmMain->m_playerPanel ? frmMain->m_playerPanel->frmPlayerUpLayer() : nullptr;
}

// The overlay's shape and guide lines on a rectangle of the player.
void showShape(const SLIDE_RECT& rc) {
    TfrmPlayerUpLayer* layer = upLayer();
    if (!layer)
        return;
    if (!layer->isVisible())
        layer->show();
    layer->RefreshSpPos(rc);
    layer->SetAlignmentLinePos();
    layer->update();
}

// The rectangle in player pixels, snapped by the overlay; false when nothing snapped.
bool snapRect(const SLIDE_RECT& rc, SLIDE_RECT& snapped) {
    // The overlay lies exactly over the player's picture: its size is the player's.
    TfrmPlayerUpLayer* layer = upLayer();
    if (!layer || layer->width() <= 0 || layer->height() <= 0) {
        snapped = rc;
        return false;
    }
    const int W = layer->width(), H = layer->height();
    const TRect px{int(RoundHalfAwayFromZero(rc.Left * W)), int(RoundHalfAwayFromZero(rc.Top * H)),
                   int(RoundHalfAwayFromZero(rc.Right * W)), int(RoundHalfAwayFromZero(rc.Bottom * H))};
    const TRect s = layer->CheckIsAlignmentEx(px, 1);
    if (s == px) {
        snapped = rc;
        return false;
    }
    snapped = SLIDE_RECT{float(s.Left) / W, float(s.Top) / H, float(s.Right) / W, float(s.Bottom) / H};
    return true;
}

void OnTextWndFocus(int32_t i, void* user) {
    auto* item = static_cast<TImageVideo*>(user);
    if (!frmMain || !item || !textPanelOpen())
        return;
    // The item is read only while it is the selected or the edited one (a deleted item is neither).
    tx::TTextEditPanel* panel = frmMain->TextEditPanel();
    if (item != g_SelectVideoTimeLineItem && (!panel || item != panel->EditedItem()))
        return;
    if (tl::SinglePlayerPort* e = tl::singlePlayer(); e && e->IsSinglePreviewActive())
        return; // a text effect is being previewed
    frmMain->g_nEditTextIndex = i >= 0 && i < item->TextCount() ? i : -1;
    if (panel)
        panel->TextWndFocused(i); // the text panel fills from the focused text
}

void OnTextWndTextChange(int32_t i, const char16_t* text, void* user) {
    auto* item = static_cast<TImageVideo*>(user);
    if (!item || !textPanelOpen() || item != g_SelectVideoTimeLineItem || !text)
        return;
    // The memo shows the typed text; the item's record follows the window, written by the timeline's
    // editor (the text panel's steps record it).
    if (i >= 0 && i < item->ArrTextInfo.size() && frmMain && frmMain->sbOption) {
        TArrTextInfo texts = item->ArrTextInfo;
        SetTextParamText(texts[i].TextParam, QString::fromUtf16(text));
        frmMain->sbOption->editor().TakePanelTexts(item, texts);
    }
    if (frmMain && frmMain->TextEditPanel())
        frmMain->TextEditPanel()->TextWndTextChanged(i, QString::fromUtf16(text));
}

int32_t OnTextWndChange(int32_t i, uint8_t moved, double l, double t, double r, double b, void* user) {
    auto* item = static_cast<TImageVideo*>(user);
    if (!frmMain || !item || !textPanelOpen() || item != g_SelectVideoTimeLineItem)
        return 1;
    HTEXTWND h = frmMain->hEditTextWnd;
    if (!moved) {
        FlagScope guard(frmMain->g_bIsSettingFontSize);
        if (frmMain->TextEditPanel()) // the font-size field takes the window's size
            frmMain->TextEditPanel()->TextWndResized(i);
        return 1;
    }
    const int angle = int(std::lround(TextWndGetAngle(h, i)));
    const SLIDE_RECT rc{float(l), float(t), float(r), float(b)};
    QWidget* play = frmMain->pnPlay;
    const SLIDE_RECT box = play ? vp::GetPosWithAngle(rc, angle, play->width(), play->height()) : rc;
    SLIDE_RECT snapped;
    if (!snapRect(box, snapped)) {
        showShape(box);
        return 1;
    }
    double ul = l, ut = t, ur = r, ub = b;
    TextWndGetShowRect(h, i, &ul, &ut, &ur, &ub);
    const SLIDE_RECT placed =
        tx::SnappedWindowRect(SLIDE_RECT{float(ul), float(ut), float(ur), float(ub)}, snapped, angle);
    TextWndSetShowRect(h, i, placed.Left, placed.Top, placed.Right, placed.Bottom);
    showShape(snapped);
    return 0;
}

void OnTextWndMouse(int32_t, uint8_t event, int32_t, int32_t, void*) {
    if (event == 1)
        if (TfrmPlayerUpLayer* layer = upLayer())
            layer->ShowAllAlignment(false);
}

// The subtitle set's row while the subtitle panel is open, the row is current and its item is
// the selected one; null otherwise (the row pointer is compared before it is read).
PNewSubtitleItem liveSubtitleRow(void* user) {
    TSubtitlePanel* panel = frmMain ? frmMain->SubtitlePanel() : nullptr;
    auto* row = static_cast<PNewSubtitleItem>(user);
    if (!panel || !panel->isVisible() || !row || row != panel->List()->CurrentRow())
        return nullptr;
    return row->imgText && row->imgText == g_SelectVideoTimeLineItem ? row : nullptr;
}

void OnSubtitleWndFocus(int32_t, void*) {
    // A focus change inside the subtitle window changes nothing.
}

void OnSubtitleWndTextChange(int32_t, const char16_t* text, void* user) {
    PNewSubtitleItem row = liveSubtitleRow(user);
    if (!row || !text)
        return;
    // The row shows the words typed into the window.
    frmMain->SubtitlePanel()->List()->RefreshText(row, QString::fromUtf16(text));
}

int32_t OnSubtitleWndChange(int32_t i, uint8_t moved, double l, double t, double r, double b, void* user) {
    PNewSubtitleItem row = liveSubtitleRow(user);
    if (!row || !frmMain->hSubtitleWnd)
        return 1;
    if (!moved) {
        // A corner drag sized the words: the size field follows (its range clamps what it shows).
        RD_VE_TEXT_PARAM p{};
        if (TextWndGetTextParam(frmMain->hSubtitleWnd, i, &p))
            frmMain->SubtitlePanel()->ShowFontSize(p.nFontSize);
        return 1;
    }
    const SLIDE_RECT rc{float(l), float(t), float(r), float(b)};
    SLIDE_RECT snapped;
    const bool snappedOnce = snapRect(rc, snapped);
    const SLIDE_RECT placed = snappedOnce ? snapped : rc;
    TImageVideo* item = row->imgText;
    // The row's open edit step takes the new place (the timeline's editor writes the item).
    if (!item->ArrTextInfo.isEmpty() && frmMain->sbOption) {
        TArrTextInfo texts = item->ArrTextInfo;
        texts[0].rcPos = placed;
        frmMain->sbOption->editor().LiveEditTexts(item, texts);
    }
    TextWndSetShowRect(frmMain->hSubtitleWnd, i, placed.Left, placed.Top, placed.Right, placed.Bottom);
    frmMain->UpdateSubtitleXYCenterToCtrl(item);
    showShape(placed);
    return snappedOnce ? 0 : 1;
}

void OnSubtitleWndMouse(int32_t, uint8_t event, int32_t, int32_t, void* user) {
    TSubtitlePanel* panel = frmMain ? frmMain->SubtitlePanel() : nullptr;
    if (event == 1 && user && panel && panel->isVisible())
        if (TfrmPlayerUpLayer* layer = upLayer())
            layer->ShowAllAlignment(false);
}

} // namespace

void TfrmMain::SetSubtitleWndEvents(TNewSubtitleItem* row) {
    if (!hSubtitleWnd)
        return;
    TextWndSetFocusEventFun(hSubtitleWnd, OnSubtitleWndFocus, row);
    TextWndSetTextChangeEventFun(hSubtitleWnd, OnSubtitleWndTextChange, row);
    TextWndSetChangeEventFun(hSubtitleWnd, OnSubtitleWndChange, row);
    TextWndSetMouseEventFun(hSubtitleWnd, OnSubtitleWndMouse, row);
}

QSize TfrmMain::GetFullScreenSizeByRatio() const {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize monitor = s ? s->size() : QSize(1920, 1080);
    return tx::FullScreenSizeByRatio(monitor, m_nAspectRatio, m_szCustomFrame);
}

static tx::TextRenderPlace renderPlace(const TfrmMain* w) {
    tx::TextRenderPlace place;
    place.hiddenParent = w->pnPlayHide;
    place.windowSize = w->pnPlay ? w->pnPlay->size() : QSize();
    place.folder = GetTempWorkDir();
    place.store = w->TextPictureStoreShared();
    return place;
}

bool TfrmMain::GetTextDefaultImage(const TImageVideo& item, TArrTextInfo& texts, int* selectedText) {
    const bool yaHei = g_bHasYaHeiFont && QLocale::system().name().startsWith(QLatin1String("zh"));
    return tx::GetTextDefaultImage(item, renderPlace(this),
                                   tr2(QStringLiteral("frmMain"), QStringLiteral("strDefaultSubtitle")),
                                   yaHei, texts, selectedText);
}

QString TfrmMain::GetTextImage(const QString& strTextConfig, TTextInfo& pInfo, QString& strBigImg, int nWidth,
                               int nHeight) {
    return tx::GetTextImage(renderPlace(this), strTextConfig, pInfo, strBigImg, nWidth, nHeight);
}

void TfrmMain::SaveTextInfo(TArrTextInfo& DestTextInfo, bool bFreeTextHandle) {
    if (!hEditTextWnd)
        return;
    tx::SaveTextInfo(hEditTextWnd, DestTextInfo, GetFullScreenSizeByRatio(), GetTempWorkDir());
    if (bFreeTextHandle) {
        DestoryTextWnd(hEditTextWnd);
        hEditTextWnd = nullptr;
    }
}

void TfrmMain::RefreshTextsInTimeLine(const QList<TImageVideo*>& items, bool bForceGetImg) {
    if (!sbOption)
        return;
    const QSize reference = GetFullScreenSizeByRatio();
    std::vector<tl::DrawnTextPicture> drawn;
    QList<QPair<TTextInfo, TTextInfo>> replaced; // deleted once the items name the new pictures
    for (TImageVideo* item : items) {
        if (!item || item->MaterialType() != Material_TYPE_TEXT)
            continue;
        for (int i = 0; i < item->ArrTextInfo.size(); ++i) {
            TTextInfo t = item->ArrTextInfo.at(i);
            if (bForceGetImg || t.strSaveImg.isEmpty() || !QFileInfo::exists(t.strSaveImg)) {
                const TTextInfo old = t;
                QString big;
                t.strSaveImg =
                    GetTextImage(item->strMaterialPath(), t, big, reference.width(), reference.height());
                t.strSaveImg_FullScreen = big;
                replaced.append({old, t});
            }
            // Every text is named, drawn now or not: the item's captions are all made again.
            drawn.push_back({item, i, t.strSaveImg, t.strSaveImg_FullScreen});
        }
    }
    sbOption->editor().TakeTextPictures(drawn);
    for (const auto& [old, now] : replaced)
        tx::DeleteSupersededPictures(old, now);
}

bool TfrmMain::TextWindowStandsIn(const TImageVideo* item) const {
    if (!item)
        return false;
    if (m_textEdit && m_textEdit->IsInEditStatus() && m_textEdit->EditedItem() == item)
        return true;
    const PNewSubtitleItem row =
        hSubtitleWnd && m_subtitlePanel ? m_subtitlePanel->List()->CurrentRow() : nullptr;
    return row && row->imgText == item;
}

void TfrmMain::RefreshTextsInBackground(const QList<TImageVideo*>& items) {
    if (!sbOption || !m_subtitlePictures)
        return;
    std::vector<tl::DrawnTextPicture> named;
    QList<TImageVideo*> undrawn;
    for (TImageVideo* item : items) {
        if (!item || item->MaterialType() != Material_TYPE_TEXT)
            continue;
        bool lacks = false;
        for (int i = 0; i < item->ArrTextInfo.size(); ++i) {
            const TTextInfo& t = item->ArrTextInfo.at(i);
            if (t.strSaveImg.isEmpty() || !QFileInfo::exists(t.strSaveImg))
                lacks = true;
            else // its captions are made again, as a batch's are
                named.push_back({item, i, t.strSaveImg, t.strSaveImg_FullScreen});
        }
        if (lacks)
            undrawn.append(item);
        if (!WindowTurns::Give()) // an open's texts: the window draws between slices
            return;               // the open was cancelled: its project goes
    }
    if (!named.empty())
        sbOption->editor().TakeTextPictures(named);
    if (undrawn.isEmpty())
        return;
    // The player's picture at the size it shows, and for texts the full-frame one that full-screen
    // play shows (subtitles' is drawn by the export at its own size).
    const QSize window = pnPlay ? pnPlay->size() : QSize();
    m_subtitlePictures->Add(undrawn, {window.isEmpty() ? QSize(1280, 720) : window,
                                      GetFullScreenSizeByRatio(), GetTempWorkDir(), m_textPictureStore});
}

void TfrmMain::ResizeAllTextInTimeLine() {
    if (!g_ListItem || !m_bNeedRecreateText)
        return;
    if (m_engine && m_engine->PlayType() == 0 && m_engine->PlayStatus() == eb::PLAY_STATUS_PLAYING)
        return;
    QList<TImageVideo*> texts;
    for (TTimeLineItem* row : *g_ListItem)
        if (row->lstItem && (row->nType == Material_TYPE_TEXT || row->nType == Material_TYPE_TEXT_AUDIO))
            for (TImageVideo* item : *row->lstItem)
                texts.append(item);
    RefreshTextsInBackground(texts);
    m_bNeedRecreateText = false;
}

void TfrmMain::SetTextWndVisible(HTEXTWND hWnd, bool bShow) {
    if (!hWnd)
        return;
    for (int i = 0; i < TextWndGetWindowCount(hWnd); ++i)
        TextWndShow(hWnd, i, bShow ? 1 : 0);
}

void TfrmMain::UpdateArrTextInfoToEditCtrl(HTEXTWND hWnd, const TArrTextInfo& texts) {
    if (!hWnd || texts.isEmpty())
        return;
    for (int i = 0; i < texts.size(); ++i) {
        const TTextInfo& t = texts.at(i);
        if (!TextWndUpdateTextParam(hWnd, i, t.TextParam))
            WriteLog(QStringLiteral("--------TextWndUpdateTextParam failed------"));
        if (t.nAngle % 360 != 0)
            TextWndUpdateAngle(hWnd, i, t.nAngle);
        if (!TextWndSetShowRect(hWnd, i, t.rcPos.Left, t.rcPos.Top, t.rcPos.Right, t.rcPos.Bottom))
            WriteLog(QStringLiteral("--------TextWndSetShowRect failed------"));
        TextWndShow(hWnd, i, 1);
    }
}

bool TfrmMain::CreateEditTextWnd(TImageVideo* item) {
    if (hEditTextWnd) {
        DestoryTextWnd(hEditTextWnd);
        hEditTextWnd = nullptr;
    }
    if (!item || !pnPlay)
        return false;
    hEditTextWnd = CreateTextWnd(pnPlay, pnPlay->width(), pnPlay->height(), item->strMaterialPath(), 0, 0);
    if (!hEditTextWnd) {
        WriteLog(QStringLiteral("CreateTextWnd failed: %1").arg(item->strMaterialPath()));
        return false;
    }
    TextWndSetFocusEventFun(hEditTextWnd, OnTextWndFocus, item);
    TextWndSetTextChangeEventFun(hEditTextWnd, OnTextWndTextChange, item);
    sbOption->editor().TextWindowsChanged(item); // they stand in for its captions while it is edited
    TArrTextInfo texts = item->ArrTextInfo;
    for (TTextInfo& t : texts)
        if (IsSlideRectEmpty(t.rcPos)) { // unplaced: where the style file puts it
            double l, tp, r, b;
            if (TextWndGetShowRect(hEditTextWnd, t.TextParam.nIndex, &l, &tp, &r, &b))
                t.rcPos = SLIDE_RECT{float(l), float(tp), float(r), float(b)};
        }
    UpdateArrTextInfoToEditCtrl(hEditTextWnd, texts);
    TextWndSetChangeEventFun(hEditTextWnd, OnTextWndChange, item);
    TextWndSetMouseEventFun(hEditTextWnd, OnTextWndMouse, item);
    const int focus = tx::FocusCandidate(item->ArrTextInfo, item->FSelectedTextIndex);
    g_nEditTextIndex = focus;
    if (focus >= 0) {
        TextWndSetFocusStatus(hEditTextWnd, focus, 1);
        OnTextWndFocus(focus, item); // the panel fills from the focused text at once
    }
    return true;
}

void TfrmMain::FreeTextWnds() {
    DestoryTextWnd(hEditTextWnd);
    hEditTextWnd = nullptr;
    DestoryTextWnd(hSubtitleWnd);
    hSubtitleWnd = nullptr;
    g_nEditTextIndex = -1;
}
