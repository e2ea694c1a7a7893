// Subtitles from the main window: T inserts one at the play head (the subtitle track made when
// missing) and the panel edits it; subtitle files come in from the library tile and from a drop
// on the timeline; a style goes onto all subtitles.
#include "clipedit/MaterialChangeFrm.h"
#include "core/DataPaths.h"
#include "core/IniRead.h"
#include "core/TimeText.h"
#include "export/ExportPlan.h"
#include "export/ExportTextPictures.h"
#include "export/SubtitleExport.h"
#include "media/ImageEx.h"
#include "media/LocalMediaList.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerPanel.h"
#include "player/PlayerUpLayerFrm.h"
#include "shell/EditingWindow.h"
#include "shell/MainMenuItems.h"
#include "shell/SubtitleFileDriver.h"
#include "support/EngineHandles.h"
#include "support/EngineState.h"
#include "support/PlayerFrames.h"
#include "support/SetTimeAnswer.h"
#include "text/SrtCues.h"
#include "text/SubtitleJobs.h"
#include "text/SubtitleList.h"
#include "text/SubtitlePanel.h"
#include "text/SubtitlePictures.h"
#include "text/SubtitleRules.h"
#include "text/TextImageRules.h"
#include "text/TextPictureStore.h"
#include "textctrl/TextRender.h"
#include "textctrl/TextWndOverlay.h"
#include "textctrl/TextWndSet.h"
#include "timeline/SetTimeFrm.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/DateTime2009.h"
#include "widgets/FormSupport.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <iconv.h>
#include <unistd.h>

namespace SubtitlesTest_cpp {

using namespace editing;

namespace {

const QByteArray kSrt = "1\r\n00:00:01,000 --> 00:00:02,500\r\nFirst words\r\n\r\n"
                        "2\r\n00:00:03,000 --> 00:00:04,000\r\n2019\r\n\r\n"
                        "3\r\n00:00:06,000 --> 00:00:07,000\r\nthird\r\nline two\r\n";

struct Subtitles : EditingWindow {
    // A subtitle put in with the T key over a 2 s clip: its row, current in the panel, with its item
    // and its window up; null when any of that is missing.
    PNewSubtitleItem insertSubtitleWithT() {
        if (!add(fileTile(media().clip, 2 * S, false, false)))
            return nullptr;
        QTest::keyClick(w->sbOption, Qt::Key_T);
        TSubtitlePanel* panel = w->SubtitlePanel();
        PNewSubtitleItem row = panel->isVisible() ? panel->List()->CurrentRow() : nullptr;
        EXPECT_TRUE(row && row->imgText && w->hSubtitleWnd) << "the T key opens a new subtitle";
        return row && row->imgText && w->hSubtitleWnd ? row : nullptr;
    }
    QString srt(const QString& name, const QByteArray& bytes) {
        const QString path = folders.path() + '/' + name;
        writeTextFile(path, bytes);
        return path;
    }
    // The words in the current subtitle's window over the player.
    QString windowWords() const {
        RD_VE_TEXT_PARAM p{};
        return w->hSubtitleWnd && TextWndGetTextParam(w->hSubtitleWnd, 0, &p) ? TextParamText(p) : QString();
    }
    static QStringList words(const QList<TImageVideo*>& items) {
        QStringList out;
        for (TImageVideo* i : items)
            out << (i->ArrTextInfo.isEmpty() ? QString() : TextParamText(i->ArrTextInfo.first().TextParam));
        return out;
    }
};

} // namespace

TEST_F(Subtitles, TInsertsASubtitleAtThePlayHeadMakingTheTrack) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    ASSERT_EQ(rowOf(Material_TYPE_TEXT_AUDIO), nullptr);
    w->m_playerPanel->transport().SeekToTime(S, true); // the play head, as the player moves it
    QTest::keyClick(w->sbOption, Qt::Key_T);
    TSubtitlePanel* panel = w->SubtitlePanel();
    ASSERT_TRUE(panel->isVisible());
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 1);
    TImageVideo* first = subs.first();
    EXPECT_TRUE(first->IsSubtitle());
    EXPECT_EQ(first->VideoItemInfo().nStartTimeLine, S);
    EXPECT_EQ(first->Duration(), 5 * S);
    ASSERT_EQ(first->ArrTextInfo.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(first->ArrTextInfo.first().strSaveImg)) << "its picture for the caption";
    ASSERT_EQ(panel->List()->Rows().size(), 1);
    EXPECT_EQ(panel->List()->CurrentRow()->imgText, first);
    EXPECT_TRUE(w->hSubtitleWnd) << "the live window over the player";
    // Below its rows the list is as dark as the panel, not the scroll area's white.
    QWidget* listArea = panel->List()->viewport();
    ASSERT_GT(listArea->height(), panel->List()->RowHeight() + 4);
    const QColor below = listArea->grab().toImage().pixelColor(4, listArea->height() - 4);
    EXPECT_LT(below.lightness(), 64) << below.name().toStdString();

    // Typing in the row goes to the subtitle at once.
    QPlainTextEdit* editor = panel->List()->Editor();
    ASSERT_TRUE(editor);
    editor->setPlainText(QStringLiteral("Hello there"));
    EXPECT_EQ(TextParamText(first->ArrTextInfo.first().TextParam), QStringLiteral("Hello there"));

    // The insert button adds the next one after the subtitle under the play head; both rows in order.
    QPushButton* insert = panel->findChild<QPushButton*>(QStringLiteral("btnAddNewSubtitleInEdit"));
    ASSERT_TRUE(insert);
    insert->click();
    subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(startTimes(subs), (QList<int64_t>{S, 6 * S}));
    ASSERT_EQ(panel->List()->Rows().size(), 2);
    EXPECT_EQ(panel->List()->Rows().first()->imgText, first);
    EXPECT_EQ(panel->List()->Rows().first()->strDisplayText, QStringLiteral("Hello there"));
    EXPECT_TRUE(panel->ApplyToAllButton()->isEnabled()) << "two subtitles on the track";
    // A grab for a person to look at when VANTELO_SUBTITLE_SHOTS names a folder.
    if (const QByteArray shots = qgetenv("VANTELO_SUBTITLE_SHOTS"); !shots.isEmpty()) {
        w->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/subtitle_panel.png"));
        panel->ShowStyleTab();
        w->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/subtitle_style.png"));
        panel->ShowEditTab();
    }

    // The position fields take numbers only and place the subtitle's centre.
    QLineEdit* x = panel->PosX();
    x->setText(QStringLiteral("12a"));
    emit x->editingFinished();
    EXPECT_EQ(x->text(), x->toolTip()) << "a bad text gives back the last value";
    const int playW = w->pnPlay->width(), playH = w->pnPlay->height();
    ASSERT_GT(playW, 0);
    panel->PosX()->setText(QString::number(playW / 2));
    panel->PosY()->setText(QString::number(playH / 4));
    emit panel->PosY()->editingFinished();
    TImageVideo* current = panel->List()->CurrentRow()->imgText;
    const SLIDE_RECT rc = current->ArrTextInfo.first().rcPos;
    EXPECT_NEAR((rc.Top + rc.Bottom) / 2, 0.25, 0.01);
    EXPECT_NEAR((rc.Left + rc.Right) / 2, 0.5, 0.01);

    // OK closes the panel and keeps the words; undo takes the second subtitle and its row away.
    panel->findChild<QPushButton*>(QStringLiteral("btnAddNewSubtitle_OK"))->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(w->hSubtitleWnd);
    EXPECT_EQ(words({first}), QStringList{QStringLiteral("Hello there")});
    EXPECT_TRUE(vetest::captionHandle(first, 0)) << "the caption is back on the player";
}

// The load button puts the file's time 0 at the play head: each cue at its own time from there.
TEST_F(Subtitles, TheLoadButtonPutsTheFilesTimeZeroAtThePlayHead) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    w->m_playerPanel->transport().SeekToTime(S / 2, true);
    ASSERT_EQ(g_nSeekTime, S / 2);
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, srt(QStringLiteral("cues.srt"), kSrt)).isEmpty());
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    EXPECT_EQ(startTimes(subs), (QList<int64_t>{S / 2 + S, S / 2 + 3 * S, S / 2 + 6 * S}));
}

TEST_F(Subtitles, LibraryTileAndTimelineDropImportTheCues) {
    MessageBoxAnswerer boxes;
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    const QString file = srt(QStringLiteral("cues.srt"), kSrt);
    ASSERT_TRUE(w->sbVideoList->ImportFilesQuietly({file}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->sbVideoList->tiles().size() == 1; }, 10000));
    TImageEx* tile = w->sbVideoList->tiles().first();
    ASSERT_TRUE(tile->VideoInfo().bSubtitle);
    EXPECT_EQ(tile->VideoInfo().nTotalTime, 7 * S) << "the tile lasts to the last cue's end";

    // A double click on the tile brings the cues in at the play head.
    w->m_playerPanel->transport().SeekToTime(S / 2, true);
    QTest::mouseDClick(w->sbVideoList->viewport(), Qt::LeftButton, {},
                       w->sbVideoList->TileViewportRect(tile).center());
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 3);
    EXPECT_EQ(startTimes(subs), (QList<int64_t>{S / 2 + S, S / 2 + 3 * S, S / 2 + 6 * S}));
    QStringList got = words(subs);
    got.sort();
    EXPECT_EQ(got, (QStringList{QStringLiteral("2019"), QStringLiteral("First words"),
                                QStringLiteral("third\r\nline two")}));
    EXPECT_EQ(w->SubtitlePanel()->List()->Rows().size(), 3);
    // The blocks show their kind's icon, one picture among them all (a large file makes as many
    // blocks as it has cues).
    ASSERT_FALSE(subs.first()->FbmpIcon.isNull());
    for (const TImageVideo* sub : subs)
        EXPECT_EQ(sub->FbmpIcon.constBits(), subs.first()->FbmpIcon.constBits());

    // Dropped on the timeline at 20 s: the same cues from there, rows kept in time order.
    tl::MaterialTile dragged = fileTile(file, 7 * S, false, false);
    dragged.FAddVideoInfo.bSubtitle = -1;
    view->RefreshImgTimeLine(40 * S, true);
    const PTimeLineItem track = rowOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_TRUE(dropTile(dragged, at(20 * S, track)));
    subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 6);
    const QList<int64_t> s = startTimes(subs);
    EXPECT_NEAR(double(s.at(3)), double(21 * S), 0.2 * S);
    QList<int64_t> rowStarts = w->SubtitlePanel()->List()->RowStarts();
    EXPECT_TRUE(std::is_sorted(rowStarts.begin(), rowStarts.end()));
    EXPECT_TRUE(boxes.texts.isEmpty());

    // A file without any cue is reported, and nothing changes.
    const QString plain = srt(QStringLiteral("plain.srt"), "just words\r\nno times\r\n");
    EXPECT_FALSE(w->ImportSRT(plain, 0, false));
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 6);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("plain.srt")));
}

TEST_F(Subtitles, ApplyToAllRestylesTheOthersKeepingTheirWords) {
    const QString file = srt(QStringLiteral("two.srt"), "1\n00:00:01,000 --> 00:00:02,000\nalpha\n\n"
                                                        "2\n00:00:03,000 --> 00:00:04,000\nbeta gamma\n");
    ASSERT_TRUE(w->ImportSRT(file, 0, false));
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 2);
    w->btnAddNewSubtitleClick(false);
    TSubtitlePanel* panel = w->SubtitlePanel();
    PNewSubtitleItem row = panel->List()->Rows().first();
    w->SetCurrentSubtitleItem(row);
    TImageVideo* source = row->imgText;
    // The source gets a bigger yellow font through its window, and a place at the top.
    RD_VE_TEXT_PARAM p{};
    ASSERT_TRUE(TextWndGetTextParam(w->hSubtitleWnd, 0, &p));
    p.nFontSize = 2 * p.nFontSize;
    p.clrText = 0x00D6FF;
    TextWndUpdateTextParam(w->hSubtitleWnd, 0, p);
    w->edSubtitlePosChange(QPoint(w->pnPlay->width() / 2, w->pnPlay->height() / 5));
    TImageVideo* other = subs.at(0) == source ? subs.at(1) : subs.at(0);
    const SLIDE_RECT before = other->ArrTextInfo.first().rcPos;
    w->ApplySubtitleInfoToAll(source);
    const TTextInfo& t = other->ArrTextInfo.first();
    EXPECT_EQ(TextParamText(t.TextParam), QStringLiteral("beta gamma"));
    EXPECT_EQ(t.TextParam.nFontSize, p.nFontSize);
    EXPECT_EQ(t.TextParam.clrText, 0x00D6FFu);
    EXPECT_NEAR((t.rcPos.Top + t.rcPos.Bottom) / 2, 0.2, 0.01) << "centred on the source";
    EXPECT_GT(t.rcPos.Right - t.rcPos.Left, before.Right - before.Left) << "the box grew with the font";
    EXPECT_TRUE(QFileInfo::exists(t.strSaveImg));
    EXPECT_TRUE(vetest::captionHandle(other, 0));
}

