// The clip property panel driven from the real main window: opened by a click on a clip, Alt+E
// and the clip menu's Edit entry; values typed, stepped and reset; OK records one undo step and
// Cancel restores the item; the player shows the colour settings while the panel is open.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/KeyFramePage.h"
#include "clipedit/SliderRow.h"
#include "project/ProjectInfoPanel.h"
#include "shell/EditingWindow.h"
#include "shell/MainMenuItems.h"
#include "shell/MainMenus.h"
#include "shell/ShellGlobals.h"
#include "support/ClipPanelDriver.h"
#include "timeline/TimelineEngine.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/RdImageButton.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>

namespace ClipEditWindowTest_cpp {

using namespace editing;
using ce::EditTab;
using ce::Member;
using menus::MenuId;

namespace {

struct ClipEditWindow : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    // A left click in the middle of an item on the timeline.
    void clickItem(TImageVideo* item) {
        const TVideoItem& v = item->VideoItemInfo();
        const QPoint p = at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
    }
    void clickTab(EditTab tab) { paneltest::clickPanelTab(panel(), tab); }
    void typeInto(Member m, const QString& text) { paneltest::typeIntoRow(panel(), m, text); }
    // The average of blue, green and red over a square of the player's frame.
    static double mean(const QImage& f, int cx, int cy, int r) {
        double sum = 0;
        int n = 0;
        for (int y = std::max(0, cy - r); y < std::min(f.height(), cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(f.width(), cx + r); ++x, ++n)
                sum += (qRed(f.pixel(x, y)) + qGreen(f.pixel(x, y)) + qBlue(f.pixel(x, y))) / 3.0;
        return n ? sum / n : -1;
    }
    // The picture's place in the player: the first bright pixels from the left on the middle row
    // and from the top on the middle column.
    QPoint pictureCorner() const {
        const QImage f = player()->frame();
        QPoint c(-1, -1);
        for (int x = 0; x < f.width() / 2 && c.x() < 0; ++x)
            if (qRed(f.pixel(x, f.height() / 2)) > 60)
                c.setX(x);
        for (int y = 0; y < f.height() / 2 && c.y() < 0; ++y)
            if (qRed(f.pixel(f.width() / 2, y)) > 60)
                c.setY(y);
        return c;
    }
    // Brightness at the picture's upper left corner against its centre.
    double cornerToCentre() const {
        const QImage f = player()->frame();
        if (f.isNull() || m_corner.x() < 0 || m_corner.y() < 0)
            return -1;
        const int r = std::max(2, f.height() / 24);
        return mean(f, m_corner.x() + r, m_corner.y() + r, r) /
               std::max(1.0, mean(f, f.width() / 2, f.height() / 2, r));
    }
    QPoint m_corner{-1, -1};
    void clickClose() {
        auto* close = panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit"));
        ASSERT_TRUE(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
    }
};

} // namespace

// A click on a video clip opens the clip panel with its tabs; typed colour values reach the
// player at once; the close image commits them as one undo step, and undo takes them back.
TEST_F(ClipEditWindow, AClickOpensThePanelAndOkStoresOneUndoStep) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    ASSERT_FALSE(panel()->IsInEditStatus());
    clickItem(clip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000)) << "a click opened nothing";
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->EditType(), 0);
    EXPECT_EQ(panel()->EditedItem(), clip);
    EXPECT_EQ(panel()->visibleTabs(),
              (QList<EditTab>{EditTab::Video, EditTab::ColorMix, EditTab::Beauty, EditTab::MediaAnimation,
                              EditTab::ChromaKey, EditTab::Audio, EditTab::KeyFrame}));
    EXPECT_EQ(panel()->currentTab(), EditTab::Video);
    EXPECT_FALSE(w->ProjectInfoPanel()->isVisible()) << "the panel takes the project information's place";
    EXPECT_TRUE(panel()->slider(Member::Speed)->isVisible());
    // At the first opening the rows are laid out to the shown scroll box, not clipped away.
    auto* rows = panel()->findChild<QWidget*>(QStringLiteral("pnVideoPageRows"));
    auto* turn = panel()->findChild<QWidget*>(QStringLiteral("btnRotateLeft"));
    ASSERT_TRUE(rows && turn);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows->rect().contains(turn->geometry()); }, 2000))
        << "the turn button lies outside its page of width " << rows->width();
    EXPECT_FALSE(panel()->slider(Member::Opacity)->isVisible()) << "a main-track clip has no opacity row";

    clickTab(EditTab::ColorMix);
    typeInto(Member::Contrast, "150");
    EXPECT_EQ(panel()->slider(Member::Contrast)->valueBox()->text(), "100");
    EXPECT_EQ(panel()->slider(Member::Contrast)->position(), 100);
    EXPECT_TRUE(panel()->slider(Member::Contrast)->resetButton()->isVisible());
    typeInto(Member::Brightness, "50");
    QTest::mouseClick(panel()->slider(Member::Saturation)->downButton(), Qt::LeftButton);
    EXPECT_EQ(panel()->slider(Member::Saturation)->position(), -1);
    // A refused key beeps and is dropped: no "-" in the vignette box.
    QSignalSpy refused(panel()->slider(Member::Vignette), &ce::SliderRow::keyRefused);
    typeInto(Member::Vignette, "-80");
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(panel()->slider(Member::Vignette)->position(), 80);
    EXPECT_EQ(clip->VideoEditInfo()->nContrast, 100) << "the record follows the panel live";

    const size_t steps = editor().g_ListAction.size();
    clickClose();
    EXPECT_FALSE(panel()->IsInEditStatus());
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_TRUE(w->ProjectInfoPanel()->isVisible());
    const TVideoEditInfo* e = clip->VideoEditInfo();
    EXPECT_EQ(e->nContrast, 100);
    EXPECT_EQ(e->nBrightness, 128);
    EXPECT_EQ(e->nSaturation, -1);
    EXPECT_EQ(e->nVignette, 80);
    EXPECT_NE(e->bEdit, 0);
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1) << "OK records one undo step";
    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(clip->VideoEditInfo()->nContrast, 0);
    EXPECT_EQ(clip->VideoEditInfo()->nBrightness, 0);
}

