// Subtitle style files and the user's saved styles.
#include "text/SubtitleStyles.h"
#include "textctrl/TextRender.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace SubtitleStylesTest_cpp {

namespace {

// Returns the full path inside the temporary folder. The file is closed when f goes out of scope,
// so the bytes are on disk by the time a caller hands the path to a reader.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// Gives the fields non-default values, so that one lost on the way through a style file shows up
// against the zeroed parameter it is read into. Colours keep their top byte zero, as a style file
// stores three components.
RD_VE_TEXT_PARAM sampleParam() {
    RD_VE_TEXT_PARAM p{};
    p.nMotion = 3;
    p.dbMotionTime = 0.5;
    p.dbFadeInTime = 0.25;
    p.nFontSize = 44;
    p.clrText = 0x00C0FFEE & 0xFFFFFF;
    p.clrStroke = 0x102030;
    p.clrBack = 0x405060;
    p.clrShadow = 0x0000C0;
    p.nStrokeSize = 3;
    p.nAlignment = 2;
    p.nBold = 1;
    p.nUnderLine = 1;
    p.dbTranspancy = 0.75;
    p.dbBackClrTranspancy = 0.5;
    textctrl::SetParamFontName(p, QStringLiteral("DejaVu Sans"));
    textctrl::SetParamText(p, QStringLiteral("words stay"));
    return p;
}

} // namespace

TEST(SubtitleStyles, WriterAndReaderRoundTrip) {
    QTemporaryDir dir;
    const RD_VE_TEXT_PARAM p = sampleParam();
    const QByteArray bytes =
        sub::StyleFileBytes(QStringLiteral("名字"), p, SLIDE_RECT{0.1f, 0.7f, 0.9f, 0.9f});
    // The writer produces compact JSON on a single line.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_TRUE(bytes.contains("\\u540d\\u5b57")); // non-ASCII escaped
    const QString file = write(dir, QStringLiteral("s.json"), bytes);
    RD_VE_TEXT_PARAM back{};
    // Words, index and shadow colour are set before reading, to tell apart what the style
    // overwrites and what belongs to the text.
    textctrl::SetParamText(back, QStringLiteral("mine"));
    back.nType = 0;
    back.nIndex = 4;
    back.clrShadow = 0x111111;
    SLIDE_RECT rc{0, 0, 0, 0};
    ASSERT_TRUE(sub::ReadSubtitleStyle(file, back, &rc, QStringLiteral("Times New Roman")));
    EXPECT_EQ(back.nMotion, 3);
    EXPECT_DOUBLE_EQ(back.dbMotionTime, 0.5);
    EXPECT_EQ(back.nFontSize, 44);
    EXPECT_EQ(back.clrText, p.clrText);
    EXPECT_EQ(back.clrStroke, p.clrStroke);
    EXPECT_EQ(back.clrBack, p.clrBack);
    EXPECT_EQ(back.nAlignment, 2);
    EXPECT_EQ(back.nUnderLine, 1);
    EXPECT_DOUBLE_EQ(back.dbTranspancy, 0.75);
    EXPECT_EQ(textctrl::ParamFontName(back), QStringLiteral("DejaVu Sans")); // the saved font comes back
    // The shadow colour chosen in the style fields comes back; never the words or the index.
    EXPECT_EQ(back.clrShadow, 0x0000C0u);
    EXPECT_EQ(textctrl::ParamText(back), QStringLiteral("mine"));
    EXPECT_EQ(back.nIndex, 4);
    EXPECT_FLOAT_EQ(rc.Top, 0.7f);
    EXPECT_FLOAT_EQ(rc.Right, 0.9f);
}

