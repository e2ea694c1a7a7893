// A restored draft through the real main window: exit saves it under a dated name before the
// drafts go, the saved file loads back with the change, and a save that fails keeps the drafts
// and tells the user.
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/MemIniFile.h"
#include "export/ExportFrm.h"
#include "project/DraftSaver.h"
#include "project/ProjectReader.h"
#include "shell/MainFrm.h"
#include "shell/NeighbourServices.h"
#include "shell/ProjectStore.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "startpage/StartPage.h"
#include "support/ShellTestSupport.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineView.h"
#include "widgets/MessageTipFrm.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace DraftExitTest_cpp {

namespace {

QJsonObject itemObject(const QString& media, int64_t start, int64_t end) {
    return QJsonObject{{"FilePath", media},
                       {"MaterialPath", media},
                       {"IsImage", false},
                       {"IsAudio", false},
                       {"TotalTime", 10000000},
                       {"FileType", 0},
                       {"StartTimeLine", qint64(start)},
                       {"EndTimeLine", qint64(end)},
                       {"StartCutTime", 0},
                       {"EndCutTime", qint64(end - start)},
                       {"MaterialType", 0},
                       {"Brightness", 7}};
}

// Answers every message box with its first button and remembers its text; counts start pages.
class Answerer {
public:
    Answerer() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<TfrmMessageTip*>(modal); box && box->isVisible()) {
                texts << box->lblInfo->text();
                box->btnYesClick();
            } else if (auto* page = qobject_cast<TStartPage*>(modal); page && page->isVisible()) {
                ++startPages;
                page->ChooseNewProject(0);
            }
        });
        m_timer.start();
    }
    QStringList texts;
    int startPages = 0;

private:
    QTimer m_timer;
};

struct DraftOnDisk {
    explicit DraftOnDisk(const QString& saveDir) {
        EnsureTestApp();
        g_strLangFile.clear();
        g_strSaveDir.clear();
        mediaA = media.filePath("a.mp4");
        mediaB = media.filePath("b.mp4");
        writeTextFile(mediaA, "a");
        writeTextFile(mediaB, "b");
        writeTextFile(SettingFilePath(GetConfigDir()), ("[Common]\r\nSaveDir=" + saveDir + "\r\n").toUtf8());
        drafts = GetDraftDir(true);
        draft = drafts + "20240301_091502.pve";
        QJsonObject root{{"ProjectVer", "1.1.0.0"}, {"KeepAskFrameSize", true}, {"TimeZoom", 400}};
        root["TimeLine"] = QJsonArray{
            QJsonObject{{"LineType", 0},
                        {"LineIndex", 0},
                        {"MaterialList", QJsonArray{itemObject(mediaA, 0, 2000000)}}},
            QJsonObject{{"LineType", 4},
                        {"LineIndex", 0},
                        {"MaterialList", QJsonArray{itemObject(media.filePath("gone.mp3"), 0, 1000000)}}}};
        writeTextFile(draft, QJsonDocument(root).toJson(QJsonDocument::Compact));
        writeTextFile(drafts + "Info.ini",
                      ("[Main]\r\nDraftFile=" + draft + "\r\nProjectFile=\r\n").toUtf8());
    }
    IsolatedUserFolders folders;
    QTemporaryDir media;
    QString mediaA, mediaB, drafts, draft;
};

PTimeLineItem mainRow(TfrmMain* w) {
    return g_ListItem->at(w->sbOption->rows().FindVideoTimeLineNum());
}

void appendItem(TfrmMain* w, const QString& media, int64_t start, int64_t end) {
    PTimeLineItem row = mainRow(w);
    auto* item = new TImageVideo;
    TVideoItem v;
    v.strPath = media;
    v.nStartTimeLine = start;
    v.nEndTimeLine = end;
    item->RefreshVideoInfo(v);
    // A clip added from the media list carries its source file in the media facts.
    item->AddVideoInfo.strPath = media;
    item->SetstrMaterialPath(media);
    item->SetTimeLineItem(row);
    item->SetTimeRatio(w->sbOption->TimeRatioPtr());
    if (!row->lstItem)
        row->lstItem = std::make_unique<TOwnedImageVideoList>();
    row->lstItem->append(std::unique_ptr<TImageVideo>(item));
    w->sbOption->ReposeTimeLineItem();
    // Put on the row directly, past the commands that tell the window of a change: Export follows
    // the tracks, so the window looks at them as after any edit.
    w->RefreshExportState();
}

