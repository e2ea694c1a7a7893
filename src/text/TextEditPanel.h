#pragma once
// The text panel (pnEditText) of the property area: a text item is edited while its texts are
// live windows over the player. The memo and the style fields edit the focused window, the
// effect tiles pick its caption animation; OK keeps the edit as undo steps, Cancel puts the
// texts of the moment of opening back, Reset gives the focused text its first-read values.
// The main window does what needs the player and the engine through the hooks.
#include "core/UIStructAndFunction.h"
#include "text/TextStyleModel.h"
#include "text/TextTileLists.h"
#include "textctrl/TextCtrl.h"
#include "timeline/UndoStore.h"

#include <QList>
#include <QMap>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QSlider;
class TImageVideo;
class TMySpinEdit;
class TRdImageButton;
namespace tl {
class TimelineEditor;
}

namespace tx {

// The focused text when a text item opens: the last plain text (type 0), replaced by the item's
// selected text when that index is in range; -1 when neither gives one.
int FocusCandidate(const TArrTextInfo& texts, int selectedIndex);

class TTextEffectTile;
class TTextStyleFields;

class TTextEditPanel : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString(const QString& section, const QString& key)> text; // language texts
        std::function<tl::TimelineEditor*()> editor;
        std::function<void(bool editing)> editStateChanged; // pnEdit shows the panel or the project
        // CreateEditTextWnd: the item's windows over the timeline's player with their handlers,
        // its captions hidden; false when the style file gave no window.
        std::function<bool(TImageVideo*)> createWindows;
        // SaveTextInfo(texts, true): the windows read back into the texts and rendered, then
        // destroyed (the texts are a copy the panel hands to the timeline's editor).
        std::function<void(TArrTextInfo&)> saveTexts;
        std::function<void()> destroyWindows;
        // The pictures the item's texts lack are drawn and its captions made again (and shown,
        // once the panel no longer edits it).
        std::function<void(TImageVideo*)> refreshCaptions;
        std::function<void()> showTimelinePlayer;        // SwithcMainPlay(true)
        std::function<void()> afterClose;                // IsShowSelectedVideoUpLayer
        std::function<void(TImageVideo*)> previewEffect; // the texts played with their effects
        // The item's texts as its style file first gives them (Reset goes back to these).
        std::function<TArrTextInfo(TImageVideo*)> firstReadTexts;
        std::function<QStringList()> fonts;
        // The colour dialog, opened with colour; false when cancelled.
        std::function<bool(uint32_t& colour)> pickColour;
        std::function<void()> hideGuideLines; // the player overlay's alignment guide lines
        // UpdateArrTextInfoToEditCtrl: the texts pushed into the open windows.
        std::function<void(const TArrTextInfo&)> pushTextsToWindows;
    };
    // windows and editIndex: the main window's hEditTextWnd and g_nEditTextIndex.
    TTextEditPanel(QWidget* pnEdit, HTEXTWND& windows, int& editIndex, Hooks hooks);
    ~TTextEditPanel() override;

    bool IsInEditStatus() const { return m_bIsInEditStatus; }
    TImageVideo* EditedItem() const;
    bool TextMemoActive() const { return m_bTextMemoActive; }       // g_bTextMemoActive
    bool TextEditStepAdded() const { return m_bTextEditStepAdded; } // g_bTextEditStepAdded
    const TActionList& TempActions() const { return m_tempActions; }
    TextStyleModel& Model() { return m_model; }
    // The panel's line when the item has no text windows (empty otherwise).
    QString NoWindowsText() const;

    void SetTextInVideoEditInfo(TImageVideo* item);
    // Fills the fields from a text (nil: the empty panel). The change handlers act unless the
    // caller holds the setting flag.
    void UpdateTextInfoToCtrl(const TTextInfo* pText);
    void btnEditText_OKClick();
    void btnEditText_CancelClick();
    void btnEditText_ResetClick();
    void CloseEdit(bool bSave);
    // An undo step of the item as the windows show it now, kept until the panel closes.
    void AddTextEditTempAction();
    void ClearTextEditTempActionList();
    // Undo (or redo) while the panel is open: the edit's steps so far join the undo list, the step
    // is applied, and the windows and the fields show the texts it put back. False when nothing
    // was applied.
    bool UndoRedo(bool undo);

    // The window set's events, passed on by its handlers.
    void TextWndFocused(int i);
    void TextWndTextChanged(int i, const QString& text);
    void TextWndResized(int i);

    void lblEditText_TabStyleClick();
    void lblEditText_TabEffectClick();
    bool EffectTabShown() const;

    // The effect tiles from "Setting.ini" of folder; names from the language section "TextEffect".
    void LoadTextEffectList(const QString& folder);
    void ReposTextEffectList();
    void RefreshTextEffectHints(); // the tiles' captions and hints, in the language in use
    const QList<TextEffectTile>& TextEffects() const { return m_effects; }
    int SelectedTextEffect() const { return m_selectedEffect; } // tile index, -1 when none
    void TextEffectMouseDown(int tile);
    void TextEffectDblClick(int tile);

    void InitTextEditUIPosition();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A change of the interface language while the panel is open: its tabs, rows and buttons read
    // their words again and are laid out for them, as an opening does.
    void changeEvent(QEvent* event) override;

