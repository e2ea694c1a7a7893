// An import into the local media list without the import window (a finished recording): the
// worker runs while the window keeps handling events, and the call returns when it has ended.
#include "core/WindowMessages.h"
#include "media/LoadFileFrm.h"
#include "media/LocalMediaList.h"
#include "media/ThreadLoadFiles.h"

#include <QEvent>
#include <QEventLoop>

namespace {

// Receives the worker's completion, then frees the worker and itself.
class QuietImportEnd : public QObject {
public:
    QuietImportEnd(QObject* parent, QEventLoop* loop) : QObject(parent), m_loop(loop) {}

protected:
    bool event(QEvent* e) override {
        if (const TMessageEvent* m = AsMessage(e); m && m->msg == WM_FINISHLOADFILES) {
            if (g_ThreadLoadFiles) {
                g_ThreadLoadFiles->wait();
                delete g_ThreadLoadFiles.data();
            }
            g_ThreadLoadFiles = nullptr;
            m_loop->quit();
            deleteLater();
            return true;
        }
        return QObject::event(e);
    }

private:
    QEventLoop* m_loop;
};

} // namespace

bool TLocalMediaList::ImportFilesQuietly(const QStringList& files) {
    if (g_ThreadLoadFiles || files.isEmpty())
        return false; // one import at a time
    if (m_loader)
        WaitForLoad();
    ClearMulitVideoSelected(nullptr);
    m_lastAdd = nullptr;
    QEventLoop loop;
    auto* end = new QuietImportEnd(this, &loop);
    auto* thread = new TThreadLoadFiles(false, QString(), false, this, this, end);
    thread->SetArrFiles(files);
    QStringList listed;
    for (const TImageEx* t : m_tiles)
        listed.append(t->strMaterialPath());
    thread->SetListedFiles(listed);
    thread->SetConfigDir(m_strConfigDir);
    g_ThreadLoadFiles = thread;
    thread->start();
    // The window stays live meanwhile; the worker calls into it and must be done before anything
    // that owns it can go (a worker left running would wait on a window being destroyed).
    loop.exec();
    importWaitingFiles();
    return true;
}
