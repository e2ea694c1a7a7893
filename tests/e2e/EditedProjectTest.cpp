// A user's edited project, end to end, through the real main window with the real engine on the
// offscreen platform and a fresh home folder: the tabbed start page and a 9:16 project; an
// anamorphic clip, a portrait clip with a rotation tag, a picture and music imported and put on
// the timeline; a transition, a filter, a sticker and a text style downloaded from a catalogue
// server on 127.0.0.1 taken from the library tabs; a text over the player with a style and an
// effect; the first clip edited in the property panel (brightness, speed 2×, volume 50 %
// with a fade in, a key frame that moves it) and cropped; a mosaic on the second clip and the
// picture chroma-keyed over it; subtitles from a GBK file restyled all at once; narration recorded
// from a test microphone; undo and redo across the edits; save, back to the start page and
// reopened from its recent works; exported to MP4 and GIF, the sound and the subtitles extracted.
// The checks are made on the files: the exports' length, shape, picture and sound follow the
// edits, and the subtitle file gives back the imported cues. Every failure names its step.
#include "audiorec/AudioCapture.h"
#include "clipedit/ChromaKeyPage.h"
#include "clipedit/ClipEditPanel.h"
#include "clipedit/EditTabs.h"
#include "clipedit/KeyFramePage.h"
#include "clipedit/SliderRow.h"
#include "core/ColorConvert.h"
#include "core/FoundationGlobals.h"
#include "core/OutputGlobals.h"
#include "core/UIStructAndFunction.h"
#include "e2e/ClipEdits.h"
#include "e2e/LibraryPicks.h"
#include "e2e/UserDriver.h"
#include "e2e/WindowRun.h"
#include "media/AudioRecordFrm.h"
#include "media/AudioRecorder.h"
#include "media/CutdownFrm.h"
#include "media/NetMaterialProtocol.h"
#include "player/PlayerPanel.h"
#include "project/ProjectCommands.h"
#include "shell/MainFrm.h"
#include "shell/MainMenuItems.h"
#include "shell/NeighbourServices.h"
#include "shell/Satellites.h"
#include "startpage/ImageHistory.h"
#include "startpage/StartGuideWithToolsFrm.h"
#include "support/ClipPanelDriver.h"
#include "support/EngineHandles.h"
#include "support/EngineState.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/PcmFileCapture.h"
#include "support/ShellTestSupport.h"
#include "text/SrtCues.h"
#include "text/SubtitleJobs.h"
#include "text/SubtitlePanel.h"
#include "text/TextEditPanel.h"
#include "timeline/TimelineEditor.h"
#include "videoengine/render/GpuShader.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/ColorPaletteFrm.h"
#include "widgets/MySpinEdit.h"
#include "widgets/RdImageButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>

namespace EditedProjectTest_cpp {

using namespace e2e;
using ce::EditTab;
using ce::Member;

namespace {

constexpr int64_t S = 1000000;
constexpr int kWait = 60000; // ms: generous, for a loaded machine

// ---------------------------------------------------------------- the media the user imports

// The wide clip: stored 360 × 240 with pixels 32:27 wide (shown 16:9), dark grey with a white
// square in its middle, a 440 Hz tone; 4 s.
// The tall clip: stored 320 × 180 with a quarter-turn tag (shown 180 × 320), dark blue with its
// stored top quarter white (the shown left quarter), a 660 Hz tone; 2 s.
const QColor kGrey(0x60, 0x60, 0x60);

struct Media {
    vetest::TempDir dir;
    QString folder, wide, tall, picture, music;
    bool make() {
        folder = QString::fromStdString(dir.path()) + "/Holiday";
        QDir().mkpath(folder);
        wide = folder + "/wide.mp4";
        tall = folder + "/tall.mp4";
        picture = folder + "/green.png";
        music = folder + "/music.mp3";
        const std::string tallPlain = dir.file("tall-plain.mp4");
        return vetest::runFfmpeg(
                   {"-f",
                    "lavfi",
                    "-i",
                    "color=c=0x606060:s=360x240:r=25:d=4",
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=frequency=440:sample_rate=44100:duration=4",
                    "-vf",
                    "drawbox=x=120:y=60:w=120:h=120:color=white:t=fill,setsar=32/27,format=yuv420p",
                    "-c:v",
                    "libx264",
                    "-preset",
                    "ultrafast",
                    "-g",
                    "25",
                    "-c:a",
                    "aac",
                    "-ac",
                    "2",
                    "-shortest",
                    wide.toStdString()}) &&
               vetest::runFfmpeg({"-f",        "lavfi",
                                  "-i",        "color=c=0x102060:s=320x180:r=25:d=2",
                                  "-f",        "lavfi",
                                  "-i",        "sine=frequency=660:sample_rate=44100:duration=2",
                                  "-vf",       "drawbox=x=0:y=0:w=320:h=45:color=white:t=fill,format=yuv420p",
                                  "-c:v",      "libx264",
                                  "-preset",   "ultrafast",
                                  "-g",        "25",
                                  "-c:a",      "aac",
                                  "-ac",       "2",
                                  "-shortest", tallPlain}) &&
               vetest::runFfmpeg(
                   {"-i", tallPlain, "-c", "copy", "-metadata:s:v:0", "rotate=90", tall.toStdString()}) &&
               vetest::runFfmpeg({"-f", "lavfi", "-i", "color=c=0x44BC47:s=320x180:d=1", "-frames:v", "1",
                                  "-update", "1", picture.toStdString()}) &&
               vetest::makeTone(music.toStdString(), 2, 0.3, 0);
    }
};

// The box around a picture's lit pixels: where a clip shows on the black ground.
QRect litBox(const QImage& img) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) > 24)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

class EditedProject : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        g_strLangFile.clear();
        ASSERT_TRUE(media.make()) << "the test's media could not be made with ffmpeg";
        makeRunFolders(media.dir.path(), saveFolder, exportFolder);
        answerer.saveAsPath = saveFolder + "/holiday.pve";
    }
    void TearDown() override { closeMainWindow(w); }

    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    tl::TimelineEditor& editor() { return w->sbOption->editor(); }
    PTimeLineItem mainRow() const { return rowOfType(Material_TYPE_VIDEO); }
    void clickTab(EditTab tab) { paneltest::clickPanelTab(panel(), tab); }
    void typeInto(Member m, const QString& text) { paneltest::typeIntoRow(panel(), m, text); }
    void doubleClickTile(const QString& path) {
        TLocalMediaList* list = w->sbVideoList;
        TImageEx* tile = tileOf(list, path);
        ASSERT_NE(tile, nullptr) << path.toStdString();
        const QRect r = list->TileViewportRect(tile);
        ASSERT_TRUE(list->viewport()->rect().contains(r.center())) << "the tile is in sight";
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
    // The first clip's settings that the edits change, to compare across undo, redo and reopening.
    struct ClipState {
        int brightness = 0;
        double speed = 0, volume = 0, fadeIn = 0;
        int64_t length = 0;
        bool operator==(const ClipState&) const = default;
    };
    ClipState firstClip() const {
        const TImageVideo* clip = itemAt(mainRow(), 0);
        if (!clip)
            return {};
        const TVideoEditInfo* e = clip->VideoEditInfo();
        return {e->nBrightness, e->fSpeed, e->fVolume, e->fFadeIn, clip->Duration()};
    }

public:
    void stepStart();
    void stepImport();
    void stepLibraryPicks();
    void stepTextOverPlayer();
    void checkPicksInExport();
    void stepEditFirstClip();
    void stepMosaicOnSecondClip();
    void stepPictureKeyedOverSecondClip();
    void stepSubtitles();
    void stepNarration();
    void stepUndoRedo();
    void stepSaveAndReopen();
    void stepExport();
    void stepExportGif();
    void stepExtractSound();
    void stepExportSubtitles();
    void checkSecondClipEdits(const QImage& frame);
    void checkSound(const std::string& file);
    void exportAs(std::function<QPushButton*(TfrmExport*)> tab,
                  std::function<QList<ex::FormatEntry>(TfrmExport*)> formats, const QString& name,
                  QSize frame = {});

protected:
    IsolatedUserFolders folders;
    Media media;
    Answerer answerer;
    QString saveFolder, exportFolder;
    TfrmMain* w = nullptr;
    ClipState edited;
    QList<ItemRecord> savedTimeline;
    EditsRecord savedEdits;
    QList<QImage> mp4Frames;                       // the MP4's frames at 1.5 s and 3 s
    std::unique_ptr<TextStyleCatalogue> catalogue; // the server of the downloaded text style
};

