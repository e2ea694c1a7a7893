#pragma once
// What a user does on the clip property panel: a click on a tab's label, a value typed into a
// row's box and Enter. Shared by the panel's window suites and the end-to-end journey.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/EditTabs.h"
#include "clipedit/SliderRow.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace paneltest {

inline void clickPanelTab(ce::TClipEditPanel* panel, ce::EditTab tab) {
    auto* label = panel->findChild<QLabel*>(ce::EditTabLabelName(tab));
    ASSERT_TRUE(label && label->isVisible()) << ce::EditTabLabelName(tab).toStdString();
    QTest::mouseClick(label, Qt::LeftButton);
    ASSERT_EQ(panel->currentTab(), tab);
}

// Types into a value box and presses Enter, as the user does.
inline void typeIntoBox(QLineEdit* box, const QString& text) {
    ASSERT_TRUE(box && box->isVisible()) << (box ? box->objectName().toStdString() : "no box");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Types into a row's value box and presses Enter.
inline void typeIntoRow(ce::TClipEditPanel* panel, ce::Member m, const QString& text) {
    typeIntoBox(panel->slider(m)->valueBox(), text);
}

// The panel's Reset button, clicked.
inline void clickPanelReset(ce::TClipEditPanel* panel) {
    auto* reset = panel->findChild<QWidget*>(QStringLiteral("btnEditVideo_Reset"));
    ASSERT_TRUE(reset && reset->isVisible());
    QTest::mouseClick(reset, Qt::LeftButton, {}, reset->rect().center());
}

} // namespace paneltest
