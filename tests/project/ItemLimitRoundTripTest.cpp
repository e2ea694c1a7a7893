// A project the editor saves opens again: a split, a paste and a subtitle import that bring the
// timeline to the item limit are saved (through the window's save routine) and open again whole;
// the same requests one item past the limit are refused, and a file one item past it is refused
// by the reader with the same limit. Saved files are compact, and every field of the timeline's
// model comes back from them.
#include "ProjectSamples.h"
#include "project/ProjectCommands.h"
#include "project/ProjectTimelineBinding.h"
#include "project/ProjectWriter.h"
#include "support/QtTestApp.h"
#include "support/RecordingEngine.h"
#include "timeline/ImageVideo.h"
#include "timeline/ItemLimit.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TrackRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace ItemLimitRoundTripTest_cpp {

using namespace pj;

namespace {

constexpr int64_t S = 1000000;

int itemsOf(const ProjectDocument& d) {
    int n = 0;
    for (const ProjectTrack& t : d.tracks)
        n += int(t.items.size());
    return n;
}

class ItemLimitRoundTrip : public ::testing::Test {
protected:
    ItemLimitRoundTrip() : rows(list) {
        EnsureTestApp();
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
        rows.CreateTimeLineItem();
        media = dir.filePath("clip.mp4");
        QFile f(media);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        style = dir.filePath("program/TextStyle/sub.json");
        QDir().mkpath(QFileInfo(style).absolutePath());
        QFile s(style);
        s.open(QIODevice::WriteOnly);
        s.write("{}");
        session.folders = pjtest::sampleFolders(dir.path());
    }
    ~ItemLimitRoundTrip() override {
        tl::SetProjectItemLimit(0);
        editor.FreeActionSteps();
        rows.FreeTimeLineItem();
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
    }
    tl::MaterialTile clipTile() const {
        tl::MaterialTile t;
        t.FnType = Material_TYPE_VIDEO;
        t.FAddVideoInfo.nTotalTime = 4 * S;
        t.FAddVideoInfo.bHasAudioTrack = -1;
        t.FAddVideoInfo.strPath = t.strMaterialPath = media;
        t.FAddVideoInfo.nWidth = 64;
        t.FAddVideoInfo.nHeight = 48;
        t.FAddVideoInfo.dbAspect = 64.0 / 48.0;
        return t;
    }
    void addClips(int n) {
        for (int i = 0; i < n; ++i) {
            g_nSeekTime = rows.ItemsEnd();
            const tl::MaterialTile t = clipTile();
            ASSERT_TRUE(editor.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1));
        }
    }
    tl::TimelineEditor::SubtitleImport importCues(int n, int64_t from) {
        PTimeLineItem row = rows.FindTimeLineByIndex(Material_TYPE_TEXT_AUDIO, 0, kTimeLineDefaultColor);
        tl::MaterialTile sub;
        sub.FnType = Material_TYPE_TEXT;
        sub.strMaterialType = QStringLiteral("sub");
        sub.FAddVideoInfo.nTotalTime = S;
        sub.FAddVideoInfo.bImage = -1;
        sub.FAddVideoInfo.strPath = sub.strMaterialPath = style;
        QList<tl::TimelineEditor::SubtitleCueItem> cues;
        for (int i = 0; i < n; ++i)
            cues.append({from + i * 2 * S, from + i * 2 * S + S, QStringLiteral("cue %1").arg(i)});
        return editor.ImportSubtitleItems(sub, row, {subtitleText()}, cues);
    }
    static TTextInfo subtitleText() {
        TTextInfo t;
        SetTextParamText(t.TextParam, QStringLiteral("placeholder"));
        std::copy_n(u"Noto Sans CJK SC", 16, t.TextParam.szFontName);
        t.TextParam.nFontSize = 40;
        t.TextParam.clrText = 0xFFFFFF;
        t.TextParam.nStrokeSize = 2;
        t.TextParam.dbTranspancy = 1;
        t.rcPos = {0.1f, 0.85f, 0.9f, 0.95f};
        return t;
    }
    // Saved through the routine the window's Save calls, then read as the window's Open reads it;
    // when it opens, the timeline is built again from it.
    LoadResult saveAndReopen(const QString& name) {
        const QString file = dir.filePath(name);
        const SaveOutcome out = SaveProject(file, true, false, list, session);
        EXPECT_TRUE(out.ok) << out.error.toStdString();
        LoadEnvironment env;
        env.folders = session.folders;
        const LoadResult r = ReadProjectFile(file, env);
        if (r.status == LoadStatus::Loaded) {
            editor.FreeActionSteps();
            rows.FreeTimeLineItem();
            rows.CreateTimeLineItem();
            BuildTimeline(r.doc, editor);
        }
        return r;
    }
    // A file of the timeline with one item more than it holds, written as the program writes.
    LoadResult oneMoreThanTheTimeline() {
        ProjectDocument d = SnapshotTimeline(list, session.settings);
        for (ProjectTrack& t : d.tracks)
            if (!t.items.isEmpty()) {
                ProjectItem more = t.items.last();
                more.video.nStartTimeLine = more.video.nEndTimeLine;
                more.video.nEndTimeLine += S;
                t.items.append(more);
                break;
            }
        const QString file = dir.filePath("onemore.pve");
        EXPECT_TRUE(WriteProjectFile(d, file, session.folders, false).ok);
        LoadEnvironment env;
        env.folders = session.folders;
        return ReadProjectFile(file, env);
    }
    TImageVideo* firstClip() const {
        PTimeLineItem main = list->at(rows.FindVideoTimeLineNum());
        return main->lstItem->first();
    }

