// The item limit at the editor: every request that makes items goes through when the project has
// room for exactly what it makes, and with one item less it changes nothing and says how many fit.
#include "timeline/ItemLimit.h"
#include "support/RecordingEngine.h"
#include "timeline/ImageVideo.h"
#include "timeline/ModelCheck.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TrackRows.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace ItemLimitTest_cpp {

using namespace tl;

namespace {

// One second in the microseconds that the timeline counts in, so 4 * S is a clip of four seconds.
constexpr int64_t S = 1000000;

// A timeline of two clips with sound on the main row and a tone on a music row.
struct Timeline {
    QTemporaryDir dir;
    QString media;
    // Not handed to the rows or the editor, yet its calls list is where toasts() finds what the
    // editor told the user.
    RecordingEngine engine;
    // Members are built in this order and destroyed in reverse: list has to exist before rows is
    // built on it, and rows before ed.
    QList<PTimeLineItem>* list = nullptr;
    TimelineRows rows{list};
    TimelineEditor ed{rows};
    QList<TImageVideo*> clips;

    // The play head, total time and selection are globals shared by the whole test process, so
    // they are reset before anything is added. The finished timeline holds three items with the
    // play head at 1 s, and the limit arithmetic of the first test starts from that three.
    Timeline() {
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
        rows.timeRatio = 10.0;
        rows.CreateTimeLineItem();
        media = dir.path() + "/clip.mp4";
        // One byte is enough to make the path exist; nothing in the file can be decoded as video.
        QFile f(media);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        ed.freezeFrameConfigDir = dir.path();
        // A generated picture takes the place of a decoded frame, because the one-byte file could
        // not supply one.
        ed.freezeFrameSource = [](const TImageVideo*, int64_t) {
            QImage frame(64, 48, QImage::Format_RGB32);
            frame.fill(Qt::darkGreen);
            return frame;
        };
        // The play head is moved to 0 and then to 4 s, one clip length further, before each add.
        for (int i = 0; i < 2; ++i) {
            g_nSeekTime = i * 4 * S;
            const MaterialTile t = tile(Material_TYPE_VIDEO, 4 * S, false);
            clips << ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1);
        }
        const MaterialTile tone = tile(Material_TYPE_MUSIC, 3 * S, true);
        ed.AddMaterialToTimeLine(&tone, -1, false, false, nullptr, 0);
        g_nSeekTime = S;
        // Calls recorded while building are dropped, so toasts() reports just what the request
        // under test causes.
        engine.calls.clear();
    }
    // Members are destroyed after this body, so ed and rows are still usable here. Clearing the
    // globals keeps the next test from starting with this play head or with a selection that
    // points into this timeline.
    ~Timeline() {
        ed.FreeActionSteps();
        rows.FreeTimeLineItem();
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
    }
    // Flags are integers here, -1 for true and 0 for false. bAudio marks a sound tile, while
    // bHasAudioTrack is set on every tile, so the video clips have sound that the "split sound"
    // request can take off.
    MaterialTile tile(int kind, int64_t len, bool audio) const {
        MaterialTile t;
        t.FnType = kind;
        t.FAddVideoInfo.nTotalTime = len;
        t.FAddVideoInfo.bAudio = audio ? -1 : 0;
        t.FAddVideoInfo.bHasAudioTrack = -1;
        t.FAddVideoInfo.strPath = media;
        t.FAddVideoInfo.nWidth = 64;
        t.FAddVideoInfo.nHeight = 48;
        t.strMaterialPath = media;
        return t;
    }
    // Every item's row, times and words, in row order.
    QString dump() const {
        // Comparing this text before and after a request reveals an item that was added, removed,
        // moved or trimmed. Rows without an item list add nothing to it.
        QString s;
        for (PTimeLineItem r : *list)
            if (r->lstItem)
                for (TImageVideo* i : *r->lstItem)
                    s += QString("[%1] %2-%3 ")
                             .arg(r->nType)
                             .arg(i->VideoItemInfo().nStartTimeLine)
                             .arg(i->VideoItemInfo().nEndTimeLine);
        return s;
    }
    QStringList toasts() const { return engine.calls.filter(QRegularExpression("^Toast ")); }
};

struct Request {
    const char* what;
    // Used three ways: to set the limit, to word the expected refusal and to check the final item
    // count. A wrong number here fails the test even when the editor is right.
    int makes; // the items the request puts on the timeline
    bool told; // a refusal is told by the editor (the subtitle import's caller tells its own)
    // Returns true when the whole request succeeded, so a request that is cut short counts as
    // refused.
    std::function<bool(Timeline&)> run;
};

} // namespace

