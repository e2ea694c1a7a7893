/*
 * Runs the local media list as a user would: imports, drops, clicks, menus, filters and a restart,
 * all on real files in temporary folders. ImportFiles returns when the import is over, and its
 * worker thread is reachable through g_ThreadLoadFiles meanwhile. Results are read in three
 * places: the tiles, the signals and the JSON list file on disk. Tests that press the mouse twice
 * in a row must reset the shared press debounce first, or the second press is ignored.
 */
#include "media/LocalMediaList.h"
#include "MediaTestSupport.h"
#include "media/LoadFileFrm.h"
#include "media/MediaListFile.h"
#include "media/ThreadLoadFiles.h"
#include "media/TileRules.h"
#include "support/TestMedia.h"

#include "core/FoundationGlobals.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace LocalMediaListTest_cpp {

using namespace mdtest;

namespace {

// A media list in a folder of its own, shown offscreen at a fixed size.
struct ListFixture {
    // Both folders are declared before the list and so are destroyed after it: the list never
    // outlives its files.
    QTemporaryDir cfg;
    QTemporaryDir media;
    std::unique_ptr<TLocalMediaList> list;
    QStringList failures;
    ListFixture() { open(); }
    // Can be called again to act out a restart: a fresh list replaces the old one but keeps the
    // same config folder, and so finds the list file that was saved there.
    void open() {
        list = std::make_unique<TLocalMediaList>();
        list->SetConfigDir(cfg.path());
        // Catches the paths that failed so a test can compare them. The handler is bound to this
        // fixture, which therefore must stay in place while the list lives.
        list->SetFailureListHandler([this](const QStringList& failed) {
            failures = failed;
            return false;
        });
        list->resize(600, 400);
        list->show();
    }
    // Puts a test file into the media folder under a chosen name, creating sub-folders on the way.
    // An older file of that name is removed first because QFile::copy doesn't overwrite.
    QString copy(const std::string& from, const QString& name) {
        const QString to = media.filePath(name);
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(q(from), to));
        return to;
    }
    QStringList names() const {
        QStringList out;
        for (const TImageEx* t : list->tiles())
            out.append(QFileInfo(t->strMaterialPath()).fileName());
        return out;
    }
    // Reads the file from disk at each call, so it shows what was really saved and not what the
    // list holds in memory.
    QJsonArray saved() const { return readJson(list->ListFile()).value("MaterialList").toArray(); }
};

// Cancels the import once the worker has reported the given progress.
class CancellingList : public TLocalMediaList {
public:
    int cancelAt = 100;
    void ReportProgress(int nPercent, const QString& strFile) override {
        // The base class goes first, so the window has taken in this step before its Cancel is
        // pressed.
        TLocalMediaList::ReportProgress(nPercent, strFile);
        if (nPercent >= cancelAt)
            LoadFileForm()->btnCancelClick();
    }
};

} // namespace

TEST(LocalMediaList, ImportSortsNaturallySkipsKnownFilesAndSaves) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    ListFixture f;
    // Given in the order 10, a, 9, so that neither the given order nor a plain text sort yields
    // the expected one.
    const QStringList files{f.copy(m.png, "10.png"), f.copy(m.png, "a.png"), f.copy(m.png, "9.png")};
    QSignalSpy preview(f.list.get(), &TLocalMediaList::previewRequested);
    f.list->ImportFiles(files);
    EXPECT_EQ(f.names(), (QStringList{"9.png", "10.png", "a.png"}));
    EXPECT_EQ(f.list->LoadFileForm()->Percent(), 100);
    EXPECT_TRUE(f.failures.isEmpty());
    ASSERT_EQ(f.saved().size(), 3);
    // files.at(2) is 9.png: the file keeps the order of the tiles, not the order of the call.
    EXPECT_EQ(f.saved().at(0).toObject().value("FilePath").toString(), files.at(2));
    // The last tile of the walk (the first of the sort) is previewed and the only one selected.
    EXPECT_EQ(preview.count(), 1);
    ASSERT_EQ(f.list->multiSelected().size(), 1);
    EXPECT_EQ(QFileInfo(f.list->multiSelected().first()->strMaterialPath()).fileName(), "9.png");

    // Importing a listed file again adds nothing and selects it.
    f.list->ImportFiles({files.at(1)});
    EXPECT_EQ(f.list->tiles().size(), 3);
    ASSERT_EQ(f.list->multiSelected().size(), 1);
    EXPECT_EQ(QFileInfo(f.list->multiSelected().first()->strMaterialPath()).fileName(), "a.png");
    EXPECT_EQ(f.list->RefreshLocalMaterialCount().picture, 3);
}

