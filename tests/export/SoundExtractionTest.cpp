// Sound extraction as the user runs it: which sound a timeline item or a library file gives, the
// file it is written to, the progress window with a real extraction (read back with libavformat),
// stopping it, and the command's answers when there is nothing to extract.
#include "export/SoundExtraction.h"
#include "core/DataPaths.h"
#include "core/FoundationGlobals.h"
#include "engine/EngineBridge.h"
#include "export/AudioExtractDialog.h"
#include "export/ExportRules.h"
#include "export/ThreadConvertToAudio.h"
#include "support/BridgeFixture.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineRow.h"
#include "timeline/TrackRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace SoundExtractionTest_cpp {

using namespace tl;

namespace {

// Follows sound from its source to an MP3 file. A timeline item or library tile is turned into a
// SoundSource with a path, a range and a name; ExtractSound then asks for a file name and runs an
// AudioExtractDialog on it, and one test drives the worker thread TThreadConvertToAudio directly.
// Hooks stand in for the file prompt, the message and the window's run, so no user is needed.
// Times are multiples of S, one second. Tests on the Extract fixture share a bridge, a timeline
// editor and global settings that are set up anew for each test.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Creates an empty file. A failed ASSERT leaves only this helper, and the calling test goes on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Gives each test a timeline on a live engine bridge, with an output folder of its own.
class Extract : public ::testing::Test, public bridgetest::TimelineOnBridge {
protected:
    Extract() {
        g_strLangFile = ProgramDataDir() + "Lang/English.ini";
        // EXPECT is used because the fatal ASSERT macros cannot stand in a constructor.
        EXPECT_TRUE(bridge.CreateVirualVideo(nullptr, 16.0f / 9.0f));
    }
    // The language file is a global, so it is cleared to keep it from reaching tests that run
    // later in the same program.
    ~Extract() override { g_strLangFile.clear(); }
    // Puts a file on the timeline at the given time by way of a library tile, as a two-second
    // item. The caller states what the file is, since the flags are taken from the arguments and
    // not probed. The result can be null, so callers check it first.
    TImageVideo* add(int type, const std::string& file, bool image, bool audioFile, bool hasSound,
                     int64_t at) {
        MaterialTile t;
        t.FnType = type;
        t.FAddVideoInfo.nTotalTime = 2 * S;
        // These flags are integers, with -1 for true and 0 for false.
        t.FAddVideoInfo.bImage = image ? -1 : 0;
        t.FAddVideoInfo.bAudio = audioFile ? -1 : 0;
        t.FAddVideoInfo.bHasAudioTrack = hasSound ? -1 : 0;
        t.FAddVideoInfo.strPath = q(file);
        t.FAddVideoInfo.nWidth = 160;
        t.FAddVideoInfo.nHeight = 120;
        t.strMaterialPath = t.FAddVideoInfo.strPath;
        g_nSeekTime = at;
        return ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, at);
    }

    vetest::TempDir dir;
};

} // namespace

TEST_F(Extract, TimelineItemsGiveTheSoundOfTheirCutRange) {
    ASSERT_TRUE(vetest::testMedia().ok);
    const auto& m = vetest::testMedia();
    // The first two rows use the same clip and differ only in hasSound, which shows that the flag
    // decides and not the file's content.
    struct Case {
        const char* name;
        int type;
        std::string file;
        bool image, audioFile, hasSound;
        bool expected;
    } cases[] = {
        {"video clip with sound", Material_TYPE_VIDEO, m.clip, false, false, true, true},
        {"video clip without sound", Material_TYPE_VIDEO, m.clip, false, false, false, false},
        {"picture", Material_TYPE_VIDEO, m.png, true, false, false, false},
        {"music", Material_TYPE_MUSIC, m.wav, false, true, true, true},
    };
    int64_t at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TImageVideo* item = add(c.type, c.file, c.image, c.audioFile, c.hasSound, at);
        ASSERT_TRUE(item);
        // Items are 2 S long and start 3 S apart, at 0, 3 S and so on, so no two overlap.
        at += 3 * S;
        ex::SoundSource src;
        EXPECT_EQ(ex::SoundSourceOfItem(item, src), c.expected);
        if (!c.expected)
            continue;
        const TVideoItem& v = item->VideoItemInfo();
        EXPECT_EQ(src.strPath, q(c.file));
        EXPECT_EQ(src.nStartTime, v.nStartCutTime);
        // An end cut of 0 means that none is set, and the end then follows from the item's length
        // on the timeline: a cut start of 0 and an item from 3 S to 5 S give an end of 2 S.
        EXPECT_EQ(src.nEndTime,
                  v.nEndCutTime > 0 ? v.nEndCutTime : v.nStartCutTime + v.nEndTimeLine - v.nStartTimeLine);
        EXPECT_GT(src.nEndTime, src.nStartTime);
        EXPECT_EQ(src.strName, QFileInfo(q(c.file)).completeBaseName());
    }
    ex::SoundSource none;
    EXPECT_FALSE(ex::SoundSourceOfItem(nullptr, none));
}

