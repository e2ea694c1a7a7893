#pragma once
// The main window in its editing state for the shell tests: a new project with the real engine,
// media made once per test process (a 2 s pattern clip with sound, a 3 s tone, a red picture),
// and helpers that put library tiles on the timeline.
#include "core/FoundationGlobals.h"
#include "engine/EngineBridge.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialProtocol.h"
#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "shell/StartWindowAnswerer.h"
#include "support/MediaFixtures.h"
#include "support/PlayerFrames.h"
#include "support/ShellTestSupport.h"
#include "support/TimelineDrop.h"
#include "timeline/DropRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"
#include "widgets/MessageTipFrm.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace editing {

// Answers the program's message boxes with their first button and keeps their texts.
struct MessageBoxAnswerer {
    MessageBoxAnswerer() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<TfrmMessageTip*>(QApplication::activeModalWidget());
                box && box->isVisible()) {
                texts << box->lblInfo->text();
                box->btnYesClick();
            }
        });
        timer.start();
    }
    QStringList texts;
    QTimer timer;
};

constexpr int64_t S = 1000000;

struct Media {
    vetest::TempDir dir;
    QString clip, tone, picture;
    bool ok = false;
    Media() {
        clip = QString::fromStdString(dir.file("clip.mp4"));
        tone = QString::fromStdString(dir.file("tone.wav"));
        picture = QString::fromStdString(dir.file("red.png"));
        QImage red(160, 120, QImage::Format_RGB32);
        red.fill(QColor(0xE0, 0x10, 0x10));
        ok = vetest::makePatternClip(clip.toStdString()) && vetest::makeTone(tone.toStdString(), 3, 0.5, 0) &&
             red.save(picture);
    }
};

inline const Media& media() {
    static const Media m;
    return m;
}

// A library tile of a local file as the library hands it to the timeline.
inline tl::MaterialTile fileTile(const QString& path, int64_t length, bool audio, bool image) {
    tl::MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    t.FAddVideoInfo.nTotalTime = length;
    t.FAddVideoInfo.strPath = t.strMaterialPath = path;
    t.FAddVideoInfo.bAudio = audio ? -1 : 0;
    t.FAddVideoInfo.bImage = image ? -1 : 0;
    if (!audio) {
        t.FAddVideoInfo.nWidth = 160;
        t.FAddVideoInfo.nHeight = 120;
    }
    t.FAddVideoInfo.bHasAudioTrack = image ? 0 : -1;
    t.FstrDisplayText = path.section('/', -1);
    return t;
}

// The items' timeline starts, in increasing order.
inline QList<int64_t> startTimes(const QList<TImageVideo*>& items) {
    QList<int64_t> out;
    for (const TImageVideo* i : items)
        out << i->VideoItemInfo().nStartTimeLine;
    std::sort(out.begin(), out.end());
    return out;
}

struct EditingWindow : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(media().ok);
        EnsureTestApp();
        g_strLangFile.clear();
        answerer = std::make_unique<StartWindowAnswerer>();
        w = new TfrmMain(QStringList());
        beforeShow();
        CreateSatelliteWindows(w);
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
        ASSERT_TRUE(activateAndWait(w));
        view = w->sbOption;
    }
    // A fixture's own settings of the window made, before it shows and starts its work.
    virtual void beforeShow() {}
    void TearDown() override {
        if (!w) { // the test ended the window itself
            answerer.reset();
            return;
        }
        for (QMenu* m : w->findChildren<QMenu*>())
            m->close();
        w->popFile_ExitAppClick(w->popFile_ExitApp);
        delete w;
        answerer.reset();
    }
    tl::TimelineEditor& editor() { return view->editor(); }
    // A tile put on the timeline at the play head by the library's add path (row -1: by kind).
    TImageVideo* add(const tl::MaterialTile& t, int row = -1) {
        TImageVideo* item = editor().AddMaterialToTimeLine(&t, row, false, false, nullptr, -1);
        view->ReposeTimeLineItem();
        return item;
    }
    // Viewport point of a time on a row (its vertical middle).
    QPoint at(int64_t t, const TTimeLineItem* row) const {
        return QPoint(int(double(t) / 1000.0 / view->TimeRatio()) - view->horizontalScrollBar()->value(),
                      row->nTop + row->nHeight / 2 - view->verticalScrollBar()->value());
    }
    // The play-head line's time, from its place on the viewport.
    int64_t lineTime() const {
        return int64_t((view->GetImgSlipLeft() + view->horizontalScrollBar()->value()) * view->TimeRatio() *
                       1000.0);
    }
    // A tile dragged from the library enters the timeline, moves over it and is dropped (the
    // events of a real drag; the offscreen platform cannot run the system's drag loop).
    bool dropTile(const tl::MaterialTile& t, QPoint vpPos) {
        QMimeData mime;
        mime.setData(QLatin1String(tl::kMaterialMimeType), tl::encodeMaterialDrag({t}));
        return vetest::dropOnTimeline(view, mime, vpPos);
    }
    // Waits until the timeline's player has nothing asked of it still on its way (ve::Player::idle)
    // and its last picture has reached the player's widget; false when it is still busy after
    // timeoutMs. What the widget shows then stays until something new is asked: no frame of an
    // earlier request can come after it.
    bool playerSettled(int timeoutMs = 10000) const {
        const std::shared_ptr<ve::Player> engine =
            w && w->m_engine ? ve::playerOf(w->m_engine->VirtualVideo(), false) : nullptr;
        if (!engine || !QTest::qWaitFor([&] { return engine->idle(); }, timeoutMs))
            return false;
        QCoreApplication::processEvents(); // the widget's queued repaint and framePresented
        return true;
    }
    // A click on the library's Stickers tab; true once the shipped stickers are listed and their
    // kind no longer loads.
    bool openStickersTab() const {
        auto* tab = w->pnMaterial_Left->findChild<QLabel*>(QStringLiteral("lblTabAnimation"));
        if (!tab)
            return false;
        QTest::mouseClick(tab, Qt::LeftButton);
        return QTest::qWaitFor(
            [&] {
                return !w->m_netMaterials->IsKindLoading(NET_KIND_STICKER) &&
                       !w->m_netMaterials->Tiles(NET_KIND_STICKER).isEmpty();
            },
            30000);
    }
    static QList<TImageVideo*> itemsOf(int rowType) {
        QList<TImageVideo*> out;
        if (g_ListItem)
            for (PTimeLineItem r : *g_ListItem)
                if (r->nType == rowType && r->lstItem)
                    for (TImageVideo* each : *r->lstItem)
                        out << each;
        return out;
    }
    static PTimeLineItem rowOf(int rowType) {
        if (g_ListItem)
            for (PTimeLineItem r : *g_ListItem)
                if (r->nType == rowType)
                    return r;
        return nullptr;
    }

    IsolatedUserFolders folders;
    std::unique_ptr<StartWindowAnswerer> answerer;
    TfrmMain* w = nullptr;
    TTimelineView* view = nullptr;
};

} // namespace editing