// 1. The tabbed start page; a new 9:16 project from its aspect tile.
void EditedProject::stepStart() {
    answerer.onStartPage = [](TStartPage* page) {
        auto* tabbed = qobject_cast<TfrmStartGuideWithTools*>(page);
        ASSERT_TRUE(tabbed) << "the tabbed start page";
        stepShot("start-page");
        QTest::mouseClick(tabbed->aspectTiles[1], Qt::LeftButton, {},
                          tabbed->aspectTiles[1]->rect().center()); // 9:16
    };
    w = new TfrmMain(QStringList());
    CreateSatelliteWindows(w);
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing() && !pj::IsLoadingProject(); }, kWait))
        << "the editor did not come up";
    w->btnRestoreClick(nullptr);
    w->setGeometry(QRect(0, 0, 1600, 1000));
    QApplication::processEvents();
    EXPECT_EQ(answerer.startPages, 1);
    EXPECT_EQ(w->m_nAspectRatio, 1) << "a 9:16 project";
    const QSize frame = w->GetDefaultFrameSize();
    EXPECT_EQ(frame.width() * 16, frame.height() * 9) << frame.width() << "x" << frame.height();
}

// 2. The folder imported: the tall clip stands upright; both clips go to the main track, the music to the
// music track at the play head (2 s).
void EditedProject::stepImport() {
    w->ImportMediaFolder(media.folder);
    TLocalMediaList* list = w->sbVideoList;
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->tiles().size() >= 4 && !list->IsLoading(); }, kWait));
    TImageEx* wide = tileOf(list, media.wide);
    TImageEx* tall = tileOf(list, media.tall);
    ASSERT_TRUE(wide && tall);
    EXPECT_GT(tall->VideoInfo().nHeight, tall->VideoInfo().nWidth) << "the rotation tag is followed";

    ASSERT_NO_FATAL_FAILURE(doubleClickTile(media.wide));
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount(mainRow()) == 1; }, kWait));
    ASSERT_NO_FATAL_FAILURE(doubleClickTile(media.tall));
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount(mainRow()) == 2; }, kWait));
    EXPECT_EQ(itemAt(mainRow(), 1)->VideoItemInfo().nStartTimeLine, 4 * S);
    w->m_playerPanel->transport().SeekToTime(2 * S, true);
    ASSERT_NO_FATAL_FAILURE(doubleClickTile(media.music));
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount(rowOfType(Material_TYPE_MUSIC)) == 1; }, kWait))
        << "the music is on the music track";
    EXPECT_EQ(itemAt(rowOfType(Material_TYPE_MUSIC), 0)->VideoItemInfo().nStartTimeLine, 2 * S)
        << "at the play head";
    stepShot("imported");
}

// The text style served by the catalogue: one yellow text across the top of the frame.
const QByteArray kHeadline = R"({"ver":1,"name":"Headline","texts":[
 {"text":"Title","style":{"fontSize":64,"fontColor":[255,230,0],"showRect":[0.05,0.04,0.95,0.16]}}]})";

bool yellow(QColor c) {
    return c.red() > 170 && c.green() > 140 && c.blue() < c.red() - 50; // also under sepia
}
bool pink(QColor c) { // the heart sticker
    return c.red() > 160 && c.green() < 120 && c.blue() > 50 && c.blue() < 160;
}

// 2b. From the library's tabs: a wipe dragged onto the cut between the clips; sepia over the wide
// clip and a heart sticker over the tall one, each put at the play head by a double click and its
// end dragged to its clip's end; the text style "Headline" downloaded from the catalogue server
// and put over the wide clip the same way.
void EditedProject::stepLibraryPicks() {
    TTimelineView* view = w->sbOption;
    PTimeLineItem main = mainRow();
    view->ReposeTimeLineItem();
    TImageVideo* wide = itemAt(main, 0);
    TImageVideo* tall = itemAt(main, 1);
    ASSERT_TRUE(wide && tall);
    const int64_t cut = wide->VideoItemInfo().nEndTimeLine, end = tall->VideoItemInfo().nEndTimeLine;
    auto doubleClickNetTile = [&](int kind, const QString& name) {
        const int index = netTileNamed(w, kind, name);
        ASSERT_GE(index, 0) << name.toStdString();
        TNetMaterialPanel* panel = w->NetMaterialPanel(kind);
        const QPoint at = tileCentre(panel, index);
        ASSERT_FALSE(at.isNull()) << name.toStdString() << " is in sight";
        QTest::mouseDClick(panel->Grid()->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    // The new item of a row kind, at the play head, its end dragged to a clip's end.
    auto placed = [&](int rowType, int64_t start, int64_t until) -> TImageVideo* {
        if (!QTest::qWaitFor([&] { return itemCount(rowOfType(rowType)) == 1; }, kWait))
            return nullptr;
        TImageVideo* item = itemAt(rowOfType(rowType), 0);
        EXPECT_NEAR(double(item->VideoItemInfo().nStartTimeLine), double(start), view->TimeRatio() * 1000 + 1)
            << "at the play head";
        EXPECT_EQ(item->Duration(), PICTURE_TILE_LENGTH) << "a picture's length";
        dragEndTo(view, item, until);
        EXPECT_NEAR(double(item->VideoItemInfo().nEndTimeLine), double(until), view->TimeRatio() * 1000)
            << "the end where it was dragged (a clip's end snaps it)";
        return item;
    };

    ASSERT_TRUE(openLibraryTab(w, "lblTabTrans", NET_KIND_TRANSITION, kWait)) << "the starter transitions";
    const int wipe = netTileNamed(w, NET_KIND_TRANSITION, "wipe_right");
    ASSERT_GE(wipe, 0);
    ASSERT_TRUE(dropNetTile(w, NET_KIND_TRANSITION, wipe,
                            timeInViewport(view, cut - S / 10, main->nTop + main->nHeight / 2)));
    ASSERT_TRUE(wide->imgTrans()) << "the wipe lies on the cut";
    EXPECT_TRUE(wide->imgTrans()->strMaterialPath().endsWith("wipe_right.frag"));
    EXPECT_FALSE(tall->imgTrans());

    clickRuler(view, 0);
    ASSERT_TRUE(openLibraryTab(w, "lblTabFilter", NET_KIND_FILTER, kWait));
    ASSERT_NO_FATAL_FAILURE(doubleClickNetTile(NET_KIND_FILTER, "sepia"));
    TImageVideo* sepia = placed(Material_TYPE_FILTER, 0, cut);
    ASSERT_TRUE(sepia) << "sepia is on a filter row";
    EXPECT_TRUE(sepia->strMaterialPath().endsWith("sepia.frag"));

    // Stickers keep their times when clips change: the heart is put where the tall clip will be
    // once the wide one plays twice as fast (2.5-4 s).
    clickRuler(view, cut - 3 * S / 2);
    const int64_t heartAt = g_nSeekTime;
    EXPECT_NEAR(double(heartAt), double(cut - 3 * S / 2), view->TimeRatio() * 1000) << "within a pixel";
    ASSERT_TRUE(openLibraryTab(w, "lblTabAnimation", NET_KIND_STICKER, kWait));
    ASSERT_NO_FATAL_FAILURE(doubleClickNetTile(NET_KIND_STICKER, "heart"));
    TImageVideo* heart = placed(Material_TYPE_ANIMATION, heartAt, cut);
    ASSERT_TRUE(heart) << "the heart is on a sticker row";

    // The text tab loads from the catalogue server the first time it is chosen; the style is
    // downloaded by its tile's download box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->m_netMaterials->IsKindLoading(NET_KIND_TEXT); }, kWait))
        << "the start-up's look into the cache has ended";
    EXPECT_FALSE(w->m_netMaterials->Tiles(NET_KIND_TEXT).isEmpty()) << "the starter text templates";
    EXPECT_LT(netTileNamed(w, NET_KIND_TEXT, "Headline"), 0) << "not one of the starter templates";
    catalogue = std::make_unique<TextStyleCatalogue>(saveFolder, kHeadline);
    w->m_netMaterials->SetOnlineCheck([] { return true; }); // the loopback server counts as online
    w->SetNetworkCheck([] { return true; });
    // The server came up after the start-up read the caches: the library is read anew, as at the
    // next start, and each tab asks the server when it is next chosen.
    w->FreeAllMaterialCtrl();
    clickRuler(view, S);
    ASSERT_TRUE(openLibraryTab(w, "lblTabText", NET_KIND_TEXT, kWait)) << "the catalogue's text styles";
    const int headline = netTileNamed(w, NET_KIND_TEXT, "Headline");
    ASSERT_GE(headline, 0);
    EXPECT_FALSE(catalogue->server.requestsTo("/api/v2/material").empty());
    TNetMaterialPanel* texts = w->NetMaterialPanel(NET_KIND_TEXT);
    const QRect box = texts->DownloadBoxRect(headline);
    ASSERT_FALSE(box.isNull()) << "not yet on disk";
    QTest::mouseClick(texts->Grid()->viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->m_netMaterials->IsAvailable(NET_KIND_TEXT, headline); }, kWait))
        << "the style is downloaded";
    EXPECT_EQ(catalogue->server.requestsTo("/p/Headline.zip").size(), 1u);
    stepShot("text-tab");
    const int64_t textStart = g_nSeekTime;
    ASSERT_NO_FATAL_FAILURE(doubleClickNetTile(NET_KIND_TEXT, "Headline"));
    // The text ends before the wipe, where the heart starts: 1-2.5 s now, 0.5-1.25 s once the wide
    // clip plays twice as fast.
    TImageVideo* text = placed(Material_TYPE_TEXT, textStart, heart->VideoItemInfo().nStartTimeLine);
    ASSERT_TRUE(text) << "the text is on a text row";
    EXPECT_TRUE(text->strMaterialPath().endsWith("config.json"));
    ASSERT_EQ(text->TextCount(), 1) << "the style's text";
    EXPECT_EQ(TextParamText(text->ArrTextInfo[0].TextParam), QStringLiteral("Title"));
    EXPECT_EQ(g_nTotalTime, end) << "the picks end with the clips";
    stepShot("library-picks");
}

