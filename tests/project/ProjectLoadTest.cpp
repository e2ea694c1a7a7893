// Reading project files: round trips of every track type and the loader's edge cases.
#include "ProjectSamples.h"
#include "project/ProjectFile.h"
#include "project/ProjectJsonTree.h"
#include "project/ProjectReader.h"
#include "project/ProjectSystemTexts.h"
#include "project/ProjectVersion.h"
#include "project/ProjectWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace ProjectLoadTest_cpp {

using namespace pj;

namespace {

// Makes an existing file of one byte, creating its folders first because QFile opens no file in a
// folder that is not there. An existing file is cut to that byte. The assertion leaves only this
// helper, so a failure is recorded and the calling test runs on.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Creates every file the sample refers to, so that no fallback changes a path.
void touchAll(const ProjectDocument& d) {
    // Both item paths are passed on without a check for empty, so a sample's items need a name in
    // each of them.
    for (const ProjectTrack& t : d.tracks)
        for (const ProjectItem& it : t.items) {
            touch(it.media.strPath);
            touch(it.materialPath);
            // The cover is optional: an empty name cannot be opened and would fail the assertion
            // in touch.
            if (!it.video.strCover.isEmpty())
                touch(it.video.strCover);
            // Only items with a transition have this part. Where it is set, its file and its cover
            // both need a name.
            if (it.trans) {
                touch(it.trans->file);
                touch(it.trans->cover);
            }
        }
}

// The first track of a type.
const ProjectTrack& firstOf(const ProjectDocument& d, int type) {
    // The reference returned points into the document passed in, so that document must outlive its
    // use. A temporary one lasts to the end of the full expression, which is enough for reading a
    // single value.
    for (const ProjectTrack& t : d.tracks)
        if (t.type == type)
            return t;
    // Static so that the reference stays valid after the return. ADD_FAILURE marks the test as
    // failed but does not leave it.
    static const ProjectTrack none;
    ADD_FAILURE() << "no track of type " << type;
    return none;
}

// Base of the loading tests. Each test gets a new instance and with it an empty temporary folder,
// which is removed with its files at the end, so no test sees what another one wrote. Sample
// paths, loader folders and project files all lie below that root.
class ProjectLoad : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString root() const { return dir.path(); }
    PathFolders folders() const { return pjtest::sampleFolders(root()); }
    // Returns a new environment at each call, with the folders alone filled in. A test that needs
    // a probe, a cancel or a progress callback sets it on its own copy without changing what later
    // calls return.
    LoadEnvironment env() const {
        LoadEnvironment e;
        e.folders = folders();
        e.textToAudioDir = root() + "/config/TextToAudioTemp/";
        return e;
    }
    // The default name puts the project in proj/, so the Material folder the loader falls back to
    // is root/proj/Material. A second call with the same name replaces the file. It is closed when
    // the function returns, so the bytes are on disk before the caller uses the path.
    QString writeFile(const QByteArray& bytes, const QString& name = "proj/p.pve") {
        const QString path = root() + "/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // QJsonObject keeps its keys sorted, so files written here have another member order than the
    // writer's. Several loads in one test reuse proj/p.pve, each replacing the one before.
    LoadResult load(const QJsonObject& root) {
        return ReadProjectFile(writeFile(QJsonDocument(root).toJson()), env());
    }

    // A minimal valid item entry.
    QJsonObject item(const QString& path, int type = 0) {
        // The type goes into both FileType and MaterialType. A total of 10000000 is 10 s, so times
        // are in microseconds: the entry shows the first 4 s of its source at the start of the
        // track. Tests change or remove single members to reach one rule of the loader.
        return QJsonObject{{"FilePath", path},      {"MaterialPath", path},   {"IsImage", false},
                           {"IsAudio", type == 4},  {"TotalTime", 10000000},  {"FileType", type},
                           {"StartTimeLine", 0},    {"EndTimeLine", 4000000}, {"StartCutTime", 0},
                           {"EndCutTime", 4000000}, {"MaterialType", type},   {"Width", 640},
                           {"Height", 360},         {"VideoAspect", 1.7777},  {"HasAudioTrack", true}};
    }
    // Leaves out Mute and Locked, so tests that need them add them to the returned object.
    QJsonObject track(int type, int index, const QJsonArray& items) {
        return QJsonObject{{"LineType", type}, {"LineIndex", index}, {"MaterialList", items}};
    }
};

} // namespace

// Write, read and write again: anything the reader drops or changes shows as a difference between
// the two texts. The files must exist, or the reader's fallbacks would change paths and mark items
// offline.
TEST_F(ProjectLoad, EveryKindAndTrackTypeRoundTripsByteForByte) {
    const ProjectDocument d = pjtest::sampleProject(root());
    touchAll(d);
    for (const ProjectForm form : {ProjectForm::Full, ProjectForm::Compact}) {
        SCOPED_TRACE(form == ProjectForm::Full ? "full" : "compact");
        // Both writes use the same folders and form, so a difference can come only from the
        // reading between them.
        const QByteArray first = WriteProjectBytes(d, folders(), false, form);
        const LoadResult r = ReadProjectFile(writeFile(first), env());
        ASSERT_EQ(r.status, LoadStatus::Loaded);
        EXPECT_EQ(r.offlineItems, 0);
        ProjectDocument again = r.doc;
        const QByteArray second = WriteProjectBytes(again, folders(), false, form);
        // Latin-1 gives each byte its own character, so this compares byte by byte while a failure
        // still prints readable text.
        EXPECT_EQ(QString::fromLatin1(second).toStdString(), QString::fromLatin1(first).toStdString());
        // Keyframes of a picture-in-picture item and chroma of an animation item come back.
        for (const ProjectTrack& t : r.doc.tracks)
            if (t.type == kTypePictureInVideo || t.type == kTypeAnimation) {
                // Exactly one item is required first because the next two checks index it.
                ASSERT_EQ(t.items.size(), 1);
                EXPECT_EQ(t.items[0].keyFrames.size(), 2);
                EXPECT_EQ(t.items[0].edit.ChromaKeyInfo.nEdgeSize, 7);
            }
    }
}

