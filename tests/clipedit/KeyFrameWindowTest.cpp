// Keyframes driven from the real main window: the tool bar's keyframe button opens the panel on
// its keyframe tab with a keyframe at the play-head; a value typed into the tab reaches the player
// at once; OK records the keyframes as one undo step; the play-head selects a keyframe within
// 400 ms (the latest of several) and the Delete key removes it. The chroma-key tab takes the
// palette's colour, and OK stores it (undoable); the removal clears it.
#include "clipedit/ChromaKeyPage.h"
#include "clipedit/ClipEditPanel.h"
#include "clipedit/KeyFramePage.h"
#include "clipedit/SliderRow.h"
#include "core/DataPaths.h"
#include "player/PlayerPanel.h"
#include "shell/EditingWindow.h"
#include "shell/Satellites.h"
#include "support/ClipPanelDriver.h"
#include "support/EngineHandles.h"
#include "support/EngineState.h"
#include "support/MediaProbe.h"
#include "support/OverlayDriver.h"
#include "timeline/TimelineEngine.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/ColorPaletteFrm.h"
#include "widgets/DisplayPickColorFrm.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <cstring>
#include <functional>

namespace KeyFrameWindowTest_cpp {

using namespace editing;
using ce::EditTab;
using ce::Member;

namespace {

// The tests' fixture. Its helpers reach the panel, the player and the tool bar through the main
// window w and look them up anew at each call, so none of them keeps a pointer from before a
// click. Times are in microseconds, S being one second.
struct KeyFrameWindow : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    ce::KeyFramePage* page() const { return panel()->keyFramePage(); }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    TRdImageButton* toolButton(const char* name) const {
        return w->findChild<TRdImageButton*>(QString::fromLatin1(name));
    }
    // Mean brightness of the player's frame.
    double brightness() const {
        // Every fourth pixel of every fourth row is enough for a mean. Without a frame the result
        // is -1, which is also below any "darker than" limit, so a wait for darkness has to ask
        // for a value of at least 0 as well.
        const QImage f = player()->frame();
        if (f.isNull())
            return -1;
        double sum = 0;
        int n = 0;
        for (int y = 0; y < f.height(); y += 4)
            for (int x = 0; x < f.width(); x += 4, ++n)
                sum += qGray(f.pixel(x, y));
        return n ? sum / n : -1;
    }
    void seek(int64_t t) {
        // The global is set even when there is no transport to move. Seeking does not stand in for
        // the play-head's keyframe selection here: tests that depend on it call
        // SetKeyFrameBtnState themselves.
        g_nSeekTime = t;
        if (tl::TransportPort* transport = tl::transport())
            transport->SeekToTime(true, t);
    }
    void typeInto(QLineEdit* box, const QString& text) {
        // A failed ASSERT leaves only this helper, not the test that called it. The caller goes on
        // unless it wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(box->isVisible() && box->isEnabled());
        box->setFocus();
        // With the old text selected, the typed text replaces it instead of being added to it.
        // Return then ends the entry, as a user would.
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

} // namespace

TEST_F(KeyFrameWindow, ToolBarAddsAKeyframeThatTheTabEditsAndOkRecords) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    // The tool bar's button takes its time from the play-head, so the seek comes before the click;
    // the keyframe is expected at exactly S further down.
    seek(S);
    ASSERT_TRUE(QTest::qWaitFor([&] { return brightness() > 5; }, 5000)) << "the clip shows";
    // The brightness of the untouched clip is the measure for the later check, so that check does
    // not depend on how bright the test clip is.
    const double shown = brightness();

    // From here on this local hides the fixture's add(), so clips have to be added before it.
    TRdImageButton* add = toolButton("btnKeyFrame");
    ASSERT_TRUE(add && add->isVisible());
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(panel()->IsInEditStatus());
    EXPECT_EQ(panel()->currentTab(), EditTab::KeyFrame);
    ASSERT_EQ(clip->KeyFrameItemNum(), 1);
    EXPECT_EQ(clip->m_KeyMainDataList[0]->FrameParam.TDateTime, S);
    EXPECT_EQ(clip->m_DownKeyFrameNum, 0) << "the new keyframe is selected";
    EXPECT_FALSE(toolButton("btnKeyFrame")->isVisible()) << "the delete pair shows instead";
    EXPECT_TRUE(toolButton("btn_DelKeyFrame")->isVisible());

