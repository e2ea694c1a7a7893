#pragma once
// The caption under the tool strip's split button (lblSplitText): it lights the button up
// under the pointer and splits on a click, but only while the button is enabled.
#include "timeline/ToolBarLabel.h"

namespace tl {
using SplitLabelEvent = ToolLabelEvent;
using SplitLabelLook = ToolLabelLook;
SplitLabelLook splitLabelLook(SplitLabelEvent event, bool splitEnabled);
} // namespace tl

class TSplitLabel : public TToolBarLabel {
    Q_OBJECT
public:
    // btnSplitClick: the split command of the button.
    TSplitLabel(TRdImageButton* btnSplit, QLabel* lblSplitText, std::function<void()> btnSplitClick);

    void lblSplitTextClick() { LabelClick(); }
    void lblSplitTextMouseDown() { LabelEvent(tl::SplitLabelEvent::Press); }
    void lblSplitTextMouseEnter() { LabelEvent(tl::SplitLabelEvent::Enter); }
    void lblSplitTextMouseLeave() { LabelEvent(tl::SplitLabelEvent::Leave); }
};