// The third argument of the writer asks for packed paths: media are named relative to a Material
// folder beside the project, marked by a leading question mark.
TEST_F(ProjectLoad, PackedPathsLoadFromTheMaterialFolder) {
    const ProjectDocument d = pjtest::sampleProject(root());
    touchAll(d);
    const QByteArray packed = WriteProjectBytes(d, folders(), true);
    // The writer escapes each slash as a backslash and a slash, so the text searched for must hold
    // the escaped form.
    EXPECT_TRUE(packed.contains("\"FilePath\":\"?Material\\/clip7.mp4\""));
    EXPECT_TRUE(packed.contains("\"FilePath\":\"*overlay\\/o.mp4\"")); // online keeps its prefix
    // The reverse file keeps its absolute path even when packed. The slashes of the root are
    // escaped here the same way as in the writer's text.
    EXPECT_TRUE(packed.contains(("\"ReverseFile\":\"" + root() + "/rev.mp4\"").toUtf8().replace("/", "\\/")));
    // Has to lie beside the project file, which writeFile puts in proj/. The original clip exists
    // too, so the path checked below tells which of the two was taken.
    touch(root() + "/proj/Material/clip7.mp4");
    const LoadResult r = ReadProjectFile(writeFile(packed), env());
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    const ProjectItem& clip = firstOf(r.doc, kTypeVideo).items[0];
    EXPECT_EQ(clip.media.strPath, root() + "/proj/Material/clip7.mp4");
    EXPECT_FALSE(clip.offline);
}

TEST_F(ProjectLoad, Utf16WithBomAndOtherMemberOrderLoadTheSame) {
    touch(root() + "/m/a.mp4");
    QJsonObject rootObj{{"TimeLine", QJsonArray{track(0, 0, {item(root() + "/m/a.mp4")})}}, {"TotalTime", 7}};
    QString text = QString::fromUtf8(QJsonDocument(rootObj).toJson(QJsonDocument::Compact));
    text.replace("a.mp4", QStringLiteral("a.mp4")); // members in Qt's (sorted) order, not the writer's
    // The encoder is created without a flag for a byte order mark, so it writes none, and the two
    // bytes FF FE of little-endian UTF-16 are put in front by hand.
    QStringEncoder enc(QStringEncoder::Utf16LE);
    const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray(enc(text));
    const LoadResult r = ReadProjectFile(writeFile(utf16), env());
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(r.doc.settings.totalTime, 7);
    ASSERT_EQ(r.doc.tracks.size() > 0, true);
    // Counted over all tracks, because the loaded document may hold tracks beyond the one in the
    // file.
    int items = 0;
    for (const ProjectTrack& t : r.doc.tracks)
        items += t.items.size();
    EXPECT_EQ(items, 1);
}

// Each way to fail has its own status: text that is no JSON object is Invalid, an object without a
// track list is NoTimeLine, and one whose TimeLine is not an array is BadTimeLine.
TEST_F(ProjectLoad, BrokenFilesEndWithAClearStatus) {
    struct Case {
        QByteArray bytes;
        LoadStatus status;
    } cases[] = {
        {"", LoadStatus::Invalid},
        {"{\"TimeLine\":[{\"LineType\":0", LoadStatus::Invalid},
        {"[1,2]", LoadStatus::Invalid},
        {"{\"TotalTime\":5}", LoadStatus::NoTimeLine},
        {"{\"TimeLine\":{}}", LoadStatus::BadTimeLine},
    };
    for (const Case& c : cases) {
        const LoadResult r = ReadProjectFile(writeFile(c.bytes), env());
        // The statuses are compared as int so that a failure prints plain numbers.
        EXPECT_EQ(int(r.status), int(c.status)) << c.bytes.toStdString();
        // A message is required for these two statuses only; NoTimeLine is checked by its status
        // alone.
        if (c.status == LoadStatus::Invalid || c.status == LoadStatus::BadTimeLine) {
            EXPECT_FALSE(r.error.isEmpty());
        }
    }
    // A path with no file and an empty path give the same status, which differs from the Invalid
    // of an existing file with no bytes.
    EXPECT_EQ(ReadProjectFile(root() + "/none.pve", env()).status, LoadStatus::NoFile);
    EXPECT_EQ(ReadProjectFile(QString(), env()).status, LoadStatus::NoFile);
}

// With a width of 0 there is no ratio to form from 0 and 720, so the loader sets aspect 0 in place
// of the -1 in the file. The empty track list also shows that a project without tracks loads.
TEST_F(ProjectLoad, CustomAspectWithoutWidthIsSixteenToNine) {
    const LoadResult r =
        load({{"AspectRation", -1}, {"CustomWidth", 0}, {"CustomHeight", 720}, {"TimeLine", QJsonArray{}}});
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(r.doc.settings.aspectRatio, 0);
}

// The counts in the file decide how many tracks of a type exist, and the entries are then placed
// on them by LineIndex. Two music tracks have the indexes 0 and 1, so 7 ends on 1. The entry with
// index -3 carries no items and so adds none to the sums below.
TEST_F(ProjectLoad, TrackTypesCountsAndIndexes) {
    touch(root() + "/m/a.mp3");
    touch(root() + "/m/f.mp4");
    const QJsonObject rootObj{
        {"MusicCount", 2},
        {"RecordAudioCount", 0},
        {"FilterCount", 0},
        {"PictureInVideoCount", 100000}, // capped
        {"TimeLine",
         QJsonArray{track(5, 0, {item(root() + "/m/a.mp3", 4)}), track(4, 7, {item(root() + "/m/a.mp3", 4)}),
                    track(2, 0, {item(root() + "/m/f.mp4", 2)}), track(4, -3, {})}},
    };
    const LoadResult r = load(rootObj);
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(r.doc.trackCount(kTypeMusic), 2);
    EXPECT_EQ(r.doc.trackCount(kTypeFilter), 0); // its entry is not loaded
    EXPECT_EQ(r.doc.trackCount(kTypePictureInVideo), kMaxTracksPerType);
    // Holds pointers into the tracks of the result, which stay valid because the result is const
    // and lives to the end of the test.
    QList<const ProjectTrack*> music;
    for (const ProjectTrack& t : r.doc.tracks)
        if (t.type == kTypeMusic)
            music.append(&t);
    EXPECT_EQ(music[0]->items.size(), 1); // LineType 5 is read as 4
    EXPECT_EQ(music[1]->items.size(), 1); // LineIndex 7 clamped to the second track
}

