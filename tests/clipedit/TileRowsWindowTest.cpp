// The blend and mask tiles, the transition's duration slider, the time fields of a filter, the
// set-time command on a transition and the keyframe position buttons, driven from the real main
// window: a tile click shows in the player at once, OK stores the choice as one undo step and the
// composition that preview and export are built from carries it.
#include "clipedit/ChromaKeyPage.h"
#include "clipedit/ClipEditPanel.h"
#include "clipedit/KeyFramePage.h"
#include "clipedit/MediaAnimationPage.h"
#include "clipedit/MediaTilePage.h"
#include "clipedit/OtherMaterialRows.h"
#include "clipedit/SliderRow.h"
#include "engine/Composition.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "shell/EditingWindow.h"
#include "shell/Satellites.h"
#include "support/ClipPanelDriver.h"
#include "support/EngineHandles.h"
#include "support/EngineState.h"
#include "support/MediaProbe.h"
#include "support/PlayerFrames.h"
#include "support/SetTimeAnswer.h"
#include "timeline/SetTimeFrm.h"
#include "timeline/SlipFrm.h"
#include "timeline/TimelineEngine.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/ColorPaletteFrm.h"
#include "widgets/DateTime2009.h"
#include "widgets/RdImageButton.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <cmath>
#include <functional>

namespace TileRowsWindowTest_cpp {

using namespace editing;
using ce::EditTab;
using ce::Member;

namespace {

struct TileRowsWindow : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    void seek(int64_t t) {
        g_nSeekTime = t;
        if (tl::TransportPort* transport = tl::transport())
            transport->SeekToTime(true, t);
    }
    static double difference(const QImage& a, const QImage& b) { return vetest::frameDifference(a, b); }
    // The frame once the player shows something and it has settled.
    QImage settledFrame() {
        const QImage f = vetest::settledPlayerFrame(player());
        EXPECT_FALSE(f.isNull()) << "the player's frame settles";
        return f;
    }
    // The picture's colour where it lies over the grey pattern (pictureOverClip).
    QColor redOverGrey() const {
        const QImage f = player()->frame();
        return f.isNull() ? QColor() : f.pixelColor(int(f.width() * 0.4), f.height() / 2);
    }
    static bool isPlainRed(const QColor& c) {
        return std::abs(c.red() - 0xE0) < 12 && c.green() < 40 && c.blue() < 40;
    }
    void clickTile(ce::MediaTilePage* page, const char* name) {
        ce::MediaTile* t = tile(page, name);
        ASSERT_TRUE(t && t->isVisible()) << name;
        QTest::mouseClick(t, Qt::LeftButton);
    }
    // The settled frame of pictureOverClip once the picture shows at the play head (the player
    // starts black, and a slow first seek may still show the pattern's frame at 0 for a while:
    // taken then, the reference would be another frame than the one every later redraw shows).
    QImage plainFrame() {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return player()->frameTime() == g_nSeekTime && isPlainRed(redOverGrey()); }, 5000))
            << "the picture shows at " << g_nSeekTime << ", not " << player()->frameTime();
        return settledFrame();
    }
    void openTab(TImageVideo* item, EditTab tab) {
        TimelineHost::instance()->OpenEditPanel(item);
        ASSERT_TRUE(panel()->IsInEditStatus());
        auto* label = panel()->findChild<QLabel*>(ce::EditTabLabelName(tab));
        ASSERT_TRUE(label && label->isVisible()) << ce::EditTabLabelName(tab).toStdString();
        QTest::mouseClick(label, Qt::LeftButton);
        ASSERT_EQ(panel()->currentTab(), tab);
    }
    void ok() {
        QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit")),
                          Qt::LeftButton);
    }
    ce::MediaTile* tile(ce::MediaTilePage* page, const char* base) const {
        return page->findChild<ce::MediaTile*>(QStringLiteral("tile_") + QLatin1String(base));
    }
    // The edit record of the picture-in-video item as the composition carries it.
    static TVideoEditInfo composedPip() {
        const eb::Composition c = eb::TakeComposition(g_ListItem, {});
        for (const eb::CompItem& i : c.items)
            if (i.nRowType == Material_TYPE_PICTUREINVIDEO)
                return i.edit;
        ADD_FAILURE() << "no picture-in-video item in the composition";
        return {};
    }
    // A shader transition of the given length on a main-track clip.
    TImageVideo* addTransition(TImageVideo* clip, int64_t length) {
        const QString file = QString::fromStdString(media().dir.file("fade.glsl"));
        if (!QFile::exists(file)) {
            QFile shader(file);
            EXPECT_TRUE(shader.open(QIODevice::WriteOnly));
            shader.write("void main() {}\n");
        }
        tl::MaterialTile t;
        t.FnType = Material_TYPE_TRANS;
        t.strMaterialPath = file;
        t.strMaterialType = QStringLiteral("shader");
        t.FAddVideoInfo.nTotalTime = length;
        t.FstrDisplayText = QStringLiteral("fade");
        return editor().AddTransToDestVideo(&t, clip, false);
    }
    // Main-track items one after the other, from the tiles.
    QList<TImageVideo*> mainTrack(const QList<tl::MaterialTile>& tiles) {
        QList<TImageVideo*> out;
        for (const tl::MaterialTile& t : tiles) {
            g_nSeekTime = g_nTotalTime;
            out << add(t);
        }
        return out;
    }
    // Runs the tool bar's set-time command on the selected item and answers its dialog.
    void setTime(TImageVideo* item, const std::function<void(TfrmSetTime*)>& answer) {
        editor().UnSelectedVideoTimeLineItem(item);
        item->SetSelected(true);
        g_SelectVideoTimeLineItem = item;
        if (panel()->IsInEditStatus()) // selecting opened the item's panel: closed by its OK
            ok();
        TimelineHost::instance()->SetOptionBtnStatus();
        ASSERT_TRUE(w->btnSetTime->Enabled());
        ASSERT_TRUE(vetest::answerSetTime(w->btnSetTime, answer));
    }
    // The first animation tile of a category that is on disk (the starter set has some), once
    // the catalogue of kind 23 has loaded; -1 when none comes within 15 s.
    int availableAnimationTile(const QString& category) {
        constexpr int kind = 23;
        int found = -1;
        QTest::qWaitFor(
            [&] {
                const auto tiles = w->m_netMaterials->Tiles(kind);
                for (int i = 0; i < tiles.size(); ++i)
                    if (tiles[i].info.strCategory == category && w->m_netMaterials->IsAvailable(kind, i)) {
                        found = i;
                        return true;
                    }
                return false;
            },
            15000);
        return found;
    }
    // A click on an animation tile of the open tab's grid, its category shown first.
    void clickAnimationTile(int index, const QString& category) {
        auto* grid = qobject_cast<TNetMaterialPanel*>(panel()->mediaAnimationPage()->tiles());
        ASSERT_TRUE(grid && grid->isVisible());
        if (!grid->ShownTiles().contains(index))
            grid->SelectCategory(category);
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid->ShownTiles().contains(index); }, 5000));
        QTest::mouseClick(grid->Grid()->viewport(), Qt::LeftButton, {}, grid->TileRect(index).center());
    }
    // A red picture over the pattern clip, the player paused on both.
    TImageVideo* pictureOverClip() {
        g_nSeekTime = 0;
        add(fileTile(media().clip, 2 * S, false, false));
        g_nSeekTime = 0;
        TImageVideo* pip = add(fileTile(media().picture, 2 * S, false, true), Material_TYPE_PICTUREINVIDEO);
        EXPECT_TRUE(pip && vetest::mediaHandle(pip));
        seek(S);
        return pip;
    }
};

} // namespace