// A style applied to all subtitles is one undo step from the tool bar: every subtitle gets its
// own style, place and picture back (and a caption made from it), and redo restyles them again.
TEST_F(Subtitles, ApplyToAllIsOneUndoStep) {
    const QString file = srt(QStringLiteral("two.srt"), "1\n00:00:01,000 --> 00:00:02,000\nalpha\n\n"
                                                        "2\n00:00:03,000 --> 00:00:04,000\nbeta gamma\n");
    ASSERT_TRUE(w->ImportSRT(file, 0, false));
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 2);
    // The imported cues get their pictures in the background: the state undo must give back is
    // the one the user sees once they are in.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(subs.begin(), subs.end(), [](TImageVideo* i) {
                return !i->ArrTextInfo.isEmpty() && vetest::captionHandle(i, 0) &&
                       QFileInfo::exists(i->ArrTextInfo.first().strSaveImg);
            });
        },
        30000));
    w->btnAddNewSubtitleClick(false);
    PNewSubtitleItem row = w->SubtitlePanel()->List()->Rows().first();
    w->SetCurrentSubtitleItem(row);
    TImageVideo* source = row->imgText;
    TImageVideo* other = subs.at(0) == source ? subs.at(1) : subs.at(0);
    const TTextInfo was = other->ArrTextInfo.first();
    const size_t steps = editor().g_ListAction.size();
    RD_VE_TEXT_PARAM p{};
    ASSERT_TRUE(TextWndGetTextParam(w->hSubtitleWnd, 0, &p));
    p.nFontSize = 2 * p.nFontSize;
    TextWndUpdateTextParam(w->hSubtitleWnd, 0, p);
    w->ApplySubtitleInfoToAll(source);
    ASSERT_EQ(other->ArrTextInfo.first().TextParam.nFontSize, p.nFontSize);
    ASSERT_EQ(editor().g_ListAction.size(), steps + 1) << "one step for the whole apply";
    ASSERT_TRUE(w->btnReback->Enabled()) << "the open step can be undone";

    w->OnMenuCommand(menus::Command::Undo);
    const TTextInfo& back = other->ArrTextInfo.first();
    EXPECT_EQ(back.TextParam.nFontSize, was.TextParam.nFontSize);
    EXPECT_EQ(TextParamText(back.TextParam), QStringLiteral("beta gamma"));
    EXPECT_EQ(back.strSaveImg, was.strSaveImg);
    EXPECT_TRUE(QFileInfo::exists(back.strSaveImg)) << "the picture undo brings back is still there";
    EXPECT_TRUE(vetest::captionHandle(other, 0)) << "the subtitle shows again";
    EXPECT_EQ(source->ArrTextInfo.first().TextParam.nFontSize, was.TextParam.nFontSize);

    w->OnMenuCommand(menus::Command::Redo);
    EXPECT_EQ(other->ArrTextInfo.first().TextParam.nFontSize, p.nFontSize);
    EXPECT_TRUE(vetest::captionHandle(other, 0));
}

TEST_F(Subtitles, TheSubtitleWindowPlacesItsTextAndItsRowFollowsTyping) {
    PNewSubtitleItem row = insertSubtitleWithT();
    ASSERT_TRUE(row);
    TSubtitlePanel* panel = w->SubtitlePanel();
    TImageVideo* item = row->imgText;
    textctrl::TextWndOverlay* overlay = w->hSubtitleWnd->Overlay();
    ASSERT_TRUE(overlay);
    const int W = overlay->width(), H = overlay->height();
    ASSERT_GT(W, 0);
    TfrmPlayerUpLayer* layer = w->m_playerPanel->frmPlayerUpLayer();
    auto centreOf = [&] {
        double l, t, r, b;
        EXPECT_TRUE(TextWndGetShowRect(w->hSubtitleWnd, 0, &l, &t, &r, &b));
        return QPointF((l + r) / 2 * W, (t + b) / 2 * H);
    };
    auto drag = [&](QPoint by) {
        const QPoint from = centreOf().toPoint();
        QTest::mousePress(overlay, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(overlay, from + by * i / 4);
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, from + by);
    };

    // A drag a little off the centre line snaps onto it; text 0 and the position fields follow.
    const QPointF before = centreOf();
    drag(QPoint(3, -H / 5));
    SLIDE_RECT rc = item->ArrTextInfo.first().rcPos;
    EXPECT_NEAR((rc.Left + rc.Right) / 2 * W, W / 2.0, 1.0) << "snapped to the centre line";
    EXPECT_LT((rc.Top + rc.Bottom) / 2 * H, before.y() - H / 10) << "moved up";
    EXPECT_NEAR(centreOf().x(), W / 2.0, 1.0) << "the window stands where the text goes";
    EXPECT_NEAR(centreOf().y(), (rc.Top + rc.Bottom) / 2 * H, 0.5);
    const QPoint fields = sub::CentreInPixels(rc, w->pnPlay->width(), w->pnPlay->height());
    EXPECT_EQ(panel->Position(), fields);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(layer->lineVisible(i)) << "the release hides guide line " << i;

    // Dragged on, text 0 keeps following the window (a snap moves it by a few pixels at most).
    const int dx = W / 6;
    drag(QPoint(dx, 0));
    rc = item->ArrTextInfo.first().rcPos;
    const double movedTo = (rc.Left + rc.Right) / 2 * W;
    EXPECT_GT(movedTo, W / 2.0 + dx / 2.0);
    EXPECT_NEAR(centreOf().x(), movedTo, 0.5);
    EXPECT_EQ(panel->Position(), sub::CentreInPixels(rc, w->pnPlay->width(), w->pnPlay->height()));

    // Typing into the window shows in the row.
    overlay->setFocus();
    QTest::keyClicks(overlay, QStringLiteral("Hey"));
    EXPECT_TRUE(row->strDisplayText.endsWith(QStringLiteral("Hey"))) << row->strDisplayText.toStdString();
    EXPECT_TRUE(panel->List()->Editor()->toPlainText().endsWith(QStringLiteral("Hey")));

    // Once another row is current, the old window's events are gone with it; the new one works.
    // The window stands in for the caption of its row's subtitle; once another row is current,
    // the caption shows again and the new row's is dark.
    EXPECT_FALSE(vetest::captionShown(item, 0));
    panel->findChild<QPushButton*>(QStringLiteral("btnAddNewSubtitleInEdit"))->click();
    ASSERT_NE(panel->List()->CurrentRow(), row);
    const SLIDE_RECT kept = item->ArrTextInfo.first().rcPos;
    EXPECT_NEAR((kept.Left + kept.Right) / 2 * W, movedTo, 0.5) << "saved when the row closed";
    EXPECT_TRUE(vetest::captionShown(item, 0));
    TImageVideo* next = panel->List()->CurrentRow()->imgText;
    EXPECT_FALSE(vetest::captionHandle(next, 0)) << "never typed into: its placeholder is not drawn";
}

// Words typed into a subtitle's window are one undo step once its row closes: the main window's
// Undo gives the subtitle its words of before, Redo the typed ones, and after each the player shows
// what a composition built afresh from the rows shows.
TEST_F(Subtitles, TypedWordsAreOneStepThatUndoAndRedoTakeBackAndGiveAgain) {
    PNewSubtitleItem row = insertSubtitleWithT();
    ASSERT_TRUE(row);
    TImageVideo* item = row->imgText;
    ASSERT_FALSE(item->ArrTextInfo.isEmpty());
    const QString before = TextParamText(item->ArrTextInfo.first().TextParam);
    const size_t steps = editor().g_ListAction.size();
    textctrl::TextWndOverlay* overlay = w->hSubtitleWnd->Overlay();
    ASSERT_TRUE(overlay);
    overlay->setFocus();
    QTest::keyClicks(overlay, QStringLiteral("Hey"));
    w->SetCurrentSubtitleItem(nullptr); // the row closes: its words go into the item
    const QString typed = TextParamText(item->ArrTextInfo.first().TextParam);
    ASSERT_TRUE(typed.endsWith(QStringLiteral("Hey"))) << typed.toStdString();
    ASSERT_NE(typed, before);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1) << "the typing is one step";
    const auto fresh = [&] { return enginestate::Fresh(*w->m_engine); };
    const auto shown = [&] { return enginestate::Of(w->m_engine->VirtualVideo()); };
    EXPECT_EQ(shown(), fresh());

    EXPECT_EQ(item->blockLabel(), typed);

    w->OnMenuCommand(menus::Command::Undo);
    EXPECT_EQ(TextParamText(item->ArrTextInfo.first().TextParam), before);
    EXPECT_EQ(editor().g_ListAction.size(), steps);
    EXPECT_EQ(item->blockLabel(), FormText("frmMain", "strDefaultSubtitle"))
        << "the undone words leave the block";
    EXPECT_FALSE(vetest::captionHandle(item, 0)) << "never typed into again: its placeholder is not drawn";
    EXPECT_EQ(shown(), fresh()) << "after undo";

    w->OnMenuCommand(menus::Command::Redo);
    EXPECT_EQ(TextParamText(item->ArrTextInfo.first().TextParam), typed);
    EXPECT_EQ(item->blockLabel(), typed);
    EXPECT_TRUE(vetest::captionHandle(item, 0));
    EXPECT_EQ(shown(), fresh()) << "after redo";
}

// Words typed into the panel's row editor, then undone with the panel open: every undo step
// changes what the project holds, none is left that changes nothing; the last undo gives the
// subtitle back as it was inserted.
TEST_F(Subtitles, EveryUndoAfterTypingInThePanelChangesSomething) {
    PNewSubtitleItem row = insertSubtitleWithT();
    ASSERT_TRUE(row);
    TImageVideo* item = row->imgText;
    // What a user can see of the project: each item's row, times, words, label and texts' style.
    auto state = [&] {
        QStringList out;
        QList<TImageVideo*> items;
        if (g_ListItem)
            for (PTimeLineItem r : *g_ListItem)
                if (r->lstItem)
                    for (TImageVideo* each : *r->lstItem)
                        items << each;
        for (TImageVideo* i : items) {
            QString s = QStringLiteral("%5: %1-%2 [%3] %4")
                            .arg(i->VideoItemInfo().nStartTimeLine)
                            .arg(i->VideoItemInfo().nEndTimeLine)
                            .arg(i->blockLabel(), i->DefaultSubtitleText())
                            .arg(i->TimeLineItem() ? i->TimeLineItem()->nType : -1);
            for (const TTextInfo& t : i->ArrTextInfo)
                s += QStringLiteral(" |%1 %2 %3 %4,%5,%6,%7")
                         .arg(TextParamText(t.TextParam))
                         .arg(t.TextParam.nFontSize)
                         .arg(t.TextParam.clrText)
                         .arg(t.rcPos.Left)
                         .arg(t.rcPos.Top)
                         .arg(t.rcPos.Right)
                         .arg(t.rcPos.Bottom);
            out << s;
        }
        return out.join('\n');
    };
    const QString inserted = state();
    TSubtitleList* list = w->SubtitlePanel()->List();
    QPlainTextEdit* words = list->Editor();
    ASSERT_TRUE(words && words->isVisible()) << "the row's words are open for typing";
    words->setFocus();
    QTest::keyClick(words, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(words, QStringLiteral("Hi"));
    ASSERT_TRUE(TextParamText(item->ArrTextInfo.first().TextParam).endsWith(QStringLiteral("Hi")));
    // Ctrl+Z as the user presses it, in the words; then the menu's undo while steps are left.
    int undos = 0;
    auto undo = [&](bool key) {
        const QString before = state();
        if (key)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : words, Qt::Key_Z,
                            Qt::ControlModifier);
        else
            w->OnMenuCommand(menus::Command::Undo);
        ++undos;
        EXPECT_NE(state().toStdString(), before.toStdString()) << "undo " << undos << " changed nothing";
    };
    undo(true);
    while (state() != inserted && undos < 6)
        undo(true);
    EXPECT_EQ(state().toStdString(), inserted.toStdString()) << "the typing undone";
    // The row closes (another row, or the panel): no step is left that changes nothing.
    w->SetCurrentSubtitleItem(nullptr);
    EXPECT_EQ(state(), inserted);
    while (editor().CanUndo() && undos < 12)
        undo(false);
}

// Undo and redo of words typed into a cue that had words: the block and the player follow each
// step, and a reopened project keeps the label of the words it holds.
TEST_F(Subtitles, UndoAndRedoOfACuesWordsRelabelItsBlockAndRedrawItsCaption) {
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, srt(QStringLiteral("one.srt"),
                                                  "1\r\n00:00:00,000 --> 00:00:02,000\r\nFirst words\r\n"))
                    .isEmpty());
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 1);
    TImageVideo* item = subs.first();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vetest::captionHandle(item, 0) != nullptr; }, 30000));
    w->OpenSubtitleForEditing(item);
    ASSERT_TRUE(w->hSubtitleWnd);
    QPlainTextEdit* words = w->SubtitlePanel()->List()->Editor();
    ASSERT_TRUE(words);
    words->selectAll();
    QTest::keyClicks(words, QStringLiteral("Second"));
    w->btnAddNewSubtitle_OKClick();
    ASSERT_EQ(item->GetText(), QStringLiteral("Second"));
    EXPECT_EQ(item->blockLabel(), QStringLiteral("Second"));
    const auto fresh = [&] { return enginestate::Fresh(*w->m_engine); };
    const auto shown = [&] { return enginestate::Of(w->m_engine->VirtualVideo()); };
    for (int round = 0; round < 3; ++round) {
        w->OnMenuCommand(menus::Command::Undo);
        EXPECT_EQ(item->GetText(), QStringLiteral("First words"));
        EXPECT_EQ(item->blockLabel(), QStringLiteral("First words")) << "round " << round;
        EXPECT_TRUE(vetest::captionHandle(item, 0)) << "the caption shows at once, round " << round;
        EXPECT_EQ(shown(), fresh());
        w->OnMenuCommand(menus::Command::Redo);
        EXPECT_EQ(item->blockLabel(), QStringLiteral("Second")) << "round " << round;
        EXPECT_TRUE(vetest::captionHandle(item, 0));
        EXPECT_EQ(shown(), fresh());
    }
}

