// The program itself on a first run under a window manager, as a new user starts it: a fresh
// home folder, the start page shown by the manager, the pointer clicking "其他比例" and "≡"
// (xdotool). Each menu opens beside its button on the screen, not where the page would stand at
// the screen's corner. Positions are the X server's (xwininfo).
#include "XWindowPlace.h"

#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "startpage/StartGuideWithToolsFrm.h"
#include "support/RuntimeFolder.h"
#include "support/ShellTestSupport.h"
#include "widgets/RdImageButton.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

namespace FirstRunProgramTest_cpp {

using namespace placement;

namespace {

struct XWindow {
    QString id;
    QRect rect; // on the screen
};

// The server's window tree lines that name the program's windows.
QStringList programTreeLines() {
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    tree.waitForFinished(10000);
    QStringList lines;
    for (const QString& l : QString::fromLocal8Bit(tree.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.contains(QLatin1String("\"Vantelo\"")))
            lines << l;
    return lines;
}

// The program's windows of the given size on the screen.
QList<XWindow> programWindows(QSize size) {
    QList<XWindow> found;
    static const QRegularExpression line(QStringLiteral(
        "(0x[0-9a-f]+) \"Vantelo\".*\\s(\\d+)x(\\d+)[+-]-?\\d+[+-]-?\\d+\\s+\\+?(-?\\d+)\\+?(-?\\d+)"));
    for (const QString& l : programTreeLines()) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch() && QSize(m.captured(2).toInt(), m.captured(3).toInt()) == size)
            found << XWindow{m.captured(1), QRect(m.captured(4).toInt(), m.captured(5).toInt(), size.width(),
                                                  size.height())};
    }
    return found;
}

// The program's pop-ups (menus, hints) of a size that passes: children of the root window, so their
// own place is their screen place.
QList<XWindow> popUps(const std::function<bool(QSize)>& sized) {
    QList<XWindow> all;
    static const QRegularExpression line(QStringLiteral(
        "(0x[0-9a-f]+) \"Vantelo\".*\\s(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)\\s+\\+(-?\\d+)\\+(-?\\d+)"));
    for (const QString& l : programTreeLines()) {
        const QRegularExpressionMatch m = line.match(l);
        const QSize size(m.captured(2).toInt(), m.captured(3).toInt());
        if (m.hasMatch() && m.captured(4) == m.captured(6) && m.captured(5) == m.captured(7) && sized(size))
            all << XWindow{m.captured(1), QRect(QPoint(m.captured(6).toInt(), m.captured(7).toInt()), size)};
    }
    return all;
}

bool viewable(const QString& id) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    info.waitForFinished(10000);
    return info.readAllStandardOutput().contains("IsViewable");
}

void clickAt(QPoint p) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

