// Window sets made from style files: the call surface (counts, rectangles, records, angles,
// pictures), and the overlay driven with the mouse and the keyboard.
#include "support/QtTestApp.h"
#include "textctrl/TextCtrl.h"
#include "textctrl/TextRender.h"
#include "textctrl/TextWndOverlay.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace TextWndTest_cpp {

namespace {

// Returns the path of a file ready to be read: the QFile is closed, and so flushed, when it goes
// out of scope on return. WriteOnly truncates, so writing the same name again replaces the old
// content.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& json) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(json);
    return path;
}

// Each showRect holds left, top, right and bottom as fractions of the frame. The first is 0.8 wide
// and 0.2 high, the second 0.2 wide and 0.3 high; the pixel sizes and mouse positions in the tests
// below are worked out from these numbers, so changing them here breaks those tests.
const QByteArray kTwoTexts = R"({"ver":1,"name":"two","texts":[
 {"text":"Title","style":{"fontSize":48,"fontColor":[255,0,0],"alignment":"left","bold":1,"showRect":[0.1,0.1,0.9,0.3]}},
 {"text":"","type":1,"rectColor":[0,0,255],"angle":30,"style":{"alpha":0.5,"showRect":[0.2,0.6,0.4,0.9]}}]})";

// The style stands at the top level with no "texts" array around it, the second form that
// CreateTextWnd has to accept.
const QByteArray kSubtitleStyle =
    R"({"ver":1,"thumb":"","name":"s","style":{"fontSize":30,"fontColor":[1,2,3],"alignment":"right",
 "strokeWidth":2,"strokeColor":[9,8,7],"alpha":0.75,"delay":1.5,"duration":2,"underLine":1,"showRect":[0,0.8,1,1]}})";