TEST_F(Subtitles, ThePresetStyleTilesShowTheirPicturesAndApplyTheirStyle) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    QTest::keyClick(w->sbOption, Qt::Key_T);
    TSubtitlePanel* panel = w->SubtitlePanel();
    ASSERT_TRUE(panel->isVisible() && w->hSubtitleWnd);
    const QList<SubtitleStyleTile>& tiles = panel->StyleTiles();
    ASSERT_GE(tiles.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(tiles.at(i).user);
        const QImage picture(tiles.at(i).picture);
        EXPECT_EQ(picture.size(), QSize(106, 82)) << tiles.at(i).picture.toStdString();
        EXPECT_FALSE(tiles.at(i).name.isEmpty());
    }
    EXPECT_NE(QImage(tiles.at(0).picture), QImage(tiles.at(1).picture)) << "each tile shows its own style";
    panel->ShowStyleTab();
    auto* list = panel->findChild<QListWidget*>(QStringLiteral("sbSubtitleStyle"));
    ASSERT_TRUE(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    RD_VE_TEXT_PARAM p{};
    ASSERT_TRUE(TextWndGetTextParam(w->hSubtitleWnd, 0, &p));
    EXPECT_EQ(p.clrText, 0x00D6FFu) << "the yellow preset";
    EXPECT_EQ(panel->SelectedStyle(), 1);
    if (const QByteArray shots = qgetenv("VANTELO_SUBTITLE_SHOTS"); !shots.isEmpty())
        w->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/subtitle_tiles.png"));
}

namespace {

struct Cue {
    int64_t startMs, endMs;
    QString words;
    bool operator==(const Cue&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Cue& c) {
    return os << c.startMs << "-" << c.endMs << " \"" << c.words.toStdString() << "\"";
}
// The cues of a file, in time order (ties by words).
std::vector<Cue> cuesOf(const QString& path) {
    QList<TSRTSubtitleInfo> read;
    std::vector<Cue> out;
    if (ReadSrtFile(path, read) != SrtReadResult::Ok)
        return out;
    for (const TSRTSubtitleInfo& c : read)
        out.push_back({c.startTime, c.endTime, c.SubtitleText});
    std::sort(out.begin(), out.end(), [](const Cue& a, const Cue& b) {
        return std::tie(a.startMs, a.endMs, a.words) < std::tie(b.startMs, b.endMs, b.words);
    });
    return out;
}
// Text in a code page through iconv, as another program wrote the file.
QByteArray encodeIn(const char* codec, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(codec, "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    QByteArray out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return {};
    out.resize(out.size() - qsizetype(outLeft));
    return out;
}
int subtitleTracks() {
    int n = 0;
    if (g_ListItem)
        for (PTimeLineItem r : *g_ListItem)
            n += r->nType == Material_TYPE_TEXT_AUDIO;
    return n;
}
// The height of the painted part of a picture (rows holding any pixel that is not transparent).
int inkHeight(const QImage& picture) {
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 40) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

} // namespace

// Overlapping cues (two speakers, a sign) and cues over subtitles already there come in at the
// file's times, on further subtitle tracks, and the user is told how many went there; the whole
// file is one undo step, and the exported SRT carries the file's times.
TEST_F(Subtitles, LoadedCuesKeepTheirTimesOnFurtherTracksAndInTheExport) {
    const QString filled =
        srt(QStringLiteral("long.srt"), "1\r\n00:00:00,000 --> 00:00:20,000\r\nthe long one\r\n");
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, filled).isEmpty());
    ASSERT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 1);
    const QString file =
        srt(QStringLiteral("overlap.srt"), "1\r\n00:00:01,000 --> 00:00:05,000\r\nfirst speaker\r\n\r\n"
                                           "2\r\n00:00:02,000 --> 00:00:04,000\r\nsecond speaker\r\n\r\n"
                                           "3\r\n00:00:03,500 --> 00:00:07,000\r\na sign\r\n\r\n"
                                           "4\r\n00:00:01,000 --> 00:00:02,000\r\nshort\r\n");
    const QStringList told = subfiles::loadSubtitleFile(w, file);
    ASSERT_EQ(told.size(), 1) << "the user hears where the overlapping cues went";
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("4 "))) << told.first().toStdString();
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 5);
    EXPECT_EQ(subtitleTracks(), 4)
        << "first speaker, second speaker and the sign each overlap all before them";
    EXPECT_EQ(w->SubtitlePanel()->List()->Rows().size(), 5);

    ASSERT_TRUE(subfiles::exportSubtitleFile(w, folders.path(), QStringLiteral("back")));
    const std::vector<Cue> expected = {{0, 20000, QStringLiteral("the long one")},
                                       {1000, 2000, QStringLiteral("short")},
                                       {1000, 5000, QStringLiteral("first speaker")},
                                       {2000, 4000, QStringLiteral("second speaker")},
                                       {3500, 7000, QStringLiteral("a sign")}};
    EXPECT_EQ(cuesOf(folders.path() + QStringLiteral("/back.srt")), expected);

    // One undo takes the whole second file away, one redo brings it back.
    QTest::mouseClick(w->btnReback, Qt::LeftButton);
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 1);
    EXPECT_EQ(w->SubtitlePanel()->List()->Rows().size(), 1);
    QTest::mouseClick(w->btnRecover, Qt::LeftButton);
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 5);
}

// A large file: one undo step, the window paints while the cues come in, and the pictures of the
// subtitles are drawn afterwards off the GUI thread, each batch bringing its captions.
TEST_F(Subtitles, ALargeFileIsOneStepWithThePicturesDrawnAfterwards) {
    constexpr int kCues = 3000;
    QByteArray bytes;
    for (int i = 0; i < kCues; ++i)
        bytes += QStringLiteral("%1\r\n%2 --> %3\r\ncue %1\r\n\r\n")
                     .arg(i + 1)
                     .arg(QStringLiteral("00:%1:%2,000")
                              .arg(i / 60 % 60, 2, 10, QChar('0'))
                              .arg(i % 60, 2, 10, QChar('0')))
                     .arg(QStringLiteral("00:%1:%2,800")
                              .arg(i / 60 % 60, 2, 10, QChar('0'))
                              .arg(i % 60, 2, 10, QChar('0')))
                     .toUtf8();
    const QString file = srt(QStringLiteral("large.srt"), bytes);
    const int stepsBefore = int(editor().g_ListAction.size());
    int ticks = 0;
    bool importing = false;
    QTimer painter;
    painter.setInterval(0);
    QObject::connect(&painter, &QTimer::timeout, [&] { ticks += importing; });
    painter.start();
    importing = true;
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, file).isEmpty());
    importing = false;
    EXPECT_GT(ticks, 0) << "the event loop ran while the cues came in";
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), kCues);
    EXPECT_EQ(int(editor().g_ListAction.size()), stepsBefore + 1) << "one undo step for the file";
    EXPECT_EQ(w->SubtitlePanel()->List()->Rows().size(), kCues);
    EXPECT_TRUE(std::all_of(subs.begin(), subs.end(), [](TImageVideo* i) {
        return i->VideoItemInfo().nEndTimeLine - i->VideoItemInfo().nStartTimeLine == 800000;
    }));
    // While pictures are still missing the export is not refused: it draws the subtitles it lacks
    // at its own frame size, so its dialog opens at once.
    {
        QStringList others;
        subfiles::ModalAnswerer answer([&](QWidget* modal) {
            others << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        ASSERT_GT(w->SubtitlePictures()->Pending(), 0);
        QTest::mouseClick(w->btnExport, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !others.isEmpty(); }, 5000));
        EXPECT_TRUE(answer.messages.isEmpty()) << answer.messages.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(others.first(), QStringLiteral("TfrmExport"));
    }
    // Every subtitle gets its pictures and its caption without anything more to do.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(subs.begin(), subs.end(), [](TImageVideo* i) {
                return !i->ArrTextInfo.isEmpty() && vetest::captionHandle(i, 0);
            });
        },
        120000));
    EXPECT_TRUE(QFileInfo::exists(subs.last()->ArrTextInfo.first().strSaveImg));
    EXPECT_TRUE(subs.last()->ArrTextInfo.first().strSaveImg_FullScreen.isEmpty())
        << "the player's picture only: the export draws the full-frame one";
    QTest::mouseClick(w->btnReback, Qt::LeftButton);
    EXPECT_TRUE(itemsOf(Material_TYPE_TEXT_AUDIO).isEmpty());
    EXPECT_TRUE(w->SubtitlePanel()->List()->Rows().isEmpty());
}

// Cues imported from a file, saved and opened again in the same session: the pictures the import
// drew are what the reopen asks for (each cue's picture is known by what it draws, not by how
// the cue came in: the file keeps its numbers to 5 decimals and reads "edited" back as -1), so
// nothing is drawn again. Times end on odd milliseconds.
TEST_F(Subtitles, ImportedCuesSavedAndReopenedDrawNoPictureAgain) {
    constexpr int kCues = 40;
    QByteArray bytes;
    for (int i = 0; i < kCues; ++i)
        bytes += QStringLiteral("%1\r\n00:00:%2,%3 --> 00:00:%4,%5\r\ncue %1%6\r\n\r\n")
                     .arg(i + 1)
                     .arg(i, 2, 10, QChar('0'))
                     .arg(i * 7 % 1000, 3, 10, QChar('0'))
                     .arg(i, 2, 10, QChar('0'))
                     .arg(333 + i * 13 % 600, 3, 10, QChar('0'))
                     .arg(i % 3 == 0 ? QStringLiteral("\r\nsecond line") : QString())
                     .toUtf8();
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, srt(QStringLiteral("many.srt"), bytes)).isEmpty());
    auto allDrawn = [&] {
        const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
        return subs.size() == kCues && w->SubtitlePictures()->Pending() == 0 &&
               std::all_of(subs.begin(), subs.end(), [](TImageVideo* i) {
                   return !i->ArrTextInfo.isEmpty() && QFileInfo::exists(i->ArrTextInfo.first().strSaveImg);
               });
    };
    ASSERT_TRUE(QTest::qWaitFor(allDrawn, 120000));
    const tx::TextPictureStore* store = w->TextPictures();
    ASSERT_NE(store, nullptr);
    const QSize frame(640, 360); // the records compared: any one size
    auto keys = [&] {
        QMap<QString, QByteArray> out;
        for (TImageVideo* i : itemsOf(Material_TYPE_TEXT_AUDIO))
            out.insert(TextParamText(i->ArrTextInfo.first().TextParam),
                       tx::TextPictureStore::Key(i->ArrTextInfo.first(), i->strMaterialPath(), frame));
        return out;
    };
    const QMap<QString, QByteArray> imported = keys();
    ASSERT_EQ(imported.size(), kCues);
    const int kept = store->Kept();
    EXPECT_GE(kept, kCues);

    ASSERT_TRUE(w->SaveProjectAs(folders.path() + QStringLiteral("/cues")));
    const QString file = g_strProjectFile;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(w->OpenProjectFile(file));
        ASSERT_TRUE(QTest::qWaitFor(allDrawn, 120000));
        const QMap<QString, QByteArray> now = keys();
        int differing = 0;
        for (auto it = imported.cbegin(); it != imported.cend(); ++it)
            differing += now.value(it.key()) != it.value();
        EXPECT_EQ(differing, 0) << "the same cues are the same pictures";
        EXPECT_EQ(store->Kept(), kept) << "no picture drawn again";
    }
}

