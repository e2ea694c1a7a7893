// The Video and Audio pages' own controls driven from the real main window: the speed re-times
// the clip and the clips after it, reverse play makes and uses the reversed copy (and stays off
// when none could be made), turns, flips and the three backgrounds reach the engine and the
// player, and the audio rows (voice effect, equalizer presets, the equalizer dialog, noise
// suppression) reach the clip's sound; Cancel puts the equalizer curve back.
#include "clipedit/AudioEqualizerFrm.h"
#include "clipedit/AudioPageRows.h"
#include "clipedit/ClipEditPanel.h"
#include "clipedit/ClipVideoRules.h"
#include "clipedit/EqPresets.h"
#include "clipedit/PipScaleRows.h"
#include "clipedit/SliderRow.h"
#include "clipedit/VideoPageRows.h"
#include "shell/EditingWindow.h"
#include "support/ClipPanelDriver.h"
#include "support/EngineHandles.h"
#include "support/MediaFixtures.h"
#include "support/MediaProbe.h"
#include "timeline/TimelineEngine.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/RdImageButton.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace ClipSpeedWindowTest_cpp {

using namespace editing;
using ce::EditTab;
using ce::Member;
using vetest::PatternClip;
using vetest::stateOf;

namespace {

struct ClipPagesWindow : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    template <class T> T* find(const char* name) const {
        T* c = panel()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    void open(TImageVideo* item) {
        const TVideoItem& v = item->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
        ASSERT_EQ(panel()->EditedItem(), item);
    }
    void clickTab(EditTab tab) { paneltest::clickPanelTab(panel(), tab); }
    void typeInto(Member m, const QString& text) { paneltest::typeIntoRow(panel(), m, text); }
    // Chooses an entry of a drop-down list as the user does: its list opened and the entry clicked
    // (keys would go to the main window's shortcuts first).
    void choose(QComboBox* combo, int index) {
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 3000));
        const QRect r = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, 3000));
        ASSERT_EQ(combo->currentIndex(), index);
    }
    void click(QAbstractButton* b) {
        ASSERT_TRUE(b && b->isVisible()) << (b ? b->objectName().toStdString() : "null");
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Mean of red, green and blue over a small square of the player's picture.
    double grey(int x, int y) const {
        const QImage f = player()->frame();
        if (f.isNull())
            return -1;
        double sum = 0;
        int n = 0;
        for (int yy = std::max(0, y - 3); yy < std::min(f.height(), y + 3); ++yy)
            for (int xx = std::max(0, x - 3); xx < std::min(f.width(), x + 3); ++xx, ++n)
                sum += (qRed(f.pixel(xx, yy)) + qGreen(f.pixel(xx, yy)) + qBlue(f.pixel(xx, yy))) / 3.0;
        return n ? sum / n : -1;
    }
    // The place of the 4:3 clip fitted into the player's frame.
    QRect pictureRect() const {
        const QImage f = player()->frame();
        if (f.isNull())
            return {};
        if (f.width() * 3 >= f.height() * 4) {
            const int w = f.height() * 4 / 3;
            return QRect((f.width() - w) / 2, 0, w, f.height());
        }
        const int h = f.width() * 3 / 4;
        return QRect(0, (f.height() - h) / 2, f.width(), h);
    }
    // The middle of the clip's left half (the pattern's flat grey).
    double leftHalfGrey() const {
        const QRect r = pictureRect();
        return r.isEmpty() ? -1 : grey(r.x() + r.width() / 4, r.center().y());
    }
    // The background beside the picture (left of it, or above it in a tall frame).
    QRgb background() const {
        const QImage f = player()->frame();
        const QRect r = pictureRect();
        if (f.isNull() || r.isEmpty())
            return 0;
        return r.x() > 4 ? f.pixel(r.x() / 2, f.height() / 2) : f.pixel(f.width() / 2, r.y() / 2);
    }
};

} // namespace

