// The recorder's routines and the recording window without the main window: file names, the
// level bar, a start without a device, and the device list.
#include "audiorec/AudioCapture.h"
#include "core/FolderUtils.h"
#include "media/AudioRecordFrm.h"
#include "media/AudioRecorder.h"
#include "support/MediaFixtures.h"
#include "support/PcmFileCapture.h"
#include "support/ShellTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

namespace RecordAudioRulesTest_cpp {

namespace {

TEST(RecordAudioRules, TakesAreNamedByTheirStartAndTwoInOneSecondStayApart) {
    QTemporaryDir dir;
    const QDateTime start(QDate(2025, 3, 9), QTime(14, 7, 31));
    const QString first = RecordAudioFileName(dir.path(), start);
    EXPECT_EQ(first, dir.path() + "/Record/Rec_20250309_140731.mp3");
    QDir().mkpath(dir.path() + "/Record");
    writeTextFile(first, "x");
    const QString second = RecordAudioFileName(dir.path(), start);
    EXPECT_EQ(second, dir.path() + "/Record/Rec_20250309_140731_2.mp3");
    writeTextFile(second, "x");
    EXPECT_EQ(RecordAudioFileName(dir.path(), start), dir.path() + "/Record/Rec_20250309_140731_3.mp3");
}

TEST(RecordAudioRules, TheLevelBarScalesByOneAndAHalfAndStaysInsideItsBackground) {
    struct Case {
        int level, bk, want;
    } cases[] = {
        {0, 534, 0},       {16384, 534, 400}, // half scale: 16384 × 801 div 32768
        {21845, 534, 533}, {32767, 534, 534}, // louder than two thirds: clamped
        {-5, 534, 0},      {32767, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordLevelBarWidth(c.level, c.bk), c.want) << c.level << " " << c.bk;
    EXPECT_EQ(RecordTimeToPixels(2500, 5), 500);
    EXPECT_EQ(RecordTimeToPixels(25, 10), 2); // 2.5: halves to even
    EXPECT_EQ(RecordTimeToPixels(35, 10), 4);
}

struct RecorderRoutines : ::testing::Test {
    void TearDown() override {
        StopAudioRecorder();
        audiorec::SetCaptureBackend(nullptr);
    }
    IsolatedUserFolders folders;
};

TEST_F(RecorderRoutines, WithoutADeviceThereIsNoMicrophoneAndAStartLeavesNothing) {
    static vetest::TempDir media;
    const QString tone = QString::fromStdString(media.file("tone.wav"));
    ASSERT_TRUE(vetest::makeTone(tone.toStdString(), 0.5, 0.5, 0));
    audiorec::SetCaptureBackend(std::make_shared<vetest::PcmFileCapture>(QStringList{}, tone, 1.0));
    EXPECT_FALSE(HasMicrophone());
    const QString file = RecordAudioFileName(GetConfigDir(), QDateTime::currentDateTime());
    EXPECT_FALSE(StartAudioRecorder(file));
    EXPECT_FALSE(g_bRecording);
    EXPECT_EQ(g_hAudioRecorder, nullptr);
    EXPECT_FALSE(QFileInfo::exists(file));
    // The settings file carries option 2 once a recorder was prepared.
    EXPECT_TRUE(QFileInfo::exists(GetConfigDir() + "/WaveRec.ini"));

    audiorec::SetCaptureBackend(std::make_shared<vetest::PcmFileCapture>(QStringList{"Mic"}, tone, 1.0));
    EXPECT_TRUE(HasMicrophone());
}

// The list leaves out a device without a name, selects the system's default, and a default
// beyond the list selects the first entry.
TEST_F(RecorderRoutines, TheDeviceListFallsBackToTheDefaultThenToTheFirstEntry) {
    struct Case {
        QStringList names;
        int defaultDevice;
        QString shown;
        int entries;
    } cases[] = {
        {{"A", "B", "C"}, 1, "B", 3},
        {{"A", "", "C"}, 0, "A", 2},
        {{"A", "B"}, 5, "A", 2},
    };
    for (const Case& c : cases) {
        audiorec::SetCaptureBackend(
            std::make_shared<vetest::PcmFileCapture>(c.names, QString(), 1.0, c.defaultDevice));
        QFile::remove(GetConfigDir() + "/WaveRec.ini");
        ASSERT_TRUE(InitAudioRecorder());
        TfrmAudioRecord w(nullptr);
        EXPECT_EQ(w.cmbRecordAudioDevices->count(), c.entries) << c.names.join(',').toStdString();
        EXPECT_EQ(w.lblRecordAudioDevices->text(), c.shown) << c.names.join(',').toStdString();
    }
}

} // namespace

} // namespace RecordAudioRulesTest_cpp
