// A transition and a zoom item handled on the timeline of the real main window: a click selects a
// transition and opens its panel; its edges stretch it about the cut, the panel's slider following,
// and its body does not move it; a zoom item moves and stretches inside its clip; Delete takes
// either off and the player shows the cut without it; each change is one undo step.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/OtherMaterialRows.h"
#include "clipedit/SliderRow.h"
#include "shell/EditingWindow.h"
#include "support/ClipPanelDriver.h"
#include "support/SetTimeAnswer.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/DateTime2009.h"
#include "widgets/RdImageButton.h"

#include <QSignalSpy>
#include <QSlider>

namespace TransitionAndZoomOnTimelineWindowTest_cpp {

using namespace editing;

namespace {

struct TimelineChildren : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    TImageVideo* first = nullptr;
    TImageVideo* second = nullptr;

    // A blue picture, then a red one, 4 s each, at the widest zoom so that items are wide.
    void twoClips() {
        const QString blue = QString::fromStdString(media().dir.file("blue.png"));
        QImage b(160, 120, QImage::Format_RGB32);
        b.fill(QColor(0x10, 0x10, 0xE0));
        ASSERT_TRUE(b.save(blue));
        g_nSeekTime = 0;
        first = add(fileTile(blue, 4 * S, false, true));
        g_nSeekTime = g_nTotalTime;
        second = add(fileTile(media().picture, 4 * S, false, true));
        ASSERT_TRUE(first && second);
        view->tbTimeZoomChange(tl::kZoomMax);
        view->ReposeTimeLineItem();
    }
    int64_t cut() const { return first->VideoItemInfo().nEndTimeLine; }
    // A grey ramp wipe dropped from the library onto the cut; its panel, opened by the drop, closed.
    TImageVideo* dropWipe() {
        QImage ramp(64, 48, QImage::Format_Grayscale8);
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 48; ++y)
                ramp.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
        const QString file = QString::fromStdString(media().dir.file("ramp.png"));
        EXPECT_TRUE(ramp.save(file));
        tl::MaterialTile t;
        t.FnType = Material_TYPE_TRANS;
        t.strMaterialPath = t.FAddVideoInfo.strPath = file;
        t.strMaterialType = QStringLiteral("image");
        t.FAddVideoInfo.nTotalTime = S;
        t.FstrDisplayText = QStringLiteral("wipe");
        EXPECT_TRUE(dropTile(t, at(cut() - S / 4, first->TimeLineItem())));
        if (panel()->IsInEditStatus())
            clickClose();
        return first->imgTrans();
    }
    void clickClose() {
        QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit")),
                          Qt::LeftButton);
    }
    void drag(QPoint from, QPoint to) { vetest::dragOnTimeline(view, from, to); }
    // Viewport points of an item's body (a third of the way in) and of a spot just inside either
    // edge. The timeline scrolls to show the item first.
    QPoint bodyOf(const TImageVideo* i) {
        return vp(QPoint(i->BoundsRect().left() + i->Width() / 3, i->BoundsRect().center().y()), i);
    }
    QPoint rightEdgeOf(const TImageVideo* i) {
        return vp(QPoint(i->BoundsRect().right() - 2, i->BoundsRect().center().y()), i);
    }
    QPoint leftEdgeOf(const TImageVideo* i) {
        return vp(QPoint(i->BoundsRect().left() + 2, i->BoundsRect().center().y()), i);
    }
    QPoint vp(QPoint canvas, const TImageVideo* i) {
        // A press on the play-head line drags the play head: it is parked at the start first.
        if (std::abs(view->GetImgSlipLeft() + view->horizontalScrollBar()->value() - canvas.x()) < 12)
            view->SetBtnSlipPos(0, false, true);
        QScrollBar* h = view->horizontalScrollBar();
        if (i->Left() < h->value() || i->Left() + i->Width() > h->value() + view->viewport()->width())
            h->setValue(i->Left() - view->viewport()->width() / 4);
        return canvas - QPoint(h->value(), view->verticalScrollBar()->value());
    }
    int px(int64_t us) const { return int(tl::lengthToWidth(us, view->TimeRatio())); }
    // The share of the paused player's frame, at the cut, that shows the red picture: the frame
    // the player presents after the seek.
    double redAtCut() {
        g_nSeekTime = cut();
        QSignalSpy presented(player(), &PlayerWidget::framePresented);
        if (tl::TransportPort* t = tl::transport())
            t->SeekToTime(true, cut());
        if (!QTest::qWaitFor([&] { return presented.count() > 0 && player()->frameTime() == cut(); }, 5000))
            return -1;
        // A render asked before this seek (the undo's or a delete's refresh) may still arrive at
        // the same time: read the frame once nothing asked of the player is on its way.
        if (!playerSettled())
            return -1;
        const QImage f = player()->frame();
        int red = 0, n = 0;
        for (int y = 0; y < f.height(); y += 4)
            for (int x = 0; x < f.width(); x += 4, ++n) {
                const QRgb p = f.pixel(x, y);
                red += qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80;
            }
        return n ? double(red) / n : -1;
    }
    size_t steps() { return editor().g_ListAction.size(); }
};

} // namespace

