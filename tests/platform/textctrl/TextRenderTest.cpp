// The text renderer: pictures of the asked size, the text's own colours inside them, vertical
// text, opacity, boxes, fonts, and the same picture from a worker thread.
#include "textctrl/TextRender.h"
#include "support/QtTestApp.h"
#include "textctrl/TextFonts.h"
#include "textctrl/TextStyleFile.h"

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace TextRenderTest_cpp {

using namespace textctrl;

namespace {

struct Ink {
    QRect box;        // bounding box of pixels with any alpha
    int maxAlpha = 0; // the most opaque pixel
    long count = 0;
};

Ink inkOf(const QImage& src) {
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const int a = qAlpha(img.pixel(x, y));
            if (a == 0)
                continue;
            ++ink.count;
            ink.maxAlpha = std::max(ink.maxAlpha, a);
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        }
    if (r >= 0)
        ink.box = QRect(QPoint(l, t), QPoint(r, b));
    return ink;
}

// Pixels close to an opaque colour.
long countColour(const QImage& src, QColor c) {
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    long n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) > 240 && std::abs(qRed(p) - c.red()) < 24 && std::abs(qGreen(p) - c.green()) < 24 &&
                std::abs(qBlue(p) - c.blue()) < 24)
                ++n;
        }
    return n;
}

RD_VE_TEXT_PARAM textParam(const QString& text) {
    RD_VE_TEXT_PARAM p = DefaultTextWnd().param;
    SetParamText(p, text);
    p.nFontSize = 60;
    return p;
}

struct TextRender : ::testing::Test {
    void SetUp() override { EnsureTestApp(); }
};

} // namespace

TEST_F(TextRender, PictureHasTheAskedSizeAndTextInside) {
    const QImage img = RenderText(textParam(QStringLiteral("Hello 你好")), QSize(400, 100));
    ASSERT_EQ(img.size(), QSize(400, 100));
    const Ink ink = inkOf(img);
    EXPECT_GT(ink.count, 500);
    EXPECT_TRUE(QRect(0, 0, 400, 100).contains(ink.box));
    // Centred: the ink's middle near the picture's middle.
    EXPECT_NEAR(ink.box.center().x(), 200, 12);
    EXPECT_GT(countColour(img, Qt::white), 100);
}

TEST_F(TextRender, StrokeAndShadowColoursArePresent) {
    RD_VE_TEXT_PARAM p = textParam(QStringLiteral("Stroke"));
    p.clrText = 0xFFFFFF;
    p.nStrokeSize = 3;
    p.clrStroke = 0x0000FF; // red
    p.nShadow = 1;
    p.clrShadow = 0x00FF00; // green
    const QImage img = RenderText(p, QSize(400, 120));
    EXPECT_GT(countColour(img, Qt::red), 50);
    EXPECT_GT(countColour(img, Qt::green), 20);
    EXPECT_GT(countColour(img, Qt::white), 50);
    p.nStrokeSize = 0;
    p.nShadow = 0;
    const QImage plain = RenderText(p, QSize(400, 120));
    EXPECT_EQ(countColour(plain, Qt::red), 0);
    EXPECT_EQ(countColour(plain, Qt::green), 0);
}

