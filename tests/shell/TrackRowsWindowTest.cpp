// The timeline's track rows through the main window: the headers stand beside their rows after
// the last item of a track is deleted (the track goes and the rows below it move up), and rows the
// user arranged come back in that order from a saved project.
#include "core/DpiScale.h"
#include "shell/EditingWindow.h"
#include "shell/MenuCommands.h"
#include "timeline/TrackRows.h"

#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <functional>

namespace TrackRowsWindowTest_cpp {

using namespace editing;

namespace {

struct TrackRows : EditingWindow {
    // The header column: the view's child at its left edge, level with the rows.
    QWidget* header() const {
        QWidget* h = view->childAt(QPoint(2, view->viewport()->y() + 2));
        EXPECT_TRUE(h && h != view->viewport());
        return h;
    }
    // The header column as the screen shows it now, not painted anew for the look.
    QImage shown() const {
        QWidget* h = header();
        const QPoint at = h->mapTo(w, QPoint(0, 0));
        return w->screen()
            ->grabWindow(w->winId(), at.x(), at.y(), h->width(), h->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // The header column as it is painted from the rows there are.
    QImage painted() const { return header()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // A tile of a kind that shows a picture (overlay, sticker, filter, effect) for 2 s.
    static tl::MaterialTile pictureOf(int kind) {
        tl::MaterialTile t = fileTile(media().picture, 2 * S, false, true);
        t.FnType = kind;
        return t;
    }
    // The row types top to bottom.
    static QList<int> rowTypes() {
        QList<int> out;
        for (PTimeLineItem r : *g_ListItem)
            if (tl::isRowType(r->nType))
                out << r->nType;
        return out;
    }
    // The header's lock button of a row, in header coordinates.
    QPoint lockOf(const TTimeLineItem* row) const {
        const tl::HeaderLayout l = tl::headerLayout(row->nType, row->nHeaderHeight, g_fDPI, QSize(16, 16));
        const int top = row->nTop - int(std::lround(g_fDPI)) - view->verticalScrollBar()->value();
        return QPoint(l.lock.center().x(), top + l.lock.center().y());
    }
};

} // namespace

// What the window shows in the header column is what the rows now are, and a click on a header's
// lock acts on the row drawn there.
TEST_F(TrackRows, AfterTheLastItemOfATrackIsDeletedEveryHeaderStandsBesideItsRow) {
    struct Case {
        const char* name;
        int rowType;
        std::function<tl::MaterialTile()> tile;
        int addAs; // the row kind asked for (-1: by the tile's kind)
    };
    const Case cases[] = {
        {"sticker", Material_TYPE_ANIMATION, [] { return pictureOf(Material_TYPE_ANIMATION); }, -1},
        {"overlay", Material_TYPE_OVERLAY, [] { return pictureOf(Material_TYPE_OVERLAY); }, -1},
        {"filter", Material_TYPE_FILTER, [] { return pictureOf(Material_TYPE_FILTER); }, -1},
        {"effect", Material_TYPE_VIDEOEFFECT, [] { return pictureOf(Material_TYPE_VIDEOEFFECT); }, -1},
        {"picture in picture", Material_TYPE_PICTUREINVIDEO,
         [] { return fileTile(media().picture, 2 * S, false, true); }, Material_TYPE_PICTUREINVIDEO},
        {"music", Material_TYPE_MUSIC, [] { return fileTile(media().tone, 3 * S, true, false); }, -1},
        {"main", Material_TYPE_VIDEO, [] { return fileTile(media().clip, 2 * S, false, false); }, -1},
    };
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A main clip, a sound below it and the case's item: the rows above and below the one
        // that goes have headers that must move with them.
        g_nSeekTime = 0;
        if (c.rowType != Material_TYPE_VIDEO)
            ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
        if (c.rowType != Material_TYPE_MUSIC)
            ASSERT_TRUE(add(fileTile(media().tone, 3 * S, true, false)));
        g_nSeekTime = 0;
        const tl::MaterialTile tile = c.tile();
        TImageVideo* item = add(tile, c.addAs);
        ASSERT_TRUE(item);
        ASSERT_EQ(item->TimeLineItem()->nType, c.rowType);
        QCoreApplication::processEvents();
        ASSERT_EQ(shown(), painted()) << "the headers stand beside the rows before the delete";
        const int rowsBefore = g_ListItem->size();

        // Selected with a click and deleted with the Delete command, as the user does.
        QApplication::setActiveWindow(w);
        const TVideoItem& v = item->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()));
        ASSERT_TRUE(item->Selected());
        w->OnMenuCommand(menus::Command::Delete);
        if (c.rowType != Material_TYPE_VIDEO)
            ASSERT_EQ(rowOf(c.rowType), nullptr) << "the emptied track went";
        else
            ASSERT_TRUE(itemsOf(Material_TYPE_VIDEO).isEmpty());
        ASSERT_LE(g_ListItem->size(), rowsBefore);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(), painted()) << "a header stands beside a row that is not its own";