// Alt+E opens the panel for the selected picture; strong contrast and vignette show in the player
// while it is open; Cancel (a close that drops the edit) puts item and player back.
TEST_F(ClipEditWindow, AltEOpensThePlayerFollowsAndCancelRestores) {
    TImageVideo* picture = add(fileTile(media().picture, 2 * S, false, true));
    ASSERT_TRUE(picture);
    const size_t steps = editor().g_ListAction.size();
    clickItem(picture); // selects it (and opens the panel, closed again here)
    ASSERT_EQ(g_SelectVideoTimeLineItem, picture);
    ASSERT_TRUE(panel()->IsInEditStatus());
    panel()->CloseEdit(true);
    EXPECT_EQ(editor().g_ListAction.size(), steps) << "a panel closed unchanged records no step";
    ASSERT_FALSE(panel()->IsInEditStatus());
    w->sbOption->setFocus();
    QTest::keyClick(w->sbOption, Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000)) << "Alt+E opened nothing";
    EXPECT_FALSE(panel()->slider(Member::Speed)->isVisible()) << "a picture has no speed row";
    EXPECT_FALSE(panel()->visibleTabs().contains(EditTab::Audio));
    EXPECT_EQ(panel()->findChild<QLabel*>(QStringLiteral("lblEditVideo_TabVideo"))->text(),
              TimelineHost::instance()->ReadText(QStringLiteral("btnEditVideo_TabBasics")));

    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureCorner().x() >= 0 && pictureCorner().y() >= 0; }, 5000))
        << "the player does not show the red picture";
    m_corner = pictureCorner();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cornerToCentre() > 0.9; }, 5000)) << cornerToCentre();
    clickTab(EditTab::ColorMix);
    typeInto(Member::Vignette, "100");
    typeInto(Member::Contrast, "80");
    EXPECT_TRUE(QTest::qWaitFor([&] { return cornerToCentre() < 0.6; }, 5000))
        << "the player shows no vignette: corner/centre " << cornerToCentre();

    panel()->CloseEdit(false);
    EXPECT_FALSE(panel()->IsInEditStatus());
    EXPECT_EQ(picture->VideoEditInfo()->nVignette, 0);
    EXPECT_EQ(picture->VideoEditInfo()->nContrast, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cornerToCentre() > 0.9; }, 5000))
        << "Cancel left the vignette in the player: " << cornerToCentre();
}