// The shadow is the words with their outline again, in the shadow's colour, a fifteenth of the
// letters' size right of and below them: where nothing else covers it, each shadow pixel is the
// picture without a shadow moved by that offset, and the words and outline over it are unchanged.
TEST_F(TextRender, TheShadowIsTheOutlinedWordsMovedByAFifteenthOfTheirSize) {
    for (const int strokeSize : {0, 2}) {
        SCOPED_TRACE(strokeSize);
        RD_VE_TEXT_PARAM p = textParam(QStringLiteral("Shadow 阴影"));
        p.nFontSize = 48;
        p.clrText = 0xFFFFFF;
        p.nStrokeSize = strokeSize;
        p.clrStroke = 0x0000FF; // red
        p.clrShadow = 0x00FF00; // green
        p.dbTranspancy = 1;
        p.nShadow = 0;
        const QImage plain = RenderText(p, QSize(480, 160)).convertToFormat(QImage::Format_ARGB32);
        p.nShadow = 1;
        const QImage shadowed = RenderText(p, QSize(480, 160)).convertToFormat(QImage::Format_ARGB32);
        const int d = 3; // 48 / 15, rounded
        long shadowPixels = 0, wrong = 0, covered = 0, changed = 0;
        for (int y = d; y < plain.height(); ++y)
            for (int x = d; x < plain.width(); ++x) {
                const QRgb top = plain.pixel(x, y), here = shadowed.pixel(x, y);
                if (qAlpha(top) == 255) {
                    ++covered;
                    changed += here != top;
                } else if (qAlpha(top) == 0) {
                    const QRgb moved = plain.pixel(x - d, y - d);
                    shadowPixels += qAlpha(moved) == 255;
                    wrong +=
                        std::abs(qAlpha(here) - qAlpha(moved)) > 2 ||
                        (qAlpha(here) > 0 && (qGreen(here) < 200 || qRed(here) > 40 || qBlue(here) > 40));
                }
            }
        EXPECT_GT(covered, 500);
        EXPECT_EQ(changed, 0);
        EXPECT_GT(shadowPixels, 200);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(TextRender, VerticalTextIsTallerThanWide) {
    RD_VE_TEXT_PARAM p = textParam(QStringLiteral("竖排文字"));
    p.nVertical = 1;
    const Ink vertical = inkOf(RenderText(p, QSize(300, 300)));
    EXPECT_GT(vertical.box.height(), 2 * vertical.box.width());
    p.nVertical = 0;
    const Ink horizontal = inkOf(RenderText(p, QSize(300, 300)));
    EXPECT_GT(horizontal.box.width(), 2 * horizontal.box.height());
}

TEST_F(TextRender, AlignmentsPlaceTheText) {
    struct Case {
        int vertical, alignment;
        bool (*check)(const QRect& ink);
    } cases[] = {
        {0, 0, [](const QRect& r) { return r.left() < 20; }},
        {0, 2, [](const QRect& r) { return r.right() > 380; }},
        {1, 0, [](const QRect& r) { return r.top() < 20; }},
        {1, 2, [](const QRect& r) { return r.bottom() > 380; }},
    };
    for (const Case& c : cases) {
        RD_VE_TEXT_PARAM p = textParam(QStringLiteral("ABC"));
        p.nVertical = c.vertical;
        p.nAlignment = c.alignment;
        const Ink ink = inkOf(RenderText(p, QSize(400, 400)));
        EXPECT_TRUE(c.check(ink.box)) << c.vertical << "/" << c.alignment << " ink " << ink.box.x() << ","
                                      << ink.box.y() << " " << ink.box.width() << "x" << ink.box.height();
    }
}

TEST_F(TextRender, OpacityBackgroundAndBox) {
    RD_VE_TEXT_PARAM p = textParam(QStringLiteral("Half"));
    p.dbTranspancy = 0.5;
    const Ink half = inkOf(RenderText(p, QSize(300, 100)));
    EXPECT_NEAR(half.maxAlpha, 128, 3);
    p.dbTranspancy = 0;
    EXPECT_EQ(inkOf(RenderText(p, QSize(300, 100))).count, 0);

    p.dbTranspancy = 1;
    p.nEnableBkColor = 1;
    p.clrBack = 0xFF0000; // blue
    p.dbBackClrTranspancy = 1;
    const QImage bk = RenderText(p, QSize(300, 100));
    EXPECT_EQ(QColor(bk.pixel(2, 2)), QColor(Qt::blue));

    RD_VE_TEXT_PARAM box = DefaultTextWnd().param;
    box.nType = 1;
    box.clrRect = 0x00FFFF; // yellow
    const QImage b = RenderText(box, QSize(50, 40));
    EXPECT_EQ(countColour(b, Qt::yellow), 50 * 40);
}

TEST_F(TextRender, LargerFrameScalesTheFont) {
    const RD_VE_TEXT_PARAM p = textParam(QStringLiteral("Scale"));
    const Ink small = inkOf(RenderText(p, QSize(400, 100), 1.0));
    const Ink big = inkOf(RenderText(p, QSize(800, 200), 2.0));
    EXPECT_NEAR(double(big.box.height()) / small.box.height(), 2.0, 0.25);
}

TEST_F(TextRender, WorkerThreadGivesTheSamePicture) {
    RD_VE_TEXT_PARAM p = textParam(QStringLiteral("线程 Thread"));
    p.nStrokeSize = 2;
    p.nShadow = 1;
    const QImage here = RenderText(p, QSize(320, 90));
    QImage there;
    std::thread worker([&] { there = RenderText(p, QSize(320, 90)); });
    worker.join();
    EXPECT_EQ(here, there);
}

// Glyph outlines are kept per thread: a text drawn after others of the same words in another
// weight, slant or size is the picture a thread that drew nothing else makes.
TEST_F(TextRender, KeptOutlinesNeverStandInForAnotherWeightSlantOrSize) {
    struct Look {
        bool bold, italic;
        int size;
    };
    const Look looks[] = {{false, false, 30}, {true, false, 30},  {false, true, 30},
                          {true, true, 30},   {false, false, 31}, {true, false, 47}};
    const auto param = [](const Look& l) {
        RD_VE_TEXT_PARAM p = textParam(QStringLiteral("Kept 字形 outlines"));
        p.nBold = l.bold;
        p.nItalic = l.italic;
        p.nFontSize = l.size;
        return p;
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(testing::Message() << look.bold << look.italic << look.size);
        QImage fresh;
        std::thread alone([&] { fresh = RenderText(param(look), QSize(400, 80)); });
        alone.join();
        QImage afterOthers;
        std::thread busy([&] {
            for (const Look& other : looks)
                RenderText(param(other), QSize(400, 80));
            afterOthers = RenderText(param(look), QSize(400, 80));
        });
        busy.join();
        EXPECT_EQ(afterOthers, fresh);
    }
    // And they do differ from one another, else the comparison shows nothing.
    EXPECT_NE(RenderText(param(looks[0]), QSize(400, 80)), RenderText(param(looks[1]), QSize(400, 80)));
    EXPECT_NE(RenderText(param(looks[0]), QSize(400, 80)), RenderText(param(looks[2]), QSize(400, 80)));
}

TEST_F(TextRender, ChineseDefaultFaceIsACjkFontAndMissingFacesAreLogged) {
    QStringList logged;
    SetFontLog([&](const QString& line) { logged << line; });
    const QString cjk = ResolveFontFamily(QStringLiteral("微软雅黑"));
    EXPECT_TRUE(QFontDatabase::writingSystems(cjk).contains(QFontDatabase::SimplifiedChinese))
        << qPrintable(cjk);
    const QString fallback = ResolveFontFamily(QStringLiteral("No Such Face 4711"));
    EXPECT_FALSE(fallback.isEmpty());
    ResolveFontFamily(QStringLiteral("No Such Face 4711")); // logged once
    EXPECT_EQ(logged.filter(QStringLiteral("No Such Face 4711")).size(), 1);
    SetFontLog(nullptr);
}

// A style file with a number beyond its field is refused (no cast of 1e19 to an integer);
// the largest value of a field is read as it stands.
TEST(TextStyleFile, NumbersBeyondTheirFieldRefuseTheFile) {
    QTemporaryDir dir;
    auto write = [&](const QByteArray& json) {
        const QString path = dir.filePath("style.json");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(json);
        return path;
    };
    QList<textctrl::TextWndRecord> out;
    for (const char* field : {"\"fontSize\":1e19", "\"motion\":-3e9", "\"bold\":1e300"}) {
        const QString path = write(QByteArray(R"({"texts":[{"text":"A","style":{)") + field + "}}]}");
        EXPECT_FALSE(textctrl::ReadTextStyleFile(path, out)) << field;
        EXPECT_TRUE(out.isEmpty()) << field;
    }
    ASSERT_TRUE(textctrl::ReadTextStyleFile(
        write(R"({"texts":[{"text":"A","style":{"fontSize":2147483647}}]})"), out));
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].param.nFontSize, 2147483647);
}

