// Text items' texts from style files, rendered to their two pictures and read back from windows.
#include "text/TextImages.h"
#include "support/QtTestApp.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace TextImagesTest_cpp {

namespace {

// One text of each kind the tests need: a plain one well inside the picture, a box (type 1), and
// one whose bottom at 1.2 runs past the lower edge and which gives no text size.
const QByteArray kStyle = R"({"ver":1,"texts":[
 {"text":"Upper","style":{"fontSize":40,"showRect":[0.1,0.1,0.9,0.3]}},
 {"text":"Box","type":1,"rectColor":[255,255,0],"style":{"showRect":[0.3,0.5,0.5,0.7]}},
 {"text":"Low","style":{"showRect":[0.2,0.9,0.6,1.2]}}]})";

// Holds one style file, a hidden parent widget and a folder for pictures. The widget's 640 × 360
// is the reference for the small pictures, so the expected pixel sizes below depend on it.
struct TextImages : ::testing::Test {
    void SetUp() override {
        EnsureTestApp();
        style = dir.filePath(QStringLiteral("style.json"));
        QFile f(style);
        f.open(QIODevice::WriteOnly);
        f.write(kStyle);
        f.close();
        hidden.resize(640, 360);
        place.hiddenParent = &hidden;
        // This folder isn't created here; the rendering has to make it before saving the first
        // picture.
        place.folder = dir.filePath(QStringLiteral("work"));
        item.SetstrMaterialPath(style);
        item.SetMaterialType(Material_TYPE_TEXT);
    }
    QTemporaryDir dir;
    QString style;
    QWidget hidden;
    tx::TextRenderPlace place;
    TImageVideo item;
};

} // namespace

TEST_F(TextImages, DefaultTextsComeFromTheStyleFile) {
    TArrTextInfo texts;
    int selected = -1;
    // The item is no subtitle, so the default text passed here is ignored and "Upper" from the
    // file stays.
    ASSERT_TRUE(tx::GetTextDefaultImage(item, place, QStringLiteral("Subtitle"), true, texts, &selected));
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(item.ArrTextInfo.isEmpty()) << "the item is only read";
    const TTextInfo& t0 = texts.at(0);
    EXPECT_EQ(TextParamText(t0.TextParam), QStringLiteral("Upper"));
    EXPECT_EQ(t0.strDefaultText, QStringLiteral("Upper"));
    EXPECT_TRUE(t0.bEdit);
    EXPECT_FLOAT_EQ(t0.rcPos.Top, 0.1f);
    EXPECT_EQ(textctrl::ParamFontName(t0.TextParam), QStringLiteral("微软雅黑"));
    // nIndex is the text's place in the style file. Rendering uses it later to find the window
    // that belongs to the text.
    EXPECT_EQ(texts.at(2).TextParam.nIndex, 2);
    EXPECT_EQ(selected, 2) << "the first plain text past text 0 (text 1 is a box)";

    // A subtitle item takes its default text.
    TImageVideo sub;
    sub.SetstrMaterialPath(style);
    // The "sub" type is what makes the default line replace the file's own words.
    sub.SetstrMaterialType(QStringLiteral("sub"));
    TArrTextInfo subTexts;
    ASSERT_TRUE(tx::GetTextDefaultImage(sub, place, QStringLiteral("Default line"), false, subTexts));
    EXPECT_EQ(TextParamText(subTexts.at(0).TextParam), QStringLiteral("Default line"));
    EXPECT_EQ(textctrl::ParamFontName(subTexts.at(0).TextParam), QString());

    // A missing file reads nothing and leaves what it was given.
    TImageVideo missing;
    missing.SetstrMaterialPath(dir.filePath(QStringLiteral("none.json")));
    TArrTextInfo kept = texts;
    // An arbitrary value other than the usual -1, so that a reset of the selection on failure
    // would be noticed.
    int keptSelected = 7;
    EXPECT_FALSE(tx::GetTextDefaultImage(missing, place, QString(), false, kept, &keptSelected));
    EXPECT_EQ(kept.size(), 3);
    EXPECT_EQ(keptSelected, 7);
}

