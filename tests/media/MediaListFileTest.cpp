/*
 * Checks the saved media list by writing real files into temporary folders and reading them back.
 * WriteMediaListFile and ReadMediaListFile are first run as a pair, then the reader gets
 * hand-written JSON: damaged text, good and bad elements mixed, numbers at and beyond their
 * limits. A read yields a status, the loaded elements, a count of skipped ones and, for a damaged
 * file, a backup path. CompleteMediaListElement is a separate step on one element, which fills in
 * what the list lacked or refuses the element. Each test makes its own QTemporaryDir, so no list
 * file passes from one to another.
 */
#include "media/MediaListFile.h"
#include "MediaTestSupport.h"
#include "media/ProbeMediaInfo.h"
#include "support/TestMedia.h"
#include "support/WithoutRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <unistd.h>

namespace MediaListFileTest_cpp {

using namespace mdtest;

namespace {
TAddVideoInfo recordFor(const QString& path) {
    TAddVideoInfo info;
    info.strPath = path;
    info.bImage = kTrue;
    info.nVolume = 80;
    info.nTotalTime = info.nEndTime = 5000000;
    info.nWidth = 64;
    info.nHeight = 48;
    // Deliberately not 64/48, which is about 1.33: an aspect recomputed from the size would fail
    // the round trip.
    info.dbAspect = 1.5;
    info.fFrameRate = 25;
    info.strCover = QStringLiteral("/c/ü.png");
    return info;
}
} // namespace

TEST(MediaListFile, RoundTripKeepsEveryFieldAndIsAscii) {
    QTemporaryDir dir;
    const QString a = dir.filePath("图片 a.png"), b = dir.filePath("b.png");
    ASSERT_TRUE(writeBytes(a, "x"));
    ASSERT_TRUE(writeBytes(b, "x"));
    const QString list = dir.filePath("MateriaList.json");
    ASSERT_TRUE(WriteMediaListFile(list, {recordFor(a), recordFor(b)}, "2.0.0.1"));
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The cast matters where char is signed: a UTF-8 byte such as 0xE5 would then be -27 and pass
    // as less than 0x80.
    for (char c : bytes)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_EQ(readJson(list).value("AppVersion").toString(), "2.0.0.1");

    const MediaListRead read = ReadMediaListFile(list);
    ASSERT_EQ(read.status, MediaListRead::Status::Loaded);
    ASSERT_EQ(read.elements.size(), 2);
    const TAddVideoInfo& r = read.elements.at(0).info;
    EXPECT_EQ(r.strPath, a);
    EXPECT_EQ(r.strCover, QStringLiteral("/c/ü.png"));
    EXPECT_TRUE(r.bImage);
    EXPECT_EQ(r.nVolume, 80);
    EXPECT_EQ(r.nTotalTime, 5000000);
    EXPECT_EQ(r.nWidth, 64);
    EXPECT_DOUBLE_EQ(r.dbAspect, 1.5);
    EXPECT_FLOAT_EQ(r.fFrameRate, 25.f);
    // This tells that the key was present in the file, not what it held. recordFor never sets the
    // flag, so the writer must store the key regardless.
    EXPECT_TRUE(read.elements.at(0).bHasAudioTrackKey);
    EXPECT_EQ(read.elements.at(1).info.strPath, b);
}

TEST(MediaListFile, DamagedFileIsKeptAsideNotLost) {
    // In order: JSON cut off in the middle, a valid array where an object is needed, an object
    // without MaterialList, and bytes that are no JSON. The escape \x02 ends before the g, which
    // is no hex digit.
    const char* damaged[] = {"{\"MaterialList\":[{\"FilePath\":", "[1,2,3]", "{\"Other\":1}",
                             "\x01\x02garbage"};
    for (const char* text : damaged) {
        // A fresh folder for each text keeps the backup of one round from meeting that of the
        // next.
        QTemporaryDir dir;
        const QString list = dir.filePath("MateriaList.json");
        ASSERT_TRUE(writeBytes(list, QByteArray(text)));
        const MediaListRead read = ReadMediaListFile(list);
        EXPECT_EQ(read.status, MediaListRead::Status::Damaged) << text;
        EXPECT_TRUE(read.elements.isEmpty());
        ASSERT_FALSE(read.backupPath.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(list)); // moved aside, so a new list can start
        QFile backup(read.backupPath);
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_EQ(backup.readAll(), QByteArray(text));
    }
    QTemporaryDir dir;
    // A list that doesn't exist has its own status, so a first start can be told from a damaged
    // list.
    EXPECT_EQ(ReadMediaListFile(dir.filePath("none.json")).status, MediaListRead::Status::NoFile);
}

TEST(MediaListFile, BadElementsAreSkippedAndTheRestLoads) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.png"), b = dir.filePath("b.png");
    ASSERT_TRUE(writeBytes(a, "x"));
    ASSERT_TRUE(writeBytes(b, "x"));
    const QString list = dir.filePath("MateriaList.json");
    // Five entries: the first and last are good, while the number, the object without FilePath and
    // the string are the three skipped ones. Passing both paths to one arg call replaces them in a
    // single pass, so a "%2" inside the first path would not be filled in.
    const QString text =
        QStringLiteral("{\"MaterialList\":[{\"FilePath\":\"%1\",\"IsImage\":true,\"HasAudioTrack\":false},"
                       "5,{\"NoPath\":1},\"text\",{\"FilePath\":\"%2\",\"IsImage\":true}]}")
            .arg(a, b);
    ASSERT_TRUE(writeBytes(list, text.toUtf8()));
    const MediaListRead read = ReadMediaListFile(list);
    ASSERT_EQ(read.status, MediaListRead::Status::Loaded);
    EXPECT_EQ(read.skipped, 3);
    ASSERT_EQ(read.elements.size(), 2);
    EXPECT_EQ(read.elements.at(1).info.strPath, b);
    // No "Volume": 0; no "HasAudioTrack" on a picture: false without a probe.
    MediaListElement second = read.elements.at(1);
    EXPECT_EQ(second.info.nVolume, 0);
    EXPECT_FALSE(second.bHasAudioTrackKey);
    // The file holds only the byte "x", which is no PNG, so success shows that a picture entry is
    // completed without decoding its content.
    EXPECT_TRUE(CompleteMediaListElement(second));
    EXPECT_FALSE(second.info.bHasAudioTrack);
}

