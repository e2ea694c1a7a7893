// The project commands through the real main window on real files: the threaded load with its
// progress window and the engine scenes it builds, the close-then-open order, drafts, the
// restore after a crash, save as and the title-bar rename.
#include "clipedit/ClipEditPanel.h"
#include "core/DataPaths.h"
#include "core/FileSizeSignal.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/MemIniFile.h"
#include "core/ProductInfo.h"
#include "core/SingleInstance.h"
#include "core/WindowTurns.h"
#include "engine/EngineBridge.h"
#include "engine/SinglePreview.h"
#include "export/ExportFrm.h"
#include "export/ExportPlan.h"
#include "export/ExportTextPictures.h"
#include "media/AddFileFailedFrm.h"
#include "media/LocalMediaList.h"
#include "media/TileRules.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerPanel.h"
#include "project/ArchiveProgressFrm.h"
#include "project/CoverHistory.h"
#include "project/DraftSaver.h"
#include "project/LoadProjectFrm.h"
#include "project/ProjectArchive.h"
#include "project/ProjectAspect.h"
#include "project/ProjectInfoPanel.h"
#include "project/ProjectNaming.h"
#include "project/ProjectReader.h"
#include "project/ProjectWriter.h"
#include "project/RecentLists.h"
#include "shell/EditingWindow.h"
#include "shell/MainFrm.h"
#include "shell/MainMenuItems.h"
#include "shell/MixedProjectFile.h"
#include "shell/NeighbourServices.h"
#include "shell/ProjectStore.h"
#include "shell/Satellites.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "startpage/ImageHistory.h"
#include "startpage/StartPage.h"
#include "support/EngineHandles.h"
#include "support/ExifPicture.h"
#include "support/FileDialogAnswer.h"
#include "support/FileSizeLimit.h"
#include "support/FullDiskTable.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/PlayerFrames.h"
#include "support/RuntimeFolder.h"
#include "support/ShellTestSupport.h"
#include "support/TestMedia.h"
#include "text/SubtitlePictures.h"
#include "text/SubtitleRules.h"
#include "text/TextImageRules.h"
#include "text/TextPictureStore.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"
#include "timeline/ThumbnailLoader.h"
#include "timeline/TimelineStrips.h"
#include "timeline/TimelineView.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/FormSupport.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"
#include "widgets/WaitingFrm.h"

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ProjectCommandsTest_cpp {

namespace {

constexpr int64_t kClip = 2000000; // the pattern clip's length, µs

QJsonObject clipObject(const QString& media, int64_t start) {
    return QJsonObject{
        {"FilePath", media}, {"MaterialPath", media},          {"IsImage", false},
        {"IsAudio", false},  {"HasAudioTrack", true},          {"Width", 160},
        {"Height", 120},     {"VideoAspect", 160.0 / 120.0},   {"TotalTime", qint64(kClip)},
        {"FileType", 0},     {"StartTimeLine", qint64(start)}, {"EndTimeLine", qint64(start + kClip)},
        {"StartCutTime", 0}, {"EndCutTime", qint64(kClip)},    {"MaterialType", 0}};
}

// A project file with clips on the main track, one after the other.
void writeProject(const QString& path, const QStringList& media) {
    QJsonArray items;
    for (int i = 0; i < media.size(); ++i)
        items << clipObject(media[i], i * kClip);
    QJsonObject root{{"ProjectVer", "1.1.0.0"}, {"TimeZoom", 400}};
    root["TimeLine"] = QJsonArray{QJsonObject{{"LineType", 0}, {"LineIndex", 0}, {"MaterialList", items}}};
    writeTextFile(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
}

int clipsIn(const QString& project) {
    const QJsonObject root = QJsonDocument::fromJson(readTextFile(project)).object();
    int n = 0;
    for (const QJsonValue& t : root.value("TimeLine").toArray())
        n += t.toObject().value("MaterialList").toArray().size();
    return n;
}

// Answers the start page with New project (or, with startPageOpens set, opens that project
// through its dialog), message boxes with their first button, and file dialogs with
// dialogAnswer (cancelled when empty), noting the folder each file dialog opened in.
class Answerer {
public:
    bool wholeTexts = true; // every message box showed its text whole
    Answerer() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<TfrmMessageTip*>(modal); box && box->isVisible()) {
                if (beforeAnswer)
                    std::exchange(beforeAnswer, nullptr)();
                texts << box->lblInfo->text();
                // Every line of the text within its label, and the label within the box.
                const QLabel* info = box->lblInfo;
                wholeTexts = wholeTexts && info->heightForWidth(info->width()) <= info->height() &&
                             box->rect().contains(info->geometry());
                if (answer == kDlgNo && box->btnNo->isVisible())
                    box->btnNoClick();
                else if (answer == kDlgCancel && box->btnCancel->isVisible())
                    box->btnCancelClick();
                else
                    box->btnYesClick();
            } else if (auto* page = qobject_cast<TStartPage*>(modal); page && page->isVisible()) {
                if (m_pageOpening || leaveStartPage) {
                    // its dialog is on its way: the page is left alone until it is answered
                } else if (!startPageListed.isEmpty()) {
                    // A click on the project's row in the page's list of recent works.
                    for (TImageHistory* row : page->findChildren<TImageHistory*>())
                        if (row->strHistoryFilePath == startPageListed) {
                            startPageListed.clear();
                            QMetaObject::invokeMethod(
                                page, [page, row] { page->OpenListed(row, page->recentList()); },
                                Qt::QueuedConnection);
                            break;
                        }
                } else if (startPageOpens.isEmpty()) {
                    page->ChooseNewProject(0);
                } else {
                    dialogAnswer = startPageOpens;
                    startPageOpens.clear();
                    m_pageOpening = true;
                    // Its own dialog runs a loop of its own: clicked from the event loop, not here.
                    QMetaObject::invokeMethod(page, &TStartPage::OpenProjectDialog, Qt::QueuedConnection);
                }
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog->isVisible()) {
                dialogFolders << dialog->directory().absolutePath();
                m_pageOpening = false;
                if (dialogAnswer.isEmpty()) {
                    dialog->reject();
                } else {
                    const QString file = dialogAnswer;
                    dialogAnswer.clear();
                    vetest::answerFileDialog(dialog, file);
                }
            }
        });
        m_timer.start();
    }
    QStringList texts;
    QString startPageOpens;
    QString startPageListed; // a project the page lists, opened from its row
    QString dialogAnswer;
    QStringList dialogFolders;
    int answer = kDlgYes;               // the button of a box that has it (kDlgNo, kDlgCancel)
    std::function<void()> beforeAnswer; // once, while the next box waits for its answer
    bool leaveStartPage = false;        // the start page waits for something else to close it

private:
    QTimer m_timer;
    bool m_pageOpening = false;
};

PTimeLineItem mainRow(TfrmMain* w) {
    return g_ListItem->at(w->sbOption->rows().FindVideoTimeLineNum());
}

int mainClips(TfrmMain* w) {
    PTimeLineItem row = mainRow(w);
    return row->lstItem ? int(row->lstItem->size()) : 0;
}

// The user's change to the open project: a clip appended to the main track.
void appendClip(TfrmMain* w, const QString& clip) {
    auto* item = new TImageVideo;
    TVideoItem v;
    v.strPath = clip;
    v.nStartTimeLine = mainClips(w) * kClip;
    v.nEndTimeLine = v.nStartTimeLine + kClip;
    v.nEndCutTime = kClip;
    item->RefreshVideoInfo(v);
    item->AddVideoInfo.strPath = clip;
    item->SetstrMaterialPath(clip);
    item->SetTimeLineItem(mainRow(w));
    item->SetTimeRatio(w->sbOption->TimeRatioPtr());
    mainRow(w)->lstItem->append(std::unique_ptr<TImageVideo>(item));
    g_bProjectChanged = true;
}

// The items of all tracks of a project read back.
qsizetype itemsIn(const pj::ProjectDocument& doc) {
    qsizetype n = 0;
    for (const pj::ProjectTrack& t : doc.tracks)
        n += t.items.size();
    return n;
}

// Each case: its own user folders, real clips, and a main window in its editor.
class ProjectCommands : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        g_strLangFile.clear();
        g_strSaveDir.clear();
        // A fresh program: no project and no draft yet.
        g_strProjectFile.clear();
        g_strDraftFile.clear();
        // Three copies of the shared pattern clip (made once per build folder): a case may change
        // or remove its own files, never another's.
        const vetest::TestMedia& shared = vetest::testMedia();
        ASSERT_TRUE(shared.ok);
        for (int i = 0; i < 3; ++i) {
            clips << media.filePath(QStringLiteral("clip%1.mp4").arg(i));
            ASSERT_TRUE(QFile::copy(QString::fromStdString(shared.clip), clips.last()));
        }
        writeTextFile(SettingFilePath(GetConfigDir()),
                      ("[Common]\r\nSaveDir=" + saves.path() + "/\r\n").toUtf8());
    }
    void TearDown() override {
        if (w) {
            w->popFile_ExitAppClick(nullptr);
            delete w;
        }
    }
    void start(const QStringList& args = {}) {
        w = new TfrmMain(args);
        w->FormShow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 20000));
    }

    IsolatedUserFolders folders;
    QTemporaryDir media, saves;
    QStringList clips;
    Answerer answerer;
    TfrmMain* w = nullptr;
};

} // namespace

TEST_F(ProjectCommands, LoadRunsBehindTheProgressWindowAndBuildsEngineScenes) {
    start();
    const QString path = saves.filePath("Trip.pve");
    writeProject(path, {clips[0], clips[1], clips[2], media.filePath("gone.mp4")});

    // Watch the window while the load runs: it shows, and its bar stands at 100 % when it closes.
    bool seen = false;
    QString percentAtClose;
    struct HideWatch : QObject {
        QString* text = nullptr;
        TfrmLoadProject* win = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide)
                *text = win->lblPercent->text();
            return false;
        }
    } hideWatch;
    hideWatch.text = &percentAtClose;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (TfrmLoadProject* win = w->LoadProjectWindow(); win && win->isVisible() && !seen) {
            seen = true;
            EXPECT_EQ(win->lblPercent->text(), "0%");
            hideWatch.win = win;
            win->installEventFilter(&hideWatch);
        }
    });
    watch.start();
    ASSERT_TRUE(w->OpenProjectFile(path));
    watch.stop();
    EXPECT_TRUE(seen) << "the progress window stands in front while the project loads";
    EXPECT_EQ(percentAtClose, "100%");
    EXPECT_EQ(w->LoadProjectWindow(), nullptr) << "closed and freed at the end";

    EXPECT_EQ(g_strProjectFile, path);
    ASSERT_EQ(mainClips(w), 4) << "the clip whose file is gone is kept, offline";
    for (int type : {Material_TYPE_PICTUREINVIDEO, Material_TYPE_TEXT, Material_TYPE_MUSIC,
                     Material_TYPE_FILTER, Material_TYPE_TEXT_AUDIO})
        EXPECT_EQ(w->sbOption->rows().GetTimeLineCount(type), 0)
            << "empty track of type " << type << " removed";
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(vetest::mediaHandle(mainRow(w)->lstItem->at(i)), nullptr)
            << "clip " << i << " has its engine media";
    EXPECT_EQ(vetest::mediaHandle(mainRow(w)->lstItem->at(3)), nullptr);
    EXPECT_NE(vetest::sceneHandle(mainRow(w)->lstItem->at(3)), nullptr) << "the offline clip's black span";
    EXPECT_NE(w->m_engine->VirtualVideo(), nullptr);
    EXPECT_EQ(g_nTotalTime, 4 * kClip) << "the timeline's length covers the offline clip too";
    EXPECT_EQ(g_nSeekTime, 0);
    EXPECT_FALSE(g_bProjectChanged);
    EXPECT_TRUE(w->TimerSaveDraft()->isActive());
    EXPECT_FALSE(QFileInfo::exists(GetDraftDir(false)));
    EXPECT_EQ(pj::ReadProjectList(pj::RecentListFile(GetConfigDir())).last(), path);
    EXPECT_EQ(w->RecentProjectList().value(0), path);
    w->resize(1600, 900); // the title bar has room for the name beside the tool buttons
    EXPECT_EQ(w->lblProjectName->text(), "Trip");
    EXPECT_EQ(w->ProjectInfoPanel()->lbl_ProjectName->text(), "Trip");
}

// An opened project of many clips: the clips in view get their first frames, and zoom to fit from
// the View menu, where every clip is too narrow to show a picture, asks the thumbnail loader and
// the strip worker for nothing (it once asked for the first frame of every clip without one).
TEST_F(ProjectCommands, ZoomToFitOnAManyClipProjectAsksForNoPictures) {
    start();
    const QString path = saves.filePath("Many.pve");
    constexpr int kClips = 1000;
    writeProject(path, QStringList(kClips, clips[0]));
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), kClips);
    TTimelineView* view = w->sbOption;
    tl::ThumbnailLoader& loader = tl::ThumbnailLoader::instance();
    view->viewport()->repaint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loader.pending() == 0; }, 20000));
    const QRect shown(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value(),
                      view->viewport()->width(), view->viewport()->height());
    int inView = 0, withFrame = 0;
    for (TImageVideo* item : *mainRow(w)->lstItem)
        if (item->BoundsRect().intersects(shown) && item->Width() >= TImageVideo::kMinPictureWidth) {
            ++inView;
            withFrame += !item->FbmpFirstFrame.isNull();
        }
    ASSERT_GT(inView, 0);
    EXPECT_EQ(withFrame, inView) << "the clips in view show their first frames";
    ASSERT_LT(inView, kClips / 2);

    const int level = view->ZoomLevel();
    w->OnMenuCommand(menus::Command::ZoomAuto);
    ASSERT_LT(view->ZoomLevel(), level);
    EXPECT_EQ(loader.pending(), 0) << "first frames asked for clips nobody can see";
    EXPECT_TRUE(view->strips().lastJobs().isEmpty());
    view->viewport()->repaint();
    EXPECT_EQ(loader.pending(), 0);
}

// The main row's items as (start, end, offline) and the engine's scene spans agree with them.
struct Span {
    int64_t start, end;
    bool offline;
    bool operator==(const Span&) const = default;
};
QList<Span> mainSpans(TfrmMain* w) {
    QList<Span> out;
    for (TImageVideo* item : *mainRow(w)->lstItem) {
        const bool offline = vetest::mediaHandle(item) == nullptr; // its file is gone: no media, a black span
        out.append({item->VideoItemInfo().nStartTimeLine, item->VideoItemInfo().nEndTimeLine, offline});
        ve::Locked lk(vetest::sceneHandle(item), ve::Kind::Scene);
        EXPECT_TRUE(static_cast<bool>(lk)) << "every clip, offline too, has its span in the engine";
        if (lk) {
            EXPECT_EQ(lk.as<ve::Scene>().start, out.last().start);
            EXPECT_EQ(lk.as<ve::Scene>().end, out.last().end);
            EXPECT_EQ(lk.as<ve::Scene>().media.empty(), offline);
        }
    }
    return out;
}

TEST_F(ProjectCommands, AnOfflineClipKeepsEveryItemsTimeThroughOpenPlaySplitSaveAndReopen) {
    start();
    const int64_t k = kClip;
    for (int gone : {0, 1, 2}) {
        SCOPED_TRACE(gone);
        QStringList files = {clips[0], clips[1], clips[2]};
        files[gone] = media.filePath(QStringLiteral("gone%1.mp4").arg(gone));
        const QString path = saves.filePath(QStringLiteral("Offline%1.pve").arg(gone));
        writeProject(path, files);
        ASSERT_TRUE(w->OpenProjectFile(path));
        QList<Span> want = {{0, k, gone == 0}, {k, 2 * k, gone == 1}, {2 * k, 3 * k, gone == 2}};
        ASSERT_EQ(mainSpans(w), want);
        EXPECT_EQ(g_nTotalTime, 3 * k) << "the player's length is the timeline's";

        // Play a moment: the bridge changes no time on the timeline.
        w->m_engine->PlayMaterial();
        ASSERT_TRUE(QTest::qWaitFor([&] { return g_nSeekTime > 100000; }, 10000));
        w->m_engine->PauseMaterial(true, true);
        EXPECT_EQ(mainSpans(w), want);

        // Split the last online clip in its middle with the play head there (the tool bar's button).
        const int target = gone == 2 ? 1 : 2;
        TImageVideo* clip = mainRow(w)->lstItem->at(target);
        clip->SetSelected(true);
        g_SelectVideoTimeLineItem = clip;
        w->m_engine->SeekToTime(true, target * k + k / 2);
        w->SetbtnSplitStatus(g_nSeekTime);
        ASSERT_TRUE(w->btnSplit->Enabled()) << "the play head stands inside the selected clip";
        QTest::mouseClick(w->btnSplit, Qt::LeftButton);
        ASSERT_EQ(mainClips(w), 4);
        want.insert(target + 1, {target * k + k / 2, (target + 1) * k, false});
        want[target].end = target * k + k / 2;
        EXPECT_EQ(mainSpans(w), want);
        EXPECT_EQ(g_nTotalTime, 3 * k);

        // Save and open again: the file holds the same times.
        w->popFile_SaveProjectClick(nullptr);
        w->WaitForProjectSave(); // the write runs on its worker
        ASSERT_FALSE(g_bProjectChanged);
        ASSERT_TRUE(w->OpenProjectFile(path));
        EXPECT_EQ(mainSpans(w), want);
        EXPECT_EQ(g_nTotalTime, 3 * k);
    }
}

// A project saved after an edit and opened again plays as it did; an edit on the reopened project
// undone and redone shows the frames it showed before and after the edit (the records the undo
// steps keep carry no engine objects: every item gets its own anew).
TEST_F(ProjectCommands, AReopenedProjectUndoneAndRedoneShowsTheSameFrames) {
    start();
    const QString path = saves.filePath(QStringLiteral("Frames.pve"));
    writeProject(path, clips);
    ASSERT_TRUE(w->OpenProjectFile(path));
    auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
    ASSERT_TRUE(player);
    const QList<int64_t> times = {kClip / 4, kClip + kClip / 4, kClip + 3 * kClip / 4};
    auto frames = [&] {
        QList<QImage> out;
        for (int64_t t : times) {
            // From a neighbouring time first, so that the frame is drawn anew for this state.
            w->m_engine->SeekToTime(true, t + 40000);
            EXPECT_TRUE(QTest::qWaitFor([&] { return player->frameTime() == t + 40000; }, 10000));
            w->m_engine->SeekToTime(true, t);
            EXPECT_TRUE(QTest::qWaitFor([&] { return player->frameTime() == t; }, 10000)) << t;
            out << vetest::settledPlayerFrame(player);
        }
        return out;
    };
    auto expectSame = [&](const QList<QImage>& a, const QList<QImage>& b, const char* what) {
        for (int i = 0; i < times.size(); ++i) {
            ASSERT_FALSE(a[i].isNull() || b[i].isNull()) << what << " at " << times[i];
            EXPECT_LT(vetest::frameDifference(a[i], b[i]), 1.0) << what << " at " << times[i];
        }
    };
    auto select = [&](TImageVideo* clip) {
        clip->SetSelected(true);
        g_SelectVideoTimeLineItem = clip;
    };

    // The middle clip split on the tool bar, the project saved and opened again.
    w->m_engine->SeekToTime(true, kClip + kClip / 2);
    select(mainRow(w)->lstItem->at(1));
    w->SetbtnSplitStatus(g_nSeekTime);
    ASSERT_TRUE(w->btnSplit->Enabled());
    QTest::mouseClick(w->btnSplit, Qt::LeftButton);
    ASSERT_EQ(mainClips(w), 4);
    const QList<QImage> edited = frames();
    w->popFile_SaveProjectClick(nullptr);
    w->WaitForProjectSave();
    ASSERT_FALSE(g_bProjectChanged);
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), 4);
    const QList<QImage> opened = frames();
    expectSame(opened, edited, "reopened");

    // The first part of the split clip deleted from the menu (what follows moves up), undone and
    // redone.
    select(mainRow(w)->lstItem->at(1));
    w->OnMenuCommand(menus::Command::Delete);
    ASSERT_EQ(mainClips(w), 3);
    const QList<QImage> deleted = frames();
    EXPECT_GT(vetest::frameDifference(deleted[1], opened[1]), 5.0) << "the delete shows";
    w->OnMenuCommand(menus::Command::Undo);
    ASSERT_EQ(mainClips(w), 4);
    expectSame(frames(), opened, "undone");
    w->OnMenuCommand(menus::Command::Redo);
    ASSERT_EQ(mainClips(w), 3);
    expectSame(frames(), deleted, "redone");
}

TEST_F(ProjectCommands, ADamagedFileEndsTheLoadWithAMessageAndAnEmptyProject) {
    start();
    const QString path = saves.filePath("Broken.pve");
    writeTextFile(path, "{\"TimeLine\":[{\"LineType\":0,");
    ASSERT_TRUE(w->OpenProjectFile(path));
    EXPECT_EQ(answerer.texts.size(), 1) << "the user is told";
    EXPECT_EQ(w->LoadProjectWindow(), nullptr);
    EXPECT_EQ(mainClips(w), 0);
    EXPECT_TRUE(g_strProjectFile.isEmpty());
    EXPECT_EQ(readTextFile(path), QByteArray("{\"TimeLine\":[{\"LineType\":0,")) << "never written over";
}