TEST_F(TileRowsWindow, BlendTileShowsAtOnceAndOkStoresItForTheComposition) {
    TImageVideo* pip = pictureOverClip();
    ASSERT_TRUE(pip);
    const QImage plain = plainFrame();
    openTab(pip, EditTab::Blend);
    ce::MediaTilePage* page = panel()->blendPage();
    ASSERT_EQ(page->tiles().size(), 13) << "every entry of the shipped list has its picture";
    EXPECT_EQ(tile(page, "normal"), page->selected()) << "the stored blend shows selected";
    ce::MediaTile* multiply = tile(page, "multiply");
    ASSERT_TRUE(multiply && multiply->isVisible());
    EXPECT_EQ(multiply->entry().index, 1);
    EXPECT_NE(multiply->caption(), QStringLiteral("multiply")) << "the language file names it";
    EXPECT_FALSE(multiply->caption().isEmpty());
    QTest::mouseClick(multiply, Qt::LeftButton);
    EXPECT_TRUE(multiply->isSelected());
    EXPECT_FALSE(tile(page, "normal")->isSelected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return difference(player()->frame(), plain) > 3; }, 5000))
        << "the player shows the blend at once";
    EXPECT_EQ(pip->VideoEditInfo()->nMediaBlend, 1) << "the record follows the panel live";

    const size_t steps = editor().g_ListAction.size();
    ok();
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1) << "OK records the blend as one step";
    EXPECT_EQ(pip->VideoEditInfo()->nMediaBlend, 1);
    EXPECT_EQ(composedPip().nMediaBlend, 1) << "preview and export are built with it";
    EXPECT_EQ(page->selected(), nullptr) << "closing the panel clears the selection";
    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(pip->VideoEditInfo()->nMediaBlend, 0);
    EXPECT_EQ(composedPip().nMediaBlend, 0);

    // Cancel drops a choice: the record keeps the normal blend and the paused player shows it
    // (the picture's own red where it lies over the grey pattern).
    openTab(pip, EditTab::Blend);
    QTest::mouseClick(tile(page, "screen"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return redOverGrey().green() > 80; }, 5000)) << "screen lightens";
    panel()->btnEditVideo_CancelClick();
    EXPECT_EQ(pip->VideoEditInfo()->nMediaBlend, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isPlainRed(redOverGrey()); }, 5000))
        << "the player still shows the dropped blend: " << redOverGrey().name().toStdString();
}

