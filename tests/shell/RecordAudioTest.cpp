// Microphone recording as the user drives it from the main window: the tool bar's record button,
// the recording window's start and stop, the countdown, the growing item and the finished take.
// A test capture backend plays a tone made by FFmpeg as the microphone (there is no sound card).
#include "audiorec/AudioCapture.h"
#include "clipedit/ClipEditPanel.h"
#include "core/FolderUtils.h"
#include "engine/EngineBridge.h"
#include "export/ExportFrm.h"
#include "media/AudioRecordFrm.h"
#include "media/AudioRecorder.h"
#include "media/CutdownFrm.h"
#include "media/ImageEx.h"
#include "media/LocalMediaList.h"
#include "media/TileRules.h"
#include "shell/EditingWindow.h"
#include "shell/MenuCommands.h"
#include "shell/ShellGlobals.h"
#include "support/EngineHandles.h"
#include "support/PcmFileCapture.h"
#include "support/TestSoundServer.h"
#include "widgets/FormSupport.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"
#include "widgets/WindowsToastFrm.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace RecordAudioTest_cpp {

using namespace editing;

namespace {

struct RecordAudio : EditingWindow {
    void SetUp() override {
        EditingWindow::SetUp();
        backend = std::make_shared<vetest::PcmFileCapture>(QStringList{"USB microphone", "Line in"},
                                                           media().tone, 1.0, 0);
        audiorec::SetCaptureBackend(backend);
    }
    void TearDown() override {
        delete frmCutdown.data();
        StopAudioRecorder();
        if (frmAudioRecord)
            w->btnCloseEdit_RecordAudioClick();
        EditingWindow::TearDown();
        audiorec::SetCaptureBackend(nullptr);
    }
    void clickRecord() { QTest::mouseClick(w->btnRecordAudio, Qt::LeftButton); }
    static void click(TRdImageButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Waits for the countdown to end and the recorder to run.
    static bool recordingStarted() {
        return QTest::qWaitFor([] { return !frmCutdown && g_bRecording; }, 8000);
    }
    static QStringList takes() {
        return QDir(GetConfigDir() + "/Record").entryList({"Rec_*.mp3"}, QDir::Files);
    }
    // Answers the next message box with OK (true) or its close box.
    static void answerNextBox(bool ok) {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, ok] {
            if (auto* box = qobject_cast<TfrmMessageTip*>(QApplication::activeModalWidget());
                box && box->isVisible()) {
                ok ? box->btnYesClick() : box->btnFrmCloseClick();
                timer->deleteLater();
            }
        });
        timer->start();
    }
    std::shared_ptr<vetest::PcmFileCapture> backend;
};

TEST_F(RecordAudio, WithoutAMicrophoneANoticeShowsAndNoWindowOpens) {
    audiorec::SetCaptureBackend(std::make_shared<vetest::PcmFileCapture>(QStringList{}, media().tone, 1.0));
    clickRecord();
    EXPECT_FALSE(frmAudioRecord);
    EXPECT_FALSE(g_bRecordAudioIsShow);
    ASSERT_TRUE(g_frmWindowsToast);
    EXPECT_EQ(g_frmWindowsToast->Text(), FormText("frmMain", "strNoAudioDevice"));
}

// The system's inputs, read when the window opens: the first look finds no sound server, then a
// server with an input comes; the next opening lists that input, with no restart.
TEST_F(RecordAudio, AMicrophoneThatComesAfterStartIsListedAtTheNextOpening) {
    if (!TestSoundServer::Available())
        GTEST_SKIP() << "no pulseaudio and pactl to run a sound server of the test's own";
    TestSoundServer server;
    audiorec::SetCaptureBackend(audiorec::MakeSystemCaptureBackend());
    clickRecord();
    EXPECT_FALSE(frmAudioRecord) << "no input yet";
    ASSERT_TRUE(g_frmWindowsToast);
    EXPECT_EQ(g_frmWindowsToast->Text(), FormText("frmMain", "strNoAudioDevice"));

    ASSERT_TRUE(server.Start());
    QTemporaryDir dir;
    ASSERT_TRUE(server.AddPipeSource("plugged", dir.filePath("plugged.fifo")));
    clickRecord();
    ASSERT_TRUE(frmAudioRecord) << "the input that came is seen";
    ASSERT_EQ(frmAudioRecord->cmbRecordAudioDevices->count(), 1);
    EXPECT_TRUE(frmAudioRecord->cmbRecordAudioDevices->itemText(0).contains("plugged.fifo"))
        << frmAudioRecord->cmbRecordAudioDevices->itemText(0).toStdString();
    EXPECT_EQ(frmAudioRecord->lblRecordAudioDevices->text(),
              frmAudioRecord->cmbRecordAudioDevices->itemText(0));
}

