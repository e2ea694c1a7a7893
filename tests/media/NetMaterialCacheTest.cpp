// The catalogue's disk caches in a temporary folder.
#include "media/NetMaterialCache.h"
#include "media/NetMaterialProtocol.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace NetMaterialCacheTest_cpp {

namespace {

// These tests pin down the names, folders and file contents of the disk cache, calling its
// functions directly on a temporary folder with no server or event loop. writeFile plants good or
// damaged files, the cache functions read or rewrite them, and readFile compares the bytes that
// result. Much of each test is a table of cases, while the steps between build on files left by
// earlier steps, so their order matters. writeFile creates missing folders and replaces old
// contents; the file is closed when it returns, so the next call sees all of it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file reads as empty, so whether a file exists has to be checked separately.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Covers the step from addresses, ids and names to paths. An empty result means refusal, and
// callers must treat it so and not append to it.
TEST(NetMaterialCache, KeysFoldersAndNames) {
    EXPECT_EQ(MusicFileKey("abc"), "3cd24fb0d6963f7d");
    EXPECT_EQ(MusicFileKey("ABC"), "3cd24fb0d6963f7d");
    // The addresses differ only in their Chinese characters. A conversion that replaced each of
    // these with the same sign would give both songs one key, and so one cache file.
    EXPECT_NE(MusicFileKey("http://h/音乐/旅行.mp3"), MusicFileKey("http://h/音乐/春节.mp3"));
    QTemporaryDir root;
    const struct {
        int kind;
        const char* folder;
    } kinds[] = {{1, "Text"},         {2, "Filter"},     {3, "Overlay"},
                 {4, "Music"},        {7, "Transition"}, {10, "Sticker"},
                 {21, "Background"},  {22, "Opening"},   {23, "MediaAnimation"},
                 {24, "VideoEffect"}, {99, "Other"}};
    // Asking for the folder also creates it. A kind that is not known, such as 99, shares the
    // folder Other.
    for (const auto& k : kinds) {
        const QString folder = MaterialCacheFolder(root.path(), k.kind);
        EXPECT_EQ(folder, root.path() + "/" + k.folder + "/");
        EXPECT_TRUE(QDir(folder).exists());
    }
    // A music address: the key from the lower-cased address, the extension as written.
    const QString song = MaterialLocalPath(root.path(), 4, "http://h/m/Song.MP3");
    EXPECT_EQ(song, root.path() + "/Music/" + MusicFileKey("http://h/m/song.mp3") + ".MP3");
    // The extension comes from the part before the question mark, so the slash and .exe in the
    // query do not affect it; the key still covers the whole address.
    EXPECT_EQ(MaterialLocalPath(root.path(), 4, "http://h/x.mp3?sig=a/b.exe"),
              root.path() + "/Music/" + MusicFileKey("http://h/x.mp3?sig=a/b.exe") + ".mp3");
    EXPECT_EQ(MaterialLocalPath(root.path(), 2, ""), QString());

    // Kinds 23 and 24 put the category in front of the name, kind 2 does not. Path parts before
    // the name are cut, as in pack\fire/red, which gives red. Names that are empty, are dots, hold
    // a control character or keep a separator are refused, and so is a bad category where it
    // becomes part of the folder name.
    const struct {
        int kind;
        const char* category;
        const char* name;
        const char* folder;
    } names[] = {{2, "7", "pack\\fire/red", "red"},
                 {2, "7", "glow", "glow"},
                 {23, "7", "spin", "7_spin"},
                 {24, "c_1", "a\\b", "c_1_b"},
                 {2, "7", "..", ""},
                 {2, "7", "a/..", ""},
                 {2, "7", "x/.", ""},
                 {2, "7", "a\\b/c/d", ""},
                 {2, "7", "", ""},
                 {2, "7", "tab\there", ""},
                 {23, "../x", "spin", ""},
                 {24, "7\"", "spin", ""}};
    for (const auto& n : names)
        EXPECT_EQ(MaterialFolderName(n.kind, n.category, n.name), QString(n.folder)) << n.name;
    // The refusal is passed on as an empty path; returning the kind's folder instead would let one
    // bad name stand for all its materials.
    EXPECT_EQ(MaterialLocalPath(root.path(), 2, ".."), QString());
    EXPECT_EQ(MaterialLocalPath(root.path(), 2, "red"), root.path() + "/Filter/red/");

    // The dot must lie in the last part of the path and have something after it: a.b/thumb and t.
    // both give nothing.
    const struct {
        const char* url;
        const char* ext;
    } exts[] = {{"http://h/a/thumb.jpg", ".jpg"},
                {"http://h/a.b/thumb", ""},
                {"http://h/t.png?x=/y.exe", ".png"},
                {"http://h/t.p/ng", ""},
                {"http://h/t.", ""}};
    for (const auto& e : exts)
        EXPECT_EQ(UrlFileExtension(e.url), QString(e.ext)) << e.url;
    // Letters, digits, underscore and hyphen pass. A dot is refused even inside an id, which rules
    // out ".." as well.
    for (const char* id : {"12", "a_B-9"})
        EXPECT_TRUE(IsSafeCacheId(id)) << id;
    for (const char* id : {"", "1.2", "a/b", "x\"y", ".."})
        EXPECT_FALSE(IsSafeCacheId(id)) << id;
}

// Goes from missing to valid to damaged files. Reading never fails loudly: whatever cannot be read
// counts as time 0, the same as never stored.
TEST(NetMaterialCache, UpdateTimesAndBrokenFiles) {
    QTemporaryDir root;
    const QString kind = MaterialCacheFolder(root.path(), 2);
    EXPECT_EQ(ReadCategoryUpdateTimes(kind, "7"), 0);
    WriteCategoryUpdateTimes(kind, "7", 500);
    // This is 2^53 + 1, which a double cannot hold: it would come back ending in 992. The check
    // therefore fails if the time passes through floating point on its way.
    WriteCategoryUpdateTimes(kind, "8", 9007199254740993LL);
    EXPECT_EQ(ReadCategoryUpdateTimes(kind, "7"), 500);
    EXPECT_EQ(ReadCategoryUpdateTimes(kind, "8"), 9007199254740993LL);
    // Writing category 8 kept the entry of 7, so each write merges into the existing file.
    EXPECT_EQ(readFile(kind + "category_updatetime.json"), QByteArray("{\"7\":500,\"8\":9007199254740993}"));
    // A corrupt file is dropped and rebuilt; a blank one too.
    for (const QByteArray& broken : {QByteArray("{\"7\":"), QByteArray(" \r\n ")}) {
        writeFile(kind + "category_updatetime.json", broken);
        EXPECT_EQ(ReadCategoryUpdateTimes(kind, "7"), 0);
        WriteCategoryUpdateTimes(kind, "9", 3);
        // Nothing is saved from the damaged file: the new one holds just the entry written now.
        EXPECT_EQ(readFile(kind + "category_updatetime.json"), QByteArray("{\"9\":3}"));
    }
    // UTF-16 LE with FF FE is read as well.
    writeFile(kind + "category_updatetime.json",
              QByteArray("\xFF\xFE", 2) +
                  QByteArray::fromRawData(reinterpret_cast<const char*>(u"{\"5\":42}"), 16));
    // The text is eight UTF-16 units, hence the 16 bytes after the two-byte mark.
    EXPECT_EQ(ReadCategoryUpdateTimes(kind, "5"), 42);

    const QString folder = MaterialLocalPath(root.path(), 2, "red");
    EXPECT_EQ(ReadMaterialUpdateTime(folder), 0);
    WriteMaterialUpdateTime(folder, 5);
    EXPECT_EQ(readFile(folder + "updatetime.json"), QByteArray("{\"update_time\":5}"));
    EXPECT_EQ(ReadMaterialUpdateTime(folder), 5);
    writeFile(folder + "updatetime.json", "not json");
    EXPECT_EQ(ReadMaterialUpdateTime(folder), 0);

    // Cached replies: blank files go, unparsable ones stay, non-ASCII is written escaped.
    const QString list = kind + "SaveList_7.json";
    // A code other than 0 gives a count of 0 even though data holds an entry, while a missing code
    // is taken as success.
    const struct {
        QByteArray text;
        int count;
        bool stays;
    } cases[] = {{"{\"code\":0,\"data\":[1,2,3]}", 3, true},
                 {"{\"code\":2,\"data\":[1]}", 0, true},
                 {"{\"data\":[1]}", 1, true},
                 {" \n\r\n\t", 0, false},
                 {"{broken", 0, true}};
    for (const auto& c : cases) {
        // Written again for each case, since counting may delete the file.
        writeFile(list, c.text);
        EXPECT_EQ(GetCachedDataCount(list), c.count) << c.text.constData();
        EXPECT_EQ(QFile::exists(list), c.stays) << c.text.constData();
    }
    EXPECT_EQ(GetCachedDataCount(kind + "none.json"), 0);
    ASSERT_TRUE(SaveCacheJson(list, QJsonDocument(QJsonObject{{"name", QString::fromUtf8("滤镜é")}})));
    EXPECT_EQ(readFile(list), QByteArray("{\"name\":\"\\u6ee4\\u955c\\u00e9\"}"));
    EXPECT_TRUE(IsValidJsonFile(list));
    writeFile(list, "  ");
    // The first call finds a blank file and deletes it; the second finds none and reports false.
    EXPECT_TRUE(DeleteEmptyTextFile(list));
    EXPECT_FALSE(DeleteEmptyTextFile(list));
}

// Builds one material folder step by step. Each new aspect folder changes which file is chosen, so
// the checks hold only in this order.
TEST(NetMaterialCache, AspectFileAndMaterialFiles) {
    QTemporaryDir root;
    const QString folder = root.path() + "/m/";
    writeFile(folder + "a.mp4", "x");
    writeFile(folder + "b.png", "x");
    writeFile(folder + "thumb.png", "x");
    // No aspect folder exists yet, so the choice falls on the folder's own files. The thumbnail is
    // passed over although its name sorts last.
    EXPECT_EQ(GetAspectMaterialFile(folder, 1), folder + "b.png");
    EXPECT_EQ(GetAspectMaterialFile(root.path() + "/m", 0), folder + "b.png");
    writeFile(folder + "169/c.mp4", "x");
    writeFile(folder + "169/d.mp4", "x");
    EXPECT_EQ(GetAspectMaterialFile(folder, 1), folder + "169/d.mp4") << "the last mp4 of 169/";
    writeFile(folder + "916/z.webm", "x");
    writeFile(folder + "916/y.png", "x");
    // Aspect 1 prefers 916/ once it has a usable file; before that, the same call fell back to
    // 169/.
    EXPECT_EQ(GetAspectMaterialFile(folder, 1), folder + "916/z.webm");
    writeFile(folder + "34/Thumb?.PNG", "x");
    writeFile(folder + "34/e.txt", "x");
    // A thumbnail is recognised in any letter case and a text file is no material, so 34/ counts
    // as empty and 169/ is used.
    EXPECT_EQ(GetAspectMaterialFile(folder, 5), folder + "169/d.mp4") << "34/ holds nothing that counts";
    EXPECT_EQ(GetAspectMaterialFile(root.path() + "/none", 0), QString());
    // Lists the files directly in the folder, thumbnail included, and leaves out those in the
    // aspect folders.
    EXPECT_EQ(ListMaterialFiles(folder),
              QStringList({folder + "a.mp4", folder + "b.png", folder + "thumb.png"}));
    EXPECT_TRUE(ListMaterialFiles(root.path() + "/none").isEmpty());
    EXPECT_EQ(FindFileWithMaterialExt(folder, "a"), folder + "a.mp4");
    EXPECT_EQ(FindFileWithMaterialExt(folder, "q"), QString());
    // An item names one file of its material: the folder is the material's, not the aspect's.
    const QString material = root.path() + "/m";
    // The result has no slash at its end; GetAspectMaterialFile accepts both forms, so the two
    // calls can be chained as below.
    EXPECT_EQ(MaterialFolderOfFile(folder + "b.png"), material);
    EXPECT_EQ(MaterialFolderOfFile(folder + "169/d.mp4"), material);
    EXPECT_EQ(MaterialFolderOfFile(folder + "916/z.webm"), material);
    EXPECT_EQ(GetAspectMaterialFile(MaterialFolderOfFile(folder + "169/d.mp4"), 1), folder + "916/z.webm")
        << "a 9:16 project takes the 9:16 file of a material named by its 16:9 file";
    EXPECT_EQ(MaterialFolderOfFile(QString()), QString());
}

} // namespace NetMaterialCacheTest_cpp