// Undo and redo from the tool bar of a panel's edit reach the player at once, not only the record
// the export is built from: the paused (or stopped) player goes back to the plain picture and
// shows the edit again.
TEST_F(TileRowsWindow, UndoAndRedoOfAPanelEditShowInThePlayerAtOnce) {
    TImageVideo* pip = pictureOverClip();
    ASSERT_TRUE(pip);
    const QImage plain = plainFrame();
    const TVideoEditInfo* e = pip->VideoEditInfo();
    struct Case {
        const char* name;
        EditTab tab;
        std::function<void()> edit;
        std::function<bool()> stored;
        bool stopped; // undo and redo with the preview stopped instead of paused
    } cases[] = {
        {"multiply blend", EditTab::Blend, [&] { clickTile(panel()->blendPage(), "multiply"); },
         [&] { return e->nMediaBlend == 1; }, false},
        {"brightness", EditTab::ColorMix, [&] { paneltest::typeIntoRow(panel(), Member::Brightness, "60"); },
         [&] { return e->nBrightness > 0; }, false},
        {"circle mask", EditTab::Mask, [&] { clickTile(panel()->maskPage(), "circle"); },
         [&] { return e->strMediaMask.endsWith(QLatin1String("circle.png")); }, false},
        {"red chroma key", EditTab::ChromaKey,
         [&] {
             QTest::mouseClick(panel()->chromaKeyPage()->swatch(), Qt::LeftButton);
             MainChromaKeyHost()->SetChromaKey(0x1010E0); // the picture's own red
             if (frmColorPalette)
                 frmColorPalette->hide();
         },
         [&] { return e->ChromaKeyInfo.bEnabled != 0; }, false},
        {"brightness, stopped", EditTab::ColorMix,
         [&] { paneltest::typeIntoRow(panel(), Member::Brightness, "60"); },
         [&] { return e->nBrightness > 0; }, true},
    };
    auto press = [](TRdImageButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); };
    auto shows = [&](const QImage& want) {
        return QTest::qWaitFor([&] { return difference(player()->frame(), want) < 0.5; }, 5000);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openTab(pip, c.tab));
        ASSERT_NO_FATAL_FAILURE(c.edit());
        ok();
        ASSERT_TRUE(c.stored()) << "OK stores the edit";
        ASSERT_TRUE(QTest::qWaitFor([&] { return difference(player()->frame(), plain) > 1; }, 5000))
            << "the edit shows: " << difference(player()->frame(), plain);
        const QImage edited = settledFrame();
        if (c.stopped)
            tl::transport()->ClosePreview();
        press(w->btnReback);
        EXPECT_FALSE(c.stored());
        EXPECT_TRUE(shows(plain)) << "undo shows the plain picture: " << difference(player()->frame(), plain);
        press(w->btnRecover);
        EXPECT_TRUE(c.stored());
        EXPECT_TRUE(shows(edited)) << "redo shows the edit: " << difference(player()->frame(), edited);
        press(w->btnReback);
        ASSERT_TRUE(shows(plain)) << "plain again for the next case";
    }
}

// Reset on the Blend, Mask, Media animation, Chroma key and Keyframe tabs takes that tab's setting
// off the picture at once: the engine media drops it, the player shows the plain picture again,
// and OK keeps the picture plain.
TEST_F(TileRowsWindow, ResetOnEachTileTabTakesItsSettingAway) {
    TImageVideo* pip = pictureOverClip();
    ASSERT_TRUE(pip);
    const QImage plain = plainFrame();
    const TVideoEditInfo* e = pip->VideoEditInfo();
    const int animation = availableAnimationTile(QStringLiteral("55"));
    using Engine = vetest::MediaState;
    struct Case {
        const char* name;
        EditTab tab;
        std::function<void()> edit;
        std::function<bool(const Engine&)> sent;
        std::function<bool()> stored;
        bool shows; // the setting changes the paused player's picture
    } cases[] = {
        {"multiply blend", EditTab::Blend, [&] { clickTile(panel()->blendPage(), "multiply"); },
         [](const Engine& m) { return m.effects.blendMode != ve::BlendMode::Normal; },
         [&] { return e->nMediaBlend != 0; }, true},
        {"circle mask", EditTab::Mask, [&] { clickTile(panel()->maskPage(), "circle"); },
         [](const Engine& m) { return !m.effects.maskPath.empty(); },
         [&] { return e->strMediaMask.endsWith(QLatin1String("circle.png")); }, true},
        {"exit animation", EditTab::MediaAnimation,
         [&] {
             ASSERT_GE(animation, 0) << "no exit animation on disk";
             clickAnimationTile(animation, QStringLiteral("55"));
             if (tl::TransportPort* transport = tl::transport())
                 transport->PauseMaterial(false, false);
             seek(S);
         },
         [](const Engine& m) { return !m.effects.animation.configPath.empty(); },
         [&] { return !e->MediaAnimationInfo.strConfig.isEmpty(); }, false},
        {"red chroma key", EditTab::ChromaKey,
         [&] {
             QTest::mouseClick(panel()->chromaKeyPage()->swatch(), Qt::LeftButton);
             MainChromaKeyHost()->SetChromaKey(0x1010E0); // the picture's own red
             if (frmColorPalette)
                 frmColorPalette->hide();
         },
         [](const Engine& m) { return m.effects.chromaKey.enabled; },
         [&] { return e->ChromaKeyInfo.bEnabled != 0; }, true},
        {"transparent keyframe", EditTab::KeyFrame,
         [&] {
             QTest::mouseClick(panel()->keyFramePage()->button("btnKeyFrame_Add"), Qt::LeftButton);
             paneltest::typeIntoBox(panel()->keyFramePage()->row(Member::KeyFrameOpacity)->valueBox(), "100");
         },
         [](const Engine& m) {
             for (const VIDEO_KEY_FRAME_PARAM& k : m.keyFrames)
                 if (k.alpha < 0.99f)
                     return true;
             return false;
         },
         [&] {
             for (const KEYFRAME_DATA* k : pip->m_KeyMainDataList)
                 if (k->FrameParam.alpha < 0.99f)
                     return true;
             return false;
         },
         true},
    };
    auto shows = [&](const QImage& want) {
        return QTest::qWaitFor([&] { return difference(player()->frame(), want) < 0.5; }, 5000);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openTab(pip, c.tab));
        ASSERT_NO_FATAL_FAILURE(c.edit());
        ASSERT_TRUE(c.sent(vetest::stateOf(vetest::mediaHandle(pip)))) << "the tab sends its setting";
        if (c.shows)
            ASSERT_TRUE(QTest::qWaitFor([&] { return difference(player()->frame(), plain) > 1; }, 5000));
        ASSERT_EQ(panel()->currentTab(), c.tab);
        paneltest::clickPanelReset(panel());
        EXPECT_FALSE(c.sent(vetest::stateOf(vetest::mediaHandle(pip))))
            << "Reset takes it off the engine media";
        EXPECT_TRUE(shows(plain)) << "the player shows the plain picture: "
                                  << difference(player()->frame(), plain);
        ok();
        EXPECT_FALSE(c.stored()) << "OK keeps the reset";
        EXPECT_TRUE(shows(plain));
    }
}

