// Crop, Scale and Mosaic driven from the real main window: the toolbar button or the command
// opens the material change window over the clip's picture, the rectangles are dragged, added,
// selected and deleted with the mouse, and OK stores the result as one undo step that the
// player shows at once.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/MaterialCommands.h"
#include "clipedit/PipScaleRows.h"
#include "clipedit/RegionRectWidgets.h"
#include "shell/EditingWindow.h"
#include "shell/MainMenuItems.h"
#include "support/MaterialChangeDriver.h"
#include "timeline/TimelineEngine.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/RdImageButton.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace MaterialChangeWindowTest_cpp {

using namespace editing;
using ce::MaterialChangeMode;
using ce::TfrmMaterialChange;

namespace {

struct MaterialChangeWindow : EditingWindow {
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    // Selects an item with a click; the edit panel that the click opens is closed again.
    void select(TImageVideo* item) {
        const TVideoItem& v = item->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()));
        if (w->ClipEditPanel()->IsInEditStatus())
            w->ClipEditPanel()->CloseEdit(true);
        ASSERT_EQ(g_SelectVideoTimeLineItem, item);
    }
    // The play-head at a time, the player showing it (the pattern clip's left half is dark at the
    // start and brightens frame by frame).
    void seek(int64_t t) {
        g_nSeekTime = t;
        if (tl::TransportPort* transport = tl::transport())
            transport->SeekToTime(true, t);
    }
    // Runs `act` on the window once it shows; the window is cancelled should `act` leave it open.
    void whenShown(std::function<void(TfrmMaterialChange*)> act) {
        paneltest::whenMaterialChangeShows(w, std::move(act));
    }
    // Opens the crop window from the tool bar on a new two-second clip at 0 s and runs `act` once
    // its still picture shows.
    void inCropWindowOfANewClip(std::function<void(TfrmMaterialChange*)> act) {
        TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
        select(clip);
        seek(0);
        bool ran = false;
        whenShown([&](TfrmMaterialChange* win) {
            ran = true;
            ASSERT_TRUE(QTest::qWaitFor([&] { return !win->StillPicture().isNull(); }, 5000));
            act(win);
        });
        QTest::mouseClick(w->btnCrop, Qt::LeftButton);
        ASSERT_TRUE(ran) << "the window did not open";
    }
    static QPushButton* buttonOf(TfrmMaterialChange* win, const char* name) {
        return win->findChild<QPushButton*>(QLatin1String(name));
    }
    // White pixels (the pattern clip's moving bar) in the player's frame.
    int whitePixels() const {
        const QImage f = player()->frame();
        int n = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x)
                if (qGray(f.pixel(x, y)) > 200)
                    ++n;
        return n;
    }
};

} // namespace

