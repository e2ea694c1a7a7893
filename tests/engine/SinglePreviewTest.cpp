// The single-material player on the real engine: building a preview per kind, its play states,
// re-timing for a speed, the end of playback, and what a failed or impossible set-up leaves.
#include "engine/SinglePreview.h"

#include "engine/TextPictures.h"
#include "support/BridgeFixture.h"
#include "support/MediaFixtures.h"
#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace SinglePreviewTest_cpp {

using namespace tl;

namespace {

// Joins a timeline on a bridge with a second, single-material player. All folders lie in a
// temporary directory, and the hooks write into lists, so a test can read which player was last
// shown and which files were reported missing.
class Single : public ::testing::Test, public bridgetest::TimelineOnBridge {
protected:
    // The bridge comes from a base class, which is constructed before the members, so it is ready
    // when the preview receives it here.
    Single() : single(bridge) {
        player.resize(160, 120);
        singlePlayer.resize(160, 90);
        bridge.SetPlayerSize(160, 120);
        single.SetPlayer(&singlePlayer, 160, 90);
        const QString d = QString::fromStdString(dir.path());
        single.sampleDir = d + "/Sample/";
        single.skinDir = d + "/";
        single.workDir = d + "/previews/";
        // The constructor makes the work and sample folders but puts no picture in them; a test
        // that needs a sample creates it first, and the others exercise the fallback.
        QDir().mkpath(single.workDir);
        QDir().mkpath(single.sampleDir);
        single.hooks.showSinglePlayer = [this](bool b) { shown.append(b); };
        single.hooks.fileNotExists = [this](const QString& f) { missing.append(f); };
    }
    // Closing happens in the destructor's body, while the lists the hooks append to and the player
    // widget still exist. The preview is closed before the bridge frees the timeline's video.
    ~Single() override {
        single.CloseSingleMaterialPreview();
        bridge.FreeVirualVideo();
    }
    // A fatal assertion has to stand in SetUp rather than in the constructor: GoogleTest then
    // skips the test body when the shared media could not be made.
    void SetUp() override { ASSERT_TRUE(vetest::testMedia().ok); }
    std::string sample(const std::string& name) { return dir.path() + "/Sample/" + name; }
    // Runs the event loop until cond holds (at most 10 s; the result is asserted by the caller).
    template <class F> static bool waitFor(F cond) {
        // qWait keeps processing events, which a plain sleep would not, so signals and timers from
        // the playback can arrive in the meantime.
        for (int i = 0; i < 200 && !cond(); ++i)
            QTest::qWait(50);
        // Asked once more after the last wait, so a change in the final 50 ms still counts.
        return cond();
    }

    vetest::TempDir dir;
    PlayerWidget singlePlayer;
    // Declared after the player widget it points to, and therefore destroyed before it.
    eb::SinglePreview single;
    QList<bool> shown;
    QStringList missing;
};

} // namespace

TEST_F(Single, AClipPreviewStandsPausedOnItsFirstFrameAndFollowsTheStateTable) {
    const MaterialTile t = bridgetest::VideoTile(vetest::testMedia().clip, 2 * S);
    // The spy has to exist before the set-up call, because the progress signal checked below is
    // already emitted during it.
    QSignalSpy progress(&single, &eb::SinglePreview::progressChanged);
    ASSERT_TRUE(single.InitPlaySingleMaterial(&t, nullptr, true, false));
    EXPECT_TRUE(single.VirtualVideo());
    // Play type 1 means that the single player is in use, 0 that the timeline is.
    EXPECT_EQ(bridge.PlayType(), 1);
    EXPECT_TRUE(bridge.SinglePlayerDrives());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last());
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PAUSE);
    EXPECT_EQ(single.TotalTime(), 2 * S);
    EXPECT_EQ(single.Position(), 0);
    ASSERT_FALSE(progress.isEmpty());
    // The signal's second argument carries the total length.
    EXPECT_EQ(progress.last().at(1).toLongLong(), 2 * S);

    single.PlaySingleMaterial();
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PLAYING);
    EXPECT_TRUE(bridge.IsSinglePreviewPlaying());
    single.PauseSingleMaterialPreview();
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PAUSE);
    // Playback runs in real time between the two calls, so only the range of the position is
    // certain, not its value.
    EXPECT_GE(single.Position(), 0);
    EXPECT_LE(single.Position(), 2 * S);
    single.StopSingleMaterialPreview(true);
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PAUSE); // stopped, then the first frame shown
    EXPECT_EQ(single.Position(), 0);
    single.StopSingleMaterialPreview(false);
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_STOP);

    // Back to the timeline: the play type and the shown player follow.
    single.SwithcMainPlay(false);
    EXPECT_EQ(bridge.PlayType(), 0);
    EXPECT_FALSE(shown.last());
    EXPECT_TRUE(single.VirtualVideo()); // kept for the next preview
}