// The clip menu's Edit entry opens the panel for a picture-in-video clip: opacity shows, and its
// value, Reset of the colour page and OK land in the record.
TEST_F(ClipEditWindow, ClipMenuEditOnAPictureInVideoClip) {
    add(fileTile(media().clip, 2 * S, false, false));
    g_nSeekTime = 0;
    TImageVideo* pip = add(fileTile(media().clip, 2 * S, false, false), Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(pip);
    ASSERT_EQ(pip->TimeLineItem()->nType, Material_TYPE_PICTUREINVIDEO);
    const QPoint p = at(S, pip->TimeLineItem());
    QWidget* vp = view->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, p);
    if (panel()->IsInEditStatus())
        panel()->CloseEdit(true);
    QTest::mousePress(vp, Qt::RightButton, {}, p);
    QTest::mouseRelease(vp, Qt::RightButton, {}, p);
    QMenu* pop = w->mainMenus()->popOption();
    if (!pop->isVisible()) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, vp->mapToGlobal(p));
        QApplication::sendEvent(vp, &e);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return pop->isVisible(); }, 5000));
    QAction* edit = w->mainMenus()->findItem(MenuId::None, "popOption_Edit");
    ASSERT_TRUE(edit && edit->isVisible() && edit->isEnabled());
    QTest::mouseClick(pop, Qt::LeftButton, {}, pop->actionGeometry(edit).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000))
        << "the menu opened nothing";
    EXPECT_EQ(panel()->EditedItem(), pip);
    EXPECT_EQ(panel()->EditType(), 3);
    ASSERT_TRUE(panel()->slider(Member::Opacity)->isVisible());
    typeInto(Member::Opacity, "30");
    clickTab(EditTab::ColorMix);
    typeInto(Member::Contrast, "40");
    typeInto(Member::Sharp, "-20");
    QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnEditVideo_Reset")),
                      Qt::LeftButton);
    EXPECT_EQ(panel()->slider(Member::Contrast)->position(), 0);
    EXPECT_EQ(panel()->slider(Member::Sharp)->position(), 0);
    EXPECT_FALSE(panel()->slider(Member::Contrast)->resetButton()->isVisible());
    EXPECT_EQ(panel()->slider(Member::Opacity)->position(), 30) << "Reset acts on the page shown";
    clickClose();
    EXPECT_NEAR(pip->VideoEditInfo()->fTransparency, 0.7, 1e-9);
    EXPECT_EQ(pip->VideoEditInfo()->nContrast, 0);
}

