// A user's edited project, end to end, through the real main window with the real engine on the
// offscreen platform and a fresh home folder: the tabbed start page and a 9:16 project; an
// anamorphic clip, a portrait clip with a rotation tag, a picture and music imported and put on
// the timeline; the first clip edited in the property panel (brightness, speed 2×, volume 50 %
// with a fade in); undo and redo across the edits; save, back to the start page and reopened from
// its recent works; exported to MP4. The checks are made on the files: the export's length, shape,
// picture and sound follow the edits. Every failure names its step.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/EditTabs.h"
#include "clipedit/SliderRow.h"
#include "core/FoundationGlobals.h"
#include "core/OutputGlobals.h"
#include "e2e/UserDriver.h"
#include "e2e/WindowRun.h"
#include "player/PlayerPanel.h"
#include "project/ProjectCommands.h"
#include "shell/MainFrm.h"
#include "shell/MainMenuItems.h"
#include "shell/NeighbourServices.h"
#include "shell/Satellites.h"
#include "startpage/ImageHistory.h"
#include "startpage/StartGuideWithToolsFrm.h"
#include "support/ClipPanelDriver.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/ShellTestSupport.h"
#include "timeline/TimelineEditor.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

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
               vetest::runFfmpeg({"-f", "lavfi", "-i", "color=c=0x10C810:s=320x180:d=1", "-frames:v", "1",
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
    void stepEditFirstClip();
    void stepUndoRedo();
    void stepSaveAndReopen();
    void stepExport();

protected:
    IsolatedUserFolders folders;
    Media media;
    Answerer answerer;
    QString saveFolder, exportFolder;
    TfrmMain* w = nullptr;
    ClipState edited;
    QList<ItemRecord> savedTimeline;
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
    auto* close = panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit"));
    ASSERT_TRUE(close && close->isVisible());
    stepShot("clip-panel");
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_FALSE(panel()->IsInEditStatus());
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1) << "one undo step";
    edited = firstClip();
    EXPECT_DOUBLE_EQ(edited.speed, 2.0);
    EXPECT_EQ(edited.length, 2 * S) << "half as long at twice the speed";
    EXPECT_NEAR(edited.volume, 0.5, 1e-6);
    EXPECT_NEAR(edited.fadeIn, 1.0, 1e-6);
    EXPECT_GT(edited.brightness, 0);
    EXPECT_EQ(itemAt(mainRow(), 1)->VideoItemInfo().nStartTimeLine, 2 * S) << "the next clip follows";
    stepShot("edited");
}

// 4. Undo takes the edits back together, redo brings them again (the tool bar's buttons).
void EditedProject::stepUndoRedo() {
    ASSERT_TRUE(w->btnReback->Enabled());
    clickWidget(w->btnReback);
    const ClipState undone = firstClip();
    EXPECT_DOUBLE_EQ(undone.speed, 1.0);
    EXPECT_EQ(undone.length, 4 * S);
    EXPECT_EQ(itemAt(mainRow(), 1)->VideoItemInfo().nStartTimeLine, 4 * S);
    ASSERT_TRUE(w->btnRecover->Enabled());
    clickWidget(w->btnRecover);
    EXPECT_EQ(firstClip(), edited) << "redo brings every edit back";
    EXPECT_EQ(itemAt(mainRow(), 1)->VideoItemInfo().nStartTimeLine, 2 * S);
}

// 5. Saved as holiday.pve; back to the start page; reopened from its recent works: the timeline
// and the edits come back.
void EditedProject::stepSaveAndReopen() {
    savedTimeline = timelineRecords();
    w->OnMenuCommand(menus::Command::SaveAs);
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
    EXPECT_NEAR(double(shown.width()) / shown.height(), 16.0 / 9.0, 0.06)
        << "stored 3:2 with pixels 32:27 wide, shown 16:9: " << shown.width() << "x" << shown.height();
    const QColor ground = wideAt.pixelColor(shown.left() + 6, shown.top() + 6);
    EXPECT_GT(ground.red(), kGrey.red() + 20) << "brighter than the source: " << describe(ground);

    const std::vector<uint8_t> tallBgra = vetest::pictureAt(mp4, 3.0, fw, fh);
    const QImage tallAt = fromBgra(tallBgra, fw, fh);
    ASSERT_FALSE(tallAt.isNull());
    // A quarter-turn tag of 90 (counter-clockwise, as FFmpeg reads it) shows the stored top on the
    // left, as FFmpeg's own player shows it.
    EXPECT_TRUE(white(pixelAt(tallAt, 0.1, 0.5)))
        << "the stored top is shown on the left: " << describe(pixelAt(tallAt, 0.1, 0.5));
    EXPECT_FALSE(white(pixelAt(tallAt, 0.9, 0.5))) << describe(pixelAt(tallAt, 0.9, 0.5));
    EXPECT_GT(pixelAt(tallAt, 0.9, 0.03).blue(), 40) << "the upright clip fills the frame to its top";

    const double source = vetest::soundLevel(media.wide.toStdString(), 2.4, 3.8);
    const double faded = vetest::soundLevel(mp4, 0.0, 0.2);
    const double after = vetest::soundLevel(mp4, 1.2, 1.9);
    ASSERT_GT(source, 0.01);
    EXPECT_NEAR(after / source, 0.5, 0.12) << "half volume after the fade in";
    EXPECT_LT(faded, after * 0.5) << "the fade in starts quiet";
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
        SCOPED_TRACE("3. edit the first clip");
        ASSERT_NO_FATAL_FAILURE(stepEditFirstClip());
    }
    {
        SCOPED_TRACE("4. undo and redo");
        ASSERT_NO_FATAL_FAILURE(stepUndoRedo());
    }
    {
        SCOPED_TRACE("5. save and reopen");
        ASSERT_NO_FATAL_FAILURE(stepSaveAndReopen());
    }
    {
        SCOPED_TRACE("6. export");
        ASSERT_NO_FATAL_FAILURE(stepExport());
    }
}
