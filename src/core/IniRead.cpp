#include "core/IniRead.h"

#include "core/DataPaths.h"
#include "core/Log.h"
#include "core/MemIniFile.h"

#include <QFileInfo>
#include <utility>

namespace {

IniLookupRecorder& lookupRecorder() {
    static IniLookupRecorder recorder;
    return recorder;
}

} // namespace

void SetIniLookupRecorder(IniLookupRecorder recorder) {
    lookupRecorder() = std::move(recorder);
}

QString ReadIniString(const QString& file, const QString& section, const QString& key, QString& value,
                      const QString& defaultValue) {
    if (const IniLookupRecorder& record = lookupRecorder())
        record(file, section, key);
    value = defaultValue;
    QString path;
    if (!file.isEmpty() && QFileInfo(file).isFile())
        path = file;
    else if (QFileInfo(ProgramDataDir() + file).isFile())
        path = ProgramDataDir() + file;
    if (path.isEmpty())
        return value;
    const QString text = MemIniFile::cached(path)->readString(section, key, defaultValue);
    if (!text.isEmpty())
        value = text;
    return value;
}

QString ReadSetIni(const QString& fileName, const QString& section, const QString& key) {
    const QString fallback = QStringLiteral("Installer_Strevo.exe");
    const MemIniFile ini(ProgramDataDir() + fileName);
    if (!ini.valueExists(section, key))
        return fallback;
    QString value = ini.readString(section, key, fallback);
    if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                              (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        value = value.mid(1, value.size() - 2);
    return value.left(259);
}

bool IniFlagIsSet(const QString& file, const QString& section, const QString& key) {
    return MemIniFile(file).readInteger(section, key, 0) == 1;
}

bool IniFlagFirstTime(const QString& file, const QString& section, const QString& key) {
    MemIniFile ini(file);
    if (ini.readInteger(section, key, 0) != 0)
        return false;
    ini.writeInteger(section, key, 1);
    // A first time that cannot be recorded is not taken as one: where the file cannot be
    // written (a full disk, a file size limit, a read-only folder) every later start would find
    // the flag unset again, and what runs once per user (the sample put into the save folder,
    // listed anew) would run at every start. Missing it once is the lesser harm.
    if (!ini.updateFile()) {
        WriteLog(
            QStringLiteral("%1 [%2] %3 not recorded: not taken as the first time").arg(file, section, key));
        return false;
    }
    return true;
}
