// Every case of a suite that makes the main window starts with the shell's folder settings of a
// fresh program. The settings file is read into process-wide values (the save folder, the export
// dialog's folder, the packed project's folder) when a main window is made, and a run without a
// settings file keeps what they held; the start page fills in the default save folder, below the
// home of that moment. A window that closes saves its untitled project into the save folder, and a
// first run installs the sample project there: in one process the later cases went on writing into
// the folder the first such case had chosen, below its own (removed) home, and a case counting the
// projects of its save folder counted theirs. Each case has a home of its own
// (IsolatedUserFolders); here the folder settings follow it: at the start of every case, and
// whenever a case points the user's folders elsewhere or back (several homes in one case).
#include "shell/NeighbourServices.h"
#include "shell/ShellGlobals.h"
#include "support/ShellTestSupport.h"

#include <gtest/gtest.h>

namespace CaseFolders_cpp {

namespace {

void resetFolderSettings() {
    g_strSaveDir.clear();
    g_strSaveCompressDir.clear();
    g_ExportDialogFields = TExportDialogFields{};
}

class FreshFolderSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { resetFolderSettings(); }
};

[[maybe_unused]] const bool s_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFolderSettings);
    userFolderResets().append(&resetFolderSettings);
    return true;
}();

} // namespace

} // namespace CaseFolders_cpp
