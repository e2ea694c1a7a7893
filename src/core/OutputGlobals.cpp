/*
 * Defines the shared output settings, with no custom frame in force at start.
 */
#include "core/OutputGlobals.h"

TVideoParam g_VideoParam;
bool g_bHasCustomFrame = false;
