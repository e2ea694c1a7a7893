// Painting text and widgets needs an application object; the tests run offscreen.
#include "support/QtTestApp.h"
#include "support/ShellTestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureTestApp(); }
    // Once every case has run: the homes the cases had are still gone. A file there was written by
    // something that kept a path from an earlier case (a process-wide setting, a save that outlived
    // its case), and would have been left behind in the temporary folder (it goes once told).
    void TearDown() override {
        QStringList written;
        for (const QString& home : endedUserFolders()) {
            if (!QFileInfo::exists(home))
                continue;
            written << home; // made again, if only as a folder
            for (QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System,
                                 QDirIterator::Subdirectories);
                 it.hasNext();)
                written << it.next();
        }
        EXPECT_TRUE(written.isEmpty()) << "written into the home of a case that had ended:\n"
                                       << written.join(u'\n').toStdString();
        for (const QString& home : endedUserFolders())
            QDir(home).removeRecursively();
    }
};
[[maybe_unused]] ::testing::Environment* const s_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
