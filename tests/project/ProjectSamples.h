#pragma once
// Project snapshots for the tests: one item of every kind on every track type.
#include "project/ProjectModel.h"

namespace pjtest {

pj::PathFolders sampleFolders(const QString& root);
// Every track type with items of each kind; media paths below root (the files need not exist).
pj::ProjectDocument sampleProject(const QString& root);
// n items spread over main, picture-in-picture, text and audio tracks.
pj::ProjectDocument largeProject(const QString& root, int n);

} // namespace pjtest
