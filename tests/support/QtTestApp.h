#pragma once
// The Qt suites share one QApplication on the offscreen platform. Suites that compile
// support/QtTestApp.cpp get it before their first case, so every case also runs alone.
#include <QApplication>

inline void EnsureTestApp() {
    if (!QApplication::instance()) {
        static int argc = 1;
        static char arg0[] = "vantelo_tests";
        static char* argv[] = {arg0, nullptr};
        new QApplication(argc, argv);
    }
}
