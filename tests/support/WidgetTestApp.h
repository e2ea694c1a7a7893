#pragma once
// The widget tests share one QApplication on the offscreen platform.
#include <QApplication>

inline void EnsureWidgetApp() {
    if (!QApplication::instance()) {
        static int argc = 1;
        static char arg0[] = "foundation_tests";
        static char* argv[] = {arg0, nullptr};
        new QApplication(argc, argv);
    }
}