TEST(LocalMediaList, FailuresAreListedAndBrokenFilesNeverBecomeTiles) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    ListFixture f;
    // Each bad file fails for a reason of its own. noise.mp4 and cut.mp4 have a good extension but
    // bad content, the .kux and .qlv files are good clips with a refused extension, "noext" has
    // none, and the .srt holds no cue.
    const QString clip = f.copy(m.clip, "clip.mp4");
    const QString noise = f.copy(m.noise, "noise.mp4");
    const QString truncated = f.copy(m.truncated, "cut.mp4");
    const QString kux = f.copy(m.clip, "x.kux");
    const QString qlv = f.copy(m.clip, "y.qlv");
    const QString bare = f.copy(m.clip, "noext");
    const QString srt = f.media.filePath("empty.srt");
    ASSERT_TRUE(writeBytes(srt, "not a subtitle"));
    f.list->ImportFiles({clip, noise, truncated, kux, qlv, bare, srt});
    EXPECT_EQ(f.names(), QStringList{"clip.mp4"});
    // In walk order (from the end of the sort); the subtitle without a cue among them.
    QStringList failed = f.failures;
    // Both sides are sorted, so the test doesn't depend on the order in which failures are
    // reported.
    failed.sort();
    QStringList expected{noise, truncated, kux, qlv, bare, srt};
    expected.sort();
    EXPECT_EQ(failed, expected);
    const TImageEx* tile = f.list->tiles().first();
    // The clip lasts 2 s, in microseconds, with 0.1 s of leeway.
    EXPECT_NEAR(double(tile->VideoInfo().nTotalTime), 2000000.0, 100000.0);
    EXPECT_FALSE(tile->FPicDisplay.isNull());
}

TEST(LocalMediaList, FolderImportRecursesAndRotatesJpegs) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    ListFixture f;
    f.copy(m.mp3, "music/song.mp3");
    f.copy(m.gif, "music/deeper/anim.gif");
    const QString turned = f.media.filePath("photos/turned.jpg");
    QDir().mkpath(QFileInfo(turned).absolutePath());
    ASSERT_TRUE(writeJpegWithOrientation(turned, 80, 40, 6));
    // The link leads back to the top of the tree. The scan has to end anyway and must not bring in
    // a file twice, hence exactly three tiles below.
    ASSERT_TRUE(QFile::link(f.media.path(), f.media.filePath("music/deeper/loop")));
    f.list->ImportFolder(f.media.path());
    ASSERT_EQ(f.list->tiles().size(), 3) << f.names().join(",").toStdString();
    const TImageEx* photo = nullptr;
    for (const TImageEx* t : f.list->tiles())
        if (t->strMaterialPath().contains("/PictureTemp/turned_"))
            photo = t;
    ASSERT_NE(photo, nullptr) << f.names().join(",").toStdString();
    EXPECT_TRUE(photo->strMaterialPath().startsWith(f.cfg.path()));
    // The stored 80 x 40 picture is reported with its sides swapped, which shows that the record
    // was taken from the copy.
    EXPECT_EQ(photo->VideoInfo().nWidth, 40);
    EXPECT_EQ(photo->VideoInfo().nHeight, 80);
    const TImageEx* gif = nullptr;
    for (const TImageEx* t : f.list->tiles())
        if (t->strMaterialPath().endsWith("/anim.gif"))
            gif = t;
    ASSERT_NE(gif, nullptr);
    // An animated GIF enters the list as a picture with a length of 5 s.
    EXPECT_TRUE(gif->VideoInfo().bImage);
    EXPECT_EQ(gif->VideoInfo().nTotalTime, 5000000);
}

