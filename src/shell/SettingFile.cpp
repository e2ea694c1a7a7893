/*
 * Reads and writes the settings through MemIniFile, with no state kept here between calls. A
 * writer takes a fresh copy from openForWrite, changes its own keys in it and hands it to
 * writeBack, which stores the whole file. The readers test that the file exists before they load
 * it, and fall back to defaults given by the caller or written beside the key.
 */
#include "shell/SettingFile.h"

#include "core/IniRead.h"
#include "core/MemIniFile.h"
#include "core/PathNames.h"
#include "core/UIStructAndFunction.h"
#include "timeline/TimelineGlobals.h"

#include <QFileInfo>
#include <QStringList>

// The index ties a key to its colour, because the read and write loops use the same i for both
// arrays. Moving a name would give stored colours to other tracks, and a list shorter than the
// count would leave null pointers.
const char* const kTimeLineColorKeys[kTimeLineColorCount] = {
    "TimeLineColor_Video",     "TimeLineColor_PictureInVideo", "TimeLineColor_Text",
    "TimeLineColor_TextAudio", "TimeLineColor_Filter",         "TimeLineColor_Overlay",
    "TimeLineColor_Music",     "TimeLineColor_RecordAudio"};

namespace {
const QString kCommon = QStringLiteral("Common");
const QString kLanguage = QStringLiteral("Language");

// A new settings file is UTF-8 with a byte-order mark; an existing one keeps its encoding.
MemIniFile openForWrite(const QString& path) {
    MemIniFile ini(path);
    if (!ini.loaded())
        ini.setEncoding(MemIniFile::Encoding::Utf8Bom);
    return ini;
}

// The cached copy is forgotten after a failed write too; the caller gets the result of updateFile,
// kept from before that step.
bool writeBack(const MemIniFile& ini) {
    const bool ok = ini.updateFile();
    MemIniFile::forgetCached(ini.fileName());
    return ok;
}
} // namespace

QString SettingFilePath(const QString& configDir) {
    return AddTrailingSlash(configDir) + "Setting_UTF8.ini";
}

QString GetDefaultSaveDir() {
    return AddTrailingSlash(GetDesktopDir()) + "Vantelo/";
}

// Both failure tests come before the first assignment, so a file that exists but does not load
// leaves s untouched as well.
bool ReadCommonSettings(const QString& path, TCommonSettings& s, const QString& defaultVideoName,
                        const QString& defaultSaveDir) {
    if (!QFileInfo(path).isFile())
        return false;
    const MemIniFile ini(path);
    if (!ini.loaded())
        return false;
    s.strExportSaveName = ini.readString(kCommon, "SaveName", defaultVideoName);
    const QString storedSaveDir = ini.readString(kCommon, "SaveDir", QString());
    s.strExportSaveDir = ini.readString(kCommon, "ExportSaveDir", QString());
    // An empty stored value counts as missing. With SaveDir "D:/P" and no ExportSaveDir, exports
    // go to "D:/P" exactly as stored, while strSaveDir below gets its separator added.
    if (s.strExportSaveDir.isEmpty())
        s.strExportSaveDir = storedSaveDir.isEmpty() ? defaultSaveDir : storedSaveDir;
    s.nTextTrackCount = ini.readInteger(kCommon, "TextTimeLineCount", 1);
    s.nMusicTrackCount = ini.readInteger(kCommon, "MusicTimeLineCount", 1);
    s.bSaveLineCount = ini.readInteger(kCommon, "SaveLineCount", 0) != 0;
    s.strSaveCompressDir = ini.readString(kCommon, "SaveCompressDir", QString());
    QString saveDir = storedSaveDir;
    if (saveDir.isEmpty())
        saveDir = defaultSaveDir;
    // A folder typed without its separator must still hold the projects named into it.
    s.strSaveDir = AddTrailingSlash(saveDir);
    // An absent colour key sets the field to the default, not to what the caller held before.
    for (int i = 0; i < kTimeLineColorCount; ++i)
        s.arrTimeLineColor[i] = ini.readInteger(kCommon, kTimeLineColorKeys[i], 986378);
    s.bClickNewCorner = ini.readInteger(kCommon, "bClickNewCorner", 0) != 0;
    return true;
}

bool WriteCommonSettings(const QString& path, const TCommonSettings& s) {
    MemIniFile ini = openForWrite(path);
    ini.writeString(kCommon, "SaveName", s.strExportSaveName);
    ini.writeString(kCommon, "ExportSaveDir", s.strExportSaveDir);
    ini.writeString(kCommon, "SaveCompressDir", s.strSaveCompressDir);
    ini.writeBool(kCommon, "SaveLineCount", s.bSaveLineCount);
    for (int i = 0; i < kTimeLineColorCount; ++i)
        ini.writeInteger(kCommon, kTimeLineColorKeys[i], s.arrTimeLineColor[i]);
    ini.writeBool(kCommon, "bClickNewCorner", s.bClickNewCorner);
    // Comes from the fixed track order, not from s.
    ini.writeString(kCommon, "TimeLine_Sequence", TimeLineSequenceText());
    return writeBack(ini);
}

QString ReadSelectedLanguage(const QString& path) {
    if (!QFileInfo(path).isFile())
        return QString();
    return MemIniFile(path).readString(kLanguage, "Selected", QString());
}

bool WriteSelectedLanguage(const QString& path, const QString& baseName) {
    MemIniFile ini = openForWrite(path);
    ini.writeString(kLanguage, "Selected", baseName);
    return writeBack(ini);
}

QString TimeLineSequenceText() {
    QStringList parts;
    for (int type : g_arrTimeLineSequence)
        parts << QString::number(type);
    return parts.join(',');
}