TEST_F(TileRowsWindow, MaskTileCutsThePictureAndTheNoneTileTakesItAway) {
    TImageVideo* pip = pictureOverClip();
    ASSERT_TRUE(pip);
    const QImage plain = plainFrame();
    openTab(pip, EditTab::Mask);
    ce::MediaTilePage* page = panel()->maskPage();
    ce::MediaTile* circle = tile(page, "circle");
    ce::MediaTile* none = tile(page, "none");
    ASSERT_TRUE(circle && none);
    EXPECT_EQ(page->selected(), nullptr) << "no stored mask";
    QTest::mouseClick(circle, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return difference(player()->frame(), plain) > 0.2; }, 5000))
        << "the mask reaches the player: " << difference(player()->frame(), plain);
    EXPECT_TRUE(circle->isSelected());
    QTest::mouseClick(none, Qt::LeftButton);
    EXPECT_TRUE(none->isSelected());
    EXPECT_TRUE(panel()->session().mediaMask().endsWith(QLatin1String("detail/none.png")));
    QTest::mouseClick(circle, Qt::LeftButton);
    ok();
    EXPECT_TRUE(pip->VideoEditInfo()->strMediaMask.endsWith(QLatin1String("detail/circle.png")));
    EXPECT_EQ(composedPip().strMediaMask, pip->VideoEditInfo()->strMediaMask);
    // Opened again, the stored mask shows selected.
    openTab(pip, EditTab::Mask);
    EXPECT_EQ(page->selected(), circle);
    EXPECT_TRUE(circle->isSelected());
    panel()->btnEditVideo_CancelClick();
}

// The slider moves the transition within the panel's live step: the engine shows each length as a
// fresh build makes it, OK records one step, and the main window's undo and redo buttons bring the
// lengths back in the record and the engine alike.
TEST_F(TileRowsWindow, TransitionSliderUndoAndRedoReachTheEngine) {
    g_nSeekTime = 0;
    TImageVideo* first = add(fileTile(media().clip, 2400000, false, false));
    g_nSeekTime = g_nTotalTime;
    ASSERT_TRUE(add(fileTile(media().clip, 3 * S, false, false)));
    ASSERT_TRUE(first && addTransition(first, S));
    editor().FreeActionSteps();
    auto* bridge = dynamic_cast<eb::EngineBridge*>(TimelineEngine::instance());
    ASSERT_TRUE(bridge);
    const auto engine = [&] { return enginestate::Of(bridge->VirtualVideo()); };
    const std::string before = engine();
    ASSERT_EQ(before, enginestate::Fresh(*bridge));

    TimelineHost::instance()->OpenEditPanel(first->imgTrans());
    ce::SliderRow* row = panel()->otherMaterialRows()->durationRow();
    row->setPosition(4);
    row->setPosition(6);
    EXPECT_EQ(first->imgTrans()->Duration(), 600000);
    EXPECT_EQ(engine(), enginestate::Fresh(*bridge)) << "the engine shows the length at once";
    EXPECT_TRUE(editor().g_ListAction.empty()) << "nothing recorded while the panel is open";
    ok();
    ASSERT_EQ(editor().g_ListAction.size(), 1u) << "OK records one step";
    const std::string after = engine();
    EXPECT_NE(after, before);

    QTest::mouseClick(w->btnReback, Qt::LeftButton, {}, w->btnReback->rect().center());
    ASSERT_TRUE(first->imgTrans());
    EXPECT_EQ(first->imgTrans()->Duration(), S);
    EXPECT_EQ(engine(), before);
    QTest::mouseClick(w->btnRecover, Qt::LeftButton, {}, w->btnRecover->rect().center());
    ASSERT_TRUE(first->imgTrans());
    EXPECT_EQ(first->imgTrans()->Duration(), 600000);
    EXPECT_EQ(engine(), after);
}

