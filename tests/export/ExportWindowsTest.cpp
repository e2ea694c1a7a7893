// The export dialog and the progress window on the offscreen platform: formats, names, the checks
// before an export, a real export through both windows, subtitles, the finish actions.
#include "core/DataPaths.h"
#include "core/FoundationGlobals.h"
#include "core/MessageTipTypes.h"
#include "core/OutputGlobals.h"
#include "core/SizeText.h"
#include "engine/EngineBridge.h"
#include "export/ConvertFrm.h"
#include "export/ExportFrm.h"
#include "export/ExportGlobals.h"
#include "export/ExportRules.h"
#include "export/FormatParamFrm.h"
#include "support/BridgeFixture.h"
#include "support/FileSizeLimit.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineRow.h"
#include "timeline/TrackRows.h"
#include "tracking/Tracking.h"
#include "widgets/WrappedLabel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace ExportWindowsTest_cpp {

using namespace tl;

namespace {

// Drives the export dialog and its progress window against a real timeline, with the
// outward-facing steps swapped for recorders. The constructor loads the shipped formats, points
// the save folder at a temporary directory and replaces the message box and the progress window's
// run, so a test calls the real button handler and then reads messages, converted, convertResult
// and convertTip. The chosen settings live in the global g_VideoParam, which selecting a format
// fills; a test that wants a smaller frame therefore changes it after SelectFormat. Clips that a
// test needs are added before the dialog is shown.
class Windows : public ::testing::Test, public bridgetest::TimelineOnBridge {
protected:
    // These flags are process globals, so they are put back before the dialog is built; a cancel
    // left by an earlier test would otherwise carry over into this one.
    Windows() {
        g_bCancelExport = false;
        g_bHasCustomFrame = false;
        // The shipped English texts: the messages compared below are the ones the user reads.
        g_strLangFile = ProgramDataDir() + "Lang/English.ini";
        EXPECT_TRUE(bridge.CreateVirualVideo(nullptr, 16.0f / 9.0f));
        frm = std::make_unique<TfrmExport>(
            ex::ProjectOutput{aspect, customFrame, customRate, customVideoRate, g_bHasCustomFrame},
            g_VideoParam);
        frm->LoadFormat(ProgramDataDir() + "pf");
        frm->edSaveDir->setText(QString::fromStdString(dir.path()));
        // Records each text so that a test can count the messages. The reply in answer goes to
        // OK/Cancel questions; any other kind of box is answered with OK.
        frm->messageBox = [this](const QString& text, int type) {
            messages << text;
            return type == MSGTIP_TYPE_OKCANCEL ? answer : kDlgOk;
        };
        // The progress window runs shown (not modal) until the export ends.
        frm->runConvert = [this](TfrmConvert& c) {
            // Counts the request in place of the real action, so a finish action chosen in a test
            // cannot turn the machine off.
            c.shutdown = [this] {
                ++shutdowns;
                return true;
            };
            c.openPath = [](const QString&) {};
            c.show();
            // A spy records signals emitted after it is built, so this relies on exportDone
            // arriving from the event loop and not from inside show(). wait() runs that loop for
            // at most two minutes.
            QSignalSpy done(&c, &TfrmConvert::exportDone);
            EXPECT_TRUE(done.wait(120000));
            // The outcome is copied out here because the window belongs to the caller and cannot
            // be asked once btnExportClick has returned.
            converted = c.savePath();
            convertResult = c.exportResult();
            convertTip = c.tipText();
            c.close();
        };
    }
    // The dialog goes first, while the language file and the bridge it was built on are still in
    // place; after that the globals are reset for the next test.
    ~Windows() override {
        frm.reset();
        g_strLangFile.clear();
        g_bCancelExport = false;
    }
    // Appends a two-second clip with sound to the timeline and refreshes the scene, so two calls
    // make a project of four seconds. A failed ASSERT in here leaves this helper, not the test
    // that called it.
    void addClip() {
        MaterialTile t;
        t.FnType = Material_TYPE_VIDEO;
        t.FAddVideoInfo.nTotalTime = 2 * S;
        t.FAddVideoInfo.bHasAudioTrack = -1;
        t.FAddVideoInfo.strPath = QString::fromStdString(vetest::testMedia().clip);
        t.FAddVideoInfo.nWidth = 160;
        t.FAddVideoInfo.nHeight = 120;
        t.strMaterialPath = t.FAddVideoInfo.strPath;
        ASSERT_TRUE(ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1));
        bridge.UpdateAllSceneTimeline(nullptr, nullptr, true, true);
    }
    // Finds a tile by its exact name, so that the tests do not depend on the order of the shipped
    // formats. Gives the first match, or -1 when there is none.
    int tileOf(const QList<ex::FormatEntry>& list, const QString& name) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].strName == name)
                return i;
        return -1;
    }

    vetest::TempDir dir;
    // Handed to the dialog through ProjectOutput. Members are destroyed in reverse order, so
    // standing before frm these outlast it.
    int32_t aspect = 0, customRate = 0, customVideoRate = 0;
    QSize customFrame;
    std::unique_ptr<TfrmExport> frm;
    QStringList messages;
    int answer = kDlgOk;
    int shutdowns = 0;
    QString converted, convertTip;
    // -99 marks that no export has reported yet. Tests that export in a loop set it again before
    // each round, so that an old success cannot pass for a new one.
    int32_t convertResult = -99;
};

} // namespace

