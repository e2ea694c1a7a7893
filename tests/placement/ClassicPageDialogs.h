#pragma once
// The dialogs the classic start page opens, each opened as the page opens it and judged for where
// it stands against the page on the X server (XWindowPlace.h).
#include "ClassicStartPage.h"
#include "XWindowPlace.h"

#include "core/FoundationGlobals.h"
#include "project/SetProjectSaveDirFrm.h"
#include "shell/AboutFrm.h"
#include "shell/MainFrm.h"
#include "shell/MainMenuItems.h"
#include "shell/Satellites.h"
#include "startpage/StartGuideFrm.h"
#include "widgets/MessageTipFrm.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace placement {

// A main window made as the program makes it, not shown yet, whose start page will be the
// classic one: the language in use is a copy of English, written into folder, that asks for it
// (the page reads its kind from the language in use).
inline TfrmMain* newMainWindowForTheClassicPage(const QString& folder) {
    const QString classic = editing::classicLanguage(folder);
    g_strLangFile.clear();
    auto* w = new TfrmMain(QStringList());
    CreateSatelliteWindows(w);
    g_strLangFile = classic;
    return w;
}

// One dialog the page opens: how it is opened and how it is known.
struct PageDialog {
    const char* name;
    std::function<void(TfrmStartGuide*, TfrmMain*)> open;
    std::function<bool(QWidget*)> is;
};

inline const QList<PageDialog>& classicPageDialogs() {
    static const QList<PageDialog> dialogs = {
        {"Project save folder", [](TfrmStartGuide* p, TfrmMain*) { p->btnSetProjectSaveDirClick(); },
         [](QWidget* d) { return qobject_cast<TfrmSetProjectSaveDir*>(d) != nullptr; }},
        {"Open project (file dialog)", [](TfrmStartGuide* p, TfrmMain*) { p->OpenProjectDialog(); },
         [](QWidget* d) { return qobject_cast<QFileDialog*>(d) != nullptr; }},
        {"About (the page's more list)",
         [](TfrmStartGuide*, TfrmMain* w) { w->OnMenuCommand(menus::Command::About); },
         [](QWidget* d) { return qobject_cast<TfrmAbout*>(d) != nullptr; }},
        {"Message box",
         [](TfrmStartGuide* p, TfrmMain*) { ShowMessageTip(p, QStringLiteral("text"), MSGTIP_TYPE_OK); },
         [](QWidget* d) { return qobject_cast<TfrmMessageTip*>(d) != nullptr; }},
    };
    return dialogs;
}

// Opens each dialog of the page in turn (each runs its own loop while shown): where it stood
// against the page once shown (LookUntilCentred), then it is closed. A dialog that never showed
// is named in notOpened and its look left unseen; the looks are in the order of
// classicPageDialogs().
inline QList<CentringLook> judgeClassicPageDialogs(TfrmStartGuide* page, TfrmMain* w,
                                                   QStringList& notOpened) {
    QList<CentringLook> judged;
    for (const PageDialog& d : classicPageDialogs()) {
        CentringLook j;
        QTimer dialogWatch;
        dialogWatch.setInterval(10);
        QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == page || !d.is(modal) || j.seen)
                return;
            dialogWatch.stop();
            j = LookUntilCentred(modal, [page] { return XFrameRect(page); });
            QMetaObject::invokeMethod(
                modal,
                [m = QPointer<QWidget>(modal)] {
                    if (auto* dlg = qobject_cast<QDialog*>(m))
                        dlg->reject();
                },
                Qt::QueuedConnection);
        });
        dialogWatch.start();
        d.open(page, w);
        dialogWatch.stop();
        if (!j.seen)
            notOpened << d.name;
        judged << j;
    }
    return judged;
}

} // namespace placement
