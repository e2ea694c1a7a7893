/*
 * Defines the foundation's shared variables once, with their not-yet-set starting values.
 */
#include "core/FoundationGlobals.h"

QString g_strTempWorkDir;
int32_t g_nProcessorCount = -1;
QString g_strLangFile;
