/*
 * Keeps what an export shares across its windows and threads, and turns the engine's last error
 * into text for the user. The setters store raw numbers and strings under one lock;
 * EngineErrorText copies them out under that lock and builds the words afterwards. A file error
 * that FileErrorText can explain takes precedence over the engine's own code.
 */
#include "export/ExportGlobals.h"

#include "export/ExportRules.h"

#include "core/WholeFileWriter.h"

#include <QDir>
#include <QFileInfo>

#include <QMutex>
#include <QMutexLocker>

#include <cerrno>

QString g_strExportFile;
std::atomic<bool> g_bCancelExport{false};
TThreadExport* g_ThreadExport = nullptr;
double g_nLastExportPercent = 0;

namespace ex {

namespace {
// Guards the four error values below; the globals above are not covered by it.
QMutex g_errorLock;
int32_t g_nEngineErrorCode = 0;
QString g_strEngineDetail;
int g_nFileError = 0;
QString g_strFileErrorPath;

// The order is the lookup: code n uses entry n - 1, so code 3 gives VE_ERROR_CREATE_OUTPUT_FILE. A
// new code has to be added at its own place, and the range check in EngineErrorName widened.
const char* const kErrorKeys[] = {
    "VE_ERROR_FILE_NOT_EXIST",     "VE_ERROR_LOAD_FILE",          "VE_ERROR_CREATE_OUTPUT_FILE",
    "VE_ERROR_ALLOC_MEM",          "VE_ERROR_OPEN_VIDEO_ENCODER", "VE_ERROR_OPEN_AUDIO_ENCODER",
    "VE_ERROR_OPEN_VIDEO_DECODER", "VE_ERROR_OPEN_AUDIO_DECODER", "VE_ERROR_ENCODE_VIDEO",
    "VE_ERROR_ENCODE_AUDIO",       "VE_ERROR_DECODE_VIDEO",       "VE_ERROR_DECODE_AUDIO",
    "VE_ERROR_WRITE_FRAME",
};
} // namespace

void SetEngineError(int32_t code, const QString& detail) {
    QMutexLocker lock(&g_errorLock);
    g_nEngineErrorCode = code;
    g_strEngineDetail = detail;
}

// Takes no lock itself: both setters lock g_errorLock, and a QMutex locked twice by one thread
// would deadlock.
void ClearEngineError() {
    SetEngineError(0, QString());
    SetEngineFileError(0, QString());
}

void SetEngineFileError(int systemError, const QString& file) {
    QMutexLocker lock(&g_errorLock);
    g_nFileError = systemError;
    g_strFileErrorPath = file;
}

int EngineFileError() {
    QMutexLocker lock(&g_errorLock);
    return g_nFileError;
}

// Numbers that match no case, 0 included, leave the text empty, which EngineErrorText takes as a
// sign to use the engine's code.
QString FileErrorText(int systemError, const QString& file) {
    QString text;
    QString shown = QDir::toNativeSeparators(file);
    if (systemError == EFBIG) {
        // A file size limit (ulimit -f), not a full disk: the disk may have room to spare. Where:
        // the folder, as for a full disk (the file written may be a temporary one).
        shown = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
        text = LangText(QStringLiteral("VE_ERROR_TYPE"), QStringLiteral("strOutputTooLarge"),
                        QStringLiteral("The file in %s would be larger than the file size limit of this "
                                       "session allows"));
    } else if (IsDiskFullError(systemError)) {
        // Where: the folder, which is what the user frees room in or changes.
        shown = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
        text = LangText(QStringLiteral("VE_ERROR_TYPE"), QStringLiteral("strOutputDiskFull"),
                        QStringLiteral("The disk has no room left for the file in %s"));
    } else if (systemError == ENAMETOOLONG) {
        text = LangText(QStringLiteral("VE_ERROR_TYPE"), QStringLiteral("strOutputNameTooLong"),
                        QStringLiteral("The file name is too long for the disk: %s"));
    } else if (IsNotPermittedError(systemError)) {
        text = LangText(QStringLiteral("VE_ERROR_TYPE"), QStringLiteral("strOutputNotPermitted"),
                        QStringLiteral("%s may not be written"));
    }
    return text.replace(QLatin1String("%s"), shown);
}

int32_t EngineErrorCode() {
    QMutexLocker lock(&g_errorLock);
    return g_nEngineErrorCode;
}

QString EngineErrorText() {
    int32_t code;
    QString detail;
    int fileError;
    QString file;
    {
        // Copies all four values in one locked step so they belong together, then releases the
        // lock before any text is looked up.
        QMutexLocker lock(&g_errorLock);
        code = g_nEngineErrorCode;
        detail = g_strEngineDetail;
        fileError = g_nFileError;
        file = g_strFileErrorPath;
    }
    if (const QString why = FileErrorText(fileError, file); !why.isEmpty())
        return why;
    QString text = EngineErrorName(code);
    // Only these two codes have the engine's detail put into their text.
    if ((code == 1 || code == 2) && text.contains(QLatin1String("%s")))
        text.replace(QLatin1String("%s"), detail);
    return text;
}

QString EngineErrorName(int32_t code) {
    // Keeps the index inside kErrorKeys; code 0, the cleared state, gives an empty text.
    if (code < 1 || code > 13)
        return QString();
    const QString key = QString::fromLatin1(kErrorKeys[code - 1]);
    // The key doubles as the fallback, so an untranslated error still shows its name.
    return LangText(QStringLiteral("VE_ERROR_TYPE"), key, key);
}

} // namespace ex