// 4a. The text over the player in the text panel: a click on its item opens the panel with the
// text's window over the player; the words typed, a larger size on the style tab, the fade on
// the effect tab; OK keeps them.
void EditedProject::stepTextOverPlayer() {
    TImageVideo* text = itemAt(rowOfType(Material_TYPE_TEXT), 0);
    ASSERT_TRUE(text);
    tx::TTextEditPanel* textPanel = w->TextEditPanel();
    w->sbOption->ReposeTimeLineItem();
    clickItem(w->sbOption, text, 0.5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return textPanel->IsInEditStatus(); }, kWait))
        << "the text panel opens";
    ASSERT_TRUE(w->hEditTextWnd) << "the text's window over the player";
    auto* memo = textPanel->findChild<QPlainTextEdit*>(QStringLiteral("mmText"));
    ASSERT_TRUE(memo && memo->isVisible());
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("Holiday"));
    auto* size = textPanel->findChild<TMySpinEdit*>(QStringLiteral("edFontSize"));
    ASSERT_TRUE(size && size->isVisible());
    size->setFocus();
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("80"));
    auto* effectTab = textPanel->findChild<QLabel*>(QStringLiteral("lblEditText_TabEffect"));
    ASSERT_TRUE(effectTab);
    QTest::mouseClick(effectTab, Qt::LeftButton);
    ASSERT_TRUE(textPanel->EffectTabShown());
    QWidget* fade = textPanel->findChild<QWidget*>(QStringLiteral("TextEffectTile1"));
    ASSERT_TRUE(fade && fade->isVisible()) << "the fade's tile";
    QTest::mouseClick(fade, Qt::LeftButton);
    stepShot("text-panel");
    auto* ok = textPanel->findChild<TRdImageButton*>(QStringLiteral("btnEditText_OK"));
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    ASSERT_FALSE(textPanel->IsInEditStatus());
    ASSERT_EQ(text->TextCount(), 1);
    const TTextInfo& t = text->ArrTextInfo[0];
    EXPECT_EQ(TextParamText(t.TextParam), QStringLiteral("Holiday"));
    EXPECT_EQ(t.TextParam.nFontSize, 80);
    EXPECT_EQ(t.nAnimation, 1) << "the fade";
    EXPECT_TRUE(vetest::captionHandle(text, 0)) << "the caption is made again";
    clickRuler(w->sbOption, 2 * S); // the play head back where the import left it
    stepShot("text-over-player");
}

// 6b. The picks in the exported frames, where they belong and nowhere else, as the player shows
// them at the same times.
void EditedProject::checkPicksInExport() {
    const std::string mp4 = (exportFolder + "holiday.mp4").toStdString();
    // After the first clip's speed 2×: the wide clip 0-2 s, the tall one 2-4 s; the wipe centred on
    // the cut (1.5-2.5 s); sepia and the text followed the wide clip (0-2 s, 0.5-1.25 s); the heart
    // kept its time (2.5-4 s).
    const TImageVideo* wideClip = itemAt(mainRow(), 0);
    ASSERT_TRUE(wideClip && wideClip->imgTrans());
    const auto span = [](int rowType) {
        const TImageVideo* i = itemAt(rowOfType(rowType), 0);
        return i ? std::pair(i->VideoItemInfo().nStartTimeLine, i->VideoItemInfo().nEndTimeLine)
                 : std::pair<int64_t, int64_t>(-1, -1);
    };
    // (The play head was set on the ruler: to within a pixel.)
    const auto expectSpan = [&](int rowType, int64_t start, int64_t end, const char* what) {
        const auto [s, e] = span(rowType);
        EXPECT_NEAR(double(s), double(start), 0.1 * S) << what;
        EXPECT_NEAR(double(e), double(end), 0.1 * S) << what;
    };
    expectSpan(Material_TYPE_FILTER, 0, 2 * S, "sepia");
    expectSpan(Material_TYPE_TEXT, S / 2, 5 * S / 4, "the text");
    expectSpan(Material_TYPE_ANIMATION, 5 * S / 2, 4 * S, "the heart");

    struct Frame {
        double t;
        QImage file, player;
    };
    std::vector<Frame> frames;
    for (double t : {0.52, 1.0, 1.2, 1.6, 2.0, 2.2, 2.8, 3.2}) {
        int fw = 0, fh = 0;
        const std::vector<uint8_t> bgra = vetest::pictureAt(mp4, t, fw, fh);
        frames.push_back({t, fromBgra(bgra, fw, fh), playerFrameAt(w, int64_t(std::llround(t * S)), kWait)});
        ASSERT_FALSE(frames.back().file.isNull()) << "the file's frame at " << t;
        ASSERT_FALSE(frames.back().player.isNull()) << "the player's frame at " << t;
    }
    const auto at = [&](double t) -> const Frame& {
        for (const Frame& f : frames)
            if (f.t == t)
                return f;
        return frames.front();
    };
    const QRectF top(0.05, 0.05, 0.9, 0.1), bottomLeft(0.03, 0.85, 0.2, 0.1),
        bottomRight(0.72, 0.85, 0.25, 0.1);
    const QRectF whole(0, 0, 1, 1);
    // Without an OpenGL ES context a shader filter passes the frame through and a shader
    // transition crossfades: the player and the file still agree.
    const bool shaders = ve::gpuShadersAvailable();
    if (!shaders)
        std::cerr << "no OpenGL ES context: sepia and the wipe are not looked for\n";
    for (const Frame& f : frames) {
        SCOPED_TRACE("at " + std::to_string(f.t) + " s");
        const QImage& img = f.file;
        const double text = shareOf(img, top, yellow);
        const double heart = shareOf(img, whole, pink);
        // The text: 0.5-1.25 s, fading in over its first 0.375 s.
        if (f.t == 1.0 || f.t == 1.2) {
            EXPECT_GT(text, 0.02) << "the text shows";
        }
        if (f.t == 1.6 || f.t >= 2.8) { // (beside the wipe's edge)
            EXPECT_LT(shareOf(img, QRectF(0.2, 0.05, 0.75, 0.1), yellow), 0.002) << "no text after it";
        }
        // The heart from 2.5 s.
        if (f.t >= 2.8) {
            EXPECT_GT(heart, 0.005) << "the heart shows";
        } else {
            EXPECT_LT(heart, 0.0005) << "no heart before 2.5 s";
        }
        // Sepia over the wide clip: its grey ground turns warm; the tall clip stays blue.
        if (shaders && f.t <= 1.2) {
            // Where the clip shows (its key frame and crop move and shape it): its upper left
            // corner, away from the white square.
            const int bandTop = img.height() / 5; // below the text, above the subtitles
            const QRect box =
                litBox(img.copy(0, bandTop, img.width(), img.height() * 3 / 5)).translated(0, bandTop);
            ASSERT_FALSE(box.isEmpty());
            const QColor g = meanOf(img, QRectF(double(box.left()) / img.width() + 0.02,
                                                double(box.top()) / img.height() + 0.01, 0.1, 0.03));
            EXPECT_GT(g.red() - g.blue(), 15) << "sepia: " << describe(g);
        }
        if (f.t >= 2.8) {
            const QColor g = meanOf(img, QRectF(0.8, 0.25, 0.15, 0.08)); // beside the heart
            EXPECT_GT(g.blue() - g.red(), 30) << "no sepia on the tall clip: " << describe(g);
        }
        // The wipe: before it the wide clip's black bar along the bottom; half way (2 s) the tall
        // clip has come in on the left and not yet on the right; after it the tall clip fills.
        const QColor left = meanOf(img, bottomLeft), right = meanOf(img, bottomRight);
        if (f.t >= 1.0 && f.t <= 1.2) { // (at 0.52 s the key frame holds the clip lower)
            EXPECT_LT(left.blue() + left.red(), 40) << describe(left);
            EXPECT_LT(right.blue() + right.red(), 40) << describe(right);
        } else if (shaders && f.t == 2.0) {
            EXPECT_TRUE(white(left)) << "the tall clip comes in from the left: " << describe(left);
            EXPECT_LT(right.blue() + right.red(), 40)
                << "the wide clip still on the right: " << describe(right);
        } else if (f.t >= 2.8) {
            EXPECT_GT(right.blue(), 60) << "the tall clip after the wipe: " << describe(right);
        }
        // The player shows the same picture at the same time, the text above the filter in both.
        EXPECT_LT(cellDifference(f.player, img), 40) << "the player and the file agree";
    }
    // The fade: the text's first frame is fainter than it is after its entrance.
    EXPECT_LT(shareOf(at(0.52).file, top, yellow), shareOf(at(1.2).file, top, yellow) / 2)
        << "the text fades in";
}

