/*
 * Drives the time edit control through real clicks and key strokes and compares its field texts,
 * its time value and its notifications. Each test calls build first, which chooses whether there
 * is a hundredths field and creates the control in an active window. That choice also sets the
 * unit of SetTime and GetTime: milliseconds with the field, whole seconds without it. Notified
 * times collect in a vector, which tests clear before the step they want to observe.
 */
#include "widgets/DateTime2009.h"
#include "support/QtTestApp.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace DateTime2009Test_cpp {

namespace {
class TimeEditTest : public ::testing::Test {
protected:
    // Called by the tests instead of SetUp because they differ in hundredths. The mode and the
    // callback are set before InitControl creates the fields.
    void build(bool hundredths) {
        EnsureTestApp();
        // Button pictures of 10 x 8 give the buttons their size.
        for (const char* name : {"btnSetValueUp_Normal.png", "btnSetValueDown_Normal.png"}) {
            QImage picture(10, 8, QImage::Format_ARGB32);
            picture.fill(Qt::gray);
            ASSERT_TRUE(picture.save(skin.filePath(name)));
        }
        const QString oldSkin = g_strImagesDir;
        // The pictures directory is swapped only while the control is built, then restored for
        // other tests.
        g_strImagesDir = skin.path() + "/";
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        // Somewhere for the focus to go; it lies outside the control.
        other = new QLineEdit(window.get());
        other->move(200, 60);
        edit = std::make_unique<TNewDateTime>();
        edit->SetMillisecond(hundredths);
        edit->SetEditCallBack([this](qint64 t) { notified.push_back(t); });
        edit->InitControl(window.get(), 10, 10);
        g_strImagesDir = oldSkin;
        window->show();
        window->activateWindow();
        // Without an active window the fields would not get the focus changes these tests depend
        // on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QString shown() const {
        QString s = edit->FEdtHour->text() + ":" + edit->FEdtMinute->text() + ":" + edit->FEdtSecond->text();
        // The pointer is null when the control was built without hundredths.
        if (edit->FEdtMillisecond)
            s += "." + edit->FEdtMillisecond->text();
        return s;
    }
    void clickInto(QLineEdit* e) { QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(3, 3)); }
    // Takes the focus from the edited field, which triggers padding or restoring of its text, and
    // lets pending events run.
    void leave() {
        other->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }

    QTemporaryDir skin;
    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    std::unique_ptr<TNewDateTime> edit;
    std::vector<qint64> notified;
};
} // namespace

TEST_F(TimeEditTest, ShowsHundredthsAndReadsThemBack) {
    build(true);
    // This is 3723456 ms. The field holds hundredths, so 456 shows as 45 and reads back as 450.
    edit->SetTime((3600 + 2 * 60 + 3) * 1000 + 456);
    EXPECT_EQ(shown(), "01:02:03.45");
    EXPECT_EQ(edit->GetTime(), 3723450);
    // One notification after the fields were written, none for each field.
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0], 3723450);
}

TEST_F(TimeEditTest, UpButtonStaysInTheSecondsField) {
    build(false);
    edit->SetTime(59);
    EXPECT_EQ(shown(), "00:00:59");
    // At 59 the button neither wraps to 00 nor carries into the minutes. It acts on the seconds
    // although no field was clicked.
    QTest::mouseClick(edit->FBtnUp, Qt::LeftButton);
    EXPECT_EQ(shown(), "00:00:59");
    edit->SetTime(58);
    QTest::mouseClick(edit->FBtnUp, Qt::LeftButton);
    EXPECT_EQ(shown(), "00:00:59");
    QTest::mouseClick(edit->FBtnDown, Qt::LeftButton);
    QTest::mouseClick(edit->FBtnDown, Qt::LeftButton);
    EXPECT_EQ(edit->GetTime(), 57);
}

