// Painting text and widgets needs an application object; the tests run offscreen.
#include <QApplication>
#include <gtest/gtest.h>

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "timeline_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
[[maybe_unused]] ::testing::Environment* const s_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