TEST(ItemLimit, EveryRequestThatMakesItemsStopsAtTheLimitAndSaysHowManyFit) {
    // The limit outlives a Timeline, so it is reset on every way out, including the early return
    // of a failed ASSERT. Zero brings back kMaxProjectItems.
    const auto restore = qScopeGuard([] { SetProjectItemLimit(0); });
    const Request requests[] = {
        {"split", 1, true, [](Timeline& t) { return t.ed.SplitItem(t.clips[0], 2 * S); }},
        {"freeze frame", 2, true, [](Timeline& t) { return t.ed.FreezeFrame(t.clips[0], 2 * S) != nullptr; }},
        {"split sound", 1, true, [](Timeline& t) { return t.ed.SplitItemAudio(t.clips[1]) != nullptr; }},
        {"paste", 2, true,
         [](Timeline& t) {
             // Copying is part of the request, so it too has to leave the items and the undo list
             // as they were when the paste is refused.
             t.ed.CopyItems(t.clips);
             return t.ed.PasteItems(-1) == 2;
         }},
        {"add a tile", 1, true,
         [](Timeline& t) {
             const MaterialTile c = t.tile(Material_TYPE_VIDEO, 2 * S, false);
             return t.ed.AddMaterialToTimeLine(&c, -1, false, false, nullptr, -1) != nullptr;
         }},
        {"drop a tile", 1, true,
         [](Timeline& t) {
             const MaterialTile c = t.tile(Material_TYPE_VIDEO, 2 * S, false);
             PTimeLineItem main = t.clips[0]->TimeLineItem();
             return t.ed.DropMaterialOnRow(c, main, 0, 0) != nullptr;
         }},
        {"add three files", 3, true,
         [](Timeline& t) {
             // The three tiles stand or fall together: with room for two, none may be added,
             // rather than the first two.
             const QList<MaterialTile> tiles = {t.tile(Material_TYPE_VIDEO, 2 * S, false),
                                                t.tile(Material_TYPE_VIDEO, 2 * S, false),
                                                t.tile(Material_TYPE_MUSIC, 2 * S, true)};
             return t.ed.AddSelectLocalMaterialToTimeLine(tiles, nullptr, false, -1) == 3;
         }},
        {"import three cues", 3, false,
         [](Timeline& t) {
             PTimeLineItem row =
                 t.rows.FindTimeLineByIndex(Material_TYPE_TEXT_AUDIO, 0, kTimeLineDefaultColor);
             MaterialTile sub = t.tile(Material_TYPE_TEXT, S, false);
             sub.strMaterialType = QStringLiteral("sub");
             // A single text record is passed for all three cues; each cue brings its own start,
             // end and words.
             TTextInfo words;
             SetTextParamText(words.TextParam, QStringLiteral("placeholder"));
             const QList<TimelineEditor::SubtitleCueItem> cues = {
                 {S, 2 * S, "one"}, {3 * S, 4 * S, "two"}, {5 * S, 6 * S, "three"}};
             const TimelineEditor::SubtitleImport made = t.ed.ImportSubtitleItems(sub, row, {words}, cues);
             return made.items.size() == 3;
         }},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(r.what);
        {
            Timeline t;
            const int before = t.rows.GetTotalVideoCount();
            ASSERT_EQ(before, 3);
            // Set after the timeline is built, since building adds items itself. A freeze frame
            // makes 2, so the limit becomes 3 + 2 - 1 = 4: one item fits and two are needed.
            SetProjectItemLimit(before + r.makes - 1); // one item short
            const QString model = t.dump();
            const size_t steps = t.ed.g_ListAction.size();
            EXPECT_FALSE(r.run(t));
            EXPECT_EQ(t.dump(), model) << "nothing changed";
            EXPECT_EQ(t.ed.g_ListAction.size(), steps) << "no undo step";
            EXPECT_EQ(t.rows.GetTotalVideoCount(), before);
            const QString said = TooManyItemsText(r.makes, before);
            EXPECT_TRUE(said.contains(QString::number(r.makes - 1))) << said.toStdString();
            // The whole list is compared, so a second toast fails as well as a missing one.
            EXPECT_EQ(t.toasts(), r.told ? QStringList{"Toast " + said} : QStringList{});
        }
        {
            // A new timeline, so the accepted run owes nothing to the refused one.
            Timeline t;
            SetProjectItemLimit(t.rows.GetTotalVideoCount() + r.makes); // room for exactly what it makes
            EXPECT_TRUE(r.run(t));
            // Reaching the limit exactly proves the count in the table: a freeze frame has to go
            // from 3 items to 5, neither fewer nor more.
            EXPECT_EQ(t.rows.GetTotalVideoCount(), ProjectItemLimit());
            EXPECT_EQ(ItemRoom(t.rows.GetTotalVideoCount()), 0);
            EXPECT_TRUE(t.toasts().isEmpty());
            const QStringList faults = CheckTimelineModel(t.list);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        }
    }
}

// The refusal names the limit and the room left, never a negative room, in the language in use.
TEST(ItemLimit, TheRefusalSaysTheLimitAndTheRoomLeft) {
    const auto restore = qScopeGuard([] { SetProjectItemLimit(0); });
    EXPECT_EQ(ProjectItemLimit(), kMaxProjectItems);
    SetProjectItemLimit(10);
    // With 12 items under a limit of 10 the room is 0, not -2. The last case asks for more than an
    // empty project can hold.
    const struct { int adding, now, room; } cases[] = {{1, 10, 0}, {3, 8, 2}, {5, 12, 0}, {11, 0, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(ItemRoom(c.now), c.room);
        EXPECT_EQ(TooManyItemsText(c.adding, c.now),
                  QString("A project holds at most 10 items: %1 more fit in this one, and this needs %2.")
                      .arg(c.room)
                      .arg(c.adding));
    }
    SetProjectItemLimit(0);
    EXPECT_EQ(ProjectItemLimit(), kMaxProjectItems);
    EXPECT_EQ(ItemRoom(kMaxProjectItems - 1), 1);
}

} // namespace ItemLimitTest_cpp
