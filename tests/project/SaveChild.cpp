// Saves a large project over and over until killed: to argv[1], alternating two versions, or
// with a third argument "new", as new files "<argv[1]>_<n>.pve" that must not exist yet.
#include "ProjectSamples.h"
#include "project/ProjectFile.h"
#include "project/ProjectWriter.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString root = QString::fromLocal8Bit(argv[2]);
    const bool newFiles = argc > 3 && qstrcmp(argv[3], "new") == 0;
    pj::ProjectDocument docs[2] = {pjtest::largeProject(root, 2000), pjtest::largeProject(root, 2000)};
    docs[1].settings.totalTime = 1; // the second version differs in its first bytes and its length
    docs[1].tracks[0].items.removeLast();
    const QByteArray bytes = pj::WriteProjectBytes(docs[0], pjtest::sampleFolders(root), false);
    for (unsigned n = 0;; ++n) {
        const pj::SaveOutcome r =
            newFiles ? pj::WriteProjectBytesToFile(bytes, QStringLiteral("%1_%2.pve").arg(file).arg(n),
                                                   pj::SaveTarget::NewOnly)
                     : pj::WriteProjectFile(docs[n % 2], file, pjtest::sampleFolders(root), false);
        if (!r.ok)
            return 1;
        if (n == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
