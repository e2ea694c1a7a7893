/*
 * Plays one audio file in a pop-up bar with play and pause buttons, a draggable knob and a time
 * display. ShowAudioPreview removes the earlier bar, then builds, places, loads and shows a new
 * one. The engine handle, status, total and position are file-level variables, so two bars must
 * not be loaded at once. During playback a 50 ms timer copies the engine's time to the display;
 * while the knob is held, the mouse sets the position and a 200 ms timer sends it to the engine.
 * The end of playback arrives as a queued call checked by generation.
 */
#include "media/AudioPreviewFrm.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "core/TimeText.h"
#include "media/TileRules.h"
#include "videoengine/VideoEngine.h"
#include "widgets/FormSupport.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cmath>

QPointer<TfrmAudioPreview> g_frmAudioPreview;

namespace {
// Engine state of the one pop-up. Owner: the GUI thread.
HVIRTUALVIDEO g_hAudioPreviewVideo = nullptr;
int g_nAudioPreviewStatus = 0; // 0 stopped, 1 playing, 2 paused
// Both times are in microseconds. A total of 0 means nothing is playable: PlayAudio, SeekTo and
// the mouse press then return early, and the fill stays at 0.
int64_t g_nAudioPreviewTotalTime = 0;
int64_t g_nAudioPreviewPos = 0;
// The generation the engine callback carries, so that a finish of a replaced pop-up is dropped.
std::atomic<int> g_nAudioPreviewGeneration{0};

// Negative times show as zero and fractions of a second are cut off, so 61,999,999 us is formatted
// as 61 seconds.
QString hms(int64_t us) {
    return FormatTimeSecHMS(static_cast<int32_t>(std::max<int64_t>(0, us) / 1000000));
}
} // namespace

TfrmAudioPreview::TfrmAudioPreview(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmAudioPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(ScaleByDpi(651), ScaleByDpi(74));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x19, 0x19, 0x19)); // colour 1644825
    setPalette(pal);
    imgAudioIco = new QLabel(this);
    imgAudioIco->setGeometry(ScaleByDpi(12), (height() - ScaleByDpi(50)) / 2, ScaleByDpi(50), ScaleByDpi(50));
    imgAudioIco->setScaledContents(true);
    auto iconButton = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // Insets the button by 11 on each side of the 50-wide icon, leaving 28 by 28 at a display
        // factor of 1. Play and pause get the same rectangle, so one of them has to be hidden.
        b->setGeometry(imgAudioIco->geometry().adjusted(ScaleByDpi(11), ScaleByDpi(11), -ScaleByDpi(11),
                                                        -ScaleByDpi(11)));
        b->setFlat(true);
        b->setIconSize(b->size());
        b->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
        return b;
    };
    btnAudioPlay = iconButton("btnAudioPlay");
    btnAudioPlay->setIcon(QPixmap::fromImage(SkinImage(QStringLiteral("btn_AudioPlay_Normal@2x.png"))));
    btnAudioPause = iconButton("btnAudioPause");
    btnAudioPause->setIcon(QPixmap::fromImage(SkinImage(QStringLiteral("btn_AudioPause_Normal@2x.png"))));
    btnAudioPause->hide();
    connect(btnAudioPlay, &QPushButton::clicked, this, &TfrmAudioPreview::PlayAudio);
    connect(btnAudioPause, &QPushButton::clicked, this, &TfrmAudioPreview::PauseAudio);
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setFont(YaHeiFont(ScaleByDpi(12)));
        l->setStyleSheet(QStringLiteral("color:#C5C9D2;"));
        return l;
    };
    lbl_AudioName = label(QString());
    lbl_AudioName->move(imgAudioIco->geometry().right() + 1 + ScaleByDpi(20), imgAudioIco->y());
    lbl_Interval = label(QStringLiteral("|"));
    lbl_NowTime = label(QStringLiteral("00:00:00"));
    lbl_line = label(QStringLiteral("/"));
    lbl_TotalTime = label(QStringLiteral("00:00:00"));
    for (QLabel* l : {lbl_Interval, lbl_NowTime, lbl_line, lbl_TotalTime})
        l->adjustSize();
    btnFrmClose = new QPushButton(this);
    btnFrmClose->setObjectName(QStringLiteral("btnFrmClose"));
    btnFrmClose->setFlat(true);
    btnFrmClose->resize(ScaleByDpi(16), ScaleByDpi(16));
    btnFrmClose->setIcon(QPixmap::fromImage(SkinImage(QStringLiteral("btn_CloseAudioFrm_Normal@2x.png"))));
    btnFrmClose->setIconSize(btnFrmClose->size());
    btnFrmClose->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    connect(btnFrmClose, &QPushButton::clicked, this, &QWidget::close);
    AudioPlay = new QTimer(this);
    AudioPlay->setInterval(50);
    connect(AudioPlay, &QTimer::timeout, this, &TfrmAudioPreview::AudioPlayTimer);
    AudioSeek = new QTimer(this);
    // Runs while the knob is held; mousePressEvent starts it and mouseReleaseEvent stops it.
    AudioSeek->setInterval(200);
    connect(AudioSeek, &QTimer::timeout, this, &TfrmAudioPreview::AudioSeekTimer);
    // Gives the track and the close button a first geometry. It has to follow the creation of the
    // name label and the close button, which it measures and moves.
    SetFrmPos(0, 0, width());
}

