// Text items in the main window: their texts from the style file, pictures and captions on the
// player, the text windows laid over the player and read back when editing ends.
#include "engine/Composition.h"
#include "engine/EngineBridge.h"
#include "export/ExportPlan.h"
#include "shell/EditingWindow.h"
#include "shell/MainTimelineHost.h"
#include "support/EngineHandles.h"
#include "support/EngineState.h"
#include "textctrl/TextRender.h"
#include "textctrl/TextWndOverlay.h"
#include "timeline/TimelineGlobals.h"

#include <QFileInfo>
#include <QImageReader>

namespace TextWindowsTest_cpp {

using namespace editing;

namespace {

const QByteArray kStyle = R"({"ver":1,"name":"two","texts":[
 {"text":"Vantelo 标题","style":{"fontSize":64,"fontColor":[255,220,0],"strokeWidth":3,"strokeColor":[0,0,0],
  "shadow":1,"bold":1,"showRect":[0.1,0.1,0.9,0.3]}},
 {"text":"second line","style":{"fontSize":40,"delay":1.5,"showRect":[0.25,0.7,0.75,0.85]}}]})";

// The text panel stands open on the item (what opening a text item for editing sets).
class TextPanelHost : public TMainTimelineHost {
public:
    using TMainTimelineHost::TMainTimelineHost;
    bool IsInEditStatus() override { return true; }
    int EditType() override { return 4; }
};

struct TextWindows : EditingWindow {
    void SetUp() override {
        EditingWindow::SetUp();
        style = folders.path() + QStringLiteral("/title.json");
        writeTextFile(style, kStyle);
    }
    void TearDown() override {
        TimelineHost::setInstance(w->m_timelineHost);
        EditingWindow::TearDown();
    }
    TImageVideo* addTextItem() {
        tl::MaterialTile t;
        t.FnType = Material_TYPE_TEXT;
        t.strMaterialPath = style;
        t.FAddVideoInfo.nTotalTime = 3 * S;
        t.FstrDisplayText = QStringLiteral("title");
        return add(t);
    }
    // Saves grabs for a person to look at when VANTELO_TEXT_SHOTS names a folder.
    static void shoot(QWidget* widget, const char* name) {
        const QByteArray dir = qgetenv("VANTELO_TEXT_SHOTS");
        if (!dir.isEmpty())
            widget->grab().save(QString::fromLocal8Bit(dir) + '/' + name);
    }
    QString style;
};

} // namespace

TEST_F(TextWindows, TextItemGetsPicturesAndCaptionsTimedAsTheExportTimesThem) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    // Put on the timeline, the item reads its style's texts and makes their pictures and captions.
    TImageVideo* item = addTextItem();
    ASSERT_TRUE(item);
    ASSERT_EQ(item->ArrTextInfo.size(), 2);
    const QSize reference = w->GetFullScreenSizeByRatio();
    for (int i = 0; i < item->ArrTextInfo.size(); ++i) {
        EXPECT_TRUE(QFileInfo::exists(item->ArrTextInfo.at(i).strSaveImg));
        EXPECT_TRUE(vetest::captionHandle(item, i)) << "caption made";
    }
    const TTextInfo& first = item->ArrTextInfo.at(0);
    EXPECT_EQ(QImageReader(first.strSaveImg_FullScreen).size(),
              QSize(qRound(0.8 * reference.width()), qRound(0.2 * reference.height())));

    // One timing rule: the second text starts 1.5 s into the item and lasts to its end, in the
    // export's plan as on the player.
    const ex::ExportPlan plan = ex::SnapshotProject(g_ListItem, w->m_nAspectRatio, QSize(1280, 720), {});
    const eb::CompItem* text = nullptr;
    for (const eb::CompItem& c : plan.items)
        if (c.nKind == Material_TYPE_TEXT)
            text = &c;
    ASSERT_TRUE(text);
    ASSERT_EQ(text->texts.size(), 2);
    const int64_t start = item->VideoItemInfo().nStartTimeLine;
    EXPECT_EQ(text->texts.at(0).nStart, start);
    EXPECT_EQ(text->texts.at(1).nStart, start + 1500000);
    EXPECT_EQ(text->texts.at(1).nEnd, item->VideoItemInfo().nEndTimeLine);

    // A forced render makes new pictures and deletes the ones it replaced.
    const QString old = first.strSaveImg, oldBig = first.strSaveImg_FullScreen;
    w->RefreshTextInTimeLine(item, true);
    EXPECT_NE(item->ArrTextInfo.at(0).strSaveImg, old);
    EXPECT_TRUE(QFileInfo::exists(item->ArrTextInfo.at(0).strSaveImg));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_FALSE(QFileInfo::exists(oldBig));
    // The captions were made again, not added beside the old ones.
    EXPECT_EQ(enginestate::Of(w->m_engine->VirtualVideo()), enginestate::Fresh(*w->m_engine));
    EXPECT_TRUE(vetest::captionShown(item, 0));

    w->m_engine->SeekToTime(true, start + S);
    shoot(w, "caption-in-player.png");

    ASSERT_TRUE(w->sbOption->editor().DeleteItems({item}));
    EXPECT_EQ(enginestate::Of(w->m_engine->VirtualVideo()), enginestate::Fresh(*w->m_engine));
}