// Crop from the toolbar: the rectangle starts over the whole picture, its right edge is dragged to
// the middle, OK keeps the left half with one undo step; the player no longer shows the bar of
// the right half, and undo brings it back.
TEST_F(MaterialChangeWindow, CropFromTheToolbarKeepsTheDraggedRectangle) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    select(clip);
    seek(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return whitePixels() > 20; }, 5000)) << "the bar is not in the player";
    ASSERT_TRUE(w->btnCrop->isEnabled());
    const size_t steps = editor().g_ListAction.size();
    bool ran = false;
    whenShown([&](TfrmMaterialChange* win) {
        ran = true;
        EXPECT_EQ(win->FormType(), MaterialChangeMode::Crop);
        EXPECT_FALSE(buttonOf(win, "btnAddMosaic")->isVisible());
        ce::TSelectCrop* crop = win->selectCrop();
        ASSERT_TRUE(crop->isVisible());
        const SLIDE_RECT whole = crop->rcPos();
        EXPECT_NEAR(whole.Left, 0, 1e-6);
        EXPECT_NEAR(whole.Right, 1, 1e-6);
        EXPECT_NEAR(whole.Bottom, 1, 1e-6);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !win->StillPicture().isNull(); }, 5000))
            << "no still picture";
        // The right edge's middle bar, dragged to the panel's middle.
        const int W = crop->width(), H = crop->height();
        ASSERT_GT(H, 144);
        QTest::mousePress(crop, Qt::LeftButton, {}, QPoint(W - 2, H / 2));
        QTest::mouseMove(crop, QPoint(W - 2 - W / 2, H / 2));
        QTest::mouseRelease(crop, Qt::LeftButton, {}, QPoint(W - 2 - W / 2, H / 2));
        EXPECT_NEAR(crop->rcPos().Right, 0.5, 0.01);
        QTest::mouseClick(buttonOf(win, "btnYes"), Qt::LeftButton);
    });
    QTest::mouseClick(w->btnCrop, Qt::LeftButton);
    ASSERT_TRUE(ran) << "the window did not open";
    EXPECT_EQ(ce::ActiveMaterialChange(), nullptr);
    const TVideoEditInfo* e = clip->VideoEditInfo();
    EXPECT_NEAR(e->rcCrop.Right, 0.5, 0.01);
    EXPECT_NEAR(e->rcCrop.Left, 0, 1e-6);
    EXPECT_EQ(e->nScalePercent, 10000);
    EXPECT_NE(e->bEdit, 0);
    const SLIDE_RECT pos = clip->rcMediaPos();
    EXPECT_NEAR((pos.Left + pos.Right) / 2, 0.5, 1e-4) << "the cropped picture is centred";
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return whitePixels() == 0; }, 5000))
        << "the player still shows the right half: " << whitePixels();

    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(clip->VideoEditInfo()->rcCrop.Right, 0) << "undo restores the crop of before";
}

// A crop bar is drawn 4 px thick but taken by a press a few pixels inside it: the bottom right
// corner pressed 9 px in from both edges and dragged up and left resizes the rectangle.
TEST_F(MaterialChangeWindow, ACropCornerIsTakenAFewPixelsInsideItsBar) {
    inCropWindowOfANewClip([&](TfrmMaterialChange* win) {
        ce::TSelectCrop* crop = win->selectCrop();
        const int W = crop->width(), H = crop->height();
        const QPoint corner(W - 9, H - 9), to(W - 9 - W / 4, H - 9 - H / 4);
        QTest::mousePress(crop, Qt::LeftButton, {}, corner);
        QTest::mouseMove(crop, to);
        QTest::mouseRelease(crop, Qt::LeftButton, {}, to);
        EXPECT_NEAR(crop->rcPos().Right, 0.75, 0.02) << "the press moved the rectangle instead";
        EXPECT_NEAR(crop->rcPos().Bottom, 0.75, 0.02);
        EXPECT_NEAR(crop->rcPos().Left, 0, 1e-6);
        EXPECT_NEAR(crop->rcPos().Top, 0, 1e-6);
    });
}