// What a subtitle says goes out as it came in: spaces kept, no words for a cue without words
// and for a subtitle never typed into (not its placeholder); a cue too long for a subtitle is
// cut, the file comes in and the user is told.
TEST_F(Subtitles, TheWordsOfACueGoOutAsTheyCameIn) {
    const QString longWords(1500, QLatin1Char('x'));
    const QString tooLong =
        srt(QStringLiteral("toolong.srt"), "1\r\n00:00:01,000 --> 00:00:02,000\r\nfine\r\n\r\n"
                                           "2\r\n00:00:03,000 --> 00:00:04,000\r\n" +
                                               longWords.toUtf8() + "\r\n");
    const QStringList cut = subfiles::loadSubtitleFile(w, tooLong);
    ASSERT_EQ(cut.size(), 1);
    // Cut to what a subtitle holds, and still more than its box shows at a readable size.
    EXPECT_EQ(cut.first(), FormText("frmLoadSRT", "strCuesCut")
                                   .replace(QLatin1String("%d"), QStringLiteral("1"))
                                   .replace(QLatin1String("%n"), QString::number(kMaxCueTextLength)) +
                               QLatin1Char('\n') +
                               FormText("frmLoadSRT", "strCuesShownCut").replace(QLatin1String("%d"), "1"));
    EXPECT_EQ(words(itemsOf(Material_TYPE_TEXT_AUDIO)),
              QStringList({QStringLiteral("fine"), QString(kMaxCueTextLength, QLatin1Char('x'))}));
    QTest::mouseClick(w->btnReback, Qt::LeftButton); // that file undone: the rest starts empty
    EXPECT_TRUE(itemsOf(Material_TYPE_TEXT_AUDIO).isEmpty());

    const QString file = srt(QStringLiteral("words.srt"),
                             "1\r\n00:00:01,000 --> 00:00:02,000\r\n  two spaces before\r\n\r\n"
                             "2\r\n00:00:03,000 --> 00:00:04,000\r\n\r\n\r\n"
                             "3\r\n00:00:05,000 --> 00:00:06,000\r\nend spaces  \r\nsecond line\r\n");
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, file).isEmpty());
    // A subtitle inserted with T and never typed into, at the end of the last cue (the play head
    // stops at the end of what the project holds).
    w->m_playerPanel->transport().SeekToTime(6 * S, true);
    // The dialogs are closed: the editor's window is the active one again, as a window manager
    // makes it (the offscreen platform leaves no window active).
    ASSERT_TRUE(activateAndWait(w));
    QTest::keyClick(w->sbOption, Qt::Key_T);
    w->btnAddNewSubtitle_OKClick();
    ASSERT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 4);

    // Written beside the file read: a name of its own, so what is read back is the export.
    ASSERT_TRUE(subfiles::exportSubtitleFile(w, folders.path(), QStringLiteral("words-out")));
    const int64_t insertedEndMs = (6 * S + sub::kDefaultSubtitleLength) / 1000;
    // The indent of a words line is left out as the file is read; the spaces at the end stay.
    const std::vector<Cue> expected = {{1000, 2000, QStringLiteral("two spaces before")},
                                       {3000, 4000, QString()},
                                       {5000, 6000, QStringLiteral("end spaces  \r\nsecond line")},
                                       {6000, insertedEndMs, QString()}};
    EXPECT_EQ(cuesOf(folders.path() + QStringLiteral("/words-out.srt")), expected);
}

// A cue longer than the row editor once took keeps its whole text when the user types into its
// row; the editor holds as much as a subtitle holds, and no more.
TEST_F(Subtitles, TheRowEditorKeepsTheWholeTextOfALongCue) {
    struct Case {
        QChar letter;
        int length;      // of the cue's words
        QString typedTo; // what the subtitle says after one more letter at the end
    };
    const QString longer(800, QLatin1Char('x'));
    const QString full(kMaxCueTextLength, QLatin1Char('y'));
    const std::vector<Case> cases = {{QLatin1Char('x'), int(longer.size()), longer + QLatin1Char('z')},
                                     {QLatin1Char('y'), int(full.size()), full}};
    const QString file = srt(QStringLiteral("long.srt"),
                             "1\r\n00:00:01,000 --> 00:00:02,000\r\n" + longer.toUtf8() +
                                 "\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\n" + full.toUtf8() + "\r\n");
    {
        MessageBoxAnswerer boxes; // too long to show whole in their box: the import says so
        ASSERT_TRUE(w->ImportSRT(file, 0, false));
        EXPECT_EQ(boxes.texts,
                  QStringList{FormText("frmLoadSRT", "strCuesShownCut").replace(QLatin1String("%d"), "2")});
    }
    w->btnAddNewSubtitleClick(false);
    TSubtitleList* list = w->SubtitlePanel()->List();
    ASSERT_EQ(list->Rows().size(), int(cases.size()));
    for (int i = 0; i < int(cases.size()); ++i) {
        const Case& c = cases[size_t(i)];
        // A click on the row (away from its clock) makes it current and opens its editor.
        const QRect r = list->RowRect(i);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 10, r.bottom() - 5));
        PNewSubtitleItem row = list->CurrentRow();
        ASSERT_TRUE(row && row->imgText) << i;
        QPlainTextEdit* editor = list->Editor();
        ASSERT_TRUE(editor);
        ASSERT_EQ(editor->toPlainText(), QString(c.length, c.letter)) << "the row shows all its words";
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Z);
        EXPECT_EQ(editor->toPlainText(), c.typedTo) << i;
        EXPECT_EQ(TextParamText(row->imgText->ArrTextInfo.first().TextParam), c.typedTo) << i;
    }
}

// Subtitle markup styles the words it wraps instead of showing as tags, and goes back out as it
// came; a long line wraps at its box instead of shrinking to a hairline.
TEST_F(Subtitles, MarkupStylesItsWordsAndALongLineWraps) {
    const QString longLine =
        QStringLiteral("a line far too long to stand in one row of the subtitle box at its size, "
                       "as translators write them when a speaker goes on and on and on");
    const QString file =
        srt(QStringLiteral("markup.srt"), "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>whispered</i>\r\n\r\n"
                                          "2\r\n00:00:03,000 --> 00:00:04,000\r\nshort\r\n\r\n"
                                          "3\r\n00:00:05,000 --> 00:00:06,000\r\n" +
                                              longLine.toUtf8() + "\r\n");
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, file).isEmpty());
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 3);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(subs.begin(), subs.end(), [](TImageVideo* i) {
                return QFileInfo::exists(i->ArrTextInfo.first().strSaveImg);
            });
        },
        30000));
    // The marked cue's picture is that of its words in italics.
    const TTextInfo& marked = subs.at(0)->ArrTextInfo.first();
    const QImage shown(marked.strSaveImg);
    RD_VE_TEXT_PARAM italic = marked.TextParam;
    SetTextParamText(italic, QStringLiteral("whispered"));
    italic.nItalic = 1;
    const QImage expected = textctrl::RenderText(
        italic, shown.size(), w->pnPlay->height() / textctrl::kTextReferenceHeight, marked.nAngle);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    // The long line keeps letters about as tall as a short word's.
    const int shortInk = inkHeight(QImage(subs.at(1)->ArrTextInfo.first().strSaveImg));
    const int longInk = inkHeight(QImage(subs.at(2)->ArrTextInfo.first().strSaveImg));
    ASSERT_GT(shortInk, 4);
    EXPECT_GE(longInk, shortInk * 4 / 5) << "short " << shortInk << " long " << longInk;

    ASSERT_TRUE(subfiles::exportSubtitleFile(w, folders.path(), QStringLiteral("markup")));
    const std::vector<Cue> back = cuesOf(folders.path() + QStringLiteral("/markup.srt"));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].words, QStringLiteral("<i>whispered</i>"));
    EXPECT_EQ(back[2].words, longLine);
}

// The tallest band of rows holding the words' own colour (white in the subtitle style; the
// outline around them is black): the height of one drawn line's letters.
// The pictures an export at frame takes for the subtitles, in time order: the full-frame pictures
// the project lacks drawn at that size, as the export thread draws them before it builds.
QStringList exportedSubtitlePictures(QSize frame, const QString& folder) {
    ex::ExportPlan plan = ex::SnapshotProject(g_ListItem, 0, frame);
    ex::DrawTextsAtFrame(plan, frame, folder);
    QList<std::pair<int64_t, QString>> pictures;
    for (const ex::PlanItem& item : plan.items)
        for (const ex::PlanText& t : item.texts)
            pictures.append({t.nStart, t.strPicture});
    std::sort(pictures.begin(), pictures.end());
    QStringList out;
    for (const auto& p : pictures)
        out << p.second;
    return out;
}

int tallestWordBand(const QImage& picture) {
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    int best = 0, run = 0;
    for (int y = 0; y <= img.height(); ++y) {
        bool white = false;
        for (int x = 0; y < img.height() && x < img.width() && !white; ++x) {
            const QRgb p = img.pixel(x, y);
            white = qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
        }
        run = white ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// A cue far too long for its box comes in with letters of a readable size, in Latin and in
// Chinese: wrapped in the box, not shrunk to specks; what the box cannot hold is cut and the
// import's message counts those cues.
TEST_F(Subtitles, ALongCueKeepsReadableLettersAndTheCutIsTold) {
    const QString latin =
        QString(QStringLiteral("words of a speaker who goes on and on ")).repeated(24).left(900);
    const QString chinese =
        QString(QStringLiteral("字幕的文字太长的时候要换行而不是缩小，")).repeated(50).left(900);
    const QString file = srt(QStringLiteral("long.srt"),
                             "1\r\n00:00:01,000 --> 00:00:02,000\r\nShort\r\n\r\n"
                             "2\r\n00:00:03,000 --> 00:00:04,000\r\n" +
                                 latin.toUtf8() + "\r\n\r\n3\r\n00:00:05,000 --> 00:00:06,000\r\n" +
                                 chinese.toUtf8() + "\r\n");
    const QStringList told = subfiles::loadSubtitleFile(w, file);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first(), FormText("frmLoadSRT", "strCuesShownCut").replace(QLatin1String("%d"), "2"));
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 3);
    sub::SortByStart(subs);
    EXPECT_EQ(words(subs), QStringList({QStringLiteral("Short"), latin, chinese}))
        << "the words are kept whole";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(subs.begin(), subs.end(), [](TImageVideo* i) {
                return QFileInfo::exists(i->ArrTextInfo.first().strSaveImg);
            });
        },
        30000));
    // At full frame, as an export at the monitor's size draws them.
    const QStringList full = exportedSubtitlePictures(w->GetFullScreenSizeByRatio(), folders.path());
    ASSERT_EQ(full.size(), 3);
    const QImage shortPicture(full.at(0));
    const int shortBand = tallestWordBand(shortPicture);
    ASSERT_GT(shortBand, 8);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TTextInfo& t = subs.at(i)->ArrTextInfo.first();
        // In the style's box, inside the frame.
        EXPECT_EQ(QImage(full.at(i)).size(), shortPicture.size());
        EXPECT_TRUE(t.rcPos.Left >= 0 && t.rcPos.Top >= 0 && t.rcPos.Right <= 1 && t.rcPos.Bottom <= 1);
        // Letters at least the readable size's share of the style's size (18 of 28).
        const int band = tallestWordBand(QImage(full.at(i)));
        EXPECT_GE(band * 28, shortBand * 16) << band << " against " << shortBand;
    }
}

TEST(SubtitleFiles, WriterAndReaderRoundTrip) {
    QTemporaryDir dir;
    const QList<ex::SubtitleCue> cues = {
        {3725004000, 3726000000, QStringLiteral("one\nsecond line")},
        {int64_t(360000) * 1000000 + 1000, int64_t(360001) * 1000000, QStringLiteral("100 hours")},
        {5000000, 6000000, QStringLiteral("42")}};
    const QString path = dir.filePath(QStringLiteral("out.srt"));
    ASSERT_TRUE(ex::ExportSubtitlesToFile(path, cues));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("01:02:05,004 --> 01:02:06,000\r\n"));
    QList<TSRTSubtitleInfo> back;
    ASSERT_EQ(ReadSrtFile(path, back), SrtReadResult::Ok);
    ASSERT_EQ(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].startTime * 1000, cues[i].nStart);
        EXPECT_EQ(back[i].endTime * 1000, cues[i].nEnd);
        EXPECT_EQ(back[i].SubtitleText, QString(cues[i].strText).replace('\n', QStringLiteral("\r\n")));
    }
    // The plain-text form holds no cue.
    const QString txt = dir.filePath(QStringLiteral("out.TXT"));
    ASSERT_TRUE(ex::ExportSubtitlesToFile(txt, cues));
    EXPECT_EQ(ReadSrtFile(txt, back), SrtReadResult::NoCue);
}

// The Edit command and a click on a subtitle's block open the subtitle panel with that subtitle
// current and its window over the player; nothing new is inserted.
TEST_F(Subtitles, EditAndAClickOpenTheSubtitleForEditingInsertingNothing) {
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, srt(QStringLiteral("three.srt"), kSrt)).isEmpty());
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 3);
    std::sort(subs.begin(), subs.end(), [](TImageVideo* a, TImageVideo* b) {
        return a->VideoItemInfo().nStartTimeLine < b->VideoItemInfo().nStartTimeLine;
    });
    TSubtitlePanel* panel = w->SubtitlePanel();
    ASSERT_FALSE(panel->isVisible());
    TImageVideo* third = subs.at(2);
    editor().UnSelectedVideoTimeLineItem(third);
    g_SelectVideoTimeLineItem = third;
    third->SetSelected(true);
    QTest::mouseClick(w->btnEdit, Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible()) << "Edit opens the subtitle panel";
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 3) << "nothing inserted";
    ASSERT_TRUE(panel->List()->CurrentRow());
    EXPECT_EQ(panel->List()->CurrentRow()->imgText, third);
    ASSERT_TRUE(w->hSubtitleWnd);
    EXPECT_EQ(windowWords(), QStringLiteral("third\r\nline two"));
    EXPECT_EQ(panel->List()->Editor()->toPlainText(), QStringLiteral("third\nline two"));

    // OK closes it; a click on the first subtitle's block opens that one.
    w->btnAddNewSubtitle_OKClick();
    ASSERT_FALSE(panel->isVisible());
    TImageVideo* first = subs.at(0);
    const QPoint on = at(first->VideoItemInfo().nStartTimeLine + 300000, first->TimeLineItem());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, on);
    ASSERT_TRUE(panel->isVisible()) << "a click on the block opens it";
    ASSERT_TRUE(panel->List()->CurrentRow());
    EXPECT_EQ(panel->List()->CurrentRow()->imgText, first);
    EXPECT_EQ(windowWords(), QStringLiteral("First words"));
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 3);
}