TEST(LocalMediaList, CancelKeepsTheTilesMadeAndSavesThem) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    QTemporaryDir cfg, media;
    QStringList files;
    for (int i = 1; i <= 4; ++i) {
        files.append(media.filePath(QStringLiteral("%1.png").arg(i)));
        ASSERT_TRUE(QFile::copy(q(m.png), files.last()));
    }
    CancellingList list;
    list.SetConfigDir(cfg.path());
    // Four files make steps of 25 percent. The second file is reported at 50 but cancelled before
    // it becomes a tile, so one tile is left.
    list.cancelAt = 50; // after the second file of four has been reported
    list.ImportFiles(files);
    EXPECT_EQ(list.tiles().size(), 1);
    EXPECT_EQ(readJson(list.ListFile()).value("MaterialList").toArray().size(), 1);
    // The global must be empty again after a cancelled import as well.
    EXPECT_EQ(g_ThreadLoadFiles, nullptr);
}

// Turns the reported file into a named pipe once the import has checked it, as a file that
// changes under the import, or one on a folder that stops answering, would: the worker then waits
// inside its read.
class PipeSwappingList : public TLocalMediaList {
public:
    QString swapName;
    // Set once, at the swap, so it also tells whether the swap has been done. It turns null by
    // itself when the worker is deleted, which the test waits for at its end.
    QPointer<TThreadLoadFiles> worker;
    void ReportProgress(int nPercent, const QString& strFile) override {
        TLocalMediaList::ReportProgress(nPercent, strFile);
        if (!strFile.endsWith(swapName) || worker)
            return;
        // Taken now because the global is already empty when ImportFiles returns.
        worker = g_ThreadLoadFiles.data();
        // The old file has to go first: mkfifo fails if the path exists. Opening a pipe for
        // reading then blocks until someone opens it for writing, which holds the worker.
        QFile::remove(strFile);
        ASSERT_EQ(::mkfifo(QFile::encodeName(strFile).constData(), 0600), 0);
    }
};

// The import window's Cancel ends an import whose worker waits inside a file: the window closes,
// the tile made before stays and is saved, and the worker, once its read returns, adds nothing and
// goes away by itself.
TEST(LocalMediaList, CancelEndsAnImportThatWaitsInsideAFile) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    QTemporaryDir cfg, media;
    const QString first = media.filePath("b.png"),
                  waits = media.filePath("a.png"); // b first: the walk runs from the end
    ASSERT_TRUE(QFile::copy(q(m.png), first));
    ASSERT_TRUE(QFile::copy(q(m.png), waits));
    PipeSwappingList list;
    list.SetConfigDir(cfg.path());
    list.swapName = "/a.png";
    list.SetFailureListHandler([](const QStringList&) { return false; });

    // Once the worker has the pipe open (a writer's open then succeeds) it waits in a read while
    // the writer stays: then the user presses Cancel.
    int writer = -1;
    bool cancelled = false, guardFired = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Waiting for list.worker matters: before the swap the path is still an ordinary file and
        // the open would succeed too early. On a pipe without a reader, O_NONBLOCK makes the open
        // fail at once, so the timer simply tries again; success proves that the worker has
        // arrived.
        if (writer < 0 && list.worker)
            writer = ::open(QFile::encodeName(waits).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0 && !cancelled) {
            // Set before the click, so a further tick of the timer can't press Cancel a second
            // time.
            cancelled = true;
            auto* cancel = list.LoadFileForm()->findChild<QPushButton*>(QStringLiteral("btnCancel"));
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    // Both timers must run before ImportFiles is called, because that call doesn't return until
    // the import ends; they fire from the event loop it runs inside.
    poll.start(10);
    QTimer guard; // a hang guard, not a speed goal: lets the read return so that the case ends
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        // exchange leaves -1 behind, so the close at the end of the test doesn't close the same
        // descriptor again.
        if (writer >= 0)
            ::close(std::exchange(writer, -1));
    });
    guard.start(30000);
    list.ImportFiles({first, waits});
    poll.stop();
    guard.stop();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(guardFired) << "Cancel did not end the import while the worker waited";
    EXPECT_EQ(g_ThreadLoadFiles, nullptr);
    EXPECT_FALSE(list.LoadFileForm()->isVisible());
    ASSERT_EQ(list.tiles().size(), 1);
    // b.png is the file handled before the swap, so its tile is the one that stays.
    EXPECT_EQ(list.tiles().first()->strMaterialPath(), first);
    EXPECT_EQ(readJson(list.ListFile()).value("MaterialList").toArray().size(), 1);

    // The read returns: the worker ends without touching the list and deletes itself.
    if (writer >= 0)
        ::close(writer);
    // Closing the last writer gives the reader an end of file. qWaitFor keeps the event loop going
    // while the worker finishes and is deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.worker.isNull(); }, 30000));
    // Checked again after the worker is gone: a late result must not add a tile.
    EXPECT_EQ(list.tiles().size(), 1);
}

