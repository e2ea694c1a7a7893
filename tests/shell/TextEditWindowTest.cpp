// The text panel driven from the real main window: a click on a text item opens it with the item's
// texts as windows over the player; the memo, the style fields and the effect tiles edit the
// focused text; OK keeps the edit as undo steps, Cancel puts the texts back, Reset the first-read
// values.
#include "clipedit/ClipEditPanel.h"
#include "engine/EngineBridge.h"
#include "player/PlayerPanel.h"
#include "player/PlayerUpLayerFrm.h"
#include "shell/EditingWindow.h"
#include "shell/MainTimelineHost.h"
#include "support/EngineHandles.h"
#include "support/EngineState.h"
#include "support/PlayerFrames.h"
#include "text/TextEditPanel.h"
#include "textctrl/TextRender.h"
#include "textctrl/TextWndOverlay.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "widgets/MySpinEdit.h"
#include "widgets/RdImageButton.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace TextEditWindowTest_cpp {

using namespace editing;

namespace {

// A title in upper case, a coloured box and a second text.
const QByteArray kStyle = R"({"ver":1,"name":"three","texts":[
 {"text":"Title","style":{"fontSize":64,"fontColor":[255,255,255],"showRect":[0.1,0.1,0.9,0.3]}},
 {"text":"","type":1,"rectColor":[0,0,255],"style":{"showRect":[0.2,0.6,0.4,0.9]}},
 {"text":"Second","style":{"fontSize":40,"showRect":[0.25,0.7,0.75,0.85]}}]})";

struct TextEditWindow : EditingWindow {
    void SetUp() override {
        EditingWindow::SetUp();
        style = folders.path() + QStringLiteral("/title.json");
        writeTextFile(style, kStyle);
    }
    tx::TTextEditPanel* panel() const { return w->TextEditPanel(); }
    TImageVideo* addTextItem(const QString& styleFile) {
        tl::MaterialTile t;
        t.FnType = Material_TYPE_TEXT;
        t.strMaterialPath = styleFile;
        t.FAddVideoInfo.nTotalTime = 3 * S;
        t.FstrDisplayText = QStringLiteral("title");
        return add(t); // the item reads its texts and makes their captions as it is added
    }
    void clickItem(TImageVideo* item) {
        const TVideoItem& v = item->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()));
    }
    template <class T> T* child(const char* name) const {
        T* c = panel()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    RD_VE_TEXT_PARAM focusedParam() const {
        RD_VE_TEXT_PARAM p{};
        TextWndGetTextParam(w->hEditTextWnd, w->g_nEditTextIndex, &p);
        return p;
    }
    void typeSize(const QString& text) {
        auto* e = child<TMySpinEdit>("edFontSize");
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Presses the slider's knob, drags it in steps and lets go.
    static void dragKnob(QSlider* s, int dx) {
        QStyleOptionSlider opt;
        opt.initFrom(s);
        opt.orientation = s->orientation();
        opt.minimum = s->minimum();
        opt.maximum = s->maximum();
        opt.sliderPosition = opt.sliderValue = s->value();
        const QPoint knob =
            s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s).center();
        QTest::mousePress(s, Qt::LeftButton, {}, knob);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(s, knob - QPoint(dx * i / 4, 0));
        QTest::mouseRelease(s, Qt::LeftButton, {}, knob - QPoint(dx, 0));
    }
    // Opens the item with its third text ("Second", size 40) focused.
    TImageVideo* openSecondText() {
        TImageVideo* item = addTextItem(style);
        if (!item)
            return nullptr;
        item->FSelectedTextIndex = 2;
        clickItem(item);
        if (!QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000) || w->g_nEditTextIndex != 2)
            return nullptr;
        return item;
    }
    QString style;
};

} // namespace

