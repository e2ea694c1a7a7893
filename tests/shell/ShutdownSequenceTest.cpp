/*
 * Runs the three shutdown stages against a recorder that stands in for the real steps and turns
 * calls into a list of names, so order is checked by comparing positions in that list. The close
 * query comes first, and its answer is handed to the close stage, where it decides whether the
 * drafts are deleted. The destroy stage is run on its own, with the recorder's flags choosing its
 * optional steps. The last test leaves the recorder aside and checks the work folder guard on real
 * folders in a temporary directory.
 */
#include "shell/ShutdownSequence.h"
#include "core/FolderUtils.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ShutdownSequenceTest_cpp {

namespace {
// Records every step by name (log lines as "log:<text>").
struct RecordingSteps : TShutdownSteps {
    QStringList calls;
    // The answer IsCanLoadNewProject gives; false plays a save that failed.
    bool saveOk = true;
    // False by default, so a plain run of the destroy stage counts as a session in which nothing
    // was done.
    bool changedOrActed = false;
    bool lockReady = true;

    void rec(const QString& s) { calls << s; }
    void Log(const QString& line) override { rec("log:" + line); }
    bool IsCanLoadNewProject(bool) override {
        rec("IsCanLoadNewProject");
        return saveOk;
    }
    void ReportSaveFailed() override { rec("ReportSaveFailed"); }
    void StopDraftTimer() override { rec("StopDraftTimer"); }
    void StopAudioRecorder() override { rec("StopAudioRecorder"); }
    void DelKeyBoardHook() override { rec("DelKeyBoardHook"); }
    void FreeMosaicCtrl() override { rec("FreeMosaicCtrl"); }
    void FreeDelogoCtrl() override { rec("FreeDelogoCtrl"); }
    void SaveConfigSetting() override { rec("SaveConfigSetting"); }
    void FreeThreadRefreshTimeLine() override { rec("FreeThreadRefreshTimeLine"); }
    void DeleteDraftFolder() override { rec("DeleteDraftFolder"); }
    void ClosePlayBar() override { rec("ClosePlayBar"); }
    void SingleInstanceRelease() override { rec("SingleInstanceRelease"); }
    void SetDestroying() override { rec("SetDestroying"); }
    // Answers without recording, as SecondsSinceStart and LogLockReady do, so these questions
    // never show up in the order checks or as the first or last call.
    bool ProjectChangedOrUserActed() override { return changedOrActed; }
    // The second argument is dropped, so tests match a task by its name alone.
    void TrackTask(const QString& task, const QString&) override { rec("track:" + task); }
    double SecondsSinceStart() override { return 1.5; }
    void UpdaterUninit() override { rec("UpdaterUninit"); }
    void UnloadUpdateLibrary() override { rec("UnloadUpdateLibrary"); }
    void FreeMediaAnimationDurationTime() override { rec("FreeMediaAnimationDurationTime"); }
    void FreeUndoLists() override { rec("FreeUndoLists"); }
    void ImageCacheClear() override { rec("ImageCacheClear"); }
    void FreeAllScaleImage() override { rec("FreeAllScaleImage"); }
    void FreeVirualVideo() override { rec("FreeVirualVideo"); }
    void CloseSingleMaterialPreview() override { rec("CloseSingleMaterialPreview"); }
    void SaveFavorites(const QString& f) override { rec("fav:" + f); }
    void FreeAllMaterialCtrl() override { rec("FreeAllMaterialCtrl"); }
    void FreeTimeLineItem() override { rec("FreeTimeLineItem"); }
    void FreePlayers() override { rec("FreePlayers"); }
    void DeleteWorkFolder() override { rec("DeleteWorkFolder"); }
    void FreeFileInfoPictures() override { rec("FreeFileInfoPictures"); }
    void FreeSubtitleTimeIcons() override { rec("FreeSubtitleTimeIcons"); }
    void FreeAllScrollbar() override { rec("FreeAllScrollbar"); }
    void DestroyTrackingInstance() override { rec("DestroyTrackingInstance"); }
    bool LogLockReady() override { return lockReady; }
    void DeleteLogLock() override { rec("DeleteLogLock"); }
    void DeleteVideoCutRecord() override { rec("DeleteVideoCutRecord"); }

    // Position of the first call with this text, or -1 if it was not made. As -1 is below every
    // real position, an EXPECT_LT fails when its right-hand step is missing.
    int at(const QString& s) const { return int(calls.indexOf(s)); }
};
} // namespace

TEST(Shutdown, FailedSaveIsReportedAndKeepsTheDrafts) {
    // Both outcomes go through the same two stages, so each expectation is checked in its true and
    // its false form.
    for (const bool saveOk : {true, false}) {
        RecordingSteps steps;
        steps.saveOk = saveOk;
        const bool draftsMayGo = RunCloseQuery(steps);
        EXPECT_EQ(draftsMayGo, saveOk);
        EXPECT_EQ(steps.calls.contains("ReportSaveFailed"), !saveOk) << "the user hears of it";
        RunFormClose(steps, draftsMayGo);
        EXPECT_EQ(steps.calls.contains("DeleteDraftFolder"), saveOk) << "drafts go only after a save";
    }
}

