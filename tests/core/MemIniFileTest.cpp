/*
 * Covers ini files at two levels: MemIniFile, which holds a whole file in memory, and the free
 * functions that read one value or flag by path. Changes to a MemIniFile reach the disk only
 * through updateFile, so the tests write, save and then read the file again with a fresh object or
 * by raw bytes. The readers are checked for their defaults, for the fallback to the program's data
 * folder and for seeing a file that has just changed. The flag tests then show when a first run
 * counts as one.
 */
#include "core/MemIniFile.h"
#include "core/DataPaths.h"
#include "core/IniRead.h"
#include "support/FileSizeLimit.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace MemIniFileTest_cpp {

namespace {

// Replaces a file of the same name, which the flag test relies on. The QFile closes as the
// function returns, so the bytes are on disk before the caller opens the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds the awkward cases: a space after a value, an empty value, a hex number, a number with
// trailing letters and one key twice in different case.
const char* kSample = "; kept comment\r\n"
                      "[frmMain]\r\n"
                      "btnOK = OK \r\n"
                      "Empty=\r\n"
                      "Count=42\r\n"
                      "Hex=$1F\r\n"
                      "Bad=12abc\r\n"
                      "\r\n"
                      "[Other]\r\n"
                      "Key=first\r\n"
                      "key=second\r\n";

} // namespace

TEST(MemIniFile, ReadsKeysIgnoringCase) {
    MemIniFile ini("");
    ini.setContent(kSample);
    EXPECT_EQ(ini.readString("FRMMAIN", "btnok"), "OK");
    // A key that is present but empty gives "", not the default; ReadIniString below differs on
    // this.
    EXPECT_EQ(ini.readString("frmMain", "Empty", "dflt"), "");
    EXPECT_EQ(ini.readString("frmMain", "Missing"), "???");
    EXPECT_EQ(ini.readString("Nowhere", "btnOK", "d"), "d");
    // Of two keys that differ only in case, the first one wins.
    EXPECT_EQ(ini.readString("Other", "KEY"), "first");
    EXPECT_EQ(ini.readInteger("frmMain", "Count", 0), 42);
    // The '$' marks hex: $1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.readInteger("frmMain", "Hex", 0), 31);
    // "12abc" is rejected as a whole and gives the default, not 12.
    EXPECT_EQ(ini.readInteger("frmMain", "Bad", -7), -7);
    EXPECT_EQ(ini.readInteger("frmMain", "Missing", 3), 3);
    EXPECT_TRUE(ini.readBool("frmMain", "Count", false));
    EXPECT_EQ(ini.sections(), QStringList({"frmMain", "Other"}));
}

TEST(MemIniFile, WritesBackWholeKeepingOtherKeysCommentsAndEncoding) {
    QTemporaryDir dir;
    // The encoder adds no byte-order mark by default, so the mark is put in front by hand.
    QByteArray utf16("\xFF\xFE");
    utf16 += QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(QString::fromUtf8(kSample)));
    const QString path = writeFile(dir, "list.ini", utf16);

    MemIniFile ini(path);
    ASSERT_TRUE(ini.loaded());
    EXPECT_EQ(ini.encoding(), MemIniFile::Encoding::Utf16LE);
    // The key's case differs from the file's, so this must change the existing btnOK line and not
    // add a second one.
    ini.writeString("frmMain", "BTNOK", QString::fromUtf8("确定"));
    ini.writeInteger("frmMain", "NewKey", 5);
    ini.writeString("Fresh", "A", "b");
    // Both "Key" and "key" have to go: were only the first removed, the second would still be
    // found below.
    ini.deleteKey("Other", "key");
    ASSERT_TRUE(ini.updateFile());

    const QByteArray bytes = readFile(path);
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    MemIniFile again(path);
    EXPECT_EQ(again.readString("frmMain", "btnOK"), QString::fromUtf8("确定"));
    EXPECT_EQ(again.readInteger("frmMain", "NewKey", 0), 5);
    EXPECT_EQ(again.readInteger("frmMain", "Count", 0), 42);
    EXPECT_EQ(again.readString("Fresh", "A"), "b");
    EXPECT_FALSE(again.valueExists("Other", "Key"));
    // The two bytes of the mark are skipped before decoding, so the text can be compared from its
    // first character.
    const QString text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    EXPECT_TRUE(text.startsWith("; kept comment\r\n[frmMain]\r\n"));
    // The new line goes after Bad=12abc and before the blank line, so the gap between the sections
    // stays.
    EXPECT_TRUE(text.contains("NewKey=5\r\n\r\n[Other]")) << "new key stays in its section";
}