// A click on a filter shows its name and times under a "Filters" tab; closing it records no undo
// step and leaves its record alone.
TEST_F(ClipEditWindow, AFilterShowsItsNameAndTimesAndOkRecordsNothing) {
    add(fileTile(media().clip, 2 * S, false, false));
    tl::MaterialTile t = fileTile(media().picture, S, false, true);
    t.FnType = Material_TYPE_FILTER;
    t.FstrDisplayText = QStringLiteral("Warm film");
    g_nSeekTime = 500000;
    TImageVideo* filter = add(t);
    ASSERT_TRUE(filter);
    ASSERT_EQ(filter->TimeLineItem()->nType, Material_TYPE_FILTER);
    const size_t steps = editor().g_ListAction.size();
    clickItem(filter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    EXPECT_EQ(panel()->visibleTabs(), QList<EditTab>{EditTab::Filter});
    EXPECT_EQ(panel()->findChild<QLabel*>(QStringLiteral("lblEditVideo_TabFilter"))->text(),
              TimelineHost::instance()->ReadText(QStringLiteral("lblTabFilter")));
    auto* other = panel()->findChild<QWidget*>(QStringLiteral("pnEdit_OtherMaterial"));
    ASSERT_TRUE(other && other->isVisible());
    EXPECT_EQ(other->findChild<QLabel*>(QStringLiteral("lbl_MaterialName"))->text(),
              filter->strDisplayText());
    EXPECT_FALSE(panel()->findChild<QWidget*>(QStringLiteral("pnEdit_Video"))->isVisible());
    clickClose();
    EXPECT_FALSE(panel()->IsInEditStatus());
    EXPECT_EQ(editor().g_ListAction.size(), steps);
    EXPECT_EQ(filter->VideoEditInfo()->bEdit, 0);
}

// A click on another item while the panel is open commits the open item's edits as one undo
// step and opens the panel for the clicked item: from a music item to a clip, and back.
TEST_F(ClipEditWindow, AClickOnAnotherItemCommitsAndOpensItsPanel) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    TImageVideo* music = add(fileTile(media().tone, 2 * S, true, false));
    ASSERT_TRUE(clip && music);
    ASSERT_EQ(music->TimeLineItem()->nType, Material_TYPE_MUSIC);
    view->ReposeTimeLineItem();
    clickItem(music);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == music; }, 5000));
    typeInto(Member::Volume, "40");
    const size_t steps = editor().g_ListAction.size();
    clickItem(clip);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel()->IsInEditStatus() && panel()->EditedItem() == clip; }, 5000))
        << "the panel still edits the music";
    EXPECT_NEAR(music->VideoEditInfo()->fVolume, 0.4, 1e-6) << "the music's edit is kept";
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1) << "as one undo step";
    clickItem(music);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return panel()->IsInEditStatus() && panel()->EditedItem() == music; }, 5000))
        << "and back to the music";
}

// A clip trimmed on the timeline while its panel is open keeps its new length when the panel
// closes with an edit (OK) and when it is cancelled: the trim is an undo step of its own.
TEST_F(ClipEditWindow, ATrimWhileThePanelIsOpenStays) {
    TImageVideo* clip = nullptr;
    const auto trimEndBy = [&](int64_t by) {
        const TVideoItem& v = clip->VideoItemInfo();
        const QPoint edge = at(v.nEndTimeLine, clip->TimeLineItem()) - QPoint(2, 0);
        vetest::dragOnTimeline(view, edge, at(v.nEndTimeLine - by, clip->TimeLineItem()) - QPoint(2, 0));
    };
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        clip = add(fileTile(media().clip, 2 * S, false, false)); // each case on a clip of its own
        ASSERT_TRUE(clip);
        view->ReposeTimeLineItem();
        clickItem(clip);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == clip; }, 5000));
        const int64_t before = clip->Duration();
        trimEndBy(S / 2);
        const int64_t trimmed = clip->Duration();
        ASSERT_LT(trimmed, before - S / 4) << "the drag trims the clip";
        ASSERT_EQ(panel()->EditedItem(), clip) << "the panel stays open on it";
        clickTab(EditTab::ColorMix);
        typeInto(Member::Brightness, "30");
        if (ok)
            clickClose();
        else
            panel()->CloseEdit(false); // a close that drops the edit
        EXPECT_FALSE(panel()->IsInEditStatus());
        EXPECT_EQ(clip->Duration(), trimmed) << "the trim stays";
        EXPECT_EQ(clip->VideoEditInfo()->nBrightness > 0, ok) << "the edit is kept only by OK";
    }
}

