/*
 * Runs an edit session on the texts of one timeline item: SetTextInVideoEditInfo backs the item up
 * and has its windows made, the fields and window events then work on the text at
 * g_nEditTextIndex, and OK or Cancel ends it. The item is held by serial number and looked up
 * again for each operation. Style and wording are edited in the windows and reach the item through
 * windowTexts and the editor's TakePanelTexts. Undo steps gather in m_tempActions and are passed
 * to the editor at OK or at an undo or redo. While m_bIsSettingCtrlValue is set, the change
 * handlers send nothing to the windows.
 */
#include "text/TextEditPanel.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "text/TextEditPanelParts.h"
#include "text/TextEffectTile.h"
#include "text/TextImages.h"
#include "text/TextStyleFields.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "widgets/MySpinEdit.h"
#include "widgets/PictureUtils.h"
#include "widgets/PropertyPanelParts.h"
#include "widgets/RdImageButton.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

namespace tx {

using namespace panel;

int FocusCandidate(const TArrTextInfo& texts, int selectedIndex) {
    int candidate = -1;
    for (int i = 0; i < texts.size(); ++i)
        if (texts[i].TextParam.nType == 0)
            candidate = i; // the last plain text wins
    // A selection in range wins whatever its type. For types 0, 1, 0 the loop gives 2; a selected
    // index of 1 turns that into 1, while -1 or 3 leaves it at 2.
    if (selectedIndex >= 0 && selectedIndex < texts.size())
        candidate = selectedIndex;
    return candidate;
}

namespace {

constexpr const char* kPanelColour = kPropertyPanelColour;

} // namespace

// The window handle and the index are references to the caller's variables, which must outlive the
// panel. The model's callbacks read them at each call, so they follow windows that are made,
// focused or destroyed later.
TTextEditPanel::TTextEditPanel(QWidget* pnEdit, HTEXTWND& windows, int& editIndex, Hooks hooks)
    : QWidget(pnEdit), hEditTextWnd(windows), g_nEditTextIndex(editIndex), m_hooks(std::move(hooks)),
      m_model(TextStyleTarget{
          [this] { return hEditTextWnd && g_nEditTextIndex >= 0; },
          [this] { AddTextEditTempAction(); },
          [this](RD_VE_TEXT_PARAM& p) {
              return TextWndGetTextParam(hEditTextWnd, g_nEditTextIndex, &p) != 0;
          },
          [this](const RD_VE_TEXT_PARAM& p) {
              return TextWndUpdateTextParam(hEditTextWnd, g_nEditTextIndex, p) != 0;
          },
          [this](SLIDE_RECT& rc) {
              double l, t, r, b;
              if (!TextWndGetShowRect(hEditTextWnd, g_nEditTextIndex, &l, &t, &r, &b))
                  return false;
              rc = SLIDE_RECT{float(l), float(t), float(r), float(b)};
              return true;
          },
          [this](const SLIDE_RECT& rc) {
              return TextWndSetShowRect(hEditTextWnd, g_nEditTextIndex, rc.Left, rc.Top, rc.Right,
                                        rc.Bottom) != 0;
          },
          [this](int degrees) { return TextWndUpdateAngle(hEditTextWnd, g_nEditTextIndex, degrees) != 0; },
          {}}) {
    setObjectName(QStringLiteral("pnTextEdit"));
    pnEdit->installEventFilter(this); // the panel covers pnEdit at every size
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#pnTextEdit{background:%1;}").arg(QLatin1String(kPanelColour)));

    lblEditText_TabStyle = PropertyTipLabel(this, QStringLiteral("lblEditText_TabStyle"));
    lblEditText_TabEffect = PropertyTipLabel(this, QStringLiteral("lblEditText_TabEffect"));
    for (QLabel* l : {lblEditText_TabStyle, lblEditText_TabEffect}) {
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        // A QLabel has no click signal, so eventFilter turns a mouse release on these labels into
        // a tab switch.
        l->installEventFilter(this);
    }
    img_SelectLine = new QWidget(this);
    img_SelectLine->setAttribute(Qt::WA_StyledBackground);
    img_SelectLine->setStyleSheet(QStringLiteral("background:#3D8BFF;"));

    pnEditText = PropertyPanel(this, "pnEditText");
    sbTextOption = new QScrollArea(pnEditText);
    sbTextOption->setObjectName(QStringLiteral("sbTextOption"));
    sbTextOption->setFrameShape(QFrame::NoFrame);
    sbTextOption->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area leaves the content's size alone; InitTextEditUIPosition sets it.
    sbTextOption->setWidgetResizable(false);
    sbTextOption->setStyleSheet(
        QStringLiteral("QScrollArea{background:%1;}").arg(QLatin1String(kPanelColour)));
    sbTextOption->viewport()->setObjectName(QStringLiteral("sbTextOption_Viewport"));
    sbTextOption->viewport()->setStyleSheet(
        QStringLiteral("QWidget#sbTextOption_Viewport{background:%1;}").arg(QLatin1String(kPanelColour)));
    m_content = PropertyPanel(nullptr, "sbTextOption_Content");
    sbTextOption->setWidget(m_content);
    // The rows follow the viewport's width: the scroll area's own resize is seen before it has
    // given its viewport the new size (and, hidden, not at all until shown).
    sbTextOption->viewport()->installEventFilter(this);

    pnListText = PropertyPanel(m_content, "pnListText");
    lblTextTip = PropertyTipLabel(pnListText, QStringLiteral("lblTextTip"));
    spmmTextBK = new QWidget(pnListText);
    spmmTextBK->setObjectName(QStringLiteral("spmmTextBK"));
    spmmTextBK->setAttribute(Qt::WA_StyledBackground);
    spmmTextBK->setStyleSheet(
        QStringLiteral("background:#1B1C21;border:1px solid #3A3D46;border-radius:4px;"));
    mmText = new QPlainTextEdit(pnListText);
    mmText->setObjectName(QStringLiteral("mmText"));
    mmText->setFrameShape(QFrame::NoFrame);
    mmText->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#1B1C21;color:#FFFFFF;}"));
    // Two filters are needed: mouse presses go to the memo's viewport, while the loss of focus is
    // seen on the memo itself.
    mmText->viewport()->installEventFilter(this);
    mmText->installEventFilter(this);
    connect(mmText, &QPlainTextEdit::textChanged, this, [this] {
        QString t = mmText->toPlainText();
        if (t.size() > kMemoLimit) { // the memo's limit
            t.truncate(kMemoLimit);
            // setPlainText fires textChanged again; that inner run stops at the flag test below.
            // The flag falls back at the end of this block, so the outer run goes on and sends the
            // cut text once. The cursor is moved because setPlainText puts it at the start.
            QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
            mmText->setPlainText(t);
            mmText->moveCursor(QTextCursor::End);
        }
        if (m_bIsSettingCtrlValue || !hEditTextWnd || g_nEditTextIndex < 0)
            return;
        TextWndUpdateText(hEditTextWnd, g_nEditTextIndex, t);
    });
    lblNoWindows = PropertyTipLabel(pnListText, QStringLiteral("lblTextNoWindows"));
    lblNoWindows->hide();

    pnTextParam = PropertyPanel(m_content, "pnTextParam");
    buildRows();
    sbTextEffect = PropertyPanel(m_content, "sbTextEffect");
    sbTextEffect->hide();

    btnEditText_OK = pictureButton(pnEditText, "btnEditText_OK", 80, 28);
    btnEditText_Cancel = pictureButton(pnEditText, "btnEditText_Cancel", 80, 28);
    btnEditText_Reset = pictureButton(pnEditText, "btnEditText_Reset", 80, 28);
    for (TRdImageButton* b : {btnEditText_OK, btnEditText_Cancel, btnEditText_Reset}) {
        b->SetCaptionAlign(taCenter);
        b->SetFont(font(), QColor(0xD0, 0xD3, 0xDA));
    }
    connect(btnEditText_OK, &TRdImageButton::OnClick, this, &TTextEditPanel::btnEditText_OKClick);
    connect(btnEditText_Cancel, &TRdImageButton::OnClick, this, &TTextEditPanel::btnEditText_CancelClick);
    connect(btnEditText_Reset, &TRdImageButton::OnClick, this, &TTextEditPanel::btnEditText_ResetClick);

    // Both calls use the widgets made above, m_fields from buildRows included, so they must stay
    // after them.
    InitTextEditUIPosition();
    UpdateTextInfoToCtrl(nullptr);
    hide();
}

TTextEditPanel::~TTextEditPanel() = default;

// Without a language hook the key itself serves as the caption.
QString TTextEditPanel::text(const char* key) const {
    const QString k = QString::fromLatin1(key);
    return m_hooks.text ? m_hooks.text(QStringLiteral("frmMain"), k) : k;
}

// Null when the panel is closed, when the serial is 0 or when no item has that number any more, so
// callers must test the result each time.
TImageVideo* TTextEditPanel::EditedItem() const {
    // Found by its number: an item freed while the panel is open is not touched.
    return m_bIsInEditStatus && m_itemSerial ? TImageVideo::FindBySerial(m_itemSerial) : nullptr;
}

// Only the lower bound of the index is tested here; focusedText also checks it against the item's
// text count.
bool TTextEditPanel::editingItem() const {
    return hEditTextWnd && EditedItem() && g_nEditTextIndex >= 0;
}

QString TTextEditPanel::NoWindowsText() const {
    // isVisibleTo asks whether the label would show if pnListText did, so the answer does not
    // depend on the panel itself being on screen.
    return lblNoWindows->isVisibleTo(pnListText) ? lblNoWindows->text() : QString();
}

// Starts from the item's stored text and lays the window's style and angle over it; the place and
// the animation stay as the item has them. The angle is rounded to whole degrees, so 44.6 becomes
// 45. On false, out is untouched.
bool TTextEditPanel::focusedText(TTextInfo& out) const {
    TImageVideo* item = EditedItem();
    if (!item || !hEditTextWnd || g_nEditTextIndex < 0 || g_nEditTextIndex >= item->TextCount())
        return false;
    out = item->ArrTextInfo.at(g_nEditTextIndex);
    tx::ReadWindowTextParam(hEditTextWnd, g_nEditTextIndex, out.TextParam);
    out.nAngle = int(std::lround(TextWndGetAngle(hEditTextWnd, g_nEditTextIndex)));
    return true;
}

void TTextEditPanel::SetTextInVideoEditInfo(TImageVideo* item) {
    if (!item)
        return;
    if (m_hooks.showTimelinePlayer)
        m_hooks.showTimelinePlayer();
    // The backup comes before any edit can reach the item, since Cancel restores from
    // FBackTextInfo.
    item->BackUpTextInfo();
    item->BackUpVideoItem();
    m_initTexts = m_hooks.firstReadTexts ? m_hooks.firstReadTexts(item) : TArrTextInfo();
    // Reset looks up m_initTexts with the index of the item's own text, so a list of another
    // length cannot be used.
    if (m_initTexts.size() != item->TextCount()) // no style file to read: the texts at opening
        CopyTextInfoArray(m_initTexts, item->ArrTextInfo);
    ClearTextEditTempActionList();
    m_bTextEditStepAdded = false;
    m_bIsInEditStatus = true;
    m_itemSerial = item->Serial();
    m_effectTab = true; // the style tab is selected below
    lblEditText_TabStyleClick();
    loadPictures();
    {
        QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
        UpdateTextInfoToCtrl(nullptr);
        // The index is cleared before the windows are made: a TextWndFocused call during their
        // making sets it, and clearing it afterwards would lose that focus. For the same reason
        // the edit status and the serial are set earlier, as TextWndFocused finds the item through
        // them.
        g_nEditTextIndex = -1;
        const bool made = m_hooks.createWindows && m_hooks.createWindows(item);
        if (!made) {
            WriteLog(QStringLiteral("--------CreateTextWnd failed------"));
            // Said on the panel: its fields have no window to act on.
            lblNoWindows->setText(text("strTextNoWindows"));
            lblNoWindows->adjustSize();
        }
        lblNoWindows->setVisible(!made);
        mmText->setEnabled(made);
    }
    sbTextOption->verticalScrollBar()->setValue(0);
    setGeometry(parentWidget()->rect());
    // Laid out explicitly, because setGeometry with an unchanged size brings no resize event, and
    // the language may have changed while the panel was closed.
    layoutFrame();
    show();
    raise();
    if (m_hooks.editStateChanged)
        m_hooks.editStateChanged(true);
}

void TTextEditPanel::TextWndFocused(int i) {
    TImageVideo* item = EditedItem();
    if (!item)
        return;
    // An index out of range becomes -1, which empties the fields; the item then keeps its last
    // valid selection.
    g_nEditTextIndex = i >= 0 && i < item->TextCount() ? i : -1;
    if (g_nEditTextIndex >= 0)
        item->FSelectedTextIndex = g_nEditTextIndex;
    refillFromWindows();
}

void TTextEditPanel::TextWndTextChanged(int i, const QString& t) {
    if (!m_bIsInEditStatus || i != g_nEditTextIndex)
        return;
    QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
    // When the memo's own typing comes back as this event the texts are equal, and leaving the
    // memo alone keeps its cursor in place.
    if (mmText->toPlainText() != t)
        mmText->setPlainText(t);
}

void TTextEditPanel::TextWndResized(int i) {
    if (!m_bIsInEditStatus || i != g_nEditTextIndex || !hEditTextWnd)
        return;
    RD_VE_TEXT_PARAM p{};
    // A size of 0 means the text has no set size and its size field is hidden, so there is nothing
    // to show.
    if (!TextWndGetTextParam(hEditTextWnd, i, &p) || p.nFontSize == 0)
        return;
    QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
    m_fields->edFontSize->setText(QString::number(p.nFontSize));
}

void TTextEditPanel::memoMouseDown() {
    TTextInfo t;
    if (m_bIsSettingCtrlValue || !editingItem() || !focusedText(t))
        return;
    // The step is taken before the wording can change. Typing records none of its own, so this one
    // step covers what is typed after the press.
    AddTextEditTempAction();
    m_bTextMemoActive = true;
    // A memo that still shows the default text empties, so that typing replaces it; the window
    // keeps the default until then. Only the default itself: a text that differs in case is the
    // user's own.
    if (mmText->toPlainText() == t.strDefaultText) {
        QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
        mmText->clear();
    }
}

void TTextEditPanel::memoExit() {
    m_bTextMemoActive = false;
    TTextInfo t;
    if (m_bIsSettingCtrlValue || !editingItem() || !focusedText(t) || !mmText->toPlainText().isEmpty())
        return;
    {
        QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
        mmText->setPlainText(t.strDefaultText);
    }
    // The flag kept the textChanged handler from sending the default text, so it is sent here.
    TextWndUpdateText(hEditTextWnd, g_nEditTextIndex, t.strDefaultText);
}

// Works on a copy and leaves the item alone. Without windows the copy is returned unchanged;
// without an item the list is empty.
TArrTextInfo TTextEditPanel::windowTexts(TImageVideo* item) const {
    if (!item)
        return {};
    TArrTextInfo texts = item->ArrTextInfo;
    if (!hEditTextWnd)
        return texts;
    // Windows and texts are paired by index, and the shorter list sets the limit: with 3 texts and
    // 2 windows the third text is returned as stored.
    const int n = std::min<int>(TextWndGetWindowCount(hEditTextWnd), int(texts.size()));
    for (int i = 0; i < n; ++i) {
        TTextInfo& t = texts[i];
        // A window that cannot be read leaves its text's place, angle and edit mark as the item
        // has them.
        if (!tx::ReadWindowTextParam(hEditTextWnd, i, t.TextParam))
            continue;
        double l, tp, r, b;
        if (TextWndGetShowRect(hEditTextWnd, i, &l, &tp, &r, &b))
            t.rcPos = SLIDE_RECT{float(l), float(tp), float(r), float(b)};
        t.nAngle = int(std::lround(TextWndGetAngle(hEditTextWnd, i)));
        t.bEdit = 1;
    }
    return texts;
}

void TTextEditPanel::readWindowsBack(TImageVideo* item) {
    tl::TimelineEditor* ed = editor();
    if (!hEditTextWnd || !item || !ed)
        return;
    ed->TakePanelTexts(item, windowTexts(item));
}

void TTextEditPanel::setAnimation(TImageVideo* item, int index, int animation) {
    tl::TimelineEditor* ed = editor();
    if (!item || !ed || index < 0 || index >= item->TextCount())
        return;
    TArrTextInfo texts = item->ArrTextInfo;
    texts[index].nAnimation = animation;
    ed->TakePanelTexts(item, texts); // the step taken just before the change records it
}

void TTextEditPanel::AddTextEditTempAction() {
    TImageVideo* item = EditedItem();
    tl::TimelineEditor* editor = m_hooks.editor ? m_hooks.editor() : nullptr;
    if (!item || !editor)
        return;
    // The windows go into the item first, because the step is made from the item and would
    // otherwise miss the edits since the last read.
    readWindowsBack(item);
    std::unique_ptr<TActionStep> step = editor->EditStepOf(item);
    if (step->arrImgVideo.empty())
        return;
    m_tempActions.push_back(std::move(step));
    m_bTextEditStepAdded = true;
}

bool TTextEditPanel::UndoRedo(bool undo) {
    tl::TimelineEditor* editor = m_hooks.editor ? m_hooks.editor() : nullptr;
    if (!editor)
        return false;
    TImageVideo* item = EditedItem();
    // The step's inverse records the texts as the windows show them now.
    readWindowsBack(item);
    editor->AppendSteps(m_tempActions);
    const bool applied = undo ? editor->btnRebackClick() : editor->btnRecoverClick();
    if (!applied || !m_bIsInEditStatus)
        return applied;
    // The item is looked up again, since the step just applied may have removed it and the earlier
    // pointer may no longer hold.
    item = EditedItem();
    if (!item || !item->TimeLineItem()) {
        // The step took the edited item off the timeline: its windows have nothing to edit.
        closePanel();
        return applied;
    }
    // The windows must take the restored texts, or the next readWindowsBack would write the old
    // ones over them.
    if (hEditTextWnd && m_hooks.pushTextsToWindows)
        m_hooks.pushTextsToWindows(item->ArrTextInfo);
    refillFromWindows();
    return applied;
}

// Holds the setting flag, so that filling the fields sends nothing back to the window it was read
// from.
void TTextEditPanel::refillFromWindows() {
    QScopedValueRollback setting(m_bIsSettingCtrlValue, true);
    TTextInfo t;
    if (focusedText(t))
        UpdateTextInfoToCtrl(&t);
    else
        UpdateTextInfoToCtrl(nullptr);
}

void TTextEditPanel::ClearTextEditTempActionList() {
    m_tempActions.clear();
}

void TTextEditPanel::btnEditText_OKClick() {
    if (!m_bIsInEditStatus)
        return;
    sbTextOption->verticalScrollBar()->setValue(0);
    if (TImageVideo* item = EditedItem()) {
        if (tl::TimelineEditor* editor = m_hooks.editor ? m_hooks.editor() : nullptr)
            editor->AppendSteps(m_tempActions);
        ClearTextEditTempActionList();
        if (TimelineHost* host = TimelineHost::instance())
            host->SetProjectChanged();
        // The windows' texts, drawn into their pictures, go into the item.
        TArrTextInfo texts = windowTexts(item);
        if (m_hooks.saveTexts)
            m_hooks.saveTexts(texts);
        if (tl::TimelineEditor* ed = editor())
            ed->TakePanelTexts(item, texts);
        if (m_hooks.showTimelinePlayer)
            m_hooks.showTimelinePlayer();
        // Cleared before the captions are refreshed, because they are shown again only once the
        // panel no longer edits the item. From here EditedItem() gives null, so the local pointer
        // is used.
        m_bIsInEditStatus = false;
        item->RefreshText();
        if (m_hooks.refreshCaptions)
            m_hooks.refreshCaptions(item);
    }
    closePanel();
    if (m_hooks.afterClose)
        m_hooks.afterClose();
}

void TTextEditPanel::btnEditText_CancelClick() {
    if (!m_bIsInEditStatus)
        return;
    sbTextOption->verticalScrollBar()->setValue(0);
    if (m_hooks.showTimelinePlayer)
        m_hooks.showTimelinePlayer();
    if (TImageVideo* item = EditedItem()) {
        // As with OK, the edit status ends before the captions are made again.
        m_bIsInEditStatus = false;
        // The panel's steps are dropped: the texts of the opening come back without a step.
        TArrTextInfo texts;
        CopyTextInfoArray(texts, item->FBackTextInfo);
        for (TTextInfo& t : texts)
            t.strSaveImg_FullScreen.clear();
        if (tl::TimelineEditor* ed = editor())
            ed->TakePanelTexts(item, texts);
        item->RefreshText();
        if (m_hooks.refreshCaptions) // the restored texts' captions, shown again
            m_hooks.refreshCaptions(item);
    }
    ClearTextEditTempActionList();
    closePanel();
    if (m_hooks.afterClose)
        m_hooks.afterClose();
}

void TTextEditPanel::btnEditText_ResetClick() {
    TImageVideo* item = EditedItem();
    const int k = g_nEditTextIndex;
    if (!item || !hEditTextWnd || m_initTexts.isEmpty() || k < 0 || k >= item->TextCount() ||
        k >= m_initTexts.size())
        return;
    // A copy, so the values stay the same through all the calls below.
    const TTextInfo f = m_initTexts.at(k);
    // Without the setting flag: each field whose value changes pushes its first-read value.
    UpdateTextInfoToCtrl(&f);
    // The whole parameter is written as well, because the memo is filled under the flag and does
    // not send its text, and a field whose value did not change pushes nothing.
    TextWndUpdateTextParam(hEditTextWnd, k, f.TextParam);
    TextWndSetShowRect(hEditTextWnd, k, f.rcPos.Left, f.rcPos.Top, f.rcPos.Right, f.rcPos.Bottom);
    // The animation is kept in the item and not in the window, so it goes through the editor.
    setAnimation(item, k, f.nAnimation);
}

void TTextEditPanel::CloseEdit(bool bSave) {
    if (!m_bIsInEditStatus)
        return;
    if (bSave)
        btnEditText_OKClick();
    else
        btnEditText_CancelClick();
}

void TTextEditPanel::closePanel() {
    // The status and the serial are cleared before the windows are destroyed, so a focus or text
    // event sent meanwhile finds no edited item and returns early. The index is dropped last, once
    // the windows are gone.
    m_bIsInEditStatus = false;
    m_bTextMemoActive = false;
    m_itemSerial = 0;
    if (m_hooks.destroyWindows)
        m_hooks.destroyWindows();
    g_nEditTextIndex = -1;
    hide();
    if (m_hooks.editStateChanged)
        m_hooks.editStateChanged(false);
    if (TimelineHost* host = TimelineHost::instance())
        host->SetOptionBtnStatus();
}

bool TTextEditPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        // A hidden panel is not resized here; the next opening fits it to its parent.
        if (isVisible())
            setGeometry(parentWidget()->rect());
        return false;
    }
    // The press is not consumed: it goes on to the memo, which still places its cursor.
    if (watched == mmText->viewport() && event->type() == QEvent::MouseButtonPress)
        memoMouseDown();
    // Qt also sends FocusOut when the whole window loses activation, so an empty memo gets its
    // default text back then too.
    if (watched == mmText && event->type() == QEvent::FocusOut)
        memoExit();
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblEditText_TabStyle) {
            lblEditText_TabStyleClick();
            return true;
        }
        if (watched == lblEditText_TabEffect) {
            lblEditText_TabEffectClick();
            return true;
        }
    }
    if (watched == sbTextOption->viewport() && event->type() == QEvent::Resize)
        InitTextEditUIPosition();
    return QWidget::eventFilter(watched, event);
}

} // namespace tx
