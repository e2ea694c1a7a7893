// The composition model: timing rules, ownership and handle misuse, refused values, threads.
#include "videoengine/model/Model.h"
#include "support/TestMedia.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/model/Handles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ModelTest_cpp {

using vetest::testMedia;

namespace {

constexpr int64_t S = 1000000; // one second in µs
// Rectangles are given as Left, Top, Right, Bottom in fractions of the picture, so 0, 0, 1, 1
// covers all of it.
const SLIDE_RECT kWhole{0, 0, 1, 1};

// Reads a value of a model object under its lock.
template <class T, class F> auto readModel(VEHandle_* handle, ve::Kind kind, F read) {
    // The lock lives until the function returns. The plain auto return type makes the result a
    // copy taken while the object is still locked, so nothing handed to a test refers into the
    // model.
    ve::Locked lk(handle, kind);
    // An ASSERT macro returns void and cannot stand in a function that gives a value back, hence
    // EXPECT here.
    EXPECT_TRUE(static_cast<bool>(lk));
    return read(lk.as<T>());
}

double mediaSpeed(HMEDIA media) {
    return readModel<ve::Media>(media, ve::Kind::Media, [](const ve::Media& m) { return m.speed; });
}

// Gives each test an empty virtual video of its own, and a helper that fills it with scenes. Tests
// share no model state, so each one may clear or destroy what it made.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests use the media
        // paths without checking them again.
        ASSERT_TRUE(testMedia().ok);
        vv = rdVEVirtualVideoCreate();
        ASSERT_NE(vv, nullptr);
    }
    // Destroys whatever vv holds at that moment. A test that destroys vv itself has to store a new
    // handle in it first.
    void TearDown() override { rdVEVirtualVideoDestory(vv); }

    // A main-track scene with the pattern clip, added to vv.
    HSCENE addClipScene(int64_t start, int64_t end, HMEDIA* media = nullptr, bool pip = false) {
        HSCENE scene = pip ? rdVECreatePIPScene(start, end) : rdVECreateScene(start, end);
        EXPECT_NE(scene, nullptr);
        // The media goes in while the scene is still on its own; the scene becomes part of vv only
        // with the rdVEAddScene call below.
        HMEDIA m = rdVESceneAddMedia(scene, testMedia().clip.c_str());
        EXPECT_NE(m, nullptr);
        EXPECT_EQ(rdVEAddScene(vv, scene), VE_RESULT_OK);
        if (media)
            *media = m;
        return scene;
    }

    // Set by SetUp and destroyed by TearDown; the two tests that destroy it early replace it.
    HVIRTUALVIDEO vv = nullptr;
};

} // namespace

// The steps build on each other: nearly every item ends at a second of its own, so the total tells
// which item is the latest at that point. Changing one time shifts the totals expected further
// down.
TEST_F(ModelTest, TotalPlaybackTimeIsTheLatestEndOfAnything) {
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 0);
    addClipScene(0, 2 * S);
    HSCENE second = addClipScene(2 * S, 5 * S);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 5 * S);
    // This scene overlaps both others. The total becomes its end, 6 s, and not its length of 5 s
    // or a sum of lengths.
    addClipScene(1 * S, 6 * S, nullptr, true);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 6 * S);
    // A hidden scene still takes its time.
    HSCENE filter = rdVEAddFilter(vv, testMedia().png.c_str(), 0, 7 * S);
    ASSERT_NE(filter, nullptr);
    ASSERT_EQ(rdVESetSceneStatus(filter, 0), VE_RESULT_OK);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 7 * S);
    // A caption counts once it is added.
    HCAPTION caption = rdVECreateCaption(vv, testMedia().png.c_str(), 3 * S, 9 * S, kWhole);
    ASSERT_NE(caption, nullptr);
    // The caption already exists and ends at 9 s, but the hidden filter at 7 s still decides
    // because the caption has not been added.
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 7 * S);
    ASSERT_EQ(rdVEAddCaption(vv, 0, caption), VE_RESULT_OK);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 9 * S);
    // An audio media with no timeline end lasts its cut at its speed: 1 s at half speed.
    HAUDIOMEDIA audio = rdVEAddAudioMedia(vv, testMedia().mp3.c_str(), 1.0, 0, 1 * S, 10 * S, 10 * S);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(rdVESetAudioMediaPlaySpeed(audio, 0.5), VE_RESULT_OK);
    // The audio starts at 10 s and its 1 s cut takes 1 / 0.5 = 2 s to play, which gives 12 s.
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 12 * S);
    // With a real timeline end the audio stops at 4 s whatever its speed, so the caption's 9 s is
    // the latest end again.
    ASSERT_EQ(rdVESetAudioMediaTimeline(audio, 1 * S, 4 * S), VE_RESULT_OK);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 9 * S);
    // Re-timing a scene moves the end.
    ASSERT_EQ(rdVEUpdateSceneTimeline(second, 2 * S, 11 * S), VE_RESULT_OK);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 11 * S);
    // Clearing the scenes removes scenes, filters, overlays and captions; audio stays.
    ASSERT_EQ(rdVEClearScenes(vv), VE_RESULT_OK);
    // The 4 s left over is the audio's timeline end, which shows that it survived the clearing.
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 4 * S);
    // The test still holds the handles of the removed filter and caption; using them has to give
    // an error.
    EXPECT_EQ(rdVESetSceneStatus(filter, 1), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVESetCaptionStatus(caption, 1), VE_ERROR_INVALID_HANDLE);
    ASSERT_EQ(rdVEClearAudioMedias(vv), VE_RESULT_OK);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 0);
    EXPECT_EQ(rdVESetAudioMediaVolFactor(audio, 1.0), VE_ERROR_INVALID_HANDLE);
}

