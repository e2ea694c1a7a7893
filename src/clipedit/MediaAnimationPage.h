#pragma once
// The media animation tab of the clip property panel (pnMediaAnimation): the catalogue's
// animation tiles (kind 23, a grid the main window makes) over a strip with the duration slider
// (tbMediaAnimationDuration, 500ths of the item's length), its box ("%.2fs") and step buttons. A
// tile click or a new duration goes to the edited item's media at once and the preview plays it;
// OK stores the animation in the item's record.
#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QSlider;
class TRdImageButton;

namespace ce {

class ClipEditSession;

// An animation tile as the catalogue holds it.
struct MediaAnimationChoice {
    QString id;             // the tile's identity in the catalogue
    QString config;         // the animation file (empty for the "none" tile)
    QString cover;          // the tile's cover picture
    QString category;       // "55" exit, "56" entrance, "57" whole length
    bool available = false; // on disk
};

class MediaAnimationPage : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QString(const char* key)> text;
        // The tile grid of kind 23 on the page (made by the main window, which sends its clicks
        // to MediaAnimationDblClick); nullptr leaves the grid empty.
        std::function<QWidget*(QWidget* parent)> makeTiles;
        // The tab was shown: the catalogue of kind 23 is loaded when its list is empty.
        std::function<void()> shown;
    };
    MediaAnimationPage(QWidget* parent, ClipEditSession& session, Hooks hooks);

    // SetMediaAnimationTimeCtrlPos: the tile grid over the duration strip, for a page size.
    void SetMediaAnimationTimeCtrlPos(int width, int height);
    // The panel opened: the stored animation's duration (1 s when none), the controls in use
    // exactly when its file exists.
    void fill();
    void clearSelection();
    // The panel's Reset on this tab: no animation on the edited item, the duration back to 1 s
    // and its controls out of use.
    void resetPage();
    void tabShown();

    // A tile chosen (MediaAnimationMouseDown / MediaAnimationDblClick).
    void MediaAnimationDblClick(const MediaAnimationChoice& tile);
    // Sends a duration (0 removes the animation) and plays it in the preview.
    void SetMediaAnimationDuration(int64_t d);
    // Shows a duration in the box and the hidden time field, without sending.
    void SetedMediaAnimationDuration(int64_t d);
    void SettbMediaAnimationDurationPos(int64_t d);
    void SetMediaAnimationTimeCtrlEnabled(bool bEnabled);

    int64_t duration() const { return m_duration; } // m_MediaAnimationDurationTime, µs
    bool hasSelection() const { return m_hasSelection; }
    const MediaAnimationChoice& selection() const { return m_selection; }
    QSlider* durationBar() const { return tbMediaAnimationDuration; }
    QLineEdit* durationBox() const { return edMediaAnimationDurationTime; }
    TRdImageButton* stepButton(bool up) const { return up ? btnDurationValueUp : btnDurationValueDown; }
    QWidget* tiles() const { return m_tiles; }

protected:
    // A press on the tab's background or on the duration label (which passes presses on) gives
    // the focus to the tiles; a duration typed in the box is committed as the box loses it.
    void mousePressEvent(QMouseEvent* e) override;

private:
    int64_t itemLength() const;
    void commitBox();
    void step(int64_t delta);
    void sendAndPlay(bool exit, int64_t d);

    ClipEditSession& m_session;
    Hooks m_hooks;
    QWidget* m_tiles = nullptr; // sbMediaAnimation
    QLabel* lblMediaAnimationDuration = nullptr;
    QSlider* tbMediaAnimationDuration = nullptr;
    QLineEdit* edMediaAnimationDurationTime = nullptr;
    TRdImageButton* btnDurationValueUp = nullptr;
    TRdImageButton* btnDurationValueDown = nullptr;
    MediaAnimationChoice m_selection; // g_SelectMediaAnimation
    bool m_hasSelection = false;
    int64_t m_duration = 1000000;
    bool m_filling = false;
};

} // namespace ce
