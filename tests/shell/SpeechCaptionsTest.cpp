// The captions of the speech buttons in the tool strip and the "new" mark on the text-to-video
// button, in the real main window: their texts and places, the colours the pointer gives them,
// a click on a caption running its button, and the mark hidden by the start-up and by its click.
#include "EditingWindow.h"
#include "ToolFolder.h"

#include "core/DpiScale.h"
#include "startpage/ToolLauncher.h"
#include "timeline/TimelineSkin.h"
#include "timeline/ToolBarLabel.h"
#include "widgets/FormSupport.h"
#include "widgets/RdImageButton.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>

namespace SpeechCaptionsTest_cpp {

using namespace editing;

namespace {

struct SpeechCaptions : EditingWindow {
    static QColor colour(const QLabel* l) { return l->palette().color(QPalette::WindowText); }
    static QColor rgb(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
    static void enter(QWidget* w) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(w->mapToGlobal(QPoint(2, 2))));
        QApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
    static void press(QWidget* w) { QTest::mousePress(w, Qt::LeftButton, {}, QPoint(2, 2)); }
    // The button let go outside the widget: no click.
    static void releaseOutside(QWidget* w) { QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(-5, -5)); }
};

} // namespace

// Hidden captions with the buttons' texts and hints, s(4) right of their buttons. The pointer on
// a button or its caption colours the caption; on the caption it also lights the button's
// picture up; nothing changes while the button is disabled. The speech-to-text caption shows its
// button's state.
TEST_F(SpeechCaptions, CaptionsTakeTheButtonsTextsAndFollowThePointer) {
    struct Case {
        TRdImageButton* button;
        QLabel* label;
        QString text, normal, hover;
    };
    const Case cases[] = {
        {w->btnVoiceToText, w->lblVoiceToText, FormText("frmMain", "btnVoiceToText_Hint"),
         "VoiceToText/voice_text_normal.png", "VoiceToText/voice_text_hover.png"},
        {w->btnTextToVoice, w->lblTextToVoice, FormText("frmStartGuide", "lblFunctionText2Voice"),
         "VoiceToText/text_voice_normal.png", "VoiceToText/text_voice_hover.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ASSERT_TRUE(c.label && c.button);
        EXPECT_EQ(w->findChild<QLabel*>(c.label->objectName()), c.label);
        EXPECT_TRUE(c.label->isHidden());
        EXPECT_FALSE(c.text.isEmpty());
        EXPECT_EQ(c.label->text(), c.text);
        EXPECT_EQ(c.label->toolTip(), c.button->toolTip());
        EXPECT_EQ(c.label->x(), c.button->geometry().right() + 1 + ScaleByDpi(4));
        EXPECT_EQ(colour(c.label), rgb(tl::kToolLabelNormal));

        ASSERT_TRUE(c.button->Enabled());
        enter(c.button);
        EXPECT_EQ(colour(c.label), QColor(0xB1, 0xD4, 0xFF));
        press(c.button);
        EXPECT_EQ(colour(c.label), QColor(0x62, 0xA8, 0xFF));
        releaseOutside(c.button);
        leave(c.button);
        EXPECT_EQ(colour(c.label), QColor(0x9C, 0x9C, 0x9C));

        enter(c.label);
        EXPECT_EQ(colour(c.label), QColor(0xB1, 0xD4, 0xFF));
        if (!UseHighDensityPictures()) {
            EXPECT_EQ(c.button->PicNormal().toImage(), QPixmap(tl::skinFile(c.hover)).toImage());
        }
        press(c.label);
        EXPECT_EQ(colour(c.label), QColor(0x62, 0xA8, 0xFF));
        leave(c.label);
        EXPECT_EQ(colour(c.label), QColor(0x9C, 0x9C, 0x9C));
        if (!UseHighDensityPictures()) {
            EXPECT_EQ(c.button->PicNormal().toImage(), QPixmap(tl::skinFile(c.normal)).toImage());
        }
        releaseOutside(c.label);

        c.button->SetEnabled(false);
        enter(c.button);
        enter(c.label);
        EXPECT_EQ(colour(c.label), QColor(0x9C, 0x9C, 0x9C)) << "a disabled button's caption stays";
        c.button->SetEnabled(true);
    }

    w->btnVoiceToText->SetEnabled(false);
    w->SetOptionBtnStatus();
    EXPECT_EQ(colour(w->lblVoiceToText), QColor(0x44, 0x44, 0x44));
    w->btnVoiceToText->SetEnabled(true);
    w->SetOptionBtnStatus();
    EXPECT_EQ(colour(w->lblVoiceToText), QColor(0x9C, 0x9C, 0x9C));
}

// A click on the text-to-voice caption starts the tool as the button does; not while the button
// is disabled.
TEST_F(SpeechCaptions, AClickOnTheCaptionRunsItsButton) {
    ToolFolder tool(QStringLiteral("sorvane"));
    tool.set("FAKE_TOOL_RESULT_ARG", "3");
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    w->btnTextToVoice->SetEnabled(false);
    QTest::mouseClick(w->lblTextToVoice, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(w->toolLauncher()->busy());
    w->btnTextToVoice->SetEnabled(true);
    QTest::mouseClick(w->lblTextToVoice, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(w->toolLauncher()->busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.args().size() == 4; }, 10000));
    EXPECT_EQ(tool.args()[0], "buildin");
    tool.releaseTool();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->toolLauncher()->busy(); }, 10000));
}

