#pragma once
// The scale and position rows of the Video page, for every picture the panel edits (a main-track
// clip or picture, and a picture over the video on picture-in-video and animation rows): the scale
// slider (hundredths of a percent of the cropped, turned picture fitted into the player), the X/Y
// position boxes in player pixels with their value buttons and reset, and, over the video only,
// the keep-aspect check box. Each acts on the edited item at once (its picture rectangle, the
// engine media's show rectangle, its keyframes and the player's frame); the panel's OK stores the
// item as one undo step and Cancel restores it.
#include "core/UIStructAndFunction.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class TImageVideo;
class TRdImageButton;

namespace ce {

class ClipEditSession;
class SliderRow;

class PipScaleRows : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString(const char*)> text; // language text, section "frmMain"
        std::function<QSize()> playerSize;        // the timeline player (W x H)
    };
    PipScaleRows(ClipEditSession& session, Hooks hooks, QWidget* page);

    // Fills the rows from the edited item and shows them for an item with a picture.
    void load();
    // Places the rows from top (page coordinates); returns the bottom of the last one.
    int layoutRows(int top);
    void loadPictures();

    SliderRow* scaleRow() const { return m_scale; }
    QLineEdit* positionBox(bool y) const { return y ? edPictureInVideoPos_Y : edPictureInVideoPos_X; }
    TRdImageButton* positionButton(bool y, bool up) const;
    TRdImageButton* positionReset() const { return btnReset_PictureInVideoPos; }
    QCheckBox* keepAspectBox() const { return chkKeepAspect_PictureInVideo; }

    // tbPictureInVideoScaleChange: the picture takes the scale about its centre.
    void tbPictureInVideoScaleChange(int position);
    void btnReset_PictureInVideoScaleClick();
    // Centres the picture, its size kept.
    void btnReset_PictureInVideoPosClick();
    // Applies the typed position of the X (or Y) box.
    void edPictureInVideoPosEnterInput(bool y);
    // A value button: the box's whole number plus delta, then applied.
    void stepPosition(bool y, int delta);
    void chkKeepAspect_PictureInVideoClick();
    // The player's frame moved or resized the picture: the scale and the boxes follow it.
    void PictureEditedOnPlayer();
    // The picture was turned through the panel (its turn buttons or its rotation row).
    void Turned();
    // The player changed size: the position boxes count its pixels, so they say the picture's place
    // in the new ones (a value typed back then moves nothing).
    void PlayerResized();
    // The panel's Reset on the Video page: keep aspect on (over the video), the scale's reset,
    // the picture centred.
    void resetPage();
    // The scale in percent a player rectangle shows the item's picture at (turned by nAngle); 100
    // without an item, and within 0.2 of 100 exactly 100.
    double GetPictureInVideoScalePercent(const TImageVideo* item, const SLIDE_RECT& rect, int nAngle) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The edited item has these rows.
    bool forItem() const;
    bool active() const;
    QSizeF player() const;
    void baseSize(float& width, float& height) const;
    // The picture rectangle to the item, its engine media, its keyframes and the player's frame.
    void setRect(const SLIDE_RECT& rect);
    // The place of the edited picture as the player draws it at the play-head: keyframes included,
    // turned. The position boxes show and take its top-left corner.
    SLIDE_RECT drawnRect() const;
    void showPosition();
    int resetTarget() const;

    ClipEditSession& m_session;
    Hooks m_hooks;
    bool m_filling = false; // g_bIsSettingCtrlValue for these rows
    QLabel* lblPictureInVideoScaleTip = nullptr;
    SliderRow* m_scale = nullptr;
    QLabel* lblPictureInVideoPosTip = nullptr;
    QWidget* pnPictureInVideoPos = nullptr;
    QLineEdit* edPictureInVideoPos_X = nullptr;
    QLineEdit* edPictureInVideoPos_Y = nullptr;
    TRdImageButton *btnVideoPosXValueUp = nullptr, *btnVideoPosXValueDown = nullptr;
    TRdImageButton *btnVideoPosYValueUp = nullptr, *btnVideoPosYValueDown = nullptr;
    TRdImageButton* btnReset_PictureInVideoPos = nullptr;
    QCheckBox* chkKeepAspect_PictureInVideo = nullptr;
};

} // namespace ce
