// A change of the project's picture shape from the main window: the timeline's editor places every
// picture for the new shape (no undo step: the steps of the old shape are gone), and the preview
// is built from the items as they now are.
#include "project/ProjectAspect.h"
#include "shell/EditingWindow.h"
#include "support/EngineState.h"

using namespace editing;

namespace {

struct AspectChangeWindow : EditingWindow {};

} // namespace

TEST_F(AspectChangeWindow, EveryPictureTakesItsPlaceForTheNewShape) {
    g_nSeekTime = 0;
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    g_nSeekTime = 0;
    TImageVideo* pip = add(fileTile(media().clip, 2 * S, false, false), Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(clip && pip);
    // The picture in video placed off the centre, as the player's frame leaves it.
    TVideoEditInfo info;
    CopyVideoEditInfo(pip->VideoEditInfo(), &info);
    const SLIDE_RECT placed{0.05f, 0.1f, 0.45f, 0.5f};
    tl::LiveEdit with;
    with.rc = &placed;
    ASSERT_TRUE(editor().LiveEditSettings(pip, info, with));
    editor().CloseLiveStep();
    ASSERT_TRUE(editor().CanUndo());
    const QSize oldPlayer = w->pnPlay->size();

    MessageBoxAnswerer answers; // "change the shape of every item?": yes
    w->ChangeProjectAspectWhenEdit(pj::kAspect916, QSize());
    const QSize newPlayer = w->pnPlay->size();
    ASSERT_NE(newPlayer, oldPlayer);
    const SLIDE_RECT want = pj::RefitMediaRect(placed, oldPlayer, newPlayer);
    const SLIDE_RECT got = pip->rcMediaPos();
    EXPECT_FLOAT_EQ(got.Left, want.Left);
    EXPECT_FLOAT_EQ(got.Top, want.Top);
    EXPECT_FLOAT_EQ(got.Right, want.Right);
    EXPECT_FLOAT_EQ(got.Bottom, want.Bottom);
    EXPECT_FALSE(editor().CanUndo()) << "the steps of the old shape are gone";
    auto* bridge = dynamic_cast<eb::EngineBridge*>(TimelineEngine::instance());
    ASSERT_TRUE(bridge);
    EXPECT_EQ(enginestate::Of(bridge->VirtualVideo()), enginestate::Fresh(*bridge))
        << "the preview is built from the items in their new places";
}
