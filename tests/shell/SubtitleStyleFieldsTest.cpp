// The subtitle panel's style fields through the main window: each field changes the current
// subtitle (its window, its item, the picture the player shows and the picture the export takes,
// which look alike), each recorded change is one undo step that undo and redo take back and give
// again with the fields following, and the look survives saving and reopening the project,
// applying it to all subtitles and saving it as a style preset.
#include "export/ExportPlan.h"
#include "export/ExportTextPictures.h"
#include "shell/EditingWindow.h"
#include "shell/MainMenuItems.h"
#include "text/SubtitleList.h"
#include "text/SubtitlePanel.h"
#include "text/TextStyleFields.h"
#include "textctrl/TextRender.h"
#include "widgets/MySpinEdit.h"
#include "widgets/RdImageButton.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <cmath>
#include <functional>

namespace SubtitleStyleFieldsTest_cpp {

using namespace editing;

namespace {

// What a text picture shows: the box of its ink, how much ink, the ink's mean colour and its
// strongest opacity.
struct Look {
    QRect ink;
    double inkShare = 0; // of the picture's pixels
    QColor colour;
    int maxAlpha = 0;
};

Look lookOf(const QImage& picture) {
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    Look l;
    double r = 0, g = 0, b = 0, weight = 0;
    int count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int a = qAlpha(p);
            l.maxAlpha = std::max(l.maxAlpha, a);
            if (a <= 40)
                continue;
            l.ink |= QRect(x, y, 1, 1);
            ++count;
            // Premultiplied-free mean of the colour, weighted by opacity.
            r += qRed(p) * a;
            g += qGreen(p) * a;
            b += qBlue(p) * a;
            weight += a;
        }
    l.inkShare = img.isNull() ? 0 : double(count) / (img.width() * img.height());
    if (weight > 0)
        l.colour = QColor(int(r / weight), int(g / weight), int(b / weight));
    return l;
}

struct SubtitleStyleFields : EditingWindow {
    TSubtitlePanel* panel() const { return w->SubtitlePanel(); }
    tx::TTextStyleFields* fields() const { return panel()->StyleFields(); }
    template <class T> T* field(const char* name) const {
        T* c = panel()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    // A subtitle with words put in with the T key over a 2 s clip, its row current and the style
    // tab shown; null when any of that is missing.
    TImageVideo* subtitleWithWords() {
        if (!add(fileTile(media().clip, 2 * S, false, false)))
            return nullptr;
        QTest::keyClick(w->sbOption, Qt::Key_T);
        PNewSubtitleItem row = panel()->isVisible() ? panel()->List()->CurrentRow() : nullptr;
        if (!row || !row->imgText || !w->hSubtitleWnd || !panel()->List()->Editor())
            return nullptr;
        panel()->List()->Editor()->setPlainText(QStringLiteral("Hello there"));
        QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("lblNewSubtitle_TabStyle")),
                          Qt::LeftButton);
        return panel()->IsStyleTab() ? row->imgText : nullptr;
    }
    RD_VE_TEXT_PARAM window() const {
        RD_VE_TEXT_PARAM p{};
        EXPECT_TRUE(w->hSubtitleWnd && TextWndGetTextParam(w->hSubtitleWnd, 0, &p));
        return p;
    }
    // The pictures of the subtitle as the player shows it (read back from its window, as closing
    // its row does) and as the export draws it at a 1280 x 720 frame.
    std::pair<QImage, QImage> pictures(TImageVideo* item) {
        w->SaveSubtitleInfo(item);
        const QString player = item->ArrTextInfo.first().strSaveImg;
        ex::ExportPlan plan = ex::SnapshotProject(g_ListItem, 0, QSize(1280, 720));
        ex::DrawTextsAtFrame(plan, QSize(1280, 720), folders.path());
        QString exported;
        for (const ex::PlanItem& i : plan.items)
            for (const ex::PlanText& t : i.texts)
                exported = t.strPicture;
        return {QImage(player), QImage(exported)};
    }
    void typeInto(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    void clickSwatch(const char* name) { QTest::mouseClick(field<QLabel>(name), Qt::LeftButton); }
    void click(const char* name) { QTest::mouseClick(field<TRdImageButton>(name), Qt::LeftButton); }
    void chooseFont(const QString& family) {
        auto* font = field<QComboBox>("cmbSubtitleFont");
        const int i = font->findText(family);
        ASSERT_GE(i, 0) << family.toStdString();
        font->setCurrentIndex(i);
        emit font->activated(i); // as a pick in its list
    }
    uint32_t nextColour = 0;
    void SetUp() override {
        EditingWindow::SetUp();
        // The colour dialog answers with the colour the step asks for.
        w->pickTextColour = [this](uint32_t& c) {
            c = nextColour;
            return true;
        };
    }
};

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000; // colour values: red low

} // namespace

