#pragma once
// The crop, scale and mosaic window (TfrmMaterialChange) driven from a test: its command waits in
// the window's own loop, so the test acts on it from a timer once it shows.
#include "clipedit/MaterialChangeFrm.h"
#include "clipedit/MaterialCommands.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace paneltest {

// Runs `act` on the window once it shows; the window is cancelled should `act` leave it open.
inline void whenMaterialChangeShows(QObject* owner, std::function<void(ce::TfrmMaterialChange*)> act) {
    auto* poll = new QTimer(owner);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        ce::TfrmMaterialChange* win = ce::ActiveMaterialChange();
        if (!win || !win->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(win);
        if (win->isVisible())
            win->btnFrmCloseClick();
    });
    poll->start();
}

} // namespace paneltest
