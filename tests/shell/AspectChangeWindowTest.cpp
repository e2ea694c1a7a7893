// A change of the project's picture shape from the main window: the timeline's editor places every
// picture for the new shape (no undo step: the steps of the old shape are gone), and the preview
// is built from the items as they now are.
#include "clipedit/ClipEditPanel.h"
#include "core/OutputGlobals.h"
#include "export/ExportFrm.h"
#include "export/FormatParamFrm.h"
#include "project/ProjectAspect.h"
#include "project/ProjectInfoPanel.h"
#include "shell/EditingWindow.h"
#include "support/ClipPanelDriver.h"
#include "support/EngineState.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace AspectChangeWindowTest_cpp {

using namespace editing;

namespace {

struct AspectChangeWindow : EditingWindow {};

} // namespace

TEST_F(AspectChangeWindow, EveryPictureTakesItsPlaceForTheNewShape) {
    g_nSeekTime = 0;
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    g_nSeekTime = 0;
    TImageVideo* pip = add(fileTile(media().clip, 2 * S, false, false), Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(clip && pip);
    // The picture in video placed off the centre, as the player's frame leaves it.
    TVideoEditInfo info;
    CopyVideoEditInfo(pip->VideoEditInfo(), &info);
    const SLIDE_RECT placed{0.05f, 0.1f, 0.45f, 0.5f};
    tl::LiveEdit with;
    with.rc = &placed;
    ASSERT_TRUE(editor().LiveEditSettings(pip, info, with));
    editor().CloseLiveStep();
    ASSERT_TRUE(editor().CanUndo());
    const QSize oldPlayer = w->pnPlay->size();

    MessageBoxAnswerer answers; // "change the shape of every item?": yes
    w->ChangeProjectAspectWhenEdit(pj::kAspect916, QSize());
    const QSize newPlayer = w->pnPlay->size();
    ASSERT_NE(newPlayer, oldPlayer);
    const SLIDE_RECT want = pj::RefitMediaRect(placed, oldPlayer, newPlayer);
    const SLIDE_RECT got = pip->rcMediaPos();
    EXPECT_FLOAT_EQ(got.Left, want.Left);
    EXPECT_FLOAT_EQ(got.Top, want.Top);
    EXPECT_FLOAT_EQ(got.Right, want.Right);
    EXPECT_FLOAT_EQ(got.Bottom, want.Bottom);
    EXPECT_FALSE(editor().CanUndo()) << "the steps of the old shape are gone";
    auto* bridge = dynamic_cast<eb::EngineBridge*>(TimelineEngine::instance());
    ASSERT_TRUE(bridge);
    EXPECT_EQ(enginestate::Of(bridge->VirtualVideo()), enginestate::Fresh(*bridge))
        << "the preview is built from the items in their new places";
}

// A shape chosen while a clip's property panel is open: the panel keeps its change and closes
// before the selection and the undo history go, so it never stays open on a deselected item.
TEST_F(AspectChangeWindow, AnOpenClipPanelKeepsItsChangeAndCloses) {
    g_nSeekTime = 0;
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    const TVideoItem& v = clip->VideoItemInfo();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      at((v.nStartTimeLine + v.nEndTimeLine) / 2, clip->TimeLineItem()));
    ce::TClipEditPanel* panel = w->ClipEditPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->EditedItem() == clip; }, 5000));
    paneltest::clickPanelTab(panel, ce::EditTab::ColorMix);
    paneltest::typeIntoRow(panel, ce::Member::Contrast, "30");

    MessageBoxAnswerer answers; // "change the shape of every item?": yes
    w->popProjectAspect_169Click(pj::kAspect916);
    EXPECT_FALSE(panel->IsInEditStatus()) << "the panel stays open on a deselected item";
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(g_SelectVideoTimeLineItem, nullptr);
    EXPECT_EQ(clip->VideoEditInfo()->nContrast, 30) << "the panel's change is kept";
    EXPECT_FALSE(editor().CanUndo());
}

// Output settings are the export's: 720p at 30 frames a second chosen in the export's advanced
// settings leave the project information panel at the project's 1920x1080 and 25, and the next
// export keeps them; a change of shape to 4:3 shows the project's new frame there.
TEST_F(AspectChangeWindow, TheInformationPanelShowsTheProjectNotTheExportsChoices) {
    g_nSeekTime = 0;
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    TProjectInfoPanel* info = w->ProjectInfoPanel();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->lbl_ProjectRatio->text(), QStringLiteral("1920x1080"));
    EXPECT_EQ(info->lbl_ProjectFPS->text(), QStringLiteral("25"));

    // Export, MP4, Advanced settings: 1280x720 and 30, OK; the dialog closed without an export.
    bool chosen = false, closing = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* fp = qobject_cast<TfrmFormatParam*>(modal); fp && !chosen) {
            chosen = true;
            for (auto [combo, text] :
                 {std::pair{fp->cmbFrameSize, "1280x720"}, std::pair{fp->cmbFrameRate, "30"}}) {
                const int i = combo->findText(QLatin1String(text));
                ASSERT_GE(i, 0) << text;
                combo->setCurrentIndex(i);
                emit combo->activated(i);
            }
            QMetaObject::invokeMethod(fp->btnOK, &QPushButton::click, Qt::QueuedConnection);
        } else if (auto* frm = qobject_cast<TfrmExport*>(modal)) {
            if (!chosen) {
                const QList<ex::FormatEntry>& list = frm->formats().videos;
                for (int i = 0; i < list.size(); ++i)
                    if (list[i].strName == QLatin1String("MP4"))
                        frm->SelectFormat(i);
                QMetaObject::invokeMethod(frm->btnSetting, &QPushButton::click, Qt::QueuedConnection);
            } else if (!closing) {
                closing = true;
                QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
            }
        }
    });
    driver.start(25);
    w->btnExportClick(w->btnExport);
    driver.stop();
    ASSERT_TRUE(chosen) << "the advanced settings were opened";
    EXPECT_EQ(g_VideoParam.szFrame.cx, 1280);
    EXPECT_EQ(g_VideoParam.szFrame.cy, 720);
    EXPECT_FLOAT_EQ(g_VideoParam.fFps, 30.0f) << "the export keeps its own choice";
    EXPECT_EQ(info->lbl_ProjectRatio->text(), QStringLiteral("1920x1080"));
    EXPECT_EQ(info->lbl_ProjectFPS->text(), QStringLiteral("25"));

    MessageBoxAnswerer answers; // "change the shape of every item?": yes
    w->popProjectAspect_169Click(pj::kAspect43);
    EXPECT_EQ(info->lbl_ProjectRatio->text(), QStringLiteral("1440x1080"));
    EXPECT_EQ(info->lbl_ProjectFPS->text(), QStringLiteral("25"));
    EXPECT_EQ(info->lbl_ProjectAspect->text(), w->lblAspectRatio->text());
}

} // namespace AspectChangeWindowTest_cpp