TEST(LocalMediaList, ListLoadsAtStartAndRemovalSaves) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    ListFixture f;
    const QString a = f.copy(m.png, "a.png"), b = f.copy(m.mp3, "b.mp3"), c = f.copy(m.clip, "c.mp4");
    f.list->ImportFiles({a, b, c});
    ASSERT_EQ(f.list->tiles().size(), 3);
    // The saved list still names this file. On loading, its entry is dropped quietly and doesn't
    // count as a damaged list.
    QFile::remove(b); // gone before the next start

    f.open();
    f.list->StartLoadMaterialList();
    f.list->WaitForLoad();
    EXPECT_EQ(f.names(), (QStringList{"a.png", "c.mp4"}));
    EXPECT_TRUE(f.list->LoadProblem().isEmpty());
    // Removing the selected tiles rewrites the list; removed tiles leave the multi-selection.
    f.list->SelectedAllMeterial();
    EXPECT_EQ(f.list->multiSelected().size(), 2);
    f.list->popMaterialOption_RemoveClick();
    EXPECT_TRUE(f.list->tiles().isEmpty());
    EXPECT_TRUE(f.list->multiSelected().isEmpty());
    // The chosen tile was among those removed, so the pointer to it must be cleared and not left
    // dangling.
    EXPECT_EQ(f.list->SelectMeterial(), nullptr);
    const QJsonObject root = readJson(f.list->ListFile());
    // toArray() gives an empty array for a missing key too, so this check is needed to show that
    // an empty list was really written.
    ASSERT_TRUE(root.value("MaterialList").isArray());
    EXPECT_TRUE(root.value("MaterialList").toArray().isEmpty());
}

TEST(LocalMediaList, DamagedListIsReportedAndKept) {
    ListFixture f;
    // Stops in the middle of an entry, as a file cut short would.
    ASSERT_TRUE(writeBytes(f.list->ListFile(), "{\"MaterialList\":[{\"FilePath\""));
    f.list->StartLoadMaterialList();
    f.list->WaitForLoad();
    EXPECT_TRUE(f.list->tiles().isEmpty());
    // LoadProblem() holds the path of the file that was kept; the next check needs it to exist on
    // disk.
    ASSERT_FALSE(f.list->LoadProblem().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(f.list->LoadProblem()));
}

TEST(LocalMediaList, ClicksCtrlShiftAndRubberBand) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    ListFixture f;
    QStringList files;
    for (int i = 1; i <= 6; ++i)
        files.append(f.copy(m.png, QStringLiteral("%1.png").arg(i)));
    f.list->ImportFiles(files, false);
    ASSERT_EQ(f.list->tiles().size(), 6);
    QWidget* vp = f.list->viewport();
    // Positions are asked for at each use because they are viewport coordinates, and the mouse
    // events go to the viewport.
    auto centre = [&](int i) { return f.list->TileViewportRect(f.list->tiles().at(i)).center(); };
    // Clicks in a test follow each other within milliseconds, so without the reset all but the
    // first would fall to the 500 ms rule.
    auto click = [&](int i, Qt::KeyboardModifiers mods = {}) {
        md::ResetTilePressDebounce();
        QTest::mouseClick(vp, Qt::LeftButton, mods, centre(i));
    };
    // Reads the flag of each tile, not the list's own multi-selection, and returns the indexes in
    // ascending order.
    auto selected = [&] {
        QList<int> out;
        for (int i = 0; i < f.list->tiles().size(); ++i)
            if (f.list->tiles().at(i)->Selected())
                out.append(i);
        return out;
    };
    click(1);
    EXPECT_EQ(selected(), QList<int>{1});
    click(3, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QList<int>{1, 3}));
    // The first of {1, 3} is 1, so the range runs from 1 to 4 and takes in tile 2, which was not
    // selected before.
    click(4, Qt::ShiftModifier); // from the first of the multi-selection
    EXPECT_EQ(selected(), (QList<int>{1, 2, 3, 4}));
    click(0);
    EXPECT_EQ(selected(), QList<int>{0});
    // A second press within 500 ms is ignored entirely.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, centre(2));
    EXPECT_EQ(selected(), QList<int>{0});

    // A rubber band from an empty spot over the first row's first two tiles.
    const QRect t0 = f.list->TileViewportRect(f.list->tiles().at(0));
    const QRect t1 = f.list->TileViewportRect(f.list->tiles().at(1));
    // The band must start on bare ground, or the press would take hold of a tile. The point is 5
    // px left of the first tile, or at x = 1 if there is no room, and 8 px below it.
    const QPoint start(t0.left() - 5 > 0 ? t0.left() - 5 : 1, t0.bottom() + 8);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    // Ends at the middle of the second tile across and of the first row in height, so the band is
    // pulled upwards and crosses both tiles.
    QTest::mouseMove(vp, QPoint(t1.center().x(), t0.center().y()));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(t1.center().x(), t0.center().y()));
    EXPECT_EQ(selected(), (QList<int>{0, 1}));
    EXPECT_EQ(f.list->multiSelected().size(), 2);
    // A band in empty space selects nothing.
    QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(vp->width() - 3, vp->height() - 3));
    QTest::mouseMove(vp, QPoint(vp->width() - 6, vp->height() - 6));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(vp->width() - 6, vp->height() - 6));
    EXPECT_TRUE(f.list->multiSelected().isEmpty());
}