TEST_F(ProjectCommands, TheOpenProjectIsSavedIntoItsOwnFileBeforeAnotherOpens) {
    start();
    const QString a = saves.filePath("A.pve"), b = saves.filePath("B.pve");
    writeProject(a, {clips[0]});
    writeProject(b, {clips[1], clips[2]});
    const QByteArray bBefore = readTextFile(b);
    ASSERT_TRUE(w->OpenProjectFile(a));
    ASSERT_EQ(mainClips(w), 1);

    // A change: a second clip on A's main track.
    auto* item = new TImageVideo;
    TVideoItem v;
    v.strPath = clips[2];
    v.nStartTimeLine = kClip;
    v.nEndTimeLine = 2 * kClip;
    v.nEndCutTime = kClip;
    item->RefreshVideoInfo(v);
    item->AddVideoInfo.strPath = clips[2];
    item->SetstrMaterialPath(clips[2]);
    item->SetTimeLineItem(mainRow(w));
    item->SetTimeRatio(w->sbOption->TimeRatioPtr());
    mainRow(w)->lstItem->append(std::unique_ptr<TImageVideo>(item));
    g_bProjectChanged = true;

    ASSERT_TRUE(w->OpenProjectFile(b));
    EXPECT_EQ(clipsIn(a), 2) << "A's change went into A";
    EXPECT_EQ(readTextFile(b), bBefore) << "B was only read";
    EXPECT_EQ(g_strProjectFile, b);
    EXPECT_EQ(mainClips(w), 2);
    const QStringList recent = pj::ReadProjectList(pj::RecentListFile(GetConfigDir()));
    ASSERT_GE(recent.size(), 2);
    EXPECT_EQ(recent.last(), b);
    EXPECT_TRUE(recent.contains(a));
}

TEST_F(ProjectCommands, DraftTicksKeepOneDraftAndASaveRemovesThem) {
    start();
    const QString a = saves.filePath("A.pve");
    writeProject(a, {clips[0], clips[1]});
    ASSERT_TRUE(w->OpenProjectFile(a));
    const QString drafts = GetDraftDir(false);
    w->TimerSaveDraftTimer();
    EXPECT_TRUE(w->IsDraftWorkerRunning());
    w->TimerSaveDraftTimer(); // the worker still runs: nothing more is started
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsDraftWorkerRunning(); }, 10000));
    QStringList files = QDir(drafts).entryList({"*.pve"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith("A_"));
    EXPECT_EQ(g_strDraftFile, drafts + files.first());
    EXPECT_EQ(clipsIn(g_strDraftFile), 2);
    const MemIniFile info(drafts + "Info.ini");
    EXPECT_EQ(info.readString("Main", "ProjectFile", QString()), a);
    EXPECT_EQ(info.readString("Main", "DraftFile", QString()), g_strDraftFile);

    // The next draft is named after a later second than this one (within one second a tick
    // replaces the draft under its own name).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pj::DraftFileName(drafts, a, QDateTime::currentDateTime()) != g_strDraftFile; }, 5000));
    w->TimerSaveDraftTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsDraftWorkerRunning(); }, 10000));
    files = QDir(drafts).entryList({"*.pve"}, QDir::Files);
    EXPECT_EQ(files.size(), 1) << "the old draft goes once the new one is written";

    g_bProjectChanged = true;
    w->popFile_SaveProjectClick(nullptr);
    w->WaitForProjectSave(); // the write runs on its worker
    EXPECT_FALSE(QFileInfo::exists(drafts)) << "a save removes the drafts";
    EXPECT_TRUE(g_strDraftFile.isEmpty());
    EXPECT_TRUE(w->TimerSaveDraft()->isActive());
    EXPECT_FALSE(g_bProjectChanged);
}

// One Save As through the main window does the project's whole bookkeeping once: the file becomes
// the current project and heads the recent list, its cover is the first clip's picture written
// into the configuration folder, and the draft written before it is gone with its folder.
TEST_F(ProjectCommands, OneSaveListsTheProjectWithItsCoverAndDropsTheDrafts) {
    start();
    const QString a = saves.filePath("A.pve");
    writeProject(a, {clips[0], clips[1]});
    ASSERT_TRUE(w->OpenProjectFile(a));
    TImageVideo* first = mainRow(w)->lstItem->first();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->CoverPicture().isNull(); }, 10000));
    const QString drafts = GetDraftDir(false);
    w->TimerSaveDraftTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsDraftWorkerRunning(); }, 10000));
    const QString draft = g_strDraftFile;
    ASSERT_TRUE(!draft.isEmpty() && QFileInfo::exists(draft));

    const QString b = saves.filePath("B.pve");
    ASSERT_TRUE(w->SaveProjectAs(b));
    EXPECT_EQ(g_strProjectFile, b);
    EXPECT_EQ(pj::ReadProjectList(pj::RecentListFile(GetConfigDir())).last(), b);
    EXPECT_EQ(w->RecentProjectList().value(0), b);
    const QString cover = pj::GetProjectCover(b, pj::CoverListFile(GetConfigDir()));
    ASSERT_TRUE(cover.contains(QStringLiteral("/ProjectConver/"))) << cover.toStdString();
    const QImage picture(cover);
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), first->CoverPicture().size());
    EXPECT_FALSE(QFileInfo::exists(draft));
    EXPECT_FALSE(QFileInfo::exists(drafts)) << "the draft folder goes with the save";
    EXPECT_TRUE(g_strDraftFile.isEmpty());
}

TEST_F(ProjectCommands, RestoreAfterACrashOpensTheDraftAndSaveWritesTheRealProject) {
    const QString a = saves.filePath("A.pve");
    writeProject(a, {clips[0]});
    const QString drafts = GetDraftDir(true);
    const QString draft = drafts + "A_20240301_091502.pve";
    writeProject(draft, {clips[0], clips[1], clips[2]});
    writeTextFile(drafts + "Info.ini",
                  ("[Main]\r\nDraftFile=" + draft + "\r\nProjectFile=" + a + "\r\n").toUtf8());

    start();
    ASSERT_EQ(answerer.texts.size(), 1) << "the restore is offered";
    EXPECT_EQ(mainClips(w), 3) << "the draft's work";
    EXPECT_EQ(g_strProjectFile, a) << "the real project stays the project file";
    EXPECT_TRUE(g_bProjectChanged);
    EXPECT_TRUE(QFileInfo::exists(draft)) << "kept until a newer draft or a save replaces it";
    w->popFile_SaveProjectClick(nullptr);
    w->WaitForProjectSave();
    EXPECT_EQ(clipsIn(a), 3) << "saved into the real project, not the draft";
    EXPECT_FALSE(QFileInfo::exists(drafts));
}

TEST_F(ProjectCommands, ARestoredNeverSavedDraftIsNotListedAsRecent) {
    const QString drafts = GetDraftDir(true);
    const QString draft = drafts + "20240301_091502.pve";
    writeProject(draft, {clips[0]});
    writeTextFile(drafts + "Info.ini", ("[Main]\r\nDraftFile=" + draft + "\r\nProjectFile=\r\n").toUtf8());
    start();
    EXPECT_EQ(mainClips(w), 1);
    EXPECT_TRUE(g_strProjectFile.isEmpty());
    const QStringList recent = pj::ReadProjectList(pj::RecentListFile(GetConfigDir()));
    EXPECT_FALSE(recent.contains(QString()));
    EXPECT_FALSE(recent.contains(draft));
}

TEST_F(ProjectCommands, SaveAsRenameAndNewProject) {
    start();
    w->resize(1600, 900); // the title bar has room for the name beside the tool buttons
    const QString a = saves.filePath("A.pve");
    writeProject(a, {clips[0]});
    ASSERT_TRUE(w->OpenProjectFile(a));

    const QString copy = saves.filePath("Copy");
    ASSERT_TRUE(w->SaveProjectAs(copy));
    EXPECT_EQ(g_strProjectFile, copy + ".pve");
    EXPECT_EQ(clipsIn(copy + ".pve"), 1);
    const MemIniFile settings(SettingFilePath(GetConfigDir()));
    EXPECT_EQ(settings.readString("Common", "SavePveProjectDir", QString()), saves.path() + "/");
    EXPECT_EQ(w->lblProjectName->text(), "Copy");

    // The title-bar rename.
    w->lblProjectNameClick();
    auto* edit = w->findChild<QLineEdit*>("edProjectName");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(edit->isVisible());
    edit->setText("Holiday");
    w->CommitProjectRename();
    EXPECT_EQ(g_strProjectFile, saves.filePath("Holiday.pve"));
    EXPECT_TRUE(QFileInfo::exists(saves.filePath("Holiday.pve")));
    EXPECT_FALSE(QFileInfo::exists(copy + ".pve"));
    EXPECT_EQ(w->lblProjectName->text(), "Holiday");
    EXPECT_EQ(pj::ReadProjectList(pj::RecentListFile(GetConfigDir())).last(), g_strProjectFile);
    // A name that would leave the folder is refused, and the user is told.
    w->lblProjectNameClick();
    edit->setText("../Outside");
    w->CommitProjectRename();
    EXPECT_EQ(g_strProjectFile, saves.filePath("Holiday.pve"));
    EXPECT_EQ(answerer.texts.size(), 1);

    // A new 9:16 project: the saved one stays as it is, the timeline is empty.
    const QByteArray saved = readTextFile(g_strProjectFile);
    w->popFixedSubRegion_NewProject(1);
    EXPECT_EQ(w->m_nAspectRatio, 1);
    EXPECT_TRUE(g_strProjectFile.isEmpty());
    EXPECT_EQ(mainClips(w), 0);
    EXPECT_EQ(readTextFile(saves.filePath("Holiday.pve")), saved);
    w->MenuClearRecentlyClick();
    EXPECT_TRUE(w->RecentProjectList().isEmpty());
}

TEST_F(ProjectCommands, CancelLeavesAnEmptyProjectWithoutAFile) {
    start();
    const QString a = saves.filePath("A.pve"), big = saves.filePath("Big.pve");
    writeProject(a, {clips[0]});
    ASSERT_TRUE(w->OpenProjectFile(a));
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << clips[i % 3];
    writeProject(big, many);
    // Cancel as soon as the window stands: the loader, once started, stops at its next check.
    QTimer press;
    press.setInterval(5);
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (TfrmLoadProject* win = w->LoadProjectWindow();
            win && win->isVisible() && win->btnCancel->isEnabled())
            win->btnCancel->click();
    });
    press.start();
    ASSERT_TRUE(w->OpenProjectFile(big));
    press.stop();
    EXPECT_EQ(w->LoadProjectWindow(), nullptr);
    EXPECT_EQ(mainClips(w), 0);
    EXPECT_TRUE(g_strProjectFile.isEmpty());
    EXPECT_TRUE(w->lblProjectName->text().isEmpty());
    EXPECT_EQ(clipsIn(a), 1) << "the project before stays as it was";
    EXPECT_FALSE(pj::ReadProjectList(pj::RecentListFile(GetConfigDir())).contains(big)) << "not opened";
}

namespace {
// Records each showing of the waiting window with the number of main-track clips at that moment.
class WaitingWatcher : public QObject {
public:
    explicit WaitingWatcher(TfrmMain* w) : m_w(w) { qApp->installEventFilter(this); }
    ~WaitingWatcher() override { qApp->removeEventFilter(this); }
    QList<int> clipsWhenShown;
    QList<int> dimmedWhenShown; // the dimming layer's alpha, 0 when hidden

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<TfrmWaiting*>(o)) {
            clipsWhenShown << mainClips(m_w);
            dimmedWhenShown << (frmHalfTransLayer && frmHalfTransLayer->isVisible()
                                    ? frmHalfTransLayer->Alpha()
                                    : 0);
        }
        return false;
    }

private:
    TfrmMain* m_w;
};
} // namespace

TEST_F(ProjectCommands, EmptyingALargeProjectShowsTheWaitingWindowWhileItsItemsAreFreed) {
    start();
    CreateSatelliteWindows(w); // the dimming layer, as start-up makes it
    struct Satellites {
        ~Satellites() { FreeSatelliteWindows(); }
    } satellites;
    struct Case {
        int clips;
        bool waiting;
    };
    for (const Case c : {Case{5, false}, Case{6, true}, Case{9, true}}) {
        SCOPED_TRACE(c.clips);
        const QString path = saves.filePath(QStringLiteral("P%1.pve").arg(c.clips));
        QStringList list;
        for (int i = 0; i < c.clips; ++i)
            list << clips[i % 3];
        writeProject(path, list);
        ASSERT_TRUE(w->OpenProjectFile(path));
        ASSERT_EQ(mainClips(w), c.clips);

        WaitingWatcher watcher(w);
        w->popFixedSubRegion_NewProject(0);
        EXPECT_EQ(mainClips(w), 0);
        if (c.waiting) {
            EXPECT_EQ(watcher.clipsWhenShown, QList<int>{c.clips}) << "shown once, before the items went";
            EXPECT_EQ(watcher.dimmedWhenShown, QList<int>{100}) << "over the dimmed main window";
        } else
            EXPECT_TRUE(watcher.clipsWhenShown.isEmpty());
        for (TfrmWaiting* win : w->findChildren<TfrmWaiting*>())
            EXPECT_FALSE(win->isVisible()) << "the window is gone once the project is empty";
        EXPECT_FALSE(frmHalfTransLayer && frmHalfTransLayer->isVisible())
            << "the dimming layer closes with it";
    }
}

TEST_F(ProjectCommands, EmptyingTheProjectResetsThePlaySpeedsAndTheFrameSizeFlag) {
    start();
    const QString a = saves.filePath("A.pve");
    writeProject(a, {clips[0]});
    QJsonObject file = QJsonDocument::fromJson(readTextFile(a)).object();
    file["KeepAskFrameSize"] = false;
    writeTextFile(a, QJsonDocument(file).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(w->OpenProjectFile(a));
    ASSERT_NE(w->m_singlePreview, nullptr);
    // The file's flag is kept: a project saved now says false.
    const QString before = saves.filePath("Before");
    ASSERT_TRUE(w->SaveProjectAs(before));
    ASSERT_FALSE(
        QJsonDocument::fromJson(readTextFile(before + ".pve")).object().value("KeepAskFrameSize").toBool());
    w->m_singlePreview->SetSpeed(0.5);

    w->popFixedSubRegion_NewProject(0);
    EXPECT_EQ(w->m_singlePreview->Speed(), 1.0);
    const QString fresh = saves.filePath("Fresh");
    ASSERT_TRUE(w->SaveProjectAs(fresh));
    const QJsonObject root = QJsonDocument::fromJson(readTextFile(fresh + ".pve")).object();
    ASSERT_TRUE(root.contains("KeepAskFrameSize"));
    EXPECT_TRUE(root.value("KeepAskFrameSize").toBool());
}

TEST_F(ProjectCommands, AFileWithoutTheFrameSizeFlagLeavesItAsTheSessionHadIt) {
    start();
    const QString said = saves.filePath("Said.pve"), silent = saves.filePath("Silent.pve");
    writeProject(said, {clips[0]});
    writeProject(silent, {clips[0]});
    QJsonObject file = QJsonDocument::fromJson(readTextFile(said)).object();
    file["KeepAskFrameSize"] = false;
    writeTextFile(said, QJsonDocument(file).toJson(QJsonDocument::Compact));
    file = QJsonDocument::fromJson(readTextFile(silent)).object();
    file.remove("KeepAskFrameSize");
    writeTextFile(silent, QJsonDocument(file).toJson(QJsonDocument::Compact));

    auto savedFlag = [&](const QString& name) {
        const QString path = saves.filePath(name);
        EXPECT_TRUE(w->SaveProjectAs(path));
        return QJsonDocument::fromJson(readTextFile(path + ".pve"))
            .object()
            .value("KeepAskFrameSize")
            .toBool();
    };
    ASSERT_TRUE(w->OpenProjectFile(said));
    EXPECT_FALSE(savedFlag("AfterSaid")) << "the file's own value";
    // Opening frees the project first, which sets the flag again; a file that says nothing keeps that.
    ASSERT_TRUE(w->OpenProjectFile(silent));
    EXPECT_TRUE(savedFlag("AfterSilent"));
}

TEST_F(ProjectCommands, NewAndOpenRefreshTheExportDialogsFormatForTheProjectsShape) {
    start();
    const QString a = saves.filePath("A.pve");
    writeProject(a, {clips[0]});
    ASSERT_TRUE(w->OpenProjectFile(a));
    ASSERT_EQ(w->m_nAspectRatio, 0);
    // Open the export dialog once and close it: it stays, hidden, for the next export.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* frm = qobject_cast<TfrmExport*>(QApplication::activeModalWidget()); frm && frm->isVisible())
            QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
    });
    closer.start();
    w->ShowExport(false);
    closer.stop();
    auto* frm = w->findChild<TfrmExport*>();
    ASSERT_NE(frm, nullptr);
    ASSERT_GE(frm->selectedIndex(), 0);
    const auto frameSize = [frm] {
        const QStringList wh = frm->lblFrameSize->text().split(QStringLiteral(" x "));
        return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
    };
    const QSize landscape = frameSize();
    ASSERT_GT(landscape.width(), landscape.height());

    w->popFixedSubRegion_NewProject(1); // 9:16
    const QSize portrait = frameSize();
    EXPECT_LT(portrait.width(), portrait.height());

    ASSERT_TRUE(w->OpenProjectFile(a));
    EXPECT_EQ(frameSize(), landscape);
}

namespace {
// Back to the start page through the title bar's home button; the answerer chooses there.
void returnToStartPage(TfrmMain* w) {
    w->btnFrmCloseClick(w->btnReturnHome);
    ASSERT_FALSE(w->isEditing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing() && !pj::IsLoadingProject(); }, 20000));
}
} // namespace

// Nothing of the project before survives New, Open or a new start from the start page: no
// undo or redo step, no copied item, no enabled tool on an empty selection, no old name.
TEST_F(ProjectCommands, NothingOfThePreviousProjectStaysAfterNewOpenOrTheStartPage) {
    start();
    const QString p = saves.filePath("P.pve"), other = saves.filePath("Other.pve");
    writeProject(other, {clips[1]});
    const QString noName = FormText("frmMain", "lblStrNoNameProject");
    struct Row {
        const char* how;
        std::function<void()> run;
        QString name;   // shown in the information panel
        QString folder; // the information panel's folder
        int clips;      // on the main track afterwards
    };
    const Row table[] = {
        {"File > New project", [&] { w->OnMenuCommand(menus::Command::NewProject, 0); }, noName, g_strSaveDir,
         0},
        {"File > Open project",
         [&] {
             answerer.dialogAnswer = other;
             w->OnMenuCommand(menus::Command::OpenProject);
         },
         "Other", saves.path() + "/", 1},
        {"start page > new project", [&] { returnToStartPage(w); }, noName, g_strSaveDir, 0},
        {"start page > open project",
         [&] {
             answerer.startPageOpens = other;
             returnToStartPage(w);
         },
         "Other", saves.path() + "/", 1},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.how);
        // Project P: two deletions, one undone, and a copied clip, with a clip selected.
        writeProject(p, {clips[0], clips[1], clips[2]});
        ASSERT_TRUE(w->OpenProjectFile(p));
        tl::TimelineEditor& editor = w->sbOption->editor();
        ASSERT_TRUE(editor.DeleteItems({mainRow(w)->lstItem->at(2)}));
        ASSERT_TRUE(editor.DeleteItems({mainRow(w)->lstItem->at(1)}));
        ASSERT_TRUE(editor.btnRebackClick());
        TImageVideo* first = mainRow(w)->lstItem->at(0);
        editor.CopyItems({first});
        first->SetSelected(true);
        g_SelectVideoTimeLineItem = first;
        w->SetUndoRedoState(editor.CanUndo(), editor.CanRedo());
        w->SetOptionBtnStatus();
        ASSERT_TRUE(editor.CanUndo() && editor.CanRedo() && editor.CanPaste());
        ASSERT_TRUE(w->btnRemove->Enabled() && w->btnReback->Enabled());

        row.run();
        EXPECT_FALSE(editor.CanUndo());
        EXPECT_FALSE(editor.CanRedo());
        EXPECT_FALSE(editor.CanPaste());
        EXPECT_EQ(g_SelectVideoTimeLineItem, nullptr);
        for (TRdImageButton* b : {w->btnReback, w->btnRecover, w->btnRemove, w->btnEdit, w->btnSplit,
                                  w->btnCrop, w->btnMosaic, w->btnFreezeFrame, w->btnSetTime})
            EXPECT_FALSE(b->Enabled()) << b->objectName().toStdString();
        EXPECT_EQ(w->ProjectInfoPanel()->lbl_ProjectName->text(), row.name);
        EXPECT_EQ(w->ProjectInfoPanel()->lbl_ProjectSavePath->text(), row.folder);
        EXPECT_EQ(w->lblProjectName->property("fullName").toString(),
                  row.name == noName ? QString() : row.name);
        // Ctrl+Z, Ctrl+Y and Ctrl+V find nothing of P to bring back.
        for (menus::Command c : {menus::Command::Undo, menus::Command::Redo, menus::Command::Paste})
            w->OnMenuCommand(c);
        EXPECT_EQ(mainClips(w), row.clips);
    }
}