        // A click on each visible lock acts on the row drawn there, and on no other.
        for (PTimeLineItem row : *g_ListItem) {
            if (!row->bHeaderVisible || !tl::isRowType(row->nType))
                continue;
            QList<int> locks;
            for (PTimeLineItem r : *g_ListItem)
                locks << r->bLock;
            QTest::mouseClick(header(), Qt::LeftButton, {}, lockOf(row));
            for (int i = 0; i < g_ListItem->size(); ++i)
                EXPECT_EQ(g_ListItem->at(i)->bLock != 0, (g_ListItem->at(i) == row) != (locks[i] != 0))
                    << "row " << i << " after a click on the lock of type " << row->nType;
            QTest::mouseClick(header(), Qt::LeftButton, {}, lockOf(row)); // unlocked again
            EXPECT_EQ(row->bLock != 0, locks[g_ListItem->indexOf(row)] != 0);
        }
        // The next case starts from an empty timeline.
        editor().SelectedAllVideoTimeLineItem();
        w->OnMenuCommand(menus::Command::Delete);
        ASSERT_TRUE(itemsOf(Material_TYPE_VIDEO).isEmpty());
    }
}

// More rows than the timeline's box holds: the wheel over the rows or over their headers, and the
// box's scroll bar, bring every row into view down to the lowest (here a sound) and back up.
TEST_F(TrackRows, TheWheelAndTheBarBringTheLowestRowIntoView) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    g_nSeekTime = 0;
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    for (int kind :
         {Material_TYPE_ANIMATION, Material_TYPE_OVERLAY, Material_TYPE_FILTER, Material_TYPE_VIDEOEFFECT}) {
        g_nSeekTime = 0;
        ASSERT_TRUE(add(pictureOf(kind)));
    }
    for (int i = 0; i < 3; ++i) {
        g_nSeekTime = 0;
        ASSERT_TRUE(add(fileTile(media().picture, 2 * S, false, true), Material_TYPE_PICTUREINVIDEO));
    }
    g_nSeekTime = 0;
    TImageVideo* sound = add(fileTile(media().tone, 3 * S, true, false));
    ASSERT_TRUE(sound);
    QCoreApplication::processEvents();
    const PTimeLineItem lowest = sound->TimeLineItem();
    QScrollBar* bar = view->verticalScrollBar();
    const int vh = view->viewport()->height();
    ASSERT_GT(lowest->nTop + lowest->nHeight, vh) << "the rows must not all fit for this case";
    auto inView = [&](const TTimeLineItem* row) {
        const int top = row->nTop - bar->value();
        return top >= 0 && top + row->nHeight <= vh;
    };
    ASSERT_FALSE(inView(lowest));
    EXPECT_GE(bar->maximum(), lowest->nTop + lowest->nHeight - vh) << "the bar reaches the lowest row";

    // The wheel over the rows, turned toward the user, until it moves no more.
    auto wheel = [&](QWidget* on, int dy) {
        const QPoint p(on->width() / 2, on->height() / 2);
        QWheelEvent e(p, on->mapToGlobal(p), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(on, &e);
    };
    for (int i = 0; i < 200 && !inView(lowest); ++i)
        wheel(view->viewport(), -120);
    EXPECT_TRUE(inView(lowest)) << "the wheel over the rows reaches the lowest row";
    for (int i = 0; i < 200 && bar->value() > 0; ++i)
        wheel(header(), 120);
    EXPECT_EQ(bar->value(), 0) << "the wheel over the headers scrolls the rows back up";
    for (int i = 0; i < 200 && !inView(lowest); ++i)
        wheel(header(), -120);
    EXPECT_TRUE(inView(lowest)) << "the wheel over the headers reaches the lowest row";
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), painted()) << "the headers stand beside their rows once scrolled";

    // The bar itself.
    bar->setValue(0);
    bar->setValue(bar->maximum());
    EXPECT_TRUE(inView(lowest)) << "the bar's end shows the lowest row";
}

// Rows of several kinds (a sticker, then a filter dropped by the sticker row's lower edge): saved
// and opened again, the rows stand in the order they had.
TEST_F(TrackRows, RowsTheUserArrangedComeBackInThatOrderAfterSaveAndReopen) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    g_nSeekTime = 0;
    TImageVideo* sticker = add(pictureOf(Material_TYPE_ANIMATION));
    ASSERT_TRUE(sticker);
    PTimeLineItem stickerRow = sticker->TimeLineItem();
    QPoint lowerEdge = at(S / 2, stickerRow);
    lowerEdge.setY(stickerRow->nTop + stickerRow->nHeight - 2 - view->verticalScrollBar()->value());
    ASSERT_TRUE(dropTile(pictureOf(Material_TYPE_FILTER), lowerEdge));
    ASSERT_EQ(itemsOf(Material_TYPE_FILTER).size(), 1);
    const QList<int> arranged = rowTypes();
    ASSERT_TRUE(arranged.contains(Material_TYPE_FILTER) && arranged.contains(Material_TYPE_ANIMATION));

    const QString file = folders.path() + QStringLiteral("/Arranged.pve");
    ASSERT_TRUE(w->SaveProjectAs(file));
    w->OnMenuCommand(menus::Command::NewProject, 0);
    ASSERT_TRUE(itemsOf(Material_TYPE_FILTER).isEmpty());
    ASSERT_TRUE(w->OpenProjectFile(file));
    EXPECT_EQ(rowTypes(), arranged);
    ASSERT_EQ(itemsOf(Material_TYPE_FILTER).size(), 1);
    ASSERT_EQ(itemsOf(Material_TYPE_ANIMATION).size(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), painted()) << "the headers stand beside the reopened rows";
}

} // namespace TrackRowsWindowTest_cpp