// A long line wraps at the picture's width: its letters keep their size (a line too long for the
// box used to be scaled down to a hairline) and the text takes several lines.
TEST_F(TextRender, ALongLineWrapsAtTheBoxWidth) {
    const QImage word = RenderText(textParam(QStringLiteral("Wrap")), QSize(600, 240));
    const QImage line = RenderText(
        textParam(QStringLiteral("Wrap this line which is much too long to stand in one row of the box")),
        QSize(600, 240));
    const Ink w = inkOf(word), l = inkOf(line);
    ASSERT_GT(w.box.height(), 20);
    EXPECT_GT(l.box.height(), 2 * w.box.height()) << "more than one line";
    EXPECT_GT(l.box.width(), 400) << "lines as wide as the box";
    EXPECT_TRUE(QRect(0, 0, 600, 240).contains(l.box));
    // One word wider than the box alone is broken inside, never cut.
    const QImage one = RenderText(textParam(QString(40, QLatin1Char('W'))), QSize(600, 240));
    EXPECT_TRUE(QRect(0, 0, 600, 240).contains(inkOf(one).box));
    EXPECT_GT(inkOf(one).box.height(), w.box.height());
    // Too much for the box even wrapped: smaller letters, still all inside.
    const QImage flood = RenderText(
        textParam(QString(60, QLatin1Char(' ')).replace(QLatin1String(" "), QLatin1String("word "))),
        QSize(600, 240));
    EXPECT_TRUE(QRect(0, 0, 600, 240).contains(inkOf(flood).box));
    EXPECT_GT(inkOf(flood).box.height(), 120);
}

