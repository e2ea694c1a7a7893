#include "timeline/DeleteWithProgress.h"
#include "timeline/TimelineEditor.h"
#include "widgets/WaitingFrm.h"

#include <memory>

namespace tl {

bool DeleteItemsWithProgress(TimelineEditor& editor, const QList<TImageVideo*>& items, QWidget* owner) {
    std::unique_ptr<TfrmWaiting> waiting;
    if (owner && items.size() > kDeleteProgressItemCount) {
        waiting = std::make_unique<TfrmWaiting>(owner);
        // The window has no job of its own: the work runs here, on this thread. Its
        // start timer cannot fire, since nothing runs the event loop until it is gone.
        waiting->m_nFunction = 1;
        waiting->show();
        waiting->repaint();
    }
    const bool done = editor.DeleteItems(items);
    if (waiting)
        waiting->hide();
    return done;
}

} // namespace tl
