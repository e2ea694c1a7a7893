#include "shell/NeighbourServices.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/MemIniFile.h"
#include "core/MessageTipTypes.h"
#include "core/PathNames.h"
#include "tracking/Tracking.h"
#include "videoengine/VideoEngine.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkInterface>

QString g_strDraftFile;
QString g_strProjectFile;
VEHandle_* g_hVirualVideo = nullptr;
int32_t g_nPlayStatus = 0;
bool g_bIsRecording = false;
bool g_bRecordPanelOpen = false;
bool g_bTextToVoiceRunning = false;
TExportDialogFields g_ExportDialogFields;

QString GetDraftDir(bool bCreate) {
    const QString dir = GetConfigDir() + "Draft/";
    if (bCreate)
        QDir().mkpath(dir);
    return dir;
}

bool ReadDraftRecord(const QString& draftDir, QString& draftFile, QString& projectFile) {
    const QString info = AddTrailingSlash(draftDir) + "Info.ini";
    if (!QFileInfo(info).isFile())
        return false;
    const MemIniFile ini(info);
    const QString draft = ini.readString("Main", "DraftFile", QString());
    const QString project = ini.readString("Main", "ProjectFile", QString());
    draftFile = !draft.isEmpty() && QFileInfo(draft).isFile() ? draft : QString();
    projectFile = !project.isEmpty() && QFileInfo(project).isFile() ? project : QString();
    return !draftFile.isEmpty() || !projectFile.isEmpty();
}

void LoadProject(const QString& strFile, bool bLoadDraftProject, bool /*bAddToRecently*/) {
    WriteLog(QStringLiteral("LoadProject: %1%2").arg(strFile, bLoadDraftProject ? " (draft)" : ""));
    if (!bLoadDraftProject)
        g_strProjectFile = strFile;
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
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        if (!nif.addressEntries().isEmpty())
            return true;
    }
    return false;
}

int ShowMessageTip(QWidget* owner, const QString& text, int type) {
    QMessageBox box(owner);
    box.setWindowTitle(QApplication::applicationDisplayName());
    box.setText(text);
    box.setIcon(QMessageBox::Information);
    switch (type) {
    case MSGTIP_TYPE_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MSGTIP_TYPE_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MSGTIP_TYPE_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return kDlgOk;
    case QMessageBox::Yes:
        return kDlgYes;
    case QMessageBox::No:
        return kDlgNo;
    default:
        return kDlgCancel;
    }
}

void ShowNoticeTip(QWidget* owner, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Information, QApplication::applicationDisplayName(), text,
                                QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void TrackTask(const QString& task, const QString& detail) {
    DTrackTask(DGetInstance(0), task.toUtf8().constData(), detail.toUtf8().constData());
}

bool EngineOpenGLUsable() {
    return rdVECheckOpenGLEnv() != 0;
}

QString EngineOpenGLVersion() {
    char version[1024] = {};
    rdVEGetOpenGLVersion(version);
    version[sizeof(version) - 1] = 0;
    return QString::fromLocal8Bit(version);
}

void EngineImageCacheClear() {
    rdVEImageCacheClear();
}

VEHandle_* EngineCreateVirtualVideo() {
    return rdVEVirtualVideoCreate();
}

void EngineDestroyVirtualVideo(VEHandle_* video) {
    rdVEVirtualVideoDestory(video);
}