// Cropped while the clip's panel is open: the panel's position boxes show where the crop put the
// picture, so that the next nudge moves it a pixel from there, not from its place of before.
TEST_F(MaterialChangeWindow, AnOpenClipPanelFollowsThePlaceACropGaveThePicture) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    const TVideoItem& v = clip->VideoItemInfo();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      at((v.nStartTimeLine + v.nEndTimeLine) / 2, clip->TimeLineItem()));
    ce::TClipEditPanel* panel = w->ClipEditPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsInEditStatus(); }, 5000));
    ASSERT_EQ(panel->EditedItem(), clip);
    QLineEdit* xBox = panel->pipRows()->positionBox(false);
    const double W = w->pnPlay->width();
    const double leftBefore = clip->rcMediaPos().Left;
    EXPECT_EQ(xBox->text(), QString::number(std::lround(W * leftBefore)));

    whenShown([&](TfrmMaterialChange* win) {
        // The left half, a shape of its own: keep aspect off.
        auto* keep = win->findChild<QCheckBox*>(QStringLiteral("imgKeepAspect"));
        ASSERT_TRUE(keep && keep->isChecked());
        QTest::mouseClick(keep, Qt::LeftButton, {}, QPoint(8, keep->height() / 2));
        ASSERT_FALSE(keep->isChecked());
        win->selectCrop()->setRcPos({0.0f, 0.0f, 0.5f, 1.0f});
        QTest::mouseClick(buttonOf(win, "btnYes"), Qt::LeftButton);
    });
    QTest::mouseClick(w->btnCrop, Qt::LeftButton);
    ASSERT_EQ(ce::ActiveMaterialChange(), nullptr);
    ASSERT_NEAR(clip->VideoEditInfo()->rcCrop.Right, 0.5, 1e-4);
    const double leftAfter = clip->rcMediaPos().Left;
    ASSERT_GT(std::abs(leftAfter - leftBefore) * W, 5) << "the crop moved the picture's left edge";
    ASSERT_TRUE(panel->IsInEditStatus());
    EXPECT_EQ(xBox->text(), QString::number(std::lround(W * leftAfter)));

    QTest::mouseClick(panel->pipRows()->positionButton(false, true), Qt::LeftButton);
    EXPECT_NEAR(clip->rcMediaPos().Left * W, std::lround(W * leftAfter) + 1, 0.01)
        << "one pixel right of where the crop put it";
}

// A mosaic made while the clip's panel is open and the panel closed after it: one undo step in
// all, and one undo takes the mosaic away. The window closed with OK on nothing changed records
// no step.
TEST_F(MaterialChangeWindow, AMosaicIsOneUndoStepAndAnUnchangedOneNone) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    const TVideoItem& v = clip->VideoItemInfo();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      at((v.nStartTimeLine + v.nEndTimeLine) / 2, clip->TimeLineItem()));
    ce::TClipEditPanel* panel = w->ClipEditPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->EditedItem() == clip; }, 5000));
    const size_t steps = editor().g_ListAction.size();
    whenShown([&](TfrmMaterialChange* win) {
        QTest::mouseClick(buttonOf(win, "btnAddMosaic"), Qt::LeftButton);
        ASSERT_EQ(win->shapes(ce::MosaicLists::List::Mosaic).size(), 1);
        win->shapes(ce::MosaicLists::List::Mosaic).at(0)->setRcPos({0.0f, 0.0f, 0.5f, 0.5f});
        QTest::mouseClick(buttonOf(win, "btnYes"), Qt::LeftButton);
    });
    QTest::mouseClick(w->btnMosaic, Qt::LeftButton);
    ASSERT_EQ(clip->VideoEditInfo()->arrRcMosaic.size(), 1);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1);
    panel->CloseEdit(true);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1) << "the panel's OK records the mosaic again";
    ASSERT_EQ(clip->VideoEditInfo()->arrRcMosaic.size(), 1);
    // The window opened again and closed with OK, nothing changed: no step.
    whenShown([&](TfrmMaterialChange* win) { QTest::mouseClick(buttonOf(win, "btnYes"), Qt::LeftButton); });
    QTest::mouseClick(w->btnMosaic, Qt::LeftButton);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1) << "an unchanged mosaic records a step";
    QTest::mouseClick(w->btnReback, Qt::LeftButton, {}, w->btnReback->rect().center());
    EXPECT_TRUE(clip->VideoEditInfo()->arrRcMosaic.isEmpty()) << "one undo leaves the mosaic";
    // On a clip that never had one, OK without a rectangle records nothing either.
    QTest::mouseClick(w->btnReback, Qt::LeftButton, {}, w->btnReback->rect().center());
    const size_t none = editor().g_ListAction.size();
    whenShown([&](TfrmMaterialChange* win) { QTest::mouseClick(buttonOf(win, "btnYes"), Qt::LeftButton); });
    QTest::mouseClick(w->btnMosaic, Qt::LeftButton);
    EXPECT_EQ(editor().g_ListAction.size(), none) << "an empty mosaic records a step";
}