// 3. The first clip in the property panel: brightness, speed 2×, volume 50 % with a 1 s fade in;
// the close button commits them as one undo step and the second clip moves up.
void EditedProject::stepEditFirstClip() {
    TImageVideo* clip = itemAt(mainRow(), 0);
    ASSERT_TRUE(clip);
    w->sbOption->ReposeTimeLineItem();
    const bool openBefore = panel()->IsInEditStatus();
    const TImageVideo* editedBefore = panel()->EditedItem();
    clickItem(w->sbOption, clip, 0.25); // beside the play head's line at 2 s, which a press would grab
    const auto name = [](const TImageVideo* i) { return i ? i->strMaterialPath().toStdString() : "nothing"; };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel()->IsInEditStatus() && panel()->EditedItem() == clip; }, kWait))
        << "the panel edits " << name(panel()->EditedItem()) << "; before the click it was "
        << (openBefore ? "open" : "closed") << " on " << name(editedBefore) << "; selected "
        << name(g_SelectVideoTimeLineItem) << "; clicked at " << itemPoint(w->sbOption, clip).x() << ","
        << itemPoint(w->sbOption, clip).y() << " in a viewport of " << w->sbOption->viewport()->width() << "x"
        << w->sbOption->viewport()->height() << "; clip " << clip->Left() << "," << clip->Top() << " "
        << clip->Width() << "x" << clip->Height() << "; music " << (editedBefore ? editedBefore->Left() : -1)
        << "," << (editedBefore ? editedBefore->Top() : -1) << " "
        << (editedBefore ? editedBefore->Width() : -1) << "x" << (editedBefore ? editedBefore->Height() : -1)
        << " scroll " << w->sbOption->verticalScrollBar()->value() << ","
        << w->sbOption->horizontalScrollBar()->value();
    const size_t steps = editor().g_ListAction.size();
    ASSERT_NO_FATAL_FAILURE(typeInto(Member::Speed, "2"));
    ASSERT_NO_FATAL_FAILURE(clickTab(EditTab::ColorMix));
    ASSERT_NO_FATAL_FAILURE(typeInto(Member::Brightness, "50"));
    ASSERT_NO_FATAL_FAILURE(clickTab(EditTab::Audio));
    ASSERT_NO_FATAL_FAILURE(typeInto(Member::Volume, "50"));
    ASSERT_NO_FATAL_FAILURE(typeInto(Member::FadeIn, "1"));
    // One key frame at 0.5 s that moves the picture down by a quarter of the player's height:
    // the play head into the clip, the keyframe tab's add button, the position typed.
    w->m_playerPanel->transport().SeekToTime(S / 2, true);
    ASSERT_NO_FATAL_FAILURE(clickTab(EditTab::KeyFrame));
    ce::KeyFramePage* keys = panel()->keyFramePage();
    ASSERT_TRUE(keys->button("btnKeyFrame_Add")->isVisible());
    clickWidget(keys->button("btnKeyFrame_Add"));
    ASSERT_EQ(clip->KeyFrameItemNum(), 1) << "a key frame at the play head";
    QLineEdit* down = keys->positionBox(true);
    ASSERT_TRUE(down->isVisible() && down->isEnabled());
    down->setFocus();
    down->selectAll();
    QTest::keyClicks(down, QString::number(w->pnPlay->height() / 4));
    QTest::keyClick(down, Qt::Key_Return);
    EXPECT_NEAR(clip->m_KeyMainDataList[0]->fKeyFrameTop, 0.25, 0.02);
    auto* close = panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit"));
    ASSERT_TRUE(close && close->isVisible());
    stepShot("clip-panel");
    // What the player shows of the live edit is what OK keeps and what the export builds.
    auto* bridge = dynamic_cast<eb::EngineBridge*>(TimelineEngine::instance());
    ASSERT_TRUE(bridge);
    const std::string live = enginestate::Of(bridge->VirtualVideo());
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_FALSE(panel()->IsInEditStatus());
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1) << "one undo step";
    EXPECT_EQ(enginestate::Of(bridge->VirtualVideo()), live) << "OK changed what the player showed";
    EXPECT_EQ(enginestate::Fresh(*bridge), live) << "the export builds another picture than the player's";
    edited = firstClip();
    EXPECT_DOUBLE_EQ(edited.speed, 2.0);
    EXPECT_EQ(edited.length, 2 * S) << "half as long at twice the speed";
    EXPECT_NEAR(edited.volume, 0.5, 1e-6);
    EXPECT_NEAR(edited.fadeIn, 1.0, 1e-6);
    EXPECT_GT(edited.brightness, 0);
    EXPECT_EQ(itemAt(mainRow(), 1)->VideoItemInfo().nStartTimeLine, 2 * S) << "the next clip follows";

    // The crop from the tool bar: the rectangle's bottom edge dragged up to the middle keeps the
    // top half (the white square's upper half at the bottom of what is kept).
    ASSERT_EQ(g_SelectVideoTimeLineItem, clip);
    ASSERT_TRUE(w->btnCrop->isEnabled());
    bool cropShown = false;
    whenMaterialChangeShows(w, [&](ce::TfrmMaterialChange* win) {
        cropShown = true;
        ce::TSelectCrop* crop = win->selectCrop();
        ASSERT_TRUE(crop->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !win->StillPicture().isNull(); }, kWait));
        const int W = crop->width(), H = crop->height();
        QTest::mousePress(crop, Qt::LeftButton, {}, QPoint(W / 2, H - 2));
        QTest::mouseMove(crop, QPoint(W / 2, H / 2));
        QTest::mouseRelease(crop, Qt::LeftButton, {}, QPoint(W / 2, H / 2));
        stepShot("crop");
        QTest::mouseClick(win->findChild<QPushButton*>(QStringLiteral("btnYes")), Qt::LeftButton);
    });
    QTest::mouseClick(w->btnCrop, Qt::LeftButton);
    ASSERT_TRUE(cropShown) << "the crop window did not open";
    const SLIDE_RECT crop = clip->VideoEditInfo()->rcCrop;
    EXPECT_NEAR(crop.Bottom, 0.5, 0.02);
    EXPECT_NEAR(crop.Top, 0, 1e-6);
    EXPECT_GT(crop.Right - crop.Left, 0.2f);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 2) << "the crop is a step of its own";
    stepShot("edited");
}