// Each test gets a new fixture and with it its own directory, so the two.json of one test never
// meets that of another. The directory is removed with the fixture.
struct TextWnd : ::testing::Test {
    void SetUp() override { EnsureTestApp(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(TextWnd, WindowCountFollowsTheStyleFileAndBadFilesMakeNoSet) {
    HTEXTWND two = CreateTextWnd(nullptr, 16, 9, writeFile(dir, "two.json", kTwoTexts), 0, 1);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(TextWndGetWindowCount(two), 2);
    RD_VE_TEXT_PARAM p{};
    ASSERT_TRUE(TextWndGetTextParam(two, 0, &p));
    EXPECT_EQ(textctrl::ParamText(p), QStringLiteral("Title"));
    // The file lists red, green, blue, while the record keeps red in the lowest byte: [255,0,0]
    // reads back as 0x0000FF, and [1,2,3] further down as 0x030201.
    EXPECT_EQ(p.clrText, 0x0000FFu);
    EXPECT_EQ(p.nAlignment, 0);
    ASSERT_TRUE(TextWndGetTextParam(two, 1, &p));
    EXPECT_EQ(p.nType, 1);
    // The index is the text's place in the file's array, counted from 0.
    EXPECT_EQ(p.nIndex, 1);
    EXPECT_DOUBLE_EQ(TextWndGetAngle(two, 1), 30.0);
    DestoryTextWnd(two);

    // A subtitle style file is a style file with one window.
    HTEXTWND one = CreateTextWnd(nullptr, 16, 9, writeFile(dir, "sub.json", kSubtitleStyle), 0, 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(TextWndGetWindowCount(one), 1);
    ASSERT_TRUE(TextWndGetTextParam(one, 0, &p));
    EXPECT_EQ(p.nFontSize, 30);
    EXPECT_EQ(p.clrText, 0x030201u);
    EXPECT_EQ(p.nAlignment, 2);
    EXPECT_EQ(p.nStrokeSize, 2);
    EXPECT_DOUBLE_EQ(p.dbTranspancy, 0.75);
    EXPECT_DOUBLE_EQ(p.dbDelayTime, 1.5);
    EXPECT_EQ(p.nUnderLine, 1);
    double l, t, r, b;
    ASSERT_TRUE(TextWndGetShowRect(one, 0, &l, &t, &r, &b));
    EXPECT_DOUBLE_EQ(t, 0.8);
    DestoryTextWnd(one);

    // Three ways to fail: no file, text that is not JSON, and valid JSON with neither "texts" nor
    // "style". Each gives a null handle, so there is nothing to destroy.
    EXPECT_EQ(CreateTextWnd(nullptr, 16, 9, dir.filePath("missing.json"), 0, 1), nullptr);
    EXPECT_EQ(CreateTextWnd(nullptr, 16, 9, writeFile(dir, "bad.json", "{not json"), 0, 1), nullptr);
    EXPECT_EQ(CreateTextWnd(nullptr, 16, 9, writeFile(dir, "none.json", R"({"ver":1})"), 0, 1), nullptr);
}

TEST_F(TextWnd, RectanglesRecordsAndAnglesRoundTripAndBadCallsFail) {
    HTEXTWND h = CreateTextWnd(nullptr, 16, 9, writeFile(dir, "two.json", kTwoTexts), 0, 1);
    ASSERT_NE(h, nullptr);
    // Halves, quarters and eighths are exact in binary, so the rectangle read back can be compared
    // without a tolerance.
    ASSERT_TRUE(TextWndSetShowRect(h, 0, 0.25, 0.125, 0.75, 0.5));
    double l, t, r, b;
    ASSERT_TRUE(TextWndGetShowRect(h, 0, &l, &t, &r, &b));
    EXPECT_EQ(QRectF(QPointF(l, t), QPointF(r, b)), QRectF(QPointF(0.25, 0.125), QPointF(0.75, 0.5)));
    EXPECT_FALSE(TextWndSetShowRect(h, 0, 0.5, 0.5, 0.4, 0.6)); // inverted: refused, kept
    ASSERT_TRUE(TextWndGetShowRect(h, 0, &l, &t, &r, &b));
    EXPECT_DOUBLE_EQ(l, 0.25);

    RD_VE_TEXT_PARAM p{};
    textctrl::SetParamText(p, QStringLiteral("新的"));
    p.nFontSize = 77;
    ASSERT_TRUE(TextWndUpdateTextParam(h, 0, p));
    RD_VE_TEXT_PARAM back{};
    ASSERT_TRUE(TextWndGetTextParam(h, 0, &back));
    // The whole record is compared, so fields left at zero must come back untouched too, not just
    // the words and the size. The zero nIndex in p agrees with window 0.
    EXPECT_EQ(std::memcmp(&p, &back, sizeof p), 0);
    // Replaces the words alone; the font size of 77 from the record stored before must survive.
    ASSERT_TRUE(TextWndUpdateText(h, 0, QStringLiteral("typed")));
    ASSERT_TRUE(TextWndGetTextParam(h, 0, &back));
    EXPECT_EQ(textctrl::ParamText(back), QStringLiteral("typed"));
    EXPECT_EQ(back.nFontSize, 77);
    // A negative angle is handed back as it was given, not turned into 315.
    ASSERT_TRUE(TextWndUpdateAngle(h, 0, -45));
    EXPECT_DOUBLE_EQ(TextWndGetAngle(h, 0), -45);

    // The set has windows 0 and 1, so these are the nearest bad indexes on either side.
    for (int bad : {-1, 2})
        EXPECT_FALSE(TextWndShow(h, bad, 1)) << bad;
    EXPECT_FALSE(TextWndGetTextParam(h, 5, &back));
    EXPECT_FALSE(TextWndGetShowRect(nullptr, 0, &l, &t, &r, &b));
    EXPECT_EQ(TextWndGetWindowCount(nullptr), 0);
    DestoryTextWnd(h);
}

TEST_F(TextWnd, SavedPicturesHaveTheWindowAndTheFrameSizes) {
    QWidget parent;
    parent.resize(640, 360);
    HTEXTWND h = CreateTextWnd(&parent, 16, 9, writeFile(dir, "two.json", kTwoTexts), 0, 1);
    ASSERT_NE(h, nullptr);
    // A path longer than 1024 characters is written whole.
    QString small = dir.path();
    // Five names of 220 characters, each with its slash, add 1105 characters, which passes 1024
    // whatever the temporary directory is called. The test makes none of these directories, so
    // saving has to create them.
    for (char c : {'d', 'e', 'f', 'g', 'h'})
        small += QLatin1Char('/') + QString(220, QLatin1Char(c)); // each name within the file system's limit
    small += QStringLiteral("/text.png");
    ASSERT_GT(small.size(), 1024);
    // The save call is given a variable, not a constant; this copy shows that the path comes back
    // unchanged.
    const QString asked = small;
    ASSERT_TRUE(TextWndSaveImage(h, 0, small));
    EXPECT_EQ(small, asked);
    EXPECT_EQ(QImageReader(small).size(), QSize(512, 72)); // 0.8 × 640, 0.2 × 360

    QString big = dir.filePath("big.png");
    ASSERT_TRUE(TextWndSaveImage2(h, 0, big, 1920, 1080));
    // The size comes from the frame passed in, not from the 640 × 360 parent: 0.8 × 1920 = 1536
    // and 0.2 × 1080 = 216.
    EXPECT_EQ(QImageReader(big).size(), QSize(1536, 216));
    // The box at half opacity: blue, alpha about 128.
    QString box = dir.filePath("box.png");
    ASSERT_TRUE(TextWndSaveImage2(h, 1, box, 200, 100));
    // This format is not premultiplied, so the blue read below is not scaled down by the half
    // alpha.
    const QImage boxImg = QImage(box).convertToFormat(QImage::Format_ARGB32);
    // 0.2 × 200 by 0.3 × 100. The window's angle of 30 does not enlarge the picture.
    ASSERT_EQ(boxImg.size(), QSize(40, 30));
    EXPECT_NEAR(qAlpha(boxImg.pixel(20, 15)), 128, 3); // the centre stays inside a rotated box
    EXPECT_GT(qBlue(boxImg.pixel(20, 15)), 100);
    QString none = dir.filePath("none.png");
    // A frame with no width is refused.
    EXPECT_FALSE(TextWndSaveImage2(h, 0, none, 0, 1080));
    DestoryTextWnd(h);
}

namespace {
// Records what the callbacks report. A test passes its address as the user pointer, so it must
// live until the set is destroyed. The answer field is what onChange returns, and a test may
// change it between two drags.
struct Events {
    QList<int> focus;
    QStringList texts;
    QList<QRectF> moves;
    QList<int> mouseUps;
    int32_t answer = 1;
};
void onFocus(int32_t i, void* u) {
    static_cast<Events*>(u)->focus << i;
}
// Copies the characters up to the closing zero, so nothing depends on the pointer after the call.
void onText(int32_t, const char16_t* text, void* u) {
    static_cast<Events*>(u)->texts << QString::fromUtf16(text);
}
// Only calls flagged as moves are recorded, but every call gets the current answer.
int32_t onChange(int32_t, uint8_t moved, double l, double t, double r, double b, void* u) {
    auto* e = static_cast<Events*>(u);
    if (moved)
        e->moves << QRectF(QPointF(l, t), QPointF(r, b));
    return e->answer;
}
// Keeps event 1 alone, which arrives once for a press, move and release; other events are dropped.
void onMouse(int32_t i, uint8_t event, int32_t, int32_t, void* u) {
    if (event == 1)
        static_cast<Events*>(u)->mouseUps << i;
}
} // namespace

TEST_F(TextWnd, OverlayMovesTypesAndReportsToTheCallbacks) {
    QWidget parent;
    parent.resize(800, 450);
    parent.show();
    HTEXTWND h = CreateTextWnd(&parent, 16, 9, writeFile(dir, "two.json", kTwoTexts), 0, 0);
    ASSERT_NE(h, nullptr);
    Events ev;
    TextWndSetFocusEventFun(h, onFocus, &ev);
    TextWndSetTextChangeEventFun(h, onText, &ev);
    TextWndSetChangeEventFun(h, onChange, &ev);
    TextWndSetMouseEventFun(h, onMouse, &ev);
    textctrl::TextWndOverlay* overlay = h->Overlay();
    ASSERT_NE(overlay, nullptr);
    // The overlay covers its parent exactly, so the mouse positions below are fractions of 800 ×
    // 450.
    EXPECT_EQ(overlay->geometry(), parent.rect());

    // Window 0 spans 80..720 × 45..135: press inside, drag 80 right and 45 down.
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(400, 90));
    EXPECT_EQ(ev.focus, QList<int>{0});
    QTest::mouseMove(overlay, QPoint(480, 135));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(480, 135));
    ASSERT_FALSE(ev.moves.isEmpty());
    // 80 of 800 pixels and 45 of 450 are both 0.1, added to a start of 0.1.
    EXPECT_NEAR(ev.moves.last().left(), 0.2, 1e-9);
    EXPECT_NEAR(ev.moves.last().top(), 0.2, 1e-9);
    EXPECT_EQ(ev.mouseUps, QList<int>{0});
    double l, t, r, b;
    TextWndGetShowRect(h, 0, &l, &t, &r, &b);
    EXPECT_NEAR(l, 0.2, 1e-9); // the callback answered 1: the set keeps the dragged rectangle

    // Answering 0 leaves the placing to the callback: the rectangle stays.
    ev.answer = 0;
    // The window now spans 160..800 × 90..180, so this press is inside it. Had the set applied the
    // drag of 80 pixels, the left edge would be at 0.3.
    QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(480, 135));
    QTest::mouseMove(overlay, QPoint(560, 135));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(560, 135));
    TextWndGetShowRect(h, 0, &l, &t, &r, &b);
    EXPECT_NEAR(l, 0.2, 1e-9);