TEST(LocalMediaList, AddRequestsCarryTheRecordsAndDragPayloadRoundTrips) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    ListFixture f;
    f.list->ImportFiles({f.copy(m.clip, "a.mp4"), f.copy(m.png, "b.png"), f.copy(m.mp3, "c.mp3")}, false);
    QSignalSpy add(f.list.get(), &TLocalMediaList::addToTimelineRequested);
    md::ResetTilePressDebounce();
    // A double click asks for the tile under the mouse alone, so the request holds one record.
    QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {},
                       f.list->TileViewportRect(f.list->tiles().at(1)).center());
    ASSERT_EQ(add.count(), 1);
    auto records = add.at(0).at(0).value<QList<TAddVideoInfo>>();
    ASSERT_EQ(records.size(), 1);
    EXPECT_TRUE(records.first().strPath.endsWith("b.png"));

    f.list->SelectedAllMeterial();
    f.list->popMaterialOption_AddToTimeLineClick();
    ASSERT_EQ(add.count(), 2);
    records = add.at(1).at(0).value<QList<TAddVideoInfo>>();
    EXPECT_EQ(records.size(), 3);
    EXPECT_EQ(add.at(1).at(1).toInt(), 0);

    // Encodes the records for a drag and decodes them again. Count, order and the compared fields
    // must survive; the last record is the sound file, whose audio flag is checked.
    const QList<TAddVideoInfo> back = DecodeMediaTilesMime(EncodeMediaTilesMime(records));
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back.at(0).strPath, records.at(0).strPath);
    EXPECT_EQ(back.at(0).nTotalTime, records.at(0).nTotalTime);
    EXPECT_EQ(back.at(2).bAudio, records.at(2).bAudio);
}

namespace {
// A language file of the test's own, the program's lookup pointed at it for the test's life.
struct LangFile {
    QTemporaryDir dir;
    // Reads the global before the constructor's body changes it, so the destructor can put the
    // earlier path back.
    QString saved = g_strLangFile;
    explicit LangFile(const QByteArray& text) {
        g_strLangFile = dir.filePath("Test.ini");
        writeBytes(g_strLangFile, text);
    }
    ~LangFile() { g_strLangFile = saved; }
};

// Hidden tiles stay in the list with visible set to false, so a filter changes this result but not
// the number of tiles.
QList<int> shownTiles(const TLocalMediaList& list) {
    QList<int> out;
    for (int i = 0; i < list.tiles().size(); ++i)
        if (list.tiles().at(i)->visible)
            out.append(i);
    return out;
}

// Gives -1 for an unknown name. Callers that pass the result on to at() must therefore name a tile
// that exists; one test uses the -1 to show that a tile is gone.
int tileIndex(const TLocalMediaList& list, const QString& name) {
    for (int i = 0; i < list.tiles().size(); ++i)
        if (QFileInfo(list.tiles().at(i)->strMaterialPath()).fileName() == name)
            return i;
    return -1;
}
} // namespace