// A window that came up since before, viewable; empty when none within the time.
XWindow newWindow(const QList<XWindow>& before, std::function<QList<XWindow>()> list, int timeoutMs = 20000) {
    XWindow shown;
    (void)QTest::qWaitFor(
        [&] {
            for (const XWindow& w : list()) {
                bool old = false;
                for (const XWindow& b : before)
                    old = old || b.id == w.id;
                if (!old && viewable(w.id)) {
                    shown = w;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return shown;
}

} // namespace

TEST(FirstRunProgram, TheStartPageMenusOpenBesideTheirButtons) {
    // The page's own layout, for where its buttons stand inside it (the same code lays it out).
    EnsureTestApp();
    g_strLangFile.clear();
    TfrmStartGuideWithTools layout(nullptr, TStartPageContext{});
    const QSize pageSize = layout.size();
    TRdImageButton* tile = layout.aspectTiles.last();
    const QRect tileInPage(tile->mapTo(&layout, QPoint(0, 0)), tile->size());
    const QRect moreInPage(layout.btnShowMore->mapTo(&layout, QPoint(0, 0)), layout.btnShowMore->size());
    // A first run lists the sample project: its card is the history box's first row.
    const QPoint firstCardInPage = layout.sScrollBoxHistory->mapTo(&layout, QPoint(0, 0)) + QPoint(33, 15);

    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.insert(QLatin1String(var), home.filePath(QLatin1String(var)));
    ASSERT_TRUE(vetest::UseOwnRuntimeFolder(env, home.filePath(QStringLiteral("runtime"))));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(VANTELO_PROGRAM));
    ASSERT_TRUE(program.waitForStarted());
    struct Stop {
        QProcess& p;
        ~Stop() {
            p.kill();
            p.waitForFinished(10000);
        }
    } stop{program};

    // A sanitized build under a loaded machine takes a while to start.
    XWindow page = newWindow(
        {}, [&] { return programWindows(pageSize); }, 90000);
    ASSERT_FALSE(page.id.isEmpty()) << "the start page came up at " << pageSize.width() << "x"
                                    << pageSize.height() << "\nthe program's windows:\n"
                                    << programTreeLines().join(QLatin1Char('\n')).toStdString()
                                    << "\nthe program said:\n"
                                    << program.readAll().toStdString();
    // The page asks for the centre of its screen (the runner's 1920 × 1080); a manager that shows
    // it elsewhere first has it moved there. The user looks until it stands still, then clicks:
    // its place counts once two looks 300 ms apart agree.
    (void)QTest::qWaitFor(
        [&] {
            QTest::qWait(300);
            for (const XWindow& w : programWindows(pageSize)) {
                if (w.id == page.id) {
                    const bool still = w.rect == page.rect;
                    page = w;
                    return still;
                }
            }
            return false;
        },
        10000);
    EXPECT_EQ(page.rect.topLeft(), QPoint((1920 - pageSize.width()) / 2, (1080 - pageSize.height()) / 2))
        << "page " << Text(page.rect).toStdString();
    const QRect tileOnScreen = tileInPage.translated(page.rect.topLeft());
    const QRect moreOnScreen = moreInPage.translated(page.rect.topLeft());

    // "其他比例": the menu's top-left S(2) right of the tile, level with its top.
    auto menus = [] {
        return popUps([](QSize z) { return z.width() > 40 && z.height() > 40 && z.width() < 400; });
    };
    // Clicks until a menu shows: a page still busy with its first showing may miss a click.
    auto clickForMenu = [&](QPoint at) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QList<XWindow> before = menus();
            clickAt(at);
            const XWindow shown = newWindow(before, menus, 5000);
            if (!shown.id.isEmpty())
                return shown;
        }
        return XWindow{};
    };
    // Escape closes a menu; the next click comes once it is off the screen.
    auto closeMenu = [](const XWindow& menu) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
        return QTest::qWaitFor([&] { return !viewable(menu.id); }, 10000);
    };
    const XWindow aspects = clickForMenu(tileOnScreen.center());
    ASSERT_FALSE(aspects.id.isEmpty())
        << "the aspect menu opened on a click at " << tileOnScreen.center().x() << ","
        << tileOnScreen.center().y() << ", page " << Text(page.rect).toStdString()
        << "\nthe program's windows:\n"
        << programTreeLines().join(QLatin1Char('\n')).toStdString() << "\nthe program said:\n"
        << program.readAll().toStdString();
    EXPECT_EQ(aspects.rect.topLeft(), QPoint(tileOnScreen.right() + 1 + ScaleByDpi(2), tileOnScreen.top()))
        << "menu " << Text(aspects.rect).toStdString() << ", page " << Text(page.rect).toStdString();
    ASSERT_TRUE(closeMenu(aspects)) << "Escape closed the aspect menu";

    // "≡": the menu's top-left at the button's bottom-left.
    const XWindow more = clickForMenu(moreOnScreen.center());
    ASSERT_FALSE(more.id.isEmpty()) << "the more menu opened";
    EXPECT_EQ(more.rect.topLeft(), QPoint(moreOnScreen.left(), moreOnScreen.bottom() + 1))
        << "menu " << Text(more.rect).toStdString() << ", page " << Text(page.rect).toStdString();
    ASSERT_TRUE(closeMenu(more)) << "Escape closed the more menu";

    // A click on a history card answers with the card's hint under the pointer (it came at the
    // card's place in the page counted from the screen's corner).
    auto hints = [] {
        return popUps([](QSize z) { return z.height() > 5 && z.height() < 40 && z.width() < 400; });
    };
    const QPoint cardOnScreen = firstCardInPage + page.rect.topLeft();
    const QList<XWindow> before = hints();
    clickAt(cardOnScreen);
    const XWindow hint = newWindow(before, hints, 10000);
    ASSERT_FALSE(hint.id.isEmpty()) << "a hint came after the click at " << cardOnScreen.x() << ","
                                    << cardOnScreen.y();
    const QPoint off = hint.rect.topLeft() - cardOnScreen;
    EXPECT_TRUE(off.x() >= -20 && off.x() <= 40 && off.y() >= 0 && off.y() <= 40)
        << "hint " << Text(hint.rect).toStdString() << ", click at " << cardOnScreen.x() << ","
        << cardOnScreen.y() << ", page " << Text(page.rect).toStdString();
}

} // namespace FirstRunProgramTest_cpp
