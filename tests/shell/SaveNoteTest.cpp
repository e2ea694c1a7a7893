// The save note's rule on its own: "saved" only while the file holds every change, through
// edits, undo and redo, drafts, failed saves and saves during which the project changed.
#include "shell/SaveNote.h"

#include "EditingWindow.h"

#include "support/ClipPanelDriver.h"
#include "timeline/TimelineEngine.h"
#include "widgets/FormSupport.h"

#include <QDir>
#include <QLabel>
#include <functional>
#include <gtest/gtest.h>

namespace SaveNoteTest_cpp {

namespace {

using Says = SaveNote::Says;

// The undo history as the editor keeps it: an edit pushes a step (and drops the redo side),
// undo and redo move one step.
struct History {
    SaveNote note;
    int depth = 0, redo = 0;
    void edit() {
        ++depth;
        redo = 0;
        note.changed(depth, false);
    }
    void stepless() { note.changed(depth, false); } // a change that records no step
    void undo() {
        --depth, ++redo;
        note.changed(depth, true);
    }
    void redoStep() {
        ++depth, --redo;
        note.changed(depth, true);
    }
    void save(bool ok = true) {
        note.saveStarted(depth);
        note.saveEnded(ok, QTime(10, 0));
    }
};

} // namespace

TEST(SaveNote, SaysSavedOnlyWhileTheFileHoldsEveryChange) {
    const struct {
        const char* name;
        std::function<void(History&)> run;
        Says says;
    } cases[] = {
        {"opened from its file", [](History&) {}, Says::Saved},
        {"an edit", [](History& h) { h.edit(); }, Says::Nothing},
        {"an edit undone", [](History& h) { h.edit(), h.undo(); }, Says::Saved},
        {"saved", [](History& h) { h.edit(), h.save(); }, Says::Saved},
        {"saved, undone", [](History& h) { h.edit(), h.save(), h.undo(); }, Says::Nothing},
        {"saved, undone, redone", [](History& h) { h.edit(), h.save(), h.undo(), h.redoStep(); },
         Says::Saved},
        {"saved, edited, undone", [](History& h) { h.edit(), h.save(), h.edit(), h.undo(); }, Says::Saved},
        {"saved, undone, another edit, undone",
         [](History& h) { h.edit(), h.save(), h.undo(), h.edit(), h.undo(); }, Says::Nothing},
        {"saved, undone, another edit (same depth as saved)",
         [](History& h) { h.edit(), h.save(), h.undo(), h.edit(); }, Says::Nothing},
        {"saved, a change without a step, an edit, undone",
         [](History& h) { h.edit(), h.save(), h.stepless(), h.edit(), h.undo(); }, Says::Nothing},
        {"saved, then a draft", [](History& h) { h.edit(), h.save(), h.note.draftWritten(QTime(10, 5)); },
         Says::Saved},
        {"an edit, then a draft", [](History& h) { h.edit(), h.note.draftWritten(QTime(10, 5)); },
         Says::DraftSaved},
        {"a failed save", [](History& h) { h.edit(), h.save(false); }, Says::NotSaved},
        {"a failed save, undone to the file", [](History& h) { h.edit(), h.save(false), h.undo(); },
         Says::Saved},
        {"changed while the save wrote",
         [](History& h) {
             h.edit();
             h.note.saveStarted(h.depth);
             h.edit();
             h.note.saveEnded(true, QTime(10, 0));
         },
         Says::Nothing},
        // Saves queue behind one another on the worker and end in the order they were asked for.
        {"two saves queued with an edit between, the first ended",
         [](History& h) {
             h.edit();
             h.note.saveStarted(h.depth);
             h.edit();
             h.note.saveStarted(h.depth);
             h.note.saveEnded(true, QTime(10, 0));
         },
         Says::Nothing},
        {"two saves queued with an edit between, both ended",
         [](History& h) {
             h.edit();
             h.note.saveStarted(h.depth);
             h.edit();
             h.note.saveStarted(h.depth);
             h.note.saveEnded(true, QTime(10, 0));
             h.note.saveEnded(true, QTime(10, 1));
         },
         Says::Saved},
        {"two saves queued, the first failed, the second saved",
         [](History& h) {
             h.edit();
             h.note.saveStarted(h.depth);
             h.note.saveStarted(h.depth);
             h.note.saveEnded(false, QTime(10, 0));
             h.note.saveEnded(true, QTime(10, 1));
         },
         Says::Saved},
        {"two saves queued, both ended, undone to the first one's state",
         [](History& h) {
             h.edit();
             h.note.saveStarted(h.depth);
             h.edit();
             h.note.saveStarted(h.depth);
             h.note.saveEnded(true, QTime(10, 0));
             h.note.saveEnded(true, QTime(10, 1));
             h.undo();
         },
         Says::Nothing},
        {"closed", [](History& h) { h.note.closed(); }, Says::Nothing},
        {"closed, undo finds no saved state", [](History& h) { h.edit(), h.note.closed(), h.undo(); },
         Says::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        History h;
        h.note.opened(true);
        c.run(h);
        EXPECT_EQ(h.note.says(), c.says);
        EXPECT_EQ(h.note.tick(), c.says == Says::Saved);
        EXPECT_EQ(h.note.textKey().isEmpty(), c.says == Says::Nothing);
    }
}

// A new project, or one restored from a draft, has no file that holds it: no note, and no undo
// ever reaches a saved state.
TEST(SaveNote, ANewProjectSaysNothingUntilSaved) {
    History h;
    h.note.opened(false);
    EXPECT_EQ(h.note.says(), Says::Nothing);
    h.edit();
    h.undo();
    EXPECT_EQ(h.note.says(), Says::Nothing);
    h.note.draftWritten(QTime(9, 30));
    EXPECT_EQ(h.note.says(), Says::DraftSaved);
    EXPECT_EQ(h.note.time(), QTime(9, 30));
    EXPECT_EQ(h.note.textKey(), QStringLiteral("strSaveRecently"));
    h.save();
    EXPECT_EQ(h.note.says(), Says::Saved);
    EXPECT_EQ(h.note.textKey(), QStringLiteral("strSaveSuccess"));
}

// Edits that bring every value back to what the file holds give "Saved" back, whatever the undo
// history says; a different content does not.
TEST(SaveNote, ContentEqualToTheFileIsSaved) {
    History h;
    h.note.opened(true, [] { return QByteArray("speed 1.5"); });
    h.edit();
    ASSERT_EQ(h.note.says(), Says::Nothing);
    ASSERT_TRUE(h.note.wantsContent());
    h.note.contentIs("speed 2");
    EXPECT_EQ(h.note.says(), Says::Nothing);
    h.edit();
    h.note.contentIs("speed 1.5");
    EXPECT_EQ(h.note.says(), Says::Saved);
    EXPECT_FALSE(h.note.wantsContent());
    // The saved state found by content is found again by undo and redo.
    h.edit();
    EXPECT_EQ(h.note.says(), Says::Nothing);
    h.undo();
    EXPECT_EQ(h.note.says(), Says::Saved);

    // A save's snapshot is the file's content once the save ended; a failed save leaves the
    // content before it, and a save during which the project changed still wrote its snapshot.
    h.edit();
    h.note.saveStarted(h.depth, [] { return QByteArray("speed 3"); });
    h.note.saveEnded(false, QTime(10, 0));
    h.note.contentIs("speed 3");
    EXPECT_EQ(h.note.says(), Says::NotSaved);
    h.note.contentIs("speed 1.5");
    EXPECT_EQ(h.note.says(), Says::Saved);
    h.edit();
    h.note.saveStarted(h.depth, [] { return QByteArray("speed 4"); });
    h.edit();
    h.note.saveEnded(true, QTime(10, 1));
    EXPECT_EQ(h.note.says(), Says::Nothing);
    h.note.contentIs("speed 4");
    EXPECT_EQ(h.note.says(), Says::Saved);

    // A new project has no file to compare with.
    h.note.opened(false, [] { return QByteArray("x"); });
    h.edit();
    EXPECT_FALSE(h.note.wantsContent());
    h.note.contentIs("x");
    EXPECT_EQ(h.note.says(), Says::Nothing);
}

namespace {
struct SaveNoteWindow : editing::EditingWindow {};
} // namespace

// Through the window: a value typed in the clip panel and typed back to what the file holds (a
// music item's speed, a clip's volume) gives "Saved" back once the panel is closed.
TEST_F(SaveNoteWindow, ValuesTypedBackToTheFileSaySaved) {
    using namespace editing;
    g_nSeekTime = 0;
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    g_nSeekTime = 0;
    TImageVideo* music = add(fileTile(media().tone, 2 * S, true, false));
    ASSERT_TRUE(clip && music);
    ASSERT_EQ(music->MaterialType(), Material_TYPE_MUSIC);
    ce::TClipEditPanel* panel = w->ClipEditPanel();
    auto* saveTip = w->findChild<QLabel*>("lblSaveTip");
    ASSERT_TRUE(saveTip);
    const QString saved = FormText(QStringLiteral("frmMain"), QStringLiteral("strSaveSuccess"));
    const struct {
        const char* name;
        TImageVideo* item;
        ce::EditTab tab;
        ce::Member member;
        QString kept, other;
    } cases[] = {
        {"music speed", music, ce::EditTab::Video, ce::Member::Speed, "1.5", "2"},
        {"clip volume", clip, ce::EditTab::Audio, ce::Member::Volume, "80", "120"},
    };
    // A music item's panel shows its speed row with its sound page, under one tab.
    auto showTab = [&](ce::EditTab tab) {
        if (panel->visibleTabs().contains(tab) && panel->currentTab() != tab)
            paneltest::clickPanelTab(panel, tab);
    };
    // In the case's home, which outlives the window: closing it saves the open project again.
    const QDir dir(folders.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto type = [&](const QString& value) {
            TimelineHost::instance()->OpenEditPanel(c.item);
            ASSERT_TRUE(panel->IsInEditStatus());
            showTab(c.tab);
            paneltest::typeIntoRow(panel, c.member, value);
            panel->CloseEdit(true);
        };
        type(c.kept);
        ASSERT_TRUE(w->SaveProjectAs(dir.filePath(QStringLiteral("A.pve"))));
        w->WaitForProjectSave();
        ASSERT_EQ(saveTip->text(), saved);
        type(c.other);
        QCoreApplication::processEvents();
        EXPECT_NE(saveTip->text(), saved);
        // Both in one opening of the panel, and in two.
        TimelineHost::instance()->OpenEditPanel(c.item);
        showTab(c.tab);
        paneltest::typeIntoRow(panel, c.member, c.kept);
        paneltest::typeIntoRow(panel, c.member, c.other);
        paneltest::typeIntoRow(panel, c.member, c.kept);
        panel->CloseEdit(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return saveTip->text() == saved; }, 5000))
            << saveTip->text().toStdString();
    }
}

} // namespace SaveNoteTest_cpp