// Typing 2 into the speed box halves the 2 s clip at once and the next clip follows it on the
// timeline and in the engine; OK records it as one step; undo takes it back.
TEST_F(ClipPagesWindow, SpeedRetimesTheClipAndTheClipsAfterIt) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    g_nSeekTime = 2 * S;
    TImageVideo* next = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(next);
    ASSERT_EQ(next->VideoItemInfo().nStartTimeLine, 2 * S);
    open(clip);
    // The box shows a factor of the normal speed, not a time.
    EXPECT_EQ(panel()->slider(Member::Speed)->valueBox()->text(), QStringLiteral("1.0x"));
    typeInto(Member::Speed, "2");
    EXPECT_EQ(panel()->slider(Member::Speed)->position(), 20);
    EXPECT_EQ(panel()->slider(Member::Speed)->valueBox()->text(), QStringLiteral("2.0x"));
    EXPECT_EQ(clip->Duration(), S) << "re-timed while the panel is open";
    EXPECT_EQ(next->VideoItemInfo().nStartTimeLine, S) << "the next clip follows at once";
    EXPECT_DOUBLE_EQ(stateOf(vetest::mediaHandle(clip)).speed, 2.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return g_nTotalTime == 3 * S; }, 5000)) << g_nTotalTime;

    const size_t steps = editor().g_ListAction.size();
    panel()->CloseEdit(true);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1);
    EXPECT_DOUBLE_EQ(clip->VideoEditInfo()->fSpeed, 2.0);
    EXPECT_EQ(clip->Duration(), S);
    EXPECT_EQ(next->VideoItemInfo().nStartTimeLine, S) << "the next clip follows";
    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(clip->Duration(), 2 * S);
    EXPECT_EQ(next->VideoItemInfo().nStartTimeLine, 2 * S);
    EXPECT_DOUBLE_EQ(clip->VideoEditInfo()->fSpeed, 1.0);
}

// Whatever is typed, the speed box shows the value with its "x" once the edit is taken: the same
// value again, a value beyond the limit, one with its unit typed, and after leaving the box.
TEST_F(ClipPagesWindow, TheSpeedBoxKeepsItsUnitAfterEveryEdit) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    open(clip);
    ce::SliderRow* row = panel()->slider(Member::Speed);
    const struct {
        const char* typed;
        int position;
        const char* shown;
    } cases[] = {
        {"2", 20, "2.0x"},   // a change
        {"2", 20, "2.0x"},   // the same value again: nothing changes but the box
        {"2.0", 20, "2.0x"}, // the same, written out
        {"1.5x", 15, "1.5x"}, {"99", row->trackBar()->maximum(), nullptr}, // beyond the fastest: the fastest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(Member::Speed, QString::fromLatin1(c.typed));
        EXPECT_EQ(row->position(), c.position);
        const QString shown = row->valueBox()->text();
        if (c.shown) {
            EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        }
        EXPECT_TRUE(shown.endsWith(u'x')) << shown.toStdString();
    }
    // Left by a click elsewhere after typing the value it holds.
    QLineEdit* box = row->valueBox();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(double(row->position()) / 10, 'f', 1));
    box->clearFocus();
    EXPECT_TRUE(box->text().endsWith(u'x')) << box->text().toStdString();
    panel()->CloseEdit(false);
}

// Reverse play: a failed copy leaves it off; then the progress window makes the copy, the player
// shows the source's last picture first, OK keeps it and undo plays forwards again.
TEST_F(ClipPagesWindow, ReversePlayUsesTheReversedCopyOnlyWhenOneWasMade) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    open(clip);
    g_nSeekTime = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const double g = leftHalfGrey();
            return g >= 0 && g < 60;
        },
        5000))
        << "the first picture's left half is dark: " << leftHalfGrey();
    auto* reverse = find<QCheckBox>("btnReversePlay");
    ce::VideoPageRows* rows = panel()->videoRows();
    const auto realConvert = rows->reverse.convert;
    int asked = 0;
    rows->reverse.convert = [&](const QString&, const QString&) { return ++asked, 0; };
    click(reverse);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(reverse->isChecked());
    EXPECT_EQ(clip->VideoEditInfo()->bReversePlay, 0) << "no copy: the flag stays off";

    rows->reverse.convert = realConvert; // the modal progress window and the engine's encoder
    click(reverse);
    EXPECT_TRUE(reverse->isChecked());
    const TVideoEditInfo* e = clip->VideoEditInfo();
    ASSERT_NE(e->bReversePlay, 0);
    EXPECT_EQ(e->strReverseFile, ce::ReverseCopyPath(media().clip));
    ASSERT_TRUE(QFile::exists(e->strReverseFile));
    EXPECT_EQ(clip->VideoItemInfo().nStartCutTime, 0) << "the whole source stays whole";
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).path, e->strReverseFile.toStdString());
    g_nSeekTime = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return leftHalfGrey() > 150; }, 5000))
        << "the player does not start with the last picture: " << leftHalfGrey();

    panel()->CloseEdit(true);
    EXPECT_NE(clip->VideoEditInfo()->bReversePlay, 0);
    ASSERT_TRUE(editor().btnRebackClick());
    EXPECT_EQ(clip->VideoEditInfo()->bReversePlay, 0);
}