// A take recorded at the play head: the countdown, a new music track with an item that grows with
// the recorded time, then a real MP3 that becomes an ordinary, selected audio item with engine
// objects and an undo step, listed in the library, with the play head at its end.
// The device caption is shown whole with the device list after it, in English too, where
// "Microphone:" is wider than the design's 70 px.
TEST_F(RecordAudio, TheDeviceCaptionIsNeverCut) {
    for (const char* language : {"English", "Chinese(Simplified)"}) {
        SCOPED_TRACE(language);
        w->SetLanguage(QString::fromLatin1(language));
        clickRecord();
        ASSERT_TRUE(frmAudioRecord);
        ASSERT_TRUE(QTest::qWaitFor([] { return frmAudioRecord->isVisible(); }, 5000));
        const QString caption = FormText("frmMain", "lblAudioDevicesTip");
        QLabel* tip = frmAudioRecord->lblAudioDevicesTip;
        EXPECT_EQ(tip->text(), caption);
        EXPECT_GE(tip->width(), tip->fontMetrics().horizontalAdvance(caption));
        EXPECT_LT(tip->geometry().right(), frmAudioRecord->pnRecordAudioDevices->x());
        EXPECT_LE(frmAudioRecord->pnRecordAudioDevices->geometry().right(),
                  frmAudioRecord->pnRecordEdit->width());
        w->btnCloseEdit_RecordAudioClick();
        ASSERT_TRUE(QTest::qWaitFor([] { return !frmAudioRecord; }, 5000));
    }
}

TEST_F(RecordAudio, ATakeFromTheToolBarLandsOnANewMusicTrack) {
    add(fileTile(media().clip, 2 * S, false, false));
    w->m_engine->SeekToTime(false, S / 2);
    g_nSeekTime = S / 2;
    const int musicRows = [] {
        int n = 0;
        for (PTimeLineItem r : *g_ListItem)
            n += r->nType == Material_TYPE_MUSIC;
        return n;
    }();

    clickRecord();
    ASSERT_TRUE(frmAudioRecord);
    EXPECT_TRUE(g_bRecordAudioIsShow);
    EXPECT_EQ(frmAudioRecord->cmbRecordAudioDevices->count(), 2);
    EXPECT_EQ(frmAudioRecord->lblRecordAudioDevices->text(), "USB microphone");

    click(frmAudioRecord->btnStartRecordAudio);
    ASSERT_TRUE(frmCutdown);
    EXPECT_EQ(frmAudioRecord->lblRecordStatusTip->text(), FormText("frmMain", "strWaitRecord"));
    EXPECT_FALSE(frmAudioRecord->btnMuteWhenRecord->Enabled()) << "options lock during the countdown";
    ASSERT_TRUE(recordingStarted());
    EXPECT_EQ(frmAudioRecord->lblRecordStatusTip->text(), FormText("frmMain", "strRecording"));
    ASSERT_TRUE(g_imgRecordAudio);
    TImageVideo* item = g_imgRecordAudio;
    ASSERT_EQ(item->TimeLineItem()->nType, Material_TYPE_MUSIC);
    const int64_t start = item->VideoItemInfo().nStartTimeLine;
    EXPECT_NEAR(double(start), double(S / 2), 0.05 * S) << "the item starts at the play head";
    EXPECT_TRUE(frmHalfTransLayer && frmHalfTransLayer->isVisible()) << "the timeline is dimmed";

    ASSERT_TRUE(QTest::qWaitFor([] { return g_nRecordTime >= 900; }, 5000));
    QApplication::processEvents();
    EXPECT_NEAR(item->Width(), RecordTimeToPixels(double(g_nRecordTime), view->TimeRatio()), 3);
    EXPECT_GT(item->Width(), 5);
    EXPECT_NE(frmAudioRecord->lblRecordTime->text(), "00:00:00.0");
    EXPECT_GT(frmAudioRecord->imgWaveTop->width(), 0) << "the tone shows on the level bar";
    EXPECT_LE(frmAudioRecord->imgWaveTop->width(), frmAudioRecord->imgWaveBk->width());

    const int64_t recorded = g_nRecordTime;
    click(frmAudioRecord->btnStopRecordAudio);
    EXPECT_FALSE(g_bRecording);
    EXPECT_FALSE(g_imgRecordAudio);
    ASSERT_EQ(takes().size(), 1);
    const QString file = QDir::cleanPath(GetConfigDir() + "/Record/" + takes().first());
    EXPECT_EQ(QDir::cleanPath(item->VideoItemInfo().strPath), file);
    const int64_t length = item->VideoItemInfo().nTotalTime;
    EXPECT_NEAR(double(length), double(recorded) * 1000, 0.3 * S);
    EXPECT_EQ(item->VideoItemInfo().nEndTimeLine, start + length);
    EXPECT_TRUE(vetest::mediaHandle(item) || vetest::sceneHandle(item)) << "the take has its engine objects";
    EXPECT_EQ(g_SelectVideoTimeLineItem, item);
    EXPECT_EQ(g_nSeekTime, start + length);
    EXPECT_TRUE(editor().CanUndo());
    EXPECT_FALSE(frmHalfTransLayer->isVisible());
    EXPECT_TRUE(frmAudioRecord->btnStartRecordAudio->isVisible());
    EXPECT_EQ(frmAudioRecord->lblRecordTime->text(), "00:00:00.0");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const TImageEx* t : w->sbVideoList->tiles())
                if (QDir::cleanPath(t->strMaterialPath()) == file)
                    return true;
            return false;
        },
        10000))
        << "the take is listed in the library";

    // A second take gets a track of its own although the first take's track has room after it.
    click(frmAudioRecord->btnStartRecordAudio);
    ASSERT_TRUE(recordingStarted());
    ASSERT_TRUE(QTest::qWaitFor([] { return g_nRecordTime >= 300; }, 5000));
    click(frmAudioRecord->btnStopRecordAudio);
    int musicNow = 0;
    for (PTimeLineItem r : *g_ListItem)
        musicNow += r->nType == Material_TYPE_MUSIC;
    EXPECT_EQ(musicNow, musicRows + 2);
    EXPECT_EQ(takes().size(), 2) << "two takes, two files";
}

