#pragma once
// The export's output settings, shared by the format dialog (which writes them), the export
// dialog and pipeline, and the project files (which read and restore them). Main thread only; an
// export thread works on its own copy.
#include "core/UIStructAndFunction.h"

// The output settings of the next export.
extern TVideoParam g_VideoParam;
// The project's own output frame size, frame rate and bit rate (TfrmMain's m_szCustomFrame,
// m_nCustomFrameRate, m_nCustomVideoRate) are in force.
extern bool g_bHasCustomFrame;
