// The title bar's project name: white under the pointer, grey otherwise, a left press
// starts the rename.
#include "project/ProjectNameLook.h"
#include "support/QtTestApp.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace ProjectNameLookTest_cpp {

namespace {

QColor textColour(QLabel& label) {
    label.ensurePolished();
    return label.palette().color(QPalette::WindowText);
}

} // namespace

TEST(ProjectNameLook, HoverPaintsWhiteLeavePaintsGreyAndALeftPressRenames) {
    EnsureTestApp();
    QLabel label(QStringLiteral("Trip"));
    int presses = 0;
    new pj::ProjectNameLook(&label, [&] { ++presses; });
    label.show();
    EXPECT_EQ(textColour(label), pj::kProjectNameNormal);

    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&label, &enter);
    EXPECT_EQ(textColour(label), QColor(Qt::white));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&label, &leave);
    EXPECT_EQ(textColour(label), QColor(0x9C, 0x9C, 0x9C));

    QTest::mouseClick(&label, Qt::RightButton);
    EXPECT_EQ(presses, 0);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
}

TEST(ProjectNameLook, APressOutsideTheVisibleRenameBoxCommitsIt) {
    EnsureTestApp();
    QWidget title;
    title.resize(400, 40);
    auto* box = new QLineEdit(&title);
    box->setGeometry(150, 5, 100, 24);
    auto* other = new QLabel(QStringLiteral("menu"), &title);
    other->setGeometry(10, 5, 60, 24);
    int commits = 0;
    // As the main window does: committing hides the box.
    new pj::RenameBoxCommit(box, [&] {
        ++commits;
        box->hide();
    });
    title.show();

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5)); // inside: typing goes on
    EXPECT_EQ(commits, 0);
    QTest::mouseClick(other, Qt::RightButton);
    EXPECT_EQ(commits, 0);
    QTest::mouseClick(other, Qt::LeftButton); // outside, on a label that takes no focus
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(box->isVisible());
    QTest::mouseClick(&title, Qt::LeftButton); // hidden: nothing to commit
    EXPECT_EQ(commits, 1);
}

} // namespace ProjectNameLookTest_cpp
