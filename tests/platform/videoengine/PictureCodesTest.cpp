// The interface's coded picture values become the engine's modes at the call boundary: blend codes
// 0 … 12 name their mode, the other accepted codes (13 … 63) draw as normal, flips are two bits.
#include "videoengine/model/PictureCodes.h"
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <gtest/gtest.h>

namespace PictureCodesTest_cpp {

namespace {

// The cases include both edges of the accepted codes without a mode of their own, 13 and 63. The
// conversion also turns -1 into Normal; refusing such a code is the setters' part, tested below.
TEST(PictureCodesTest, BlendCodesBecomeModes) {
    const struct {
        int32_t code;
        ve::BlendMode mode;
    } cases[] = {{0, ve::BlendMode::Normal},  {1, ve::BlendMode::Multiply},    {2, ve::BlendMode::Screen},
                 {3, ve::BlendMode::Overlay}, {6, ve::BlendMode::ColourDodge}, {9, ve::BlendMode::SoftLight},
                 {12, ve::BlendMode::Add},    {13, ve::BlendMode::Normal},     {63, ve::BlendMode::Normal},
                 {-1, ve::BlendMode::Normal}};
    for (const auto& c : cases)
        EXPECT_EQ(ve::blendModeFromCode(c.code), c.mode) << c.code;
    // Bit 1 flips horizontally and bit 2 vertically, so 3 = 1 + 2 does both.
    EXPECT_TRUE(ve::flipsHorizontally(ve::flipFromCode(3)) && ve::flipsVertically(ve::flipFromCode(3)));
    EXPECT_TRUE(ve::flipsHorizontally(ve::flipFromCode(1)) && !ve::flipsVertically(ve::flipFromCode(1)));
    EXPECT_TRUE(!ve::flipsHorizontally(ve::flipFromCode(2)) && ve::flipsVertically(ve::flipFromCode(2)));
}

TEST(PictureCodesTest, SettersStoreModesAndRefuseCodesOutOfRange) {
    vetest::TempDir dir;
    ASSERT_TRUE(vetest::makePicture(dir.file("still.png"), 16, 16));
    HSCENE scene = rdVECreateScene(0, 1000000);
    HMEDIA media = rdVESceneAddMedia(scene, dir.file("still.png").c_str());
    ASSERT_NE(media, nullptr);
    // The handle is resolved to the engine's own object, so the checks read the stored mode
    // directly, not through the interface. The cast relies on the lookup having asked for
    // Kind::Media.
    auto object = std::static_pointer_cast<ve::Media>(ve::findUnlocked(media, ve::Kind::Media));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(rdVESetMediaBlendMode(media, 10), VE_RESULT_OK);
    EXPECT_EQ(object->effects.blendMode, ve::BlendMode::Difference);
    ASSERT_EQ(rdVESetMediaBlendMode(media, 40), VE_RESULT_OK); // accepted, drawn as normal
    EXPECT_EQ(object->effects.blendMode, ve::BlendMode::Normal);
    // Moves the mode off Normal first: had a refused code been stored as the fallback Normal, the
    // check after the two refusals would show it.
    ASSERT_EQ(rdVESetMediaBlendMode(media, 5), VE_RESULT_OK);
    EXPECT_EQ(rdVESetMediaBlendMode(media, 64), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVESetMediaBlendMode(media, -1), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(object->effects.blendMode, ve::BlendMode::Lighten); // a refused code changes nothing
    ASSERT_EQ(rdVESetMediaFlip(media, 2), VE_RESULT_OK);
    EXPECT_EQ(object->flip, ve::Flip::Vertical);
    // 4 is the first value beyond the two bits. Cut down to them it would be 0 and clear the flip,
    // so the check for Vertical shows that it was refused whole.
    EXPECT_EQ(rdVESetMediaFlip(media, 4), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(object->flip, ve::Flip::Vertical);
    EXPECT_EQ(rdVEDeleteScene(scene), VE_RESULT_OK);
}

} // namespace

} // namespace PictureCodesTest_cpp
