/*
 * Checks the rules that decide what an import takes and in which order. A filter text is turned
 * into a list of extensions, which then judges single paths and steers ScanFolder through a folder
 * tree. Other cases cover the extensions that are refused, listed as failures or offered to the
 * converter. The last two deal with photos: RotatedCopyPath names the upright copy and
 * MakeExifRotatedCopy writes it if the picture needs turning.
 */
#include "media/ImportRules.h"
#include "MediaTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ImportRulesTest_cpp {

using namespace mdtest;

TEST(ImportRules, NaturalSortPutsNumericTitlesFirstByValue) {
    QStringList files{"/m/10.mp4", "/m/a.mp4", "/n/9.mp4", "/m/b/2.mp4"};
    // Only the file name decides, not the folder: 2, 9 and 10 come from three different folders.
    // Compared as text, "10" would come before "9".
    md::SortImportList(files);
    EXPECT_EQ(files, (QStringList{"/m/b/2.mp4", "/n/9.mp4", "/m/10.mp4", "/m/a.mp4"}));
}

TEST(ImportRules, FilterMatchesWholeExtensionsOnly) {
    // The text alternates between a label and its patterns, parted by bars. Extensions come from
    // the patterns, not the label, and are put in capitals; *.* adds none.
    const QStringList exts =
        md::FilterExtensions(QStringLiteral("Media files (*.mp4;*.mov)|*.mp4;*.mov;*.JPG|All|*.*"));
    EXPECT_EQ(exts, (QStringList{".MP4", ".MOV", ".JPG"}));
    // ".mp" and ".p4" are pieces of ".MP4", so a plain text search in the list would wrongly let
    // them through. In "/a/dir.mp4/x" the dot belongs to the folder.
    struct Case {
        const char* path;
        bool passes;
    } cases[] = {
        {"/a/clip.mp4", true}, {"/a/clip.MP4", true},   {"/a/photo.jpg", true},
        {"/a/clip.mp", false}, {"/a/clip.p4", false},   {"/a/clip.mp4x", false},
        {"/a/noext", false},   {"/a/dir.mp4/x", false}, {"/a/clip.mov", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(md::ExtensionPassesFilter(QString::fromUtf8(c.path), exts), c.passes) << c.path;
}

TEST(ImportRules, RefusedAndFailureListExtensions) {
    EXPECT_TRUE(md::IsRefusedExtension("/a/x.qsv"));
    EXPECT_TRUE(md::IsRefusedExtension("/a/x.QLV"));
    EXPECT_FALSE(md::IsRefusedExtension("/a/x.mp4"));
    EXPECT_FALSE(md::IsShownInFailureList("/a/x.kux"));
    EXPECT_TRUE(md::IsShownInFailureList("/a/x.bin"));
    EXPECT_TRUE(md::IsOfferedToConverter("/a/x.qlv"));
    EXPECT_FALSE(md::IsOfferedToConverter("/a/x.bin"));
}

TEST(ImportRules, DefaultFilterHasMediaAndTheDialogForm) {
    const QString filter = md::ImportFilterText();
    const QStringList exts = md::FilterExtensions(filter);
    for (const char* e : {".MP4", ".MP3", ".PNG", ".JPG", ".GIF", ".SRT", ".WAV"})
        EXPECT_TRUE(exts.contains(QString::fromLatin1(e))) << e;
    // The label's own bracket is replaced by the full pattern list, blanks replace the semicolons,
    // and ";;" parts the groups, as Qt's file dialogs expect.
    EXPECT_TRUE(md::QtDialogFilter(QStringLiteral("Media (*.mp4)|*.mp4;*.mov|All|*.*"))
                    .startsWith(QStringLiteral("Media (*.mp4 *.mov);;All (*.*)")));
}

TEST(ImportRules, FolderScanRecursesAndSurvivesLinkLoops) {
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath("sub/deeper"));
    for (const char* f : {"a.mp4", "skip.txt", "sub/b.MOV", "sub/deeper/c.mp4", ".hidden.mp4"})
        ASSERT_TRUE(writeBytes(root + "/" + f, "x"));
    // A link back to the root inside the tree, and a second way into "sub".
    ASSERT_TRUE(QFile::link(root, root + "/sub/deeper/loop"));
    ASSERT_TRUE(QFile::link(root + "/sub", root + "/again"));
    const QStringList exts{".MP4", ".MOV"};
    QStringList files;
    md::ScanFolder(root, exts, files, true);
    QStringList names;
    for (const QString& f : files)
        names.append(QDir(root).relativeFilePath(f));
    // The four are a.mp4, .hidden.mp4, b.MOV and c.mp4. The last two may be reported under "sub"
    // or under "again", so the test fixes the count and names just the two files at the root.
    names.sort();
    // Each real file once, whichever way it was reached first.
    EXPECT_EQ(names.size(), 4) << names.join(",").toStdString();
    EXPECT_TRUE(names.contains(".hidden.mp4"));
    EXPECT_TRUE(names.contains("a.mp4"));

    QStringList flat;
    md::ScanFolder(root, exts, flat, false);
    EXPECT_EQ(flat.size(), 2); // a.mp4 and .hidden.mp4: no sub-folders
}

TEST(ImportRules, RotatedCopiesAreUniquePerSourcePath) {
    // The folder is given once with and once without a closing slash; both must lead to the same
    // PictureTemp folder.
    const QString a = md::RotatedCopyPath("/cfg/", "/one/photo.jpg");
    const QString b = md::RotatedCopyPath("/cfg", "/two/photo.jpg");
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith("/cfg/PictureTemp/photo_"));
    EXPECT_TRUE(b.startsWith("/cfg/PictureTemp/photo_"));
    // The name depends on nothing but the arguments, so importing the same photo again leads to
    // the same copy.
    EXPECT_EQ(a, md::RotatedCopyPath("/cfg/", "/one/photo.jpg"));
    EXPECT_NE(md::RotatedCopyPath("/cfg", QStringLiteral("/照片/旅行/photo.jpg")),
              md::RotatedCopyPath("/cfg", QStringLiteral("/照片/春节/photo.jpg")));
}

