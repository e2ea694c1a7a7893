#pragma once
// A caption beside a button of the timeline's tool strip. Press, enter and leave on the caption
// give the button another normal picture and the caption another colour; a click on it runs the
// button's command while the button is enabled. Optionally the button's own press, enter and
// leave colour the caption as well.
#include "timeline/TimelineGlobals.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class TRdImageButton;

namespace tl {
enum class ToolLabelEvent { Press, Enter, Leave };

// What an event does: the button's new normal picture (empty: unchanged) and the caption's
// colour (0x00BBGGRR).
struct ToolLabelLook {
    QString picture;
    TColor colour = 0;
};

// The caption colours of the tool strip.
inline constexpr TColor kToolLabelPressed = 16754786; // 0xFFA862
inline constexpr TColor kToolLabelHover = 16766129;   // 0xFFD4B1
inline constexpr TColor kToolLabelNormal = 10263708;  // 0x9C9C9C
inline constexpr TColor kToolLabelDisabled = 4473924; // 0x444444

// The colour a caption takes from its button's state.
inline TColor toolLabelStateColour(bool buttonEnabled) {
    return buttonEnabled ? kToolLabelNormal : kToolLabelDisabled;
}

// The speech buttons' captions: hover picture and light colours under the pointer, the normal
// picture and grey when it leaves; nothing while the button is disabled. From the button itself
// only the colour changes.
std::optional<ToolLabelLook> speechLabelLook(ToolLabelEvent event, bool buttonEnabled,
                                             const QString& normalPicture, const QString& hoverPicture);
std::optional<ToolLabelLook> speechButtonLook(ToolLabelEvent event, bool buttonEnabled);

// Sets a caption's text colour (0x00BBGGRR).
void SetToolLabelColour(QLabel* label, TColor colour);
} // namespace tl

class TToolBarLabel : public QObject {
    Q_OBJECT
public:
    // The look of an event for the button's state; nothing: the event changes nothing.
    using Look = std::function<std::optional<tl::ToolLabelLook>(tl::ToolLabelEvent, bool buttonEnabled)>;
    // click: the button's command.
    TToolBarLabel(TRdImageButton* button, QLabel* label, Look look, std::function<void()> click);

    // The button's own press, enter and leave colour the caption by buttonLook.
    void FollowButton(Look buttonLook);

    void LabelClick();
    void LabelEvent(tl::ToolLabelEvent event);
    // The caption's colour (0x00BBGGRR).
    void SetColour(TColor colour);

    TRdImageButton* button() const { return m_button; }
    QLabel* label() const { return m_label; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void apply(const std::optional<tl::ToolLabelLook>& look);

    TRdImageButton* m_button;
    QLabel* m_label;
    Look m_look, m_buttonLook;
    std::function<void()> m_click;
    bool m_pressed = false;
};