    // Typing into the focused window.
    overlay->setFocus();
    QTest::keyClicks(overlay, QStringLiteral("ab"));
    QTest::keyClick(overlay, Qt::Key_Backspace);
    // One report for each key, each with the whole text: "Titlea", "Titleab", then "Titlea" after
    // the Backspace.
    ASSERT_EQ(ev.texts.size(), 3);
    EXPECT_EQ(ev.texts.last(), QStringLiteral("Titlea"));

    // A click on no window takes the focus away.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(790, 440));
    EXPECT_EQ(ev.focus.last(), -1);

    // The overlay follows its parent's size.
    parent.resize(640, 360);
    QTRY_COMPARE(overlay->size(), QSize(640, 360));
    DestoryTextWnd(h);
    // No event loop runs between the two lines, so the overlay must be deleted at once and not
    // later.
    EXPECT_TRUE(parent.findChildren<textctrl::TextWndOverlay*>().isEmpty());
}

TEST_F(TextWnd, TheFocusedTextShowsABlinkingCaretAfterItsLastCharacter) {
    QWidget parent;
    parent.resize(800, 450);
    parent.show();
    HTEXTWND h = CreateTextWnd(&parent, 16, 9, writeFile(dir, "two.json", kTwoTexts), 0, 0);
    ASSERT_NE(h, nullptr);
    textctrl::TextWndOverlay* overlay = h->Overlay();
    EXPECT_TRUE(overlay->CaretLine().isNull()) << "no focus, no caret";
    TextWndSetFocusStatus(h, 1, 1);
    EXPECT_TRUE(overlay->CaretLine().isNull()) << "a coloured box takes no typing";

    TextWndSetFocusStatus(h, 0, 1);
    const QRectF rc = overlay->PixelRect(0);
    const QLineF caret = overlay->CaretLine();
    ASSERT_FALSE(caret.isNull());
    // The rectangle is widened by a pixel because a caret may stand on its very edge.
    EXPECT_TRUE(rc.adjusted(-1, -1, 1, 1).contains(caret.p1()));
    EXPECT_TRUE(rc.adjusted(-1, -1, 1, 1).contains(caret.p2()));
    EXPECT_EQ(caret.dx(), 0) << "upright beside the text";

    // Drawn in the overlay: the caret's column holds white pixels in one of its blink phases.
    auto caretDrawn = [&] {
        const QImage img = overlay->grab().toImage();
        const int x = qRound(overlay->CaretLine().x1());
        for (int y = qRound(caret.y1()) + 2; y < qRound(caret.y2()) - 2; ++y)
            for (int dx : {-1, 0, 1})
                if (img.pixelColor(x + dx, y) == QColor(Qt::white))
                    return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(overlay->CaretShown() && caretDrawn(), 3000);
    // Waiting for the hidden phase also prepares the check after typing, which expects the caret
    // to be visible again.
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->CaretShown(), 3000); // it blinks

    // Typing moves it right (left-aligned text); an emptied text keeps a caret.
    overlay->setFocus();
    const double before = overlay->CaretLine().x1();
    QTest::keyClicks(overlay, QStringLiteral("MM"));
    EXPECT_GT(overlay->CaretLine().x1(), before);
    EXPECT_TRUE(overlay->CaretShown()) << "shown again at once after typing";
    // "TitleMM" has seven characters, so the eighth Backspace meets an empty text.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(overlay, Qt::Key_Backspace);
    EXPECT_FALSE(overlay->CaretLine().isNull());
    DestoryTextWnd(h);
}

