// The pure rules of the material previews: sample pictures, scene lengths, speed re-timing, text
// caption timing, picture names, the play-state table and the in-place preview's ranges.
#include "engine/SinglePreviewRules.h"

#include "core/UIStructAndFunction.h"
#include "support/MediaFixtures.h"
#include "timeline/TimelineGlobals.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace SinglePreviewRulesTest_cpp {

using namespace eb;

namespace {
// All times are integers in millionths of a second, so 3 * S / 2 is exactly 1.5 s and the expected
// values need no tolerance.
constexpr int64_t S = 1000000;
// Plain numbers for the play states that NextSingleStatus takes and returns as int. They must keep
// the values the engine code uses, or the whole state table below compares the wrong states.
constexpr int STOP = 0, PLAYING = 1, PAUSE = 2;

// Decodes the Chinese literals explicitly as UTF-8, so the words compared with the name table do
// not depend on a default text codec.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

// The name is searched for the table's words and the first table entry found decides. "风景与人像"
// holds both the view and the people word, view first, yet gives the people picture. Only filters
// and video effects read the name: an overlay named "人像" still gets view.jpg, a transition gets a
// fixed pair because it needs two scenes, and clips, animations and texts get an empty list.
TEST(SinglePreviewRules, SamplePictureFollowsTheFirstWordOfTheTable) {
    struct Case {
        int kind;
        QString name;
        QStringList expected;
    } cases[] = {
        {Material_TYPE_FILTER, u("人像 柔光"), {"lut_people.jpg"}},
        {Material_TYPE_FILTER, u("风景与人像"), {"lut_people.jpg"}}, // table order, not name order
        {Material_TYPE_FILTER, u("美食 暖色"), {"lut_food.jpg"}},
        {Material_TYPE_VIDEOEFFECT, u("城市风景"), {"lut_view.jpg"}},
        {Material_TYPE_VIDEOEFFECT, u("电影感"), {"lut_movie.jpg"}},
        {Material_TYPE_FILTER, u("Vivid"), {"cat.jpg"}},
        {Material_TYPE_FILTER, QString(), {"cat.jpg"}},
        {Material_TYPE_OVERLAY, u("人像"), {"view.jpg"}},
        {Material_TYPE_TRANS, u("风景"), {"cat.jpg", "dog.jpg"}},
        {Material_TYPE_VIDEO, u("人像"), {}},
        {Material_TYPE_ANIMATION, QString(), {}},
        {Material_TYPE_TEXT, u("电影"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SamplePictureNames(c.kind, c.name), c.expected) << c.kind << " " << c.name.toStdString();
}

// Only cat.jpg is created, so asking for dog.jpg takes the fallback branch. The cover path is
// returned as given: /x/cover.png does not exist and is still the answer.
TEST(SinglePreviewRules, MissingSamplePictureFallsBackToTheCover) {
    vetest::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    ASSERT_TRUE(vetest::makePicture(dir.file("cat.jpg"), 32, 18));
    EXPECT_EQ(SamplePictureFile(folder, "cat.jpg", "/x/cover.png"), QDir(folder).filePath("cat.jpg"));
    EXPECT_EQ(SamplePictureFile(folder, "dog.jpg", "/x/cover.png"), "/x/cover.png");
    // With neither sample nor cover the result is an empty string. Qt compares null and empty
    // strings as equal, so either passes here.
    EXPECT_EQ(SamplePictureFile(folder, "dog.jpg", QString()), QString());
}

// A cut span counts only when there is an edit record and its end lies after its start: 1 s to 3 s
// gives 2 s, while 0..0 and 4 s..2 s fall back to the total of 7 s. A transition's scene is 2 s in
// both rows, whatever the cut or the total.
TEST(SinglePreviewRules, SceneLength) {
    struct Case {
        int kind;
        bool edit;
        int64_t cutStart, cutEnd, total, expected;
    } cases[] = {
        {Material_TYPE_TRANS, false, 0, 0, 7 * S, 2 * S},
        {Material_TYPE_TRANS, true, 0, 5 * S, 7 * S, 2 * S},
        {Material_TYPE_VIDEO, false, 1 * S, 2 * S, 7 * S, 7 * S}, // cut ignored without a record
        {Material_TYPE_VIDEO, true, 1 * S, 3 * S, 7 * S, 2 * S},
        {Material_TYPE_VIDEO, true, 0, 0, 7 * S, 7 * S},         // never trimmed: the whole clip
        {Material_TYPE_VIDEO, true, 4 * S, 2 * S, 7 * S, 7 * S}, // a reversed span is no span
        {Material_TYPE_FILTER, false, 0, 0, 5 * S, 5 * S},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SingleSceneLength(c.kind, c.edit, c.cutStart, c.cutEnd, c.total), c.expected)
            << c.kind << " " << c.cutStart << ".." << c.cutEnd;
}

// Material time divided by the speed gives engine time. The plan is made from the unscaled length
// and position, so a caller must not pass values that were already re-timed.
TEST(SinglePreviewRules, SpeedRetimesEveryObject) {
    // A transition at 2.0: two 1 s scenes and a 0.5 s transition.
    SingleSpeedTiming t = PlanSingleSpeed(Material_TYPE_TRANS, 4 * S, 3 * S, 2.0);
    // The 4 s preview shrinks to 2 s of engine time, split evenly. The second scene has to start
    // exactly where the first ends, at 1 s, so that no gap opens between them.
    EXPECT_EQ(t.sceneEnd, 1 * S);
    EXPECT_EQ(t.scene2Start, 1 * S);
    EXPECT_EQ(t.scene2End, 2 * S);
    EXPECT_EQ(t.transitionLength, S / 2);
    // The position scales with the objects: 3 s of material at 2.0 is 1.5 s in the engine, so the
    // same picture stays on screen.
    EXPECT_EQ(t.seek, 3 * S / 2);
    // A filter of 5 s at 0.5 runs 10 s.
    t = PlanSingleSpeed(Material_TYPE_FILTER, 5 * S, 1 * S, 0.5);
    EXPECT_EQ(t.sceneEnd, 10 * S);
    EXPECT_EQ(t.effectEnd, 10 * S);
    EXPECT_EQ(t.audioEnd, 10 * S);
    EXPECT_EQ(t.seek, 2 * S);
    // Kinds other than a transition have none to time, so its length stays 0 rather than keeping a
    // value from an earlier plan.
    EXPECT_EQ(t.transitionLength, 0);
    // No speed counts as 1.
    t = PlanSingleSpeed(Material_TYPE_VIDEO, 3 * S, S, 0.0);
    // A speed of 0 would otherwise divide by zero; treated as 1, it leaves both the 3 s length and
    // the 1 s position as they were.
    EXPECT_EQ(t.sceneEnd, 3 * S);
    EXPECT_EQ(t.seek, S);
    // Halves go to even, both ways.
    EXPECT_EQ(EngineTimeOf(3, 2.0), 2);
    // 5 / 2.0 is 2.5 and goes down to 2, while 3 / 2.0 is 1.5 and goes up to 2. Rounding halves
    // upwards would give 3 here.
    EXPECT_EQ(EngineTimeOf(5, 2.0), 2);
    EXPECT_EQ(MaterialTimeOf(5, 0.5), 2);
    // 7 * 0.5 is 3.5 and goes to the even 4; the line above has 2.5 going to 2.
    EXPECT_EQ(MaterialTimeOf(7, 0.5), 4);
    EXPECT_EQ(MaterialTimeOf(S, 2.0), 2 * S);
}

TEST(SinglePreviewRules, TextCaptionTiming) {
    // Value-initialised, so duration and both fades start at 0, which stands for "not set". The
    // same record is then changed step by step, and each later case builds on the one before.
    RD_VE_TEXT_PARAM p{};
    // No duration: the template's length; at 2.0 it halves.
    CaptionTiming c = TextCaptionTiming(p, 5 * S, 2.0);
    EXPECT_EQ(c.end, 2500000);
    EXPECT_FALSE(c.bFades);
    // A duration of its own outlasts a 2 s effect preview.
    p.dbDuration = 3.5;
    c = TextCaptionTiming(p, 2 * S, 1.0);
    // The text's own 3.5 s wins over the 2 s passed in; the caption is not cut to the preview's
    // length.
    EXPECT_EQ(c.end, 3500000);
    // Fades in seconds, halved at 2.0.
    p.dbFadeInTime = 0.5;
    p.dbFadeOutTime = 0;
    c = TextCaptionTiming(p, 2 * S, 2.0);
    // One fade is enough to set the flag, even with the other at 0.
    EXPECT_TRUE(c.bFades);
    EXPECT_EQ(c.fadeIn, 250000);
    EXPECT_EQ(c.fadeOut, 0);
    // The 3.5 s set above still applies and is halved to 1.75 s, together with the 0.5 s fade that
    // becomes 0.25 s.
    EXPECT_EQ(c.end, 1750000);
}

// The smaller count wins, so an index below it is valid in both lists. A negative count gives 0,
// where a plain minimum of -1 and 2 would give -1.
TEST(SinglePreviewRules, TextWindowsAndRecordsAreMatchedWithinBounds) {
    struct Case {
        int windows, records, expected;
    } cases[] = {{3, 3, 3}, {3, 2, 2}, {2, 3, 2}, {0, 4, 0}, {4, 0, 0}, {-1, 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MatchedTextCount(c.windows, c.records), c.expected) << c.windows << "/" << c.records;
}

TEST(SinglePreviewRules, PreviewPictureNamesAreUnique) {
    vetest::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    // The moment is passed in rather than read from the clock, which makes the name predictable
    // and lets the test ask twice for the same millisecond.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    const QString first = UniquePreviewPictureName(folder, when, "_0.png");
    // Every part is padded to a fixed width, the milliseconds 89 becoming 089, so names sort by
    // time.
    EXPECT_EQ(QFileInfo(first).fileName(), "20260304050607089_0.png");
    EXPECT_EQ(QFileInfo(first).absolutePath(), QFileInfo(folder).absoluteFilePath());
    // The same millisecond again, while the first file exists: another name.
    QFile f(first);
    // Opening for writing creates an empty file. A name counts as taken once a file of that name
    // is on disk, so this has to happen before the second request.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString second = UniquePreviewPictureName(folder, when, "_0.png");
    EXPECT_NE(second, first);
    // The function only proposes a name and creates nothing. The caller has to write the file
    // before asking again, or the same name may come back.
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(second.endsWith("_0.png"));
    // Another window index of the same moment is free.
    EXPECT_EQ(QFileInfo(UniquePreviewPictureName(folder, when, "_1.png")).fileName(),
              "20260304050607089_1.png");
}

// The rows with the video flag false leave the state as it was, whatever the event.
// StopShowFirstFrame ends in PAUSE because a frame stays on show, while Stop, Finish and Close end
// in STOP. A refused play keeps PAUSE, so the state never claims a playback that did not start.
TEST(SinglePreviewRules, PlayStateTable) {
    struct Case {
        int from;
        SingleEvent event;
        bool video;
        int to;
    } cases[] = {
        {STOP, SingleEvent::Build, true, PAUSE},
        {STOP, SingleEvent::Build, false, STOP},
        {PAUSE, SingleEvent::Play, true, PLAYING},
        {STOP, SingleEvent::Play, true, PLAYING},
        {PAUSE, SingleEvent::Play, false, PAUSE},
        {PAUSE, SingleEvent::PlayRefused, true, PAUSE},
        {PLAYING, SingleEvent::Pause, true, PAUSE},
        {STOP, SingleEvent::Pause, false, STOP},
        {PLAYING, SingleEvent::Stop, true, STOP},
        {PLAYING, SingleEvent::Stop, false, PLAYING},
        {PLAYING, SingleEvent::StopShowFirstFrame, true, PAUSE},
        {PLAYING, SingleEvent::Finish, true, STOP},
        {PAUSE, SingleEvent::Close, true, STOP},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextSingleStatus(c.from, c.event, c.video), c.to) << c.from << " " << int(c.event);
}

TEST(SinglePreviewRules, ProgressBarMapping) {
    // Position over total, scaled to the bar's width: 1 s of 4 s on a bar of 400 is 100.
    EXPECT_EQ(SingleProgressFill(S, 4 * S, 400), 100);
    EXPECT_EQ(SingleProgressFill(9 * S, 4 * S, 400), 400); // never past the bar
    EXPECT_EQ(SingleProgressFill(S, 0, 400), 0);           // no total: empty
    EXPECT_EQ(SingleProgressFill(-S, 4 * S, 400), 0);
    // The inverse of the fill: 100 of 400 leads back to 1 s. Clicks outside the bar are held to
    // its ends.
    EXPECT_EQ(SinglePositionAt(100, 400, 4 * S), S);
    EXPECT_EQ(SinglePositionAt(500, 400, 4 * S), 4 * S);
    EXPECT_EQ(SinglePositionAt(-3, 400, 4 * S), 0);
    // A bar without width gives 0 instead of a division by zero.
    EXPECT_EQ(SinglePositionAt(10, 0, 4 * S), 0);
}

// All three conditions must hold: a library material, no edit record and a project longer than 0.
TEST(SinglePreviewRules, InContextAppliesToLibraryMaterialsOfAProjectWithContent) {
    EXPECT_TRUE(InContextApplies(Material_TYPE_FILTER, false, 12 * S));
    EXPECT_TRUE(InContextApplies(Material_TYPE_TRANS, false, 12 * S));
    EXPECT_TRUE(InContextApplies(Material_TYPE_ANIMATION, false, 12 * S));
    EXPECT_FALSE(InContextApplies(Material_TYPE_VIDEO, false, 12 * S)); // local media
    EXPECT_FALSE(InContextApplies(Material_TYPE_MUSIC, false, 12 * S));
    EXPECT_FALSE(InContextApplies(Material_TYPE_FILTER, true, 12 * S)); // an edit record
    EXPECT_FALSE(InContextApplies(Material_TYPE_FILTER, false, 0));     // empty project
}

TEST(SinglePreviewRules, MainTrackClipForATransition) {
    const QList<ClipSpan> three{{0, 4 * S}, {4 * S, 8 * S}, {8 * S, 12 * S}};
    // The answer is the index of the clip whose end carries the transition, so it must have a clip
    // after it. Spans include their start but not their end.
    EXPECT_EQ(MainTrackClipIndexAt(three, 0), 0);
    EXPECT_EQ(MainTrackClipIndexAt(three, 4 * S), 1);     // a cut belongs to the clip after it
    // 10 s lies in the clip at index 2, which has no follower, so the cut before it is used: index
    // 1.
    EXPECT_EQ(MainTrackClipIndexAt(three, 10 * S), 1);    // inside the last: the one before
    EXPECT_EQ(MainTrackClipIndexAt(three, 12 * S), -1);   // past the end
    EXPECT_EQ(MainTrackClipIndexAt({{0, 4 * S}}, S), -1); // a single clip has no cut
    EXPECT_EQ(MainTrackClipIndexAt({}, 0), -1);
}

// Effects start at the seek position and keep their length where the project allows: 5 s from 10 s
// would end at 15 s of 12 s, so the range moves back to 7..12 s. A transition ignores the seek and
// length and takes 2 s either side of the clip's end.
TEST(SinglePreviewRules, InContextRanges) {
    struct Case {
        int kind;
        int64_t seek, total, length, clipEnd;
        bool ok;
        int64_t start, end;
    } cases[] = {
        {Material_TYPE_FILTER, 10 * S, 12 * S, 5 * S, -1, true, 7 * S, 12 * S}, // near the end: moved back
        {Material_TYPE_FILTER, 2 * S, 12 * S, 5 * S, -1, true, 2 * S, 7 * S},
        {Material_TYPE_OVERLAY, 3 * S, 12 * S, 20 * S, -1, true, 0, 12 * S},  // longer than the project
        {Material_TYPE_FILTER, 0, 0, 5 * S, -1, false, 0, 0},                 // empty project
        {Material_TYPE_TRANS, 10 * S, 12 * S, 0, 8 * S, true, 6 * S, 10 * S}, // ±2 s around the cut
        {Material_TYPE_TRANS, 0, 12 * S, 0, 1 * S, true, 0, 3 * S},           // not before 0
        {Material_TYPE_TRANS, 0, 12 * S, 0, 11 * S, true, 9 * S, 12 * S},     // not past the end
        {Material_TYPE_TRANS, 5 * S, 12 * S, 0, -1, false, 0, 0},             // no clip with a cut
    };
    for (const Case& c : cases) {
        const InContextRange r = InContextRangeFor(c.kind, c.seek, c.total, c.length, c.clipEnd);
        // The refusal is checked for every row, but start and end are compared only for accepted
        // ones; a refused range's numbers mean nothing.
        EXPECT_EQ(r.ok, c.ok) << c.kind << " at " << c.seek;
        if (!c.ok)
            continue;
        EXPECT_EQ(r.start, c.start) << c.kind << " at " << c.seek;
        EXPECT_EQ(r.end, c.end) << c.kind << " at " << c.seek;
        // Playback begins at the start of the range, not at the user's position: for the first row
        // that is 7 s, not 10 s.
        EXPECT_EQ(r.seek, c.start);
    }
    // An animation keeps its own row type, while a filter is handled as a video row.
    EXPECT_EQ(InContextRowType(Material_TYPE_ANIMATION), Material_TYPE_ANIMATION);
    EXPECT_EQ(InContextRowType(Material_TYPE_FILTER), Material_TYPE_VIDEO);
}

} // namespace SinglePreviewRulesTest_cpp