// Walks through what the dialog fills in on being shown and what it changes afterwards. The
// project is 16:9 and two seconds long, and the save folder is empty, which is why the frame reads
// 1920 x 1080 and the name takes number 1.
TEST_F(Windows, ShowsTheShippedFormatsAndTheirSettings) {
    addClip();
    frm->show();
    EXPECT_EQ(frm->category(), TfrmExport::catVideo);
    EXPECT_EQ(frm->formats().videos.size(), 9);
    EXPECT_EQ(frm->formats().audios.size(), 5);
    EXPECT_EQ(frm->selectedIndex(), 0);
    EXPECT_EQ(g_VideoParam.strExt, "mp4");
    EXPECT_EQ(frm->lblFrameSize->text(), "1920 x 1080");
    EXPECT_EQ(frm->lblTotalTime->text(), "00:00:02.00");
    EXPECT_FALSE(frm->lblOutSize->text().isEmpty());
    EXPECT_EQ(frm->edSaveName->text(), "MyVideo_1");
    EXPECT_TRUE(frm->lblAudios->isVisible()); // the clip has sound
    EXPECT_FALSE(frm->lblSubtitle->isVisible());
    // Another quality moves the bit rate and the estimate.
    const QString before = frm->lblOutSize->text();
    // click() goes through the button's clicked signal as a user's press does; setChecked() would
    // change the mark without emitting it.
    frm->rdHigh->click();
    EXPECT_EQ(g_VideoParam.nQuality, 2);
    EXPECT_NE(frm->lblOutSize->text(), before);
    // The estimate shown is the one of the chosen settings and the project's length.
    EXPECT_TRUE(
        frm->lblOutSize->text().startsWith(FormatByteSize(ex::EstimateOutputBytes(g_VideoParam, 2000000))))
        << frm->lblOutSize->text().toStdString();
    // The audio category selects a sound format and names the file for sound.
    frm->SelectCategory(TfrmExport::catAudio);
    EXPECT_TRUE(g_VideoParam.bAudio);
    EXPECT_EQ(g_VideoParam.strExt, "mp3");
    EXPECT_EQ(frm->edSaveName->text(), "MyAudio_1");
    // A sound file has no picture, so the frame size row disappears with the change of category.
    EXPECT_FALSE(frm->lblFrameSize->isVisible());
}

// The subtitle file's default name follows the interface language, as the video and sound names
// do: "Subtitles_<time>" in English, "字幕_<time>" in Chinese.
TEST_F(Windows, TheSubtitleFilesNameFollowsTheInterfaceLanguage) {
    addClip();
    frm->show();
    // The dialog takes the time from the real clock, so only the shape can be checked: an
    // underscore and fourteen digits at the end, as in _20260102030405.
    const QRegularExpression stamp(QStringLiteral("_\\d{14}$"));
    frm->SelectCategory(TfrmExport::catSubtitle);
    EXPECT_TRUE(frm->edSaveName->text().startsWith(QStringLiteral("Subtitles_")))
        << frm->edSaveName->text().toStdString();
    EXPECT_TRUE(stamp.match(frm->edSaveName->text()).hasMatch());
    g_strLangFile = ProgramDataDir() + "Lang/Chinese(Simplified).ini";
    // The default name is made when a category is chosen. Going to video and back makes the dialog
    // build it again, now from the Chinese texts.
    frm->SelectCategory(TfrmExport::catVideo);
    frm->SelectCategory(TfrmExport::catSubtitle);
    EXPECT_TRUE(frm->edSaveName->text().startsWith(QStringLiteral("字幕_")))
        << frm->edSaveName->text().toStdString();
    EXPECT_TRUE(stamp.match(frm->edSaveName->text()).hasMatch());
}

TEST_F(Windows, NameFieldRefusesIllegalCharacters) {
    frm->show();
    frm->edSaveName->setText("ab");
    frm->edSaveName->setFocus();
    // The refusal acts on typing, so real key events are sent. Of the three keys only x is
    // accepted, and "ab" becomes "abx". Text put in with setText is not filtered, which the next
    // test uses to get "a|b" into the field.
    QTest::keyClicks(frm->edSaveName, ":x?");
    EXPECT_EQ(frm->edSaveName->text(), "abx");
}