TEST_F(TimelineChildren, ATransitionIsClickedStretchedAndDeletedOnTheTimeline) {
    twoClips();
    TImageVideo* trans = dropWipe();
    ASSERT_TRUE(trans);
    ASSERT_FALSE(panel()->IsInEditStatus());
    ASSERT_GT(trans->Width(), 40) << "wide enough for a body between its edge zones";
    const double mixed = redAtCut();
    EXPECT_GT(mixed, 0.1) << "half way through the wipe the red picture shows in part";

    // A click selects it and opens its panel with the slider at its length.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bodyOf(trans));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == trans; }, 5000));
    EXPECT_EQ(g_SelectVideoTimeLineItem, trans);
    EXPECT_TRUE(trans->Selected());
    EXPECT_FALSE(first->Selected());
    ce::SliderRow* slider = panel()->otherMaterialRows()->durationRow();
    ASSERT_TRUE(slider->isVisible());
    EXPECT_EQ(slider->position(), 10);

    // Its body does not move it.
    size_t before = steps();
    drag(bodyOf(trans), bodyOf(trans) + QPoint(px(S / 2), 0));
    EXPECT_EQ(trans->Duration(), S);
    EXPECT_EQ(steps(), before);

    // The right edge taken half a second further: 1.5 s, still centred on the cut, one step, and
    // the open panel's slider shows it.
    drag(rightEdgeOf(trans), rightEdgeOf(trans) + QPoint(px(S / 2), 0));
    EXPECT_NEAR(double(trans->Duration()), 1.5 * S, double(S) / 20);
    EXPECT_EQ(trans->VideoItemInfo().nStartTimeLine, cut() - trans->Duration() / 2);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(panel()->EditedItem(), trans) << "the panel stays open";
    EXPECT_EQ(slider->position(), int(trans->Duration() / 100000));
    // The left edge pulled far out stops at what the two 4 s clips allow: half of either.
    drag(leftEdgeOf(trans), leftEdgeOf(trans) - QPoint(px(3 * S), 0));
    EXPECT_EQ(trans->GetMaxTransDuration(), 2 * S);
    EXPECT_EQ(trans->Duration(), 2 * S);
    EXPECT_EQ(slider->position(), 20);
    EXPECT_EQ(steps(), before + 2);
    // OK finds nothing of its own to record; undo goes back through the two stretches.
    clickClose();
    EXPECT_EQ(steps(), before + 2);
    QTest::mouseClick(w->btnReback, Qt::LeftButton);
    ASSERT_TRUE(first->imgTrans());
    EXPECT_NEAR(double(first->imgTrans()->Duration()), 1.5 * S, double(S) / 20);

    // Selected on the timeline and deleted with the Delete key: the clips stay, the player shows
    // the plain cut; undo brings it back with its file and length.
    trans = first->imgTrans();
    const int64_t length = trans->Duration();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bodyOf(trans));
    ASSERT_EQ(g_SelectVideoTimeLineItem, trans);
    w->SetOptionBtnStatus();
    EXPECT_TRUE(w->btnRemove->Enabled());
    before = steps();
    QTest::keyClick(view->viewport(), Qt::Key_Delete);
    EXPECT_EQ(first->imgTrans(), nullptr);
    EXPECT_EQ(g_SelectVideoTimeLineItem, nullptr);
    EXPECT_EQ(itemsOf(Material_TYPE_VIDEO).size(), 2) << "the clips stay";
    EXPECT_EQ(steps(), before + 1);
    const double plain = redAtCut();
    EXPECT_GT(plain, mixed + 0.2) << "no wipe at the cut: the whole red picture";
    QTest::mouseClick(w->btnReback, Qt::LeftButton);
    ASSERT_TRUE(first->imgTrans());
    EXPECT_EQ(first->imgTrans()->Duration(), length);
    EXPECT_TRUE(first->imgTrans()->strMaterialPath().endsWith("ramp.png"));
    EXPECT_NEAR(redAtCut(), mixed, 0.05) << "the wipe plays again";
    // Undoing its drop takes it out of the player too.
    while (first->imgTrans() && editor().CanUndo())
        QTest::mouseClick(w->btnReback, Qt::LeftButton);
    ASSERT_EQ(first->imgTrans(), nullptr);
    EXPECT_NEAR(redAtCut(), plain, 0.02) << "no wipe after undoing its drop";
}