private:
    void buildRows();
    void loadPictures();
    void layoutFrame();
    void change(TextProp prop, int value, const QString& font = QString());
    void selectEffectTile(int tile);
    // A pressed tile becomes the selected one and the list takes the focus; false for no tile.
    bool takeEffectTile(int tile);
    void refillFromWindows();
    void memoMouseDown();
    void memoExit();
    bool focusedText(TTextInfo& out) const;
    // The item's texts as the windows show them (a copy), handed to the timeline's editor, the
    // item's one writer; the panel's own steps record them.
    TArrTextInfo windowTexts(TImageVideo* item) const;
    void readWindowsBack(TImageVideo* item);
    // The item's text index takes the effect (animation), through the editor.
    void setAnimation(TImageVideo* item, int index, int animation);
    tl::TimelineEditor* editor() const { return m_hooks.editor ? m_hooks.editor() : nullptr; }
    void closePanel();
    QString text(const char* key) const;
    bool editingItem() const; // windows, an item and a focused text

    HTEXTWND& hEditTextWnd;
    int& g_nEditTextIndex;
    Hooks m_hooks;
    TextStyleModel m_model;
    bool m_bIsInEditStatus = false;
    bool m_bIsSettingCtrlValue = false;
    bool m_bTextMemoActive = false;
    bool m_bTextEditStepAdded = false;
    uint64_t m_itemSerial = 0;
    TArrTextInfo m_initTexts; // ArrTextInfoInit: the texts as first read at opening
    TActionList m_tempActions;
    QString m_picturesDir;

    QLabel* lblEditText_TabStyle = nullptr;
    QLabel* lblEditText_TabEffect = nullptr;
    QWidget* img_SelectLine = nullptr;
    QWidget* pnEditText = nullptr;
    QScrollArea* sbTextOption = nullptr;
    QWidget* m_content = nullptr;
    QWidget* pnListText = nullptr;
    QLabel* lblTextTip = nullptr;
    QPlainTextEdit* mmText = nullptr;
    QWidget* spmmTextBK = nullptr;
    QLabel* lblNoWindows = nullptr;
    QWidget* pnTextParam = nullptr;
    TTextStyleFields* m_fields = nullptr; // the style fields, shared with the subtitle panel
    QWidget* sbTextEffect = nullptr;
    TRdImageButton* btnEditText_OK = nullptr;
    TRdImageButton* btnEditText_Cancel = nullptr;
    TRdImageButton* btnEditText_Reset = nullptr;

    QList<TextEffectTile> m_effects;
    QList<TTextEffectTile*> m_effectTiles;
    int m_selectedEffect = -1;
    bool m_effectTab = false;
};

} // namespace tx
