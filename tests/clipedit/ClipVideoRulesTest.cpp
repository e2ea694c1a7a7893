// The numbers behind speed, reverse play, turns and the equalizer presets, without a window:
// re-timed lengths, the mirrored cut, quarter turns, the reversed copy's name, preset files read
// in file-name order with gains in the C locale, and fades fitted into a clip.
#include "clipedit/ClipVideoRules.h"
#include "clipedit/EqPresets.h"
#include "engine/ClipFades.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <gtest/gtest.h>

namespace ClipVideoRulesTest_cpp {

using namespace ce;

namespace {
constexpr int64_t S = 1000000;

void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

TEST(ClipVideoRules, SpeedRetimesTheSourceLength) {
    struct Case {
        int64_t source;
        int position;
        int64_t length;
    };
    for (const Case& c : {Case{10 * S, 20, 5 * S}, Case{10 * S, 5, 20 * S}, Case{10 * S, 10, 10 * S},
                          Case{10 * S, 1, 100 * S}, Case{10 * S, 100, S}, Case{1000001, 30, 333333},
                          Case{3 * S, 0, 30 * S}}) // a position below 1 counts as 1
        EXPECT_EQ(SpeedRetimedLength(c.source, c.position), c.length) << c.source << " at " << c.position;
}

TEST(ClipVideoRules, CutRangeIsMirroredInTheSource) {
    struct Case {
        int64_t start, end, total, wantStart, wantEnd;
    };
    for (const Case& c : {
             Case{2 * S, 5 * S, 10 * S, 5 * S, 8 * S}, // a cut inside the source
             Case{5 * S, 8 * S, 10 * S, 2 * S, 5 * S}, // and back again
             Case{0, 10 * S, 10 * S, 0, 10 * S},       // the whole source stays
             Case{0, 0, 10 * S, 0, 10 * S},            // unset: the whole source
             Case{2 * S, 0, 10 * S, 0, 8 * S},         // "to the end": no 10 µs clip
             Case{2 * S, 10 * S, 10 * S, 0, 8 * S},    // to the end, written out
             Case{0, 4 * S, 10 * S, 6 * S, 10 * S},    // from the start
             Case{3 * S, 12 * S, 10 * S, 0, 7 * S},    // an end past the source is its end
         }) {
        int64_t start = c.start, end = c.end;
        MirrorCutRange(start, end, c.total);
        EXPECT_EQ(start, c.wantStart) << c.start << ".." << c.end;
        EXPECT_EQ(end, c.wantEnd) << c.start << ".." << c.end;
    }
}

TEST(ClipVideoRules, QuarterTurnsWrapAround) {
    EXPECT_EQ(QuarterTurn(270, false), 0);
    EXPECT_EQ(QuarterTurn(0, true), 270);
    EXPECT_EQ(QuarterTurn(45, false), 135);
    EXPECT_EQ(QuarterTurn(45, true), 315);
    EXPECT_EQ(QuarterTurn(360, false), 90);
}

TEST(ClipVideoRules, ReversedCopyIsNamedByTheExactPath) {
    EXPECT_EQ(Md5Short16(QStringLiteral("abc")), QStringLiteral("3cd24fb0d6963f7d"));
    EXPECT_EQ(Md5Short16(QStringLiteral("ABC")), Md5Short16(QStringLiteral("abc")));
    QTemporaryDir dir;
    const QString a = ReverseCopyPath(QStringLiteral("/media/Clip.MP4"), dir.path());
    const QString b = ReverseCopyPath(QStringLiteral("/media/clip.mp4"), dir.path());
    EXPECT_NE(a, b) << "two files that differ only in case get two copies";
    EXPECT_NE(ReverseCopyPath(QStringLiteral("/视频/旅行.mp4"), dir.path()),
              ReverseCopyPath(QStringLiteral("/视频/春节.mp4"), dir.path()));
    EXPECT_EQ(a, ReverseCopyPath(QStringLiteral("/media/Clip.MP4"), dir.path()))
        << "the same path, the same copy";
    EXPECT_TRUE(a.startsWith(dir.path() + QLatin1Char('/')));
    EXPECT_TRUE(a.endsWith(QLatin1String(".MP4")));
    EXPECT_EQ(QFileInfo(a).completeBaseName(), Md5Short16(QStringLiteral("/media/Clip.MP4"), false));
}

TEST(EqPresets, ListedByFileNameAndReadInTheCLocale) {
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    writeFile(d + "b.json", R"({"zh_CN":"Second","eq":[{"gain":"2.5"},{"gain":-3},{"gain":"x"},{},{"gain":40},
        {"gain":"-25"},{"gain":1},{"gain":1},{"gain":1},{"gain":1},{"gain":9}]})");
    writeFile(d + "A.JSON", R"({"zh_CN":"First","eq":[{"gain":1}]})");
    writeFile(d + "c.json", "{ not json");
    writeFile(d + "d.txt", R"({"zh_CN":"Not a preset"})");
    const QStringList files = EqPresetFiles(d);
    ASSERT_EQ(files.size(), 3);
    EXPECT_TRUE(files[0].endsWith("A.JSON"));
    EXPECT_TRUE(files[1].endsWith("b.json"));
    EXPECT_EQ(EqualizerEntries("Default", "Custom", d), (QStringList{"Default", "Custom", "First", "Second"}))
        << "a broken preset gives no name";
    EXPECT_EQ(EqualizerEntries("Default", "Custom", d + "missing/"), (QStringList{"Default", "Custom"}));