// 3. A mosaic rectangle on the second clip: the clip selected (its panel closed again), the tool
// bar's mosaic button, a rectangle added and dragged up and to the left over the white strip's
// edge, OK.
void EditedProject::stepMosaicOnSecondClip() {
    TImageVideo* second = itemAt(mainRow(), 1);
    ASSERT_TRUE(second);
    w->sbOption->ReposeTimeLineItem();
    clickItem(w->sbOption, second, 0.5);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel()->IsInEditStatus() && panel()->EditedItem() == second; }, kWait));
    QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit")), Qt::LeftButton);
    ASSERT_EQ(g_SelectVideoTimeLineItem, second);
    const size_t steps = editor().g_ListAction.size();
    bool shown = false;
    whenMaterialChangeShows(w, [&](ce::TfrmMaterialChange* win) {
        shown = true;
        QTest::mouseClick(win->findChild<QPushButton*>(QStringLiteral("btnAddMosaic")), Qt::LeftButton);
        ASSERT_EQ(win->shapes(ce::MosaicLists::List::Mosaic).size(), 1);
        ce::TShapeCrop* shape = win->shapes(ce::MosaicLists::List::Mosaic).at(0);
        const QSize picture = shape->parentWidget()->size();
        const QPoint from = shape->rect().center();
        const QPoint to = from - QPoint(picture.width() / 5, picture.height() / 5);
        QTest::mousePress(shape, Qt::LeftButton, {}, from);
        QTest::mouseMove(shape, to);
        QTest::mouseRelease(shape, Qt::LeftButton, {}, to);
        stepShot("mosaic");
        QTest::mouseClick(win->findChild<QPushButton*>(QStringLiteral("btnYes")), Qt::LeftButton);
    });
    QTest::mouseClick(w->btnMosaic, Qt::LeftButton);
    ASSERT_TRUE(shown) << "the mosaic window did not open";
    const QList<SLIDE_RECT>& mosaics = second->VideoEditInfo()->arrRcMosaic;
    ASSERT_EQ(mosaics.size(), 1);
    EXPECT_LT(mosaics[0].Right - mosaics[0].Left, 0.5) << "a rectangle, not the whole picture";
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1) << "one undo step";
    stepShot("mosaic-set");
}

// 3. The picture over the second clip: dragged from the library onto the main track's upper edge
// at 2 s (a picture-in-video track), its end dragged to the project's end at 4 s; in its panel
// the chroma-key tab, the palette's green: the picture is keyed away.
void EditedProject::stepPictureKeyedOverSecondClip() {
    TTimelineView* view = w->sbOption;
    view->ReposeTimeLineItem();
    TImageEx* tile = tileOf(w->sbVideoList, media.picture);
    ASSERT_TRUE(tile);
    bool dropped = false;
    for (int dy = -6; dy <= 6 && !dropped; ++dy)
        dropped = dropTileOnTimeline(view, tile,
                                     timeInViewport(view, 2 * S, mainRow()->nTop + dy) + QPoint(2, 0)) &&
                  itemCount(rowOfType(Material_TYPE_PICTUREINVIDEO)) == 1;
    ASSERT_TRUE(dropped) << "the picture lands on a picture-in-video track";
    TImageVideo* pip = itemAt(rowOfType(Material_TYPE_PICTUREINVIDEO), 0);
    const int64_t pixel = int64_t(view->TimeRatio() * 1000);
    EXPECT_NEAR(double(pip->VideoItemInfo().nStartTimeLine), double(2 * S), double(3 * pixel));
    view->ReposeTimeLineItem();
    clickItem(view, pip, 0.5);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel()->IsInEditStatus() && panel()->EditedItem() == pip; }, kWait));
    ASSERT_NO_FATAL_FAILURE(clickTab(EditTab::ChromaKey));
    QTest::mouseClick(panel()->chromaKeyPage()->swatch(), Qt::LeftButton);
    ASSERT_TRUE(frmColorPalette && frmColorPalette->isVisible()) << "the palette opens";
    // The palette's square nearest the picture's green.
    const QColor green(0x44, 0xBC, 0x47);
    PaletteSquare* nearest = nullptr;
    int best = 1 << 30;
    for (PaletteSquare* square : frmColorPalette->m_arrShape) {
        const QColor c = ColorRefToQColor(square->color());
        const int d = std::abs(c.red() - green.red()) + std::abs(c.green() - green.green()) +
                      std::abs(c.blue() - green.blue());
        if (d < best)
            best = d, nearest = square;
    }
    ASSERT_TRUE(nearest);
    stepShot("palette");
    QTest::mouseClick(nearest, Qt::LeftButton);
    const size_t steps = editor().g_ListAction.size();
    QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit")), Qt::LeftButton);
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1);
    const TChromaKeyInfo& key = pip->VideoEditInfo()->ChromaKeyInfo;
    EXPECT_NE(key.bEnabled, 0) << "the picture is keyed";
    EXPECT_EQ(key.clrChromaKey, nearest->color());
    view->ReposeTimeLineItem();
    const QPoint edge = itemPoint(view, pip, 1.0) - QPoint(2, 0);
    dragInView(view, edge, timeInViewport(view, 4 * S, edge.y() + view->verticalScrollBar()->value()));
    pip = itemAt(rowOfType(Material_TYPE_PICTUREINVIDEO), 0);
    ASSERT_TRUE(pip);
    EXPECT_NE(pip->VideoEditInfo()->ChromaKeyInfo.bEnabled, 0);
    EXPECT_NEAR(double(pip->VideoItemInfo().nEndTimeLine), double(4 * S), double(3 * pixel))
        << "the picture ends with the project";

    stepShot("keyed");
}