    // Full transparency at 1 s: the player shows black there at once.
    typeInto(page()->row(Member::KeyFrameOpacity)->valueBox(), "100");
    // The row counts transparency, the record opacity: alpha is 1 - value / 100, so 100 gives 0
    // here and 40 gives 0.6 in the next test.
    EXPECT_FLOAT_EQ(clip->m_KeyMainDataList[0]->FrameParam.alpha, 0.0f);
    // The frame arrives some time after the typing, hence the wait. The test for 0 or more keeps a
    // missing frame, which gives -1, from passing as black.
    EXPECT_TRUE(QTest::qWaitFor([&] { return brightness() >= 0 && brightness() < shown * 0.2; }, 5000))
        << "the keyframe did not reach the player: " << brightness() << " of " << shown;
    // A position of 96 px on the player.
    typeInto(page()->positionBox(false), "96");
    // The box shows pixels, while the keyframe keeps a fraction of the player's width: on a player
    // 960 px wide, 96 px is stored as 0.1. The record therefore does not depend on the window's
    // size.
    EXPECT_NEAR(clip->m_KeyMainDataList[0]->fKeyFrameLeft, 96.0 / w->pnPlay->width(), 1e-9);

    // Counted after the typing and just before OK, so the one added step is the work of the OK
    // click.
    const size_t steps = editor().g_ListAction.size();
    auto* close = panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit"));
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1) << "OK records the keyframes as one step";
    ASSERT_EQ(clip->KeyFrameItemNum(), 1);
    // The step reaches back to before the tool bar's click, so one undo takes away the keyframe
    // itself and not just the values typed into it. Redo must bring it back with its opacity.
    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(clip->KeyFrameItemNum(), 0) << "undo takes the keyframe back";
    ASSERT_TRUE(editor().btnRecoverClick());
    ASSERT_EQ(clip->KeyFrameItemNum(), 1);
    EXPECT_FLOAT_EQ(clip->m_KeyMainDataList[0]->FrameParam.alpha, 0.0f);
}