TEST_F(TextWindows, WindowsOverThePlayerFollowTheUserOnlyWhileTheTextPanelIsOpen) {
    TImageVideo* item = addTextItem();
    ASSERT_TRUE(item && item->ArrTextInfo.size() == 2);
    ASSERT_TRUE(w->CreateEditTextWnd(item));
    HTEXTWND h = w->hEditTextWnd;
    ASSERT_EQ(TextWndGetWindowCount(h), 2);
    textctrl::TextWndOverlay* overlay = h->Overlay();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->parentWidget(), w->pnPlay);
    EXPECT_TRUE(overlay->isVisible());

    // No panel open: focus and typing change the windows but not the item.
    const QRectF r1 = overlay->PixelRect(1);
    TextWndSetFocusStatus(h, 0, 1);
    w->g_nEditTextIndex = 0;
    QTest::mouseClick(overlay, Qt::LeftButton, {}, r1.center().toPoint());
    QTest::keyClicks(overlay, QStringLiteral("!"));
    EXPECT_EQ(TextParamText(item->ArrTextInfo.at(1).TextParam), QStringLiteral("second line"));
    EXPECT_EQ(w->g_nEditTextIndex, 0);

    // With the text panel open on the item, focus and typing reach it.
    TextPanelHost panelHost(w);
    TimelineHost::setInstance(&panelHost);
    g_SelectVideoTimeLineItem = item;
    QTest::mouseClick(overlay, Qt::LeftButton, {}, overlay->PixelRect(0).center().toPoint());
    EXPECT_EQ(w->g_nEditTextIndex, 0);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, r1.center().toPoint());
    EXPECT_EQ(w->g_nEditTextIndex, 1);
    QTest::keyClicks(overlay, QStringLiteral("?"));
    EXPECT_EQ(TextParamText(item->ArrTextInfo.at(1).TextParam), QStringLiteral("second line!?"));

    // Dragging the window until its centre meets the player's centre line snaps it there.
    const QPoint from = overlay->PixelRect(1).center().toPoint();
    const int dx = overlay->width() / 2 - from.x();
    QTest::mousePress(overlay, Qt::LeftButton, {}, from);
    QTest::mouseMove(overlay, from + QPoint(dx + 2, -10));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, from + QPoint(dx + 2, -10));
    double l, t, r, b;
    ASSERT_TRUE(TextWndGetShowRect(h, 1, &l, &t, &r, &b));
    EXPECT_NEAR((l + r) / 2, 0.5, 1.5 / overlay->width());
    shoot(w, "text-window-over-player.png");

    // Undo puts recorded texts back into the open windows.
    TArrTextInfo recorded = item->ArrTextInfo;
    recorded[0].rcPos = SLIDE_RECT{0.05f, 0.05f, 0.45f, 0.2f};
    w->UpdateArrTextInfoToEditCtrl(h, recorded);
    ASSERT_TRUE(TextWndGetShowRect(h, 0, &l, &t, &r, &b));
    EXPECT_NEAR(r, 0.45, 1e-6);
    w->SetTextWndVisible(h, false);
    EXPECT_FALSE(h->Wnd(0).visible || h->Wnd(1).visible);
    w->SetTextWndVisible(h, true);

    // OK reads the windows back and frees them.
    TArrTextInfo saved;
    w->SaveTextInfo(saved, true);
    EXPECT_EQ(w->hEditTextWnd, nullptr);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(TextParamText(saved.at(1).TextParam), QStringLiteral("second line!?"));
    EXPECT_TRUE(QFileInfo::exists(saved.at(1).strSaveImg));
    EXPECT_TRUE(QFileInfo::exists(saved.at(1).strSaveImg_FullScreen));
    EXPECT_TRUE(w->pnPlay->findChildren<textctrl::TextWndOverlay*>().isEmpty());
    g_SelectVideoTimeLineItem = nullptr;
    TimelineHost::setInstance(w->m_timelineHost);
}

} // namespace TextWindowsTest_cpp