TEST_F(Single, PlaybackEndShowsTheFirstFramePaused) {
    const MaterialTile t = bridgetest::VideoTile(vetest::testMedia().clip, 2 * S);
    ASSERT_TRUE(single.InitPlaySingleMaterial(&t, nullptr, true, false));
    // Starting at 1.8 s of a 2 s clip leaves 0.2 s to play, so the end comes quickly.
    single.SeekTo(1800000);
    single.PlaySingleMaterial();
    ASSERT_EQ(single.Status(), eb::PLAY_STATUS_PLAYING);
    // The end arrives through the event loop. The state is read right after the wait, so PAUSE and
    // position 0 must be in place as soon as events are handled, with no lasting STOP in between.
    ASSERT_TRUE(waitFor([&] { return single.Status() != eb::PLAY_STATUS_PLAYING; }));
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PAUSE);
    EXPECT_EQ(single.Position(), 0);
    // The end of playback does not hand the screen back to the timeline; that takes
    // SwithcMainPlay(false).
    EXPECT_EQ(bridge.PlayType(), 1);
}

TEST_F(Single, ASecondClickOnTheSameMaterialKeepsItsPosition) {
    const MaterialTile t = bridgetest::VideoTile(vetest::testMedia().clip, 2 * S);
    ASSERT_TRUE(single.InitPlaySingleMaterial(&t, nullptr, true, false));
    single.SeekTo(S);
    // The handle is kept to tell reuse from rebuilding: an equal handle, with the position still
    // at 1 s, shows that the second call left the scene alone.
    HSCENE scene = single.Scene();
    // The third argument is false here, unlike in the other tests; with the same tile this is the
    // case that keeps the preview.
    single.InitPlaySingleMaterial(&t, nullptr, false, false);
    EXPECT_EQ(single.Scene(), scene);
    EXPECT_EQ(single.Position(), S);
    EXPECT_EQ(single.Status(), eb::PLAY_STATUS_PAUSE);
}

TEST_F(Single, PositionsUseThisPlayersOwnSpeed) {
    // The timeline runs at normal speed; this player at 2.0: its engine runs at half the time
    // and every position read back is doubled.
    const MaterialTile t = bridgetest::VideoTile(vetest::testMedia().clip, 2 * S);
    ASSERT_TRUE(single.InitPlaySingleMaterial(&t, nullptr, true, false));
    // Setting the speed alone is not what the test measures; the engine's length is read after the
    // play call, which does the re-timing.
    single.SetSpeed(2.0);
    single.SeekTo(S);
    single.PlaySingleMaterial(); // re-timed for 2.0 and sought to 0.5 s of engine time
    ASSERT_EQ(single.Status(), eb::PLAY_STATUS_PLAYING);
    // 2 s of material at 2.0 take 1 s in the engine.
    EXPECT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), S);
    single.PauseSingleMaterialPreview();
    // Allows 0.1 s below the sought position. A value read back in engine time would be near 0.5 s
    // and fall clearly under this limit.
    EXPECT_GE(single.Position(), S - 100000); // material time, not the engine's 0.5 s
    EXPECT_LE(single.Position(), 2 * S);
    // Paused, the preview is timed at 1.0 again.
    EXPECT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), 2 * S);
}