TfrmAudioPreview::~TfrmAudioPreview() {
    // After a normal close the engine is already gone and this stops at the null handle. The
    // timers are child objects and still exist while this body runs.
    FreeAudioEngine();
}

// Stores the position for showEvent and lays out the track. InitAudioData depends on the resulting
// widths, so this must run before it. At a display factor of 1 the name label starts at 82: a bar
// 651 wide gets a track of 651 - 82 - 98 = 471, and a bar 400 wide puts the close button at 368
// and gets 368 - 82 - 20 = 266.
void TfrmAudioPreview::SetFrmPos(int nLeft, int nTop, int nWidth) {
    m_nLeft = nLeft;
    m_nTop = nTop;
    resize(nWidth, height());
    const int trackLeft = lbl_AudioName->x();
    const int trackTop = lbl_AudioName->y() + ScaleByDpi(24) + ScaleByDpi(8);
    int trackWidth;
    if (width() > ScaleByDpi(500)) {
        trackWidth = width() - trackLeft - ScaleByDpi(98);
        btnFrmClose->move(width() - ScaleByDpi(36) - btnFrmClose->width(),
                          (height() - btnFrmClose->height()) / 2);
    } else {
        btnFrmClose->move(width() - ScaleByDpi(16) - btnFrmClose->width(),
                          (height() - btnFrmClose->height()) / 2);
        trackWidth = btnFrmClose->x() - trackLeft - ScaleByDpi(20);
    }
    // The width is kept at 1 or more because the mouse handlers divide by it.
    m_rcTrack = QRect(trackLeft, trackTop, std::max(1, trackWidth), ScaleByDpi(4));
    update();
}

// On failure the handle is left null, which the other methods take as "no engine"; the bar still
// opens, but does not play.
void TfrmAudioPreview::CreateAudioEngine() {
    g_hAudioPreviewVideo = rdVEVirtualVideoCreate();
    if (!g_hAudioPreviewVideo)
        return;
    const int32_t rc = rdVEPreviewInit(g_hAudioPreviewVideo);
    if (rc == VE_RESULT_OK) {
        // The new number is taken before the callback is registered with it, so a finish from an
        // earlier engine can't match this one.
        m_nGeneration = ++g_nAudioPreviewGeneration;
        rdVESetPreviewPlayFinishCallback(g_hAudioPreviewVideo, &TfrmAudioPreview::OnAudioPreviewPlayFinish,
                                         m_nGeneration);
    } else {
        WriteLog(QStringLiteral("rdVEPreviewInit 失败，返回值:%1").arg(rc));
        rdVEVirtualVideoDestory(g_hAudioPreviewVideo);
        g_hAudioPreviewVideo = nullptr;
    }
}