// Each row spoils one thing and leaves the rest in order, so the single message can be tied to one
// check. The export has to stop with btnExportClick returning false before a progress window is
// run.
TEST_F(Windows, ChecksStopTheExportWithTheirMessage) {
    addClip();
    frm->show();
    struct Case {
        QString name, folder;
        int64_t freeBytes;
        const char* key;
    };
    // A plain file stands where a folder would be needed. Creating "blocker/sub" then fails for
    // every user, even one to whom folder permissions do not apply.
    QFile blocker(QString::fromStdString(dir.file("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString good = QString::fromStdString(dir.path());
    const Case cases[] = {
        {"   ", good, INT64_MAX, "strEmptylName"},
        {"a|b", good, INT64_MAX, "strIllegalName"},
        {"clip", blocker.fileName() + "/sub", INT64_MAX, "strDirCannotCreate"},
        {"clip", good, 0, "strNotEnoughSpace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        messages.clear();
        frm->edSaveName->setText(c.name);
        frm->edSaveDir->setText(c.folder);
        // Replaces the disk query. INT64_MAX gives room for any estimate and 0 for none, whatever
        // the machine running the test has free; b is a copy, so the lambda does not depend on the
        // loop variable.
        frm->freeBytes = [b = c.freeBytes](const QString&) { return b; };
        EXPECT_FALSE(frm->btnExportClick());
        ASSERT_EQ(messages.size(), 1);
        // Were the key missing from the language file, both sides would get the same placeholder
        // and still be equal. The next check rules that out.
        EXPECT_EQ(messages[0], ex::LangText("frmExport", c.key));
        EXPECT_NE(messages[0], "???"); // the shipped language file has the text
        // Only runConvert fills converted, so an empty value shows that the progress window was
        // not reached.
        EXPECT_TRUE(converted.isEmpty());
    }
    EXPECT_EQ(QDir(good).entryList(QDir::Files).size(), 1); // only the blocker
}

TEST_F(Windows, AnEmptyProjectIsToldAndNothingWritten) {
    frm->show();
    frm->edSaveName->setText("nothing");
    // No clip was added, so the export ends at the check for an empty project, although the name
    // and the folder are good.
    EXPECT_FALSE(frm->btnExportClick());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], ex::LangText("frmExport", "strEmptyProject"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("nothing.mp4"))));
}

// Takes the whole path from the button to a playable file. Two clips of two seconds must come out
// as four seconds, which also shows that the export did not stop after the first clip.
TEST_F(Windows, ExportButtonWritesTheFileThroughTheProgressWindow) {
    addClip();
    addClip();
    frm->show();
    const int webm = tileOf(frm->formats().videos, "WEBM");
    ASSERT_GE(webm, 0);
    frm->SelectFormat(webm);
    // Set after SelectFormat, which writes the format's own frame into g_VideoParam and would
    // overwrite this one. The small frame keeps the encoding short.
    g_VideoParam.szFrame = {320, 180};
    // The name is already taken on the disk, so the export must go to holiday_1.webm and leave
    // this file alone.
    QFile existing(QString::fromStdString(dir.file("holiday.webm")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    frm->edSaveName->setText("holiday");
    // The fixture's runConvert waits for the export to end, so by the time this call returns the
    // file is finished and the results are filled in.
    ASSERT_TRUE(frm->btnExportClick());
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    EXPECT_EQ(converted, QString::fromStdString(dir.file("holiday_1.webm")));
    EXPECT_EQ(convertResult, 1);
    EXPECT_EQ(convertTip, ex::LangText("frmConvert", "strExportSuccessful"));
    const vetest::OutputInfo info = vetest::probeOutput(converted.toStdString());
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.videoCodec, "vp9");
    EXPECT_EQ(info.audioCodec, "opus");
    EXPECT_EQ(info.width, 320);
    EXPECT_NEAR(info.videoDuration, 4.0, 0.05);
}

// A GIF made through the dialog and the progress window: the window says a GIF was written.
TEST_F(Windows, AGifExportSaysAGifWasWritten) {
    addClip();
    frm->show();
    const int gif = tileOf(frm->formats().videos, "GIF");
    ASSERT_GE(gif, 0);
    frm->SelectFormat(gif);
    g_VideoParam.szFrame = {160, 90};
    frm->edSaveName->setText("moment");
    ASSERT_TRUE(frm->btnExportClick());
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    EXPECT_EQ(converted, QString::fromStdString(dir.file("moment.gif")));
    EXPECT_EQ(convertResult, 1);
    EXPECT_EQ(convertTip, ex::LangText("frmConvert", "strExportSuccessful_Gif"));
    // Looks at the words themselves, because the comparison above would also hold if the text were
    // missing from the language file on both sides.
    EXPECT_TRUE(convertTip.contains(QLatin1String("GIF"))) << convertTip.toStdString();
}

// Subtitles need no encoder: the progress window gets the cues in the job and writes them itself.
// Cue times are in microseconds, so 1500000 comes out as 00:00:01,500.
TEST_F(Windows, SubtitlesAreWrittenDirectly) {
    const QString path = QString::fromStdString(dir.file("subs.srt"));
    ex::ConvertJob job;
    job.bSubtitle = true;
    job.strSavePath = path;
    job.cues = {{0, 1500000, "Hello"}, {2 * S, 3 * S, "World"}};
    TfrmConvert c(job);
    // Built before show(), so that even a very quick write cannot finish unseen.
    QSignalSpy done(&c, &TfrmConvert::exportDone);
    c.show();
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(c.exportResult(), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with a UTF-8 byte order mark, numbers the cues from 1, ends lines with CR LF
    // and closes each cue with an empty line. The mark is a separate literal because a hex escape
    // takes in every hex digit after it and would swallow the "1".
    EXPECT_EQ(f.readAll(), "\xEF\xBB\xBF"
                           "1\r\n00:00:00,000 --> 00:00:01,500\r\nHello\r\n\r\n"
                           "2\r\n00:00:02,000 --> 00:00:03,000\r\nWorld\r\n\r\n");
    EXPECT_EQ(ex::SubtitleFileText(job.cues, "TXT"), "Hello\r\nWorld\r\n");

    // The same cues go to a folder that does not exist. The window does not create it: the result
    // is 0, and the failure panel shows the text meant for subtitles.
    ex::ConvertJob bad = job;
    bad.strSavePath = QString::fromStdString(dir.file("missing/folder/subs.srt"));
    TfrmConvert failed(bad);
    QSignalSpy failedDone(&failed, &TfrmConvert::exportDone);
    failed.show();
    ASSERT_TRUE(failedDone.wait(5000));
    EXPECT_EQ(failed.exportResult(), 0);
    EXPECT_TRUE(failed.pnFailed->isVisible());
    EXPECT_EQ(failed.tipText(), ex::LangText("frmConvert", "strExportFailed_Subtitle"));
}

// Every kind of export ends with the permissions any new file of the user gets (0666 less the
// umask), so that a video copied to a shared folder or another account can be played there.
TEST_F(Windows, EveryKindOfExportGetsTheModeOfANewFile) {
    addClip();
    frm->show();
    struct Kind {
        TfrmExport::Category category;
        const char* tile;
        const char* ext;
    };
    // One row for each way a media file gets written: video, GIF and sound. Subtitles do not go
    // through a format tile and are checked separately further down.
    const Kind kinds[] = {{TfrmExport::catVideo, "MP4", "mp4"},
                          {TfrmExport::catVideo, "GIF", "gif"},
                          {TfrmExport::catAudio, "MP3", "mp3"}};
    // Two masks show that the mode follows the user's setting and is not a fixed value: 0666 less
    // 022 gives 0644, and 0666 less 077 gives 0600.
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        const QString tag = QString::number(mask, 8);
        // The umask belongs to the whole process, so it also holds for files that other threads
        // create during the export. The old one is kept to be put back at the end of the round.
        const mode_t old = ::umask(mask);
        for (const Kind& k : kinds) {
            frm->SelectCategory(k.category);
            const int tile = tileOf(
                k.category == TfrmExport::catVideo ? frm->formats().videos : frm->formats().audios, k.tile);
            ASSERT_GE(tile, 0) << k.tile;
            frm->SelectFormat(tile);
            g_VideoParam.szFrame = {160, 90};
            // Mask and extension are both part of the name, so no two rounds meet and no number is
            // added to a file name.
            frm->edSaveName->setText(QStringLiteral("shared_%1_%2").arg(tag, k.ext));
            convertResult = -99;
            ASSERT_TRUE(frm->btnExportClick()) << k.tile;
            ASSERT_EQ(convertResult, 1) << k.tile << " " << messages.join("; ").toStdString();
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(converted).constData(), &st), 0) << converted.toStdString();
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << k.tile << " under umask " << tag.toStdString();
        }
        // Subtitle files, as the dialog's progress window writes them.
        ex::ConvertJob job;
        job.bSubtitle = true;
        job.strSavePath = QString::fromStdString(dir.file("subs_" + tag.toStdString() + ".srt"));
        job.cues = {{0, 1500000, "Hello"}};
        TfrmConvert c(job);
        QSignalSpy done(&c, &TfrmConvert::exportDone);
        c.show();
        ASSERT_TRUE(done.wait(5000));
        ::umask(old);
        ASSERT_EQ(c.exportResult(), 1);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(job.strSavePath).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << "subtitles under umask " << tag.toStdString();
    }
    // QDir::Hidden adds the dot files to the ordinary ones and does not leave the ordinary ones
    // out. The exported files are therefore filtered away, and what remains would be a temporary
    // file left behind.
    QStringList hidden = QDir(QString::fromStdString(dir.path())).entryList(QDir::Hidden | QDir::Files);
    hidden.erase(
        std::remove_if(hidden.begin(), hidden.end(), [](const QString& n) { return !n.startsWith('.'); }),
        hidden.end());
    EXPECT_TRUE(hidden.isEmpty()) << "no temporary file stays: " << hidden.join(", ").toStdString();
}

