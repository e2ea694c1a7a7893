// The text library tab without a catalogue server: its two subtitle buttons, the text templates
// that ship with the program (previewed with their own texts, put on the timeline, styled and given
// an effect), and what inserting a subtitle does to its timeline block and to the project's length.
// A title set to no effect stands whole from its first frame in the player, the export and the
// project opened again.
#include "ExportDialogDriver.h"
#include "core/FolderUtils.h"
#include "engine/SinglePreview.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialPanel.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerPanel.h"
#include "shell/EditingWindow.h"
#include "support/EngineHandles.h"
#include "support/FileDialogAnswer.h"
#include "support/OutputProbe.h"
#include "text/SetUserSubtitleStyleFrm.h"
#include "text/SubtitleList.h"
#include "text/SubtitlePanel.h"
#include "text/TextEditPanel.h"
#include "text/TextImageRules.h"
#include "textctrl/TextFonts.h"
#include "textctrl/TextRender.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/MySpinEdit.h"
#include "widgets/RdImageButton.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <cmath>
#include <functional>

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
    // A template tile double-clicked: its text item, added at the play head.
    TImageVideo* addTemplate(const QString& name) {
        const int tile = tileNamed(name);
        if (tile < 0)
            return nullptr;
        const QList<TImageVideo*> before = itemsOf(Material_TYPE_TEXT);
        QTest::mouseDClick(texts()->Grid()->viewport(), Qt::LeftButton, {}, tileCentre(tile));
        if (!QTest::qWaitFor([&] { return itemsOf(Material_TYPE_TEXT).size() == before.size() + 1; }, 5000))
            return nullptr;
        for (TImageVideo* i : itemsOf(Material_TYPE_TEXT))
            if (!before.contains(i))
                return i;
        return nullptr;
    }
    // The paused player's picture at a time, drawn anew (sought from a neighbouring time first).
    QImage playerAt(int64_t t) {
        auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
        if (!player)
            return {};
        for (int64_t at : {t + 200000, t}) {
            w->m_playerPanel->transport().SeekToTime(at, true);
            if (!QTest::qWaitFor([&] { return player->frameTime() == at; }, 10000))
                return {};
        }
        return player->frame().copy();
    }
};

// The mean colour of a rectangle given in fractions of the picture.
std::array<double, 3> meanColour(const QImage& image, const QRectF& part) {
    if (image.isNull())
        return {-1000, -1000, -1000}; // apart from every colour
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect r(int(part.left() * rgb.width()), int(part.top() * rgb.height()),
                  std::max(1, int(part.width() * rgb.width())),
                  std::max(1, int(part.height() * rgb.height())));
    std::array<double, 3> sum{0, 0, 0};
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
            ++n;
        }
    for (double& c : sum)
        c /= std::max(1, n);
    return sum;
}

double colourDistance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    double d = 0;
    for (int c = 0; c < 3; ++c)
        d = std::max(d, std::abs(a[c] - b[c]));
    return d;
}

QImage fileFrameAt(const std::string& file, int64_t t) {
    int fw = 0, fh = 0;
    const std::vector<uint8_t> bgra = vetest::pictureAt(file, double(t) / S, fw, fh);
    return bgra.empty() ? QImage() : QImage(bgra.data(), fw, fh, fw * 4, QImage::Format_ARGB32).copy();
}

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

