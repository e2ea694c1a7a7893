/*
 * Tests a text label that acts as a second handle for the split button. The lookup table from
 * event and button state to picture and colour is checked first on its own. The widget tests then
 * send the same events through a real button and label, with skin pictures painted in plain
 * colours, so that one pixel tells which file was loaded. The picture folder and the display
 * factor are globals, which the fixture sets before building the widgets and resets afterwards.
 */
#include "timeline/SplitLabel.h"
#include "core/DpiScale.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace SplitLabelTest_cpp {

using namespace tl;

TEST(SplitLabel, LookByEventAndButtonState) {
    struct Case {
        SplitLabelEvent event;
        bool enabled;
        const char* picture;
        // A TColor holds blue in its high byte and red in its low one: 16754786 is 0xFFA862, which
        // the widget tests see as red 62, green A8, blue FF.
        TColor colour;
    };
    const Case cases[] = {
        {SplitLabelEvent::Press, true, "btnSplit_On.png", 16754786},
        {SplitLabelEvent::Enter, true, "btnSplit_On.png", 16766129},
        {SplitLabelEvent::Leave, true, "btnSplit_Normal.png", 10263708},
        {SplitLabelEvent::Press, false, "", 4473924}, // a disabled button keeps its picture
        {SplitLabelEvent::Enter, false, "", 4473924},
        {SplitLabelEvent::Leave, false, "", 4473924},
    };
    for (const Case& c : cases) {
        const SplitLabelLook look = splitLabelLook(c.event, c.enabled);
        EXPECT_EQ(look.picture, QString::fromLatin1(c.picture)) << int(c.event) << c.enabled;
        EXPECT_EQ(look.colour, c.colour) << int(c.event) << c.enabled;
    }
}

namespace {
class SplitLabelWidgets : public ::testing::Test {
protected:
    SplitLabelWidgets() {
        g_fDPI = 1.0;
        // The picture name is appended directly to the folder, hence the closing slash.
        g_strImagesDir = skin.path() + "/";
        solid("btnSplit_Normal.png", 24, Qt::red);
        solid("btnSplit_On.png", 24, Qt::green);
        solid("btnSplit_On@2x.png", 48, Qt::blue);
        btnSplit = new TRdImageButton(&host);
        btnSplit->resize(24, 24);
        lblSplitText = new QLabel(QStringLiteral("分割"), &host);
        lblSplitText->setGeometry(0, 30, 40, 16);
        // Counts the split requests, so a test can tell a click that was passed on from one that
        // was swallowed.
        label = new TSplitLabel(btnSplit, lblSplitText, [this] { ++splits; });
        host.resize(100, 60);
        host.show();
    }
    ~SplitLabelWidgets() override {
        // The folder is deleted with the fixture, so the global must not go on pointing at it for
        // later tests.
        g_strImagesDir.clear();
        g_fDPI = 1.0;
    }
    void solid(const QString& name, int side, QColor colour) {
        QImage img(side, side, QImage::Format_ARGB32);
        img.fill(colour);
        img.save(skin.path() + "/" + name);
    }
    QColor buttonColour() const { return btnSplit->PicNormal().toImage().pixelColor(2, 2); }
    QColor labelColour() const { return lblSplitText->palette().color(QPalette::WindowText); }

    QTemporaryDir skin;
    QWidget host;
    TRdImageButton* btnSplit = nullptr;
    QLabel* lblSplitText = nullptr;
    TSplitLabel* label = nullptr;
    int splits = 0;
};
} // namespace

TEST_F(SplitLabelWidgets, HoverLightsTheButtonAndAClickSplits) {
    label->lblSplitTextMouseEnter();
    EXPECT_EQ(buttonColour(), QColor(Qt::green));
    EXPECT_EQ(labelColour(), QColor(0xB1, 0xD4, 0xFF));
    label->lblSplitTextMouseLeave();
    EXPECT_EQ(buttonColour(), QColor(Qt::red));
    EXPECT_EQ(labelColour(), QColor(0x9C, 0x9C, 0x9C));
    QTest::mouseClick(lblSplitText, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(splits, 1);
    EXPECT_EQ(buttonColour(), QColor(Qt::green)) << "pressed";
    EXPECT_EQ(labelColour(), QColor(0x62, 0xA8, 0xFF));
}

TEST_F(SplitLabelWidgets, DisabledButtonOnlyGreysTheLabel) {
    // Loads the normal picture while the button is still enabled, so there is a known red for the
    // disabled button to keep.
    label->lblSplitTextMouseLeave();
    btnSplit->SetEnabled(false);
    label->lblSplitTextMouseEnter();
    EXPECT_EQ(buttonColour(), QColor(Qt::red));
    EXPECT_EQ(labelColour(), QColor(0x44, 0x44, 0x44));
    QTest::mouseClick(lblSplitText, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(splits, 0);
}

// At factor 1.5 the blue 48-pixel file is chosen, yet its logical size must stay 24 by 24 or it
// would overflow the button.
TEST_F(SplitLabelWidgets, AboveFactorOneTheDoubleSizePictureIsFittedToTheButton) {
    g_fDPI = 1.5;
    label->lblSplitTextMouseEnter();
    EXPECT_EQ(buttonColour(), QColor(Qt::blue));
    EXPECT_EQ(btnSplit->PicNormal().deviceIndependentSize().toSize(), QSize(24, 24));
}

} // namespace SplitLabelTest_cpp
