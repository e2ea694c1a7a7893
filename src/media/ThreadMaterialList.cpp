/*
 * Loads a saved media list away from the GUI thread. The list file is read once; each entry that
 * can be completed gets its picture, and record and picture go together in one queued call to the
 * list object. A last queued call reports the read status, so it arrives after the tiles.
 */
#include "media/ThreadMaterialList.h"

#include "media/LocalMediaList.h"
#include "media/MediaListFile.h"
#include "media/TileRules.h"

#include <QPointer>

ThreadMaterialList::ThreadMaterialList(TLocalMediaList* list, const QString& listFile,
                                       const QString& configDir)
    : m_list(list), m_listFile(listFile), m_configDir(configDir) {}

void ThreadMaterialList::run() {
    const MediaListRead read = ReadMediaListFile(m_listFile);
    QPointer<TLocalMediaList> list = m_list;
    for (MediaListElement element : read.elements) {
        if (isInterruptionRequested())
            break;
        if (!CompleteMediaListElement(element))
            continue; // gone or unusable: it leaves the file at the next save
        const QImage picture = md::BuildTilePicture(element.info, m_configDir);
        // Copied after BuildTilePicture, which may set strCover in element.info.
        const TAddVideoInfo info = element.info;
        QMetaObject::invokeMethod(
            m_list,
            [list, info, picture] {
                if (list)
                    list->appendLoadedTile(info, picture);
            },
            Qt::QueuedConnection);
    }
    // Stays empty unless the file was damaged; then the backup path is preferred to the error
    // text.
    QString problem;
    if (read.status == MediaListRead::Status::Damaged)
        problem = read.backupPath.isEmpty() ? read.error : read.backupPath;
    const int status = int(read.status);
    QMetaObject::invokeMethod(
        m_list,
        [list, status, problem] {
            if (list)
                list->loadFinished(status, problem);
        },
        Qt::QueuedConnection);
}