// An export that fails on a full disk says so, and where; the user is not sent to pack the
// project for support. A subtitle file too says why it was not written.
TEST_F(Windows, AFullDiskIsToldAsAFullDiskWithItsFolder) {
    addClip();
    frm->show();
    // Video, GIF, sound: each through the dialog and its progress window, onto a "full disk".
    std::vector<QLabel*> steps;
    // Takes the place of the fixture's version in order to note which support labels are visible.
    // They are looked at before close(), since closing hides them all.
    frm->runConvert = [&](TfrmConvert& c) {
        c.openPath = [](const QString&) {};
        c.show();
        QSignalSpy done(&c, &TfrmConvert::exportDone);
        EXPECT_TRUE(done.wait(120000));
        convertResult = c.exportResult();
        convertTip = c.tipText();
        steps.clear();
        for (QLabel* l : {c.lblStep1, c.lblStep1Tip, c.lblStep2})
            if (l->isVisible())
                steps.push_back(l);
        c.close();
    };
    const QString folder = QDir::toNativeSeparators(QString::fromStdString(dir.path()));
    // A file size limit stands in for the full disk here: it is told as the limit it is.
    const QString said = ex::LangText("VE_ERROR_TYPE", "strOutputTooLarge").replace("%s", folder);
    // Every string contains the empty string, so with an empty text the contains() check below
    // would pass for any message.
    ASSERT_FALSE(said.isEmpty());
    for (const char* tile : {"MP4", "GIF", "MP3"}) {
        const bool sound = QLatin1String(tile) == QLatin1String("MP3");
        frm->SelectCategory(sound ? TfrmExport::catAudio : TfrmExport::catVideo);
        frm->SelectFormat(tileOf(sound ? frm->formats().audios : frm->formats().videos, tile));
        g_VideoParam.szFrame = {160, 90};
        frm->edSaveName->setText(QStringLiteral("full_%1").arg(tile));
        convertResult = -99;
        {
            // With a limit of 0 no file of this process can grow at all. The inner block keeps the
            // limit to this one export, so the checks after it run without it.
            FileSizeLimit full(0);
            ASSERT_TRUE(full.set());
            // True here means that the export was started and the progress window was run. Whether
            // it succeeded is told by convertResult alone.
            ASSERT_TRUE(frm->btnExportClick()) << tile;
        }
        EXPECT_NE(convertResult, 1) << tile;
        EXPECT_TRUE(convertTip.contains(said)) << tile << ": " << convertTip.toStdString();
        EXPECT_TRUE(steps.empty()) << tile << ": the user is sent to pack the project for support";
    }
    // The engine's last error is shared state; cleared here so that it does not turn up in the
    // message of a later failure.
    ex::ClearEngineError();

    // A name too long for the disk is told as such, never as a full disk.
    EXPECT_EQ(ex::FileErrorText(ENAMETOOLONG, "/w/long.mp4"),
              ex::LangText("VE_ERROR_TYPE", "strOutputNameTooLong").replace("%s", "/w/long.mp4"));
    // A full disk and a size limit concern the place, so their texts name the folder "/w". A name
    // that is too long concerns the file, so that text names the whole path.
    EXPECT_EQ(ex::FileErrorText(ENOSPC, "/w/big.mp4"),
              ex::LangText("VE_ERROR_TYPE", "strOutputDiskFull").replace("%s", "/w"));
    EXPECT_EQ(ex::FileErrorText(EFBIG, "/w/big.mp4"),
              ex::LangText("VE_ERROR_TYPE", "strOutputTooLarge").replace("%s", "/w"))
        << "a file size limit is told as such, never as a full disk";
    EXPECT_TRUE(ex::FileErrorText(EIO, "/w/x.mp4").isEmpty()) << "other faults keep the engine's words";
}

