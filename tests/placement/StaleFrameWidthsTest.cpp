// Qt reads the manager's frame widths of a window once and keeps them for good. Read while openbox
// held the window in the 1x1 frame it starts a new window in, they make Qt believe the frame is 1x1
// whatever the window's size: centred from that, the classic page stood with its corner at the
// screen's centre and its dialogs with their corner at the page's centre, or centred on the page's
// corner. Here that state is made on purpose, as a client of the X server besides the manager: the
// widths of a 1x1 frame are offered on the window for a moment, until Qt has read them, then the
// manager's own come back. The page and each of its dialogs must stand centred all the same.
// Positions are the X server's (XWindowPlace.h).
#include "ClassicPageDialogs.h"
#include "XWindowPlace.h"

#include "core/FoundationGlobals.h"
#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "startpage/StartGuideFrm.h"
#include "support/ShellTestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

namespace StaleFrameWidthsTest_cpp {

using namespace placement;

namespace {

// A client of the X server of its own, which reads and writes a window's frame widths
// (_NET_FRAME_EXTENTS: left, right, top, bottom) as a window manager does.
class FrameWidthsClient {
public:
    FrameWidthsClient() : m_c(xcb_connect(nullptr, nullptr)) {
        if (ok()) {
            static const char name[] = "_NET_FRAME_EXTENTS";
            xcb_intern_atom_reply_t* r =
                xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof name - 1, name), nullptr);
            if (r) {
                m_atom = r->atom;
                std::free(r);
            }
        }
    }
    ~FrameWidthsClient() { xcb_disconnect(m_c); }
    FrameWidthsClient(const FrameWidthsClient&) = delete;
    FrameWidthsClient& operator=(const FrameWidthsClient&) = delete;

    bool ok() const { return m_c && !xcb_connection_has_error(m_c); }

    std::optional<std::array<quint32, 4>> get(WId id) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, xcb_window_t(id), m_atom, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        std::optional<std::array<quint32, 4>> widths;
        if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
            widths.emplace();
            std::memcpy(widths->data(), xcb_get_property_value(r), 16);
        }
        std::free(r);
        return widths;
    }
    // Written (or taken away) and done on the server when this returns.
    void set(WId id, const std::optional<std::array<quint32, 4>>& widths) {
        if (widths)
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, xcb_window_t(id), m_atom, XCB_ATOM_CARDINAL, 32,
                                4, widths->data());
        else
            xcb_delete_property(m_c, xcb_window_t(id), m_atom);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

private:
    xcb_connection_t* m_c;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
};

QMargins marginsOf(const std::optional<std::array<quint32, 4>>& w) {
    return w ? QMargins(int((*w)[0]), int((*w)[2]), int((*w)[1]), int((*w)[3])) : QMargins();
}

// Leaves Qt believing the frame of the window w, being shown, is 1x1, as when it read the widths
// while the manager held the window in the 1x1 frame it builds first: the widths of such a frame
// are offered until Qt has read them, then taken away again (the manager gives its own once it
// shows the window). Qt keeps what it read until the manager tells it of a change of size.
// True when Qt took the stale widths.
bool leaveQtAOnePixelFrame(QWidget* w, FrameWidthsClient& x) {
    const WId id = w->winId();
    const std::optional<std::array<quint32, 4>> before = x.get(id);
    // The client at the frame's top-left corner, the frame 1x1: right and bottom are negative.
    x.set(id, std::array<quint32, 4>{0, quint32(1 - w->width()), 0, quint32(1 - w->height())});
    if (!QTest::qWaitFor([w] { return w->frameGeometry().size() == QSize(1, 1); }, 10000))
        return false;
    x.set(id, before);
    return QTest::qWaitFor([&] { return w->windowHandle()->frameMargins() == marginsOf(before); }, 10000) &&
           w->frameGeometry().size() == QSize(1, 1);
}

// Where a window stood against an area once shown, its frame as the manager draws it: the first look at which
// it was centred on it, or the last look when it never was within a while (a moment is allowed for a
// correction of the manager's own placement).
using Judged = CentringLook;

Judged judgeCentring(QWidget* window, const std::function<QRect()>& area) {
    return LookUntilCentred(window, area);
}

std::string describe(const char* what, const Judged& j) {
    return (QLatin1String(what) + QStringLiteral(": window ") + Text(j.window) + QStringLiteral(", around ") +
            Text(j.area))
        .toStdString();
}