// Subtitle markup styles the words it wraps; the tags are not drawn.
TEST_F(TextRender, MarkupStylesTheWordsItWraps) {
    const struct {
        const char* marked;
        const char* plain;
        int bold, italic, underline;
    } same[] = {
        {"<b>Bold words</b>", "Bold words", 1, 0, 0},
        {"<I>Leaning</I>", "Leaning", 0, 1, 0},
        {"<u>under</u>", "under", 0, 0, 1},
        {"<font color=\"#FFFFFF\">white</font>", "white", 0, 0, 0},
        {"<font face=\"x\">no colour</font>", "no colour", 0, 0, 0},
    };
    for (const auto& c : same) {
        RD_VE_TEXT_PARAM marked = textParam(QString::fromUtf8(c.marked));
        marked.clrText = 0xFFFFFF;
        RD_VE_TEXT_PARAM plain = textParam(QString::fromUtf8(c.plain));
        plain.clrText = 0xFFFFFF;
        plain.nBold = c.bold;
        plain.nItalic = c.italic;
        plain.nUnderLine = c.underline;
        EXPECT_EQ(RenderText(marked, QSize(500, 100)), RenderText(plain, QSize(500, 100))) << c.marked;
    }
    // A coloured part in its colour, the rest in the text's own.
    RD_VE_TEXT_PARAM p = textParam(QStringLiteral("plain <font color=\"#ff0000\">RED</font> plain"));
    p.clrText = 0xFFFFFF;
    p.nStrokeSize = 0;
    p.nShadow = 0;
    const QImage img = RenderText(p, QSize(600, 100));
    EXPECT_GT(countColour(img, Qt::red), 100);
    EXPECT_GT(countColour(img, Qt::white), 100);
    // Tags the drawing does not know are not drawn, whatever their form.
    for (const char* hidden : {"</xyz>plain words<br>", "<b x>plain words</b>", "<span>plain</span> words"})
        EXPECT_EQ(RenderText(textParam(QString::fromUtf8(hidden)), QSize(500, 100)),
                  RenderText(textParam(QStringLiteral("plain words")), QSize(500, 100)))
            << hidden;
    // A struck part has a line through it: ink the plain words lack, across the words' middle.
    RD_VE_TEXT_PARAM plainStrike = textParam(QStringLiteral("ooooo"));
    plainStrike.nStrokeSize = 0;
    plainStrike.nShadow = 0;
    RD_VE_TEXT_PARAM struck = plainStrike;
    SetParamText(struck, QStringLiteral("<s>ooooo</s>"));
    for (const char* form : {"<s>ooooo</s>", "< s>ooooo< / s >"}) {
        SetParamText(struck, QString::fromUtf8(form));
        const QImage a = RenderText(plainStrike, QSize(500, 100)).convertToFormat(QImage::Format_ARGB32);
        const QImage b = RenderText(struck, QSize(500, 100)).convertToFormat(QImage::Format_ARGB32);
        const QRect box = inkOf(a).box;
        ASSERT_FALSE(box.isEmpty());
        // The row through the letters' middle: the plain o's are hollow there, the struck ones full.
        auto inked = [&](const QImage& img) {
            int best = 0;
            for (int y = box.top(); y <= box.bottom(); ++y) {
                int n = 0;
                for (int x = box.left(); x <= box.right(); ++x)
                    n += qAlpha(img.pixel(x, y)) > 128;
                best = std::max(best, n);
            }
            return best;
        };
        EXPECT_GT(inked(b), box.width() * 9 / 10) << form;
        EXPECT_LT(inked(a), box.width() * 9 / 10) << form;
    }
    // Words from a subtitle file end their lines with CR LF: two lines, no mark for the CR.
    EXPECT_EQ(RenderText(textParam(QStringLiteral("one\r\ntwo")), QSize(300, 200)),
              RenderText(textParam(QStringLiteral("one\ntwo")), QSize(300, 200)));
}