// Keyframes changed in four panel sessions, by the keyframe tab and by the player's frame: while a
// session runs the player shows what a composition built afresh from the timeline shows; each OK
// is one undo step; undo and redo bring back, at every point, the item's keyframes and the
// engine's state as they were there.
TEST_F(KeyFrameWindow, KeyframesFromTheTabAndThePlayerUndoAndRedoAsTheyWere) {
    add(fileTile(media().clip, 2 * S, false, false));
    g_nSeekTime = 0;
    TImageVideo* pic = add(fileTile(media().picture, 2 * S, false, true), Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(pic && vetest::mediaHandle(pic));
    vp::TPlayerPanel* player = w->m_playerPanel;
    TfrmPlayerUpLayer* up = player->frmPlayerUpLayer();
    // Both states are text: one describes the composition the player is using, the other a
    // composition newly built from the timeline. Equal strings mean that the live edits left
    // nothing behind that a rebuild would make differently.
    const auto engine = [&] { return enginestate::Of(w->m_engine->VirtualVideo()); };
    const auto fresh = [&] { return enginestate::Fresh(*w->m_engine); };
    // Looks up the selected keyframe at each call, since adding, deleting and selecting change it.
    // With none selected the failure is noted and an empty keyframe returned, so the checks that
    // follow do not read through a null pointer.
    const auto selected = [&]() -> const KEYFRAME_DATA& {
        EXPECT_TRUE(pic->m_PkeyMainData) << "no keyframe is selected";
        static const KEYFRAME_DATA none;
        return pic->m_PkeyMainData ? *pic->m_PkeyMainData : none;
    };
    const auto showOverlay = [&] {
        // Drags act on whatever item the overlay is editing, so it must be up and hold this
        // picture before a session drags anything.
        if (!player->IsOverlayVisible())
            player->ShowPictureInVideoUpLayer(pic, g_nSeekTime);
        ASSERT_TRUE(player->IsOverlayVisible());
        ASSERT_EQ(up->spImage()->EditImage(), pic);
    };
    // The panel opened on the keyframe tab with the play-head t into the picture.
    const auto openAt = [&](int64_t t) {
        // The seek takes a time on the timeline, the item's start plus t, while
        // SetKeyFrameBtnState below is given t itself, counted from the item's start.
        seek(pic->VideoItemInfo().nStartTimeLine + t);
        g_SelectVideoTimeLineItem = pic;
        TimelineHost::instance()->OpenEditPanel(pic);
        ASSERT_TRUE(panel()->IsInEditStatus());
        ASSERT_NO_FATAL_FAILURE(paneltest::clickPanelTab(panel(), EditTab::KeyFrame));
        TimelineHost::instance()->SetKeyFrameBtnState(t); // what the play-head does
        ASSERT_NO_FATAL_FAILURE(showOverlay());
    };
    // Drags the turning handle a quarter circle round the frame's centre. With the handle 60 px
    // above the centre, hand.y() - centre.y() is -60, so the target is 60 px to the right of the
    // centre at the same height: the same distance, turned by 90 degrees.
    const auto turnQuarter = [&] {
        const QRect frame = up->spImage()->geometry();
        const QPoint centre = frame.center(), hand = up->imgHand()->geometry().center();
        overlaytest::dragHandle(up, centre + QPoint(-(hand.y() - centre.y()), 0));
    };
    // The picture's own place before any session. A drag with a keyframe selected must leave it
    // untouched, byte for byte.
    const SLIDE_RECT base = pic->rcMediaPos();
    const int width = w->pnPlay->width();

    struct Session {
        const char* name;
        std::function<void()> act; // with the panel open on the keyframe tab
    };
    // The order matters, as each session works on the keyframes the one before it left: one at 1
    // s, the same one changed, a second at 1.5 s, and at last only the one at 1.5 s.
    const Session sessions[] = {
        {"added from the tool bar and moved on the player",
         [&] {
             ASSERT_EQ(pic->KeyFrameItemNum(), 1);
             ASSERT_NO_FATAL_FAILURE(showOverlay());
             overlaytest::dragFrame(up, QPoint(width / 10, 0));
             // The drag is a whole number of pixels, so the fraction is only near 0.1: on a width
             // of 965 px it is 96 / 965, about 0.0995.
             EXPECT_NEAR(selected().fKeyFrameLeft, 0.1, 0.01) << "the keyframe moved, not the picture";
             const SLIDE_RECT now = pic->rcMediaPos();
             EXPECT_EQ(std::memcmp(&now, &base, sizeof base), 0);
             // The way back from the stored fraction to the box: times the width, rounded to whole
             // pixels. The text must follow a drag on the player although nothing was typed.
             EXPECT_EQ(page()->positionBox(false)->text(),
                       QString::number(std::round(width * selected().fKeyFrameLeft), 'f', 0))
                 << "the tab shows the place";
         }},
        {"opacity typed and turned on the player",
         [&] {
             ASSERT_NO_FATAL_FAILURE(openAt(S));
             ASSERT_EQ(pic->m_DownKeyFrameNum, 0);
             typeInto(page()->row(Member::KeyFrameOpacity)->valueBox(), "40");
             EXPECT_FLOAT_EQ(selected().FrameParam.alpha, 0.6f);
             turnQuarter();
             EXPECT_NE(selected().FrameParam.angle, 0.0f) << "the keyframe turned";
             EXPECT_EQ(pic->VideoEditInfo()->nAngle, 0) << "the picture itself did not";
             // The row holds whole degrees, so the keyframe's angle is cut to an integer before
             // the two are compared.
             EXPECT_EQ(page()->row(Member::KeyFrameRotation)->position(), int(selected().FrameParam.angle));
         }},
        {"a second added by the tab, moved on the player, then reset",
         [&] {
             // 1.5 s is 500 ms from the keyframe at 1 s, outside the 400 ms reach, so the add
             // button makes a new keyframe instead of meeting a selected one.
             ASSERT_NO_FATAL_FAILURE(openAt(S + S / 2));
             ASSERT_EQ(pic->m_DownKeyFrameNum, -1) << "none lies within 400 ms";
             QTest::mouseClick(page()->button("btnKeyFrame_Add"), Qt::LeftButton);
             ASSERT_EQ(pic->KeyFrameItemNum(), 2);
             ASSERT_EQ(pic->m_DownKeyFrameNum, 1);
             overlaytest::dragFrame(up, QPoint(0, w->pnPlay->height() / 10));
             EXPECT_NEAR(selected().fKeyFrameTop, 0.1, 0.01);
             // The reset acts on the selected keyframe's values and does not remove it: the next
             // session still finds both keyframes.
             ASSERT_NO_FATAL_FAILURE(paneltest::clickPanelReset(panel()));
             EXPECT_EQ(selected().fKeyFrameTop, 0.0);
             EXPECT_EQ(page()->positionBox(true)->text(), QStringLiteral("0"));
         }},
        {"the first deleted by the tab",
         [&] {
             ASSERT_NO_FATAL_FAILURE(openAt(S));
             ASSERT_EQ(pic->m_DownKeyFrameNum, 0);
             QTest::mouseClick(page()->button("btnKeyFrame_Del"), Qt::LeftButton);
             ASSERT_EQ(pic->KeyFrameItemNum(), 1);
             // The second keyframe has moved up to index 0, so the time shows which of the two was
             // deleted.
             EXPECT_EQ(pic->m_KeyMainDataList[0]->FrameParam.TDateTime, S + S / 2);
         }},
    };

    // What is compared at each stop of undo and redo. The keyframes are a copy, because the item's
    // own list goes on changing in later sessions.
    struct Point {
        std::vector<KEYFRAME_DATA> keys;
        std::string engine;
    };
    // The first point is taken before any keyframe exists, so points[i] is the state after i
    // sessions, and four sessions give five points.
    std::vector<Point> points{{pic->KeyFramesCopy(), engine()}};
    pic->SetSelected(true);
    g_SelectVideoTimeLineItem = pic;
    seek(S);
    for (const Session& s : sessions) {
        SCOPED_TRACE(s.name);
        const size_t steps = editor().g_ListAction.size();
        // True for the first session only: there the tool bar's button both opens the panel and
        // adds the keyframe. The later sessions open the panel themselves through openAt.
        if (points.size() == 1)
            QTest::mouseClick(toolButton("btnKeyFrame"), Qt::LeftButton);
        // An ASSERT inside a session leaves only its lambda. Wrapped like this it ends the test,
        // so later sessions do not run on keyframes that were never made.
        ASSERT_NO_FATAL_FAILURE(s.act());
        EXPECT_EQ(engine(), fresh()) << "the player shows what the timeline holds";
        QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit")),
                          Qt::LeftButton);
        ASSERT_FALSE(panel()->IsInEditStatus());
        ASSERT_EQ(editor().g_ListAction.size(), steps + 1) << "one step for the session";
        EXPECT_EQ(engine(), fresh()) << "after OK";
        // A session that changed nothing would let the undo and redo checks below pass without
        // showing anything.
        EXPECT_FALSE(ce::SameKeyFrames(pic->KeyFramesCopy(), points.back().keys)) << "nothing changed";
        points.push_back({pic->KeyFramesCopy(), engine()});
    }
    // Three comparisons: the item's keyframes and the player's composition with those noted at the
    // point, then the composition with a fresh build, which catches a state that matches the note
    // but not the timeline.
    const auto expectAt = [&](size_t i, const char* how) {
        SCOPED_TRACE(std::string(how) + " to point " + std::to_string(i));
        EXPECT_TRUE(ce::SameKeyFrames(pic->KeyFramesCopy(), points[i].keys))
            << pic->KeyFrameItemNum() << " keyframes against " << points[i].keys.size();
        EXPECT_EQ(engine(), points[i].engine);
        EXPECT_EQ(engine(), fresh());
    };
    // Four undos lead from point 4 back to point 0, then four redos lead up to point 4 again. The
    // loop ends at i > 0 because each undo lands on i - 1.
    for (size_t i = points.size() - 1; i > 0; --i) {
        ASSERT_TRUE(editor().btnRebackClick());
        expectAt(i - 1, "undone");
    }
    for (size_t i = 1; i < points.size(); ++i) {
        ASSERT_TRUE(editor().btnRecoverClick());
        expectAt(i, "redone");
    }
}

