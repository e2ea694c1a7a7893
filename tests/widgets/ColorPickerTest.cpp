/*
 * Checks the screen colour picker and the colour palette against a fake host that records what
 * they ask of it. The host supplies a window with areas of known colour, and it stores keys,
 * swatch changes and dialog requests so that a test can compare them afterwards. Picker tests
 * first feed a global position to RefreshCapture, then show the picker, which grabs the mouse
 * until a click ends picking. Palette tests construct the popup while the display factor or
 * language global they need is in place, then drive it with mouse events.
 */
#include "core/ColorConvert.h"
#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "support/QtTestApp.h"
#include "widgets/ChromaKeyHost.h"
#include "widgets/ColorPaletteFrm.h"
#include "widgets/DisplayPickColorFrm.h"
#include "widgets/DisplayPickColorValueFrm.h"
#include "widgets/RdImageButton.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace ColorPickerTest_cpp {

namespace {
// The parent owns the returned widget, so callers keep only a plain pointer. Coordinates are
// relative to the parent.
QWidget* colourArea(QWidget* parent, QRect rect, QColor color) {
    auto* w = new QWidget(parent);
    w->setGeometry(rect);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
    // A child widget does not paint its Window colour unless this is set, and the picker would
    // then not find the colour on screen.
    w->setAutoFillBackground(true);
    return w;
}

// A main window: red on the left, blue on the right with a button on it, and a
// panel that picking must block.
class TestHost : public ChromaKeyHost {
public:
    TestHost() {
        // Keeping the window away from the screen corner leaves real screen space for the tests
        // that use positions left of and above it.
        window.setGeometry(200, 150, 400, 300);
        colourArea(&window, QRect(0, 0, 200, 300), Qt::red);
        colourArea(&window, QRect(200, 0, 200, 300), QColor(0, 0, 255));
        button = new QPushButton("press", &window);
        button->setGeometry(250, 100, 100, 40);
        QPalette p = button->palette();
        p.setColor(QPalette::Button, QColor(0, 0, 255));
        button->setPalette(p);
        // Created last, so it lies above the red area it shares its colour with. It covers x 0 to
        // 99 and y 250 to 299, which the picking positions stay out of.
        panel = colourArea(&window, QRect(0, 250, 100, 50), Qt::red);
    }
    QWidget* PickWindow() override { return &window; }
    QList<QWidget*> PickBlockedPanels() override { return {panel}; }
    void SetChromaKey(TColor color) override { keys.push_back(color); }
    void RecoverChromaKey() override { ++recovered; }
    TColor SwatchColor() override { return swatch; }
    void SetSwatchColor(TColor color) override { swatch = color; }
    bool ChooseColor(TColor& color, QWidget*) override {
        // Recorded before the answer is looked at, so a cancelled dialog still shows which colour
        // it was opened with.
        dialogStart = color;
        // An answer of 0 means cancel and leaves color untouched, so this host cannot answer with
        // black.
        if (!dialogAnswer)
            return false;
        color = dialogAnswer;
        return true;
    }

    // Held by value: its destructor deletes the button, the panel and the coloured areas.
    QWidget window;
    QPushButton* button = nullptr;
    QWidget* panel = nullptr;
    std::vector<TColor> keys;
    int recovered = 0;
    TColor swatch = 0x00FF00;
    TColor dialogStart = 0;
    TColor dialogAnswer = 0;
};

class PickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application object has to exist before TestHost, because the host contains a
        // QWidget.
        EnsureTestApp();
        host = std::make_unique<TestHost>();
        host->window.show();
        // The picker reads colours from what is displayed, so the window must be exposed before
        // any capture.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host->window));
        value = std::make_unique<TfrmDisplayPickColorValue>();
        picker = std::make_unique<TfrmDisplayPickColor>(host.get(), value.get());
    }
    // Takes window coordinates; negative ones or ones beyond 400 x 300 give points outside the
    // window.
    QPoint global(int x, int y) const { return host->window.mapToGlobal(QPoint(x, y)); }
    // Puts the picker into its running state: one capture at a window position, then show, after
    // which the picker must hold the mouse grab.
    void startAt(QPoint local) {
        picker->RefreshCapture(global(local.x(), local.y()));
        picker->show();
        ASSERT_EQ(QWidget::mouseGrabber(), picker.get());
    }

    // Members are destroyed in reverse order, so the picker goes before the value window and the
    // host whose pointers it was given.
    std::unique_ptr<TestHost> host;
    std::unique_ptr<TfrmDisplayPickColorValue> value;
    std::unique_ptr<TfrmDisplayPickColor> picker;
};
} // namespace

