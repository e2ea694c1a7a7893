// Subtitle files as users have them: encodings, time forms, numbering and noise.
#include "text/SrtCues.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>
#include <iconv.h>
#include <thread>

namespace SrtCuesTest_cpp {

namespace {

QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

const QString kTwoCues = QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,500\r\n你好\r\n\r\n"
                                        "2\r\n00:00:03,000 --> 00:00:04,000\r\nsecond line\r\nmore\r\n");

// text in a code page through iconv (the way another program wrote the file).
QByteArray encodeIn(const char* codec, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(codec, "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    QByteArray out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return {};
    out.resize(out.size() - qsizetype(outLeft));
    return out;
}

// A film's worth of cues: lines taken in turn, each with its number and time.
QString film(const QStringList& lines, int cues) {
    QString text;
    for (int i = 0; i < cues; ++i)
        text += QStringLiteral("%1\r\n00:%2:%3,000 --> 00:%2:%3,900\r\n%4\r\n\r\n")
                    .arg(i + 1)
                    .arg(i / 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(lines.at(i % lines.size()));
    return text;
}

// The reading a guess offers whose first cue has these words; null when none does.
const SubtitleReading* offeredReading(const SubtitleDecoding& how, const QString& first) {
    for (const SubtitleReading& r : how.readings)
        if (ParseSrtText(r.text).value(0).SubtitleText == first)
            return &r;
    return nullptr;
}

} // namespace

TEST(SrtTime, ReadsTheFormsUsersHave) {
    struct Case {
        const char* text;
        int64_t us;
    } cases[] = {
        {"0", 0},
        {"00:00:05", 5000000},
        {"00:00:05.5", 5500000},
        {"00:00:05,500", 5500000},
        {"00:00:05.500", 5500000},
        {"0:00:05,500", 5500000},        // one-digit hours
        {"100:00:00,001", 360000001000}, // hours beyond 99, as the writer writes them
        {" 01:02:05,004 ", 3725004000},
        {"00:61:00,000", -1},
        {"00:00:5,000", -1},
        {"aa:bb:cc,ddd", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSrtTime(QString::fromLatin1(c.text)), c.us) << c.text;
}

TEST(SrtParse, CuesWordsAndNumbering) {
    const QString text = QStringLiteral(
        "1\n00:00:01,000 --> 00:00:02,000\n\n\nafter blanks\n\n"
        "2\n00:00:03,000 --> 00:00:04,000\n2019\n\n"                 // a words line that is a number
        "3\n00:00:05,000 --> 00:00:04,000\nend before start\n\n"     // skipped, not numbered
        "7\n00:00:06.5 --> 00:00:07\ntwo\nlines\n-->arrow words\n\n" // broken numbering, dot times
        "8\n00:00:08,000 --> 00:00:09,000\n\n9\n");                  // no words: empty
    const QList<TSRTSubtitleInfo> cues = ParseSrtText(text);
    ASSERT_EQ(cues.size(), 4);
    EXPECT_EQ(cues[0].SubtitleText, QStringLiteral("after blanks"));
    EXPECT_EQ(cues[1].SubtitleText, QStringLiteral("2019"));
    EXPECT_EQ(cues[1].nIndex, 2);
    EXPECT_EQ(cues[2].nIndex, 3);
    EXPECT_EQ(cues[2].startTime, 6500);
    EXPECT_EQ(cues[2].endTime, 7000);
    EXPECT_EQ(cues[2].SubtitleText, QStringLiteral("two\r\nlines\r\n-->arrow words"));
    EXPECT_TRUE(cues[3].SubtitleText.isEmpty());
    // A time line as the very last line opens no cue; plain text has none.
    EXPECT_TRUE(ParseSrtText(QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n")).isEmpty());
    EXPECT_TRUE(ParseSrtText(QStringLiteral("just words\nmore words\n")).isEmpty());
}

// The cases other SubRip readers' own tests read, each with the cues it must give.
TEST(SrtParse, ReadsWhatOtherReadersRead) {
    struct Cue {
        int64_t start, end;
        const char* words;
    };
    const struct {
        const char* name;
        const char* text;
        std::vector<Cue> cues;
    } cases[] = {
        {"box coordinates after the end time",
         "1\n00:00:10,500 --> 00:00:13,000  X1:63 X2:223 Y1:43 Y2:58\n<i>Elephant's Dream</i>\n\n"
         "2\n00:00:15,000 --> 00:00:18,000  X1:53 X2:303 Y1:438 Y2:453\n"
         "<font color=\"cyan\">At the left we can see...</font>\n",
         {{10500, 13000, "<i>Elephant's Dream</i>"},
          {15000, 18000, "<font color=\"cyan\">At the left we can see...</font>"}}},
        {"anything after the end time",
         "1\n00:00:01,000 --> 00:00:02,000 position:50% align:middle\nx\n",
         {{1000, 2000, "x"}}},
        {"a short arrow",
         "1\n00:00:01,000 -> 00:00:02,000\nshort arrow\n\n2\n00:00:03,000 --> 00:00:04,000\nnext\n",
         {{1000, 2000, "short arrow"}, {3000, 4000, "next"}}},
        {"an arrow in words",
         "1\n00:00:01,000 --> 00:00:02,000\nParis -> Rome\n-> 5\n",
         {{1000, 2000, "Paris -> Rome\r\n-> 5"}}},
        {"indented words",
         "1\n00:00:01,000 --> 00:00:02,000\n    indented\n\t tabbed  \n   \nlast\n",
         {{1000, 2000, "indented\r\ntabbed  \r\nlast"}}},
        {"no blank line between cues",
         "1\n00:00:00,000 --> 00:00:01,000\nFirst\n2\n00:00:01,000 --> 00:00:02,000\nSecond\n",
         {{0, 1000, "First"}, {1000, 2000, "Second"}}},
        {"an empty cue before the next number",
         "1\n00:00:00,000 --> 00:00:00,000\n\n2\n00:00:01,000 --> 00:00:02,000\nHello\n",
         {{0, 0, ""}, {1000, 2000, "Hello"}}},
        {"no numbers",
         "00:00:01,000 --> 00:00:02,000\nno number\n\n00:00:03,000 --> 00:00:04,000\nstill none\n",
         {{1000, 2000, "no number"}, {3000, 4000, "still none"}}},
        {"short fractions with dots", "1\n00:00:01.5 --> 00:00:02.25\nx\n", {{1500, 2250, "x"}}},
        {"no spaces around the arrow", "1\n00:00:01,000-->00:00:02,000\ntight\n", {{1000, 2000, "tight"}}},
        {"spaces around the time line", "1\n  00:00:01,000 --> 00:00:02,000  \nA\n", {{1000, 2000, "A"}}},
        {"Mac line breaks and no last one",
         "1\r00:00:01,000 --> 00:00:02,000\rmac\rlast",
         {{1000, 2000, "mac\r\nlast"}}},
        {"bad tags stay in the words",
         "1\n00:00:10,500 --> 00:00:13,000\n< u>Elephant's < s>Dream< /  u  >< / s    >\n\n"
         "2\n00:00:15,000 --> 00:00:18,000\n<<u>At the left we can see...</u></xyz>\n",
         {{10500, 13000, "< u>Elephant's < s>Dream< /  u  >< / s    >"},
          {15000, 18000, "<<u>At the left we can see...</u></xyz>"}}},
        {"arrows as words", "1\n00:00:01,000 --> 00:00:02,000\n-->\n-->\n", {{1000, 2000, "-->\r\n-->"}}},
        {"a long arrow among words",
         "1\n00:00:01,000 --> 00:00:02,000\nHe said --> go\nand 5 --> left\n\n2\n00:00:03,000 --> "
         "00:00:04,000\nnext\n",
         {{1000, 2000, "He said --> go\r\nand 5 --> left"}, {3000, 4000, "next"}}},
        {"numbers around an arrow among words",
         "1\n00:00:01,000 --> 00:00:02,000\nThe score\n10 --> 20\n0 --> 0\nat half time\n\n"
         "2\n00:00:03,000 --> 00:00:04,000\nnext\n",
         {{1000, 2000, "The score\r\n10 --> 20\r\n0 --> 0\r\nat half time"}, {3000, 4000, "next"}}},
        {"clock times around an arrow among words",
         "1\n00:00:01,000 --> 00:00:02,000\nScore: 1:30 --> 2:45\nx --> 00:00:05,000\n",
         {{1000, 2000, "Score: 1:30 --> 2:45\r\nx --> 00:00:05,000"}}},
    };
    for (const auto& c : cases) {
        SrtOddCues odd;
        const QList<TSRTSubtitleInfo> cues = ParseSrtText(QString::fromUtf8(c.text), false, &odd);
        EXPECT_EQ(odd.unreadable, 0) << c.name; // every line is read: as times or as words
        ASSERT_EQ(size_t(cues.size()), c.cues.size()) << c.name;
        for (size_t i = 0; i < c.cues.size(); ++i) {
            EXPECT_EQ(cues.at(qsizetype(i)).startTime, c.cues[i].start) << c.name;
            EXPECT_EQ(cues.at(qsizetype(i)).endTime, c.cues[i].end) << c.name;
            EXPECT_EQ(cues.at(qsizetype(i)).SubtitleText, QString::fromUtf8(c.cues[i].words)) << c.name;
        }
    }
}

// Time lines that cannot be read leave their cues out, each counted, and their words go to no
// other cue.
TEST(SrtParse, UnreadableTimeLinesAreCounted) {
    const QString text = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nkept\n\n"
                                        "2\n-00:00:03,000 --> 00:00:04,000\nnegative\n\n"
                                        "3\n00:60:00,000 --> 00:60:01,000\nminute sixty\n\n"
                                        "4\n00:00:05,0000 --> 00:00:06,000\nfour digits\n\n"
                                        "5\n00:00:07,000 --> 00:00:07,000\nno length\n\n"
                                        "6\n10 --> 20\nbare numbers under a cue's number\n\n"
                                        "8 --> 9\nbare numbers opening a block\n");
    SrtOddCues odd;
    const QList<TSRTSubtitleInfo> cues = ParseSrtText(text, false, &odd);
    ASSERT_EQ(cues.size(), 2);
    EXPECT_EQ(cues.at(0).SubtitleText, QStringLiteral("kept"));
    EXPECT_EQ(cues.at(1).SubtitleText, QStringLiteral("no length"));
    EXPECT_EQ(odd.unreadable, 5);
    EXPECT_TRUE(odd.Any());
}

// A file of 50,000 arrows is read in one pass: every line once, not every line for every arrow.
// (Read once per arrow it took minutes; the bound only keeps a slow machine clear.)
TEST(SrtParse, AHostileFileOfArrowsIsReadInOnePass) {
    QString arrows;
    for (int i = 0; i < 50000; ++i)
        arrows += QStringLiteral("-->\n");
    const QString afterCue = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n") + arrows;
    QString spaced; // arrows whose times do not read, each opening a cue that is dropped
    for (int i = 0; i < 50000; ++i)
        spaced += QStringLiteral("x --> y\n\n");
    // The processor time of this thread alone: other work on the machine does not count.
    const auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    const double start = threadSeconds();
    EXPECT_TRUE(ParseSrtText(arrows).isEmpty());
    const QList<TSRTSubtitleInfo> one = ParseSrtText(afterCue);
    EXPECT_TRUE(ParseSrtText(spaced).isEmpty());
    EXPECT_LT(threadSeconds() - start, 10.0);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().SubtitleText.count(QLatin1String("-->")), 50000);
}

// A stop asked of the reading ends it with no cue.
TEST(SrtParse, AStopEndsTheReading) {
    QTemporaryDir dir;
    const QString path =
        writeBytes(dir, QStringLiteral("film.srt"), film({QStringLiteral("words")}, 3000).toUtf8());
    std::atomic<bool> stop{true};
    EXPECT_TRUE(ParseSrtText(film({QStringLiteral("words")}, 3000), false, nullptr, &stop).isEmpty());
    SrtReadOptions options;
    options.stop = &stop;
    QList<TSRTSubtitleInfo> cues;
    EXPECT_EQ(ReadSrtFile(path, cues, nullptr, options), SrtReadResult::Stopped);
    EXPECT_TRUE(cues.isEmpty());
    stop = false;
    EXPECT_EQ(ReadSrtFile(path, cues, nullptr, options), SrtReadResult::Ok);
    EXPECT_EQ(cues.size(), 3000);
    // Asked by another thread as the reading of a long text begins (a cancel from the window): it
    // ends early, the whole text not read. The stop comes at once: one 300 ms later could come
    // after a fast machine had read all 2.4 million lines.
    const QString longText =
        QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\nwords of a long film\r\n\r\n").repeated(600000);
    std::atomic<bool> later{false};
    std::thread asker([&] { later = true; });
    const QList<TSRTSubtitleInfo> some = ParseSrtText(longText, false, nullptr, &later);
    asker.join();
    EXPECT_LT(some.size(), 600000);
}

TEST(SrtParse, VoiceToTextTakesOneLine) {
    const QString text = QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\n first \n second \n"
                                        "2\n00:00:03,000 --> 00:00:04,000\n\n\nx\n");
    const QList<TSRTSubtitleInfo> cues = ParseSrtText(text, true);
    ASSERT_EQ(cues.size(), 2);
    EXPECT_EQ(cues[0].SubtitleText, QStringLiteral("second"));
    EXPECT_TRUE(cues[1].SubtitleText.isEmpty());
}

TEST(SrtFile, EveryEncodingReadsTheSameCues) {
    QTemporaryDir dir;
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QStringEncoder utf8bom(QStringConverter::Utf8, QStringConverter::Flag::WriteBom);
    QByteArray gbk;
    // "你好" in GBK.
    gbk = QByteArray("1\r\n00:00:01,000 --> 00:00:02,500\r\n\xC4\xE3\xBA\xC3\r\n\r\n"
                     "2\r\n00:00:03,000 --> 00:00:04,000\r\nsecond line\r\nmore\r\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"le.srt", le.encode(kTwoCues)},
        {"be.srt", be.encode(kTwoCues)},
        {"bom.srt", utf8bom.encode(kTwoCues)},
        {"plain.srt", kTwoCues.toUtf8()}, // two CJK characters: every non-ASCII run has even length
        {"gbk.srt", gbk},
    };
    for (const auto& f : files) {
        QList<TSRTSubtitleInfo> cues;
        ASSERT_EQ(ReadSrtFile(writeBytes(dir, QString::fromLatin1(f.name), f.bytes), cues), SrtReadResult::Ok)
            << f.name;
        ASSERT_EQ(cues.size(), 2) << f.name;
        EXPECT_EQ(cues[0].SubtitleText, QStringLiteral("你好")) << f.name;
        EXPECT_EQ(cues[0].endTime, 2500) << f.name;
        EXPECT_EQ(cues[1].SubtitleText, QStringLiteral("second line\r\nmore")) << f.name;
    }
    QList<TSRTSubtitleInfo> cues;
    EXPECT_EQ(ReadSrtFile(dir.filePath(QStringLiteral("none.srt")), cues), SrtReadResult::Missing);
    EXPECT_EQ(ReadSrtFile(writeBytes(dir, QStringLiteral("words.txt"), "only words\r\n"), cues),
              SrtReadResult::NoCue);
}

// Real files in every encoding subtitle files come in: without a byte-order mark, a file that is
// not UTF-8 goes by the detector when it is long, else by the user's code page and the next
// likely ones.
TEST(SrtFile, EachEncodingGivesItsCuesAndWords) {
    const QStringList french = {QStringLiteral("ÉVÉNEMENTS DE L'ÉTÉ"),
                                QStringLiteral("Où est le garçon ?"),
                                QStringLiteral("Je t'ai déjà dit ça, c'est fini."),
                                QStringLiteral("Ce n'était qu'un rêve à Noël."),
                                QStringLiteral("Très bien, à demain."),
                                QStringLiteral("Qu'est-ce que tu fais là ?")};
    const QStringList simplified = {
        QStringLiteral("我们今天晚上一起去看电影好不好"), QStringLiteral("这部电影的导演非常有名"),
        QStringLiteral("你知道他为什么没有来吗"), QStringLiteral("我觉得我们应该早点回家"),
        QStringLiteral("明天的会议改到下午三点")};
    const QStringList traditional = {
        QStringLiteral("我們今天晚上一起去看電影好不好"), QStringLiteral("這部電影的導演非常有名"),
        QStringLiteral("你知道他為什麼沒有來嗎"), QStringLiteral("我覺得我們應該早點回家"),
        QStringLiteral("明天的會議改到下午三點")};
    const QString mixed = film({QStringLiteral("Grüße aus 東京"), QStringLiteral("ÉVÉNEMENTS")}, 4);
    QStringEncoder utf8bom(QStringConverter::Utf8, QStringConverter::Flag::WriteBom);
    QStringEncoder le(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QStringEncoder be(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QStringEncoder le32(QStringConverter::Utf32LE, QStringConverter::Flag::WriteBom);
    QStringEncoder be32(QStringConverter::Utf32BE, QStringConverter::Flag::WriteBom);
    const struct {
        const char* name;
        QByteArray bytes;
        int cues;
        QString first, third;
    } files[] = {
        {"utf8.srt", mixed.toUtf8(), 4, QStringLiteral("Grüße aus 東京"), QStringLiteral("Grüße aus 東京")},
        {"utf8bom.srt", utf8bom.encode(mixed), 4, QStringLiteral("Grüße aus 東京"),
         QStringLiteral("Grüße aus 東京")},
        {"utf16le.srt", le.encode(mixed), 4, QStringLiteral("Grüße aus 東京"),
         QStringLiteral("Grüße aus 東京")},
        {"utf16be.srt", be.encode(mixed), 4, QStringLiteral("Grüße aus 東京"),
         QStringLiteral("Grüße aus 東京")},
        {"utf32le.srt", le32.encode(mixed), 4, QStringLiteral("Grüße aus 東京"),
         QStringLiteral("Grüße aus 東京")},
        {"utf32be.srt", be32.encode(mixed), 4, QStringLiteral("Grüße aus 東京"),
         QStringLiteral("Grüße aus 東京")},
        {"gbk.srt", encodeIn("GBK", film(simplified, 40)), 40, simplified.at(0), simplified.at(2)},
        {"big5.srt", encodeIn("BIG5", film(traditional, 40)), 40, traditional.at(0), traditional.at(2)},
        {"cp1252.srt", encodeIn("WINDOWS-1252", film(french, 120)), 120, french.at(0), french.at(2)},
    };
    QTemporaryDir dir;
    for (const auto& f : files) {
        ASSERT_FALSE(f.bytes.isEmpty()) << f.name;
        QList<TSRTSubtitleInfo> cues;
        ASSERT_EQ(ReadSrtFile(writeBytes(dir, QString::fromLatin1(f.name), f.bytes), cues), SrtReadResult::Ok)
            << f.name;
        ASSERT_EQ(cues.size(), f.cues) << f.name;
        EXPECT_EQ(cues.at(0).SubtitleText, f.first) << f.name;
        EXPECT_EQ(cues.at(2).SubtitleText, f.third) << f.name;
        EXPECT_EQ(cues.last().endTime, (f.cues - 1) / 60 * 60000 + (f.cues - 1) % 60 * 1000 + 900) << f.name;
    }
}

// Short texts leave the detector unsure: its answer and the interface language's code pages are
// weighed by how plainly each reads, so a few accents or a few Chinese characters come out right
// in either interface language.
TEST(SrtFile, AShortTextReadsRightInEitherInterfaceLanguage) {
    const struct {
        const char* codec;
        QString words;
    } cases[] = {
        {"WINDOWS-1252", QStringLiteral("un café\r\n")}, // a GBK lead byte before a line break
        {"ISO-8859-1", QStringLiteral("Joyeux Noël")},
        {"ISO-8859-1", QStringLiteral("Herr Müller")},
        {"BIG5", QStringLiteral("你好")}, // also valid GBK, in its rare part
        {"BIG5", QStringLiteral("道德經")},
        {"GBK", QStringLiteral("你好")},
        {"GBK", QStringLiteral("道德经")},
        {"SHIFT_JIS", QStringLiteral("ありがとう")},
    };
    for (const char* ui : {"zh-CN", "en"})
        for (const auto& c : cases) {
            const QByteArray bytes = encodeIn(c.codec, c.words);
            ASSERT_FALSE(bytes.isEmpty()) << c.codec;
            QString text;
            ASSERT_TRUE(DecodeSubtitleBytes(bytes, text, SubtitleCodePages(QString::fromLatin1(ui))))
                << c.codec << " " << ui;
            EXPECT_EQ(text, c.words) << c.codec << " " << ui;
        }
}

// The code pages tried after the detector's: the locale's, the interface language's, then the other
// language's.
TEST(SrtFile, TheInterfaceLanguageOrdersTheCodePages) {
    const QString c = QStringLiteral("C.UTF-8");
    const QList<QByteArray> zh = SubtitleCodePages(QStringLiteral("zh-CN"), c);
    const QList<QByteArray> en = SubtitleCodePages(QStringLiteral("en"), c);
    EXPECT_EQ(zh, (QList<QByteArray>{"GB18030", "BIG5", "WINDOWS-1252"}));
    EXPECT_EQ(en, (QList<QByteArray>{"WINDOWS-1252", "GB18030", "BIG5"}));
    // The system locale's code pages come first: its code set, then its language's.
    EXPECT_EQ(SubtitleCodePages(QStringLiteral("en"), QStringLiteral("ru_RU.UTF-8")),
              (QList<QByteArray>{"WINDOWS-1251", "KOI8-R", "WINDOWS-1252", "GB18030", "BIG5"}));
    EXPECT_EQ(SubtitleOwnCodePages(QStringLiteral("zh-CN"), QStringLiteral("ko_KR.EUC-KR")),
              (QList<QByteArray>{"EUC-KR", "CP949", "GB18030", "BIG5"}));
}

// Subtitle files in every code page they come in, as two-cue files and as a film's worth of cues,
// made from UTF-8 text by iconv: each gives its words in either interface language.
TEST(SrtFile, EveryCodePageGivesItsWords) {
    const struct {
        const char* codec;
        QString first, second;
    } pages[] = {
        {"WINDOWS-1250", QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy."),
         QStringLiteral("Zażółć gęślą jaźń, proszę pana.")},
        {"ISO-8859-2", QStringLiteral("Dziękuję bardzo, mam na imię Łukasz."), QStringLiteral("Ąą, proszę.")},
        {"UTF-16LE", QStringLiteral("Joyeux Noël"), QStringLiteral("我们今天晚上一起去看电影")},
        {"UTF-16BE", QStringLiteral("Herr Müller"), QStringLiteral("道德經")},
        {"BIG5", QStringLiteral("道德經"), QStringLiteral("道可道，非常道。")},
        {"GBK", QStringLiteral("你好"), QStringLiteral("我们今天晚上一起去看电影")},
        {"SHIFT_JIS", QStringLiteral("ありがとう"), QStringLiteral("どういたしまして、また明日。")},
        {"EUC-KR", QStringLiteral("감사합니다"), QStringLiteral("안녕하세요, 만나서 반갑습니다.")},
        {"WINDOWS-1253", QStringLiteral("Καλημέρα κόσμε"), QStringLiteral("Ευχαριστώ πολύ, τα λέμε αύριο.")},
        {"ISO-8859-7", QStringLiteral("Καλημέρα κόσμε"), QStringLiteral("Ευχαριστώ πολύ, τα λέμε αύριο.")},
        {"WINDOWS-1251", QStringLiteral("Привет, как дела?"), QStringLiteral("Спасибо, всё хорошо.")},
        {"KOI8-R", QStringLiteral("Привет, как дела?"), QStringLiteral("Спасибо, всё хорошо.")},
        {"WINDOWS-1254", QStringLiteral("Günaydın, nasılsınız?"),
         QStringLiteral("Şişli'de buluşalım, değil mi?")},
        {"WINDOWS-1255", QStringLiteral("שלום עולם"), QStringLiteral("תודה רבה, להתראות מחר.")},
        {"WINDOWS-1256", QStringLiteral("مرحبا بالعالم"), QStringLiteral("شكرا جزيلا، أراك غدا.")},
        {"TIS-620", QStringLiteral("สวัสดีครับ"), QStringLiteral("ขอบคุณมาก แล้วพบกันใหม่")},
        {"ISO-8859-1", QStringLiteral("Joyeux Noël"), QStringLiteral("Herr Müller")},
        {"WINDOWS-1252", QStringLiteral("Œuvre «complète» – c’est l’été…"),
         QStringLiteral("¿Qué tal, señor?")},
    };
    QTemporaryDir dir;
    for (const char* ui : {"zh-CN", "en"}) {
        SrtReadOptions options;
        options.codePages = SubtitleCodePages(QString::fromLatin1(ui));
        for (const auto& p : pages)
            for (const int count : {2, 90}) {
                const QByteArray bytes = encodeIn(p.codec, film({p.first, p.second}, count));
                ASSERT_FALSE(bytes.isEmpty()) << p.codec;
                const QString name =
                    QStringLiteral("%1-%2-%3.srt").arg(QString::fromLatin1(p.codec)).arg(count).arg(ui);
                QList<TSRTSubtitleInfo> cues;
                SubtitleDecoding how;
                options.decoding = &how;
                ASSERT_EQ(ReadSrtFile(writeBytes(dir, name, bytes), cues, nullptr, options),
                          SrtReadResult::Ok)
                    << name.toStdString();
                ASSERT_EQ(cues.size(), count) << name.toStdString();
                if (cues.at(0).SubtitleText != p.first && count == 2) {
                    // Two cues of a few letters in a code page of neither interface language may
                    // read as plainly in the user's: a guess, with the file's words offered.
                    EXPECT_TRUE(how.guess) << name.toStdString();
                    EXPECT_TRUE(offeredReading(how, p.first)) << name.toStdString();
                    continue;
                }
                EXPECT_FALSE(how.guess && count > 2) << name.toStdString();
                EXPECT_EQ(cues.at(0).SubtitleText, p.first) << name.toStdString();
                EXPECT_EQ(cues.at(1).SubtitleText, p.second) << name.toStdString();
                EXPECT_EQ(cues.last().SubtitleText, count % 2 ? p.first : p.second) << name.toStdString();
            }
    }
}

// What the code page tried does not decode is refused, and the code page is named: a lone byte
// that is no GB18030 character, in a file the user said is GB18030.
TEST(SrtFile, WhatNothingDecodesIsRefusedNamingTheCodePagesTried) {
    QTemporaryDir dir;
    const QString path = writeBytes(dir, QStringLiteral("bad.srt"),
                                    QByteArray("1\r\n00:00:01,000 --> 00:00:02,000\r\n\x81\r\n"));
    QList<QByteArray> tried;
    SrtReadOptions options;
    options.codePages = SubtitleCodePages(QStringLiteral("zh-CN"));
    options.forced = "GB18030";
    options.tried = &tried;
    QList<TSRTSubtitleInfo> cues;
    EXPECT_EQ(ReadSrtFile(path, cues, nullptr, options), SrtReadResult::Undecodable);
    EXPECT_TRUE(cues.isEmpty());
    EXPECT_EQ(tried, (QList<QByteArray>{"GB18030"}));
    // Unasked, every code page of the common writing systems is weighed before one is taken.
    options.forced.clear();
    SubtitleDecoding how;
    options.decoding = &how;
    ReadSrtFile(path, cues, nullptr, options);
    EXPECT_EQ(tried.mid(0, 3), (QList<QByteArray>{"GB18030", "BIG5", "WINDOWS-1252"}));
    EXPECT_TRUE(tried.contains("KOI8-R") && tried.contains("CP949") && tried.contains("WINDOWS-1251"));
}

// Two-cue files of a few words in every encoding, in either interface language and in a system
// locale of their language or none: each reads its words, or, where another code page reads the
// bytes as plainly, says it is a guess and offers the reading with the file's words.
TEST(SrtFile, AFewWordsReadRightOrAreOfferedAsAGuess) {
    const QString zh = QStringLiteral("zh-CN"), en = QStringLiteral("en"), c = QStringLiteral("C.UTF-8");
    const struct {
        const char* codec; // "UTF-8-BOM": UTF-8 with byte-order mark
        QString first, second, ui, locale;
        bool taken, guess; // the words are the reading taken; the reading is called a guess
    } cases[] = {
        // Read right, and sure: no other code page reads the bytes as plainly.
        {"GBK", QStringLiteral("是"), QStringLiteral("谢谢"), zh, c, true, false},
        {"GBK", QStringLiteral("是"), QStringLiteral("谢谢"), en, c, true, false},
        {"KOI8-R", QStringLiteral("Спасибо"), QStringLiteral("да"), zh, c, true, false},
        {"KOI8-R", QStringLiteral("Привет"), QStringLiteral("мир"), en, c, true, false},
        {"UTF-8", QStringLiteral("是"), QStringLiteral("Привет"), zh, c, true, false},
        {"UTF-8-BOM", QStringLiteral("é"), QStringLiteral("谢谢"), en, c, true, false},
        {"UTF-16LE", QStringLiteral("是"), QStringLiteral("мир"), en, c, true, false},
        {"UTF-16", QStringLiteral("はい"), QStringLiteral("Noël"), zh, c, true, false},
        // The system locale's code page reads them: its language is the user's, no guess.
        {"BIG5", QStringLiteral("謝謝"), QStringLiteral("是"), zh, QStringLiteral("zh_TW.UTF-8"), true,
         false},
        {"SHIFT_JIS", QStringLiteral("はい"), QStringLiteral("どうも"), en, QStringLiteral("ja_JP.UTF-8"),
         true, false},
        {"EUC-KR", QStringLiteral("사랑"), QStringLiteral("해요"), zh, QStringLiteral("ko_KR.UTF-8"), true,
         false},
        {"WINDOWS-1251", QStringLiteral("Привет"), QStringLiteral("мир"), en, QStringLiteral("ru_RU.UTF-8"),
         true, false},
        {"KOI8-R", QStringLiteral("Привет"), QStringLiteral("мир"), zh, QStringLiteral("ru_RU.KOI8-R"), true,
         false},
        {"ISO-8859-1", QStringLiteral("Noël"), QStringLiteral("à côté"), zh, QStringLiteral("fr_FR.UTF-8"),
         true, false},
        // Read right, but another code page reads them as plainly: said to be a guess.
        {"ISO-8859-1", QStringLiteral("Noël"), QStringLiteral("à côté"), zh, c, true, true},
        {"EUC-KR", QStringLiteral("감사합니다"), QStringLiteral("안녕하세요"), en, c, true, true},
        {"WINDOWS-1251", QStringLiteral("Привет"), QStringLiteral("мир"), zh, c, true, true},
        {"BIG5", QStringLiteral("謝謝"), QStringLiteral("是"), en, c, true, true},
        {"BIG5", QStringLiteral("謝謝"), QStringLiteral("是的"), zh, c, true, true},
        // A guess that takes another reading first: the words are offered for the user to pick.
        {"WINDOWS-1251", QStringLiteral("Привет"), QStringLiteral("да"), zh, c, false, true},
        {"EUC-KR", QStringLiteral("사랑"), QStringLiteral("해요"), zh, c, false, true},
        {"EUC-KR", QStringLiteral("안녕"), QStringLiteral("요"), en, c, false, true},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& k : cases) {
        const QString words = film({k.first, k.second}, 2);
        const QByteArray codec(k.codec);
        const QByteArray bytes = codec == "UTF-8"       ? words.toUtf8()
                                 : codec == "UTF-8-BOM" ? QByteArray("\xEF\xBB\xBF") + words.toUtf8()
                                                        : encodeIn(k.codec, words);
        const std::string what =
            (codec + " " + k.first.toUtf8() + " " + k.ui.toUtf8() + " " + k.locale.toUtf8()).toStdString();
        ASSERT_FALSE(bytes.isEmpty()) << what;
        SrtReadOptions options;
        options.codePages = SubtitleCodePages(k.ui, k.locale);
        options.ownPages = SubtitleOwnCodePages(k.ui, k.locale);
        options.localePages = LocaleCodePages(k.locale);
        SubtitleDecoding how;
        options.decoding = &how;
        QList<TSRTSubtitleInfo> cues;
        const QString path = writeBytes(dir, QStringLiteral("few-%1.srt").arg(++n), bytes);
        ASSERT_EQ(ReadSrtFile(path, cues, nullptr, options), SrtReadResult::Ok) << what;
        ASSERT_EQ(cues.size(), 2) << what;
        const bool right = cues.at(0).SubtitleText == k.first && cues.at(1).SubtitleText == k.second;
        EXPECT_EQ(right, k.taken) << what << ": read as " << how.codePage.toStdString() << " \""
                                  << cues.at(0).SubtitleText.toStdString() << "\"";
        EXPECT_EQ(how.guess, k.guess) << what;
        if (!how.guess)
            continue;
        // The user picks the reading that shows the words; read again in it, the file gives them.
        const SubtitleReading* offered = offeredReading(how, k.first);
        ASSERT_TRUE(offered) << what;
        EXPECT_EQ(how.readings.first().codePage, how.codePage) << what;
        SrtReadOptions picked = options;
        picked.forced = offered->codePage;
        SubtitleDecoding again;
        picked.decoding = &again;
        ASSERT_EQ(ReadSrtFile(path, cues, nullptr, picked), SrtReadResult::Ok) << what;
        EXPECT_EQ(cues.value(1).SubtitleText, k.second) << what;
        EXPECT_FALSE(again.guess) << what;
    }
}

// A large file of plain ASCII cues with a few words in a code page reads them right; only the
// lines that hold them are weighed in each code page (a guess offers those lines).
TEST(SrtFile, ALargeFileWithAFewWordsInACodePageReadsThem) {
    QString words = film({QStringLiteral("plain english words")}, 6000);
    words += QStringLiteral("6001\r\n01:40:00,000 --> 01:40:01,000\r\n谢谢\r\n\r\n"
                            "6002\r\n01:40:02,000 --> 01:40:03,000\r\n是\r\n");
    const QByteArray bytes = encodeIn("GBK", words);
    ASSERT_GT(bytes.size(), 256 * 1024);
    for (const char* ui : {"zh-CN", "en"}) {
        SubtitleDecodeOptions options;
        options.codePages = SubtitleCodePages(QString::fromLatin1(ui), QStringLiteral("C.UTF-8"));
        const SubtitleDecoding read = DecodeSubtitleText(bytes, options);
        ASSERT_TRUE(read.ok) << ui;
        EXPECT_EQ(read.text, words) << ui;
        EXPECT_FALSE(read.guess) << ui;
        for (const SubtitleReading& r : read.readings)
            EXPECT_LT(r.text.size(), 100) << ui;
    }
}

// A file whose lines mix UTF-8 with a code page is read in that code page and says so; a file of
// one encoding does not.
TEST(SrtFile, LinesOfMixedEncodingsAreToldOf) {
    const QByteArray mixed =
        encodeIn("GBK",
                 film({QStringLiteral("今天晚上一起去看电影吧"), QStringLiteral("我们明天早上见")}, 4)) +
        "5\r\n00:00:05,000 --> 00:00:06,000\r\n" + QStringLiteral("Noël").toUtf8() + "\r\n";
    SubtitleDecodeOptions options;
    options.codePages = SubtitleCodePages(QStringLiteral("zh-CN"), QStringLiteral("C.UTF-8"));
    const SubtitleDecoding read = DecodeSubtitleText(mixed, options);
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(read.mixed);
    EXPECT_EQ(read.codePage, "GB18030");
    EXPECT_TRUE(read.text.contains(QStringLiteral("今天晚上一起去看电影吧")));
    EXPECT_FALSE(read.text.contains(QStringLiteral("Noël"))) << "the UTF-8 line is garbled";
    for (const QByteArray& one : {encodeIn("GBK", film({QStringLiteral("今天晚上一起去看电影吧")}, 3)),
                                  film({QStringLiteral("谢谢你")}, 3).toUtf8()})
        EXPECT_FALSE(DecodeSubtitleText(one, options).mixed);
}

// Words that read as another code page's work score above ordinary words of every language.
TEST(SrtFile, MisreadWordsScoreAboveOrdinaryOnes) {
    for (const char* plain : {"Joyeux Noël", "Příliš žluťoučký kůň", "Œuvre «complète» – c’est l’été…",
                              "Привет, как дела?", "我们今天晚上", "ありがとう", "25°C, 5 €", "สวัสดีครับ"})
        EXPECT_EQ(MisreadScore(QString::fromUtf8(plain)), 0) << plain;
    for (const char* misread : {"Joyeux No雔", "ÄãºÃ", "ÄășĂ", "¹D¼w¸g", "Zaż󳒠gꜬ¹"})
        EXPECT_GT(MisreadScore(QString::fromUtf8(misread)), 0) << misread;
}

TEST(SrtFile, LastEndTime) {
    QTemporaryDir dir;
    int64_t end = -1;
    EXPECT_TRUE(GetSrtLastEndTime(writeBytes(dir, QStringLiteral("a.srt"), kTwoCues.toUtf8()), end));
    EXPECT_EQ(end, 4000000);
    const QString broken = writeBytes(dir, QStringLiteral("b.srt"),
                                      "1\n00:00:01,000 --> 00:00:09,000\nx\n\n2\n00:00:05,000 --> bad\ny\n");
    EXPECT_TRUE(GetSrtLastEndTime(broken, end));
    EXPECT_EQ(end, 9000000);
    EXPECT_FALSE(GetSrtLastEndTime(dir.filePath(QStringLiteral("missing.srt")), end));
    EXPECT_EQ(end, 0);
}

} // namespace SrtCuesTest_cpp
