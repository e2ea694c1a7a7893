// The subtitle list widget: rows in start order, hit tests, the in-place editor.
#include "text/SubtitleList.h"
#include "support/QtTestApp.h"
#include "timeline/ImageVideo.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace SubtitleListTest_cpp {

namespace {

struct SubtitleListFixture : ::testing::Test {
    void SetUp() override {
        EnsureTestApp();
        list.resize(400, 300);
        list.SetDefaultText(QStringLiteral("placeholder"));
    }
    // Makes an item one second long and keeps it in owned. The returned pointer stays good as the
    // vector grows, since only the unique_ptr moves and not the item.
    TImageVideo* item(int64_t start) {
        owned.push_back(std::make_unique<TImageVideo>());
        TVideoItem v;
        v.nStartTimeLine = start;
        v.nEndTimeLine = start + 1000000;
        owned.back()->RefreshVideoInfo(v);
        return owned.back().get();
    }
    std::vector<std::unique_ptr<TImageVideo>> owned; // outlive the list's rows
    TSubtitleList list;
};

} // namespace

TEST_F(SubtitleListFixture, RowsFollowStartOrderAndThePointerBack) {
    TImageVideo* late = item(9000000);
    TImageVideo* early = item(1000000);
    TImageVideo* same = item(1000000);
    PNewSubtitleItem a = list.AddSubtitleRow(QString(), late);
    PNewSubtitleItem b = list.AddSubtitleRow(QString(), early);
    PNewSubtitleItem c = list.AddSubtitleRow(QString(), same);
    // A null item gets no row, so the order checked below holds just the three real ones.
    EXPECT_EQ(list.AddSubtitleRow(QString(), nullptr), nullptr);
    EXPECT_EQ(late->PSubtitleItem(), a);
    list.ReposSubtitleRows(true);
    // The rows were added as late, early, same. The two that start at 1000000 keep the order in
    // which they were added, and the late one moves to the end with its nIndex renewed to 2.
    EXPECT_EQ(list.Rows(), (QList<PNewSubtitleItem>{b, c, a}));
    EXPECT_EQ(a->nIndex, 2);
    // Inserted at a place (an imported cue), then the hit test by position.
    PNewSubtitleItem first = list.AddSubtitleRow(QString(), item(0), 0);
    EXPECT_EQ(list.Rows().first(), first);
    // Rows stand RowHeight() + kGap apart from the top of the view. These three points fall 5
    // pixels into the first row, the gap and the second row, so kGap must be more than 5.
    EXPECT_EQ(list.RowAt(QPoint(10, 5)), 0);
    EXPECT_EQ(list.RowAt(QPoint(10, list.RowHeight() + 5)), -1); // the gap
    EXPECT_EQ(list.RowAt(QPoint(10, list.RowHeight() + TSubtitleList::kGap + 5)), 1);

    list.SetCurrentRow(b);
    list.DeleteSubtitleRow(b);
    EXPECT_EQ(list.CurrentRow(), nullptr);
    // Deleting a row clears both references to it, the list's current row and the item's back
    // pointer. The item itself lives on in the fixture.
    EXPECT_EQ(early->PSubtitleItem(), nullptr);
    EXPECT_EQ(list.Rows().size(), 3);
}

TEST_F(SubtitleListFixture, EditorTypesIntoTheRowAndGrowsToTwoLines) {
    PNewSubtitleItem row = list.AddSubtitleRow(QString(), item(0));
    // The same words as the default text given in SetUp, which marks the row as having no words of
    // its own.
    row->strDisplayText = QStringLiteral("placeholder");
    QSignalSpy changed(&list, &TSubtitleList::rowTextChanged);
    list.SetCurrentRow(row);
    QPlainTextEdit* editor = list.Editor();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->toPlainText().isEmpty()); // the placeholder is not edited text
    editor->setPlainText(QStringLiteral("hello"));
    // The spy was set before the row became current, so this also shows that opening the editor
    // sends no change.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(row->strDisplayText, QStringLiteral("hello"));
    const int oneLine = editor->height();
    editor->setPlainText(QStringLiteral("hello\nworld"));
    EXPECT_GT(editor->height(), oneLine);
    editor->setPlainText(QString());
    list.SetCurrentRow(nullptr); // leaving an empty editor shows the placeholder
    EXPECT_EQ(row->strDisplayText, QStringLiteral("placeholder"));
}

TEST_F(SubtitleListFixture, ClickAndClockSignals) {
    list.show();
    PNewSubtitleItem row = list.AddSubtitleRow(QString(), item(0));
    QSignalSpy clicked(&list, &TSubtitleList::rowClicked);
    QSignalSpy clock(&list, &TSubtitleList::clockClicked);
    // Sent to the viewport because a scroll area gets its mouse events there. The point is near
    // the row's lower left corner, and the click on the clock follows separately.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(5, list.RowHeight() - 5));
    // Must hold before first() is called, which is not allowed on an empty list.
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first().first().value<PNewSubtitleItem>(), row);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.ClockRect(row).center());
    EXPECT_EQ(clock.size(), 1);
}

// An imported file's rows come in as one batch and are re-placed once; an undone import takes
// them away in one pass, the current row with them.
TEST_F(SubtitleListFixture, RowsOfAFileComeAndGoAsABatch) {
    // Starts at the same time as one of the file's items, so the restack has a tie to settle.
    PNewSubtitleItem before = list.AddSubtitleRow(QString(), item(5000000));
    const QList<TImageVideo*> file = {item(9000000), item(1000000), item(5000000), item(3000000)};
    list.AddSubtitleRows(QStringLiteral("style.json"), file);
    ASSERT_EQ(list.Rows().size(), 5);
    // The batch is appended as given, so before the restack place 1 holds the file's first row.
    EXPECT_EQ(list.Rows().at(1)->imgStyle, QStringLiteral("style.json"));
    list.RestackSubtitleList();
    EXPECT_EQ(list.RowStarts(), (QList<int64_t>{1000000, 3000000, 5000000, 5000000, 9000000}));
    EXPECT_EQ(list.Rows().at(2), before) << "equal starts keep their order";
    for (int i = 0; i < list.Rows().size(); ++i)
        EXPECT_EQ(list.Rows().at(i)->nIndex, i);
    for (TImageVideo* i : file)
        EXPECT_EQ(list.FindRowOfItem(i), i->PSubtitleItem());

    PNewSubtitleItem current = list.FindRowOfItem(file.at(1));
    list.SetCurrentRow(current);
    QList<PNewSubtitleItem> gone;
    // The rows are looked up while they are still listed, then handed over together for one
    // deletion.
    for (TImageVideo* i : file)
        gone << list.FindRowOfItem(i);
    list.DeleteSubtitleRows(gone);
    EXPECT_EQ(list.Rows(), QList<PNewSubtitleItem>{before});
    EXPECT_EQ(list.CurrentRow(), nullptr);
    EXPECT_FALSE(list.Contains(current));
    EXPECT_EQ(file.at(0)->PSubtitleItem(), nullptr);
    // The row left over is numbered anew, from 2 down to 0.
    EXPECT_EQ(before->nIndex, 0);
}

} // namespace SubtitleListTest_cpp