// F5 starts the countdown; stopping during it records nothing and leaves the window idle.
TEST_F(RecordAudio, StoppingDuringTheCountdownRecordsNothing) {
    clickRecord();
    ASSERT_TRUE(frmAudioRecord);
    const int rows = g_ListItem->size();
    QTest::keyClick(frmAudioRecord, Qt::Key_F5);
    ASSERT_TRUE(frmCutdown) << "F5 starts the countdown";
    QTest::keyClick(frmAudioRecord, Qt::Key_F5);
    click(frmAudioRecord->btnStopRecordAudio);
    EXPECT_FALSE(frmCutdown);
    QCoreApplication::processEvents(); // the countdown went with its window: nothing of it ticks on
    EXPECT_FALSE(g_bRecording);
    EXPECT_FALSE(g_imgRecordAudio);
    EXPECT_EQ(g_ListItem->size(), rows);
    EXPECT_TRUE(takes().isEmpty());
    EXPECT_EQ(backend->started.load(), 0) << "no device was opened";
    EXPECT_TRUE(frmAudioRecord->btnStartRecordAudio->isVisible());
    EXPECT_TRUE(frmAudioRecord->btnMuteWhenRecord->Enabled());
}

// The window's close button asks first: "Cancel" goes on recording, "OK" ends and keeps the take
// and closes the window.
TEST_F(RecordAudio, ClosingTheWindowAsksAndCancelGoesOnRecording) {
    clickRecord();
    ASSERT_TRUE(frmAudioRecord);
    click(frmAudioRecord->btnStartRecordAudio);
    ASSERT_TRUE(recordingStarted());
    ASSERT_TRUE(QTest::qWaitFor([] { return g_nRecordTime >= 200; }, 5000));

    answerNextBox(false);
    click(frmAudioRecord->btnClose_RecordAudio);
    ASSERT_TRUE(frmAudioRecord);
    EXPECT_TRUE(g_bRecording);
    const int64_t before = g_nRecordTime;
    EXPECT_TRUE(QTest::qWaitFor([&] { return g_nRecordTime > before + 200; }, 5000))
        << "the recorder resumed";

    TImageVideo* item = g_imgRecordAudio;
    answerNextBox(true);
    click(frmAudioRecord->btnClose_RecordAudio);
    EXPECT_FALSE(frmAudioRecord);
    EXPECT_FALSE(g_bRecordAudioIsShow);
    EXPECT_FALSE(g_bRecording);
    ASSERT_EQ(takes().size(), 1);
    EXPECT_EQ(g_SelectVideoTimeLineItem, item);
    EXPECT_GT(item->VideoItemInfo().nTotalTime, 300000);
}