// A press on a keyframe's mark on the timeline selects it and opens the clip's panel on the
// keyframe tab, showing that keyframe; a press beside the marks opens it on the Video tab.
TEST_F(KeyFrameWindow, APressOnAKeyframeMarkOpensTheKeyframeTab) {
    TImageVideo* clip = add(fileTile(media().picture, 10 * S, false, true)); // room beside the mark
    ASSERT_TRUE(clip);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    seek(S);
    QTest::mouseClick(toolButton("btnKeyFrame"), Qt::LeftButton);
    ASSERT_EQ(clip->KeyFrameItemNum(), 1);
    typeInto(page()->row(Member::KeyFrameOpacity)->valueBox(), "40");
    panel()->CloseEdit(true);
    ASSERT_FALSE(panel()->IsInEditStatus());
    // 0.25 s is 750 ms from the keyframe, beyond the play-head's reach, so the selection checked
    // below must come from the press on the mark.
    seek(S / 4);

    // The mark where the timeline draws it.
    view->viewport()->repaint();
    // The rectangle is read only after the repaint, since drawing the timeline is what places the
    // mark.
    const QRect mark = clip->m_KeyMainDataList[0]->KeyFrameRectData;
    ASSERT_FALSE(mark.isEmpty());
    // The mark is measured from the item's top left corner, so the item's position is added. The
    // scroll bars' values are taken off to get from the timeline's coordinates to those of the
    // viewport, where the click is sent.
    const QPoint onMark = clip->BoundsRect().topLeft() + mark.center() -
                          QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onMark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    EXPECT_EQ(clip->m_DownKeyFrameNum, 0);
    EXPECT_EQ(panel()->currentTab(), EditTab::KeyFrame);
    EXPECT_TRUE(page()->isVisible());
    EXPECT_EQ(page()->row(Member::KeyFrameOpacity)->position(), 40) << "the tab shows the pressed keyframe";
    EXPECT_TRUE(page()->button("btnKeyFrame_Del")->isVisible());
    // Closed first, as the wait after the next press would otherwise be met at once by the panel
    // that is still open.
    panel()->CloseEdit(true);

    // 6 s lies on the same clip but five seconds away from its only mark, so this press counts as
    // one on the clip itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at(6 * S, clip->TimeLineItem()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    EXPECT_EQ(clip->m_DownKeyFrameNum, -1);
    EXPECT_EQ(panel()->currentTab(), EditTab::Video);
}