TEST(SoundExtraction, LibraryFilesGiveTheirWholeSoundOrNothing) {
    struct Case {
        const char* name;
        bool image, audio, subtitle, hasTrack;
        // An end of 0 means no range was probed, so the total becomes the end: 0, 0, 7 S gives 0
        // to 7 S, while S, 4 S, 7 S is kept as it is. With a total of 0 as well there is nothing
        // to extract, even from a sound file.
        int64_t start, end, total;
        bool expected;
        int64_t wantStart, wantEnd;
    } cases[] = {
        {"sound file", false, true, false, false, 0, 0, 5 * S, true, 0, 5 * S},
        {"video with a sound track", false, false, false, true, 0, 0, 7 * S, true, 0, 7 * S},
        {"probed range is kept", false, false, false, true, S, 4 * S, 7 * S, true, S, 4 * S},
        {"video without sound", false, false, false, false, 0, 0, 7 * S, false, 0, 0},
        {"picture", true, false, false, false, 0, 0, 0, false, 0, 0},
        {"subtitle file", false, false, true, false, 0, 0, 3 * S, false, 0, 0},
        {"no length", false, true, false, true, 0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAddVideoInfo info;
        // bAudio is enough by itself: the sound-file row has no track flag and is still accepted.
        info.bImage = c.image ? -1 : 0;
        info.bAudio = c.audio ? -1 : 0;
        info.bSubtitle = c.subtitle ? -1 : 0;
        info.bHasAudioTrack = c.hasTrack ? -1 : 0;
        info.nStartTime = c.start;
        info.nEndTime = c.end;
        info.nTotalTime = c.total;
        info.strPath = QStringLiteral("/media/Holiday: day 1.mp4");
        ex::SoundSource src;
        ASSERT_EQ(ex::SoundSourceOfTile(info, src), c.expected);
        if (!c.expected)
            continue;
        EXPECT_EQ(src.nStartTime, c.wantStart);
        EXPECT_EQ(src.nEndTime, c.wantEnd);
        // A character a file name may not hold never reaches the output name.
        EXPECT_EQ(src.strName, QStringLiteral("Holiday_ day 1"));
    }
}

TEST(SoundExtraction, TheSuggestedFileIsNumberedWhenTaken) {
    vetest::TempDir dir;
    const QString folder = q(dir.path());
    ex::SoundSource src;
    src.strName = QStringLiteral("song");
    EXPECT_EQ(ex::SuggestedSoundFile(folder, src), folder + "/song.mp3");
    touch(folder + "/song.mp3");
    // With both song.mp3 and song_1.mp3 taken, the first free number is 2.
    touch(folder + "/song_1.mp3");
    // The trailing slash must not be doubled in the result.
    EXPECT_EQ(ex::SuggestedSoundFile(folder + "/", src), folder + "/song_2.mp3");
    // Without a name the suggestion falls back to Audio, so the file never starts with a bare
    // extension.
    src.strName.clear();
    EXPECT_EQ(ex::SuggestedSoundFile(folder, src), folder + "/Audio.mp3");
}

TEST(ConvertToAudio, StopEndsTheEncodingAndLeavesNoFile) {
    ASSERT_TRUE(vetest::testMedia().ok);
    vetest::TempDir dir;
    // 20 s of sound so that the encoding is still running when it is stopped.
    const std::string src = dir.file("long.wav");
    ASSERT_TRUE(
        vetest::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=44100:duration=20", src}));
    const QString out = q(dir.file("stopped.mp3"));
    // Static, so that the lambda can reach it without a capture.
    static QSemaphore encoding;
    ex::AudioExtractCalls calls;
    // Signals just before entering the real engine call, which lets the test time its stop to the
    // encoding and not to the setup before it.
    calls.editMedia = [](HVIRTUALVIDEO vv) {
        encoding.release();
        return rdVEEditMedia(vv);
    };
    TConvertStatus status = MakeConvertStatus();
    // The thread starts from its constructor; there is no separate start call.
    TThreadConvertToAudio job(q(src), 0, 20 * S, out, status, calls);
    encoding.acquire(); // the worker is at the engine's encoding call
    const int32_t p = job.Progress();
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 100);
    job.Stop();
    // The result, the status and the file are settled only once the thread has ended, so the
    // checks below have to come after this wait.
    ASSERT_TRUE(job.wait(60000));
    EXPECT_TRUE(job.stopped());
    // Stopping is not reported as an engine error: the value stays 0 although the shared status
    // says failed. It is stopped() that tells the two apart.
    EXPECT_EQ(job.result(), 0);
    EXPECT_EQ(status->load(), CONVERT_STATUS_FAILED);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(job.Progress(), 0); // no engine handle is left to ask
}

TEST_F(Extract, ProgressWindowWritesTheSoundAndOffersPlayAndFolder) {
    ASSERT_TRUE(vetest::testMedia().ok);
    TImageVideo* clip = add(Material_TYPE_VIDEO, vetest::testMedia().clip, false, false, true, 0);
    ASSERT_TRUE(clip);
    ex::SoundSource src;
    ASSERT_TRUE(ex::SoundSourceOfItem(clip, src));
    const QString folder = q(dir.path());
    QString suggested;
    QStringList opened;
    ex::ExtractSoundHooks hooks;
    hooks.chooseFile = [&](QWidget*, const QString& s) {
        suggested = s;
        // The missing .mp3 has to be added on the way, as the probe below looks for speech.mp3.
        return QString(folder + "/speech"); // typed without an extension
    };
    hooks.tell = [](QWidget*, const QString& text) { ADD_FAILURE() << text.toStdString(); };
    // Takes the place of the window's modal run: it shows the window and waits for the signal in
    // an event loop. An ASSERT that fails here leaves only the lambda.
    hooks.run = [&](AudioExtractDialog& d) {
        // Records the path so that no file manager or player opens during the test.
        d.openPath = [&](const QString& p) { opened << p; };
        // Set up before the window is shown, so the signal cannot be missed.
        QSignalSpy done(&d, &AudioExtractDialog::extractionDone);
        d.show();
        ASSERT_TRUE(done.wait(60000));
        EXPECT_EQ(d.outcome(), AudioExtractDialog::Written);
        EXPECT_TRUE(d.btnPlay->isVisible());
        EXPECT_TRUE(d.btnOpenFolder->isVisible());
        EXPECT_FALSE(d.btnCancel->isVisible());
        EXPECT_EQ(d.lblTitle->text(), ex::LangText("frmExtractAudio", "strExtractSuccessful"));
        d.btnOpenFolderClick();
    };
    EXPECT_EQ(ex::ExtractSound(nullptr, &src, folder, hooks), AudioExtractDialog::Written);
    EXPECT_EQ(suggested, folder + "/" + src.strName + ".mp3");
    const QString out = folder + "/speech.mp3";
    const vetest::OutputInfo info = vetest::probeOutput(out.toStdString());
    ASSERT_TRUE(info.opened);
    EXPECT_FALSE(info.hasVideo);
    EXPECT_EQ(info.audioCodec, "mp3");
    // The output is 16 kHz mono whatever the source clip holds.
    EXPECT_EQ(info.sampleRate, 16000);
    EXPECT_EQ(info.channels, 1);
    EXPECT_NEAR(info.duration, double(src.nEndTime - src.nStartTime) / S, 0.1);
    // Exactly one path was opened, and it is the folder, not the file in it.
    EXPECT_EQ(opened, QStringList{folder});
}

TEST_F(Extract, CancelInTheWindowStopsAndClosesWithoutAFile) {
    // The source lies in a folder of its own, apart from the one that receives the output.
    vetest::TempDir media;
    const std::string src = media.file("long.wav");
    ASSERT_TRUE(
        vetest::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=300:sample_rate=44100:duration=20", src}));
    ex::SoundSource source{q(src), 0, 20 * S, QStringLiteral("long")};
    const QString out = q(dir.file("cancelled.mp3"));
    AudioExtractDialog d(source, out);
    QSignalSpy done(&d, &AudioExtractDialog::extractionDone);
    d.show();
    d.btnCancelClick(); // stops the job whatever stage it has reached
    d.close();          // closing while it runs is the same as cancelling
    // The wait counts only a signal that arrives during it. Cancelling therefore has to finish
    // later through the event loop, not inside the two calls above, and the outcome is valid only
    // from here on.
    ASSERT_TRUE(done.wait(60000));
    EXPECT_EQ(d.outcome(), AudioExtractDialog::Stopped);
    EXPECT_FALSE(d.isVisible());
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(Extract, FailureIsShownWithTheJobsValue) {
    ASSERT_TRUE(vetest::testMedia().ok);
    // A file with no readable sound.
    ex::SoundSource source{q(vetest::testMedia().noise), 0, 2 * S, QStringLiteral("noise")};
    const QString out = q(dir.file("noise.mp3"));
    AudioExtractDialog d(source, out);
    QSignalSpy done(&d, &AudioExtractDialog::extractionDone);
    d.show();
    ASSERT_TRUE(done.wait(60000));
    EXPECT_EQ(d.outcome(), AudioExtractDialog::Failed);
    EXPECT_TRUE(d.btnOK->isVisible());
    EXPECT_FALSE(d.btnPlay->isVisible());
    // Texts are compared through LangText, so a change of wording in the language file does not
    // break the test.
    EXPECT_EQ(d.lblTitle->text(), ex::LangText("frmExtractAudio", "strExtractFailed"));
    EXPECT_TRUE(d.lblTip->text().contains(ex::LangText("frmConvert", "strErrorCode")));
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(Extract, NothingToExtractIsToldAndACancelledSaveWritesNothing) {
    QStringList told;
    int asked = 0;
    // The same hooks serve all three calls below, so told and asked keep counting from one call to
    // the next.
    ex::ExtractSoundHooks hooks;
    hooks.tell = [&](QWidget*, const QString& text) { told << text; };
    QString suggested;
    hooks.chooseFile = [&](QWidget*, const QString& s) {
        ++asked;
        suggested = s;
        // An empty name is how the prompt reports that the user cancelled.
        return QString();
    };
    hooks.run = [](AudioExtractDialog&) { ADD_FAILURE() << "no window runs"; };
    // Without a source the user is told once, and the file prompt is never reached.
    EXPECT_EQ(ex::ExtractSound(nullptr, nullptr, q(dir.path()), hooks), AudioExtractDialog::NoSound);
    EXPECT_EQ(told, QStringList{ex::LangText("frmExtractAudio", "strNoSound")});
    EXPECT_EQ(asked, 0);

    ex::SoundSource src{q(vetest::testMedia().clip), 0, S, QStringLiteral("clip")};
    EXPECT_EQ(ex::ExtractSound(nullptr, &src, q(dir.path()), hooks), AudioExtractDialog::NotChosen);
    EXPECT_EQ(asked, 1);
    // Still one message, from the first call: cancelling the prompt is silent.
    EXPECT_EQ(told.size(), 1);
    // Without a folder of its own the suggestion is in the home folder, never beside the program.
    EXPECT_EQ(ex::ExtractSound(nullptr, &src, QString(), hooks), AudioExtractDialog::NotChosen);
    EXPECT_EQ(suggested, QDir::homePath() + "/clip.mp3");
}

} // namespace SoundExtractionTest_cpp