// Stops playback and clears the scenes before destroying the handle, then resets status and handle
// together. A second call is harmless, which matters because both closeEvent and the destructor
// come here.
void TfrmAudioPreview::FreeAudioEngine() {
    AudioPlay->stop();
    if (!g_hAudioPreviewVideo)
        return;
    if (g_nAudioPreviewStatus != 0)
        rdVEPreviewStop(g_hAudioPreviewVideo);
    rdVEClearScenes(g_hAudioPreviewVideo);
    rdVEVirtualVideoDestory(g_hAudioPreviewVideo);
    g_nAudioPreviewStatus = 0;
    g_hAudioPreviewVideo = nullptr;
}

// Replaces the engine, adds the file, lays out the labels and leaves the preview paused at 0. The
// label positions form a chain, each starting from the right edge of the one before, so the name
// must be set and sized first.
void TfrmAudioPreview::InitAudioData(const QString& strPath, const QString& strName, int64_t nTotalTime,
                                     bool bSoundEffect) {
    FreeAudioEngine();
    CreateAudioEngine();
    g_nAudioPreviewTotalTime = 0;
    g_nAudioPreviewPos = 0;
    if (g_hAudioPreviewVideo) {
        // The UTF-8 bytes are kept in a local so that the pointer stays valid during the call.
        const QByteArray path = strPath.toUtf8();
        rdVEAddAudioMedia(g_hAudioPreviewVideo, path.constData(), 1.0, 0, nTotalTime, 0, nTotalTime);
    }
    imgAudioIco->setPixmap(
        QPixmap::fromImage(SkinImage(bSoundEffect ? QStringLiteral("img_PreviewSoundEffect@2x.png")
                                                  : QStringLiteral("img_PreviewMusic@2x.png"))));
    // The name gets at most half the track's width, with an ellipsis at the end, to leave room for
    // the times beside it.
    lbl_AudioName->setText(
        lbl_AudioName->fontMetrics().elidedText(strName, Qt::ElideRight, m_rcTrack.width() / 2));
    lbl_AudioName->adjustSize();
    const int gap = width() > ScaleByDpi(500) ? ScaleByDpi(20) : ScaleByDpi(10);
    lbl_Interval->move(lbl_AudioName->geometry().right() + 1 + gap,
                       imgAudioIco->y() + ScaleByDpi(5) - ScaleByDpi(5));
    lbl_NowTime->move(lbl_Interval->geometry().right() + 1 + gap, lbl_AudioName->y());
    lbl_line->move(lbl_NowTime->geometry().right() + 1 + 2, lbl_NowTime->y());
    lbl_TotalTime->move(lbl_line->geometry().right() + 1 + 2, lbl_NowTime->y());
    if (g_hAudioPreviewVideo)
        g_nAudioPreviewTotalTime = rdVEGetTotalPlaybackTime(g_hAudioPreviewVideo);
    // The total shown is the one the engine reports, not nTotalTime. It has to be known before
    // ShowPlayProgress, which divides by it.
    lbl_TotalTime->setText(hms(g_nAudioPreviewTotalTime));
    lbl_TotalTime->adjustSize();
    ShowPlayProgress(0);
    // Opens paused at the start with the play button showing.
    if (g_hAudioPreviewVideo && rdVEPreview(g_hAudioPreviewVideo) == VE_RESULT_OK) {
        // PauseAudio does nothing unless the status is 1, so it is set here first. PauseAudio also
        // stores the engine's current time, which is why the position is set to 0 after it.
        g_nAudioPreviewStatus = 1;
        PauseAudio();
        // The preview rests at the start until play is pressed.
        g_nAudioPreviewPos = 0;
        rdVEPreviewSeek(g_hAudioPreviewVideo, 0);
    }
}

