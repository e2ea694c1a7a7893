// The project archive: real media made by ffmpeg, packed into a real ".7z", read back with
// libarchive and unpacked with the 7-Zip command line; the project inside is loaded again.
#include "core/DataPaths.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "project/ArchiveProgressFrm.h"
#include "project/ProjectArchive.h"
#include "project/ProjectReader.h"
#include "support/MediaFixtures.h"
#include "support/QtTestApp.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <QLockFile>
#include <QSysInfo>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <csignal>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ArchiveTest_cpp {

using namespace pj;

namespace {

// A file that cannot be opened gives the same empty array as an empty file. Comparisons therefore
// need a source known to have content, such as the media made in SetUp.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Entry {
    QString name;
    QByteArray data;
};

// Every entry of an archive in order, read with libarchive.
QList<Entry> readArchive(const QString& path, QString* format = nullptr) {
    // The archive is read with a library other than the 7-Zip command line, so the tests that use
    // it also run where that program is not installed.
    QList<Entry> out;
    struct archive* a = archive_read_new();
    archive_read_support_format_all(a);
    archive_read_support_filter_all(a);
    // A file that cannot be opened as an archive gives an empty list, which the callers' checks on
    // names or sizes then catch. The handle is freed on this path too.
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 65536) != ARCHIVE_OK) {
        archive_read_free(a);
        return out;
    }
    struct archive_entry* e = nullptr;
    // The end of the archive and a read error both end this loop, so a damaged archive shows up as
    // a list with too few entries.
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        Entry entry;
        entry.name = QString::fromUtf8(archive_entry_pathname_utf8(e));
        char buf[65536];
        la_ssize_t n = 0;
        // archive_read_data returns the number of bytes read, 0 at the end of the entry and a
        // negative value on failure. Entries larger than the buffer are joined from several reads.
        while ((n = archive_read_data(a, buf, sizeof buf)) > 0)
            entry.data.append(buf, int(n));
        out.append(entry);
        // libarchive knows the format once a header has been read, so it is taken inside the loop.
        // An archive with no entries leaves the caller's string as it was.
        if (format)
            *format = QString::fromUtf8(archive_format_name(a));
    }
    archive_read_free(a);
    return out;
}

QStringList names(const QList<Entry>& entries) {
    QStringList n;
    for (const Entry& e : entries)
        n << e.name;
    return n;
}

// Builds a timeline item of two seconds: a start of 4000000 gives an end of 6000000, with the cut
// running from the source's beginning. The path is not checked, which lets the fixture include a
// file that does not exist.
ProjectItem clip(const QString& path, int64_t start, bool fromNet = false) {
    ProjectItem it;
    it.materialType = kTypeVideo;
    // The path is stored in three places so that the item is consistent whichever of them a reader
    // of the document uses.
    it.media.strPath = path;
    it.materialPath = path;
    it.video.strPath = path;
    it.video.nStartTimeLine = start;
    it.video.nEndTimeLine = start + 2000000;
    it.video.nEndCutTime = 2000000;
    it.fromNet = fromNet;
    return it;
}

// Gives each test its own temporary folder with real media and a document of three tracks. The
// media are chosen to exercise the collecting rules: a repeated file, two files of one name, a
// missing file and an online clip.
class Archive : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("one");
        QDir(dir.path()).mkpath("two");
        QDir(dir.path()).mkpath("out");
        // The folder paths end in a slash because file names are appended to them directly, as for
        // the online clip below.
        folders.onlineDir = dir.filePath("online") + '/';
        folders.programDir = dir.filePath("program") + '/';
        QDir().mkpath(folders.onlineDir);
        // Both videos are called clip.mp4 but lie in different folders, so the archive has to give
        // one of them another name.
        clipA = dir.filePath("one/clip.mp4");
        clipB = dir.filePath("two/clip.mp4");
        silence = dir.filePath("one/silence.wav");
        picture = dir.filePath("one/picture.png");
        online = folders.onlineDir + "sticker.mp4";
        ASSERT_TRUE(vetest::makePatternClip(clipA.toStdString()));
        ASSERT_TRUE(vetest::makeIndexClip(clipB.toStdString(), 25, 1, 1.0));
        ASSERT_TRUE(vetest::makeTone(silence.toStdString(), 0, 0, 2.0)); // zeros: very compressible
        ASSERT_TRUE(vetest::makePicture(picture.toStdString(), 64, 48));
        // The online clip has the same bytes as clip A. It is therefore kept out of the archive by
        // being an online item, not by its content.
        QFile::copy(clipA, online);
        // If the two clips had equal bytes, the later content checks could not tell whether
        // clip.mp4 and clip_2.mp4 had been swapped.
        ASSERT_NE(readAll(clipA), readAll(clipB));

        // Main track: clip A three times, the other clip.mp4, a missing file, an online clip.
        ProjectTrack main;
        main.type = kTypeVideo;
        // Tests refer to these items by index: 0, 2 and 5 are clip A, 1 is clip B, 3 is the
        // missing file and 4 is the online clip.
        main.items << clip(clipA, 0) << clip(clipB, 2000000) << clip(clipA, 4000000)
                   << clip(dir.filePath("one/missing.mp4"), 6000000) << clip(online, 8000000, true)
                   << clip(clipA, 10000000);
        ProjectTrack pip;
        pip.type = kTypePictureInVideo;
        pip.items << clip(picture, 0);
        ProjectTrack music;
        music.type = kTypeMusic;
        ProjectItem tone = clip(silence, 0);
        tone.materialType = kTypeMusic;
        music.items << tone;
        // This row order decides the order of the media in the archive: the picture, then the two
        // clips, then the silence.
        doc.tracks << pip << main << music; // rows top to bottom
    }

    // The question mark is legal in a file name here, but it is dropped from the project entry:
    // "My ?Project.7z" holds "My Project.pve".
    QString target() const { return dir.filePath("out/My ?Project.7z"); }

    QTemporaryDir dir;
    PathFolders folders;
    QString clipA, clipB, silence, picture, online;
    ProjectDocument doc;
};

} // namespace

