/*
 * Fills a new SaveFailureTexts from the frmMain section of the language texts on every call, so
 * the caller gets a set of its own.
 */
#include "project/SaveFailureLanguage.h"

#include "widgets/FormSupport.h"

namespace pj {

SaveFailureTexts SaveFailureTextsOfLanguage() {
    SaveFailureTexts texts;
    texts.failed = FormText("frmMain", "strSaveProjectFailed");
    texts.diskFull = FormText("frmMain", "strSaveFailedDiskFull");
    texts.tooLarge = FormText("frmMain", "strSaveFailedTooLarge");
    texts.notPermitted = FormText("frmMain", "strSaveFailedNotPermitted");
    texts.draftKept = FormText("frmMain", "strSaveProjectDraftKept");
    texts.noDraft = FormText("frmMain", "strSaveProjectNoDraft");
    // The message code tests this text for empty and then uses noDraft, so a language without it
    // still gives a full message.
    texts.noDraftTooLarge = FormText("frmMain", "strSaveProjectNoDraftTooLarge");
    texts.nameTooLong = FormText("frmMain", "strSaveFailedNameTooLong");
    texts.noFolder = FormText("frmMain", "strSaveFailedNoFolder");
    texts.diskError = FormText("frmMain", "strSaveFailedDiskError");
    // SaveFailureReason puts the error number in place of "%d" here and the file in place of "%s".
    texts.otherError = FormText("frmMain", "strSaveFailedSystemError");
    texts.fileUnchanged = FormText("frmMain", "strSaveFailedFileUnchanged");
    texts.notSaved = FormText("frmMain", "strSaveFailedNotSaved");
    return texts;
}

} // namespace pj
