// The subtitle import window: the cues come in at once with their words in the tip and the
// progress shown; a cancel ends the import at the next progress; a cue too long refuses the file.
#include "text/SubtitleJobs.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace SubtitleJobsTest_cpp {

namespace {

// The three cues run 1 to 2 s, 3 to 4 s and 5 to 6 s, with CRLF line ends and two lines of words
// in the second. The file object closes on return, which flushes the text to disk before a window
// opens the path. The caller's directory must outlive the import, as its destructor deletes the
// file.
QString writeSrt(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("cues.srt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("1\r\n00:00:01,000 --> 00:00:02,000\r\nalpha\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,000\r\nbeta\r\ngamma\r\n\r\n"
            "3\r\n00:00:05,000 --> 00:00:06,000\r\ndelta\r\n");
    return path;
}

// Enough cues that reading them takes seconds.
constexpr int kCuesOfALongFilm = 600000;

// What the window showed at one moment of the import. The hook takes these while the import runs,
// because the tip and percent are overwritten by the next progress.
struct Seen {
    QString tip;
    double percent;
};

} // namespace

TEST(SubtitleImportWindow, TheCuesComeInAtOnceWithTheirWordsAndProgressShown) {
    QTemporaryDir dir;
    QList<Seen> seen;
    // The hooks are handed to the window's constructor, so they can't name the window itself. They
    // capture this pointer by reference; it is set after construction and before exec(), inside
    // which the hook runs.
    TfrmLoadSRT* frm = nullptr;
    TfrmLoadSRT::Hooks hooks;
    hooks.begin = [] { return true; };
    QList<int64_t> starts;
    hooks.importCues = [&](const QList<TSRTSubtitleInfo>& cues, int64_t at,
                           const TfrmLoadSRT::Progress& progress, int64_t& lastEnd) {
        // Taken before any progress is told, so the first entry shows the state right after
        // reading. One more follows each cue, which makes 1 + 3 = 4 entries.
        seen.append({frm->Tip(), frm->Percent()});
        for (int i = 0; i < cues.size(); ++i) {
            // Cue times are in milliseconds and the timeline counts in thousandths of them: the
            // first cue gives 500000 + 1000 * 1000 = 1500000.
            starts.append(at + cues[i].startTime * 1000);
            EXPECT_TRUE(progress(i + 1));
            seen.append({frm->Tip(), frm->Percent()});
        }
        lastEnd = at + cues.last().endTime * 1000;
        return int(cues.size());
    };
    // No real end is negative, so -1 would still stand if finish were never called.
    int64_t finishedAt = -1;
    hooks.finish = [&](int, int64_t lastEnd) { finishedAt = lastEnd; };
    TfrmLoadSRT window(nullptr, QStringLiteral("Import"), QStringLiteral("Cancel"), hooks);
    frm = &window;
    window.m_strSRTFile = writeSrt(dir);
    window.m_strTip = QStringLiteral("Importing: %s");
    window.m_nDelayMs = 0;
    window.m_nStartTimeLine = 500000;
    window.exec();
    EXPECT_EQ(window.Ret(), -1);
    EXPECT_EQ(window.Made(), 3);
    EXPECT_EQ(starts, (QList<int64_t>{1500000, 3500000, 5500000}))
        << "each cue at the file's time from the start";
    // The end that importCues wrote into lastEnd must reach finish unchanged: 500000 + 6000 * 1000
    // = 6500000.
    EXPECT_EQ(finishedAt, 6500000);
    ASSERT_EQ(seen.size(), 4);
    EXPECT_DOUBLE_EQ(seen[0].percent, 5) << "the file is read";
    EXPECT_EQ(seen[1].tip, QStringLiteral("Importing: alpha"));
    EXPECT_EQ(seen[2].tip, QStringLiteral("Importing: beta gamma")) << "lines joined on one line";
    // Reading takes the first 5 percent and the cues share the other 95 evenly, so after two of
    // three the bar stands at about 68.33.
    EXPECT_NEAR(seen[2].percent, 5 + 2 * 95.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(window.Percent(), 100);
}

TEST(SubtitleImportWindow, ACancelStopsAtTheNextProgressKeepingWhatWasMade) {
    QTemporaryDir dir;
    TfrmLoadSRT* frm = nullptr;
    TfrmLoadSRT::Hooks hooks;
    hooks.begin = [] { return true; };
    int made = 0;
    hooks.importCues = [&](const QList<TSRTSubtitleInfo>& cues, int64_t,
                           const TfrmLoadSRT::Progress& progress, int64_t&) {
        for (int i = 0; i < cues.size(); ++i) {
            ++made;
            // The click comes before progress is asked about the second cue, so that same call
            // must already answer false. If the cancel were noticed one call later, made would
            // reach 3.
            if (made == 2)
                frm->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
            if (!progress(made))
                break;
        }
        return made;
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
    // The same result as a full import, since cues did come in. A cancel before any cue is made
    // gives 0 instead, as the next two tests check.
    EXPECT_EQ(window.Ret(), -1);
}

// A cancel while a long file is still being read stops the reading: the window closes once it has
// stopped and no cue comes in. (That the reading hears the stop as it goes is SrtParse's.)
TEST(SubtitleImportWindow, ACancelWhileReadingStopsTheReadingAndClosesTheWindow) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("film.srt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray cues =
            QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\nwords of a long film\r\n\r\n")
                .repeated(kCuesOfALongFilm);
        // A short write, as on a full disk, would leave a smaller file whose reading might end
        // before the cancel, so the test stops here.
        ASSERT_EQ(f.write(cues), cues.size());
    }
    bool imported = false;
    TfrmLoadSRT::Hooks hooks;
    hooks.begin = [] { return true; };
    hooks.importCues = [&](const QList<TSRTSubtitleInfo>& cues, int64_t, const TfrmLoadSRT::Progress&,
                           int64_t&) {
        imported = true;
        return int(cues.size());
    };
    TfrmLoadSRT window(nullptr, QStringLiteral("Import"), QStringLiteral("Cancel"), hooks);
    window.m_strSRTFile = path;
    window.m_nDelayMs = 0;
    // Cancel as soon as the reading has begun (its thread runs), whatever the machine's speed.
    bool cancelled = false;
    // The timer fires in the event loop that exec() runs, so it can look at the window while the
    // reading goes on in its own thread.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &window, [&] {
        // Looked up afresh on each tick, as there may be no thread object yet. The flag keeps
        // later ticks from clicking again while the reading winds down.
        const auto* reading = window.findChild<TThreadLoadSRT*>();
        if (cancelled || !reading || !reading->isRunning())
            return;
        cancelled = true;
        window.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
    });
    poll.start(1);
    window.exec();
    poll.stop();
    ASSERT_TRUE(cancelled) << "the reading ended before it could be cancelled";
    EXPECT_EQ(window.ReadResult(), SrtReadResult::Stopped);
    EXPECT_FALSE(imported);
    EXPECT_EQ(window.Ret(), 0);
}