TEST_F(Archive, CollectsEachLocalFileOnceInRowOrderWithDistinctNames) {
    const QList<ArchiveMedia> media = CollectArchiveMedia(doc);
    // The document has eight items. Two repeats of clip A, the missing file and the online clip
    // drop out, which leaves four.
    ASSERT_EQ(media.size(), 4);
    EXPECT_EQ(media[0].path, picture);
    EXPECT_EQ(media[1].path, clipA);
    EXPECT_EQ(media[2].path, clipB);
    EXPECT_EQ(media[3].path, silence);
    // The first file of a name keeps it, and the next one gets a number before its extension.
    EXPECT_EQ(media[1].entry, "clip.mp4");
    EXPECT_EQ(media[2].entry, "clip_2.mp4");
    // Clip A counts once here although three items use it, because the total is taken over the
    // collected files and not over the items.
    EXPECT_EQ(TotalArchiveSize(media), QFileInfo(picture).size() + QFileInfo(clipA).size() +
                                           QFileInfo(clipB).size() + QFileInfo(silence).size());
}

TEST_F(Archive, EntriesInOrderStoredAndEqualToTheFiles) {
    const QList<ArchiveMedia> media = CollectArchiveMedia(doc);
    ArchiveControl control;
    const ArchiveOutcome out =
        WriteProjectArchive(target(), doc, media, folders, dir.filePath("work"), control);
    ASSERT_EQ(out.status, ArchiveStatus::Written) << out.error.toStdString();
    QString format;
    const QList<Entry> entries = readArchive(target(), &format);
    EXPECT_TRUE(format.contains("7-Zip", Qt::CaseInsensitive)) << format.toStdString();
    // The project comes first and the media follow in the order in which they were collected.
    // Other tests rely on this when they take entries[0] as the project.
    EXPECT_EQ(names(entries), QStringList({"My Project.pve", "Material/picture.png", "Material/clip.mp4",
                                           "Material/clip_2.mp4", "Material/silence.wav"}));
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[1].data, readAll(picture));
    EXPECT_EQ(entries[2].data, readAll(clipA));
    EXPECT_EQ(entries[3].data, readAll(clipB));
    EXPECT_EQ(entries[4].data, readAll(silence));
    // Stored: the archive is no smaller than what it holds, though the silence would shrink to nothing.
    int64_t held = 0;
    for (const Entry& e : entries)
        held += e.data.size();
    EXPECT_GE(QFileInfo(target()).size(), held);
    // The progress counter includes the project entry as well as the media, so it ends at the sum
    // of all entry sizes and not at TotalArchiveSize.
    EXPECT_EQ(control.bytesDone, held);
    // Nothing of the work is left beside the archive or in the work folder.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"My ?Project.7z"}));
    EXPECT_TRUE(QDir(dir.filePath("work"))
                    .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
}

TEST_F(Archive, TheProjectInsideHasPackedPathsThatPointAtTheRightFiles) {
    const QList<ArchiveMedia> media = CollectArchiveMedia(doc);
    ArchiveControl control;
    ASSERT_EQ(WriteProjectArchive(target(), doc, media, folders, dir.filePath("work"), control).status,
              ArchiveStatus::Written);
    const QList<Entry> entries = readArchive(target());
    ASSERT_FALSE(entries.isEmpty());
    // The project entry is JSON, so the stored paths can be checked before the loader turns them
    // back into full ones.
    const QJsonObject root = QJsonDocument::fromJson(entries[0].data).object();
    QStringList paths;
    for (const QJsonValue& line : root["TimeLine"].toArray())
        if (line["LineType"].toInt() == kTypeVideo)
            for (const QJsonValue& item : line["MaterialList"].toArray())
                paths << item["MaterialPath"].toString();
    // The missing clip is not in the archive: it keeps its own path, so its place is not lost.
    EXPECT_EQ(paths, QStringList({"?Material/clip.mp4", "?Material/clip_2.mp4", "?Material/clip.mp4",
                                  dir.filePath("one/missing.mp4"), "*sticker.mp4", "?Material/clip.mp4"}));

    // Unpacked into a folder, the project loads with every local item on its own file.
    const QString unpacked = dir.filePath("unpacked");
    // The entries are written out by hand, so this test needs no 7-Zip program. The parent folder
    // is made for each entry because opening a file for writing does not create it.
    for (const Entry& e : entries) {
        QDir().mkpath(QFileInfo(unpacked + '/' + e.name).absolutePath());
        QFile f(unpacked + '/' + e.name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(e.data);
    }
    LoadEnvironment env;
    // The loader needs the folders to turn "*sticker.mp4" back into a path in the online folder.
    // The "?" paths are resolved against the folder of the project file.
    env.folders = folders;
    const LoadResult loaded = ReadProjectFile(unpacked + "/My Project.pve", env);
    ASSERT_EQ(loaded.status, LoadStatus::Loaded) << loaded.error.toStdString();
    // The keys are item indexes on the main track. Items 3 and 4, the missing and the online clip,
    // have no file in the archive and are checked separately below.
    QMap<QString, QByteArray> expected = {
        {"0", readAll(clipA)}, {"1", readAll(clipB)}, {"2", readAll(clipA)}, {"5", readAll(clipA)}};
    // The track is found by its type and not by its index, so the test does not depend on which
    // other rows the loader returns.
    const ProjectTrack* mainTrack = nullptr;
    for (const ProjectTrack& t : loaded.doc.tracks)
        if (t.type == kTypeVideo && !t.items.isEmpty())
            mainTrack = &t;
    ASSERT_NE(mainTrack, nullptr);
    ASSERT_EQ(mainTrack->items.size(), 6);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const ProjectItem& item = mainTrack->items[it.key().toInt()];
        EXPECT_TRUE(item.materialPath.startsWith(unpacked)) << item.materialPath.toStdString();
        // Comparing bytes, not just names, shows that clip.mp4 and clip_2.mp4 were not exchanged
        // on the way through the archive.
        EXPECT_EQ(readAll(item.materialPath), it.value()) << "item " << it.key().toStdString();
    }
    EXPECT_EQ(mainTrack->items[4].materialPath, online); // the online clip stays in its folder
    EXPECT_TRUE(mainTrack->items[3].offline);
    EXPECT_EQ(mainTrack->items[3].materialPath, dir.filePath("one/missing.mp4"));

    // A path in the project that climbs out of its folder reads as a missing file.
    QFile::copy(clipA, dir.filePath("escaped.mp4"));
    QByteArray text = entries[0].data;
    // A JSON writer may store a slash as it is or with a backslash before it. Both spellings are
    // replaced, the one that is absent changes nothing, and the check below makes sure that one of
    // them matched.
    text.replace("?Material\\/clip_2.mp4", "?Material/../../escaped.mp4"); // the file escapes '/'
    text.replace("?Material/clip_2.mp4", "?Material/../../escaped.mp4");
    ASSERT_TRUE(text.contains("escaped.mp4"));
    QFile edited(unpacked + "/Edited.pve");
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write(text);
    edited.close();
    const LoadResult escaped = ReadProjectFile(unpacked + "/Edited.pve", env);
    ASSERT_EQ(escaped.status, LoadStatus::Loaded);
    for (const ProjectTrack& t : escaped.doc.tracks)
        if (t.type == kTypeVideo && !t.items.isEmpty()) {
            // The path leads to escaped.mp4 beside the unpacked folder, and that file exists. Item
            // 1 is therefore offline because the path leaves the project's folder, while item 0
            // shows that ordinary packed paths still load.
            EXPECT_TRUE(t.items[1].offline) << t.items[1].materialPath.toStdString();
            EXPECT_FALSE(t.items[0].offline);
        }
}

