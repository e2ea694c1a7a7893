#include "shell/SaveNote.h"

QString SaveNote::textKey() const {
    switch (m_says) {
    case Says::Saved:
        return QStringLiteral("strSaveSuccess");
    case Says::DraftSaved:
        return QStringLiteral("strSaveRecently");
    case Says::NotSaved:
        return QStringLiteral("strSaveFailedTip");
    case Says::Nothing:
        break;
    }
    return QString();
}

const QByteArray& SaveNote::FileContent::get() {
    if (!bytes)
        bytes = make ? make() : QByteArray();
    return *bytes;
}

std::shared_ptr<SaveNote::FileContent> SaveNote::contentOf(Content make) {
    if (!make)
        return nullptr;
    auto c = std::make_shared<FileContent>();
    c->make = std::move(make);
    return c;
}

void SaveNote::opened(bool fromItsFile, Content fileContent) {
    m_depth = 0;
    m_file = fromItsFile ? contentOf(std::move(fileContent)) : nullptr;
    m_pending.clear();
    m_cleanDepth = fromItsFile ? std::optional<int>(0) : std::nullopt;
    m_says = fromItsFile ? Says::Saved : Says::Nothing;
    m_time = QTime();
}

void SaveNote::closed() {
    m_says = Says::Nothing;
    m_time = QTime();
    m_cleanDepth.reset();
    m_pending.clear();
    m_file.reset();
    m_depth = 0;
}

void SaveNote::saveStarted(int undoDepth, Content snapshot) {
    m_depth = undoDepth;
    m_pending.push_back(Pending{undoDepth, m_changes, contentOf(std::move(snapshot))});
}

void SaveNote::saveEnded(bool ok, QTime when) {
    if (m_pending.empty())
        return;
    const Pending p = m_pending.front();
    m_pending.pop_front();
    if (!ok) {
        m_says = Says::NotSaved;
        m_time = when;
        return;
    }
    // A change made while the snapshot was written is not in the file: the saved state is then
    // known only to be behind the present, not where in the history it lies.
    const bool whole = p.changes == m_changes;
    m_file = p.content; // the file holds the snapshot, whatever came after it
    m_cleanDepth = whole ? std::optional<int>(p.depth) : std::nullopt;
    m_says = whole ? Says::Saved : Says::Nothing;
    m_time = when;
}

void SaveNote::draftWritten(QTime when) {
    if (m_says == Says::Saved)
        return; // the file itself holds every change; the draft adds nothing to say
    m_says = Says::DraftSaved;
    m_time = when;
}

void SaveNote::changed(int undoDepth, bool undoOrRedo) {
    ++m_changes;
    if (undoOrRedo) {
        if (m_cleanDepth && *m_cleanDepth == undoDepth)
            m_says = Says::Saved;
        else if (m_says == Says::Saved)
            m_says = Says::Nothing;
    } else {
        // Only an edit that put its one step on top of the history keeps the saved state within
        // reach of undo; one made below it dropped the steps that led back up to it.
        const bool steppedOnTop = undoDepth == m_depth + 1 && m_cleanDepth && m_depth >= *m_cleanDepth;
        if (!steppedOnTop)
            m_cleanDepth.reset();
        if (m_says == Says::Saved)
            m_says = Says::Nothing;
    }
    m_depth = undoDepth;
}

void SaveNote::contentIs(const QByteArray& now) {
    if (!wantsContent() || now != m_file->get())
        return;
    m_says = Says::Saved;
    m_cleanDepth = m_depth; // undo and redo find it again from here
}
