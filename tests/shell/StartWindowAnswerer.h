#pragma once
// Answers the start window of the shell tests whenever it is up: New project, or close it.
#include "shell/StartGuideStandIn.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

class StartWindowAnswerer {
public:
    explicit StartWindowAnswerer(bool goOn = true) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, goOn] {
            auto* page = qobject_cast<StartGuideStandIn*>(QApplication::activeModalWidget());
            if (!page || !page->isVisible())
                return;
            ++shown;
            if (goOn)
                page->btnNewProject->click();
            else
                page->reject();
        });
        m_timer.start();
    }
    int shown = 0;

private:
    QTimer m_timer;
};