TEST_F(Archive, AProjectOfOnlineClipsOnlyHoldsTheProjectEntry) {
    ProjectDocument onlineOnly;
    ProjectTrack main;
    main.type = kTypeVideo;
    main.items << clip(online, 0, true);
    onlineOnly.tracks << main;
    const QList<ArchiveMedia> media = CollectArchiveMedia(onlineOnly);
    // With no media to pack the list is empty, and writing must still succeed with the project as
    // the single entry.
    EXPECT_TRUE(media.isEmpty());
    ArchiveControl control;
    ASSERT_EQ(WriteProjectArchive(target(), onlineOnly, media, folders, QString(), control).status,
              ArchiveStatus::Written);
    EXPECT_EQ(names(readArchive(target())), QStringList({"My Project.pve"}));
}

TEST_F(Archive, TheSevenZipCommandLineListsAndExtractsEveryEntry) {
    // The 7-Zip program has different names in different installations, so the first one found is
    // used. An empty result skips the test instead of failing it.
    const QString sevenZip = [] {
        for (const char* name : {"7zz", "7z", "7za"})
            if (const QString p = QStandardPaths::findExecutable(name); !p.isEmpty())
                return p;
        return QString();
    }();
    if (sevenZip.isEmpty())
        GTEST_SKIP() << "no 7-Zip command line (Debian package 7zip)";
    const QList<ArchiveMedia> media = CollectArchiveMedia(doc);
    ArchiveControl control;
    ASSERT_EQ(WriteProjectArchive(target(), doc, media, folders, QString(), control).status,
              ArchiveStatus::Written);

    QProcess list;
    // The -slt switch prints each property on a line of its own as "Name = value", which is the
    // form counted below.
    list.start(sevenZip, {"l", "-slt", target()});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QString listing = QString::fromUtf8(list.readAllStandardOutput());
    EXPECT_EQ(list.exitCode(), 0) << listing.toStdString();
    EXPECT_EQ(listing.count("Path = Material/"), 4) << listing.toStdString();
    // Every entry (and the archive as a whole) is stored: 7-Zip names the method "Copy".
    EXPECT_GE(listing.count("Method = Copy"), 5) << listing.toStdString();
    // The two counts can be equal only if no listed method is anything but "Copy". The minimum
    // above keeps this from passing with no methods listed at all.
    EXPECT_EQ(listing.count("Method = "), listing.count("Method = Copy")) << listing.toStdString();

    const QString outDir = dir.filePath("seven");
    QProcess extract;
    // The -y switch answers every question with yes, so the process cannot hang waiting for input.
    // 7-Zip wants the folder directly after -o, with no space.
    extract.start(sevenZip, {"x", "-y", "-o" + outDir, target()});
    ASSERT_TRUE(extract.waitForFinished(60000));
    EXPECT_EQ(extract.exitCode(), 0) << extract.readAllStandardOutput().toStdString();
    EXPECT_EQ(readAll(outDir + "/Material/picture.png"), readAll(picture));
    EXPECT_EQ(readAll(outDir + "/Material/clip.mp4"), readAll(clipA));
    EXPECT_EQ(readAll(outDir + "/Material/clip_2.mp4"), readAll(clipB));
    EXPECT_EQ(readAll(outDir + "/Material/silence.wav"), readAll(silence));
    EXPECT_TRUE(QFileInfo(outDir + "/My Project.pve").size() > 0);
}

TEST_F(Archive, CancelWhileWritingLeavesNoFile) {
    const QList<ArchiveMedia> media = CollectArchiveMedia(doc);
    // The two rounds cancel at the first and at the second chunk. With 1, the first call compares
    // 0 with 1 and goes on, and the second compares 1 with 1 and cancels.
    for (int chunksBeforeCancel : {0, 1}) {
        ArchiveControl control;
        int chunks = 0;
        control.afterChunk = [&] {
            if (chunks++ == chunksBeforeCancel)
                control.cancel = true;
        };
        const ArchiveOutcome out = WriteProjectArchive(target(), doc, media, folders, QString(), control);
        // A cancel has its own status and carries no error text, so a caller can tell it from a
        // failure.
        EXPECT_EQ(out.status, ArchiveStatus::Cancelled);
        EXPECT_TRUE(out.error.isEmpty());
        EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << chunksBeforeCancel;
    }
}

TEST_F(Archive, ALibraryFailureIsReportedWithAReasonAndLeavesNoFile) {
    const QList<ArchiveMedia> media = CollectArchiveMedia(doc);
    ArchiveControl control;
    // The parent folder does not exist and packing does not create it, so the archive file cannot
    // be opened.
    const QString nowhere = dir.filePath("no such folder/a.7z");
    const ArchiveOutcome out = WriteProjectArchive(nowhere, doc, media, folders, QString(), control);
    EXPECT_EQ(out.status, ArchiveStatus::Failed);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_FALSE(QFileInfo::exists(nowhere + ".partial"));
}

TEST_F(Archive, AnExistingArchiveIsReplacedOnlyBySuccess) {
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old archive");
    old.close();
    const QList<ArchiveMedia> media = CollectArchiveMedia(doc);
    ArchiveControl cancelled;
    // The first chunk cancels this packing, so it stops after writing has begun but before the
    // archive is complete.
    cancelled.afterChunk = [&] { cancelled.cancel = true; };
    WriteProjectArchive(target(), doc, media, folders, QString(), cancelled);
    // The old bytes survive because the new archive takes the target's name only after it has been
    // written completely.
    EXPECT_EQ(readAll(target()), QByteArray("old archive"));
    ArchiveControl control;
    ASSERT_EQ(WriteProjectArchive(target(), doc, media, folders, QString(), control).status,
              ArchiveStatus::Written);
    EXPECT_EQ(readArchive(target()).size(), 5);
}