TEST_F(TimelineChildren, AZoomItemMovesAndStretchesInsideItsClipAndIsDeleted) {
    twoClips();
    TImageVideo* zoom =
        editor().AddScaleToLineTime(second, 200000, 800000, {0.25f, 0.25f, 0.75f, 0.75f}, true);
    ASSERT_TRUE(zoom);
    view->ReposeTimeLineItem();
    ASSERT_GT(zoom->Width(), 30);

    // A click selects it; it has no panel.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bodyOf(zoom));
    EXPECT_EQ(g_SelectVideoTimeLineItem, zoom);
    EXPECT_FALSE(panel()->IsInEditStatus());

    // Moved half a second right: one step. Moved far right: it stops at its clip's end.
    size_t before = steps();
    drag(bodyOf(zoom), bodyOf(zoom) + QPoint(px(S / 2), 0));
    EXPECT_NEAR(double(zoom->VideoItemInfo().nStartTimeLine), 700000, 60000);
    EXPECT_EQ(zoom->Duration(), 800000) << "a move keeps its length";
    EXPECT_EQ(steps(), before + 1);
    drag(bodyOf(zoom), bodyOf(zoom) + QPoint(px(3 * S), 0));
    EXPECT_LE(zoom->VideoItemInfo().nEndTimeLine, second->Duration());
    EXPECT_GT(zoom->VideoItemInfo().nEndTimeLine, second->Duration() - 60000);
    EXPECT_EQ(zoom->Left() + zoom->Width(), second->Left() + second->Width());
    // The left edge pulled out to before the clip stops at the clip's start.
    drag(leftEdgeOf(zoom), leftEdgeOf(zoom) - QPoint(px(5 * S), 0));
    EXPECT_EQ(zoom->VideoItemInfo().nStartTimeLine, 0);
    EXPECT_GT(zoom->Duration(), S);
    EXPECT_EQ(steps(), before + 3);

    // The set-time command gives it a typed length from where it starts.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bodyOf(zoom));
    w->SetOptionBtnStatus();
    ASSERT_TRUE(w->btnSetTime->Enabled());
    ASSERT_TRUE(vetest::answerSetTime(w->btnSetTime, [](TfrmSetTime* d) { d->m_LengthTime->SetTime(500); }));
    EXPECT_EQ(zoom->VideoItemInfo().nStartTimeLine, 0);
    EXPECT_EQ(zoom->Duration(), 500000);

    // Deleted from the tool bar; undo puts it back as it was.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bodyOf(zoom));
    ASSERT_EQ(g_SelectVideoTimeLineItem, zoom);
    w->SetOptionBtnStatus();
    QTest::mouseClick(w->btnRemove, Qt::LeftButton);
    EXPECT_TRUE(second->ListScale.isEmpty());
    EXPECT_EQ(itemsOf(Material_TYPE_VIDEO).size(), 2);
    QTest::mouseClick(w->btnReback, Qt::LeftButton);
    ASSERT_EQ(second->ListScale.size(), 1);
    EXPECT_EQ(second->ListScale.at(0)->VideoItemInfo().nStartTimeLine, 0);
    EXPECT_EQ(second->ListScale.at(0)->Duration(), 500000);
}