// The save note, the export's default name and the empty library's hint follow a language switch.
TEST_F(ProjectCommands, ALanguageSwitchReachesTheSaveNoteTheExportNameAndTheLibraryHint) {
    start();
    const QString a = saves.filePath("A.pve");
    writeProject(a, {clips[0]});
    ASSERT_TRUE(w->OpenProjectFile(a));
    // An edit, then a draft: the note tells of the draft (the file no longer holds the project).
    TImageVideo* clip = mainRow(w)->lstItem->at(0);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    w->OnMenuCommand(menus::Command::Delete);
    w->TimerSaveDraftTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsDraftWorkerRunning(); }, 10000));
    auto* saveTip = w->findChild<QLabel*>("lblSaveTip");
    ASSERT_NE(saveTip, nullptr);
    ASSERT_TRUE(saveTip->text().startsWith(QStringLiteral("草稿已保存"))) << saveTip->text().toStdString();
    ASSERT_EQ(g_ExportDialogFields.edSaveName, QStringLiteral("我的视频"));

    struct PaintCount : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            n += e->type() == QEvent::Paint;
            return false;
        }
    } paints;
    QWidget* library = w->sbVideoList->viewport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->isVisible(); }, 5000));
    QCoreApplication::processEvents();
    library->installEventFilter(&paints);

    w->SetLanguage("English");
    EXPECT_TRUE(saveTip->text().startsWith("Draft saved")) << saveTip->text().toStdString();
    EXPECT_EQ(g_ExportDialogFields.edSaveName, "MyVideo");
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.n > 0; }, 2000)) << "the hint is painted in English";

    // The export dialog offers the English name.
    QTimer closer;
    QString offered;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* frm = qobject_cast<TfrmExport*>(QApplication::activeModalWidget());
            frm && frm->isVisible()) {
            offered = frm->edSaveName->text();
            QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
        }
    });
    closer.start();
    w->ShowExport(false);
    closer.stop();
    EXPECT_TRUE(offered.startsWith("MyVideo")) << offered.toStdString();
    // A name of the user's own is kept.
    g_ExportDialogFields.edSaveName = "Holiday";
    w->SetLanguage("Chinese(Simplified)");
    EXPECT_EQ(g_ExportDialogFields.edSaveName, "Holiday");
}

// File dialogs never open in the process's working folder: the save folder, the project's folder
// or the folder last used, else the user's home.
TEST_F(ProjectCommands, FileDialogsOpenInTheProjectsFoldersNotTheWorkingFolder) {
    QTemporaryDir elsewhere;
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    struct Back {
        QString dir;
        ~Back() { QDir::setCurrent(dir); }
    } back{cwd};
    start();
    const QString savesDir = QDir(saves.path()).absolutePath();
    const QString home = QDir::homePath();
    ASSERT_TRUE(QDir().mkpath(home)); // the test's own home, as a user has one
    ASSERT_NE(home, elsewhere.path());

    w->OnMenuCommand(menus::Command::OpenProject); // nothing opened yet: the save folder
    w->OnMenuCommand(menus::Command::SaveAs);      // never saved: the save folder
    w->OnMenuCommand(menus::Command::ImportFiles); // nothing imported yet: home
    answerer.dialogAnswer = clips[0];
    w->OnMenuCommand(menus::Command::ImportFiles);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->sbVideoList->tiles().isEmpty(); }, 20000));
    w->OnMenuCommand(menus::Command::ImportFiles); // the folder of the last import
    const QString mediaDir = QDir(media.path()).absolutePath();
    EXPECT_EQ(answerer.dialogFolders, QStringList({savesDir, savesDir, home, home, mediaDir}));

    // An open project: Save as and Open start in its folder.
    QDir(savesDir).mkdir("sub");
    const QString sub = savesDir + "/sub/S.pve";
    writeProject(sub, {clips[0]});
    ASSERT_TRUE(w->OpenProjectFile(sub));
    answerer.dialogFolders.clear();
    w->OnMenuCommand(menus::Command::SaveAs);
    w->OnMenuCommand(menus::Command::OpenProject);
    EXPECT_EQ(answerer.dialogFolders, QStringList({savesDir + "/sub", savesDir + "/sub"}));
    for (const QString& folder : answerer.dialogFolders)
        EXPECT_NE(folder, QDir(elsewhere.path()).absolutePath());
}

// A never-saved project is written under a dated name when another project replaces it, with
// the writing program's facts; temporary files of writes killed in an earlier run are gone
// after the start.
TEST_F(ProjectCommands, TheFirstSaveGetsADatedNewFileWithTheWritersFacts) {
    const QString config = GetConfigDir();
    for (const QString& stale :
         {saves.filePath(".20240101_000000.pve.vtmp-AbC123"), config + ".Recently.ini.vtmp-x1Y2z3"})
        writeTextFile(stale, "{\"Time");
    // Names without the program's mark are the user's, however much they look like ours.
    const QStringList users = {saves.filePath("mine.txt.AbC123"),
                               saves.filePath("20240101_000000.pve.AbC123"), config + "Recently.ini.x1Y2z3"};
    for (const QString& file : users)
        writeTextFile(file, "the user's");
    start();
    EXPECT_FALSE(QFileInfo::exists(saves.filePath(".20240101_000000.pve.vtmp-AbC123")));
    EXPECT_FALSE(QFileInfo::exists(config + ".Recently.ini.vtmp-x1Y2z3"));
    for (const QString& file : users)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString() << ": not one of ours";

    // Clips on a project that was never saved, then New: the gate writes it under a new name.
    const QString a = saves.filePath("A.pve");
    writeProject(a, {clips[0], clips[1]});
    ASSERT_TRUE(w->OpenProjectFile(a));
    g_strProjectFile.clear(); // as a restored never-saved draft stands
    g_bProjectChanged = true;
    w->OnMenuCommand(menus::Command::NewProject, 0);
    QStringList dated = QDir(saves.path()).entryList({"2*.pve"}, QDir::Files);
    ASSERT_EQ(dated.size(), 1);
    const QString file = saves.filePath(dated.first());
    EXPECT_EQ(clipsIn(file), 2);
    EXPECT_EQ(pj::ReadProjectList(pj::RecentListFile(config)).last(), file);
    const QJsonObject root = QJsonDocument::fromJson(readTextFile(file)).object();
    EXPECT_GT(root.value("ScreenWidth").toInt(), 0);
    EXPECT_GT(root.value("ScreenHeight").toInt(), 0);
    EXPECT_FALSE(root.value("OperatingSystem").toString().trimmed().isEmpty());
    EXPECT_FALSE(root.value("ProjectVer").toString().isEmpty());
}

// A project unpacked from an archive reads "?Material/" paths inside its own folder only: one
// that climbs out is a missing clip, kept in place and saved as it was.
TEST_F(ProjectCommands, AnUnpackedProjectsPathsNeverLeaveItsFolder) {
    start();
    QDir(saves.path()).mkpath("unpacked/Material");
    QFile::copy(clips[0], saves.filePath("unpacked/Material/in.mp4"));
    QFile::copy(clips[1], saves.filePath("outside.mp4")); // exists, but outside the project's folder
    const QString project = saves.filePath("unpacked/Packed.pve");
    writeProject(project, {"?Material/in.mp4", "?Material/../../outside.mp4"});
    ASSERT_TRUE(w->OpenProjectFile(project));
    ASSERT_EQ(mainClips(w), 2);
    EXPECT_NE(vetest::sceneHandle(mainRow(w)->lstItem->at(0)), nullptr);
    EXPECT_EQ(mainRow(w)->lstItem->at(0)->strMaterialPath(), saves.filePath("unpacked/Material/in.mp4"));
    // A missing clip keeps its place as a black span: a scene without media.
    EXPECT_EQ(vetest::mediaHandle(mainRow(w)->lstItem->at(1)), nullptr)
        << "a path out of the folder is a missing file";

    g_bProjectChanged = true;
    w->OnMenuCommand(menus::Command::SaveProject);
    w->WaitForProjectSave();
    const QJsonArray items = QJsonDocument::fromJson(readTextFile(project))
                                 .object()["TimeLine"]
                                 .toArray()[0]
                                 .toObject()["MaterialList"]
                                 .toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].toObject()["MaterialPath"].toString(), "?Material/../../outside.mp4")
        << "kept as the file had it";
}

// The program folder's prefix "|" reads inside the program's folder only: a clip named
// "|../../…" that climbs out to a real file is a missing clip.
TEST_F(ProjectCommands, TheProgramFoldersPrefixNeverLeadsOutOfIt) {
    start();
    const QString outside = saves.filePath("outside.mp4");
    QFile::copy(clips[1], outside);
    const QString climb = QLatin1Char('|') + QDir(ProgramDataDir()).relativeFilePath(outside);
    ASSERT_TRUE(climb.startsWith("|../")) << climb.toStdString();
    const QString project = saves.filePath("Climbs.pve");
    writeProject(project, {clips[0], climb});
    ASSERT_TRUE(w->OpenProjectFile(project));
    ASSERT_EQ(mainClips(w), 2);
    EXPECT_NE(vetest::mediaHandle(mainRow(w)->lstItem->at(0)), nullptr);
    EXPECT_EQ(vetest::mediaHandle(mainRow(w)->lstItem->at(1)), nullptr)
        << "a path out of the folder is a missing file";
    EXPECT_NE(mainRow(w)->lstItem->at(1)->strMaterialPath(), outside);
}

// A project past the loader's limits, or holding a number its field cannot take, is refused when
// opened from the window, with a message that says why; the editor stays usable and empty.
TEST_F(ProjectCommands, ProjectsPastTheLimitsOrOutOfRangeAreRefusedWithAMessage) {
    start();
    const QString tooMany = saves.filePath("Many.pve"), outOfRange = saves.filePath("Huge.pve");
    QByteArray items;
    for (int i = 0; i <= pj::kMaxProjectItems; ++i)
        items += i ? ",{}" : "{}";
    writeTextFile(tooMany,
                  "{\"TimeLine\":[{\"LineType\":0,\"LineIndex\":0,\"MaterialList\":[" + items + "]}]}");
    writeTextFile(outOfRange, "{\"TotalTime\":1e19,\"TimeLine\":[]}");
    struct Case {
        QString path;
        QString said;
    } cases[] = {{tooMany, QString::number(pj::kMaxProjectItems)}, {outOfRange, "TotalTime"}};
    for (const Case& c : cases) {
        answerer.texts.clear();
        w->OpenProjectFile(c.path); // refused before or while it is read
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !pj::IsLoadingProject() && !answerer.texts.isEmpty(); }, 20000))
            << c.path.toStdString();
        EXPECT_TRUE(answerer.texts.join('|').contains(c.said)) << answerer.texts.join('|').toStdString();
        EXPECT_EQ(mainClips(w), 0);
        EXPECT_TRUE(g_strProjectFile.isEmpty());
        EXPECT_EQ(g_nTotalTime, 0) << "no length of 2^63 reaches the editor";
        EXPECT_FALSE(pj::ReadProjectList(pj::RecentListFile(GetConfigDir())).contains(c.path))
            << "not opened";
    }
}

// A project that would be refused is refused before the open one is saved and closed for it: the
// open project stays open, unsaved changes and all, and the message says why in the interface's
// language, laid out whole.
TEST_F(ProjectCommands, ARefusedProjectLeavesTheOpenOneOpen) {
    start();
    const QString open = saves.filePath("Open.pve");
    writeProject(open, {clips[0], clips[1]});
    ASSERT_TRUE(w->OpenProjectFile(open));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pj::IsLoadingProject(); }, 20000));
    ASSERT_EQ(mainClips(w), 2);
    g_bProjectChanged = true; // an edit not yet saved
    const QByteArray before = readTextFile(open);

    const QString big = saves.filePath("Big.pve"), many = saves.filePath("Many.pve"),
                  broken = saves.filePath("Broken.pve"), shape = saves.filePath("Shape.pve"),
                  huge = saves.filePath("Huge.pve");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(pj::kMaxProjectFileBytes + 1)); // one byte past the limit
    }
    QByteArray items;
    for (int i = 0; i <= pj::kMaxProjectItems; ++i)
        items += i ? ",{}" : "{}";
    writeTextFile(many, "{\"TimeLine\":[{\"LineType\":0,\"LineIndex\":0,\"MaterialList\":[" + items + "]}]}");
    writeTextFile(broken, "{\"TimeLine\":[");
    writeTextFile(shape, "{\"TimeLine\":7}");
    writeTextFile(huge, "{\"TotalTime\":1e19,\"TimeLine\":[]}"); // a number its field cannot take
    const struct {
        QString path;
        QString said;
    } cases[] = {{big, "1024.01 MB"},
                 {many, QString::number(pj::kMaxProjectItems + 1)},
                 {broken, ""},
                 {shape, ""},
                 {huge, "TotalTime"}};
    for (const auto& c : cases) {
        answerer.texts.clear();
        EXPECT_TRUE(w->OpenProjectFile(c.path)) << c.path.toStdString(); // handled: refused with a message
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !pj::IsLoadingProject() && !answerer.texts.isEmpty(); }, 20000))
            << c.path.toStdString();
        EXPECT_TRUE(answerer.texts.join('|').contains(c.said)) << answerer.texts.join('|').toStdString();
        EXPECT_EQ(g_strProjectFile, open) << c.path.toStdString();
        EXPECT_EQ(mainClips(w), 2) << c.path.toStdString();
        EXPECT_TRUE(g_bProjectChanged) << "the open project was neither saved nor closed";
        EXPECT_EQ(readTextFile(open), before);
    }
    // In the Chinese interface the size limit speaks Chinese.
    answerer.texts.clear();
    w->OpenProjectFile(big);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.texts.isEmpty(); }, 20000));
    EXPECT_TRUE(answerer.texts.first().contains(QStringLiteral("项目文件大小为 1024.01 MB")))
        << answerer.texts.first().toStdString();
    EXPECT_TRUE(answerer.wholeTexts) << "the message is laid out whole";
}

// A work folder made by a child process through the program's own routine (in the temporary
// folder TMPDIR names). held: the child lives on and holds it, as a running editor holds its own;
// otherwise the child ends and the folder is what an ended run left. The child's id in *pid.
QString childWorkFolder(bool held, pid_t* pid) {
    int ready[2];
    if (::pipe(ready) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // goes with the test, whatever happens to it
        const QByteArray line = QFile::encodeName(GetTempFolder()) + '\n';
        if (::write(ready[1], line.constData(), size_t(line.size())) != line.size())
            ::_exit(2);
        if (!held)
            ::_exit(0);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    QByteArray line;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(ready[0]);
    if (!held)
        ::waitpid(child, nullptr, 0);
    *pid = child;
    return QFile::decodeName(line);
}

// The program's start removes only folders of the temporary folder it can prove it made: a run
// of the real program killed while it ran leaves its work folder, which goes; the folders of the
// user's, of other programs (one of them written into right now, holding no lock), a link to a
// folder of the user's, a folder of another user and the folder of a live run all stay with
// everything in them. A packing killed midway leaves its work folder and its partial archive:
// both go.
TEST_F(ProjectCommands, TheStartRemovesOnlyWhatThisProgramMadeInTheTemporaryFolder) {
    QTemporaryDir tmp;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("TMPDIR", value); }
    } restore{savedTmp};
    auto put = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeTextFile(path, "the user's");
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    };

    // A run of the real program, killed once its work folder stands.
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ASSERT_TRUE(vetest::UseOwnRuntimeFolder(env, runtime.filePath("runtime")));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(VANTELO_PROGRAM);
    ASSERT_TRUE(run.waitForStarted());
    QString killed;
    const bool made = QTest::qWaitFor(
        [&] {
            for (const QFileInfo& f :
                 QDir(tmp.path()).entryInfoList({".vantelo-work-*"}, QDir::Dirs | QDir::Hidden))
                if (IsProvenWorkFolder(f.absoluteFilePath()))
                    killed = f.absoluteFilePath();
            return !killed.isEmpty() || run.state() == QProcess::NotRunning;
        },
        120000);
    run.kill();
    run.waitForFinished();
    ASSERT_TRUE(made && !killed.isEmpty()) << "the program made no work folder";
    put(killed + "/text_3_0_big.png"); // as a caption it drew
    put(killed + "/VoiceToText/20261218.wav");

    // A packing killed midway, in a run's work folder: its partial archive beside the target.
    pid_t packer = 0;
    const QString packRun = childWorkFolder(false, &packer);
    ASSERT_FALSE(packRun.isEmpty());
    pj::ProjectDocument doc;
    pj::ProjectTrack track;
    track.type = pj::kTypeVideo;
    pj::ProjectItem item;
    item.materialType = pj::kTypeVideo;
    item.materialPath = item.media.strPath = item.video.strPath = clips[0];
    item.video.nEndTimeLine = item.video.nEndCutTime = 2000000;
    track.items << item;
    doc.tracks << track;
    int chunk[2];
    ASSERT_EQ(::pipe(chunk), 0);
    packer = ::fork();
    if (packer == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        pj::ArchiveControl control;
        control.afterChunk = [&] {
            if (::write(chunk[1], "1", 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        };
        pj::WriteProjectArchive(saves.filePath("Trip.7z"), doc, pj::CollectArchiveMedia(doc),
                                pj::PathFolders(), packRun, control);
        ::_exit(3);
    }
    char c = 0;
    ASSERT_EQ(::read(chunk[0], &c, 1), 1);
    ::kill(packer, SIGKILL);
    ::waitpid(packer, nullptr, 0);
    ::close(chunk[0]);
    ::close(chunk[1]);
    const QStringList partials =
        QDir(saves.path()).entryList({".Trip.7z.vtmp-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(partials.size(), 1) << "the killed packing left its partial archive";

    // A live run holding its own folder.
    pid_t holder = 0;
    const QString live = childWorkFolder(true, &holder);
    ASSERT_FALSE(live.isEmpty());
    put(live + "/caption.png");
    // A folder of another user, made as the program makes its own (with its mark).
    pid_t other = 0;
    const QString othersFolder = childWorkFolder(false, &other);
    ASSERT_FALSE(othersFolder.isEmpty());
    put(othersFolder + "/theirs.txt");
    const bool chowned = ::chown(QFile::encodeName(othersFolder).constData(), 65534, 65534) == 0;

    // The user's folders and other programs' (no lock held on any of them), and a link of the
    // program's name to a folder of the user's that even holds a mark of the program's kind.
    const QStringList users = {tmp.filePath("gs_abc123/notes.txt"),
                               tmp.filePath("archive-2026/tax.pdf"),
                               tmp.filePath("archive-photos/2026/photo.jpg"),
                               tmp.filePath("gs_myproj/readme"),
                               tmp.filePath(".vantelo-work-Ab12Cd/draft.txt"),
                               tmp.filePath(".vantelo-new-Ef34Gh/part.txt"),
                               runtime.filePath("photos/holiday.jpg")};
    for (const QString& file : users)
        put(file);
    {
        QFile mark(killed + "/.vantelo-work-mark");
        ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
        QByteArray text = mark.readAll();
        text.replace(QFileInfo(killed).fileName().right(6).toLatin1(), "Lk34Mn");
        writeTextFile(runtime.filePath("photos/.vantelo-work-mark"), text);
    }
    ASSERT_TRUE(QFile::link(runtime.filePath("photos"), tmp.filePath(".vantelo-work-Lk34Mn")));
    // Another program writes into its folder while the editor starts.
    QFile writing(tmp.filePath("gs_Zz98Yy/recording.log"));
    QDir().mkpath(tmp.filePath("gs_Zz98Yy"));
    ASSERT_TRUE(writing.open(QIODevice::WriteOnly));
    writing.write("recording");
    writing.flush();

    start();
    writing.write(" goes on");
    writing.close();
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);

    EXPECT_FALSE(QFileInfo::exists(killed)) << "the killed run's work folder goes, with what it held";
    EXPECT_TRUE(QFileInfo::exists(live + "/caption.png")) << "a live run's stays";
    for (const QString& file : users)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(runtime.filePath("photos/.vantelo-work-mark")));
    EXPECT_TRUE(QFileInfo(tmp.filePath(".vantelo-work-Lk34Mn")).isSymLink());
    EXPECT_EQ(readTextFile(tmp.filePath("gs_Zz98Yy/recording.log")), "recording goes on");
    if (chowned)
        EXPECT_TRUE(QFileInfo::exists(othersFolder + "/theirs.txt")) << "another user's folder stays";
    EXPECT_TRUE(QDir(saves.path()).entryList({".Trip.7z.vtmp-*"}, QDir::Files | QDir::Hidden).isEmpty())
        << "the killed packing's partial archive goes";
    EXPECT_FALSE(QFileInfo::exists(packRun)) << "with the work folder it was in";
    ::chown(QFile::encodeName(othersFolder).constData(), ::getuid(), ::getgid());
}

// File > Pack project with the longest names the system takes (255 bytes, in letters and in
// Chinese): the archive is written, and nothing of the work is left beside it.
TEST_F(ProjectCommands, PackProjectTakesArchiveNamesOfTheLongestAllowedLength) {
    start();
    const QString path = saves.filePath("Trip.pve");
    writeProject(path, {clips[0], clips[1]});
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), 2);
    for (const QString& name : {QString(252, QLatin1Char('a')) + ".7z", QString(84, QChar(0x65C5)) + ".7z"}) {
        ASSERT_EQ(name.toUtf8().size(), 255);
        QTemporaryDir out;
        const QString archive = out.filePath(name);
        answerer.dialogAnswer = archive;
        bool ended = false, written = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* form = qobject_cast<TfrmCompressProject*>(QApplication::activeModalWidget());
            if (form && form->isVisible() && !ended && !form->m_ThreadCompressProject &&
                !form->TimerStart->isActive() && !form->TimerProgress->isActive()) {
                ended = true;
                written = form->m_bRet;
                form->close();
            }
        });
        watch.start();
        w->OnMenuCommand(menus::Command::CompressProject); // returns once its window has closed
        watch.stop();
        EXPECT_TRUE(ended) << name.size();
        EXPECT_TRUE(written) << "packing failed with a name of " << name.toUtf8().size() << " bytes";
        EXPECT_GT(QFileInfo(archive).size(), 2 * QFileInfo(clips[0]).size());
        EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({name}));
    }
}