TEST_F(TextEditWindow, AClickOnATextItemOpensItsWindowsAndOkKeepsTheEditAsUndoSteps) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    TImageVideo* item = addTextItem(style);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->TextCount(), 3);
    item->FSelectedTextIndex = 5; // out of range: the last plain text is focused
    const size_t undoBefore = editor().g_ListAction.size();

    clickItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_FALSE(w->ClipEditPanel()->isVisible());
    EXPECT_EQ(TimelineHost::instance()->EditType(), 4);
    ASSERT_TRUE(w->hEditTextWnd);
    EXPECT_EQ(TextWndGetWindowCount(w->hEditTextWnd), 3);
    EXPECT_EQ(w->g_nEditTextIndex, 2);
    EXPECT_EQ(w->hEditTextWnd->Focus(), 2);
    EXPECT_TRUE(vetest::captionHandle(item, 2))
        << "captions kept (hidden) while the windows stand in for them";
    EXPECT_FALSE(vetest::captionShown(item, 2));
    auto* memo = child<QPlainTextEdit>("mmText");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Second"));
    EXPECT_EQ(child<TMySpinEdit>("edFontSize")->text(), QStringLiteral("40"));

    // The memo: a press on the default text empties it (one undo step); typing reaches the window.
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    memo->setFocus();
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_TRUE(panel()->TextMemoActive());
    EXPECT_EQ(panel()->TempActions().size(), 1u);
    QTest::keyClicks(memo, QStringLiteral("Hello"));
    EXPECT_EQ(textctrl::ParamText(focusedParam()), QStringLiteral("Hello"));

    // Size 200 is set back to 150 and applied; each change of the field records a step ("2",
    // "20", then 150).
    typeSize(QStringLiteral("200"));
    EXPECT_EQ(child<TMySpinEdit>("edFontSize")->text(), QStringLiteral("150"));
    EXPECT_EQ(focusedParam().nFontSize, 150);
    EXPECT_FALSE(panel()->TextMemoActive()) << "the memo lost the focus";
    EXPECT_EQ(panel()->TempActions().size(), 4u);

    // A knob drag: one step for the whole drag.
    auto* opacity = child<QSlider>("tbTextTrans");
    dragKnob(opacity, opacity->width() / 3);
    EXPECT_LT(opacity->value(), 100);
    EXPECT_NEAR(focusedParam().dbTranspancy, opacity->value() / 100.0, 1e-9);
    EXPECT_EQ(panel()->TempActions().size(), 5u);

    // Alignment: a change records a step, the alignment in effect none.
    auto* right = child<TRdImageButton>("btnAlignment_Right");
    QTest::mouseClick(right, Qt::LeftButton);
    QTest::mouseClick(right, Qt::LeftButton);
    EXPECT_EQ(focusedParam().nAlignment, 2);
    EXPECT_EQ(panel()->TempActions().size(), 6u);

    // Typing into the window shows in the memo.
    textctrl::TextWndOverlay* overlay = w->hEditTextWnd->Overlay();
    ASSERT_TRUE(overlay);
    overlay->setFocus();
    QTest::keyClicks(overlay, QStringLiteral("!"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Hello!"));
    EXPECT_FALSE(overlay->CaretLine().isNull());

    QTest::mouseClick(child<TRdImageButton>("btnEditText_OK"), Qt::LeftButton);
    EXPECT_FALSE(panel()->IsInEditStatus());
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_EQ(w->hEditTextWnd, nullptr);
    EXPECT_EQ(editor().g_ListAction.size(), undoBefore + 6);
    EXPECT_TRUE(panel()->TempActions().empty());
    const TTextInfo& edited = item->ArrTextInfo.at(2);
    EXPECT_EQ(TextParamText(edited.TextParam), QStringLiteral("Hello!"));
    EXPECT_EQ(edited.TextParam.nFontSize, 150);
    EXPECT_TRUE(vetest::captionShown(item, 2)) << "captions made again, and shown";
    EXPECT_EQ(enginestate::Of(w->m_engine->VirtualVideo()), enginestate::Fresh(*w->m_engine))
        << "the old captions went; the new ones are placed and timed as a fresh build";
    EXPECT_EQ(item->strDisplayText(), item->GetText());

    // Undo goes back step by step: the last step is the state before the alignment.
    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(item->ArrTextInfo.at(2).TextParam.nAlignment, 1);
    EXPECT_EQ(TextParamText(item->ArrTextInfo.at(2).TextParam), QStringLiteral("Hello"));
}

TEST_F(TextEditWindow, CancelAndResetPutTheTextsBack) {
    TImageVideo* item = addTextItem(style);
    ASSERT_TRUE(item);
    item->FSelectedTextIndex = 0;
    clickItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    ASSERT_EQ(w->g_nEditTextIndex, 0);
    const size_t undoBefore = editor().g_ListAction.size();

    // A memo showing the default in another case is the user's own text: it stays.
    auto* memo = child<QPlainTextEdit>("mmText");
    memo->setPlainText(QStringLiteral("TITLE"));
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("TITLE"));
    // Leaving an emptied memo puts the default back, in the memo and the window.
    memo->setFocus();
    memo->clear();
    child<TMySpinEdit>("edStrokeSize")->setFocus();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Title"));
    EXPECT_EQ(textctrl::ParamText(focusedParam()), QStringLiteral("Title"));

    // Reset gives the focused text its first-read values back.
    typeSize(QStringLiteral("0"));
    EXPECT_EQ(child<TMySpinEdit>("edFontSize")->text(), QStringLiteral("1"));
    EXPECT_EQ(focusedParam().nFontSize, 1);
    QTest::mouseClick(child<TRdImageButton>("btnBold"), Qt::LeftButton);
    EXPECT_EQ(focusedParam().nBold, 1);
    TextWndSetShowRect(w->hEditTextWnd, 0, 0.3, 0.3, 0.6, 0.4);
    QTest::mouseClick(child<TRdImageButton>("btnEditText_Reset"), Qt::LeftButton);
    EXPECT_EQ(focusedParam().nFontSize, 64);
    EXPECT_EQ(focusedParam().nBold, 0);
    EXPECT_EQ(child<TMySpinEdit>("edFontSize")->text(), QStringLiteral("64"));
    double l, t, r, b;
    ASSERT_TRUE(TextWndGetShowRect(w->hEditTextWnd, 0, &l, &t, &r, &b));
    EXPECT_NEAR(l, 0.1, 1e-6);
    EXPECT_NEAR(b, 0.3, 1e-6);

    // Cancel after changes: the texts of the moment of opening, captions shown again, no steps.
    typeSize(QStringLiteral("99"));
    const TArrTextInfo atOpening = item->FBackTextInfo;
    QTest::mouseClick(child<TRdImageButton>("btnEditText_Cancel"), Qt::LeftButton);
    EXPECT_FALSE(panel()->IsInEditStatus());
    EXPECT_EQ(w->hEditTextWnd, nullptr);
    EXPECT_EQ(editor().g_ListAction.size(), undoBefore);
    ASSERT_EQ(item->TextCount(), atOpening.size());
    EXPECT_EQ(item->ArrTextInfo.at(0).TextParam.nFontSize, atOpening.at(0).TextParam.nFontSize);
    EXPECT_EQ(TextParamText(item->ArrTextInfo.at(0).TextParam), QStringLiteral("Title"));
    EXPECT_TRUE(vetest::captionShown(item, 0)) << "captions made again, and shown";
    EXPECT_EQ(enginestate::Of(w->m_engine->VirtualVideo()), enginestate::Fresh(*w->m_engine));
}