TEST_F(TileRowsWindow, TransitionSliderKeepsToTheLongestAllowedAndOkIsOneUndoStep) {
    g_nSeekTime = 0;
    TImageVideo* first = add(fileTile(media().clip, 2400000, false, false));
    g_nSeekTime = g_nTotalTime;
    TImageVideo* second = add(fileTile(media().clip, 3 * S, false, false));
    ASSERT_TRUE(first && second);
    TImageVideo* trans = addTransition(first, S);
    ASSERT_TRUE(trans);
    const int64_t cut = first->VideoItemInfo().nEndTimeLine;
    ASSERT_EQ(trans->GetMaxTransDuration(), 1200000);

    TimelineHost::instance()->OpenEditPanel(trans);
    ce::SliderRow* row = panel()->otherMaterialRows()->durationRow();
    ASSERT_TRUE(row->isVisible());
    EXPECT_EQ(row->trackBar()->maximum(), 12);
    EXPECT_EQ(row->position(), 10);
    // "3" is longer than the clips allow: 1.2 s, centred on the cut.
    row->valueBox()->setFocus();
    row->valueBox()->selectAll();
    QTest::keyClicks(row->valueBox(), QStringLiteral("3"));
    QTest::keyClick(row->valueBox(), Qt::Key_Return);
    EXPECT_EQ(row->position(), 12);
    EXPECT_EQ(row->valueBox()->text(), QStringLiteral("1.2"));
    EXPECT_EQ(trans->Duration(), 1200000);
    EXPECT_EQ(trans->VideoItemInfo().nStartTimeLine, cut - 600000);

    const size_t steps = editor().g_ListAction.size();
    ok();
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1) << "OK records the new length";
    EXPECT_EQ(first->imgTrans()->Duration(), 1200000);
    ASSERT_TRUE(editor().btnRebackClick());
    ASSERT_TRUE(first->imgTrans());
    EXPECT_EQ(first->imgTrans()->Duration(), S);

    // Cancel puts the opening length back and records nothing.
    trans = first->imgTrans();
    TimelineHost::instance()->OpenEditPanel(trans);
    row->setPosition(5);
    EXPECT_EQ(trans->Duration(), 500000);
    const size_t before = editor().g_ListAction.size();
    panel()->btnEditVideo_CancelClick();
    EXPECT_EQ(trans->Duration(), S);
    EXPECT_EQ(editor().g_ListAction.size(), before);

    // The set-time command on the transition: the typed length, centred on the cut, one step.
    trans->SetSelected(true);
    g_SelectVideoTimeLineItem = trans;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TfrmSetTime*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        dialog->m_LengthTime->SetTime(800);
        dialog->btnOKClick();
    });
    w->btnSetTimeClick(); // the tool bar's set-time button
    ASSERT_TRUE(seen);
    EXPECT_EQ(trans->Duration(), 800000);
    EXPECT_EQ(trans->VideoItemInfo().nStartTimeLine, cut - 400000);
    EXPECT_EQ(editor().g_ListAction.size(), before + 1);
}

TEST_F(TileRowsWindow, KeyframePositionButtonsStepOnePixel) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    seek(S);
    QTest::mouseClick(w->findChild<TRdImageButton*>(QStringLiteral("btnKeyFrame")), Qt::LeftButton);
    ASSERT_EQ(clip->KeyFrameItemNum(), 1);
    ce::KeyFramePage* page = panel()->keyFramePage();
    auto* up = page->findChild<TRdImageButton*>(QStringLiteral("btnPosXValueUp"));
    auto* down = page->findChild<TRdImageButton*>(QStringLiteral("btnPosYValueDown"));
    ASSERT_TRUE(up && down && up->isVisible() && up->Enabled());
    const double width = w->pnPlay->width(), height = w->pnPlay->height();
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(page->positionBox(false)->text(), QStringLiteral("2"));
    EXPECT_EQ(page->positionBox(true)->text(), QStringLiteral("-1"));
    EXPECT_NEAR(clip->m_KeyMainDataList[0]->fKeyFrameLeft, 2 / width, 1e-9);
    EXPECT_NEAR(clip->m_KeyMainDataList[0]->fKeyFrameTop, -1 / height, 1e-9);
    // Without a keyframe the buttons are out of use.
    QTest::mouseClick(w->findChild<TRdImageButton*>(QStringLiteral("btn_DelKeyFrame")), Qt::LeftButton);
    ASSERT_EQ(clip->KeyFrameItemNum(), 0);
    EXPECT_FALSE(up->Enabled());
}

