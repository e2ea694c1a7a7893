// Saves a large project to argv[1] over and over, alternating two versions, until killed.
#include "ProjectSamples.h"
#include "project/ProjectFile.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString root = QString::fromLocal8Bit(argv[2]);
    pj::ProjectDocument docs[2] = {pjtest::largeProject(root, 2000), pjtest::largeProject(root, 2000)};
    docs[1].settings.totalTime = 1; // the second version differs in its first bytes and its length
    docs[1].tracks[0].items.removeLast();
    for (unsigned n = 0;; ++n) {
        const pj::SaveOutcome r = pj::WriteProjectFile(docs[n % 2], file, pjtest::sampleFolders(root), false);
        if (!r.ok)
            return 1;
        if (n == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