// Quarter turns, the flips and the three backgrounds reach the clip's engine media (and the
// player) at once and are kept by OK.
TEST_F(ClipPagesWindow, TurnsFlipsAndBackgrounds) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    open(clip);
    for (const char* name : {"btnRotateLeft", "btnRotateRight", "btnHFlip", "btnVFlip"}) {
        EXPECT_FALSE(find<QPushButton>(name)->icon().isNull()) << name << ": the skin's picture";
        EXPECT_TRUE(find<QPushButton>(name)->text().isEmpty()) << name;
    }
    click(find<QPushButton>("btnRotateLeft"));
    EXPECT_EQ(panel()->slider(Member::Rotation)->position(), 270);
    click(find<QPushButton>("btnRotateRight"));
    click(find<QPushButton>("btnRotateRight"));
    EXPECT_EQ(panel()->slider(Member::Rotation)->position(), 90);
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).angle, 90);
    click(find<QPushButton>("btnRotateLeft"));

    click(find<QPushButton>("btnHFlip"));
    click(find<QPushButton>("btnVFlip"));
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).flip, ve::Flip::Both);
    click(find<QPushButton>("btnHFlip"));
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).flip, ve::Flip::Vertical);

    ce::VideoPageRows* rows = panel()->videoRows();
    int colourAsked = 0;
    rows->chooseColour = [&](QColor& c) { return ++colourAsked, c = QColor(0, 255, 0), true; };
    QStringList pictures{QString(), media().picture};
    rows->choosePicture = [&] { return pictures.takeFirst(); };
    click(find<QPushButton>("rdBKGAUSS"));
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).mode, ve::DisplayMode::FitBlurred);
    click(find<QPushButton>("rdBKColor"));
    EXPECT_EQ(colourAsked, 0) << "the first click only chooses the colour kind";
    click(find<QPushButton>("rdBKColor"));
    EXPECT_EQ(colourAsked, 1);
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).mode, ve::DisplayMode::FitColour);
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).colour, 0x00FF00FFu) << "green as the engine takes it";
    EXPECT_TRUE(QTest::qWaitFor([&] { return qGreen(background()) > 200 && qRed(background()) < 60; }, 5000))
        << "the player shows no green background";

    click(find<QPushButton>("rdBKImage")); // no picture yet: the dialog, cancelled
    EXPECT_EQ(rows->bkType(), 0) << "a cancelled file dialog keeps the kind";
    EXPECT_EQ(vetest::backgroundHandle(clip), nullptr);
    click(find<QPushButton>("rdBKImage"));
    EXPECT_EQ(rows->bkType(), 2);
    EXPECT_NE(vetest::backgroundHandle(clip), nullptr);
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).colour, 0u) << "a clear background over the picture";
    EXPECT_TRUE(QTest::qWaitFor([&] { return qRed(background()) > 150 && qGreen(background()) < 80; }, 5000))
        << "the player does not show the red picture behind the clip";
    click(find<QPushButton>("rdBKGAUSS"));
    EXPECT_EQ(vetest::backgroundHandle(clip), nullptr) << "blur removes the background picture";
    click(find<QPushButton>("rdBKImage"));
    EXPECT_TRUE(pictures.isEmpty());
    EXPECT_NE(vetest::backgroundHandle(clip), nullptr) << "the last picture comes back without a dialog";

    panel()->CloseEdit(true);
    const TVideoEditInfo* e = clip->VideoEditInfo();
    EXPECT_EQ(e->nAngle, 0);
    EXPECT_EQ(e->bHFlip, 0);
    EXPECT_NE(e->bVFlip, 0);
    EXPECT_EQ(e->nBkType, 2);
    EXPECT_EQ(e->strBKImage, media().picture);
}

