// Files dropped on the main window from a file manager go into the media library, wherever on
// the window they land.
#include "core/FoundationGlobals.h"
#include "media/LocalMediaList.h"
#include "shell/MainFrm.h"
#include "shell/StartWindowAnswerer.h"
#include "support/ShellTestSupport.h"
#include "timeline/TimelineView.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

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
