#pragma once
// Where the program-folder content (Lang/, Images/, pf/, ...) lives.
#include <QString>

// The data folder with a trailing '/': "data" beside the executable when it exists,
// else $VANTELO_DATA_DIR, else "../share/vantelo" beside the executable (installed),
// else the build tree's data folder.
QString ProgramDataDir();