// Temporary files of killed writes go from the configuration folder's subfolders too, and the
// unfinished file of a killed export from the export folder.
TEST_F(ProjectCommands, WhatKilledWritesLeftGoesAtStartUp) {
    // Written with their folders.
    auto put = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeTextFile(path, bytes);
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    };
    const QString config = GetConfigDir();
    const QString favTemp = config + "Favorites/.Text.json.vtmp-AbC123",
                  deepTemp = config + "Net Materials/a/.list.json.vtmp-x1Y2z3",
                  favMine = config + "Favorites/notes.txt.AbC123";
    for (const QString& f : {favTemp, deepTemp, favMine})
        put(f, "{\"half");
    // An export killed midway, in the save folder (where exports go unless told otherwise).
    const QString killedExport = saves.filePath(".Trip.mp4.vtmp-Ab12Cd.partial"),
                  usersOwn = saves.filePath("Trip.partial");
    put(killedExport, "an mp4 without its index");
    put(usersOwn, "the user's");

    start();
    EXPECT_FALSE(QFileInfo::exists(favTemp));
    EXPECT_FALSE(QFileInfo::exists(deepTemp));
    EXPECT_TRUE(QFileInfo::exists(favMine)) << "not one of ours";
    EXPECT_FALSE(QFileInfo::exists(killedExport)) << "a killed export's unfinished file goes";
    EXPECT_TRUE(QFileInfo::exists(usersOwn));
}

// The start-up sweep takes only the program's marked temporary files: the user's own files that
// look like copies stay, in the save folder, the configuration folder and beside a project opened
// from elsewhere; what killed saves and exports left beside that project goes too.
TEST_F(ProjectCommands, TheUsersLookalikeFilesSurviveAStart) {
    QTemporaryDir away;
    const QString config = GetConfigDir();
    const QString awayProject = away.filePath("Away.pve");
    writeProject(awayProject, {clips[0]});
    ASSERT_TRUE(pj::WriteProjectList(pj::RecentListFile(config), {awayProject}));
    writeTextFile(saves.filePath("trip.pve"), "{}");
    const QStringList users = {
        saves.filePath("trip.pve.backup"),       saves.filePath("trip.pve.201612"),
        saves.filePath("x.pve.orig01"),          saves.filePath("trip.mp4.Ab12Cd.partial"),
        config + "Setting_UTF8.ini.before",      config + "Setting_UTF8.ini.backup",
        config + "Favorites/mylist.json.backup", config + "Recently.ini.AbC123",
        away.filePath("Away.pve.backup"),        away.filePath("Away.pve.x1Y2z3"),
    };
    const QStringList ours = {
        saves.filePath(".trip.pve.vtmp-Ab12Cd"),        config + ".Setting_UTF8.ini.vtmp-x1Y2z3",
        config + "Favorites/.mylist.json.vtmp-AbC123",  away.filePath(".Away.pve.vtmp-Ab12Cd"),
        away.filePath(".Away.mp4.vtmp-Ab12Cd.partial"),
    };
    for (const QString& f : users + ours) {
        QDir().mkpath(QFileInfo(f).absolutePath());
        writeTextFile(f, "kept?");
        ASSERT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    }
    start();
    for (const QString& f : users) {
        EXPECT_TRUE(QFileInfo::exists(f)) << "the user's file went: " << f.toStdString();
        EXPECT_EQ(readTextFile(f), "kept?") << f.toStdString();
    }
    for (const QString& f : ours)
        EXPECT_FALSE(QFileInfo::exists(f)) << "a killed write's leftover stayed: " << f.toStdString();
}

// A project whose name takes 250 bytes (82 Chinese characters and ".pve") is drafted and saved
// like any other: the temporary and draft names stay within the system's limit.
TEST_F(ProjectCommands, AProjectWithA250ByteNameIsDraftedAndSaved) {
    start();
    const QString name = QString(82, QChar(0x65C5)) + ".pve";
    ASSERT_EQ(QFile::encodeName(name).size(), 250);
    const QString path = saves.filePath(name);
    writeProject(path, clips);
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), 3);
    mainRow(w)->lstItem->at(1)->SetSelected(true);
    g_SelectVideoTimeLineItem = mainRow(w)->lstItem->at(1);
    w->OnMenuCommand(menus::Command::Delete);
    ASSERT_EQ(mainClips(w), 2);

    w->TimerSaveDraftTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsDraftWorkerRunning(); }, 10000));
    ASSERT_FALSE(g_strDraftFile.isEmpty()) << "no draft was written";
    EXPECT_TRUE(QFileInfo(g_strDraftFile).fileName().startsWith(QString(20, QChar(0x65C5))));
    EXPECT_EQ(clipsIn(g_strDraftFile), 2);
    EXPECT_EQ(MemIniFile(GetDraftDir(false) + "Info.ini").readString("Main", "ProjectFile", QString()), path);

    QApplication::setActiveWindow(w);
    QTest::mouseClick(w->sbOption->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(w->sbOption, Qt::Key_S, Qt::ControlModifier);
    w->WaitForProjectSave();
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join("; ").toStdString();
    EXPECT_FALSE(g_bProjectChanged);
    const pj::LoadResult saved = pj::ReadProjectFile(path, {});
    ASSERT_EQ(saved.status, pj::LoadStatus::Loaded);
    EXPECT_EQ(itemsIn(saved.doc), 2);
    EXPECT_EQ(QDir(saves.path()).entryList(QDir::Files | QDir::Hidden), QStringList({name}))
        << "nothing else beside it";
}

// Not a case of its own: AFileSizeLimitFailsTheSaveAndTheEditorLives runs it in a child process,
// where the file size limit is set without the test's own signal handling.
TEST_F(ProjectCommands, ChildCtrlSUnderAFileSizeLimit) {
    if (qgetenv("VANTELO_FSIZE_CHILD").isEmpty())
        GTEST_SKIP() << "run by AFileSizeLimitFailsTheSaveAndTheEditorLives";
    IgnoreFileSizeSignal(); // as the program's main block does first
    start();
    const QString path = saves.filePath("Trip.pve");
    writeProject(path, clips);
    ASSERT_TRUE(w->OpenProjectFile(path));
    const QByteArray old = readTextFile(path);
    mainRow(w)->lstItem->at(1)->SetSelected(true);
    g_SelectVideoTimeLineItem = mainRow(w)->lstItem->at(1);
    w->OnMenuCommand(menus::Command::Delete);
    ASSERT_TRUE(g_bProjectChanged);
    QApplication::setActiveWindow(w);
    QTest::mouseClick(w->sbOption->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    limit.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    QTest::keyClick(w->sbOption, Qt::Key_S, Qt::ControlModifier);
    w->WaitForProjectSave(); // the limit holds for the worker's write too
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(readTextFile(path), old);
    EXPECT_TRUE(g_bProjectChanged);
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].contains(FormText("frmMain", "strSaveFailedTooLarge").replace("%s", path)))
        << answerer.texts[0].toStdString();
    std::puts("the editor lived");
}

// Under a file size limit Ctrl+S fails, saying that the file passes the limit; the editor goes on (the
// system's signal for such a write would end it at once, losing the edit).
TEST_F(ProjectCommands, AFileSizeLimitFailsTheSaveAndTheEditorLives) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTELO_FSIZE_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ProjectCommands.ChildCtrlSUnderAFileSizeLimit"});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(180000));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit)
        << "the child ended by a signal: " << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("the editor lived")) << out.toStdString();
}

// This process as the running editor that "/addfile" runs tell of their files, as the program's
// main block makes it: the single-instance channel in a runtime folder of its own.
class InstanceChannel {
public:
    InstanceChannel() : m_saved(qgetenv("XDG_RUNTIME_DIR")) {
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_open = !OpenInstanceMapping(InstanceServerName(g_strProductTitle));
    }
    ~InstanceChannel() {
        SingleInstanceRelease();
        qputenv("XDG_RUNTIME_DIR", m_saved);
    }
    bool open() const { return m_open; }

private:
    QTemporaryDir m_runtime;
    QByteArray m_saved;
    bool m_open = false;
};

// The program run as "vantelo /addfile FILE" beside the editor; true when it ended normally.
// terminal: what the run said on its terminal.
::testing::AssertionResult runAddFile(const QStringList& files, QString* terminal = nullptr) {
    QProcess run;
    run.start(VANTELO_PROGRAM, QStringList{"/addfile"} + files);
    // The editor answers the word while the run waits: the loop must keep turning meanwhile.
    if (!QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 60000))
        return ::testing::AssertionFailure() << "the run did not end";
    const QString said = QString::fromUtf8(run.readAllStandardError());
    if (terminal)
        *terminal = said;
    if (run.exitStatus() != QProcess::NormalExit)
        return ::testing::AssertionFailure() << said.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult runAddFile(const QString& file, QString* terminal = nullptr) {
    return runAddFile(QStringList{file}, terminal);
}

// The program started a second time with a project ("vantelo file.pve") while this editor runs:
// true when that start handed over and ended with exit code 0.
::testing::AssertionResult runSecondStart(const QString& project) {
    QProcess run;
    run.start(VANTELO_PROGRAM, {project});
    if (!QTest::qWaitFor([&] { return run.state() == QProcess::NotRunning; }, 60000)) {
        run.kill();
        run.waitForFinished();
        return ::testing::AssertionFailure() << "the second start did not end";
    }
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return ::testing::AssertionFailure() << run.readAllStandardError().toStdString();
    return ::testing::AssertionSuccess();
}

// A project handed over by a second start while a dialog of the editor is open is kept, and
// opened once the dialog has closed.
TEST_F(ProjectCommands, AProjectHandedOverWhileADialogIsOpenOpensWhenItCloses) {
    InstanceChannel channel;
    ASSERT_TRUE(channel.open());
    start();
    SetInstanceMainWindow(w);
    const QString handed = saves.filePath("Handed.pve");
    writeProject(handed, {clips[0], clips[1]});

    QDialog dialog(w); // as the export dialog stands over the editor
    bool handedOver = false, stillClosed = false;
    QTimer::singleShot(0, &dialog, [&] {
        handedOver = runSecondStart(handed);
        // The word has arrived (it is posted before the second start is answered) and waits.
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->handedOverProjectsWaiting().contains(handed)) << "the handed-over project is kept";
        stillClosed = g_strProjectFile != handed;
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(handedOver);
    EXPECT_TRUE(stillClosed) << "not opened under the dialog";
    ASSERT_TRUE(QTest::qWaitFor([&] { return g_strProjectFile == handed && !pj::IsLoadingProject(); }, 20000))
        << "the handed-over project was dropped";
    EXPECT_EQ(mainClips(w), 2);
    SetInstanceMainWindow(nullptr);
}

// Two starts at the same moment, each with a project: the second hands its project over while the
// first is still starting with its own; both are opened, the handed-over one last, and it stays.
TEST_F(ProjectCommands, AProjectHandedOverWhileTheEditorStartsIsOpened) {
    InstanceChannel channel;
    ASSERT_TRUE(channel.open());
    const QString own = saves.filePath("Own.pve"), handed = saves.filePath("Early.pve");
    writeProject(own, {clips[0], clips[1]});
    writeProject(handed, {clips[2]});
    w = new TfrmMain(QStringList{own});
    SetInstanceMainWindow(w);
    w->FormShow(); // the start-up runs deferred
    ASSERT_FALSE(w->isEditing());
    ASSERT_TRUE(runSecondStart(handed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return g_strProjectFile == handed && !pj::IsLoadingProject(); }, 20000))
        << "the handed-over project was dropped; open: " << g_strProjectFile.toStdString();
    // Nothing is left to replace it afterwards.
    EXPECT_TRUE(w->handedOverProjectsWaiting().isEmpty())
        << w->handedOverProjectsWaiting().join(", ").toStdString();
    EXPECT_EQ(g_strProjectFile, handed);
    EXPECT_EQ(mainClips(w), 1);
    SetInstanceMainWindow(nullptr);
}

// A file manager opens three selected projects at once: three real starts at the same instant,
// each handing its project over. All three open, one after another, and the user's changed
// project is saved into its own file first, as the open command does.
TEST_F(ProjectCommands, ThreeProjectsHandedOverAtTheSameInstantAllOpenInTurn) {
    InstanceChannel channel;
    ASSERT_TRUE(channel.open());
    start();
    SetInstanceMainWindow(w);
    const QString own = saves.filePath("Mine.pve");
    writeProject(own, {clips[0]});
    ASSERT_TRUE(w->OpenProjectFile(own));
    appendClip(w, clips[1]);

    QStringList handed;
    for (int i = 0; i < 3; ++i) {
        handed << saves.filePath(QStringLiteral("Selected%1.pve").arg(i));
        writeProject(handed.back(), QStringList(clips.mid(0, i + 1)));
    }
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const QString& project : handed) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(VANTELO_PROGRAM, {project});
    }
    // Every start hands over and ends (the editor answers each while this loop turns).
    for (auto& run : runs) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return run->state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
    }
    const QString recent = pj::RecentListFile(GetConfigDir());
    auto allOpened = [&] {
        const QStringList listed = pj::ReadProjectList(recent);
        for (const QString& project : handed)
            if (!listed.contains(project))
                return false;
        return !pj::IsLoadingProject() && handed.contains(g_strProjectFile);
    };
    ASSERT_TRUE(QTest::qWaitFor(allOpened, 30000))
        << "opened: " << pj::ReadProjectList(recent).join(", ").toStdString();
    // Every start ended after its word was posted: nothing more comes, and nothing is left to open.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->handedOverProjectsWaiting().isEmpty())
        << w->handedOverProjectsWaiting().join(", ").toStdString();
    const QStringList listed = pj::ReadProjectList(recent);
    EXPECT_EQ(listed.last(), g_strProjectFile) << "the last one opened stays open";
    EXPECT_EQ(mainClips(w), int(handed.indexOf(g_strProjectFile)) + 1);
    EXPECT_EQ(clipsIn(own), 2) << "the user's change went into the user's file";
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join("|").toStdString();
    SetInstanceMainWindow(nullptr);
}

// A run killed while it drafted left its drafts folder: the draft holds three clips of project A,
// whose file holds one. Every way back into the editor offers that draft before anything else
// opens; the project the way names opens after it, once the restored work is in A's file, or at
// once when the user refuses the draft. A draft the user was not asked about never goes.
TEST_F(ProjectCommands, AnUnfinishedDraftIsOfferedOnEveryWayInBeforeAnotherProjectOpens) {
    enum class Way { Plain, CommandLine, HandOver, StartPage, FileOpen };
    const struct Case {
        const char* name;
        Way way;
        int answer;
    } cases[] = {
        {"plain start, restored", Way::Plain, kDlgYes},
        {"command line, restored", Way::CommandLine, kDlgYes},
        {"command line, refused", Way::CommandLine, kDlgNo},
        {"handed to the starting editor, restored", Way::HandOver, kDlgYes},
        {"handed to the starting editor, refused", Way::HandOver, kDlgNo},
        {"the start page's list, refused", Way::StartPage, kDlgNo},
        {"File > Open, restored", Way::FileOpen, kDlgYes},
    };
    const QString a = saves.filePath("A.pve"), other = saves.filePath("Other.pve");
    writeProject(other, {clips[1], clips[2]});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_strProjectFile.clear();
        g_strDraftFile.clear();
        g_bProjectChanged = false;
        writeProject(a, {clips[0]});
        const QString drafts = GetDraftDir(true);
        const QString draft = drafts + "A_20240301_091502.pve";
        writeProject(draft, {clips[0], clips[1], clips[2]});
        writeTextFile(drafts + "Info.ini",
                      ("[Main]\r\nDraftFile=" + draft + "\r\nProjectFile=" + a + "\r\n").toUtf8());
        answerer.texts.clear();
        answerer.answer = c.answer;
        answerer.leaveStartPage = c.way == Way::HandOver;
        answerer.startPageOpens = c.way == Way::StartPage ? other : QString();
        bool handedOver = false;
        std::optional<InstanceChannel> channel; // an editor's exit lets go of its channel
        if (c.way == Way::HandOver) {
            channel.emplace();
            ASSERT_TRUE(channel->open());
            // A second start while the question waits for its answer.
            answerer.beforeAnswer = [&] { handedOver = runSecondStart(other); };
        }

        w = new TfrmMain(c.way == Way::CommandLine ? QStringList{other} : QStringList());
        SetInstanceMainWindow(w);
        w->FormShow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 20000));
        if (c.way == Way::FileOpen) {
            answerer.dialogAnswer = other;
            w->popFile_OpenProjectClick(nullptr);
        }
        const bool opensOther = c.way != Way::Plain;
        if (opensOther) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return g_strProjectFile == other && !pj::IsLoadingProject(); }, 30000))
                << "open: " << g_strProjectFile.toStdString();
        }
        ASSERT_FALSE(answerer.texts.isEmpty()) << "the draft was never offered";
        EXPECT_EQ(answerer.texts[0], FormText("frmMain", "strOpenDraftWhenCrash")) << "offered first";
        EXPECT_EQ(answerer.texts.size(), 1) << answerer.texts.join("|").toStdString();
        if (c.way == Way::HandOver) {
            EXPECT_TRUE(handedOver);
        }
        if (opensOther) {
            EXPECT_EQ(mainClips(w), 2) << "the project asked for is open";
        }
        if (c.answer == kDlgYes && opensOther) {
            EXPECT_EQ(clipsIn(a), 3) << "the restored work went into its project's file first";
        } else if (c.answer == kDlgYes) {
            EXPECT_EQ(mainClips(w), 3) << "the draft's work";
            EXPECT_TRUE(QFileInfo::exists(draft));
        } else {
            EXPECT_EQ(clipsIn(a), 1) << "refused: the project's file as it was";
        }
        SetInstanceMainWindow(nullptr);
        w->popFile_ExitAppClick(nullptr);
        delete w;
        w = nullptr;
        EXPECT_FALSE(QFileInfo::exists(drafts)) << "a normal end";
    }
    answerer.leaveStartPage = false;
}

// Projects asked for while the draft question waits open after the restored work in the order
// they were asked for, so the last one asked for stays open: one named on the command line before
// one handed over during the question, and two handed over during it.
TEST_F(ProjectCommands, ProjectsAskedForDuringTheDraftQuestionOpenInTheirOrder) {
    enum class Way { CommandLine, HandOver };
    const struct Case {
        const char* name;
        Way way;
        int answer;
    } cases[] = {
        {"command line, then a hand-over; restored", Way::CommandLine, kDlgYes},
        {"command line, then a hand-over; refused", Way::CommandLine, kDlgNo},
        {"two hand-overs; restored", Way::HandOver, kDlgYes},
    };
    const QString a = saves.filePath("A.pve"), b = saves.filePath("B.pve"), c = saves.filePath("C.pve");
    writeProject(b, {clips[1]});
    writeProject(c, {clips[1], clips[2]});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        g_strProjectFile.clear();
        g_strDraftFile.clear();
        g_bProjectChanged = false;
        writeProject(a, {clips[0]});
        const QString drafts = GetDraftDir(true);
        const QString draft = drafts + "A_20240301_091502.pve";
        writeProject(draft, {clips[0], clips[1], clips[2]});
        writeTextFile(drafts + "Info.ini",
                      ("[Main]\r\nDraftFile=" + draft + "\r\nProjectFile=" + a + "\r\n").toUtf8());
        answerer.texts.clear();
        answerer.answer = k.answer;
        answerer.leaveStartPage = k.way == Way::HandOver;
        InstanceChannel channel;
        ASSERT_TRUE(channel.open());
        bool handedOver = false;
        answerer.beforeAnswer = [&] {
            handedOver = (k.way == Way::CommandLine || runSecondStart(b)) && runSecondStart(c);
        };
        // Every project the editor holds, in the order it held them.
        QStringList held;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (held.isEmpty() || held.last() != g_strProjectFile)
                held << g_strProjectFile;
        });
        watch.start();

        w = new TfrmMain(k.way == Way::CommandLine ? QStringList{b} : QStringList());
        SetInstanceMainWindow(w);
        w->FormShow();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w->isEditing() && held.contains(b) && held.contains(c) && !pj::IsLoadingProject(); },
            60000))
            << held.join("|").toStdString();
        watch.stop();
        EXPECT_TRUE(handedOver);
        ASSERT_FALSE(answerer.texts.isEmpty());
        EXPECT_EQ(answerer.texts[0], FormText("frmMain", "strOpenDraftWhenCrash"));
        EXPECT_LT(held.indexOf(b), held.indexOf(c)) << held.join("|").toStdString();
        EXPECT_EQ(g_strProjectFile, c) << "the last one asked for stays open";
        EXPECT_EQ(mainClips(w), 2);
        EXPECT_EQ(clipsIn(a), k.answer == kDlgYes ? 3 : 1);
        SetInstanceMainWindow(nullptr);
        w->popFile_ExitAppClick(nullptr);
        delete w;
        w = nullptr;
    }
    answerer.leaveStartPage = false;
    answerer.answer = kDlgYes;
}