TEST(ImportRules, ExifRotatedJpegGetsAnUprightCopy) {
    QTemporaryDir dir;
    const QString src = dir.filePath("turned.jpg");
    // Orientation 6: the stored picture must be turned 90° clockwise to be upright.
    ASSERT_TRUE(writeJpegWithOrientation(src, 80, 40, 6));
    const QString copy = md::RotatedCopyPath(dir.path(), src);
    ASSERT_TRUE(md::MakeExifRotatedCopy(src, copy));
    QImageReader reader(copy);
    // With automatic turning on, the reader would hide a copy whose pixels were never turned but
    // which still has its orientation tag.
    reader.setAutoTransform(false);
    const QImage upright = reader.read();
    ASSERT_FALSE(upright.isNull());
    // The stored 80 x 40 picture becomes 40 x 80 after a quarter turn.
    EXPECT_EQ(upright.size(), QSize(40, 80));
    // Turned clockwise, the red left half of the stored picture lies at the top.
    EXPECT_GT(qRed(upright.pixel(20, 10)), 200);
    EXPECT_GT(qBlue(upright.pixel(20, 70)), 200);

    const QString plain = dir.filePath("plain.jpg");
    ASSERT_TRUE(writeJpegWithOrientation(plain, 80, 40, 1));
    // Orientation 1 is already upright, so false here means that no copy is needed; a missing
    // source gives false as well.
    EXPECT_FALSE(md::MakeExifRotatedCopy(plain, dir.filePath("PictureTemp/none.jpg")));
    EXPECT_FALSE(md::MakeExifRotatedCopy(dir.filePath("missing.jpg"), dir.filePath("PictureTemp/m.jpg")));
}

} // namespace ImportRulesTest_cpp