// Checks the step from timeline time to source time on a bare ve::Media, without handles or locks.
// While the media is shown, the source time is the cut start plus the time since the span began
// times the speed, held inside the cut or wrapped round it.
TEST(ModelTiming, SourceTimeOfAMedia) {
    ve::Media media;
    media.info.duration = 10 * S;
    // The span is counted from the scene's start, while t is a time on the whole timeline. A span
    // of 0.5 s .. 1 s therefore means 4.5 s .. 5 s, with the end itself outside.
    struct Case {
        int64_t cutStart, cutEnd, spanStart, spanEnd;
        double speed;
        bool repeat;
        int64_t t; // timeline time; the scene spans 4 s .. 8 s
        bool shown;
        int64_t source;
    };
    // Three rows traced. Speed 2 at 4.5 s: 0.5 s in, times 2, plus the cut start of 1 s gives 2 s.
    // Speed 2 at 6 s: 1 + 4 = 5 s lies past the cut end of 3 s, so the last microsecond before it
    // is used. Repeat at 6.25 s: 2.25 s in wraps on the 1 s cut to 0.25 s, which gives 1.25 s.
    const Case cases[] = {
        {0, 0, 0, 0, 1.0, false, 4 * S, true, 0}, // (0, 0): whole scene, whole file
        {0, 0, 0, 0, 1.0, false, 7 * S, true, 3 * S},
        {0, 0, 0, 0, 1.0, false, 8 * S, false, 0}, // the scene's end is outside
        {0, 0, 0, 0, 1.0, false, 3 * S, false, 0},
        {1 * S, 3 * S, 0, 0, 2.0, false, 4 * S + S / 2, true, 2 * S},        // speed 2 runs twice as fast
        {1 * S, 3 * S, 0, 0, 2.0, false, 6 * S, true, 3 * S - 1},            // past the cut: its last frame
        {1 * S, 2 * S, 0, 0, 1.0, true, 6 * S + S / 4, true, 1 * S + S / 4}, // repeat wraps
        {0, 0, S / 2, 1 * S, 1.0, false, 4 * S + S / 2, true, 0},            // own span inside the scene
        {0, 0, S / 2, 1 * S, 1.0, false, 5 * S, false, 0},
        {0, 0, 1 * S, 9 * S, 1.0, false, 7 * S + S / 2, true, 2 * S + S / 2}, // span cut by the scene end
        {0, 0, 1 * S, 9 * S, 1.0, false, 8 * S, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cut " << c.cutStart << ".." << c.cutEnd << " t " << c.t);
        media.cutStart = c.cutStart;
        media.cutEnd = c.cutEnd;
        media.timelineStart = c.spanStart;
        media.timelineEnd = c.spanEnd;
        media.speed = c.speed;
        media.repeat = c.repeat;
        // No row expects -1, so a call that reports the media as shown without setting the source
        // time fails the check below.
        int64_t source = -1;
        EXPECT_EQ(ve::mediaSourceTime(media, 4 * S, 8 * S, c.t, source), c.shown);
        // The source time counts only while the media is shown; the 0 in the hidden rows is a
        // filler and is not compared.
        if (c.shown) {
            EXPECT_EQ(source, c.source);
        }
    }
    // The media keeps the values of the last row, a span from 5 s to the scene end at 8 s. At 7 s
    // a clip would stand at 2 s, but a still picture has only time 0.
    media.info.stillPicture = true;
    int64_t source = -1;
    EXPECT_TRUE(ve::mediaSourceTime(media, 4 * S, 8 * S, 7 * S, source));
    EXPECT_EQ(source, 0);
}

// Both pairs are added in the reverse of the order expected, so a list that merely kept the order
// of adding would fail.
TEST_F(ModelTest, SceneOrderAndLevels) {
    HSCENE late = addClipScene(3 * S, 4 * S);
    HSCENE early = addClipScene(0, 3 * S);
    HSCENE pipA = addClipScene(0, 1 * S, nullptr, true);
    HSCENE pipB = addClipScene(0, 1 * S, nullptr, true);
    ASSERT_EQ(rdVESetPIPSceneLevel(vv, pipA, 2), VE_RESULT_OK);
    ASSERT_EQ(rdVESetPIPSceneLevel(vv, pipB, 1), VE_RESULT_OK);
    // The refused level must leave pipB at 1, since the order checked at the end depends on it.
    EXPECT_EQ(rdVESetPIPSceneLevel(vv, pipB, -1), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVESetPIPSceneLevel(vv, early, 1), VE_ERROR_INVALID_ARGUMENT); // not a PIP scene
    // The ordered lists lead to scenes inside the model, so the lock is held until the last check
    // is done.
    ve::Locked lk(vv, ve::Kind::VirtualVideo);
    ASSERT_TRUE(static_cast<bool>(lk));
    const auto main = ve::orderedMainScenes(lk.as<ve::VirtualVideo>());
    const auto pips = ve::orderedPipScenes(lk.as<ve::VirtualVideo>());
    // The size check is fatal because the lines after it index into the list.
    ASSERT_EQ(main.size(), 2u);
    EXPECT_EQ(main[0]->id(), ve::fromHandle(early));
    EXPECT_EQ(main[1]->id(), ve::fromHandle(late));
    ASSERT_EQ(pips.size(), 2u);
    EXPECT_EQ(pips[0]->id(), ve::fromHandle(pipB)); // lower level below
    EXPECT_EQ(pips[1]->id(), ve::fromHandle(pipA));
}

TEST_F(ModelTest, MediaInAScene) {
    HMEDIA clip = nullptr;
    HSCENE scene = addClipScene(0, 2 * S, &clip);
    // A picture as background: bottom-most, and removable through rdVEDeleteScene.
    HMEDIA background = rdVESceneAddMedia(scene, testMedia().png.c_str());
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(rdSetMediaScenceBottomMost(scene, background), VE_RESULT_OK);
    {
        // The inner block releases the lock before the test goes back to the public calls.
        ve::Locked lk(scene, ve::Kind::Scene);
        const auto& media = lk.as<ve::Scene>().media;
        ASSERT_EQ(media.size(), 2u);
        // Index 0 is the bottom of the scene. The picture was added after the clip, so it stands
        // here only because the call moved it.
        EXPECT_EQ(media[0]->id(), ve::fromHandle(background));
    }
    // A picture has no sound, yet its volume is taken (callers go on after it).
    EXPECT_EQ(rdVESetMediaFactor(background, 0.0f), VE_RESULT_OK);
    // Given a media handle, this call removes that media alone; the scene and its clip are used
    // further down.
    EXPECT_EQ(rdVEDeleteScene(background), VE_RESULT_OK);
    EXPECT_EQ(rdVESetMediaFactor(background, 1.0f), VE_ERROR_INVALID_HANDLE);
    // The new scene is valid and so is the clip, but the clip belongs to another scene, hence the
    // owner error and not a handle error.
    EXPECT_EQ(rdSetMediaScenceBottomMost(rdVECreateScene(0, 1), clip), VE_ERROR_WRONG_OWNER);
    // Unreadable files give no media.
    for (const std::string& path : {testMedia().noise, testMedia().truncated, testMedia().missing})
        EXPECT_EQ(rdVESceneAddMedia(scene, path.c_str()), nullptr) << path;
    EXPECT_EQ(rdVESceneAddMedia(scene, nullptr), nullptr);
    // Deleting the scene takes its media along.
    EXPECT_EQ(rdVEDeleteScene(scene), VE_RESULT_OK);
    // The clip was never deleted by itself; its handle ended with the scene.
    EXPECT_EQ(rdVESetMediaPlaySpeed(clip, 1.0), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVEDeleteScene(scene), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 0);
}

// The calls run while the refused table is being initialised, from top to bottom and on one media,
// before any result is checked. A row added to it has to hold a call that is refused.
TEST_F(ModelTest, OutOfRangeValuesAreRefusedAndLeaveTheValue) {
    HMEDIA m = nullptr;
    addClipScene(0, 2 * S, &m);
    const SLIDE_RECT inverted{0.5f, 0, 0.2f, 1};
    const SLIDE_RECT outside{0.5f, 0.5f, 1.5f, 1};
    // Comparisons of order with NaN are false, so a check that only asks whether left is greater
    // than right would let this rectangle through.
    const SLIDE_RECT nanRect{std::nanf(""), 0, 1, 1};
    const int32_t freqs[10] = {31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    // Only the tenth gain is out of range, so the check has to look at all ten bands to refuse it.
    const float loud[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 99};
    // The first key frame is at 1 s and the second at 0, so the times run backwards although each
    // frame is valid by itself.
    const VIDEO_KEY_FRAME_PARAM backwards[2] = {{S, kWhole, 0, 1}, {0, kWhole, 0, 1}};
    const VIDEO_KEY_FRAME_PARAM opaque[1] = {{0, kWhole, 0, 1.5f}};
    const struct {
        const char* what;
        int32_t result;
    } refused[] = {
        {"speed 0", rdVESetMediaPlaySpeed(m, 0.0)},
        {"speed -1", rdVESetMediaPlaySpeed(m, -1.0)},
        {"speed nan", rdVESetMediaPlaySpeed(m, std::nan(""))},
        {"cut backwards", rdVESetMediaCutTime(m, 2 * S, 1 * S)},
        {"cut negative", rdVESetMediaCutTime(m, -1, 1 * S)},
        {"span backwards", rdVESetMediaTimeLine(m, 2, 1)},
        {"show rect inverted", rdVESetMediaShowRect(m, inverted)},
        {"show rect nan", rdVESetMediaShowRect(m, nanRect)},
        {"display mode 2", rdVESetMediaDisplayMode(m, 2)},
        {"crop outside", rdVESetMediaClip(m, outside)},
        {"flip 4", rdVESetMediaFlip(m, 4)},
        {"opacity 1.5", rdVESetMediaTransparency(m, 1.5)},
        {"factor -0.1", rdVESetMediaFactor(m, -0.1f)},
        {"factor 11", rdVESetMediaFactor(m, 11.0f)},
        {"fade negative", rdVESetMediaFadeTime(m, -1, 0)},
        {"voice effect 16", rdVESetMediaAudioEffect(m, 16)},
        {"noise level 5", rdVESetMediaAudioNsLevel(m, 5)},
        {"eq gain 99", rdVESetMediaAudioMediaEQ(m, freqs, loud)},
        {"eq null", rdVESetMediaAudioMediaEQ(m, nullptr, loud)},
        {"contrast 101", rdVESetMediaContrast(m, 101)},
        {"bright -256", rdVESetMediaBright(m, -256)},
        {"vignette -1", rdVESetMediaVignette(m, -1)},
        {"beauty 101", rdVESetMediaBeautyBlurIntensity(m, 101)},
        {"chroma colour 256", rdVESetMediaChromaKey(m, 1, 256, 0, 0, 50, 25, 0)},
        {"chroma threshold 101", rdVESetMediaChromaKey(m, 1, 0, 255, 0, 101, 25, 0)},
        {"key frames backwards", rdVESetMediaKeyFrame(m, backwards, 2)},
        {"key frame opacity", rdVESetMediaKeyFrame(m, opaque, 1)},
        {"key frames null", rdVESetMediaKeyFrame(m, nullptr, 2)},
        {"zoom duration 0", rdVESetMediaKeyFrame(m, nullptr, -1)},
        {"animation without length", rdVESetMediaAnimation(m, testMedia().png.c_str(), 0, 0, 0)},
    };
    for (const auto& r : refused)
        EXPECT_EQ(r.result, VE_ERROR_INVALID_ARGUMENT) << r.what;
    // Three speeds were refused above, and the media still has the speed it was created with.
    EXPECT_EQ(mediaSpeed(m), 1.0);
    // Calls that create something return a handle, so they refuse with null where the setters
    // return an error code. This zoom starts and ends at 0 and has no length.
    EXPECT_EQ(rdVEMediaAddZoom(m, 0, 0, kWhole), nullptr);
    // This area lies wholly off the picture and nothing of it could be kept, unlike the partly
    // visible one in the next test.
    EXPECT_EQ(rdVEMediaAddMosaic(m, SLIDE_RECT{1.2f, 1.2f, 1.5f, 1.5f}), nullptr);

    // Values at the ends of their ranges are taken.
    EXPECT_EQ(rdVESetMediaPlaySpeed(m, 0.1), VE_RESULT_OK);
    // Exact comparison is right here: the value read back must be the very double that was passed
    // in.
    EXPECT_EQ(mediaSpeed(m), 0.1);
    // The last value accepted; -256, one step further, is in the refused table.
    EXPECT_EQ(rdVESetMediaBright(m, -255), VE_RESULT_OK);
    EXPECT_EQ(rdVESetMediaClip(m, SLIDE_RECT{0, 0, 0, 0}), VE_RESULT_OK); // no crop
    EXPECT_EQ(rdVESetMediaTransparency(m, 0.0), VE_RESULT_OK);
    EXPECT_EQ(rdVESetMediaChromaKey(m, 1, 0, 255, 0, 50, 0, 100), VE_RESULT_OK);
    EXPECT_EQ(rdVESetMediaAnimationAngle(m, -90), VE_RESULT_OK);
    // Angles are brought into one turn: -90 + 360 = 270.
    EXPECT_EQ(readModel<ve::Media>(m, ve::Kind::Media, [](const ve::Media& x) { return x.angle; }), 270);
    // Background colour: the whole 32-bit value, blue in the high byte.
    EXPECT_EQ(rdVESetMediaBkColor(m, 0xFF8000FFu), VE_RESULT_OK);
    EXPECT_EQ(readModel<ve::Media>(m, ve::Kind::Media, [](const ve::Media& x) { return x.backgroundColour; }),
              0xFF8000FFu);
}

TEST_F(ModelTest, ZoomsAndAreasBelongToTheirMedia) {
    HMEDIA a = nullptr, b = nullptr;
    addClipScene(0, 2 * S, &a);
    addClipScene(2 * S, 4 * S, &b);
    HMEDIAAREA zoom = rdVEMediaAddZoom(a, 0, S, SLIDE_RECT{0.25f, 0.25f, 0.75f, 0.75f});
    ASSERT_NE(zoom, nullptr);
    // Updating takes the rectangle before the times, while adding takes the times first.
    EXPECT_EQ(rdVEMediaUpdateZoom(a, zoom, SLIDE_RECT{0, 0, 0.5f, 0.5f}, S / 2, S), VE_RESULT_OK);
    // The zoom is looked up among the zooms of b, where it does not exist. That is why this is a
    // handle error and not the owner error that captions give.
    EXPECT_EQ(rdVEMediaUpdateZoom(b, zoom, kWhole, 0, S), VE_ERROR_INVALID_HANDLE); // another media's zoom
    // A start of 0.5 s shows two things: the update through a was stored, and the refused one
    // through b, with start 0, changed nothing.
    EXPECT_EQ(
        readModel<ve::Media>(a, ve::Kind::Media, [](const ve::Media& x) { return x.zooms.at(0).start; }),
        S / 2);
    EXPECT_EQ(rdVEMediaDeleteZoom(a, zoom), VE_RESULT_OK);
    EXPECT_EQ(rdVEMediaDeleteZoom(a, zoom), VE_ERROR_INVALID_HANDLE);
    // An area partly off the picture keeps the part on it.
    ASSERT_NE(rdVEMediaAddMosaic(a, SLIDE_RECT{0.8f, -0.2f, 1.3f, 0.4f}), nullptr);
    const SLIDE_RECT kept = readModel<ve::Media>(
        a, ve::Kind::Media, [](const ve::Media& x) { return x.effects.mosaics.at(0).rect; });
    // The area 0.8, -0.2, 1.3, 0.4 is cut to the picture: the left edge was inside and stays, the
    // top rises to 0 and the right falls to 1.
    EXPECT_FLOAT_EQ(kept.Left, 0.8f);
    EXPECT_FLOAT_EQ(kept.Top, 0.0f);
    EXPECT_FLOAT_EQ(kept.Right, 1.0f);
    EXPECT_EQ(rdVEMediaClearMosaic(a), VE_RESULT_OK);
    EXPECT_TRUE(readModel<ve::Media>(a, ve::Kind::Media,
                                     [](const ve::Media& x) { return x.effects.mosaics.empty(); }));
}

TEST_F(ModelTest, TransitionsFiltersAndOverlays) {
    HSCENE scene = addClipScene(0, 2 * S);
    HSCENE pip = addClipScene(0, 2 * S, nullptr, true);
    const std::string shader = testMedia().png; // any existing file stands for a shader here
    EXPECT_EQ(rdVESetSceneTransitionMode(vv, scene, 3), VE_RESULT_OK);
    // Not every mode number is valid: 3 was taken just above, 1 is refused.
    EXPECT_EQ(rdVESetSceneTransitionMode(vv, scene, 1), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVESetSceneTransitionWithShader(vv, scene, shader.c_str(), S), VE_RESULT_OK);
    EXPECT_EQ(rdVESetSceneTransitionWithShader(vv, scene, shader.c_str(), 0), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVESetSceneTransitionWithShader(vv, scene, testMedia().missing.c_str(), S),
              VE_ERROR_OPEN_FILE);
    EXPECT_EQ(rdVESetSceneTransitionWithGrayImage(vv, scene, testMedia().noise.c_str(), S),
              VE_ERROR_OPEN_FILE);
    EXPECT_EQ(rdVESetSceneTransitionWithGrayImage(vv, scene, testMedia().jpg.c_str(), S / 2), VE_RESULT_OK);
    // A scene holds one transition, so the grey image has replaced the shader set before it.
    EXPECT_EQ(
        readModel<ve::Scene>(scene, ve::Kind::Scene, [](const ve::Scene& s) { return s.transition.kind; }),
        ve::TransitionKind::GrayImage);
    // The same call with the same shader works on the main-track scene above; a PIP scene takes no
    // transition.
    EXPECT_EQ(rdVESetSceneTransitionWithShader(vv, pip, shader.c_str(), S), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVEDeleteSceneTransition(vv, scene), VE_RESULT_OK);
    EXPECT_EQ(
        readModel<ve::Scene>(scene, ve::Kind::Scene, [](const ve::Scene& s) { return s.transition.kind; }),
        ve::TransitionKind::None);

    HSCENE overlay = rdVEAddOverlay(vv, testMedia().gif.c_str(), S, 3 * S);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(rdVEAddOverlay(vv, testMedia().noise.c_str(), 0, S), nullptr);
    EXPECT_EQ(rdVEAddFilter(vv, testMedia().missing.c_str(), 0, S), nullptr);
    // The file exists, but the filter would start at 2 s and end at 1 s.
    EXPECT_EQ(rdVEAddFilter(vv, shader.c_str(), 2 * S, S), nullptr);
    // Filters and overlays are re-timed and hidden through the scene calls.
    EXPECT_EQ(rdVEUpdateSceneTimeline(overlay, 0, 5 * S), VE_RESULT_OK);
    EXPECT_EQ(rdVESetSceneStatus(overlay, 0), VE_RESULT_OK);
    // The scenes end at 2 s, so the 5 s come from the overlay: its new time was stored, and it
    // counts although hidden.
    EXPECT_EQ(rdVEGetTotalPlaybackTime(vv), 5 * S);
    // ... but are not media.
    EXPECT_EQ(rdVESetMediaPlaySpeed(overlay, 1.0), VE_ERROR_INVALID_HANDLE);
}

TEST_F(ModelTest, CaptionsBelongToTheirVirtualVideo) {
    HVIRTUALVIDEO other = rdVEVirtualVideoCreate();
    HCAPTION caption = rdVECreateCaption(vv, testMedia().png.c_str(), 0, S, kWhole);
    ASSERT_NE(caption, nullptr);
    // A caption is tied to its virtual video when it is created, so another one cannot take it
    // even before it has been added anywhere.
    EXPECT_EQ(rdVEAddCaption(other, 0, caption), VE_ERROR_WRONG_OWNER);
    EXPECT_EQ(rdVESetCaptionTimeLine(other, caption, 0, 2 * S), VE_ERROR_WRONG_OWNER);
    // The refused attempts through the other virtual video have not harmed the caption; its owner
    // can still add it.
    EXPECT_EQ(rdVEAddCaption(vv, 0, caption), VE_RESULT_OK);
    EXPECT_EQ(rdVESetCaptionShowRect(vv, caption, 0.1f, 0.1f, 0.5f, 0.3f), VE_RESULT_OK);
    // The four numbers are left, top, right and bottom. Left 0.5 lies beyond right 0.1, so the
    // rectangle is refused.
    EXPECT_EQ(rdVESetCaptionShowRect(vv, caption, 0.5f, 0.1f, 0.1f, 0.3f), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVESetCaptionFadeTime(vv, caption, S / 4, S / 4), VE_RESULT_OK);
    EXPECT_EQ(rdVESetCaptionAnimation(vv, caption, 7), VE_RESULT_OK);
    EXPECT_EQ(rdVESetCaptionAnimationTime(vv, caption, S), VE_RESULT_OK);
    EXPECT_EQ(rdVESetCaptionSpeed(vv, caption, 0.0f), VE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(rdVESetCaptionBigSizePath(caption, testMedia().missing.c_str()), VE_ERROR_OPEN_FILE);
    EXPECT_EQ(rdVESetCaptionBigSizePath(caption, testMedia().jpg.c_str()), VE_RESULT_OK);
    EXPECT_EQ(rdVESetCaptionStatus(caption, 0), VE_RESULT_OK);
    EXPECT_EQ(rdVECreateCaption(vv, testMedia().noise.c_str(), 0, S, kWhole), nullptr);
    EXPECT_EQ(rdVECreateCaption(vv, testMedia().png.c_str(), S, 0, kWhole), nullptr);
    // The owner is checked before anything is removed, so the proper deletion on the next line
    // still succeeds.
    EXPECT_EQ(rdVEDeleteCaption(other, caption), VE_ERROR_WRONG_OWNER);
    EXPECT_EQ(rdVEDeleteCaption(vv, caption), VE_RESULT_OK);
    EXPECT_EQ(rdVESetCaptionStatus(caption, 1), VE_ERROR_INVALID_HANDLE);
    // TearDown knows only vv, so the second virtual video is destroyed here.
    rdVEVirtualVideoDestory(other);
}

TEST_F(ModelTest, MisusedHandlesGiveErrorsNotCrashes) {
    HMEDIA media = nullptr;
    HSCENE scene = addClipScene(0, S, &media);
    HAUDIOMEDIA audio = rdVEAddAudioMedia(vv, testMedia().mp3.c_str(), 1.0, 0, S, 0, S);
    ASSERT_NE(audio, nullptr);
    // Wrong kinds.
    EXPECT_EQ(rdVESetMediaPlaySpeed(scene, 1.0), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVESetAudioMediaPlaySpeed(media, 1.0), VE_ERROR_INVALID_HANDLE);
    // This call returns a time and has no error code, so a handle of the wrong kind reads as 0.
    EXPECT_EQ(rdVEGetTotalPlaybackTime(scene), 0);
    EXPECT_EQ(rdVEAddScene(vv, media), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVEDeleteAudioMedia(scene), VE_ERROR_INVALID_HANDLE);
    // Null and forged.
    int junk = 0;
    // The scene's state decides before the missing virtual video does: a scene already added gives
    // the owner error, while the loose scene below gives the handle error for the same null.
    EXPECT_EQ(rdVEAddScene(nullptr, scene), VE_ERROR_WRONG_OWNER); // added already
    EXPECT_EQ(rdVESetMediaPlaySpeed(nullptr, 1.0), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVESetMediaPlaySpeed(reinterpret_cast<HMEDIA>(&junk), 1.0), VE_ERROR_INVALID_HANDLE);
    // An address of 1 cannot be read from, so the handle has to be refused without following the
    // pointer.
    EXPECT_EQ(rdVEClearScenes(reinterpret_cast<HVIRTUALVIDEO>(1)), VE_ERROR_INVALID_HANDLE);
    // A scene not yet added cannot be added to nothing, and can be deleted.
    HSCENE loose = rdVECreateScene(0, S);
    // A failed add leaves the scene loose, which the owner error and the successful deletion after
    // it rely on.
    EXPECT_EQ(rdVEAddScene(nullptr, loose), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVESetSceneTransitionMode(vv, loose, 3), VE_ERROR_WRONG_OWNER);
    EXPECT_EQ(rdVEDeleteScene(loose), VE_RESULT_OK);
    // Everything of a destroyed virtual video is gone.
    HVIRTUALVIDEO gone = vv;
    ASSERT_EQ(rdVEVirtualVideoDestory(gone), VE_RESULT_OK);
    vv = rdVEVirtualVideoCreate(); // for TearDown
    // The new virtual video was created first on purpose of this check's order: the old handle
    // must not start to stand for it.
    EXPECT_EQ(rdVEVirtualVideoDestory(gone), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(gone), 0);
    EXPECT_EQ(rdVESetMediaPlaySpeed(media, 1.0), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVEDeleteScene(scene), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVESetAudioMediaVolFactor(audio, 1.0), VE_ERROR_INVALID_HANDLE);
    EXPECT_EQ(rdVECreateCaption(gone, testMedia().png.c_str(), 0, S, kWhole), nullptr);
    EXPECT_EQ(rdVEAddFilter(gone, testMedia().png.c_str(), 0, S), nullptr);
}

// Four workers and the main thread share one virtual video but edit different objects, so the main
// thread can demand success from its calls. The workers cannot, because their target is destroyed
// while they run.
TEST_F(ModelTest, WorkersMayEditOneVirtualVideoTogether) {
    // Workers make and re-time captions while the main thread edits scenes; then the virtual video
    // is destroyed under their feet: every later call must fail softly.
    HMEDIA media = nullptr;
    HSCENE scene = addClipScene(0, 10 * S, &media);
    const std::string png = testMedia().png;
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        // The worker number is captured by value because the loop changes w while the threads are
        // running; the rest is shared by reference.
        workers.emplace_back([&, w] {
            // The handle is copied once, so after vv is replaced the loop goes on calling with the
            // destroyed one.
            HVIRTUALVIDEO target = vv;
            for (int i = 0; !stop; ++i) {
                HCAPTION c = rdVECreateCaption(target, png.c_str(), i, i + S, kWhole);
                // Once the virtual video is gone every creation returns null, and the loop spins
                // here until stop is set.
                if (!c)
                    continue;
                ++made;
                // The results are ignored from here on: the virtual video may disappear between
                // any two of these calls, so both success and an error are acceptable.
                rdVEAddCaption(target, 0, c);
                rdVESetCaptionTimeLine(target, c, w * S, (w + 1) * S);
                rdVESetCaptionStatus(c, i & 1);
                // Every third caption is deleted, so the caption list shrinks as well as grows
                // while others read it.
                if (i % 3 == 0)
                    rdVEDeleteCaption(target, c);
                rdVEGetTotalPlaybackTime(target);
            }
        });
    }
    for (int i = 0; i < 300; ++i) {
        // The end moves between 10 s and 14 s, so the total that the workers ask for keeps
        // changing.
        ASSERT_EQ(rdVEUpdateSceneTimeline(scene, 0, (10 + i % 5) * S), VE_RESULT_OK);
        ASSERT_EQ(rdVESetMediaPlaySpeed(media, 1.0 + i % 3), VE_RESULT_OK);
        HSCENE extra = rdVECreatePIPScene(0, S);
        rdVESceneAddMedia(extra, png.c_str());
        ASSERT_EQ(rdVEAddScene(vv, extra), VE_RESULT_OK);
        // Each round removes the scene it added, so scenes come and go without piling up.
        ASSERT_EQ(rdVEDeleteScene(extra), VE_RESULT_OK);
    }
    HVIRTUALVIDEO gone = vv;
    rdVEVirtualVideoDestory(gone);
    vv = rdVEVirtualVideoCreate();
    // Leaves the workers time to run into the destroyed handle before they are told to stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Has to come before the joins, since the workers loop until they see it.
    stop = true;
    for (auto& t : workers)
        t.join();
    // Without at least one caption made, the workers would have tested nothing.
    EXPECT_GT(made.load(), 0);
    EXPECT_EQ(rdVEGetTotalPlaybackTime(gone), 0);
}

TEST_F(ModelTest, FreezeFrameFollowsTheCut) {
    HMEDIA media = nullptr;
    addClipScene(0, S, &media);
    // The pattern has a frame every 40000 µs, so a cut start of 1040000 falls on frame 1040000 /
    // 40000 = 26.
    ASSERT_EQ(rdVESetMediaCutTime(media, 1040000, 2000000), VE_RESULT_OK);
    // Four bytes a pixel: 16 x 12 x 4 = 768.
    std::vector<uint8_t> pixels(16 * 12 * 4);
    ASSERT_EQ(rdVEGetMediaSnapshot(media, 16, 12, pixels.data()), VE_RESULT_OK);
    // The play-head stands at 0, the media shows its cut start: frame 26 of the pattern.
    const double grey =
        (pixels[(6 * 16 + 2) * 4] + pixels[(6 * 16 + 2) * 4 + 1] + pixels[(6 * 16 + 2) * 4 + 2]) / 3.0;
    // The pixel read is column 2 of row 6, at byte (6 * 16 + 2) * 4 = 392, in the left part of the
    // pattern. Its three colour bytes are averaged, and 3 grey levels are allowed for coding loss.
    EXPECT_NEAR(grey, vetest::PatternClip::leftGrey(26), 3.0);
    EXPECT_EQ(rdVEGetMediaSnapshot(media, 0, 12, pixels.data()), VE_ERROR_INVALID_ARGUMENT);
}

// The still a window decodes on a worker thread: a stop asked between the packets of the walk from
// the key frame ends the call there, the buffer untouched; a stop that never says so gives the
// same exact frame as the call without one; a handle gone meanwhile is refused.
TEST_F(ModelTest, AStoppableSnapshotEndsWhenAsked) {
    HMEDIA media = nullptr;
    addClipScene(0, 2 * S, &media);
    // 800000 / 40000 = 20, so many packets have to be walked before the wanted frame, which gives
    // the query room to interrupt.
    constexpr int64_t at = 800000; // frame 20, the key frame at 0
    // The buffer starts filled with 7 so that any write to it can be seen.
    std::vector<uint8_t> plain(16 * 12 * 4), pixels(16 * 12 * 4, 7);
    ASSERT_EQ(rdVEGetMediaSnapshotAt(media, at, 16, 12, plain.data()), VE_RESULT_OK);
    struct Asked {
        int count = 0, stopAt = 0;
    };
    // A lambda without captures converts to a plain function pointer; its state travels through
    // the user pointer.
    const VEStopQuery query = [](void* user) -> int32_t {
        auto* a = static_cast<Asked*>(user);
        // Counts first, then compares: with stopAt 3 the answers are 0, 0, 1.
        return ++a->count >= a->stopAt ? 1 : 0;
    };
    Asked third{0, 3};
    EXPECT_EQ(rdVEGetMediaSnapshotAtStoppable(media, at, 16, 12, pixels.data(), query, &third),
              VE_RESULT_FAILED);
    // Exactly three, so the stop was obeyed at the question that raised it.
    EXPECT_EQ(third.count, 3) << "asked on after it said stop";
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 7), std::ptrdiff_t(pixels.size()))
        << "the buffer was written";
    // The limit is far above the number of questions one snapshot asks, so the query says go on
    // each time.
    Asked never{0, 1 << 30};
    ASSERT_EQ(rdVEGetMediaSnapshotAtStoppable(media, at, 16, 12, pixels.data(), query, &never), VE_RESULT_OK);
    EXPECT_GT(never.count, 3) << "the walk from the key frame was not asked";
    EXPECT_EQ(pixels, plain);
    // A null query means there is nobody to ask, and the snapshot runs to its end.
    EXPECT_EQ(rdVEGetMediaSnapshotAtStoppable(media, at, 16, 12, pixels.data(), nullptr, nullptr),
              VE_RESULT_OK);
    EXPECT_EQ(pixels, plain);
    // Clearing the scenes takes the media with them, which makes its handle the stale one the last
    // call needs.
    ASSERT_EQ(rdVEClearScenes(vv), VE_RESULT_OK);
    EXPECT_EQ(rdVEGetMediaSnapshotAtStoppable(media, at, 16, 12, pixels.data(), nullptr, nullptr),
              VE_ERROR_INVALID_HANDLE);
}

TEST(EngineLayers, RendererCheckNeverStopsStartUp) {
    // The compositor runs on the processor, so the check passes wherever OpenGL is missing.
    EXPECT_EQ(rdVECheckOpenGLEnv(), 1);
    // Filled with zeros, so strlen gives 0 if the call writes nothing.
    char version[1024] = {};
    EXPECT_EQ(rdVEGetOpenGLVersion(version), VE_RESULT_OK);
    EXPECT_GT(std::strlen(version), 0u);
}

} // namespace ModelTest_cpp
