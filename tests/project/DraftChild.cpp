// Writes drafts of a large project into argv[1] (a drafts folder) over and over, a second
// apart on its own clock, until killed.
#include "ProjectSamples.h"
#include "project/DraftSaver.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    pj::DraftJob job;
    job.draftDir = QString::fromLocal8Bit(argv[1]);
    const QString root = QString::fromLocal8Bit(argv[2]);
    job.projectFile = QString::fromLocal8Bit(argv[3]);
    job.doc = pjtest::largeProject(root, 2000);
    job.folders = pjtest::sampleFolders(root);
    job.when = QDateTime(QDate(2024, 3, 1), QTime(9, 0, 0));
    for (unsigned n = 0;; ++n) {
        const pj::DraftOutcome out = pj::WriteDraft(job);
        if (!out.ok)
            return 1;
        job.oldDraft = out.draftFile;
        job.when = job.when.addSecs(1);
        if (n == 0) {
            std::puts("drafted");
            std::fflush(stdout);
        }
    }
}