// Cancel changes nothing and records nothing.
TEST_F(MaterialChangeWindow, CancelLeavesTheClipAlone) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    select(clip);
    const size_t steps = editor().g_ListAction.size();
    bool ran = false;
    whenShown([&](TfrmMaterialChange* win) {
        ran = true;
        win->btnResetClick();
        win->selectCrop()->setRcPos({0.2f, 0.2f, 0.4f, 0.4f});
        QTest::mouseClick(buttonOf(win, "btnCancel"), Qt::LeftButton);
    });
    w->OnMenuCommand(menus::Command::Crop);
    ASSERT_TRUE(ran);
    EXPECT_EQ(clip->VideoEditInfo()->rcCrop.Right, 0);
    EXPECT_EQ(editor().g_ListAction.size(), steps);
}

// Scale: the window opens over the whole picture; OK adds a zoom item at the play-head on the
// clip holding the rectangle, limited by the clip's end, as one undo step.
TEST_F(MaterialChangeWindow, ScaleAddsAZoomItemAtThePlayHead) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    select(clip);
    g_nSeekTime = 500000;
    const size_t steps = editor().g_ListAction.size();
    whenShown([&](TfrmMaterialChange* win) {
        EXPECT_EQ(win->FormType(), MaterialChangeMode::Scale);
        EXPECT_NEAR(win->selectCrop()->rcPos().Right, 1, 1e-6) << "a zoom starts as the whole picture";
        win->selectCrop()->setRcPos({0.25f, 0.25f, 0.75f, 0.75f});
        QTest::mouseClick(buttonOf(win, "btnYes"), Qt::LeftButton);
    });
    QTest::mouseClick(w->btnScale, Qt::LeftButton);
    ASSERT_EQ(clip->ListScale.size(), 1);
    const TImageVideo* zoom = clip->ListScale.at(0);
    EXPECT_EQ(zoom->VideoItemInfo().nStartTimeLine, 500000);
    EXPECT_EQ(zoom->Duration(), 1500000) << "4 s, cut at the clip's end";
    EXPECT_NEAR(zoom->rcMediaPos().Left, 0.25, 1e-3);
    EXPECT_NEAR(zoom->VideoEditInfo()->rcCrop.Right, 0.75, 1e-3);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1);
}