// An edited project whose file cannot be written (a file size limit stands in for a read-only
// file, which a test run as the superuser could write anyway) can be left by every close: the
// message says why and offers Save as, Don't save and Cancel, and promises no restore.
TEST_F(ProjectCommands, AProjectWhoseFileCannotBeWrittenIsSavedElsewhereOrLeftAsTheUserSays) {
    enum class Close { Button, AltF4, AfterUndo };
    const struct Case {
        const char* name;
        Close how;
        int answer;
    } cases[] = {
        {"close, don't save", Close::Button, kDlgNo},
        {"Alt+F4, save as", Close::AltF4, kDlgYes},
        {"close after undo, don't save", Close::AfterUndo, kDlgNo},
        {"close, cancel", Close::Button, kDlgCancel},
    };
    start();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = saves.filePath(QStringLiteral("Trip%1.pve").arg(n));
        const QString copy = saves.filePath(QStringLiteral("Copy%1.pve").arg(n++));
        writeProject(path, clips);
        ASSERT_TRUE(w->OpenProjectFile(path));
        const QByteArray old = readTextFile(path);
        mainRow(w)->lstItem->at(1)->SetSelected(true);
        g_SelectVideoTimeLineItem = mainRow(w)->lstItem->at(1);
        w->OnMenuCommand(menus::Command::Delete);
        if (c.how == Close::AfterUndo)
            w->OnMenuCommand(menus::Command::Undo);
        ASSERT_TRUE(g_bProjectChanged);
        answerer.texts.clear();
        answerer.answer = c.answer;
        std::optional<FileSizeLimit> full(std::in_place, 64);
        ASSERT_TRUE(full->set());
        answerer.beforeAnswer = [&] {
            if (c.answer != kDlgYes)
                return;
            full.reset(); // the other place has room
            answerer.dialogAnswer = copy;
        };
        if (c.how == Close::AltF4)
            w->close(); // what the window manager's close does
        else
            w->btnFrmCloseClick(nullptr);
        full.reset();
        ASSERT_EQ(answerer.texts.size(), 1) << answerer.texts.join("|").toStdString();
        const QString said = answerer.texts[0];
        EXPECT_TRUE(said.contains(FormText("frmMain", "strSaveFailedTooLarge").replace("%s", path)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(FormText("frmMain", "strLeaveUnsavedAsk"))) << said.toStdString();
        EXPECT_FALSE(said.contains(FormText("frmMain", "strSaveProjectDraftKept")))
            << "no restore is promised";
        EXPECT_EQ(readTextFile(path), old) << "the project's own file as it was";
        if (c.answer == kDlgCancel) {
            EXPECT_TRUE(w->isEditing()) << "the user stays with the project";
            EXPECT_EQ(g_strProjectFile, path);
            EXPECT_TRUE(g_bProjectChanged);
            EXPECT_TRUE(w->TimerSaveDraft()->isActive()) << "drafting goes on";
            continue;
        }
        EXPECT_FALSE(w->isEditing()) << "the project was left";
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 20000)) << "the start page's new project";
        if (c.answer == kDlgYes) {
            EXPECT_EQ(clipsIn(copy), 2) << "the changes are in the copy";
        } else {
            EXPECT_FALSE(QFileInfo::exists(copy));
            EXPECT_FALSE(QFileInfo::exists(GetDraftDir(false)))
                << "what the user threw away is not offered again";
        }
    }
    answerer.answer = kDlgYes;
}

// The other ways out of a project whose file cannot be written (a hand-over of another project,
// File > Open, File > New) ask the same question as the close: Don't save leaves the project for
// the one asked for, Cancel keeps it, and a handed-over project that was not opened is named.
TEST_F(ProjectCommands, EveryWayOutOfAProjectThatCannotBeSavedAsksTheSameQuestion) {
    enum class Way { HandOver, FileOpen, New };
    const struct Case {
        const char* name;
        Way way;
        int answer;
    } cases[] = {
        {"hand-over, cancel", Way::HandOver, kDlgCancel},
        {"hand-over, don't save", Way::HandOver, kDlgNo},
        {"File > Open, cancel", Way::FileOpen, kDlgCancel},
        {"File > Open, don't save", Way::FileOpen, kDlgNo},
        {"File > New, cancel", Way::New, kDlgCancel},
        {"File > New, don't save", Way::New, kDlgNo},
    };
    InstanceChannel channel;
    ASSERT_TRUE(channel.open());
    start();
    SetInstanceMainWindow(w);
    const QString other = saves.filePath("Other.pve");
    writeProject(other, {clips[0]});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = saves.filePath(QStringLiteral("Trip%1.pve").arg(n++));
        writeProject(path, clips);
        ASSERT_TRUE(w->OpenProjectFile(path));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pj::IsLoadingProject(); }, 20000));
        const QByteArray old = readTextFile(path);
        mainRow(w)->lstItem->at(1)->SetSelected(true);
        g_SelectVideoTimeLineItem = mainRow(w)->lstItem->at(1);
        w->OnMenuCommand(menus::Command::Delete);
        ASSERT_TRUE(g_bProjectChanged);
        answerer.texts.clear();
        answerer.answer = c.answer;
        std::optional<FileSizeLimit> full;
        answerer.beforeAnswer = [&] { full.reset(); };
        if (c.way == Way::HandOver) {
            // Handed over while a dialog stands over the editor (the second start runs without the
            // limit); it waits and meets the limit once the dialog has closed.
            QDialog dialog(w);
            bool handedOver = false;
            QTimer::singleShot(0, &dialog, [&] {
                handedOver = runSecondStart(other);
                full.emplace(64);
                dialog.accept();
            });
            dialog.exec();
            ASSERT_TRUE(handedOver);
            ASSERT_TRUE(full && full->set());
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return answerer.texts.size() >= (c.answer == kDlgCancel ? 2 : 1) && !full; }, 30000))
                << answerer.texts.join("|").toStdString();
        } else {
            full.emplace(64);
            ASSERT_TRUE(full->set());
            if (c.way == Way::FileOpen) {
                answerer.dialogAnswer = other;
                w->popFile_OpenProjectClick(nullptr);
            } else {
                w->popFixedSubRegion_NewProject(0);
            }
            full.reset();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pj::IsLoadingProject(); }, 30000));
        ASSERT_FALSE(answerer.texts.isEmpty());
        const QString said = answerer.texts[0];
        EXPECT_TRUE(said.contains(FormText("frmMain", "strSaveFailedTooLarge").replace("%s", path)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(FormText("frmMain", "strLeaveUnsavedAsk"))) << said.toStdString();
        EXPECT_EQ(readTextFile(path), old) << "the project's own file as it was";
        if (c.answer == kDlgCancel) {
            EXPECT_TRUE(w->isEditing());
            EXPECT_EQ(g_strProjectFile, path) << "the user stays with the project";
            EXPECT_TRUE(g_bProjectChanged);
            EXPECT_TRUE(w->TimerSaveDraft()->isActive()) << "drafting goes on";
            if (c.way == Way::HandOver) {
                ASSERT_EQ(answerer.texts.size(), 2) << answerer.texts.join("|").toStdString();
                EXPECT_EQ(answerer.texts[1], FormText("frmMain", "strHandedOverNotOpened")
                                                 .replace("%s", QDir::toNativeSeparators(other)));
            } else {
                EXPECT_EQ(answerer.texts.size(), 1) << answerer.texts.join("|").toStdString();
            }
        } else {
            EXPECT_EQ(answerer.texts.size(), 1) << answerer.texts.join("|").toStdString();
            EXPECT_EQ(g_strProjectFile, c.way == Way::New ? QString() : other);
            EXPECT_FALSE(g_bProjectChanged);
            EXPECT_FALSE(QFileInfo::exists(GetDraftDir(false))) << "what the user threw away";
        }
    }
    answerer.answer = kDlgYes;
    SetInstanceMainWindow(nullptr);
}

// Drafts that cannot be written (a file size limit) are told once, with the reason; the note in
// the title bar goes on naming the time of the draft that is on disk, which stays as it was. Once
// drafts work again, a later failure is told again.
TEST_F(ProjectCommands, FailingDraftsAreToldOnceAndTheNoteKeepsTheDraftOnDisk) {
    start();
    const QString path = saves.filePath("Trip.pve");
    writeProject(path, clips);
    ASSERT_TRUE(w->OpenProjectFile(path));
    mainRow(w)->lstItem->at(1)->SetSelected(true);
    g_SelectVideoTimeLineItem = mainRow(w)->lstItem->at(1);
    w->OnMenuCommand(menus::Command::Delete);
    auto draftTick = [&] {
        w->TimerSaveDraftTimer();
        return QTest::qWaitFor([&] { return !w->IsDraftWorkerRunning(); }, 20000);
    };
    // The notices about drafts (the start may have left one about the network).
    const QString toldStart = FormText("frmMain", "strDraftNotWritten").section("%s", 0, 0);
    ASSERT_FALSE(toldStart.isEmpty());
    auto notices = [&] {
        QStringList said;
        for (TfrmMessageTip* box : w->findChildren<TfrmMessageTip*>())
            if (box->isVisible() && !box->isModal() && box->lblInfo->text().startsWith(toldStart))
                said << box->lblInfo->text();
        return said;
    };
    auto* saveTip = w->findChild<QLabel*>("lblSaveTip");
    ASSERT_TRUE(saveTip);
    ASSERT_TRUE(draftTick());
    const QString draft = g_strDraftFile;
    ASSERT_TRUE(QFileInfo::exists(draft));
    const QByteArray draftBytes = readTextFile(draft);
    const QDateTime stamp = QDateTime::fromString(
        MemIniFile(GetDraftDir(false) + "Info.ini").readString("Main", "Time", QString()),
        "yyyy/MM/dd HH:mm:ss");
    ASSERT_TRUE(stamp.isValid());
    const QString note = saveTip->text();
    EXPECT_EQ(note, FormText("frmMain", "strSaveRecently")
                        .replace("%s", QLocale().toString(stamp.time(), QLocale::ShortFormat)));
    {
        FileSizeLimit full(64);
        ASSERT_TRUE(full.set());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(draftTick());
    }
    const QStringList told = notices();
    ASSERT_EQ(told.size(), 1) << "told once: " << told.join("|").toStdString();
    const QString reason = FormText("frmMain", "strSaveFailedTooLarge")
                               .replace("%s", QDir::toNativeSeparators(GetDraftDir(false)));
    EXPECT_TRUE(told[0].contains(reason)) << told[0].toStdString();
    EXPECT_EQ(saveTip->text(), note) << "the time of the draft on disk";
    EXPECT_EQ(g_strDraftFile, draft);
    EXPECT_EQ(readTextFile(draft), draftBytes);

    ASSERT_TRUE(draftTick()); // written again
    EXPECT_EQ(notices().size(), 1);
    {
        FileSizeLimit full(64);
        ASSERT_TRUE(full.set());
        ASSERT_TRUE(draftTick());
    }
    EXPECT_EQ(notices().size(), 2) << "failing again after drafts worked is told again";
}

// A project handed to the running editor by a path longer than the shared block holds (deep
// folders, some of them with Chinese names) opens like any other.
TEST_F(ProjectCommands, AProjectHandedOverByAVeryLongPathOpens) {
    InstanceChannel channel;
    ASSERT_TRUE(channel.open());
    start();
    SetInstanceMainWindow(w);
    QString folder = saves.path() + "/" + QString(60, QChar(0x65C5)); // 旅 ×60: 180 bytes
    while (folder.size() <= kInstancePathMaxChars)
        folder += "/" + QString(200, u'd');
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString handed = folder + "/Deep.pve";
    writeProject(handed, {clips[0], clips[1]});
    ASSERT_GT(handed.size(), kInstancePathMaxChars);
    ASSERT_TRUE(runSecondStart(handed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return g_strProjectFile == handed && !pj::IsLoadingProject(); }, 20000))
        << "the handed-over project was dropped";
    EXPECT_EQ(mainClips(w), 2);
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join("|").toStdString();
    SetInstanceMainWindow(nullptr);
}

// A project name too long for the title bar is cut with an ellipsis before the tool buttons and
// their words, never drawn over them.
TEST_F(ProjectCommands, ALongProjectNameEndsBeforeTheTitleBarsButtons) {
    start();
    const QString title = QString(80, QChar(0x65C5)); // 旅 ×80: 240 bytes
    const QString path = saves.filePath(title + ".pve");
    writeProject(path, {clips[0]});
    ASSERT_TRUE(w->OpenProjectFile(path));
    w->resize(1600, 900); // a title bar with room for a part of the name
    auto* name = w->findChild<QLabel*>("lblProjectName");
    ASSERT_TRUE(name);
    ASSERT_GT(name->width(), 0);
    EXPECT_NE(name->text(), title) << "cut";
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026)) || name->text().isEmpty()) << name->text().toStdString();
    EXPECT_LE(QFontMetrics(name->font()).horizontalAdvance(name->text()), name->width());
    int checked = 0;
    for (const char* other : {"btnRecord", "lblScreenRecord", "btnVideoConvert", "lblVideoConvert",
                              "btnText2Video", "lblText2Video", "btnReturnHome", "btnShowMore", "btnMin"}) {
        auto* widget = name->parentWidget()->findChild<QWidget*>(other, Qt::FindDirectChildrenOnly);
        if (!widget || !widget->isVisible())
            continue;
        ++checked;
        EXPECT_LE(name->geometry().right(), widget->x()) << other;
    }
    EXPECT_GE(checked, 6) << "the title bar's buttons were found";
}

// "/addfile" run as a real second process while the editor runs: the editor hears of the file
// through the single-instance channel, shows it, and its own next write of the media list keeps it.
TEST_F(ProjectCommands, AFileAddedFromTheCommandLineWhileTheEditorRunsIsKept) {
    InstanceChannel channel;
    ASSERT_TRUE(channel.open());
    start();
    w->sbVideoList->WaitForLoad();
    ASSERT_TRUE(w->sbVideoList->tiles().isEmpty());
    const QString picture = media.filePath("added.png");
    ASSERT_TRUE(vetest::makePicture(picture.toStdString(), 64, 48));

    ASSERT_TRUE(runAddFile(picture));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->sbVideoList->FindMaterialTileByPath(picture) != nullptr; }, 10000))
        << "the running editor shows the added file";
    EXPECT_EQ(w->sbVideoList->tiles().first()->strMaterialPath(), picture)
        << "on top, as the list file has it";

    // The editor writes its list (an import, a removal, the exit): the entry stays in the file.
    ASSERT_TRUE(w->sbVideoList->SaveMaterialList());
    const QJsonArray list = QJsonDocument::fromJson(readTextFile(w->sbVideoList->ListFile()))
                                .object()
                                .value("MaterialList")
                                .toArray();
    QStringList paths;
    for (const QJsonValue& v : list)
        paths << v.toObject().value("FilePath").toString();
    EXPECT_TRUE(paths.contains(picture)) << paths.join('|').toStdString();
}

// A phone photo (stored sideways, its EXIF orientation saying "turn clockwise") added with
// "/addfile" while the editor runs stands upright in the media list, on the timeline and in the
// player, as an imported one does: the video engine draws pictures as stored.
TEST_F(ProjectCommands, APhonePhotoAddedFromTheCommandLineStandsUpright) {
    InstanceChannel channel;
    ASSERT_TRUE(channel.open());
    start();
    w->sbVideoList->WaitForLoad();
    const QString photo = media.filePath("phone.jpg");
    // Stored 160 × 80, left half red: upright it is 80 × 160 with the red half on top.
    ASSERT_TRUE(vetest::writeJpegWithOrientation(photo, 160, 80, 6));

    ASSERT_TRUE(runAddFile(photo));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->sbVideoList->tiles().size() == 1; }, 10000));
    const TAddVideoInfo record = w->sbVideoList->tiles().first()->VideoInfo();
    EXPECT_EQ(QSize(record.nWidth, record.nHeight), QSize(80, 160)) << record.strPath.toStdString();
    // The list file the run wrote names the same upright copy, so the editor's next write keeps one entry.
    ASSERT_TRUE(w->sbVideoList->SaveMaterialList());
    const QJsonArray list = QJsonDocument::fromJson(readTextFile(w->sbVideoList->ListFile()))
                                .object()
                                .value("MaterialList")
                                .toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().toObject().value("FilePath").toString(), record.strPath);

    // A double click on the tile puts it on the main track; the player shows it upright, between
    // the bars of the 16:9 frame.
    md::ResetTilePressDebounce();
    QWidget* vp = w->sbVideoList->viewport();
    QTest::mouseDClick(vp, Qt::LeftButton, {},
                       w->sbVideoList->TileViewportRect(w->sbVideoList->tiles().first()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainClips(w) == 1; }, 10000));
    TImageVideo* item = mainRow(w)->lstItem->at(0);
    EXPECT_LT(item->OriginVideoWidth(), item->OriginVideoHeight());
    auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
    ASSERT_TRUE(player);
    w->m_engine->SeekToTime(true, 40000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->frameTime() == 40000; }, 10000));
    const QImage frame = vetest::settledPlayerFrame(player);
    ASSERT_FALSE(frame.isNull());
    const int W = frame.width(), H = frame.height();
    const QRgb top = frame.pixel(W / 2, H / 4), bottom = frame.pixel(W / 2, 3 * H / 4),
               side = frame.pixel(W / 8, H / 2);
    EXPECT_GT(qRed(top), 180) << "red half on top";
    EXPECT_LT(qBlue(top), 80);
    EXPECT_GT(qBlue(bottom), 180) << "blue half below";
    EXPECT_LT(qRed(bottom), 80);
    EXPECT_LT(qRed(side) + qGreen(side) + qBlue(side), 60) << "the bars beside the upright photo";
}

// "/addfile" of a file it refuses while the editor runs: the editor's failure list names the file
// with the reason its own import gives, in the language in use (missing, empty, not media, a pipe),
// and the run's terminal line gives the same reason. Files refused while the list of an earlier one
// is still up are each listed once it is closed, none dropped.
TEST_F(ProjectCommands, AFileRefusedFromTheCommandLineIsListedWithTheImportsReason) {
    InstanceChannel channel;
    ASSERT_TRUE(channel.open());
    start();
    w->sbVideoList->WaitForLoad();
    QStringList shown; // the failure windows' texts
    // While set and true, a user who leaves the failure list up. The list is modal: what happens
    // meanwhile happens from inside its loop, here.
    std::function<bool()> keepListUp;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* failed = qobject_cast<TfrmAddFileFailed*>(top); failed && failed->isVisible()) {
                if (keepListUp && keepListUp())
                    continue;
                keepListUp = nullptr;
                shown << failed->ListText();
                failed->accept();
            }
    });
    answer.start(10);
    const QString empty = media.filePath("empty.mp4"), notMedia = media.filePath("notes.mp4"),
                  pipe = media.filePath("pipe.mp4"), gone = media.filePath("gone.mp4");
    writeTextFile(empty, QByteArray());
    writeTextFile(notMedia, "only some words, no video at all");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString file;
        const char* key;
    } cases[] = {{empty, "strFileEmpty"},
                 {notMedia, "strNotMedia"},
                 {pipe, "strNotRegularFile"},
                 {gone, "strFileGone"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const qsizetype before = shown.size();
        QString terminal;
        ASSERT_TRUE(runAddFile(c.file, &terminal));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() > before; }, 30000)) << "no failure list";
        const QString reason = FormText(QStringLiteral("frmAddFileFailed"), QLatin1String(c.key));
        ASSERT_NE(reason, QStringLiteral("???"));
        EXPECT_TRUE(shown.last().contains(c.file + " (" + reason + ")")) << shown.last().toStdString();
        EXPECT_TRUE(terminal.contains(c.file + "\": refused: " + reason)) << terminal.toStdString();
    }

    // A second run while the first one's list stays up: once it is closed the second is listed.
    QProcess second;
    bool secondStarted = false;
    keepListUp = [&] {
        if (!std::exchange(secondStarted, true))
            second.start(VANTELO_PROGRAM, {"/addfile", notMedia});
        return second.state() != QProcess::NotRunning;
    };
    const qsizetype before = shown.size();
    ASSERT_TRUE(runAddFile(empty));
    ASSERT_TRUE(secondStarted);
    ASSERT_EQ(second.exitStatus(), QProcess::NormalExit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() > before + 1; }, 30000))
        << "the second refused file was never listed";
    EXPECT_TRUE(shown.at(before).contains(empty));
    EXPECT_TRUE(shown.at(before + 1).contains(notMedia)) << shown.at(before + 1).toStdString();
    EXPECT_TRUE(w->sbVideoList->tiles().isEmpty());
}

