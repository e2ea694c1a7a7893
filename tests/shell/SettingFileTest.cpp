/*
 * Exercises reading and writing the common settings and the selected language, which share one INI
 * file on disk. A test seeds the file with raw text or with a first write, calls the read and
 * write functions, then looks at the stored keys through a separate MemIniFile or a second read
 * into a new struct. The rule behind many of the checks is that the file has several owners, so a
 * write may replace its own keys but must leave the others as they are on disk at that moment.
 * Reading takes a default name and a default folder, which fill in whatever the file lacks.
 */
#include "shell/SettingFile.h"
#include "core/MemIniFile.h"
#include "support/ShellTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace SettingFileTest_cpp {

namespace {
class SettingFileTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each one starts with an empty folder that is
    // removed again afterwards, and no settings carry over between tests.
    QTemporaryDir dir;
    QString path() const { return SettingFilePath(dir.path()); }
};
} // namespace

TEST_F(SettingFileTest, MissingFileReadsNothingAndFirstWriteHoldsTheMainWindowKeys) {
    TCommonSettings s;
    s.strExportSaveName = "keep";
    // A missing file returns false and leaves the struct alone: the name stays "keep" although
    // "MyVideo" was passed as the default. Defaults are filled in only once there is a file to
    // read.
    EXPECT_FALSE(ReadCommonSettings(path(), s, "MyVideo", "/home/u/Desktop/Vantelo/"));
    EXPECT_EQ(s.strExportSaveName, "keep");
    EXPECT_TRUE(s.strSaveDir.isEmpty());

    s.strExportSaveDir = "/data/out";
    // Set so that the file shows both spellings of a flag: this one must be stored as "1", while
    // the untouched line-count flag must be stored as "0".
    s.bClickNewCorner = true;
    ASSERT_TRUE(WriteCommonSettings(path(), s));
    const QByteArray bytes = readTextFile(path());
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
    const MemIniFile ini(path());
    for (const char* key :
         {"SaveName", "ExportSaveDir", "SaveCompressDir", "SaveLineCount", "bClickNewCorner",
          "TimeLine_Sequence", "TimeLineColor_Video", "TimeLineColor_RecordAudio"})
        EXPECT_TRUE(ini.valueExists("Common", key)) << key;
    // The save folder belongs to the save-folder window.
    for (const char* key : {"TextTimeLineCount", "MusicTimeLineCount", "SavePveProjectDir", "SaveDir"})
        EXPECT_FALSE(ini.valueExists("Common", key)) << key;
    EXPECT_EQ(ini.readString("Common", "bClickNewCorner"), "1");
    EXPECT_EQ(ini.readString("Common", "SaveLineCount"), "0");
    // The test never sets this list, so the string is what a default struct writes.
    EXPECT_EQ(ini.readString("Common", "TimeLine_Sequence"), "25,3,24,2,9,1,10,6,0,4,26");
}

TEST_F(SettingFileTest, RoundTripKeepsKeysOfOtherOwners) {
    // The seed mixes keys that the common write does not own, inside [Common] and in other
    // sections, with one value (the text track count) that the read does pick up.
    writeTextFile(path(), "[Common]\r\nSavePveProjectDir=/p/projects\r\nTextTimeLineCount=3\r\n"
                          "[Language]\r\nSelected=English\r\n[StartGuide]\r\nOwnKey=x\r\n");
    TCommonSettings s;
    ASSERT_TRUE(ReadCommonSettings(path(), s, "MyVideo", "/d/Vantelo/"));
    EXPECT_EQ(s.nTextTrackCount, 3);
    // The seed has no music count, so this is the default of 1, next to the 3 read from the file
    // for text.
    EXPECT_EQ(s.nMusicTrackCount, 1);
    EXPECT_EQ(s.strExportSaveName, "MyVideo");
    EXPECT_EQ(s.strExportSaveDir, "/d/Vantelo/");
    // With neither folder key in the file, the one default folder serves for both exports and
    // projects.
    EXPECT_EQ(s.strSaveDir, "/d/Vantelo/");
    s.bSaveLineCount = true;
    s.arrTimeLineColor[7] = 0x123456;
    ASSERT_TRUE(WriteCommonSettings(path(), s));
    // The language goes into the same file right after the common write, so the checks below cover
    // both writers leaving each other's keys alone.
    ASSERT_TRUE(WriteSelectedLanguage(path(), "German"));

    const MemIniFile ini(path());
    EXPECT_EQ(ini.readString("Common", "SavePveProjectDir"), "/p/projects");
    EXPECT_EQ(ini.readString("StartGuide", "OwnKey"), "x");
    EXPECT_EQ(ini.readString("Common", "TextTimeLineCount"), "3");
    EXPECT_EQ(ReadSelectedLanguage(path()), "German");

    TCommonSettings back;
    ASSERT_TRUE(ReadCommonSettings(path(), back, "MyVideo", "/d/Vantelo/"));
    EXPECT_TRUE(back.bSaveLineCount);
    EXPECT_EQ(back.arrTimeLineColor[7], 0x123456);
    // Only entry 7 was changed; entry 0 must come back with its default, which shows that the
    // colours are stored one by one without shifting.
    EXPECT_EQ(back.arrTimeLineColor[0], 986378);

    // A later [Common] write keeps the language choice.
    ASSERT_TRUE(WriteCommonSettings(path(), back));
    EXPECT_EQ(ReadSelectedLanguage(path()), "German");
}