// Undo and Delete from the tool bar while a clip's panel is open: the panel closes first, so it
// never goes on editing an item the step takes away. Undo keeps the panel's changes as a step;
// deleting the edited clip itself cancels them.
TEST_F(ClipEditWindow, UndoAndDeleteCloseAnOpenPanelFirst) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    const auto openAndBrighten = [&] {
        view->ReposeTimeLineItem();
        clickItem(clip);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == clip; }, 5000));
        clickTab(EditTab::ColorMix);
        typeInto(Member::Brightness, "30");
    };
    ASSERT_NO_FATAL_FAILURE(openAndBrighten());
    QTest::mouseClick(w->btnReback, Qt::LeftButton, {}, w->btnReback->rect().center());
    EXPECT_FALSE(panel()->IsInEditStatus()) << "undo closes the panel";
    EXPECT_EQ(clip->VideoEditInfo()->nBrightness, 0) << "and takes back its edit";

    ASSERT_NO_FATAL_FAILURE(openAndBrighten());
    QTest::mouseClick(w->btnRemove, Qt::LeftButton, {}, w->btnRemove->rect().center());
    EXPECT_FALSE(panel()->IsInEditStatus()) << "delete closes the panel";
    EXPECT_TRUE(itemsOf(Material_TYPE_VIDEO).isEmpty()) << "the clip is deleted";
    QTest::mouseClick(w->btnReback, Qt::LeftButton, {}, w->btnReback->rect().center());
    const QList<TImageVideo*> back = itemsOf(Material_TYPE_VIDEO);
    ASSERT_EQ(back.size(), 1) << "undo brings the clip back";
    EXPECT_EQ(back.first()->VideoEditInfo()->nBrightness, 0)
        << "as it was before its panel opened: deleting the edited clip cancels the panel";
}

// Ctrl+S while a clip's panel is open keeps the panel's values as an undo step first, so the file,
// the undo history and the saved state agree: an Undo afterwards marks the project changed, and
// the next save takes the value out of the file again.
TEST_F(ClipEditWindow, CtrlSWithThePanelOpenSavesItsValuesAsAStepFirst) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    // In the case's home, which outlives the window: closing it saves the open project again.
    const QString file = QDir(folders.path()).filePath(QStringLiteral("saved.pve"));
    ASSERT_TRUE(w->SaveProjectAs(file));
    const auto contrastInFile = [&] {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("unreadable");
        const QByteArray text = f.readAll();
        const int at = text.indexOf("\"Contrast\":");
        return at < 0 ? QByteArray("none") : text.mid(at, text.indexOf(',', at) - at);
    };
    // A project file leaves out members at the value a reader starts from: no contrast is 0.
    ASSERT_EQ(contrastInFile(), "none");
    const size_t steps = editor().g_ListAction.size();

    clickItem(clip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == clip; }, 5000));
    clickTab(EditTab::ColorMix);
    typeInto(Member::Contrast, "40");
    // A save's wait dims the window for a moment; the offscreen platform, which has no window
    // manager, then leaves no window active. Keys go to the active window, as a user's do.
    const auto activate = [&] {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    };
    ASSERT_TRUE(activate());
    w->sbOption->setFocus();
    QTest::keyClick(w->sbOption, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(panel()->IsInEditStatus()) << "the save commits the panel";
    w->WaitForProjectSave(); // the write runs on its worker
    EXPECT_EQ(contrastInFile(), "\"Contrast\":40");
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1) << "what the file holds is an undo step";
    EXPECT_FALSE(g_bProjectChanged);

    // Undo takes the value back: the project says it has changes, and saving writes them.
    ASSERT_TRUE(activate());
    QTest::keyClick(w->sbOption, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(clip->VideoEditInfo()->nContrast, 0);
    EXPECT_TRUE(g_bProjectChanged) << "the undone edit is still in the file";
    QTest::keyClick(w->sbOption, Qt::Key_S, Qt::ControlModifier);
    w->WaitForProjectSave();
    EXPECT_EQ(contrastInFile(), "none");
    EXPECT_FALSE(g_bProjectChanged);
}

namespace {

// Every caption the page shows is whole, and no control of its row lies over its text.
void expectCaptionsClear(QWidget* page) {
    int captions = 0;
    for (QLabel* tip : page->findChildren<QLabel*>()) {
        if (!tip->isVisibleTo(page) || tip->text().isEmpty() ||
            !tip->objectName().startsWith(QLatin1String("lbl")))
            continue;
        ++captions;
        const std::string name = tip->objectName().toStdString() + " \"" + tip->text().toStdString() + "\"";
        EXPECT_FALSE(tip->text().contains(QChar(0x2026))) << name;
        const int advance = tip->fontMetrics().horizontalAdvance(tip->text());
        EXPECT_GE(tip->width(), advance) << name;
        const QRect text(tip->pos(), QSize(advance, tip->height()));
        for (QObject* o : tip->parentWidget()->children()) {
            auto* other = qobject_cast<QWidget*>(o);
            if (!other || other == tip || qobject_cast<QLabel*>(other) || !other->isVisibleTo(page))
                continue;
            EXPECT_FALSE(other->geometry().intersects(text))
                << name << " lies under " << other->objectName().toStdString();
        }
    }
    EXPECT_GT(captions, 0);
}

} // namespace