TEST(LocalMediaList, TypeComboFiltersByKindAndKeepsTheLabelsInStep) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    // The entry cmbVideoType4 is left out on purpose: the fifth item must then fall back on its
    // built-in text.
    LangFile lang("[frmMain]\r\ncmbVideoType0=All\r\ncmbVideoType1=Video\r\ncmbVideoType2=Audio\r\n"
                  "cmbVideoType3=Image\r\n");
    ListFixture f;
    f.list->LoadLang();
    QComboBox* combo = f.list->TypeCombo();
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->itemText(2), "Audio");
    EXPECT_EQ(combo->itemText(4), QString::fromUtf8("字幕")); // missing from the file
    auto* btn = f.list->findChild<QToolButton*>("btnVideoType");
    ASSERT_NE(btn, nullptr);
    EXPECT_FALSE(btn->isEnabled()); // until the list file has been read
    f.list->StartLoadMaterialList();
    f.list->WaitForLoad();
    EXPECT_TRUE(btn->isEnabled());

    const QString srt = f.media.filePath("words.srt");
    // One cue of two seconds is enough for the import to accept the subtitle.
    ASSERT_TRUE(writeBytes(srt, "1\n00:00:00,000 --> 00:00:02,000\nHello\n"));
    f.list->ImportFiles({f.copy(m.clip, "a.mp4"), f.copy(m.png, "b.png"), f.copy(m.mp3, "c.mp3"),
                         f.copy(m.gif, "d.gif"), srt},
                        false);
    ASSERT_EQ(f.list->tiles().size(), 5);
    auto* label = f.list->findChild<QLabel*>("lblVideoType");
    auto* audioLabel = f.list->findChild<QLabel*>("lblVideoType_Audio");
    auto* allLabel = f.list->findChild<QLabel*>("lblVideoType_All");
    struct Case {
        int index;
        QStringList shown;
    };
    // The row for item 0 comes last and shows that the hidden tiles come back.
    const Case cases[] = {{1, {"a.mp4"}},
                          {2, {"c.mp3"}},
                          {3, {"b.png", "d.gif"}},
                          {4, {"words.srt"}},
                          {0, {"a.mp4", "b.png", "c.mp3", "d.gif", "words.srt"}}};
    for (const Case& c : cases) {
        combo->setCurrentIndex(c.index);
        // The handler is called directly with the same index that was just set on the combo box.
        f.list->cmbVideoTypeSelect(c.index);
        QStringList shown;
        for (int i : shownTiles(*f.list))
            shown.append(QFileInfo(f.list->tiles().at(i)->strMaterialPath()).fileName());
        shown.sort();
        EXPECT_EQ(shown, c.shown) << "combo item " << c.index;
        EXPECT_EQ(label->text(), combo->itemText(c.index));
        // The tag marks the label of the chosen type with 1; the others have to go back to 0.
        EXPECT_EQ(audioLabel->property("tag").toInt(), c.index == 2 ? 1 : 0);
        EXPECT_EQ(allLabel->property("tag").toInt(), c.index == 0 ? 1 : 0);
    }
    // A label click moves the combo along.
    QTest::mouseClick(audioLabel, Qt::LeftButton);
    // One click on the label must move three things together: the combo box, the caption and the
    // filter.
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(label->text(), "Audio");
    EXPECT_EQ(shownTiles(*f.list), QList<int>{tileIndex(*f.list, "c.mp3")});
    // An import that adds a tile shows everything again.
    f.list->ImportFiles({f.copy(m.png, "e.png")}, false);
    // The filter was on audio, where the new picture would have stayed hidden.
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(label->text(), "All");
    EXPECT_EQ(shownTiles(*f.list).size(), 6);
}