// A template whose style fades it in and out ("Boxed note": the fade, and fade times of its own),
// set to no effect on the effect tab: over a red picture its box is there at full strength at the
// item's first frame, half a second in and its last frame, as in its middle, in the paused player,
// in the exported file and in the project saved and opened again. Kept with its fade, the same
// measure finds its first frame without the box.
TEST_F(TextTab, ATitleSetToNoEffectIsWholeFromItsFirstFrameToItsLast) {
    MessageBoxAnswerer answers;
    constexpr int64_t kPicture = 8 * S;
    ASSERT_TRUE(add(fileTile(media().picture, kPicture, false, true)));
    ASSERT_TRUE(openTab());
    w->m_playerPanel->transport().SeekToTime(0, true);
    TImageVideo* text = addTemplate(QStringLiteral("boxed_note"));
    ASSERT_TRUE(text);
    ASSERT_EQ(text->TextCount(), 1);
    ASSERT_EQ(text->ArrTextInfo[0].nAnimation, 1) << "the template comes with the fade";
    const int64_t start = text->VideoItemInfo().nStartTimeLine, end = text->VideoItemInfo().nEndTimeLine;
    ASSERT_EQ(start, 0);
    ASSERT_GT(end, 2 * S);
    const int64_t after = end + S / 2; // the picture alone
    ASSERT_LT(after, kPicture);
    const int64_t middle = (start + end) / 2;
    // The added title opens in the text panel; OK keeps it as its template made it.
    tx::TTextEditPanel* panel = w->TextEditPanel();
    auto* ok = panel->findChild<TRdImageButton*>(QStringLiteral("btnEditText_OK"));
    ASSERT_TRUE(ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsInEditStatus(); }, 5000));
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_FALSE(panel->IsInEditStatus());
    // Inside the text's box, clear of its edges.
    const SLIDE_RECT rc = text->ArrTextInfo[0].rcPos;
    const QRectF all(rc.Left, rc.Top, rc.Right - rc.Left, rc.Bottom - rc.Top);
    const QRectF box =
        all.adjusted(all.width() * 0.15, all.height() * 0.2, -all.width() * 0.15, -all.height() * 0.2);
    ASSERT_GT(box.width(), 0.1);
    // The box at full strength at the item's first frame, half a second in and at its last frame:
    // as in its middle, which is well apart from the red picture behind it.
    constexpr double kSame = 16, kApart = 60;
    const int64_t lastFrame = end - 40000; // the project runs at 25 frames a second
    auto expectWhole = [&](const char* where, const std::function<QImage(int64_t)>& frameAt) {
        const std::array<double, 3> mid = meanColour(frameAt(middle), box);
        ASSERT_GT(colourDistance(mid, meanColour(frameAt(after), box)), kApart)
            << where << ": the box is drawn in the middle";
        for (const int64_t t : {start, start + S / 2, lastFrame})
            EXPECT_LT(colourDistance(meanColour(frameAt(t), box), mid), kSame) << where << " at " << t;
    };
    const auto player = [&](int64_t t) { return playerAt(t); };

    // The template's own fade: its first frame shows the picture behind it, not the box.
    const std::array<double, 3> fadingMiddle = meanColour(playerAt(middle), box);
    ASSERT_GT(colourDistance(fadingMiddle, meanColour(playerAt(after), box)), kApart);
    EXPECT_GT(colourDistance(meanColour(playerAt(start), box), fadingMiddle), kApart)
        << "the fade starts from nothing";

    // "None" on the effect tab (the play head out of the way of the click).
    w->m_playerPanel->transport().SeekToTime(start, true);
    clickItem(text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->IsInEditStatus(); }, 5000));
    QTest::mouseClick(panel->findChild<QLabel*>(QStringLiteral("lblEditText_TabEffect")), Qt::LeftButton);
    QWidget* none = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            none = panel->findChild<QWidget*>(QStringLiteral("TextEffectTile0"));
            return none && none->isVisible();
        },
        5000));
    QTest::mouseClick(none, Qt::LeftButton);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_FALSE(panel->IsInEditStatus());
    ASSERT_EQ(text->ArrTextInfo[0].nAnimation, 0);
    expectWhole("player", player);

    // The exported file.
    const QString folder = folders.path() + QStringLiteral("/Exports/");
    QDir().mkpath(folder);
    ASSERT_EQ(editing::ExportFromWindow(w, folder, QStringLiteral("none"), QSize(320, 180)), 1);
    const std::string file = (folder + QStringLiteral("none.mp4")).toStdString();
    const vetest::OutputInfo info = vetest::probeOutput(file);
    ASSERT_TRUE(info.opened);
    ASSERT_NEAR(info.fps, 25.0, 0.01);
    expectWhole("file", [&](int64_t t) { return fileFrameAt(file, t); });

    // Saved and opened again.
    ASSERT_TRUE(w->SaveProjectAs(folders.path() + QStringLiteral("/none-title")));
    ASSERT_TRUE(w->OpenProjectFile(g_strProjectFile));
    ASSERT_EQ(itemsOf(Material_TYPE_TEXT).size(), 1);
    TImageVideo* opened = itemsOf(Material_TYPE_TEXT).first();
    EXPECT_EQ(opened->ArrTextInfo[0].nAnimation, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vetest::captionShown(opened, 0); }, 10000));
    expectWhole("opened again", player);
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