TEST_F(KeyFrameWindow, ThePlayHeadSelectsWithin400MsAndDeleteRemoves) {
    TImageVideo* clip = add(fileTile(media().clip, 3 * S, false, false));
    ASSERT_TRUE(clip);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    // The two times are 500 ms apart, so at 1.5 s the first keyframe is out of reach and the add
    // button shows again. Any closer than the 400 ms and the second click would not find it.
    for (int64_t t : {int64_t(1000000), int64_t(1500000)}) {
        seek(t);
        TimelineHost::instance()->SetKeyFrameBtnState(t); // what the play-head does
        TRdImageButton* add = toolButton("btnKeyFrame");
        ASSERT_TRUE(add->isVisible()) << "no keyframe within 400 ms of " << t;
        QTest::mouseClick(add, Qt::LeftButton);
    }
    ASSERT_EQ(clip->KeyFrameItemNum(), 2);
    // At 1.2 s both lie within 400 ms: the later one is chosen.
    TimelineHost::instance()->SetKeyFrameBtnState(1200000);
    // The keyframe at 1 s is 200 ms away and the one at 1.5 s is 300 ms away, yet index 1 wins:
    // the rule is the latest within reach, not the nearest.
    EXPECT_EQ(clip->m_DownKeyFrameNum, 1);
    EXPECT_TRUE(page()->button("btnKeyFrame_Left")->Enabled());
    EXPECT_FALSE(page()->button("btnKeyFrame_Right")->Enabled());
    // Far from both: nothing selected, the jump back is offered.
    TimelineHost::instance()->SetKeyFrameBtnState(2500000);
    EXPECT_EQ(clip->m_DownKeyFrameNum, -1);
    EXPECT_TRUE(page()->button("btnKeyFrame_Left")->Enabled());
    // 0.9 s is 100 ms from the first keyframe and 600 ms from the second, so only index 0 can be
    // chosen. This sets up which one Delete has to remove.
    TimelineHost::instance()->SetKeyFrameBtnState(900000);
    ASSERT_EQ(clip->m_DownKeyFrameNum, 0);

    // The Delete key on the timeline removes the selected keyframe, not the clip.
    view->setFocus();
    // The clip is selected as well as its keyframe, so the key could mean either. The view must
    // hold the focus for the key to be tried where a user would press it.
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(view));
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(clip->KeyFrameItemNum(), 1);
    EXPECT_EQ(clip->m_KeyMainDataList[0]->FrameParam.TDateTime, 1500000);
    EXPECT_TRUE(itemsOf(Material_TYPE_VIDEO).contains(clip));
}