TEST_F(TimeEditTest, TypedMinutesAreCappedAndNotified) {
    build(false);
    clickInto(edit->FEdtMinute);
    // A click selects the whole text, so the typing below replaces it instead of adding to it.
    EXPECT_EQ(edit->FEdtMinute->selectedText(), "00");
    notified.clear();
    QTest::keyClicks(edit->FEdtMinute, "75");
    EXPECT_EQ(edit->FEdtMinute->text(), "59");
    ASSERT_FALSE(notified.empty());
    // Only the last notification is compared, as typing may cause several: 59 minutes are 3540
    // seconds.
    EXPECT_EQ(notified.back(), 59 * 60);
    // The up button now acts on the minutes.
    edit->SetTime(60);
    QTest::mouseClick(edit->FBtnUp, Qt::LeftButton);
    EXPECT_EQ(shown(), "00:02:00");
}

TEST_F(TimeEditTest, LettersAreRefusedAndHundredthsArePaddedOnLeaving) {
    build(true);
    clickInto(edit->FEdtMillisecond);
    // The letter and the colon are dropped, so only 7 remains. Padding goes on the left, making it
    // 7 hundredths, or 70 ms, and not 700.
    QTest::keyClicks(edit->FEdtMillisecond, "a7:");
    EXPECT_EQ(edit->FEdtMillisecond->text(), "7");
    leave();
    EXPECT_EQ(edit->FEdtMillisecond->text(), "07");
    EXPECT_EQ(edit->GetTime(), 70);
}

TEST_F(TimeEditTest, ClearedFieldGetsItsTextBackAndNotifiesAnyway) {
    build(false);
    edit->SetTime(3723);
    clickInto(edit->FEdtSecond);
    // Silences notifications while typing, but not the one sent on leaving the field.
    edit->SetIsCallBack(false);
    notified.clear();
    // The click selected the text, so one Backspace empties the field.
    QTest::keyClick(edit->FEdtSecond, Qt::Key_Backspace);
    EXPECT_EQ(edit->FEdtSecond->text(), "");
    EXPECT_TRUE(notified.empty());
    leave();
    EXPECT_EQ(edit->FEdtSecond->text(), "03");
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0], 3723);
}

TEST_F(TimeEditTest, LongTimesKeepTheirHours) {
    build(false);
    // Hours are not limited to a day or to two digits: 360061 seconds show as 100:01:01.
    edit->SetTime(100 * 3600 + 61);
    EXPECT_EQ(shown(), "100:01:01");
    EXPECT_EQ(edit->GetTime(), 100 * 3600 + 61);
    clickInto(edit->FEdtHour);
    QTest::keyClicks(edit->FEdtHour, "75");
    leave();
    // The cap of 59 seen for minutes does not apply to hours.
    EXPECT_EQ(edit->FEdtHour->text(), "75");
    EXPECT_EQ(edit->GetTime(), 75 * 3600 + 61);
}

TEST_F(TimeEditTest, LayoutFollowsTheFrame) {
    build(true);
    EXPECT_EQ(edit->FBtnUp->size(), QSize(10, 8));
    edit->SetLeftOffset(5);
    edit->SetEditWidth(20, 18);
    // x is the left edge 10 plus the offset 5; y centres the 18 high field in 26, giving 14.
    EXPECT_EQ(edit->FEdtHour->geometry(), QRect(15, 10 + (26 - 18) / 2, 20, 18));
    EXPECT_EQ(edit->FEdtMinute->y(), edit->FEdtHour->y());
    EXPECT_GT(edit->FEdtMinute->x(), edit->FEdtHour->x() + 20);
    EXPECT_GT(edit->FEdtMillisecond->x(), edit->FEdtSecond->x() + 20);
    edit->SetLeft(40);
    // The offset of 5 survives the move, while Left reports the frame position without it.
    EXPECT_EQ(edit->FEdtHour->x(), 45);
    EXPECT_EQ(edit->Left(), 40);
    // The buttons sit centred on the button background at the frame's right end.
    EXPECT_EQ(edit->FBtnUp->pos(), QPoint(40 + 100 - 18 + 4, 10 + (32 - 16 - 6) / 2));
    EXPECT_EQ(edit->FBtnDown->pos(), QPoint(40 + 100 - 18 + 4, edit->FBtnUp->y() + 8 + 6));
    edit->SetEnabled(false);
    EXPECT_FALSE(edit->Enabled());
    EXPECT_FALSE(edit->FBtnUp->Enabled());
}

} // namespace DateTime2009Test_cpp