// The fallback looks for the bare file name in proj/Material and does not search below it:
// moved.mp4 is found there, while deeper.mp4 lies in sub and stays missing.
TEST_F(ProjectLoad, MaterialFolderFallbackOnlyDirectlyInside) {
    touch(root() + "/proj/Material/moved.mp4");
    touch(root() + "/proj/Material/sub/deeper.mp4");
    const LoadResult r =
        load({{"TimeLine", QJsonArray{track(0, 0, {item("/gone/moved.mp4"), item("/gone/deeper.mp4")})}}});
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    const ProjectTrack& main = firstOf(r.doc, kTypeVideo);
    ASSERT_EQ(main.items.size(), 2); // the missing one is kept offline
    EXPECT_EQ(main.items[0].media.strPath, root() + "/proj/Material/moved.mp4");
    EXPECT_FALSE(main.items[0].offline);
    EXPECT_TRUE(main.items[1].offline);
    // An item kept offline holds the path from the file unchanged, so a later save can write it
    // again.
    EXPECT_EQ(main.items[1].materialPath, "/gone/deeper.mp4");
    EXPECT_EQ(r.offlineItems, 1);
}

// Loads a project whose medium is gone, saves the result and loads that under a second name. The
// item must survive both steps with its path and must still be marked offline.
TEST_F(ProjectLoad, MissingMediumIsKeptAndSavedAgain) {
    const LoadResult r = load({{"TimeLine", QJsonArray{track(0, 0, {item("/gone/lost.mp4")})}}});
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    const QByteArray saved = WriteProjectBytes(r.doc, folders(), false);
    const LoadResult again = ReadProjectFile(writeFile(saved, "proj/q.pve"), env());
    // The count makes the checks inside the loops binding: without it a result with no items would
    // pass them unseen.
    int items = 0;
    for (const ProjectTrack& t : again.doc.tracks)
        for (const ProjectItem& it : t.items) {
            ++items;
            EXPECT_EQ(it.materialPath, "/gone/lost.mp4");
            EXPECT_TRUE(it.offline);
        }
    EXPECT_EQ(items, 1);
}

// The stored style path does not exist, so the loader takes the file of the same name from the
// TextStyle folder of the program. The entry is marked as a subtitle by its strMaterialType of
// "sub" and stands on a track of LineType 9.
TEST_F(ProjectLoad, SubtitleStyleFallsBackToProgramTextStyles) {
    touch(root() + "/program/TextStyle/s.json");
    QJsonObject sub = item("/old/TextStyle/s.json", 1);
    sub["strMaterialType"] = "sub";
    const LoadResult r = load({{"AduioTextCount", 1}, {"TimeLine", QJsonArray{track(9, 0, {sub})}}});
    for (const ProjectTrack& t : r.doc.tracks)
        if (t.type == kTypeTextAudio) {
            ASSERT_EQ(t.items.size(), 1);
            EXPECT_EQ(t.items[0].materialPath, root() + "/program/TextStyle/s.json");
        }
}

// Four entries, each with one kind of bad value: a negative end on a clip, a negative end on
// music, a cut that runs past its source at speed 2, and a speed of 0.
TEST_F(ProjectLoad, NegativeEndsAndSpeedRepair) {
    touch(root() + "/m/a.mp4");
    touch(root() + "/m/a.mp3");
    // The end is to be worked out from the start and the length of the cut: 1000000 + (2500000 -
    // 500000) = 3000000.
    QJsonObject clip = item(root() + "/m/a.mp4");
    clip["EndTimeLine"] = -1;
    clip["StartTimeLine"] = 1000000;
    clip["StartCutTime"] = 500000;
    clip["EndCutTime"] = 2500000;
    // Music gets another length than a clip: its cut is 4000000 long, yet the end expected is the
    // start plus 5000000, so 8000000.
    QJsonObject music = item(root() + "/m/a.mp3", 4);
    music["EndTimeLine"] = -5;
    music["StartTimeLine"] = 3000000;
    // The cut end of 20000000 is twice the total of 10000000. Divided by the speed of 2 the cut
    // becomes 2000000 to 10000000, which fits. A second division would give 1000000 to 5000000.
    QJsonObject fast = item(root() + "/m/a.mp4");
    fast["Speed"] = 2;
    fast["StartCutTime"] = 4000000;
    fast["EndCutTime"] = 20000000;
    fast["TotalTime"] = 10000000;
    QJsonObject zero = item(root() + "/m/a.mp4");
    zero["Speed"] = 0;
    const LoadResult r =
        load({{"TimeLine", QJsonArray{track(0, 0, {clip, fast, zero}), track(4, 0, {music})}}});
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    const ProjectTrack& main = firstOf(r.doc, kTypeVideo);
    EXPECT_EQ(main.items[0].video.nEndTimeLine, 1000000 + 2000000);
    // Divided once by the speed: the cut lies inside the 10 s source again.
    EXPECT_EQ(main.items[1].video.nStartCutTime, 2000000);
    EXPECT_EQ(main.items[1].video.nEndCutTime, 10000000);
    // The cut end is held in the edit settings as well as in the video part, and the repair must
    // reach both.
    EXPECT_EQ(main.items[1].edit.nCutEndTime, 10000000);
    // A speed of 0 is replaced by 1.
    EXPECT_DOUBLE_EQ(main.items[2].edit.fSpeed, 1.0);
    EXPECT_EQ(firstOf(r.doc, kTypeMusic).items[0].video.nEndTimeLine, 3000000 + 5000000);
}

// The item itself says nothing of muting, so a set flag on it can come only from its track.
TEST_F(ProjectLoad, MutedTrackMutesItsItems) {
    touch(root() + "/m/a.mp3");
    QJsonObject t = track(4, 0, {item(root() + "/m/a.mp3", 4)});
    t["Mute"] = true;
    t["Locked"] = true;
    const LoadResult r = load({{"TimeLine", QJsonArray{t}}});
    const ProjectTrack& music = firstOf(r.doc, kTypeMusic);
    ASSERT_EQ(music.items.size(), 1);
    EXPECT_TRUE(music.mute);
    EXPECT_TRUE(music.locked);
    EXPECT_NE(music.items[0].edit.bMute, 0);
}

