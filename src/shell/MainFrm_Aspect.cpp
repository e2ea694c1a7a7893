// The project's aspect mode: the selector under the player, its pop-up, and switching an
// open project to another mode (the rebuild runs under TfrmChangeProjectAspect).
#include "shell/MainFrm.h"

#include "core/DpiScale.h"
#include "core/FrameSnap.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/NumberUtils.h"
#include "engine/EngineBridge.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerPanel.h"
#include "player/VolumeFrm.h"
#include "project/AspectChangeFrm.h"
#include "project/AspectPopup.h"
#include "project/ProjectAspect.h"
#include "project/ProjectInfoPanel.h"
#include "shell/NeighbourServices.h"
#include "shell/ProjectStore.h"
#include "shell/ShellGlobals.h"
#include "text/TextImageRules.h"
#include "textctrl/TextRender.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"
#include "widgets/WindowPlacement.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <utility>

namespace {

// Hover and press look of the selector (imgAspectRatioMouseEnter / Down / Leave).
class AspectSelectorLook : public QObject {
public:
    AspectSelectorLook(TfrmMain* form) : QObject(form), m_form(form) {}

    void apply(const char* colour, const QString& picture) {
        m_form->lblAspectRatio->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour));
        QPixmap pixmap;
        const QSize size = m_form->imgAspectRatio->size();
        QString high = picture;
        high.insert(high.lastIndexOf(u'.'), QStringLiteral("@2x"));
        if (!(UseHighDensityPictures() &&
              LoadScaledPicture(pixmap, size.width(), size.height(), g_strImagesDir + high)))
            pixmap = QPixmap::fromImage(SkinImage(picture));
        if (pixmap.isNull()) // the skin has only the normal circle
            pixmap = QPixmap::fromImage(SkinImage(QStringLiteral("imgcircle_Normal.png")));
        m_form->imgAspectRatio->setPixmap(pixmap);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Enter:
            apply("#B1D4FF", QStringLiteral("imgcircle_On.png"));
            break;
        case QEvent::Leave:
            apply("#9C9C9C", QStringLiteral("imgcircle_Normal.png"));
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                apply("#62A8FF", QStringLiteral("imgcircle_Down.png"));
                m_form->lblAspectRatioClick();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfrmMain* m_form;
};

// The main window's side of the rebuild; the worker calls it on the GUI thread only.
class AspectChangeAdapter : public pj::AspectChangeHost {
public:
    explicit AspectChangeAdapter(TfrmMain* form) : m_form(form) {}

    QSize PlayerSize() override { return m_form->pnPlay ? m_form->pnPlay->size() : QSize(); }
    int32_t CurrentAspect() override { return m_form->m_nAspectRatio; }
    QSize CurrentCustomFrame() override { return m_form->m_szCustomFrame; }
    void DestroyEngineTimeline() override { m_form->FreeVirualVideo(); }

    void CreateNewVirualVideo(int32_t nAspect, QSize szCustomFrame) override {
        WriteLog(QStringLiteral("CreateNewVirualVideo CreateVirualVideo"));
        m_form->m_nAspectRatio = nAspect;
        m_form->m_szCustomFrame = szCustomFrame;
        m_form->ResizePlay();
        m_form->CreateVirualVideo();
        m_form->layoutAspectSelector();
        WriteLog(QStringLiteral("CreateNewVirualVideo CreateVirualVideo Finish"));
    }

    // Every item's scene comes from the engine bridge (pj::AddItemToEngine: AddScene, AddTrans,
    // RefreshScene), a text item's captions with it. A text that has no picture yet is queued when
    // the change finishes, all of them at once, for the picture job.
    void BuildItem(TImageVideo* item, int) override {
        if (m_form->m_engine && !item->m_bOffline && item->FnType == Material_TYPE_TEXT)
            m_texts.append(item->Serial());
    }

    tl::CompositionPort* Engine() override { return m_form->m_engine; }
    tl::TimelineEditor* Editor() override { return m_form->sbOption ? &m_form->sbOption->editor() : nullptr; }

    // A text's picture for the new player only measured: its size follows from its rectangle by
    // the one size rule of text pictures, so nothing is drawn here, on this thread, item after
    // item. The text lets go of its old pictures (a cancel puts them back) and the picture job
    // draws the new ones once the change finishes, its captions following each batch.
    QSize TextPictureSize(const TImageVideo*, int, TTextInfo& text) override {
        const QSize player = PlayerSize();
        if (player.isEmpty())
            return {};
        text.strSaveImg.clear();
        text.strSaveImg_FullScreen.clear();
        return textctrl::TextPictureSize(tx::TextRectOf(text.rcPos), player);
    }

