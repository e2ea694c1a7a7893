// Material packages unpacked from real ZIP files: the layout per kind, code page 936 names, and the
// refusals that keep everything inside the material folder (".." and absolute names, links, bombs).
#include "media/NetMaterialArchive.h"
#include "media/NetMaterialCache.h"
#include "media/NetMaterialTileInfo.h"
#include "media/ZipMaker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace NetPackageTest_cpp {

using mdtest::writeZip;
using mdtest::ZipEntry;

namespace {

QStringList filesBelow(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

TEST(NetPackage, RefusedEntryNamesNeverLeaveTheFolder) {
    struct Case {
        const char* label;
        ZipEntry bad;
    };
    const Case cases[] = {
        {"parent", {"../escape.txt", "x"}},
        {"nested parent", {"a/../../escape.txt", "x"}},
        {"backslash parent", {"a\\..\\..\\escape.txt", "x"}},
        {"absolute", {"/tmp/escape.txt", "x"}},
        {"drive", {"C:/escape.txt", "x"}},
        {"symlink", {"link", "/etc/passwd", false, false, true}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/Kind/mat/";
        QDir().mkpath(folder);
        const QString zip = folder + "p.zip";
        ASSERT_TRUE(writeZip(zip, {{"ok.txt", "fine"}, c.bad}));
        const TUnpackResult r = UnpackMaterialPackage(zip, folder);
        EXPECT_FALSE(r.bOk) << c.label;
        EXPECT_FALSE(r.strError.isEmpty()) << c.label;
        // Nothing above the folder, and what came before the bad entry is removed again.
        EXPECT_EQ(filesBelow(dir.path()), QStringList{"Kind/mat/p.zip"}) << c.label;
    }
    EXPECT_EQ(SafeEntryPath("./a//b/c.txt"), "a/b/c.txt");
    EXPECT_EQ(SafeEntryPath("a\\b.frag"), "a/b.frag");
    EXPECT_TRUE(SafeEntryPath("..").isEmpty());
    EXPECT_EQ(SafeEntryPath("a..b/c"), "a..b/c"); // dots inside a name are fine
}

TEST(NetPackage, GbkAndUtf8NamesAreDecoded) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/m/";
    // "转场" in code page 936 without the UTF-8 mark, and "文字" marked as UTF-8.
    const QByteArray gbk("\xD7\xAA\xB3\xA1.txt");
    const QByteArray utf8 = QString::fromUtf8("文字.txt").toUtf8();
    ASSERT_TRUE(writeZip(dir.path() + "/p.zip", {{gbk, "a"}, {utf8, "b", false, true}}));
    const TUnpackResult r = UnpackMaterialPackage(dir.path() + "/p.zip", folder);
    ASSERT_TRUE(r.bOk) << r.strError.toStdString();
    EXPECT_EQ(r.nFiles, 2);
    EXPECT_TRUE(QFile::exists(folder + QString::fromUtf8("转场.txt")));
    EXPECT_TRUE(QFile::exists(folder + QString::fromUtf8("文字.txt")));
    EXPECT_EQ(DecodeEntryName("plain"), "plain");
}

TEST(NetPackage, BombsAreStoppedByTheLimits) {
    QTemporaryDir dir;
    const QString zip = dir.path() + "/bomb.zip";
    // 8 MB of zeros deflate to a few kilobytes: far beyond the ratio limit.
    ASSERT_TRUE(writeZip(zip, {{"zeros.bin", QByteArray(8 << 20, '\0'), true}}));
    ASSERT_LT(QFileInfo(zip).size(), 40000);
    const TUnpackResult r = UnpackMaterialPackage(zip, dir.path() + "/m/");
    EXPECT_FALSE(r.bOk);
    EXPECT_FALSE(QFile::exists(dir.path() + "/m/zeros.bin"));
    // The total and the count of entries.
    TUnpackLimits small;
    small.nMaxTotalBytes = 10;
    ASSERT_TRUE(writeZip(zip, {{"a.txt", QByteArray(11, 'a')}}));
    EXPECT_FALSE(UnpackMaterialPackage(zip, dir.path() + "/n/", small).bOk);
    TUnpackLimits few;
    few.nMaxEntries = 2;
    ASSERT_TRUE(writeZip(zip, {{"1", "1"}, {"2", "2"}, {"3", "3"}}));
    EXPECT_FALSE(UnpackMaterialPackage(zip, dir.path() + "/o/", few).bOk);
    EXPECT_TRUE(UnpackMaterialPackage(zip, dir.path() + "/o/").bOk);
}

// Each kind's package as the catalogue makes it, unpacked and its main file found.
TEST(NetPackage, MainFileByKindAfterUnpacking) {
    struct Case {
        int kind;
        const char* name;
        QList<ZipEntry> entries;
        const char* mainFile; // relative to the material folder; empty: none
    };
    const QList<Case> cases = {
        {2,
         "Warm",
         {{"Warm/", "", false, false, false, true}, {"Warm/Warm.frag", "void main(){}"}},
         "Warm.frag"},
        {1, "Title", {{"Title/config.json", "{}"}, {"Title/bg.png", "p"}}, "config.json"},
        {7, "Wipe", {{"Wipe.jpeg", "j"}}, "Wipe.jpeg"},
        {7, "Fade", {{"Fade/Fade.frag", "f"}}, "Fade/Fade.frag"},
        // A "config.json" deeper than one folder is not a transition's main file.
        {7, "Deep", {{"a/b/config.json", "{}"}}, ""},
        {24, "Shake", {{"config.json", "{}"}, {"a/b/config.json", "{}"}}, "config.json"},
        {3, "Leaves", {{"Leaves/169/leaves.webm", "w"}, {"Leaves/thumb.png", "t"}}, "169/leaves.webm"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        TMaterialNetInfo info;
        info.nType = c.kind;
        info.strName = c.name;
        info.strUrlFile = "http://x/p.zip";
        const QString folder = dir.path() + "/" + c.name + "/";
        QDir().mkpath(folder);
        info.strLocalFile = folder + "p.zip";
        ASSERT_TRUE(writeZip(info.strLocalFile, c.entries));
        const TUnpackResult r = UnpackMaterialPackage(info.strLocalFile, folder, TUnpackLimits(),
                                                      PackageHasOwnFolder(c.kind) ? QString() : c.name);
        ASSERT_TRUE(r.bOk) << c.name << " " << r.strError.toStdString();
        const QString main = NetMaterialMainFile(c.kind, info);
        const QString want = *c.mainFile ? folder + c.mainFile : QString();
        EXPECT_EQ(main, want) << c.name;
        EXPECT_EQ(IsNetMaterialAvailable(c.kind, info, main), !want.isEmpty()) << c.name;
    }
}

TEST(NetPackage, GridAndLabelArithmetic) {
    // 460 px: (460 − 18) ÷ (94 + 20) = 3 columns of 147; the fifth tile (n 4) at 147 + 26.
    const TNetGrid g = NetTileGrid(460, 94);
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.columnWidth, 147);
    EXPECT_EQ(NetTilePosition(4, g, QSize(94, 96), 0), QPoint(173, 118));
    EXPECT_EQ(NetTilePosition(4, g, QSize(94, 96), 30), QPoint(173, 88));
    // Columns below 94 px give up a column; a box narrower than one tile keeps one column.
    EXPECT_EQ(NetTileGrid(18 + 279, 54).columns, 2); // 3 × 93 px
    EXPECT_EQ(NetTileGrid(18 + 282, 54).columns, 3); // 3 × 94 px
    EXPECT_EQ(NetTileGrid(0, 94).columns, 1);
    EXPECT_EQ(NetTileGrid(-50, 94).columns, 1);
    // Labels 80 wide on a 300 px panel: 20 and 130, then a second row; hidden labels take no place.
    const QList<QSize> sizes(4, QSize(80, 16));
    EXPECT_EQ(LayoutCategoryLabels(300, sizes, {true, true, true, true}),
              (QList<QPoint>{{20, 20}, {130, 20}, {20, 46}, {130, 46}}));
    EXPECT_EQ(LayoutCategoryLabels(300, sizes, {true, false, true, true}),
              (QList<QPoint>{{20, 20}, {0, -200}, {130, 20}, {20, 46}}));
    // A label wider than the panel still starts on the first row.
    EXPECT_EQ(LayoutCategoryLabels(100, {QSize(200, 16)}, {true}, 30), (QList<QPoint>{{20, 50}}));
}

// A package is written into a hidden work folder and moved in only when it was accepted: a
// refused one leaves none of its folders, an accepted one replaces the material's earlier
// files, and a work folder that a killed unpacking left (with the mark it wrote) is removed by
// the next one; a look-alike without the mark, or a link of that name, is left with what it holds.
TEST(NetPackage, UnpackingMovesInOnlyAWholePackage) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/mat/";
    QDir().mkpath(folder + ".unpacking-stale/half");
    QFile mark(folder + ".unpacking-stale/.vantelo-unpack-mark");
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.write("Vantelo unpacking .unpacking-stale\n");
    mark.close();
    QDir().mkpath(folder + ".unpacking-notes");
    QDir().mkpath(dir.path() + "/photos");
    for (const QString& kept : {folder + ".unpacking-notes/keep.txt", dir.path() + "/photos/keep.jpg"}) {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(dir.path() + "/photos", folder + ".unpacking-photos"));
    ASSERT_TRUE(writeZip(dir.path() + "/bad.zip", {{"deep/er/a.txt", "a"}, {"deep/../../out.txt", "x"}}));
    EXPECT_FALSE(UnpackMaterialPackage(dir.path() + "/bad.zip", folder).bOk);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              QStringList({".unpacking-notes", ".unpacking-photos"}));
    EXPECT_TRUE(QFileInfo::exists(folder + ".unpacking-notes/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/photos/keep.jpg"));
    QDir(folder + ".unpacking-notes").removeRecursively();
    QFile::remove(folder + ".unpacking-photos");