// A click on a zoom item and the tool bar's delete take the zoom item alone, whatever was
// selected before: also after an undo brought it back, and with its clip's panel open.
TEST_F(TimelineChildren, DeleteAfterAClickOnAZoomItemTakesTheZoomNotItsClip) {
    twoClips();
    ASSERT_TRUE(editor().AddScaleToLineTime(second, 200000, 800000, {0.25f, 0.25f, 0.75f, 0.75f}, true));
    view->ReposeTimeLineItem();
    const auto zoom = [&] { return second->ListScale.isEmpty() ? nullptr : second->ListScale.at(0); };
    const auto clickZoomAndDelete = [&] {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bodyOf(zoom()));
        ASSERT_EQ(g_SelectVideoTimeLineItem, zoom());
        w->SetOptionBtnStatus();
        ASSERT_TRUE(w->btnRemove->Enabled());
        QTest::mouseClick(w->btnRemove, Qt::LeftButton, {}, w->btnRemove->rect().center());
        ASSERT_EQ(itemsOf(Material_TYPE_VIDEO), (QList<TImageVideo*>{first, second}))
            << "the clip is deleted";
        EXPECT_EQ(zoom(), nullptr) << "the zoom item stays";
    };
    // The clip selected first, its panel open.
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {},
        vp(QPoint(second->BoundsRect().right() - second->Width() / 4, second->BoundsRect().top() + 4),
           second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == second; }, 5000));
    ASSERT_NO_FATAL_FAILURE(clickZoomAndDelete());
    EXPECT_FALSE(panel()->IsInEditStatus());
    // Undo brings it back; a click on it and delete take it alone again.
    QTest::mouseClick(w->btnReback, Qt::LeftButton, {}, w->btnReback->rect().center());
    ASSERT_TRUE(zoom());
    view->ReposeTimeLineItem();
    ASSERT_NO_FATAL_FAILURE(clickZoomAndDelete());
    // The clip and its zoom item both selected (Ctrl+click): a plain click on the zoom item makes
    // it the selection, so the delete does not take the clip with it.
    QTest::mouseClick(w->btnReback, Qt::LeftButton, {}, w->btnReback->rect().center());
    ASSERT_TRUE(zoom());
    view->ReposeTimeLineItem();
    editor().UnSelectedVideoTimeLineItem(nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, bodyOf(zoom()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, bodyOf(second));
    ASSERT_TRUE(second->Selected() && zoom()->Selected());
    ASSERT_NO_FATAL_FAILURE(clickZoomAndDelete());
}

// A clip dragged from the main row onto a picture-in-video row while its panel is open: the
// panel keeps its edit, and the clip comes back selected with the panel of a picture in video,
// blend and mask tabs included.
TEST_F(TimelineChildren, AClipDraggedOntoAPictureInVideoRowGetsItsPanel) {
    twoClips();
    g_nSeekTime = 0;
    TImageVideo* pip = add(fileTile(media().clip, 2 * S, false, false), Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(pip);
    view->ReposeTimeLineItem();
    PTimeLineItem pipRow = pip->TimeLineItem();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bodyOf(second));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == second; }, 5000));
    ASSERT_FALSE(panel()->visibleTabs().contains(ce::EditTab::Blend));
    paneltest::clickPanelTab(panel(), ce::EditTab::ColorMix);
    paneltest::typeIntoRow(panel(), ce::Member::Contrast, "25");
    const size_t before = steps();

    const QPoint from = bodyOf(second);
    const QPoint to(from.x() + px(S / 2),
                    pipRow->nTop + pipRow->nHeight / 2 - view->verticalScrollBar()->value());
    drag(from, to);
    ASSERT_EQ(second->TimeLineItem(), pipRow)
        << "the clip did not reach the picture-in-video row: row type " << second->TimeLineItem()->nType
        << ", " << g_ListItem->size() << " rows";
    EXPECT_EQ(second->VideoEditInfo()->nContrast, 25) << "the panel's edit is kept";
    EXPECT_EQ(steps(), before + 2) << "the panel's edit, then the move";
    EXPECT_TRUE(second->Selected());
    EXPECT_EQ(g_SelectVideoTimeLineItem, second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == second; }, 5000));
    EXPECT_EQ(panel()->EditType(), 3);
    EXPECT_TRUE(panel()->visibleTabs().contains(ce::EditTab::Blend));
    EXPECT_TRUE(panel()->visibleTabs().contains(ce::EditTab::Mask));
}

// A transition dropped onto a cut whose transition has its panel open: the panel keeps its edit
// and closes first, so it never goes on with the transition the new one replaced.
TEST_F(TimelineChildren, ATransitionDroppedOverOneWithAnOpenPanelReplacesIt) {
    twoClips();
    TImageVideo* old = dropWipe();
    ASSERT_TRUE(old);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bodyOf(old));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == old; }, 5000));
    TImageVideo* replaced = dropWipe();
    ASSERT_TRUE(replaced);
    EXPECT_EQ(first->imgTrans(), replaced);
    EXPECT_NE(panel()->EditedItem(), old) << "the panel still edits the transition that went";
    panel()->CloseEdit(true);
    EXPECT_FALSE(panel()->IsInEditStatus());
}

} // namespace TransitionAndZoomOnTimelineWindowTest_cpp
