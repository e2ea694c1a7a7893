// A filter or video effect dragged from the library onto the timeline near the end of the video
// ends with the video: it changes the video under it and never makes the project longer, so the
// export ends with the last clip instead of seconds of black.
#include "shell/EditingWindow.h"

namespace EffectDropTest_cpp {

using namespace editing;

namespace {

struct EffectDrop : EditingWindow {
    // A library tile of an effect kind of the material length the catalogue gives it (5 s).
    static tl::MaterialTile effectTile(int kind) {
        tl::MaterialTile t = fileTile(media().picture, 5 * S, false, true);
        t.FnType = kind;
        return t;
    }
};

} // namespace

TEST_F(EffectDrop, AnEffectDroppedNearTheEndEndsWithTheVideo) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    const int64_t videoEnd = g_nTotalTime;
    ASSERT_EQ(videoEnd, itemsOf(Material_TYPE_VIDEO).last()->VideoItemInfo().nEndTimeLine);
    struct Case {
        int kind;
        const char* name;
    };
    for (const Case c :
         {Case{Material_TYPE_FILTER, "filter"}, Case{Material_TYPE_VIDEOEFFECT, "video effect"}}) {
        SCOPED_TRACE(c.name);
        PTimeLineItem row = view->rows().AutoAddNewTimeLine(c.kind);
        ASSERT_TRUE(row);
        view->ReposeTimeLineItem();
        const int64_t dropAt = videoEnd - 700000;
        ASSERT_TRUE(dropTile(effectTile(c.kind), at(dropAt, row))) << "the row takes the drop";
        const QList<TImageVideo*> effects = itemsOf(c.kind);
        ASSERT_EQ(effects.size(), 1);
        const TVideoItem& v = effects[0]->VideoItemInfo();
        EXPECT_NEAR(double(v.nStartTimeLine), double(dropAt), 0.1 * S) << "where it was dropped";
        EXPECT_EQ(v.nEndTimeLine, videoEnd) << "fitted to the end of the clips under it";
        EXPECT_EQ(g_nTotalTime, videoEnd) << "the project is no longer";
        ASSERT_TRUE(editor().btnRebackClick());
        ASSERT_TRUE(itemsOf(c.kind).isEmpty());
        // Dropped past the video it would cover nothing: it is not added.
        row = view->rows().FindTimeLineByType(c.kind) ? view->rows().FindTimeLineByType(c.kind)
                                                      : view->rows().AutoAddNewTimeLine(c.kind);
        view->ReposeTimeLineItem();
        dropTile(effectTile(c.kind), at(videoEnd + S, row));
        EXPECT_TRUE(itemsOf(c.kind).isEmpty());
        EXPECT_EQ(g_nTotalTime, videoEnd);
    }
}

} // namespace EffectDropTest_cpp
