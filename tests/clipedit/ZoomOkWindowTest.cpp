// The zoom window's OK from the real main window: OK on the whole picture (the rectangle not
// moved) stores nothing and keeps the clip's time free, so that a real zoom afterwards is added;
// a zoom for which the clip has no time left says so instead of doing nothing in silence.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/MaterialChangeFrm.h"
#include "clipedit/RegionRectWidgets.h"
#include "shell/EditingWindow.h"
#include "shell/LanguageFiles.h"
#include "support/MaterialChangeDriver.h"
#include "timeline/TimelineEngine.h"
#include "widgets/RdImageButton.h"

#include <QPushButton>

namespace ZoomOkWindowTest_cpp {

using namespace editing;
using ce::TfrmMaterialChange;

namespace {

struct ZoomOk : EditingWindow {
    void select(TImageVideo* item) {
        const TVideoItem& v = item->VideoItemInfo();
        // Near the clip's top edge: its zoom items lie across its middle.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()) -
                              QPoint(0, item->TimeLineItem()->nHeight / 2 - 4));
        if (w->ClipEditPanel()->IsInEditStatus())
            w->ClipEditPanel()->CloseEdit(true);
        ASSERT_EQ(g_SelectVideoTimeLineItem, item);
    }
    // The zoom window from the tool bar with the play-head at t; OK with the rectangle given, or
    // as it opened when none is.
    void zoomAt(int64_t t, const SLIDE_RECT* rc) {
        g_nSeekTime = t;
        tl::transport()->SeekToTime(true, t);
        bool ran = false;
        paneltest::whenMaterialChangeShows(w, [&](TfrmMaterialChange* win) {
            ran = true;
            if (rc)
                win->selectCrop()->setRcPos(*rc);
            QTest::mouseClick(win->findChild<QPushButton*>(QStringLiteral("btnYes")), Qt::LeftButton);
        });
        QTest::mouseClick(w->btnScale, Qt::LeftButton);
        ASSERT_TRUE(ran) << "the window did not open";
    }
};

} // namespace

TEST_F(ZoomOk, AZoomThatChangesNothingIsNotStoredAndOneWithoutRoomSaysWhy) {
    g_strLangFile = LanguageDir() + "English.ini";
    MessageBoxAnswerer messages;
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    select(clip);
    const size_t steps = editor().g_ListAction.size();

    // OK on the whole picture: nothing stored, nothing said.
    ASSERT_NO_FATAL_FAILURE(zoomAt(0, nullptr));
    EXPECT_TRUE(clip->ListScale.isEmpty()) << "a zoom onto the whole picture changes nothing";
    EXPECT_EQ(editor().g_ListAction.size(), steps);
    EXPECT_TRUE(messages.texts.isEmpty());

    // A real zoom from the start: the clip's whole time is free for it.
    const SLIDE_RECT half = {0.25f, 0.25f, 0.75f, 0.75f};
    ASSERT_NO_FATAL_FAILURE(zoomAt(0, &half));
    ASSERT_EQ(clip->ListScale.size(), 1);
    EXPECT_EQ(clip->ListScale.at(0)->VideoItemInfo().nStartTimeLine, 0);
    EXPECT_EQ(clip->ListScale.at(0)->Duration(), 2 * S) << "to the clip's end";
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1);
    EXPECT_TRUE(messages.texts.isEmpty());

    // Another one: the first zoom holds the rest of the clip; the user is told.
    select(clip);
    const SLIDE_RECT corner = {0.0f, 0.0f, 0.5f, 0.5f};
    ASSERT_NO_FATAL_FAILURE(zoomAt(S, &corner));
    EXPECT_EQ(clip->ListScale.size(), 1);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1);
    ASSERT_EQ(messages.texts.size(), 1) << "OK that adds nothing says why";
    EXPECT_TRUE(messages.texts.first().startsWith(QStringLiteral("No zoom was added")))
        << messages.texts.first().toStdString();
}

} // namespace ZoomOkWindowTest_cpp
