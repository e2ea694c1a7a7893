// The audio rows of the clip panel on a music item, from the real main window: while the volume
// thumb is dragged during playback the sound follows it, the fades reach the music's audio media
// before the panel is committed, a muted item stays silent, and Cancel brings the sound back.
// The player's sound device is a capture that keeps the loudness of what it was last given.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/SliderRow.h"
#include "engine/EngineBridge.h"
#include "player/PlayerPanel.h"
#include "shell/EditingWindow.h"
#include "support/EngineHandles.h"
#include "support/MediaFixtures.h"
#include "videoengine/audio/AudioOutput.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "widgets/RdImageButton.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace MusicLivePreviewWindowTest_cpp {

using namespace editing;
using ce::Member;

namespace {

std::atomic<float> g_peak{0}; // the loudest sample of the last block played
std::atomic<int64_t> g_blocks{0};

// A sound device that plays at real time and keeps the last block's peak.
class CapturedSound : public ve::AudioOutput {
public:
    bool write(const float* samples, int frames) override {
        float peak = 0;
        for (int i = 0; i < frames * 2; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        g_peak = peak;
        ++g_blocks;
        std::this_thread::sleep_for(std::chrono::microseconds(int64_t(frames) * 1000000 / 48000));
        return true;
    }
    int64_t latency() override { return 0; }
    void flush() override {}
};

std::unique_ptr<ve::AudioOutput> capturedSound() {
    return std::make_unique<CapturedSound>();
}

constexpr double kToneLevel = 0.2;

// A 10 s tone at a fifth of full scale, made once for the suite.
const QString& longTone() {
    static vetest::TempDir dir;
    static const QString path = QString::fromStdString(dir.file("music.wav"));
    static const QString none;
    static const bool made = vetest::makeTone(path.toStdString(), 10, kToneLevel, 0);
    return made ? path : none;
}

ve::AudioSettings audioOf(HSCENE audio) {
    ve::Locked lk(audio, ve::Kind::AudioMedia);
    EXPECT_TRUE(static_cast<bool>(lk));
    return lk ? lk.as<ve::AudioMedia>().audio : ve::AudioSettings();
}

struct MusicLivePreview : EditingWindow {
    void SetUp() override {
        ASSERT_FALSE(longTone().isEmpty());
        ve::setAudioOutputFactory(capturedSound);
        EditingWindow::SetUp();
    }
    void TearDown() override {
        EditingWindow::TearDown();
        ve::setAudioOutputFactory(nullptr);
    }
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    vp::PreviewTransport& transport() const { return w->m_playerPanel->transport(); }
    bool playing() const { return transport().PlayStatus() == eb::PLAY_STATUS_PLAYING; }
    TImageVideo* addMusic() {
        TImageVideo* music = add(fileTile(longTone(), 10 * S, true, false));
        EXPECT_TRUE(music && music->TimeLineItem()->nType == Material_TYPE_MUSIC &&
                    vetest::sceneHandle(music));
        return music;
    }
    void open(TImageVideo* item) {
        const TVideoItem& v = item->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->EditedItem() == item; }, 5000));
    }
    // Plays from the start until sound comes out.
    void play() {
        transport().SeekToTime(0, true);
        g_blocks = 0;
        transport().btnPlayClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return playing() && g_blocks > 10; }, 10000));
    }
    // Waits until the device is given sound of that loudness.
    static bool hears(double level) {
        return QTest::qWaitFor([&] { return std::fabs(g_peak - level) <= 0.15 * level + 0.01; }, 5000);
    }
    // The loudness of the tone as the player gives it at the item's own volume.
    static double toneLevel() {
        // (the callers compare the level: a wait that runs out shows there as a low level)
        (void)QTest::qWaitFor([] { return g_peak > 0.25 * kToneLevel; }, 5000);
        return g_peak;
    }
    // The thumb of a row pressed and moved by dx; the button stays down.
    static QPoint pressAndMove(ce::SliderRow* row, int dx) {
        QWidget* thumb = row->thumb();
        const QPoint mid(thumb->width() / 2, thumb->height() / 2);
        QTest::mousePress(thumb, Qt::LeftButton, {}, mid);
        QTest::mouseMove(thumb, mid + QPoint(dx, 0));
        return mid + QPoint(dx, 0);
    }
};

} // namespace

