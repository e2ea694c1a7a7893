// What the user reads when a save failed: the reason, and a draft promised only when one was
// written.
#include "project/SaveFailureMessage.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(SaveFailureMessage, SaysWhyAndPromisesADraftOnlyWhenOneWasWritten) {
    const pj::SaveFailureTexts texts{"Not saved: %s",         "no room for %s",
                                     "%s may not be written", "the name of %s is too long",
                                     "Kept as a draft.",      "No draft either."};
    struct Case {
        int systemError;
        bool draftKept;
        const char* expected;
    };
    const Case cases[] = {
        {ENOSPC, true, "Not saved: no room for /w/Trip.pve\nKept as a draft."},
        {EFBIG, false, "Not saved: no room for /w/Trip.pve\nNo draft either."},
        {EDQUOT, false, "Not saved: no room for /w/Trip.pve\nNo draft either."},
        {EROFS, true, "Not saved: /w/Trip.pve may not be written\nKept as a draft."},
        {EACCES, false, "Not saved: /w/Trip.pve may not be written\nNo draft either."},
        {EIO, false, "Not saved: /w/Trip.pve: Input/output error\nNo draft either."},
        // A name the file system refuses is no full disk.
        {ENAMETOOLONG, true, "Not saved: the name of /w/Trip.pve is too long\nKept as a draft."},
    };
    for (const Case& c : cases) {
        const pj::SaveOutcome failure{false, "/w/Trip.pve: Input/output error", c.systemError};
        EXPECT_EQ(pj::SaveFailedMessage(failure, "/w/Trip.pve", c.draftKept, texts).toStdString(), c.expected)
            << c.systemError;
    }
}
