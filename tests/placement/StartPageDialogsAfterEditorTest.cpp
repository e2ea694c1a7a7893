// The classic start page shown again after the editor was closed (its window left un-maximised and
// moved, so that its place differs from the page's): every dialog the page opens stands centred on
// the page, not on the hidden editor nor at the screen's corner. Positions are the X server's
// (XWindowPlace.h).
#include "XWindowPlace.h"

#include "core/FoundationGlobals.h"
#include "core/PathNames.h"
#include "project/SetProjectSaveDirFrm.h"
#include "shell/AboutFrm.h"
#include "shell/LanguageFiles.h"
#include "shell/MainFrm.h"
#include "shell/MainMenuItems.h"
#include "shell/Satellites.h"
#include "startpage/StartGuideFrm.h"
#include "support/ShellTestSupport.h"
#include "widgets/MessageTipFrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace StartPageDialogsAfterEditorTest_cpp {

using namespace placement;

namespace {

// A copy of the English language file that asks for the classic page (the one with "Project save
// folder").
QString classicLanguage(const QString& folder) {
    QFile in(LanguageDir() + "English.ini");
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    text.replace("StartGuideType=0", "StartGuideType=1");
    const QString path = folder + "/English.ini";
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
}

// Where a dialog stood against the page once shown, frames as the manager draws them (a title
// bar counts): the first look at which it was centred on
// it, or the last look when it never was within a while (a moment is allowed for a correction of
// the manager's own placement).
using Judged = CentringLook;

Judged judgeCentring(QWidget* dialog, QWidget* page) {
    return LookUntilCentred(dialog, [page] { return XFrameRect(page); });
}

// One dialog the page opens: how it is opened, how it is known and closed.
struct PageDialog {
    const char* name;
    std::function<void(TfrmStartGuide*, TfrmMain*)> open;
    std::function<bool(QWidget*)> is;
};

} // namespace

TEST(StartPageAfterEditor, EveryDialogOfThePageIsCentredOnIt) {
    IsolatedUserFolders folders{true};
    EnsureTestApp();
    QTemporaryDir langDir;
    const QString classic = classicLanguage(langDir.path());
    const QList<PageDialog> dialogs = {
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

    g_strLangFile.clear();
    auto* w = new TfrmMain(QStringList());
    CreateSatelliteWindows(w);
    g_strLangFile = classic; // the page reads its kind from the language in use
    int pages = 0;
    bool returned = false;
    QList<Judged> judged;
    QStringList notOpened;
    QTimer pageWatch;
    pageWatch.setInterval(10);
    QPointer<TStartPage> handled;
    QObject::connect(&pageWatch, &QTimer::timeout, [&] {
        auto* page = qobject_cast<TStartPage*>(QApplication::activeModalWidget());
        if (!page || page == handled || !page->isVisible() || !QTest::qWaitForWindowExposed(page))
            return;
        handled = page;
        ++pages;
        pageWatch.stop();
        if (pages == 1) { // the first showing: into the editor
            QMetaObject::invokeMethod(
                page, [page] { page->ChooseNewProject(0); }, Qt::QueuedConnection);
            pageWatch.start();
            return;
        }
        // Back from the editor: each dialog in turn, judged and closed.
        auto* classicPage = qobject_cast<TfrmStartGuide*>(page);
        EXPECT_TRUE(classicPage) << "the classic page";
        if (classicPage) {
            for (const PageDialog& d : dialogs) {
                Judged j;
                QTimer dialogWatch;
                dialogWatch.setInterval(10);
                QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
                    QWidget* modal = QApplication::activeModalWidget();
                    if (!modal || modal == page || !d.is(modal) || j.seen)
                        return;
                    dialogWatch.stop();
                    j = judgeCentring(modal, page);
                    QMetaObject::invokeMethod(
                        modal,
                        [m = QPointer<QWidget>(modal)] {
                            if (auto* dlg = qobject_cast<QDialog*>(m))
                                dlg->reject();
                        },
                        Qt::QueuedConnection);
                });
                dialogWatch.start();
                d.open(classicPage, w);
                dialogWatch.stop();
                if (!j.seen)
                    notOpened << d.name;
                judged << j;
            }
        }
        returned = true;
        QMetaObject::invokeMethod(
            page, [page] { page->ChooseNewProject(0); }, Qt::QueuedConnection);
    });
    pageWatch.start();
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 30000));
    // The editor un-maximised and moved away from the screen's centre, where the page will stand.
    w->showNormal();
    w->setGeometry(40, 60, 900, 600);
    (void)QTest::qWaitFor([&] { return XWindowRect(w).topLeft().x() < 300; }, 3000);
    w->btnFrmCloseClick(w->btnReturnHome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned && w->isEditing(); }, 60000));
    EXPECT_TRUE(notOpened.isEmpty()) << notOpened.join(", ").toStdString();
    for (int i = 0; i < judged.size(); ++i) {
        if (!judged[i].seen)
            continue;
        EXPECT_LE(OffCentre(judged[i].window, judged[i].area), 1)
            << dialogs[i].name << ": dialog " << Text(judged[i].window).toStdString() << ", page "
            << Text(judged[i].area).toStdString();
    }
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
}

} // namespace StartPageDialogsAfterEditorTest_cpp