TEST(MemIniFile, ReadsUtf8WithAndWithoutMark) {
    QTemporaryDir dir;
    const QString withBom =
        writeFile(dir, "a.ini", QByteArray("\xEF\xBB\xBF[S]\nk=") + QString::fromUtf8("值").toUtf8());
    const QString without = writeFile(dir, "b.ini", QByteArray("[S]\nk=") + QString::fromUtf8("值").toUtf8());
    MemIniFile a(withBom), b(without);
    EXPECT_EQ(a.readString("S", "k"), QString::fromUtf8("值"));
    EXPECT_EQ(a.encoding(), MemIniFile::Encoding::Utf8Bom);
    EXPECT_EQ(b.readString("S", "k"), QString::fromUtf8("值"));
    EXPECT_EQ(b.encoding(), MemIniFile::Encoding::Utf8);
    a.writeString("S", "k2", "v");
    ASSERT_TRUE(a.updateFile());
    // The file came with bare '\n' endings; saving keeps the mark but writes every line end as
    // "\r\n".
    EXPECT_TRUE(readFile(withBom).startsWith("\xEF\xBB\xBF[S]\r\n"));
}

TEST(IniRead, ReadIniStringTable) {
    QTemporaryDir dir;
    const QString lang = writeFile(dir, "lang.ini", kSample);
    struct Case {
        QString file;
        const char* section;
        const char* key;
        QString def;
        QString expected;
    } const cases[] = {
        {lang, "frmMain", "btnOK", "???", "OK"},
        {lang, "frmMain", "Empty", "???", "???"}, // an empty value keeps the default
        {lang, "frmMain", "Empty", "dflt", "dflt"},
        {lang, "frmMain", "Missing", "???", "???"},
        {dir.filePath("missing.ini"), "frmMain", "btnOK", "d", "d"},
        {"", "frmMain", "btnOK", "???", "???"},
        // Not found as given: looked up in the program's data folder.
        {"Lang/ValdoProject_Product.ini", "NoSuchSection", "x", "dd", "dd"},
    };
    for (const Case& c : cases) {
        // A value that is neither stored nor the default, so a call that left the output alone
        // would be caught.
        QString value = "old";
        EXPECT_EQ(ReadIniString(c.file, c.section, c.key, value, c.def), c.expected) << c.key;
        EXPECT_EQ(value, c.expected);
    }
    QString value;
    ReadIniString(lang, "frmMain", "btnOK", value);
    EXPECT_EQ(value, "OK");
}

TEST(IniRead, FallsBackToTheProgramFolder) {
    const QString product = ProgramDataDir() + "Lang/ValdoProject_Product.ini";
    MemIniFile ini(product);
    ASSERT_TRUE(ini.loaded()) << product.toStdString();
    // The key is taken from the shipped file itself, so the test does not depend on which products
    // it lists.
    const QStringList keys = ini.keys("Product");
    ASSERT_FALSE(keys.isEmpty());
    const QString expected = ini.readString("Product", keys.first());
    QString value;
    ReadIniString("Lang/ValdoProject_Product.ini", "Product", keys.first(), value, "none");
    // An empty stored value counts as absent for ReadIniString, so "none" is expected then.
    EXPECT_EQ(value, expected.isEmpty() ? QString("none") : expected);
}