// No export runs here: WMCLOSEEXPORT is called directly with the result an export would have
// reported, and the countdown is stepped by hand. The test thus needs neither an encoder nor a
// minute of waiting.
TEST_F(Windows, ShutDownOnlyAfterASuccessAndTheCountdownCanBeCancelled) {
    ex::ConvertJob job;
    job.strSavePath = QString::fromStdString(dir.file("x.mp4"));
    job.param.strExt = "mp4";
    {
        TfrmConvert c(job);
        c.shutdown = [this] {
            ++shutdowns;
            return true;
        };
        c.cmbFinishAction->setCurrentIndex(1);
        c.WMCLOSEEXPORT(-3); // failed
        EXPECT_FALSE(c.TimerShutDown->isActive());
        // The window itself was not shown, so isVisible() would be false in any case.
        // isVisibleTo() asks whether the panel would appear together with its window.
        EXPECT_TRUE(c.pnFailed->isVisibleTo(&c));
        EXPECT_TRUE(c.tipText().startsWith(ex::LangText("frmConvert", "strExportFailed")));
        EXPECT_TRUE(c.tipText().contains("-3"));
    }
    {
        TfrmConvert c(job);
        c.shutdown = [this] {
            ++shutdowns;
            return true;
        };
        c.cmbFinishAction->setCurrentIndex(1);
        c.WMCLOSEEXPORT(1);
        EXPECT_TRUE(c.TimerShutDown->isActive());
        EXPECT_EQ(c.m_nTotalShutdown, 60);
        // The countdown starts at 60, so 59 ticks leave 1 and nothing has been requested yet.
        // Cancelling at this last moment must still stop it.
        for (int i = 0; i < 59; ++i)
            c.TimerShutDownTimer();
        EXPECT_EQ(c.m_nTotalShutdown, 1);
        EXPECT_EQ(shutdowns, 0);
        c.btnCancelShutdownClick();
        EXPECT_FALSE(c.TimerShutDown->isActive());
        EXPECT_EQ(shutdowns, 0);
    }
    {
        TfrmConvert c(job);
        c.shutdown = [this] {
            ++shutdowns;
            return true;
        };
        c.cmbFinishAction->setCurrentIndex(1);
        c.WMCLOSEEXPORT(1);
        // The sixtieth tick makes the request and stops the timer. The two blocks above left
        // shutdowns at 0, so the count of 1 comes from this window.
        for (int i = 0; i < 60; ++i)
            c.TimerShutDownTimer();
        EXPECT_EQ(shutdowns, 1);
        EXPECT_FALSE(c.TimerShutDown->isActive());
    }
}