TEST(ArchiveSpace, FreeSpaceMustHoldTheMediaAndTheMargin) {
    constexpr int64_t MB = 1048576;
    // The margin applies even without media: 10 MB free is enough for a media size of 0, and 0
    // free is not. The last row uses 2^40 bytes, which would not fit in 32 bits.
    struct Case {
        int64_t freeBytes, media;
        bool enough;
    } cases[] = {
        {22 * MB, 12 * MB, true},      // free = media + 10 MB: equality passes
        {22 * MB - 1, 12 * MB, false}, //
        {2 * MB, 12 * MB, false},      // the margin is needed on top of the media, not granted
        {10 * MB, 0, true},            // nothing to pack but the project
        {0, 0, false},                 //
        {int64_t(1) << 40, 100 * MB, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasSpaceForArchive(c.freeBytes, c.media), c.enough) << c.freeBytes << " " << c.media;
}

TEST(ArchiveNames, SuggestedNameAndCleanTitle) {
    QTemporaryDir dir;
    EXPECT_EQ(SuggestArchiveName(dir.path()), "DA Divizod_1.7z");
    // Empty files are enough, since the suggestion looks for free names. With numbers 1 and 2
    // taken, the next one is 3.
    for (const char* name : {"DA Divizod_1.7z", "DA Divizod_2.7z"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(SuggestArchiveName(dir.path()), "DA Divizod_3.7z");
    EXPECT_EQ(ArchiveProjectTitle("/a/b/What?.7z"), "What");
    // Only the last extension is removed, so a dot inside the title stays.
    EXPECT_EQ(ArchiveProjectTitle("/a/b/x.y.7z"), "x.y");
    // Dropping the question marks leaves nothing here, so the title falls back to a fixed word.
    EXPECT_EQ(ArchiveProjectTitle("/a/b/??.7z"), "Project");
}

// ------------------------------------------------------------------ the worker and the window

namespace {

// Collects the done message of the worker.
class DoneSink : public QObject {
public:
    // Qt delivers a posted event in the thread the receiver belongs to, so the list is filled in
    // the test's own thread and needs no lock. Results are appended and not overwritten, so a
    // second message from the same worker would show.
    bool event(QEvent* e) override {
        if (const TMessageEvent* m = AsMessage(e); m && m->msg == WM_COMPRESSDONE) {
            results.append(int(m->wParam));
            return true;
        }
        return QObject::event(e);
    }
    QList<int> results;
};

// Waits up to two minutes for the condition. qWait runs the event loop between the checks, and
// without that neither posted messages nor timers would be handled. The condition is tested once
// more at the end, so the result is current.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 120000)
        QTest::qWait(10);
    return done();
}

} // namespace

TEST_F(Archive, TheWorkerAsksForAnotherPathWhenTheDriveIsTooFull) {
    // The limit is worked out from the real media size, so the cases sit exactly on it: total plus
    // margin passes and one byte less does not.
    const int64_t total = TotalArchiveSize(CollectArchiveMedia(doc));
    const QString other = dir.filePath("out/other.7z");
    struct Case {
        const char* what;
        int64_t freeAtTarget;
        QString answer;
        int done;
        bool atTarget, atOther;
        int asked;
    } cases[] = {
        {"just enough", total + kArchiveSpaceMargin, QString(), 1, true, false, 0},
        {"one byte short, no answer", total + kArchiveSpaceMargin - 1, QString(), 0, false, false, 1},
        {"one byte short, same path", total + kArchiveSpaceMargin - 1, target(), 0, false, false, 1},
        {"one byte short, another drive", total + kArchiveSpaceMargin - 1, other, 1, false, true, 1},
    };
    for (const Case& c : cases) {
        // An archive left by the previous case would make the checks for existing files
        // meaningless.
        QFile::remove(target());
        QFile::remove(other);
        DoneSink sink;
        // The worker is declared after the sink, so it is destroyed first and cannot outlive the
        // object it posts to.
        TThreadCompressProject worker(target(), doc, folders, QString(), &sink);
        int asked = 0;
        // Free space is made up: the target reports the case's number and any other path reports
        // 2^40 bytes. An answer that names another path therefore has enough room, while the same
        // path again stays one byte short.
        worker.SetFreeBytes(
            [&](const QString& path) { return path == target() ? c.freeAtTarget : int64_t(1) << 40; });
        worker.SetAskOtherPath([&] {
            // The question must be asked in the main thread although the worker raises it, because
            // a dialog may be shown only there.
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            ++asked;
            return c.answer;
        });
        worker.start();
        // This wait must run the event loop. The worker gets its answer from the main thread, so a
        // plain worker.wait() at this point would leave both waiting for each other.
        ASSERT_TRUE(waitFor([&] { return !sink.results.isEmpty(); })) << c.what;
        worker.wait();
        QCoreApplication::processEvents(); // whatever the ended worker posted
        // Comparing the whole list also checks that the worker posted its result exactly once.
        EXPECT_EQ(sink.results, QList<int>({c.done})) << c.what;
        // Repeating the same path ends in failure after one question, so the worker does not go on
        // asking.
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(QFileInfo::exists(target()), c.atTarget) << c.what;
        EXPECT_EQ(QFileInfo::exists(other), c.atOther) << c.what;
        // SaveFile follows the answer only when the archive went to the other path. In the
        // remaining cases it still names the original target.
        EXPECT_EQ(worker.SaveFile(), c.atOther ? other : target()) << c.what;
        if (c.done == 1) {
            EXPECT_GE(worker.GetProgress(), 100.0f) << c.what;
        }
    }
}

TEST_F(Archive, AStoppedWorkerPostsFailureOnceAndWritesNothing) {
    DoneSink sink;
    TThreadCompressProject worker(target(), doc, folders, QString(), &sink);
    // The stop comes before the start, so the request has to survive start() and be noticed before
    // anything is written.
    worker.StopCompress();
    worker.start();
    ASSERT_TRUE(waitFor([&] { return !sink.results.isEmpty(); }));
    worker.wait();
    QCoreApplication::processEvents(); // whatever the ended worker posted
    EXPECT_EQ(sink.results, QList<int>({0}));
    EXPECT_FALSE(worker.Succeeded());
    EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Files).isEmpty());
}