TEST_F(TextWnd, TurningATextBetweenRowsAndColumnsTurnsItsWindow) {
    HTEXTWND h = CreateTextWnd(nullptr, 16, 9, writeFile(dir, "two.json", kTwoTexts), 0, 1);
    ASSERT_NE(h, nullptr);
    const QSize frame = h->Frame();
    RD_VE_TEXT_PARAM p{};
    ASSERT_TRUE(TextWndGetTextParam(h, 0, &p));
    double l, t, r, b;
    TextWndGetShowRect(h, 0, &l, &t, &r, &b);
    // The sides are compared in pixels, as fractions of width and height have different units. In
    // a frame of 1600 × 900 the window is 1280 × 180; turned, it is 180 × 1280, or 0.1125 by about
    // 1.42. The height is thus not clamped to the frame.
    const double w = (r - l) * frame.width(), ht = (b - t) * frame.height();
    p.nVertical = 1;
    ASSERT_TRUE(TextWndUpdateTextParam(h, 0, p));
    double l2, t2, r2, b2;
    TextWndGetShowRect(h, 0, &l2, &t2, &r2, &b2);
    EXPECT_NEAR((r2 - l2) * frame.width(), ht, 1e-6);
    EXPECT_NEAR((b2 - t2) * frame.height(), w, 1e-6);
    // The top left corner is the fixed point of the turn.
    EXPECT_DOUBLE_EQ(l2, l);
    EXPECT_DOUBLE_EQ(t2, t);
    // Other changes keep the window's size.
    p.nFontSize = 20;
    // The record still says vertical, as the stored one does: only a change of nVertical turns the
    // window, so sending the same value again must not turn it back.
    ASSERT_TRUE(TextWndUpdateTextParam(h, 0, p));
    double l3, t3, r3, b3;
    TextWndGetShowRect(h, 0, &l3, &t3, &r3, &b3);
    EXPECT_DOUBLE_EQ(r3, r2);
    EXPECT_DOUBLE_EQ(b3, b2);
    DestoryTextWnd(h);
}

} // namespace TextWndTest_cpp