// Reset on the Video tab puts the whole page back: speed, turn, the flips, the background (the
// black colour), reverse play (the clip's own file again) and the picture's scale; the engine
// media shows each at once and OK stores them.
TEST_F(ClipPagesWindow, ResetOnTheVideoTabPutsEveryRowBack) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    open(clip);
    click(find<QCheckBox>("btnReversePlay")); // the progress window makes the reversed copy
    ASSERT_NE(clip->VideoEditInfo()->bReversePlay, 0);
    typeInto(Member::Speed, "2");
    click(find<QPushButton>("btnRotateRight"));
    click(find<QPushButton>("btnHFlip"));
    click(find<QPushButton>("btnVFlip"));
    click(find<QPushButton>("rdBKGAUSS"));
    paneltest::typeIntoBox(panel()->pipRows()->scaleRow()->valueBox(), "50");
    const vetest::MediaState changed = stateOf(vetest::mediaHandle(clip));
    ASSERT_EQ(changed.angle, 90);
    ASSERT_EQ(changed.flip, ve::Flip::Both);
    ASSERT_EQ(changed.mode, ve::DisplayMode::FitBlurred);
    ASSERT_EQ(changed.path, clip->VideoEditInfo()->strReverseFile.toStdString());
    ASSERT_EQ(clip->Duration(), S);

    ASSERT_EQ(panel()->currentTab(), EditTab::Video);
    paneltest::clickPanelReset(panel());
    const vetest::MediaState m = stateOf(vetest::mediaHandle(clip));
    EXPECT_EQ(panel()->slider(Member::Speed)->position(), 10);
    EXPECT_EQ(clip->Duration(), 2 * S);
    EXPECT_EQ(m.angle, 0);
    EXPECT_EQ(m.flip, ve::Flip::None);
    EXPECT_EQ(m.mode, ve::DisplayMode::FitColour);
    EXPECT_EQ(m.colour, 0x000000FFu) << "a black background";
    EXPECT_FALSE(find<QCheckBox>("btnReversePlay")->isChecked());
    EXPECT_EQ(m.path, media().clip.toStdString()) << "forwards from the clip's own file";
    EXPECT_EQ(panel()->pipRows()->scaleRow()->position(), 10000);
    const SLIDE_RECT fitted = tl::composition()->GetAutoMaterialPos(clip), rc = clip->rcMediaPos();
    EXPECT_NEAR(rc.Left, fitted.Left, 0.005) << "fitted into the player and centred";
    EXPECT_NEAR(rc.Top, fitted.Top, 0.005);
    EXPECT_NEAR(rc.Right, fitted.Right, 0.005);
    EXPECT_NEAR(rc.Bottom, fitted.Bottom, 0.005);

    panel()->CloseEdit(true);
    const TVideoEditInfo* e = clip->VideoEditInfo();
    EXPECT_EQ(e->bReversePlay, 0);
    EXPECT_DOUBLE_EQ(e->fSpeed, 1.0);
    EXPECT_EQ(e->nAngle, 0);
    EXPECT_EQ(e->bHFlip, 0);
    EXPECT_EQ(e->bVFlip, 0);
    EXPECT_EQ(e->nBkType, 0);
    EXPECT_EQ(e->nBkColor, 0);
    EXPECT_EQ(e->nScalePercent, 10000);
}