// The starter set's animations are on disk with the program, so this runs offline.
TEST_F(TileRowsWindow, AnimationTileAndDurationReachTheClipAndOkStoresThem) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    openTab(clip, EditTab::MediaAnimation);
    ce::MediaAnimationPage* page = panel()->mediaAnimationPage();
    auto* grid = qobject_cast<TNetMaterialPanel*>(page->tiles());
    ASSERT_TRUE(grid && grid->isVisible()) << "the catalogue's animation tiles fill the tab";
    EXPECT_FALSE(page->durationBox()->isEnabled()) << "no animation yet";
    EXPECT_TRUE(page->tiles()->hasFocus()) << "the tab hands the focus to its tiles";
    // The starter set's exit animations, on disk without a download.
    constexpr int kind = 23;
    const int exitTile = availableAnimationTile(QStringLiteral("55"));
    ASSERT_GE(exitTile, 0) << [&] {
        std::string out;
        const auto tiles = w->m_netMaterials->Tiles(kind);
        for (int i = 0; i < tiles.size(); ++i)
            out += tiles[i].info.strCategory.toStdString() + " " +
                   (w->m_netMaterials->IsAvailable(kind, i) ? "on disk " : "missing ") +
                   tiles[i].strMaterialPath.toStdString() + "\n";
        return out;
    }();
    const QString config = w->m_netMaterials->Tile(kind, exitTile)->strMaterialPath;
    ASSERT_NO_FATAL_FAILURE(clickAnimationTile(exitTile, QStringLiteral("55")));
    ASSERT_TRUE(page->hasSelection());
    const TMediaAnimationInfo& chosen = panel()->session().mediaAnimation();
    EXPECT_EQ(chosen.strConfig, config);
    EXPECT_EQ(chosen.nEndAnimation, 1);
    EXPECT_EQ(chosen.nDuration, S) << "a first exit animation lasts 1 s";
    EXPECT_EQ(page->durationBox()->text(), QStringLiteral("1.00s"));
    EXPECT_EQ(page->durationBar()->value(), 250) << "half of the 2 s clip";
    EXPECT_TRUE(page->durationBox()->isEnabled());
    if (tl::TransportPort* transport = tl::transport())
        transport->PauseMaterial(false, false);
    // A typed duration longer than the clip becomes the clip's length.
    page->durationBox()->setFocus();
    page->durationBox()->selectAll();
    QTest::keyClicks(page->durationBox(), QStringLiteral("12.5s"));
    QTest::keyClick(page->durationBox(), Qt::Key_Return);
    EXPECT_EQ(panel()->session().mediaAnimation().nDuration, 2 * S);
    EXPECT_EQ(page->durationBar()->value(), 500);
    // A press on the tab's background or its duration label takes the focus to the tiles, and
    // the typed duration goes with the box's focus.
    for (const bool onLabel : {false, true}) {
        page->durationBox()->setFocus();
        page->durationBox()->selectAll();
        QTest::keyClicks(page->durationBox(), onLabel ? QStringLiteral("1.5") : QStringLiteral("0.5"));
        auto* label = page->findChild<QLabel*>(QStringLiteral("lblMediaAnimationDuration"));
        ASSERT_TRUE(label && label->isVisible());
        if (onLabel)
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, label->height() / 2));
        else
            QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(2, page->height() - 2));
        EXPECT_TRUE(page->tiles()->hasFocus()) << onLabel;
        EXPECT_EQ(panel()->session().mediaAnimation().nDuration, onLabel ? 1500000 : 500000) << onLabel;
    }
    QTest::mouseClick(page->stepButton(false), Qt::LeftButton);
    EXPECT_EQ(panel()->session().mediaAnimation().nDuration, 1490000);
    if (tl::TransportPort* transport = tl::transport())
        transport->PauseMaterial(false, false);

    const size_t steps = editor().g_ListAction.size();
    ok();
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1);
    const TMediaAnimationInfo& stored = clip->VideoEditInfo()->MediaAnimationInfo;
    EXPECT_EQ(stored.strConfig, config);
    EXPECT_EQ(stored.nEndAnimation, 1);
    EXPECT_EQ(stored.nDuration, 1490000);
    QString composed;
    for (const eb::CompItem& i : eb::TakeComposition(g_ListItem, {}).items)
        if (i.nRowType == Material_TYPE_VIDEO)
            composed = i.edit.MediaAnimationInfo.strConfig;
    EXPECT_EQ(composed, config) << "preview and export are built with it";
    // Opened again, the stored duration shows and the controls are in use.
    openTab(clip, EditTab::MediaAnimation);
    EXPECT_EQ(page->durationBox()->text(), QStringLiteral("1.49s"));
    EXPECT_TRUE(page->durationBox()->isEnabled());
    panel()->btnEditVideo_CancelClick();
}