// A bold text stays bold at every size it is drawn at: the player's picture and the export's
// full-frame picture of one text differ only in scale.
TEST_F(TextRender, BoldStaysBoldAtEverySize) {
    RD_VE_TEXT_PARAM p = textParam(QStringLiteral("Hello Vantelo"));
    p.nFontSize = 72;
    p.nStrokeSize = 0;
    p.nShadow = 0;
    RD_VE_TEXT_PARAM bold = p;
    bold.nBold = 1;
    for (const double scale : {0.33, 0.5, 1.0, 1.5}) {
        const QSize size(int(1280 * scale), int(216 * scale));
        const double regular = double(inkOf(RenderText(p, size, scale)).count);
        const double heavy = double(inkOf(RenderText(bold, size, scale)).count);
        EXPECT_GT(heavy / regular, 1.12) << "scale " << scale;
    }
}

namespace {

// Heights of the bands of inked rows (the drawn lines of a text), top to bottom.
QList<int> lineBands(const QImage& src) {
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    QList<int> bands;
    int run = 0;
    for (int y = 0; y <= img.height(); ++y) {
        bool ink = false;
        for (int x = 0; y < img.height() && x < img.width() && !ink; ++x)
            ink = qAlpha(img.pixel(x, y)) > 0;
        if (ink) {
            ++run;
        } else if (run > 0) {
            bands.append(run);
            run = 0;
        }
    }
    return bands;
}

int tallest(const QList<int>& bands) {
    return bands.isEmpty() ? 0 : *std::max_element(bands.begin(), bands.end());
}

QString repeatedTo(const QString& unit, int length) {
    QString s;
    while (s.size() < length)
        s += unit;
    return s.left(length);
}

} // namespace