// "/addfile" with several files while the editor runs: every usable one comes into the editor's
// list (the last named on top, as in the list file), every refused one is listed by the editor
// with the reason its import gives, and the run says each file's outcome on its terminal.
TEST_F(ProjectCommands, EveryFileOfOneCommandLineIsAddedOrListedWithItsReason) {
    InstanceChannel channel;
    ASSERT_TRUE(channel.open());
    start();
    w->sbVideoList->WaitForLoad();
    QString failures; // the failure windows' texts
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* failed = qobject_cast<TfrmAddFileFailed*>(top); failed && failed->isVisible()) {
                failures += failed->ListText() + '\n';
                failed->accept();
            }
    });
    answer.start(10);
    const QString first = media.filePath("first.png"), second = media.filePath("second.png"),
                  notMedia = media.filePath("words.mp4"), gone = media.filePath("gone.png");
    ASSERT_TRUE(vetest::makePicture(first.toStdString(), 64, 48));
    ASSERT_TRUE(vetest::makePicture(second.toStdString(), 48, 64));
    writeTextFile(notMedia, "only some words, no video at all");

    QString terminal;
    ASSERT_TRUE(runAddFile({first, notMedia, second, gone}, &terminal));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return w->sbVideoList->FindMaterialTileByPath(first) &&
                   w->sbVideoList->FindMaterialTileByPath(second);
        },
        10000))
        << "the running editor shows both added files";
    EXPECT_EQ(w->sbVideoList->tiles().size(), 2);
    EXPECT_EQ(w->sbVideoList->tiles().first()->strMaterialPath(), second) << "the last named on top";
    const struct {
        QString file;
        const char* key;
    } refused[] = {{notMedia, "strNotMedia"}, {gone, "strFileGone"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.key);
        const QString reason = FormText(QStringLiteral("frmAddFileFailed"), QLatin1String(r.key));
        ASSERT_NE(reason, QStringLiteral("???"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return failures.contains(r.file + " (" + reason + ")"); }, 30000))
            << failures.toStdString();
        EXPECT_TRUE(terminal.contains(r.file + "\": refused: " + reason)) << terminal.toStdString();
    }
    for (const QString& added : {first, second})
        EXPECT_TRUE(terminal.contains(added + "\": ")) << terminal.toStdString();
    EXPECT_EQ(w->sbVideoList->tiles().size(), 2) << "the refused files stay out of the list";
}

// Ctrl+S on a full disk (a file size limit, which meets every file of the process: the project,
// the draft, its record): the file on disk stays as it was, the project stays unsaved, and the
// message says why without promising a draft that could not be written. With room again the
// same Ctrl+S saves.
TEST_F(ProjectCommands, CtrlSOnAFullDiskKeepsTheOldFileAndSaysWhy) {
    start();
    const QString path = saves.filePath("Trip.pve");
    writeProject(path, clips);
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), 3);
    const QByteArray old = readTextFile(path);
    mainRow(w)->lstItem->at(1)->SetSelected(true);
    g_SelectVideoTimeLineItem = mainRow(w)->lstItem->at(1);
    w->OnMenuCommand(menus::Command::Delete);
    ASSERT_EQ(mainClips(w), 2);
    ASSERT_TRUE(g_bProjectChanged);
    // What the save and its failure could write: the configuration folder without the material
    // library's cache, whose loader keeps the starter materials' update times on its own schedule
    // (the wait for the save's worker runs the event loop, and it goes on meanwhile).
    const auto saveFiles = [] {
        QMap<QString, QByteArray> files = FolderContents(GetConfigDir());
        files.removeIf(
            [](QMap<QString, QByteArray>::iterator file) { return file.key().startsWith("Net Materials/"); });
        return files;
    };
    const QMap<QString, QByteArray> configBefore = saveFiles();
    auto* saveTip = w->findChild<QLabel*>("lblSaveTip");
    auto* savedTick = w->findChild<QLabel*>("imgSaveOK");
    ASSERT_TRUE(saveTip && savedTick);
    // The keys go to the editor: its window is in front and the timeline has the focus.
    QApplication::setActiveWindow(w);
    QTest::mouseClick(w->sbOption->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->sbOption));

    {
        FileSizeLimit full(64);
        ASSERT_TRUE(full.set());
        QTest::keyClick(w->sbOption, Qt::Key_S, Qt::ControlModifier);
        w->WaitForProjectSave(); // the limit holds for the worker's write too
    }
    EXPECT_EQ(readTextFile(path), old) << "the project file is byte-identical";
    EXPECT_EQ(QDir(saves.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Trip.pve"}))
        << "nothing else beside it";
    EXPECT_TRUE(g_bProjectChanged) << "still unsaved: closing asks again";
    EXPECT_FALSE(savedTick->isVisible());
    EXPECT_EQ(saveTip->text(), FormText("frmMain", "strSaveFailedTip"));
    EXPECT_EQ(saveFiles(), configBefore) << "no draft, record, recent or cover list was written or emptied";
    ASSERT_EQ(answerer.texts.size(), 1);
    const QString said = answerer.texts[0];
    const QString reason = FormText("frmMain", "strSaveFailedTooLarge").replace("%s", path);
    ASSERT_FALSE(reason.isEmpty());
    EXPECT_TRUE(said.contains(reason)) << said.toStdString();
    // The limit holds for every disk: no advice to free space or to save on another disk.
    EXPECT_TRUE(said.contains(FormText("frmMain", "strSaveProjectNoDraftTooLarge"))) << said.toStdString();
    EXPECT_FALSE(said.contains(FormText("frmMain", "strSaveProjectNoDraft"))) << said.toStdString();
    EXPECT_FALSE(said.contains(FormText("frmMain", "strSaveProjectDraftKept"))) << "no draft is promised";

    // With room again.
    QApplication::setActiveWindow(w);
    QTest::mouseClick(w->sbOption->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(w->sbOption, Qt::Key_S, Qt::ControlModifier);
    w->WaitForProjectSave();
    EXPECT_FALSE(g_bProjectChanged);
    EXPECT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(savedTick->isVisible());
    const pj::LoadResult saved = pj::ReadProjectFile(path, {});
    ASSERT_EQ(saved.status, pj::LoadStatus::Loaded);
    EXPECT_EQ(itemsIn(saved.doc), 2);
}

// A save runs on its worker: the window is free at once, "Saved" shows only once the file is
// written, and the file opens again as the project was.
TEST_F(ProjectCommands, ASaveRunsOnItsWorkerAndTheFileReopensAsTheProjectWas) {
    start();
    const QString path = saves.filePath("Many.pve");
    writeProject(path, QStringList(600, clips[0]));
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), 600);
    auto* tick = w->findChild<QLabel*>("imgSaveOK");
    auto* saveTip = w->findChild<QLabel*>("lblSaveTip");
    ASSERT_TRUE(tick && saveTip);
    mainRow(w)->lstItem->at(0)->SetSelected(true);
    g_SelectVideoTimeLineItem = mainRow(w)->lstItem->at(0);
    w->OnMenuCommand(menus::Command::Delete);
    ASSERT_TRUE(g_bProjectChanged);

    w->OnMenuCommand(menus::Command::SaveProject);
    EXPECT_TRUE(w->IsProjectSaving()) << "the command returns while its worker writes";
    EXPECT_TRUE(g_bProjectChanged) << "not saved before it is written";
    EXPECT_FALSE(tick->isVisibleTo(w));
    w->WaitForProjectSave();
    EXPECT_FALSE(w->IsProjectSaving());
    EXPECT_FALSE(g_bProjectChanged);
    EXPECT_TRUE(tick->isVisibleTo(w));
    EXPECT_EQ(saveTip->text(), FormText("frmMain", "strSaveSuccess"));
    EXPECT_EQ(clipsIn(path), 599);
    EXPECT_EQ(QDir(saves.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Many.pve"}))
        << "no temporary file left beside it";

    // Opened again and saved under another name: what the editor holds is what the file held.
    const pj::LoadResult first = pj::ReadProjectFile(path, {});
    ASSERT_EQ(first.status, pj::LoadStatus::Loaded);
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), 599);
    const QString again = saves.filePath("Again.pve");
    ASSERT_TRUE(w->SaveProjectAs(again));
    const pj::LoadResult second = pj::ReadProjectFile(again, {});
    ASSERT_EQ(second.status, pj::LoadStatus::Loaded);
    EXPECT_EQ(pj::WriteProjectBytes(second.doc, {}, false), pj::WriteProjectBytes(first.doc, {}, false));
}

// The note beside the File menu follows the file: after an edit it goes, and an undo back to the
// state on disk brings "Saved" back, through undo, redo and undo again, for every kind of edit.
TEST_F(ProjectCommands, UndoingBackToTheSavedStateSaysSavedAgain) {
    start();
    const QString path = saves.filePath("Saved.pve");
    writeProject(path, clips);
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), 3);
    auto* tick = w->findChild<QLabel*>("imgSaveOK");
    auto* saveTip = w->findChild<QLabel*>("lblSaveTip");
    ASSERT_TRUE(tick && saveTip);
    auto saysSaved = [&] {
        return tick->isVisibleTo(w) && saveTip->text() == FormText("frmMain", "strSaveSuccess");
    };
    ASSERT_TRUE(saysSaved()) << "opened from its own file";
    struct Edit {
        const char* name;
        menus::Command command;
    };
    for (const Edit& edit : {Edit{"split", menus::Command::Split}, Edit{"delete", menus::Command::Delete},
                             Edit{"mute", menus::Command::Mute}}) {
        SCOPED_TRACE(edit.name);
        TImageVideo* first = mainRow(w)->lstItem->at(0);
        first->SetSelected(true);
        g_SelectVideoTimeLineItem = first;
        w->m_playerPanel->transport().SeekToTime(first->VideoItemInfo().nEndTimeLine / 2, true);
        const size_t steps = w->sbOption->editor().g_ListAction.size();
        w->OnMenuCommand(edit.command);
        ASSERT_EQ(w->sbOption->editor().g_ListAction.size(), steps + 1) << "the edit was made";
        EXPECT_FALSE(saysSaved()) << "an edit not in the file";
        w->OnMenuCommand(menus::Command::Undo);
        EXPECT_TRUE(saysSaved()) << "undone back to the file";
        w->OnMenuCommand(menus::Command::Redo);
        EXPECT_FALSE(saysSaved()) << "redone";
        w->OnMenuCommand(menus::Command::Undo);
        EXPECT_TRUE(saysSaved()) << "undone again";
        EXPECT_EQ(mainClips(w), 3);
    }
    // Saved in the middle of the history: the state on disk is the one the note looks for.
    TImageVideo* first = mainRow(w)->lstItem->at(0);
    first->SetSelected(true);
    g_SelectVideoTimeLineItem = first;
    w->OnMenuCommand(menus::Command::Delete);
    w->OnMenuCommand(menus::Command::SaveProject);
    w->WaitForProjectSave();
    EXPECT_TRUE(saysSaved());
    w->OnMenuCommand(menus::Command::Undo);
    EXPECT_FALSE(saysSaved()) << "the file holds the deletion";
    w->OnMenuCommand(menus::Command::Redo);
    EXPECT_TRUE(saysSaved()) << "redone back to the file";
}

// Editing goes on while a save runs: an edit made after the snapshot is not in the file and keeps
// the project unsaved; two saves in a row end in order, the later one in the file; a save asked
// for right after a Save as writes the new file.
TEST_F(ProjectCommands, EditsAndSavesWhileASaveRunsKeepTheirOrder) {
    start();
    const QString path = saves.filePath("Trip.pve");
    writeProject(path, clips);
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), 3);
    auto* tick = w->findChild<QLabel*>("imgSaveOK");
    ASSERT_TRUE(tick);
    auto deleteFirst = [&] {
        TImageVideo* clip = mainRow(w)->lstItem->at(0);
        clip->SetSelected(true);
        g_SelectVideoTimeLineItem = clip;
        w->OnMenuCommand(menus::Command::Delete);
    };

    deleteFirst();
    w->popFile_SaveProjectClick(nullptr);
    ASSERT_TRUE(w->IsProjectSaving());
    deleteFirst(); // after the snapshot
    ASSERT_EQ(mainClips(w), 1);
    w->WaitForProjectSave();
    EXPECT_EQ(clipsIn(path), 2) << "the file holds the project as it was asked to be saved";
    EXPECT_TRUE(g_bProjectChanged) << "the later edit is still unsaved";
    EXPECT_FALSE(tick->isVisibleTo(w)) << "no \"Saved\" while an edit is not in the file";

    // Saved, undone, saved again, all before the first has ended: the later stands.
    w->popFile_SaveProjectClick(nullptr);
    w->OnMenuCommand(menus::Command::Undo);
    ASSERT_EQ(mainClips(w), 2);
    w->popFile_SaveProjectClick(nullptr);
    w->WaitForProjectSave();
    EXPECT_EQ(clipsIn(path), 2);
    EXPECT_FALSE(g_bProjectChanged);
    EXPECT_TRUE(tick->isVisibleTo(w));

    // Save as, and a save right after it while it runs: both go to the new file.
    const QString copy = saves.filePath("Copy.pve");
    answerer.dialogAnswer = copy;
    w->OnMenuCommand(menus::Command::SaveAs);
    ASSERT_TRUE(w->IsProjectSaving());
    deleteFirst();
    w->popFile_SaveProjectClick(nullptr);
    w->WaitForProjectSave();
    EXPECT_EQ(g_strProjectFile, copy);
    EXPECT_EQ(clipsIn(copy), 1);
    EXPECT_EQ(clipsIn(path), 2) << "the old file is left as it was";
    EXPECT_FALSE(g_bProjectChanged);
    EXPECT_TRUE(answerer.texts.isEmpty());
}

// Edits that change an item in place (its mute flag, its end by a split) right after File > Save,
// while the worker writes: the file holds the project as it was at the command, opened again by
// the editor, and the edit stays unsaved in the window.
TEST_F(ProjectCommands, AnItemEditedRightAfterSaveIsSavedAsItWasAtTheCommand) {
    start();
    const QString path = saves.filePath("InPlace.pve");
    writeProject(path, QStringList(400, clips[0]));
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), 400);
    struct Edit {
        const char* name;
        menus::Command command;
    };
    for (const Edit& edit : {Edit{"mute", menus::Command::Mute}, Edit{"split", menus::Command::Split}}) {
        SCOPED_TRACE(edit.name);
        TImageVideo* first = mainRow(w)->lstItem->at(0);
        first->SetSelected(true);
        g_SelectVideoTimeLineItem = first;
        g_nSeekTime = kClip / 2; // a split cuts the first clip in two here
        const LongBool mutedBefore = first->VideoEditInfo()->bMute;
        const int64_t endBefore = first->VideoItemInfo().nEndTimeLine;
        const int clipsBefore = mainClips(w);
        g_bProjectChanged = true;

        w->OnMenuCommand(menus::Command::SaveProject);
        ASSERT_TRUE(w->IsProjectSaving()) << "the write runs on while the user edits";
        w->OnMenuCommand(edit.command);
        ASSERT_TRUE(first->VideoEditInfo()->bMute != mutedBefore ||
                    first->VideoItemInfo().nEndTimeLine != endBefore)
            << "the edit changed the item the snapshot was taken of";
        w->WaitForProjectSave();
        EXPECT_TRUE(g_bProjectChanged) << "the edit is not in the file";

        // The editor opens the file again: the item as it was when Save was chosen.
        g_bProjectChanged = false; // nothing to save on leaving: the file is opened as written
        ASSERT_TRUE(w->OpenProjectFile(path));
        ASSERT_EQ(mainClips(w), clipsBefore);
        const TImageVideo* reread = mainRow(w)->lstItem->at(0);
        EXPECT_EQ(reread->VideoEditInfo()->bMute, mutedBefore);
        EXPECT_EQ(reread->VideoItemInfo().nEndTimeLine, endBefore);
    }
}

// A Save as that fails on its worker (a file stands where its folder should be) is told when the
// worker has ended, not before; the project stays unsaved under its old name.
TEST_F(ProjectCommands, AFailedSaveIsToldWhenItsWorkerHasEnded) {
    start();
    const QString path = saves.filePath("Trip.pve");
    writeProject(path, clips);
    ASSERT_TRUE(w->OpenProjectFile(path));
    mainRow(w)->lstItem->at(0)->SetSelected(true);
    g_SelectVideoTimeLineItem = mainRow(w)->lstItem->at(0);
    w->OnMenuCommand(menus::Command::Delete);
    writeTextFile(saves.filePath("blocker"), "x");
    answerer.dialogAnswer = saves.filePath("blocker/Copy.pve");
    w->OnMenuCommand(menus::Command::SaveAs);
    ASSERT_TRUE(w->IsProjectSaving());
    EXPECT_TRUE(answerer.texts.isEmpty()) << "nothing is told before the write has ended";
    w->WaitForProjectSave();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].contains("blocker")) << answerer.texts[0].toStdString();
    EXPECT_TRUE(g_bProjectChanged);
    EXPECT_EQ(g_strProjectFile, path);
    EXPECT_EQ(clipsIn(path), 3);
    EXPECT_TRUE(w->TimerSaveDraft()->isActive()) << "drafting goes on for the unsaved project";
}

