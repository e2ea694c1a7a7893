#pragma once
// What the note beside the File menu says about the open project's file. "Saved" stands only
// while the file holds every change: an edit takes it away, and an undo or redo that brings the
// project back to what was saved gives it back. The undo history's depth at the save marks that
// state (as a clean index does); a change that recorded no step of its own, or an edit made
// while the saved state lay on the redo side, makes that state unreachable by undo. The content
// the file holds is kept as well: edits that bring every value back to it (a speed typed back to
// what it was) give "Saved" back too, whatever the history says.
#include <QByteArray>
#include <QString>
#include <QTime>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class SaveNote {
public:
    enum class Says { Nothing, Saved, DraftSaved, NotSaved };

    Says says() const { return m_says; }
    // The language key of the note's text ("%s" there is the time), empty for no note.
    QString textKey() const;
    QTime time() const { return m_time; }
    bool tick() const { return m_says == Says::Saved; }

    // A project was opened with an empty undo history: one read from its own file holds every
    // change; a new project, or one restored from a draft, has nothing to say yet.
    // fileContent, when given, makes the bytes the file's content compares as (made when first
    // needed: a compare is what asks for them).
    using Content = std::function<QByteArray()>;
    void opened(bool fromItsFile, Content fileContent = {});
    // The project was closed: nothing to say.
    void closed();
    // A save takes its snapshot now, at this undo depth. Its write may end later (it runs on a
    // worker), and saves asked for meanwhile queue behind it.
    void saveStarted(int undoDepth, Content snapshot = {});
    // The oldest save still running ended (saves end in the order they were started). Saved, the
    // file holds its snapshot: the note says so when the project did not change since it was
    // taken. A failed save leaves the file as it was.
    void saveEnded(bool ok, QTime when);
    // A draft copy of the project was written.
    void draftWritten(QTime when);
    // The project changed: by an undo or redo that left the history at undoDepth steps, or by an
    // edit (one that recorded its step leaves the history one step deeper).
    void changed(int undoDepth, bool undoOrRedo);
    // Whether the project's content could now be compared with the file's: the note does not say
    // "Saved" and the file's content is known.
    bool wantsContent() const { return m_says != Says::Saved && m_file != nullptr; }
    // The project's present content: equal to the file's, the note says "Saved".
    void contentIs(const QByteArray& now);

private:
    Says m_says = Says::Nothing;
    QTime m_time;
    std::optional<int> m_cleanDepth; // the depth whose state the file holds
    int m_depth = 0;                 // the depth after the last change seen
    int m_changes = 0;               // changes seen, to tell whether one came during a save
    struct FileContent {
        Content make;
        std::optional<QByteArray> bytes;
        const QByteArray& get();
    };
    static std::shared_ptr<FileContent> contentOf(Content make);
    std::shared_ptr<FileContent> m_file; // what the file holds, when known
    struct Pending {
        int depth = 0;
        int changes = 0;
        std::shared_ptr<FileContent> content;
    };
    std::deque<Pending> m_pending; // saves started and not yet ended, oldest first
};