// Continues a paused preview (status 2) and otherwise starts one with rdVEPreview. Status, buttons
// and timer change only after the engine has accepted the call, so a failure leaves the bar as it
// was.
void TfrmAudioPreview::PlayAudio() {
    if (!g_hAudioPreviewVideo || g_nAudioPreviewTotalTime <= 0)
        return;
    int32_t rc;
    if (g_nAudioPreviewStatus == 2) {
        // A paused preview moved to its very end would have nothing left to play, so it goes back
        // to the start.
        if (g_nAudioPreviewPos >= g_nAudioPreviewTotalTime) {
            g_nAudioPreviewPos = 0;
            rdVEPreviewSeek(g_hAudioPreviewVideo, 0);
        }
        rc = rdVEPreviewConintue(g_hAudioPreviewVideo);
    } else {
        rc = rdVEPreview(g_hAudioPreviewVideo);
    }
    if (rc != VE_RESULT_OK)
        return;
    g_nAudioPreviewStatus = 1;
    btnAudioPlay->hide();
    btnAudioPause->show();
    AudioPlay->start();
}

// Stores the engine's time before pausing, so that the position is current for a later seek or
// continue. InitAudioData and OnPlayFinished call this too and overwrite the stored position
// afterwards.
void TfrmAudioPreview::PauseAudio() {
    if (!g_hAudioPreviewVideo || g_nAudioPreviewStatus != 1)
        return;
    g_nAudioPreviewPos = rdVEGetCurrentPlaybackTime(g_hAudioPreviewVideo);
    rdVEPreviewPause(g_hAudioPreviewVideo);
    g_nAudioPreviewStatus = 2;
    btnAudioPlay->show();
    btnAudioPause->hide();
    AudioPlay->stop();
}

void TfrmAudioPreview::SetPlayerStatus() {
    if (g_nAudioPreviewStatus == 2)
        PlayAudio();
    else if (g_nAudioPreviewStatus == 1)
        PauseAudio();
}

// Limits the target to 0 up to the total and leaves the status alone, so a playing preview is
// still marked as playing after the seek.
void TfrmAudioPreview::SeekTo(int64_t nPos) {
    if (!g_hAudioPreviewVideo || g_nAudioPreviewTotalTime <= 0)
        return;
    g_nAudioPreviewPos = std::clamp<int64_t>(nPos, 0, g_nAudioPreviewTotalTime);
    ShowPlayProgress(g_nAudioPreviewPos);
    rdVEPreviewSeek(g_hAudioPreviewVideo, g_nAudioPreviewPos);
}

// Updates the text and the fill but not the stored position. With a total of 10,000,000 us and a
// track of 471, a time of 2,500,000 gives 0.25 * 471 = 117.75, so a fill of 118.
void TfrmAudioPreview::ShowPlayProgress(int64_t t) {
    lbl_NowTime->setText(hms(t));
    m_nFill = g_nAudioPreviewTotalTime > 0
                  ? int(std::lround(double(std::clamp<int64_t>(t, 0, g_nAudioPreviewTotalTime)) /
                                    double(g_nAudioPreviewTotalTime) * m_rcTrack.width()))
                  : 0;
    update();
}

void TfrmAudioPreview::AudioPlayTimer() {
    if (!g_hAudioPreviewVideo || g_nAudioPreviewTotalTime <= 0)
        return;
    g_nAudioPreviewPos = rdVEGetCurrentPlaybackTime(g_hAudioPreviewVideo);
    ShowPlayProgress(g_nAudioPreviewPos);
}

// Sends the dragged position to the engine at most every 200 ms instead of at each mouse move. It
// is skipped while playing, when the position comes from the engine.
void TfrmAudioPreview::AudioSeekTimer() {
    if (g_nAudioPreviewStatus != 1 && g_hAudioPreviewVideo) {
        ShowPlayProgress(g_nAudioPreviewPos);
        rdVEPreviewSeek(g_hAudioPreviewVideo, g_nAudioPreviewPos);
    }
}