    RecordingEngine engine;
    QList<PTimeLineItem>* list = nullptr;
    TimelineRows rows;
    tl::TimelineEditor editor{rows};
    QTemporaryDir dir;
    QString media, style;
    ProjectSession session;
};

} // namespace

TEST_F(ItemLimitRoundTrip, AtTheLimitEveryRequestSavesAFileThatOpensAndOnePastItIsRefused) {
    constexpr int kLimit = 8;
    const struct {
        const char* what;
        std::function<void()> fill;    // the timeline before: room for the request and no more
        std::function<bool()> request; // the request that reaches the limit
    } cases[] = {
        {"split", [&] { addClips(kLimit - 1); }, [&] { return editor.SplitItem(firstClip(), 2 * S); }},
        {"paste",
         [&] {
             addClips(kLimit - 2);
             editor.CopyItems({firstClip(), list->at(rows.FindVideoTimeLineNum())->lstItem->at(1)});
         },
         [&] { return editor.PasteItems(-1) == 2; }},
        {"subtitle import", [&] { addClips(kLimit - 5); },
         [&] { return importCues(5, 0).items.size() == 5; }},
    };
    tl::SetProjectItemLimit(kLimit);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor.FreeActionSteps();
        rows.FreeTimeLineItem();
        rows.CreateTimeLineItem();
        c.fill();
        ASSERT_TRUE(c.request());
        ASSERT_EQ(rows.GetTotalVideoCount(), kLimit);

        // At the limit: saved, and opened again whole.
        const LoadResult atLimit = saveAndReopen("atlimit.pve");
        ASSERT_EQ(atLimit.status, LoadStatus::Loaded) << atLimit.error.toStdString();
        EXPECT_EQ(itemsOf(atLimit.doc), kLimit);
        ASSERT_EQ(rows.GetTotalVideoCount(), kLimit);

        // One past: the reopened project takes none of the three requests, and is saved as it was.
        EXPECT_FALSE(editor.SplitItem(firstClip(), 2 * S));
        editor.CopyItems({firstClip()});
        EXPECT_EQ(editor.PasteItems(-1), 0);
        const tl::TimelineEditor::SubtitleImport refused = importCues(1, 100 * S);
        EXPECT_FALSE(tl::RoomForItems(rows, 1, false));
        EXPECT_TRUE(refused.items.isEmpty());
        EXPECT_EQ(rows.GetTotalVideoCount(), kLimit);
        const LoadResult again = saveAndReopen("again.pve");
        ASSERT_EQ(again.status, LoadStatus::Loaded) << again.error.toStdString();
        EXPECT_EQ(itemsOf(again.doc), kLimit);

        // The reader holds the same limit: a file of one item more is refused with it.
        const LoadResult past = oneMoreThanTheTimeline();
        EXPECT_EQ(past.status, LoadStatus::TooLarge);
        EXPECT_EQ(past.error, ProjectTooManyItemsText(kLimit + 1));
        EXPECT_TRUE(past.doc.tracks.isEmpty());
    }
}

