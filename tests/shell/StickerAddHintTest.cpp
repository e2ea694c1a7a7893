// The hint of a sticker tile in the online grid of the main window: over its "+" it says where
// that button puts the sticker (the picture-in-video track), as the local media list's "+" says
// where it puts a clip; elsewhere on the tile it is the tile's own hint.
#include "EditingWindow.h"
#include "media/ImageEx.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "media/NetMaterialProtocol.h"
#include "widgets/FormSupport.h"
#include "widgets/HintWnd.h"

#include <QAbstractScrollArea>
#include <QHelpEvent>
#include <QLabel>

namespace StickerAddHintTest_cpp {

using namespace editing;

namespace {

struct StickerAddHint : EditingWindow {
    // The hint the program's hint window shows for a point of w.
    static QString hintAt(QWidget* w, QPoint at) {
        QHelpEvent e(QEvent::ToolTip, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &e);
        TwdHintWnd* hint = CurrentHintWindow();
        return hint && hint->isVisible() ? hint->text() : QString();
    }
};

} // namespace

TEST_F(StickerAddHint, ThePlusOfAStickerSaysItGoesToThePictureInVideoTrack) {
    InstallHintWindow();
    ASSERT_TRUE(openStickersTab());
    TNetMaterialPanel* panel = w->NetMaterialPanel(NET_KIND_STICKER);
    ASSERT_TRUE(panel);
    QWidget* grid = panel->Grid()->viewport();
    const QList<int> shown = panel->ShownTiles();
    ASSERT_FALSE(shown.isEmpty());
    const int i = shown.first();
    ASSERT_TRUE(w->m_netMaterials->IsAvailable(NET_KIND_STICKER, i)) << "a shipped sticker, on disk";
    const QRect add = panel->AddIconRect(i);
    ASSERT_FALSE(add.isEmpty());
    QTest::mouseMove(grid, add.center()); // the "+" shows while the pointer is on the tile

    const QString plus = hintAt(grid, add.center());
    EXPECT_EQ(plus, FormText("frmMain", "btnAddToPictureInVideoTrackHint"));
    EXPECT_FALSE(plus.isEmpty());
    // Elsewhere on the tile: its own hint, with its name.
    const QRect tile = panel->TileRect(i);
    const QString own = hintAt(grid, QPoint(tile.center().x(), tile.top() + tile.height() / 3));
    EXPECT_NE(own, plus);
    EXPECT_TRUE(own.contains(panel->TileObject(i)->FstrDisplayText)) << own.toStdString();
}

} // namespace StickerAddHintTest_cpp
