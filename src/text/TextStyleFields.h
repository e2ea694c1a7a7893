#pragma once
// The style fields that the text panel and the subtitle panel share: font list (with its name
// label and drop-down button), text colour, size, bold, italic, underline, the six alignment
// buttons, the opacity row, stroke size and colour, shadow and its colour; the text panel adds
// rotation and the box colour. The fields only show values and report what the user changed;
// each panel sends the change through its own target (TextStyleModel) and places the rows.
#include "core/TextParamRecord.h"
#include "text/TextStyleModel.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;
class TMySpinEdit;
class TRdImageButton;

namespace tx {

class TTextStyleFields : public QObject {
    Q_OBJECT
public:
    enum class Panel { Text, Subtitle };
    struct Hooks {
        std::function<QStringList()> fonts;
        // The colour dialog, opened with colour; false when cancelled.
        std::function<bool(uint32_t& colour)> pickColour;
        // The common change path of the panel (font: the name; others: the value).
        std::function<void(TextProp prop, int value, const QString& font)> change;
        std::function<void()> sliderPressed; // a knob's press: the drag's one undo step
        // A size (or stroke size) reached the window: the panel follows the window's new size.
        std::function<void(TextProp prop)> sizeApplied;
        // A press on a row panel or the parameter panel, after the typed slider values were
        // committed: the panel moves the focus away (committing the rest).
        std::function<void(QWidget* row)> rowPressed;
        // The caption of a row label, by its object name.
        std::function<QString(const QString& name)> text;
    };
    // The fields are made in pnParam; setting is the panel's flag that is set while the program
    // writes the fields (no change goes out then).
    TTextStyleFields(QWidget* pnParam, Panel panel, bool& setting, Hooks hooks);

    Panel Kind() const { return m_panel; }
    // The object name of a field of this panel ("edFontSize" → "edFontSize_Subtitle", …).
    QString NameOf(const char* textPanelName) const;

    // Fills the fields from a record; angle for the rotation row. Nil: the empty panel (font 0,
    // the colours of the panel, stroke 1, no shadow, size 1, opacity 100, rotation 0, the style
    // buttons off, no alignment).
    void Fill(const RD_VE_TEXT_PARAM* p, int angle = 0);
    void ShowAlignment(int value); // -1: none pressed
    void SetBoxColour(uint32_t colour);
    // A row caption by the text panel's name of it ("lblSizeTip", "lblShadow", …).
    QLabel* Tip(const char* textPanelName) const;
    // Places the rows (captions in the column at labelLeft, fields from fieldLeft) from top down
    // within width; returns the bottom of the last row.
    int PlaceRows(int labelLeft, int fieldLeft, int top, int width);
    // Skin pictures of the fields (again after a skin change).
    void LoadPictures();
    // The step buttons beside the size fields and the opacity/rotation boxes.
    void PlaceSpinButtons();
    // The typed values of the slider boxes go in (only the opacity one when row is its row).
    void CommitSliderBoxes(QWidget* row);
    void CommitSliderBox(QSlider* slider, QLineEdit* box);

    QWidget* pnParam;
    QComboBox* cmbFont = nullptr;
    QLabel* lblFont = nullptr;         // the chosen name, in its own font
    TRdImageButton* btnFont = nullptr; // opens and closes the list
    QLabel* pnColorText = nullptr;
    QLabel* pnColorStroke = nullptr;
    QLabel* pnColorShadow = nullptr;
    QLabel* pnBoxColor = nullptr; // text panel only (hidden)
    TMySpinEdit* edFontSize = nullptr;
    TMySpinEdit* edStrokeSize = nullptr;
    TRdImageButton* btnBold = nullptr;
    TRdImageButton* btnItalic = nullptr;
    TRdImageButton* btnUnderLine = nullptr;
    TRdImageButton* chkShadow = nullptr;
    QList<TRdImageButton*> alignButtons; // in the order of their values
    QSlider* tbTrans = nullptr;
    QLineEdit* editTrans = nullptr;
    QSlider* tbRotate = nullptr; // text panel only
    QLineEdit* editRotate = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void change(TextProp prop, int value, const QString& font = QString());
    void setStyleButton(TRdImageButton* b, const QString& stem, bool on);
    void setShadowBox(bool on);
    void setSwatch(QLabel* swatch, uint32_t colour);
    void pickInto(QLabel* swatch, TextProp prop);
    void sizeChanged(TMySpinEdit* edit, TextProp prop);
    void showFontName();
    void toggleFontList();
    void sliderRow(const char* row, const char* tb, const char* edit, const char* reset, const char* up,
                   const char* down, int max, int resetTo, TextProp prop, QSlider*& slider, QLineEdit*& box);
    void sliderMoved(QSlider* slider, QLineEdit* box, TextProp prop, int resetTo, QWidget* reset);
    QLabel* swatch(const char* name, TextProp prop);
    TMySpinEdit* spin(const char* name, const char* up, const char* down, TextPropRange range, TextProp prop);

    Panel m_panel;
    bool& m_setting;
    Hooks m_hooks;
    QMap<QString, QLabel*> m_tips;
    QList<QWidget*> m_sliderRows;
    QMap<TMySpinEdit*, QPair<TRdImageButton*, TRdImageButton*>> m_spinButtons;
    QMap<QLineEdit*, QPair<TRdImageButton*, TRdImageButton*>> m_sliderArrows;
};

} // namespace tx