// Each case stores a single key, so the other two columns also check the defaults. A flag is true
// for any nonzero number here, so both 1 and -1 turn it on, and text that is no number ("yes",
// "abc", "red") falls back to the default instead of failing the read.
TEST_F(SettingFileTest, ValuesAndDefaults) {
    struct Case {
        const char* line;
        bool saveLineCount;
        int textTracks;
        int colourVideo;
    } cases[] = {
        {"SaveLineCount=1", true, 1, 986378},        {"SaveLineCount=-1", true, 1, 986378},
        {"SaveLineCount=0", false, 1, 986378},       {"SaveLineCount=yes", false, 1, 986378},
        {"TextTimeLineCount=abc", false, 1, 986378}, {"TimeLineColor_Video=red", false, 1, 986378},
        {"TimeLineColor_Video=255", false, 1, 255},
    };
    for (const Case& c : cases) {
        // Each pass overwrites the same path, so the read has to see the new content and not the
        // previous case's.
        writeTextFile(path(), QByteArray("[Common]\n") + c.line + "\n");
        TCommonSettings s;
        ASSERT_TRUE(ReadCommonSettings(path(), s, "MyVideo", "/d/"));
        EXPECT_EQ(s.bSaveLineCount, c.saveLineCount) << c.line;
        EXPECT_EQ(s.nTextTrackCount, c.textTracks) << c.line;
        EXPECT_EQ(s.arrTimeLineColor[0], c.colourVideo) << c.line;
    }
}

// The export folder is handed over exactly as stored, while the project folder gets a closing
// slash if it lacks one: "/home/u/Videos" gives "/home/u/Videos" and "/home/u/Videos/". An empty
// entry counts as absent, and both take the default.
TEST_F(SettingFileTest, SaveFolderAlwaysEndsWithItsSeparator) {
    struct Case {
        const char* saveDir;
        const char* dialog;
        const char* global;
    } cases[] = {
        {"/home/u/Videos", "/home/u/Videos", "/home/u/Videos/"},
        {"/home/u/Videos/", "/home/u/Videos/", "/home/u/Videos/"},
        {"", "/d/Vantelo/", "/d/Vantelo/"},
    };
    for (const Case& c : cases) {
        writeTextFile(path(), QByteArray("[Common]\nSaveDir=") + c.saveDir + "\n");
        TCommonSettings s;
        ASSERT_TRUE(ReadCommonSettings(path(), s, "MyVideo", "/d/Vantelo/"));
        EXPECT_EQ(s.strExportSaveDir, c.dialog) << c.saveDir;
        EXPECT_EQ(s.strSaveDir, c.global) << c.saveDir;
    }
}

// The project save folder and the export folder are two settings: an export folder never moves
// where projects go, and a write of the main window's keys never puts back a save folder it
// read earlier.
TEST_F(SettingFileTest, ExportFolderAndSaveFolderAreKeptApart) {
    // The export folder falls back to SaveDir and then to the default, but SaveDir never falls
    // back to the export folder. In the last case the empty ExportSaveDir yields the raw "/p",
    // while the project folder becomes "/p/".
    struct Case {
        const char* lines;
        const char* exportDir;
        const char* saveDir;
    } cases[] = {
        {"SaveDir=/p/\nExportSaveDir=/e/", "/e/", "/p/"},
        {"SaveDir=/p/", "/p/", "/p/"}, // exports went to the save folder while they were one setting
        {"ExportSaveDir=/e/", "/e/", "/d/Vantelo/"},
        {"SaveDir=/p\nExportSaveDir=", "/p", "/p/"},
    };
    for (const Case& c : cases) {
        writeTextFile(path(), QByteArray("[Common]\n") + c.lines + "\n");
        TCommonSettings s;
        ASSERT_TRUE(ReadCommonSettings(path(), s, "MyVideo", "/d/Vantelo/"));
        EXPECT_EQ(s.strExportSaveDir, c.exportDir) << c.lines;
        EXPECT_EQ(s.strSaveDir, c.saveDir) << c.lines;
    }

    // Read at start, then the save-folder window stores a new pick; the main window's write at
    // close keeps that pick and stores its export folder under its own key.
    writeTextFile(path(), "[Common]\r\nSaveDir=/old/\r\n");
    TCommonSettings s;
    // From here the struct holds "/old/" as its save folder; if the later write stored that field,
    // it would undo the pick made in between.
    ASSERT_TRUE(ReadCommonSettings(path(), s, "MyVideo", "/d/Vantelo/"));
    MemIniFile picked(path());
    picked.writeString("Common", "SaveDir", "/chosen/");
    ASSERT_TRUE(picked.updateFile());
    MemIniFile::forgetCached(path());
    s.strExportSaveDir = "/videos/";
    ASSERT_TRUE(WriteCommonSettings(path(), s));
    TCommonSettings back;
    ASSERT_TRUE(ReadCommonSettings(path(), back, "MyVideo", "/d/Vantelo/"));
    EXPECT_EQ(back.strSaveDir, "/chosen/");
    EXPECT_EQ(back.strExportSaveDir, "/videos/");
}

TEST_F(SettingFileTest, WriterReadsTheFileAtTheMomentItWrites) {
    TCommonSettings s;
    ASSERT_TRUE(WriteCommonSettings(path(), s));
    // Another program (the start page, a tool) writes in between.
    MemIniFile other(path());
    other.writeString("Common", "SavePveProjectDir", "/later");
    ASSERT_TRUE(other.updateFile());
    // The struct is the same as in the first write, so a writer working from the content it knew
    // then would drop the key added since.
    ASSERT_TRUE(WriteCommonSettings(path(), s));
    EXPECT_EQ(MemIniFile(path()).readString("Common", "SavePveProjectDir"), "/later");
}

} // namespace SettingFileTest_cpp
