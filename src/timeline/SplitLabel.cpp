#include "timeline/SplitLabel.h"

#include "core/DpiScale.h"
#include "timeline/TimelineSkin.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace tl {
SplitLabelLook splitLabelLook(SplitLabelEvent event, bool splitEnabled) {
    if (!splitEnabled)
        return {QString(), 4473924};
    switch (event) {
    case SplitLabelEvent::Press:
        return {QStringLiteral("btnSplit_On.png"), 16754786};
    case SplitLabelEvent::Enter:
        return {QStringLiteral("btnSplit_On.png"), 16766129};
    case SplitLabelEvent::Leave:
        break;
    }
    return {QStringLiteral("btnSplit_Normal.png"), 10263708};
}
} // namespace tl

TSplitLabel::TSplitLabel(TRdImageButton* btnSplit, QLabel* lblSplitText, std::function<void()> btnSplitClick)
    : QObject(lblSplitText), m_btnSplit(btnSplit), m_lblSplitText(lblSplitText),
      m_btnSplitClick(std::move(btnSplitClick)) {
    lblSplitText->installEventFilter(this);
}

void TSplitLabel::apply(tl::SplitLabelEvent event) {
    const tl::SplitLabelLook look = tl::splitLabelLook(event, m_btnSplit->Enabled());
    if (!look.picture.isEmpty()) {
        QPixmap picture(tl::skinFile(look.picture));
        // Above a factor of 1 the "@2x" file, fitted to the button (kept as is when missing).
        if (UseHighDensityPictures())
            LoadScaledPicture(picture, m_btnSplit->width(), m_btnSplit->height(),
                              tl::skinFile(tl::densityName(look.picture, true)));
        m_btnSplit->SetPicNormal(picture);
    }
    const TColor c = look.colour;
    QPalette pal = m_lblSplitText->palette();
    pal.setColor(QPalette::WindowText, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    m_lblSplitText->setPalette(pal);
}

void TSplitLabel::lblSplitTextClick() {
    if (m_btnSplit->Enabled() && m_btnSplitClick)
        m_btnSplitClick();
}

void TSplitLabel::lblSplitTextMouseDown() {
    apply(tl::SplitLabelEvent::Press);
}

void TSplitLabel::lblSplitTextMouseEnter() {
    apply(tl::SplitLabelEvent::Enter);
}

void TSplitLabel::lblSplitTextMouseLeave() {
    apply(tl::SplitLabelEvent::Leave);
}

bool TSplitLabel::eventFilter(QObject* watched, QEvent* e) {
    if (watched != m_lblSplitText)
        return QObject::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            m_pressed = true;
            lblSplitTextMouseDown();
        }
        break;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        // A click is a press and a release of the left button over the label.
        if (me->button() == Qt::LeftButton && m_pressed) {
            m_pressed = false;
            if (m_lblSplitText->rect().contains(me->position().toPoint()))
                lblSplitTextClick();
        }
        break;
    }
    case QEvent::Enter:
        lblSplitTextMouseEnter();
        break;
    case QEvent::Leave:
        lblSplitTextMouseLeave();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}