    void FinishChange() override {
        QList<TImageVideo*> texts;
        for (uint64_t serial : std::exchange(m_texts, {}))
            if (TImageVideo* item = TImageVideo::FindBySerial(serial))
                texts.append(item);
        m_form->RefreshTextsInBackground(texts); // drawn off this thread, from the play-head on
        eb::EngineBridge* engine = m_form->m_engine;
        if (engine) {
            // Re-times every scene, takes the new length and shows the play-head's frame paused.
            engine->UpdateAllSceneTimeline(nullptr, nullptr, true, true);
            engine->SeekToTime(true, g_nSeekTime);
        }
        if (m_form->sbOption) {
            m_form->sbOption->RefreshImgTimeLine(g_nTotalTime, true);
            m_form->sbOption->SetBtnSlipPos(g_nSeekTime, true, false);
            m_form->sbOption->DisplayVideoItemImage(true); // filmstrips in the new shape
        }
        if (!g_strProjectFile.isEmpty())
            m_form->SaveOpenRecently(g_strProjectFile, false, true);
        m_form->RefreshMenuRecently();
        // The new mode is not in the project file yet: only a real save clears this.
        MarkProjectChanged();
        if (QTimer* draft = m_form->TimerSaveDraft()) {
            draft->setInterval(30000);
            draft->start();
        }
    }

private:
    TfrmMain* m_form;
    QList<uint64_t> m_texts; // text items built in the change, by serial
};

} // namespace

QSize TfrmMain::GetDefaultFrameSize() const {
    return pj::GetDefaultFrameSize(m_nAspectRatio, m_szCustomFrame);
}

void TfrmMain::createAspectSelector() {
    // The selector lives on the player's control bar, which lays it out; this window gives it its
    // caption, look and pop-up.
    auto* look = new AspectSelectorLook(this);
    vp::TPlayOptionBar* bar = m_playerPanel ? m_playerPanel->pnPlayOption() : nullptr;
    if (bar) {
        lblAspectRatio = bar->lblAspectRatio;
        imgAspectRatio = bar->imgAspectRatio;
        connect(bar, &vp::TPlayOptionBar::aspectMenuRequested, this, &TfrmMain::lblAspectRatioClick);
    } else {
        lblAspectRatio = new QLabel(pnPlayCtrl);
        lblAspectRatio->setObjectName(QStringLiteral("lblAspectRatio"));
        imgAspectRatio = new QLabel(pnPlayCtrl);
        imgAspectRatio->setObjectName(QStringLiteral("imgAspectRatio"));
        imgAspectRatio->setScaledContents(true);
    }
    lblAspectRatio->setFont(YaHeiFont(ScaleByDpi(12)));
    lblAspectRatio->setCursor(Qt::PointingHandCursor);
    imgAspectRatio->setCursor(Qt::PointingHandCursor);
    lblAspectRatio->installEventFilter(look);
    imgAspectRatio->installEventFilter(look);
    look->apply("#9C9C9C", QStringLiteral("imgcircle_Normal.png"));
    popProjectAspect = new TAspectPopup(this);
    connect(popProjectAspect, &TAspectPopup::aspectChosen, this, &TfrmMain::popProjectAspect_169Click);
}

void TfrmMain::layoutAspectSelector() {
    g_fProjectFps = pj::ProjectFrameRate(m_nAspectRatio, m_nCustomFrameRate);
    if (!lblAspectRatio)
        return;
    QString caption = FormText(QStringLiteral("frmMain"), pj::AspectItemName(m_nAspectRatio));
    if (caption == QLatin1String("???"))
        caption = pj::AspectShortName(m_nAspectRatio);
    lblAspectRatio->setText(caption);
    if (pnEdit_ProjectMsg) // the information panel's aspect row shows the same caption
        pnEdit_ProjectMsg->SetAspectText(caption);
    // The panel's frame rows show the frame the project is made at, whatever the export last
    // chose for its file.
    const QSize frame = pj::GetDefaultFrameSize(m_nAspectRatio, m_szCustomFrame);
    SetProjectRatioAndFPS(frame.width(), frame.height(),
                          pj::ProjectFrameRate(m_nAspectRatio, m_nCustomFrameRate));
    if (m_playerPanel) {
        QString original = FormText(QStringLiteral("frmMain"), pj::AspectItemName(pj::kAspectOriginal));
        if (original != QLatin1String("???"))
            m_playerPanel->m_strOriginalCaption = original;
        m_playerPanel->RepostPalyerBtn(); // the bar places the selector for the caption's width
        return;
    }
    lblAspectRatio->adjustSize();
    imgAspectRatio->resize(ScaleByDpi(16), ScaleByDpi(16));
    if (!pnPlayHide)
        return;
    // In the strip under the player, at its right end.
    const int stripTop = pnPlayHide->height();
    const int stripH = pnPlayCtrl->height() - stripTop;
    imgAspectRatio->move(pnPlayCtrl->width() - ScaleByDpi(16) - imgAspectRatio->width(),
                         stripTop + (stripH - imgAspectRatio->height()) / 2);
    lblAspectRatio->move(imgAspectRatio->x() - ScaleByDpi(4) - lblAspectRatio->width(),
                         stripTop + (stripH - lblAspectRatio->height()) / 2);
    lblAspectRatio->raise();
    imgAspectRatio->raise();
}