QStringList projectsIn(const QString& folder) {
    return QDir(folder).entryList({"*.pve"}, QDir::Files);
}

QStringList filePaths(const QJsonObject& project) {
    QStringList paths;
    for (const QJsonValue& track : project.value("TimeLine").toArray())
        for (const QJsonValue& item : track.toObject().value("MaterialList").toArray())
            paths << item.toObject().value("FilePath").toString();
    paths.sort();
    return paths;
}

} // namespace

TEST(DraftExit, RestoredDraftIsSavedUnderADatedNameAndLoadsBackWithTheChange) {
    QTemporaryDir saves;
    DraftOnDisk disk(saves.path() + "/");
    Answerer answerer;
    auto* w = new TfrmMain(QStringList());
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    ASSERT_EQ(answerer.texts.size(), 1) << "the unfinished draft is offered";
    EXPECT_EQ(answerer.startPages, 0);
    ASSERT_NE(mainRow(w)->lstItem, nullptr);
    ASSERT_EQ(mainRow(w)->lstItem->size(), 1) << "the draft's clip is on the main track";

    // The change: a second clip after the first.
    appendItem(w, disk.mediaB, 2000000, 5000000);
    w->popFile_ExitAppClick(nullptr);
    EXPECT_FALSE(w->isVisible());
    delete w;

    const QStringList saved = projectsIn(saves.path());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d{8}_\\d{6}\\.pve$").match(saved.first()).hasMatch())
        << saved.first().toStdString();
    const QString path = saves.filePath(saved.first());
    EXPECT_FALSE(QFileInfo::exists(disk.drafts)) << "the drafts go once the project is on disk";
    EXPECT_TRUE(ReadRecentList(GetConfigDir() + "Recently.ini").contains(path));
    const QByteArray bytes = readTextFile(path);
    EXPECT_FALSE(bytes.contains('\n')) << "one line";
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parseError);
    ASSERT_TRUE(json.isObject()) << parseError.errorString().toStdString();
    const std::optional<QJsonObject> project = json.object();
    EXPECT_EQ(filePaths(*project), (QStringList{disk.mediaA, disk.mediaB, disk.media.filePath("gone.mp3")}))
        << "the change, and the clip whose file is gone, both kept";
    EXPECT_TRUE(project->value("KeepAskFrameSize").toBool()) << "the file's settings are kept";
    QJsonObject firstClip;
    for (const QJsonValue& track : project->value("TimeLine").toArray())
        if (track.toObject().value("LineType").toInt() == 0)
            firstClip = track.toObject().value("MaterialList").toArray().at(0).toObject();
    EXPECT_EQ(firstClip.value("FilePath").toString(), disk.mediaA);
    EXPECT_EQ(firstClip.value("Brightness").toInt(), 7) << "also the keys of a clip";

    // The saved project loads back: both clips on the main track; an unchanged project is
    // not written again on the next exit.
    Answerer second;
    auto* again = new TfrmMain({path});
    again->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->isEditing(); }, 10000));
    EXPECT_TRUE(second.texts.isEmpty());
    EXPECT_EQ(g_strProjectFile, path);
    ASSERT_NE(mainRow(again)->lstItem, nullptr);
    ASSERT_EQ(mainRow(again)->lstItem->size(), 2);
    EXPECT_EQ(mainRow(again)->lstItem->at(1)->VideoItemInfo().nStartTimeLine, 2000000);
    EXPECT_EQ(mainRow(again)->lstItem->at(1)->strMaterialPath(), disk.mediaB);
    again->popFile_ExitAppClick(nullptr);
    delete again;
    EXPECT_EQ(readTextFile(path), bytes);
    EXPECT_EQ(projectsIn(saves.path()).size(), 1);
}

