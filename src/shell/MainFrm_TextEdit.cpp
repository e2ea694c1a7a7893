// The text panel in pnEdit: created with the main window after the player, it edits a text item
// while its texts are windows over the player.
#include "shell/MainFrm.h"

#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "engine/EngineBridge.h"
#include "engine/SinglePreview.h"
#include "engine/TextPictures.h"
#include "player/PlayerPanel.h"
#include "player/PlayerUpLayerFrm.h"
#include "project/ProjectInfoPanel.h"
#include "shell/FontList.h"
#include "shell/MainTimelineHost.h"
#include "shell/ShellGlobals.h"
#include "text/TextEditPanel.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineView.h"

#include <QColorDialog>
#include <QFontDatabase>

bool TfrmMain::textColourDialog(uint32_t& colour) {
    const QColor chosen = QColorDialog::getColor(textctrl::ColorFromRef(colour), this);
    if (!chosen.isValid())
        return false;
    colour = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    return true;
}

QStringList TfrmMain::textFontNames() {
    return OrderFontList(QFontDatabase::families(), g_strUserLocaleLang).names;
}

void TfrmMain::createTextEditPanel() {
    tx::TTextEditPanel::Hooks hooks;
    hooks.text = [](const QString& section, const QString& key) {
        QString value;
        ReadIniString(g_strLangFile, section, key, value);
        return value;
    };
    hooks.editor = [this]() -> tl::TimelineEditor* { return sbOption ? &sbOption->editor() : nullptr; };
    hooks.editStateChanged = [this](bool editing) {
        if (editing) {
            if (pnEdit_ProjectMsg)
                pnEdit_ProjectMsg->hide();
        } else {
            ReturnProjectInfoView();
        }
    };
    hooks.createWindows = [this](TImageVideo* item) { return CreateEditTextWnd(item); };
    hooks.saveTexts = [this](TArrTextInfo& texts) { SaveTextInfo(texts, true); };
    hooks.destroyWindows = [this] {
        DestoryTextWnd(hEditTextWnd);
        hEditTextWnd = nullptr;
    };
    hooks.refreshCaptions = [this](TImageVideo* item) { RefreshTextInTimeLine(item); };
    hooks.showTimelinePlayer = [] {
        if (tl::TransportPort* t = tl::transport())
            t->SwithcMainPlay(true);
    };
    hooks.afterClose = [this] {
        if (m_playerPanel)
            m_playerPanel->IsShowSelectedVideoUpLayer();
    };
    hooks.previewEffect = [this](TImageVideo* item) {
        if (!m_singlePreview || !hEditTextWnd || !pnPlay)
            return;
        // The texts as the windows show them now, each with its chosen effect.
        eb::PaintedTextWindows windows(pnPlay->size());
        for (int i = 0; i < TextWndGetWindowCount(hEditTextWnd); ++i) {
            eb::PaintedTextWindows::Text t;
            TextWndGetTextParam(hEditTextWnd, i, &t.param);
            double l, tp, r, b;
            if (TextWndGetShowRect(hEditTextWnd, i, &l, &tp, &r, &b))
                t.rc = SLIDE_RECT{float(l), float(tp), float(r), float(b)};
            windows.Add(t);
        }
        SetTextWndVisible(hEditTextWnd, false);
        if (!m_singlePreview->InitPlayTextEffect(item, windows))
            SetTextWndVisible(hEditTextWnd, true);
    };
    hooks.firstReadTexts = [this](TImageVideo* item) {
        // A scratch item of the same style file, read as a new item is.
        TImageVideo scratch;
        scratch.SetMaterialType(Material_TYPE_TEXT);
        scratch.SetstrMaterialType(item->strMaterialType());
        scratch.SetstrMaterialPath(item->strMaterialPath());
        scratch.SetDefaultSubtitleText(item->DefaultSubtitleText());
        TArrTextInfo texts;
        GetTextDefaultImage(scratch, texts);
        return texts;
    };
    hooks.fonts = [] { return textFontNames(); };
    if (!pickTextColour)
        pickTextColour = [this](uint32_t& colour) { return textColourDialog(colour); };
    hooks.pickColour = [this](uint32_t& colour) { return pickTextColour && pickTextColour(colour); };
    hooks.hideGuideLines = [this] {
        if (m_playerPanel && m_playerPanel->frmPlayerUpLayer())
            m_playerPanel->frmPlayerUpLayer()->ShowAllAlignment(false);
    };
    hooks.pushTextsToWindows = [this](const TArrTextInfo& texts) {
        UpdateArrTextInfoToEditCtrl(hEditTextWnd, texts);
    };
    m_textEdit = new tx::TTextEditPanel(pnEdit, hEditTextWnd, g_nEditTextIndex, hooks);
    // A text style from the library goes onto the timeline with its style's texts and their
    // pictures; its captions are made as it is added.
    sbOption->editor().readNewTexts = [this](TImageVideo* item) {
        TArrTextInfo texts;
        int selected = 0;
        if (GetTextDefaultImage(*item, texts, &selected) && sbOption->editor().TakeNewTexts(item, texts)) {
            item->FSelectedTextIndex = selected;
            RefreshTextInTimeLine(item);
        }
    };
    // A template previewed over the project: its texts drawn as an added item's are.
    sbOption->editor().drawPreviewTexts = [this](const TImageVideo& item) {
        TArrTextInfo texts;
        if (!GetTextDefaultImage(item, texts))
            return texts;
        const QSize reference = GetFullScreenSizeByRatio();
        for (TTextInfo& t : texts) {
            QString big;
            t.strSaveImg =
                GetTextImage(item.strMaterialPath(), t, big, reference.width(), reference.height());
            t.strSaveImg_FullScreen = big;
        }
        return texts;
    };
    m_timelineHost->setTextEditPanel(m_textEdit);
    if (m_singlePreview) // the windows come back when an effect preview ends
        m_singlePreview->hooks.textPreviewEnded = [this] { SetTextWndVisible(hEditTextWnd, true); };
}
