// Painting text and widgets needs an application object; the tests run offscreen.
#include "support/QtTestApp.h"

#include <gtest/gtest.h>

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureTestApp(); }
};
[[maybe_unused]] ::testing::Environment* const s_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