    // A locale with a decimal comma must not change how "2.5" reads.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QVector<float> gains(32, 7.0f);
    EXPECT_TRUE(ReadDataFromJson(d + "b.json", gains));
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_FLOAT_EQ(gains[0], 2.5f);
    EXPECT_FLOAT_EQ(gains[1], -3.0f);
    EXPECT_FLOAT_EQ(gains[2], 7.0f) << "a gain that is not a number leaves its band";
    EXPECT_FLOAT_EQ(gains[3], 7.0f) << "an entry without a gain leaves its band";
    EXPECT_FLOAT_EQ(gains[4], 18.0f) << "clamped to +18 dB";
    EXPECT_FLOAT_EQ(gains[5], -18.0f) << "clamped to -18 dB";
    EXPECT_FLOAT_EQ(gains[10], 7.0f) << "at most ten bands";
    QVector<float> untouched(32, 1.0f);
    EXPECT_FALSE(ReadDataFromJson(d + "c.json", untouched));
    EXPECT_EQ(untouched, QVector<float>(32, 1.0f));
}

// The equalizer of a list entry, worked out from the clip's equalizer without writing the clip: the
// default entry is flat, the custom entry takes the custom curve, a preset its file's gains and name.
TEST(EqPresets, EachEntryGivesItsCurveAndLeavesTheOtherPartsAlone) {
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    writeFile(d + "a.json", R"({"zh_CN":"Warm","eq":[{"gain":4},{"gain":-2}]})");
    TAudioEqState now;
    now.nTypeCount = 1;
    now.strTypeName = QStringLiteral("old");
    now.custom = {5, 5};
    now.gains = QVector<float>(32, 3.0f);
    struct Case {
        int index;
        QString entry;
        QString name;               // the preset's name kept
        float band0, band1, band12; // gains in force; a preset no longer found keeps the gains
    };
    const Case cases[] = {
        {0, "Default", "", 0.0f, 0.0f, 0.0f},
        {1, "Custom", "", 5.0f, 5.0f, 0.0f},
        {2, "Warm", "Warm", 4.0f, -2.0f, 3.0f},
        {3, "Gone", "Gone", 3.0f, 3.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        const TAudioEqState eq = SelectEQdata(now, c.index, c.entry, d);
        EXPECT_EQ(eq.nTypeCount, c.index);
        EXPECT_EQ(eq.strTypeName, c.name);
        ASSERT_EQ(eq.gains.size(), kEqArraySize);
        EXPECT_FLOAT_EQ(eq.gains[0], c.band0);
        EXPECT_FLOAT_EQ(eq.gains[1], c.band1);
        EXPECT_FLOAT_EQ(eq.gains[12], c.band12);
        EXPECT_EQ(eq.custom.mid(0, 2), (QVector<float>{5, 5})) << "the custom curve stays";
    }
    EXPECT_EQ(now.gains, QVector<float>(32, 3.0f)) << "the clip's equalizer is not written";
}

TEST(EqPresets, ShippedPresetsAreReadable) {
    const QStringList files = EqPresetFiles(EqPresetFolder());
    ASSERT_GE(files.size(), 5);
    for (const QString& f : files) {
        QString name;
        EXPECT_TRUE(GetEQPresetDisplayName(f, name)) << f.toStdString();
        QVector<float> gains;
        EXPECT_TRUE(ReadDataFromJson(f, gains));
        EXPECT_TRUE(std::any_of(gains.begin(), gains.begin() + 10, [](float g) { return g != 0; }))
            << f.toStdString();
    }
}

TEST(ClipFades, FadesNeverExceedTheClipTogether) {
    struct Case {
        int64_t in, out, length, wantIn, wantOut;
    };
    for (const Case& c : {Case{S, S, 3 * S, S, S}, Case{4 * S, 2 * S, 3 * S, 2 * S, S},
                          Case{5 * S, 0, 2 * S, 2 * S, 0}, Case{S, S, 0, S, S}, Case{-S, S, 3 * S, 0, S}}) {
        int64_t in = c.in, out = c.out;
        eb::FitFadesToLength(in, out, c.length);
        EXPECT_EQ(in, c.wantIn) << c.in << "+" << c.out << " in " << c.length;
        EXPECT_EQ(out, c.wantOut) << c.in << "+" << c.out << " in " << c.length;
    }
}

} // namespace ClipVideoRulesTest_cpp
