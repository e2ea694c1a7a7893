/*
 * Holds the item limit in one atomic number and decides from it whether a request fits.
 * RoomForItems counts the items on the rows and compares the request with ItemRoom; a refusal is
 * logged and, if wanted, shown with the text of TooManyItemsText.
 */
#include "timeline/ItemLimit.h"

#include "core/Log.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TrackRows.h"
#include "widgets/FormSupport.h"

#include <algorithm>
#include <atomic>

namespace tl {

namespace {
// Read by the project reader on its loading thread as well.
std::atomic<int> g_limit{kMaxProjectItems};
} // namespace

int ProjectItemLimit() {
    // Relaxed order is enough, as the number guards no other data.
    return g_limit.load(std::memory_order_relaxed);
}

void SetProjectItemLimit(int limit) {
    g_limit.store(limit < 1 ? kMaxProjectItems : limit, std::memory_order_relaxed);
}

int ItemRoom(int itemsNow) {
    // With a limit of 600000, 599990 items leave 10; a project over the limit gets 0.
    return std::max(0, ProjectItemLimit() - std::max(0, itemsNow));
}

QString TooManyItemsText(int adding, int itemsNow) {
    QString text = FormText(QStringLiteral("frmMain"), QStringLiteral("strProjectItemsFull"));
    if (text.isEmpty() || text == QLatin1String("???")) // no language file read (tools, tests)
        text =
            QStringLiteral("A project holds at most %2 items: %3 more fit in this one, and this needs %1.");
    return text.replace(QStringLiteral("%1"), QString::number(adding))
        .replace(QStringLiteral("%2"), QString::number(ProjectItemLimit()))
        .replace(QStringLiteral("%3"), QString::number(ItemRoom(itemsNow)));
}

bool RoomForItems(const TimelineRows& rows, int adding, bool tell) {
    const int now = rows.GetTotalVideoCount();
    // Room is at least 0, so a request that adds nothing passes even in a full project.
    if (adding <= ItemRoom(now))
        return true;
    WriteLog(QStringLiteral("refused: %1 more items on %2, the limit is %3")
                 .arg(adding)
                 .arg(now)
                 .arg(ProjectItemLimit()));
    if (tell)
        TimelineHost::instance()->ShowToast(TooManyItemsText(adding, now), 36);
    return false;
}

} // namespace tl