// Of the four entries the one without a time is dropped, the rest are sorted, and the second entry
// at 2000 gives way to the first. What remains is 1000 with angle 20 and 2000 with angle 10.
TEST_F(ProjectLoad, KeyFramesSortedFirstOfEqualTimesWins) {
    touch(root() + "/m/a.mp4");
    QJsonObject clip = item(root() + "/m/a.mp4");
    clip["KeyFrame"] = QJsonArray{
        QJsonObject{{"StartTime", 2000}, {"Angle", 10}}, QJsonObject{{"Angle", 99}}, // no time: ignored
        QJsonObject{{"StartTime", 1000}, {"Angle", 20}}, QJsonObject{{"StartTime", 2000}, {"Angle", 30}}};
    const LoadResult r = load({{"TimeLine", QJsonArray{track(0, 0, {clip})}}});
    ASSERT_EQ(firstOf(r.doc, kTypeVideo).items.size(), 1);
    const ProjectItem& it = firstOf(r.doc, kTypeVideo).items[0];
    ASSERT_EQ(it.keyFrames.size(), 2);
    EXPECT_EQ(it.keyFrames[0].startTime, 1000);
    EXPECT_DOUBLE_EQ(it.keyFrames[1].angle, 10);
    // Alpha and scale are left out of the entries, so these are the values a key frame starts
    // from: 1.0 and 10000.
    EXPECT_DOUBLE_EQ(it.keyFrames[1].alpha, 1.0);
    EXPECT_EQ(it.keyFrames[1].scale, 10000);
}

// Both strings are longer than their fields hold: 2000 characters are cut to 1023 and the font
// name of 100 to 63.
TEST_F(ProjectLoad, LongTextIsCutTo1023Characters) {
    touch(root() + "/m/style.json");
    QJsonObject text = item(root() + "/m/style.json", 1);
    text["TextParam"] =
        QJsonArray{QJsonObject{{"Text", QString(2000, 'x')}, {"FontName", QString(100, 'f')}}};
    const LoadResult r = load({{"TimeLine", QJsonArray{track(1, 0, {text})}}});
    for (const ProjectTrack& t : r.doc.tracks)
        if (t.type == kTypeText) {
            const TTextParam& p = t.items[0].texts[0].TextParam;
            EXPECT_EQ(TextParamText(p).size(), 1023);
            // Reading without a given length runs up to the terminating zero, so a size of 63 also
            // shows that the cut name is still terminated.
            EXPECT_EQ(QString::fromUtf16(p.szFontName).size(), 63);
            // The member is missing in the entry, so this is the value a text starts from.
            EXPECT_DOUBLE_EQ(p.dbTranspancy, 1.0);
        }
}

TEST_F(ProjectLoad, OldVersionMovesEffectsAndStickers) {
    touch(root() + "/m/e.fx");
    touch(root() + "/m/Sticker/s.gif");
    // The entry has FileType 24 but MaterialType 2, and it stands on a track of LineType 2. It
    // still has to end on a video effect track.
    QJsonObject effect = item(root() + "/m/e.fx", 24);
    effect["MaterialType"] = 2;
    QJsonObject sticker = item(root() + "/m/Sticker/s.gif", 6);
    QJsonObject filterTrack = track(2, 0, {effect});
    // The lock belongs to the track, so moving the effect must carry it over to the track that
    // receives it.
    filterTrack["Locked"] = true;
    const LoadResult r = load({{"ProjectVer", "3.9.0.0"},
                               {"FilterCount", 1},
                               {"TimeLine", QJsonArray{filterTrack, track(6, 0, {sticker})}}});
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(r.version, 39000);
    for (const ProjectTrack& t : r.doc.tracks) {
        if (t.type == kTypeFilter || t.type == kTypePictureInVideo) {
            EXPECT_TRUE(t.items.isEmpty());
        }
        if (t.type == kTypeVideoEffect) {
            ASSERT_EQ(t.items.size(), 1);
            EXPECT_TRUE(t.locked);
        }
        if (t.type == kTypeAnimation) {
            ASSERT_EQ(t.items.size(), 1);
            // Moving the sticker also rewrites the type stored in the item, not just the track it
            // is on.
            EXPECT_EQ(t.items[0].materialType, kTypeAnimation);
        }
    }
    // The file states no count for video effects, so this one track exists because of the move.
    // The newer file below has the same entry and gets none.
    EXPECT_EQ(r.doc.trackCount(kTypeVideoEffect), 1);
    // 4.2.0.0 applies none.
    const LoadResult newer = load(
        {{"ProjectVer", "4.2.0.0"}, {"FilterCount", 1}, {"TimeLine", QJsonArray{track(2, 0, {effect})}}});
    EXPECT_EQ(newer.doc.trackCount(kTypeVideoEffect), 0);
}

// One member of the file fills two settings. For the voice file only the last part of the name is
// used and put behind textToAudioDir, so the steps upward drop out; the other setting keeps the
// text as it was given.
TEST_F(ProjectLoad, TextToVoiceNameStaysInItsFolder) {
    const LoadResult r = load({{"Text2VoiceFileName", "../../etc/passwd"}, {"TimeLine", QJsonArray{}}});
    EXPECT_EQ(r.doc.settings.textToVoiceFile, root() + "/config/TextToAudioTemp/passwd");
    EXPECT_EQ(r.doc.settings.textToVideoFile, "../../etc/passwd");
}

