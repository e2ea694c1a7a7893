// The text panel on its own: a text item's windows over a player-sized widget, the fields filled
// from the focused text and pushed back into its window, Reset and Cancel.
#include "text/TextEditPanel.h"
#include "support/QtTestApp.h"
#include "text/TextImages.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"
#include "widgets/MySpinEdit.h"
#include "widgets/RdImageButton.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

namespace TextEditPanelTest_cpp {

using namespace tx;

// A selected index inside the list wins even when that text is a box (type 1), as {0, 1, 0} with 1
// selected gives 1. Any other index falls back to the last text of type 0: {0, 0, 1} with 9
// selected gives 1. With no plain text, or no texts at all, the answer is -1.
TEST(TextEditRules, TheFocusGoesToTheSelectedOrElseTheLastPlainText) {
    // Builds a list in which only nType is set, the one field these cases vary.
    auto texts = [](std::initializer_list<int> types) {
        TArrTextInfo out;
        for (int t : types) {
            TTextInfo info;
            info.TextParam.nType = t;
            out.append(info);
        }
        return out;
    };
    struct Case {
        TArrTextInfo texts;
        int selected, focus;
    } const cases[] = {
        {texts({0, 1, 0}), 5, 2}, {texts({0, 1, 0}), -1, 2}, {texts({0, 1, 0}), 1, 1},
        {texts({0, 0, 1}), 9, 1}, {texts({1, 1}), 3, -1},    {texts({}), 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusCandidate(c.texts, c.selected), c.focus)
            << c.texts.size() << " texts, selected " << c.selected;
}

namespace {

// The two texts differ in size, weight and alignment, so a field still showing the other text's
// value is noticed.
const QByteArray kStyle = R"({"ver":1,"texts":[
 {"text":"Title","style":{"fontSize":64,"fontColor":[255,255,255],"strokeWidth":2,"showRect":[0.1,0.1,0.9,0.3]}},
 {"text":"Small","style":{"fontSize":30,"bold":1,"alignment":"right","showRect":[0.2,0.6,0.8,0.8]}}]})";