TEST_F(Windows, ResultTextsFollowTheOutputKind) {
    using ex::OutputKind;
    // The "no audio" text needs both a sound output and false for the fourth argument. The GIF
    // calls further down pass false as well and still get their ordinary texts.
    const QString noAudio = ex::ExportResultText(false, 0, OutputKind::Audio, false, QString()).message;
    EXPECT_EQ(noAudio, ex::LangText("frmConvert", "strExportFailed_NoAudio"));
    // The tail joins the engine's words in brackets and the result code: "boom" with -4 begins
    // with "(boom)," and ends with ":-4". With the result 0 the code is left out, and with 1 the
    // whole tail is.
    const ex::ResultText withEngine = ex::ExportResultText(false, -4, OutputKind::Video, true, "boom");
    EXPECT_TRUE(withEngine.suffix.startsWith("(boom),"));
    EXPECT_TRUE(withEngine.suffix.endsWith(":-4"));
    EXPECT_EQ(ex::ExportResultText(true, 0, OutputKind::Video, true, QString()).message,
              ex::LangText("frmConvert", "strCancelExport"));
    EXPECT_TRUE(ex::ExportResultText(false, 1, OutputKind::Audio, true, QString()).suffix.isEmpty());
    // No code of the engine's: no ",Error code:0" tail.
    EXPECT_TRUE(ex::ExportResultText(false, 0, OutputKind::Video, true, QString()).suffix.isEmpty());
    EXPECT_EQ(ex::ExportResultText(false, 0, OutputKind::Video, true, "why").suffix, "(why)");

    // The kind follows the format's extension.
    TVideoParam p;
    for (const auto& [ext, kind] : {std::pair{"mp4", OutputKind::Video}, std::pair{"GIF", OutputKind::Gif},
                                    std::pair{"gif", OutputKind::Gif}, std::pair{"mp3", OutputKind::Audio}}) {
        p.strExt = QString::fromLatin1(ext);
        EXPECT_EQ(ex::OutputKindOf(p), kind) << ext;
    }
    // Every message names what was written: a GIF's, in each language, says "GIF" and never
    // what a video's says.
    for (const char* lang : {"English", "Chinese(Simplified)"}) {
        SCOPED_TRACE(lang);
        // The texts are read when the functions are called, so the table below has to be built
        // after the switch, anew for each language. The fixture's destructor clears the setting
        // again.
        g_strLangFile = ProgramDataDir() + "Lang/" + lang + ".ini";
        const struct {
            QString gif, video;
        } said[] = {
            {ex::ExportResultText(false, 1, OutputKind::Gif, false, QString()).message,
             ex::ExportResultText(false, 1, OutputKind::Video, true, QString()).message},
            {ex::ExportResultText(true, 0, OutputKind::Gif, false, QString()).message,
             ex::ExportResultText(true, 0, OutputKind::Video, true, QString()).message},
            {ex::ExportResultText(false, -4, OutputKind::Gif, false, QString()).message,
             ex::ExportResultText(false, -4, OutputKind::Video, true, QString()).message},
            {ex::CancelQuestion(OutputKind::Gif), ex::CancelQuestion(OutputKind::Video)},
        };
        for (const auto& s : said) {
            EXPECT_TRUE(s.gif.contains(QLatin1String("GIF"))) << s.gif.toStdString();
            EXPECT_NE(s.gif, s.video);
        }
        EXPECT_EQ(said[0].gif, ex::LangText("frmConvert", "strExportSuccessful_Gif"));
    }
}

TEST_F(Windows, AdvancedSettingsSaveTheCustomFrame) {
    addClip();
    frm->show();
    TfrmFormatParam* fp = frm->formatParam();
    fp->show();
    // The custom size is the last entry of the list, after the fixed sizes.
    const int custom = fp->cmbFrameSize->count() - 1;
    fp->cmbFrameSize->setCurrentIndex(custom);
    // setCurrentIndex() from code does not emit activated, which is a signal for the user's own
    // choice. It is sent by hand so that the panel for the custom size opens.
    emit fp->cmbFrameSize->activated(custom);
    EXPECT_TRUE(fp->pnCustomSize->isVisible());
    fp->edCustomWidth->setText("640");
    fp->edCustomHeight->setText("100"); // below the limit: brought to 240 on OK
    fp->btnOKClick();
    EXPECT_EQ(g_VideoParam.szFrame.cx, 640);
    EXPECT_EQ(g_VideoParam.szFrame.cy, 240);
}

TEST_F(Windows, AMissingMaterialStopsTheExport) {
    // A copy is used because the file is about to be deleted, and the clip from testMedia() serves
    // other tests too.
    const QString copy = QString::fromStdString(dir.file("gone.mp4"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(vetest::testMedia().clip), copy));
    MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    t.FAddVideoInfo.nTotalTime = 2 * S;
    t.FAddVideoInfo.strPath = copy;
    t.strMaterialPath = copy;
    ASSERT_TRUE(ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1));
    // Removed only after the tile has been accepted, so that the timeline holds a path with no
    // file behind it. The check before the export has to find this and name the path.
    ASSERT_TRUE(QFile::remove(copy));
    frm->show();
    frm->edSaveName->setText("lost");
    EXPECT_FALSE(frm->btnExportClick());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(copy)) << messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.file("lost.mp4"))));
}

