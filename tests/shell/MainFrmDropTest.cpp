// Files dropped on the main window from a file manager go into the media library, wherever on
// the window they land; tiles dragged from the library onto the main track fill the frame by
// their displayed shape.
#include "core/FoundationGlobals.h"
#include "media/ImageEx.h"
#include "media/LocalMediaList.h"
#include "shell/MainFrm.h"
#include "shell/StartWindowAnswerer.h"
#include "support/MediaFixtures.h"
#include "support/ShellTestSupport.h"
#include "support/TimelineDrop.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace MainFrmDropTest_cpp {

namespace {
// A drag from another program entering a widget, then dropped there.
bool dropOn(QWidget* target, const QStringList& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls.append(QUrl::fromLocalFile(p));
    mime.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    // The drop goes to the widget that took the drag (the window, for the timeline's drags).
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target->window(), &drop);
    return drop.isAccepted();
}
} // namespace

TEST(MainFrmDrop, FilesDroppedOnTheTimelineOrTheListGoIntoTheLibrary) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    g_strLangFile.clear();
    QTemporaryDir media;
    const QString still = media.filePath("still.png");
    const QString other = media.filePath("other.png");
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(still) && picture.save(other));
    const QString kux = media.filePath("movie.kux");
    ASSERT_TRUE(picture.save(kux, "PNG"));

    auto answerer = std::make_unique<StartWindowAnswerer>(true);
    auto* w = new TfrmMain(QStringList());
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    ASSERT_NE(w->sbVideoList, nullptr);
    w->sbVideoList->WaitForLoad();
    ASSERT_TRUE(w->sbVideoList->tiles().isEmpty());

    // A single ".kux" file is taken from the drag but ignored.
    ASSERT_TRUE(dropOn(w->sbOption->viewport(), {kux}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->sbVideoList->tiles().isEmpty());

    // Over the timeline, which takes only tiles, and over the library list.
    ASSERT_TRUE(dropOn(w->sbOption->viewport(), {still}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->sbVideoList->tiles().size() == 1; }, 10000));
    ASSERT_TRUE(dropOn(w->sbVideoList->viewport(), {other}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->sbVideoList->tiles().size() == 2; }, 10000));
    EXPECT_EQ(QFileInfo(w->sbVideoList->tiles().first()->strMaterialPath()).fileName(), "other.png");
    EXPECT_TRUE(QFileInfo::exists(w->sbVideoList->ListFile()));

    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
}

// A 16:9 clip on a 16:9 project fills the frame whether its pixels are square or not, and whatever
// pixel size the player happens to have: its shape travels with the tile's drag (an anamorphic
// clip used to be fitted by its stored 120 x 90 and shown at three quarters of the width), and the
// fit takes the project's exact ratio (a player of 453 x 253 left thin bars at the sides).
TEST(MainFrmDrop, ATileDraggedOntoTheMainTrackFillsAFrameOfItsShape) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    g_strLangFile.clear();
    vetest::TempDir media;
    const QString anamorphic = QString::fromStdString(media.file("anamorphic.mp4"));
    const QString square = QString::fromStdString(media.file("square.mp4"));
    ASSERT_TRUE(vetest::makeAnamorphicClip(anamorphic.toStdString()));
    ASSERT_TRUE(vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=160x90:r=25:d=1", "-c:v", "libx264",
                                   "-preset", "veryfast", "-pix_fmt", "yuv420p", square.toStdString()}));

    auto answerer = std::make_unique<StartWindowAnswerer>(true);
    auto* w = new TfrmMain(QStringList());
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    w->resize(1123, 777); // a player whose pixels are not exactly 16:9
    QCoreApplication::processEvents();
    w->sbVideoList->WaitForLoad();
    ASSERT_TRUE(dropOn(w->sbVideoList->viewport(), {anamorphic, square}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->sbVideoList->tiles().size() == 2; }, 10000));

    TTimelineView* view = w->sbOption;
    for (TImageEx* tile : w->sbVideoList->tiles()) {
        SCOPED_TRACE(tile->strMaterialPath().toStdString());
        w->sbVideoList->SelectExistingTile(tile->strMaterialPath());
        std::unique_ptr<QMimeData> mime(w->sbVideoList->TileDragData(tile));
        PTimeLineItem mainRow = nullptr;
        for (PTimeLineItem r : *g_ListItem)
            if (r->nType == Material_TYPE_VIDEO)
                mainRow = r;
        ASSERT_NE(mainRow, nullptr);
        const int before = mainRow->lstItem ? int(mainRow->lstItem->size()) : 0;
        const QPoint end(view->viewport()->width() - 20,
                         mainRow->nTop + mainRow->nHeight / 2 - view->verticalScrollBar()->value());
        ASSERT_TRUE(vetest::dropOnTimeline(view, *mime, end));
        ASSERT_EQ(int(mainRow->lstItem->size()), before + 1);
        const TImageVideo* item = mainRow->lstItem->last();
        ASSERT_EQ(item->strMaterialPath(), tile->strMaterialPath());
        const SLIDE_RECT rc = item->rcMediaPos();
        EXPECT_FLOAT_EQ(rc.Left, 0.0f);
        EXPECT_FLOAT_EQ(rc.Top, 0.0f);
        EXPECT_FLOAT_EQ(rc.Right, 1.0f);
        EXPECT_FLOAT_EQ(rc.Bottom, 1.0f);
    }

    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
}

} // namespace MainFrmDropTest_cpp