TEST_F(Archive, TheWindowShowsTheArchiveAfterSuccessAndTheReasonAfterFailure) {
    // In the Chinese interface: the reason is the language file's, never the library's English.
    const QString langBefore = g_strLangFile;
    g_strLangFile = ProgramDataDir() + "Lang/Chinese(Simplified).ini";
    ASSERT_TRUE(QFileInfo(g_strLangFile).isFile());
    for (bool succeed : {true, false}) {
        const QString path = succeed ? target() : dir.filePath("missing folder/x.7z");
        // The lambda refers to the form that is still being constructed here. That works because
        // it is called later, when the window starts its worker.
        TfrmCompressProject form(nullptr, [&](const QString& file) {
            return new TThreadCompressProject(file, doc, folders, QString(), &form);
        });
        // The constructor is not given a path. The window takes it from this global, so it has to
        // be set before packing starts.
        g_strCompressFile = path;
        form.show();
        // Packing is over when both timers have stopped and the window has let go of its worker.
        // Looking at the labels earlier could catch them between two states.
        ASSERT_TRUE(waitFor([&] {
            return !form.TimerProgress->isActive() && !form.TimerStart->isActive() &&
                   !form.m_ThreadCompressProject;
        }));
        EXPECT_EQ(form.m_bRet, succeed);
        EXPECT_EQ(form.btnOpenFolder->isVisible(), succeed);
        EXPECT_EQ(form.lblSavePath->isVisible(), succeed);
        EXPECT_EQ(form.lblPercent->isVisible(), !succeed);
        if (succeed) {
            EXPECT_EQ(QDir::fromNativeSeparators(form.lblSavePath->text()), path);
            EXPECT_EQ(readArchive(path).size(), 5);
        } else {
            // A line break separates the general failure text from the reason, so its presence
            // shows that a reason was added.
            EXPECT_GT(form.lblTip->text().count('\n'), 0)
                << form.lblTip->text().toStdString(); // with the reason
            // The expected text is built from the same language entry as the window's, with the
            // path put in the place of %s.
            const QString reason =
                FormText("frmMain", "strSaveFailedNoFolder").replace("%s", QDir::toNativeSeparators(path));
            EXPECT_TRUE(form.lblTip->text().endsWith('\n' + reason)) << form.lblTip->text().toStdString();
            // The path contains Latin letters of its own, so it is removed first. Any letter from
            // A to Z that is left would then come from an English text.
            EXPECT_FALSE(QString(form.lblTip->text())
                             .remove(QDir::toNativeSeparators(path))
                             .contains(QRegularExpression("[A-Za-z]")))
                << form.lblTip->text().toStdString();
            EXPECT_FALSE(QFileInfo::exists(path));
        }
        EXPECT_TRUE(form.isVisible()); // the user reads the result and closes it
        form.close();
        EXPECT_FALSE(form.isVisible());
        // The global is shared by the whole program, so it is cleared before the next round sets
        // its own path.
        g_strCompressFile.clear();
    }
    g_strLangFile = langBefore;
    // An optional look on a real display: VANTELO_SHOT_DATA names the program's data folder,
    // VANTELO_SHOT_HOLD_MS how long the window stays while packing and after success.
    if (const int hold = qEnvironmentVariableIntValue("VANTELO_SHOT_HOLD_MS"); hold > 0) {
        const QString data = qEnvironmentVariable("VANTELO_SHOT_DATA");
        g_strImagesDir = data + "/Images/";
        g_strLangFile = data + "/Lang/English.ini";
        TfrmCompressProject form(nullptr, [&](const QString& file) {
            return new TThreadCompressProject(file, doc, folders, QString(), &form);
        });
        g_strCompressFile = target();
        form.show();
        QTest::qWait(50);
        // Shows a partly filled bar: the percentage is set directly and the start timer is
        // stopped, so the picture holds still until the timer is started again.
        form.SetPbPosition(42.5f);
        form.TimerStart->stop(); // hold the packing look first
        QTest::qWait(hold);
        form.TimerStart->start();
        QTest::qWait(hold);
        form.close();
    }
}

// What the window adds under its failure text for each failed step: the file and the reason in
// the interface's words; nothing after a cancel or an answered question.
TEST(ArchiveWindow, TheReasonOfEachFailedStepComesFromTheLanguageFile) {
    const QString langBefore = g_strLangFile;
    g_strLangFile = ProgramDataDir() + "Lang/Chinese(Simplified).ini";
    const QString file = "/w/My Trip.7z", media = "/m/clip.mp4";
    // Reading problems are reported with the media file, and writing problems with the archive and
    // a text chosen by the system error. EMLINK has no text of its own, so the general one is used
    // with its number, 31 on Linux.
    struct Case {
        QString file;
        bool reading;
        int systemError;
        QString expected;
    } cases[] = {
        {media, true, 0, FormText("frmCompressProject", "strCompressReadFailed").replace("%s", media)},
        {file, false, ENOSPC, FormText("frmMain", "strSaveFailedDiskFull").replace("%s", file)},
        {file, false, EFBIG, FormText("frmMain", "strSaveFailedTooLarge").replace("%s", file)},
        {file, false, EACCES, FormText("frmMain", "strSaveFailedNotPermitted").replace("%s", file)},
        {file, false, ENOENT, FormText("frmMain", "strSaveFailedNoFolder").replace("%s", file)},
        {file, false, EMLINK,
         FormText("frmMain", "strSaveFailedSystemError").replace("%d", "31").replace("%s", file)},
        {QString(), false, 0, QString()},
    };
    for (const Case& c : cases) {
        ArchiveOutcome out;
        // This text must not appear in any expected result, which shows that the reason is built
        // from the other fields.
        out.error = "library words, English";
        out.failedFile = c.file;
        out.reading = c.reading;
        out.systemError = c.systemError;
        EXPECT_EQ(ArchiveFailureReason(out), c.expected) << c.systemError;
        // The expected texts come from the same lookup as the results, so equality alone would not
        // notice a placeholder that appears on both sides.
        EXPECT_FALSE(c.expected.contains("???"));
    }
    g_strLangFile = langBefore;
}

