#pragma once
// The caption under the tool strip's split button (lblSplitText): it lights the button up
// under the pointer and splits on a click, but only while the button is enabled.
#include "timeline/TimelineGlobals.h"

#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class TRdImageButton;

namespace tl {
enum class SplitLabelEvent { Press, Enter, Leave };

// What an event on the label does: the button's new normal picture (empty: unchanged)
// and the label's colour (0x00BBGGRR).
struct SplitLabelLook {
    QString picture;
    TColor colour = 0;
};
SplitLabelLook splitLabelLook(SplitLabelEvent event, bool splitEnabled);
} // namespace tl

class TSplitLabel : public QObject {
    Q_OBJECT
public:
    // btnSplitClick: the split command of the button.
    TSplitLabel(TRdImageButton* btnSplit, QLabel* lblSplitText, std::function<void()> btnSplitClick);

    void lblSplitTextClick();
    void lblSplitTextMouseDown();
    void lblSplitTextMouseEnter();
    void lblSplitTextMouseLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void apply(tl::SplitLabelEvent event);

    TRdImageButton* m_btnSplit;
    QLabel* m_lblSplitText;
    std::function<void()> m_btnSplitClick;
    bool m_pressed = false;
};
