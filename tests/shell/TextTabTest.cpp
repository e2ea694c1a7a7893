// The text library tab without a catalogue server: its two subtitle buttons, the text templates
// that ship with the program (previewed with their own texts, put on the timeline, styled and given
// an effect), and what inserting a subtitle does to its timeline block and to the project's length.
#include "core/FolderUtils.h"
#include "engine/SinglePreview.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerPanel.h"
#include "shell/EditingWindow.h"
#include "support/EngineHandles.h"
#include "support/FileDialogAnswer.h"
#include "text/SetUserSubtitleStyleFrm.h"
#include "text/SubtitleList.h"
#include "text/SubtitlePanel.h"
#include "text/TextEditPanel.h"
#include "text/TextImageRules.h"
#include "textctrl/TextFonts.h"
#include "textctrl/TextRender.h"
#include "widgets/MySpinEdit.h"
#include "widgets/RdImageButton.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace TextTabTest_cpp {

using namespace editing;

namespace {

struct TextTab : EditingWindow {
    TNetMaterialPanel* texts() const { return w->NetMaterialPanel(NET_KIND_TEXT); }
    // The tab's label clicked; true once its starter templates show.
    bool openTab() {
        QTest::mouseClick(w->pnMaterial_Left->findChild<QLabel*>(QStringLiteral("lblTabText")),
                          Qt::LeftButton);
        return QTest::qWaitFor(
            [&] {
                return texts()->isVisible() && !texts()->ShownTiles().isEmpty() &&
                       !w->m_netMaterials->IsKindLoading(NET_KIND_TEXT);
            },
            15000);
    }
    int tileNamed(const QString& name) const {
        const auto tiles = w->m_netMaterials->Tiles(NET_KIND_TEXT);
        for (int i = 0; i < tiles.size(); ++i)
            if (tiles[i].info.strName == name)
                return i;
        return -1;
    }
    QPoint tileCentre(int index) const { return texts()->TileRect(index).center(); }
    TRdImageButton* button(const char* name) const {
        return texts()->findChild<TRdImageButton*>(QString::fromLatin1(name));
    }
    void clickItem(TImageVideo* item) {
        view->ReposeTimeLineItem();
        const TVideoItem& v = item->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()));
    }
};

// Answers the next file dialog with a file.
struct FileDialogAnswerer {
    explicit FileDialogAnswerer(QString file) : m_file(std::move(file)) {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                dialog && dialog->isVisible() && !m_file.isEmpty()) {
                const QString file = m_file;
                m_file.clear();
                vetest::answerFileDialog(dialog, file);
            }
        });
        timer.start();
    }
    QString m_file;
    QTimer timer;
};

} // namespace

TEST_F(TextTab, SubtitleButtonsStandBesideTheTemplatesAndWork) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    ASSERT_TRUE(openTab()) << "the starter templates show without a catalogue server";
    TRdImageButton* insert = button("btnAddNewSubtitle");
    TRdImageButton* load = button("btnLoadSubtitleFile");
    ASSERT_TRUE(insert && load);
    for (TRdImageButton* b : {insert, load}) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_TRUE(b->isVisible());
        EXPECT_FALSE(b->Caption().isEmpty());
        EXPECT_NE(b->Caption(), QStringLiteral("???"));
        EXPECT_FALSE(b->PicNormal().isNull()) << "the skin's picture";
        EXPECT_GT(b->width(), b->CaptionLeft()) << "wide enough for its caption";
        EXPECT_LE(b->geometry().bottom(), texts()->Grid()->geometry().top()) << "above the tiles";
    }
    EXPECT_EQ(load->y(), insert->y());
    EXPECT_GT(load->x(), insert->geometry().right()) << "the load button follows the insert button";
    // A grab for a person to look at when VANTELO_TEXT_TAB_SHOTS names a folder.
    if (const QByteArray shots = qgetenv("VANTELO_TEXT_TAB_SHOTS"); !shots.isEmpty())
        w->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/text_tab.png"));

    // "Insert a new subtitle" opens the subtitle panel with a subtitle at the play head.
    w->m_playerPanel->transport().SeekToTime(0, true);
    QTest::mouseClick(insert, Qt::LeftButton, {}, QPoint(4, insert->height() / 2));
    ASSERT_TRUE(w->SubtitlePanel()->isVisible());
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 1);
    EXPECT_EQ(subs.first()->VideoItemInfo().nStartTimeLine, 0);
    EXPECT_EQ(subs.first()->Duration(), 5 * S);

    // "Load a subtitle file" asks for a file and brings its cues in from the play head (at 0).
    const QString srt = folders.path() + QStringLiteral("/two.srt");
    writeTextFile(srt, "1\r\n00:00:06,000 --> 00:00:07,000\r\nOne\r\n\r\n"
                       "2\r\n00:00:07,500 --> 00:00:08,000\r\nTwo\r\n");
    ASSERT_EQ(g_nSeekTime, 0);
    FileDialogAnswerer answer(srt);
    QTest::mouseClick(load, Qt::LeftButton, {}, QPoint(4, load->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemsOf(Material_TYPE_TEXT_AUDIO).size() == 3; }, 15000));
    subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    EXPECT_EQ(startTimes(subs), (QList<int64_t>{0, 6 * S, 15 * S / 2}));
}