// The mark sits on the text-to-video button's upper right corner with its picture; the start-up
// hides it. Shown again, a click on it runs text to video, which hides it; the settings file
// then says it was clicked.
TEST_F(SpeechCaptions, TheNewMarkSitsOnTheTextToVideoButtonAndItsClickRunsIt) {
    QLabel* mark = w->imgNewCorner;
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->parentWidget(), w->btnText2Video->parentWidget());
    EXPECT_TRUE(mark->isHidden()) << "hidden by the start-up";
    EXPECT_EQ(mark->size(), QSize(ScaleByDpi(22), ScaleByDpi(11)));
    ASSERT_FALSE(mark->pixmap().isNull());
    const QRect button = w->btnText2Video->geometry();
    EXPECT_TRUE(mark->geometry().contains(QPoint(button.right(), std::max(button.top(), mark->y()))))
        << "over the button's upper right corner";

    mark->show();
    MessageBoxAnswerer boxes;
    ToolFolder tool(QStringLiteral("brennick"));
    tool.releaseTool();
    w->toolLauncher()->SetProgramDir(tool.dir.path());
    QPushButton* clickable = mark->findChild<QPushButton*>();
    ASSERT_TRUE(clickable);
    QTest::mouseClick(clickable, Qt::LeftButton);
    EXPECT_TRUE(mark->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tool.args().size() == 4; }, 10000)) << "text to video ran";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !w->toolLauncher()->busy() && !w->isRunningTextToVideo(); }, 10000));
}

// The split button's caption sits beside it with its hint's text; a click on it splits the
// selected clip at the play head, not while the button is disabled.
TEST_F(SpeechCaptions, TheSplitCaptionSplitsTheSelectedClip) {
    ASSERT_TRUE(w->lblSplitText);
    EXPECT_FALSE(w->lblSplitText->isVisibleTo(w)) << "hidden, as the other tool captions";
    EXPECT_EQ(w->lblSplitText->text(), FormText("frmMain", "btnSplit_Hint"));
    EXPECT_GT(w->lblSplitText->x(), w->btnSplit->geometry().right());
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    w->btnSplit->SetEnabled(false);
    QTest::mouseClick(w->lblSplitText, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(itemsOf(Material_TYPE_VIDEO).size(), 1) << "nothing while the button is disabled";
    g_SelectVideoTimeLineItem = clip;
    g_nSeekTime = S;
    w->SetbtnSplitStatus(S);
    ASSERT_TRUE(w->btnSplit->Enabled());
    QTest::mouseClick(w->lblSplitText, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(itemsOf(Material_TYPE_VIDEO).size(), 2) << "the clip is split in two";
}

} // namespace SpeechCaptionsTest_cpp