TEST(IniRead, SeesAFileRewrittenSinceTheLastRead) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "s.ini", "[A]\nk=1\n");
    QString value;
    EXPECT_EQ(ReadIniString(path, "A", "k", value), "1");
    // Saved straight after a read of the same path: a reader that kept the old content would still
    // answer "1".
    MemIniFile ini(path);
    ini.writeString("A", "k", "2");
    ASSERT_TRUE(ini.updateFile());
    EXPECT_EQ(ReadIniString(path, "A", "k", value), "2");
}

TEST(IniRead, SetIniUsesItsFixedDefault) {
    // No default is passed; a missing file and a missing key both give the built-in name.
    EXPECT_EQ(ReadSetIni("no-such-file.ini", "Install", "APPStore"), "Installer_Strevo.exe");
    EXPECT_EQ(ReadSetIni("Lang/ValdoProject_Product.ini", "Install", "NoSuchKey"), "Installer_Strevo.exe");
}

TEST(IniRead, PerUserFlags) {
    QTemporaryDir dir;
    const QString setIni = dir.filePath("set.ini");
    EXPECT_FALSE(IniFlagIsSet(setIni, "Install", "WriteLog"));
    // The first call answers true and stores 1, which is why the second answers false and the flag
    // then reads as set.
    EXPECT_TRUE(IniFlagFirstTime(setIni, "Install", "FirstRun"));
    EXPECT_FALSE(IniFlagFirstTime(setIni, "Install", "FirstRun"));
    EXPECT_TRUE(IniFlagIsSet(setIni, "Install", "FirstRun"));

    const QString other = writeFile(dir, "other.ini", "[Install]\nWriteLog=2\nFirstRun=-1\nKeep=me\n");
    EXPECT_FALSE(IniFlagIsSet(other, "install", "writelog")) << "only 1 counts";
    // Any stored value is not required to be 1: the -1 here already means that the first time has
    // passed.
    EXPECT_FALSE(IniFlagFirstTime(other, "Install", "FirstRun"));
    // Written again without FirstRun, so the next first-time call must answer true once more.
    writeFile(dir, "other.ini", "[Install]\nWriteLog=1\nKeep=me\n");
    EXPECT_TRUE(IniFlagIsSet(other, "Install", "WriteLog"));
    EXPECT_TRUE(IniFlagFirstTime(other, "Install", "FirstRun"));
    // Recording the flag must leave the file's other keys in place.
    EXPECT_EQ(MemIniFile(other).readString("Install", "Keep"), "me");
}

// A first time that cannot be written down is not one: otherwise every start, each failing to
// record it, would run what is meant to run once (the sample put into the save folder).
TEST(IniRead, FirstTimeNotRecordedIsNotTaken) {
    QTemporaryDir dir;
    const QString setIni = dir.filePath("set.ini");
    {
        // The limit holds for this block only, so the calls after it can write again.
        FileSizeLimit full(0);
        ASSERT_TRUE(full.set());
        EXPECT_FALSE(IniFlagFirstTime(setIni, "Install", "FirstRun"));
        // Asked twice, because a failed first call must not be remembered as a recorded one.
        EXPECT_FALSE(IniFlagFirstTime(setIni, "Install", "FirstRun"));
    }
    EXPECT_FALSE(QFileInfo::exists(setIni));
    // A plain file stands where the folder should be, so set.ini can never be created under it.
    const QString notAFolder = writeFile(dir, "plain", "x");
    EXPECT_FALSE(IniFlagFirstTime(notAFolder + "/set.ini", "Install", "FirstRun"));
    // Once the file can be written, the first time comes, once.
    EXPECT_TRUE(IniFlagFirstTime(setIni, "Install", "FirstRun"));
    EXPECT_FALSE(IniFlagFirstTime(setIni, "Install", "FirstRun"));
}

} // namespace MemIniFileTest_cpp
