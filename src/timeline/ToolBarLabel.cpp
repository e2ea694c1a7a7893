/*
 * Makes a text caption and its picture button react to the mouse as one control. An event filter
 * turns presses, enters and leaves into requests to a look function, whose answer is a picture for
 * the button and a colour for the caption, or nothing. The free functions compute such answers
 * without keeping state. The filter passes the events on, so both widgets still handle them.
 */
#include "timeline/ToolBarLabel.h"

#include "core/DpiScale.h"
#include "timeline/TimelineSkin.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace tl {

// An empty optional means "change nothing", while an empty picture name still sets the colour and
// leaves the button's picture alone.
std::optional<ToolLabelLook> speechButtonLook(ToolLabelEvent event, bool buttonEnabled) {
    if (!buttonEnabled)
        return std::nullopt;
    switch (event) {
    case ToolLabelEvent::Press:
        return ToolLabelLook{QString(), kToolLabelPressed};
    case ToolLabelEvent::Enter:
        return ToolLabelLook{QString(), kToolLabelHover};
    case ToolLabelEvent::Leave:
        break;
    }
    return ToolLabelLook{QString(), kToolLabelNormal};
}

// Press and Enter share the hover picture, so only the colour tells them apart.
std::optional<ToolLabelLook> speechLabelLook(ToolLabelEvent event, bool buttonEnabled,
                                             const QString& normalPicture, const QString& hoverPicture) {
    std::optional<ToolLabelLook> look = speechButtonLook(event, buttonEnabled);
    if (look)
        look->picture = event == ToolLabelEvent::Leave ? normalPicture : hoverPicture;
    return look;
}

void SetToolLabelColour(QLabel* label, TColor c) {
    QPalette pal = label->palette();
    // Red sits in the low byte: 0x0000FF becomes QColor(255, 0, 0).
    pal.setColor(QPalette::WindowText, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    label->setPalette(pal);
}

} // namespace tl

// The label is the QObject parent and deletes this object with itself; the button is only pointed
// to.
TToolBarLabel::TToolBarLabel(TRdImageButton* button, QLabel* label, Look look, std::function<void()> click)
    : QObject(label), m_button(button), m_label(label), m_look(std::move(look)), m_click(std::move(click)) {
    label->installEventFilter(this);
}

void TToolBarLabel::FollowButton(Look buttonLook) {
    // Until a look is stored here, eventFilter passes over the button's events.
    m_buttonLook = std::move(buttonLook);
    m_button->installEventFilter(this);
}

void TToolBarLabel::SetColour(TColor c) {
    tl::SetToolLabelColour(m_label, c);
}

void TToolBarLabel::apply(const std::optional<tl::ToolLabelLook>& look) {
    if (!look)
        return;
    if (!look->picture.isEmpty()) {
        QPixmap picture(tl::skinFile(look->picture));
        // Above a factor of 1 the "@2x" file, fitted to the button (kept as is when missing).
        if (UseHighDensityPictures())
            LoadScaledPicture(picture, m_button->width(), m_button->height(),
                              tl::skinFile(tl::densityName(look->picture, true)));
        m_button->SetPicNormal(picture);
    }
    SetColour(look->colour);
}

// The enabled state is read at the click, so a disabled button also silences its caption.
void TToolBarLabel::LabelClick() {
    if (m_button->Enabled() && m_click)
        m_click();
}

void TToolBarLabel::LabelEvent(tl::ToolLabelEvent event) {
    apply(m_look(event, m_button->Enabled()));
}

bool TToolBarLabel::eventFilter(QObject* watched, QEvent* e) {
    const bool onLabel = watched == m_label;
    if (!onLabel && !(watched == m_button && m_buttonLook))
        return QObject::eventFilter(watched, e);
    const Look& look = onLabel ? m_look : m_buttonLook;
    auto event = [&](tl::ToolLabelEvent ev) { apply(look(ev, m_button->Enabled())); };
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            // Only a press on the caption arms LabelClick.
            if (onLabel)
                m_pressed = true;
            event(tl::ToolLabelEvent::Press);
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        // A click is a press and a release of the left button over the caption.
        if (onLabel && me->button() == Qt::LeftButton && m_pressed) {
            // Cleared wherever the release lands, so dragging off the caption cancels the click.
            m_pressed = false;
            if (m_label->rect().contains(me->position().toPoint()))
                LabelClick();
        }
        break;
    }
    case QEvent::Enter:
        event(tl::ToolLabelEvent::Enter);
        break;
    case QEvent::Leave:
        event(tl::ToolLabelEvent::Leave);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}
