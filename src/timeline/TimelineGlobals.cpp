/*
 * Defines the timeline's shared state with its starting values; the row heights begin as unscaled
 * design pixels.
 */
#include "timeline/TimelineGlobals.h"

int32_t g_nMainLineHeight = 72;
int32_t g_nPipLineHeight = 53;
int32_t g_nOtherLineHeight = 34;

QList<PTimeLineItem>* g_ListItem = nullptr;

int64_t g_nSeekTime = 0;
int64_t g_nTotalTime = 0;
int64_t g_nTimeLineWidth = 0;
int64_t g_nTimeLineScrollPos = 0;
LongBool g_bIsTimeLineScrolling = 0;
LongBool g_bIsLoadingProject = 0;
TImageVideo* g_SelectVideoTimeLineItem = nullptr;