// Every field, set through the panel as a user sets it: the window and the item take the value,
// the picture the player shows and the one the export takes both change, and both show the same
// look (ink colour and shape) at their own sizes.
TEST_F(SubtitleStyleFields, EachFieldChangesThePlayersAndTheExportsPicture) {
    TImageVideo* item = subtitleWithWords();
    ASSERT_TRUE(item);
    chooseFont(QStringLiteral("DejaVu Sans")); // a plain face to start from
    auto [player, exported] = pictures(item);
    ASSERT_FALSE(player.isNull());
    ASSERT_FALSE(exported.isNull());

    struct Step {
        const char* name;
        std::function<void()> act;
        std::function<bool(const RD_VE_TEXT_PARAM&)> took;
    };
    // The size first: at the size the preset gives, the player's small picture has words a few
    // pixels high, whose shape its rounding changes.
    const Step steps[] = {
        {"size", [&] { typeInto(field<TMySpinEdit>("edFontSize_Subtitle"), QStringLiteral("60")); },
         [](const RD_VE_TEXT_PARAM& p) { return p.nFontSize == 60; }},
        {"font", [&] { chooseFont(QStringLiteral("DejaVu Serif")); },
         [](const RD_VE_TEXT_PARAM& p) {
             return textctrl::ParamFontName(p) == QStringLiteral("DejaVu Serif");
         }},
        {"text colour",
         [&] {
             nextColour = kRed;
             clickSwatch("pnColorSubtitle");
         },
         [](const RD_VE_TEXT_PARAM& p) { return p.clrText == kRed; }},
        {"bold", [&] { click("btnBold_Subtitle"); }, [](const RD_VE_TEXT_PARAM& p) { return p.nBold == 1; }},
        {"italic", [&] { click("btnItalic_Subtitle"); },
         [](const RD_VE_TEXT_PARAM& p) { return p.nItalic == 1; }},
        {"underline", [&] { click("btnUnderLine_Subtitle"); },
         [](const RD_VE_TEXT_PARAM& p) { return p.nUnderLine == 1; }},
        {"stroke size", [&] { typeInto(field<TMySpinEdit>("edStrokeSize_Subtitle"), QStringLiteral("8")); },
         [](const RD_VE_TEXT_PARAM& p) { return p.nStrokeSize == 8; }},
        {"stroke colour",
         [&] {
             nextColour = kGreen;
             clickSwatch("pnColorStroke_Subtitle");
         },
         [](const RD_VE_TEXT_PARAM& p) { return p.clrStroke == kGreen; }},
        {"shadow", [&] { click("chkShadow_Subtitle"); },
         [&](const RD_VE_TEXT_PARAM& p) {
             return p.nShadow == fields()->chkShadow->property("Tag").toInt();
         }},
        {"shadow colour",
         [&] {
             if (fields()->chkShadow->property("Tag").toInt() == 0)
                 click("chkShadow_Subtitle"); // its colour takes a click only while the shadow is on
             nextColour = kBlue;
             clickSwatch("pnColorShadow_Subtitle");
         },
         [](const RD_VE_TEXT_PARAM& p) { return p.nShadow == 1 && p.clrShadow == kBlue; }},
        {"opacity",
         [&] {
             auto* box = field<QLineEdit>("editSubtitleTrans");
             typeInto(box, QStringLiteral("40"));
             QTest::keyClick(box, Qt::Key_Return);
         },
         [](const RD_VE_TEXT_PARAM& p) { return std::abs(p.dbTranspancy - 0.4) < 1e-9; }},
        {"vertical alignment", [&] { click("btnAlignmentVert_Top_Subtitle"); },
         [](const RD_VE_TEXT_PARAM& p) { return p.nVertical == 1 && p.nAlignment == 0; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_TRUE(step.took(window())) << "the window shows it";
        EXPECT_TRUE(step.took(item->ArrTextInfo.first().TextParam)) << "the item keeps it";
        auto [p2, e2] = pictures(item);
        ASSERT_FALSE(p2.isNull());
        ASSERT_FALSE(e2.isNull());
        EXPECT_NE(p2, player) << "the player's picture changed";
        EXPECT_NE(e2, exported) << "the export's picture changed";
        // The player's picture and the export's show one look at their two sizes.
        const Look lp = lookOf(p2), le = lookOf(e2);
        ASSERT_FALSE(lp.ink.isEmpty());
        ASSERT_FALSE(le.ink.isEmpty());
        EXPECT_NEAR(double(lp.ink.width()) / lp.ink.height(), double(le.ink.width()) / le.ink.height(),
                    0.15 * double(le.ink.width()) / le.ink.height());
        EXPECT_NEAR(lp.colour.red(), le.colour.red(), 40);
        EXPECT_NEAR(lp.colour.green(), le.colour.green(), 40);
        EXPECT_NEAR(lp.colour.blue(), le.colour.blue(), 40);
        EXPECT_NEAR(lp.maxAlpha, le.maxAlpha, 20);
        player = p2;
        exported = e2;
    }
    // The last look as the steps made it: red words edged in green at 40 % opacity, one above
    // the other.
    const Look last = lookOf(exported);
    EXPECT_LT(last.maxAlpha, 0.5 * 255);
    EXPECT_GT(last.ink.height(), 2 * last.ink.width()) << "written top to bottom";
}

// Each recorded change is one undo step; the opacity typed into its box joins the step before it;
// an alignment already in effect records none. Undo and redo from the main window take the
// subtitle back and forth and the fields show what the subtitle has.
TEST_F(SubtitleStyleFields, UndoAndRedoTakeEachChangeBackAndTheFieldsFollow) {
    TImageVideo* item = subtitleWithWords();
    ASSERT_TRUE(item);
    const RD_VE_TEXT_PARAM start = window();
    ASSERT_EQ(start.nBold, 0);
    w->SaveSubtitleInfo(item);
    editor().CloseLiveStep(); // the typed words are a step of their own
    const size_t steps = editor().g_ListAction.size();

    click("btnBold_Subtitle");
    auto* box = field<QLineEdit>("editSubtitleTrans");
    typeInto(box, QStringLiteral("50"));
    QTest::keyClick(box, Qt::Key_Return);
    click("btnAlignment_Center_Subtitle"); // already in effect
    click("btnItalic_Subtitle");
    w->SaveSubtitleInfo(item);
    editor().CloseLiveStep();
    EXPECT_EQ(editor().g_ListAction.size(), steps + 2) << "bold with the opacity, then italic";

    w->OnMenuCommand(menus::Command::Undo);
    RD_VE_TEXT_PARAM p = window();
    EXPECT_EQ(p.nItalic, 0);
    EXPECT_EQ(p.nBold, 1);
    EXPECT_EQ(fields()->btnItalic->property("Tag").toInt(), 0) << "the field follows";
    EXPECT_EQ(fields()->btnBold->property("Tag").toInt(), 1);
    EXPECT_EQ(fields()->tbTrans->value(), 50);

    w->OnMenuCommand(menus::Command::Undo);
    p = window();
    EXPECT_EQ(p.nBold, 0);
    EXPECT_DOUBLE_EQ(p.dbTranspancy, start.dbTranspancy);
    EXPECT_EQ(fields()->btnBold->property("Tag").toInt(), 0);
    EXPECT_EQ(fields()->tbTrans->value(), int(std::lround(start.dbTranspancy * 100)));
    EXPECT_EQ(item->ArrTextInfo.first().TextParam.nBold, 0);

    w->OnMenuCommand(menus::Command::Redo);
    w->OnMenuCommand(menus::Command::Redo);
    p = window();
    EXPECT_EQ(p.nBold, 1);
    EXPECT_EQ(p.nItalic, 1);
    EXPECT_DOUBLE_EQ(p.dbTranspancy, 0.5);
    EXPECT_EQ(fields()->btnItalic->property("Tag").toInt(), 1);
    EXPECT_EQ(fields()->tbTrans->value(), 50);
}

// The look chosen in the fields is kept by the project file, goes onto every subtitle with
// "apply to all", and is kept by a style saved as a preset, which gives it to another subtitle.
TEST_F(SubtitleStyleFields, TheLookIsSavedAppliedToAllAndKeptByAPreset) {
    MessageBoxAnswerer boxes;
    TImageVideo* first = subtitleWithWords();
    ASSERT_TRUE(first);
    chooseFont(QStringLiteral("DejaVu Serif"));
    nextColour = kRed;
    clickSwatch("pnColorSubtitle");
    typeInto(field<TMySpinEdit>("edStrokeSize_Subtitle"), QStringLiteral("5"));
    if (fields()->chkShadow->property("Tag").toInt() == 0)
        click("chkShadow_Subtitle");
    nextColour = kBlue;
    clickSwatch("pnColorShadow_Subtitle");
    click("btnUnderLine_Subtitle");
    const RD_VE_TEXT_PARAM look = window();
    auto same = [&](const RD_VE_TEXT_PARAM& p) {
        return textctrl::ParamFontName(p) == QStringLiteral("DejaVu Serif") && p.clrText == kRed &&
               p.nStrokeSize == 5 && p.nShadow == 1 && p.clrShadow == kBlue && p.nUnderLine == 1 &&
               p.nFontSize == look.nFontSize;
    };
    ASSERT_TRUE(same(look));

    // Saved as a preset, then a second subtitle takes that preset's tile.
    w->subtitleStyleName = [] { return QStringLiteral("mine"); };
    panel()->findChild<QPushButton*>(QStringLiteral("btnSaveSubtitleStyle"))->click();
    const QList<SubtitleStyleTile>& tiles = panel()->StyleTiles();
    ASSERT_FALSE(tiles.isEmpty());
    ASSERT_TRUE(tiles.last().user);
    panel()->findChild<QPushButton*>(QStringLiteral("btnAddNewSubtitleInEdit"))->click();
    TImageVideo* second = panel()->List()->CurrentRow()->imgText;
    ASSERT_NE(second, first);
    panel()->List()->Editor()->setPlainText(QStringLiteral("Second words"));
    EXPECT_FALSE(same(window())) << "a new subtitle starts from its own style";
    w->SubtitleStyleClicked(int(tiles.size()) - 1);
    EXPECT_TRUE(same(window())) << "the preset gives the look back";
    EXPECT_EQ(fields()->cmbFont->currentText(), QStringLiteral("DejaVu Serif")) << "the fields follow";
    EXPECT_EQ(fields()->pnColorShadow->property("colour").toUInt(), kBlue);

    // Apply to all from a third subtitle: the preset's look, then green and bold. Every subtitle
    // takes it and keeps its words.
    panel()->findChild<QPushButton*>(QStringLiteral("btnAddNewSubtitleInEdit"))->click();
    TImageVideo* third = panel()->List()->CurrentRow()->imgText;
    panel()->List()->Editor()->setPlainText(QStringLiteral("Third"));
    panel()->ShowStyleTab();
    w->SubtitleStyleClicked(int(tiles.size()) - 1);
    nextColour = kGreen;
    clickSwatch("pnColorSubtitle");
    click("btnBold_Subtitle");
    const RD_VE_TEXT_PARAM applied = window();
    auto asApplied = [&](const RD_VE_TEXT_PARAM& p) {
        return textctrl::ParamFontName(p) == QStringLiteral("DejaVu Serif") && p.clrText == kGreen &&
               p.nBold == 1 && p.nStrokeSize == 5 && p.nShadow == 1 && p.clrShadow == kBlue &&
               p.nUnderLine == 1 && p.nFontSize == applied.nFontSize;
    };
    ASSERT_TRUE(asApplied(applied));
    ASSERT_TRUE(panel()->ApplyToAllButton()->isEnabled());
    panel()->ApplyToAllButton()->click();
    for (TImageVideo* i : {first, second, third})
        EXPECT_TRUE(asApplied(i->ArrTextInfo.first().TextParam));
    EXPECT_EQ(TextParamText(first->ArrTextInfo.first().TextParam), QStringLiteral("Hello there"))
        << "each keeps its words";

    // Saved and opened again: the look is the project's.
    w->btnAddNewSubtitle_OKClick();
    const QString project = folders.path() + QStringLiteral("/look.pve");
    ASSERT_TRUE(w->SaveProjectAs(project));
    ASSERT_TRUE(w->OpenProjectFile(project));
    const QList<TImageVideo*> subs = itemsOf(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(subs.size(), 3);
    for (TImageVideo* i : subs)
        EXPECT_TRUE(asApplied(i->ArrTextInfo.first().TextParam));
    // Opened for editing, the fields show it.
    w->OpenSubtitleForEditing(subs.first());
    EXPECT_EQ(fields()->cmbFont->currentText(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(fields()->pnColorText->property("colour").toUInt(), kGreen);
    EXPECT_EQ(fields()->edStrokeSize->text(), QStringLiteral("5"));
    EXPECT_EQ(fields()->btnUnderLine->property("Tag").toInt(), 1);
}

} // namespace SubtitleStyleFieldsTest_cpp