TEST(DraftExit, AFailedSaveKeepsTheDraftsAndTellsTheUser) {
    QTemporaryDir saves;
    // The save folder cannot be made: a file stands where its parent should be.
    writeTextFile(saves.filePath("blocker"), "not a folder");
    DraftOnDisk disk(saves.filePath("blocker") + "/projects/");
    Answerer answerer;
    auto* w = new TfrmMain(QStringList());
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    appendItem(w, disk.mediaB, 2000000, 5000000);
    w->popFile_ExitAppClick(nullptr);
    EXPECT_FALSE(w->isVisible()) << "closing is never refused";
    delete w;
    ASSERT_EQ(answerer.texts.size(), 2);
    // Why, and that the changes are kept: a draft with them was written when the save failed.
    const QString said = answerer.texts.last();
    EXPECT_TRUE(said.startsWith(QStringLiteral("项目保存失败："))) << said.toStdString();
    EXPECT_TRUE(said.contains("blocker")) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QStringLiteral("修改内容已保留为草稿，下次启动时可恢复。")))
        << said.toStdString();
    pj::DraftRecord record;
    ASSERT_TRUE(pj::ReadDraftInfo(disk.drafts, record)) << "the next start offers the draft again";
    EXPECT_TRUE(QFileInfo::exists(record.draftFile));
    const pj::LoadResult kept = pj::ReadProjectFile(record.draftFile, {});
    ASSERT_EQ(kept.status, pj::LoadStatus::Loaded);
    bool hasChange = false;
    for (const pj::ProjectTrack& track : kept.doc.tracks)
        for (const pj::ProjectItem& item : track.items)
            hasChange = hasChange || item.media.strPath == disk.mediaB;
    EXPECT_TRUE(hasChange) << "the draft holds the change";
}

// A never-saved project with nothing on its tracks leaves nothing behind.
TEST(DraftExit, AnEmptyNewProjectIsNotSaved) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    g_strLangFile.clear();
    g_strSaveDir.clear();
    QTemporaryDir saves;
    writeTextFile(SettingFilePath(GetConfigDir()),
                  ("[Common]\r\nSaveDir=" + saves.path() + "/\r\n").toUtf8());
    Answerer answerer;
    auto* w = new TfrmMain(QStringList());
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    EXPECT_EQ(answerer.startPages, 1);
    w->popFile_ExitAppClick(nullptr);
    delete w;
    EXPECT_TRUE(projectsIn(saves.path()).isEmpty());
    EXPECT_TRUE(answerer.texts.isEmpty());
}

// Picking an export folder (without exporting) does not move where projects go: the untitled
// project closed with the editor lands in the save folder, which the settings file keeps; the
// export folder is kept under its own key and comes back in the next export dialog.
TEST(DraftExit, PickingAnExportFolderLeavesTheSaveFolderAlone) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    g_strLangFile.clear();
    g_strSaveDir.clear();
    QTemporaryDir saves, exports, media;
    const QString clip = media.filePath("a.mp4");
    writeTextFile(clip, "a");
    const QString settings = SettingFilePath(GetConfigDir());
    writeTextFile(settings, ("[Common]\r\nSaveDir=" + saves.path() + "/\r\n").toUtf8());
    Answerer answerer;
    auto* w = new TfrmMain(QStringList());
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    appendItem(w, clip, 0, 2000000);

    // The export dialog's folder button, then the dialog is closed without exporting.
    QString shownFolder;
    QTimer poll;
    poll.setInterval(25);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* frm = qobject_cast<TfrmExport*>(QApplication::activeModalWidget());
        if (!frm || !frm->isVisible())
            return;
        poll.stop();
        shownFolder = frm->edSaveDir->text();
        frm->chooseFolder = [&] { return exports.path(); };
        frm->btnBrowserClick();
        QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
    });
    poll.start();
    w->btnExportClick(w->btnExport);
    EXPECT_EQ(shownFolder, saves.path() + "/") << "exports first go where the save folder is";
    EXPECT_EQ(MemIniFile(settings).readString("Common", "ExportSaveDir"), exports.path() + "/");

    w->popFile_ExitAppClick(nullptr);
    delete w;
    EXPECT_EQ(projectsIn(saves.path()).size(), 1);
    EXPECT_TRUE(projectsIn(exports.path()).isEmpty());
    MemIniFile::forgetCached(settings);
    const MemIniFile ini(settings);
    EXPECT_EQ(ini.readString("Common", "SaveDir"), saves.path() + "/");
    EXPECT_EQ(ini.readString("Common", "ExportSaveDir"), exports.path() + "/");
}

} // namespace DraftExitTest_cpp