TEST_F(TextTab, AShippedTemplatePreviewsItsOwnTextsAndIsStyledWithAnEffect) {
    ASSERT_TRUE(openTab());
    EXPECT_GE(w->m_netMaterials->Tiles(NET_KIND_TEXT).size(), 4);
    const int two = tileNamed(QStringLiteral("two_lines"));
    ASSERT_GE(two, 0);
    ASSERT_TRUE(w->m_netMaterials->IsAvailable(NET_KIND_TEXT, two)) << "its style file is on disk";
    EXPECT_TRUE(QFileInfo(w->m_netMaterials->Tile(NET_KIND_TEXT, two)->info.strLocalCover).isFile())
        << "its drawn cover";

    // On an empty project a click previews the template with the texts of its style file.
    QTest::mouseClick(texts()->Grid()->viewport(), Qt::LeftButton, {}, tileCentre(two));
    ASSERT_EQ(w->m_singlePreview->TextParams().size(), 2) << "one caption per text of the style file";
    EXPECT_EQ(TextParamText(w->m_singlePreview->TextParams()[0]), QStringLiteral("Main Title"));
    EXPECT_EQ(TextParamText(w->m_singlePreview->TextParams()[1]), QStringLiteral("a line below it"));
    EXPECT_EQ(w->m_singlePreview->TextParams()[0].nFontSize, 64);
    EXPECT_TRUE(w->m_singlePreview->Captions()[0] && w->m_singlePreview->Captions()[1]);

    // A double click puts it over the clip at the play head, with both its texts.
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    w->m_playerPanel->transport().SeekToTime(0, true);
    QTest::mouseDClick(texts()->Grid()->viewport(), Qt::LeftButton, {}, tileCentre(two));
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemsOf(Material_TYPE_TEXT).size() == 1; }, 5000));
    TImageVideo* text = itemsOf(Material_TYPE_TEXT).first();
    ASSERT_EQ(text->TextCount(), 2);
    EXPECT_EQ(TextParamText(text->ArrTextInfo[0].TextParam), QStringLiteral("Main Title"));

    // Styled in the text panel and given the fade from the effect tiles.
    clickItem(text);
    tx::TTextEditPanel* panel = w->TextEditPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsInEditStatus(); }, 5000)) << "the text panel opens";
    ASSERT_GE(w->g_nEditTextIndex, 0);
    const int focused = w->g_nEditTextIndex;
    auto* size = panel->findChild<TMySpinEdit*>(QStringLiteral("edFontSize"));
    ASSERT_TRUE(size);
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("90"));
    QTest::keyClick(size, Qt::Key_Return);
    auto* effectTab = panel->findChild<QLabel*>(QStringLiteral("lblEditText_TabEffect"));
    ASSERT_TRUE(effectTab);
    QTest::mouseClick(effectTab, Qt::LeftButton);
    // The effect tiles are read a moment after the window starts.
    QWidget* fade = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            fade = panel->findChild<QWidget*>(QStringLiteral("TextEffectTile1"));
            return fade && fade->isVisible();
        },
        5000))
        << "the effect tiles ship too";
    QTest::mouseClick(fade, Qt::LeftButton);
    auto* ok = panel->findChild<TRdImageButton*>(QStringLiteral("btnEditText_OK"));
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_FALSE(panel->IsInEditStatus());
    ASSERT_EQ(text->TextCount(), 2);
    EXPECT_EQ(text->ArrTextInfo[focused].TextParam.nFontSize, 90);
    EXPECT_EQ(text->ArrTextInfo[focused].nAnimation, 1) << "the fade";
}

