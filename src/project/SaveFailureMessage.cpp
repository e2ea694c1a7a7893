#include "project/SaveFailureMessage.h"

#include "core/WholeFileWriter.h"

#include <QDir>

#include <cerrno>

namespace pj {

QString SaveFailedMessage(const SaveOutcome& failure, const QString& file, bool draftKept,
                          const SaveFailureTexts& texts) {
    const QString shown = QDir::toNativeSeparators(file);
    QString reason;
    if (IsDiskFullError(failure.systemError))
        reason = QString(texts.diskFull).replace(QStringLiteral("%s"), shown);
    else if (IsNotPermittedError(failure.systemError))
        reason = QString(texts.notPermitted).replace(QStringLiteral("%s"), shown);
    else if (failure.systemError == ENAMETOOLONG && !texts.nameTooLong.isEmpty())
        reason = QString(texts.nameTooLong).replace(QStringLiteral("%s"), shown);
    else
        reason = failure.error; // the system's own words, with the file
    return QString(texts.failed).replace(QStringLiteral("%s"), reason) + QLatin1Char('\n') +
           (draftKept ? texts.draftKept : texts.noDraft);
}

} // namespace pj