// 4. Subtitles from a file in a legacy code page: imported from the menu into the library, put on
// the timeline at the start from its tile; the subtitle panel (T, which also inserts a subtitle:
// deleted again), the yellow preset of the Style tab applied to all subtitles.
void EditedProject::stepSubtitles() {
    const QString srt = QString::fromStdString(media.dir.file("captions.srt"));
    ASSERT_TRUE(writeLegacySrt(srt));
    const QString saveAs = answerer.saveAsPath;
    answerer.saveAsPath = srt;
    w->OnMenuCommand(menus::Command::ImportSubtitle);
    answerer.saveAsPath = saveAs;
    TLocalMediaList* list = w->sbVideoList;
    ASSERT_TRUE(QTest::qWaitFor([&] { return tileOf(list, srt) && !list->IsLoading(); }, kWait))
        << "the subtitle file is listed";
    w->m_playerPanel->transport().JumpTo(0);
    // Eight Chinese characters read plainly in more than one code page: where the import asks, the
    // user picks the reading whose preview shows the words.
    QTimer encodingAnswer;
    QPointer<TfrmSubtitleEncoding> answeredAsk;
    QObject::connect(&encodingAnswer, &QTimer::timeout, [&] {
        auto* ask = qobject_cast<TfrmSubtitleEncoding*>(QApplication::activeModalWidget());
        if (!ask || ask == answeredAsk)
            return;
        answeredAsk = ask;
        for (int i = 0; i < ask->cmbEncoding->count(); ++i) {
            ask->cmbEncoding->setCurrentIndex(i);
            if (ask->memPreview->toPlainText().contains(legacyCues().first().text))
                break;
        }
        QMetaObject::invokeMethod(ask->btnOK, &QPushButton::click, Qt::QueuedConnection);
    });
    encodingAnswer.start(20);
    ASSERT_NO_FATAL_FAILURE(doubleClickTile(srt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount(rowOfType(Material_TYPE_TEXT_AUDIO)) == 2; }, kWait))
        << "both cues are on the subtitle track";
    encodingAnswer.stop();
    const QList<LegacyCue> cues = legacyCues();
    for (int i = 0; i < cues.size(); ++i) {
        const TImageVideo* sub = itemAt(rowOfType(Material_TYPE_TEXT_AUDIO), i);
        EXPECT_EQ(sub->GetText(), cues[i].text) << "decoded from GBK";
        EXPECT_EQ(sub->VideoItemInfo().nStartTimeLine, cues[i].startMs * 1000);
        EXPECT_EQ(sub->VideoItemInfo().nEndTimeLine, cues[i].endMs * 1000);
    }

    // T with the play head between the cues opens the panel with a new subtitle there.
    w->m_playerPanel->transport().SeekToTime(2 * S, true);
    w->sbOption->setFocus();
    // The main window in front again, as the user's click on it brings it after the dialogs.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w->sbOption, Qt::Key_T);
    TSubtitlePanel* subs = w->SubtitlePanel();
    ASSERT_TRUE(subs->isVisible());
    PTimeLineItem track = rowOfType(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(itemCount(track), 3);
    // It went after the last cue, beyond the project's end: selected on the timeline and deleted
    // with the tool bar's button.
    TImageVideo* inserted = itemAt(track, 2);
    ASSERT_TRUE(inserted->GetText() != cues[1].text);
    w->sbOption->ReposeTimeLineItem();
    clickItem(w->sbOption, inserted, 0.5);
    ASSERT_EQ(g_SelectVideoTimeLineItem, inserted);
    stepShot("subtitle-inserted");
    clickWidget(w->btnRemove);
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount(rowOfType(Material_TYPE_TEXT_AUDIO)) == 2; }, kWait));
    EXPECT_LE(g_nTotalTime, 4 * S + S / 10) << ::testing::PrintToString(timelineRecords());
    ASSERT_EQ(subs->List()->Rows().size(), 2);
    // The first cue's row made current with a click.
    QTest::mouseClick(subs->List()->viewport(), Qt::LeftButton, {}, subs->List()->RowRect(0).center());
    ASSERT_TRUE(subs->List()->CurrentRow());
    stepShot("subtitles");

    // The Style tab: the second preset (yellow) and "apply to all".
    QTest::mouseClick(subs->findChild<QPushButton*>(QStringLiteral("lblNewSubtitle_TabStyle")),
                      Qt::LeftButton);
    ASSERT_TRUE(subs->IsStyleTab());
    auto* styles = subs->findChild<QListWidget*>(QStringLiteral("sbSubtitleStyle"));
    ASSERT_TRUE(styles && styles->count() > 1);
    QTest::mouseClick(styles->viewport(), Qt::LeftButton, {},
                      styles->visualItemRect(styles->item(1)).center());
    ASSERT_EQ(subs->SelectedStyle(), 1);
    QPushButton* all = subs->ApplyToAllButton();
    ASSERT_TRUE(all->isVisible() && all->isEnabled());
    QTest::mouseClick(all, Qt::LeftButton);
    stepShot("subtitle-style");
    QTest::mouseClick(subs->findChild<QPushButton*>(QStringLiteral("btnAddNewSubtitle_OK")), Qt::LeftButton);
    ASSERT_FALSE(subs->isVisible());
    track = rowOfType(Material_TYPE_TEXT_AUDIO);
    ASSERT_EQ(itemCount(track), 2);
    for (TImageVideo* sub : *track->lstItem) {
        ASSERT_FALSE(sub->ArrTextInfo.isEmpty());
        EXPECT_EQ(sub->ArrTextInfo.first().TextParam.clrText, 0x00D6FFu)
            << "the yellow preset on " << sub->GetText().toStdString();
    }
    for (int i = 0; i < cues.size(); ++i)
        EXPECT_EQ(itemAt(track, i)->GetText(), cues[i].text) << "the words stay";
}

// 5. Three seconds of narration from the test microphone (a 1 kHz tone), at 0.5 s: the tool bar's
// record button, start, the countdown, stop once three seconds are in, the window closed. A real
// microphone records for as long as the recording runs, and on a busy machine the stop comes some
// time after the window first shows three seconds; this one hears exactly three seconds of tone
// and then delivers nothing, so the take must come out at the three seconds it heard, whenever
// the stop comes.
void EditedProject::stepNarration() {
    const QString voice = QString::fromStdString(media.dir.file("voice.wav"));
    ASSERT_TRUE(vetest::runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=44100:duration=3",
                                   "-ac", "2", "-c:a", "pcm_s16le", voice.toStdString()}));
    audiorec::SetCaptureBackend(std::make_shared<vetest::PcmFileCapture>(
        QStringList{"Test microphone"}, voice, 1.0, 0, vetest::AfterTheFile::Nothing));
    const auto restore = qScopeGuard([] { audiorec::SetCaptureBackend(nullptr); });
    w->m_playerPanel->transport().SeekToTime(S / 2, true);
    clickWidget(w->btnRecordAudio);
    ASSERT_TRUE(frmAudioRecord && frmAudioRecord->isVisible()) << "the recording window opens";
    clickWidget(frmAudioRecord->btnStartRecordAudio);
    ASSERT_TRUE(QTest::qWaitFor([] { return !frmCutdown && g_bRecording; }, kWait)) << "the recording starts";
    ASSERT_TRUE(QTest::qWaitFor([] { return g_nRecordTime >= 3000; }, kWait));
    stepShot("recording");
    const int64_t recordedMs = g_nRecordTime;
    EXPECT_EQ(recordedMs, 3000) << "the recorder counts what the microphone delivered";
    clickWidget(frmAudioRecord->btnStopRecordAudio);
    ASSERT_FALSE(g_bRecording);
    const TImageVideo* take = nullptr;
    for (PTimeLineItem row : *g_ListItem)
        if (row->nType == Material_TYPE_MUSIC && row->lstItem)
            for (TImageVideo* item : *row->lstItem)
                if (QFileInfo(item->VideoItemInfo().strPath).fileName().startsWith(QLatin1String("Rec_")))
                    take = item;
    ASSERT_TRUE(take) << "the take is on a music track";
    EXPECT_NEAR(double(take->VideoItemInfo().nStartTimeLine), 0.5 * S, 0.05 * S) << "at the play head";
    // Up to the encoder's padding (some tens of milliseconds) on top.
    EXPECT_NEAR(double(take->Duration()), double(recordedMs) * 1000, 0.06 * S)
        << "the take is what was heard";
    clickWidget(frmAudioRecord->btnClose_RecordAudio);
    ASSERT_TRUE(QTest::qWaitFor([] { return !frmAudioRecord || !frmAudioRecord->isVisible(); }, kWait));
    EXPECT_LE(g_nTotalTime, 4 * S + S / 10) << "the edits keep the project's length";
    stepShot("narration");
}

// 4. Undo takes the edits back together, redo brings them again (the tool bar's buttons).
void EditedProject::stepUndoRedo() {
    const QList<ItemRecord> before = timelineRecords();
    const EditsRecord edits = editsRecord();
    // Undo step by step back to before the panel's edits (the later edits go first).
    int undos = 0;
    do {
        ASSERT_TRUE(w->btnReback->Enabled()) << "after " << undos << " undos";
        clickWidget(w->btnReback);
        ++undos;
    } while (firstClip().speed != 1.0 && undos < 12);
    const ClipState undone = firstClip();
    const EditsRecord undoneEdits = editsRecord();
    EXPECT_TRUE(undoneEdits.mosaics.isEmpty() && !undoneEdits.keyed && undoneEdits.keyFrames.isEmpty() &&
                undoneEdits.crop.Bottom == 0)
        << "the later edits are undone: " << undoneEdits;
    EXPECT_DOUBLE_EQ(undone.speed, 1.0);
    EXPECT_EQ(undone.length, 4 * S);
    EXPECT_EQ(itemAt(mainRow(), 1)->VideoItemInfo().nStartTimeLine, 4 * S);
    for (int i = 0; i < undos; ++i) {
        ASSERT_TRUE(w->btnRecover->Enabled()) << "redo " << i + 1 << " of " << undos;
        clickWidget(w->btnRecover);
    }
    EXPECT_FALSE(w->btnRecover->Enabled());
    EXPECT_EQ(firstClip(), edited) << "redo brings every edit back";
    EXPECT_EQ(itemAt(mainRow(), 1)->VideoItemInfo().nStartTimeLine, 2 * S);
    EXPECT_EQ(timelineRecords(), before);
    EXPECT_EQ(editsRecord(), edits);
}