    QDir().mkpath(folder + "deep");
    QFile old(folder + "deep/old.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_TRUE(writeZip(dir.path() + "/good.zip", {{"deep/er/a.txt", "a"}, {"b.txt", "b"}}));
    const TUnpackResult r = UnpackMaterialPackage(dir.path() + "/good.zip", folder);
    ASSERT_TRUE(r.bOk) << r.strError.toStdString();
    EXPECT_EQ(filesBelow(folder), QStringList({"b.txt", "deep/er/a.txt"}));
}

// Two unpackings into one folder at once (two downloads of a material, or two editors): neither
// takes the other's work folder, which a live unpacking holds; a folder an ended unpacking left
// goes at the next one. Each unpacking reports success only with all of its files in place.
TEST(NetPackage, AnUnpackingNeverRemovesAnotherLiveOnesFolder) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/m";
    QDir().mkpath(folder);
    // A live unpacking's folder: marked as the program marks it and held.
    const QString live = folder + "/.unpacking-4242-abc";
    QDir().mkpath(live + "/sub");
    {
        QFile mark(live + "/.vantelo-unpack-mark");
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.write("Vantelo unpacking .unpacking-4242-abc\n");
        QFile half(live + "/sub/half.txt");
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    }
    const int fd = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(writeZip(dir.path() + "/p.zip", {{"a.txt", "a"}}));
    ASSERT_TRUE(UnpackMaterialPackage(dir.path() + "/p.zip", folder).bOk);
    EXPECT_TRUE(QFileInfo::exists(live + "/sub/half.txt")) << "a held folder is a live unpacking's";
    ::close(fd); // that unpacking ended without its clean-up
    ASSERT_TRUE(UnpackMaterialPackage(dir.path() + "/p.zip", folder).bOk);
    EXPECT_FALSE(QFileInfo::exists(live));
    EXPECT_EQ(filesBelow(folder), QStringList({"a.txt"}));

    // The same package of many files unpacked by two threads at once, several times over.
    QList<ZipEntry> many;
    for (int i = 0; i < 600; ++i)
        many.append({QStringLiteral("tiles/%1.txt").arg(i).toUtf8(), QByteArray::number(i)});
    ASSERT_TRUE(writeZip(dir.path() + "/many.zip", many));
    for (int round = 0; round < 3; ++round) {
        TUnpackResult results[2];
        std::thread other([&] { results[1] = UnpackMaterialPackage(dir.path() + "/many.zip", folder); });
        results[0] = UnpackMaterialPackage(dir.path() + "/many.zip", folder);
        other.join();
        for (const TUnpackResult& r : results) {
            EXPECT_TRUE(r.bOk) << r.strError.toStdString();
            EXPECT_EQ(r.nFiles, 600);
        }
        EXPECT_EQ(filesBelow(folder + "/tiles").size(), 600) << round;
    }
    EXPECT_TRUE(QDir(folder).entryList({".unpacking-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

} // namespace NetPackageTest_cpp
