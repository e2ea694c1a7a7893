// The editor hidden for the start page and shown again with the project the page opens, under a
// window manager: a window minimised and restored by the manager before it was hidden comes back
// as a window, not as an icon (its state as the manager keeps it, WM_STATE).
#include "XWindowPlace.h"

#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "startpage/StartPage.h"
#include "support/ShellTestSupport.h"
#include "widgets/WindowStartState.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace EditorShownAgainTest_cpp {

using namespace placement;

namespace {

// The word after marker in what xprop says of the window's property (empty when it says none).
QString propertyWord(const QWidget* w, const char* property, QLatin1String marker) {
    QProcess prop;
    prop.start(QStringLiteral("xprop"),
               {QStringLiteral("-id"), QString::number(w->winId()), QString::fromLatin1(property)});
    if (!prop.waitForFinished(10000))
        return {};
    const QString text = QString::fromLatin1(prop.readAllStandardOutput());
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? QString()
                  : text.mid(at + marker.size())
                        .section(QLatin1Char('\n'), 0, 0)
                        .section(QLatin1Char(' '), 0, 0);
}

// "Normal", "Iconic", "Withdrawn" or empty, as the manager gives the window's state.
QString managerState(const QWidget* w) {
    return propertyWord(w, "WM_STATE", QLatin1String("window state: "));
}

// The state the window asks to start in when it is mapped (WM_HINTS): "Normal" or "Iconic".
QString startStateAsked(const QWidget* w) {
    return propertyWord(w, "WM_HINTS", QLatin1String("Initial state is "));
}

bool managerStateBecomes(const QWidget* w, const QString& state) {
    // A bound for a loaded machine; the state changes as the manager handles the request.
    return QTest::qWaitFor([&] { return managerState(w) == state; }, 15000);
}

} // namespace

// Qt asks for an iconic start when it minimises a window and leaves that asked after the manager
// restores it: a window hidden and shown again would come back as an icon.
TEST(EditorShownAgain, AWindowRestoredByTheManagerAsksToStartNormalAgain) {
    EnsureTestApp();
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(managerStateBecomes(&window, QStringLiteral("Normal")));
    window.showMinimized();
    ASSERT_TRUE(managerStateBecomes(&window, QStringLiteral("Iconic")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("windowactivate"), QString::number(window.winId())}),
              0);
    ASSERT_TRUE(managerStateBecomes(&window, QStringLiteral("Normal")));
    ASSERT_EQ(startStateAsked(&window), QStringLiteral("Iconic")) << "what the mend is for";
    window.hide();
    AskToStartNormal(&window);
    EXPECT_EQ(startStateAsked(&window), QStringLiteral("Normal"));
}

TEST(EditorShownAgain, AWindowMinimisedAndRestoredBeforeTheStartPageComesBackAsAWindow) {
    IsolatedUserFolders folders{true};
    EnsureTestApp();
    auto* w = new TfrmMain(QStringList());
    CreateSatelliteWindows(w);
    // Every start page that shows makes a new project at once.
    QPointer<TStartPage> handled;
    int pages = 0;
    QTimer pageWatch;
    pageWatch.setInterval(10);
    QObject::connect(&pageWatch, &QTimer::timeout, [&] {
        auto* page = qobject_cast<TStartPage*>(QApplication::activeModalWidget());
        if (!page || page == handled || !page->isVisible())
            return;
        handled = page;
        ++pages;
        QMetaObject::invokeMethod(
            page, [page] { page->ChooseNewProject(0); }, Qt::QueuedConnection);
    });
    pageWatch.start();
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing() && w->isVisible(); }, 30000));
    ASSERT_TRUE(managerStateBecomes(w, QStringLiteral("Normal")));

    // Minimised with its own button, restored by the manager as a task bar does.
    w->btnMinClick(w->btnMin);
    ASSERT_TRUE(managerStateBecomes(w, QStringLiteral("Iconic")));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("windowactivate"), QString::number(w->winId())}),
              0);
    ASSERT_TRUE(managerStateBecomes(w, QStringLiteral("Normal")));

    // Whether Qt has learnt the restore from the manager depends on the events it got (on a desktop
    // it does): the window is told so here, as it would have learnt it.
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    ASSERT_TRUE(managerStateBecomes(w, QStringLiteral("Normal")));
    // Maximised and restored with the real pointer on the title buttons: the button pressed moves
    // or hides under the resting pointer, and none keeps a hover box the pointer is not over.
    const auto hoverOnlyUnderThePointer = [&](const char* when) {
        for (QPushButton* b : {w->btnMin, w->btnMax, w->btnRestore, w->btnFrmClose}) {
            const auto pointerOver = [b] {
                return b->isVisible() && b->rect().contains(b->mapFromGlobal(QCursor::pos()));
            };
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return b->testAttribute(Qt::WA_UnderMouse) == pointerOver(); }, 5000))
                << when << ": " << qPrintable(b->objectName()) << " with the pointer over it "
                << pointerOver();
        }
    };
    const auto clickWithThePointer = [&](QPushButton* b) {
        const QPoint at = XScreenPoint(b, b->rect().center());
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QString::number(at.x()),
                                     QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}),
                  0);
    };
    for (int round = 0; round < 2; ++round) {
        QPushButton* shown = w->btnMax->isVisible() ? w->btnMax : w->btnRestore;
        clickWithThePointer(shown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown->isVisible(); }, 10000));
        // The manager's answer to the new size moves the buttons once more.
        (void)QTest::qWaitFor([&] { return XWindowRect(w).size() == w->size(); }, 5000);
        hoverOnlyUnderThePointer(round == 0 ? "after the first click" : "after the second click");
    }

    // Home, and the page's new project: the editor is seen again.
    w->btnFrmCloseClick(w->btnReturnHome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages == 2 && w->isEditing() && w->isVisible(); }, 60000));
    EXPECT_TRUE(managerStateBecomes(w, QStringLiteral("Normal")))
        << "the editor shown again is " << managerState(w).toStdString();
    EXPECT_FALSE(w->isMinimized());
    pageWatch.stop();
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
}

} // namespace EditorShownAgainTest_cpp
