#pragma once
// Answers the start window of the shell tests whenever it is up: New project, or close it.
#include "startpage/StartPage.h"

#include <QApplication>
#include <QTimer>

class StartWindowAnswerer {
public:
    explicit StartWindowAnswerer(bool goOn = true) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, goOn] {
            auto* page = qobject_cast<TStartPage*>(QApplication::activeModalWidget());
            if (!page || !page->isVisible())
                return;
            ++shown;
            if (goOn)
                page->ChooseNewProject(0);
            else
                page->reject();
        });
        m_timer.start();
    }
    int shown = 0;

private:
    QTimer m_timer;
};
