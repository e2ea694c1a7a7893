#include "media/AddFilesFromCommandLine.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/StartUp.h"
#include "media/ImportRefusal.h"
#include "media/ImportRules.h"
#include "media/MediaListFile.h"
#include "media/ProbeMediaInfo.h"

#include <QDebug>
#include <QFileInfo>
#include <QStringDecoder>

AddFileOutcome AddFileToMediaList(const QString& file, const QString& appVersion, QString* reason) {
    QString refusal;
    const auto refuse = [&](AddFileOutcome outcome, const QString& why) {
        if (reason)
            *reason = why;
        return outcome;
    };
    if (file.isEmpty() || !QFileInfo::exists(file))
        return refuse(AddFileOutcome::NoFile, file.isEmpty() ? QString() : md::UnusableFileText(file));
    if (!md::IsRegularFile(file))
        return refuse(AddFileOutcome::NotRegularFile, md::NotRegularFileText());
    TAddVideoInfo info;
    const QString path = md::UprightPicturePath(GetConfigDir(), QFileInfo(file).absoluteFilePath());
    if (!BuildImportRecord(path, info, &refusal))
        return refuse(AddFileOutcome::NotUsable, refusal);
    switch (InsertMediaListRecord(MediaListFilePath(), info, appVersion)) {
    case MediaListInsert::Inserted:
        return AddFileOutcome::AddedToList;
    case MediaListInsert::Created:
        return AddFileOutcome::ListCreated;
    case MediaListInsert::Unreadable:
        return AddFileOutcome::ListUnreadable;
    case MediaListInsert::Busy:
        return AddFileOutcome::ListBusy;
    case MediaListInsert::WriteFailed:
        break;
    }
    return AddFileOutcome::ListWriteFailed;
}

QString AddFileOutcomeText(AddFileOutcome outcome) {
    switch (outcome) {
    case AddFileOutcome::AddedToList:
        return QStringLiteral("added to the media list");
    case AddFileOutcome::ListCreated:
        return QStringLiteral("media list created with this file");
    case AddFileOutcome::NoFile:
        return QStringLiteral("refused: no such file");
    case AddFileOutcome::NotRegularFile:
        return QStringLiteral("refused: not a regular file (a folder, pipe, socket or device)");
    case AddFileOutcome::NameNotUtf8:
        return QStringLiteral("refused: the file name is not valid UTF-8");
    case AddFileOutcome::NotUsable:
        return QStringLiteral("refused: not a media file, picture or subtitle that can be used");
    case AddFileOutcome::ListUnreadable:
        return QStringLiteral("refused: the media list cannot be read and was left unchanged");
    case AddFileOutcome::ListBusy:
        return QStringLiteral("refused: the media list stayed locked by another writer");
    case AddFileOutcome::ListWriteFailed:
        return QStringLiteral("refused: the media list could not be written");
    }
    return QString();
}

namespace {

// One file of the command: its outcome said on stderr, the running editor told. True only when
// the file went into a list that existed before it.
bool addOneFile(const QByteArray& rawFile, const QString& appVersion,
                const std::function<void(const QString& file)>& added,
                const std::function<void(const QString& file)>& refused) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString file = utf8.decode(rawFile);
    QString reason;
    AddFileOutcome outcome =
        utf8.hasError() ? AddFileOutcome::NameNotUtf8 : AddFileToMediaList(file, appVersion, &reason);
    // The name as it arrived: bytes that are not UTF-8 are shown as escapes, never guessed at.
    const QString shown =
        outcome == AddFileOutcome::NameNotUtf8 ? QString::fromLatin1(rawFile.toPercentEncoding("/ ")) : file;
    // The command's one line per file: its answer to the user, not a trace (a refusal is a
    // warning), so it reaches the terminal whatever the trace setting.
    // A refused file's reason is the one the window lists it with, in the same words.
    const QString said = reason.isEmpty() || reason == QLatin1String("???")
                             ? AddFileOutcomeText(outcome)
                             : QStringLiteral("refused: %1").arg(reason);
    const QString line = QStringLiteral("/addfile \"%1\": %2").arg(shown, said);
    const bool inList = outcome == AddFileOutcome::AddedToList || outcome == AddFileOutcome::ListCreated;
    if (inList)
        qInfo().noquote() << line;
    else
        qWarning().noquote() << line;
    if (inList && added)
        added(QFileInfo(file).absoluteFilePath());
    const bool fileRefused = outcome == AddFileOutcome::NotUsable ||
                             outcome == AddFileOutcome::NotRegularFile ||
                             (outcome == AddFileOutcome::NoFile && !file.isEmpty());
    if (fileRefused && refused)
        refused(QFileInfo(file).absoluteFilePath());
    return outcome == AddFileOutcome::AddedToList;
}

} // namespace

int RunAddFileCommand(const QList<QByteArray>& rawFiles, const QString& appVersion,
                      const std::function<void(const QString& file)>& added,
                      const std::function<void(const QString& file)>& refused) {
    // Without a file the command says so once, as for a name that names nothing.
    if (rawFiles.isEmpty())
        return AddFileExitCode(addOneFile(QByteArray(), appVersion, added, refused));
    // Every file named, in order: one refused leaves the others' outcomes as they are. Each goes to
    // the top of the list, so the last named ends on top, as one run per file would leave them.
    bool all = true;
    for (const QByteArray& raw : rawFiles)
        all = addOneFile(raw, appVersion, added, refused) && all;
    return AddFileExitCode(all);
}
