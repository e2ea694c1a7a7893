#include "project/DraftSaver.h"

#include "core/Log.h"
#include "core/WholeFileWriter.h"
#include "project/ProjectFile.h"
#include "project/ProjectNaming.h"

#include <QFile>
#include <QFileInfo>

namespace pj {

namespace {

// The value of key in an INI line "key=value" of section [Main].
QString iniValue(const QStringList& lines, const QString& key) {
    bool inMain = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inMain = line.compare(QLatin1String("[Main]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inMain && eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

FileWriteOutcome writeInfo(const QString& draftDir, const DraftRecord& record, const QDateTime& when) {
    const QString text =
        QStringLiteral("[Main]\r\nDraftFile=%1\r\nProjectFile=%2\r\nTime=%3\r\n")
            .arg(record.draftFile, record.projectFile, when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    return WriteFileWhole(draftDir + QStringLiteral("Info.ini"), text.toUtf8());
}

bool isFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

bool WriteDraftInfo(const QString& draftDir, const DraftRecord& record, const QDateTime& when,
                    QString* error) {
    const FileWriteOutcome written = writeInfo(draftDir, record, when);
    if (!written && error)
        *error = written.error;
    return written.ok;
}

bool ReadDraftInfo(const QString& draftDir, DraftRecord& record) {
    QFile f(draftDir + QStringLiteral("Info.ini"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
    else
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    const QStringList lines = text.split(u'\n');
    const QString draft = iniValue(lines, QStringLiteral("DraftFile"));
    const QString project = iniValue(lines, QStringLiteral("ProjectFile"));
    record.draftFile = isFile(draft) ? draft : QString();
    record.projectFile = isFile(project) ? project : QString();
    return !record.draftFile.isEmpty() || !record.projectFile.isEmpty();
}

DraftOutcome WriteDraft(const DraftJob& job) {
    DraftOutcome out;
    out.draftFile = job.oldDraft;
    QString file = DraftFileName(job.draftDir, job.projectFile, job.when);
    // Two ticks in one second would make the same name: the old draft is replaced
    // atomically then, which is as safe as a new name.
    PathFolders folders = job.folders;
    folders.projectDir = job.draftDir;
    // Compact: the members at a reader's starting values are left out, so the draft of a project
    // of many subtitles grows with their words rather than with every member of every item.
    const SaveOutcome saved = WriteProjectFile(job.doc, file, folders, false, ProjectForm::Compact);
    if (!saved.ok) {
        out.error = saved.error;
        out.systemError = saved.systemError;
        return out;
    }
    const FileWriteOutcome info = writeInfo(job.draftDir, {file, job.projectFile}, job.when);
    if (!info) {
        out.error = QStringLiteral("The draft's record cannot be written: %1").arg(info.error);
        out.systemError = info.systemError;
        // The new draft is whole; Info.ini still names the old one, which stays.
        if (file != job.oldDraft)
            QFile::remove(file);
        return out;
    }
    if (!job.oldDraft.isEmpty() && job.oldDraft != file && QFileInfo::exists(job.oldDraft))
        QFile::remove(job.oldDraft);
    out.ok = true;
    out.draftFile = file;
    out.when = job.when;
    return out;
}

DraftTicker::~DraftTicker() {
    if (m_now)
        m_now->wait(); // WriteNow still waits for it: its frame frees it
    if (m_thread) {
        m_thread->wait();
        delete m_thread.data();
    }
}

bool DraftTicker::Tick() {
    if (m_thread || m_now || !makeJob)
        return false;
    auto* thread = new ThreadSaveDraftProjiect(makeJob());
    m_thread = thread;
    QObject::connect(thread, &QThread::finished, thread, [this, thread, alive = std::weak_ptr<int>(m_alive)] {
        if (!alive.expired() && m_thread.data() == thread)
            finish();
    });
    thread->start();
    return true;
}

void DraftTicker::WaitForWorker() {
    if (m_now)
        m_now->wait(); // asked while WriteNow waits: its draft is whole before this goes on
    if (!m_thread)
        return;
    m_thread->wait();
    finish();
}

DraftOutcome DraftTicker::WriteNow() {
    WaitForWorker();
    if (!makeJob)
        return DraftOutcome{false, QString(), QStringLiteral("No project to keep as a draft.")};
    // The snapshot here; the JSON and the writes on the worker.
    const std::unique_ptr<ThreadSaveDraftProjiect> worker =
        std::make_unique<ThreadSaveDraftProjiect>(makeJob());
    m_now = worker.get();
    worker->start();
    if (waitFor)
        waitFor(*worker);
    worker->wait();
    m_now = nullptr;
    const DraftOutcome outcome = worker->Outcome();
    if (!outcome.ok)
        WriteLog(QStringLiteral("Draft not written: %1").arg(outcome.error));
    if (done)
        done(outcome);
    return outcome;
}

void DraftTicker::finish() {
    ThreadSaveDraftProjiect* thread = m_thread;
    m_thread = nullptr;
    if (!thread)
        return;
    const DraftOutcome outcome = thread->Outcome();
    if (!outcome.ok)
        WriteLog(QStringLiteral("Draft not written: %1").arg(outcome.error));
    thread->deleteLater();
    if (done)
        done(outcome);
}

} // namespace pj