TEST_F(TextTab, ANewSubtitleShowsItsWordsOnItsBlockAndLengthensTheProject) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    ASSERT_EQ(g_nTotalTime, 2 * S);
    // T at 1 s: the subtitle runs to 6 s, past the clip's end.
    w->m_playerPanel->transport().SeekToTime(S, true);
    QTest::keyClick(w->sbOption, Qt::Key_T);
    QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 1);
    TImageVideo* sub = subs.first();
    ASSERT_EQ(sub->VideoItemInfo().nStartTimeLine, S);
    EXPECT_EQ(g_nTotalTime, 6 * S) << "the total time takes the new subtitle";
    vp::TPlayOptionBar* bar = w->m_playerPanel->pnPlayOption();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return bar->lblTotalTime->text() == QStringLiteral("00:00:06.00"); }, 3000))
        << bar->lblTotalTime->text().toStdString();
    // Its block reads the placeholder words, never the style file's name.
    const QString placeholder = TextParamText(sub->ArrTextInfo.first().TextParam);
    EXPECT_FALSE(placeholder.isEmpty());
    EXPECT_EQ(sub->strDisplayText(), placeholder);
    EXPECT_FALSE(sub->strDisplayText().endsWith(QStringLiteral(".json")));

    // Typed words reach the block once the row closes.
    QPlainTextEdit* editor = w->SubtitlePanel()->List()->Editor();
    ASSERT_TRUE(editor);
    editor->setPlainText(QStringLiteral("Good evening"));
    w->SubtitlePanel()->findChild<QPushButton*>(QStringLiteral("btnAddNewSubtitle_OK"))->click();
    EXPECT_EQ(sub->strDisplayText(), QStringLiteral("Good evening"));
}

TEST_F(TextTab, SaveAsPresetAsksTheNameInItsOwnWindow) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    QTest::keyClick(w->sbOption, Qt::Key_T);
    TSubtitlePanel* panel = w->SubtitlePanel();
    ASSERT_TRUE(panel->isVisible() && w->hSubtitleWnd);
    panel->ShowStyleTab();
    const int before = int(panel->StyleTiles().size());
    QStringList asked;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* frm = qobject_cast<TfrmSetUserSubtitleStyle*>(QApplication::activeModalWidget());
        if (!frm || !frm->isVisible())
            return;
        asked << frm->edStyleName->text();
        frm->edStyleName->setText(QStringLiteral("  Night  "));
        QTest::mouseClick(frm->btnOK, Qt::LeftButton);
    });
    answer.start();
    panel->findChild<QPushButton*>(QStringLiteral("btnSaveSubtitleStyle"))->click();
    answer.stop();
    ASSERT_EQ(asked.size(), 1) << "the window asked once";
    EXPECT_FALSE(asked.first().isEmpty()) << "it offers the default name";
    ASSERT_EQ(panel->StyleTiles().size(), before + 1);
    const SubtitleStyleTile& mine = panel->StyleTiles().last();
    EXPECT_TRUE(mine.user);
    EXPECT_EQ(mine.name, QStringLiteral("Night")) << "trimmed";
    EXPECT_TRUE(QFileInfo(mine.file).isFile());
    EXPECT_TRUE(QFileInfo(GetConfigDir() + QStringLiteral("SubtitleStyle/StyleList.json")).isFile());
}

