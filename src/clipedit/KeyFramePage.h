#pragma once
// The keyframe tab of the clip property panel (pnEdit_Video_TabKeyFrame): the jump, add and
// delete buttons, the rotation, transparency and scale rows and the two position boxes, and the
// keyframe commands that act on the edited item (add at the play-head, delete, jump, select by
// time). Each change is a new keyframe list handed to the timeline's editor, which writes it and
// has the engine show it at once; OK records it with the panel's other changes.
#include "clipedit/KeyFrameRules.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class TImageVideo;
class TRdImageButton;

namespace ce {

class ClipEditSession;
class SliderRow;

class KeyFramePage : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString(const char* key)> text; // language text, section "frmMain"
        std::function<QSize()> playerSize;            // the timeline player pnPlay
    };
    KeyFramePage(QWidget* parent, ClipEditSession& session, Hooks hooks);

    // InitKeyFrameUIPosition: the rows laid out for a page width.
    void InitKeyFrameUIPosition(int width);

    // AddKeyFrameItemToLineTime: a keyframe at the play-head on the edited item, carrying the
    // source control's one value.
    void AddKeyFrameItemToLineTime(KeyFrameSource source, int value);
    void btnKeyFrame_DelClick();
    // Jumps to the previous (bPrevious) or next keyframe.
    void btnKeyFrame_LeftClick(bool bPrevious);
    // Selects the keyframe within 400 ms of t (µs from the item's start) and sets the buttons.
    void SetKeyFrameBtnState(int64_t t);
    void SendkeyFrameCode(bool bIsReset);
    void KeyFrameIsDown(bool bState);
    void KeyFrameViewManage();
    // The panel opened for an item: the tab shows its selected keyframe or the defaults.
    void fill();
    // The edited item has keyframes and one of them is selected.
    bool KeyFrameSelected() const;
    // The panel's Reset on this tab: the selected keyframe back to full size, no offset, no turn
    // and opaque, the tab showing those values; the caller sends the keyframes.
    void ResetCurrentKeyFrame();
    void btnLocalResetClick();
    // A position box's ±1 px button (btnPosXValueUp, ...): the box's value moved and committed.
    void positionStep(bool y, int delta);
    // The skin pictures of the rows and the position boxes' buttons.
    void loadPictures();

    SliderRow* row(Member m) const;
    QLineEdit* positionBox(bool y) const { return y ? edtKeyFrameVideoY : edtKeyFrameVideoX; }
    TRdImageButton* button(const char* name) const;

private:
    TImageVideo* item() const;
    QSize player() const;
    void valueChanged(KeyFrameSource source, int value);
    void positionEntered(bool y);
    // The selected keyframe of the edited item changed by change: the item takes the new list
    // through the session (the timeline's editor writes it). False when none is selected.
    bool editSelected(const std::function<void(KEYFRAME_DATA&)>& change);

    ClipEditSession& m_session;
    Hooks m_hooks;
    bool m_filling = false; // g_bIsSettingCtrlValue while the tab is filled
    TRdImageButton* btnKeyFrame_Left = nullptr;
    TRdImageButton* btnKeyFrame_Add = nullptr;
    TRdImageButton* btnKeyFrame_Del = nullptr;
    TRdImageButton* btnKeyFrame_Right = nullptr;
    SliderRow* m_rotate = nullptr;
    SliderRow* m_trans = nullptr;
    SliderRow* m_scale = nullptr;
    QLabel* lblRotate = nullptr;
    QLabel* lblTrans = nullptr;
    QLabel* lblKeyScale = nullptr;
    QLabel* lblLocation = nullptr;
    QWidget* pnEditVideo_KeyFrameLocal = nullptr;
    QLineEdit* edtKeyFrameVideoX = nullptr;
    QLineEdit* edtKeyFrameVideoY = nullptr;
    TRdImageButton* btnLocalReset = nullptr;
    TRdImageButton *btnPosXValueUp = nullptr, *btnPosXValueDown = nullptr;
    TRdImageButton *btnPosYValueUp = nullptr, *btnPosYValueDown = nullptr;
};

} // namespace ce
