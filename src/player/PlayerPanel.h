#pragma once
// The player panel of the main window, seen from its main header.
//
// Owns: the control bar under the player (TPlayOptionBar: play, pause, stop, full screen, volume,
// aspect and time labels, the progress bar), the floating play head (TfrmPlayBar), the overlay
// over the player that edits the selected item's picture (TfrmPlayerUpLayer with its TShapeEx),
// the volume pop-up (TfrmVolume) and the transport (PreviewTransport: play, pause, stop, seeks,
// steps, edit points, play speed). It sizes the player to the project aspect (ResizePlay), switches
// the main window into and out of full-screen preview, turns presses on the progress bar into seeks
// and clicks on the picture into selections on the timeline.
//
// Calls: the engine bridge (the timeline's virtual video and its picture in pnPlay), the timeline
// view (selection, play-head, the editor's undo steps), TimelineHost for the panels beside it. The
// shell creates the panel, hands it pnPlay after each RecreateMainPlayCtrl and calls ResizePlay
// from its layout. GUI thread only.
#include "player/PlayerGeometry.h"
#include "player/PreviewTransport.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QMenu;
class QAction;
class TImageVideo;
class TTimelineView;
class TfrmPlayBar;
class TfrmPlayerUpLayer;
class TfrmVolume;

namespace eb {
class SinglePreview;
class InContextPreview;
} // namespace eb

namespace vp {

class TPlayOptionBar;

// Whether the overlay may show for S at the play-head (the rules before any window is touched).
bool OverlayApplies(const TImageVideo* S, int64_t nSeekTime, bool bPlaying, bool bMaxPlayer, bool bEditing,
                    int nEditType, bool bMessageBox);

class TPlayerPanel : public QObject {
    Q_OBJECT
public:
    // pnPlayCtrl: the main window's player panel, parent of everything here.
    TPlayerPanel(QWidget* pnPlayCtrl, eb::EngineBridge& bridge, QObject* parent = nullptr);
    ~TPlayerPanel() override;

    PreviewTransport& transport() { return m_transport; }
    TPlayOptionBar* pnPlayOption() const { return m_bar; }
    TfrmPlayBar* frmPlayBar() const { return m_frmPlayBar; }
    TfrmPlayerUpLayer* frmPlayerUpLayer() const { return m_upLayer; }
    TfrmVolume* frmVolume() const { return m_frmVolume; }
    QMenu* popView() const { return m_popView; }
    QWidget* pnPlay() const { return m_pnPlay; }

    // The player window the engine draws into (after every recreation), and the timeline.
    void SetPlayer(QWidget* pnPlay, QWidget* pnPlaySingle);
    void SetTimeline(TTimelineView* view);

    // --- sizing
    int m_nAspectRatio = 0;
    QSize m_szCustomFrame;
    QString m_strOriginalCaption = QStringLiteral("Original");
    void ResizePlay();
    void RepostPalyerBtn();
    QString AspectLabel() const { return m_strAspectLabel; }

    // --- the single-material player and the in-context preview: the bar and buttons serve them
    // while they are active (positions of the single player in its material's time).
    void SetMaterialPreviews(eb::SinglePreview* single, eb::InContextPreview* inContext);
    void ShowSingleProgress(int64_t nPosition, int64_t nTotal);
    // pnPlay_SingleMeterial shown in place of pnPlay (true), or the timeline's player again.
    void ShowSinglePlayer(bool bSingle);

    // --- progress bar and play head
    void SetbtnPlaySlipPos(int64_t nTime);
    void ShowPlayBar();
    void ClosePlayBar();
    void pnPlayOptionMouseDown(QPoint pos);
    void imgPlaybarBottomMouseDown(int x);

    // --- full screen
    bool IsMaxPlayer() const { return m_bMaxPlayer; }
    void btnFullScreenClick();
    void btnRestoreFullScreenClick();
    void TimerMaxPlayerTimer();

    // --- overlay
    void ShowPictureInVideoUpLayer(TImageVideo* item, int64_t nSeekTime);
    void RefreshPictureInVideoUpLayer();
    void IsShowSelectedVideoUpLayer();
    void ClosePictureInVideoUpLayer();
    bool IsOverlayVisible() const;
    void MoveSelectVideoItemPos(int nMovekey);

    // --- clicks on the picture (player coordinates)
    void pnPlay1MouseDown(QPoint pt, Qt::MouseButton button, QPoint global);
    void pnPlay1MouseUp();
    void pnPlay1DblClick();
    void pnPlay1MouseMove(QPoint global);
    // The main window came back from minimised.
    void ApplicationEvents1Restore();
    // A press on the picture is down (m_bIsPlayMouseDown) and, during text editing, where it went
    // down in player coordinates (m_ptMouseDown).
    bool IsPlayMouseDown() const { return m_bIsPlayMouseDown; }
    QPoint PlayMouseDownPoint() const { return m_ptMouseDown; }

    // --- volume: applied to the engine (a new virtual video keeps the user's value)
    void ApplyVolumeToEngine();
    void btnVolumeClick();

    // --- the View menu
    void popViewPopup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createViewMenu();
    // The picture after an edit of the item's place or angle while the preview does not play.
    void redrawStillPicture();
    void showPlayState(int nStatus);
    void selectFromPlayer(TImageVideo* hit, bool bUpdateToolBar);
    void continueDragOnFrame(QPoint ptInPlayer, QPoint global);
    int trackLeft() const;

    QWidget* m_pnPlayCtrl;
    eb::EngineBridge& m_bridge;
    PreviewTransport m_transport;
    TPlayOptionBar* m_bar = nullptr;
    TfrmPlayBar* m_frmPlayBar = nullptr;
    TfrmPlayerUpLayer* m_upLayer = nullptr;
    TfrmVolume* m_frmVolume = nullptr;
    QMenu* m_popView = nullptr;
    QPointer<QWidget> m_pnPlay;
    QPointer<QWidget> m_pnPlaySingle;
    QPointer<TTimelineView> m_view;
    eb::SinglePreview* m_single = nullptr;
    eb::InContextPreview* m_inContext = nullptr;
    QString m_strAspectLabel = QStringLiteral("16:9");
    QTimer m_timerMaxPlayer; // 2000 ms
    int m_MouseDownX = 0;
    bool m_bMaxPlayer = false;
    bool m_bIsSwitchMaxPlayer = false;
    bool m_bIsPlayMouseDown = false;
    QPoint m_ptMouseDown;
    QRect m_rcOldPlay, m_rcOldPlayOption, m_OldFormRect;

public:
    // popView's items by the names the menu gives them.
    QAction *popView_Play = nullptr, *popView_StopPlay = nullptr, *popView_FullScreen = nullptr,
            *popView_RestoreFullScreen = nullptr, *popView_BackFrame = nullptr, *popView_NextFrame = nullptr,
            *popView_BackSecond = nullptr, *popView_NextSecond = nullptr, *popView_PreEditPos = nullptr,
            *popView_NextEditPos = nullptr, *popView_SelectedHome = nullptr, *popView_SelectedEnd = nullptr,
            *popView_TimeLineHome = nullptr, *popView_TimeLineEnd = nullptr;
};

} // namespace vp
