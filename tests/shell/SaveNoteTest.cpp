// The save note's rule on its own: "saved" only while the file holds every change, through
// edits, undo and redo, drafts, failed saves and saves during which the project changed.
#include "shell/SaveNote.h"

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

} // namespace SaveNoteTest_cpp