TEST_F(Single, AMissingFileLeavesTheTimelinePlayerActive) {
    const MaterialTile t = bridgetest::VideoTile(vetest::testMedia().missing, 2 * S);
    EXPECT_FALSE(single.InitPlaySingleMaterial(&t, nullptr, true, false));
    EXPECT_EQ(bridge.PlayType(), 0);
    EXPECT_FALSE(single.VirtualVideo()); // nothing was built
    // Both outcomes are fine: the hook was never called, or its last call hid the single player.
    EXPECT_TRUE(shown.isEmpty() || !shown.last());
    // Counted before the second failing call below, which uses the same missing file.
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing.first(), QString::fromStdString(vetest::testMedia().missing));

    // Also when the single player was showing another material.
    const MaterialTile ok = bridgetest::VideoTile(vetest::testMedia().clip, 2 * S);
    ASSERT_TRUE(single.InitPlaySingleMaterial(&ok, nullptr, true, false));
    ASSERT_EQ(bridge.PlayType(), 1);
    // The earlier preview is not kept as a substitute: the failure switches back to the timeline
    // and hides the single player.
    EXPECT_FALSE(single.InitPlaySingleMaterial(&t, nullptr, true, false));
    EXPECT_EQ(bridge.PlayType(), 0);
    EXPECT_FALSE(shown.last());
}

TEST_F(Single, AFailedSetUpLeavesNothingHalfBuilt) {
    // The file exists but is no media: the engine refuses it after the scene was made.
    const MaterialTile t = bridgetest::VideoTile(vetest::testMedia().noise, 2 * S);
    EXPECT_FALSE(single.InitPlaySingleMaterial(&t, nullptr, true, false));
    // Scene and media are both gone although the scene was made before the refusal, so no later
    // call can work on half a preview.
    EXPECT_EQ(single.Scene(), nullptr);
    EXPECT_EQ(single.Media(), nullptr);
    EXPECT_FALSE(single.HasMaterial());
    // The engine itself may or may not survive the failure; if it does, it must be empty, which a
    // total of 0 shows.
    if (single.VirtualVideo()) {
        EXPECT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), 0);
    }
    // The next preview builds from a clean engine.
    const MaterialTile ok = bridgetest::VideoTile(vetest::testMedia().clip, 2 * S);
    ASSERT_TRUE(single.InitPlaySingleMaterial(&ok, nullptr, true, false));
    EXPECT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), 2 * S);
}

// The record passed in decides the engine's length: 0..0 means never trimmed and gives 2 s,
// 0.5..1.5 s gives 1 s. The same tile is set up three times in a row, so each call must apply the
// new record rather than keep the earlier scene.
TEST_F(Single, AnEditRecordsCutSpanSetsTheLengthAndAnUntouchedSpanIsTheWholeClip) {
    const MaterialTile t = bridgetest::VideoTile(vetest::testMedia().clip, 2 * S);
    struct Case {
        int64_t cutStart, cutEnd, expected;
    } cases[] = {{0, 0, 2 * S}, {S / 2, 3 * S / 2, S}, {0, S / 2, S / 2}};
    for (const Case& c : cases) {
        TVideoEditInfo edit;
        edit.nCutStartTime = c.cutStart;
        edit.nCutEndTime = c.cutEnd;
        ASSERT_TRUE(single.InitPlaySingleMaterial(&t, &edit, true, false)) << c.cutEnd;
        EXPECT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), c.expected)
            << c.cutStart << ".." << c.cutEnd;
    }
}

TEST_F(Single, AnAudioFilePlaysOverTheBigAudioPicture) {
    // The picture belongs in the skin folder, which is the temporary directory itself, not in the
    // sample folder.
    ASSERT_TRUE(vetest::makePicture(dir.path() + "/imgBigAudio.png", 64, 36));
    MaterialTile t = bridgetest::VideoTile(vetest::testMedia().wav, 2 * S);
    // The helper makes a video tile; this flag turns it into an audio one. Any value other than 0
    // would do as true, and -1 is the form the records use.
    t.FAddVideoInfo.bAudio = -1;
    ASSERT_TRUE(single.InitPlaySingleMaterial(&t, nullptr, true, false));
    EXPECT_TRUE(single.Audio());
    // Sound alone gives no picture, so the media handle must exist next to the audio handle.
    EXPECT_TRUE(single.Media());
    EXPECT_EQ(single.TotalTime(), 2 * S);
}

