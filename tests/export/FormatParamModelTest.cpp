// The output settings of a format: loading a format file, fresh settings, the user's choices,
// saving, and the failed load that must not leave the previous format's lists behind.
#include "export/FormatParamModel.h"

#include "support/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QFile>

namespace FormatParamModelTest_cpp {

namespace {

using namespace ex;

// A video format with the lists the cases need: the 16:9 sizes have their default among the
// choices, the bit-rate default (5000) is not among its choices, the frame rates lack 12.
const char* kVideoPf = R"(; test format
[Main]
ExtName=MP4
MediaType=video
[Parameter]
vcodec={"vcodec", "c", "libx264", "libx264", "mpeg4"}
s={"s", "size", "1920x1080", "1920x1080", "1280x720", "640x360"}
s_11={"s_11", "size", "1080x1080", "1080x1080", "720x720"}
b={"b", "rate", "5000", "2000", "4000"}
r={"r", "fps", "25", "24", "25", "30"}
acodec={"acodec", "c", "aac", "aac", "mp3"}
ar={"ar", "rate", "44100", "32000", "44100", "48000"}
ab={"ab", "rate", "128", "96", "128", "192"}
ac={"ac", "channels", "2", "2"}
[1920x1080]
b=5000,6000,9000,12000
High=9000
Standard=6000
Low=5000
[1280x720]
b=2000,3000,4000
High=4000
Standard=3000
Low=2000
[960x540]
b=1000,1500,2500
High=2500
Standard=1500
Low=1000
)";

// Each test gets its own fixture object, so the temporary directory, the project values and the
// model start fresh. The model works on the fixture's own variables: a test sets aspect or
// customFrame and the model sees it at the next call, and what the model changes, such as
// hasCustomFrame or param, is read back here. The two callbacks record what the model reports, in
// shown and failedPaths.
class FormatParam : public testing::Test {
protected:
    void SetUp() override {
        pf = QString::fromStdString(dir.file("MP4.pf"));
        write(pf, kVideoPf);
        model.onProjectRatioAndFps = [this](int w, int h, float fps) {
            shown = QStringLiteral("%1x%2@%3").arg(w).arg(h).arg(fps);
        };
        model.onLoadFailed = [this](const QString& path) { failedPaths << path; };
    }
    // The ASSERT only leaves this helper, so after a failed open the test itself runs on.
    // WriteOnly truncates, so a second write to the same path replaces the format file. The QFile
    // closes at the end of the function, which puts the text on disk before the model reads it.
    static void write(const QString& path, const char* text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString file(const char* name) const { return QString::fromStdString(dir.file(name)); }

    vetest::TempDir dir;
    QString pf;
    int32_t aspect = 0;
    QSize customFrame{0, 0};
    int32_t customFrameRate = 0, customVideoRate = 0;
    bool hasCustomFrame = false;
    TVideoParam param;
    // Must stay below the variables it is built from: members are initialized in declaration order
    // and destroyed in reverse, so the project values and param exist before the model and outlive
    // it.
    FormatParamModel model{
        ProjectOutput{aspect, customFrame, customFrameRate, customVideoRate, hasCustomFrame}, param};
    QString shown;
    QStringList failedPaths;
};

// In a list line the third field is the default and the fields after it are the choices. For r
// that gives the default 25 and the choices 24, 25 and 30, so the selected text is 25 although 24
// comes first. The size and rate lists also get a closing "Customize" entry.
TEST_F(FormatParam, LoadsAVideoFormatIntoItsLists) {
    ASSERT_TRUE(model.LoadFormatParam(pf));
    // The file says MP4; the model keeps the extension in lower case.
    EXPECT_EQ(model.m_strCurrentExt, "mp4");
    EXPECT_FALSE(model.m_bIsAudio);
    EXPECT_EQ(model.cmbVideoCode.items, QStringList({"libx264", "mpeg4"}));
    EXPECT_EQ(model.cmbFrameSize.items, QStringList({"1920x1080", "1280x720", "640x360", "Customize"}));
    EXPECT_EQ(model.cmbFrameSize.text(), "1920x1080");
    // The frame-size list set the flag: the missing bit-rate default is not inserted, the first
    // rate is selected, and the flag is clear again for the frame rates.
    EXPECT_EQ(model.cmbVideoRate.items, QStringList({"2000", "4000", "Customize"}));
    EXPECT_EQ(model.cmbVideoRate.itemIndex, 0);
    EXPECT_EQ(model.cmbFrameRate.items, QStringList({"24", "25", "30", "Customize"}));
    EXPECT_EQ(model.cmbFrameRate.text(), "25");
    EXPECT_EQ(model.cmbAudioSample.text(), "44100");
    // The ac line offers only 2, yet the list of a video format starts with a mono entry.
    EXPECT_EQ(model.cmbChannels.items, QStringList({"1 (Mono)", "2"}));
    EXPECT_EQ(model.cmbChannels.text(), "2");
    EXPECT_TRUE(failedPaths.isEmpty());
}

// The aspect is read again at each load: 0 takes the plain s list, 3 takes s_11. An aspect without
// a list in the file is no load failure; only the custom entry is left to choose.
TEST_F(FormatParam, ProjectAspectChoosesTheSizeList) {
    aspect = 3;
    ASSERT_TRUE(model.LoadFormatParam(pf));
    EXPECT_EQ(model.cmbFrameSize.items, QStringList({"1080x1080", "720x720", "Customize"}));
    aspect = 4; // no "s_34" list in this file
    ASSERT_TRUE(model.LoadFormatParam(pf));
    EXPECT_EQ(model.cmbFrameSize.items, QStringList({"Customize"}));
}

// The default size 1920x1080 leads to the section of that name, whose rates replace the 2000 and
// 4000 that loading took from the b line. The selected rate is then the section's Standard value,
// 6000, and not the b default of 5000.
TEST_F(FormatParam, FreshSettingsForA169Project) {
    ASSERT_TRUE(model.LoadFormatParam(pf));
    model.SetDefaultParam();
    EXPECT_EQ(param.szFrame.cx, 1920);
    EXPECT_EQ(param.szFrame.cy, 1080);
    EXPECT_EQ(param.fFps, 25);
    EXPECT_EQ(param.nVideoRate, 6000); // the section's standard level
    EXPECT_EQ(model.cmbVideoRate.items, QStringList({"5000", "6000", "9000", "12000", "Customize"}));
    EXPECT_EQ(model.cmbVideoRate.text(), "6000");
    EXPECT_EQ(param.nAudioSample, 44100);
    EXPECT_EQ(param.nChannels, 2);
    EXPECT_EQ(param.nAudioRate, 128);
    EXPECT_EQ(param.strVCode, "libx264");
    EXPECT_EQ(param.strACode, "aac");
    EXPECT_EQ(param.strExt, "mp4");
    EXPECT_EQ(param.nQuality, 1);
    EXPECT_EQ(param.bAudio, 0);
    EXPECT_FALSE(model.custom.sizeVisible);
}

TEST_F(FormatParam, BitRatesOfAFrameSizeUseTheLandscapeSectionOrASimilarOne) {
    ASSERT_TRUE(model.LoadFormatParam(pf));
    // A portrait frame has no section of its own name; its sides are swapped, so 1080 x 1920 reads
    // [1920x1080].
    model.LoadVideoRateByFrameSize(pf, 1080, 1920);
    EXPECT_EQ(model.m_nHighVideoRate, 9000);
    EXPECT_EQ(model.cmbVideoRate.items.first(), "5000");
    model.LoadVideoRateByFrameSize(pf, 1000, 562); // no own section: 960 x 540
    EXPECT_EQ(model.m_nLowVideoRate, 1000);
    EXPECT_EQ(model.cmbVideoRate.items, QStringList({"1000", "1500", "2500", "Customize"}));
    EXPECT_EQ(model.cmbVideoRate.text(), "1500");   // the standard level
    model.LoadVideoRateByFrameSize(pf, 3000, 3000); // no own section: 1920 x 1080
    EXPECT_EQ(model.m_nHighVideoRate, 9000);
    // With no file to read, the high level still has the value the call before gave.
    model.LoadVideoRateByFrameSize(file("missing.pf"), 1280, 720);
    EXPECT_EQ(model.m_nHighVideoRate, 9000);
}

TEST_F(FormatParam, GifGetsTwelveFramesAsACustomRate) {
    // The temporary QByteArray lives until the end of the full statement, so the pointer from
    // constData() is valid during the write.
    write(pf, QByteArray(kVideoPf).replace("ExtName=MP4", "ExtName=gif").constData());
    ASSERT_TRUE(model.LoadFormatParam(pf));
    model.SetDefaultParam();
    EXPECT_EQ(param.fFps, 12);
    // 12 is not among 24, 25 and 30, so the rate can only be shown through the custom entry and
    // its edit.
    EXPECT_TRUE(model.IsCustomSelected(model.cmbFrameRate));
    EXPECT_EQ(model.custom.frameRate, "12");
    EXPECT_TRUE(model.custom.frameRateVisible);
    // Saving has to take the rate from the custom edit, since the text of the selected entry is no
    // number. The project callback gets the same 12.
    model.SaveParamFromeCtrl();
    EXPECT_EQ(param.fFps, 12);
    EXPECT_EQ(shown, "1920x1080@12");
}

// 1280x720 is in the s list, so the project no longer needs a custom frame: the flag is cleared
// and the custom bit rate of 3500 is dropped to 0 in favour of the section's 3000. The project's
// frame rate of 30 is still used.
TEST_F(FormatParam, ProjectFrameThatIsListedEndsTheCustomFrame) {
    hasCustomFrame = true;
    customFrame = QSize(1280, 720);
    customFrameRate = 30;
    customVideoRate = 3500;
    ASSERT_TRUE(model.LoadFormatParam(pf));
    model.SetDefaultParam();
    EXPECT_FALSE(hasCustomFrame);
    EXPECT_EQ(customVideoRate, 0);
    EXPECT_EQ(param.szFrame.cx, 1280);
    EXPECT_EQ(param.fFps, 30);
    EXPECT_EQ(param.nVideoRate, 3000); // the standard level of 1280 x 720
    EXPECT_EQ(model.cmbFrameSize.text(), "1280x720");
}

// 1000x562 is in no size list, so the custom frame stays and fills the edits. The project's rate
// of 1800 wins over a section's standard level, and as it is not a listed rate it goes to the
// custom entry too.
TEST_F(FormatParam, ProjectFrameThatIsNotListedShowsTheCustomEntry) {
    aspect = kAspectCustom;
    hasCustomFrame = true;
    customFrame = QSize(1000, 562);
    customVideoRate = 1800;
    ASSERT_TRUE(model.LoadFormatParam(pf));
    model.SetDefaultParam();
    EXPECT_TRUE(hasCustomFrame);
    EXPECT_EQ(param.nVideoRate, 1800);
    EXPECT_TRUE(model.custom.sizeVisible);
    EXPECT_EQ(model.custom.width, "1000");
    EXPECT_EQ(model.custom.height, "562");
    EXPECT_TRUE(model.IsCustomSelected(model.cmbVideoRate));
    EXPECT_EQ(model.custom.videoRate, "1800");
    // The round trip: size and rate must come back from the edits unchanged.
    model.SaveParamFromeCtrl();
    EXPECT_EQ(param.szFrame.cx, 1000);
    EXPECT_EQ(param.szFrame.cy, 562);
    EXPECT_EQ(param.nVideoRate, 1800);
}

// The entry "1 (Mono)" is more than a number, and its index is 0, so neither the whole text nor
// the index can be stored; the saved value must be the channel count.
TEST_F(FormatParam, ChannelChoiceIsSavedAsItsCount) {
    ASSERT_TRUE(model.LoadFormatParam(pf));
    model.SetDefaultParam();
    model.cmbChannels.itemIndex = 0; // "1 (Mono)"
    model.SaveParamFromeCtrl();
    EXPECT_EQ(param.nChannels, 1);
    model.cmbChannels.itemIndex = 1;
    model.SaveParamFromeCtrl();
    EXPECT_EQ(param.nChannels, 2);
}

TEST_F(FormatParam, QualityPicksItsBitRateOrTheCustomEntry) {
    ASSERT_TRUE(model.LoadFormatParam(pf));
    model.SetDefaultParam();
    model.SetSelectQuality(kQualityHigh, true);
    EXPECT_EQ(model.cmbVideoRate.text(), "9000");
    EXPECT_FALSE(model.custom.videoRateVisible);
    // Set by hand because the file's own low level, 5000, is a listed rate and would select a
    // normal entry.
    model.m_nLowVideoRate = 4500; // not a listed rate
    model.SetSelectQuality(kQualityLow, true);
    EXPECT_TRUE(model.IsCustomSelected(model.cmbVideoRate));
    EXPECT_EQ(model.custom.videoRate, "4500");
    EXPECT_TRUE(model.custom.videoRateVisible);
    model.SaveParamFromeCtrl();
    EXPECT_EQ(param.nVideoRate, 4500);
    EXPECT_EQ(param.nQuality, kQualityLow);
}

// The levels here are 5000, 6000 and 9000. SetDefaultParam must run first, because it loads the
// section's rates; in the list that loading alone leaves, indexOf would find neither 5000 nor 9000
// and return -1.
TEST_F(FormatParam, ChosenBitRateMovesTheQuality) {
    ASSERT_TRUE(model.LoadFormatParam(pf));
    model.SetDefaultParam();
    model.VideoRateChosen(int(model.cmbVideoRate.items.indexOf("5000"))); // the low level exactly
    EXPECT_EQ(model.m_nQuality, kQualityLow);
    model.VideoRateChosen(int(model.cmbVideoRate.items.indexOf("9000"))); // the high level exactly
    EXPECT_EQ(model.m_nQuality, kQualityHigh);
    // 5500 matches no level; lying above low (5000) and not above standard (6000), it counts as
    // standard.
    model.CustomVideoRateEdited("5500");
    EXPECT_EQ(model.m_nQuality, kQualityStandard);
}

TEST_F(FormatParam, ChoosingASizeReloadsItsRatesAndTheCustomEntryFillsTheEdits) {
    hasCustomFrame = true;
    ASSERT_TRUE(model.LoadFormatParam(pf));
    model.SetDefaultParam();
    model.FrameSizeChosen(1); // 1280x720
    EXPECT_FALSE(hasCustomFrame);
    EXPECT_EQ(model.m_nHighVideoRate, 4000);
    // The custom entry is the last one, hence count() - 1. Choosing it starts the edits from the
    // size selected before, so the user changes 1280 x 720 instead of filling empty fields.
    model.FrameSizeChosen(model.cmbFrameSize.count() - 1);
    EXPECT_TRUE(model.custom.sizeVisible);
    EXPECT_EQ(model.custom.width, "1280"); // from the previous choice
    EXPECT_EQ(model.custom.height, "720");
    model.FrameRateChosen(model.cmbFrameRate.count() - 1);
    EXPECT_EQ(model.custom.frameRate, "25");
}

// No format is loaded here, so these checks do not depend on a file. Both methods return the text
// the edit should show: an accepted value comes back as it is, a refused one is replaced. On
// leaving, a width of 100 is raised to 240 and a bit rate of 999999 is cut to 204800.
TEST_F(FormatParam, TypingAndLeavingTheCustomEdits) {
    EXPECT_EQ(model.CustomValueTyped(CustomEdit::Width, "1280"), "1280");
    EXPECT_EQ(model.CustomValueTyped(CustomEdit::Width, "2000"), "1280");
    EXPECT_EQ(model.CustomValueLeft(CustomEdit::Width, "100"), "240");
    EXPECT_EQ(model.CustomValueLeft(CustomEdit::VideoRate, "999999"), "204800");
    EXPECT_EQ(model.CustomValueTyped(CustomEdit::FrameRate, "75"), "25");
}

TEST_F(FormatParam, SavedSettingsShowAgain) {
    ASSERT_TRUE(model.LoadFormatParam(pf));
    model.SetDefaultParam();
    model.FrameSizeChosen(2); // 640x360
    model.cmbAudioCode.itemIndex = 1;
    model.cmbAudioRate.selectText("192");
    model.SaveParamFromeCtrl();
    // A copy is needed because the next SetDefaultParam writes into param. That call also moves
    // the controls back to the defaults, so the checks below pass only if SetParamToCtrl really
    // restores the choices.
    const TVideoParam saved = param;
    model.SetDefaultParam();
    model.SetParamToCtrl(saved);
    EXPECT_EQ(model.cmbFrameSize.text(), "640x360");
    EXPECT_EQ(model.cmbAudioCode.text(), "mp3");
    EXPECT_EQ(model.cmbAudioRate.text(), "192");
    model.SaveParamFromeCtrl();
    EXPECT_EQ(param.szFrame.cx, 640);
    EXPECT_EQ(param.strACode, "mp3");
    // Compared with the saved value and not with a number, since 640x360 has no section of its own
    // in the file.
    EXPECT_EQ(param.nVideoRate, saved.nVideoRate);
}

TEST_F(FormatParam, AudioFormatHasNoVideoLists) {
    const QString mp3 = file("MP3.pf");
    // The acodec line ends after its default and lists no choices, yet mp3 must still be selected
    // and saved: here the missing default does get into the list. The ac line names both counts,
    // so they stay plain "1" and "2".
    write(mp3, "[Main]\nExtName=mp3\nMediaType=Audio\n[Parameter]\nacodec={\"a\",\"b\",\"mp3\"}\n"
               "ac={\"a\",\"b\",\"2\",\"1\",\"2\"}\n");
    ASSERT_TRUE(model.LoadFormatParam(mp3));
    EXPECT_TRUE(model.m_bIsAudio);
    EXPECT_FALSE(model.videoCtrlEnabled);
    EXPECT_TRUE(model.cmbFrameSize.isEmpty());
    EXPECT_EQ(model.cmbChannels.items, QStringList({"1", "2"}));
    model.SetDefaultParam();
    EXPECT_NE(param.bAudio, 0);
    EXPECT_TRUE(param.strVCode.isEmpty());
    EXPECT_EQ(param.strACode, "mp3");
    EXPECT_EQ(param.szFrame.cx, 0);
}

// A format file that cannot be loaded, after a good one: reported, and nothing of the good one left.
TEST_F(FormatParam, FailedLoadLeavesNoListOfThePreviousFormat) {
    const QString noExt = file("NOEXT.pf");
    write(noExt, "[Main]\nMediaType=video\n[Parameter]\nvcodec={\"a\",\"b\",\"x\",\"x\"}\n");
    const QString questionMarks = file("Q.pf");
    write(questionMarks, "[Main]\nExtName=???\n");
    // Four ways to fail: no ExtName, an ExtName of question marks, a file that was never written,
    // and an empty path.
    for (const QString& bad : {noExt, questionMarks, file("missing.pf"), QString()}) {
        failedPaths.clear();
        // A good load comes first in each round, and the ASSERT below proves the lists were
        // filled; otherwise finding them empty later would show nothing.
        ASSERT_TRUE(model.LoadFormatParam(pf));
        model.SetDefaultParam();
        ASSERT_FALSE(model.cmbVideoCode.isEmpty());
        EXPECT_FALSE(model.LoadFormatParam(bad)) << bad.toStdString();
        // Exactly one report for each failed load, with the path as it was passed in, even when
        // that is empty.
        EXPECT_EQ(failedPaths, QStringList({bad}));
        for (const ChoiceList* list :
             {&model.cmbVideoCode, &model.cmbFrameSize, &model.cmbVideoRate, &model.cmbFrameRate,
              &model.cmbAudioCode, &model.cmbAudioSample, &model.cmbAudioRate, &model.cmbChannels})
            EXPECT_TRUE(list->isEmpty()) << bad.toStdString();
        EXPECT_TRUE(model.m_strCurrentExt.isEmpty());
        // param still holds mp4, libx264 and aac from the good format, so fresh settings after the
        // failure must clear them too.
        model.SetDefaultParam();
        EXPECT_TRUE(param.strExt.isEmpty());
        EXPECT_TRUE(param.strVCode.isEmpty());
        EXPECT_TRUE(param.strACode.isEmpty());
    }
}

// The lists are already filled when the text changes, so the existing entries have to be renamed
// in place. Choosing the renamed entry must still open the custom edit, which means it is not
// recognized by the word "Customize".
TEST_F(FormatParam, CustomizeTextRenamesTheCustomEntries) {
    ASSERT_TRUE(model.LoadFormatParam(pf));
    model.SetDefaultParam();
    model.SetCustomizeText("自定义");
    EXPECT_EQ(model.cmbFrameSize.items.last(), "自定义");
    EXPECT_EQ(model.cmbFrameRate.items.last(), "自定义");
    EXPECT_EQ(model.cmbVideoRate.items.last(), "自定义");
    model.FrameRateChosen(model.cmbFrameRate.count() - 1);
    EXPECT_TRUE(model.custom.frameRateVisible);
}

} // namespace

} // namespace FormatParamModelTest_cpp