// A cue on a further row because it overlaps stands clear of the ones it overlaps: stacked above
// them (below them when the file puts the words at the top, where "{\an8}" is not drawn).
TEST_F(Subtitles, OverlappingCuesStandClearOfEachOther) {
    const QString file =
        srt(QStringLiteral("stack.srt"), "1\r\n00:00:01,000 --> 00:00:05,000\r\nfirst speaker\r\n\r\n"
                                         "2\r\n00:00:02,000 --> 00:00:04,000\r\nsecond speaker\r\n\r\n"
                                         "3\r\n00:00:03,000 --> 00:00:03,500\r\nthird\r\n\r\n"
                                         "4\r\n00:00:06,000 --> 00:00:08,000\r\n{\\an8}a sign\r\n\r\n"
                                         "5\r\n00:00:07,000 --> 00:00:09,000\r\n{\\an8}another sign\r\n\r\n"
                                         "6\r\n00:00:02,500 --> 00:00:03,200\r\n{\\an8}over speech\r\n");
    const QStringList told = subfiles::loadSubtitleFile(w, file);
    ASSERT_EQ(told.size(), 1);
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 6);
    auto byWords = [&](const QString& words) -> TImageVideo* {
        for (TImageVideo* i : subs)
            if (TextParamText(i->ArrTextInfo.first().TextParam) == words)
                return i;
        return nullptr;
    };
    TImageVideo* first = byWords(QStringLiteral("first speaker"));
    TImageVideo* second = byWords(QStringLiteral("second speaker"));
    TImageVideo* third = byWords(QStringLiteral("third"));
    TImageVideo* sign = byWords(QStringLiteral("{\\an8}a sign"));
    TImageVideo* other = byWords(QStringLiteral("{\\an8}another sign"));
    TImageVideo* over = byWords(QStringLiteral("{\\an8}over speech"));
    ASSERT_TRUE(first && second && third && sign && other && over) << "the tags stay in the words";
    auto rc = [](TImageVideo* i) { return i->ArrTextInfo.first().rcPos; };
    auto clear = [&](TImageVideo* above, TImageVideo* below) {
        return rc(above).Bottom <= rc(below).Top + 1e-6f;
    };
    EXPECT_TRUE(clear(second, first)) << "second above first";
    EXPECT_TRUE(clear(third, second)) << "third above second";
    EXPECT_GT(rc(first).Top, 0.5f) << "the first row keeps the style's place at the bottom";
    EXPECT_LT(rc(sign).Bottom, 0.5f) << "{\\an8} puts the words at the top";
    EXPECT_TRUE(clear(sign, other)) << "a further row at the top stacks downwards";
    EXPECT_EQ(rc(over).Top, rc(sign).Top) << "words at the top over speech at the bottom need not move";
    for (TImageVideo* i : subs)
        EXPECT_TRUE(rc(i).Top >= 0 && rc(i).Bottom <= 1) << "inside the frame";

    // The tag is not drawn: the picture of "{\an8}a sign" equals that of "a sign".
    RD_VE_TEXT_PARAM tagged = sign->ArrTextInfo.first().TextParam, plain = tagged;
    SetTextParamText(plain, QStringLiteral("a sign"));
    EXPECT_EQ(textctrl::RenderText(tagged, QSize(400, 80)), textctrl::RenderText(plain, QSize(400, 80)));

    // The export writes the words with their tags.
    ASSERT_TRUE(subfiles::exportSubtitleFile(w, folders.path(), QStringLiteral("back")));
    QFile back(folders.path() + QStringLiteral("/back.srt"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(back.readAll()).contains(QStringLiteral("{\\an8}another sign")));
}

// Odd cues are kept or left out, each counted in the import's one message: never silently. One
// cue is told in the singular, more in the plural. Time lines that cannot be read are counted; an
// arrow among words keeps its cue's words; a cue of no length keeps its times, written back as read.
TEST_F(Subtitles, OddCuesAreKeptOrLeftOutAndTheUserIsTold) {
    QByteArray bytes = "1\r\n00:00:01,000 --> 00:00:02,000\r\nbefore";
    bytes += '\0';
    bytes += "after\r\n\r\n2\r\n00:00:03,000 --> 00:00:03,000\r\nno length\r\n\r\n"
             "3\r\n00:00:05,000 --> 00:00:04,000\r\nbackwards\r\n\r\n"
             "4\r\n00:00:06,000 --> 00:00:07,000\r\n";
    bytes += QByteArray(2, '\0');
    bytes += "\r\n\r\n5\r\n00:00:08,000 --> 00:00:09,000\r\n";
    bytes += QByteArray(2000, 'y');
    bytes += "\r\n\r\n6\r\n00:00:10,000 --> 00:00:11,000\r\nHe said --> go\r\n\r\n"
             "7\r\n-00:00:12,000 --> 00:00:13,000\r\nnegative\r\n\r\n"
             "8\r\n00:60:00,000 --> 00:60:01,000\r\nminute sixty\r\n\r\n"
             "9\r\n00:00:14,0000 --> 00:00:15,000\r\nfour digits\r\n\r\n"
             "10\r\n00:00:16,000 --> 00:00:16,000\r\nno length either\r\n";
    const QStringList told = subfiles::loadSubtitleFile(w, srt(QStringLiteral("odd.srt"), bytes));
    ASSERT_EQ(told.size(), 1) << "one message for the import";
    const QStringList lines = told.first().split('\n');
    auto said = [&](const char* key, int count) {
        QString text = FormText("frmLoadSRT", count == 1 ? QByteArray(key) + "One" : QByteArray(key));
        EXPECT_FALSE(text.isEmpty() || text == QLatin1String("???")) << key;
        text.replace(QLatin1String("%d"), QString::number(count));
        text.replace(QLatin1String("%n"), QString::number(kMaxCueTextLength));
        return lines.contains(text);
    };
    EXPECT_TRUE(said("strCuesLeftOut", 1)) << told.first().toStdString();
    EXPECT_TRUE(said("strCuesUnreadable", 3)) << told.first().toStdString();
    EXPECT_TRUE(said("strCuesNoLength", 2));
    EXPECT_TRUE(said("strCuesNulRemoved", 2));
    EXPECT_TRUE(said("strCuesCut", 1));
    EXPECT_TRUE(said("strCuesShownCut", 1));
    EXPECT_EQ(lines.size(), 6) << told.first().toStdString();
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 6) << "the backwards cue and the three unreadable ones left out";
    QStringList got = words(subs);
    EXPECT_TRUE(got.contains(QStringLiteral("beforeafter"))) << "the words after a NUL are kept";
    EXPECT_TRUE(got.contains(QString(kMaxCueTextLength, QLatin1Char('y'))));
    EXPECT_TRUE(got.contains(QStringLiteral("He said --> go"))) << got.join('|').toStdString();
    for (TImageVideo* i : subs)
        if (i->GetText().startsWith(QLatin1String("no length")))
            EXPECT_LT(i->Duration(), 1000) << "shorter than any frame, and than a millisecond";

    // Written back: no NUL byte; the cues of no length with their times as read.
    ASSERT_TRUE(subfiles::exportSubtitleFile(w, folders.path(), QStringLiteral("back")));
    QFile back(folders.path() + QStringLiteral("/back.srt"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray written = back.readAll();
    EXPECT_FALSE(written.contains('\0'));
    EXPECT_TRUE(written.contains("00:00:03,000 --> 00:00:03,000\r\nno length\r\n")) << written.toStdString();
    EXPECT_TRUE(written.contains("00:00:16,000 --> 00:00:16,000\r\nno length either\r\n"));
    EXPECT_TRUE(written.contains("00:00:10,000 --> 00:00:11,000\r\nHe said --> go\r\n"));
}

// Every message that counts subtitles has its singular in both languages: "1 subtitle", never
// "1 subtitles".
TEST(SubtitleFiles, CountedMessagesHaveTheirSingularInBothLanguages) {
    EnsureTestApp();
    for (const char* language : {"English.ini", "Chinese(Simplified).ini"}) {
        SCOPED_TRACE(language);
        const QString file = ProgramDataDir() + QStringLiteral("Lang/") + QString::fromLatin1(language);
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        for (const char* key : {"strCuesOnFurtherTracks", "strCuesLeftOut", "strCuesUnreadable",
                                "strCuesNoLength", "strCuesNulRemoved", "strCuesCut", "strCuesShownCut"}) {
            QString plural, one;
            ReadIniString(file, QStringLiteral("frmLoadSRT"), QString::fromLatin1(key), plural);
            ReadIniString(file, QStringLiteral("frmLoadSRT"),
                          QString::fromLatin1(key) + QStringLiteral("One"), one);
            EXPECT_TRUE(plural.startsWith(QLatin1String("%d "))) << key;
            EXPECT_TRUE(one.startsWith(QLatin1String("1 "))) << key;
            EXPECT_FALSE(one.contains(QLatin1String("subtitles"))) << key;
        }
    }
}

// A cue without words and a cue shorter than a frame draw nothing, in the player and in the
// export; the blank cue's block shows the editing hint, never its style file's name. Opening a cue
// from its block brings the play head onto it.
TEST_F(Subtitles, ABlankCueAndOneShorterThanAFrameDrawNothing) {
    const QString file =
        srt(QStringLiteral("blank.srt"), "1\r\n00:00:00,000 --> 00:00:00,001\r\nflash\r\n\r\n"
                                         "2\r\n00:00:01,000 --> 00:00:02,000\r\n\r\n\r\n"
                                         "3\r\n00:00:03,000 --> 00:00:04,000\r\nwords\r\n");
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, file).isEmpty());
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 3);
    std::sort(subs.begin(), subs.end(), [](TImageVideo* a, TImageVideo* b) {
        return a->VideoItemInfo().nStartTimeLine < b->VideoItemInfo().nStartTimeLine;
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(subs.begin(), subs.end(),
                               [](TImageVideo* i) {
                                   return !i->ArrTextInfo.isEmpty() &&
                                          !i->ArrTextInfo.first().strSaveImg.isEmpty();
                               }) &&
                   vetest::captionHandle(subs.at(2), 0);
        },
        30000));
    EXPECT_FALSE(vetest::captionHandle(subs.at(0), 0)) << "shorter than a frame";
    EXPECT_FALSE(vetest::captionHandle(subs.at(1), 0)) << "no words";
    EXPECT_EQ(subs.at(1)->blockLabel(), FormText("frmMain", "strDefaultSubtitle"));
    EXPECT_EQ(g_nTotalTime, 4 * S);

    const ex::ExportPlan plan =
        ex::SnapshotProject(g_ListItem, w->m_nAspectRatio, QSize(1280, 720), ex::StoredTextPicture, 25);
    QList<int64_t> drawn;
    for (const auto& p : plan.items)
        if (!p.texts.isEmpty())
            drawn << p.nStart;
    EXPECT_EQ(drawn, QList<int64_t>{3 * S}) << "the export draws only the cue with words";

    // A click on the blank cue's block: the panel opens on it with the play head on it.
    w->m_playerPanel->transport().SeekToTime(0, true);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      at(subs.at(1)->VideoItemInfo().nStartTimeLine + 300000, subs.at(1)->TimeLineItem()));
    ASSERT_TRUE(w->SubtitlePanel()->isVisible());
    ASSERT_TRUE(w->SubtitlePanel()->List()->CurrentRow());
    EXPECT_EQ(w->SubtitlePanel()->List()->CurrentRow()->imgText, subs.at(1));
    EXPECT_GE(g_nSeekTime, 1 * S);
    EXPECT_LT(g_nSeekTime, 2 * S);
}

