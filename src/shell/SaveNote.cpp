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

void SaveNote::opened(bool fromItsFile) {
    m_depth = 0;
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
    m_depth = 0;
}

void SaveNote::saveStarted(int undoDepth) {
    m_depth = undoDepth;
    m_pending.push_back(Pending{undoDepth, m_changes});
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