TEST_F(Single, FiltersUseTheSamplePictureOfTheirNameOrTheCover) {
    // Only the view picture is made. "风景" finds it, while "Vivid" would use cat.jpg, which is not
    // there, and so ends at the cover.
    ASSERT_TRUE(vetest::makePicture(sample("lut_view.jpg"), 64, 36));
    MaterialTile t;
    t.FnType = Material_TYPE_FILTER;
    t.FAddVideoInfo.nTotalTime = 3 * S;
    t.FAddVideoInfo.strCover = QString::fromStdString(vetest::testMedia().png);
    t.MaterialNetInfo.strName = QString::fromUtf8("风景");
    t.strMaterialPath = QString::fromStdString(vetest::testMedia().png);
    single.InitPlaySingleMaterial(&t, nullptr, true, false);
    EXPECT_EQ(QFileInfo(single.LastFile()).fileName(), "lut_view.jpg");
    // A still picture has no length of its own; the 3 s come from the tile.
    EXPECT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), 3 * S);
    // No picture for another name: the cover stands in.
    t.MaterialNetInfo.strName = "Vivid";
    single.InitPlaySingleMaterial(&t, nullptr, true, false);
    EXPECT_EQ(single.LastFile(), QString::fromStdString(vetest::testMedia().png));
}

TEST_F(Single, ATransitionPlaysBetweenTwoSamplesAndFollowsTheSpeed) {
    ASSERT_TRUE(vetest::makePicture(sample("cat.jpg"), 64, 36));
    ASSERT_TRUE(vetest::makePicture(sample("dog.jpg"), 64, 36));
    MaterialTile t;
    t.FnType = Material_TYPE_TRANS;
    t.FAddVideoInfo.nTotalTime = 4 * S;
    t.strMaterialType = "image";
    t.strMaterialPath = QString::fromStdString(vetest::testMedia().png);
    ASSERT_TRUE(single.InitPlaySingleMaterial(&t, nullptr, true, false));
    EXPECT_TRUE(single.Scene2());
    // Two sample scenes of 2 s each fill the 4 s.
    EXPECT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), 4 * S);
    single.ApplySinglePreviewPlaySpeed(false, 2.0);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), 2 * S);
    single.ApplySinglePreviewPlaySpeed(false, 1.0);
    // Going back to 1.0 restores the full 4 s, so each re-timing starts from the material's length
    // and not from the 2 s left by the previous speed.
    EXPECT_EQ(rdVEGetTotalPlaybackTime(single.VirtualVideo()), 4 * S);
}

TEST_F(Single, AMusicTileOpensTheAudioPreviewInstead) {
    QList<QString> opened;
    single.hooks.showAudioPreview = [&](const MaterialTile& tile) {
        opened.append(tile.FAddVideoInfo.strPath);
    };
    const MaterialTile clip = bridgetest::VideoTile(vetest::testMedia().clip, 2 * S);
    // A clip is previewed first so that there is an engine to close when the music tile arrives.
    ASSERT_TRUE(single.InitPlaySingleMaterial(&clip, nullptr, true, false));
    MaterialTile music = bridgetest::VideoTile(vetest::testMedia().mp3, S);
    music.FnType = Material_TYPE_MUSIC;
    // False here means that no single preview was started, not that the click failed: the audio
    // preview was opened once with the tile's path.
    EXPECT_FALSE(single.InitPlaySingleMaterial(&music, nullptr, true, false));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QString::fromStdString(vetest::testMedia().mp3));
    EXPECT_FALSE(single.VirtualVideo()); // the single player's engine is closed
}

} // namespace SinglePreviewTest_cpp