// Ten items give the loader enough work to be stopped part way. What was read until then is not
// handed out: the result has no tracks.
TEST_F(ProjectLoad, CancelMidwayStops) {
    touch(root() + "/m/a.mp4");
    QJsonArray items;
    for (int i = 0; i < 10; ++i)
        items.append(item(root() + "/m/a.mp4"));
    LoadEnvironment e = env();
    int polls = 0;
    QList<int> progress;
    // The first five polls return false and the sixth returns true. The callbacks refer to locals
    // of this test, which must live until the read has returned.
    e.cancelled = [&] { return ++polls > 5; };
    e.progress = [&](int p) { progress.append(p); };
    const LoadResult r = ReadProjectFile(
        writeFile(QJsonDocument(QJsonObject{{"TimeLine", QJsonArray{track(0, 0, items)}}}).toJson()), e);
    EXPECT_EQ(r.status, LoadStatus::Cancelled);
    EXPECT_TRUE(r.doc.tracks.isEmpty());
    // Six reports were made by the time the sixth poll stopped the load, and they never go
    // backwards.
    EXPECT_EQ(progress.size(), 6);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

// Very old files store the bounds of the turned clip, and loading turns them back into its own
// rectangle. The bounds are 0.5 wide and 0.2 high around the centre 0.5, 0.5. Exchanging the two
// sides gives 0.4 to 0.6 across and 0.25 to 0.75 down.
TEST_F(ProjectLoad, RotatedClipOfVeryOldFileGetsItsRectangleBack) {
    touch(root() + "/m/a.mp4");
    QJsonObject clip = item(root() + "/m/a.mp4");
    clip["Angle"] = 90;
    // Bounds of a centred rectangle turned by 90 degrees in a square frame.
    clip["rcMediaPos"] = QJsonObject{{"Left", 0.25}, {"Top", 0.4}, {"Right", 0.75}, {"Bottom", 0.6}};
    const QJsonObject file{
        {"ProjectVer", "1.4.0.0"}, {"AspectRation", 3}, {"TimeLine", QJsonArray{track(0, 0, {clip})}}};
    const LoadResult r = load(file);
    const SLIDE_RECT rc = firstOf(r.doc, kTypeVideo).items[0].mediaPos;
    EXPECT_NEAR(rc.Left, 0.4, 1e-6);
    EXPECT_NEAR(rc.Top, 0.25, 1e-6);
    EXPECT_NEAR(rc.Right, 0.6, 1e-6);
    EXPECT_NEAR(rc.Bottom, 0.75, 1e-6);
    // The same file of a newer version keeps the rectangle.
    QJsonObject newer = file;
    // From this version on the stored rectangle is taken as it stands, although the angle is still
    // 90.
    newer["ProjectVer"] = "2.16.0.0";
    EXPECT_NEAR(firstOf(load(newer).doc, kTypeVideo).items[0].mediaPos.Left, 0.25, 1e-6);
    // So does a file of this program, whose own version number (1.1.0.0) is below the old ones.
    QJsonObject own = file;
    own["ProjectVer"] = OwnProjectVersion();
    // Makes sure that the next check means something: by its number alone this program's version
    // would count as very old, so the rectangle can be kept only because the version is recognised
    // as the program's own.
    ASSERT_LT(ProjectVersionNumber(OwnProjectVersion(), true), 21600);
    EXPECT_NEAR(firstOf(load(own).doc, kTypeVideo).items[0].mediaPos.Left, 0.25, 1e-6);
}

// Both items name the same file, so the list of probed paths tells them apart by its length: one
// entry means the clip was probed once and the music was not.
TEST_F(ProjectLoad, ClipsWithoutMediaFactsAreProbed) {
    touch(root() + "/m/a.mp4");
    QJsonObject clip = item(root() + "/m/a.mp4");
    clip.remove("HasAudioTrack");
    clip.remove("Width");
    QJsonObject music = item(root() + "/m/a.mp4", 4);
    music.remove("HasAudioTrack"); // audio tracks are not probed
    LoadEnvironment e = env();
    QStringList probed;
    // Stands in for the media probe: it notes the path, fills in the two facts removed from the
    // clip and reports success. The values reach the item through the reference.
    e.probe = [&](const QString& path, TAddVideoInfo& info) {
        probed << path;
        info.bHasAudioTrack = kTrue;
        info.nWidth = 1280;
        return true;
    };
    const LoadResult r = ReadProjectFile(
        writeFile(
            QJsonDocument(QJsonObject{{"TimeLine", QJsonArray{track(0, 0, {clip}), track(4, 0, {music})}}})
                .toJson()),
        e);
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(probed, QStringList{root() + "/m/a.mp4"}); // once, though two facts were missing
    const ProjectItem& it = firstOf(r.doc, kTypeVideo).items[0];
    EXPECT_NE(it.media.bHasAudioTrack, 0);
    EXPECT_EQ(it.media.nWidth, 1280);
}

// Numbers beyond their field's type (undefined behaviour if cast) refuse the file with a reason
// that names the key, wherever they stand.
TEST_F(ProjectLoad, NumbersBeyondTheirTypeRefuseTheFileWithAReason) {
    // The first two cases lie beyond 64 bits, whose largest value is about 9.22e18, and 1e10 is
    // beyond the 2147483647 of 32 bits. The third has no track list either and is still Invalid,
    // not NoTimeLine, so the number decides first.
    struct Case {
        QByteArray bytes;
        const char* key;
    } cases[] = {
        {"{\"TotalTime\":1e19,\"TimeLine\":[]}", "TotalTime"},
        {"{\"SeekTime\":-1e19,\"TimeLine\":[]}", "SeekTime"},
        {"{\"TotalTime\":1e19}", "TotalTime"}, // also without a track list
        {"{\"TimeLine\":[{\"LineType\":1e10,\"MaterialList\":[]}]}", "LineType"},
    };
    for (const Case& c : cases) {
        const LoadResult r = ReadProjectFile(writeFile(c.bytes), env());
        EXPECT_EQ(int(r.status), int(LoadStatus::Invalid)) << c.bytes.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.key))) << r.error.toStdString();
        EXPECT_TRUE(r.doc.tracks.isEmpty());
    }
    // Inside an item: a time beyond 64 bits, a rectangle side beyond a float.
    QJsonObject lateEnd = item(root() + "/a.mp4");
    // Just past the largest 64-bit value of about 9.22e18, while it is still an ordinary double.
    lateEnd["EndTimeLine"] = 9.3e18;
    QJsonObject wideRect = item(root() + "/a.mp4");
    // A float ends near 3.4e38, so 1e39 does not fit, although it is a valid double in the file.
    wideRect["rcMediaPos"] = QJsonObject{{"Left", 1e39}, {"Top", 0}, {"Right", 1}, {"Bottom", 1}};
    const struct {
        QJsonObject entry;
        const char* key;
    } items[] = {{lateEnd, "EndTimeLine"}, {wideRect, "Left"}};
    // The media of these entries do not exist. The load must still end as Invalid and must not
    // keep them as offline items.
    for (const auto& c : items) {
        const LoadResult r = load(QJsonObject{{"TimeLine", QJsonArray{track(0, 0, QJsonArray{c.entry})}}});
        EXPECT_EQ(int(r.status), int(LoadStatus::Invalid)) << c.key;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.key))) << r.error.toStdString();
    }
    // The largest values of each type are read as they stand.
    const LoadResult fits = ReadProjectFile(
        writeFile("{\"TotalTime\":9223372036854775807,\"TimeZoom\":2147483647,\"TimeLine\":[]}"), env());
    EXPECT_EQ(int(fits.status), int(LoadStatus::Loaded)) << fits.error.toStdString();
    // The largest 64-bit value has no exact double: it would round up to one past the range. It
    // comes back unchanged only if it is read as an integer.
    EXPECT_EQ(fits.doc.settings.totalTime, std::numeric_limits<int64_t>::max());
}

