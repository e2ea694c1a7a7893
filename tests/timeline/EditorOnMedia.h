// An editor over the default rows with the recording engine and real media files: the
// consistency check runs after every request, and dump() gives the whole model as text
// (transitions and zoom items included) for undo and redo round trips.
#pragma once

#include "support/RecordingEngine.h"
#include "support/TestMedia.h"
#include "timeline/ImageVideo.h"
#include "timeline/ModelCheck.h"
#include "timeline/ThumbnailLoader.h"
#include "timeline/TimelineEditor.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace tltest {

inline constexpr int64_t S = 1000000; // one second

// Builds an editor whose rows all hang off one list, and cases drive it through the tile makers,
// addClip and roundTrip. Seek time, total time and the selected item are program-wide globals, so
// both constructor and destructor clear them; otherwise one case's play head would leak into the
// next.
class EditorOnMedia : public ::testing::Test {
protected:
    EditorOnMedia() : rows(list), ed(rows) {
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
        g_bIsLoadingProject = 0;
        // At this ratio a pixel is 10 ms, so a 2 s clip is 200 px wide; halving the ratio to 5.0
        // doubles that to 400 px.
        rows.timeRatio = 10.0; // 100 px per second
        rows.CreateTimeLineItem();
        ed.afterEdit = [this] { checkModel(); };
        ed.freezeFrameConfigDir = config.path();
        // A fixed seed keeps the editor's random choices the same from run to run.
        ed.seedRandom(7);
    }
    ~EditorOnMedia() override {
        tl::ThumbnailLoader::instance().flush(); // no first frame left asked for by this case
        // Undo steps can hold items taken off the timeline, so they are freed while the rows still
        // exist.
        ed.FreeActionSteps();
        rows.FreeTimeLineItem();
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
    }
    void checkModel() {
        // An EXPECT, so a broken model is reported with all its faults joined while the edit that
        // triggered the check carries on.
        const QStringList faults = tl::CheckTimelineModel(list);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    const vetest::TestMedia& media() {
        const vetest::TestMedia& m = vetest::testMedia();
        EXPECT_TRUE(m.ok);
        return m;
    }
    // The pattern clip (2 s, 160 × 120, with sound) as a library tile.
    tl::MaterialTile clipTile(int64_t len = 2 * S) {
        tl::MaterialTile t;
        t.FnType = Material_TYPE_VIDEO;
        t.strMaterialPath = QString::fromStdString(media().clip);
        t.FAddVideoInfo.strPath = t.strMaterialPath;
        // The length is what the case asks for, not read from the file.
        t.FAddVideoInfo.nTotalTime = len;
        t.FAddVideoInfo.nWidth = 160;
        t.FAddVideoInfo.nHeight = 120;
        t.FAddVideoInfo.bHasAudioTrack = -1;
        t.FAddVideoInfo.nVolume = 100;
        t.FstrDisplayText = "clip.mp4";
        return t;
    }
    tl::MaterialTile transTile(int64_t len = S, const QString& name = "fade.glsl") {
        tl::MaterialTile t;
        t.FnType = Material_TYPE_TRANS;
        t.strMaterialPath = config.path() + "/" + name;
        // A stub shader is written so that the tile's path names a real file; the same name used
        // twice overwrites it.
        QFile f(t.strMaterialPath);
        if (f.open(QIODevice::WriteOnly))
            f.write("void main() {}\n");
        t.strMaterialType = "shader";
        t.FAddVideoInfo.nTotalTime = len;
        t.FstrDisplayText = name;
        return t;
    }
    // Appends a clip to the main row (the play head at the end).
    TImageVideo* addClip(int64_t len = 2 * S) {
        g_nSeekTime = g_nTotalTime;
        const tl::MaterialTile t = clipTile(len);
        return ed.AddMaterialToTimeLine(&t, -1, false, true, nullptr, -1);
    }
    // The index is looked up on each call because adding or removing rows can shift it.
    PTimeLineItem mainRow() const { return list->at(rows.FindVideoTimeLineNum()); }
    QList<PTimeLineItem> rowsOf(int type) const {
        QList<PTimeLineItem> out;
        for (PTimeLineItem r : *list)
            if (r->nType == type)
                out << r;
        return out;
    }
    // A clip with serial 1 at 0 to 2 s, uncut, reads " 1:0-2000000/0-2000000/e0-2000000". With the
    // serial in the text, an equal item under another serial counts as a difference.
    static QString itemText(const TImageVideo* i) {
        const TVideoItem& v = i->VideoItemInfo();
        QString s = QString(" %1:%2-%3/%4-%5/e%6-%7")
                        .arg(i->Serial())
                        .arg(v.nStartTimeLine)
                        .arg(v.nEndTimeLine)
                        .arg(v.nStartCutTime)
                        .arg(v.nEndCutTime)
                        .arg(i->VideoEditInfo()->nCutStartTime)
                        .arg(i->VideoEditInfo()->nCutEndTime);
        if (const TImageVideo* t = i->imgTrans())
            s += QString("+T(%1,%2,%3)")
                     .arg(t->strMaterialPath().section('/', -1))
                     .arg(t->Duration())
                     .arg(t->Visible());
        for (const TImageVideo* z : i->ListScale)
            s += QString("+Z(%1-%2)")
                     .arg(z->VideoItemInfo().nStartTimeLine)
                     .arg(z->VideoItemInfo().nEndTimeLine);
        return s;
    }
    QString dump() const {
        QString s;
        for (PTimeLineItem r : *list) {
            // Blank rows are left out, but an empty row of another type still prints its "[type]"
            // line, so one left behind by an undo shows up.
            if (r->nType == Material_TYPE_BLANK_TOP || r->nType == Material_TYPE_BLANK_BOTTOM)
                continue;
            s += QString("[%1]").arg(r->nType);
            if (r->lstItem)
                for (const TImageVideo* i : *r->lstItem)
                    s += itemText(i);
            s += "\n";
        }
        return s;
    }
    // Does, undoes and redoes: the model before, after and after the redo must match.
    void roundTrip(const char* what, const std::function<bool()>& edit) {
        // The edit must make exactly one undo step, since a single undo has to bring back the text
        // taken here.
        const QString before = dump();
        ASSERT_TRUE(edit()) << what;
        const QString after = dump();
        // Without this, an edit that changed nothing would pass the comparisons below.
        EXPECT_NE(before, after) << what;
        ASSERT_TRUE(ed.btnRebackClick()) << what;
        EXPECT_EQ(dump(), before) << what;
        ASSERT_TRUE(ed.btnRecoverClick()) << what;
        EXPECT_EQ(dump(), after) << what;
    }

    QTemporaryDir config;
    RecordingEngine engine;
    // Declared before rows and ed because members are built in this order: rows takes list, and ed
    // takes rows.
    QList<PTimeLineItem>* list = nullptr;
    TimelineRows rows;
    tl::TimelineEditor ed;
};

} // namespace tltest
