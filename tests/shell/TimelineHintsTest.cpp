// Hints of the timeline's windowless parts reach the program's hint window: the row
// header buttons and the items.
#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "support/QtTestApp.h"
#include "support/RecordingEngine.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineView.h"
#include "widgets/HintWnd.h"
#include "widgets/PictureUtils.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <gtest/gtest.h>

namespace TimelineHintsTest_cpp {

namespace {
// Fixture that puts a real timeline view on screen. The program-wide globals it sets outlive a
// test, so the constructor resets the times before rows are created and the destructor clears them
// again.
struct HintView : ::testing::Test {
    HintView() {
        EnsureTestApp();
        g_fDPI = 1.0;
        // The directory is new and empty, and the slash is added because path() returns none.
        g_strImagesDir = skin.path() + "/";
        g_nTotalTime = 0;
        g_nSeekTime = 0;
        view.resize(880, 326);
        view.CreateTimeLineItem();
        view.show();
    }
    ~HintView() override {
        g_strImagesDir.clear();
        g_nTotalTime = 0;
    }
    // Puts one 5 s clip on the main row, replacing that row's whole item list, so a pointer from
    // an earlier call must not be used afterwards.
    TImageVideo* addClip(const QString& name) {
        PTimeLineItem main = g_ListItem->at(view.rows().FindVideoTimeLineNum());
        main->lstItem = std::make_unique<TOwnedImageVideoList>();
        auto* item = new TImageVideo;
        TVideoItem v;
        v.nStartTimeLine = 0;
        v.nEndTimeLine = 5000000;
        item->RefreshVideoInfo(v);
        item->SetTimeLineItem(main);
        item->SetTimeRatio(view.TimeRatioPtr());
        item->SetstrDisplayText(name);
        // The row's list takes ownership here; the returned raw pointer is only borrowed.
        main->lstItem->append(std::unique_ptr<TImageVideo>(item));
        g_nTotalTime = 5000000;
        view.RefreshImgTimeLine(g_nTotalTime, true);
        return item;
    }
    // Sends the hint request a resting pointer makes at pos of w.
    static void requestHint(QWidget* w, QPoint pos) {
        // sendEvent delivers synchronously, so callers can check the hint window right after this
        // returns, with no hover delay.
        QHelpEvent e(QEvent::ToolTip, pos, w->mapToGlobal(pos));
        QApplication::sendEvent(w, &e);
    }
    // Members are destroyed in reverse order, so the view goes first, while the engine and the
    // directory still exist.
    QTemporaryDir skin;
    RecordingEngine engine;
    TTimelineView view;
};

// Finds the header by hit-testing 2 px in from the view's left edge and 2 px below the viewport's
// top. The result can be null or the viewport itself, so the caller rules out both.
QWidget* headerOf(TTimelineView& view) {
    const QRect vp = view.viewport()->geometry();
    return view.childAt(QPoint(2, vp.top() + 2));
}
} // namespace

TEST_F(HintView, ItemHintShowsInTheHintWindow) {
    InstallHintWindow();
    TImageVideo* clip = addClip(QStringLiteral("holiday.mp4"));
    const QRect box = clip->BoundsRect();
    ASSERT_FALSE(box.isEmpty());
    // Item bounds are in content coordinates; subtracting the scroll offsets gives viewport ones,
    // e.g. centre x 300 scrolled by 100 is 200.
    const QPoint at(box.center().x() - view.horizontalScrollBar()->value(),
                    box.center().y() - view.verticalScrollBar()->value());
    EXPECT_EQ(view.ItemHintAt(at), QStringLiteral("holiday.mp4"));
    EXPECT_TRUE(view.ItemHintAt(QPoint(box.right() + 40, at.y())).isEmpty()) << "beside the item: none";

    TwdHintWnd* hint = CurrentHintWindow();
    ASSERT_NE(hint, nullptr);
    // Hidden first, so that being visible later proves this request showed it.
    hint->hide();
    requestHint(view.viewport(), at);
    ASSERT_TRUE(hint->isVisible());
    const QRect expected =
        hint->CalcHintRect(view.screen()->geometry().width(), QStringLiteral("holiday.mp4"),
                           view.viewport()->mapToGlobal(at) + QPoint(0, 20));
    // Only the size is compared, not the position.
    EXPECT_EQ(hint->size(), expected.size());
    // An empty part hides it again.
    requestHint(view.viewport(), QPoint(box.right() + 40, at.y()));
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(HintView, HeaderButtonsShowTheRowHints) {
    InstallHintWindow();
    // Headers show once the timeline holds an item.
    addClip(QStringLiteral("a.mp4"));
    view.rows().CreateInitTimeLineItem();
    QWidget* header = headerOf(view);
    ASSERT_NE(header, nullptr);
    ASSERT_NE(header, view.viewport());
    int shown = 0;
    for (PTimeLineItem row : *g_ListItem) {
        if (!row->bHeaderVisible || row->strIconHint.isEmpty())
            continue;
        const tl::HeaderLayout l = tl::headerLayout(row->nType, row->nHeaderHeight, g_fDPI, QSize(16, 16));
        // At a DPI factor of 1.0 this takes off 1 px: nTop 50 with no scrolling gives 49.
        const int top = row->nTop - int(RoundHalfToEven(g_fDPI)) - view.verticalScrollBar()->value();
        // An icon centred below the header's lower edge cannot be pointed at, so its row is
        // skipped.
        if (top + l.icon.center().y() >= header->height())
            continue;
        const QPoint icon(l.icon.center().x(), top + l.icon.center().y());
        EXPECT_EQ(view.HeaderHintAt(icon), row->strIconHint);
        const QPoint lock(l.lock.center().x(), top + l.lock.center().y());
        EXPECT_EQ(view.HeaderHintAt(lock), row->strLockHint);
        CurrentHintWindow()->hide();
        requestHint(header, icon);
        EXPECT_TRUE(CurrentHintWindow()->isVisible());
        ++shown;
    }
    // Without this count the test would pass even if every row had been skipped.
    EXPECT_GT(shown, 0) << "rows with icon hints are on screen";
}

} // namespace TimelineHintsTest_cpp