// Commands that take the timeline over ask first while a countdown or a take runs: "Cancel" keeps
// it going and the command does nothing; "OK" ends it, closes the recording window and the
// command runs. With only the window open the command closes it without asking.
TEST_F(RecordAudio, GuardedCommandsAskBeforeTheyRun) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    int exportDialogs = 0, cropRuns = 0, mosaicRuns = 0, voiceRuns = 0;
    // The crop, mosaic and text-to-speech panels are set by their own subsystems; here they count.
    SetMenuCommand(menus::Command::Crop, [&](const QVariant&) { ++cropRuns; });
    SetMenuCommand(menus::Command::Mosaic, [&](const QVariant&) { ++mosaicRuns; });
    SetMenuCommand(menus::Command::TextToVoice, [&](const QVariant&) { ++voiceRuns; });
    // The panel is open or not; every opening that a case closes again is counted.
    int editRuns = 0;
    auto editEffect = [&] { return editRuns + int(w->ClipEditPanel()->IsInEditStatus()); };
    auto closeEdit = [&] {
        if (w->ClipEditPanel()->IsInEditStatus())
            ++editRuns;
        w->ClipEditPanel()->CloseEdit(true);
    };
    struct Case {
        const char* name;
        std::function<void()> run;
        std::function<int()> effect;
        std::function<void()> undo;
    };
    const QList<Case> cases = {
        {"edit (menu)", [&] { w->OnMenuCommand(menus::Command::EditItem); }, editEffect, closeEdit},
        {"edit (Alt+E)", [&] { w->runShortcut(keys::Command::OpenEditPanel); }, editEffect, closeEdit},
        {"crop", [&] { w->OnMenuCommand(menus::Command::Crop); }, [&] { return cropRuns; }, [] {}},
        {"mosaic", [&] { w->OnMenuCommand(menus::Command::Mosaic); }, [&] { return mosaicRuns; }, [] {}},
        {"text to speech", [&] { w->OnMenuCommand(menus::Command::TextToVoice); }, [&] { return voiceRuns; },
         [] {}},
        {"export",
         [&] {
             // The export dialog, when it opens, is counted and closed.
             QTimer poll;
             poll.setInterval(20);
             QObject::connect(&poll, &QTimer::timeout, [&] {
                 if (auto* frm = qobject_cast<TfrmExport*>(QApplication::activeModalWidget())) {
                     ++exportDialogs;
                     poll.stop();
                     QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
                 }
             });
             poll.start();
             QTest::mouseClick(w->btnExport, Qt::LeftButton);
         },
         [&] { return exportDialogs; }, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor().UnSelectedVideoTimeLineItem(clip);
        g_SelectVideoTimeLineItem = clip;
        clip->SetSelected(true);
        clickRecord();
        ASSERT_TRUE(frmAudioRecord);
        click(frmAudioRecord->btnStartRecordAudio);
        ASSERT_TRUE(frmCutdown);
        const int before = c.effect();

        answerNextBox(false);
        c.run();
        EXPECT_TRUE(frmCutdown) << "Cancel keeps the countdown";
        EXPECT_TRUE(frmAudioRecord);
        EXPECT_EQ(c.effect(), before);

        answerNextBox(true);
        c.run();
        EXPECT_FALSE(frmCutdown);
        EXPECT_FALSE(frmAudioRecord);
        EXPECT_FALSE(g_bRecordAudioIsShow);
        EXPECT_EQ(c.effect(), before + 1) << "the command ran once the countdown was ended";
        c.undo();

        // The window alone is closed without a question.
        clickRecord();
        ASSERT_TRUE(frmAudioRecord);
        c.run();
        EXPECT_FALSE(frmAudioRecord);
        EXPECT_EQ(c.effect(), before + 2);
        c.undo();
    }
    EXPECT_TRUE(takes().isEmpty()) << "nothing was recorded";
    for (menus::Command m : {menus::Command::Crop, menus::Command::Mosaic, menus::Command::TextToVoice})
        SetMenuCommand(m, nullptr);
}