// Past the stated limits a project is refused at once with a message, before items are built; at
// the item limit it opens (entries without their required members are skipped: only the count
// is at stake here).
TEST_F(ProjectLoad, ProjectsPastTheSizeLimitsAreRefusedWithAMessage) {
    // Builds the text of a project with one track of n empty entries. The comma is put before
    // every entry but the first, so n = 2 gives {},{} in the list.
    auto entries = [](int n) {
        QByteArray many = "{\"TimeLine\":[{\"LineType\":0,\"LineIndex\":0,\"MaterialList\":[";
        for (int i = 0; i < n; ++i)
            many += i ? ",{}" : "{}";
        return many + "]}]}";
    };
    // One entry past the limit is the smallest project that must be refused, and the message has
    // to name the limit.
    const LoadResult r = ReadProjectFile(writeFile(entries(kMaxProjectItems + 1)), env());
    EXPECT_EQ(int(r.status), int(LoadStatus::TooLarge));
    EXPECT_TRUE(r.error.contains(QString::number(kMaxProjectItems))) << r.error.toStdString();
    EXPECT_TRUE(r.doc.tracks.isEmpty());
    const LoadResult atLimit = ReadProjectFile(writeFile(entries(kMaxProjectItems), "proj/limit.pve"), env());
    EXPECT_EQ(int(atLimit.status), int(LoadStatus::Loaded)) << atLimit.error.toStdString();

    // The text is a valid small project, so what is refused below is the size of the file and not
    // its start.
    const QString big = writeFile("{\"TimeLine\":[]}", "proj/big.pve");
    {
        QFile f(big);
        // ReadWrite keeps the bytes already written; WriteOnly alone would empty the file. The
        // inner block closes it before it is read.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(kMaxProjectFileBytes + 1)); // sparse: no disk is used
    }
    const LoadResult huge = ReadProjectFile(big, env());
    EXPECT_EQ(int(huge.status), int(LoadStatus::TooLarge));
    EXPECT_TRUE(huge.error.contains("MB")) << huge.error.toStdString();
}

// The compact form (the crash-restore draft) leaves out the members at a reader's starting values
// and reads back as the full form does: for the sample of every kind (many members set), for items
// at their starting values, and for one with values beside them (a member of 0 where the reader
// starts from 1, a cover, a flat equalizer beside a set one).
TEST_F(ProjectLoad, TheCompactFormReadsBackAsTheFullOne) {
    // Two documents go through the same steps: the rich sample, and a plain one with two text
    // items built here. The first item differs from a new one only in its type, its paths, its end
    // and its single text.
    ProjectDocument rich = pjtest::sampleProject(root());
    ProjectDocument plain;
    ProjectTrack track;
    track.type = kTypeTextAudio;
    ProjectItem bare;
    bare.materialType = kTypeText;
    bare.media.strPath = root() + "/program/TextStyle/s1.json";
    bare.materialPath = bare.media.strPath;
    bare.video.nEndTimeLine = 1500000;
    bare.texts = {ProjectText()};
    // Copies the item above and moves it to 2000000 - 3500000, clear of the first one, which ends
    // at 1500000.
    ProjectItem beside = bare;
    beside.video.nStartTimeLine = 2000000;
    beside.video.nEndTimeLine = 3500000;
    // These zeros must be written even in the compact form. Left out, they would come back as the
    // reader's starting value wherever that is not 0.
    beside.edit.fVolume = 0;
    beside.edit.fTransparency = 0;
    beside.edit.nAudioNsLevel = 0;
    beside.edit.bKeepAspect = 0;
    // Thirty-two gains of which only the one at index 3 is not 0, so the list as a whole cannot be
    // left out as flat.
    beside.eqGains = QVector<float>(32, 0.0f);
    beside.eqGains[3] = 0.5f;
    beside.texts[0].TextParam.dbTranspancy = 0;
    beside.texts[0].rcPos = {0, 0, 0, 0.5f};
    track.items = {bare, beside};
    plain.tracks = {track};
    for (const ProjectDocument* d : {&rich, &plain}) {
        SCOPED_TRACE(d == &rich ? "every kind" : "starting values and beside them");
        touchAll(*d);
        const QByteArray full = WriteProjectBytes(*d, folders(), false, ProjectForm::Full);
        const QByteArray compact = WriteProjectBytes(*d, folders(), false, ProjectForm::Compact);
        // The compact text has to be shorter, or nothing was left out and the comparison below
        // would prove little.
        EXPECT_LT(compact.size(), full.size());
        const LoadResult fromFull = ReadProjectFile(writeFile(full, "proj/full.pve"), env());
        const LoadResult fromCompact = ReadProjectFile(writeFile(compact, "proj/compact.pve"), env());
        ASSERT_EQ(fromFull.status, LoadStatus::Loaded);
        ASSERT_EQ(fromCompact.status, LoadStatus::Loaded);
        // Both results are written in the full form, which spells out the members the compact one
        // leaves out. A wrong starting value in the reader then shows as a difference in the text.
        EXPECT_EQ(QString::fromLatin1(WriteProjectBytes(fromCompact.doc, folders(), false, ProjectForm::Full))
                      .toStdString(),
                  QString::fromLatin1(WriteProjectBytes(fromFull.doc, folders(), false, ProjectForm::Full))
                      .toStdString());
    }
}

