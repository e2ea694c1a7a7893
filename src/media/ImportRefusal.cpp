/*
 * Turns the cause of a refused import into a message from the language file. Three of the
 * functions look up a text directly or by extension, while UnusableFileText asks the file system
 * and reports the first cause that fits.
 */
#include "media/ImportRefusal.h"

#include "core/PathNames.h"
#include "widgets/FormSupport.h"

#include <QFile>
#include <QFileInfo>

namespace md {

QString UnsupportedTypeText(const QString& path) {
    const QString ext = GetFileExtUpper(path);
    if (ext.isEmpty())
        return FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strNoExtension"));
    // The extension comes without its dot and in upper case; it is lowered to fill the message's
    // placeholder.
    return FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strUnsupportedType"))
        .arg(ext.toLower());
}

QString NeedsConversionText() {
    return FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strNeedsConversion"));
}

QString NoSubtitleCueText() {
    return FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strNoSubtitleCue"));
}

QString UnusableFileText(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strFileGone"));
    // Tested before opening, so an empty file is reported as empty even when it could not be
    // opened either.
    if (info.size() == 0)
        return FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strFileEmpty"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strFileUnreadable"));
    return FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strNotMedia"));
}

} // namespace md