// Opening a cue moves the player to it as a click on the ruler does (the play head, the play bar
// and the picture), on every way a cue is opened: a double-click on its block, a click on its row,
// the set-time dialog of its row's clock. The clip under the cues shows its frame numbers.
TEST_F(Subtitles, ThePlayerGoesToTheCueThatIsOpened) {
    static const vetest::IndexClipFile clip("index25-8s.mp4", 25, 8);
    ASSERT_TRUE(clip.ok);
    tl::MaterialTile tile = fileTile(QString::fromStdString(clip.path), 8 * S, false, false);
    tile.FAddVideoInfo.nWidth = vetest::IndexClip::kWidth;
    tile.FAddVideoInfo.nHeight = vetest::IndexClip::kHeight;
    tile.FAddVideoInfo.bHasAudioTrack = 0;
    ASSERT_TRUE(add(tile));
    w->m_playerPanel->transport().SeekToTime(0, true);
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, srt(QStringLiteral("seek.srt"),
                                                  "1\r\n00:00:01,000 --> 00:00:02,000\r\nfirst\r\n\r\n"
                                                  "2\r\n00:00:05,000 --> 00:00:06,000\r\nsecond\r\n"))
                    .isEmpty());
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 2);
    std::sort(subs.begin(), subs.end(), [](TImageVideo* a, TImageVideo* b) {
        return a->VideoItemInfo().nStartTimeLine < b->VideoItemInfo().nStartTimeLine;
    });
    auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
    ASSERT_TRUE(player);
    // The player shows the frame of t (the clip's frame number t × 25), the play bar says t.
    auto showsTime = [&](int64_t t) -> ::testing::AssertionResult {
        const int index = int(t * 25 / S);
        if (!QTest::qWaitFor(
                [&] { return player->frameTime() == t && vetest::shownFrameIndex(player->frame()) == index; },
                15000))
            return ::testing::AssertionFailure()
                   << "the player shows " << player->frameTime() << " (frame "
                   << vetest::shownFrameIndex(player->frame()) << "), not " << t;
        if (g_nSeekTime != t)
            return ::testing::AssertionFailure() << "the play head is at " << g_nSeekTime;
        const QString bar = w->m_playerPanel->pnPlayOption()->lblCurrentTime->text();
        if (bar != FormatTimeMsHMSCenti(t / 1000))
            return ::testing::AssertionFailure() << "the play bar says " << bar.toStdString();
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(showsTime(0));

    // A double-click on the second cue's block, through the window as the system sends it.
    const QPoint block = view->viewport()->mapTo(
        w, at(subs.at(1)->VideoItemInfo().nStartTimeLine + S / 2, subs.at(1)->TimeLineItem()));
    QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, block);
    ASSERT_TRUE(w->SubtitlePanel()->isVisible());
    EXPECT_TRUE(showsTime(5 * S)) << "a double-click on the block";

    // A click on the first cue's row.
    TSubtitleList* list = w->SubtitlePanel()->List();
    PNewSubtitleItem first = list->FindRowOfItem(subs.at(0));
    ASSERT_TRUE(first);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->RowRect(first->nIndex).center());
    ASSERT_EQ(list->CurrentRow(), first);
    EXPECT_TRUE(showsTime(1 * S)) << "a click on the row";

    // The second row's clock: the set-time dialog moves the cue to 3 s; the player follows it.
    PNewSubtitleItem second = list->FindRowOfItem(subs.at(1));
    ASSERT_TRUE(second);
    bool answered = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TfrmSetTime*>(QApplication::activeModalWidget())) {
            answered = true;
            dialog->m_StartLineTime->SetTime(3000);
            dialog->btnOKClick();
        }
    });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->ClockRect(second).center());
    ASSERT_TRUE(answered) << "the clock opens the set-time dialog";
    ASSERT_EQ(subs.at(1)->VideoItemInfo().nStartTimeLine, 3 * S);
    EXPECT_TRUE(showsTime(3 * S)) << "after the set-time dialog";

    // The panel's insert button puts the next subtitle after the one under the play head.
    w->SubtitlePanel()->findChild<QPushButton*>(QStringLiteral("btnAddNewSubtitleInEdit"))->click();
    TImageVideo* added = nullptr;
    for (TImageVideo* i : itemsOf(Material_TYPE_TEXT_AUDIO))
        if (!subs.contains(i))
            added = i;
    ASSERT_TRUE(added);
    ASSERT_NE(added->VideoItemInfo().nStartTimeLine, 3 * S);
    EXPECT_TRUE(showsTime(added->VideoItemInfo().nStartTimeLine)) << "a subtitle inserted";

    // The toolbar's set-time button on the first cue, selected by a click on its block: moved to
    // 2 s, the player follows it there.
    const QPoint firstBlock = view->viewport()->mapTo(
        w, at(subs.at(0)->VideoItemInfo().nStartTimeLine + S / 2, subs.at(0)->TimeLineItem()));
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, firstBlock);
    ASSERT_EQ(g_SelectVideoTimeLineItem, subs.at(0));
    ASSERT_TRUE(w->btnSetTime->isEnabled());
    ASSERT_TRUE(vetest::answerSetTime(w->btnSetTime, [](TfrmSetTime* dialog) {
        dialog->m_StartLineTime->SetTime(2000);
    })) << "the toolbar's button opens the set-time dialog";
    ASSERT_EQ(subs.at(0)->VideoItemInfo().nStartTimeLine, 2 * S);
    EXPECT_TRUE(showsTime(2 * S)) << "after the toolbar's set-time dialog";
    EXPECT_EQ(list->CurrentRow(), list->FindRowOfItem(subs.at(0)));
}

// Alt+C crops only what can be cropped: a subtitle selected, the crop window never opens.
TEST_F(Subtitles, AltCDoesNotCropASubtitle) {
    EXPECT_TRUE(subfiles::loadSubtitleFile(
                    w, srt(QStringLiteral("crop.srt"), "1\r\n00:00:00,000 --> 00:00:02,000\r\nwords\r\n"))
                    .isEmpty());
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      at(subs.first()->VideoItemInfo().nStartTimeLine + S / 2, subs.first()->TimeLineItem()));
    ASSERT_EQ(g_SelectVideoTimeLineItem, subs.first());
    ASSERT_FALSE(w->btnCrop->Enabled()) << "a subtitle has nothing to crop";
    // Any window that opens is noted and closed, so that a wrong one cannot hold the test.
    QStringList opened;
    subfiles::ModalAnswerer closer([&](QWidget* modal) {
        opened << QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    for (QWidget* focus :
         {static_cast<QWidget*>(view), static_cast<QWidget*>(w->SubtitlePanel()->List()->Editor())}) {
        SCOPED_TRACE(focus->metaObject()->className());
        ASSERT_TRUE(activateAndWait(w));
        if (focus->isVisible())
            focus->setFocus();
        QTest::keyClick(w->windowHandle(), Qt::Key_C, Qt::AltModifier);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->isVisible() && qobject_cast<ce::TfrmMaterialChange*>(top)) << "the crop window";
    }
    EXPECT_EQ(subs.first()->GetText(), QStringLiteral("words")) << "nor is a c typed into the words";
}

// The key that opens a subtitle for editing is never typed into its words.
TEST_F(Subtitles, AltEOpensTheSelectedSubtitleWithoutTypingIntoIt) {
    EXPECT_TRUE(subfiles::loadSubtitleFile(
                    w, srt(QStringLiteral("alt.srt"), "1\r\n00:00:00,000 --> 00:00:02,000\r\nKeep these\r\n"))
                    .isEmpty());
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 1);
    TImageVideo* item = subs.first();
    editor().UnSelectedVideoTimeLineItem(item);
    g_SelectVideoTimeLineItem = item;
    item->SetSelected(true);
    ASSERT_TRUE(activateAndWait(w));
    w->sbOption->setFocus();
    // Through the window, as the system delivers a key: shortcut override first, then the press.
    QTest::keyClick(w->windowHandle(), Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(w->SubtitlePanel()->isVisible()) << "Alt+E opens the subtitle";
    ASSERT_TRUE(w->SubtitlePanel()->List()->CurrentRow());
    EXPECT_EQ(w->SubtitlePanel()->List()->Editor()->toPlainText(), QStringLiteral("Keep these"));
    EXPECT_EQ(windowWords(), QStringLiteral("Keep these"));
    w->btnAddNewSubtitle_OKClick();
    EXPECT_EQ(item->GetText(), QStringLiteral("Keep these"));
}

// The same keys as an X server delivers them to the program, in a second run of this suite on an
// X server of its own with a window manager (tests/support/run-with-window-manager.sh), the keys
// and clicks made by xdotool: the press and the release each come as the server sends them, with
// the words the key stands for.
namespace {
// Set in the second run: the cases below run there, and only there.
constexpr char kXChild[] = "VANTELO_SUBTITLE_KEYS_ON_X";

// Counts the key and button releases the X server sends to the program's windows: each reaches
// a window once, before the widget it is meant for (autorepeats left out).
class ReleaseCounter : public QObject {
public:
    ReleaseCounter() { qApp->installEventFilter(this); }
    ~ReleaseCounter() override { qApp->removeEventFilter(this); }
    int releases = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o->isWindowType())
            return false;
        if (e->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(e)->isAutoRepeat())
            ++releases;
        else if (e->type() == QEvent::MouseButtonRelease)
            ++releases;
        return false;
    }
};

struct SubtitlesOnX : Subtitles {
    void SetUp() override {
        if (!qEnvironmentVariableIsSet(kXChild))
            GTEST_SKIP() << "runs in the second run on an X server";
        Subtitles::SetUp();
    }
    void TearDown() override {
        if (w) // nothing was made where the case was skipped
            Subtitles::TearDown();
    }
    // Runs xdotool's commands on this run's X server and waits until the program has handled
    // the releases they make (a key tapped with a modifier makes two: "alt+e" is E and Alt).
    ::testing::AssertionResult onX(const QStringList& commands, int releases) {
        const int before = counter.releases;
        QProcess xdotool;
        xdotool.setProcessChannelMode(QProcess::MergedChannels);
        xdotool.start(QStringLiteral("xdotool"), commands);
        if (!xdotool.waitForStarted(10000))
            return ::testing::AssertionFailure() << "xdotool did not start";
        if (!QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 60000))
            return ::testing::AssertionFailure() << "xdotool did not end within a minute";
        if (xdotool.exitCode() != 0)
            return ::testing::AssertionFailure() << "xdotool: " << xdotool.readAll().toStdString();
        if (!QTest::qWaitFor([&] { return counter.releases >= before + releases; }, 30000))
            return ::testing::AssertionFailure()
                   << "the program saw " << counter.releases - before << " of " << releases << " releases of "
                   << commands.join(' ').toStdString();
        QCoreApplication::sendPostedEvents(); // what the keys and clicks posted
        return ::testing::AssertionSuccess();
    }
    static QStringList tap(const char* keys) { return {QStringLiteral("key"), QString::fromLatin1(keys)}; }
    // Alt+E pressed and held a moment, as a hand does: the server repeats the E meanwhile.
    static QStringList heldAltE() {
        return {QStringLiteral("keydown"), QStringLiteral("alt+e"), QStringLiteral("sleep"),
                QStringLiteral("1.2"),     QStringLiteral("keyup"), QStringLiteral("e"),
                QStringLiteral("keyup"),   QStringLiteral("alt")};
    }
    // A click (two for a double-click) of the left button on a widget's point, in screen pixels.
    static QStringList click(QWidget* widget, QPoint p, int times = 1) {
        const QPoint g = widget->mapToGlobal(p);
        return {QStringLiteral("mousemove"), QStringLiteral("--sync"),  QString::number(g.x()),
                QString::number(g.y()),      QStringLiteral("click"),   QStringLiteral("--repeat"),
                QString::number(times),      QStringLiteral("--delay"), QStringLiteral("120"),
                QStringLiteral("1")};
    }
    QPoint onBlock(TImageVideo* item) const {
        return at(item->VideoItemInfo().nStartTimeLine + item->Duration() / 2, item->TimeLineItem());
    }
    QPlainTextEdit* wordBox() const { return w->SubtitlePanel()->List()->Editor(); }
    // The panel is open on item, its words as given, selected, with the keyboard.
    ::testing::AssertionResult openWithTheKeyboard(TImageVideo* item, const QString& text) const {
        TSubtitlePanel* panel = w->SubtitlePanel();
        if (!panel->isVisible())
            return ::testing::AssertionFailure() << "the panel is closed";
        if (!panel->List()->CurrentRow() || panel->List()->CurrentRow()->imgText != item)
            return ::testing::AssertionFailure() << "the panel is open on another subtitle";
        if (!wordBox() || wordBox()->toPlainText() != text)
            return ::testing::AssertionFailure()
                   << "the words read \"" << wordBox()->toPlainText().toStdString() << '"';
        if (QApplication::focusWidget() != wordBox())
            return ::testing::AssertionFailure()
                   << "the keyboard is with "
                   << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                   : "nothing");
        if (wordBox()->textCursor().selectedText() != text)
            return ::testing::AssertionFailure() << "the words are not selected";
        return ::testing::AssertionSuccess();
    }
    // The subtitles of a three-cue file, in time order, the window in front.
    QList<TImageVideo*> threeCues() {
        EXPECT_TRUE(subfiles::loadSubtitleFile(w, srt(QStringLiteral("keys.srt"),
                                                      "1\r\n00:00:00,000 --> 00:00:02,000\r\none\r\n\r\n"
                                                      "2\r\n00:00:03,000 --> 00:00:05,000\r\ntwo\r\n\r\n"
                                                      "3\r\n00:00:06,000 --> 00:00:08,000\r\nthree\r\n"))
                        .isEmpty());
        QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
        std::sort(subs.begin(), subs.end(), [](TImageVideo* a, TImageVideo* b) {
            return a->VideoItemInfo().nStartTimeLine < b->VideoItemInfo().nStartTimeLine;
        });
        EXPECT_TRUE(activateAndWait(w));
        return subs;
    }
    ReleaseCounter counter;
};
} // namespace

