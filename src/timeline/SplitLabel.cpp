/*
 * Chooses the split button's picture and the caption's look for a pointer event, and hands that
 * choice to the shared toolbar label as a callback.
 */
#include "timeline/SplitLabel.h"

namespace tl {
SplitLabelLook splitLabelLook(SplitLabelEvent event, bool splitEnabled) {
    // Tested first, so a disabled button gives the same look whatever the pointer does.
    if (!splitEnabled)
        return {QString(), kToolLabelDisabled};
    switch (event) {
    case SplitLabelEvent::Press:
        return {QStringLiteral("btnSplit_On.png"), kToolLabelPressed};
    case SplitLabelEvent::Enter:
        return {QStringLiteral("btnSplit_On.png"), kToolLabelHover};
    case SplitLabelEvent::Leave:
        break;
    }
    // Reached on Leave, which restores the resting look.
    return {QStringLiteral("btnSplit_Normal.png"), kToolLabelNormal};
}
} // namespace tl

TSplitLabel::TSplitLabel(TRdImageButton* btnSplit, QLabel* lblSplitText, std::function<void()> btnSplitClick)
    : TToolBarLabel(
          btnSplit, lblSplitText,
          [](tl::ToolLabelEvent event, bool enabled) {
              return std::optional(tl::splitLabelLook(event, enabled));
          },
          std::move(btnSplitClick)) {}