TEST(ArchiveWindow, TheProgressBarFollowsThePercentage) {
    EnsureTestApp();
    // The bar can be tested without packing, so the window gets an empty worker factory and is not
    // shown.
    TfrmCompressProject form(nullptr, {});
    // The expected widths are taken from the track itself, so the cases hold for any track width.
    // On a track of 400 pixels, 50 percent fills 200 and 0.5 percent fills 2.
    const int track = form.imgPBBK->width();
    struct Case {
        float pos;
        int filled;
        bool rightCap;
        const char* text;
    } cases[] = {
        {0, 0, false, "0.0%"},
        {50, track / 2, true, "50.0%"},
        {150, track, true, "100.0%"},
        {0.5f, int(track * 0.005), false, "0.5%"},
    };
    for (const Case& c : cases) {
        form.SetPbPosition(c.pos);
        // A position above 100 is cut to 100 in both the text and the bar, as the case with 150
        // shows.
        EXPECT_EQ(form.lblPercent->text(), c.text);
        // isHidden tells whether the part itself was hidden. isVisible would be false for every
        // part here, because the window has not been shown.
        EXPECT_EQ(!form.imgPBTop_Right->isHidden(), c.rightCap) << c.pos;
        // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge.
        // Subtracting the track's x turns that into a filled width. Without the cap, the middle
        // part alone gives the width.
        const int right = c.rightCap ? form.imgPBTop_Right->geometry().right() + 1 - form.imgPBBK->x()
                                     : form.imgPBTop->width();
        EXPECT_EQ(c.filled > 0 ? right : 0, c.filled) << c.pos;
    }
}

// Packing over an existing archive renames the new one over it in one step: the folder never
// sees the old archive deleted (a kill at that moment would have left neither).
TEST_F(Archive, TheNewArchiveIsRenamedOverTheOldOneWithoutDeletingIt) {
    {
        QFile old(target());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old archive");
    }
    // The watch is non-blocking, so the reading loop below ends when no events are left instead of
    // waiting for more.
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    // The watch starts after the old archive has been written, so it reports only what the packing
    // does. It covers the folder, because a rename shows up there under the new name.
    ASSERT_GE(::inotify_add_watch(watcher, QFile::encodeName(dir.filePath("out")).constData(),
                                  IN_DELETE | IN_MOVED_TO),
              0);
    ArchiveControl control;
    ASSERT_EQ(
        WriteProjectArchive(target(), doc, CollectArchiveMedia(doc), folders, QString(), control).status,
        ArchiveStatus::Written);
    QStringList deleted, movedTo;
    // The buffer is read as inotify_event records, so it needs their alignment.
    alignas(struct inotify_event) char buf[8192];
    // One read can return several events, and the outer loop goes on until read reports that the
    // queue is empty.
    for (ssize_t n; (n = ::read(watcher, buf, sizeof buf)) > 0;)
        for (char* p = buf; p < buf + n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(p);
            const QString name = e->len ? QFile::decodeName(e->name) : QString();
            (e->mask & IN_DELETE ? deleted : movedTo) << name;
            // Each record is followed by a name of varying length, padding included, so the next
            // one starts after the header plus len bytes. Stepping by the header size alone would
            // read names as events.
            p += sizeof(struct inotify_event) + e->len;
        }
    ::close(watcher);
    const QString targetName = QFileInfo(target()).fileName();
    EXPECT_FALSE(deleted.contains(targetName)) << "the old archive was deleted before the rename";
    EXPECT_TRUE(movedTo.contains(targetName));
    EXPECT_EQ(readArchive(target()).size(), 5);
}

// A packing killed midway, as a kill leaves it: the packing runs in a child process, which is
// killed once it has written its first chunk. Returns the work folder it left in tempDir.
QString killedPacking(const QString& archive, const ProjectDocument& doc, const PathFolders& folders,
                      const QString& tempDir) {
    // The work folders' names begin with a dot, so they are listed only with the Hidden filter.
    const QDir::Filters all = QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot;
    // Earlier calls may have left work folders here. Remembering them now lets the new one be
    // picked out after the kill.
    const QStringList before = QDir(tempDir).entryList({".vantelo-archive-*"}, all);
    const QList<ArchiveMedia> media = CollectArchiveMedia(doc);
    // The pipe lets the child report its first chunk, so the kill comes at a known point of the
    // work and not after a guessed delay.
    int ready[2];
    if (::pipe(ready) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ArchiveControl control;
        // After its first chunk the child writes one byte and then sleeps for good, so the packing
        // is frozen halfway. It leaves with _exit, which runs no destructors, so its copies of the
        // test's objects cannot delete the parent's temporary folder.
        control.afterChunk = [&] {
            if (::write(ready[1], "1", 1) != 1)
                ::_exit(2);
            for (;;)
                ::pause();
        };
        WriteProjectArchive(archive, doc, media, folders, tempDir, control);
        ::_exit(3);
    }
    ::close(ready[1]);
    // The parent closes its own writing end first. If the child ends without reporting, the read
    // then returns 0 instead of blocking for ever.
    char c = 0;
    const bool chunk = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL cannot be caught, so the child had no chance to clean up. It has also been waited
    // for, so its process id no longer belongs to a process when the caller sweeps.
    QStringList after = QDir(tempDir).entryList({".vantelo-archive-*"}, all);
    for (const QString& name : before)
        after.removeAll(name);
    // Returns a path only if the child reported a chunk and left exactly one new folder. Anything
    // else gives an empty string, which the callers assert against.
    return chunk && after.size() == 1 ? QDir(tempDir).filePath(after.first()) : QString();
}

// The hidden temporary files beside the archive's target.
QStringList partialsIn(const QString& folder) {
    return QDir(folder).entryList({".*.vtmp-*"}, QDir::Files | QDir::Hidden);
}