// 5. Saved as holiday.pve; back to the start page; reopened from its recent works: the timeline
// and the edits come back.
void EditedProject::stepSaveAndReopen() {
    savedTimeline = timelineRecords();
    savedEdits = editsRecord();
    w->OnMenuCommand(menus::Command::SaveAs);
    // The write runs on its worker while the window stays free: its end comes a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsProjectSaving(); }, kWait));
    const QString path = answerer.saveAsPath;
    ASSERT_TRUE(QFileInfo::exists(path)) << "holiday.pve is written";
    EXPECT_EQ(g_strProjectFile, path);

    QString listed;
    answerer.onStartPage = [&](TStartPage* page) {
        auto* tabbed = qobject_cast<TfrmStartGuideWithTools*>(page);
        ASSERT_TRUE(tabbed);
        ASSERT_FALSE(tabbed->g_ListRecentHistoryWithTools.isEmpty()) << "the project is listed";
        stepShot("recent-works");
        TImageHistory* tile = tabbed->g_ListRecentHistoryWithTools.first();
        listed = tile->strHistoryFilePath;
        QTest::mouseDClick(tile, Qt::LeftButton, {}, QPoint(20, 10));
    };
    const int pages = answerer.startPages;
    w->btnFrmCloseClick(nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return answerer.startPages > pages && w->isEditing() && !pj::IsLoadingProject(); }, kWait))
        << "the start page comes back and the project opens";
    EXPECT_EQ(listed, path);
    EXPECT_EQ(g_strProjectFile, path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount(mainRow()) == 2; }, kWait));
    EXPECT_EQ(timelineRecords(), savedTimeline) << "the timeline comes back item by item";
    EXPECT_EQ(firstClip(), edited) << "the first clip's edits come back";
    EXPECT_EQ(editsRecord(), savedEdits) << "crop, key frame, mosaic, key, subtitles and narration come back";
    EXPECT_EQ(w->m_nAspectRatio, 1) << "still 9:16";
    w->btnRestoreClick(nullptr);
    w->setGeometry(QRect(0, 0, 1600, 1000));
    QApplication::processEvents();
    stepShot("reopened");
}

// 6. Exported to MP4 at 360 × 640: the length follows the speed; the wide clip keeps its shape and
// is brighter; the tall clip fills the frame upright; the first clip's sound is at half level
// after its fade in.
void EditedProject::stepExport() {
    answerer.exportSetup = [&](TfrmExport* frm) {
        const QList<ex::FormatEntry>& list = frm->formats().videos;
        for (int i = 0; i < list.size(); ++i)
            if (list[i].strName == "MP4")
                frm->SelectFormat(i);
        g_VideoParam.szFrame = {360, 640}; // the project's shape, small enough to be quick
        frm->edSaveDir->setText(exportFolder);
        frm->edSaveName->setText("holiday");
        stepShot("export-settings");
    };
    clickWidget(w->btnExport);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.exportDialogClosed; }, 10 * kWait))
        << "the export ends";
    ASSERT_TRUE(answerer.exportDialogMessages.isEmpty())
        << answerer.exportDialogMessages.join("; ").toStdString();
    ASSERT_EQ(answerer.convertResult, 1) << "the export succeeds";
    const std::string mp4 = (exportFolder + "holiday.mp4").toStdString();
    const vetest::OutputInfo info = vetest::probeOutput(mp4);
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.width, 360);
    EXPECT_EQ(info.height, 640);
    EXPECT_NEAR(info.duration, double(g_nTotalTime) / S, 0.1) << "the project's length";
    EXPECT_NEAR(info.duration, 4.0, 0.1) << "2 s of the sped-up clip, 2 s of the tall one";

    int fw = 0, fh = 0;
    const std::vector<uint8_t> wideBgra = vetest::pictureAt(mp4, 1.5, fw, fh);
    const QImage wideAt = fromBgra(wideBgra, fw, fh);
    ASSERT_FALSE(wideAt.isNull());
    const QRect shown = litBox(wideAt);
    ASSERT_FALSE(shown.isEmpty()) << "the wide clip shows";
    // Stored 3:2 with pixels 32:27 wide (shown 16:9), its top half kept (and as much of its width as
    // the crop window kept).
    const SLIDE_RECT crop = itemAt(mainRow(), 0)->VideoEditInfo()->rcCrop;
    const double cropped = (crop.Right - crop.Left) * 360 * 32 / 27 / ((crop.Bottom - crop.Top) * 240);
    EXPECT_NEAR(double(shown.width()) / shown.height(), cropped, cropped * 0.04)
        << "the crop at its shape: " << shown.width() << "x" << shown.height();
    const QColor ground = wideAt.pixelColor(shown.left() + 6, shown.top() + 6);
    EXPECT_GT(ground.red(), kGrey.red() + 20) << "brighter than the source: " << describe(ground);
    // The crop kept the top half: the white square's upper half at the bottom of what shows (the
    // brighter ground is light grey, the square pure white).
    const QPoint mid = shown.center();
    // (sepia, on the first clip until 2 s, warms the white: its blue drops a little)
    auto pureWhite = [](QColor c) { return c.red() > 245 && c.green() > 245 && c.blue() > 220; };
    EXPECT_TRUE(pureWhite(wideAt.pixelColor(mid.x(), shown.top() + shown.height() * 3 / 4)))
        << describe(wideAt.pixelColor(mid.x(), shown.top() + shown.height() * 3 / 4));
    EXPECT_FALSE(pureWhite(wideAt.pixelColor(mid.x(), shown.top() + shown.height() / 5)));
    EXPECT_NEAR(mid.x(), fw / 2, 4);
    // The key frame at 0.5 s holds the picture a quarter of the frame lower; from there it goes
    // back towards its place by the clip's end (2 s): lower than the middle at 1.5 s, by less.
    const QImage atKey = fromBgra(vetest::pictureAt(mp4, 0.5, fw, fh), fw, fh);
    ASSERT_FALSE(atKey.isNull());
    const int topAtKey = litBox(atKey.copy(0, 0, 40, fh)).top(); // beside any subtitle
    EXPECT_NEAR(topAtKey, fh * 3 / 4 - shown.height() / 2, 10) << "at the key frame";
    EXPECT_GT(shown.top(), fh / 2 - shown.height() / 2 + 10) << "still lower than the middle at 1.5 s";
    EXPECT_LT(shown.top(), topAtKey - 10) << "on its way back";

    const std::vector<uint8_t> tallBgra = vetest::pictureAt(mp4, 3.0, fw, fh);
    const QImage tallAt = fromBgra(tallBgra, fw, fh);
    ASSERT_FALSE(tallAt.isNull());
    // A quarter-turn tag of 90 (counter-clockwise, as FFmpeg reads it) shows the stored top on the
    // left, as FFmpeg's own player shows it.
    EXPECT_TRUE(white(pixelAt(tallAt, 0.1, 0.5)))
        << "the stored top is shown on the left: " << describe(pixelAt(tallAt, 0.1, 0.5));
    EXPECT_FALSE(white(pixelAt(tallAt, 0.9, 0.5))) << describe(pixelAt(tallAt, 0.9, 0.5));
    EXPECT_GT(pixelAt(tallAt, 0.9, 0.03).blue(), 40) << "the upright clip fills the frame to its top";
    ASSERT_NO_FATAL_FAILURE(checkSecondClipEdits(tallAt));
    mp4Frames = {wideAt, tallAt};
    if (const QString shots = qEnvironmentVariable("VANTELO_SHOTS_DIR"); !shots.isEmpty()) {
        wideAt.save(QDir(shots).filePath("export-1.5s.png"));
        tallAt.save(QDir(shots).filePath("export-3s.png"));
    }

    // The first clip's tone (440 Hz) at half level after its fade in; the narration's (1 kHz) from
    // 0.5 s to 3.5 s.
    ASSERT_NO_FATAL_FAILURE(checkSound(mp4));
}