TEST(LocalMediaList, PreviewIsAskedForOnReleaseRightClickAndImportAndClosedOnRemoval) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    ListFixture f;
    const QString srt = f.media.filePath("words.srt");
    ASSERT_TRUE(writeBytes(srt, "1\n00:00:00,000 --> 00:00:02,000\nHello\n"));
    // The spies are set up before the import, because the import itself sends the first request.
    QSignalSpy preview(f.list.get(), &TLocalMediaList::previewRequested);
    QSignalSpy play(f.list.get(), &TLocalMediaList::previewPlayRequested);
    QSignalSpy close(f.list.get(), &TLocalMediaList::previewCloseRequested);
    // The end of an import previews the first tile of the sort, then plays it.
    f.list->ImportFiles({f.copy(m.clip, "a.mp4"), f.copy(m.png, "b.png"), srt});
    ASSERT_EQ(preview.count(), 1);
    EXPECT_TRUE(preview.at(0).at(0).value<TAddVideoInfo>().strPath.endsWith("a.mp4"));
    // wait() sees only signals that come after it starts, so the play request has to follow once
    // ImportFiles has returned.
    EXPECT_TRUE(play.wait(5000));
    QWidget* vp = f.list->viewport();
    auto centre = [&](const QString& name) {
        return f.list->TileViewportRect(f.list->tiles().at(tileIndex(*f.list, name))).center();
    };
    // Presses one tile with a fresh debounce. A right click leaves the menu open, so it is closed
    // before the next press.
    auto press = [&](const QString& name, Qt::MouseButton button) {
        md::ResetTilePressDebounce();
        QTest::mouseClick(vp, button, {}, centre(name));
        f.list->PopupMenu()->close();
    };
    struct Step {
        const char* tile;
        Qt::MouseButton button;
        int previews; // total previewRequested so far
        bool reload;  // of the last one
        int closes;
    };
    const Step steps[] = {
        {"b.png", Qt::LeftButton, 2, true, 0},      // another tile: loaded afresh
        {"b.png", Qt::LeftButton, 3, false, 0},     // the same again: the preview keeps it
        {"a.mp4", Qt::RightButton, 4, true, 0},     // right click: shown before its menu
        {"a.mp4", Qt::RightButton, 5, false, 0},    // right click on the shown tile
        {"words.srt", Qt::LeftButton, 5, false, 1}, // a subtitle asks for no preview: closed
    };
    // The steps build on each other: whether the preview is loaded afresh depends on the tile
    // shown by the step before, so their order matters. The counts are running totals that start
    // with the one request from the import.
    for (const Step& s : steps) {
        press(s.tile, s.button);
        ASSERT_EQ(preview.count(), s.previews) << s.tile;
        EXPECT_EQ(preview.last().at(1).toBool(), s.reload) << s.tile;
        EXPECT_EQ(close.count(), s.closes) << s.tile;
        // At a total of 5 the last request is the one for a.mp4. That holds for the subtitle step
        // too, since it sends no request of its own.
        EXPECT_TRUE(preview.last().at(0).value<TAddVideoInfo>().strPath.endsWith(
            s.previews == 5 ? QString("a.mp4") : QString::fromLatin1(s.tile)));
    }
    // Removing the tile the preview belongs to closes the preview.
    press("b.png", Qt::LeftButton);
    // Counted after the press, so the difference of one comes from the removal alone.
    const int closes = close.count();
    f.list->popMaterialOption_RemoveClick();
    EXPECT_EQ(close.count(), closes + 1);
    EXPECT_EQ(tileIndex(*f.list, "b.png"), -1);
}

TEST(LocalMediaList, DroppedPathsFollowTheDropRules) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    ListFixture f;
    const QString kux = f.copy(m.clip, "movie.kux");
    const QString pve = f.media.filePath("work.pve");
    ASSERT_TRUE(writeBytes(pve, "{}"));
    const QString png = f.copy(m.png, "still.png");
    f.copy(m.png, "folder/top.png");
    // deep.png must never turn up: a dropped folder gives its own files, whereas ImportFolder also
    // goes into sub-folders.
    f.copy(m.png, "folder/inner/deep.png");
    QSignalSpy project(f.list.get(), &TLocalMediaList::projectDropped);
    struct Case {
        QStringList paths;
        // The cases share one list, so the tiles add up from row to row, and so does the number of
        // projects.
        QStringList tilesAfter; // sorted names
        int projects;
        QStringList failures;
    };
    // The missing file adds no tile and isn't reported as failed. In the mixed drop the project
    // goes out through its signal and the picture becomes a tile; later rows keep the project
    // count at 1. The .kux file turns up as a failure once it comes along with another file.
    const Case cases[] = {
        {{kux}, {}, 0, {}}, // one kux file alone: the drop is ignored
        {{f.media.filePath("gone.mp4")}, {}, 0, {}},
        {{pve, png}, {"still.png"}, 1, {}},
        {{f.media.filePath("folder")}, {"still.png", "top.png"}, 1, {}}, // its own files only
        {{kux, png}, {"still.png", "top.png"}, 1, {kux}},                // with others it is tried and fails
    };
    for (const Case& c : cases) {
        // Emptied for each row, so a failure left from an earlier drop can't be taken for a new
        // one.
        f.failures.clear();
        f.list->HandleDropFiles(c.paths);
        QStringList names = f.names();
        names.sort();
        EXPECT_EQ(names, c.tilesAfter) << c.paths.join(",").toStdString();
        EXPECT_EQ(project.count(), c.projects);
        EXPECT_EQ(f.failures, c.failures);
    }
    EXPECT_EQ(project.at(0).at(0).toString(), pve);
}

