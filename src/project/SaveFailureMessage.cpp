#include "project/SaveFailureMessage.h"

#include "core/WholeFileWriter.h"

#include <QDir>

#include <cerrno>

namespace pj {

QString SaveFailureReason(int systemError, const QString& file, const SaveFailureTexts& texts) {
    QString reason;
    // A file size limit (ulimit -f) is no lack of room: the disk may well have plenty.
    if (systemError == EFBIG && !texts.tooLarge.isEmpty())
        reason = texts.tooLarge;
    else if (IsDiskFullError(systemError))
        reason = texts.diskFull;
    else if (IsNotPermittedError(systemError))
        reason = texts.notPermitted;
    else if (systemError == ENAMETOOLONG)
        reason = texts.nameTooLong;
    else if (systemError == ENOENT || systemError == ENOTDIR)
        reason = texts.noFolder;
    else if (systemError == EIO)
        reason = texts.diskError;
    else
        reason = QString(texts.otherError).replace(QStringLiteral("%d"), QString::number(systemError));
    return reason.replace(QStringLiteral("%s"), QDir::toNativeSeparators(file));
}

namespace {
// A file size limit holds for every file the editor writes, on every disk: the advice to free
// space or save on another disk would not help there.
QString noDraftText(int systemError, const SaveFailureTexts& texts) {
    if (systemError == EFBIG && !texts.noDraftTooLarge.isEmpty())
        return texts.noDraftTooLarge;
    return texts.noDraft;
}
} // namespace

QString SaveFailedMessage(const SaveOutcome& failure, const QString& file, bool fileOnDisk, bool draftKept,
                          const SaveFailureTexts& texts) {
    // A project that never had a file is not told of a file on disk left unchanged: there is none.
    return QString(texts.failed)
               .replace(QStringLiteral("%s"), SaveFailureReason(failure.systemError, file, texts)) +
           QLatin1Char('\n') + (fileOnDisk ? texts.fileUnchanged : texts.notSaved) + QLatin1Char('\n') +
           (draftKept ? texts.draftKept : noDraftText(failure.systemError, texts));
}

} // namespace pj