TEST_F(Windows, ShownProgressNeverGoesBackAcrossParts) {
    addClip();
    addClip();
    PTimeLineItem mainRow = nullptr;
    for (PTimeLineItem r : *g_ListItem)
        if (r->nType == Material_TYPE_VIDEO)
            mainRow = r;
    ASSERT_TRUE(mainRow && mainRow->lstItem);
    // SnapshotParts takes what is selected, so selecting both clips makes two parts, each with its
    // own file.
    for (TImageVideo* item : *mainRow->lstItem)
        item->SetSelected(true);
    ex::ConvertJob job;
    job.nExportType = 1;
    job.param = g_VideoParam;
    frm->show(); // fresh MP4 settings
    // Copied again because showing the dialog has just put the default format's settings into
    // g_VideoParam; the copy taken before it may hold those of an earlier test.
    job.param = g_VideoParam;
    job.param.szFrame = {640, 360};
    job.projectFrame = {1920, 1080};
    // Serves as a pattern for the parts: part.mp4 becomes part_1.mp4 and part_2.mp4.
    job.strSavePath = QString::fromStdString(dir.file("part.mp4"));
    job.parts = ex::SnapshotParts(g_ListItem);
    ASSERT_EQ(job.parts.size(), 2);
    TfrmConvert c(job);
    QSignalSpy done(&c, &TfrmConvert::exportDone);
    c.show();
    QList<double> shown;
    QSet<QString> titles;
    // qWait lets the export's signals arrive, and the progress handler is called by hand to get a
    // sample about every 10 ms. The loop ends with exportDone and has no time limit of its own.
    while (done.isEmpty()) {
        QTest::qWait(10);
        c.TimerProgressTimer();
        shown << c.shownPercent();
        if (done.isEmpty())
            titles.insert(c.lblTitle->text());
    }
    EXPECT_EQ(c.exportResult(), 1);
    // Equal neighbours count as sorted, so the progress may stand still but must not drop when the
    // second part begins. The check that the last value is above 0 keeps a list of zeros from
    // passing.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // While a part is written the title names it.
    const QString prefix = ex::LangText("frmMain", "popOption_ExportPart", "Export selected part") + " - ";
    // One of the two names is enough, since a short part can be over between two samples.
    bool namedPart = false;
    for (const QString& t : titles)
        namedPart |= t == prefix + "part_1.mp4" || t == prefix + "part_2.mp4";
    EXPECT_TRUE(namedPart) << QStringList(titles.values()).join(" | ").toStdString();
    EXPECT_GT(shown.last(), 0.0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.file("part_1.mp4"))));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir.file("part_2.mp4"))));
}

TEST_F(Windows, FailureHelpPacksTheProjectAndOpensOnlyWebPages) {
    ex::ConvertJob job;
    job.strSavePath = QString::fromStdString(dir.file("x.mp4"));
    job.param.strExt = "mp4";
    TfrmConvert c(job);
    int archived = 0;
    QUrl service;
    QList<QUrl> opened;
    c.archiveProject = [&] { ++archived; };
    // Captured by reference, so the loop below can change the address the window gets without
    // setting the hook again.
    c.customerServiceUrl = [&] { return service; };
    c.openUrl = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    c.show();
    // Measured after show() and before the failure, so the difference is the room made for the
    // help.
    const int heightBefore = c.height();
    c.WMCLOSEEXPORT(-3);
    ASSERT_TRUE(c.pnFailed->isVisible());
    for (QLabel* l : {c.lblStep1, c.lblStep1Tip, c.lblStep2, c.lblStep2Tip1, c.lblStep2Tip2})
        EXPECT_TRUE(l->isVisible()) << l->text().toStdString();
    // The window grows so that the help sits between the message and the button.
    EXPECT_GT(c.height(), heightBefore);
    EXPECT_GE(c.btnFailed->y(), c.pnFailed->geometry().bottom());
    EXPECT_LE(c.btnFailed->geometry().bottom(), c.height());
    EXPECT_TRUE(c.lblErrorCode->text().contains("-3"));

    // Emitting the signal reaches the link's handler without having to find the link's place in
    // the laid-out text.
    emit c.lblStep1Tip->linkActivated("#");
    EXPECT_EQ(archived, 1);

    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://support.example.org/help", true},
        {"http://support.example.org/", true},
        {"file:///usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://support.example.org/", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& k : cases) {
        opened.clear();
        service = QUrl(QString::fromLatin1(k.url));
        emit c.lblStep2Tip1->linkActivated("#");
        EXPECT_EQ(opened.size(), k.opens ? 1 : 0) << k.url;
        if (k.opens && !opened.isEmpty()) {
            EXPECT_EQ(opened.first(), service);
        }
    }
    c.close();
}

// A failure that names a long path (a deep folder, a long file name) shows all of it: the message
// and the error text wrap inside the window, inside the path where it is wider than the room, and
// the window grows for their lines instead of cutting them at its edge.
TEST_F(Windows, AFailureWithALongPathShowsAllOfItInsideTheWindow) {
    // The folder is not created, as only its name matters. The long runs have no spaces to break
    // at, and the wide characters test the measuring differently from the narrow f.
    const QString folder = QString::fromStdString(dir.file("")) + QString(60, QChar(0x957F)) + '/' +
                           QString(120, u'f') + '/' + QString(60, QChar(0x6587));
    const QString path = folder + "/clip.mp4";
    // The three names, the two separators between them and "/clip.mp4" make 251 characters even
    // before the temporary folder's own path is counted.
    ASSERT_GE(path.size(), 250);
    struct Case {
        const char* name;
        int fileError; // 0: the engine's own error names the path
        QString shownPath;
    } cases[] = {{"engine detail", 0, path},
                 {"file size limit", EFBIG, folder},
                 {"name too long", ENAMETOOLONG, path}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // An error from the round before must not mix with this one. The new error is set before
        // WMCLOSEEXPORT, which builds the message from it.
        ex::ClearEngineError();
        if (k.fileError)
            ex::SetEngineFileError(k.fileError, path);
        else
            ex::SetEngineError(2, path);
        ex::ConvertJob job;
        job.strSavePath = path;
        job.param.strExt = "mp4";
        TfrmConvert c(job);
        c.show();
        c.WMCLOSEEXPORT(-3);
        ASSERT_TRUE(c.pnFailed->isVisible());
        EXPECT_TRUE(c.lblTip->text().contains(k.shownPath)) << c.lblTip->text().toStdString();
        EXPECT_TRUE(c.lblErrorCode->text().contains(k.shownPath)) << c.lblErrorCode->text().toStdString();
        for (QLabel* l : {c.lblTip, c.lblErrorCode}) {
            auto* wrapped = dynamic_cast<TWrappedLabel*>(l);
            ASSERT_TRUE(wrapped);
            const QStringList lines = wrapped->wrappedLines(l->width());
            EXPECT_GE(lines.size(), 3) << "the path wraps";
            // Joined without a separator, the lines must give back the text exactly, so a break
            // may neither drop nor add a character. A space at a break therefore stays on its
            // line, and each line is trimmed before its width is measured.
            EXPECT_EQ(lines.join(QString()), l->text()) << "every character is on a line";
            const QFontMetrics fm(l->font());
            for (const QString& line : lines)
                EXPECT_LE(fm.horizontalAdvance(line.trimmed()), l->width()) << line.toStdString();
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "room for every line";
            // Worked out from the font alone, so that an error in the label's own heightForWidth()
            // would not go unnoticed.
            EXPECT_GE(l->height(), lines.size() * fm.height());
            // The error text lies inside the failure panel, so its position is converted to the
            // window's coordinates before the two are compared.
            const QRect inWindow(l->mapTo(&c, QPoint(0, 0)), l->size());
            EXPECT_TRUE(c.rect().contains(inWindow)) << l->objectName().toStdString();
        }
        EXPECT_TRUE(c.pnFailed->rect().contains(c.lblErrorCode->geometry()));
        EXPECT_GT(c.pnFailed->y(), c.lblTip->geometry().bottom()) << "the help stays below the message";
        EXPECT_GE(c.btnFailed->y(), c.pnFailed->geometry().bottom());
        EXPECT_LE(c.btnFailed->geometry().bottom(), c.height());
        c.close();
    }
    ex::ClearEngineError();
}

