/*
 * Pins down the results and captions of message boxes per type, and the arithmetic that places
 * toasts, hints, window shadows and waiting frames. The checks call plain functions with fixed
 * numbers, so no window is opened. Rectangles are compared exactly, and a change of rounding by
 * one pixel fails here.
 */
#include "core/MessageTipTypes.h"
#include "core/OverlayGeometry.h"

#include <gtest/gtest.h>

namespace OverlayRulesTest_cpp {

TEST(MessageTipTypes, ResultsPerTypeAndClosePath) {
    // In each row the close result equals that of the last shown button: 6 with yes alone, 7 for
    // yes and no, 2 where the last button returns 2. The unlisted type 42 gives the same results
    // as MSGTIP_TYPE_YESNOCANCEL.
    struct Case {
        int type;
        bool no, cancel;
        int yes, noRet, cancelRet, close;
    } cases[] = {
        {MSGTIP_TYPE_OK, false, false, 6, 2, 2, 6},        {MSGTIP_TYPE_OKCANCEL, true, false, 1, 2, 2, 2},
        {MSGTIP_TYPE_YESNOCANCEL, true, true, 6, 7, 2, 2}, {MSGTIP_TYPE_YESNO, true, false, 6, 7, 2, 7},
        {MSGTIP_TYPE_CONVERT, true, false, 1, 2, 2, 2},    {42, true, true, 6, 7, 2, 2},
    };
    for (const Case& c : cases) {
        const MessageTipLayout l = MessageTipLayoutFor(c.type);
        EXPECT_EQ(l.noShown, c.no) << c.type;
        EXPECT_EQ(l.cancelShown, c.cancel) << c.type;
        EXPECT_EQ(l.retYes, c.yes) << c.type;
        // The result of a hidden button is not compared, so its value in the table has no effect.
        if (c.no) {
            EXPECT_EQ(l.retNo, c.noRet) << c.type;
        }
        if (c.cancel) {
            EXPECT_EQ(l.retCancel, c.cancelRet) << c.type;
        }
        EXPECT_EQ(l.retClose, c.close) << c.type;
    }
}

TEST(MessageTipTypes, OkCancelCaptionsComeFromTheLanguageFile) {
    const MessageTipLayout l = MessageTipLayoutFor(MSGTIP_TYPE_OKCANCEL);
    EXPECT_EQ(l.yesCaption.section, "frmMessageTip");
    EXPECT_EQ(l.yesCaption.key, "btnOK");
    EXPECT_EQ(l.noCaption.key, "btnCancel");
    EXPECT_TRUE(MessageTipLayoutFor(MSGTIP_TYPE_YESNO).yesCaption.key.isEmpty());
}

TEST(OverlayGeometry, ToastIsCentredInItsOwner) {
    EXPECT_EQ(ToastWidth(111, 74), 185);
    // (1000 - 185) / 2 is 407.5, and the half pixel is dropped.
    EXPECT_EQ(ToastLeft(1000, 185), 407);
}

TEST(OverlayGeometry, HintStaysOnTheDesktop) {
    const QRect desk(0, 0, 1920, 1080);
    // The hint moves but keeps its size: 1920 - 200 gives the left edge 1720.
    EXPECT_EQ(KeepHintOnDesktop(QRect(1850, 100, 200, 30), desk), QRect(1720, 100, 200, 30));
    EXPECT_EQ(KeepHintOnDesktop(QRect(-20, -5, 200, 30), desk), QRect(0, 0, 200, 30));
    EXPECT_EQ(KeepHintOnDesktop(QRect(100, 1070, 200, 30), desk), QRect(100, 1050, 200, 30));
    EXPECT_EQ(KeepHintOnDesktop(QRect(100, 100, 200, 30), desk), QRect(100, 100, 200, 30));
}

TEST(OverlayGeometry, ShadowEdgesTakePixelsOrStretchTheStrip) {
    // Window edges shorter than the picture strip copy pixels one to one.
    QList<PictureSlice> s = ShadowSlices(QSize(100, 100), QSize(80, 70));
    ASSERT_EQ(s.size(), 8);
    EXPECT_EQ(s[1].target, QRect(60, 0, 20, 20));
    // With corners of 20, a width of 80 leaves 80 - 2 * 20 = 40 pixels between them, fewer than
    // the 60 in the strip.
    EXPECT_EQ(s[4].source, QRect(20, 0, 40, 20));
    EXPECT_EQ(s[4].target, QRect(20, 0, 40, 20));
    EXPECT_EQ(s[6].source, QRect(0, 20, 20, 30));
    // Longer edges stretch the whole strip.
    s = ShadowSlices(QSize(100, 100), QSize(412, 192));
    EXPECT_EQ(s[5].source, QRect(20, 80, 60, 20));
    // The 60 pixel strip now fills 412 - 2 * 20 = 372 pixels.
    EXPECT_EQ(s[5].target, QRect(20, 172, 372, 20));
    EXPECT_EQ(s[7].source, QRect(80, 20, 20, 60));
    EXPECT_EQ(s[7].target, QRect(392, 20, 20, 152));
}

TEST(OverlayGeometry, ShadowAlphaAndWaitingFrames) {
    EXPECT_EQ(ShadowAlpha(100), 255);
    EXPECT_EQ(ShadowAlpha(150), 255);
    EXPECT_EQ(ShadowAlpha(-1), 255);
    // 20 percent of 255 is 51; values outside 0 to 100 give full opacity.
    EXPECT_EQ(ShadowAlpha(20), 51);
    EXPECT_EQ(WaitingFrameFile(0), "Loading/loading_00.png");
    EXPECT_EQ(WaitingFrameFile(49), "Loading/loading_49.png");
    int frame = 0;
    QStringList seen;
    // Frames 0 to 49 are followed by 0 again, so 51 steps yield exactly one duplicate name.
    for (int i = 0; i < 51; ++i) {
        seen << WaitingFrameFile(frame);
        frame = NextWaitingFrame(frame);
    }
    EXPECT_EQ(seen.last(), "Loading/loading_00.png");
    EXPECT_EQ(seen.at(49), "Loading/loading_49.png");
    EXPECT_EQ(seen.removeDuplicates(), 1);
}

} // namespace OverlayRulesTest_cpp