// Leaving the project while its save still runs, by the exit command or the title bar's close:
// the leaving waits for the write, and the file is whole with every item.
class LeavingWhileSaving : public ProjectCommands {
protected:
    void leave(bool exit) {
        start();
        const QString path = saves.filePath("Big.pve");
        writeProject(path, QStringList(1000, clips[0]));
        ASSERT_TRUE(w->OpenProjectFile(path));
        mainRow(w)->lstItem->at(0)->SetSelected(true);
        g_SelectVideoTimeLineItem = mainRow(w)->lstItem->at(0);
        w->OnMenuCommand(menus::Command::Delete);
        w->popFile_SaveProjectClick(nullptr);
        ASSERT_TRUE(w->IsProjectSaving());
        if (exit) {
            w->popFile_ExitAppClick(nullptr);
            EXPECT_FALSE(QFileInfo::exists(GetDraftDir(false))) << "a normal end: the drafts go";
        } else {
            w->btnFrmCloseClick(nullptr);
            EXPECT_FALSE(w->isEditing()) << "the project was left";
        }
        EXPECT_FALSE(w->IsProjectSaving());
        const pj::LoadResult r = pj::ReadProjectFile(path, {});
        ASSERT_EQ(r.status, pj::LoadStatus::Loaded) << r.error.toStdString();
        EXPECT_EQ(itemsIn(r.doc), 999);
        EXPECT_TRUE(answerer.texts.isEmpty());
        EXPECT_EQ(QDir(saves.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Big.pve"}))
            << "nothing else beside it";
    }
};

TEST_F(LeavingWhileSaving, ByTheExitCommand) {
    leave(true);
}

TEST_F(LeavingWhileSaving, ByTheTitleBarsClose) {
    leave(false);
}

// A save that fails where the configuration folder still has room: the content is kept as a
// draft, which exists and is offered at the next start, and the message says so.
TEST_F(ProjectCommands, AFailedSaveAsKeepsTheContentAsADraftAndSaysSo) {
    start();
    const QString path = saves.filePath("Trip.pve");
    writeProject(path, clips);
    ASSERT_TRUE(w->OpenProjectFile(path));
    mainRow(w)->lstItem->at(0)->SetSelected(true);
    g_SelectVideoTimeLineItem = mainRow(w)->lstItem->at(0);
    w->OnMenuCommand(menus::Command::Delete);
    ASSERT_TRUE(g_bProjectChanged);
    // A file stands where the chosen folder should be: the folder cannot be made.
    writeTextFile(saves.filePath("blocker"), "x");
    EXPECT_FALSE(w->SaveProjectAs(saves.filePath("blocker/Copy.pve")));
    EXPECT_TRUE(g_bProjectChanged);
    EXPECT_EQ(g_strProjectFile, path);
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts[0].contains(FormText("frmMain", "strSaveProjectDraftKept")))
        << answerer.texts[0].toStdString();
    EXPECT_TRUE(answerer.texts[0].contains("blocker")) << "the reason names the place";
    EXPECT_TRUE(answerer.texts[0].contains(FormText("frmMain", "strSaveFailedFileUnchanged")))
        << "the project's own file stands as it was";
    pj::DraftRecord record;
    ASSERT_TRUE(pj::ReadDraftInfo(GetDraftDir(false), record)) << "the draft is there for the next start";
    EXPECT_EQ(record.projectFile, path);
    const pj::LoadResult draft = pj::ReadProjectFile(record.draftFile, {});
    ASSERT_EQ(draft.status, pj::LoadStatus::Loaded);
    EXPECT_EQ(itemsIn(draft.doc), 2) << "the draft holds the changes";
}

// In the Chinese interface every reason the user reads is Chinese, from the language file: the
// parser's and the system's own words (English) never reach the message. A project never saved
// whose Save As failed is told that it was not saved, not that a file on disk is unchanged.
TEST_F(ProjectCommands, ReasonsInTheChineseInterfaceComeFromItsLanguageFile) {
    ASSERT_TRUE(WriteSelectedLanguage(SettingFilePath(GetConfigDir()), "Chinese(Simplified)"));
    start();
    ASSERT_TRUE(g_strLangFile.endsWith("Chinese(Simplified).ini")) << g_strLangFile.toStdString();
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));

    // A damaged project file: where it breaks off, in the interface's words.
    const QString broken = saves.filePath("Broken.pve");
    writeTextFile(broken, "{\"TimeLine\":[{\"LineType\":0,");
    ASSERT_TRUE(w->OpenProjectFile(broken));
    ASSERT_EQ(answerer.texts.size(), 1);
    const QString damaged = answerer.texts[0];
    const QString where = FormText("frmMain", "strProjectDamaged");
    ASSERT_TRUE(where.contains("%s"));
    EXPECT_TRUE(damaged.contains(where.section("%s", 0, 0)) && damaged.contains(where.section("%s", 1)))
        << damaged.toStdString();
    EXPECT_FALSE(damaged.contains(latin)) << damaged.toStdString();

    // The load ended in an empty project (no track yet): a clip put on it as the library puts one.
    ASSERT_TRUE(g_strProjectFile.isEmpty());
    const tl::MaterialTile tile = editing::fileTile(clips[0], kClip, false, false);
    ASSERT_TRUE(w->sbOption->editor().AddMaterialToTimeLine(&tile, -1, false, false, nullptr, -1));
    ASSERT_TRUE(g_bProjectChanged);

    // Saved as a name too long for the file system: the write ends on the save worker.
    const QString tooLong = saves.filePath(QString(300, u'长') + ".pve");
    EXPECT_FALSE(w->SaveProjectAs(tooLong));
    EXPECT_FALSE(QFileInfo::exists(tooLong));
    ASSERT_EQ(answerer.texts.size(), 2);
    const QString said = answerer.texts[1];
    EXPECT_TRUE(said.contains(
        FormText("frmMain", "strSaveFailedNameTooLong").replace("%s", QDir::toNativeSeparators(tooLong))))
        << said.toStdString();
    EXPECT_TRUE(said.contains(FormText("frmMain", "strSaveFailedNotSaved"))) << said.toStdString();
    EXPECT_FALSE(said.contains(FormText("frmMain", "strSaveFailedFileUnchanged"))) << "there was no file";
    EXPECT_FALSE(QString(said).remove(QDir::toNativeSeparators(tooLong)).contains(latin))
        << said.toStdString();
}

// A clip turned a quarter on the clip panel, saved and opened again shows as it did: the file
// this program wrote is not taken for one of the older files whose rectangles held the turned
// bounds (its own version number, 1.1.0.0, is below theirs).
TEST_F(ProjectCommands, ATurnedClipReopensAtTheSizeItWasSaved) {
    start();
    const QString path = saves.filePath(QStringLiteral("Turned.pve"));
    // The clip placed as a drop places it: its 4:3 picture fitted into the 16:9 frame.
    QJsonObject clip0 = clipObject(clips[0], 0);
    clip0["rcMediaPos"] = QJsonObject{{"Left", 0.125}, {"Top", 0.0}, {"Right", 0.875}, {"Bottom", 1.0}};
    QJsonObject root{{"ProjectVer", "1.1.0.0"}, {"TimeZoom", 400}};
    root["TimeLine"] =
        QJsonArray{QJsonObject{{"LineType", 0}, {"LineIndex", 0}, {"MaterialList", QJsonArray{clip0}}}};
    writeTextFile(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), 1);
    TImageVideo* clip = mainRow(w)->lstItem->at(0);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    w->OnMenuCommand(menus::Command::EditItem);
    ce::TClipEditPanel* panel = w->ClipEditPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsInEditStatus(); }, 5000));
    auto* turn = panel->findChild<QPushButton*>(QStringLiteral("btnRotateRight"));
    ASSERT_TRUE(turn);
    QTest::mouseClick(turn, Qt::LeftButton);
    panel->CloseEdit(true);
    ASSERT_EQ(clip->VideoEditInfo()->nAngle, 90);

    auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
    ASSERT_TRUE(player);
    auto frameAt = [&](int64_t t) {
        // From a neighbouring time first, so that the frame is drawn anew.
        w->m_engine->SeekToTime(true, t + 40000);
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->frameTime() == t + 40000; }, 10000));
        w->m_engine->SeekToTime(true, t);
        EXPECT_TRUE(QTest::qWaitFor([&] { return player->frameTime() == t; }, 10000));
        return vetest::settledPlayerFrame(player);
    };
    const SLIDE_RECT saved = clip->rcMediaPos();
    const QImage before = frameAt(kClip / 4);
    ASSERT_FALSE(before.isNull());
    w->popFile_SaveProjectClick(nullptr);
    w->WaitForProjectSave();
    ASSERT_FALSE(g_bProjectChanged);

    for (int opening = 1; opening <= 2; ++opening) {
        ASSERT_TRUE(w->OpenProjectFile(path));
        ASSERT_EQ(mainClips(w), 1);
        const TImageVideo* reopened = mainRow(w)->lstItem->at(0);
        EXPECT_EQ(reopened->VideoEditInfo()->nAngle, 90);
        const SLIDE_RECT rc = reopened->rcMediaPos();
        EXPECT_NEAR(rc.Left, saved.Left, 1e-4) << "opening " << opening;
        EXPECT_NEAR(rc.Top, saved.Top, 1e-4) << "opening " << opening;
        EXPECT_NEAR(rc.Right, saved.Right, 1e-4) << "opening " << opening;
        EXPECT_NEAR(rc.Bottom, saved.Bottom, 1e-4) << "opening " << opening;
        const QImage after = frameAt(kClip / 4);
        ASSERT_FALSE(after.isNull());
        EXPECT_LT(vetest::frameDifference(after, before), 1.0) << "opening " << opening;
        w->popFile_SaveProjectClick(nullptr); // saved again as it is: the next opening is the same
    }
}

// The title's save note says "saved" only while the file holds what the editor shows: an edit
// after a save takes the word and its tick away, a draft written later says "draft saved" with
// its time, and the next save says "saved" again.
TEST_F(ProjectCommands, TheSaveNoteSaysSavedOnlyWhileTheFileHoldsTheProject) {
    start();
    const QString path = saves.filePath("A.pve");
    writeProject(path, {clips[0], clips[1]});
    ASSERT_TRUE(w->OpenProjectFile(path));
    ASSERT_EQ(mainClips(w), 2);
    auto* saveTip = w->findChild<QLabel*>("lblSaveTip");
    auto* tick = w->findChild<QLabel*>("imgSaveOK");
    ASSERT_TRUE(saveTip && tick);
    const QString saved = FormText(QStringLiteral("frmMain"), QStringLiteral("strSaveSuccess"));
    auto deleteFirst = [&] {
        TImageVideo* clip = mainRow(w)->lstItem->at(0);
        clip->SetSelected(true);
        g_SelectVideoTimeLineItem = clip;
        w->OnMenuCommand(menus::Command::Delete);
    };

    deleteFirst();
    w->popFile_SaveProjectClick(nullptr);
    w->WaitForProjectSave();
    ASSERT_FALSE(g_bProjectChanged);
    EXPECT_EQ(saveTip->text(), saved);
    EXPECT_TRUE(tick->isVisibleTo(w));

    // An edit: the file no longer holds the project.
    w->OnMenuCommand(menus::Command::Undo);
    ASSERT_EQ(mainClips(w), 2);
    ASSERT_TRUE(g_bProjectChanged);
    EXPECT_NE(saveTip->text(), saved);
    EXPECT_FALSE(tick->isVisibleTo(w));

    w->TimerSaveDraftTimer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsDraftWorkerRunning(); }, 10000));
    EXPECT_TRUE(saveTip->text().startsWith(QStringLiteral("草稿已保存"))) << saveTip->text().toStdString();
    EXPECT_FALSE(tick->isVisibleTo(w));

    w->popFile_SaveProjectClick(nullptr);
    w->WaitForProjectSave();
    EXPECT_EQ(saveTip->text(), saved);
    EXPECT_TRUE(tick->isVisibleTo(w));
}

// A reopened project's cover is its first clip's first frame, in the clip's shape, as a new
// project's is (not the sliver of the timeline strip).
TEST_F(ProjectCommands, AReopenedProjectsCoverIsItsFirstFrame) {
    start();
    const QString a = saves.filePath("A.pve");
    writeProject(a, {clips[0], clips[1]});
    ASSERT_TRUE(w->OpenProjectFile(a));
    TImageVideo* first = mainRow(w)->lstItem->first();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->FbmpFirstFrame.isNull(); }, 10000))
        << "the loaded clip asks for its first frame";
    const QString b = saves.filePath("B.pve");
    ASSERT_TRUE(w->SaveProjectAs(b));
    const QImage cover(pj::GetProjectCover(b, pj::CoverListFile(GetConfigDir())));
    ASSERT_FALSE(cover.isNull());
    const vetest::OutputInfo clip = vetest::probeOutput(clips[0].toStdString());
    ASSERT_GT(clip.height, 0);
    EXPECT_NEAR(double(cover.width()) / cover.height(), double(clip.width) / clip.height, 0.1)
        << cover.width() << " x " << cover.height();
}

// The save note follows the file through open, undo and redo, and a new project: an unchanged
// project opened from its file is saved; after Save, Undo takes "saved" and its tick away and Redo
// brings them back (the file holds that state again), a draft never turns "saved" into "draft
// saved", and a new untitled project starts with no note.
TEST_F(ProjectCommands, TheSaveNoteFollowsTheFileThroughUndoRedoOpenAndNew) {
    start();
    const QString path = saves.filePath("A.pve");
    writeProject(path, {clips[0], clips[1]});
    auto* saveTip = w->findChild<QLabel*>("lblSaveTip");
    auto* tick = w->findChild<QLabel*>("imgSaveOK");
    ASSERT_TRUE(saveTip && tick);
    const QString saved = FormText(QStringLiteral("frmMain"), QStringLiteral("strSaveSuccess"));
    const QString draftPrefix =
        FormText(QStringLiteral("frmMain"), QStringLiteral("strSaveRecently")).section("%s", 0, 0);
    ASSERT_FALSE(saved.isEmpty());
    auto says = [&](const char* where, bool isSaved) {
        SCOPED_TRACE(where);
        EXPECT_EQ(saveTip->text() == saved, isSaved) << saveTip->text().toStdString();
        EXPECT_EQ(tick->isVisibleTo(w), isSaved);
    };
    auto draftTick = [&] {
        w->TimerSaveDraftTimer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsDraftWorkerRunning(); }, 10000));
    };

    ASSERT_TRUE(w->OpenProjectFile(path));
    says("opened, unchanged", true);
    draftTick();
    says("opened, unchanged, after a draft", true);

    TImageVideo* clip = mainRow(w)->lstItem->at(0);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    w->OnMenuCommand(menus::Command::Delete);
    says("after an edit", false);
    w->OnMenuCommand(menus::Command::Undo);
    says("the edit undone: as the file holds it", true);
    w->OnMenuCommand(menus::Command::Redo);
    says("redone", false);

    w->popFile_SaveProjectClick(nullptr);
    says("the save asked for, its write not ended", false);
    w->WaitForProjectSave();
    says("saved", true);
    w->OnMenuCommand(menus::Command::Undo);
    ASSERT_EQ(mainClips(w), 2);
    says("saved, then undone", false);
    draftTick();
    EXPECT_TRUE(saveTip->text().startsWith(draftPrefix)) << saveTip->text().toStdString();
    says("undone, after a draft", false);
    w->OnMenuCommand(menus::Command::Redo);
    ASSERT_EQ(mainClips(w), 1);
    says("redone to the saved state", true);
    draftTick();
    says("saved state, after a draft", true);

    // Undone, then another edit: the saved state is out of reach.
    w->OnMenuCommand(menus::Command::Undo);
    clip = mainRow(w)->lstItem->at(1);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    w->OnMenuCommand(menus::Command::Delete);
    ASSERT_EQ(mainClips(w), 1);
    says("another edit where the saved one was undone", false);
    w->OnMenuCommand(menus::Command::Undo);
    w->OnMenuCommand(menus::Command::Redo);
    says("that edit undone and redone", false);

    // A new empty untitled project: nothing of the project before.
    w->OnMenuCommand(menus::Command::NewProject, 0);
    ASSERT_TRUE(g_strProjectFile.isEmpty());
    says("a new untitled project", false);
    EXPECT_TRUE(saveTip->text().isEmpty()) << saveTip->text().toStdString();
}

// One save folder: after "Save as" into another folder, a new untitled project's information
// panel, its Save dialog and the file it is saved into when closed all name the save folder.
TEST_F(ProjectCommands, TheSaveFolderThePanelNamesIsWhereSaveOpensAndWhereAnUntitledProjectGoes) {
    start();
    QTemporaryDir elsewhere;
    const QString savesDir = QDir(saves.path()).absolutePath();
    const QString a = saves.filePath("A.pve");
    writeProject(a, {clips[0]});
    ASSERT_TRUE(w->OpenProjectFile(a));
    answerer.dialogAnswer = elsewhere.filePath("Moved.pve");
    w->OnMenuCommand(menus::Command::SaveAs);
    w->WaitForProjectSave();
    ASSERT_EQ(g_strProjectFile, elsewhere.filePath("Moved.pve"));

    w->OnMenuCommand(menus::Command::NewProject, 0);
    ASSERT_TRUE(g_strProjectFile.isEmpty());
    const QString panel = w->ProjectInfoPanel()->lbl_ProjectSavePath->text();
    EXPECT_EQ(QDir(panel).absolutePath(), savesDir) << panel.toStdString();
    answerer.dialogFolders.clear();
    w->OnMenuCommand(menus::Command::SaveAs); // cancelled
    w->OnMenuCommand(menus::Command::SaveProject);
    EXPECT_EQ(answerer.dialogFolders, QStringList({savesDir, savesDir})) << "Save opens where the panel says";

    // Closed with a clip on it, the untitled project is saved there too.
    tl::MaterialTile tile;
    tile.FnType = Material_TYPE_VIDEO;
    tile.FAddVideoInfo.nTotalTime = kClip;
    tile.FAddVideoInfo.strPath = tile.strMaterialPath = clips[1];
    tile.FAddVideoInfo.nWidth = 160;
    tile.FAddVideoInfo.nHeight = 120;
    tile.FAddVideoInfo.bHasAudioTrack = -1;
    tile.FstrDisplayText = QStringLiteral("clip1.mp4");
    ASSERT_TRUE(w->sbOption->editor().AddMaterialToTimeLine(&tile, -1, false, false, nullptr, -1));
    w->OnMenuCommand(menus::Command::NewProject, 0);
    EXPECT_EQ(QDir(savesDir).entryList({"2*.pve"}, QDir::Files).size(), 1)
        << "the dated file is in the save folder";
    EXPECT_TRUE(QDir(elsewhere.path()).entryList({"2*.pve"}, QDir::Files).isEmpty());
}

// ---- projects with texts and subtitles: their pictures are drawn off the window's thread -------

namespace {

// A text template's style file: one title.
const QByteArray kTitleStyle = R"({"ver":1,"name":"title","texts":[
 {"text":"Title","style":{"fontSize":64,"fontColor":[255,255,255],"showRect":[0.1,0.1,0.9,0.3]}}]})";

// The text and subtitle items on the timeline.
QList<TImageVideo*> textItems() {
    QList<TImageVideo*> out;
    if (g_ListItem)
        for (PTimeLineItem r : *g_ListItem)
            if (r->lstItem && (r->nType == Material_TYPE_TEXT || r->nType == Material_TYPE_TEXT_AUDIO))
                for (TImageVideo* item : *r->lstItem)
                    out << item;
    return out;
}

// Every text of every text item has its picture and its caption.
bool everyTextShown() {
    const QList<TImageVideo*> items = textItems();
    return !items.isEmpty() && std::all_of(items.begin(), items.end(), [](TImageVideo* item) {
        for (int i = 0; i < item->ArrTextInfo.size(); ++i)
            if (!QFileInfo::exists(item->ArrTextInfo.at(i).strSaveImg) || !vetest::captionHandle(item, i))
                return false;
        return !item->ArrTextInfo.isEmpty();
    });
}

// Watches every open: when its progress window goes, a click on the player's Play is posted, as a
// user presses it the moment the project shows; the click notes how many texts still waited for
// their pictures when it was answered.
class PressPlayAtTheOpen : public QObject {
public:
    explicit PressPlayAtTheOpen(TfrmMain*& w) : m_w(w) { qApp->installEventFilter(this); }
    ~PressPlayAtTheOpen() override { qApp->removeEventFilter(this); }
    int opens = 0;
    int answered = 0;
    QList<int> pendingWhenAnswered;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide && qobject_cast<TfrmLoadProject*>(o)) {
            ++opens;
            QTimer::singleShot(0, qApp, [this] {
                vp::TPlayOptionBar* bar = m_w->m_playerPanel->pnPlayOption();
                auto c = QObject::connect(bar->btnPlay, &QAbstractButton::clicked, [this] {
                    ++answered;
                    pendingWhenAnswered << m_w->SubtitlePictures()->Pending();
                });
                QTest::mouseClick(bar->btnPlay, Qt::LeftButton);
                QObject::disconnect(c);
                if (m_w->m_engine->IsPreviewPlaying())
                    m_w->m_playerPanel->transport().btnPauseClick();
            });
        }
        return false;
    }

private:
    TfrmMain*& m_w;
};

struct TextProjects : ProjectCommands {
    void SetUp() override {
        ProjectCommands::SetUp();
        spec.clip = clips[0];
        spec.picture = media.filePath("red.png");
        QImage red(160, 120, QImage::Format_RGB32);
        red.fill(QColor(0xE0, 0x10, 0x10));
        ASSERT_TRUE(red.save(spec.picture));
        spec.tone = media.filePath("tone.wav");
        ASSERT_TRUE(vetest::makeTone(spec.tone.toStdString(), 3, 0.5, 0));
        spec.textStyle = media.filePath("title.json");
        writeTextFile(spec.textStyle, kTitleStyle);
        spec.subtitleStyle = sub::SubtitleStyleFile();
        spec.mainItems = 12;
        spec.pipItems = 3;
        spec.textsPerRow = 15;
        spec.cues = 600;
        spec.musicPerRow = 2;
    }
    // A project of the tag's words (pictures no open drew before) at saves/<name>.pve.
    QString project(const QString& name, const QString& tag) {
        mixedproject::Spec s = spec;
        s.tag = tag;
        const QString file = saves.filePath(name + ".pve");
        EXPECT_TRUE(mixedproject::Write(file, s));
        return file;
    }
    mixedproject::Spec spec;
};

// Cancel as soon as the progress window stands.
class CancelTheOpen {
public:
    explicit CancelTheOpen(TfrmMain*& w) : m_w(w) {
        m_press.setInterval(5);
        QObject::connect(&m_press, &QTimer::timeout, [this] {
            TfrmLoadProject* win = m_w ? m_w->LoadProjectWindow() : nullptr;
            if (win && win->isVisible() && win->btnCancel->isEnabled()) {
                win->btnCancel->click();
                ++pressed;
            }
        });
        m_press.start();
    }
    int pressed = 0;

private:
    TfrmMain*& m_w;
    QTimer m_press;
};

} // namespace

