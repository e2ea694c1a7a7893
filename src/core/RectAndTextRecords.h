#pragma once
// The frame rectangle and the text style record the program keeps in its items and project files.
// They come from the records the engine shares, without the engine's C interface: the program
// reaches the engine only through src/engine.
#include "records/FrameAndTextRecords.h"
