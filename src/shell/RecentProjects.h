#pragma once
// The recent-projects sub-menu: the newest projects of "Recently.ini" whose files still
// exist, newest first, at most ten. Checking that the files exist may be slow (a network
// folder, a sleeping disk), so RecentProjectsCache checks them on a worker thread and
// the menu shows the last answer at once; it is refreshed when the answer comes.
#include "project/RecentLists.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QThread;

namespace menus {

// The entries and the rule that picks them belong to the project library's list files.
inline constexpr int kRecentMenuMax = pj::kMaxRecentMenuItems;
using RecentEntry = pj::RecentMenuEntry;
using pj::ReadRecentMenuEntries;
using pj::RecentMenuEntries;

class RecentProjectsCache : public QObject {
    Q_OBJECT
public:
    explicit RecentProjectsCache(QString recentFile, QObject* parent = nullptr);
    ~RecentProjectsCache() override;

    // The last checked entries (empty before the first check finished).
    const QList<RecentEntry>& entries() const { return m_entries; }
    // Starts a check on a worker thread unless one is running; changed() follows.
    void refresh();
    bool isChecking() const { return m_worker != nullptr; }
    // Forgets the entries (the list was cleared) and checks again.
    void clear();

signals:
    void changed();

private:
    QString m_recentFile;
    QList<RecentEntry> m_entries;
    void finishCheck(const QList<RecentEntry>& found);
    QThread* m_worker = nullptr; // the running check
    bool m_again = false;        // a refresh was asked for while a check ran
};

} // namespace menus
