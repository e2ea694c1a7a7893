#include "timeline/ItemIcons.h"

#include "core/WindowTurns.h"
#include "widgets/PictureUtils.h"

#include <QCache>
#include <QFile>
#include <sys/stat.h>

namespace tl {

namespace {

// Icons are few and small; the bound only keeps covers of many different files from piling up.
// What an item already holds stays with it when its entry leaves the cache.
constexpr qsizetype kCacheKilobytes = 16 * 1024;

QCache<QString, QImage>& cache() {
    static QCache<QString, QImage> icons(kCacheKilobytes);
    return icons;
}

// The file's state as stat gives it. While a project is built for an open (nothing of the user's
// runs then) the last file's state is taken once per open: the open asks for the icon of each of a
// hundred thousand subtitles, all of one style file, one after another. Otherwise the file is
// looked at at every ask: a file written anew is read again.
bool lookAtFile(const QString& file, struct stat& st) {
    thread_local QString lastFile;
    thread_local quint64 lastScope = 0;
    thread_local struct stat lastSt {};
    thread_local bool lastFound = false;
    const quint64 scope = WindowTurns::Scope();
    if (scope == 0 || scope != lastScope || file != lastFile) {
        lastFound = ::stat(QFile::encodeName(file).constData(), &lastSt) == 0;
        lastFile = file;
        lastScope = scope;
    }
    st = lastSt;
    return lastFound;
}

} // namespace

QImage SharedItemIcon(const QString& file, int boxWidth, int boxHeight) {
    // One look at the file: a loaded project asks this for each of its thousands of texts, and a
    // modification time in local time costs a time-zone conversion each.
    struct stat st {};
    if (!lookAtFile(file, st) || !S_ISREG(st.st_mode))
        return {};
    const qint64 changedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(file)
                            .arg(boxWidth)
                            .arg(boxHeight)
                            .arg(changedNs)
                            .arg(qint64(st.st_size));
    if (const QImage* kept = cache().object(key))
        return *kept;
    QImage icon = LoadFittedGPBitmap(file, boxWidth, boxHeight, true);
    if (!icon.isNull())
        cache().insert(key, new QImage(icon), std::max<qsizetype>(1, icon.sizeInBytes() / 1024));
    return icon;
}

} // namespace tl