// Mosaic: a mosaic and a logo rectangle are added, the mosaic is picked with the mouse and deleted;
// OK stores the logo rectangle alone as one undo step, and the player no longer shows the bar it
// covers.
TEST_F(MaterialChangeWindow, MosaicListsAddSelectDeleteAndOk) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    select(clip);
    seek(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return whitePixels() > 20; }, 5000));
    const size_t steps = editor().g_ListAction.size();
    whenShown([&](TfrmMaterialChange* win) {
        using L = ce::MosaicLists::List;
        EXPECT_EQ(win->FormType(), MaterialChangeMode::Mosaic);
        EXPECT_FALSE(win->selectCrop()->isVisible());
        QPushButton* del = buttonOf(win, "btnDelete");
        EXPECT_FALSE(del->isEnabled()) << "nothing selected yet";
        QTest::mouseClick(buttonOf(win, "btnAddMosaic"), Qt::LeftButton);
        QTest::mouseClick(buttonOf(win, "btnAddDelogo"), Qt::LeftButton);
        ASSERT_EQ(win->shapes(L::Mosaic).size(), 1);
        ASSERT_EQ(win->shapes(L::Delogo).size(), 1);
        EXPECT_EQ(win->selectedShape(), win->shapes(L::Delogo).at(0));
        EXPECT_FALSE(win->shapes(L::Mosaic).at(0)->Selected());
        EXPECT_TRUE(del->isEnabled());
        // Both lie at the same place: the logo rectangle, made last, is on top. Move it away and
        // pick the mosaic rectangle underneath.
        ce::TShapeCrop* logo = win->shapes(L::Delogo).at(0);
        logo->setRcPos({0.5f, 0.0f, 1.0f, 1.0f}); // the bar moves over the right half, top to bottom
        ce::TShapeCrop* mosaic = win->shapes(L::Mosaic).at(0);
        mosaic->setRcPos({0.0f, 0.0f, 0.2f, 0.2f});
        QTest::mouseClick(mosaic, Qt::LeftButton, {}, mosaic->rect().center());
        EXPECT_EQ(win->selectedShape(), mosaic);
        QTest::mouseClick(del, Qt::LeftButton);
        EXPECT_TRUE(win->shapes(L::Mosaic).isEmpty());
        EXPECT_EQ(win->selectedShape(), logo) << "the remaining logo rectangle is selected";
        QTest::mouseClick(buttonOf(win, "btnYes"), Qt::LeftButton);
    });
    QTest::mouseClick(w->btnMosaic, Qt::LeftButton);
    const TVideoEditInfo* e = clip->VideoEditInfo();
    EXPECT_TRUE(e->arrRcMosaic.isEmpty());
    ASSERT_EQ(e->arrRcDelogo.size(), 1);
    EXPECT_NEAR(e->arrRcDelogo[0].Left, 0.5, 0.01);
    EXPECT_NEAR(e->arrRcDelogo[0].Top, 0, 0.01);
    EXPECT_NEAR(e->arrRcDelogo[0].Right, 1, 0.01);
    EXPECT_NEAR(e->arrRcDelogo[0].Bottom, 1, 0.01);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1) << "the mosaic edit is one undo step";
    EXPECT_TRUE(QTest::qWaitFor([&] { return whitePixels() == 0; }, 5000))
        << "the logo removal does not show in the player: " << whitePixels();
    // Undo takes the rectangles off the record and the picture; redo puts them back.
    QTest::mouseClick(w->btnReback, Qt::LeftButton, {}, w->btnReback->rect().center());
    EXPECT_TRUE(e->arrRcDelogo.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return whitePixels() > 20; }, 5000))
        << "undo leaves the logo removal in the player: " << whitePixels();
    QTest::mouseClick(w->btnRecover, Qt::LeftButton, {}, w->btnRecover->rect().center());
    ASSERT_EQ(e->arrRcDelogo.size(), 1);
    EXPECT_NEAR(e->arrRcDelogo[0].Left, 0.5, 0.01);
    EXPECT_TRUE(QTest::qWaitFor([&] { return whitePixels() == 0; }, 5000))
        << "redo does not show the logo removal again: " << whitePixels();
}

// A stored rectangle partly outside the crop shows cut to it and is stored as shown, cut to the
// crop; one wholly outside stays hidden and survives unchanged.
TEST_F(MaterialChangeWindow, RectanglesReachingBeyondTheCropAreStoredCutToIt) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    select(clip);
    TVideoEditInfo* e = clip->VideoEditInfo();
    e->rcCrop = {0, 0, 0.5f, 1};
    e->arrRcMosaic = {{0.4f, 0.1f, 0.6f, 0.3f}, {0.7f, 0.7f, 0.9f, 0.9f}};
    whenShown([&](TfrmMaterialChange* win) {
        const QList<ce::TShapeCrop*> shapes = win->shapes(ce::MosaicLists::List::Mosaic);
        ASSERT_EQ(shapes.size(), 2);
        EXPECT_TRUE(shapes[0]->isVisible());
        EXPECT_NEAR(shapes[0]->rcPos().Left, 0.8, 0.01) << "shown in the cropped picture";
        EXPECT_NEAR(shapes[0]->rcPos().Right, 1.0, 0.01) << "cut to the crop";
        EXPECT_FALSE(shapes[1]->isVisible());
        EXPECT_EQ(win->selectedShape(), shapes[0]);
        QTest::mouseClick(buttonOf(win, "btnYes"), Qt::LeftButton);
    });
    w->OnMenuCommand(menus::Command::Mosaic);
    ASSERT_EQ(e->arrRcMosaic.size(), 2);
    EXPECT_NEAR(e->arrRcMosaic[0].Left, 0.4, 1e-6);
    EXPECT_NEAR(e->arrRcMosaic[0].Right, 0.5, 1e-6) << "stored as shown: cut to the crop";
    EXPECT_NEAR(e->arrRcMosaic[0].Top, 0.1, 1e-6);
    EXPECT_NEAR(e->arrRcMosaic[0].Bottom, 0.3, 1e-6);
    EXPECT_NEAR(e->arrRcMosaic[1].Left, 0.7, 1e-6) << "wholly outside: kept as it was";
    EXPECT_NEAR(e->arrRcMosaic[1].Right, 0.9, 1e-6);
}