TEST(LocalMediaList, MenuCaptionSaysWhichTrackTheTileGoesTo) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    // Two different captions are set, so the test can tell which of them the menu picked.
    LangFile lang("[frmMain]\r\npopMaterialOption_AddToTimeLine=To timeline\r\n"
                  "btnAddToMainTrackHint=To main track\r\n");
    ListFixture f;
    f.list->LoadLang();
    const QString srt = f.media.filePath("words.srt");
    ASSERT_TRUE(writeBytes(srt, "1\n00:00:00,000 --> 00:00:02,000\nHello\n"));
    f.list->ImportFiles({f.copy(m.clip, "a.mp4"), f.copy(m.png, "b.png"), f.copy(m.mp3, "c.mp3"), srt},
                        false);
    QAction* add = f.list->PopupMenu()->findChild<QAction*>("popMaterialOption_AddToTimeLine");
    ASSERT_NE(add, nullptr);
    // Clips and pictures go to the main track, sound and subtitles get the general caption.
    const std::pair<const char*, const char*> cases[] = {{"a.mp4", "To main track"},
                                                         {"b.png", "To main track"},
                                                         {"c.mp3", "To timeline"},
                                                         {"words.srt", "To timeline"}};
    for (const auto& [name, caption] : cases) {
        // A click first: a right click inside a multi-selection keeps the menu of that.
        const QPoint at = f.list->TileViewportRect(f.list->tiles().at(tileIndex(*f.list, name))).center();
        md::ResetTilePressDebounce();
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, at);
        // The right click follows the left one at once, so the debounce has to be reset between
        // them as well.
        md::ResetTilePressDebounce();
        QTest::mouseClick(f.list->viewport(), Qt::RightButton, {}, at);
        EXPECT_TRUE(f.list->PopupMenu()->isVisible()) << name;
        f.list->PopupMenu()->close();
        // The caption is set when the menu opens for a tile and stays after it closes, so it can
        // be read here.
        EXPECT_EQ(add->text(), caption) << name;
    }
}

TEST(LocalMediaList, ClearingTheChosenTileDeselectsEveryTile) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    ListFixture f;
    QStringList files;
    for (int i = 1; i <= 3; ++i)
        files.append(f.copy(m.png, QStringLiteral("%1.png").arg(i)));
    f.list->ImportFiles(files, false);
    ASSERT_EQ(f.list->tiles().size(), 3);
    QWidget* vp = f.list->viewport();
    auto click = [&](int i, Qt::KeyboardModifiers mods = {}) {
        md::ResetTilePressDebounce();
        QTest::mouseClick(vp, Qt::LeftButton, mods, f.list->TileViewportRect(f.list->tiles().at(i)).center());
    };
    click(0);
    click(2, Qt::ControlModifier);
    // The tile clicked last is the chosen one, while both tiles are in the multi-selection.
    ASSERT_EQ(f.list->SelectMeterial(), f.list->tiles().at(2));
    ASSERT_EQ(f.list->multiSelected().size(), 2);

    // Three things have to be cleared together: the chosen tile, the multi-selection and the flag
    // in each tile. A flag left behind would still mark its tile as selected.
    f.list->ClearSelectMeterial();
    EXPECT_EQ(f.list->SelectMeterial(), nullptr);
    EXPECT_TRUE(f.list->multiSelected().isEmpty());
    for (const TImageEx* t : f.list->tiles())
        EXPECT_FALSE(t->Selected()) << t->strMaterialPath().toStdString();
}

} // namespace LocalMediaListTest_cpp