// A saved subtitle project costs a fraction of the full form for each subtitle (the writer leaves
// out what the reader starts from), far below the ~1,750 bytes a cue of the full form.
TEST_F(ItemLimitRoundTrip, ASavedSubtitleProjectIsCompact) {
    constexpr int kCues = 400;
    ASSERT_EQ(importCues(kCues, 0).items.size(), kCues);
    const QString file = dir.filePath("subtitles.pve");
    ASSERT_TRUE(SaveProject(file, true, false, list, session).ok);
    const qint64 saved = QFileInfo(file).size();
    const ProjectDocument d = TakeProjectSnapshot(list, session);
    const qint64 full = WriteProjectBytes(d, session.folders, false, ProjectForm::Full).size();
    EXPECT_LT(saved * 2, full) << saved << " bytes against " << full << " in the full form";
    EXPECT_LT(saved / kCues, 700) << saved / kCues << " bytes a cue";
    LoadEnvironment env;
    env.folders = session.folders;
    const LoadResult r = ReadProjectFile(file, env);
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    EXPECT_EQ(itemsOf(r.doc), kCues);
}

// The timeline's model before the save and after the reopen hold the same values in every field:
// both written in the full form (every member of every item) give the same bytes. The sample has
// an item of every kind on every track type with many fields set, and items whose fields stand
// just beside the reader's starting values (a volume of 0 where the reader starts from 1).
TEST_F(ItemLimitRoundTrip, EveryFieldOfTheModelComesBackFromTheCompactFile) {
    ProjectDocument d = pjtest::sampleProject(dir.path());
    for (const ProjectTrack& t : d.tracks)
        for (const ProjectItem& it : t.items)
            for (const QString& path :
                 {it.media.strPath, it.materialPath, it.video.strCover, it.trans ? it.trans->file : QString(),
                  it.trans ? it.trans->cover : QString()}) {
                if (path.isEmpty())
                    continue;
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile f(path);
                f.open(QIODevice::WriteOnly);
            }
    for (ProjectTrack& t : d.tracks)
        for (ProjectItem& it : t.items)
            if (it.materialType == kTypeVideo) {
                it.edit.fVolume = 0;
                it.edit.fTransparency = 0;
                it.edit.nAudioNsLevel = 0;
                it.edit.ChromaKeyInfo.nAlphaLower = 0;
                break;
            }
    ASSERT_GT(BuildTimeline(d, editor), 0);
    const ProjectDocument before = TakeProjectSnapshot(list, session);
    const QString file = dir.filePath("every.pve");
    ASSERT_TRUE(SaveProject(file, true, false, list, session).ok);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_EQ(bytes, WriteProjectBytes(before, session.folders, false, ProjectForm::Compact))
        << "written compact";
    EXPECT_LT(bytes.size(), WriteProjectBytes(before, session.folders, false, ProjectForm::Full).size());

    LoadEnvironment env;
    env.folders = session.folders;
    const LoadResult r = ReadProjectFile(file, env);
    ASSERT_EQ(r.status, LoadStatus::Loaded) << r.error.toStdString();
    editor.FreeActionSteps();
    rows.FreeTimeLineItem();
    rows.CreateTimeLineItem();
    ASSERT_EQ(BuildTimeline(r.doc, editor), itemsOf(before));
    const ProjectDocument after = TakeProjectSnapshot(list, session);
    EXPECT_EQ(QString::fromLatin1(WriteProjectBytes(after, session.folders, false, ProjectForm::Full))
                  .toStdString(),
              QString::fromLatin1(WriteProjectBytes(before, session.folders, false, ProjectForm::Full))
                  .toStdString());
}

} // namespace ItemLimitRoundTripTest_cpp