TEST(Shutdown, CloseStageStopsWritersBeforeFreeingAndReleasesTheInstanceLast) {
    RecordingSteps s;
    RunFormClose(s, true);
    EXPECT_EQ(s.calls.first(), "StopDraftTimer");
    // Log lines share the list with the steps, so their text can mark where a stage begins and
    // ends.
    EXPECT_LT(s.at("StopAudioRecorder"), s.at("log:Enter form close"));
    EXPECT_LT(s.at("DelKeyBoardHook"), s.at("FreeMosaicCtrl"));
    // This and the next three checks form a chain: controls freed, settings saved, timeline thread
    // freed, drafts deleted, exit logged.
    EXPECT_LT(s.at("FreeDelogoCtrl"), s.at("SaveConfigSetting"));
    EXPECT_LT(s.at("SaveConfigSetting"), s.at("FreeThreadRefreshTimeLine"));
    EXPECT_LT(s.at("FreeThreadRefreshTimeLine"), s.at("DeleteDraftFolder"));
    EXPECT_LT(s.at("DeleteDraftFolder"), s.at("log:Exit form close"));
    EXPECT_EQ(s.calls.last(), "SingleInstanceRelease");
}

TEST(Shutdown, DestroyStageOrder) {
    RecordingSteps s;
    RunFormDestroy(s);
    EXPECT_EQ(s.calls.first(), "SetDestroying");
    EXPECT_TRUE(s.calls.contains("track:跳出用户")) << "never changed, no feature used";
    EXPECT_LT(s.at("FreeUndoLists"), s.at("FreeVirualVideo"));
    EXPECT_LT(s.at("FreeVirualVideo"), s.at("fav:FavoritesText.js"));
    // Keeps the favourites files in the order they were saved; mid(4) cuts the prefix, so
    // "fav:FavoritesText.js" becomes "FavoritesText.js".
    QStringList favourites;
    for (const QString& c : s.calls)
        if (c.startsWith("fav:"))
            favourites << c.mid(4);
    // Must stop the test on failure, because first() and last() below need a list that is not
    // empty.
    ASSERT_EQ(favourites.size(), 11);
    EXPECT_EQ(favourites.first(), "FavoritesText.js");
    EXPECT_EQ(favourites.last(), "FavoritesSountEffect.js");
    EXPECT_LT(s.at("FreeAllMaterialCtrl"), s.at("FreeTimeLineItem"));
    EXPECT_LT(s.at("FreeTimeLineItem"), s.at("FreePlayers"));
    EXPECT_LT(s.at("FreePlayers"), s.at("DeleteWorkFolder"));
    EXPECT_LT(s.at("DestroyTrackingInstance"), s.at("DeleteLogLock"));
    EXPECT_EQ(s.calls.last(), "DeleteVideoCutRecord");

    // The same stage with both answers turned round: the task for an idle user and the removal of
    // the log lock must drop out, while the closing task is still tracked.
    RecordingSteps acted;
    acted.changedOrActed = true;
    acted.lockReady = false;
    RunFormDestroy(acted);
    EXPECT_FALSE(acted.calls.contains("track:跳出用户"));
    EXPECT_FALSE(acted.calls.contains("DeleteLogLock"));
    EXPECT_TRUE(acted.calls.contains("track:软件关闭"));
}

TEST(Shutdown, OnlyOurOwnWorkFolderMayBeDeleted) {
    QTemporaryDir root;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    // Makes GetTempFolder create its folder under this test's root; the variable is put back right
    // after that one call.
    qputenv("TMPDIR", QFile::encodeName(root.path()));
    const QString own = GetTempFolder();
    qputenv("TMPDIR", savedTmp);
    // An empty path would make QDir stand for the current directory, and the mkpath below would
    // write there.
    ASSERT_FALSE(own.isEmpty());
    QDir(own).mkpath("inner");
    QDir(root.path()).mkpath("photos");
    QDir(root.path()).mkpath(".vantelo-work-Ab12xY"); // our name, but no mark
    // A link with a fitting name that leads to the genuine folder; it has to be refused all the
    // same.
    QFile::link(own, root.filePath(".vantelo-work-LINK00"));
    EXPECT_TRUE(IsOwnWorkFolder(own, root.path()));
    // Joined without a separator, so own has to end in one for this to name the folder made above.
    EXPECT_FALSE(IsOwnWorkFolder(own + "inner", root.path()));
    EXPECT_FALSE(IsOwnWorkFolder(root.filePath("photos"), root.path()));
    EXPECT_FALSE(IsOwnWorkFolder(root.filePath(".vantelo-work-Ab12xY"), root.path()));
    EXPECT_FALSE(IsOwnWorkFolder(root.filePath(".vantelo-work-LINK00"), root.path()));
    // The edge cases: the root itself, an empty path, the file system root and a fitting name with
    // no folder behind it.
    EXPECT_FALSE(IsOwnWorkFolder(root.path(), root.path()));
    EXPECT_FALSE(IsOwnWorkFolder("", root.path()));
    EXPECT_FALSE(IsOwnWorkFolder("/", root.path()));
    EXPECT_FALSE(IsOwnWorkFolder(root.filePath(".vantelo-work-missing"), root.path()));
}

} // namespace ShutdownSequenceTest_cpp