// The audio rows: a voice effect, a preset and the reset, noise suppression with its switch, and
// the equalizer dialog's custom curve; Cancel of the panel puts the item's curve back.
TEST_F(ClipPagesWindow, AudioRowsReachTheClipsSound) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    open(clip);
    clickTab(EditTab::Audio);
    ce::AudioPageRows* rows = panel()->audioRows();
    QComboBox* effect = rows->effectList();
    ASSERT_TRUE(effect->isVisible());
    EXPECT_EQ(effect->count(), 16);
    choose(effect, 1);
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).audio.effect, 1);

    QComboBox* eq = rows->equalizerList();
    ASSERT_GE(eq->count(), 3) << "default, custom and the shipped presets";
    EXPECT_FALSE(rows->resetButton()->isVisible());
    choose(eq, 2);
    QVector<float> preset;
    ASSERT_TRUE(ce::ReadDataFromJson(ce::EqPresetFiles(ce::EqPresetFolder()).first(), preset));
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(stateOf(vetest::mediaHandle(clip)).audio.equalizer.gains[size_t(i)], preset[i])
            << "band " << i;
    EXPECT_TRUE(rows->resetButton()->isVisible());
    click(rows->resetButton());
    EXPECT_EQ(eq->currentIndex(), 0);
    EXPECT_TRUE(stateOf(vetest::mediaHandle(clip)).audio.equalizer.isFlat());

    click(rows->noiseSwitch());
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).audio.noiseLevel, rows->noiseLevel()->value());
    rows->noiseLevel()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).audio.noiseLevel, 4);
    click(rows->noiseSwitch());
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).audio.noiseLevel, 0)
        << "off sends 0 whatever the slider shows";

    // The dialog: a band dragged to +6 dB switches to the custom entry; OK keeps the curve.
    QTimer::singleShot(0, [&] {
        auto* frm = qobject_cast<ce::TAudioFrm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(frm);
        EXPECT_EQ(frm->list()->currentIndex(), 0);
        frm->band(5)->setValue(600);
        EXPECT_EQ(frm->list()->currentIndex(), 1);
        EXPECT_EQ(frm->bandValue(5)->text(), QStringLiteral("6.00"));
        QTest::mouseClick(frm->findChild<QPushButton*>(QStringLiteral("btnYes")), Qt::LeftButton);
    });
    click(rows->customButton());
    EXPECT_EQ(eq->currentIndex(), 1);
    ASSERT_GE(clip->m_ArrayCustomData.size(), 10);
    EXPECT_FLOAT_EQ(clip->m_ArrayCustomData[5], 6.0f);
    EXPECT_FLOAT_EQ(stateOf(vetest::mediaHandle(clip)).audio.equalizer.gains[5], 6.0f);

    panel()->CloseEdit(false);
    EXPECT_TRUE(clip->m_ArrayCustomData.isEmpty() || clip->m_ArrayCustomData[5] == 0.0f)
        << "Cancel restores the custom curve";
    EXPECT_TRUE(stateOf(vetest::mediaHandle(clip)).audio.equalizer.isFlat());
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).audio.effect, 0);
    EXPECT_EQ(clip->VideoEditInfo()->nAudioEffect, 0);
}

