// The frame that takes in the text-to-voice (and text-to-video) tool's window: its layout around
// the tool's window, its close button asking the tool to close, collapse and restore, and the
// lookup of the tool's window among the session's windows by its titles.
#include "core/DpiScale.h"
#include "startpage/StartPageRules.h"
#include "startpage/TextToVoiceFrm.h"
#include "startpage/ToolCommands.h"
#include "widgets/ForeignWindows.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace TextToVoiceHostTest_cpp {

namespace {

struct TextToVoiceHost : ::testing::Test {
    QWidget owner;
    TfrmTextToVoice* host = nullptr;
    QList<quintptr> asked;
    void SetUp() override {
        // Larger than the offscreen screen and covering it, as the editor does there: the frame
        // stays centred on it (one that hangs off a screen it leaves partly bare is kept on it).
        owner.setGeometry(-100, -50, 1400, 900);
        owner.show();
        host = new TfrmTextToVoice(&owner);
        host->askToolToClose = [this](quintptr id) { asked << id; };
    }
};

} // namespace

TEST_F(TextToVoiceHost, TheToolWindowSitsBelowTheTitleRowAndTheFrameTakesItsSize) {
    auto* tool = new QWindow;
    host->EmbedToolWindow(0x4200007, tool, QSize(520, 360));
    host->ShowModal(QStringLiteral("Text to voice"));
    const int title = ScaleByDpi(34);
    EXPECT_EQ(TfrmTextToVoice::TitleHeight(), title);
    EXPECT_EQ(host->size(), QSize(520, 360 + title));
    ASSERT_TRUE(host->toolContainer());
    EXPECT_EQ(host->toolContainer()->geometry(), QRect(0, title, 520, 360));
    EXPECT_EQ(host->toolWindow(), quintptr(0x4200007));
    // Title at the top left, the close button anchored to the top right corner.
    EXPECT_EQ(host->lblTitle->text(), QStringLiteral("Text to voice"));
    EXPECT_EQ(host->lblTitle->pos(), QPoint(ScaleByDpi(8), ScaleByDpi(8)));
    EXPECT_EQ(host->btnFrmClose->geometry(),
              QRect(520 - ScaleByDpi(29), ScaleByDpi(10), ScaleByDpi(14), ScaleByDpi(14)));
    EXPECT_TRUE(host->lblTitle->geometry().bottom() < title) << "the title stays above the tool";
    // A borderless frame, modal over its owner and centred on it.
    EXPECT_TRUE(host->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(host->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->pos(), owner.geometry().topLeft() + QPoint((owner.width() - host->width()) / 2,
                                                               (owner.height() - host->height()) / 2));
    EXPECT_EQ(host->oldSize(), host->size());
}

TEST_F(TextToVoiceHost, TheCloseButtonAsksTheToolToCloseAndClosesTheFrame) {
    host->EmbedToolWindow(77, new QWindow, QSize(400, 300));
    host->ShowModal(QString());
    ASSERT_TRUE(host->isVisible());
    QTest::mouseClick(host->btnFrmClose, Qt::LeftButton, {}, host->btnFrmClose->rect().center());
    EXPECT_EQ(asked, QList<quintptr>({77}));
    EXPECT_FALSE(host->isVisible());
    EXPECT_EQ(host->toolContainer(), nullptr) << "the tool's window is let go with the frame";
    EXPECT_EQ(host->toolWindow(), quintptr(0));
    // Closed without a tool window: nothing to ask.
    host->ShowModal(QString());
    QTest::mouseClick(host->btnFrmClose, Qt::LeftButton, {}, host->btnFrmClose->rect().center());
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(TextToVoiceHost, CollapseAndRestoreBringTheFrameBackAtItsShownSize) {
    host->EmbedToolWindow(5, new QWindow, QSize(600, 400));
    host->ShowModal(QString());
    const QSize shown = host->size();
    host->Collapse(true);
    EXPECT_FALSE(host->isVisible());
    host->resize(10, 10);
    host->Collapse(false);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(host->size(), shown);
    EXPECT_EQ(host->toolContainer()->geometry(), QRect(0, TfrmTextToVoice::TitleHeight(), 600, 400))
        << "the tool's window stays in place";
}

// The tool's window among the session's windows: our tool's own title wins over the other
// titles, whatever the order the window system lists them in; other tools are never taken.
TEST(ToolWindowLookup, TheFirstTitleOfTheListThatAnyWindowCarriesWins) {
    const QList<TForeignWindow> windows = {
        {11, QStringLiteral("Merodin-Text To Audio"), QSize(500, 300)},
        {12, QStringLiteral("Vantelo-文字转语音 (copy)"), QSize(500, 300)},
        {13, QStringLiteral("Vantelo-文字转语音"), QSize(520, 360)},
        {14, QStringLiteral("Vantelo-文字转语音"), QSize(1, 1)},
        {15, QStringLiteral("Merodin-TextToVideo"), QSize(800, 600)},
    };
    struct Case {
        QList<TForeignWindow> windows;
        int code;
        quintptr expected;
    } cases[] = {
        {windows, sp::kToolText2Voice, 13},           // exact title, the first listed
        {windows.mid(0, 2), sp::kToolText2Voice, 11}, // the second title when the first is absent
        {windows, sp::kToolText2Video, 15},           // text to video's own list
        {windows.mid(0, 4), sp::kToolText2Video, 0},  // none of its titles
        {windows, sp::kToolConvert, 0},               // a tool that is not embedded
        {{{0, QStringLiteral("Vantelo-文字转语音"), {}}}, sp::kToolText2Voice, 0}, // no window id
        {{}, sp::kToolText2Voice, 0},
    };
    for (const Case& c : cases) {
        const TForeignWindow w = PickWindowByTitle(c.windows, sp::ToolWindowTitles(c.code));
        EXPECT_EQ(w.id, c.expected) << "code " << c.code << ", " << c.windows.size() << " windows";
        if (c.expected == 13)
            EXPECT_EQ(w.size, QSize(520, 360));
    }
}

TEST(ToolWindowLookup, WithoutAnX11ScreenNothingIsEmbedded) {
    // Tests run without a screen (offscreen): the tool keeps its own window there.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "an X11 session";
    EXPECT_FALSE(CanEmbedForeignWindows());
    EXPECT_TRUE(ListTopLevelWindows().isEmpty());
    EXPECT_FALSE(ForeignWindowExists(13));
    AskForeignWindowToClose(13); // harmless
}

} // namespace TextToVoiceHostTest_cpp