TEST_F(KeyFrameWindow, ChromaKeyFromThePaletteIsStoredAtOkAndRemoved) {
    add(fileTile(media().clip, 2 * S, false, false));
    g_nSeekTime = 0;
    TImageVideo* pip = add(fileTile(media().clip, 2 * S, false, false), Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(pip && vetest::mediaHandle(pip));
    auto open = [&] {
        TimelineHost::instance()->OpenEditPanel(pip);
        ASSERT_TRUE(panel()->IsInEditStatus());
        auto* label = panel()->findChild<QLabel*>(ce::EditTabLabelName(EditTab::ChromaKey));
        ASSERT_TRUE(label && label->isVisible());
        QTest::mouseClick(label, Qt::LeftButton);
        ASSERT_EQ(panel()->currentTab(), EditTab::ChromaKey);
    };
    open();
    ce::ChromaKeyPage* page = panel()->chromaKeyPage();
    // The thresholds have no meaning without a key colour, so their boxes stay off until one has
    // been set, and go off again when the key is removed.
    EXPECT_FALSE(page->row(Member::ChromaKeyLower)->valueBox()->isEnabled())
        << "off until a colour is picked";
    // A click on the swatch opens the palette; its colour comes back through the main window.
    QTest::mouseClick(page->swatch(), Qt::LeftButton);
    ASSERT_TRUE(frmColorPalette && frmColorPalette->isVisible());
    // Hands the colour over by the main window's own entry point instead of a click on a spot in
    // the palette, so the test does not depend on the palette's layout.
    MainChromaKeyHost()->SetChromaKey(0x00FF00);
    frmColorPalette->hide();
    EXPECT_TRUE(page->row(Member::ChromaKeyLower)->valueBox()->isEnabled());
    // Nothing was typed into the rows: the values of 50 come with the colour, and OK stores them
    // as they stand.
    EXPECT_EQ(page->row(Member::ChromaKeyEdge)->position(), 50);
    EXPECT_NE(pip->VideoEditInfo()->ChromaKeyInfo.bEnabled, 0) << "the record follows the panel live";
    const size_t steps = editor().g_ListAction.size();
    QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit")), Qt::LeftButton);
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1);
    // A reference into the clip's record, used only up to the undo. After undo and redo the record
    // is fetched anew from the clip.
    const TChromaKeyInfo& k = pip->VideoEditInfo()->ChromaKeyInfo;
    EXPECT_NE(k.bEnabled, 0);
    EXPECT_NE(k.bEdgeSizeMode, 0);
    EXPECT_EQ(k.clrChromaKey, 0x00FF00u);
    EXPECT_EQ(k.nAlphaLower, 50);
    EXPECT_EQ(k.nEdgeSize, 50);
    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(pip->VideoEditInfo()->ChromaKeyInfo.bEnabled, 0);
    ASSERT_TRUE(editor().btnRecoverClick());
    ASSERT_NE(pip->VideoEditInfo()->ChromaKeyInfo.bEnabled, 0);

    // The removal label clears the key; OK stores lime and zero thresholds.
    open();
    auto* remove = page->findChild<QLabel*>(QStringLiteral("lblCancelChromaKey"));
    ASSERT_TRUE(remove && remove->isVisible());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_FALSE(page->row(Member::ChromaKeyLower)->valueBox()->isEnabled());
    QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit")), Qt::LeftButton);
    const TChromaKeyInfo& r = pip->VideoEditInfo()->ChromaKeyInfo;
    // The colour stays in the record after the removal, so bEnabled and not the colour tells
    // whether the clip is keyed.
    EXPECT_EQ(r.bEnabled, 0);
    EXPECT_EQ(r.clrChromaKey, 0x00FF00u);
    EXPECT_EQ(r.nAlphaLower, 0);
    EXPECT_EQ(r.nEdgeSize, 0);
}