// What killed packings leave (the work folder in the run's work folder or the temporary root,
// noting the partial archive beside the target) goes at the next start-up; a packing that still
// runs keeps its folder, and no folder the program cannot prove it made is touched, nor a file a
// note names that is no partial archive of the program's.
TEST_F(Archive, KilledPackingsLeftoversGoAndNothingElse) {
    QTemporaryDir temp;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    // TMPDIR is changed only around GetTempFolder, so the run's folder is created inside this
    // test's own temporary root and later code sees the former value.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString runDir = GetTempFolder(); // a run's work folder, where packings work
    qputenv("TMPDIR", savedTmp);
    ASSERT_FALSE(runDir.isEmpty());
    const QString out = dir.filePath("out");

    // The three killed packings cover different cases: one in a run's work folder, one directly in
    // the temporary root, and one whose note is altered below.
    const QString inRun = killedPacking(target(), doc, folders, runDir);
    ASSERT_FALSE(inRun.isEmpty());
    ASSERT_EQ(partialsIn(out).size(), 1) << "the killed packing left its partial archive";
    EXPECT_TRUE(QFileInfo::exists(inRun + "/project.pve"));
    const QString inRoot = killedPacking(dir.filePath("out/Second.7z"), doc, folders, temp.path());
    ASSERT_FALSE(inRoot.isEmpty());
    // A killed packing whose note was changed to name a file of the user's.
    const QString keep = dir.filePath("out/keep.7z");
    const QString noting = killedPacking(dir.filePath("out/Third.7z"), doc, folders, temp.path());
    ASSERT_FALSE(noting.isEmpty());
    {
        QFile k(keep);
        ASSERT_TRUE(k.open(QIODevice::WriteOnly));
        // The note in the work folder holds the path of the partial archive. Truncating it
        // replaces that path with one of a file that must survive the sweep.
        QFile note(noting + "/partial-archive");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly | QIODevice::Truncate));
        note.write(keep.toUtf8());
    }
    // All three partial archives lie in the same output folder, so the counts before and after the
    // sweep can be compared.
    ASSERT_EQ(partialsIn(out).size(), 3);

    // Look-alikes: folders of the user's or of other programs, a copy of a real work folder
    // under another name, a link of the program's name to a user's folder.
    const auto put = [&](const QString& file) {
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's");
    };
    // The look-alikes differ from a real work folder in one way or another. The fourth even has
    // the full form of the program's folder names, but holds no mark.
    const QStringList users = {temp.filePath("archive-2026/tax.pdf"),
                               runDir + "archive-photos/2026/photo.jpg",
                               temp.filePath("gs_myproj/archive-1/readme"),
                               temp.filePath(".vantelo-archive-0123456789abcdef0123456789abcdef/notes.txt"),
                               temp.filePath("photos/holiday.jpg")};
    for (const QString& file : users)
        put(file);
    // The link's target even holds a mark of the program's kind written for the link's name.
    const QString linkName = ".vantelo-archive-fedcba9876543210fedcba9876543210";
    {
        // The mark contains the name of its folder. Rewriting it for the link's name makes the
        // mark match, so being a link is what is left to keep the user's folder from removal.
        QByteArray mark = readAll(inRoot + "/.vantelo-archive-mark");
        ASSERT_FALSE(mark.isEmpty());
        mark.replace(QFileInfo(inRoot).fileName().toUtf8(), linkName.toUtf8());
        QFile linked(temp.filePath("photos/.vantelo-archive-mark"));
        ASSERT_TRUE(linked.open(QIODevice::WriteOnly));
        linked.write(mark);
    }
    ASSERT_TRUE(QFile::link(temp.filePath("photos"), temp.filePath(linkName)));

    // A packing of this process runs meanwhile: the start-up of another run sweeps while it writes.
    ArchiveControl control;
    // A value below zero means that no sweep has run yet, so the callback sweeps once, at the
    // first chunk, and keeps the count.
    int removed = -1;
    control.afterChunk = [&] {
        if (removed < 0)
            removed = RemoveStaleArchiveWork(temp.path());
    };
    // This packing works inside the run's folder, which the sweep also searches, so its own folder
    // is among the candidates while it is in use.
    ASSERT_EQ(WriteProjectArchive(dir.filePath("out/Live.7z"), doc, CollectArchiveMedia(doc), folders, runDir,
                                  control)
                  .status,
              ArchiveStatus::Written)
        << "a running packing keeps its folder";
    // The three killed packings count, including the one whose note was changed: its work folder
    // goes even though the file it names stays. The running packing does not count.
    EXPECT_EQ(removed, 3);
    for (const QString& gone : {inRun, inRoot, noting})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    EXPECT_EQ(partialsIn(out).size(), 1) << "only the partial the changed note no longer names stays";
    EXPECT_TRUE(QFileInfo::exists(keep)) << "a noted file that is no partial archive stays";
    for (const QString& file : users)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_TRUE(QFileInfo::exists(temp.filePath("photos/.vantelo-archive-mark")));
    EXPECT_TRUE(QDir(runDir).entryList({".vantelo-archive-*"}, QDir::Dirs | QDir::Hidden).isEmpty())
        << "the finished packing left nothing";
}

// A packing killed between creating its lock file and writing its process id leaves a lock that
// names nobody: once old it no longer keeps the work folder and its partial archive for ever; one
// written a moment ago may belong to a packing that is starting and stays.
TEST_F(Archive, AWorkFolderWhoseLockNamesNoProcessIsRemovedOnceOld) {
    // A separate temporary root holds just these two work folders, so the number returned by the
    // sweep is exact.
    QTemporaryDir temp;
    const QString old = killedPacking(target(), doc, folders, temp.path());
    const QString young = killedPacking(dir.filePath("out/Young.7z"), doc, folders, temp.path());
    ASSERT_FALSE(old.isEmpty());
    ASSERT_FALSE(young.isEmpty());
    for (const QString& work : {old, young}) {
        QFile lock(work + "/lock");
        // Opening with Truncate empties the lock, which is the state between creating it and
        // writing the process id.
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (work == old) {
            // The old lock is dated two minutes back, while the young one keeps the time of its
            // truncation a moment ago. Age is then the only difference that decides between the
            // two.
            ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-120),
                                         QFileDevice::FileModificationTime));
        }
    }
    EXPECT_EQ(RemoveStaleArchiveWork(temp.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(young));
    // The partial archive of the removed folder goes with it, and the one that belongs to the
    // young folder stays.
    EXPECT_EQ(partialsIn(dir.filePath("out")).size(), 1);
}

