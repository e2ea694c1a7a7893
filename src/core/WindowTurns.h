#pragma once
// Long work on the window's thread that lets the window keep drawing and running its timers while
// it goes on: a project of many thousand items is put on the timeline and into the engine's model
// item after item, seconds on a busy machine. While a WindowTurns scope is open, Give() hands the
// thread to the event loop once the work has held it kSliceMs; input waits meanwhile (the loading
// window stands over the editor then), so no edit reaches a project half built. Outside a scope
// Give() does nothing: the same loops run in one piece for an edit.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

class WindowTurns {
public:
    static constexpr qint64 kSliceMs = 30;

    WindowTurns() {
        if (depth()++ == 0)
            slice().start();
    }
    ~WindowTurns() { --depth(); }
    WindowTurns(const WindowTurns&) = delete;
    WindowTurns& operator=(const WindowTurns&) = delete;

    // Called between two items of a long loop.
    static void Give() {
        if (depth() == 0 || slice().elapsed() < kSliceMs)
            return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        slice().start();
    }

private:
    static int& depth() {
        static int d = 0;
        return d;
    }
    static QElapsedTimer& slice() {
        static QElapsedTimer t;
        return t;
    }
};
