#pragma once
// One member of the property-slider family as a widget: the hidden track bar holding the value
// (tbX), the drawn slider (row panel pnX with track imgXBK, fill imgXTop and thumb btnXSlip), the
// number box (imgXEditBk, value box, imgXBtnBk with the two value buttons) and the reset button.
// The member's row of the table gives range, default, step and the box's text and keys. The
// owner does the engine part of the apply step on applied(); a commit of typed text, a drag, a
// value button or the reset button all end in the one apply step.
#include "clipedit/SliderMembers.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QSlider;
class TRdImageButton;

namespace ce {

class SliderRow : public QWidget {
    Q_OBJECT
public:
    SliderRow(Member member, QWidget* parent);

    Member member() const { return m_info.id; }
    const MemberInfo& info() const { return m_info; }
    int position() const;
    // Sets the track bar's position; the apply step runs when it changes.
    void setPosition(int position);
    bool isDragging() const { return m_mouseDown; }

    QSlider* trackBar() const { return m_tb; }
    QLineEdit* valueBox() const { return m_box; }
    QWidget* rowPanel() const { return m_panel; }
    QWidget* track() const { return m_track; }
    TRdImageButton* thumb() const { return m_thumb; }
    TRdImageButton* upButton() const { return m_up; }
    TRdImageButton* downButton() const { return m_down; }
    TRdImageButton* resetButton() const { return m_reset; }
    // Thumb, value box, arrows and reset button taken in or out of use together.
    void SetRowEnabled(bool on);

    // Loads the skin pictures of the thumb, the number box and the buttons (the skin folder is
    // known once the main window has loaded its pictures).
    void loadPictures();

    // Commits the value box as its exit does (EditChangeTB / EditChangeTBFloat, then a blank box
    // shows the position again).
    void commitBox();

signals:
    // The apply step's engine part: the position changed by any means.
    void applied(int position);
    // A refused key was typed into the value box (the beep).
    void keyRefused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyStep(int position);
    void placeThumb();
    void pressTrack(int x);
    void commitText(bool leaving);

    MemberInfo m_info;
    QSlider* m_tb = nullptr;
    QWidget* m_panel = nullptr;
    QWidget* m_track = nullptr;
    QWidget* m_fill = nullptr;
    TRdImageButton* m_thumb = nullptr;
    QLabel* m_editBk = nullptr;
    QLineEdit* m_box = nullptr;
    QLabel* m_btnBk = nullptr;
    TRdImageButton* m_up = nullptr;
    TRdImageButton* m_down = nullptr;
    TRdImageButton* m_reset = nullptr;
    bool m_mouseDown = false; // m_bMouseDown
    int m_mouseDownX = 0;     // m_MouseDownX
    bool m_selectOnClick = true;
};

// The skin pictures of a number box's up or down button (btnSetValueUp / btnSetValueDown).
void LoadValueButtonPictures(TRdImageButton* button, bool up);

// One number box of the property panel: the button background 4 px right of the edit background
// at its top, the up button centred on it near its top and the down button right below, and the
// skin pictures of all four ("@2x" files on a dense screen).
void InitImageAndBtnBK(QLabel* editBk, QLabel* btnBk, TRdImageButton* up, TRdImageButton* down);

} // namespace ce
