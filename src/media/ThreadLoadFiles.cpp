#include "media/ThreadLoadFiles.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/PathNames.h"
#include "core/WindowMessages.h"
#include "media/ImportRules.h"
#include "media/ProbeMediaInfo.h"
#include "media/TileRules.h"
#include "text/SrtCues.h"

#include <QFileInfo>

TThreadLoadFiles::TThreadLoadFiles(bool bFolder, const QString& strFolderPath, bool bPlay,
                                   QObject* sinkObject, TLoadFilesSink* sink, QObject* finishReceiver)
    : FbFolder(bFolder), FstrFolderPath(strFolderPath), FbPlay(bPlay), m_sinkObject(sinkObject), m_sink(sink),
      m_finishReceiver(finishReceiver) {
    m_filter = md::FilterExtensions(md::ImportFilterText());
}

void TThreadLoadFiles::SetArrFiles(const QStringList& arrFile) {
    FarrFile = arrFile;
}

void TThreadLoadFiles::SetListedFiles(const QStringList& listed) {
    m_listed.clear();
    for (const QString& path : listed)
        m_listed.insert(path.toLower());
}

void TThreadLoadFiles::SetFilterExtensions(const QStringList& extensions) {
    m_filter = extensions;
}

void TThreadLoadFiles::SetConfigDir(const QString& dir) {
    m_configDir = dir;
}

void TThreadLoadFiles::run() {
    if (m_configDir.isEmpty())
        m_configDir = GetConfigDir();
    FstrLastAdd.clear();
    if (FbFolder)
        md::ScanFolder(FstrFolderPath, m_filter, FarrFile, true);
    if (FarrFile.isEmpty()) {
        PostMessage(m_finishReceiver, WM_FINISHLOADFILES, 0, 0);
        return;
    }
    md::SortImportList(FarrFile);
    const int count = FarrFile.size();
    // From the end: every tile goes to the front, so the first file of the sort ends on top.
    for (int i = count - 1; i >= 0; --i) {
        const int percent = (count - i) * 100 / count;
        const QString file = FarrFile.at(i);
        QMetaObject::invokeMethod(
            m_sinkObject, [this, percent, file] { m_sink->ReportProgress(percent, file); },
            Qt::BlockingQueuedConnection);
        if (isInterruptionRequested())
            break;
        if (!importOne(file))
            break;
    }
    bool openConvert = false;
    const QStringList failed = FarrFailedFile;
    const QHash<QString, QString> reasons = m_failReasons;
    const QString last = FstrLastAdd;
    QMetaObject::invokeMethod(
        m_sinkObject,
        [this, &openConvert, failed, reasons, last] {
            openConvert = m_sink->FinishImport(failed, reasons, last, FbPlay);
        },
        Qt::BlockingQueuedConnection);
    FbOpenConvert = openConvert;
    PostMessage(m_finishReceiver, WM_FINISHLOADFILES, 1, FbOpenConvert ? 1 : 0);
}

// One file; false when the import was cancelled before its tile was added.
bool TThreadLoadFiles::importOne(const QString& original) {
    const QString ext = GetFileExtUpper(original);
    if (!md::ExtensionPassesFilter(original, m_filter) || md::IsRefusedExtension(original)) {
        FarrFailedFile.append(original);
        return true;
    }
    const QString path = md::UprightPicturePath(m_configDir, original);
    if (m_listed.contains(path.toLower())) {
        FstrLastAdd = path;
        QMetaObject::invokeMethod(
            m_sinkObject, [this, path] { m_sink->SelectExistingTile(path); }, Qt::BlockingQueuedConnection);
        return true;
    }
    TAddVideoInfo info;
    if (ext == QLatin1String("SRT")) {
        int64_t end = 0;
        // A subtitle file without a valid cue is skipped without a word.
        if (!GetSrtLastEndTime(path, end))
            return true;
    }
    QString refusal;
    if (!BuildImportRecord(path, info, &refusal)) {
        FarrFailedFile.append(original);
        if (!refusal.isEmpty())
            m_failReasons.insert(original, refusal);
        return true;
    }
    QImage picture = md::BuildTilePicture(info, m_configDir);
    if (isInterruptionRequested())
        return false;
    m_listed.insert(path.toLower());
    FstrLastAdd = path;
    QMetaObject::invokeMethod(
        m_sinkObject, [this, info, picture] { m_sink->AddFileTile(info, picture); },
        Qt::BlockingQueuedConnection);
    return true;
}