// The equalizer dialog's own close button, at the right of its title row with the language's
// "close" hint: a preset tried in the dialog is heard, and the close button ends the dialog as
// Cancel does, the clip back as the panel had it.
TEST_F(ClipPagesWindow, TheEqualizerDialogsCloseButtonClosesItAsCancel) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    open(clip);
    clickTab(EditTab::Audio);
    ce::AudioPageRows* rows = panel()->audioRows();
    QComboBox* eq = rows->equalizerList();
    ASSERT_GE(eq->count(), 3);
    ASSERT_EQ(eq->currentIndex(), 0);
    bool seen = false, tried = false, closed = false;
    QTimer::singleShot(0, [&] {
        auto* frm = qobject_cast<ce::TAudioFrm*>(QApplication::activeModalWidget());
        if (!frm)
            return;
        seen = true;
        auto* close = frm->findChild<QPushButton*>(QStringLiteral("btnAudioFrmClose"));
        if (!close || !close->isVisible()) {
            static_cast<QDialog*>(frm)->reject(); // ends the dialog all the same, so that the case goes on
            return;
        }
        EXPECT_EQ(close->toolTip(), ce::LangText("frmMain", "btnFrmClose_Hint", "?"));
        EXPECT_NE(close->toolTip(), QStringLiteral("?"));
        const QRect at(close->mapTo(frm, QPoint(0, 0)), close->size());
        EXPECT_GT(at.center().x(), frm->width() * 3 / 4) << "at the right";
        EXPECT_LT(at.center().y(), frm->height() / 5) << "in the title row";
        frm->cmbAudioTypeSelect(2);
        tried = !stateOf(vetest::mediaHandle(clip)).audio.equalizer.isFlat();
        QTest::mouseClick(close, Qt::LeftButton);
        closed = !frm->isVisible();
    });
    // The button says what it opens, beside its picture, and stands before the reset button.
    QAbstractButton* custom = rows->customButton();
    EXPECT_EQ(custom->text(), ce::LangText("frmMain", "btnCustom", "?"));
    EXPECT_FALSE(custom->text().isEmpty());
    EXPECT_FALSE(custom->icon().isNull());
    EXPECT_GE(custom->width(),
              custom->fontMetrics().horizontalAdvance(custom->text()) + custom->iconSize().width());
    auto* reset = rows->findChild<QWidget*>(QStringLiteral("btnAudioTypeReset"));
    ASSERT_TRUE(reset);
    EXPECT_LT(custom->geometry().right(), reset->geometry().left());
    click(custom);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(tried) << "the preset was heard while the dialog was open";
    EXPECT_TRUE(closed) << "the close button closed the dialog";
    EXPECT_EQ(eq->currentIndex(), 0);
    EXPECT_TRUE(stateOf(vetest::mediaHandle(clip)).audio.equalizer.isFlat()) << "as Cancel";
}

// The fade-out typed into the Audio page darkens the clip's last pictures in the player at once;
// Cancel takes it away again.
TEST_F(ClipPagesWindow, FadeOutDarkensTheClipsLastPictures) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    open(clip);
    // Near the end the pattern's left half is nearly white.
    g_nSeekTime = 1800000;
    if (tl::TransportPort* transport = tl::transport())
        transport->SeekToTime(true, g_nSeekTime);
    ASSERT_TRUE(QTest::qWaitFor([&] { return leftHalfGrey() > 150; }, 5000)) << leftHalfGrey();
    clickTab(EditTab::Audio);
    typeInto(Member::FadeOut, "1");
    EXPECT_EQ(stateOf(vetest::mediaHandle(clip)).audio.fadeOut, S);
    // 0.2 s before the end of a 1 s fade: a fifth of the picture's light.
    EXPECT_TRUE(QTest::qWaitFor([&] { return leftHalfGrey() >= 0 && leftHalfGrey() < 80; }, 5000))
        << "the player does not show the fade: " << leftHalfGrey();
    panel()->CloseEdit(false);
    EXPECT_EQ(clip->VideoEditInfo()->fFadeOut, 0.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return leftHalfGrey() > 150; }, 5000)) << leftHalfGrey();
}

// Dragging the speed thumb moves the next clip while the thumb is still held; Cancel puts it
// back and records nothing.
TEST_F(ClipPagesWindow, SpeedDragMovesTheNextClipLiveAndCancelPutsItBack) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    g_nSeekTime = 2 * S;
    TImageVideo* next = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(next);
    open(clip);
    const size_t steps = editor().g_ListAction.size();
    ce::SliderRow* speed = panel()->slider(Member::Speed);
    QWidget* thumb = speed->thumb();
    ASSERT_TRUE(thumb->isVisible());
    const QPoint mid(thumb->width() / 2, thumb->height() / 2);
    QTest::mousePress(thumb, Qt::LeftButton, {}, mid);
    QTest::mouseMove(thumb, mid - QPoint(2000, 0)); // far past the slowest speed
    ASSERT_TRUE(speed->isDragging());
    EXPECT_EQ(speed->position(), 1);
    EXPECT_EQ(clip->Duration(), 20 * S);
    EXPECT_EQ(next->VideoItemInfo().nStartTimeLine, 20 * S) << "the next clip follows during the drag";
    EXPECT_EQ(next->VideoItemInfo().nEndTimeLine, 22 * S);
    QTest::mouseRelease(thumb, Qt::LeftButton, {}, mid - QPoint(2000, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return g_nTotalTime == 22 * S; }, 5000)) << g_nTotalTime;

    panel()->CloseEdit(false);
    EXPECT_EQ(editor().g_ListAction.size(), steps) << "Cancel records nothing";
    EXPECT_EQ(clip->Duration(), 2 * S);
    EXPECT_EQ(next->VideoItemInfo().nStartTimeLine, 2 * S);
    EXPECT_EQ(next->VideoItemInfo().nEndTimeLine, 4 * S);
    EXPECT_TRUE(QTest::qWaitFor([&] { return g_nTotalTime == 4 * S; }, 5000)) << g_nTotalTime;
}

