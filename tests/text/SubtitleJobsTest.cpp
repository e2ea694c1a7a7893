// The subtitle import window: each cue comes in with its words in the tip and its share of the
// progress; a cancel ends the import after the cue in hand.
#include "text/SubtitleJobs.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString writeSrt(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("cues.srt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("1\r\n00:00:01,000 --> 00:00:02,000\r\nalpha\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,000\r\nbeta\r\ngamma\r\n\r\n"
            "3\r\n00:00:05,000 --> 00:00:06,000\r\ndelta\r\n");
    return path;
}

struct Seen {
    QString tip;
    double percent;
};

} // namespace

TEST(SubtitleImportWindow, EachCueShowsItsWordsAndItsProgress) {
    QTemporaryDir dir;
    QList<Seen> seen;
    TfrmLoadSRT* frm = nullptr;
    TfrmLoadSRT::Hooks hooks;
    hooks.begin = [] { return true; };
    hooks.addCue = [&](const TSRTSubtitleInfo&, int64_t, int64_t) {
        seen.append({frm->Tip(), frm->Percent()});
        return true;
    };
    TfrmLoadSRT window(nullptr, QStringLiteral("Import"), QStringLiteral("Cancel"), hooks);
    frm = &window;
    window.m_strSRTFile = writeSrt(dir);
    window.m_strTip = QStringLiteral("Importing: %s");
    window.m_nDelayMs = 0;
    window.exec();
    EXPECT_EQ(window.Ret(), -1);
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].tip, QStringLiteral("Importing: alpha"));
    EXPECT_EQ(seen[1].tip, QStringLiteral("Importing: beta gamma")) << "lines joined on one line";
    EXPECT_EQ(seen[2].tip, QStringLiteral("Importing: delta"));
    // Each cue starts from the share of the cues before it: 5, then 5 + 95 per cue.
    EXPECT_DOUBLE_EQ(seen[0].percent, 5);
    EXPECT_NEAR(seen[1].percent, 5 + 95.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(window.Percent(), 100);
}

TEST(SubtitleImportWindow, ACancelEndsAfterTheCueInHand) {
    QTemporaryDir dir;
    int made = 0;
    TfrmLoadSRT* frm = nullptr;
    TfrmLoadSRT::Hooks hooks;
    hooks.begin = [] { return true; };
    hooks.addCue = [&](const TSRTSubtitleInfo&, int64_t, int64_t) {
        if (++made == 2)
            frm->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        return true;
    };
    int finishedWith = -1;
    hooks.finish = [&](int n, int64_t) { finishedWith = n; };
    TfrmLoadSRT window(nullptr, QStringLiteral("Import"), QStringLiteral("Cancel"), hooks);
    frm = &window;
    window.m_strSRTFile = writeSrt(dir);
    window.m_nDelayMs = 0;
    window.exec();
    EXPECT_EQ(made, 2);
    EXPECT_EQ(finishedWith, 2) << "the subtitles made so far stay";
    EXPECT_EQ(window.Ret(), -1);
}