void TfrmAudioPreview::OnAudioPreviewPlayFinish(int32_t user) {
    // Engine thread: hand the finish to the GUI thread; the pop-up may be gone by then.
    QPointer<TfrmAudioPreview> target = g_frmAudioPreview;
    if (!target)
        return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, user] {
            if (target)
                target->OnPlayFinished(user);
        },
        Qt::QueuedConnection);
}

// Runs on the GUI thread. A finish queued by generation 1 is dropped by a bar whose engine has
// generation 2.
void TfrmAudioPreview::OnPlayFinished(int generation) {
    if (generation != m_nGeneration || !g_hAudioPreviewVideo)
        return;
    ShowPlayProgress(0);
    // PauseAudio stops the timer and pauses the engine, but leaves status 2 and the end position.
    // Both are overwritten next: status 0 makes the next PlayAudio start anew instead of
    // continuing.
    PauseAudio();
    g_nAudioPreviewPos = 0;
    g_nAudioPreviewStatus = 0;
    // Set here as well, because PauseAudio returns before touching the buttons when the status was
    // not 1.
    btnAudioPlay->show();
    btnAudioPause->hide();
}

int TfrmAudioPreview::Status() const {
    return g_nAudioPreviewStatus;
}
int64_t TfrmAudioPreview::TotalTime() const {
    return g_nAudioPreviewTotalTime;
}
int64_t TfrmAudioPreview::Position() const {
    return g_nAudioPreviewPos;
}
bool TfrmAudioPreview::HasEngine() const {
    return g_hAudioPreviewVideo != nullptr;
}
QString TfrmAudioPreview::NowTimeText() const {
    return lbl_NowTime->text();
}
QString TfrmAudioPreview::TotalTimeText() const {
    return lbl_TotalTime->text();
}
bool TfrmAudioPreview::PlayButtonShown() const {
    // isHidden reads the button's own flag, so the answer is right even before the bar itself is
    // on screen, when isVisible would be false.
    return !btnAudioPlay->isHidden();
}
int TfrmAudioPreview::FillWidth() const {
    return m_nFill;
}
int TfrmAudioPreview::TrackWidth() const {
    return m_rcTrack.width();
}
int TfrmAudioPreview::TrackLeft() const {
    return m_rcTrack.left();
}

void TfrmAudioPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(m_rcTrack, QColor(0x3A, 0x3D, 0x46));
    p.fillRect(QRect(m_rcTrack.left(), m_rcTrack.top(), m_nFill, m_rcTrack.height()),
               QColor(0x3D, 0x8B, 0xFF));
    const QImage knob = SkinImage(QStringLiteral("img_btnAudioPlaySlip@2x.png"));
    const int side = ScaleByDpi(10);
    // Centres the knob on the end of the fill. At a display factor of 1 a track covering rows 44
    // to 47 gets a knob on rows 41 to 50, three rows beyond it on either side.
    const QRect knobRect(m_rcTrack.left() + m_nFill - side / 2, m_rcTrack.center().y() - side / 2 + 1, side,
                         side);
    if (!knob.isNull())
        p.drawImage(knobRect, knob);
    else
        p.fillRect(knobRect, Qt::white);
}

