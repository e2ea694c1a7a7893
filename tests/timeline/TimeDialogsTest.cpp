/*
 * Drives the two time dialogs without running them modally: times are set on their edits, button
 * handlers are called directly, and the fields the callers read are checked. Both dialogs need
 * SetTimeType first, since it creates the edits and sets the limits in milliseconds. One test
 * loads the English texts and measures the labels against the edits beside them.
 */
#include "core/DataPaths.h"
#include "core/FoundationGlobals.h"
#include "timeline/MoveTimeFrm.h"
#include "timeline/SetTimeFrm.h"
#include "widgets/DateTime2009.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace TimeDialogsTest_cpp {

TEST(MoveTimeDialog, TypedTimesAreHeldAtTheLongestDistance) {
    TfrmMoveTime dlg(nullptr);
    dlg.SetTimeType(10000, 0); // 10 s of room
    ASSERT_TRUE(dlg.m_PreLineTime && dlg.m_NextLineTime);
    EXPECT_TRUE(dlg.m_bMovePre);
    // Just one direction can be typed at a time; radioNextClick swaps which edit is enabled.
    EXPECT_TRUE(dlg.m_PreLineTime->Enabled());
    EXPECT_FALSE(dlg.m_NextLineTime->Enabled());
    dlg.m_PreLineTime->SetTime(4000); // below the room: kept
    EXPECT_EQ(dlg.m_nOffsetTime, 4000);
    EXPECT_EQ(dlg.m_PreLineTime->GetTime(), 4000);
    dlg.m_PreLineTime->SetTime(25000); // beyond: set back
    // The offset and the edit are both brought back to 10000, so what is shown agrees with what
    // the caller will use.
    EXPECT_EQ(dlg.m_nOffsetTime, 10000);
    EXPECT_EQ(dlg.m_PreLineTime->GetTime(), 10000);
    dlg.radioNextClick();
    EXPECT_FALSE(dlg.m_bMovePre);
    EXPECT_FALSE(dlg.m_PreLineTime->Enabled());
    EXPECT_TRUE(dlg.m_NextLineTime->Enabled());
    emit dlg.btnCancel->OnClick();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST(SetTimeDialog, LengthIsHeldAtAMaximumAndOnlyOkSetsTheResult) {
    TfrmSetTime dlg(nullptr);
    // Start 1000, length 3000, maximum 5000; the leading false asks for the start edit as well as
    // the length.
    dlg.SetTimeType(false, 1000, 3000, 5000);
    ASSERT_TRUE(dlg.m_StartLineTime && dlg.m_LengthTime);
    EXPECT_EQ(dlg.m_StartLineTime->GetTime(), 1000);
    dlg.m_LengthTime->SetTime(7000);
    EXPECT_EQ(dlg.m_LengthTime->GetTime(), 5000); // at or above the maximum: the maximum
    dlg.m_LengthTime->SetTime(4000);
    EXPECT_EQ(dlg.m_LengthTime->GetTime(), 4000);
    dlg.btnCancelClick();
    // Cancel comes first, while the result is still unset; after OK it could no longer be told
    // apart.
    EXPECT_FALSE(dlg.m_bRet);
    dlg.btnOKClick();
    EXPECT_TRUE(dlg.m_bRet);
    EXPECT_FALSE(TfrmSetTime::AcceptsLength(0)); // callers refuse a zero length
    EXPECT_TRUE(TfrmSetTime::AcceptsLength(40));

    TfrmSetTime unlimited(nullptr);
    // A maximum of 0 means no limit, so 99000 is kept.
    unlimited.SetTimeType(true, 0, 3000, 0);
    EXPECT_EQ(unlimited.m_StartLineTime, nullptr); // only the length
    EXPECT_TRUE(unlimited.lblStartTime->isHidden());
    unlimited.m_LengthTime->SetTime(99000);
    EXPECT_EQ(unlimited.m_LengthTime->GetTime(), 99000);
}

// In the shipped English texts every label of the time dialogs is read whole: none is covered
// by the time edit beside it ("Duration:" once showed as "Duratic").
TEST(TimeDialogs, LabelsInEnglishAreNotCoveredByTheirEdits) {
    const QString before = g_strLangFile;
    // Set before the dialogs are built, because the label texts are already checked before
    // SetTimeType is called.
    g_strLangFile = ProgramDataDir() + "Lang/English.ini";
    // A label as wide as its size hint shows its whole text, and its last pixel must lie left of
    // the edit.
    auto clear = [](QLabel* label, const TNewDateTime* edit) {
        EXPECT_EQ(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_LT(label->geometry().right(), edit->Left()) << label->text().toStdString();
    };
    for (const bool onlyLength : {false, true}) {
        TfrmSetTime dlg(nullptr);
        ASSERT_EQ(dlg.lblLength->text(), QStringLiteral("Duration:"));
        dlg.SetTimeType(onlyLength, 0, 3000, 0);
        clear(dlg.lblLength, dlg.m_LengthTime);
        if (!onlyLength)
            clear(dlg.lblStartTime, dlg.m_StartLineTime);
    }
    TfrmMoveTime move(nullptr);
    move.SetTimeType(10000, 0);
    clear(move.lblPreTime, move.m_PreLineTime);
    clear(move.lblNextTime, move.m_NextLineTime);
    // The language file is a global, so the later tests get the former one back.
    g_strLangFile = before;
}

TEST(SetTimeDialog, ApplyToAllBoxStartsUncheckedAndToggles) {
    TfrmSetTime dlg(nullptr);
    dlg.SetTimeType(true, 0, 1000, 0);
    dlg.SetApplyToAllType(5);
    // A type outside the known ones is stored as -1 and keeps the box hidden.
    EXPECT_EQ(dlg.m_nApplytoAllType, -1);
    EXPECT_TRUE(dlg.chkApplyToAll->isHidden());
    dlg.SetApplyToAllType(1);
    EXPECT_EQ(dlg.m_nApplytoAllType, 1);
    // Set to checked on purpose, so the 0 after show proves that opening the dialog resets it.
    dlg.chkApplyToAllTag = 1;
    dlg.show();
    EXPECT_EQ(dlg.chkApplyToAllTag, 0);
    EXPECT_TRUE(dlg.chkApplyToAll->isVisible());
    // A click on the text toggles the box just as the box's own handler does.
    QTest::mouseClick(dlg.lblApplyToAll, Qt::LeftButton);
    EXPECT_EQ(dlg.chkApplyToAllTag, 1);
    dlg.chkApplyToAllClick();
    EXPECT_EQ(dlg.chkApplyToAllTag, 0);
    dlg.hide();
}

} // namespace TimeDialogsTest_cpp
