// The style fields' rules and their one change path, on real text windows (a hidden set).
#include "text/TextStyleModel.h"
#include "support/QtTestApp.h"
#include "textctrl/TextCtrl.h"
#include "textctrl/TextRender.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace TextStyleModelTest_cpp {

using namespace tx;

TEST(TextStyleRules, FieldsAreClampedToTheirRanges) {
    struct Case {
        TextProp prop;
        int typed, stored;
    } const cases[] = {
        {TextProp::Size, 200, 150},    {TextProp::Size, 0, 1},         {TextProp::Size, 150, 150},
        {TextProp::Size, 1, 1},        {TextProp::StrokeSize, 25, 20}, {TextProp::StrokeSize, 0, 0},
        {TextProp::Opacity, 130, 100}, {TextProp::Opacity, 37, 37},    {TextProp::Alignment, 5, 5},
        {TextProp::Alignment, 9, 5},   {TextProp::Bold, 7, 1},         {TextProp::Shadow, 0, 0},
    };
    for (const Case& c : cases) {
        RD_VE_TEXT_PARAM p{};
        SetProp(p, c.prop, c.typed);
        EXPECT_EQ(PropValue(p, c.prop), c.stored) << int(c.prop) << " typed " << c.typed;
    }
    EXPECT_EQ(ClampFontSize(200), 150);
    EXPECT_EQ(ClampFontSize(0), 1);
    EXPECT_EQ(ClampStrokeSize(21), 20);

    RD_VE_TEXT_PARAM p{};
    SetProp(p, TextProp::Alignment, 4); // vertical centre
    EXPECT_EQ(p.nAlignment, 1);
    EXPECT_EQ(p.nVertical, 1);
    EXPECT_FALSE(SetProp(p, TextProp::Alignment, 4)) << "no change reported when already in effect";
    // The font name keeps 63 characters and its terminator; a shorter name leaves no tail behind.
    SetProp(p, TextProp::Font, 0, QString(80, QLatin1Char('F')));
    EXPECT_EQ(textctrl::ParamFontName(p).size(), 63);
    SetProp(p, TextProp::Font, 0, QStringLiteral("Noto Sans"));
    EXPECT_EQ(textctrl::ParamFontName(p), QStringLiteral("Noto Sans"));
}

TEST(TextStyleRules, ATurnedWindowKeepsItsCentreInsideTheFrame) {
    struct Case {
        SLIDE_RECT old;
        double w, h;
        SLIDE_RECT placed;
    } const cases[] = {
        {{0.4f, 0.4f, 0.6f, 0.5f}, 0.1, 0.2, {0.45f, 0.35f, 0.55f, 0.55f}}, // in the middle: centre kept
        {{0.7f, 0.4f, 0.98f, 0.5f}, 0.5, 0.1, {0.5f, 0.4f, 1.0f, 0.5f}},    // near the right edge
        {{0.0f, 0.9f, 0.2f, 1.0f}, 0.1, 0.6, {0.05f, 0.4f, 0.15f, 1.0f}},   // at the foot
        {{0.1f, 0.0f, 0.3f, 0.1f}, 1.4, 0.1, {0.0f, 0.0f, 1.4f, 0.1f}},     // wider than the frame: from 0
    };
    for (const Case& c : cases) {
        const SLIDE_RECT r = KeepCentreInFrame(c.old, c.w, c.h);
        EXPECT_NEAR(r.Left, c.placed.Left, 1e-6);
        EXPECT_NEAR(r.Top, c.placed.Top, 1e-6);
        EXPECT_NEAR(r.Right, c.placed.Right, 1e-6);
        EXPECT_NEAR(r.Bottom, c.placed.Bottom, 1e-6);
    }
}