void TfrmMain::lblAspectRatioClick() {
    if (m_bMaxPlayer || IsPlayerMaximised() || !popProjectAspect)
        return;
    if (m_playerPanel && m_playerPanel->frmVolume()->isVisible())
        m_playerPanel->frmVolume()->close();
    popProjectAspectPopup();
    // Under the label; on a narrow control bar, where only the drop-down button shows, under that.
    QWidget* anchor = lblAspectRatio;
    if (m_playerPanel && lblAspectRatio->isHidden())
        anchor = m_playerPanel->pnPlayOption()->btnSelectAspect;
    wp::PopupMenuAt(popProjectAspect, anchor, QPoint(0, anchor->height()));
}

void TfrmMain::popProjectAspectPopup() {
    popProjectAspect->Prepare(m_nAspectRatio, RowsHoldItems(g_ListItem));
}

void TfrmMain::popProjectAspect_169Click(int32_t nAspect) {
    QSize custom(0, 0);
    if (nAspect == pj::kAspectOriginal && g_ListItem) {
        // The probed size of the first clip on the main video track (the last row of type 0).
        for (auto it = g_ListItem->crbegin(); it != g_ListItem->crend(); ++it) {
            const TTimeLineItem* row = *it;
            if (!row || row->nType != Material_TYPE_VIDEO)
                continue;
            if (row->lstItem && !row->lstItem->isEmpty() && row->lstItem->first())
                custom = QSize(row->lstItem->first()->AddVideoInfo.nWidth,
                               row->lstItem->first()->AddVideoInfo.nHeight);
            break;
        }
    }
    if (pj::IsAspectChange(m_nAspectRatio, m_szCustomFrame, nAspect, custom))
        ChangeProjectAspectWhenEdit(nAspect, custom);
}

void TfrmMain::ChangeProjectAspectWhenEdit(int32_t nAspect, QSize szCustomSize) {
    WriteLog(QStringLiteral("调整整个项目的宽高比"));
    AspectChangeAdapter host(this);
    if (!RowsHoldItems(g_ListItem)) {
        // Nothing to refit: the empty project simply takes the new shape.
        host.DestroyEngineTimeline();
        host.CreateNewVirualVideo(nAspect, szCustomSize);
        MarkProjectChanged();
        noteProjectChanged();
        return;
    }
    if (ShowMessageTip(this, FormText(QStringLiteral("frmMain"), QStringLiteral("strChangeProjectAspect")),
                       MSGTIP_TYPE_OKCANCEL) != kDlgOk)
        return;
    // An open property panel keeps its changes and closes: its item is deselected below and its
    // rectangles belong to the old shape.
    TimelineHost::instance()->CloseEdit(true);
    if (m_engine) {
        m_engine->StopMaterial();
        m_engine->ClosePictureInVideoUpLayer();
    }
    // Undo steps hold rectangles of the old shape: they go, and the buttons grey out. The
    // selection goes too: its overlay and property tabs belong to the old shape.
    if (sbOption) {
        sbOption->editor().FreeActionSteps();
        sbOption->editor().UnSelectedVideoTimeLineItem(nullptr);
    }
    g_SelectVideoTimeLineItem = nullptr;
    TimelineHost::instance()->RefreshSorterView();
    TimelineHost::instance()->SetUndoRedoState(false, false);
    if (QTimer* draft = TimerSaveDraft())
        draft->stop();
    TfrmChangeProjectAspect form(this, &host, g_ListItem);
    form.m_nNewAspectRatio = nAspect;
    form.m_nNewCustomSize = szCustomSize;
    form.exec();
    if (sbOption)
        sbOption->update();
}
