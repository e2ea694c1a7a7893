// Waiting for online materials, on a fake catalogue with a fake clock.
#include "project/NetMaterialWait.h"
#include "project/ProjectModel.h"

#include <QSet>
#include <gtest/gtest.h>

namespace NetMaterialWaitTest_cpp {

namespace {

// A catalogue whose loaders finish and whose downloads land after given times.
class FakeCatalogue : public pj::NetMaterialCatalogue {
public:
    int now = 0;                    // ms, advanced by the sleeps
    QHash<int, int> loaderEndsAt;   // kind → time its loader ends once started
    QHash<int, QString> tileOfKind; // kind → the path its tiles hold
    // A negative value means the download never completes.
    int downloadLandsAt = -1;       // time the download completes after it starts
    QSet<int> started;
    QList<int> startOrder;
    QHash<int, int> startedAt;
    bool downloading = false;
    int downloadStartedAt = -1;
    bool downloaded = false;

    // A kind with no entry in loaderEndsAt ends in the same instant it starts. With an entry of
    // 900 and a start at 0, the loader runs through 899 and is done at 900.
    bool LoaderRunning(int kind) override {
        return started.contains(kind) && now < startedAt.value(kind) + loaderEndsAt.value(kind, 0);
    }
    // Tiles appear only after the kind's loader has been started and has ended, so a caller that
    // skips either step finds nothing.
    bool HasTiles(int kind) override { return started.contains(kind) && !LoaderRunning(kind); }
    void StartLoader(int kind) override {
        started.insert(kind);
        startOrder << kind;
        startedAt[kind] = now;
    }
    // The kind doubles as the tile's index, which is enough because each kind holds at most one
    // path here; -1 means not found.
    int FindTile(int kind, const QString& path) override {
        return HasTiles(kind) && tileOfKind.value(kind) == path ? kind : -1;
    }
    // Presetting downloaded makes the file present without any download. The check for a negative
    // landing time is needed because a value of -1 would otherwise count as landed at once.
    bool IsDownloaded(int) override {
        return downloaded ||
               (downloading && downloadLandsAt >= 0 && now >= downloadStartedAt + downloadLandsAt);
    }
    void StartDownload(int) override {
        downloading = true;
        downloadStartedAt = now;
    }
};

struct Clock {
    FakeCatalogue& c;
    bool cancelAt(int ms) const { return ms >= 0 && c.now >= ms; }
};

// The lambdas keep a reference to the catalogue, so it must outlive the returned environment.
// Sleeping only adds to the fake clock, so waits of 30 seconds take no real time. A negative
// cancelAt never cancels.
pj::NetWaitEnv envFor(FakeCatalogue& c, int cancelAt = -1) {
    pj::NetWaitEnv env;
    env.sleep = [&c](int ms) { c.now += ms; };
    env.cancelled = [&c, cancelAt] { return cancelAt >= 0 && c.now >= cancelAt; };
    // The same state answers for the file and for the tile, so a landed download shows up in both
    // at once.
    env.fileExists = [&c](const QString&) { return c.IsDownloaded(0); };
    return env;
}

} // namespace

// The order of each list matters, since the wait searches the kinds in that order. The second
// argument can change the result for the same first one: 2 with 24 gives 24, and 2 with 0 gives
// nothing.
TEST(NetMaterialWait, KindsByTrackType) {
    using pj::NetMaterialKinds;
    EXPECT_EQ(NetMaterialKinds(23, 23), (QList<int>{23}));
    EXPECT_EQ(NetMaterialKinds(7, 7), (QList<int>{7}));
    EXPECT_EQ(NetMaterialKinds(0, 0), (QList<int>{10, 22, 21, 1}));
    EXPECT_EQ(NetMaterialKinds(2, 2), (QList<int>{2}));
    EXPECT_EQ(NetMaterialKinds(2, 24), (QList<int>{24}));
    EXPECT_TRUE(NetMaterialKinds(2, 0).isEmpty());
    EXPECT_EQ(NetMaterialKinds(3, 3), (QList<int>{3}));
    EXPECT_EQ(NetMaterialKinds(4, 4), (QList<int>{4}));
    EXPECT_EQ(NetMaterialKinds(5, 4), (QList<int>{4}));
    EXPECT_EQ(NetMaterialKinds(1, 1), (QList<int>{1}));
    EXPECT_EQ(NetMaterialKinds(6, 0), (QList<int>{10, 22, 21}));
    EXPECT_EQ(NetMaterialKinds(10, 10), (QList<int>{10, 22, 21}));
    EXPECT_TRUE(NetMaterialKinds(9, 9).isEmpty());
}

TEST(NetMaterialWait, AnExistingFileIsNotWaitedFor) {
    FakeCatalogue c;
    c.downloaded = true;
    EXPECT_TRUE(pj::WaitForNetMaterial("/net/a.mp4", 0, 0, c, envFor(c)));
    EXPECT_TRUE(c.startOrder.isEmpty());
    EXPECT_EQ(c.now, 0);
}

TEST(NetMaterialWait, FindsTheTileInTheSecondKindAndWaitsForItsDownload) {
    FakeCatalogue c;
    c.loaderEndsAt = {{10, 900}, {22, 600}};
    c.tileOfKind = {{22, "/net/a.mp4"}};
    c.downloadLandsAt = 1500;
    EXPECT_TRUE(pj::WaitForNetMaterial("/net/a.mp4", 0, 0, c, envFor(c)));
    EXPECT_EQ(c.startOrder, (QList<int>{10, 22})) << "kinds in order, stopping at the tile";
    EXPECT_TRUE(c.downloading);
    EXPECT_EQ(c.now % 300, 0) << "polls every 300 ms";
    // Kind 10 ends at 900 without the tile, kind 22 ends 600 later, and the download takes 1500
    // more: 3000 in all. The bound of 3900 allows three extra polls between the stages.
    EXPECT_LE(c.now, 900 + 600 + 1500 + 3 * 300);
}

TEST(NetMaterialWait, GivesUpAfterThirtySecondsPerKindAndForTheDownload) {
    FakeCatalogue c;
    c.loaderEndsAt = {{3, 10000000}}; // a loader that never ends
    EXPECT_FALSE(pj::WaitForNetMaterial("/net/o.png", 3, 3, c, envFor(c)));
    EXPECT_GT(c.now, 30000);
    // The time is checked between polls, so the wait may run past its limit by up to one sleep of
    // 300.
    EXPECT_LE(c.now, 30000 + 300);

    FakeCatalogue d;
    d.loaderEndsAt = {{4, 300}};
    d.tileOfKind = {{4, "/net/m.mp3"}};
    d.downloadLandsAt = -1; // never lands
    EXPECT_FALSE(pj::WaitForNetMaterial("/net/m.mp3", 4, 4, d, envFor(d)));
    EXPECT_TRUE(d.downloading);
    // Measured from the start of the download, because the download has its own 30 seconds apart
    // from the time spent on the loader.
    EXPECT_GT(d.now - d.downloadStartedAt, 30000);
    EXPECT_LE(d.now - d.downloadStartedAt, 30000 + 300);
}

TEST(NetMaterialWait, CancelStopsTheWait) {
    FakeCatalogue c;
    c.loaderEndsAt = {{1, 10000000}};
    EXPECT_FALSE(pj::WaitForNetMaterial("/net/t", 1, 1, c, envFor(c, 1200)));
    // A cancel is noticed at a poll and does not interrupt a sleep, so the wait may last one poll
    // longer than the 1200 asked for.
    EXPECT_LE(c.now, 1200 + 300);
}

TEST(NetMaterialWait, NoKindNoWait) {
    FakeCatalogue c;
    // Type 9 maps to no kinds, so the wait fails at once, with no loader started and no sleep.
    EXPECT_FALSE(pj::WaitForNetMaterial("/net/x", 9, 9, c, envFor(c)));
    EXPECT_TRUE(c.startOrder.isEmpty());
    EXPECT_EQ(c.now, 0);
}

} // namespace NetMaterialWaitTest_cpp