// Archive names of 248 to 255 bytes, in letters and in Chinese (three bytes a character): every
// name the packing works under fits, the archive is written whole, its project entry fits the
// system's limit too (cut on a whole character), and nothing of the work is left.
TEST_F(Archive, ArchiveNamesUpToTheLongestAllowedArePacked) {
    QStringList names;
    // The extension takes three bytes, so the number of letters is the wanted length less three.
    // This gives one name for each length from 248 to 255.
    for (int bytes = 248; bytes <= 255; ++bytes)
        names << QString(bytes - 3, QLatin1Char('a')) + ".7z";
    names << QString(84, QChar(0x65C5)) + ".7z";        // 旅 × 84: 252 bytes and ".7z"
    names << "ab" + QString(83, QChar(0x6625)) + ".7z"; // 253 bytes and ".7z": cut inside a character
    // The media do not depend on the archive's name, so they are collected once for all rounds.
    const QList<ArchiveMedia> media = CollectArchiveMedia(doc);
    for (const QString& name : names) {
        const QString path = dir.filePath("out/") + name;
        ASSERT_LE(name.toUtf8().size(), 255);
        ArchiveControl control;
        const ArchiveOutcome outcome =
            WriteProjectArchive(path, doc, media, folders, dir.filePath("work"), control);
        ASSERT_EQ(outcome.status, ArchiveStatus::Written)
            << name.size() << ": " << outcome.error.toStdString();
        const QList<Entry> entries = readArchive(path);
        ASSERT_EQ(entries.size(), 5) << name.toStdString();
        const QByteArray entry = entries[0].name.toUtf8();
        // The project's extension is one byte longer than the archive's. An archive name of 255
        // bytes has a title of 252, and with ".pve" that would make 256, so the title must lose
        // something.
        EXPECT_LE(entry.size(), 255) << entry.toStdString();
        EXPECT_TRUE(entry.endsWith(".pve"));
        const QString title = name.chopped(3);
        // The title may be shortened only at its end, so what is left has to be the beginning of
        // the full title.
        EXPECT_TRUE(title.startsWith(entries[0].name.chopped(4))) << entry.toStdString();
        // A title of up to 251 bytes fits. From 252 bytes of three-byte characters, one whole
        // character goes: 83 of them make 249, and with the extension 253. The lower limit of 252
        // thus allows for whole characters but not for a needlessly short name.
        if (title.toUtf8().size() + 4 <= 255)
            EXPECT_EQ(entries[0].name, title + ".pve") << "a name that fits is kept whole";
        else
            EXPECT_GE(entry.size(), 252) << "only what does not fit is cut";
        EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList({name}));
        EXPECT_TRUE(QDir(dir.filePath("work"))
                        .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
        // The folder listing above expects a single archive, so this one is removed before the
        // next name is packed.
        QFile::remove(path);
    }
}

// Files of the same longest name (255 bytes) from different folders: the name each later one gets
// in the archive still fits the system's limit (the name is shortened on a whole character before
// the number), 7-Zip unpacks every one of them, and the project inside points at each.
TEST_F(Archive, SameLongestNamesFromDifferentFoldersUnpackUnderDistinctNamesThatFit) {
    const QString sevenZip = [] {
        for (const char* name : {"7zz", "7z", "7za"})
            if (const QString p = QStandardPaths::findExecutable(name); !p.isEmpty())
                return p;
        return QString();
    }();
    if (sevenZip.isEmpty())
        GTEST_SKIP() << "no 7-Zip command line (Debian package 7zip)";
    // The names differ in how they can be shortened: before an extension, inside a multi-byte
    // character, without an extension, and with an extension too long to be kept whole beside a
    // number.
    const QStringList names = {
        QString(251, QLatin1Char('x')) + ".mp4",   // 255 bytes
        "a" + QString(83, QChar(0x65C5)) + ".mp4", // 254 bytes: the cut falls inside a character
        QString(255, QLatin1Char('y')),            // no extension
        "z." + QString(252, QLatin1Char('e')),     // an extension longer than any room left
    };
    // The three sources have different contents, so a mix-up in the archive is noticed. They are
    // copied under the test names whatever their type, because only their bytes are compared.
    const QStringList sources = {clipA, clipB, silence};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(name.toUtf8().size() >= 254, true);
        ProjectDocument same;
        ProjectTrack main;
        main.type = kTypeVideo;
        QStringList files;
        for (int i = 0; i < sources.size(); ++i) {
            const QString folder = dir.filePath(QStringLiteral("same%1").arg(i));
            QDir().mkpath(folder);
            const QString file = folder + '/' + name;
            QFile::remove(file);
            ASSERT_TRUE(QFile::copy(sources[i], file));
            files << file;
            main.items << clip(file, int64_t(i) * 2000000);
        }
        same.tracks << main;
        const QList<ArchiveMedia> media = CollectArchiveMedia(same);
        ASSERT_EQ(media.size(), 3);
        QSet<QString> distinct;
        for (const ArchiveMedia& m : media) {
            // The limit applies to bytes and not to characters, so the name is measured in UTF-8.
            EXPECT_LE(m.entry.toUtf8().size(), 255) << m.entry.toStdString();
            // Names are compared in lower case, so two that differ only in case count as the same.
            // They would overwrite each other on a file system that ignores case.
            distinct.insert(m.entry.toLower());
        }
        EXPECT_EQ(distinct.size(), 3);
        EXPECT_EQ(media[0].entry, name) << "the first keeps its own name";

        const QString packed = dir.filePath("out/Same.7z");
        QFile::remove(packed);
        ArchiveControl control;
        const ArchiveOutcome outcome = WriteProjectArchive(packed, same, media, folders, QString(), control);
        ASSERT_EQ(outcome.status, ArchiveStatus::Written) << outcome.error.toStdString();

        const QString outDir = dir.filePath("sevenSame");
        // Files from the previous name are removed first, so a failed extraction cannot pass on
        // old results.
        QDir(outDir).removeRecursively();
        QProcess extract;
        extract.start(sevenZip, {"x", "-y", "-o" + outDir, packed});
        ASSERT_TRUE(extract.waitForFinished(60000));
        EXPECT_EQ(extract.exitCode(), 0) << extract.readAllStandardOutput().toStdString();
        // The media keep the order of the items, so entry i must hold the bytes of source i.
        for (int i = 0; i < media.size(); ++i)
            EXPECT_EQ(readAll(outDir + "/Material/" + media[i].entry), readAll(sources[i])) << i;

        // The unpacked project loads with each item on its own file.
        LoadEnvironment env;
        env.folders = folders;
        const LoadResult loaded = ReadProjectFile(outDir + "/Same.pve", env);
        ASSERT_EQ(loaded.status, LoadStatus::Loaded) << loaded.error.toStdString();
        const ProjectTrack* track = nullptr;
        for (const ProjectTrack& t : loaded.doc.tracks)
            if (t.type == kTypeVideo && !t.items.isEmpty())
                track = &t;
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(track->items.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // An item whose packed path did not match its unpacked file would be offline. The
            // comparison below also rules out that it found one of the other two files.
            EXPECT_FALSE(track->items[i].offline) << i;
            EXPECT_EQ(readAll(track->items[i].materialPath), readAll(sources[i])) << i;
        }
    }
}

} // namespace ArchiveTest_cpp
