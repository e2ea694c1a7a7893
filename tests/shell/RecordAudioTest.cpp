// Microphone recording as the user drives it from the main window: the tool bar's record button,
// the recording window's start and stop, the countdown, the growing item and the finished take.
// A test capture backend plays a tone made by FFmpeg as the microphone (there is no sound card).
#include "audiorec/AudioCapture.h"
#include "core/FolderUtils.h"
#include "engine/EngineBridge.h"
#include "media/AudioRecordFrm.h"
#include "media/AudioRecorder.h"
#include "media/CutdownFrm.h"
#include "media/ImageEx.h"
#include "media/LocalMediaList.h"
#include "shell/EditingWindow.h"
#include "support/PcmFileCapture.h"
#include "widgets/FormSupport.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"
#include "widgets/WindowsToastFrm.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTimer>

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

// A take recorded at the play head: the countdown, a new music track with an item that grows with
// the recorded time, then a real MP3 that becomes an ordinary, selected audio item with engine
// objects and an undo step, listed in the library, with the play head at its end.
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
    EXPECT_TRUE(item->hMedia() || item->hScenes()) << "the take has its engine objects";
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
    QTest::qWait(200); // the countdown would have ticked on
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

} // namespace