// Every way a project comes in: the window answers a press on Play as soon as the project shows,
// while the pictures of its texts and subtitles are still being drawn, and every text then gets
// its picture and its caption without anything more to do: the texts their full-frame picture
// too, the subtitles the player's alone (the export draws theirs).
TEST_F(TextProjects, EveryWayInShowsTheProjectWhileItsTextPicturesAreDrawn) {
    PressPlayAtTheOpen press(w);
    struct Way {
        const char* how;
        std::function<void(const QString& file)> open;
    };
    InstanceChannel channel;
    ASSERT_TRUE(channel.open());
    const Way ways[] = {
        {"the command line", [&](const QString& file) { start({file}); }},
        {"File > Open",
         [&](const QString& file) {
             answerer.dialogAnswer = file;
             w->OnMenuCommand(menus::Command::OpenProject);
         }},
        {"the start page's open",
         [&](const QString& file) {
             answerer.startPageOpens = file;
             returnToStartPage(w);
         }},
        {"the start page's list of recent projects",
         [&](const QString& file) {
             // Listed once opened (words of its own then); then opened again from its row on the
             // start page, with words no open drew yet.
             const QByteArray wanted = readTextFile(file);
             mixedproject::Spec first = spec;
             first.tag = QStringLiteral("listed before");
             ASSERT_TRUE(mixedproject::Write(file, first));
             ASSERT_TRUE(w->OpenProjectFile(file));
             ASSERT_TRUE(QTest::qWaitFor(everyTextShown, 120000));
             w->OnMenuCommand(menus::Command::NewProject, 0);
             writeTextFile(file, wanted);
             answerer.startPageListed = file;
             returnToStartPage(w);
             EXPECT_TRUE(answerer.startPageListed.isEmpty()) << "the page listed it";
         }},
        {"a hand-over from a second start",
         [&](const QString& file) {
             SetInstanceMainWindow(w);
             ASSERT_TRUE(runSecondStart(file));
             ASSERT_TRUE(
                 QTest::qWaitFor([&] { return g_strProjectFile == file && !pj::IsLoadingProject(); }, 60000));
             SetInstanceMainWindow(nullptr);
         }},
    };
    int n = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.how);
        const QString file = project(QStringLiteral("Way%1").arg(n), QStringLiteral("way%1").arg(n));
        ++n;
        const int opensBefore = press.opens, answeredBefore = press.answered;
        way.open(file);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return g_strProjectFile == file && !pj::IsLoadingProject(); }, 60000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return press.answered > answeredBefore; }, 60000))
            << "the press on Play was answered";
        ASSERT_GT(press.opens, opensBefore);
        EXPECT_GT(press.pendingWhenAnswered.last(), 0)
            << "answered while the texts' pictures were drawn, not after all of them";
        EXPECT_EQ(textItems().size(), 2 * spec.textsPerRow + spec.cues);
        ASSERT_TRUE(QTest::qWaitFor(everyTextShown, 120000)) << "every text gets its picture and caption";
        for (TImageVideo* item : textItems())
            EXPECT_EQ(item->ArrTextInfo.first().strSaveImg_FullScreen.isEmpty(), item->IsSubtitle());
        EXPECT_EQ(w->SubtitlePictures()->Pending(), 0);
    }
}

// The crash restore of a draft with texts and subtitles: the restored project shows at once and its
// pictures follow; the same restore cancelled leaves an empty project and nothing to draw.
TEST_F(TextProjects, TheCrashRestoreShowsTheDraftWhileItsPicturesAreDrawnAndItsCancelEndsIt) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "restored");
        const QString a = saves.filePath("A.pve");
        writeProject(a, {clips[0]});
        const QString drafts = GetDraftDir(true);
        const QString draft = drafts + "A_20240301_091502.pve";
        mixedproject::Spec s = spec;
        s.tag = cancel ? QStringLiteral("cancelled") : QStringLiteral("restored");
        s.cues = cancel ? 6000 : spec.cues; // long enough to be cancelled while it reads
        ASSERT_TRUE(mixedproject::Write(draft, s));
        writeTextFile(drafts + "Info.ini",
                      ("[Main]\r\nDraftFile=" + draft + "\r\nProjectFile=" + a + "\r\n").toUtf8());
        PressPlayAtTheOpen press(w);
        std::unique_ptr<CancelTheOpen> cancelling;
        if (cancel)
            cancelling = std::make_unique<CancelTheOpen>(w);
        start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pj::IsLoadingProject(); }, 60000));
        if (cancel) {
            ASSERT_GT(cancelling->pressed, 0);
            EXPECT_TRUE(textItems().isEmpty()) << "an empty project";
            EXPECT_EQ(mainClips(w), 0);
            EXPECT_EQ(w->SubtitlePictures()->Pending(), 0) << "nothing left to draw";
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return press.answered > 0; }, 60000));
            EXPECT_GT(press.pendingWhenAnswered.last(), 0);
            EXPECT_EQ(textItems().size(), 2 * spec.textsPerRow + spec.cues);
            EXPECT_TRUE(g_bProjectChanged) << "the draft's work, not yet in its file";
            ASSERT_TRUE(QTest::qWaitFor(everyTextShown, 120000));
        }
        w->popFile_ExitAppClick(nullptr);
        delete w;
        w = nullptr;
    }
}

// Cancel during the open of a project with thousands of subtitles ends it, through File > Open and
// the start page: no item of it stays, nothing is drawn for it, and the project before is in its file.
TEST_F(TextProjects, CancelEndsTheOpenOfATextProjectAndNothingIsDrawnForIt) {
    start();
    const QString before = project(QStringLiteral("Before"), QStringLiteral("before"));
    ASSERT_TRUE(w->OpenProjectFile(before));
    ASSERT_TRUE(QTest::qWaitFor(everyTextShown, 120000));
    const int kept = w->TextPictures()->Kept();
    spec.cues = 8000;
    const QString big = project(QStringLiteral("Big"), QStringLiteral("big"));
    struct Way {
        const char* how;
        std::function<void()> open;
    };
    const Way ways[] = {
        {"File > Open",
         [&] {
             answerer.dialogAnswer = big;
             w->OnMenuCommand(menus::Command::OpenProject);
         }},
        {"the start page's open",
         [&] {
             answerer.startPageOpens = big;
             returnToStartPage(w);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.how);
        CancelTheOpen cancel(w);
        way.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pj::IsLoadingProject() && w->isEditing(); }, 60000));
        EXPECT_GT(cancel.pressed, 0);
        EXPECT_EQ(w->LoadProjectWindow(), nullptr);
        EXPECT_TRUE(textItems().isEmpty());
        EXPECT_TRUE(g_strProjectFile.isEmpty());
        EXPECT_EQ(w->SubtitlePictures()->Pending(), 0);
        EXPECT_EQ(w->TextPictures()->Kept(), kept) << "not a picture drawn for the cancelled open";
    }
    // The project before is in its file, whole: it opens again with every text.
    ASSERT_TRUE(w->OpenProjectFile(before));
    EXPECT_EQ(textItems().size(), 2 * 15 + 600);
}

// The loading window's Cancel pressed while a large project is built, or while its open is finished
// (both in slices, between which the window answers), ends the open as a Cancel during the read
// does: an empty project without a file, nothing drawn for it, not listed, and the project before
// in its file.
TEST_F(TextProjects, CancelWhileTheProjectIsBuiltOrFinishedEndsTheOpen) {
    start();
    const QString before = project(QStringLiteral("Before"), QStringLiteral("before"));
    ASSERT_TRUE(w->OpenProjectFile(before));
    ASSERT_TRUE(QTest::qWaitFor(everyTextShown, 120000));
    const int kept = w->TextPictures()->Kept();
    spec.cues = 3000;
    const QString big = project(QStringLiteral("Big"), QStringLiteral("big"));
    // A turn of the event loop at every slice point, whatever the machine's speed.
    const WindowTurns::SliceForTests everyPoint(0);
    const struct {
        const char* what;
        std::function<bool()> now;
    } phases[] = {
        // Slices run only while the project is built or finished; the file becomes the open one
        // between the two.
        {"while it is built", [&] { return WindowTurns::Scope() > 0 && g_strProjectFile != big; }},
        {"while its open is finished", [&] { return WindowTurns::Scope() > 0 && g_strProjectFile == big; }},
    };
    for (const auto& phase : phases) {
        SCOPED_TRACE(phase.what);
        int pressed = 0;
        QTimer press;
        press.setInterval(0);
        QObject::connect(&press, &QTimer::timeout, [&] {
            TfrmLoadProject* win = w->LoadProjectWindow();
            if (pressed == 0 && phase.now() && win && win->isVisible() && win->btnCancel->isEnabled()) {
                ++pressed;
                win->btnCancel->click();
            }
        });
        press.start();
        ASSERT_TRUE(w->OpenProjectFile(big));
        press.stop();
        ASSERT_FALSE(pj::IsLoadingProject());
        ASSERT_EQ(pressed, 1);
        EXPECT_EQ(w->LoadProjectWindow(), nullptr);
        EXPECT_TRUE(textItems().isEmpty());
        EXPECT_EQ(mainClips(w), 0);
        EXPECT_TRUE(g_strProjectFile.isEmpty());
        EXPECT_TRUE(w->lblProjectName->text().isEmpty());
        EXPECT_EQ(w->SubtitlePictures()->Pending(), 0) << "nothing left to draw";
        EXPECT_EQ(w->TextPictures()->Kept(), kept) << "not a picture drawn for the cancelled open";
        EXPECT_FALSE(pj::ReadProjectList(pj::RecentListFile(GetConfigDir())).contains(big)) << "not opened";
    }
    // The project before is in its file, whole, and the large one opens whole after the cancels.
    ASSERT_TRUE(w->OpenProjectFile(before));
    EXPECT_EQ(textItems().size(), 2 * 15 + 600);
    ASSERT_TRUE(w->OpenProjectFile(big));
    EXPECT_EQ(textItems().size(), 2 * spec.textsPerRow + spec.cues);
}

// A reopen takes the pictures the first open drew: none is drawn again, and a project that differs
// in one subtitle draws that one alone.
TEST_F(TextProjects, AReopenDrawsOnlyWhatChanged) {
    start();
    const QString file = project(QStringLiteral("Again"), QStringLiteral("again"));
    ASSERT_TRUE(w->OpenProjectFile(file));
    ASSERT_TRUE(QTest::qWaitFor(everyTextShown, 120000));
    const tx::TextPictureStore* store = w->TextPictures();
    const int kept = store->Kept(), taken = store->Taken();
    const int pictures = 2 * (2 * spec.textsPerRow) + spec.cues; // texts: two each; subtitles: one
    EXPECT_EQ(kept, pictures);
    QMap<QString, QImage> first;
    for (TImageVideo* item : textItems())
        first.insert(TextParamText(item->ArrTextInfo.first().TextParam),
                     QImage(item->ArrTextInfo.first().strSaveImg));

    ASSERT_TRUE(w->OpenProjectFile(file));
    ASSERT_TRUE(QTest::qWaitFor(everyTextShown, 120000));
    EXPECT_EQ(store->Kept(), kept) << "nothing drawn again";
    EXPECT_EQ(store->Taken(), taken + pictures);
    for (TImageVideo* item : textItems())
        EXPECT_EQ(QImage(item->ArrTextInfo.first().strSaveImg),
                  first.value(TextParamText(item->ArrTextInfo.first().TextParam)));

    // One subtitle more: the one new picture is drawn.
    spec.cues += 1;
    const QString grown = project(QStringLiteral("Again"), QStringLiteral("again"));
    w->OnMenuCommand(menus::Command::NewProject, 0);
    ASSERT_TRUE(w->OpenProjectFile(grown));
    ASSERT_TRUE(QTest::qWaitFor(everyTextShown, 120000));
    EXPECT_EQ(store->Kept(), kept + 1);
}

// The program ends while the pictures of a project's texts are still being drawn: the drawing is
// over before the work folder goes, so nothing is written afterwards and no folder of ours is left
// in the temporary folder (one made again by a late picture would lack its mark, and no later
// start would ever take it away).
TEST_F(TextProjects, EndingWhileTextPicturesAreDrawnLeavesNoWorkFolder) {
    QTemporaryDir tmp;
    struct Restore {
        QByteArray value = qgetenv("TMPDIR");
        ~Restore() {
            qputenv("TMPDIR", value);
            g_strTempWorkDir.clear();
        }
    } restore;
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    g_strTempWorkDir.clear();
    start();
    const QString work = GetTempWorkDir();
    ASSERT_TRUE(work.startsWith(tmp.path())) << work.toStdString();
    ASSERT_TRUE(w->OpenProjectFile(project(QStringLiteral("Ending"), QStringLiteral("ending"))));
    ASSERT_GT(w->SubtitlePictures()->Pending(), 0);
    w->popFile_ExitAppClick(nullptr);
    delete w;
    w = nullptr;
    // Batches a worker handed back meanwhile come in now; they write nothing.
    QCoreApplication::processEvents();
    const QStringList left =
        QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

// An export asked for right after the open, while the pictures are still being drawn, has every
// text: those without a picture yet are drawn at the export's frame size.
TEST_F(TextProjects, AnExportRightAfterTheOpenHasEveryText) {
    start();
    const QString file = project(QStringLiteral("Export"), QStringLiteral("export"));
    ASSERT_TRUE(w->OpenProjectFile(file));
    ASSERT_GT(w->SubtitlePictures()->Pending(), 0);
    const QSize frame(640, 360);
    ex::ExportPlan plan = ex::SnapshotProject(g_ListItem, w->m_nAspectRatio, frame);
    ex::DrawTextsAtFrame(plan, frame, saves.path());
    int texts = 0;
    for (const ex::PlanItem& item : plan.items)
        for (const ex::PlanText& t : item.texts) {
            ++texts;
            EXPECT_FALSE(t.bDrawAtFrame);
            EXPECT_TRUE(QFileInfo::exists(t.strPicture)) << t.strPicture.toStdString();
        }
    EXPECT_EQ(texts, 2 * spec.textsPerRow + spec.cues);
}

// A project large enough to be built in slices, the window's event loop turning between them: what
// runs in those turns (a timer, a queued command) finds an open under way and is refused, and once
// the open ends the project is whole for a save and an export.
TEST_F(TextProjects, WhatRunsWhileALargeProjectIsBuiltWaitsAndFindsItWhole) {
    spec.cues = 3000;
    start();
    const QString file = project(QStringLiteral("Large"), QStringLiteral("large"));
    const qsizetype written = mixedproject::Items(spec);
    const QByteArray asWritten = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // Each turn met with part of the project on the timeline asks for a save, as a command queued
    // behind the open's would.
    int halfBuiltTurns = 0;
    QTimer turn;
    turn.setInterval(1);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (!pj::IsLoadingProject() || !RowsHoldItems(g_ListItem))
            return;
        ++halfBuiltTurns;
        w->OnMenuCommand(menus::Command::SaveProject);
    });
    turn.start();
    ASSERT_TRUE(w->OpenProjectFile(file));
    turn.stop();
    ASSERT_FALSE(pj::IsLoadingProject());
    SCOPED_TRACE(QStringLiteral("%1 turns met the project half built").arg(halfBuiltTurns).toStdString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), asWritten) << "nothing was saved over the file while it was being opened";
    f.close();

    qsizetype onTimeline = 0;
    for (const TTimeLineItem* row : *g_ListItem)
        if (row->lstItem)
            onTimeline += row->lstItem->size();
    EXPECT_EQ(onTimeline, written);
    const ex::ExportPlan plan = ex::SnapshotProject(g_ListItem, w->m_nAspectRatio, QSize(640, 360));
    qsizetype texts = 0;
    for (const ex::PlanItem& item : plan.items)
        texts += item.texts.size();
    EXPECT_EQ(texts, 2 * spec.textsPerRow + spec.cues);

    // A save after the open writes every item, one added since included.
    appendClip(w, clips[1]);
    QApplication::setActiveWindow(w);
    QTest::mouseClick(w->sbOption->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(w->sbOption, Qt::Key_S, Qt::ControlModifier);
    w->WaitForProjectSave();
    const pj::LoadResult saved = pj::ReadProjectFile(file, {});
    ASSERT_EQ(saved.status, pj::LoadStatus::Loaded);
    EXPECT_EQ(itemsIn(saved.doc), written + 1);
}

// The end of an open (the rows laid out, the texts queued for their pictures, the scenes timed) is
// made in slices too, and the open stays under way through it: what is asked in those turns (a
// save, a draft tick, another open, a project handed over by a second start) finds the open under
// way and is refused or waits, and the handed project opens once the open has ended.
TEST_F(TextProjects, WhatIsAskedWhileAnOpenIsFinishedFindsItUnderWay) {
    InstanceChannel channel;
    ASSERT_TRUE(channel.open());
    start();
    SetInstanceMainWindow(w);
    const QString file = project(QStringLiteral("Finishing"), QStringLiteral("finishing"));
    const QByteArray asWritten = readTextFile(file);
    const QString other = saves.filePath("Other.pve");
    writeProject(other, {clips[0], clips[1]});
    // A turn of the event loop at every slice point, whatever the machine's speed.
    const WindowTurns::SliceForTests everyPoint(0);
    int finishingTurns = 0;
    bool inTurn = false, handedOver = false, anotherOpened = false, drafted = false, openedMidWay = false;
    QByteArray atTheEnd; // the file as the open left it, before the handed-over project opens
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (!pj::IsLoadingProject() && finishingTurns > 0 && atTheEnd.isNull())
            atTheEnd = readTextFile(file);
        // The file is the open one only once the project is built: the turns after are its end's.
        if (inTurn || !pj::IsLoadingProject() || g_strProjectFile != file)
            return;
        inTurn = true;
        ++finishingTurns;
        w->OnMenuCommand(menus::Command::SaveProject);
        w->TimerSaveDraftTimer();
        drafted = drafted || w->IsDraftWorkerRunning();
        anotherOpened = anotherOpened || w->OpenProjectFile(other);
        if (!handedOver) {
            handedOver = runSecondStart(other);
            QCoreApplication::processEvents(); // the word arrives and waits
            EXPECT_TRUE(w->handedOverProjectsWaiting().contains(other)) << "the handed-over project is kept";
        }
        openedMidWay = openedMidWay || g_strProjectFile != file;
        inTurn = false;
    });
    turn.start();
    ASSERT_TRUE(w->OpenProjectFile(file));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pj::IsLoadingProject() && !atTheEnd.isNull(); }, 60000));
    turn.stop();
    ASSERT_GT(finishingTurns, 0) << "the open's end was made in slices";
    EXPECT_TRUE(handedOver);
    EXPECT_FALSE(anotherOpened) << "another open was refused";
    EXPECT_FALSE(drafted) << "no draft of a project not yet finished";
    EXPECT_FALSE(openedMidWay) << "the handed-over project waited for the open's end";
    EXPECT_EQ(atTheEnd, asWritten) << "nothing was saved over the file while it was being opened";
    // Then the handed-over project opens, whole.
    ASSERT_TRUE(QTest::qWaitFor([&] { return g_strProjectFile == other && !pj::IsLoadingProject(); }, 60000))
        << "the handed-over project was dropped";
    EXPECT_EQ(mainClips(w), 2);
    SetInstanceMainWindow(nullptr);
}

// An aspect change of a project with texts and subtitles, and the change back: the window goes on
// at once and the texts' pictures for the new shape follow from the job. Back at the first shape
// every text and subtitle box is where it was (as the file keeps it) and its pictures are the
// ones drawn before: nothing is drawn on the way back, however many times it is made.
TEST_F(TextProjects, AnAspectChangeAndItsWayBackDrawTheTextsOffTheWindowsThread) {
    start();
    const QString file = project(QStringLiteral("Shape"), QStringLiteral("shape"));
    ASSERT_TRUE(w->OpenProjectFile(file));
    ASSERT_TRUE(QTest::qWaitFor(everyTextShown, 120000));
    QMap<uint64_t, SLIDE_RECT> boxes;
    for (TImageVideo* item : textItems())
        boxes.insert(item->Serial(), item->ArrTextInfo.first().rcPos);
    const tx::TextPictureStore* store = w->TextPictures();
    auto five = [](double v) { return std::llround(v * 1e5); };
    for (int trip = 0; trip < 2; ++trip)
        for (const int aspect : {int(pj::kAspect916), 0}) {
            SCOPED_TRACE(QStringLiteral("trip %1, aspect %2").arg(trip).arg(aspect).toStdString());
            const QSize before = w->pnPlay->size();
            const int kept = store->Kept();
            w->ChangeProjectAspectWhenEdit(aspect, QSize()); // "change every item?" answered yes
            ASSERT_NE(w->pnPlay->size(), before);
            EXPECT_GT(w->SubtitlePictures()->Pending(), 0) << "drawn after the change, not during it";
            ASSERT_TRUE(QTest::qWaitFor(everyTextShown, 120000));
            const QSize player = w->pnPlay->size();
            for (TImageVideo* item : textItems()) {
                const TTextInfo& t = item->ArrTextInfo.first();
                EXPECT_EQ(QImage(t.strSaveImg).size(),
                          textctrl::TextPictureSize(tx::TextRectOf(t.rcPos), player))
                    << "drawn for the new player";
            }
            if (aspect != 0)
                continue;
            for (TImageVideo* item : textItems()) {
                const SLIDE_RECT& was = boxes.value(item->Serial());
                const SLIDE_RECT& now = item->ArrTextInfo.first().rcPos;
                EXPECT_EQ(now.Left, was.Left);
                EXPECT_EQ(now.Top, was.Top);
                EXPECT_EQ(five(now.Right), five(was.Right)) << now.Right << " was " << was.Right;
                EXPECT_EQ(five(now.Bottom), five(was.Bottom)) << now.Bottom << " was " << was.Bottom;
            }
            EXPECT_EQ(store->Kept(), kept) << "the pictures of the first shape are taken again";
        }
}

} // namespace ProjectCommandsTest_cpp