// A cancel before the reading begins reads nothing.
TEST(SubtitleImportWindow, ACancelBeforeTheReadingReadsNothing) {
    QTemporaryDir dir;
    bool imported = false;
    TfrmLoadSRT::Hooks hooks;
    hooks.importCues = [&](const QList<TSRTSubtitleInfo>& cues, int64_t, const TfrmLoadSRT::Progress&,
                           int64_t&) {
        imported = true;
        return int(cues.size());
    };
    TfrmLoadSRT window(nullptr, QStringLiteral("Import"), QStringLiteral("Cancel"), hooks);
    window.m_strSRTFile = writeSrt(dir);
    window.m_nDelayMs = 300;
    // Clicked on the loop's first pass, right after the window showed: the reading is 300 ms off.
    QTimer::singleShot(0, &window,
                       [&] { window.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click(); });
    window.exec();
    EXPECT_FALSE(imported);
    EXPECT_EQ(window.Ret(), 0);
    // The file does exist here, so Missing is what the window reports when no reading has run, not
    // a finding about the path.
    EXPECT_EQ(window.ReadResult(), SrtReadResult::Missing) << "never read";
}

TEST(SubtitleImportWindow, ACueTooLongIsCutAndTheFileStillComesIn) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.srt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1\n00:00:01,000 --> 00:00:02,000\nshort\n\n2\n00:00:03,000 --> 00:00:04,000\n");
    // The length must stay above kMaxCueTextLength, or nothing would be cut and the count below
    // would be 0.
    f.write(QByteArray(2000, 'y'));
    f.write("\n");
    // The file object stays in scope during exec(), so it has to be closed by hand for the
    // buffered text to reach the disk first.
    f.close();
    QList<TSRTSubtitleInfo> got;
    TfrmLoadSRT::Hooks hooks;
    hooks.begin = [] { return true; };
    hooks.importCues = [&](const QList<TSRTSubtitleInfo>& cues, int64_t, const TfrmLoadSRT::Progress&,
                           int64_t&) {
        got = cues;
        return int(cues.size());
    };
    TfrmLoadSRT window(nullptr, QStringLiteral("Import"), QStringLiteral("Cancel"), hooks);
    window.m_strSRTFile = path;
    window.m_nDelayMs = 0;
    window.exec();
    EXPECT_EQ(window.Ret(), -1);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got.at(1).SubtitleText, QString(kMaxCueTextLength, QLatin1Char('y')));
    EXPECT_EQ(window.Odd().cut, 1);
}