void TfrmAudioPreview::mousePressEvent(QMouseEvent* e) {
    if (!rect().contains(e->position().toPoint())) {
        QWidget::mousePressEvent(e); // a press outside: the pop-up closes
        return;
    }
    if (!g_hAudioPreviewVideo || g_nAudioPreviewTotalTime <= 0)
        return;
    const int x = e->position().toPoint().x();
    // The grab area is larger than the drawn knob: with the track at 82 and a fill of 118 it
    // covers x 192 to 207. It is tested before the track, so a press where both overlap starts a
    // drag.
    const QRect knobZone(m_rcTrack.left() + m_nFill - ScaleByDpi(8), m_rcTrack.top() - ScaleByDpi(8),
                         ScaleByDpi(16), m_rcTrack.height() + ScaleByDpi(16));
    if (knobZone.contains(e->position().toPoint())) {
        // Pausing stops the 50 ms timer, which would otherwise pull the fill back to the engine's
        // time during the drag. Releasing the knob does not resume playback.
        if (g_nAudioPreviewStatus == 1)
            PauseAudio();
        m_MouseDownX = x;
        m_bMouseDown = true;
        AudioSeek->start();
    } else if (m_rcTrack.adjusted(0, -ScaleByDpi(6), 0, ScaleByDpi(6)).contains(e->position().toPoint())) {
        // A click on the track seeks; the play state stays.
        const int fill = std::clamp(x - m_rcTrack.left(), 0, m_rcTrack.width());
        // The inverse of ShowPlayProgress: a fill of 118 on a track of 471 with a total of
        // 10,000,000 us seeks to 2,505,308.
        SeekTo(std::llround(double(fill) / m_rcTrack.width() * g_nAudioPreviewTotalTime));
    }
}

void TfrmAudioPreview::mouseMoveEvent(QMouseEvent* e) {
    if (!m_bMouseDown)
        return;
    // A pointer beyond either end of the track holds the knob at 0 or at the full width.
    const int fill = std::clamp(e->position().toPoint().x() - m_rcTrack.left(), 0, m_rcTrack.width());
    if (fill == m_nFill)
        return;
    m_nFill = fill;
    // Stored without an engine call; AudioSeekTimer and the release send it on.
    g_nAudioPreviewPos = std::llround(double(fill) / m_rcTrack.width() * g_nAudioPreviewTotalTime);
    lbl_NowTime->setText(hms(g_nAudioPreviewPos));
    update();
}

void TfrmAudioPreview::mouseReleaseEvent(QMouseEvent*) {
    if (m_bMouseDown) {
        AudioSeek->stop();
        m_bMouseDown = false;
        // The last timer tick may be up to 200 ms old, so the final position is sent once more.
        if (g_hAudioPreviewVideo)
            rdVEPreviewSeek(g_hAudioPreviewVideo, g_nAudioPreviewPos);
    }
}

void TfrmAudioPreview::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        SetPlayerStatus();
        return;
    }
    // The base class closes a pop-up on Escape.
    QWidget::keyPressEvent(e);
}

void TfrmAudioPreview::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    const QWidget* anchor = parentWidget();
    // The stored position is relative to the parent and is turned into screen coordinates at show
    // time; without a parent it is taken as screen coordinates already.
    move(anchor ? anchor->mapToGlobal(QPoint(m_nLeft, m_nTop)) : QPoint(m_nLeft, m_nTop));
}

void TfrmAudioPreview::closeEvent(QCloseEvent* e) {
    // Deletion on close happens later, from the event loop, so the sound is stopped here rather
    // than left to the destructor.
    FreeAudioEngine();
    QWidget::closeEvent(e);
}

TfrmAudioPreview* ShowAudioPreview(const QString& strPath, const QString& strName, int64_t nTotalTime,
                                   bool bSoundEffect, QWidget* parent, int nLeft, int nTop, int nWidth) {
    if (g_frmAudioPreview) {
        g_frmAudioPreview->close();
        // close() merely schedules the deletion. Deleting at once makes the old destructor run
        // before the new bar loads; run later, it would free the new bar's engine through the
        // shared handle.
        delete g_frmAudioPreview.data();
    }
    auto* frm = new TfrmAudioPreview(parent);
    g_frmAudioPreview = frm;
    frm->SetFrmPos(nLeft, nTop, nWidth);
    frm->InitAudioData(strPath, strName, nTotalTime, bSoundEffect);
    frm->show();
    return frm;
}