// Each case starts from odd values (5, 7, 9, 0xABCDEF), so a kept field differs from one set to a
// default. With a style object present, a missing alignment or bold keeps its value, while a
// missing underline or text colour becomes 0. Without a style object, or with unreadable JSON,
// reading fails and these fields stay as they were.
TEST(SubtitleStyles, ReaderEdgeCases) {
    QTemporaryDir dir;
    // The rect flag says whether showRect is expected to arrive; a list of three numbers is
    // ignored as a whole. Colour lists run red, green, blue with red in the lowest byte, so
    // [255,0,1] becomes 0x0100FF, and a list of two numbers counts as no colour.
    struct Case {
        const char* json;
        int alignment, bold, underline;
        uint32_t color;
        bool rect;
        bool ok;
    } cases[] = {
        {R"({"style":{"alignment":"center"}})", 1, 7, 0, 0, false, true},
        {R"({"style":{"alignment":"justify","bold":0}})", 1, 0, 0, 0, false, true},
        {R"({"style":{"alignment":"left","fontColor":[1,2]}})", 0, 7, 0, 0, false, true},
        {R"({"style":{"fontColor":[255,0,1],"underLine":1,"showRect":[0.1,0.2,0.3]}})", 5, 7, 1, 0x0100FF,
         false, true},
        {R"({"style":{"showRect":[0.1,0.2,0.3,0.4]}})", 5, 7, 0, 0, true, true},
        {R"({"name":"no style"})", 5, 7, 9, 0xABCDEF, false, false},
        {R"(not json)", 5, 7, 9, 0xABCDEF, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        RD_VE_TEXT_PARAM p{};
        p.nAlignment = 5;
        p.nBold = 7;
        p.nUnderLine = 9;
        p.clrText = 0xABCDEF;
        p.clrShadow = 0x123456;
        SLIDE_RECT rc{0, 0, 0, 0};
        const QString file = write(dir, QStringLiteral("c%1.json").arg(n++), c.json);
        EXPECT_EQ(sub::ReadSubtitleStyle(file, p, &rc, QStringLiteral("Times New Roman")), c.ok) << c.json;
        EXPECT_EQ(p.nAlignment, c.alignment) << c.json;
        EXPECT_EQ(p.nBold, c.bold) << c.json;
        EXPECT_EQ(p.nUnderLine, c.underline) << c.json;
        EXPECT_EQ(p.clrText, c.color) << c.json;
        // The rectangle starts at zero, so a right edge other than 0 means it was filled in.
        EXPECT_EQ(rc.Right != 0, c.rect) << c.json;
        if (c.ok) {
            // None of the styles names a font, so the fallback passed as the last argument is
            // used.
            EXPECT_EQ(textctrl::ParamFontName(p), QStringLiteral("Times New Roman")) << c.json;
        }
        EXPECT_EQ(p.clrShadow, 0x123456u) << "a style without its shadow colour keeps the text's: " << c.json;
    }
    RD_VE_TEXT_PARAM p{};
    // The rectangle is optional: null is allowed for callers that don't need the place.
    EXPECT_FALSE(sub::ReadSubtitleStyle(dir.filePath(QStringLiteral("missing.json")), p, nullptr, QString()));
}

TEST(SubtitleStyles, UserStylesAtMostTenAndDeletedWithTheirFiles) {
    QTemporaryDir dir;
    // The folder isn't created here; the first save has to do it.
    const QString folder = dir.filePath(QStringLiteral("SubtitleStyle"));
    QImage picture(200, 40, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QList<sub::UserStyle> styles;
    // Each save also adds to the list in memory, and the limit is checked against that list. This
    // fills it exactly, so the next save has to be refused.
    for (int i = 0; i < sub::kMaxUserStyles; ++i)
        ASSERT_TRUE(sub::SaveUserStyle(folder, styles, QStringLiteral("s%1").arg(i), sampleParam(),
                                       SLIDE_RECT{0.1f, 0.8f, 0.9f, 0.95f}, picture));
    EXPECT_FALSE(sub::SaveUserStyle(folder, styles, QStringLiteral("eleventh"), sampleParam(),
                                    SLIDE_RECT{0, 0, 1, 1}, picture));
    // The thumbnail has a fixed size, whatever the shape of the picture: this one is 200 × 40.
    EXPECT_EQ(QImage(styles.first().thumb).size(), QSize(106, 82));
    // Reads from disk instead of trusting the list in memory, which shows that the saved list file
    // holds the entries in the order of saving.
    QList<sub::UserStyle> read = sub::ReadUserStyleList(folder, QStringLiteral("default.png"));
    ASSERT_EQ(read.size(), 10);
    EXPECT_EQ(read.at(3).name, QStringLiteral("s3"));

    // A copy, since deleting takes the entry out of the list and its paths are still needed to
    // check that both files went.
    const sub::UserStyle gone = styles.at(2);
    ASSERT_TRUE(sub::DeleteUserStyle(folder, styles, 2));
    EXPECT_FALSE(QFileInfo::exists(gone.file));
    EXPECT_FALSE(QFileInfo::exists(gone.thumb));
    EXPECT_EQ(sub::ReadUserStyleList(folder, QString()).size(), 9);
    // The deletion brought the list down to nine, so one more fits again.
    EXPECT_TRUE(sub::SaveUserStyle(folder, styles, QStringLiteral("again"), sampleParam(),
                                   SLIDE_RECT{0, 0, 1, 1}, picture));

    // A failed picture leaves nothing behind.
    const int files = QDir(folder).entryList(QDir::Files).size();
    // A fresh list keeps the limit out of it: the full one would be refused for its length before
    // the null picture mattered.
    QList<sub::UserStyle> few;
    EXPECT_FALSE(sub::SaveUserStyle(folder, few, QStringLiteral("x"), sampleParam(), SLIDE_RECT{0, 0, 1, 1},
                                    QImage()));
    // The same number of files as before means no style file was left without its thumbnail.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), files);
}

// Entries without a FilePath, null entries and entries whose style file doesn't exist are skipped
// one by one, without ending the read. Of the five entries here the first and the last survive.
TEST(SubtitleStyles, ABadListEntryKeepsTheOnesAfterIt) {
    QTemporaryDir dir;
    write(dir, QStringLiteral("a.json"), R"({"style":{}})");
    write(dir, QStringLiteral("c.json"), R"({"style":{}})");
    // These bytes are no real image. The list only passes the path on, so the file just has to
    // exist.
    write(dir, QStringLiteral("c.png"), "png");
    // Paths may be relative to the list's folder, like a.json, or absolute, like the one for
    // c.json.
    write(dir, QStringLiteral("StyleList.json"),
          R"({"StyleList":[{"FilePath":"a.json","thumb":"gone.png","DisplayName":"A"},{"thumb":"x.png"},null,
              {"FilePath":"missing.json"},{"FilePath":")" +
              dir.filePath(QStringLiteral("c.json")).toUtf8() + R"(","thumb":"c.png"}]})");
    const QList<sub::UserStyle> read = sub::ReadUserStyleList(dir.path(), QStringLiteral("default.png"));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0).name, QStringLiteral("A"));
    // gone.png doesn't exist, so the caller's default picture stands in for it.
    EXPECT_EQ(read.at(0).thumb, QStringLiteral("default.png"));
    // Without a DisplayName the style is called after its file, less the extension.
    EXPECT_EQ(read.at(1).name, QStringLiteral("c"));
    EXPECT_EQ(read.at(1).thumb, dir.filePath(QStringLiteral("c.png")));
}

} // namespace SubtitleStylesTest_cpp