// Stands in for the editor around the panel. The panel reaches the text windows through the hooks
// and shares h and index with this fixture, so a test can read either to see what the panel did.
// The windows live on player and the panel on pnEdit, both children of host.
struct TextEditPanel : ::testing::Test {
    void SetUp() override {
        EnsureTestApp();
        style = dir.filePath(QStringLiteral("style.json"));
        QFile f(style);
        f.open(QIODevice::WriteOnly);
        f.write(kStyle);
        // Closed here because the style is read again further down, while f is still in scope and
        // could hold unwritten bytes.
        f.close();
        host.resize(900, 700);
        pnEdit = new QWidget(&host);
        pnEdit->setGeometry(0, 0, 420, 700);
        player = new QWidget(&host);
        player->setGeometry(430, 0, 460, 260);
        player->setStyleSheet(QStringLiteral("background:#000;"));
        host.show();
        item.SetstrMaterialPath(style);
        item.SetMaterialType(Material_TYPE_TEXT);
        TextRenderPlace place;
        place.windowSize = player->size();
        place.folder = dir.filePath(QStringLiteral("work"));
        // Fills the item's own texts from the style file. The hooks and the panel work from these,
        // so they have to be there before a test opens the item.
        ASSERT_TRUE(GetTextDefaultImage(item, place, QString(), false, item.ArrTextInfo));

        TTextEditPanel::Hooks hooks;
        // Called when the panel opens an item. The lambda reads panel through this at that moment,
        // which is why it can be set up before the panel is created below. Returning false reports
        // that no windows could be made.
        hooks.createWindows = [this](TImageVideo* it) {
            h = CreateTextWnd(player, player->width(), player->height(), it->strMaterialPath(), 0, 0);
            if (!h)
                return false;
            // The windows are built from the style file, so the item's stored parameters are
            // pushed over them; otherwise edits made to the item before opening would be missing.
            for (int i = 0; i < it->TextCount(); ++i)
                TextWndUpdateTextParam(h, i, it->ArrTextInfo[i].TextParam);
            const int focus = FocusCandidate(it->ArrTextInfo, it->FSelectedTextIndex);
            TextWndSetFocusStatus(h, focus, 1);
            // The window's focus mark and the panel's fields are set separately, so both have to
            // be told the same index. A -1 goes through as well and means no text has the focus.
            panel->TextWndFocused(focus);
            return true;
        };
        hooks.destroyWindows = [this] {
            // Clearing h after the windows are gone lets a test see that they were closed and
            // keeps a stale handle out of later calls.
            DestoryTextWnd(h);
            h = nullptr;
        };
        hooks.saveTexts = [this](TArrTextInfo& texts) {
            SaveTextInfo(h, texts, QSize(1280, 720), dir.filePath(QStringLiteral("work")));
        };
        // A fixed list makes the panel independent of the fonts installed on the machine.
        hooks.fonts = [] { return QStringList{QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Serif")}; };
        panel = new TTextEditPanel(pnEdit, h, index, hooks);
    }
    // Looks a control up by its object name. A missing one is reported with that name, which a
    // bare null pointer wouldn't tell.
    template <class T> T* child(const char* name) const {
        T* c = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    // Reads from the text window, not from the item, so a check on it shows that an edit in the
    // fields got through to the window.
    RD_VE_TEXT_PARAM param(int i) const {
        RD_VE_TEXT_PARAM p{};
        TextWndGetTextParam(h, i, &p);
        return p;
    }
    // Sends real key presses, so the field's own input handling and limits run. Selecting
    // everything first makes the digits replace the old number instead of joining it.
    void typeSize(const QString& text) {
        auto* e = child<TMySpinEdit>("edFontSize");
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    QTemporaryDir dir;
    QString style;
    QWidget host;
    QWidget* pnEdit = nullptr;
    QWidget* player = nullptr;
    TImageVideo item;
    HTEXTWND h = nullptr;
    int index = -1;
    TTextEditPanel* panel = nullptr;
};

} // namespace

TEST_F(TextEditPanel, FieldsFollowTheFocusedTextAndPushIntoItsWindow) {
    // Selects the second text, which the createWindows hook turns into the focus.
    item.FSelectedTextIndex = 1;
    panel->SetTextInVideoEditInfo(&item);
    ASSERT_TRUE(panel->IsInEditStatus());
    ASSERT_TRUE(h);
    EXPECT_EQ(panel->geometry(), pnEdit->rect());
    EXPECT_EQ(index, 1);
    auto* memo = child<QPlainTextEdit>("mmText");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Small"));
    EXPECT_EQ(child<TMySpinEdit>("edFontSize")->text(), QStringLiteral("30"));
    // The Tag property holds a button's on or off state: 1 is pressed.
    EXPECT_EQ(child<TRdImageButton>("btnBold")->property("Tag").toInt(), 1);
    EXPECT_EQ(child<TRdImageButton>("btnAlignment_Right")->property("Tag").toInt(), 1);
    EXPECT_EQ(child<QSlider>("tbTextTrans")->value(), 100);

    // The other window takes the focus: the fields follow it, and nothing was pushed on the way.
    TextWndSetFocusStatus(h, 0, 1);
    panel->TextWndFocused(0);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Title"));
    EXPECT_EQ(child<TMySpinEdit>("edFontSize")->text(), QStringLiteral("64"));
    EXPECT_EQ(child<TMySpinEdit>("edStrokeSize")->text(), QStringLiteral("2"));
    // The fields were just refilled with the first text's values. If filling them counted as an
    // edit, the second window would have taken 64 and lost its bold.
    EXPECT_EQ(param(1).nFontSize, 30);
    EXPECT_EQ(param(1).nBold, 1);

    // Sizes are held between 1 and 150, in the field as in the window: 200 becomes 150, and 0
    // becomes 1.
    typeSize(QStringLiteral("200"));
    EXPECT_EQ(child<TMySpinEdit>("edFontSize")->text(), QStringLiteral("150"));
    EXPECT_EQ(param(0).nFontSize, 150);
    typeSize(QStringLiteral("0"));
    EXPECT_EQ(param(0).nFontSize, 1);
    QTest::mouseClick(child<TRdImageButton>("btnItalic"), Qt::LeftButton);
    EXPECT_EQ(param(0).nItalic, 1);
    child<QSlider>("tbRotateText")->setValue(30);
    EXPECT_EQ(TextWndGetAngle(h, 0), 30);
    EXPECT_EQ(child<QLineEdit>("editRotateText")->text(), QStringLiteral("30°"));
    auto* opacityBox = child<QLineEdit>("editTextTrans");
    opacityBox->setText(QStringLiteral("250"));
    // Setting the text from code doesn't raise editingFinished, so the signal that ends a typed
    // entry is sent by hand.
    emit opacityBox->editingFinished();
    EXPECT_EQ(child<QSlider>("tbTextTrans")->value(), 100) << "typed values are clamped";
    opacityBox->setText(QStringLiteral("40"));
    emit opacityBox->editingFinished();
    // The box and slider count in percent and the window in fractions, so 40 becomes 0.4.
    EXPECT_DOUBLE_EQ(param(0).dbTranspancy, 0.4);

    // Shots for a person to look at when VANTELO_TEXT_SHOTS names a folder.
    if (const QByteArray shots = qgetenv("VANTELO_TEXT_SHOTS"); !shots.isEmpty())
        host.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/text-panel.png"));

    // Reset: the focused text's first-read values, in the fields and the window.
    QTest::mouseClick(child<TRdImageButton>("btnEditText_Reset"), Qt::LeftButton);
    EXPECT_EQ(param(0).nFontSize, 64);
    EXPECT_EQ(param(0).nItalic, 0);
    EXPECT_DOUBLE_EQ(param(0).dbTranspancy, 1.0);
    EXPECT_EQ(child<TMySpinEdit>("edFontSize")->text(), QStringLiteral("64"));
    EXPECT_EQ(child<QSlider>("tbTextTrans")->value(), 100);
    // The angle is reset too, though it is kept apart from the text parameters.
    EXPECT_EQ(TextWndGetAngle(h, 0), 0);

    // Cancel: the texts of the moment of opening; the windows go.
    typeSize(QStringLiteral("90"));
    // The 90 typed just before is in the window only. Cancel throws it away with the windows, and
    // the item still has 64.
    panel->btnEditText_CancelClick();
    EXPECT_FALSE(panel->IsInEditStatus());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(item.ArrTextInfo.at(0).TextParam.nFontSize, 64);
}

// With the focus at -1, a click or slider move changes the control itself but has no window to go
// to. Reset must do nothing, and OK must still close the windows.
TEST_F(TextEditPanel, WithNoFocusedTextTheFieldsChangeOnlyTheirOwnDisplay) {
    for (TTextInfo& t : item.ArrTextInfo)
        t.TextParam.nType = 1; // boxes only: no plain text to focus
    // Both texts are boxes now, so an index of -1 leaves FocusCandidate nothing to fall back on.
    item.FSelectedTextIndex = -1;
    panel->SetTextInVideoEditInfo(&item);
    ASSERT_TRUE(h);
    EXPECT_EQ(index, -1);
    const RD_VE_TEXT_PARAM before = param(0);
    QTest::mouseClick(child<TRdImageButton>("btnBold"), Qt::LeftButton);
    child<QSlider>("tbTextTrans")->setValue(20);
    RD_VE_TEXT_PARAM now = param(0);
    // Compares the whole structure, so a change to any field is caught, not just to bold or
    // opacity.
    EXPECT_EQ(std::memcmp(&before, &now, sizeof before), 0);
    EXPECT_EQ(child<TRdImageButton>("btnBold")->property("Tag").toInt(), 1);
    panel->btnEditText_ResetClick(); // nothing focused: nothing to reset
    now = param(0);
    EXPECT_EQ(std::memcmp(&before, &now, sizeof before), 0);
    panel->btnEditText_OKClick();
    EXPECT_EQ(h, nullptr);
}

} // namespace TextEditPanelTest_cpp
