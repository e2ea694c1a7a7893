#include "media/ThreadLoadFiles.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/PathNames.h"
#include "core/WindowMessages.h"
#include "media/ImportRefusal.h"
#include "media/ImportRules.h"
#include "media/ProbeMediaInfo.h"
#include "media/TileRules.h"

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
    refuseSpecialFiles();
    md::SortImportList(FarrFile);
    const int count = FarrFile.size();
    // From the end: every tile goes to the front, so the first file of the sort ends on top.
    for (int i = count - 1; i >= 0; --i) {
        const int percent = (count - i) * 100 / count;
        const QString file = FarrFile.at(i);
        QMetaObject::invokeMethod(
            m_sinkObject,
            [this, percent, file] {
                if (!m_abandoned)
                    m_sink->ReportProgress(percent, file);
            },
            Qt::BlockingQueuedConnection);
        if (isInterruptionRequested())
            break;
        if (!importOne(file))
            break;
    }
    bool openConvert = false;
    bool abandoned = false;
    const QStringList failed = FarrFailedFile;
    const QHash<QString, QString> reasons = m_failReasons;
    const QString last = FstrLastAdd;
    QMetaObject::invokeMethod(
        m_sinkObject,
        [this, &openConvert, &abandoned, failed, reasons, last] {
            abandoned = m_abandoned;
            if (!abandoned)
                openConvert = m_sink->FinishImport(failed, reasons, last, FbPlay);
        },
        Qt::BlockingQueuedConnection);
    // A worker let go by Cancel has been finished for already; the window may hold a new import.
    if (abandoned)
        return;
    FbOpenConvert = openConvert;
    PostMessage(m_finishReceiver, WM_FINISHLOADFILES, 1, FbOpenConvert ? 1 : 0);
}

// Pipes, sockets and devices go to the failure list with their reason before anything opens
// them: a probe of one would wait for a writer or read for ever. A file that is gone is none of
// those: it goes on, and is listed as gone.
void TThreadLoadFiles::refuseSpecialFiles() {
    QStringList regular;
    for (const QString& path : std::as_const(FarrFile)) {
        if (md::IsRegularFile(path) || !QFileInfo::exists(path)) {
            regular.append(path);
            continue;
        }
        WriteLog(QStringLiteral("[TThreadLoadFiles.Execute]not a regular file: ") + path);
        FarrFailedFile.append(path);
        m_failReasons.insert(path, md::NotRegularFileText());
    }
    FarrFile = regular;
}

bool TThreadLoadFiles::Cancel() {
    requestInterruption();
    if (m_abandoned || !isRunning() || !m_inFile.load())
        return false;
    m_abandoned = true;
    // What was added stays: laid out, counted and saved, without a failure list after a Cancel.
    m_sink->FinishImport(QStringList(), QHash<QString, QString>(), QString(), false);
    connect(
        this, &QThread::finished, this, [this] { deleteOnce(); }, Qt::QueuedConnection);
    if (isFinished())
        deleteOnce();
    return true;
}

void TThreadLoadFiles::deleteOnce() {
    if (m_deleteQueued)
        return;
    m_deleteQueued = true;
    deleteLater();
}

// Marks the worker as inside a file (opening or reading it) for as long as it lives.
class TThreadLoadFiles::InFile {
public:
    explicit InFile(std::atomic<bool>& flag) : m_flag(flag) { m_flag = true; }
    ~InFile() { m_flag = false; }
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

private:
    std::atomic<bool>& m_flag;
};

// One file; false when the import was cancelled before its tile was added.
bool TThreadLoadFiles::importOne(const QString& original) {
    if (!md::ExtensionPassesFilter(original, m_filter) || md::IsRefusedExtension(original)) {
        FarrFailedFile.append(original);
        m_failReasons.insert(original, md::IsRefusedExtension(original) ? md::NeedsConversionText()
                                                                        : md::UnsupportedTypeText(original));
        return true;
    }
    QString path;
    {
        const InFile reading(m_inFile);
        path = md::UprightPicturePath(m_configDir, original);
    }
    if (m_listed.contains(path.toLower())) {
        FstrLastAdd = path;
        QMetaObject::invokeMethod(
            m_sinkObject,
            [this, path] {
                if (!m_abandoned)
                    m_sink->SelectExistingTile(path);
            },
            Qt::BlockingQueuedConnection);
        return true;
    }
    TAddVideoInfo info;
    QString refusal;
    QImage picture;
    {
        const InFile reading(m_inFile);
        // Every refused file goes to the failure list with its reason, a subtitle file without a
        // valid cue among them: a user who chose it would otherwise see nothing happen.
        if (!BuildImportRecord(path, info, &refusal)) {
            FarrFailedFile.append(original);
            if (!refusal.isEmpty())
                m_failReasons.insert(original, refusal);
            return true;
        }
        picture = md::BuildTilePicture(info, m_configDir);
    }
    if (isInterruptionRequested())
        return false;
    m_listed.insert(path.toLower());
    FstrLastAdd = path;
    QMetaObject::invokeMethod(
        m_sinkObject,
        [this, info, picture] {
            if (!m_abandoned)
                m_sink->AddFileTile(info, picture);
        },
        Qt::BlockingQueuedConnection);
    return true;
}