// Every shipped template names an installed font, which its text panel's font box shows; a text
// whose named font is missing shows the face it is drawn in, never a blank box.
TEST_F(TextTab, TheFontBoxShowsTheFaceEachShippedTemplateIsDrawnIn) {
    ASSERT_TRUE(openTab());
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    tx::TTextEditPanel* panel = w->TextEditPanel();
    auto* font = panel->findChild<QComboBox*>(QStringLiteral("cmbTextFont"));
    ASSERT_TRUE(font);
    auto* ok = panel->findChild<TRdImageButton*>(QStringLiteral("btnEditText_OK"));
    ASSERT_TRUE(ok);
    for (const char* name : {"two_lines", "bold_title", "boxed_note", "lower_third"}) {
        const int tile = tileNamed(QString::fromLatin1(name));
        ASSERT_GE(tile, 0) << name;
        const QList<TImageVideo*> before = itemsOf(Material_TYPE_TEXT);
        w->m_playerPanel->transport().SeekToTime(0, true);
        QTest::mouseDClick(texts()->Grid()->viewport(), Qt::LeftButton, {}, tileCentre(tile));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return itemsOf(Material_TYPE_TEXT).size() == before.size() + 1; }, 5000))
            << name;
        TImageVideo* text = nullptr;
        for (TImageVideo* i : itemsOf(Material_TYPE_TEXT))
            if (!before.contains(i))
                text = i;
        ASSERT_TRUE(text);
        EXPECT_EQ(textctrl::ParamFontName(text->ArrTextInfo.first().TextParam),
                  QStringLiteral("WenQuanYi Micro Hei"))
            << name;
        clickItem(text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsInEditStatus(); }, 5000)) << name;
        EXPECT_EQ(font->currentText(), QStringLiteral("WenQuanYi Micro Hei")) << name;
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_FALSE(panel->IsInEditStatus());
    }

    // A font that is not installed: the box names the face the text is drawn in.
    TImageVideo* text = itemsOf(Material_TYPE_TEXT).first();
    TArrTextInfo changed = text->ArrTextInfo;
    for (TTextInfo& t : changed) {
        RD_VE_TEXT_PARAM p = t.TextParam;
        textctrl::SetParamFontName(p, QStringLiteral("No Such Font Anywhere"));
        t.TextParam = p;
    }
    editor().LiveEditTexts(text, changed);
    editor().CloseLiveStep();
    clickItem(text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsInEditStatus(); }, 5000));
    EXPECT_FALSE(font->currentText().isEmpty()) << "never blank";
    EXPECT_EQ(font->currentText(), textctrl::ResolveFontFamily(QStringLiteral("No Such Font Anywhere")));
    QTest::mouseClick(ok, Qt::LeftButton);
}

// Over a project with content a template is previewed in place, at the play-head: the item that
// stands in for it shows its texts as captions of their pictures, as the added template's would.
TEST_F(TextTab, ATemplatePreviewedOverTheProjectShowsItsTexts) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    ASSERT_TRUE(openTab());
    const int two = tileNamed(QStringLiteral("two_lines"));
    ASSERT_GE(two, 0);
    w->m_playerPanel->transport().SeekToTime(0, true);
    QTest::mouseClick(texts()->Grid()->viewport(), Qt::LeftButton, {}, tileCentre(two));
    TImageVideo* preview = editor().PreviewMaterial();
    ASSERT_TRUE(preview) << "the project has content: the template is previewed in place";
    EXPECT_TRUE(itemsOf(Material_TYPE_TEXT).isEmpty()) << "nothing is added to the project";
    ASSERT_EQ(preview->TextCount(), 2);
    EXPECT_EQ(TextParamText(preview->ArrTextInfo[0].TextParam), QStringLiteral("Main Title"));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TTextInfo& t = preview->ArrTextInfo[i];
        EXPECT_TRUE(QFileInfo::exists(t.strSaveImg)) << "its picture is drawn";
        ASSERT_TRUE(vetest::captionHandle(preview, i)) << "a caption of it on the player";
        EXPECT_TRUE(vetest::captionShown(preview, i));
        // The picture is the one an added template's text gets for the player.
        const QImage drawn(t.strSaveImg);
        const QImage expected =
            textctrl::RenderTextForFrame(t.TextParam, tx::TextRectOf(t.rcPos), w->pnPlay->size(), t.nAngle);
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace TextTabTest_cpp
