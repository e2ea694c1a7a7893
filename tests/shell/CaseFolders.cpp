// Every case of the suite starts with the shell's folder settings of a fresh program. The
// settings file is read into process-wide values (the save folder, the export dialog's folder, the
// packed project's folder) when a main window is made, and a run without a settings file keeps what
// they held. A window that closes saves its untitled project into the save folder: in one process
// the later cases went on saving into the folder the first such case had chosen, below its own
// (removed) home, and a case counting the projects of its save folder counted theirs. Each case has
// a home of its own (IsolatedUserFolders); here the folder settings follow it.
#include "shell/NeighbourServices.h"
#include "shell/ShellGlobals.h"

#include <gtest/gtest.h>

namespace CaseFolders_cpp {

namespace {

class FreshFolderSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        g_strSaveDir.clear();
        g_strSaveCompressDir.clear();
        g_ExportDialogFields = TExportDialogFields{};
    }
};

[[maybe_unused]] const bool s_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFolderSettings);
    return true;
}();

} // namespace

} // namespace CaseFolders_cpp
