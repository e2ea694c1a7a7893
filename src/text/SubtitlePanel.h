#pragma once
// The subtitle panel (pnAddNewSubtitle): the "edit" tab with the subtitle list and the buttons
// that insert a subtitle, load a subtitle file and export the subtitles; the "style" tab with
// the current subtitle's style fields (the text panel's: font, colour, size, bold, italic,
// underline, alignment, opacity, stroke, shadow), the position fields of its centre, the style
// tiles (presets and the user's own, which carry a close box), "save as preset" and "apply to
// all". The panel only shows and asks: the main window does the work through its signals.
#include "core/TextParamRecord.h"
#include "text/SubtitleList.h"

#include <QWidget>
#include <functional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
namespace tx {
class TTextStyleFields;
}

struct SubtitleStyleTile {
    QString file, picture, name;
    bool user = false;
};

class TSubtitlePanel : public QWidget {
    Q_OBJECT
public:
    // text: the language text of a key of the main window's section (empty: the default).
    // fonts: the installed fonts for the font list; pickColour: the colour dialog, opened with
    // the colour, false when cancelled.
    TSubtitlePanel(QWidget* parent, std::function<QString(const QString&, const QString&)> text,
                   std::function<QStringList()> fonts = {}, std::function<bool(uint32_t&)> pickColour = {});

    TSubtitleList* List() const { return m_list; }
    void ShowEditTab();
    void ShowStyleTab();
    bool IsStyleTab() const;

    // Position fields: the centre in player pixels; the hints keep the last accepted values.
    void SetPosition(int x, int y);
    QPoint Position() const; // the fields read as numbers (a bad text gives the last value)
    QLineEdit* PosX() const { return m_edX; }
    QLineEdit* PosY() const { return m_edY; }

    // The style fields (the same fields as the text panel's) show a subtitle's record (nil: the
    // empty fields); nothing goes out while they are filled.
    void FillStyle(const RD_VE_TEXT_PARAM* p);
    tx::TTextStyleFields* StyleFields() const { return m_fields; }
    // The size field shows the window's new size (nothing goes out).
    void ShowFontSize(int size);

    void SetStyleTiles(const QList<SubtitleStyleTile>& tiles);
    const QList<SubtitleStyleTile>& StyleTiles() const { return m_tiles; }
    int SelectedStyle() const { return m_selectedStyle; }
    void SelectStyle(int index);
    // Enabled when the current subtitle's track holds more than one subtitle.
    void SetApplyToAllEnabled(bool enabled);
    QPushButton* ApplyToAllButton() const { return m_btnApplyAll; }

signals:
    void insertRequested();
    void loadFileRequested();
    void exportRequested();
    void closeRequested();
    void positionEdited(QPoint centre);
    void resetPositionRequested();
    void styleTileClicked(int index);
    void deleteUserStyleRequested(int index);
    void saveStyleRequested();
    void applyToAllRequested();
    // A style field changed (prop: a tx::TextProp; font: the chosen name for the font list).
    void styleEdited(int prop, int value, const QString& font);
    void styleSliderPressed(); // the opacity knob's press: the drag's one undo step
    void styleSizeApplied();   // a new size reached the window: the subtitle's box follows it

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Builds the two tabs' controls and their layout, once, at creation.
    void InitNewSubtitleUIPosition();
    QPushButton* button(const char* name, const QString& caption);
    void applyField(QLineEdit* field);
    void layoutStyle();
    void commitTypedValues();

    std::function<QString(const QString&, const QString&)> m_text;
    std::function<QStringList()> m_fonts;
    std::function<bool(uint32_t&)> m_pickColour;
    bool m_bIsSettingCtrlValue = false;
    QScrollArea* m_stylePage = nullptr; // sbNewSubtitleStyle
    QWidget* m_styleContent = nullptr;
    QWidget* pnSubtitleParam = nullptr;
    QWidget* pnSubtitlePos = nullptr;
    QLabel* m_posTip = nullptr;
    QLabel* m_styleTip = nullptr;
    tx::TTextStyleFields* m_fields = nullptr;
    TSubtitleList* m_list = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton *m_tabEdit = nullptr, *m_tabStyle = nullptr, *m_btnApplyAll = nullptr;
    QLineEdit *m_edX = nullptr, *m_edY = nullptr;
    QListWidget* m_styles = nullptr;
    QList<SubtitleStyleTile> m_tiles;
    int m_selectedStyle = -1;
};