// A subtitle's words in its style's box (a strip at the frame's foot) keep a readable size
// however long the cue: they wrap, Latin at spaces and Chinese between any two characters, shrink
// no further than the readable size and, when still too many, are cut after the last line the
// box holds. The picture is the box at the frame's size, inside the frame, with all its ink.
TEST_F(TextRender, ALongCueKeepsAReadableSizeInItsBox) {
    const QRectF box(QPointF(0.1, 0.84), QPointF(0.9, 0.96)); // the subtitle style's box
    const QString latin = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    const QString chinese = QStringLiteral("字幕的文字太长的时候要换行而不是缩小，");
    RD_VE_TEXT_PARAM style = DefaultTextWnd().param;
    style.nFontSize = 28;
    style.nStrokeSize = 0; // lines apart from one another, to be measured
    style.nShadow = 0;
    for (const QSize frame : {QSize(1280, 720), QSize(640, 360), QSize(1920, 1080)}) {
        const double scale = TextFontScale(frame);
        // The tallest line of a sample of each script at the readable size, on one line.
        auto floorBand = [&](const QString& unit) {
            RD_VE_TEXT_PARAM p = style;
            p.nFontSize = int(kReadableTextPixels);
            SetParamText(p, unit.left(12));
            return tallest(lineBands(RenderText(p, QSize(frame.width(), frame.height() / 2), scale)));
        };
        const int latinFloor = floorBand(latin), chineseFloor = floorBand(chinese);
        ASSERT_GT(latinFloor, 5);
        ASSERT_GT(chineseFloor, 5);
        for (const int length : {20, 300, 900, 2000})
            for (const bool cjk : {false, true}) {
                SCOPED_TRACE(testing::Message() << frame.width() << "x" << frame.height() << " " << length
                                                << (cjk ? " chinese" : " latin"));
                RD_VE_TEXT_PARAM p = style;
                SetParamText(p, repeatedTo(cjk ? chinese : latin, length));
                const QImage img = RenderTextForFrame(p, box, frame);
                EXPECT_EQ(img.size(), TextPictureSize(box, frame));
                EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(frame))
                                .contains(QRectF(box.left() * frame.width(), box.top() * frame.height(),
                                                 img.width(), img.height())));
                const Ink ink = inkOf(img);
                ASSERT_GT(ink.count, 0);
                EXPECT_TRUE(img.rect().contains(ink.box));
                const QList<int> bands = lineBands(img);
                const int floor = cjk ? chineseFloor : latinFloor;
                // Every full line at least as tall as the sample at the readable size (a pixel of
                // rounding allowed); the last line may hold only low letters or the ellipsis.
                for (int i = 0; i + 1 < bands.size(); ++i)
                    EXPECT_GE(bands[i], floor - 1) << "line " << i;
                EXPECT_GE(tallest(bands), floor - 1);
                EXPECT_LT(tallest(bands), 2 * floor) << "lines drawn apart";
                if (length == 20) {
                    EXPECT_FALSE(TextIsCutForFrame(p, box, frame));
                } else if (length >= 900) {
                    EXPECT_TRUE(TextIsCutForFrame(p, box, frame)) << "too many words for the box";
                }
                // Cut or not, the box holds no more lines than fit at the readable size.
                EXPECT_LE(bands.size() * floor, img.height());
            }
    }
}

// Words cut for want of room end in an ellipsis after the last line the box holds; a text that
// fits is drawn whole, without one.
TEST_F(TextRender, CutWordsEndInAnEllipsis) {
    RD_VE_TEXT_PARAM p = textParam(QString());
    p.nFontSize = int(kReadableTextPixels); // drawn at its own size, not smaller
    p.nStrokeSize = 0;
    p.nShadow = 0;
    const QSize size(400, 50); // two lines
    SetParamText(p, repeatedTo(QStringLiteral("many words "), 400));
    EXPECT_TRUE(TextIsCut(p, size));
    // The cut text is drawn as its first lines with an ellipsis: the same picture as those words
    // and the ellipsis alone, which fit.
    const QImage cut = RenderText(p, size);
    bool found = false;
    for (int n = 1; n < 120 && !found; ++n) {
        RD_VE_TEXT_PARAM shown = p;
        SetParamText(shown, repeatedTo(QStringLiteral("many words "), n).trimmed() + QChar(0x2026));
        if (!TextIsCut(shown, size) && RenderText(shown, size) == cut)
            found = true;
    }
    EXPECT_TRUE(found) << "the first words and an ellipsis";
    SetParamText(p, QStringLiteral("many words"));
    EXPECT_FALSE(TextIsCut(p, size));
}

} // namespace TextRenderTest_cpp
