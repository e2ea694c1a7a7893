// Thin face from the real main window: the beauty page's slider narrows the face in the player,
// and OK stores the value.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/SliderRow.h"
#include "shell/EditingWindow.h"
#include "support/DrawnFace.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QLabel>
#include <QSlider>

namespace BeautyFaceWindowTest_cpp {

using namespace editing;
using ce::EditTab;
using ce::Member;

namespace {

constexpr int kW = 640, kH = 360;

// A drawn face, 200 pixels wide, in the middle of a 640 × 360 picture.
struct FacePicture {
    vetest::TempDir dir;
    QString path = QString::fromStdString(dir.file("face.png"));
    vetest::DrawnFace face;
    bool ok = false;
    FacePicture() {
        QImage image(kW, kH, QImage::Format_RGB32);
        image.fill(QColor(70, 80, 90));
        face = vetest::drawFace(image, QPointF(kW / 2, kH / 2), 200);
        ok = image.save(path);
    }
};

const FacePicture& facePicture() {
    static const FacePicture p;
    return p;
}

struct BeautyFaceWindow : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    // The face's width on the row through the lower cheeks, as a share of the player frame's width:
    // the light run around the middle of the row.
    double cheekWidth() const {
        const QImage f = player()->frame();
        if (f.isNull())
            return -1;
        const vetest::DrawnFace& face = facePicture().face;
        const int y = int((face.centre.y() + face.width * 0.22) / kH * f.height());
        const auto light = [&](int x) { return qGray(f.pixel(x, y)) > 150; };
        int left = f.width() / 2, right = f.width() / 2;
        if (!light(left))
            return -1;
        while (left > 0 && light(left - 1))
            --left;
        while (right + 1 < f.width() && light(right + 1))
            ++right;
        return double(right - left + 1) / f.width();
    }
};

} // namespace

TEST_F(BeautyFaceWindow, ThinFaceSliderNarrowsTheFaceInThePlayer) {
    ASSERT_TRUE(facePicture().ok);
    tl::MaterialTile tile = fileTile(facePicture().path, 2 * S, false, true);
    tile.FAddVideoInfo.nWidth = kW; // the picture's own size, as the library reads it from the file
    tile.FAddVideoInfo.nHeight = kH;
    TImageVideo* item = add(tile);
    ASSERT_TRUE(item);
    const TVideoItem& v = item->VideoItemInfo();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000)) << "a click opened nothing";
    // Opened again with Alt+E on the selected picture, as a user who closed it would.
    panel()->CloseEdit(true);
    w->sbOption->setFocus();
    QTest::keyClick(w->sbOption, Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000)) << "Alt+E opened nothing";
    auto* tab = panel()->findChild<QLabel*>(ce::EditTabLabelName(EditTab::Beauty));
    ASSERT_TRUE(tab && tab->isVisible());
    QTest::mouseClick(tab, Qt::LeftButton);
    ASSERT_EQ(panel()->currentTab(), EditTab::Beauty);

    ASSERT_TRUE(QTest::qWaitFor([&] { return cheekWidth() > 0.2; }, 5000))
        << "the player does not show the face: " << cheekWidth();
    const double before = cheekWidth();
    ce::SliderRow* row = panel()->slider(Member::BeautyThinFace);
    ASSERT_TRUE(row->isVisible());
    // The row's track bar (under its painted thumb) takes the End key to its greatest value.
    QTest::keyClick(row->trackBar(), Qt::Key_End);
    EXPECT_EQ(row->position(), 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cheekWidth() > 0 && cheekWidth() < before * 0.93; }, 5000))
        << "the face in the player is as wide as before: " << before << " → " << cheekWidth();

    panel()->CloseEdit(true);
    EXPECT_EQ(item->VideoEditInfo()->nBeautyThinFace, 100);
}

} // namespace BeautyFaceWindowTest_cpp