// Freeze frame and split while the clip's panel is open, from the tool bar and from a click on
// the play-head knob: the panel keeps its changes first (its own undo step), then the clip is
// cut at the play-head, and both parts carry the changes.
TEST_F(TileRowsWindow, FreezeFrameAndSplitFromTheOpenPanelKeepItsChangesFirst) {
    const struct {
        const char* how;
        int parts; // main-track items after the command
    } cases[] = {{"freeze frame button", 3}, {"split button", 2}, {"play-head knob", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const QString how = QLatin1String(c.how);
        TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
        ASSERT_TRUE(clip);
        clip->SetSelected(true);
        g_SelectVideoTimeLineItem = clip;
        seek(S);
        const int contrast = clip->VideoEditInfo()->nContrast;
        ASSERT_NE(contrast, 40);
        TimelineHost::instance()->OpenEditPanel(clip);
        ASSERT_TRUE(panel()->IsInEditStatus());
        panel()->slider(Member::Contrast)->setPosition(40);
        const size_t steps = editor().g_ListAction.size();
        TimelineHost::instance()->SetOptionBtnStatus();
        if (how.startsWith(QLatin1String("freeze"))) {
            ASSERT_TRUE(w->btnFreezeFrame->Enabled());
            QTest::mouseClick(w->btnFreezeFrame, Qt::LeftButton);
        } else if (how.startsWith(QLatin1String("split"))) {
            ASSERT_TRUE(w->btnSplit->Enabled());
            QTest::mouseClick(w->btnSplit, Qt::LeftButton);
        } else {
            view->SetBtnSlipPos(g_nSeekTime, false, true);
            auto* knob = view->findChild<TfrmSlip*>();
            ASSERT_TRUE(knob && knob->isVisible());
            QTest::mouseClick(knob, Qt::LeftButton, {}, QPoint(knob->width() / 2, knob->height() / 2));
        }
        const QList<TImageVideo*> main = itemsOf(Material_TYPE_VIDEO);
        ASSERT_EQ(main.size(), c.parts);
        if (c.parts == 3)
            EXPECT_EQ(main[1]->Duration(), 4 * S) << "the still";
        EXPECT_EQ(editor().g_ListAction.size(), steps + 2) << "the panel's step, then the command's";
        EXPECT_EQ(main.first()->VideoEditInfo()->nContrast, 40);
        EXPECT_EQ(main.last()->VideoEditInfo()->nContrast, 40);
        // The part selected after the command has its panel open; it goes before the undo.
        TimelineHost::instance()->CloseEdit(false);
        ASSERT_TRUE(editor().btnRebackClick());
        ASSERT_EQ(itemsOf(Material_TYPE_VIDEO).size(), 1);
        ASSERT_TRUE(editor().btnRebackClick());
        EXPECT_EQ(itemsOf(Material_TYPE_VIDEO).first()->VideoEditInfo()->nContrast, contrast)
            << "the panel's step comes off on its own";
        ASSERT_TRUE(editor().DeleteItems(itemsOf(Material_TYPE_VIDEO)));
        ASSERT_TRUE(itemsOf(Material_TYPE_VIDEO).isEmpty());
    }
}

// The set-time dialog of a main-track transition passes its length to every transition when
// its apply-to-all box is ticked: each within what its clips allow, all in one undo step.
TEST_F(TileRowsWindow, SetTimeAppliesATransitionsLengthToAllTransitions) {
    const QList<TImageVideo*> main = mainTrack(
        {fileTile(media().picture, 3 * S, false, true), fileTile(media().clip, 2 * S, false, false),
         fileTile(media().picture, 3 * S, false, true), fileTile(media().picture, 3 * S, false, true)});
    ASSERT_EQ(main.size(), 4);
    TImageVideo* a = addTransition(main[0], 500000);
    TImageVideo* b = addTransition(main[1], 500000);
    TImageVideo* c = addTransition(main[2], 500000);
    ASSERT_TRUE(a && b && c);
    const size_t steps = editor().g_ListAction.size();
    // The dialog keeps the typed length within what the chosen transition allows (1.5 s here).
    setTime(c, [](TfrmSetTime* dialog) {
        ASSERT_TRUE(dialog->chkApplyToAll->isVisible());
        EXPECT_EQ(dialog->m_nApplytoAllType, 1);
        EXPECT_FALSE(dialog->lblApplyToAll->text().contains(QLatin1String("???"))) << "its caption is named";
        dialog->m_LengthTime->SetTime(1400);
        QTest::mouseClick(dialog->chkApplyToAll, Qt::LeftButton);
        EXPECT_EQ(dialog->chkApplyToAllTag, 1);
    });
    EXPECT_EQ(main[0]->imgTrans()->Duration(), S) << "half the 2 s clip after it at most";
    EXPECT_EQ(main[1]->imgTrans()->Duration(), S);
    EXPECT_EQ(main[2]->imgTrans()->Duration(), 1400000);
    EXPECT_EQ(main[2]->imgTrans()->VideoItemInfo().nStartTimeLine,
              main[2]->VideoItemInfo().nEndTimeLine - 700000)
        << "centred on the cut";
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1);
    ASSERT_TRUE(editor().btnRebackClick());
    for (TImageVideo* clip : {main[0], main[1], main[2]})
        EXPECT_EQ(clip->imgTrans()->Duration(), 500000);

    // Without the tick only the chosen transition changes.
    setTime(main[1]->imgTrans(), [](TfrmSetTime* dialog) { dialog->m_LengthTime->SetTime(800); });
    EXPECT_EQ(main[1]->imgTrans()->Duration(), 800000);
    EXPECT_EQ(main[0]->imgTrans()->Duration(), 500000);
    EXPECT_EQ(main[2]->imgTrans()->Duration(), 500000);
}