TEST_F(TextEditWindow, EffectTilesSelectTheAnimationOfTheirKeyAndAPanelWithoutWindowsSaysSo) {
    // An effect list whose second picture is missing.
    QDir dir(folders.path());
    dir.mkpath(QStringLiteral("fx"));
    writeTextFile(dir.filePath("fx/Setting.ini"), "[Data]\r\nE0=none\r\nE1=fade\r\nE2=zoom\r\n");
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(Qt::darkCyan);
    pic.save(dir.filePath("fx/none.png"));
    pic.save(dir.filePath("fx/zoom.png"));
    panel()->LoadTextEffectList(dir.filePath("fx"));
    ASSERT_EQ(panel()->TextEffects().size(), 2);

    TImageVideo* item = addTextItem(style);
    ASSERT_TRUE(item);
    clickItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    EXPECT_TRUE(panel()->NoWindowsText().isEmpty());
    QTest::mouseClick(child<QLabel>("lblEditText_TabEffect"), Qt::LeftButton);
    ASSERT_TRUE(panel()->EffectTabShown());
    QWidget* zoom = panel()->findChild<QWidget*>(QStringLiteral("TextEffectTile1"));
    ASSERT_TRUE(zoom && zoom->isVisible());
    QTest::mouseClick(zoom, Qt::LeftButton);
    EXPECT_EQ(panel()->SelectedTextEffect(), 1);
    const int k = w->g_nEditTextIndex;
    ASSERT_GE(k, 0);
    EXPECT_EQ(item->ArrTextInfo.at(k).nAnimation, 2) << "the key's place, not the tile's";
    QTest::mouseClick(child<TRdImageButton>("btnEditText_OK"), Qt::LeftButton);
    EXPECT_EQ(item->ArrTextInfo.at(k).nAnimation, 2);

    // A text item whose style file is gone opens a panel that says it has no windows.
    TImageVideo* orphan = addTextItem(style);
    ASSERT_TRUE(orphan);
    orphan->SetstrMaterialPath(folders.path() + QStringLiteral("/gone.json"));
    clickItem(orphan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    EXPECT_EQ(w->hEditTextWnd, nullptr);
    EXPECT_FALSE(panel()->NoWindowsText().isEmpty());
    typeSize(QStringLiteral("30")); // acts on nothing
    EXPECT_TRUE(panel()->TempActions().empty());
    QTest::mouseClick(child<TRdImageButton>("btnEditText_OK"), Qt::LeftButton);
    EXPECT_EQ(orphan->TextCount(), 3) << "OK keeps the texts as they were";
}

TEST_F(TextEditWindow, FontNamesInTheirOwnFaceAndOnlyTheFirstClickIntoAFieldSelectsAll) {
    ASSERT_TRUE(openSecondText());
    auto* fonts = child<QComboBox>("cmbTextFont");
    ASSERT_GT(fonts->count(), 1);
    for (int i : {0, int(fonts->count()) - 1})
        EXPECT_EQ(fonts->itemData(i, Qt::FontRole).value<QFont>().family(), fonts->itemText(i));
    // Choosing an entry by the keyboard: the window takes it (one step), the list shows it in its face.
    const size_t steps = panel()->TempActions().size();
    fonts->setFocus();
    QTest::keyClick(fonts, Qt::Key_End);
    const QString last = fonts->itemText(fonts->count() - 1);
    EXPECT_EQ(textctrl::ParamFontName(focusedParam()), last.left(63));
    EXPECT_EQ(fonts->font().family(), last);
    EXPECT_EQ(panel()->TempActions().size(), steps + 1);
    // Grabs for a person to look at when VANTELO_TEXT_SHOTS names a folder.
    if (const QByteArray shots = qgetenv("VANTELO_TEXT_SHOTS"); !shots.isEmpty()) {
        w->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/text_panel.png"));
        fonts->showPopup();
        fonts->view()->window()->grab().save(QString::fromLocal8Bit(shots) +
                                             QStringLiteral("/font_list.png"));
        fonts->hidePopup();
    }

    auto* size = child<TMySpinEdit>("edFontSize");
    QTest::mouseClick(size, Qt::LeftButton);
    EXPECT_EQ(size->selectedText(), QStringLiteral("40"));
    QTest::mouseClick(size, Qt::LeftButton, {}, QPoint(size->width() - 4, size->height() / 2));
    EXPECT_TRUE(size->selectedText().isEmpty()) << "a second click places the caret";
    // Emptied and left: the text it had comes back, and the window keeps its size.
    size->selectAll();
    QTest::keyClick(size, Qt::Key_Backspace);
    ASSERT_TRUE(size->text().isEmpty());
    child<TMySpinEdit>("edStrokeSize")->setFocus();
    EXPECT_EQ(size->text(), QStringLiteral("40"));
    EXPECT_EQ(focusedParam().nFontSize, 40);
    // After leaving, the next first click selects all again; the opacity box does the same.
    QTest::mouseClick(size, Qt::LeftButton);
    EXPECT_EQ(size->selectedText(), QStringLiteral("40"));
    auto* opacity = child<QLineEdit>("editTextTrans");
    QTest::mouseClick(opacity, Qt::LeftButton);
    EXPECT_EQ(opacity->selectedText(), opacity->text());
}

TEST_F(TextEditWindow, ARowClickCommitsTypedValuesAndASizeChangeHidesTheGuideLines) {
    ASSERT_TRUE(openSecondText());
    TfrmPlayerUpLayer* layer = w->m_playerPanel->frmPlayerUpLayer();
    ASSERT_TRUE(layer);
    layer->ShowAllAlignment(true);
    typeSize(QStringLiteral("52"));
    EXPECT_EQ(focusedParam().nFontSize, 52);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(layer->lineVisible(i)) << "guide line " << i;

    // A typed opacity waits for its commit; a press on its row commits it.
    auto* opacityBox = child<QLineEdit>("editTextTrans");
    QTest::mouseClick(opacityBox, Qt::LeftButton);
    QTest::keyClicks(opacityBox, QStringLiteral("40"));
    EXPECT_NEAR(focusedParam().dbTranspancy, 1.0, 1e-9);
    QTest::mouseClick(child<QWidget>("pnTextTrans"), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(child<QSlider>("tbTextTrans")->value(), 40);
    EXPECT_NEAR(focusedParam().dbTranspancy, 0.4, 1e-9);
    EXPECT_FALSE(opacityBox->hasFocus()) << "the press takes the focus away";

    // A typed angle is committed by a press on the parameter panel.
    auto* rotateBox = child<QLineEdit>("editRotateText");
    QTest::mouseClick(rotateBox, Qt::LeftButton);
    QTest::keyClicks(rotateBox, QStringLiteral("90"));
    auto* params = child<QWidget>("pnTextParam");
    QTest::mouseClick(params, Qt::LeftButton, {}, QPoint(params->width() - 3, 3));
    EXPECT_EQ(child<QSlider>("tbRotateText")->value(), 90);
    EXPECT_NEAR(TextWndGetAngle(w->hEditTextWnd, 2), 90.0, 1e-9);
    EXPECT_EQ(rotateBox->text(), QStringLiteral("90°"));
}

TEST_F(TextEditWindow, UndoAndRedoWhileOpenPutTheTextsBackIntoTheWindowsAndTheFields) {
    TImageVideo* item = openSecondText();
    ASSERT_TRUE(item);
    auto* bold = child<TRdImageButton>("btnBold");
    QTest::mouseClick(bold, Qt::LeftButton);
    ASSERT_EQ(focusedParam().nBold, 1);
    typeSize(QStringLiteral("7"));
    ASSERT_EQ(focusedParam().nFontSize, 7);
    auto* size = child<TMySpinEdit>("edFontSize");
    // From the timeline: a focused field keeps Ctrl+Z and Ctrl+Y for its own text.
    auto undo = [&] {
        w->sbOption->setFocus();
        QTest::keyClick(w->sbOption, Qt::Key_Z, Qt::ControlModifier);
    };
    auto redo = [&] {
        w->sbOption->setFocus();
        QTest::keyClick(w->sbOption, Qt::Key_Y, Qt::ControlModifier);
    };

    undo(); // the size
    EXPECT_TRUE(panel()->IsInEditStatus());
    EXPECT_EQ(focusedParam().nFontSize, 40);
    EXPECT_EQ(size->text(), QStringLiteral("40"));
    EXPECT_EQ(focusedParam().nBold, 1);
    undo(); // the bold
    EXPECT_EQ(focusedParam().nBold, 0);
    EXPECT_EQ(bold->property("Tag").toInt(), 0);
    redo();
    EXPECT_EQ(focusedParam().nBold, 1);
    EXPECT_EQ(bold->property("Tag").toInt(), 1);
    redo();
    EXPECT_EQ(size->text(), QStringLiteral("7"));
    EXPECT_EQ(item->ArrTextInfo.at(2).TextParam.nFontSize, 7);

    // The steps stay once the edit is kept.
    QTest::mouseClick(child<TRdImageButton>("btnEditText_OK"), Qt::LeftButton);
    EXPECT_EQ(item->ArrTextInfo.at(2).TextParam.nFontSize, 7);
    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(item->ArrTextInfo.at(2).TextParam.nFontSize, 40);
}

// The panel is laid out for the width it is shown at: the window grew while the panel was hidden
// (a maximised window), and the style rows were left laid out for the hidden panel's width, the
// memo cut to a sliver and every field beyond the visible edge.
TEST_F(TextEditWindow, ThePanelIsLaidOutForTheWidthItIsShownAt) {
    w->resize(1600, 1000);
    QCoreApplication::processEvents();
    ASSERT_TRUE(openSecondText());
    QCoreApplication::processEvents();
    auto* area = child<QScrollArea>("sbTextOption");
    const int visible = area->viewport()->width();
    ASSERT_GT(visible, 300);
    auto* memo = child<QPlainTextEdit>("mmText");
    EXPECT_GT(memo->width(), visible / 2);
    for (const char* name : {"edFontSize", "mmText"}) {
        QWidget* field = child<QWidget>(name);
        const QRect inViewport(field->mapTo(area->viewport(), QPoint(0, 0)), field->size());
        EXPECT_LE(inViewport.right(), visible) << name;
    }
    const QList<QComboBox*> fonts = panel()->findChildren<QComboBox*>();
    ASSERT_FALSE(fonts.isEmpty());
    for (QComboBox* c : fonts) {
        if (!c->isVisibleTo(panel()))
            continue;
        const QRect inViewport(c->mapTo(area->viewport(), QPoint(0, 0)), c->size());
        EXPECT_LE(inViewport.right(), visible) << c->objectName().toStdString();
        EXPECT_GT(c->width(), 40) << c->objectName().toStdString();
    }
}

// OK leaves the paused player showing the texts as they now are, the picture a seek to the same
// time gives (it used to show them at a fraction of their size until the next seek).
TEST_F(TextEditWindow, AfterOkThePausedPlayerShowsTheTextsAsASeekWould) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    TImageVideo* item = addTextItem(style);
    ASSERT_TRUE(item);
    clickItem(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
    ASSERT_TRUE(player);
    ASSERT_TRUE(w->m_engine);
    const std::shared_ptr<ve::Player> engine = ve::playerOf(w->m_engine->VirtualVideo(), false);
    ASSERT_TRUE(engine);
    // Each look waits for a frame asked for after its step, once the player has nothing more on
    // its way: on a loaded machine the edit's own frame (texts hidden behind their windows) came
    // after the spy below was made and passed for OK's.
    ASSERT_FALSE(vetest::idlePlayerFrame(player, *engine).isNull());
    QSignalSpy presented(player, &PlayerWidget::framePresented);
    QTest::mouseClick(child<TRdImageButton>("btnEditText_OK"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel()->IsInEditStatus(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return presented.count() > 0; }, 10000));
    const QImage afterOk = vetest::idlePlayerFrame(player, *engine);
    ASSERT_FALSE(afterOk.isNull());
    presented.clear();
    if (tl::TransportPort* transport = tl::transport())
        transport->SeekToTime(true, g_nSeekTime);
    ASSERT_TRUE(QTest::qWaitFor([&] { return presented.count() > 0; }, 10000));
    const QImage afterSeek = vetest::idlePlayerFrame(player, *engine);
    EXPECT_LT(vetest::frameDifference(afterOk, afterSeek), 1.0);
}

// The panel's OK hands the texts to the timeline's editor: the main window's undo and redo buttons
// bring the texts back in the item's record and its captions in the engine as a fresh build of the
// rows makes them.
TEST_F(TextEditWindow, UndoAndRedoOfTheTextPanelsEditReachTheRecordAndTheEngine) {
    TImageVideo* item = openSecondText();
    ASSERT_TRUE(item);
    auto* bridge = dynamic_cast<eb::EngineBridge*>(TimelineEngine::instance());
    ASSERT_TRUE(bridge);
    const int sizeBefore = item->ArrTextInfo.at(2).TextParam.nFontSize;
    typeSize(QStringLiteral("90"));
    ASSERT_EQ(focusedParam().nFontSize, 90);
    QTest::mouseClick(child<TRdImageButton>("btnEditText_OK"), Qt::LeftButton);
    ASSERT_FALSE(panel()->IsInEditStatus());
    EXPECT_EQ(item->ArrTextInfo.at(2).TextParam.nFontSize, 90);
    const auto engine = [&] { return enginestate::Of(bridge->VirtualVideo()); };
    EXPECT_EQ(engine(), enginestate::Fresh(*bridge));

    QTest::mouseClick(w->btnReback, Qt::LeftButton, {}, w->btnReback->rect().center());
    EXPECT_NE(item->ArrTextInfo.at(2).TextParam.nFontSize, 90) << "undo takes the size back";
    EXPECT_EQ(engine(), enginestate::Fresh(*bridge)) << "after undo";
    for (int i = 0; i < 8 && item->ArrTextInfo.at(2).TextParam.nFontSize != sizeBefore; ++i)
        QTest::mouseClick(w->btnReback, Qt::LeftButton, {}, w->btnReback->rect().center());
    EXPECT_EQ(item->ArrTextInfo.at(2).TextParam.nFontSize, sizeBefore) << "the panel's steps lead back";
    EXPECT_TRUE(vetest::captionHandle(item, 2, bridge)) << "captions made again";
    EXPECT_EQ(engine(), enginestate::Fresh(*bridge));
    while (editor().CanRedo())
        QTest::mouseClick(w->btnRecover, Qt::LeftButton, {}, w->btnRecover->rect().center());
    EXPECT_EQ(item->ArrTextInfo.at(2).TextParam.nFontSize, 90) << "redo gives the edit again";
    EXPECT_EQ(engine(), enginestate::Fresh(*bridge)) << "after redo";
}

} // namespace TextEditWindowTest_cpp