// Silent at the left end, four times as loud at the right end, while the thumb is still held and
// the music plays on; the value stays after the release; Cancel brings the old volume back.
TEST_F(MusicLivePreview, TheSoundFollowsTheVolumeThumbDuringPlayback) {
    TImageVideo* music = addMusic();
    ASSERT_TRUE(music);
    open(music);
    ce::SliderRow* volume = panel()->slider(Member::Volume);
    ASSERT_TRUE(volume->thumb()->isVisible());
    play();
    const double base = toneLevel();
    ASSERT_GT(base, 0.25 * kToneLevel);

    QPoint at = pressAndMove(volume, -2000);
    ASSERT_TRUE(volume->isDragging());
    EXPECT_EQ(volume->position(), 0);
    EXPECT_EQ(audioOf(vetest::sceneHandle(music)).volume, 0.0) << "the engine has the value during the drag";
    EXPECT_TRUE(hears(0)) << g_peak;
    EXPECT_TRUE(playing()) << "the volume thumb does not pause";

    QTest::mouseMove(volume->thumb(), at + QPoint(4000, 0));
    at += QPoint(4000, 0);
    ASSERT_TRUE(volume->isDragging());
    EXPECT_EQ(volume->position(), 400);
    EXPECT_TRUE(hears(4 * base)) << g_peak << " against " << base;
    EXPECT_DOUBLE_EQ(music->VideoEditInfo()->fVolume, 4.0) << "the waveform is drawn from the record";

    QTest::mouseRelease(volume->thumb(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(volume->isDragging());
    EXPECT_TRUE(playing());
    EXPECT_TRUE(hears(4 * base)) << "the new volume stays after the release: " << g_peak;

    panel()->CloseEdit(false);
    EXPECT_DOUBLE_EQ(music->VideoEditInfo()->fVolume, 1.0);
    EXPECT_EQ(audioOf(vetest::sceneHandle(music)).volume, 1.0) << "Cancel puts the sound back";
    if (!playing())
        play();
    EXPECT_TRUE(hears(base)) << g_peak;
}

// The fades reach the music's audio media before the panel is committed (fitted into the item),
// so that playing from the start with a long fade-in begins quietly.
TEST_F(MusicLivePreview, FadesReachTheAudioMediaBeforeOk) {
    TImageVideo* music = addMusic();
    ASSERT_TRUE(music);
    open(music);
    ce::SliderRow* fadeIn = panel()->slider(Member::FadeIn);
    ce::SliderRow* fadeOut = panel()->slider(Member::FadeOut);
    QTest::mouseRelease(fadeIn->thumb(), Qt::LeftButton, {}, pressAndMove(fadeIn, 2000));
    EXPECT_EQ(fadeIn->position(), 500);
    EXPECT_EQ(audioOf(vetest::sceneHandle(music)).fadeIn, 5 * S);
    EXPECT_EQ(audioOf(vetest::sceneHandle(music)).fadeOut, 0);
    QTest::mouseRelease(fadeOut->thumb(), Qt::LeftButton, {}, pressAndMove(fadeOut, 2000));
    EXPECT_EQ(audioOf(vetest::sceneHandle(music)).fadeIn, 5 * S) << "both times are sent together";
    EXPECT_EQ(audioOf(vetest::sceneHandle(music)).fadeOut, 5 * S);
    EXPECT_DOUBLE_EQ(music->VideoEditInfo()->fFadeOut, 5.0);

    g_peak = 1;
    play();
    EXPECT_LT(g_peak, 0.5 * kToneLevel) << "the first half second of a 5 s fade-in is quiet";
    panel()->CloseEdit(true);
    EXPECT_DOUBLE_EQ(music->VideoEditInfo()->fFadeIn, 5.0);
}

// A muted music item keeps its volume in the record but stays silent while the thumb moves.
TEST_F(MusicLivePreview, AMutedItemStaysSilentWhileTheVolumeMoves) {
    TImageVideo* music = addMusic();
    ASSERT_TRUE(music);
    ASSERT_TRUE(editor().SetItemMute(music, true));
    open(music);
    play();
    ce::SliderRow* volume = panel()->slider(Member::Volume);
    const QPoint at = pressAndMove(volume, 2000);
    EXPECT_DOUBLE_EQ(music->VideoEditInfo()->fVolume, 4.0);
    EXPECT_EQ(audioOf(vetest::sceneHandle(music)).volume, 0.0);
    EXPECT_TRUE(hears(0)) << g_peak;
    QTest::mouseRelease(volume->thumb(), Qt::LeftButton, {}, at);
    panel()->CloseEdit(true);
}

} // namespace MusicLivePreviewWindowTest_cpp
