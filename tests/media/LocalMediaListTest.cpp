#include "media/LocalMediaList.h"
#include "MediaTestSupport.h"
#include "media/LoadFileFrm.h"
#include "media/MediaListFile.h"
#include "media/TileRules.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace mdtest;

namespace {

// A media list in a folder of its own, shown offscreen at a fixed size.
struct ListFixture {
    QTemporaryDir cfg;
    QTemporaryDir media;
    std::unique_ptr<TLocalMediaList> list;
    QStringList failures;
    ListFixture() { open(); }
    void open() {
        list = std::make_unique<TLocalMediaList>();
        list->SetConfigDir(cfg.path());
        list->SetFailureListHandler([this](const QStringList& failed) {
            failures = failed;
            return false;
        });
        list->resize(600, 400);
        list->show();
    }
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
    QJsonArray saved() const { return readJson(list->ListFile()).value("MaterialList").toArray(); }
};

// Cancels the import once the worker has reported the given progress.
class CancellingList : public TLocalMediaList {
public:
    int cancelAt = 100;
    void ReportProgress(int nPercent, const QString& strFile) override {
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
    const QStringList files{f.copy(m.png, "10.png"), f.copy(m.png, "a.png"), f.copy(m.png, "9.png")};
    QSignalSpy preview(f.list.get(), &TLocalMediaList::previewRequested);
    f.list->ImportFiles(files);
    EXPECT_EQ(f.names(), (QStringList{"9.png", "10.png", "a.png"}));
    EXPECT_EQ(f.list->LoadFileForm()->Percent(), 100);
    EXPECT_TRUE(f.failures.isEmpty());
    ASSERT_EQ(f.saved().size(), 3);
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
    // In walk order (from the end of the sort); the silent subtitle is not among them.
    QStringList failed = f.failures;
    failed.sort();
    QStringList expected{noise, truncated, kux, qlv, bare};
    expected.sort();
    EXPECT_EQ(failed, expected);
    const TImageEx* tile = f.list->tiles().first();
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
    ASSERT_TRUE(QFile::link(f.media.path(), f.media.filePath("music/deeper/loop")));
    f.list->ImportFolder(f.media.path());
    ASSERT_EQ(f.list->tiles().size(), 3) << f.names().join(",").toStdString();
    const TImageEx* photo = nullptr;
    for (const TImageEx* t : f.list->tiles())
        if (t->strMaterialPath().contains("/PictureTemp/turned_"))
            photo = t;
    ASSERT_NE(photo, nullptr) << f.names().join(",").toStdString();
    EXPECT_TRUE(photo->strMaterialPath().startsWith(f.cfg.path()));
    EXPECT_EQ(photo->VideoInfo().nWidth, 40);
    EXPECT_EQ(photo->VideoInfo().nHeight, 80);
    const TImageEx* gif = nullptr;
    for (const TImageEx* t : f.list->tiles())
        if (t->strMaterialPath().endsWith("/anim.gif"))
            gif = t;
    ASSERT_NE(gif, nullptr);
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
    list.cancelAt = 50; // after the second file of four has been reported
    list.ImportFiles(files);
    EXPECT_EQ(list.tiles().size(), 1);
    EXPECT_EQ(readJson(list.ListFile()).value("MaterialList").toArray().size(), 1);
    EXPECT_EQ(g_ThreadLoadFiles, nullptr);
}

TEST(LocalMediaList, ListLoadsAtStartAndRemovalSaves) {
    const vetest::TestMedia& m = vetest::testMedia();
    ASSERT_TRUE(m.ok);
    ListFixture f;
    const QString a = f.copy(m.png, "a.png"), b = f.copy(m.mp3, "b.mp3"), c = f.copy(m.clip, "c.mp4");
    f.list->ImportFiles({a, b, c});
    ASSERT_EQ(f.list->tiles().size(), 3);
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
    EXPECT_EQ(f.list->SelectMeterial(), nullptr);
    const QJsonObject root = readJson(f.list->ListFile());
    ASSERT_TRUE(root.value("MaterialList").isArray());
    EXPECT_TRUE(root.value("MaterialList").toArray().isEmpty());
}

TEST(LocalMediaList, DamagedListIsReportedAndKept) {
    ListFixture f;
    ASSERT_TRUE(writeBytes(f.list->ListFile(), "{\"MaterialList\":[{\"FilePath\""));
    f.list->StartLoadMaterialList();
    f.list->WaitForLoad();
    EXPECT_TRUE(f.list->tiles().isEmpty());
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
    auto centre = [&](int i) { return f.list->TileViewportRect(f.list->tiles().at(i)).center(); };
    auto click = [&](int i, Qt::KeyboardModifiers mods = {}) {
        md::ResetTilePressDebounce();
        QTest::mouseClick(vp, Qt::LeftButton, mods, centre(i));
    };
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
    const QPoint start(t0.left() - 5 > 0 ? t0.left() - 5 : 1, t0.bottom() + 8);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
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

    const QList<TAddVideoInfo> back = DecodeMediaTilesMime(EncodeMediaTilesMime(records));
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back.at(0).strPath, records.at(0).strPath);
    EXPECT_EQ(back.at(0).nTotalTime, records.at(0).nTotalTime);
    EXPECT_EQ(back.at(2).bAudio, records.at(2).bAudio);
}