// The play bar's thumb: a press pauses the playing preview and keeps the player shown; the drag
// moves the preview's time (held inside the bar) and the player follows; let go, the editing panel
// returns with the still picture of that time.
TEST_F(MaterialChangeWindow, ThePlayBarThumbDragsThePreviewTime) {
    inCropWindowOfANewClip([&](TfrmMaterialChange* win) {
        const QImage first = win->StillPicture();
        QTest::mouseClick(buttonOf(win, "btnVideoPlay"), Qt::LeftButton);
        ASSERT_EQ(win->PreviewStatus(), 1);
        QWidget* thumb = win->playThumb();
        QWidget* bar = win->findChild<QWidget*>(QStringLiteral("imgPlaybarBottom"));
        ASSERT_TRUE(thumb && bar && thumb->isVisible());
        QTest::mousePress(thumb, Qt::LeftButton, {}, thumb->rect().center());
        EXPECT_EQ(win->PreviewStatus(), 2) << "the press pauses the preview";
        EXPECT_TRUE(win->player()->isVisible());
        EXPECT_FALSE(win->editingPanel()->isVisible());
        // Three quarters along the bar.
        const int dx = bar->x() + bar->width() * 3 / 4 - (thumb->x() + thumb->width() / 2);
        QTest::mouseMove(thumb, thumb->rect().center() + QPoint(dx, 0));
        EXPECT_NEAR(double(win->PreviewTime()), 1.5 * S, S / 50.0);
        EXPECT_EQ(thumb->x() + thumb->width() / 2, bar->x() + bar->width() * 3 / 4);
        auto* view = qobject_cast<PlayerWidget*>(win->player());
        ASSERT_TRUE(view) << "the window's preview draws into a player view";
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(view->frameTime() - 1500000) <= 40000; }, 5000))
            << "the player stands at " << view->frameTime();
        // Past the bar's end the thumb stops there.
        QTest::mouseMove(thumb, thumb->rect().center() + QPoint(1000, 0));
        EXPECT_EQ(win->PreviewTime(), win->PreviewTotalTime());
        EXPECT_EQ(thumb->x() + thumb->width() / 2, bar->x() + bar->width());
        QTest::mouseMove(thumb, thumb->rect().center() - QPoint(bar->width() / 2, 0));
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, thumb->rect().center());
        EXPECT_FALSE(win->ThumbDragging());
        EXPECT_NEAR(double(win->PreviewTime()), S, S / 50.0);
        EXPECT_TRUE(win->editingPanel()->isVisible());
        EXPECT_FALSE(win->player()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return win->StillPicture() != first; }, 5000))
            << "the still picture stays at the start";
        // Play goes on from where the thumb was let go.
        QTest::mouseClick(buttonOf(win, "btnVideoPlay"), Qt::LeftButton);
        EXPECT_GE(win->PreviewTime(), S - S / 50);
        win->btnVideoPauseClick();
    });
}

