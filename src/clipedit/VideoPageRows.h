#pragma once
// The Video page's rows below its sliders: reverse play, the quarter turns, the flips and the
// clip's background (colour, blurred copy or picture). Each control acts on the edited item at
// once (ClipVideoActions.h); the colour and file dialogs can be replaced (tests answer them).
#include "clipedit/ClipVideoActions.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace ce {

class ClipEditSession;
class SliderRow;

class VideoPageRows : public QWidget {
    Q_OBJECT
public:
    VideoPageRows(ClipEditSession& session, SliderRow* rotation, std::function<QString(const char*)> text,
                  QWidget* page);

    // Fills the rows from the edited item (SetVideoEditInfo) and shows those its kind has.
    void load();
    // Places the rows from top (page coordinates); returns the bottom of the last one.
    int layoutRows(int top);

    void btnReversePlayClick();
    void btnRotateLeftClick(bool left);
    void btnHFlipClick(bool horizontal);
    // rdBKColorClick: bAsk for the check box, its caption and the swatch (a second click opens
    // the colour dialog); the other kinds as their captions do.
    void rdBKColorClick(bool bAsk);
    void rdBKGAUSSClick();
    // rdBKImageClick: bAsk for a click on an already chosen picture kind (opens the file dialog).
    void rdBKImageClick();
    // The panel's Reset on the Video page: the clip plays forwards again (its cut range mirrored
    // back), unflipped, on a black background.
    void resetPage();

    int bkType() const { return m_bkType; }
    QColor bkColour() const { return m_bkColour; }

    ReverseSupport reverse;
    // The colour dialog: true with the chosen colour, false when cancelled.
    std::function<bool(QColor& colour)> chooseColour;
    // The open-file dialog for a picture: the file, or empty when cancelled.
    std::function<QString()> choosePicture;

private:
    void SetVideoBkType(int nType);
    void SetVideoBkImage(const QString& file);
    QLabel* tip(const char* key);

    ClipEditSession& m_session;
    SliderRow* m_rotation;
    std::function<QString(const char*)> m_text;
    QList<QLabel*> m_tips;
    QLabel* lblReversePlay = nullptr;
    QCheckBox* btnReversePlay = nullptr;
    QLabel* lblFlipTip = nullptr;
    QPushButton* btnRotateLeft = nullptr;
    QPushButton* btnRotateRight = nullptr;
    QPushButton* btnHFlip = nullptr;
    QPushButton* btnVFlip = nullptr;
    QLabel* lblBkTypeTip = nullptr;
    QPushButton* rdBKColor = nullptr;
    QPushButton* spBKColor = nullptr;
    QPushButton* rdBKGAUSS = nullptr;
    QPushButton* rdBKImage = nullptr;
    QLabel* imgBKImage = nullptr;
    bool g_bEditHFlip = false, g_bEditVFlip = false;
    int m_bkType = 0;
    QColor m_bkColour = Qt::black;
    QString g_strEditBKImage;
};

} // namespace ce
