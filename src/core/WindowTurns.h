#pragma once
// Long work on the window's thread that lets the window keep drawing and running its timers while
// it goes on: a project of many thousand items is put on the timeline and into the engine's model
// item after item, seconds on a busy machine. While a WindowTurns scope is open, Give() hands the
// thread to the event loop once the work has held it a slice (30 ms); input waits meanwhile, so no
// edit reaches a project half built, unless a LetInput holder says a modal window stands over the
// editor (the loading window, whose Cancel must be answered; the editor behind it gets none).
// Stop() asks the scope's work to end early: Give() then returns false, and the loops end.
// Outside a scope Give() does nothing: the same loops run in one piece for an edit.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

class WindowTurns {
public:
    static constexpr qint64 kSliceMs = 30;

    WindowTurns() {
        if (depth()++ == 0) {
            slice().start();
            ++scopes();
            stopped() = false;
        }
    }
    ~WindowTurns() { --depth(); }
    WindowTurns(const WindowTurns&) = delete;
    WindowTurns& operator=(const WindowTurns&) = delete;

    // Called between two items of a long loop; false once the scope's work was asked to stop.
    static bool Give() {
        if (depth() == 0)
            return true;
        if (slice().elapsed() >= sliceMs()) {
            QCoreApplication::processEvents(inputLet() > 0 ? QEventLoop::AllEvents
                                                           : QEventLoop::ExcludeUserInputEvents);
            slice().start();
        }
        return !stopped();
    }

    // Asks the open scope's work to end (nothing outside a scope); Stopped() says so until the
    // scope closes.
    static void Stop() {
        if (depth() > 0)
            stopped() = true;
    }
    static bool Stopped() { return depth() > 0 && stopped(); }

    // While one lives, a modal window stands over what is built: input is let through at the turns.
    class LetInput {
    public:
        LetInput() { ++inputLet(); }
        ~LetInput() { --inputLet(); }
        LetInput(const LetInput&) = delete;
        LetInput& operator=(const LetInput&) = delete;
    };

    // Inside a scope (a project is being built for an open): which one, counted from 1; 0 outside.
    static quint64 Scope() { return depth() > 0 ? scopes() : 0; }

    // Another slice while it lives; 0 turns the event loop at every Give, so that a test meets
    // every point where the window may run something in the middle of the work, on any machine.
    class SliceForTests {
    public:
        explicit SliceForTests(qint64 ms) : m_before(sliceMs()) { sliceMs() = ms; }
        ~SliceForTests() { sliceMs() = m_before; }
        SliceForTests(const SliceForTests&) = delete;
        SliceForTests& operator=(const SliceForTests&) = delete;

    private:
        qint64 m_before;
    };

private:
    static int& depth() {
        static int d = 0;
        return d;
    }
    static QElapsedTimer& slice() {
        static QElapsedTimer t;
        return t;
    }
    static quint64& scopes() {
        static quint64 n = 0;
        return n;
    }
    static bool& stopped() {
        static bool b = false;
        return b;
    }
    static int& inputLet() {
        static int n = 0;
        return n;
    }
    static qint64& sliceMs() {
        static qint64 ms = kSliceMs;
        return ms;
    }
};