// Every way the subtitle panel opens gives its words the keyboard, and Alt+E, tapped or held, never
// types into them: a click and a double-click on the cue's block, Alt+E and the Edit button from
// the timeline, a click on a row of the list.
TEST_F(SubtitlesOnX, EveryWayThePanelOpensGivesTheWordsTheKeyboardAndAltETypesNothing) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QList<TImageVideo*> subs = threeCues();
    ASSERT_EQ(subs.size(), 3);
    TImageVideo *one = subs.at(0), *two = subs.at(1), *three = subs.at(2);
    TSubtitlePanel* panel = w->SubtitlePanel();
    auto altEChangesNothing = [&](TImageVideo* item, const QString& text) {
        ASSERT_TRUE(onX(tap("alt+e"), 2));
        EXPECT_TRUE(openWithTheKeyboard(item, text)) << "after Alt+E tapped";
        ASSERT_TRUE(onX(heldAltE(), 2));
        EXPECT_TRUE(openWithTheKeyboard(item, text)) << "after Alt+E held";
        EXPECT_EQ(item->GetText(), text);
    };

    // A click on the block of a cue opens it.
    ASSERT_FALSE(panel->isVisible());
    ASSERT_TRUE(onX(click(view->viewport(), onBlock(one)), 1));
    EXPECT_TRUE(openWithTheKeyboard(one, QStringLiteral("one"))) << "a click on the block";
    altEChangesNothing(one, QStringLiteral("one"));

    // With the panel open, a double-click on another cue's block: typing goes into its words, not
    // to the timeline (where "t" would insert a subtitle and Delete remove this one).
    ASSERT_TRUE(onX(click(view->viewport(), onBlock(two), 2), 2));
    EXPECT_TRUE(openWithTheKeyboard(two, QStringLiteral("two"))) << "a double-click on the block";
    altEChangesNothing(two, QStringLiteral("two"));
    ASSERT_TRUE(onX(tap("t"), 1));
    EXPECT_EQ(wordBox()->toPlainText(), QStringLiteral("t"));
    ASSERT_TRUE(onX(tap("BackSpace"), 1));
    ASSERT_TRUE(onX(tap("Delete"), 1));
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 3) << "nothing inserted, nothing removed";
    ASSERT_TRUE(onX(tap("w"), 1));
    w->btnAddNewSubtitle_OKClick();
    EXPECT_EQ(two->GetText(), QStringLiteral("w"));

    // The panel closed, a double-click on a block opens it as well.
    ASSERT_TRUE(onX(click(view->viewport(), onBlock(three), 2), 2));
    EXPECT_TRUE(openWithTheKeyboard(three, QStringLiteral("three"))) << "a double-click, the panel closed";
    w->btnAddNewSubtitle_OKClick();

    // The cue selected with the keyboard at the timeline: Alt+E, tapped and held, opens it.
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "Alt+E held" : "Alt+E tapped");
        ASSERT_FALSE(panel->isVisible());
        ASSERT_EQ(g_SelectVideoTimeLineItem, three);
        view->setFocus();
        ASSERT_TRUE(onX(held ? heldAltE() : tap("alt+e"), 2));
        EXPECT_TRUE(openWithTheKeyboard(three, QStringLiteral("three")));
        w->btnAddNewSubtitle_OKClick();
    }

    // The Edit button.
    view->setFocus();
    ASSERT_TRUE(onX(click(w->btnEdit, w->btnEdit->rect().center()), 1));
    EXPECT_TRUE(openWithTheKeyboard(three, QStringLiteral("three"))) << "the Edit button";
    altEChangesNothing(three, QStringLiteral("three"));

    // A click on the first cue's row in the list.
    TSubtitleList* list = panel->List();
    PNewSubtitleItem firstRow = list->FindRowOfItem(one);
    ASSERT_TRUE(firstRow);
    ASSERT_TRUE(onX(click(list->viewport(), list->RowRect(firstRow->nIndex).center()), 1));
    EXPECT_TRUE(openWithTheKeyboard(one, QStringLiteral("one"))) << "a click on the row";
    altEChangesNothing(one, QStringLiteral("one"));
    w->btnAddNewSubtitle_OKClick();
    EXPECT_EQ(words(subs),
              (QStringList{QStringLiteral("one"), QStringLiteral("w"), QStringLiteral("three")}));
}

// T, tapped or held, inserts one subtitle and opens it with its placeholder selected: the held
// key's repeats are neither typed nor further subtitles.
TEST_F(SubtitlesOnX, TTappedOrHeldInsertsOneSubtitleAndTypesNothing) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    ASSERT_TRUE(activateAndWait(w));
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "tapped");
        const qsizetype before = itemsOf(Material_TYPE_TEXT_AUDIO).size();
        w->btnAddNewSubtitle_OKClick();
        view->setFocus();
        ASSERT_TRUE(
            onX(held ? QStringList{QStringLiteral("keydown"), QStringLiteral("t"), QStringLiteral("sleep"),
                                   QStringLiteral("1.2"), QStringLiteral("keyup"), QStringLiteral("t")}
                     : tap("t"),
                1));
        const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
        ASSERT_EQ(subs.size(), before + 1);
        ASSERT_TRUE(w->SubtitlePanel()->isVisible());
        ASSERT_TRUE(w->SubtitlePanel()->List()->CurrentRow());
        EXPECT_EQ(QApplication::focusWidget(), wordBox());
        // The placeholder, selected to be typed over; no "t" in it.
        const QString shown = wordBox()->toPlainText();
        EXPECT_TRUE(shown.isEmpty() || shown == FormText("frmMain", "strDefaultSubtitle"))
            << shown.toStdString();
        EXPECT_EQ(wordBox()->textCursor().selectedText(), shown);
    }
}

// Runs the cases above in a second run of this suite on an X server of its own with a window
// manager and a session bus: without a bus, the accessibility bridge's first window would fork the
// sanitized process to start one, and the child can wait forever on a lock held at the fork.
TEST(SubtitleKeysOnX, RunOnAnXServer) {
    if (qEnvironmentVariableIsSet(kXChild))
        GTEST_SKIP() << "the second run itself";
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "dbus-daemon"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "needs " << tool;
    const QString desktop = QStringLiteral(VANTELO_SOURCE_DIR "/../tests/support/run-with-window-manager.sh");
    ASSERT_TRUE(QFileInfo::exists(desktop)) << desktop.toStdString();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kXChild), QStringLiteral("1"));
    // The X libraries keep what they allocate until the process ends; this run's own code is
    // checked for leaks where the same paths run offscreen.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("bash"), {desktop, QCoreApplication::applicationFilePath(),
                                       QStringLiteral("--gtest_filter=SubtitlesOnX.*")});
    ASSERT_TRUE(run.waitForStarted(10000));
    // Each case ends on its own events or fails with a message; the limit only keeps a run that
    // lost its X server from holding the suite.
    const bool finished = run.waitForFinished(1200000);
    const QByteArray output = run.readAll();
    if (!finished) {
        run.terminate(); // the script ends its servers with the run
        run.waitForFinished(10000);
    }
    ASSERT_TRUE(finished) << "the run on the X server did not end:\n" << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.toStdString();
}

// A Western film's subtitles in Windows-1252 come in with their accents.
TEST_F(Subtitles, AWindows1252FileComesInWithItsAccents) {
    QByteArray bytes;
    for (int i = 0; i < 60; ++i)
        bytes += QByteArray::number(i + 1) + "\r\n00:00:10," + QByteArray::number(100 + i * 10) +
                 " --> 00:00:10," + QByteArray::number(105 + i * 10) +
                 "\r\n\xC9V\xC9NEMENTS \xE0 No\xEBl, d\xE9j\xE0 l\xE0\r\n\r\n";
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, srt(QStringLiteral("film.srt"), bytes)).isEmpty());
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 60);
    EXPECT_EQ(words(subs).first(), QStringLiteral("ÉVÉNEMENTS à Noël, déjà là"));
}

// A short Czech and Polish file in Windows-1250, in the forms other readers read (box coordinates
// after the end time, a short arrow, indented words, strike and foreign tags), comes in whole
// through the load command; the words go out again as they came in, tags and all. A file no code
// page decodes is refused naming the code pages tried.
TEST_F(Subtitles, ACzechFileInTheFormsOtherReadersReadComesInWhole) {
    const QString first = QStringLiteral("Příliš žluťoučký kůň");
    const QString second = QStringLiteral("<s>Zażółć</s> gęślą </xyz>jaźń");
    const QString text =
        QStringLiteral("1\r\n00:00:10,500 --> 00:00:13,000  X1:63 X2:223 Y1:43 Y2:58\r\n   ") + first +
        QStringLiteral("\r\n\r\n2\r\n00:00:15,000 -> 00:00:18,000\r\n") + second + QStringLiteral("\r\n");
    const QByteArray bytes = encodeIn("WINDOWS-1250", text);
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, srt(QStringLiteral("czech.srt"), bytes)).isEmpty());
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 2);
    EXPECT_EQ(words(subs), QStringList({first, second}));
    ASSERT_TRUE(subfiles::exportSubtitleFile(w, folders.path(), QStringLiteral("czech-out")));
    const std::vector<Cue> expected = {{10500, 13000, first}, {15000, 18000, second}};
    EXPECT_EQ(cuesOf(folders.path() + QStringLiteral("/czech-out.srt")), expected);

    // Chinese cues enough for the detector to be sure, and a byte that no code page tried reads.
    QByteArray bad;
    for (int i = 0; i < 12; ++i)
        bad += QByteArray::number(i + 1) + "\r\n00:00:0" + QByteArray::number(i % 10) + ",000 --> 00:00:0" +
               QByteArray::number(i % 10) + ",500\r\n" + encodeIn("GBK", QStringLiteral("我们今天晚上见")) +
               "\r\n\r\n";
    bad += "13\r\n00:00:11,000 --> 00:00:12,000\r\n\x81\r\n";
    const QStringList refused = subfiles::loadSubtitleFile(w, srt(QStringLiteral("bad.srt"), bad));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first(),
              FormText("frmLoadSRT", "strSubtitleFileBadText")
                  .replace(QLatin1String("%s"), QStringLiteral("bad.srt"))
                  .replace(QLatin1String("%c"), QStringLiteral("GB18030, BIG5, WINDOWS-1252")));
    EXPECT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 2);
}

// A file of a few words that read as plainly in several code pages is a guess: the import asks
// for the encoding, its list holding the readings with a preview of each; the one picked comes in.
// Closing the question imports nothing and says nothing.
TEST_F(Subtitles, AFewWordsInAnUnsureEncodingAreImportedInTheEncodingPicked) {
    // Korean in EUC-KR also reads as Chinese in GB18030, the interface language's code page.
    const QString file =
        srt(QStringLiteral("korean.srt"),
            encodeIn("EUC-KR", QStringLiteral("1\r\n00:00:01,000 --> 00:00:02,000\r\n사랑\r\n\r\n"
                                              "2\r\n00:00:03,000 --> 00:00:04,000\r\n해요\r\n")));
    struct Seen {
        QString firstPreview;
        QStringList pages;
        QString pickedPreview;
    };
    auto import = [&](const QString& path, bool pick, Seen& seen) {
        QPointer<QFileDialog> answered;
        subfiles::ModalAnswerer answer([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && dialog != answered) {
                answered = dialog;
                vetest::answerFileDialog(dialog, path);
            } else if (auto* ask = qobject_cast<TfrmSubtitleEncoding*>(modal)) {
                seen.firstPreview = ask->memPreview->toPlainText();
                for (int i = 0; i < ask->cmbEncoding->count(); ++i)
                    seen.pages << ask->cmbEncoding->itemData(i).toString();
                if (!pick) {
                    QTest::mouseClick(ask->btnCancel, Qt::LeftButton);
                    return;
                }
                ask->cmbEncoding->setCurrentIndex(int(seen.pages.indexOf(QStringLiteral("CP949"))));
                seen.pickedPreview = ask->memPreview->toPlainText();
                QTest::mouseClick(ask->btnOK, Qt::LeftButton);
            }
        });
        w->btnLoadSubtitleFileInEditClick();
        return answer.messages;
    };
    Seen closed;
    EXPECT_TRUE(import(file, false, closed).isEmpty()) << "closed: nothing to tell";
    EXPECT_TRUE(itemsOf(Material_TYPE_TEXT_AUDIO).isEmpty());
    ASSERT_FALSE(closed.pages.isEmpty()) << "the import asks for the encoding";
    EXPECT_EQ(closed.pages.first(), QStringLiteral("GB18030")) << "the interface language's first";

    Seen picked;
    EXPECT_TRUE(import(file, true, picked).isEmpty());
    ASSERT_TRUE(picked.pages.contains(QStringLiteral("CP949"))) << picked.pages.join(' ').toStdString();
    EXPECT_FALSE(picked.firstPreview.contains(QStringLiteral("사랑")));
    EXPECT_EQ(picked.pickedPreview, QStringLiteral("사랑\n해요"));
    EXPECT_EQ(words(itemsOf(Material_TYPE_TEXT_AUDIO)),
              QStringList({QStringLiteral("사랑"), QStringLiteral("해요")}));

    // A file the interface language's code page alone reads plainly comes in without a question.
    Seen none;
    const QString chinese =
        srt(QStringLiteral("chinese.srt"),
            encodeIn("GBK", QStringLiteral("1\r\n00:00:05,000 --> 00:00:06,000\r\n是\r\n\r\n"
                                           "2\r\n00:00:07,000 --> 00:00:08,000\r\n谢谢\r\n")));
    import(chinese, true, none);
    EXPECT_TRUE(none.pages.isEmpty()) << none.pages.join(' ').toStdString();
    QStringList all = words(itemsOf(Material_TYPE_TEXT_AUDIO));
    EXPECT_TRUE(all.contains(QStringLiteral("是")) && all.contains(QStringLiteral("谢谢")))
        << all.join('|').toStdString();
}