// A preview played to its end stops: the bar goes back to the start, the still picture and its
// rectangles come back in place of the player, and the next Play starts from the beginning.
TEST_F(MaterialChangeWindow, APreviewPlayedToItsEndStopsAtTheStart) {
    inCropWindowOfANewClip([&](TfrmMaterialChange* win) {
        QTest::mouseClick(buttonOf(win, "btnVideoPlay"), Qt::LeftButton);
        ASSERT_EQ(win->PreviewStatus(), 1);
        EXPECT_FALSE(win->editingPanel()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return win->PreviewStatus() != 1; }, 10000))
            << "the two-second preview never ended";
        EXPECT_EQ(win->PreviewStatus(), 0) << "stopped, not paused";
        EXPECT_EQ(win->PreviewTime(), 0);
        QWidget* thumb = win->playThumb();
        QWidget* bar = win->findChild<QWidget*>(QStringLiteral("imgPlaybarBottom"));
        ASSERT_TRUE(thumb && bar);
        EXPECT_EQ(thumb->x() + thumb->width() / 2, bar->x()) << "the thumb is back at the bar's start";
        EXPECT_TRUE(win->editingPanel()->isVisible());
        EXPECT_FALSE(win->player()->isVisible());
        EXPECT_TRUE(buttonOf(win, "btnVideoPlay")->isVisible());
        // Play again: a fresh run from the start, not a continue past the end.
        QTest::mouseClick(buttonOf(win, "btnVideoPlay"), Qt::LeftButton);
        EXPECT_EQ(win->PreviewStatus(), 1);
        EXPECT_LT(win->PreviewTime(), S / 2);
        win->btnVideoPauseClick();
    });
}

// A logo-removal area on a cropped clip turned by a quarter lies in the cropped picture as the
// window showed it: the area over the crop's upper half takes away the part of the bar that the
// turn carries to one side of the player, and the other part stays.
TEST_F(MaterialChangeWindow, AreasOfATurnedCroppedClipStayOnTheirPartOfThePicture) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    select(clip);
    TVideoEditInfo* e = clip->VideoEditInfo();
    e->bEdit = -1;
    e->rcCrop = {0.5f, 0, 1, 1}; // the right half, with the white bar at its left edge at the start
    e->nAngle = 90;
    tl::composition()->RefreshScene(clip, false);
    seek(0);
    // The turned bar runs across the player: white on both sides of its middle.
    auto whiteOnSides = [&](int& left, int& right) {
        const QImage f = player()->frame();
        left = right = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x)
                if (qGray(f.pixel(x, y)) > 200)
                    ++(x < f.width() / 2 ? left : right);
    };
    int left = 0, right = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            whiteOnSides(left, right);
            return left > 10 && right > 10;
        },
        5000))
        << left << " / " << right;
    whenShown([&](TfrmMaterialChange* win) {
        QTest::mouseClick(buttonOf(win, "btnAddDelogo"), Qt::LeftButton);
        ASSERT_EQ(win->shapes(ce::MosaicLists::List::Delogo).size(), 1);
        win->shapes(ce::MosaicLists::List::Delogo).at(0)->setRcPos({0, 0, 1, 0.5f});
        QTest::mouseClick(buttonOf(win, "btnYes"), Qt::LeftButton);
    });
    QTest::mouseClick(w->btnMosaic, Qt::LeftButton);
    ASSERT_EQ(e->arrRcDelogo.size(), 1);
    EXPECT_NEAR(e->arrRcDelogo[0].Left, 0.5, 1e-4) << "stored in the whole picture";
    EXPECT_NEAR(e->arrRcDelogo[0].Bottom, 0.5, 1e-4);
    // Turned clockwise, the crop's upper half is the player's right side.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            whiteOnSides(left, right);
            return left > 10 && right * 20 < left; // a few pixels of the removal's border may stay
        },
        5000))
        << "white left " << left << ", right " << right;
}

} // namespace MaterialChangeWindowTest_cpp