// Each odd cue is kept or left out, and counted for the import's message.
TEST(SrtOddCues, EachIsKeptOrLeftOutAndCounted) {
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units
    // Five cues: a NUL between words, a length of zero, an end before the start, NULs alone, and
    // words one UTF-16 unit over the limit (kMaxCueTextLength - 1 letters plus the two units of
    // the smile).
    const QString text = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nbefore") + QChar(0) +
                         QStringLiteral("after\n\n2\n00:00:03,000 --> 00:00:03,000\nno length\n\n"
                                        "3\n00:00:05,000 --> 00:00:04,000\nbackwards\n\n"
                                        "4\n00:00:06,000 --> 00:00:07,000\n") +
                         QChar(0) + QChar(0) + QStringLiteral("\n\n5\n00:00:08,000 --> 00:00:09,000\n") +
                         QString(kMaxCueTextLength - 1, QLatin1Char('x')) + smile + QStringLiteral("\n");
    SrtOddCues odd;
    // Parsing and tidying share one counter, so the numbers below are the sum of both steps.
    // Tidying changes the list in place, and the checks look at it only afterwards.
    QList<TSRTSubtitleInfo> cues = ParseSrtText(text, false, &odd);
    TidySrtCues(cues, odd);
    ASSERT_EQ(cues.size(), 4) << "the cue ending before it starts is left out";
    EXPECT_EQ(odd.endBeforeStart, 1);
    EXPECT_EQ(cues.at(0).SubtitleText, QStringLiteral("beforeafter")) << "words after a NUL are kept";
    EXPECT_EQ(cues.at(1).startTime, cues.at(1).endTime);
    EXPECT_EQ(odd.noLength, 1);
    EXPECT_EQ(cues.at(2).SubtitleText, QString()) << "a cue of NULs alone has no words, never NUL bytes";
    // Counts cues, not characters: the first cue held one NUL and the fourth two, three in all,
    // yet the count is 2. From the third cue on, list places are one lower than in the file,
    // because the backwards cue is gone.
    EXPECT_EQ(odd.nulRemoved, 2);
    // A cut at exactly kMaxCueTextLength would keep the first half of the smile's surrogate pair,
    // so the text ends one unit earlier.
    EXPECT_EQ(cues.at(3).SubtitleText, QString(kMaxCueTextLength - 1, QLatin1Char('x')))
        << "cut before a character that would not fit whole";
    EXPECT_EQ(odd.cut, 1);
    EXPECT_TRUE(odd.Any());
    SrtOddCues none;
    QList<TSRTSubtitleInfo> plain =
        ParseSrtText(QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nok\n"), false, &none);
    TidySrtCues(plain, none);
    EXPECT_FALSE(none.Any());
}

} // namespace SubtitleJobsTest_cpp
