#pragma once
// The set-time dialog opened by a click and answered from the event loop, as a user types into it.
#include "timeline/SetTimeFrm.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

namespace vetest {

// Clicks opener; answer fills the dialog, which is then confirmed with OK unless answer closed it.
// True when the dialog came.
inline bool answerSetTime(QWidget* opener, const std::function<void(TfrmSetTime*)>& answer) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TfrmSetTime*>(QApplication::activeModalWidget())) {
            seen = true;
            answer(dialog);
            if (dialog->isVisible())
                dialog->btnOKClick();
        }
    });
    QTest::mouseClick(opener, Qt::LeftButton);
    return seen;
}

} // namespace vetest
