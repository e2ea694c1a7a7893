// What the user reads when a save failed: the reason in the interface's words, what became of the
// file, and a draft promised only when one was written.
#include "project/SaveFailureMessage.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace SaveFailureMessageTest_cpp {

namespace {

pj::SaveFailureTexts texts() {
    pj::SaveFailureTexts t;
    t.failed = "Not saved: %s";
    t.diskFull = "no room for %s";
    t.notPermitted = "%s may not be written";
    t.draftKept = "Kept as a draft.";
    t.noDraft = "No draft either.";
    t.nameTooLong = "name of %s too long";
    t.noFolder = "no folder for %s";
    t.diskError = "disk error on %s";
    t.otherError = "%s failed (%d)";
    t.fileUnchanged = "File unchanged.";
    t.notSaved = "Never saved.";
    return t;
}

} // namespace

TEST(SaveFailureMessage, SaysWhyAndPromisesADraftOnlyWhenOneWasWritten) {
    struct Case {
        int systemError;
        bool draftKept;
        const char* expected;
    };
    const Case cases[] = {
        {ENOSPC, true, "Not saved: no room for /w/Trip.pve\nFile unchanged.\nKept as a draft."},
        {EFBIG, false, "Not saved: no room for /w/Trip.pve\nFile unchanged.\nNo draft either."},
        {EDQUOT, false, "Not saved: no room for /w/Trip.pve\nFile unchanged.\nNo draft either."},
        {EROFS, true, "Not saved: /w/Trip.pve may not be written\nFile unchanged.\nKept as a draft."},
        {EACCES, false, "Not saved: /w/Trip.pve may not be written\nFile unchanged.\nNo draft either."},
        {ENAMETOOLONG, true, "Not saved: name of /w/Trip.pve too long\nFile unchanged.\nKept as a draft."},
        {ENOTDIR, true, "Not saved: no folder for /w/Trip.pve\nFile unchanged.\nKept as a draft."},
        {EIO, false, "Not saved: disk error on /w/Trip.pve\nFile unchanged.\nNo draft either."},
        {EMLINK, false, "Not saved: /w/Trip.pve failed (31)\nFile unchanged.\nNo draft either."},
    };
    for (const Case& c : cases) {
        // The system's own words are never shown: they are English whatever the interface.
        const pj::SaveOutcome failure{false, "/w/Trip.pve: Some system words", c.systemError};
        EXPECT_EQ(pj::SaveFailedMessage(failure, "/w/Trip.pve", true, c.draftKept, texts()).toStdString(),
                  c.expected)
            << c.systemError;
    }
}

// A file size limit holds for every file on every disk: the message under it does not send the
// user to free space or to another disk, where a full disk's does.
TEST(SaveFailureMessage, AFileSizeLimitIsToldAsTheLimitWithAdviceThatHelps) {
    pj::SaveFailureTexts t = texts();
    t.tooLarge = "%s passes the limit";
    t.noDraftTooLarge = "No draft either; start without the limit.";
    const pj::SaveOutcome limit{false, "/w/Trip.pve: File too large", EFBIG};
    EXPECT_EQ(pj::SaveFailedMessage(limit, "/w/Trip.pve", true, false, t).toStdString(),
              "Not saved: /w/Trip.pve passes the limit\nFile unchanged.\nNo draft either; start without the "
              "limit.");
    EXPECT_EQ(pj::SaveFailedMessage(limit, "/w/Trip.pve", true, true, t).toStdString(),
              "Not saved: /w/Trip.pve passes the limit\nFile unchanged.\nKept as a draft.");
    const pj::SaveOutcome full{false, "/w/Trip.pve: No space left on device", ENOSPC};
    EXPECT_EQ(pj::SaveFailedMessage(full, "/w/Trip.pve", true, false, t).toStdString(),
              "Not saved: no room for /w/Trip.pve\nFile unchanged.\nNo draft either.");
}

// A project that never had a file is not told that the file on disk is unchanged.
TEST(SaveFailureMessage, AProjectWithoutAFileIsToldItWasNotSaved) {
    const pj::SaveOutcome failure{false, "/w/New.pve: File name too long", ENAMETOOLONG};
    EXPECT_EQ(pj::SaveFailedMessage(failure, "/w/New.pve", false, true, texts()).toStdString(),
              "Not saved: name of /w/New.pve too long\nNever saved.\nKept as a draft.");
}

} // namespace SaveFailureMessageTest_cpp