// In English, where captions such as "Transparency" and "White balance" are wider than the
// design's column, every caption of the clip panel's tabs is whole and clear of its row: the
// rows start after the widest caption.
TEST_F(ClipEditWindow, InEnglishNoCaptionIsCutOrCovered) {
    w->SetLanguage(QStringLiteral("English"));
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    view->ReposeTimeLineItem();
    clickItem(clip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == clip; }, 5000));
    for (EditTab tab :
         {EditTab::Video, EditTab::ColorMix, EditTab::Beauty, EditTab::Audio, EditTab::KeyFrame}) {
        SCOPED_TRACE(int(tab));
        clickTab(tab);
        QWidget* page = tab == EditTab::KeyFrame
                            ? static_cast<QWidget*>(panel()->keyFramePage())
                            : panel()->findChild<QWidget*>(QStringLiteral("pnEdit_Video_Tab") +
                                                           (tab == EditTab::Video      ? "Video"
                                                            : tab == EditTab::ColorMix ? "ColorMix"
                                                            : tab == EditTab::Beauty   ? "Beauty"
                                                                                       : "Audio"));
        ASSERT_TRUE(page && page->isVisible());
        expectCaptionsClear(page);
    }
    EXPECT_EQ(panel()->findChild<QLabel*>(QStringLiteral("lblTrans"))->text(),
              QStringLiteral("Transparency"));
    EXPECT_EQ(panel()->findChild<QLabel*>(QStringLiteral("lblWhiteBalanceTip"))->text(),
              QStringLiteral("White balance"));
    w->SetLanguage(QStringLiteral("Chinese(Simplified)"));
}

// A music item's panel shows its speed row whole, with the Audio page right below it: no part of
// the row lies under the page.
TEST_F(ClipEditWindow, AMusicPanelShowsItsSpeedRowWholeAboveTheAudioPage) {
    TImageVideo* music = add(fileTile(media().tone, 2 * S, true, false));
    ASSERT_TRUE(music);
    ASSERT_EQ(music->TimeLineItem()->nType, Material_TYPE_MUSIC);
    view->ReposeTimeLineItem();
    clickItem(music);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == music; }, 5000));
    auto* video = panel()->findChild<QWidget*>(QStringLiteral("pnEdit_Video_TabVideo"));
    auto* audio = panel()->findChild<QWidget*>(QStringLiteral("pnEdit_Video_TabAudio"));
    ASSERT_TRUE(video && audio && video->isVisible() && audio->isVisible());
    ASSERT_EQ(video->parentWidget(), audio->parentWidget());
    auto* tip = video->findChild<QLabel*>(QStringLiteral("lblSpeedTip"));
    ce::SliderRow* speed = panel()->slider(Member::Speed);
    ASSERT_TRUE(tip && speed && tip->isVisible() && speed->isVisible());
    const QRect row =
        tip->geometry().united(speed->geometry()).translated(video->pos()); // in the pages' coordinates
    EXPECT_FALSE(audio->geometry().intersects(row)) << "the Audio page covers the speed row";
    auto* volume = audio->findChild<QLabel*>(QStringLiteral("lblVideoVolumeTip"));
    ASSERT_TRUE(volume && volume->isVisible());
    EXPECT_GT(volume->mapTo(video->parentWidget(), QPoint(0, 0)).y(), row.bottom());
    auto* scroll = panel()->findChild<QScrollArea*>(QStringLiteral("sbEditVideo"));
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "the panel opens at its top";
}

} // namespace ClipEditWindowTest_cpp