TEST(MediaListFile, LoaderDropsGoneFilesAndProbesWhatIsMissing) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    QTemporaryDir dir;
    // Nothing is ever written at this path, so the refusal comes from the file being absent.
    MediaListElement gone;
    gone.info.strPath = dir.filePath("deleted.mp4");
    EXPECT_FALSE(CompleteMediaListElement(gone));

    MediaListElement video; // no audio flag, no aspect: probed
    video.info.strPath = q(m.clip);
    ASSERT_TRUE(CompleteMediaListElement(video));
    EXPECT_TRUE(video.info.bHasAudioTrack);
    EXPECT_GT(video.info.dbAspect, 0);
    EXPECT_GT(video.info.nTotalTime, 0);

    MediaListElement broken; // a video entry whose file no longer probes
    broken.info.strPath = q(m.noise);
    EXPECT_FALSE(CompleteMediaListElement(broken));

    // bAudio is set but the audio track flag is not, so the value checked below has to come from
    // the completion.
    MediaListElement audio;
    audio.info.strPath = q(m.mp3);
    audio.info.bAudio = kTrue;
    ASSERT_TRUE(CompleteMediaListElement(audio));
    EXPECT_TRUE(audio.info.bHasAudioTrack);
}

TEST(MediaListFile, AWriteThatCannotHappenLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString list = dir.filePath("MateriaList.json");
    ASSERT_TRUE(WriteMediaListFile(list, {recordFor("/x.png")}, "1"));
    // Read inside a lambda so that the QFile is closed before the folder's permissions change and
    // the second write starts.
    const QByteArray before = [&] {
        QFile f(list);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The folder becomes read-only: the new text cannot be put in place (as a user, not root).
    EXPECT_TRUE(vetest::RunWithoutRoot(dir.path(), [&] {
        // Read and execute still let the list be opened, but no entry can be created, renamed or
        // removed in the folder. The list file itself stays writable, so a writer that truncated
        // it in place would succeed here and fail the test.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // An empty list differs from the stored one, so a write that got through would also show
        // in the bytes.
        const bool wrote = WriteMediaListFile(list, {}, "1");
        // Write permission has to come back before the folder goes out of use, or QTemporaryDir
        // could not delete the list inside it.
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile f(list);
        const bool kept = f.open(QIODevice::ReadOnly) && f.readAll() == before;
        if (wrote || !kept)
            std::fprintf(stderr, "wrote: %d, the old file kept: %d\n", int(wrote), int(kept));
        return !wrote && kept;
    }));
}

// A number beyond its field refuses that element (no cast, no clamped length that later sums
// overflow); the other elements load.
TEST(MediaListFile, AnElementWithANumberBeyondItsFieldIsRefused) {
    QTemporaryDir dir;
    const QString list = dir.filePath("MateriaList.json");
    // Each value is just outside its type: int64 ends near 9.22e18, so 1e19, -1e19 and 9.3e18
    // don't fit; int32 ends at 2147483647, below 3e9; float ends near 3.4e38, below 1e39.
    const char* fields[] = {"\"TotalTime\":1e19", "\"StartTime\":-1e19", "\"FileSize\":9.3e18",
                            "\"Width\":3e9", "\"FrameRate\":1e39"};
    QByteArray text = "{\"MaterialList\":[";
    for (const char* field : fields)
        text += QByteArray("{\"FilePath\":\"/m/bad.mp4\",") + field + "},";
    // The exact maxima must still load. A double can't hold 9223372036854775807 and rounds it up
    // to 2^63, one too many, so the reader can't simply go through a double for whole numbers.
    text += "{\"FilePath\":\"/m/good.mp4\",\"TotalTime\":9223372036854775807,\"Width\":2147483647}]}";
    ASSERT_TRUE(writeBytes(list, text));
    const MediaListRead read = ReadMediaListFile(list);
    ASSERT_EQ(read.status, MediaListRead::Status::Loaded);
    EXPECT_EQ(read.skipped, int(std::size(fields)));
    ASSERT_EQ(read.elements.size(), 1);
    EXPECT_EQ(read.elements[0].info.strPath, "/m/good.mp4");
    EXPECT_EQ(read.elements[0].info.nTotalTime, std::numeric_limits<int64_t>::max());
    EXPECT_EQ(read.elements[0].info.nWidth, std::numeric_limits<int32_t>::max());
}

} // namespace MediaListFileTest_cpp
