/*
 * Holds the project paths and export fields shared across the shell, and small helpers for the
 * drafts folder, the network state and usage events. The helpers keep no state of their own: each
 * call reads the disk or the network interfaces again.
 */
#include "shell/NeighbourServices.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/MemIniFile.h"
#include "core/MessageTipTypes.h"
#include "core/PathNames.h"
#include "tracking/Tracking.h"
#include "widgets/MessageTipFrm.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkInterface>

QString g_strDraftFile;
QString g_strProjectFile;
bool g_bTextToVoiceRunning = false;
TExportDialogFields g_ExportDialogFields;

QString GetDraftDir(bool bCreate) {
    const QString dir = GetConfigDir() + "Draft/";
    // Creates missing parent folders too and accepts an existing one; the path is returned even if
    // creation fails.
    if (bCreate)
        QDir().mkpath(dir);
    return dir;
}

bool ReadDraftRecord(const QString& draftDir, QString& draftFile, QString& projectFile) {
    const QString info = AddTrailingSlash(draftDir) + "Info.ini";
    // Leaves here with both output paths untouched, so callers must not take them as cleared.
    if (!QFileInfo(info).isFile())
        return false;
    const MemIniFile ini(info);
    const QString draft = ini.readString("Main", "DraftFile", QString());
    const QString project = ini.readString("Main", "ProjectFile", QString());
    // A recorded path whose file is gone comes back empty: with the draft deleted and the project
    // still there, only projectFile is set and the result is true.
    draftFile = !draft.isEmpty() && QFileInfo(draft).isFile() ? draft : QString();
    projectFile = !project.isEmpty() && QFileInfo(project).isFile() ? project : QString();
    return !draftFile.isEmpty() || !projectFile.isEmpty();
}

void SaveFavorites(const QString& fileName) {
    // The library keeps no favourites yet, so there is nothing to write; an existing
    // file of an earlier run is left as it is.
    Q_UNUSED(fileName);
}

bool IsNetworkConnected() {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nif : interfaces) {
        const auto flags = nif.flags();
        // Loopback has an address even on an offline machine, so counting it would make the answer
        // true there.
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        if (!nif.addressEntries().isEmpty())
            return true;
    }
    return false;
}

void TrackTask(const QString& task, const QString& detail) {
    // The converted byte arrays live only until this statement ends, so the pointers must not be
    // kept beyond the call.
    DTrackTask(DGetInstance(0), task.toUtf8().constData(), detail.toUtf8().constData());
}