// The pick button shows the skin's eyedropper with its caption beside it, not under it; a click on
// the caption starts the screen pick as the button does, with the clip's own colours unkeyed.
TEST_F(KeyFrameWindow, ThePickButtonsCaptionStandsBesideItsPicture) {
    // Set before the panel is opened, because the caption is compared with its English text below.
    g_strLangFile = ProgramDataDir() + "Lang/English.ini";
    add(fileTile(media().clip, 2 * S, false, false));
    g_nSeekTime = 0;
    TImageVideo* pip = add(fileTile(media().clip, 2 * S, false, false), Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(pip && vetest::mediaHandle(pip));
    TimelineHost::instance()->OpenEditPanel(pip);
    ASSERT_TRUE(panel()->IsInEditStatus());
    paneltest::clickPanelTab(panel(), EditTab::ChromaKey);
    auto* button = panel()->findChild<TRdImageButton*>(QStringLiteral("btnPickColor"));
    auto* caption = panel()->findChild<QLabel*>(QStringLiteral("lblPickColorTip"));
    ASSERT_TRUE(button && button->isVisible());
    ASSERT_TRUE(caption && caption->isVisible());
    EXPECT_EQ(caption->text(), QStringLiteral("Pick colour"));
    EXPECT_FALSE(button->PicNormal().isNull()) << "the skin's eyedropper";
    // The two rectangles are compared directly, which holds as long as button and caption lie in
    // the same parent widget. Level means that their centres differ by less than 3 px in height.
    EXPECT_FALSE(button->geometry().intersects(caption->geometry())) << "the picture covers the caption";
    EXPECT_LT(button->x(), caption->x());
    EXPECT_LT(std::abs(button->geometry().center().y() - caption->geometry().center().y()), 3);

    QTest::mouseClick(panel()->chromaKeyPage()->swatch(), Qt::LeftButton); // a key first, from the palette
    MainChromaKeyHost()->SetChromaKey(0x00FF00);
    frmColorPalette->hide();
    // The key must be seen in the engine first. Without it, the check after the click that no key
    // is active would pass even if the picker did nothing.
    ASSERT_TRUE(vetest::stateOf(vetest::mediaHandle(pip)).effects.chromaKey.enabled);
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_TRUE(frmDisplayPickColor && frmDisplayPickColor->isVisible()) << "the picker opens";
    // Asks the engine's clip and not the record: what matters is the picture the colour is picked
    // from, where a keyed-out colour could not be found.
    EXPECT_FALSE(vetest::stateOf(vetest::mediaHandle(pip)).effects.chromaKey.enabled)
        << "the picker sees the clip's own colours";
    // The picker is a window apart from the panel, so it is put away separately before the panel
    // is cancelled.
    if (frmDisplayPickColor)
        frmDisplayPickColor->hide();
    panel()->btnEditVideo_CancelClick();
}

} // namespace KeyFrameWindowTest_cpp