TEST_F(PickerTest, LoupeReadsTheColourUnderThePointer) {
    picker->RefreshCapture(global(100, 100));
    // The mask drops the alpha byte. Red is 0xFF0000 here but 0x0000FF in the host's swatch,
    // because TColor keeps red in the lowest byte.
    EXPECT_EQ(picker->m_ColorPick & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(host->swatch, 0x0000FFu);
    EXPECT_EQ(value->lblRGB->text(), "255,0,0");
    EXPECT_EQ(value->lblHSL->text(), "0,100,50");
    // Loupe above-left of the pointer, 20 pixels away.
    EXPECT_EQ(picker->pos(), global(100, 100) - QPoint(110 + 20, 110 + 20));
    // Blue area below the button, which ends at y 139.
    picker->RefreshCapture(global(300, 200));
    EXPECT_EQ(value->lblRGB->text(), "0,0,255");
    // Outside the main window nothing moves or changes.
    const QPoint before = picker->pos();
    // x 500 is past the right edge at 400, and the next position is 50 pixels left of the window.
    picker->RefreshCapture(global(500, 50));
    picker->RefreshCapture(global(-50, 50));
    EXPECT_EQ(picker->pos(), before);
    EXPECT_EQ(value->lblRGB->text(), "0,0,255");
}

TEST_F(PickerTest, PickingClickIsSwallowedAndTakesTheColour) {
    QSignalSpy clicked(host->button, &QPushButton::clicked);
    startAt({120, 60});
    EXPECT_FALSE(host->panel->isEnabled());
    EXPECT_TRUE(value->isVisible());
    // Move onto the button and click it: the picker takes the click.
    const QPoint onButton(300, 120);
    // Sent to the window handle rather than to the button, so Qt's own dispatch applies the mouse
    // grab and decides who gets the event.
    QTest::mouseMove(host->window.windowHandle(), onButton);
    QTest::mouseClick(host->window.windowHandle(), Qt::LeftButton, {}, onButton);
    QTRY_VERIFY(picker->isHidden());
    EXPECT_EQ(clicked.count(), 0);
    ASSERT_EQ(host->keys.size(), 1u);
    // The picked ARGB value reaches the host with red and blue swapped: blue 0x0000FF becomes
    // 0xFF0000.
    EXPECT_EQ(host->keys[0], ArgbToColorRef(picker->m_ColorPick));
    // A successful pick sets a key and does not ask for the stored one; the cancelling tests below
    // expect the reverse.
    EXPECT_EQ(host->recovered, 0);
    EXPECT_TRUE(host->panel->isEnabled());
    EXPECT_FALSE(value->isVisible());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // Picking is over: the button answers again.
    QTest::mouseClick(host->button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(PickerTest, RightClickRestoresTheStoredKey) {
    startAt({100, 100});
    QTest::mouseClick(host->window.windowHandle(), Qt::RightButton, {}, QPoint(100, 100));
    QTRY_VERIFY(picker->isHidden());
    EXPECT_TRUE(host->keys.empty());
    EXPECT_EQ(host->recovered, 1);
}

TEST_F(PickerTest, ClickOutsideTheProgramCancels) {
    startAt({100, 100});
    // Built by hand and sent straight to the picker, since the position is outside the window: 40
    // pixels left of and above its corner.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(0, 0), QPointF(global(-40, -40)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picker.get(), &press);
    QTRY_VERIFY(picker->isHidden());
    EXPECT_TRUE(host->keys.empty());
    EXPECT_EQ(host->recovered, 1);
}

TEST(ColorPalette, GeometryFollowsTheDisplayFactor) {
    EnsureTestApp();
    TestHost host;
    {
        // The inner scope destroys this palette before the display factor changes.
        TfrmColorPalette palette(&host);
        EXPECT_EQ(palette.m_arrShape[47]->geometry(), QRect(109, 79, 13, 13));
        EXPECT_EQ(palette.size(), QSize(126, 114));
        EXPECT_EQ(palette.btnSelectColor->geometry(), QRect(3, 96, 88, 18));
        EXPECT_EQ(palette.m_arrColor[8], 0xE2AC6Au);
    }
    const double oldDpi = g_fDPI;
    g_fDPI = 1.5;
    TfrmColorPalette palette(&host);
    // The factor is put back before the checks, so the geometry must already have been fixed
    // during construction.
    g_fDPI = oldDpi;
    // Not simply the unscaled place times 1.5, which would be 163.5 and 118.5. The numbers fit a
    // start of 4 and a step of 15 that are rounded separately: 6 + 7 * 23 = 167 and 6 + 5 * 23 =
    // 121.
    EXPECT_EQ(palette.m_arrShape[47]->geometry(), QRect(167, 121, 20, 20));
    EXPECT_EQ(palette.size(), QSize(193, 165));
    // The button row stays clear of the scaled squares.
    EXPECT_GE(palette.btnSelectColor->y(), 121 + 20);
}

TEST(ColorPalette, SquareSetsTheKeyAndCloses) {
    EnsureTestApp();
    QTemporaryDir dir;
    const QString lang = dir.filePath("English.ini");
    {
        // Leaving this scope closes the file, so its text is on disk before the palette looks for
        // its caption.
        QFile f(lang);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[frmMain]\r\nbtnSelectColor=More colours\r\n");
    }
    const QString oldLang = g_strLangFile;
    g_strLangFile = lang;
    TestHost host;
    host.window.show();
    TfrmColorPalette palette(&host);
    palette.move(host.window.mapToGlobal(QPoint(10, 10)));
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    g_strLangFile = oldLang;
    EXPECT_EQ(palette.btnSelectColor->Caption(), "More colours");
    PaletteSquare* square = palette.m_arrShape[8];
    // Enter and leave are sent directly, so the check does not depend on where the real pointer
    // is. The border turns red, then returns to the square's own colour.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(square->mapToGlobal(QPoint(2, 2))));
    QCoreApplication::sendEvent(square, &enter);
    EXPECT_EQ(square->borderColor(), QColor(Qt::red));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(square, &leave);
    EXPECT_EQ(square->borderColor(), ColorRefToQColor(0xE2AC6A));
    // The right button also counts as a choice; the colour arrives at the host exactly as stored
    // in m_arrColor.
    QTest::mouseClick(square, Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_TRUE(palette.isHidden());
    ASSERT_EQ(host.keys.size(), 1u);
    EXPECT_EQ(host.keys[0], 0xE2AC6Au);
}

TEST(ColorPalette, ClickOutsideClosesWithoutChoosing) {
    EnsureTestApp();
    TestHost host;
    host.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
    TfrmColorPalette palette(&host);
    palette.move(host.window.mapToGlobal(QPoint(10, 10)));
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    // Closing on an outside click relies on the palette being Qt's active popup.
    ASSERT_EQ(QApplication::activePopupWidget(), &palette);
    // Well clear of the palette, which starts at (10, 10) and is 126 x 114 when unscaled.
    QTest::mouseClick(host.window.windowHandle(), Qt::LeftButton, {}, QPoint(300, 250));
    QTRY_VERIFY(palette.isHidden());
    EXPECT_TRUE(host.keys.empty());
}

TEST(ColorPalette, MoreColoursOpensTheDialogAtTheSwatchColour) {
    EnsureTestApp();
    TestHost host;
    host.swatch = 0x123456;
    host.dialogAnswer = 0x654321;
    TfrmColorPalette palette(&host);
    palette.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
    QTest::mouseClick(palette.btnSelectColor, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(palette.isHidden());
    EXPECT_EQ(host.dialogStart, 0x123456u);
    // An accepted dialog colour goes to both the swatch and the key.
    EXPECT_EQ(host.swatch, 0x654321u);
    ASSERT_EQ(host.keys.size(), 1u);
    EXPECT_EQ(host.keys[0], 0x654321u);
    // A cancelled dialog changes nothing.
    host.dialogAnswer = 0;
    // The same palette can be shown again after it has hidden itself. The single key counted below
    // is the one from the first round.
    palette.show();
    QTest::mouseClick(palette.btnSelectColor, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host.keys.size(), 1u);
    EXPECT_EQ(host.swatch, 0x654321u);
}

} // namespace ColorPickerTest_cpp
