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

// Types into a row's value box and presses Enter, as the user does.
inline void typeIntoRow(ce::TClipEditPanel* panel, ce::Member m, const QString& text) {
    QLineEdit* box = panel->slider(m)->valueBox();
    ASSERT_TRUE(box->isVisible());
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace paneltest
