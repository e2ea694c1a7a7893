#pragma once
// The texts of a save failure in the interface's language. Every window that tells why a file
// could not be written (the main window's save, the packing of a project) reads them here, so the
// same failure is told in the same words.
#include "project/SaveFailureMessage.h"

namespace pj {

// From the language file open now (a switch of language is followed by the next call).
SaveFailureTexts SaveFailureTextsOfLanguage();

} // namespace pj