TEST_F(TextImages, OneTextRendersToTwoPicturesAndUnplacedOversizedTextsGoToTheFoot) {
    TArrTextInfo texts;
    ASSERT_TRUE(tx::GetTextDefaultImage(item, place, QString(), false, texts));
    TTextInfo upper = texts.at(0);
    upper.TextParam.nFontSize = 50; // an edit: pushed into the window before rendering
    QString big;
    const QString small = tx::GetTextImage(place, style, upper, big, 1920, 1080);
    ASSERT_FALSE(small.isEmpty());
    // The small picture covers the text's rectangle on the hidden parent, not the whole frame.
    EXPECT_EQ(QImageReader(small).size(), QSize(512, 72)); // 0.8 × 640, 0.2 × 360
    EXPECT_EQ(QImageReader(big).size(), QSize(1536, 216)); // the same rectangle on 1920 × 1080

    TTextInfo low = texts.at(2);
    // An all-zero rectangle means unplaced. The place then comes from the style file, 0.9 to 1.2,
    // which is too low and too tall, so it ends up on the foot strip. The result is written back
    // into rcPos.
    low.rcPos = SLIDE_RECT{0, 0, 0, 0}; // unplaced
    QString none;
    ASSERT_FALSE(tx::GetTextImage(place, style, low, none, 0, 0).isEmpty());
    EXPECT_TRUE(none.isEmpty()); // no size: no large picture
    EXPECT_FLOAT_EQ(low.rcPos.Top, 0.9f);
    EXPECT_FLOAT_EQ(low.rcPos.Bottom, 1.0f);

    TTextInfo beyond = upper;
    // The file has three texts, so index 7 has no window and the result is an empty name, the same
    // as for a missing style file.
    beyond.TextParam.nIndex = 7;
    EXPECT_TRUE(tx::GetTextImage(place, style, beyond, none, 0, 0).isEmpty());
    EXPECT_TRUE(tx::GetTextImage(place, dir.filePath(QStringLiteral("x.json")), upper, none, 0, 0).isEmpty());
}

TEST_F(TextImages, TwoRendersInOneMillisecondGiveTwoFilesAndSupersededOnesGo) {
    TArrTextInfo texts;
    ASSERT_TRUE(tx::GetTextDefaultImage(item, place, QString(), false, texts));
    // An exact copy, so both renders get the same input and only the naming can keep their files
    // apart.
    TTextInfo a = texts.at(0), b = a;
    QString bigA, bigB;
    a.strSaveImg = tx::GetTextImage(place, style, a, bigA, 320, 180);
    a.strSaveImg_FullScreen = bigA;
    b.strSaveImg = tx::GetTextImage(place, style, b, bigB, 320, 180);
    b.strSaveImg_FullScreen = bigB;
    EXPECT_NE(a.strSaveImg, b.strSaveImg);
    EXPECT_NE(bigA, bigB);
    EXPECT_TRUE(QFileInfo::exists(a.strSaveImg) && QFileInfo::exists(b.strSaveImg));
    // The first argument is the old text and the second its replacement. Pictures the old one
    // names are deleted unless the new one still uses them.
    tx::DeleteSupersededPictures(a, b);
    EXPECT_FALSE(QFileInfo::exists(a.strSaveImg));
    EXPECT_FALSE(QFileInfo::exists(bigA));
    EXPECT_TRUE(QFileInfo::exists(b.strSaveImg));
    // Without the comparison of names, a text that kept its pictures would lose them here.
    tx::DeleteSupersededPictures(b, b); // the same names: nothing goes
    EXPECT_TRUE(QFileInfo::exists(b.strSaveImg));
}

// Changes are made directly in the windows, as a user's editing would, and SaveTextInfo has to
// bring text, angle and place back and render new pictures.
TEST_F(TextImages, AWindowSetIsReadBack) {
    HTEXTWND h = CreateTextWnd(&hidden, 16, 9, style, 0, 1);
    ASSERT_NE(h, nullptr);
    TextWndUpdateText(h, 0, QStringLiteral("Edited"));
    TextWndUpdateAngle(h, 0, 15);
    TextWndSetShowRect(h, 0, 0.2, 0.2, 0.6, 0.4);
    // Starts with one entry for three windows, so the list has to grow to match them.
    TArrTextInfo dest(1);
    tx::SaveTextInfo(h, dest, QSize(1280, 720), place.folder);
    ASSERT_EQ(dest.size(), 3);
    EXPECT_EQ(TextParamText(dest.at(0).TextParam), QStringLiteral("Edited"));
    EXPECT_EQ(dest.at(0).nAngle, 15);
    EXPECT_FLOAT_EQ(dest.at(0).rcPos.Left, 0.2f);
    EXPECT_TRUE(dest.at(0).bEdit);
    // The new rectangle is 0.4 × 0.2, which on 1280 × 720 makes 512 × 144.
    EXPECT_EQ(QImageReader(dest.at(0).strSaveImg_FullScreen).size(), QSize(512, 144));
    for (const TTextInfo& t : dest)
        EXPECT_TRUE(QFileInfo::exists(t.strSaveImg));
    // Reading back leaves the windows open, so whoever created them still has to destroy them.
    DestoryTextWnd(h);
}

} // namespace TextImagesTest_cpp
