#pragma once
// The facts about the writing program and system that every saved file carries.
#include "project/ProjectModel.h"

namespace pj {

// Sets the product version, the screen size, the output frame and extension of the
// current output settings and the three system texts (OpenGL version, display adapters,
// operating system). The slow queries run once per
// process; every later save, including the drafts, reuses their answers.
// GUI thread (the screen size).
void FillWriterFacts(ProjectSettings& settings);
// Learns those facts on a worker (once a process), so that the first save finds them.
void LearnWriterFactsAhead();

// The version text this program writes as "ProjectVer": the product version, "1.1.0.0" without one.
QString OwnProjectVersion();

} // namespace pj
