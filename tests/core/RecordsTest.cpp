/*
 * Guards the records that describe clips, exports and texts: their default values, their deep
 * copies and the conversion between two forms of the text record. RD_VE_TEXT_PARAM holds its words
 * in a fixed array of 1024 UTF-16 units, while TTextParam holds them as a string, and both must
 * give back the same text. The copy tests change or compare the source after copying, which shows
 * up shared storage as well as forgotten fields. A member added to one of these records needs a
 * row or a comparison here too, since nothing lists the members automatically.
 */
#include "core/PathNames.h"
#include "core/UIStructAndFunction.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>

namespace RecordsTest_cpp {

namespace {

// One row of a defaults table. Numbers and flags are widened to double so that a single loop can
// compare them, and the name tells which member failed.
struct FieldCase {
    const char* name;
    double actual;
    double expected;
};

} // namespace

TEST(Records, NewEditRecordCarriesTheNewItemDefaults) {
    const TVideoEditInfo e;
    // The two keep-aspect flags start at -1 rather than 1, so comparing them with 1 would miss a
    // set flag. Most other members start at zero; the exceptions are neutral factors of 1, the
    // scale of 10000, the noise level of 1 and the chroma key values, where 65280 is 0x00FF00.
    const FieldCase cases[] = {
        {"bEdit", double(e.bEdit), 0},
        {"bKeepAspect", double(e.bKeepAspect), -1},
        {"bKeepAspect_PictureInVideo", double(e.bKeepAspect_PictureInVideo), -1},
        {"nAngle", double(e.nAngle), 0},
        {"bHFlip", double(e.bHFlip), 0},
        {"bVFlip", double(e.bVFlip), 0},
        {"bReversePlay", double(e.bReversePlay), 0},
        {"bMute", double(e.bMute), 0},
        {"bSplitAudio", double(e.bSplitAudio), 0},
        {"bUseNsLevel", double(e.bUseNsLevel), 0},
        {"nBrightness", double(e.nBrightness), 0},
        {"nSaturation", double(e.nSaturation), 0},
        {"nContrast", double(e.nContrast), 0},
        {"nWhiteBalance", double(e.nWhiteBalance), 0},
        {"nSharp", double(e.nSharp), 0},
        {"nVignette", double(e.nVignette), 0},
        {"nBeautyBlur", double(e.nBeautyBlur), 0},
        {"nBeautyBright", double(e.nBeautyBright), 0},
        {"nBeautyTone", double(e.nBeautyTone), 0},
        {"nBeautyBigEye", double(e.nBeautyBigEye), 0},
        {"nBeautyThinFace", double(e.nBeautyThinFace), 0},
        {"nBkType", double(e.nBkType), 0},
        {"nBkColor", double(e.nBkColor), 0},
        {"nAudioEffect", double(e.nAudioEffect), 0},
        {"nAudioEQType", double(e.nAudioEQType), 0},
        {"nAudioNsLevel", double(e.nAudioNsLevel), 1},
        {"nScalePercent", double(e.nScalePercent), 10000},
        {"nMediaBlend", double(e.nMediaBlend), 0},
        {"nCutStartTime", double(e.nCutStartTime), 0},
        {"nCutEndTime", double(e.nCutEndTime), 0},
        {"ChromaKeyInfo.bEnabled", double(e.ChromaKeyInfo.bEnabled), 0},
        {"ChromaKeyInfo.bEdgeSizeMode", double(e.ChromaKeyInfo.bEdgeSizeMode), 0},
        {"ChromaKeyInfo.clrChromaKey", double(e.ChromaKeyInfo.clrChromaKey), 65280},
        {"ChromaKeyInfo.nAlphaLower", double(e.ChromaKeyInfo.nAlphaLower), 50},
        {"ChromaKeyInfo.nAlphaUpper", double(e.ChromaKeyInfo.nAlphaUpper), 25},
        {"ChromaKeyInfo.nEdgeSize", double(e.ChromaKeyInfo.nEdgeSize), 50},
        {"fFadeIn", e.fFadeIn, 0},
        {"fFadeOut", e.fFadeOut, 0},
        {"fVolume", e.fVolume, 1},
        {"fSpeed", e.fSpeed, 1},
        {"fTransparency", e.fTransparency, 1},
        {"rcCrop.Left", e.rcCrop.Left, 0},
        {"rcCrop.Top", e.rcCrop.Top, 0},
        {"rcCrop.Right", e.rcCrop.Right, 0},
        {"rcCrop.Bottom", e.rcCrop.Bottom, 0},
        {"MediaAnimationInfo.nEndAnimation", double(e.MediaAnimationInfo.nEndAnimation), 0},
        {"MediaAnimationInfo.nStartTime", double(e.MediaAnimationInfo.nStartTime), 0},
        {"MediaAnimationInfo.nDuration", double(e.MediaAnimationInfo.nDuration), 0},
        {"arrRcMosaic.size", double(e.arrRcMosaic.size()), 0},
        {"arrRcDelogo.size", double(e.arrRcDelogo.size()), 0},
    };
    for (const FieldCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
    // Strings do not fit the numeric table and are checked apart.
    EXPECT_TRUE(e.strReverseFile.isEmpty() && e.strBKImage.isEmpty() && e.strMediaMask.isEmpty());
    EXPECT_TRUE(e.MediaAnimationInfo.strConfig.isEmpty() && e.MediaAnimationInfo.strConver.isEmpty());
}

TEST(Records, OtherRecordsStartZeroedExceptTheExportDefaults) {
    // The records are declared without braces, so the zeros must come from their own member
    // initializers and not from the way they are created here.
    const TVideoItem item;
    EXPECT_EQ(item.nFileType, 0);
    EXPECT_EQ(item.nVolume, 0);
    EXPECT_EQ(item.nStartTimeLine, 0);
    EXPECT_EQ(item.nEndTimeLine, 0);
    EXPECT_EQ(item.nFileSize, 0);
    EXPECT_TRUE(item.strPath.isEmpty());

    const TAddVideoInfo info;
    EXPECT_EQ(info.nVolume, 0);
    EXPECT_EQ(info.fFrameRate, 0.0f);
    EXPECT_EQ(info.dbAspect, 0.0);

    const TVideoParam p;
    // The export record is the one with working defaults, but its frame size stays 0 by 0 until
    // someone sets it.
    EXPECT_EQ(p.bAudio, 0);
    EXPECT_EQ(p.nQuality, 1);
    EXPECT_EQ(p.fFps, 25.0f);
    EXPECT_EQ(p.nVideoRate, 6000);
    EXPECT_EQ(p.nAudioRate, 128);
    EXPECT_EQ(p.nAudioSample, 44100);
    EXPECT_EQ(p.szFrame.cx, 0);
    EXPECT_EQ(p.szFrame.cy, 0);

    // The engine reads the rectangle as four packed floats.
    EXPECT_EQ(sizeof(SLIDE_RECT), 16u);
}

// Emptiness depends on Right and Bottom alone. A rectangle whose Right is less than its Left still
// counts as filled, and so does one of only 1e-7, because no tolerance is applied.
TEST(Records, SlideRectIsEmptyWhenRightOrBottomIsZero) {
    struct Case {
        SLIDE_RECT rect;
        bool empty;
    } const cases[] = {
        {{0, 0, 0, 0.5f}, true},
        {{0, 0, 0.5f, 0}, true},
        {{0.9f, 0.9f, 0.1f, 0.1f}, false}, // Left and Top are not looked at
        {{0, 0, 1, 1}, false},
        {{0.2f, 0.2f, 1e-7f, 1e-7f}, false}, // exact comparison
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSlideRectEmpty(c.rect), c.empty)
            << c.rect.Left << "," << c.rect.Top << "," << c.rect.Right << "," << c.rect.Bottom;
}

TEST(Records, CopiedEditRecordKeepsItsOwnRectanglesAndTexts) {
    // The values differ from the defaults, so a member that the copy leaves out keeps its default
    // and fails below.
    TVideoEditInfo source;
    source.nAngle = 90;
    source.fSpeed = 2.5;
    source.ChromaKeyInfo.bEnabled = kTrue;
    source.ChromaKeyInfo.clrChromaKey = 0x0000FF;
    source.rcCrop = {0.1f, 0.2f, 0.8f, 0.9f};
    source.MediaAnimationInfo.strConfig = QStringLiteral("anim/config.json");
    source.MediaAnimationInfo.nDuration = 500000;
    source.strReverseFile = QStringLiteral("rev.mp4");
    source.arrRcMosaic = {{0, 0, 0.1f, 0.1f}, {0.2f, 0.2f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.6f, 0.6f}};
    source.arrRcDelogo = {{0.4f, 0.4f, 0.5f, 0.5f}};

    TVideoEditInfo copy;
    copy.arrRcMosaic = {{1, 1, 1, 1}}; // resized to the source's length
    // The source comes first and the destination second, the reverse of CopyTextInfoArray.
    CopyVideoEditInfo(&source, &copy);
    // Changing the source after the copy proves independence: if the two shared a list or string,
    // the copy would now lose its three rectangles or show 0.99 as Right.
    source.arrRcMosaic.clear();
    source.arrRcDelogo[0].Right = 0.99f;
    source.MediaAnimationInfo.strConfig.clear();

    // Stops the test on a wrong length, before the index below could run past the end.
    ASSERT_EQ(copy.arrRcMosaic.size(), 3);
    EXPECT_EQ(copy.arrRcMosaic[2].Right, 0.6f);
    ASSERT_EQ(copy.arrRcDelogo.size(), 1);
    EXPECT_EQ(copy.arrRcDelogo[0].Right, 0.5f);
    EXPECT_EQ(copy.MediaAnimationInfo.strConfig, QStringLiteral("anim/config.json"));
    EXPECT_EQ(copy.MediaAnimationInfo.nDuration, 500000);
    EXPECT_EQ(copy.nAngle, 90);
    EXPECT_EQ(copy.fSpeed, 2.5);
    EXPECT_EQ(copy.ChromaKeyInfo.bEnabled, kTrue);
    EXPECT_EQ(copy.ChromaKeyInfo.clrChromaKey, 0x0000FFu);
    EXPECT_EQ(copy.rcCrop.Bottom, 0.9f);
    EXPECT_EQ(copy.strReverseFile, QStringLiteral("rev.mp4"));
}

TEST(Records, CopyWithANullRecordChangesNothing) {
    TVideoEditInfo record;
    record.nAngle = 180;
    // A null source must leave the destination as it was, not reset it to defaults, hence the
    // angle of 180 set beforehand.
    CopyVideoEditInfo(nullptr, &record);
    EXPECT_EQ(record.nAngle, 180);
    CopyVideoEditInfo(&record, nullptr); // must not crash
    EXPECT_EQ(record.nAngle, 180);
}

TEST(Records, DesktopFolderEndsInExactlyOneSlash) {
    // The folder itself depends on the machine, so only its ending can be checked.
    const QString desktop = GetDesktopDir();
    EXPECT_TRUE(desktop.endsWith('/'));
    EXPECT_FALSE(desktop.endsWith("//"));
    // A slash already present is not doubled, so the function can be applied twice without harm.
    EXPECT_EQ(AddTrailingSlash("/home/u/Desktop/"), "/home/u/Desktop/");
    EXPECT_EQ(AddTrailingSlash("/home/u/Desktop"), "/home/u/Desktop/");
}

namespace {

// Builds a text record whose animation, type and strings depend on n, so that elements swapped or
// left over from another array are noticed. With n = 1 the animation is 4 and the image is
// shots/t1.png.
TTextInfo sampleText(int n) {
    TTextInfo t;
    t.bEdit = kTrue;
    t.nAnimation = 3 + n;
    t.nAngle = 90;
    t.rcPos = {0.1f, 0.2f, 0.6f, 0.7f};
    t.strDefaultText = QStringLiteral("双击编辑 %1").arg(n);
    t.strSaveImg = QStringLiteral("shots/t%1.png").arg(n);
    t.strSaveImg_FullScreen = QStringLiteral("shots/t%1_full.png").arg(n);
    t.TextParam.nType = n;
    t.TextParam.nFontSize = 48;
    t.TextParam.clrRect = 0x00FF8040;
    t.TextParam.dbTranspancy = 0.5;
    // The words go in through the setter, which applies the length limit and the terminator.
    SetTextParamText(t.TextParam, QStringLiteral("Text %1 文字").arg(n));
    return t;
}

// Compares member by member with EXPECT, so one run reports every difference and not just the
// first.
void expectSameTextFields(const TTextInfo& a, const TTextInfo& b) {
    EXPECT_EQ(a.bEdit, b.bEdit);
    EXPECT_EQ(a.nAnimation, b.nAnimation);
    EXPECT_EQ(a.nAngle, b.nAngle);
    // Compares the raw bytes, so the floats must match bit for bit, as a plain copy guarantees.
    EXPECT_EQ(std::memcmp(&a.rcPos, &b.rcPos, sizeof a.rcPos), 0);
    EXPECT_EQ(a.strDefaultText, b.strDefaultText);
    EXPECT_EQ(a.strSaveImg, b.strSaveImg);
    EXPECT_EQ(a.strSaveImg_FullScreen, b.strSaveImg_FullScreen);
    EXPECT_TRUE(a.TextParam == b.TextParam) << "the whole text record";
}

} // namespace

TEST(Records, CopiedTextsTakeEveryFieldAndTheSourcesLength) {
    const TArrTextInfo source = {sampleText(0), sampleText(1)};
    // Three elements against two in the source: the surplus one must disappear, and the numbers 7
    // to 9 make any stale field visible.
    TArrTextInfo destination = {sampleText(7), sampleText(8), sampleText(9)}; // longer before
    CopyTextInfoArray(destination, source);
    ASSERT_EQ(destination.size(), source.size());
    for (qsizetype i = 0; i < source.size(); ++i)
        expectSameTextFields(destination[i], source[i]);
    TArrTextInfo empty;
    // Empty to empty is a valid call and must leave the array empty.
    CopyTextInfoArray(empty, TArrTextInfo{});
    EXPECT_TRUE(empty.isEmpty());
}

TEST(Records, TextsCopiedOntoThemselvesStayAsTheyWere) {
    TArrTextInfo texts = {sampleText(0), sampleText(1)};
    // A separate copy keeps the expected values, because comparing the array with itself would
    // pass even if its contents were damaged.
    const TArrTextInfo before = texts;
    // Source and destination are the same object here. A copy that cleared or resized the
    // destination before reading the source would lose the texts.
    CopyTextInfoArray(texts, texts);
    ASSERT_EQ(texts.size(), 2);
    for (qsizetype i = 0; i < texts.size(); ++i)
        expectSameTextFields(texts[i], before[i]);
}

TEST(Records, TextRecordTextAlwaysKeepsItsTerminator) {
    // The braces zero the whole array, so the text starts out empty.
    RD_VE_TEXT_PARAM p{};
    EXPECT_EQ(TextParamText(p), QString());
    const QString tooLong(1500, QChar(u'字'));
    SetTextParamText(p, tooLong);
    // 1024 units less one for the terminator leave 1023 characters of the 1500.
    EXPECT_EQ(TextParamText(p), tooLong.left(1023));
    EXPECT_EQ(p.szText[1023], 0);
    // A record from elsewhere with no terminator is read up to its end, never beyond.
    std::fill(std::begin(p.szText), std::end(p.szText), char16_t(u'a'));
    // With every unit set to 'a' the reader finds no terminator and has to stop at the array's
    // length.
    EXPECT_EQ(TextParamText(p).size(), 1024);
    SetTextParamText(p, QStringLiteral("ab"));
    EXPECT_EQ(TextParamText(p), QStringLiteral("ab"));
    EXPECT_EQ(p.szText[2], 0);
    // Clearing the tail also removes the old 'a' units, which matters for the byte comparison of
    // whole records in the next test.
    EXPECT_EQ(p.szText[1023], 0); // the rest is cleared
}

// The program keeps the words as a string; every other member passes both ways unchanged, so the
// engine and the style files see the record they saw when the program kept the engine's form.
TEST(Records, KeptTextRecordCarriesEveryMemberOfTheEngineForm) {
    RD_VE_TEXT_PARAM engine{};
    // Writing through a byte pointer reaches every member without naming it, so members added
    // later are covered as well.
    auto* bytes = reinterpret_cast<unsigned char*>(&engine);
    for (size_t i = 0; i < sizeof engine; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 1); // no member equal to another, none zero
    // Must follow the byte fill, which would otherwise overwrite the words. It also zeroes the
    // array behind them, the only tail that can be rebuilt from a string.
    SetTextParamText(engine, QStringLiteral("Two words 两个词"));

    // Both conversions are implicit: this one turns the array into a string, and the one to back
    // writes it out again.
    const TTextParam kept = engine;
    EXPECT_EQ(kept.strText, QStringLiteral("Two words 两个词"));
    EXPECT_EQ(kept.nFontSize, engine.nFontSize);
    const RD_VE_TEXT_PARAM back = kept;
    // Comparing the full size catches any member dropped or altered on the round trip, including
    // those not named above.
    EXPECT_EQ(std::memcmp(&back, &engine, sizeof engine), 0);

    // Set on the kept form, the words are cut where the engine's form cuts them.
    TTextParam words;
    // The string could hold all 1500 characters, but cutting at 1023 here keeps both forms equal
    // after a conversion.
    SetTextParamText(words, QString(1500, QChar(u'字')));
    EXPECT_EQ(words.strText.size(), 1023);
    // A zero character inside the text ends it, as it would in the array, so "after" is lost in
    // both forms.
    SetTextParamText(words, QStringLiteral("before") + QChar(0) + QStringLiteral("after"));
    EXPECT_EQ(TextParamText(words), QStringLiteral("before"));
    EXPECT_EQ(TextParamText(RD_VE_TEXT_PARAM(words)), QStringLiteral("before"));
    // Makes sure that the comparison can tell a filled record from a default one; one that always
    // returned true would hide copy errors in expectSameTextFields.
    EXPECT_FALSE(words == TTextParam());
}

} // namespace RecordsTest_cpp