TEST_F(Windows, ExportWindowsCarryAShadowThatFollowsThem) {
    // The shadow is a top-level window of its own, so it is looked up by class name and by place:
    // 6 pixels beyond the window on each side. A window at 100,100 of 400 x 300 needs one at 94,94
    // of 412 x 312. A shadow that did not follow is not found.
    auto shadowOf = [](const QWidget& w) -> QWidget* {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->inherits("TfrmShadow") && top->isVisible() &&
                top->geometry() == w.geometry().adjusted(-6, -6, 6, 6))
                return top;
        return nullptr;
    };
    frm->show();
    EXPECT_TRUE(shadowOf(*frm));
    ex::ConvertJob job;
    job.strSavePath = QString::fromStdString(dir.file("x.mp4"));
    job.param.strExt = "mp4";
    {
        TfrmConvert c(job, frm.get());
        c.show();
        ASSERT_TRUE(shadowOf(c));
        c.move(c.x() + 40, c.y() + 30);
        c.WMCLOSEEXPORT(-3); // the window grows for the failure help; the shadow goes with it
        EXPECT_TRUE(shadowOf(c));
        c.close();
    }
    frm->hide();
    EXPECT_FALSE(shadowOf(*frm));
}

// The file is called "private holiday" so that any trace of the user's name for it can be searched
// for in the events. Those may carry the kind of output, the format and the outcome.
TEST_F(Windows, UsageEventsCountTheExportButtonAndTheOutcomeByRoleOnly) {
    std::vector<std::string> events;
    DCreateInstance("p", "n", "1", "", "", 0, "en", "", 0, "", 0);
    TrackingSetLogSink([&](const std::string& line) { events.push_back(line); });
    frm->show();
    const int webm = tileOf(frm->formats().videos, "WEBM");
    ASSERT_GE(webm, 0);
    frm->SelectFormat(webm);
    frm->edSaveName->setText("private holiday");
    EXPECT_FALSE(frm->btnExportClick()); // the empty project stops it after the press is counted

    ex::ConvertJob job;
    job.strSavePath = QString::fromStdString(dir.file("private holiday.mp3"));
    job.param.strExt = "mp3";
    {
        TfrmConvert c(job);
        c.WMCLOSEEXPORT(-3);
    }
    // The sink holds a reference to the local list, so it is taken away before the list goes out
    // of scope.
    TrackingSetLogSink(nullptr);
    DDestroyInstance(0);
    // One event for the press and one for the outcome. The check is fatal because the lines below
    // index into the list.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find("ExportButton video,webm"), std::string::npos) << events[0];
    EXPECT_NE(events[1].find("ExportResult audio,failed,"), std::string::npos) << events[1];
    for (const std::string& e : events)
        EXPECT_EQ(e.find("holiday"), std::string::npos) << e;
}

TEST_F(Windows, ClickingTheShownTabKeepsTheChosenSettings) {
    addClip();
    frm->show();
    ASSERT_EQ(frm->category(), TfrmExport::catVideo);
    frm->rdHigh->click();
    ASSERT_EQ(g_VideoParam.nQuality, ex::kQualityHigh);
    // This tab is already the chosen one. The click must neither uncheck it nor select the
    // category anew, which would bring back the standard quality.
    frm->lblVideos->click();
    EXPECT_TRUE(frm->lblVideos->isChecked());
    EXPECT_TRUE(frm->rdHigh->isChecked());
    EXPECT_EQ(g_VideoParam.nQuality, ex::kQualityHigh);
    // Another tab does choose afresh.
    frm->lblAudios->click();
    EXPECT_EQ(frm->category(), TfrmExport::catAudio);
    EXPECT_EQ(g_VideoParam.nQuality, ex::kQualityStandard);
}

} // namespace ExportWindowsTest_cpp