// A file whose lines mix UTF-8 with a code page comes in read in that code page, and the import's
// message says that the UTF-8 lines show garbled.
TEST_F(Subtitles, AFileOfMixedEncodingsIsToldOf) {
    QByteArray gbk;
    for (int i = 0; i < 6; ++i)
        gbk += QByteArray::number(i + 1) + "\r\n00:00:0" + QByteArray::number(i) + ",000 --> 00:00:0" +
               QByteArray::number(i) + ",500\r\n" + encodeIn("GBK", QStringLiteral("我们今天晚上见")) +
               "\r\n\r\n";
    const QByteArray bytes =
        gbk + "7\r\n00:00:08,000 --> 00:00:09,000\r\n" + QStringLiteral("Noël").toUtf8() + "\r\n";
    const QStringList told = subfiles::loadSubtitleFile(w, srt(QStringLiteral("mixed.srt"), bytes));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(
        told.first(),
        FormText("frmLoadSRT", "strMixedEncodings").replace(QLatin1String("%c"), QStringLiteral("GB18030")));
    const QStringList got = words(itemsOf(Material_TYPE_TEXT_AUDIO));
    ASSERT_EQ(got.size(), 7);
    EXPECT_EQ(got.count(QStringLiteral("我们今天晚上见")), 6);
    EXPECT_FALSE(got.contains(QStringLiteral("Noël"))) << "the UTF-8 line garbled";
    // A file of one encoding says nothing of it, also where some of its lines happen to be valid
    // UTF-8 too (GBK's "谢谢" reads as UTF-8's "лл").
    const QStringList one = subfiles::loadSubtitleFile(w, srt(QStringLiteral("one.srt"), gbk));
    EXPECT_FALSE(one.join('\n').contains(FormText("frmLoadSRT", "strMixedEncodings").left(20)));
    const QStringList shortGbk = subfiles::loadSubtitleFile(
        w, srt(QStringLiteral("short.srt"),
               encodeIn("GBK", QStringLiteral("1\r\n00:00:20,000 --> 00:00:21,000\r\n是\r\n\r\n"
                                              "2\r\n00:00:22,000 --> 00:00:23,000\r\n谢谢\r\n"))));
    EXPECT_FALSE(shortGbk.join('\n').contains(FormText("frmLoadSRT", "strMixedEncodings").left(20)))
        << shortGbk.join('\n').toStdString();
    const QStringList all = words(itemsOf(Material_TYPE_TEXT_AUDIO));
    EXPECT_TRUE(all.contains(QStringLiteral("是")) && all.contains(QStringLiteral("谢谢")));
}

// A project of subtitles alone lasts to its last cue: the player's total reads it from the moment
// the import ends, before the cues' pictures are in, and the play-head moves over it.
TEST_F(Subtitles, ASubtitlesOnlyProjectLastsToItsLastCue) {
    ASSERT_EQ(g_nTotalTime, 0);
    // Enough cues that the last ones' pictures come after the import has ended.
    constexpr int kCues = 400;
    QByteArray bytes;
    for (int i = 0; i < kCues - 1; ++i)
        bytes += QStringLiteral("%1\r\n00:%2:%3,000 --> 00:%2:%3,500\r\ncue %1\r\n\r\n")
                     .arg(i + 1)
                     .arg(i / 60, 2, 10, QChar('0'))
                     .arg(i % 60, 2, 10, QChar('0'))
                     .toUtf8();
    bytes += QByteArray::number(kCues) + "\r\n00:59:58,000 --> 01:00:02,250\r\nlast\r\n";
    const QString file = srt(QStringLiteral("only.srt"), bytes);
    EXPECT_TRUE(subfiles::loadSubtitleFile(w, file).isEmpty());
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), kCues);
    const int64_t end = 3602 * S + S / 4;
    EXPECT_EQ(g_nTotalTime, end) << "the total is the timeline's length as soon as the import ends";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(subs.begin(), subs.end(),
                               [](TImageVideo* i) { return vetest::captionHandle(i, 0) != nullptr; });
        },
        30000));
    EXPECT_EQ(g_nTotalTime, end) << "the total stays the last cue's end";
    vp::TPlayOptionBar* bar = w->m_playerPanel->pnPlayOption();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return bar->lblTotalTime->text() == FormatTimeMsHMSCenti(end / 1000); }, 3000))
        << bar->lblTotalTime->text().toStdString();
    w->m_playerPanel->transport().SeekToTime(30 * 60 * S, true);
    EXPECT_EQ(g_nSeekTime, 30 * 60 * S) << "the play-head moves over the subtitles";
}

// One subtitle's pictures drawn by every path that draws them (the picture job after an import or a
// reopen with the export's full-frame picture, the subtitle panel's window, applying a style to all)
// show its words at one size: in the player's picture and in the full-frame picture alike.
TEST_F(Subtitles, EveryPathDrawsASubtitleAtOneSize) {
    MessageBoxAnswerer boxes;
    const QString file =
        srt(QStringLiteral("same.srt"), "1\r\n00:00:01,000 --> 00:00:02,000\r\nSame words\r\n\r\n"
                                        "2\r\n00:00:03,000 --> 00:00:04,000\r\nSame words\r\n");
    ASSERT_TRUE(w->ImportSRT(file, 0, false));
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 2);
    std::sort(subs.begin(), subs.end(), [](TImageVideo* a, TImageVideo* b) {
        return a->VideoItemInfo().nStartTimeLine < b->VideoItemInfo().nStartTimeLine;
    });
    // The picture job draws the player's picture; the full-frame one is the export's.
    auto playerPictured = [](TImageVideo* i) {
        return !i->ArrTextInfo.isEmpty() && QFileInfo::exists(i->ArrTextInfo.first().strSaveImg);
    };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return playerPictured(subs.at(0)) && playerPictured(subs.at(1)); }, 30000));
    const QSize player = w->pnPlay->size(), full = w->GetFullScreenSizeByRatio();
    ASSERT_NE(player.height(), int(textctrl::kTextReferenceHeight)) << "a player that shows the scale";

    struct Drawn {
        std::string path;
        QImage small, big;
    };
    std::vector<Drawn> drawn;
    auto take = [&](const char* path, const TTextInfo& t) {
        drawn.push_back({path, QImage(t.strSaveImg), QImage(t.strSaveImg_FullScreen)});
    };
    EXPECT_TRUE(subs.at(1)->ArrTextInfo.first().strSaveImg_FullScreen.isEmpty());
    drawn.push_back({"picture job and the export", QImage(subs.at(1)->ArrTextInfo.first().strSaveImg),
                     QImage(exportedSubtitlePictures(full, folders.path()).value(1))});

    // The subtitle panel: the row opened and closed draws the text from its window.
    w->btnAddNewSubtitleClick(false);
    TSubtitleList* list = w->SubtitlePanel()->List();
    PNewSubtitleItem second = list->FindRowOfItem(subs.at(1));
    ASSERT_TRUE(second);
    const QString before = subs.at(1)->ArrTextInfo.first().strSaveImg;
    w->SetCurrentSubtitleItem(second);
    ASSERT_TRUE(w->hSubtitleWnd);
    w->SetCurrentSubtitleItem(nullptr);
    ASSERT_NE(subs.at(1)->ArrTextInfo.first().strSaveImg, before) << "drawn again from the window";
    take("subtitle panel", subs.at(1)->ArrTextInfo.first());

    // Applying the first subtitle's style (the same style) to all draws the second again.
    w->SetCurrentSubtitleItem(list->FindRowOfItem(subs.at(0)));
    w->ApplySubtitleInfoToAll(subs.at(0));
    w->btnAddNewSubtitle_OKClick();
    take("apply to all", subs.at(1)->ArrTextInfo.first());

    // Saved and opened again: the texts come back without pictures and are drawn anew.
    const QString project = folders.path() + QStringLiteral("/same.pve");
    ASSERT_TRUE(w->SaveProjectAs(project));
    ASSERT_TRUE(w->OpenProjectFile(project));
    subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 2);
    std::sort(subs.begin(), subs.end(), [](TImageVideo* a, TImageVideo* b) {
        return a->VideoItemInfo().nStartTimeLine < b->VideoItemInfo().nStartTimeLine;
    });
    // Reopened, they are drawn by the picture job as after an import: the player's picture, and the
    // full-frame one by the export.
    ASSERT_TRUE(QTest::qWaitFor([&] { return playerPictured(subs.at(1)); }, 30000));
    EXPECT_TRUE(subs.at(1)->ArrTextInfo.first().strSaveImg_FullScreen.isEmpty());
    drawn.push_back({"reopened", QImage(subs.at(1)->ArrTextInfo.first().strSaveImg),
                     QImage(exportedSubtitlePictures(full, folders.path()).value(1))});

    const Drawn& first = drawn.front();
    const int smallInk = inkHeight(first.small), bigInk = inkHeight(first.big);
    ASSERT_GT(smallInk, 4);
    // The full-frame picture shows the words at the same share of its frame as the player's.
    EXPECT_NEAR(double(bigInk) / full.height(), double(smallInk) / player.height(), 2.0 / player.height());
    for (const Drawn& d : drawn) {
        SCOPED_TRACE(d.path);
        EXPECT_NEAR(d.big.height(), first.big.height(), 1);
        EXPECT_NEAR(inkHeight(d.big), bigInk, 1);
        if (d.path == "export")
            continue; // the export takes the full-frame picture only
        EXPECT_NEAR(d.small.width(), first.small.width(), 1);
        EXPECT_NEAR(d.small.height(), first.small.height(), 1);
        EXPECT_NEAR(inkHeight(d.small), smallInk, 1);
    }
}

// An imported subtitle gets the player's picture alone; an export draws it at the export's own
// frame size, exactly as the text is drawn for that frame, and a text the project already holds a
// full-frame picture of keeps that one.
TEST_F(Subtitles, AnImportedSubtitleIsDrawnAtTheExportsFrameSize) {
    MessageBoxAnswerer boxes;
    ASSERT_TRUE(w->ImportSRT(
        srt(QStringLiteral("one.srt"), "1\r\n00:00:01,000 --> 00:00:02,000\r\nOne cue\r\n"), 0, false));
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo::exists(subs.first()->ArrTextInfo.first().strSaveImg); }, 30000));
    const TTextInfo& t = subs.first()->ArrTextInfo.first();
    EXPECT_TRUE(t.strSaveImg_FullScreen.isEmpty()) << "no picture at the monitor's size";

    for (const QSize frame : {QSize(1280, 720), QSize(640, 360)}) {
        SCOPED_TRACE(frame.width());
        ex::ExportPlan plan = ex::SnapshotProject(g_ListItem, 0, frame);
        EXPECT_EQ(ex::DrawTextsAtFrame(plan, frame, folders.path()), 1);
        const QStringList pictures = exportedSubtitlePictures(frame, folders.path());
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_NE(pictures.first(), t.strSaveImg);
        const QImage expected =
            textctrl::RenderTextForFrame(t.TextParam, tx::TextRectOf(t.rcPos), frame, t.nAngle)
                .convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(QImage(pictures.first()).convertToFormat(QImage::Format_ARGB32), expected);
    }
    // A text drawn at full frame by the project (the subtitle panel's OK) is not drawn again.
    TTextInfo held = t;
    held.strSaveImg_FullScreen = folders.path() + QStringLiteral("/held_big.png");
    ASSERT_TRUE(QImage(t.strSaveImg).save(held.strSaveImg_FullScreen));
    TArrTextInfo texts = subs.first()->ArrTextInfo;
    texts[0] = held;
    ASSERT_TRUE(editor().TakeNewTexts(subs.first(), texts));
    ex::ExportPlan plan = ex::SnapshotProject(g_ListItem, 0, QSize(1280, 720));
    EXPECT_EQ(ex::DrawTextsAtFrame(plan, QSize(1280, 720), folders.path()), 0);
    EXPECT_EQ(exportedSubtitlePictures(QSize(1280, 720), folders.path()),
              QStringList{held.strSaveImg_FullScreen});
}

// The pictures of a large import come first for what the player shows next: the subtitles from the
// play-head on are drawn before those the play-head has passed.
TEST_F(Subtitles, ThePicturesAtThePlayHeadAreDrawnFirst) {
    MessageBoxAnswerer boxes;
    ASSERT_TRUE(add(fileTile(media().picture, 120 * S, false, true)));
    w->m_playerPanel->transport().SeekToTime(90 * S, true);
    ASSERT_EQ(g_nSeekTime, 90 * S);
    constexpr int kCues = 1000; // a cue every 0.1 s from 0 to 100 s
    QByteArray bytes;
    auto time = [](int ms) {
        return QStringLiteral("00:%1:%2,%3")
            .arg(ms / 60000, 2, 10, QChar('0'))
            .arg(ms / 1000 % 60, 2, 10, QChar('0'))
            .arg(ms % 1000, 3, 10, QChar('0'));
    };
    for (int i = 0; i < kCues; ++i)
        bytes += QStringLiteral("%1\r\n%2 --> %3\r\ncue %1\r\n\r\n")
                     .arg(i + 1)
                     .arg(time(i * 100), time(i * 100 + 50))
                     .toUtf8();
    ASSERT_TRUE(w->ImportSRT(srt(QStringLiteral("many.srt"), bytes), 0, false));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char(' ')).toStdString();
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), kCues);
    std::sort(subs.begin(), subs.end(), [](TImageVideo* a, TImageVideo* b) {
        return a->VideoItemInfo().nStartTimeLine < b->VideoItemInfo().nStartTimeLine;
    });
    auto drawn = [&](int i) { return QFileInfo::exists(subs.at(i)->ArrTextInfo.first().strSaveImg); };
    // The cue under the play-head and the next ones come before the middle of the file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn(905); }, 60000));
    EXPECT_TRUE(drawn(900)) << "the cue under the play-head";
    EXPECT_FALSE(drawn(500)) << "a cue the play-head has passed waits";
    // And in the end every cue has its picture and its caption.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(subs.begin(), subs.end(),
                               [](TImageVideo* i) { return vetest::captionHandle(i, 0) != nullptr; });
        },
        120000));
}

} // namespace SubtitlesTest_cpp
