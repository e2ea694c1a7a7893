// A background import into the local media list without the import window: a finished
// recording is listed while the user goes on working.
#include "core/WindowMessages.h"
#include "media/LoadFileFrm.h"
#include "media/LocalMediaList.h"
#include "media/ThreadLoadFiles.h"

#include <QEvent>

namespace {

// Receives the worker's completion, then frees the worker and itself.
class QuietImportEnd : public QObject {
public:
    using QObject::QObject;

protected:
    bool event(QEvent* e) override {
        if (const TMessageEvent* m = AsMessage(e); m && m->msg == WM_FINISHLOADFILES) {
            if (g_ThreadLoadFiles) {
                g_ThreadLoadFiles->wait();
                delete g_ThreadLoadFiles.data();
            }
            g_ThreadLoadFiles = nullptr;
            deleteLater();
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

bool TLocalMediaList::ImportFilesQuietly(const QStringList& files) {
    if (g_ThreadLoadFiles || files.isEmpty())
        return false; // one import at a time
    if (m_loader)
        WaitForLoad();
    ClearMulitVideoSelected(nullptr);
    m_lastAdd = nullptr;
    auto* end = new QuietImportEnd(this);
    auto* thread = new TThreadLoadFiles(false, QString(), false, this, this, end);
    thread->SetArrFiles(files);
    QStringList listed;
    for (const TImageEx* t : m_tiles)
        listed.append(t->strMaterialPath());
    thread->SetListedFiles(listed);
    thread->SetConfigDir(m_strConfigDir);
    g_ThreadLoadFiles = thread;
    thread->start();
    return true;
}
