// What the user sees of the main window's menus and small dialogs: the "more" menu without the
// language sub-menu, the library tile menu in the light look of the other pop-up menus, and the
// time fields of "移动" and "设置时长" with their dark fill inside the main window.
#include "media/ImageEx.h"
#include "media/LocalMediaList.h"
#include "shell/EditingWindow.h"
#include "shell/MainMenus.h"
#include "timeline/MoveTimeFrm.h"
#include "timeline/SetTimeFrm.h"
#include "widgets/DateTime2009.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace WindowLookTest_cpp {

using namespace editing;
using menus::MenuId;

namespace {

struct WindowLook : EditingWindow {};

bool isWhite(QColor c) {
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

// The look of a time field as the dialog shows it: the fill away from the digits, and the
// brightest pixel (a digit) inside it.
struct FieldLook {
    QColor fill;
    int brightest = 0;
};
FieldLook lookOf(QWidget* dialog, const QLineEdit* field, const QString& shot) {
    const QImage image = dialog->grab().toImage();
    image.save(shot);
    const qreal dpr = image.devicePixelRatio();
    const QRect r(field->mapTo(dialog, QPoint(0, 0)), field->size());
    FieldLook look;
    look.fill = image.pixelColor(QPoint(r.left() + 1, r.top() + 1) * dpr);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            look.brightest = std::max(look.brightest, qGray(image.pixel(QPoint(x, y) * dpr)));
    return look;
}

} // namespace

TEST_F(WindowLook, MoreMenuOffersTheLanguagesAndTheTileMenuIsLight) {
    w->btnShowMore->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->popShowMore->isVisible(); }, 5000));
    QStringList shown;
    for (QAction* a : w->popShowMore->actions())
        if (a->isVisible())
            shown << a->objectName();
    // No installer chose the language: the "more" menu offers the ones that ship.
    EXPECT_TRUE(shown.contains(QStringLiteral("popShowMore_Pellan_Lang"))) << shown.join(' ').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("popShowMore_About")));
    w->popShowMore->close();

    // A right click on a library tile opens its menu: white, with black captions.
    w->ImportMediaFiles({media().picture});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->sbVideoList->tiles().size() == 1; }, 10000));
    const QRect tile = w->sbVideoList->TileViewportRect(w->sbVideoList->tiles().first());
    QWidget* vp = w->sbVideoList->viewport();
    QTest::mousePress(vp, Qt::RightButton, {}, tile.center());
    QTest::mouseRelease(vp, Qt::RightButton, {}, tile.center());
    QMenu* menu = w->sbVideoList->PopupMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    QAction* first = nullptr;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator() && !first)
            first = a;
    ASSERT_TRUE(first);
    EXPECT_EQ(menu->styleSheet(), menus::LightMenuStyle()) << "the look of the window's other pop-up menus";
    const QImage look = menu->grab().toImage();
    const QRect item = menu->actionGeometry(first);
    EXPECT_TRUE(
        isWhite(look.pixelColor(QPoint(item.left() + 3, item.center().y()) * look.devicePixelRatio())))
        << "the tile menu's background is "
        << look.pixelColor(item.left() + 3, item.center().y()).name().toStdString();
    int darkest = 255;
    for (int x = item.left(); x < item.right(); ++x)
        darkest =
            std::min(darkest, qGray(look.pixel(QPoint(x, item.center().y()) * look.devicePixelRatio())));
    EXPECT_LT(darkest, 60) << "black captions";
    menu->close();
}

// Both dialogs open from the main window (the clip menu's "移动", the tool bar's set-time button)
// and show their time fields dark with light digits: screenshots under the test's folder.
TEST_F(WindowLook, TimeFieldsOfTheMoveAndSetTimeDialogsAreDarkInsideTheMainWindow) {
    TImageVideo* sound = add(fileTile(media().tone, 3 * S, true, false));
    ASSERT_TRUE(sound);
    editor().UnSelectedVideoTimeLineItem(sound);
    sound->SetSelected(true);
    g_SelectVideoTimeLineItem = sound;
    const QString shots = folders.path() + QStringLiteral("/shots");
    QDir().mkpath(shots);

    std::vector<std::pair<std::string, FieldLook>> seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* move = qobject_cast<TfrmMoveTime*>(modal)) {
            seen.emplace_back("移动", lookOf(move, move->m_PreLineTime->FEdtSecond, shots + "/move.png"));
            QMetaObject::invokeMethod(move, &TfrmMoveTime::btnCancelClick, Qt::QueuedConnection);
        } else if (auto* set = qobject_cast<TfrmSetTime*>(modal)) {
            seen.emplace_back("设置时长", lookOf(set, set->m_LengthTime->FEdtSecond, shots + "/settime.png"));
            QMetaObject::invokeMethod(set, &TfrmSetTime::btnCancelClick, Qt::QueuedConnection);
        }
    });
    poll.start();
    w->OnMenuCommand(menus::Command::TimeLineMove);
    w->btnSetTimeClick();
    poll.stop();

    ASSERT_EQ(seen.size(), 2u) << "both dialogs opened";
    for (const auto& [name, look] : seen) {
        SCOPED_TRACE(name);
        EXPECT_LE(std::max({look.fill.red(), look.fill.green(), look.fill.blue()}), 0x30)
            << "the field's fill is " << look.fill.name().toStdString() << ", not #161616";
        EXPECT_GT(look.brightest, 0xA0) << "light digits on it";
    }
}

// On the smallest windows the library's type tabs stay readable: the filter box beside them
// never lies over one.
TEST_F(WindowLook, LibraryFilterBoxCoversNoTypeTabOnSmallWindows) {
    w->ImportMediaFiles({media().picture});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->sbVideoList->tiles().size() == 1; }, 10000));
    auto* box = w->sbVideoList->findChild<QWidget*>(QStringLiteral("pnVideoType"));
    ASSERT_TRUE(box);
    for (int width : {1600, 1366, 1280, 1200}) {
        SCOPED_TRACE(width);
        w->btnRestoreClick(nullptr);
        w->setMinimumSize(0, 0);
        w->setGeometry(QRect(0, 0, width, 720));
        QApplication::processEvents();
        for (const char* name :
             {"lblVideoType_All", "lblVideoType_Video", "lblVideoType_Audio", "lblVideoType_Image"}) {
            auto* tab = w->sbVideoList->findChild<QLabel*>(QLatin1String(name));
            ASSERT_TRUE(tab && tab->isVisible()) << name;
            EXPECT_FALSE(box->isVisible() && box->geometry().intersects(tab->geometry()))
                << name << " lies under the filter box";
        }
    }
}

} // namespace WindowLookTest_cpp