// The chosen preset's name is saved with the project and found again after opening it, also
// when the preset list has another order then; a file without the name keeps its index.
TEST_F(ClipPagesWindow, EqualizerPresetNameIsSavedWithTheProject) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    open(clip);
    clickTab(EditTab::Audio);
    QComboBox* eq = panel()->audioRows()->equalizerList();
    ASSERT_GE(eq->count(), 4) << "two presets at least";
    choose(eq, 3);
    const QString name = eq->itemText(3);
    panel()->CloseEdit(true);
    ASSERT_EQ(clip->VideoEditInfo()->nAudioEQType, 3);

    // In the case's home, which outlives the window: closing it saves the open project again.
    const QDir dir(folders.path());
    const QString saved = dir.filePath(QStringLiteral("eq.pve")),
                  moved = dir.filePath(QStringLiteral("moved.pve"));
    ASSERT_TRUE(w->SaveProjectAs(saved));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    EXPECT_TRUE(text.contains("\"AudioEQName\":")) << "the name is kept beside the index";

    // The file says the preset is entry 2 (the folder listed another order): its name still
    // finds entry 3.
    ASSERT_TRUE(text.contains("\"AudioEQType\":3"));
    text.replace("\"AudioEQType\":3", "\"AudioEQType\":2");
    QFile out(moved);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    ASSERT_TRUE(w->OpenProjectFile(moved));
    PTimeLineItem main = editor().rows().FindTimeLineByType(Material_TYPE_VIDEO);
    ASSERT_TRUE(main && main->lstItem && !main->lstItem->isEmpty());
    TImageVideo* loaded = main->lstItem->at(0);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->m_NowTypeName, name);
    open(loaded);
    clickTab(EditTab::Audio);
    EXPECT_EQ(panel()->audioRows()->equalizerList()->currentIndex(), 3);
    panel()->CloseEdit(false);
}

// The open lists of the Audio page's drop-down boxes are dark under their light text, like the
// panel, not the platform's light list.
TEST_F(ClipPagesWindow, TheAudioDropDownsOpenDark) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    open(clip);
    clickTab(EditTab::Audio);
    for (QComboBox* combo : {panel()->audioRows()->equalizerList(),
                             panel()->findChild<QComboBox*>(QStringLiteral("cmbAudioEffect"))}) {
        ASSERT_TRUE(combo && combo->count() > 1);
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
        // The list as it is painted: the background beside the second row's text (not the
        // current row), and the lightest pixel of that row, its text.
        const QImage shot = list->viewport()->grab().toImage();
        const QRect row = list->visualRect(list->model()->index(1, 0)) & shot.rect();
        ASSERT_GT(row.width(), 4);
        const QRgb back = shot.pixel(row.right() - 2, row.center().y());
        int lightest = 0;
        for (int x = row.left(); x < row.right(); ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                lightest = std::max(lightest, qGray(shot.pixel(x, y)));
        EXPECT_LT(qGray(back), 80) << combo->objectName().toStdString() << ": the list is light, grey "
                                   << qGray(back);
        EXPECT_GT(lightest - qGray(back), 100)
            << combo->objectName().toStdString() << ": its text is hard to read";
        combo->hidePopup();
    }
}

} // namespace ClipSpeedWindowTest_cpp