// File > Open checks a file and then reads it on the loader's worker: the read takes the text the
// check parsed, once, and only while the file is as it was checked.
TEST_F(ProjectLoad, TheReadAfterACheckTakesItsTextOnlyForTheSameUnchangedFile) {
    // The pattern of this test: check a good file, replace its bytes by ones that are no JSON,
    // then read. Loaded means the text kept by the check was used; Invalid means the file was read
    // again.
    touch(root() + "/m/a.mp4");
    const QByteArray good =
        QJsonDocument(QJsonObject{{"TimeLine", QJsonArray{track(0, 0, {item(root() + "/m/a.mp4")})}}})
            .toJson(QJsonDocument::Compact);
    // Same length as the good text but only the letter x, so neither the size nor a partial parse
    // can pass for the old file.
    QByteArray broken = good;
    broken.fill('x');
    const QString path = writeFile(good);
    // Taken before any rewrite, as the time that rewrite puts back.
    const QDateTime written = QFileInfo(path).lastModified();
    // Rewrites the file with other bytes of the same size; keepTime leaves its time of change.
    auto rewrite = [&](const QByteArray& bytes, bool keepTime) {
        // Opened without emptying the file, so the bytes are overwritten in place and the size
        // stays the same.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(bytes), bytes.size());
        // The bytes must be out before the time is set, or writing them later would change it
        // again.
        ASSERT_TRUE(f.flush());
        // Five seconds are enough to differ even where a file system keeps times coarsely. The
        // size never changes, so in that case the time alone tells the files apart.
        ASSERT_TRUE(
            f.setFileTime(keepTime ? written : written.addSecs(5), QFileDevice::FileModificationTime));
    };
    auto items = [](const LoadResult& r) {
        int n = 0;
        for (const ProjectTrack& t : r.doc.tracks)
            n += int(t.items.size());
        return n;
    };

    // The check's text serves the read: the bytes on disk are not read again.
    ASSERT_EQ(CheckProjectFile(path).status, LoadStatus::Loaded);
    // Size and time are those of the checked file, so it counts as unchanged although its bytes
    // are not.
    rewrite(broken, true);
    const LoadResult taken = ReadProjectFile(path, env());
    ASSERT_EQ(taken.status, LoadStatus::Loaded);
    EXPECT_EQ(items(taken), 1);
    EXPECT_EQ(taken.doc.tracks.isEmpty() ? QString() : firstOf(taken.doc, kTypeVideo).items[0].media.strPath,
              root() + "/m/a.mp4")
        << "read with the loader's folders, not the check's";
    // Taken once: the next read reads the file.
    EXPECT_EQ(ReadProjectFile(path, env()).status, LoadStatus::Invalid);

    // A check in the loader's folders hands the read its items: the file is not walked again (the
    // media file removed since is still found as the check found it). A read that probes, or one in
    // other folders, walks the kept text again and finds the file gone.
    const auto probing = [&] {
        // This probe supplies nothing and reports failure. That one is set is enough to make the
        // read walk the items again.
        LoadEnvironment e = env();
        e.probe = [](const QString&, TAddVideoInfo&) { return false; };
        return e;
    };
    LoadEnvironment elsewhere = env();
    // The folder has nothing to do with the clip. The environments merely have to differ for the
    // check's items to be of no use to the read.
    elsewhere.folders.onlineDir = root() + "/other/";
    const struct {
        const char* what;
        LoadEnvironment check, read;
        int offline; // as the read finds the media file
    } reads[] = {
        {"the check's items", env(), env(), 0},
        {"a read that probes", env(), probing(), 1},
        {"checked in other folders", elsewhere, env(), 1},
    };
    // Each round restores the good text and the media file, checks, then breaks the one and
    // removes the other. The kept text gives one item every time; the offline count tells whether
    // the items came from the check (0) or were looked up again (1).
    for (const auto& c : reads) {
        SCOPED_TRACE(c.what);
        rewrite(good, true);
        touch(root() + "/m/a.mp4");
        const LoadResult check = CheckProjectFile(path, c.check);
        ASSERT_EQ(check.status, LoadStatus::Loaded);
        EXPECT_EQ(check.offlineItems, 0);
        EXPECT_TRUE(check.doc.tracks.isEmpty()) << "the verdict alone";
        rewrite(broken, true);
        ASSERT_TRUE(QFile::remove(root() + "/m/a.mp4"));
        const LoadResult read = ReadProjectFile(path, c.read);
        ASSERT_EQ(read.status, LoadStatus::Loaded);
        EXPECT_EQ(items(read), 1);
        EXPECT_EQ(read.offlineItems, c.offline);
    }
    // The last round removed the media file; it is put back for the cases below.
    touch(root() + "/m/a.mp4");

    struct Case {
        const char* what;
        std::function<void()> between; // after the check, before the read
    } cases[] = {
        {"changed since the check", [&] { rewrite(broken, false); }},
        {"another file read first",
         [&] {
             rewrite(broken, true);
             // The read of another file comes between, after which the kept text is no longer
             // there for the first one.
             ReadProjectFile(writeFile(good, "other.pve"), env());
         }},
        {"dropped: its load did not come",
         [&] {
             rewrite(broken, true);
             // Drops the kept text by hand, as a caller does when no read will follow its check.
             ForgetCheckedProjectFile();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back the good bytes and the first time after the case before, so that every check
        // starts from the same file.
        rewrite(good, true);
        ASSERT_EQ(CheckProjectFile(path).status, LoadStatus::Loaded);
        c.between();
        // The disk holds broken bytes in all three cases, so Invalid shows that the file was read
        // again.
        EXPECT_EQ(ReadProjectFile(path, env()).status, LoadStatus::Invalid);
    }
}

// The file is parsed by the reader's own parser; what it reads is what the reading of Qt's
// document of the same bytes gives, for every kind of item in both forms, in UTF-16 too, and for
// many items.
TEST_F(ProjectLoad, TheOwnParserReadsEveryFixtureAsQtsDocumentDoes) {
    const ProjectDocument every = pjtest::sampleProject(root());
    const ProjectDocument many = pjtest::largeProject(root(), 400);
    touchAll(every);
    touchAll(many);
    // Results are compared by writing each in the full form, so every member the writer puts out
    // takes part.
    auto written = [&](const LoadResult& r) {
        return QString::fromUtf8(WriteProjectBytes(r.doc, folders(), false, ProjectForm::Full)).toStdString();
    };
    for (const ProjectDocument* d : {&every, &many})
        for (const ProjectForm form : {ProjectForm::Full, ProjectForm::Compact})
            for (const bool utf16 : {false, true}) {
                SCOPED_TRACE(testing::Message() << (d == &every ? "every kind" : "many items") << ", form "
                                                << int(form) << (utf16 ? ", UTF-16" : ""));
                QByteArray bytes = WriteProjectBytes(*d, folders(), false, form);
                // Without this check the comparison could be empty: if the own parser declined the
                // text, the read would fall back to Qt and both sides would be Qt's reading. It is
                // made on the writer's text before that is turned into UTF-16.
                ASSERT_TRUE(JsonTree::Parse(bytes)) << "the own parser declined the writer's text";
                if (utf16) {
                    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
                    bytes = QByteArray("\xFF\xFE") + QByteArray(toUtf16(QString::fromUtf8(bytes)));
                }
                const LoadResult own = ReadProjectFile(writeFile(bytes), env());
                // QJsonDocument reads UTF-8 only, so the bytes are decoded first; this also covers
                // the UTF-16 rounds. From there the same reader walks Qt's document.
                const LoadResult qt =
                    ReadProjectDocument(QJsonDocument::fromJson(DecodeProjectText(bytes)), env());
                ASSERT_EQ(own.status, LoadStatus::Loaded);
                EXPECT_EQ(qt.status, own.status);
                EXPECT_EQ(qt.version, own.version);
                EXPECT_EQ(qt.offlineItems, own.offlineItems);
                EXPECT_EQ(qt.keepAskFrameSizeGiven, own.keepAskFrameSizeGiven);
                EXPECT_EQ(written(own), written(qt));
            }
}

// Texts the own parser leaves to QJsonDocument read as before: a broken file is refused with the
// byte Qt stopped at, a key given twice takes its last value, an escaped lone surrogate stays.
TEST_F(ProjectLoad, TextsLeftToQtReadAsQtReadsThem) {
    // One text for each sort of refusal: a comma before a closing brace, text after the end, a
    // leading zero, a number beyond a double, and a surrogate in UTF-8.
    const QByteArray broken[] = {
        "{\"TimeLine\":[{\"LineType\":0,}]}",
        "{\"TimeLine\":[]} trailing",
        "{\"TotalTime\":01,\"TimeLine\":[]}",
        "{\"TotalTime\":1e400,\"TimeLine\":[]}",
        "{\"Text2VoiceTitle\":\"\xed\xa0\x80\",\"TimeLine\":[]}",
    };
    for (const QByteArray& bytes : broken) {
        SCOPED_TRACE(bytes.toStdString());
        QJsonParseError pe{};
        QJsonDocument::fromJson(bytes, &pe);
        // Makes sure Qt itself refuses the text, so that the offset compared below is that of a
        // real error.
        ASSERT_NE(pe.error, QJsonParseError::NoError);
        const LoadResult r = ReadProjectFile(writeFile(bytes), env());
        EXPECT_EQ(r.status, LoadStatus::Invalid);
        EXPECT_TRUE(r.error.contains(QStringLiteral("(at byte %1)").arg(pe.offset))) << r.error.toStdString();
    }

    // TotalTime and TimeLine are each given twice, and the title holds a lone surrogate, an
    // escaped letter and an unknown escape. Each of these alone makes the own parser decline, yet
    // Qt accepts the whole.
    const QByteArray twice = "{\"TotalTime\":5,\"TotalTime\":9,\"TimeLine\":[],\"TimeLine\":[{\"LineType\":0,"
                             "\"MaterialList\":[]}],\"Text2VoiceTitle\":\"a\\ud800b\\u0041\\x\"}";
    ASSERT_FALSE(JsonTree::Parse(twice));
    const LoadResult r = ReadProjectFile(writeFile(twice), env());
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(r.doc.settings.totalTime, 9);
    // The expected title is taken from Qt and not spelled out here, because the rule is that the
    // loader gives what Qt gives.
    const QString title = QJsonDocument::fromJson(twice).object().value("Text2VoiceTitle").toString();
    EXPECT_TRUE(title.contains(QChar(0xD800)));
    EXPECT_EQ(r.doc.settings.textToVideoTitle, title);
}

// The check before an open keeps no item but reads each as the load does: a number beyond its
// field anywhere in the last item of a long track (a key frame, a transition, a text, the edit
// settings) refuses the file there with the load's own reason, and a file the load takes passes.
TEST_F(ProjectLoad, TheCheckRefusesWhatTheLoadRefusesWithoutKeepingItems) {
    // Needed so that the good items and the last case are found on disk.
    touch(root() + "/m/a.mp4");
    // Puts fifty good items before the one under test, so the fault is met only if the check reads
    // the track to its end.
    auto withLast = [&](const QJsonObject& last) {
        QJsonArray items;
        for (int i = 0; i < 50; ++i)
            items.append(item(root() + "/m/a.mp4"));
        items.append(last);
        return QJsonDocument(QJsonObject{{"TimeLine", QJsonArray{track(0, 0, items)}}}).toJson();
    };
    QJsonObject keyFrame = item(root() + "/m/a.mp4");
    // A scale of 1e12 is far beyond the 2147483647 of a 32-bit field, while the time beside it is
    // valid, so the key frame is read and not ignored.
    keyFrame["KeyFrame"] = QJsonArray{QJsonObject{{"StartTime", 0}, {"Scale", 1e12}}};
    QJsonObject trans = item(root() + "/m/a.mp4");
    // 1e30 is beyond 64 bits. It stands in the transition, whose EndTimeLine has the same name as
    // the item's own, which is valid.
    trans["Trans"] = QJsonObject{{"TransFile", "x"}, {"StartTimeLine", 0}, {"EndTimeLine", 1e30}};
    QJsonObject text = item(root() + "/m/a.mp4", kTypeText);
    text["TextParam"] = QJsonArray{QJsonObject{{"FontSize", -1e12}}};
    QJsonObject edit = item(root() + "/m/a.mp4");
    // 4e9 is above 2147483647, the largest signed 32-bit value.
    edit["Brightness"] = 4e9;
    const struct {
        QJsonObject last;
        const char* key; // empty: the file passes
    } cases[] = {{keyFrame, "Scale"},
                 {trans, "EndTimeLine"},
                 {text, "FontSize"},
                 {edit, "Brightness"},
                 {item(root() + "/m/a.mp4"), ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString path = writeFile(withLast(c.last));
        const LoadResult check = CheckProjectFile(path);
        // Drops what the check kept, so that the load below reads the file itself and its verdict
        // is independent of the check's.
        ForgetCheckedProjectFile();
        const LoadResult load = ReadProjectFile(path, env());
        EXPECT_TRUE(check.doc.tracks.isEmpty());
        EXPECT_EQ(int(check.status), int(load.status));
        // The whole message has to match, so a user is told the same reason whether the check or
        // the load refuses the file.
        EXPECT_EQ(check.error, load.error);
        if (*c.key) {
            EXPECT_EQ(int(check.status), int(LoadStatus::Invalid));
            EXPECT_TRUE(check.error.contains(QLatin1String(c.key))) << check.error.toStdString();
        } else {
            EXPECT_EQ(int(check.status), int(LoadStatus::Loaded)) << check.error.toStdString();
        }
    }
}

} // namespace ProjectLoadTest_cpp
