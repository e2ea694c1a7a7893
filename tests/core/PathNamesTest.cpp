/*
 * Checks the text rules for file names, paths and URLs, and the choice of a free project name on
 * disk. Most cases are plain string work on paths that need not exist. Only the project name test
 * creates files, in a temporary folder that is removed when the test ends.
 */
#include "core/PathNames.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace PathNamesTest_cpp {

TEST(PathNames, NameHelpersTable) {
    // Dots in a folder name do not count as an extension. One trailing slash is dropped before the
    // last component is taken, so a double slash leaves an empty name. The domain is cut after
    // ".com", which turns "a.com.cn" into "a.com"; without ".com" or the separator the input comes
    // back unchanged.
    struct Case {
        QString actual;
        const char* expected;
    } const cases[] = {
        {GetFileExtUpper("/a/b/clip.mp4"), "MP4"},
        {GetFileExtUpper("/a/b.dir/clip"), ""},
        {GetFileExtUpper("song.tar.Gz"), "GZ"},
        {GetFileExtUpper("noext."), ""},
        {GetFileTitle("/a/b/clip.final.mp4"), "clip.final"},
        {GetFileTitle("/a/b.dir/clip"), "clip"},
        {GetFileTitle("clip"), "clip"},
        {GetCleanFileTitle("/x/wh?at??.mp4"), "what"},
        {GetLastPathComponent("/home/u/Videos/"), "Videos"},
        {GetLastPathComponent("/home/u/Videos"), "Videos"},
        {GetLastPathComponent("/home/u/Videos//"), ""},
        {FileNameFromUrl("https://cdn.x.com/a/b/My%20Clip%202.zip"), "My Clip 2.zip"},
        {FileNameFromUrl("C:\\dl\\pack.zip"), "pack.zip"},
        {FileNameFromUrl("plain"), "plain"},
        {ExtractUrlDomain("https://api.example.com/v1/list", "://"), "api.example.com"},
        {ExtractUrlDomain("https://api.example.org/v1", "://"), "https://api.example.org/v1"},
        {ExtractUrlDomain("api.example.com/v1", "://"), "api.example.com/v1"},
        {ExtractUrlDomain("http://a.com.cn/x", "://"), "a.com"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
}

TEST(PathNames, ValidNamesAndAudioExtensions) {
    // An empty name passes, so a true result does not mean that there is a name at all.
    EXPECT_TRUE(IsValidFileName(""));
    EXPECT_TRUE(IsValidFileName(QString::fromUtf8("我的 项目 (1)")));
    for (const char* bad : {"a|b", "a\"b", "a/b", "a\\b", "a:b", "a?b", "a*b", "a<b", "a>b"})
        EXPECT_FALSE(IsValidFileName(bad)) << bad;

    for (const char* ext : {"mp3", "MP2", "aac", "Flac", "wav", "wma", "au", "m4a", "ac3", "amr", "ra", "m4r",
                            "m4b", "mka", "voc", "aiff"})
        EXPECT_TRUE(IsAudioFileExt(ext)) << ext;
    // The extension is expected without its dot, and "aif" is not accepted although "aiff" is.
    for (const char* ext : {"mp4", "", ".mp3", "ogg", "aif"})
        EXPECT_FALSE(IsAudioFileExt(ext)) << ext;
}

TEST(PathNames, UniqueProjectNameSkipsExistingFiles) {
    QTemporaryDir dir;
    for (const char* name : {"Demo_1.pve", "Demo_2.pve", "Other_1.pve"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Numbers 1 and 2 are taken for this prefix, and Other_1.pve does not count because its prefix
    // differs.
    EXPECT_EQ(MakeUniqueProjectName(dir.path(), "Demo"), "Demo_3.pve");
    EXPECT_EQ(MakeUniqueProjectName(dir.path() + "/", "New"), "New_1.pve");
}

TEST(PathNames, NumericTitlesSortAsNumbers) {
    // The calls below pass indexes into this list. Folder and extension play no part in the
    // number: "/m/007.png" counts as 7.
    const QStringList list = {"/m/10.mp4",   "/m/9.jpg",   "/m/clip.mp4",
                              "/m/Clip.mp4", "/m/007.png", "/m/-1.png"};
    EXPECT_GT(CompareNumericNames(list, 0, 1), 0); // 10 after 9
    EXPECT_LT(CompareNumericNames(list, 1, 0), 0);
    EXPECT_EQ(CompareNumericNames(list, 1, 1), 0);
    EXPECT_LT(CompareNumericNames(list, 4, 1), 0); // 7 before 9
    EXPECT_NE(CompareNumericNames(list, 2, 3), 0); // case matters
    EXPECT_LT(CompareNumericNames(list, 5, 1), 0); // "-1" is text: "-" sorts before "9" in the C locale
}

} // namespace PathNamesTest_cpp
