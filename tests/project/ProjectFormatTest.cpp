// The byte form of the project file: escapes, numbers, golden bytes, prefixes, versions.
#include "ProjectSamples.h"
#include "project/ProjectJsonWriter.h"
#include "project/ProjectPaths.h"
#include "project/ProjectReader.h"
#include "project/ProjectVersion.h"
#include "project/ProjectWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

namespace ProjectFormatTest_cpp {

using namespace pj;

namespace {

// The text is written as a root value with no object or array around it, so the returned bytes are
// just the quoted, escaped string.
QByteArray oneText(const QString& text) {
    JsonWriter w;
    w.writeText(text);
    return w.bytes();
}

} // namespace

// The table fixes choices JSON leaves open: "/" is escaped as well, hex digits are lower case, and
// 0x7F goes out raw because it is already seven-bit. A character beyond 16 bits becomes a
// surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper ten bits give d83d and lower ten
// bits de00.
TEST(ProjectJson, EscapesFollowTheFileForm) {
    struct Case {
        QString in;
        QByteArray out;
    } cases[] = {
        {"plain ~ text", "\"plain ~ text\""},
        {"a\"b\\c/d", "\"a\\\"b\\\\c\\/d\""},
        {QString("\b\t\n\f\r"), "\"\\b\\t\\n\\f\\r\""},
        {QString(QChar(0x01)) + QChar(0x1F), "\"\\u0001\\u001f\""},
        {QString(QChar(0x7F)), "\"\x7f\""},
        {QStringLiteral("\u00e9\u4e2d\uABCD"), "\"\\u00e9\\u4e2d\\uabcd\""},
        {QStringLiteral("\U0001F600"), "\"\\ud83d\\ude00\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oneText(c.in), c.out) << c.in.toStdString();
}

TEST(ProjectJson, NumbersInGeneralNotation) {
    JsonWriter w;
    w.beginArray();
    w.writeReal(0.1);
    w.writeReal(1.0);
    w.writeReal(-2.5);
    w.writeReal(1e-7);
    // A third has no finite decimal form, so this shows where writeReal stops: after 15
    // significant digits.
    w.writeReal(1.0 / 3.0);
    // Five decimals instead of 15 digits: 0.123456789 becomes 0.12346, the sixth decimal, 6,
    // rounding the fifth up.
    w.writeReal5(0.123456789);
    // Negative zero must lose its sign; printf-style formatting would give "-0".
    w.writeReal(-0.0);
    // The smallest 64-bit value has no positive counterpart, so writing a minus sign and then the
    // negated number would overflow here.
    w.writeInt(INT64_MIN);
    // The largest 32-bit unsigned value; passing through a signed 32-bit integer would turn it
    // into -1.
    w.writeUInt(4294967295u);
    w.writeBool(true);
    w.endArray();
    EXPECT_EQ(w.bytes(), QByteArray("[0.1,1,-2.5,1e-07,0.333333333333333,0.12346,0,-9223372036854775808,"
                                    "4294967295,true]"));
}

// 2.5 and 3.5 are exact in binary, so they are true ties and go to the even neighbours 2 and 4.
// 2.51 is no tie and goes to the nearer 3.
TEST(ProjectJson, RoundingHalvesToEven) {
    EXPECT_EQ(RoundHalfEven(2.5L), 2);
    EXPECT_EQ(RoundHalfEven(3.5L), 4);
    EXPECT_EQ(RoundHalfEven(-2.5L), -2);
    EXPECT_EQ(RoundHalfEven(2.51L), 3);
    // Scaled by 100000 this is 100000.4, which rounds to 100000 and so back to 1.0.
    EXPECT_DOUBLE_EQ(RoundReal5(1.000004), 1.0);
    // Scaled this is -33333.6; the nearest whole number is -33334, so a negative value can move
    // away from zero.
    EXPECT_DOUBLE_EQ(RoundReal5(-0.333336), -0.33334);
}

// "b" is written before "a" on purpose: the writer keeps the order of the calls, whereas a
// QJsonObject would sort its keys. The commas between members and the empty containers come from
// the writer too, as no call here asks for them.
TEST(ProjectJson, EmptyContainersAndMemberOrder) {
    JsonWriter w;
    w.beginObject();
    w.key("b");
    w.beginArray();
    w.endArray();
    w.key("a");
    w.beginObject();
    w.endObject();
    w.member("c", int32_t(1));
    w.endObject();
    EXPECT_EQ(w.bytes(), QByteArray("{\"b\":[],\"a\":{},\"c\":1}"));
}

// The whole file is compared byte for byte, so a changed key spelling, member order or default
// value fails here. Members not set below, such as TimeZoom 333 or ChromaKey_Color 65280, show the
// defaults a new document and item start with.
TEST(ProjectFormat, GoldenBytesOfASmallProject) {
    ProjectDocument d;
    d.settings.productVersion = "1.1.0.0";
    d.settings.outputExt = "mp4";
    d.settings.totalTime = 5000000;
    ProjectTrack main;
    main.type = kTypeVideo;
    ProjectItem it;
    it.media.strPath = "/m/a.mp4";
    it.materialPath = "/m/a.mp4";
    it.media.nTotalTime = 5000000;
    it.video.nEndTimeLine = 5000000;
    // This value goes out as "CutEndTime":0. The similar "EndCutTime" is another member: it is
    // left unset here and appears as 5000000, the clip's length on the timeline.
    it.edit.nCutEndTime = 0;
    main.items = {it};
    d.tracks = {main};
    const QByteArray golden =
        "{\"ProjectVer\":\"1.1.0.0\",\"ScreenWidth\":0,\"ScreenHeight\":0,\"OutputWidth\":0,\"OutputHeight\":"
        "0,"
        "\"OutputExt\":\"mp4\",\"OpenGLVer\":\"\",\"DisplayDevice\":\"\",\"OperatingSystem\":\"\","
        "\"AspectRation\":0,"
        "\"KeepAskFrameSize\":false,\"TotalTime\":5000000,\"SeekTime\":0,\"TimeZoom\":333,\"AduioTextCount\":"
        "0,"
        "\"TextCount\":0,\"FilterCount\":0,\"VideoEffectCount\":0,\"OverlayCount\":0,\"MusicCount\":0,"
        "\"RecordAudioCount\":0,\"PictureInVideoCount\":0,\"AnimationCount\":0,\"TimeLine\":[{\"LineType\":0,"
        "\"LineIndex\":0,\"Used\":true,\"Locked\":false,\"Mute\":false,\"MaterialList\":[{\"FilePath\":"
        "\"\\/m\\/a.mp4\",\"MaterialPath\":\"\\/m\\/a.mp4\",\"MaterialCover\":\"\",\"IsImage\":false,"
        "\"IsAudio\":false,\"TotalTime\":5000000,\"Width\":0,\"Height\":0,\"HasAudioTrack\":false,"
        "\"VideoAspect\":0,\"strDisplayText\":\"\",\"strMaterialType\":\"\",\"FileType\":0,\"StartTimeLine\":"
        "0,"
        "\"EndTimeLine\":5000000,\"StartCutTime\":0,\"EndCutTime\":5000000,\"IsEdit\":false,\"MaterialType\":"
        "0,"
        "\"ReverseFile\":\"\",\"Angle\":0,\"bkType\":0,\"bkColor\":0,\"bkImage\":\"\",\"AudioEffect\":0,"
        "\"AudioEQType\":0,\"AudioEQData\":{\"Custom31\":0,\"Custom63\":0,\"Custom125\":0,\"Custom250\":0,"
        "\"Custom500\":0,\"Custom1000\":0,\"Custom2000\":0,\"Custom4000\":0,\"Custom8000\":0,\"Custom16000\":"
        "0},"
        "\"UseNsLevel\":false,\"AudioNsLevel\":1,\"HFlip\":false,\"VFlip\":false,\"ReversePlay\":false,"
        "\"Mute\":false,\"SplitAudio\":false,\"Brightness\":0,\"Saturation\":0,\"Contrast\":0,"
        "\"WhiteBalance\":0,"
        "\"Sharp\":0,\"Vignette\":0,\"MediaBlend\":0,\"MediaMask\":\"\",\"EndAnimation\":0,\"MA_StartTime\":"
        "0,"
        "\"MA_Duration\":0,\"MA_Config\":\"\",\"ChromaKey_Enabled\":false,\"EdgeSizeMode\":false,"
        "\"ChromaKey_Color\":65280,\"AlphaLower\":50,\"AlphaUpper\":25,\"EdgeSize\":50,\"BeautyBlur\":0,"
        "\"BeautyBright\":0,\"BeautyTone\":0,\"BeautyThinFace\":0,\"BeautyBigEye\":0,\"CutStartTime\":0,"
        "\"CutEndTime\":0,\"FadeIn\":0,\"FadeOut\":0,\"Volume\":1,\"Speed\":1,\"VideoTransparency\":1,"
        "\"rcCrop\":{\"Left\":0,\"Top\":0,\"Right\":0,\"Bottom\":0},\"rcMediaPos\":{\"Left\":0,\"Top\":0,"
        "\"Right\":0,\"Bottom\":0}}]}]}";
    // With no folders given, the material path gets no prefix and keeps its full text; only its
    // slashes are escaped.
    EXPECT_EQ(WriteProjectBytes(d, PathFolders{}, false, ProjectForm::Full), golden);
}

TEST(ProjectFormat, FileIsSevenBitOneLineWithoutBom) {
    QTemporaryDir dir;
    const QByteArray bytes =
        WriteProjectBytes(pjtest::sampleProject(dir.path()), pjtest::sampleFolders(dir.path()), false);
    ASSERT_FALSE(bytes.isEmpty());
    // An opening brace as the very first byte also rules out a byte order mark, which would come
    // before it.
    EXPECT_EQ(bytes[0], '{');
    for (char c : bytes) {
        // The cast matters: where char is signed, a byte of 0x80 or more is negative and would
        // pass an upper limit unnoticed.
        ASSERT_LT(uchar(c), 0x80u);
        ASSERT_GE(uchar(c), 0x20u); // no line breaks or other control bytes
    }
    // These two checks show that the sample really holds an emoji and accented and Chinese
    // characters; without such text the loop above would prove little.
    EXPECT_TRUE(bytes.contains("\\ud83d\\ude00"));
    EXPECT_TRUE(bytes.contains("\\u00e9\\u4e2d"));
}

// Which member groups an item carries depends on the type of its track. The project is written and
// parsed back as plain JSON, so the test sees the keys themselves and not what the reader makes of
// them.
TEST(ProjectFormat, TrackGroupsByType) {
    QTemporaryDir dir;
    const ProjectDocument d = pjtest::sampleProject(dir.path());
    const QJsonDocument json =
        ParseProjectText(WriteProjectBytes(d, pjtest::sampleFolders(dir.path()), false), nullptr);
    ASSERT_TRUE(json.isObject());
    const QJsonObject root = json.object();
    EXPECT_EQ(root["CustomWidth"].toInt(), 1000);
    EXPECT_EQ(root["TextCount"].toInt(), 2);
    EXPECT_EQ(root["RecordAudioCount"].toInt(), 0);
    const QJsonArray timeline = root["TimeLine"].toArray();
    ASSERT_EQ(timeline.size(), 9); // the empty text track is left out
    // Last row first.
    EXPECT_EQ(timeline[0].toObject()["LineType"].toInt(), kTypeMusic);
    EXPECT_EQ(timeline[8].toObject()["LineType"].toInt(), kTypeOverlay);
    for (const QJsonValue& tv : timeline) {
        const int type = tv.toObject()["LineType"].toInt();
        // The first item stands for its track. Index 0 needs a non-empty list, which is why the
        // empty text track being left out matters here.
        const QJsonObject item = tv.toObject()["MaterialList"].toArray()[0].toObject();
        // Types 0 and 6 share the full clip group. Type 10 shares only the colour key and the
        // keyframes with them, and transitions and scale belong to type 0 alone.
        const bool clip = type == 0 || type == 6;
        EXPECT_EQ(item.contains("MA_Config"), clip) << type;
        EXPECT_EQ(item.contains("ChromaKey_Color"), clip || type == 10) << type;
        EXPECT_EQ(item.contains("KeyFrame"), clip || type == 10) << type;
        EXPECT_EQ(item.contains("Trans"), type == 0) << type;
        EXPECT_EQ(item.contains("Scale"), type == 0) << type;
        EXPECT_EQ(item.contains("TextParam"), type == 1 || type == 9) << type;
        EXPECT_EQ(item.contains("subtitlestyle"), type == 9) << type;
        // These two hold for each track of the sample, whatever its type.
        EXPECT_TRUE(item.contains("MosaicList"));
        EXPECT_FALSE(item.contains("DelogoList"));
    }
}

TEST(ProjectFormat, EndCutTimeZeroIsStoredAsTheSpan) {
    ProjectDocument d;
    ProjectTrack t;
    ProjectItem it;
    // The clip starts away from zero so that its span and its end differ: 5000000 - 2000000 =
    // 3000000. With a start of 0, as in the golden project, storing the end by mistake would look
    // the same.
    it.video.nStartTimeLine = 2000000;
    it.video.nEndTimeLine = 5000000;
    t.items = {it};
    d.tracks = {t};
    const QJsonObject item = ParseProjectText(WriteProjectBytes(d, {}, false), nullptr)
                                 .object()["TimeLine"]
                                 .toArray()[0]
                                 .toObject()["MaterialList"]
                                 .toArray()[0]
                                 .toObject();
    EXPECT_EQ(item["EndCutTime"].toInteger(), 3000000);
}

TEST(ProjectPaths, PrefixesOnlyAtTheStart) {
    const PathFolders f{"/cfg/Net Materials/", "/prog/", "/proj/"};
    // A folder is compared without regard to case, so "net materials" matches "Net Materials". The
    // prefix replaces the folder with its closing slash, and the rest of the path keeps its own
    // spelling.
    EXPECT_EQ(PackNetAndProgram("/cfg/net materials/a/b.png", f), "*a/b.png");
    EXPECT_EQ(PackNetAndProgram("/prog/TextStyle/s.json", f), "|TextStyle/s.json");
    EXPECT_EQ(PackNetOnly("/prog/TextStyle/s.json", f), "/prog/TextStyle/s.json");
    // The folder's text deeper in a path is another folder and stays.
    EXPECT_EQ(PackNetAndProgram("/home/u/prog/x.mp4", f), "/home/u/prog/x.mp4");
    // The file's own folder is dropped: /home/u/a.mp4 is stored by its name alone under Material.
    EXPECT_EQ(PackMaterialPath("/home/u/a.mp4", false, true, f), "?Material/a.mp4");
    // With the first flag set the net prefix wins, although the second flag still asks for the
    // Material form.
    EXPECT_EQ(PackMaterialPath("/cfg/Net Materials/a.mp4", true, true, f), "*a.mp4");
    EXPECT_EQ(ResolvePath("*a/b.png", f, false), "/cfg/Net Materials/a/b.png");
    // Backslashes after a prefix are turned into slashes.
    EXPECT_EQ(ResolvePath("|TextStyle\\s.json", f, false), "/prog/TextStyle/s.json");
    // "?" is resolved only when the last argument is true; the same kind of path with false, on
    // the next line, comes back as it was stored.
    EXPECT_EQ(ResolvePath("?Material\\a.mp4", f, true), "/proj/Material/a.mp4");
    EXPECT_EQ(ResolvePath("?Material/a.mp4", f, false), "?Material/a.mp4");
    // "*", "|" and "?" are legal inside Linux names.
    EXPECT_EQ(ResolvePath("/home/u/what?*|.mp4", f, true), "/home/u/what?*|.mp4");
}

// Every prefix reads inside its own folder only: a path that climbs out stays unresolved (a
// missing file); one that climbs and comes back in is read.
TEST(ProjectPaths, NoPrefixLeadsOutOfItsFolder) {
    const PathFolders f{"/cfg/Net Materials/", "/prog/", "/proj/"};
    // The backslash entry must be caught like the slash ones. "Net Materialsx" is a neighbour
    // whose name merely begins like the real folder, so a comparison without the closing slash
    // would let it in.
    for (const char* out : {"|../etc/passwd", "|TextStyle/../../x.json", "|..\\..\\x.json", "*../../x.png",
                            "*a/../../Net Materialsx/b.png", "?Material/../../x.mp4", "|.."}) {
        // A refused path comes back exactly as stored, with its prefix and backslashes, and not as
        // a half-resolved one.
        EXPECT_EQ(ResolvePath(out, f, true), QString::fromUtf8(out)) << out;
    }
    // Only the decision looks at where the path ends up; the result keeps its ".." as written.
    EXPECT_EQ(ResolvePath("|TextStyle/../Masks/m.png", f, false), "/prog/TextStyle/../Masks/m.png");
    EXPECT_EQ(ResolvePath("*a/../b.png", f, false), "/cfg/Net Materials/a/../b.png");
}

TEST(ProjectVersion, VersionTableAndUpgrades) {
    struct Case {
        const char* text;
        bool present;
        int number;
        bool effect, sticker, rotation;
    } cases[] = {
        {"2.16.0.0", true, 21600, true, true, false},   {"4.1.0.0", true, 41000, false, true, false},
        {"4.10.0.0", true, 410000, false, true, false}, {"1.4.0.0", true, 1400, false, false, true},
        {"4.2.0.0", true, 42000, false, false, false},  {"3.9.0.0", true, 39000, true, true, false},
        {"", false, 21600, true, true, false},          {"", true, 21600, true, true, false},
        {"abc", true, 21600, true, true, false},        {"4.20.1.0", true, 420100, false, false, false},
    };
    for (const Case& c : cases) {
        const int v = ProjectVersionNumber(c.text, c.present);
        EXPECT_EQ(v, c.number) << c.text;
        EXPECT_EQ(NeedsEffectUpgrade(v), c.effect) << c.text;
        EXPECT_EQ(NeedsStickerUpgrade(v), c.sticker) << c.text;
        EXPECT_EQ(NeedsRotationUpgrade(v), c.rotation) << c.text;
    }
}

namespace {
// A comma-decimal C locale built from the system's locale sources; empty when that fails.
QString makeCommaLocale(const QString& dir) {
    // QProcess::execute gives a negative code when the tool cannot be started or crashes, so a
    // system without localedef also ends in the empty string.
    const int rc = QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", dir + "/de_DE.UTF-8"});
    return rc == 0 ? dir : QString();
}
} // namespace

TEST(ProjectFormat, CommaDecimalLocaleChangesNothing) {
    QTemporaryDir dir;
    const ProjectDocument d = pjtest::sampleProject(dir.path());
    const PathFolders f = pjtest::sampleFolders(dir.path());
    const QByteArray before = WriteProjectBytes(d, f, false);
    const QString locales = makeCommaLocale(dir.path());
    bool cLocale = false;
    if (!locales.isEmpty()) {
        // The C library looks for locales in LOCPATH, so it has to be set before setlocale asks
        // for the new one.
        qputenv("LOCPATH", locales.toLocal8Bit());
        cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // Qt's default locale is changed even when no C locale could be built, so at least this half
    // of the test runs on any system.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (cLocale) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 0.5);
        EXPECT_STREQ(buf, "0,5"); // the locale really is in force
    }
    const QByteArray during = WriteProjectBytes(d, f, false);
    QFile out(dir.path() + "/p.pve");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(during);
    out.close();
    LoadEnvironment env;
    env.folders = f;
    const LoadResult r = ReadProjectFile(out.fileName(), env);
    // Written again while the German locale is still set, so reading and writing both run under
    // it; the load status is checked only after the locale is put back.
    const QByteArray reread = WriteProjectBytes(r.doc, f, false);
    // The locale belongs to the whole process. It is put back before the ASSERT on the load
    // status, which leaves the test on failure and would otherwise hand the German locale to later
    // tests.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    qunsetenv("LOCPATH");
    EXPECT_EQ(before, during);
    ASSERT_EQ(r.status, LoadStatus::Loaded);
    // A reader that followed the locale would stop at the dot in 0.12346 and give 0.
    EXPECT_DOUBLE_EQ(r.doc.tracks[7].items[0].edit.fVolume, 0.12346);
    EXPECT_TRUE(reread.contains("\"Volume\":0.12346"));
}

// A chosen equalizer preset's name goes beside its index, and only for a preset; a file written
// before the name was kept loads with the index alone.
TEST(ProjectFormat, EqualizerPresetNameBesideItsIndex) {
    // Index 1 with a name shows that not each non-zero index is a preset: its name is dropped.
    // Index 2 is without a name, and then the key is left out rather than written empty.
    const struct {
        int type;
        QString name;
        bool written;
    } cases[] = {{3, "Rock", true}, {1, "Rock", false}, {2, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ProjectDocument d;
        ProjectTrack t;
        ProjectItem it;
        it.video.nEndTimeLine = 1000000;
        it.edit.nAudioEQType = c.type;
        it.eqPresetName = c.name;
        t.items = {it};
        d.tracks = {t};
        const QByteArray bytes = WriteProjectBytes(d, {}, false);
        EXPECT_EQ(bytes.contains("\"AudioEQName\":"), c.written);
        const LoadResult back = ReadProjectDocument(ParseProjectText(bytes, nullptr), LoadEnvironment{});
        ASSERT_EQ(back.status, LoadStatus::Loaded);
        // Items are gathered from all tracks, so the check does not depend on where the reader
        // places the row.
        QList<ProjectItem> items;
        for (const ProjectTrack& track : back.doc.tracks)
            items += track.items;
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].edit.nAudioEQType, c.type);
        // For index 1 the name is lost on the round trip while the index itself survives.
        EXPECT_EQ(items[0].eqPresetName, c.written ? c.name : QString());
    }
}

// The rows come back in the order the user left them wherever the timeline lets rows be arranged
// (a filter row below a text row, a sticker row above them); the file keeps that order in its
// track list, which lists the rows from the bottom up. The picture-in-picture, main and music rows
// keep their places whatever a file says.
TEST(ProjectFormat, RowsComeBackInTheOrderTheyWereLeft) {
    QTemporaryDir dir;
    const ProjectDocument sample = pjtest::sampleProject(dir.path());
    // Gives a copy of the first track of the type that has items; an empty track would be left out
    // of the file and could not show its place.
    auto trackOf = [&](int type) {
        for (const ProjectTrack& t : sample.tracks)
            if (t.type == type && !t.items.isEmpty())
                return t;
        return ProjectTrack{};
    };
    // Rows without items are skipped, so only filled rows count in the comparison.
    auto typesOf = [](const ProjectDocument& d) {
        QList<int> out;
        for (const ProjectTrack& t : d.tracks)
            if (!t.items.isEmpty())
                out << t.type;
        return out;
    };
    // In the last case the music and main rows are taken out of the written order, text and filter
    // keep their order, and picture-in-picture, main and music follow below them.
    const struct {
        const char* name;
        QList<int> written; // top to bottom
        QList<int> read;
    } cases[] = {
        {"as the types go",
         {kTypeOverlay, kTypeFilter, kTypeText, kTypeAnimation, kTypeVideo, kTypeMusic},
         {kTypeOverlay, kTypeFilter, kTypeText, kTypeAnimation, kTypeVideo, kTypeMusic}},
        {"arranged by the user",
         {kTypeAnimation, kTypeText, kTypeFilter, kTypeOverlay, kTypePictureInVideo, kTypeVideo, kTypeMusic},
         {kTypeAnimation, kTypeText, kTypeFilter, kTypeOverlay, kTypePictureInVideo, kTypeVideo, kTypeMusic}},
        {"main and music rows out of their places",
         {kTypeMusic, kTypeText, kTypeVideo, kTypeFilter, kTypePictureInVideo},
         {kTypeText, kTypeFilter, kTypePictureInVideo, kTypeVideo, kTypeMusic}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectDocument d;
        d.settings = sample.settings;
        for (int type : c.written)
            d.tracks << trackOf(type);
        // The writer puts the last row first and the reader turns that round again, so both lists
        // in a case run from top to bottom.
        const LoadResult r = ReadProjectDocument(
            ParseProjectText(WriteProjectBytes(d, pjtest::sampleFolders(dir.path()), false), nullptr),
            LoadEnvironment{});
        ASSERT_EQ(r.status, LoadStatus::Loaded);
        EXPECT_EQ(typesOf(r.doc), c.read);
    }
}

} // namespace ProjectFormatTest_cpp