namespace {

struct StyleModel : ::testing::Test {
    void SetUp() override {
        EnsureTestApp();
        const QString style = dir.filePath(QStringLiteral("style.json"));
        QFile f(style);
        f.open(QIODevice::WriteOnly);
        // A wide text near the right edge of the frame.
        f.write(
            R"({"ver":1,"texts":[{"text":"Edge","style":{"fontSize":40,"showRect":[0.6,0.45,0.98,0.55]}}]})");
        f.close();
        h = CreateTextWnd(nullptr, 1280, 720, style, 0, 1);
        ASSERT_TRUE(h);
    }
    void TearDown() override { DestoryTextWnd(h); }
    TextStyleTarget target() {
        TextStyleTarget t;
        t.valid = [this] { return h != nullptr && index >= 0; };
        t.recordUndo = [this] { ++undoSteps; };
        t.read = [this](RD_VE_TEXT_PARAM& p) { return TextWndGetTextParam(h, index, &p) != 0; };
        t.write = [this](const RD_VE_TEXT_PARAM& p) { return TextWndUpdateTextParam(h, index, p) != 0; };
        t.rect = [this](SLIDE_RECT& rc) {
            double l, tp, r, b;
            if (!TextWndGetShowRect(h, index, &l, &tp, &r, &b))
                return false;
            rc = SLIDE_RECT{float(l), float(tp), float(r), float(b)};
            return true;
        };
        t.setRect = [this](const SLIDE_RECT& rc) {
            return TextWndSetShowRect(h, index, rc.Left, rc.Top, rc.Right, rc.Bottom) != 0;
        };
        t.setAngle = [this](int degrees) { return TextWndUpdateAngle(h, index, degrees) != 0; };
        return t;
    }
    RD_VE_TEXT_PARAM param() {
        RD_VE_TEXT_PARAM p{};
        TextWndGetTextParam(h, 0, &p);
        return p;
    }
    QTemporaryDir dir;
    HTEXTWND h = nullptr;
    int index = 0;
    int undoSteps = 0;
};

} // namespace

TEST_F(StyleModel, EachFieldChangeRecordsItsStepAndReachesTheWindow) {
    TextStyleModel model(target());
    EXPECT_TRUE(model.Change(TextProp::Size, 200));
    EXPECT_EQ(param().nFontSize, 150);
    EXPECT_TRUE(model.Change(TextProp::Bold, 1));
    EXPECT_TRUE(model.Change(TextProp::TextColor, 0x0000FF));
    EXPECT_TRUE(model.Change(TextProp::BoxColor, 0x00FF00)); // recorded like the other colours
    EXPECT_EQ(undoSteps, 4);
    EXPECT_EQ(param().nBold, 1);
    EXPECT_EQ(param().clrText, 0x0000FFu);
    EXPECT_EQ(param().clrRect, 0x00FF00u);

    // A slider drag: one step at the knob's press, none for the moves.
    model.SliderPressed();
    for (int v : {90, 70, 50, 30})
        EXPECT_TRUE(model.Change(TextProp::Opacity, v));
    EXPECT_EQ(undoSteps, 5);
    EXPECT_DOUBLE_EQ(param().dbTranspancy, 0.3);
    EXPECT_TRUE(model.Change(TextProp::Rotation, 45));
    EXPECT_EQ(TextWndGetAngle(h, 0), 45);
    EXPECT_EQ(undoSteps, 5);

    // No focused text: nothing reaches a window and nothing is recorded.
    index = -1;
    EXPECT_FALSE(model.Change(TextProp::Size, 20));
    model.SliderPressed();
    EXPECT_EQ(undoSteps, 5);
    index = 0;
    EXPECT_EQ(param().nFontSize, 150);
}

TEST_F(StyleModel, AlignmentRecordsOnlyARealChangeAndATurnedWindowStaysInTheFrame) {
    TextStyleModel model(target());
    EXPECT_FALSE(model.Change(TextProp::Alignment, PropValue(param(), TextProp::Alignment)));
    EXPECT_EQ(undoSteps, 0) << "the alignment in effect records no step";

    double l0, t0, r0, b0;
    ASSERT_TRUE(TextWndGetShowRect(h, 0, &l0, &t0, &r0, &b0));
    EXPECT_TRUE(model.Change(TextProp::Alignment, 3)); // vertical, top
    EXPECT_EQ(undoSteps, 1);
    EXPECT_EQ(param().nVertical, 1);
    double l, t, r, b;
    ASSERT_TRUE(TextWndGetShowRect(h, 0, &l, &t, &r, &b));
    // The window turned (tall now) around its old centre, and stays inside the frame.
    EXPECT_GT((b - t) * 720, (r - l) * 1280);
    EXPECT_NEAR((l + r) / 2, (l0 + r0) / 2, 1e-4);
    EXPECT_GE(t, 0.0);
    EXPECT_LE(b, 1.0);
    EXPECT_GE(l, 0.0);
    EXPECT_LE(r, 1.0);

    // Back to horizontal near the right edge: wider than the room right of the centre.
    TextWndSetShowRect(h, 0, 0.9, t, 0.98, b);
    EXPECT_TRUE(model.Change(TextProp::Alignment, 2));
    ASSERT_TRUE(TextWndGetShowRect(h, 0, &l, &t, &r, &b));
    EXPECT_EQ(param().nVertical, 0);
    EXPECT_NEAR(r, 1.0, 1e-6);
    EXPECT_GE(l, 0.0);
    EXPECT_GT((r - l) * 1280, (b - t) * 720);
}

} // namespace TextStyleModelTest_cpp
