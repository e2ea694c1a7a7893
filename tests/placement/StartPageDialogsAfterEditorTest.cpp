// The classic start page shown again after the editor was closed (its window left un-maximised and
// moved, so that its place differs from the page's): every dialog the page opens stands centred on
// the page, not on the hidden editor nor at the screen's corner. Positions are the X server's
// (XWindowPlace.h).
#include "ClassicPageDialogs.h"
#include "XWindowPlace.h"

#include "core/FoundationGlobals.h"
#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "startpage/StartGuideFrm.h"
#include "support/ShellTestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace StartPageDialogsAfterEditorTest_cpp {

using namespace placement;

TEST(StartPageAfterEditor, EveryDialogOfThePageIsCentredOnIt) {
    IsolatedUserFolders folders{true};
    EnsureTestApp();
    QTemporaryDir langDir;
    const QList<PageDialog>& dialogs = classicPageDialogs();

    auto* w = newMainWindowForTheClassicPage(langDir.path());
    int pages = 0;
    bool returned = false;
    QList<CentringLook> judged;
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
        if (classicPage)
            judged = judgeClassicPageDialogs(classicPage, w, notOpened);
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