// Gives Qt a 1x1 frame for windows as they are shown, before they place themselves or are placed:
// the next start page, or each dialog of the page. Filters of the application see an event
// before the program's own.
class StaleFrames : public QObject {
public:
    explicit StaleFrames(FrameWidthsClient& x) : m_x(x) { qApp->installEventFilter(this); }
    ~StaleFrames() override { qApp->removeEventFilter(this); }

    bool pageOnShow = false;    // for the next start page shown
    bool dialogsOnShow = false; // for each dialog of the page
    QStringList forced, failed; // what was given a stale frame, and where that did not take

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (pageOnShow && qobject_cast<TStartPage*>(w)) {
            pageOnShow = false;
            note(w, "start page");
        } else if (dialogsOnShow) {
            for (const PageDialog& d : classicPageDialogs())
                if (d.is(w))
                    note(w, d.name);
        }
        return false;
    }

private:
    void note(QWidget* w, const char* name) {
        (leaveQtAOnePixelFrame(w, m_x) ? forced : failed) << QLatin1String(name);
    }
    FrameWidthsClient& m_x;
};

} // namespace

// The classic page at the first start (its dialogs each read a 1x1 frame of their own as they
// are shown) and again after the editor was closed back to it (the page read a 1x1 frame as it was
// shown): the page stands centred on the screen, every dialog centred on the page.
TEST(StaleFrameWidths, ThePageAndItsDialogsStandCentred) {
    IsolatedUserFolders folders{true};
    EnsureTestApp();
    FrameWidthsClient x;
    ASSERT_TRUE(x.ok()) << "a connection to the X server";
    QTemporaryDir langDir;

    auto* w = newMainWindowForTheClassicPage(langDir.path());
    StaleFrames stale(x);
    struct Round {
        Judged page;
        QList<Judged> dialogs;
    };
    QList<Round> rounds; // the first start, the return from the editor
    QStringList notOpened;
    QTimer pageWatch;
    pageWatch.setInterval(10);
    QPointer<TStartPage> handled;
    QObject::connect(&pageWatch, &QTimer::timeout, [&] {
        auto* page = qobject_cast<TStartPage*>(QApplication::activeModalWidget());
        if (!page || page == handled || !page->isVisible() || !page->windowHandle() ||
            !page->windowHandle()->isExposed())
            return;
        handled = page;
        pageWatch.stop();
        Round round;
        round.page = judgeCentring(page, [page] { return page->screen()->availableGeometry(); });
        auto* classicPage = qobject_cast<TfrmStartGuide*>(page);
        EXPECT_TRUE(classicPage) << "the classic page";
        // At the first start the dialogs read stale frames, after the editor the page has.
        stale.dialogsOnShow = rounds.isEmpty();
        if (classicPage)
            round.dialogs = judgeClassicPageDialogs(classicPage, w, notOpened);
        stale.dialogsOnShow = false;
        rounds << round;
        stale.pageOnShow = rounds.size() == 1; // the page shown after the editor
        QMetaObject::invokeMethod(
            page, [page] { page->ChooseNewProject(0); }, Qt::QueuedConnection);
        pageWatch.start();
    });
    pageWatch.start();
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rounds.size() == 1 && w->isEditing(); }, 60000));
    // The editor un-maximised and moved away from the screen's centre, where the page will stand.
    w->showNormal();
    w->setGeometry(40, 60, 900, 600);
    (void)QTest::qWaitFor([&] { return XWindowRect(w).topLeft().x() < 300; }, 3000);
    w->btnFrmCloseClick(w->btnReturnHome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rounds.size() == 2 && w->isEditing(); }, 60000));

    EXPECT_TRUE(stale.failed.isEmpty())
        << "Qt kept no 1x1 frame for " << stale.failed.join(", ").toStdString();
    EXPECT_EQ(stale.forced.size(), classicPageDialogs().size() + 1) << stale.forced.join(", ").toStdString();
    EXPECT_TRUE(notOpened.isEmpty()) << notOpened.join(", ").toStdString();
    const char* roundNames[] = {"first start, stale dialog frames", "after the editor, stale page frame"};
    for (int r = 0; r < rounds.size(); ++r) {
        SCOPED_TRACE(roundNames[r]);
        EXPECT_LE(OffCentre(rounds[r].page.window, rounds[r].page.area), 1)
            << describe("page on the screen", rounds[r].page);
        for (int i = 0; i < rounds[r].dialogs.size(); ++i)
            if (rounds[r].dialogs[i].seen)
                EXPECT_LE(OffCentre(rounds[r].dialogs[i].window, rounds[r].dialogs[i].area), 1)
                    << describe(classicPageDialogs()[i].name, rounds[r].dialogs[i]);
    }
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
}

} // namespace StaleFrameWidthsTest_cpp