// The second clip's edits in a frame of it: the keyed picture shows none of its green, the
// second clip shows through it, and the mosaic blurs the edge of the white strip where it lies.
void EditedProject::checkSecondClipEdits(const QImage& frame) {
    const TImageVideo* pip = itemAt(rowOfType(Material_TYPE_PICTUREINVIDEO), 0);
    ASSERT_TRUE(pip);
    const SLIDE_RECT r = pip->rcMediaPos();
    const QRectF area(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    ASSERT_GT(area.width() * area.height(), 0.01) << "the picture covers part of the frame";
    EXPECT_LT(greenPixels(frame, area),
              int(area.width() * frame.width() * area.height() * frame.height() / 100))
        << "the chroma key takes the picture's green away";
    EXPECT_GT(pixelAt(frame, 0.8, (r.Top + r.Bottom) / 2).blue(), 40) << "the second clip shows through";

    const SLIDE_RECT m = itemAt(mainRow(), 1)->VideoEditInfo()->arrRcMosaic.value(0);
    const int inside = int((m.Top + m.Bottom) / 2 * frame.height());
    const int outside = int(0.7 * frame.height());
    EXPECT_GE(widestBlend(frame, inside), 6) << "mosaic blocks over the strip's edge at row " << inside;
    EXPECT_LE(widestBlend(frame, outside), 3) << "a sharp edge below the mosaic at row " << outside;
}

// The sound of an export: the first clip's tone at half level after its fade in, the narration
// audible from 0.5 s to 3.5 s and not before or after.
void EditedProject::checkSound(const std::string& file) {
    int rate = 0, sourceRate = 0;
    const std::vector<float> out = vetest::soundSamples(file, rate);
    const std::vector<float> source = vetest::soundSamples(media.wide.toStdString(), sourceRate);
    ASSERT_GT(rate, 0);
    const double original = toneLevel(source, sourceRate, 440, 2.4, 3.8);
    const double faded = toneLevel(out, rate, 440, 0.0, 0.2);
    const double after = toneLevel(out, rate, 440, 1.2, 1.9);
    ASSERT_GT(original, 0.01);
    EXPECT_NEAR(after / original, 0.5, 0.12) << "half volume after the fade in";
    EXPECT_LT(faded, after * 0.5) << "the fade in starts quiet";
    const double voice = toneLevel(out, rate, 1000, 1.0, 3.0);
    EXPECT_GT(voice, 0.004) << "the narration is in the export";
    EXPECT_LT(toneLevel(out, rate, 1000, 0.0, 0.4), voice / 5) << "not before it was recorded";
    EXPECT_LT(toneLevel(out, rate, 1000, 3.7, 4.0), voice / 5) << "not after its end";
}

// One more export from the tool bar's button: the dialog's tab (null: the videos), the format
// named, the frame size when given, saved as holiday in the exports folder.
void EditedProject::exportAs(std::function<QPushButton*(TfrmExport*)> tab,
                             std::function<QList<ex::FormatEntry>(TfrmExport*)> formats, const QString& name,
                             QSize frame) {
    nextExport(answerer, [=, this](TfrmExport* frm) {
        if (tab)
            QTest::mouseClick(tab(frm), Qt::LeftButton);
        const QList<ex::FormatEntry> list = formats(frm);
        for (int i = 0; i < list.size(); ++i)
            if (list[i].strName.compare(name, Qt::CaseInsensitive) == 0)
                frm->SelectFormat(i);
        if (frame.isValid())
            g_VideoParam.szFrame = {frame.width(), frame.height()};
        frm->edSaveDir->setText(exportFolder);
        frm->edSaveName->setText("holiday");
    });
    clickWidget(w->btnExport);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.exportDialogClosed; }, 10 * kWait))
        << "the export ends";
    ASSERT_EQ(answerer.convertResult, 1) << answerer.exportDialogMessages.join("; ").toStdString();
}

// 7. The GIF: 180 × 320, as long as the project, its frames those of the MP4.
void EditedProject::stepExportGif() {
    ASSERT_NO_FATAL_FAILURE(exportAs(
        nullptr, [](TfrmExport* frm) { return frm->formats().videos; }, "GIF", QSize(180, 320)));
    const std::string gif = (exportFolder + "holiday.gif").toStdString();
    const vetest::OutputInfo info = vetest::probeOutput(gif);
    ASSERT_TRUE(info.opened) << gif;
    EXPECT_EQ(info.width, 180);
    EXPECT_EQ(info.height, 320);
    EXPECT_NEAR(info.duration, 4.0, 0.2) << "the project's length";
    ASSERT_EQ(mp4Frames.size(), 2);
    const double times[] = {1.5, 3.0};
    for (int i = 0; i < 2; ++i) {
        const QImage frame = gifFrameAt(QString::fromStdString(gif), times[i]);
        ASSERT_FALSE(frame.isNull()) << times[i];
        EXPECT_LT(coarseDifference(frame, mp4Frames[i]), 14) << "the GIF's frame at " << times[i] << " s";
    }
}

// 7. The sound extracted: the export dialog's audio tab, WAV; as long as the project, with the
// volume, fade and narration of the MP4.
void EditedProject::stepExtractSound() {
    ASSERT_NO_FATAL_FAILURE(exportAs([](TfrmExport* frm) { return frm->lblAudios; },
                                     [](TfrmExport* frm) { return frm->formats().audios; }, "WAV"));
    const std::string wav = (exportFolder + "holiday.wav").toStdString();
    const vetest::OutputInfo info = vetest::probeOutput(wav);
    ASSERT_TRUE(info.opened) << wav;
    EXPECT_NEAR(info.duration, 4.0, 0.1) << "2 s of the sped-up clip, 2 s of the tall one";
    ASSERT_NO_FATAL_FAILURE(checkSound(wav));
}

// 7. The subtitles to SRT: the export dialog's subtitle tab; the file gives back the imported
// cues (times and words, read right from GBK).
void EditedProject::stepExportSubtitles() {
    ASSERT_NO_FATAL_FAILURE(exportAs([](TfrmExport* frm) { return frm->lblSubtitle; },
                                     [](TfrmExport* frm) { return frm->formats().subtitles; }, "srt"));
    QList<TSRTSubtitleInfo> back;
    ASSERT_EQ(ReadSrtFile(exportFolder + "holiday.srt", back), SrtReadResult::Ok);
    const QList<LegacyCue> cues = legacyCues();
    ASSERT_EQ(back.size(), cues.size());
    for (int i = 0; i < cues.size(); ++i) {
        EXPECT_EQ(back[i].SubtitleText, cues[i].text);
        EXPECT_EQ(back[i].startTime, cues[i].startMs);
        EXPECT_EQ(back[i].endTime, cues[i].endMs);
    }
}

} // namespace

TEST_F(EditedProject, AUsersEditedProjectEndToEnd) {
    SCOPED_TRACE("1. start");
    ASSERT_NO_FATAL_FAILURE(stepStart());
    {
        SCOPED_TRACE("2. import");
        ASSERT_NO_FATAL_FAILURE(stepImport());
    }
    {
        SCOPED_TRACE("2. library picks");
        ASSERT_NO_FATAL_FAILURE(stepLibraryPicks());
    }
    {
        SCOPED_TRACE("4. a text over the player");
        ASSERT_NO_FATAL_FAILURE(stepTextOverPlayer());
    }
    {
        SCOPED_TRACE("3. edit the first clip");
        ASSERT_NO_FATAL_FAILURE(stepEditFirstClip());
    }
    {
        SCOPED_TRACE("3. a mosaic on the second clip");
        ASSERT_NO_FATAL_FAILURE(stepMosaicOnSecondClip());
    }
    {
        SCOPED_TRACE("3. the picture keyed over the second clip");
        ASSERT_NO_FATAL_FAILURE(stepPictureKeyedOverSecondClip());
    }
    {
        SCOPED_TRACE("4. subtitles from a legacy file, one style for all");
        ASSERT_NO_FATAL_FAILURE(stepSubtitles());
    }
    {
        SCOPED_TRACE("5. narration");
        ASSERT_NO_FATAL_FAILURE(stepNarration());
    }
    {
        SCOPED_TRACE("6. undo and redo");
        ASSERT_NO_FATAL_FAILURE(stepUndoRedo());
    }
    {
        SCOPED_TRACE("6. save and reopen");
        ASSERT_NO_FATAL_FAILURE(stepSaveAndReopen());
    }
    {
        SCOPED_TRACE("7. export to MP4");
        ASSERT_NO_FATAL_FAILURE(stepExport());
    }
    {
        SCOPED_TRACE("7. the library picks in the MP4");
        ASSERT_NO_FATAL_FAILURE(checkPicksInExport());
    }
    {
        SCOPED_TRACE("7. export to GIF");
        ASSERT_NO_FATAL_FAILURE(stepExportGif());
    }
    {
        SCOPED_TRACE("7. extract the sound");
        ASSERT_NO_FATAL_FAILURE(stepExtractSound());
    }
    {
        SCOPED_TRACE("7. export the subtitles");
        ASSERT_NO_FATAL_FAILURE(stepExportSubtitles());
    }
}

} // namespace EditedProjectTest_cpp