// During a take: the edit command's question answered "Cancel" goes on recording; a press on a
// library tile then ends the take, which lands on the timeline, and the window stays open.
TEST_F(RecordAudio, ALibraryTilePressEndsARunningTake) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(w->sbVideoList->ImportFilesQuietly({media().tone}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->sbVideoList->tiles().isEmpty(); }, 10000));
    clickRecord();
    ASSERT_TRUE(frmAudioRecord);
    click(frmAudioRecord->btnStartRecordAudio);
    ASSERT_TRUE(recordingStarted());
    ASSERT_TRUE(QTest::qWaitFor([] { return g_nRecordTime >= 300; }, 5000));
    TImageVideo* take = g_imgRecordAudio;

    editor().UnSelectedVideoTimeLineItem(clip);
    g_SelectVideoTimeLineItem = clip;
    answerNextBox(false);
    w->OnMenuCommand(menus::Command::EditItem);
    EXPECT_TRUE(g_bRecording);
    EXPECT_FALSE(w->ClipEditPanel()->IsInEditStatus());

    md::ResetTilePressDebounce();
    TImageEx* tile = w->sbVideoList->tiles().first();
    QTest::mousePress(w->sbVideoList->viewport(), Qt::LeftButton, {},
                      w->sbVideoList->TileViewportRect(tile).center());
    QTest::mouseRelease(w->sbVideoList->viewport(), Qt::LeftButton, {},
                        w->sbVideoList->TileViewportRect(tile).center());
    EXPECT_FALSE(g_bRecording);
    EXPECT_FALSE(g_imgRecordAudio);
    ASSERT_EQ(takes().size(), 1);
    EXPECT_GT(take->VideoItemInfo().nTotalTime, 200000) << "the take became an audio item";
    ASSERT_TRUE(frmAudioRecord) << "the window stays for another take";
    EXPECT_TRUE(frmAudioRecord->btnStartRecordAudio->isVisible());
}

// A new project while a take runs ends the take first, so it is saved with the old project.
TEST_F(RecordAudio, ANewProjectDuringATakeKeepsTheTakeInTheSavedProject) {
    add(fileTile(media().clip, 2 * S, false, false));
    clickRecord();
    ASSERT_TRUE(frmAudioRecord);
    click(frmAudioRecord->btnStartRecordAudio);
    ASSERT_TRUE(recordingStarted());
    ASSERT_TRUE(QTest::qWaitFor([] { return g_nRecordTime >= 300; }, 5000));

    w->OnMenuCommand(menus::Command::NewProject, 0);
    EXPECT_FALSE(g_bRecording);
    ASSERT_EQ(takes().size(), 1);
    QStringList saved;
    for (QDirIterator it(g_strSaveDir, {"*.pve"}, QDir::Files); it.hasNext();)
        saved << it.next();
    // The project file the new project left behind is the newest (names are save times).
    ASSERT_FALSE(saved.isEmpty());
    std::sort(saved.begin(), saved.end());
    QFile file(saved.last());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(takes().first().toUtf8())) << "the take is in the saved project";
}

// The open recording window follows a language switch of the main window.
TEST_F(RecordAudio, TheRecordingWindowFollowsTheLanguage) {
    clickRecord();
    ASSERT_TRUE(frmAudioRecord);
    for (const char* lang : {"English", "Chinese(Simplified)"}) {
        SCOPED_TRACE(lang);
        w->SetLanguage(QString::fromLatin1(lang));
        ASSERT_TRUE(g_strLangFile.contains(QString::fromLatin1(lang)));
        EXPECT_EQ(frmAudioRecord->lblRecordTitle->text(), FormText("frmMain", "lblRecordTitle"));
        EXPECT_EQ(frmAudioRecord->lblMuteWhenRecord->text(), FormText("frmMain", "lblMuteWhenRecord"));
        EXPECT_EQ(frmAudioRecord->lblRecordStatusTip->text(), FormText("frmMain", "strNoRecording"));
        EXPECT_EQ(frmAudioRecord->btnStartRecordAudio->toolTip(),
                  FormText("frmMain", "btnStartRecordAudio_Hint") + "(F5)");
    }
    EXPECT_NE(FormText("frmMain", "lblRecordTitle"), "???");
}

} // namespace

} // namespace RecordAudioTest_cpp