// The set-time dialog of a main-track picture passes its length to every picture (video clips
// keep theirs); the track stays packed, a filter over a picture moves with it, transitions
// stay within the new lengths, and one undo step brings everything back.
TEST_F(TileRowsWindow, SetTimeAppliesAPicturesLengthToAllPictures) {
    const QList<TImageVideo*> main =
        mainTrack({fileTile(media().picture, 3 * S, false, true), fileTile(media().clip, 2 * S, false, false),
                   fileTile(media().picture, 3 * S, false, true)});
    ASSERT_EQ(main.size(), 3);
    ASSERT_TRUE(addTransition(main[0], S));
    tl::MaterialTile filterTile = fileTile(media().picture, S, false, true);
    filterTile.FnType = Material_TYPE_FILTER;
    g_nSeekTime = main[2]->VideoItemInfo().nStartTimeLine; // 5 s
    TImageVideo* filter = add(filterTile);
    ASSERT_TRUE(filter);
    ASSERT_EQ(filter->VideoItemInfo().nStartTimeLine, 5 * S);

    // A video clip offers no apply-to-all.
    setTime(main[1], [](TfrmSetTime* dialog) {
        EXPECT_FALSE(dialog->chkApplyToAll->isVisible());
        dialog->btnCancelClick();
    });
    const size_t steps = editor().g_ListAction.size();
    setTime(main[2], [](TfrmSetTime* dialog) {
        ASSERT_TRUE(dialog->chkApplyToAll->isVisible());
        EXPECT_EQ(dialog->m_nApplytoAllType, 0);
        dialog->m_LengthTime->SetTime(1500);
        QTest::mouseClick(dialog->lblApplyToAll, Qt::LeftButton); // the caption ticks it too
    });
    EXPECT_EQ(main[0]->Duration(), 1500000);
    EXPECT_EQ(main[0]->VideoEditInfo()->nCutEndTime - main[0]->VideoEditInfo()->nCutStartTime, 1500000);
    EXPECT_EQ(main[1]->Duration(), 2 * S) << "video clips keep their length";
    EXPECT_EQ(main[2]->Duration(), 1500000);
    EXPECT_EQ(main[1]->VideoItemInfo().nStartTimeLine, 1500000) << "the track stays packed";
    EXPECT_EQ(main[2]->VideoItemInfo().nStartTimeLine, 3500000);
    EXPECT_EQ(filter->VideoItemInfo().nStartTimeLine, 3500000) << "the filter over the picture follows it";
    EXPECT_EQ(main[0]->imgTrans()->Duration(), 750000) << "half the shortened picture";
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1);

    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(main[0]->Duration(), 3 * S);
    EXPECT_EQ(main[2]->Duration(), 3 * S);
    EXPECT_EQ(main[2]->VideoItemInfo().nStartTimeLine, 5 * S);
    EXPECT_EQ(filter->VideoItemInfo().nStartTimeLine, 5 * S);
    EXPECT_EQ(main[0]->imgTrans()->Duration(), S);
}

// With a transition's panel open, a shorter clip beside it shortens the transition, and the
// panel's slider shows the new length without applying anything itself. (On the timeline a
// press on another item opens that item's panel, so the edit goes through the editor here.)
TEST_F(TileRowsWindow, TransitionSliderFollowsALengthChangedOnTheTimeline) {
    const QList<TImageVideo*> main = mainTrack(
        {fileTile(media().picture, 4 * S, false, true), fileTile(media().picture, 4 * S, false, true)});
    ASSERT_EQ(main.size(), 2);
    TImageVideo* trans = addTransition(main[0], 1500000);
    ASSERT_TRUE(trans);
    TimelineHost::instance()->OpenEditPanel(trans);
    ce::SliderRow* row = panel()->otherMaterialRows()->durationRow();
    ASSERT_TRUE(row->isVisible());
    EXPECT_EQ(row->position(), 15);
    // The second picture trimmed to 2 s: the transition may be 1 s at most.
    TImageVideo* second = main[1];
    const size_t steps = editor().g_ListAction.size();
    ASSERT_TRUE(editor().TrimItem(second, false, second->VideoItemInfo().nStartTimeLine + 2 * S));
    ASSERT_EQ(second->Duration(), 2 * S);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1) << "the trim only";
    EXPECT_EQ(trans->Duration(), second->Duration() / 2);
    EXPECT_TRUE(panel()->IsInEditStatus());
    EXPECT_EQ(row->position(), int(trans->Duration() / 100000)) << "the slider follows";
    EXPECT_EQ(row->valueBox()->text(), QString::number(double(row->position()) / 10, 'f', 1));
    EXPECT_EQ(trans->Duration(), second->Duration() / 2) << "showing it applies nothing";
    ok();
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1) << "OK finds nothing of its own to record";
}

// The start and length fields of a filter's panel move and stretch it, each change one undo step.
TEST_F(TileRowsWindow, FilterTimeFieldsMoveAndStretchIt) {
    add(fileTile(media().clip, 2 * S, false, false));
    tl::MaterialTile t = fileTile(media().picture, S, false, true);
    t.FnType = Material_TYPE_FILTER;
    g_nSeekTime = 500000;
    TImageVideo* filter = add(t);
    ASSERT_TRUE(filter);
    TimelineHost::instance()->OpenEditPanel(filter);
    ASSERT_TRUE(panel()->IsInEditStatus());
    const QList<TNewDateTime*> fields = panel()->findChildren<TNewDateTime*>();
    ASSERT_EQ(fields.size(), 2);
    TNewDateTime *start = fields[0], *length = fields[1];
    ASSERT_TRUE(start->Enabled() && start->Visible());
    EXPECT_EQ(start->GetTime(), 500);
    EXPECT_EQ(length->GetTime(), 1000);
    EXPECT_FALSE(panel()->otherMaterialRows()->durationRow()->isVisible()) << "only transitions";
    const size_t steps = editor().g_ListAction.size();
    // 1.5 s lies between frames 37 and 38 of the project's 25: the item moves onto the frame grid.
    start->SetTime(1500);
    EXPECT_EQ(filter->VideoItemInfo().nStartTimeLine, 1520000);
    EXPECT_EQ(filter->VideoItemInfo().nEndTimeLine, 2520000);
    length->SetTime(2000);
    EXPECT_EQ(filter->VideoItemInfo().nEndTimeLine, 3520000);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 2);
    ok();
    EXPECT_EQ(editor().g_ListAction.size(), steps + 2) << "OK adds nothing for a filter";
    ASSERT_TRUE(editor().btnRebackClick());
    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(filter->VideoItemInfo().nStartTimeLine, 500000);
    EXPECT_EQ(filter->VideoItemInfo().nEndTimeLine, 1500000);
}

} // namespace TileRowsWindowTest_cpp
