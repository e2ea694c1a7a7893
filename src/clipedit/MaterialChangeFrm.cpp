/*
 * Runs the dialog in which a clip's crop, zoom, or mosaic and logo-removal rectangles are drawn
 * over its picture. SetFormType has to come before SetMaterialToPlayer, because the preview clip
 * is built for the mode; the first show event then places the stored rectangles. An engine plays
 * the clip, while a paused clip appears as a still decoded on a worker thread, with the rectangles
 * lying on it. m_nPreviewTime and m_nPreviewStatus tie the play bar, player and still together.
 * GetVideoCropInfo and GetMosaicDelogoInfo hand out the result.
 */
#include "clipedit/MaterialChangeFrm.h"

#include "clipedit/CropGeometry.h"
#include "clipedit/RegionRectWidgets.h"
#include "core/Geometry.h"
#include "core/Log.h"
#include "core/TimeText.h"
#include "engine/PreviewFacade.h"
#include "timeline/ImageVideo.h"
#include "widgets/DialogKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <cmath>

namespace ce {
namespace {

constexpr int kWidth = 790, kHeight = 620;
constexpr int kPlayerW = 640, kPlayerH = 360, kPlayerTop = 54;
// The scale between pixels and time: setPlayProgress and the thumb's drag both convert with this
// width, so the bar has to be laid out exactly this wide.
constexpr int kBarWidth = 420;

// The play bar: a click seeks to its place.
class PlayBar : public QWidget {
public:
    // The callback gets the clicked place as a fraction from 0 to 1, so the bar needs to know
    // nothing of the clip's length.
    PlayBar(QWidget* parent, std::function<void(double)> clicked)
        : QWidget(parent), m_clicked(std::move(clicked)) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x55, 0x55, 0x55));
        setPalette(p);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        if (width() > 0)
            m_clicked(std::clamp(e->position().x() / width(), 0.0, 1.0));
    }

private:
    std::function<void(double)> m_clicked;
};

// The play bar's thumb: a round knob that reports press, move and release at its own x.
class PlayThumb : public QWidget {
public:
    // The callbacks get x inside the thumb, not on the bar. As the thumb moves under the mouse
    // during a drag, the receiver has to work with the distance from the pressed point.
    PlayThumb(QWidget* parent, std::function<void(int)> down, std::function<void(int)> move,
              std::function<void()> up)
        : QWidget(parent), m_down(std::move(down)), m_move(std::move(move)), m_up(std::move(up)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xFF, 0xFF));
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_down(int(e->position().x()));
    }
    void mouseMoveEvent(QMouseEvent* e) override { m_move(int(e->position().x())); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_up();
    }

private:
    std::function<void(int)> m_down, m_move;
    std::function<void()> m_up;
};

// What a worker needs to make the still picture: copies, and the engine's handle of the clip.
struct StillAsk {
    eb::StillSource source; // the preview's exact frame (null when it could not be opened)
    int64_t time = 0;       // preview time
    // The picture of the forward file at a source time: the way when the preview has none.
    std::function<QImage(const QString&, int64_t, int, int)> fallback;
    QString file;
    int64_t sourceTime = 0;
    QSize panel;
    bool cropped = false; // mosaic mode shows the crop part only
    SLIDE_RECT crop{};
};

// The still for the panel, on a worker thread; null when stopped or when nothing was decoded.
QImage DecodeStill(const StillAsk& ask, const std::atomic<bool>& stop) {
    // The whole picture at a size whose crop part fills the panel.
    QSize whole = ask.panel;
    // A crop from 0.25 to 0.75 on a panel 640 wide asks for a picture 640 / 0.5 = 1280 wide; the
    // part cut out below then starts at 320 and is 640 wide, so it fills the panel without being
    // enlarged.
    if (ask.cropped)
        whole = QSize(std::max(1, int(std::lround(ask.panel.width() / (ask.crop.Right - ask.crop.Left)))),
                      std::max(1, int(std::lround(ask.panel.height() / (ask.crop.Bottom - ask.crop.Top)))));
    // The preview's own exact frame at its time: the picture the paused player shows, from the
    // file it plays (a reversed clip's reversed copy) at its cut and speed. The hook's picture of
    // the forward file is the way when the preview could not be opened.
    QImage thumb = ask.source.At(ask.time, whole.width(), whole.height(), &stop);
    // A stopped request also comes back null, so the flag is tested before the fallback; otherwise
    // a dropped request would start a second decode.
    if (thumb.isNull() && !stop.load(std::memory_order_relaxed) && ask.fallback)
        thumb = ask.fallback(ask.file, ask.sourceTime, whole.width(), whole.height());
    if (thumb.isNull() || stop.load(std::memory_order_relaxed))
        return {};
    if (ask.cropped)
        thumb = thumb.copy(QRect(int(std::lround(whole.width() * ask.crop.Left)),
                                 int(std::lround(whole.height() * ask.crop.Top)), ask.panel.width(),
                                 ask.panel.height()));
    // Brings the picture to exactly the panel's size, whatever size the decoder delivered, so that
    // fractions of the panel and of the picture stay the same.
    return thumb.scaled(ask.panel, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // A focused push button takes Space as a click. Without focus it leaves the key to the dialog,
    // where Space plays and pauses.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TfrmMaterialChange::TfrmMaterialChange(QWidget* owner, Hooks hooks)
    : QDialog(owner), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("frmMaterialChange"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    m_preview = new eb::PreviewFacade(this);
    connect(m_preview, &eb::PreviewFacade::finished, this, [this] { MaterialChangePlayFinish(); });
    buildControls();
}

// The body runs before Qt deletes the child widgets, so the engine is closed while the player view
// it draws into still exists.
TfrmMaterialChange::~TfrmMaterialChange() {
    freePreview();
}

void TfrmMaterialChange::buildControls() {
    // Falls back to the built-in English when there is no text hook or when the language has no
    // entry for the key.
    auto text = [this](const char* key, const char* fallback) {
        const QString t = m_hooks.text ? m_hooks.text(QLatin1String(key)) : QString();
        return t.isEmpty() ? QLatin1String(fallback) : t;
    };
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x2B, 0x2B, 0x2E));
    dark.setColor(QPalette::WindowText, QColor(0xDD, 0xDD, 0xDD));
    setPalette(dark);
    setAutoFillBackground(true);

    m_lblTitle = new QLabel(this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblTitle->setGeometry(20, 14, 500, 24);
    m_btnClose = button(this, "btnFrmClose", QStringLiteral("✕"));
    m_btnClose->setGeometry(kWidth - 20 - 28, 9, 28, 28);
    connect(m_btnClose, &QPushButton::clicked, this, [this] { btnFrmCloseClick(); });

    const int playerLeft = (kWidth - kPlayerW) / 2;
    m_player = eb::CreatePlayerView(this);
    m_player->setObjectName(QStringLiteral("pnlVideoPlayer"));
    m_player->setGeometry(playerLeft, kPlayerTop, kPlayerW, kPlayerH);

    // The editing panel lies exactly over the player and replaces it while paused.
    m_sbVideoCrop = new QWidget(this);
    m_sbVideoCrop->setObjectName(QStringLiteral("sbVideoCrop"));
    m_sbVideoCrop->setGeometry(m_player->geometry());
    m_sbVideoCrop->setAutoFillBackground(true);
    QPalette black = m_sbVideoCrop->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_sbVideoCrop->setPalette(black);
    m_pnVideoCropBK = new QWidget(m_sbVideoCrop);
    m_pnVideoCropBK->setObjectName(QStringLiteral("pnVideoCropBK"));
    m_pnVideoCropBK->setGeometry(0, 0, kPlayerW, kPlayerH);
    m_imgVideoCropBK = new QLabel(m_pnVideoCropBK);
    m_imgVideoCropBK->setObjectName(QStringLiteral("imgVideoCropBK"));
    m_imgVideoCropBK->setScaledContents(true);
    m_SelectCrop = new TSelectCrop(m_pnVideoCropBK);
    m_SelectCrop->setObjectName(QStringLiteral("SelectCrop"));
    // Stays hidden until showEvent: mosaic mode does not use this rectangle, and layoutEditFrame
    // passes over hidden ones.
    m_SelectCrop->setSelected(true);
    m_SelectCrop->hide();

    // Play bar.
    const int barTop = kPlayerTop + kPlayerH;
    m_btnPlay = button(this, "btnVideoPlay", QStringLiteral("▶"));
    m_btnPlay->setGeometry(playerLeft, barTop + 25, 32, 32);
    m_btnPlay->setToolTip(text("btnPlay_Hint", ""));
    connect(m_btnPlay, &QPushButton::clicked, this, [this] { btnVideoPlayClick(); });
    m_btnPause = button(this, "btnVideoPause", QStringLiteral("❚❚"));
    m_btnPause->setGeometry(m_btnPlay->geometry());
    m_btnPause->setToolTip(text("btnPause_Hint", ""));
    m_btnPause->hide();
    connect(m_btnPause, &QPushButton::clicked, this, [this] { btnVideoPauseClick(); });
    // The clicked fraction becomes a time: 0.25 on a clip of 8000000 µs seeks to 2000000.
    m_bar =
        new PlayBar(this, [this](double f) { SeekPreview(std::llround(f * double(m_nPreviewTotalTime))); });
    m_bar->setObjectName(QStringLiteral("imgPlaybarBottom"));
    m_bar->setGeometry(m_btnPlay->geometry().right() + 17, barTop + 25 + 16 - 4, kBarWidth, 7);
    m_barFill = new QWidget(m_bar);
    m_barFill->setObjectName(QStringLiteral("imgPlayBarTop"));
    // Clicks on the filled part fall through to the bar, so seeking back works like seeking
    // forward.
    m_barFill->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_barFill->setAutoFillBackground(true);
    QPalette fill = m_barFill->palette();
    fill.setColor(QPalette::Window, QColor(0x27, 0x87, 0xFF));
    m_barFill->setPalette(fill);
    m_barFill->setGeometry(0, 0, 0, 7);
    // A child of the dialog and not of the bar, so that it can stick out over the bar's 7 pixels
    // and its ends. Its position is therefore in dialog coordinates.
    m_btnPlaySlip = new PlayThumb(
        this, [this](int x) { btnPlaySlipMouseDown(x); }, [this](int x) { btnPlaySlipMouseMove(x); },
        [this] { btnPlaySlipMouseUp(); });
    m_btnPlaySlip->setObjectName(QStringLiteral("btnPlaySlip"));
    m_btnPlaySlip->resize(14, 14);
    placeThumb();
    m_lblNowTime = new QLabel(FormatTimeMsHMSCenti(0), this);
    m_lblNowTime->setObjectName(QStringLiteral("lblNowTime"));
    m_lblNowTime->setGeometry(m_bar->geometry().right() + 15, barTop + 25 + 6, 80, 20);
    auto* split = new QLabel(QStringLiteral("/"), this);
    split->setObjectName(QStringLiteral("lblTimeSplit"));
    split->setGeometry(m_lblNowTime->geometry().right() + 3, m_lblNowTime->y(), 8, 20);
    m_lblEndTime = new QLabel(FormatTimeMsHMSCenti(0), this);
    m_lblEndTime->setObjectName(QStringLiteral("lblEndTime"));
    m_lblEndTime->setGeometry(split->geometry().right() + 3, m_lblNowTime->y(), 80, 20);

    // Buttons along the bottom.
    const int bw = 110, bh = 32, bottomTop = kHeight - 26 - bh;
    m_btnYes = button(this, "btnYes", text("btnOK", "OK"));
    m_btnYes->setGeometry(kWidth - 20 - bw, bottomTop, bw, bh);
    connect(m_btnYes, &QPushButton::clicked, this, [this] { btnYesClick(); });
    m_btnCancel = button(this, "btnCancel", text("btnCancel", "Cancel"));
    m_btnCancel->setGeometry(m_btnYes->x() - 20 - bw, bottomTop, bw, bh);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { btnFrmCloseClick(); });
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(m_btnYes), {}); // Escape: keyPressEvent
    m_btnReset = button(this, "btnReset", text("btnEditVideo_Reset", "Reset"));
    m_btnReset->setGeometry(20, bottomTop, bw, bh);
    connect(m_btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    m_chkKeepAspect = new QCheckBox(text("lblKeepAspect", "Keep aspect ratio"), this);
    m_chkKeepAspect->setObjectName(QStringLiteral("imgKeepAspect"));
    m_chkKeepAspect->setGeometry(m_btnReset->geometry().right() + 20, bottomTop, 220, bh);
    connect(m_chkKeepAspect, &QCheckBox::clicked, this, [this] { imgKeepAspectClick(); });
    // Lies at the same place as the Reset button. The two never show together, because SetFormType
    // makes either the mosaic buttons or Reset and the aspect box visible.
    m_btnAddDelogo = button(this, "btnAddDelogo", text("popAddDelogo", "Add logo removal"));
    m_btnAddDelogo->setGeometry(20, bottomTop, 140, bh);
    connect(m_btnAddDelogo, &QPushButton::clicked, this, [this] { btnAddDelogoClick(); });
    m_btnAddMosaic = button(this, "btnAddMosaic", text("popAddMosaic", "Add mosaic"));
    m_btnAddMosaic->setGeometry(m_btnAddDelogo->geometry().right() + 21, bottomTop, 140, bh);
    connect(m_btnAddMosaic, &QPushButton::clicked, this, [this] { btnAddMosaicClick(); });
    m_btnDelete = button(this, "btnDelete", text("btnDeleteMosaic", "Delete"));
    m_btnDelete->setGeometry(m_btnAddMosaic->geometry().right() + 21, bottomTop, bw, bh);
    connect(m_btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });

    // Carries the engine's position to the play bar during playback; btnVideoPlayClick starts it,
    // and pausing or freeing the preview stops it.
    m_playTimer = new QTimer(this);
    m_playTimer->setInterval(50);
    connect(m_playTimer, &QTimer::timeout, this, [this] {
        if (m_preview->IsOpen() && m_nPreviewTotalTime > 0)
            setPlayProgress(m_preview->Position());
    });
    // While the thumb is dragged the player follows every 40 ms with the picture at hand nearest
    // the place (an exact frame of a long group of pictures is a decode from its key frame); the
    // release seeks exactly.
    m_seekTimer = new QTimer(this);
    m_seekTimer->setInterval(40);
    connect(m_seekTimer, &QTimer::timeout, this, [this] {
        // A thumb held still costs no further seeks, since the time last sought is remembered.
        if (m_nPreviewStatus == 1 || !m_preview->IsOpen() || m_nPreviewTime == m_nDragSeekTime)
            return;
        m_nDragSeekTime = m_nPreviewTime;
        setPlayProgress(m_nPreviewTime);
        m_preview->SeekNearest(m_nPreviewTime);
    });
    refreshDeleteEnabled();
    SetFormType(MaterialChangeMode::Crop);
}

// The mode indexes both title arrays, so their entries have to stay in the order of the enum. The
// call only switches titles and buttons; a preview already open keeps the crop setting it was
// built with.
void TfrmMaterialChange::SetFormType(MaterialChangeMode mode) {
    m_mode = mode;
    static const char* const kTitles[] = {"popOption_Crop", "popOption_Scale", "popOption_Mosaic"};
    static const char* const kFallback[] = {"Crop", "Zoom", "Mosaic"};
    const int i = int(mode);
    const QString title = m_hooks.text ? m_hooks.text(QLatin1String(kTitles[i])) : QString();
    m_lblTitle->setText(title.isEmpty() ? QLatin1String(kFallback[i]) : title);
    setWindowTitle(m_lblTitle->text());
    const bool mosaic = mode == MaterialChangeMode::Mosaic;
    m_btnAddDelogo->setVisible(mosaic);
    m_btnAddMosaic->setVisible(mosaic);
    m_btnDelete->setVisible(mosaic);
    m_btnReset->setVisible(!mosaic);
    m_chkKeepAspect->setVisible(!mosaic);
}

// ------------------------------------------------------------------ preview

void TfrmMaterialChange::SetMaterialToPlayer(TImageVideo* item, int64_t seek) {
    // seek is a time on the timeline, not in the clip; showEvent subtracts the clip's start from
    // it. The old preview is let go before the new one opens on the same player view.
    if (!item)
        return;
    m_item = item;
    m_seek = seek;
    freePreview();
    buildPreview();
}

// Describes the clip to the engine and opens it. When that fails, the methods that play or seek
// find IsOpen false and do nothing, while the still can come from the thumbnail hook.
void TfrmMaterialChange::buildPreview() {
    const TVideoItem& v = m_item->VideoItemInfo();
    const TVideoEditInfo* e = m_item->VideoEditInfo();
    eb::PreviewClip clip;
    clip.length = v.nEndTimeLine - v.nStartTimeLine;
    // The clip as the timeline plays it: its speed, and its reversed file when it plays backwards.
    const bool reversed =
        e && e->bReversePlay && !e->strReverseFile.isEmpty() && QFileInfo::exists(e->strReverseFile);
    clip.file = reversed ? e->strReverseFile : v.strPath;
    if (m_item->MaterialType() == Material_TYPE_ANIMATION) {
        // An animation is handed over as repeating, without the cut and speed that other material
        // gets.
        clip.repeat = true;
    } else {
        // The cut of a reversed clip is stored in its reversed copy already.
        clip.cutStart = v.nStartCutTime, clip.cutEnd = v.nEndCutTime;
        if (e && e->fSpeed > 0)
            clip.speed = e->fSpeed;
    }
    // Mosaic rectangles are placed on the cropped picture, so the preview is cropped too. The
    // other modes need the whole picture to draw on.
    if (m_mode == MaterialChangeMode::Mosaic && e)
        clip.hasCrop = true, clip.crop = e->rcCrop;
    if (!m_preview->Open(m_player, float(kPlayerW) / float(kPlayerH), clip))
        return;
    m_nPreviewTotalTime = m_preview->TotalTime();
    m_lblEndTime->setText(FormatTimeMsHMSCenti(m_nPreviewTotalTime / 1000));
    m_nPreviewStatus = 0;
}

// Leaves status 0, so that the next Play starts the engine instead of continuing a clip that is
// gone. Called for a new clip and on destruction.
void TfrmMaterialChange::freePreview() {
    // A still being decoded of the clip let go is of no more use (nor is it shown: its answer
    // comes to a watcher that goes with the window).
    stopStill();
    m_playTimer->stop();
    m_preview->Close();
    m_nPreviewStatus = 0;
}

void TfrmMaterialChange::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Sets up once per window: another show event with rectangles already in place would otherwise
    // load the stored mosaics a second time and throw away what the user has drawn.
    if (!m_item || m_SelectCrop->isVisible() || !m_shapes.isEmpty())
        return;
    // The panel gets its size before any rectangle is set, because the rectangles are given as
    // fractions of it.
    layoutEditFrame();
    const TVideoEditInfo* info = m_item->VideoEditInfo();
    if (m_mode != MaterialChangeMode::Mosaic) {
        m_SelectCrop->show();
        m_SelectCrop->setRcPos({0, 0, 0, 0}); // the whole panel
        const bool keep = info && info->bKeepAspect;
        m_chkKeepAspect->setChecked(keep);
        // Passing -1 leaves the rectangle's proportions free.
        m_SelectCrop->setfRatio(keep ? KeepAspectRatioOf(*m_item) : -1);
        // Crop starts at the clip's crop as stored (the ratio applies from the first drag); a zoom
        // always at the whole picture.
        if (m_mode == MaterialChangeMode::Crop && info)
            m_SelectCrop->setRcPos(info->rcCrop);
    } else if (info) {
        loadShapes(MosaicLists::List::Mosaic, info->arrRcMosaic);
        loadShapes(MosaicLists::List::Delogo, info->arrRcDelogo);
        // Both lists are complete before the widgets are marked, so the selection is shown once
        // for the final state.
        m_lists.finishLoading();
        syncSelection();
    }
    // From timeline time to clip time: with a clip starting at 5000000, a seek to 7000000 gives
    // 2000000. A play-head outside the clip lands on its nearer end, and a total time of 0 gives
    // 0.
    m_nPreviewTime = std::clamp<int64_t>(m_seek - m_item->VideoItemInfo().nStartTimeLine, 0,
                                         std::max<int64_t>(0, m_nPreviewTotalTime));
    setPlayProgress(m_nPreviewTime);
    if (m_preview->IsOpen())
        m_preview->Seek(m_nPreviewTime);
    refreshSnapshot();
    showEditingPanel(true);
}

// Fits the picture into the player's area and centres it, so the panel covers the picture without
// the black borders. A picture fitted to 480 × 360 in the 640 × 360 area sits at x = (640 - 480) /
// 2 = 80. An unknown source size counts as the player's own.
void TfrmMaterialChange::layoutEditFrame() {
    if (!m_item)
        return;
    int w = m_item->OriginVideoWidth(), h = m_item->OriginVideoHeight();
    if (w <= 0 || h <= 0)
        w = kPlayerW, h = kPlayerH;
    // Mosaic mode shows the cropped part only.
    const TVideoEditInfo* info = m_item->VideoEditInfo();
    if (m_mode == MaterialChangeMode::Mosaic && info && IsCropSet(info->rcCrop)) {
        float cw = 0, ch = 0;
        CroppedDisplaySize(float(w), float(h), info->rcCrop, cw, ch);
        w = std::max(1, int(std::lround(cw))), h = std::max(1, int(std::lround(ch)));
    }
    ScaleSizeToFit(m_sbVideoCrop->width(), m_sbVideoCrop->height(), w, h);
    const QRect old = m_pnVideoCropBK->geometry();
    const QRect now((m_sbVideoCrop->width() - w) / 2, (m_sbVideoCrop->height() - h) / 2, w, h);
    if (old.size() != now.size()) {
        // The rectangles keep their fractions of the panel.
        QList<QPair<RegionRectWidget*, SLIDE_RECT>> keep;
        for (RegionRectWidget* r : m_pnVideoCropBK->findChildren<RegionRectWidget*>())
            if (r->isVisibleTo(m_pnVideoCropBK))
                keep.append({r, r->rcPos()});
        m_pnVideoCropBK->setGeometry(now);
        for (const auto& [r, pos] : keep)
            r->setRcPos(pos);
    } else {
        m_pnVideoCropBK->setGeometry(now);
    }
    m_imgVideoCropBK->setGeometry(0, 0, w, h);
    // The still is a sibling of the rectangles and has to stay beneath them to leave them visible
    // and clickable.
    m_imgVideoCropBK->lower();
}

// Asks for the picture at m_nPreviewTime without waiting for it. The size is taken from the panel,
// so layoutEditFrame has to run first when the layout may have changed.
void TfrmMaterialChange::refreshSnapshot() {
    if (!m_item || !m_hooks.thumbnail)
        return;
    StillAsk ask;
    ask.source = m_preview->Stills();
    ask.time = m_nPreviewTime;
    ask.fallback = m_hooks.thumbnail;
    ask.file = m_item->VideoItemInfo().strPath;
    // The fallback reads the forward file, which knows nothing of cut, speed or direction, so it
    // needs the time converted to the source's own.
    ask.sourceTime = SourceTimeAt(*m_item, m_nPreviewTime);
    ask.panel = m_pnVideoCropBK->size();
    const TVideoEditInfo* info = m_item->VideoEditInfo();
    ask.cropped = m_mode == MaterialChangeMode::Mosaic && info && IsCropSet(info->rcCrop);
    if (ask.cropped)
        ask.crop = info->rcCrop;
    // The newest ask wins: the one before stops (within a frame) and its answer is dropped.
    stopStill();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stillStop = stop;
    // The stop flag alone is not enough, as an older worker may already be done. If request 4
    // answers after request 5 was made, its number differs from m_stillAsks and the answer is
    // dropped; m_stillPending stays true until 5 has answered.
    const uint64_t number = ++m_stillAsks;
    m_stillPending = true;
    // A QPromise can be moved but not copied. Sharing it lets this thread take the future while
    // the worker fulfils it, and keeps it alive until the worker is done.
    auto promise = std::make_shared<QPromise<QImage>>();
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, number, time = ask.time] {
        watcher->deleteLater();
        if (number != m_stillAsks)
            return; // a newer ask is on its way
        m_stillPending = false;
        const QFuture<QImage> answer = watcher->future();
        // An answer without a result is treated like a null picture, because result() may be
        // called only when there is one.
        const QImage picture = answer.resultCount() > 0 ? answer.result() : QImage();
        if (!picture.isNull()) { // else the previous picture stays
            m_still = picture;
            m_stillTime = time;
            m_imgVideoCropBK->setPixmap(QPixmap::fromImage(m_still));
        }
        // Sent for a failed decode as well, so a listener learns that the request has ended and
        // not that the picture is new.
        emit stillShown();
    });
    watcher->setFuture(promise->future());
    // Copies only: the window may be gone by the time the worker runs or ends.
    QThreadPool::globalInstance()->start([promise, stop, ask = std::move(ask)] {
        promise->start();
        // A null picture is added like any other; the watcher's handler tells the difference.
        // finish() then triggers that handler on the window's thread.
        promise->addResult(DecodeStill(ask, *stop));
        promise->finish();
    });
}

// The worker holds its own reference to the flag, so letting go of it here is harmless while a
// decode still runs. The call does not wait for the worker.
void TfrmMaterialChange::stopStill() {
    if (m_stillStop)
        m_stillStop->store(true, std::memory_order_relaxed);
    m_stillStop.reset();
}

// Moves the display only: time, label, fill and thumb. The engine needs its own Seek, which lets
// the play timer call this with the engine's position without causing a seek.
void TfrmMaterialChange::setPlayProgress(int64_t t) {
    m_nPreviewTime = t;
    m_lblNowTime->setText(FormatTimeMsHMSCenti(t / 1000));
    // At 3000000 of 12000000 µs the fill is 420 / 4 = 105 pixels wide. Without a total time it
    // stays empty.
    const int w =
        m_nPreviewTotalTime > 0 ? int(std::lround(double(t) / double(m_nPreviewTotalTime) * kBarWidth)) : 0;
    m_barFill->setGeometry(0, 0, std::clamp(w, 0, kBarWidth), m_bar->height());
    placeThumb();
}

void TfrmMaterialChange::placeThumb() {
    // Centred on the fill's right end, vertically on the play button.
    m_btnPlaySlip->move(m_bar->x() + m_barFill->width() - m_btnPlaySlip->width() / 2,
                        m_btnPlay->y() + (m_btnPlay->height() - m_btnPlaySlip->height()) / 2);
    m_btnPlaySlip->raise();
}

void TfrmMaterialChange::btnPlaySlipMouseDown(int x) {
    if (!m_preview->IsOpen() || m_nPreviewTotalTime <= 0)
        return;
    // Pausing ends by showing the editing panel, so it has to come before the panel is hidden for
    // the drag.
    if (m_nPreviewStatus == 1)
        btnVideoPauseClick();
    showEditingPanel(false); // the player shows the frames while the thumb moves
    m_MouseDownX = x;
    m_bMouseDown = true;
    // No preview time is negative, so the first tick seeks in any case.
    m_nDragSeekTime = -1;
    m_seekTimer->start();
}

// Works the other way round from setPlayProgress: the thumb is placed first, and fill and time
// follow from it. The engine is left alone here, since the seek timer picks up m_nPreviewTime at
// its own pace however fast the mouse reports.
void TfrmMaterialChange::btnPlaySlipMouseMove(int x) {
    if (!m_bMouseDown)
        return;
    const int left =
        DraggedThumbLeft(m_btnPlaySlip->x(), x - m_MouseDownX, m_bar->x(), kBarWidth, m_btnPlaySlip->width());
    if (left == m_btnPlaySlip->x())
        return;
    m_btnPlaySlip->move(left, m_btnPlaySlip->y());
    // The thumb's centre marks the time, which undoes the half width that placeThumb subtracts.
    const int fill = left + m_btnPlaySlip->width() / 2 - m_bar->x();
    m_barFill->setGeometry(0, 0, fill, m_bar->height());
    m_nPreviewTime = PlayBarTime(fill, kBarWidth, m_nPreviewTotalTime);
    m_lblNowTime->setText(FormatTimeMsHMSCenti(m_nPreviewTime / 1000));
}

// A release whose press was refused, as with no open preview, is ignored. Otherwise the order
// matters: the final time is set, the panel laid out, the still requested for that time and size,
// and the panel shown again.
void TfrmMaterialChange::btnPlaySlipMouseUp() {
    if (!m_bMouseDown)
        return;
    m_seekTimer->stop();
    m_bMouseDown = false;
    // The engine stands where the thumb was let go, also when the last move came after the last
    // tick: the next Play goes on from there.
    setPlayProgress(m_nPreviewTime);
    if (m_preview->IsOpen())
        m_preview->Seek(m_nPreviewTime);
    refreshDeleteEnabled();
    layoutEditFrame();
    refreshSnapshot();
    showEditingPanel(true);
}

// Player and editing panel cover the same area, so exactly one of them is switched on.
void TfrmMaterialChange::showEditingPanel(bool show) {
    m_sbVideoCrop->setVisible(show);
    m_player->setVisible(!show);
}

// Status 0 means not started or played to the end, 1 playing and 2 paused. Only 2 can be
// continued; 0 needs a fresh Play, and a call while playing returns.
void TfrmMaterialChange::btnVideoPlayClick() {
    if (!m_preview->IsOpen() || m_nPreviewTotalTime <= 0)
        return;
    bool playing = false;
    if (m_nPreviewStatus == 2) {
        // Paused at the very end, there is nothing left to continue, so play goes back to the
        // start.
        if (m_nPreviewTime >= m_nPreviewTotalTime)
            SeekPreview(0);
        playing = m_preview->Continue();
    } else if (m_nPreviewStatus == 0) {
        playing = m_preview->Play();
        // Play begins a new run, so the place shown on the bar, such as the play-head the window
        // opened at, is sought afterwards.
        if (playing && m_nPreviewTime > 0)
            m_preview->Seek(m_nPreviewTime);
    } else {
        return;
    }
    // The rectangles may have changed since the last run, so they are handed over before the
    // player comes into view.
    applyEditToPreview();
    if (!playing)
        return;
    m_nPreviewStatus = 1;
    m_btnPlay->hide();
    m_btnPause->show();
    m_playTimer->start();
    showEditingPanel(false);
    m_btnDelete->setEnabled(false);
}

// Gives the engine the rectangles as they stand on the panel, without writing anything into the
// item.
void TfrmMaterialChange::applyEditToPreview() {
    if (!m_preview->HasClip() || !m_item)
        return;
    switch (m_mode) {
    case MaterialChangeMode::Crop:
        m_preview->SetCrop(GetScaleRcPos());
        break;
    case MaterialChangeMode::Scale: {
        // The zoom lasts as the stored one will, from the play-head's offset in the clip.
        int64_t start = 0, length = 0;
        // The span is worked out from m_seek, the play-head the window was opened with, and not
        // from where the preview stands. Without a span no zoom is set.
        if (ZoomSpanAt(*m_item, m_seek, start, length))
            m_preview->SetZoom(start, length, GetScaleRcPos());
        break;
    }
    case MaterialChangeMode::Mosaic: {
        QList<SLIDE_RECT> mosaics, delogos;
        for (TShapeCrop* s : shapes(MosaicLists::List::Mosaic))
            if (!s->isHidden())
                mosaics.append(s->rcPos());
        for (TShapeCrop* s : shapes(MosaicLists::List::Delogo))
            if (!s->isHidden())
                delogos.append(s->rcPos());
        m_preview->SetAreas(mosaics, delogos);
        break;
    }
    }
    m_preview->Refresh();
}

// When nothing is playing, only the editing panel is brought back.
void TfrmMaterialChange::btnVideoPauseClick() {
    if (m_nPreviewStatus == 1 && m_preview->IsOpen()) {
        // Read before pausing; the bar, the still and a later Play after the end all work from
        // this time.
        const int64_t t = m_preview->Position();
        m_preview->Pause();
        m_nPreviewStatus = 2;
        m_btnPlay->show();
        m_btnPause->hide();
        m_playTimer->stop();
        setPlayProgress(t);
        refreshDeleteEnabled();
        layoutEditFrame();
        refreshSnapshot();
    }
    showEditingPanel(true);
}

// Takes any time and limits it to the clip. The still is renewed along with the engine, as the
// editing panel shows the still and not the player.
void TfrmMaterialChange::SeekPreview(int64_t time) {
    if (!m_preview->IsOpen())
        return;
    time = std::clamp<int64_t>(time, 0, m_nPreviewTotalTime);
    setPlayProgress(time);
    m_preview->Seek(time);
    refreshSnapshot();
}

void TfrmMaterialChange::MaterialChangePlayFinish() {
    if (m_nPreviewStatus != 1)
        return;
    // Pausing restores the buttons, timer and panel, but it also sets status 2 and asks for a
    // still of the last frame. The lines after it therefore set the bar to 0, replace that request
    // and put the status right, in this order.
    btnVideoPauseClick();
    setPlayProgress(0);
    refreshSnapshot();
    m_nPreviewStatus = 0; // the next Play starts anew
}

// ------------------------------------------------------------------ rectangles

QList<TShapeCrop*> TfrmMaterialChange::shapes(MosaicLists::List l) const {
    QList<TShapeCrop*> out;
    for (int id : m_lists.items(l))
        out.append(m_shapes.value(id).widget);
    return out;
}

// A negative id stands for no selection. A selected mosaic comes before a selected logo removal.
TShapeCrop* TfrmMaterialChange::selectedShape() const {
    int id = m_lists.selected(MosaicLists::List::Mosaic);
    if (id < 0)
        id = m_lists.selected(MosaicLists::List::Delogo);
    return id < 0 ? nullptr : m_shapes.value(id).widget;
}

// Qt does not show a child added to a visible parent by itself, hence show(). The handler captures
// the id and not a list position, so deleting another rectangle does not make it select the wrong
// one.
TShapeCrop* TfrmMaterialChange::makeShape(MosaicLists::List l, int id) {
    auto* s = new TShapeCrop(m_pnVideoCropBK);
    s->setObjectName(l == MosaicLists::List::Mosaic ? QStringLiteral("MosaicShape")
                                                    : QStringLiteral("DelogoShape"));
    s->show();
    s->raise();
    connect(s, &RegionRectWidget::pressed, this, [this, l, id] { selectShape(l, id); });
    Shape shape;
    shape.widget = s;
    m_shapes.insert(id, shape);
    return s;
}

// Stored rectangles are fractions of the whole picture, shown ones of the cropped part. With a
// crop from 0.5 to 1, a stored 0.6 to 0.8 appears at 0.2 to 0.6.
void TfrmMaterialChange::loadShapes(MosaicLists::List l, const QList<SLIDE_RECT>& stored) {
    const SLIDE_RECT crop = m_item->VideoEditInfo()->rcCrop;
    for (const SLIDE_RECT& r : stored) {
        const int id = m_lists.load(l);
        TShapeCrop* s = makeShape(l, id);
        const SLIDE_RECT shown = CropToCropped(r, crop);
        if (IsSlideRectEmpty(shown))
            s->keepHidden(r); // wholly outside the crop: kept as it is
        else
            s->setRcPos(shown);
    }
}

// Playback is paused first, because the panel the rectangle appears on is hidden while playing.
// The new one covers the middle 30 % of each side.
void TfrmMaterialChange::addShape(MosaicLists::List l) {
    if (m_nPreviewStatus == 1)
        btnVideoPauseClick();
    const int id = m_lists.add(l);
    makeShape(l, id)->setRcPos({0.35f, 0.35f, 0.65f, 0.65f});
    // Comes after makeShape, since it marks the widgets found in m_shapes and would miss one not
    // yet entered.
    syncSelection();
}

void TfrmMaterialChange::selectShape(MosaicLists::List l, int id) {
    m_lists.select(l, id);
    syncSelection();
}

// m_lists decides what is selected and the widgets merely follow, so each change to the lists has
// to end here for the frames and the Delete button to agree with it.
void TfrmMaterialChange::syncSelection() {
    const int a = m_lists.selected(MosaicLists::List::Mosaic),
              b = m_lists.selected(MosaicLists::List::Delogo);
    for (auto it = m_shapes.begin(); it != m_shapes.end(); ++it)
        it->widget->setSelected(it.key() == a || it.key() == b);
    refreshDeleteEnabled();
}

void TfrmMaterialChange::btnDeleteClick() {
    // The Delete key comes here without going through the button, so disabling the button does not
    // cover this case.
    if (m_nPreviewStatus == 1)
        return;
    const int id = m_lists.deleteSelected();
    if (id >= 0) {
        // Deleting the widget also takes it off the panel. The entry goes right after it, so that
        // syncSelection does not run over a dangling pointer.
        delete m_shapes.value(id).widget;
        m_shapes.remove(id);
    }
    syncSelection();
}

void TfrmMaterialChange::refreshDeleteEnabled() {
    m_btnDelete->setEnabled(m_lists.canDelete() && m_nPreviewStatus != 1);
}

// Undoes loadShapes: with a crop from 0.5 to 1, a shown 0.2 to 0.6 goes back to 0.6 to 0.8. Both
// output lists are emptied first, so earlier contents do not mix in.
void TfrmMaterialChange::GetMosaicDelogoInfo(QList<SLIDE_RECT>& mosaics, QList<SLIDE_RECT>& delogos) const {
    const SLIDE_RECT crop = m_item ? m_item->VideoEditInfo()->rcCrop : SLIDE_RECT{};
    auto collect = [&](MosaicLists::List l, QList<SLIDE_RECT>& out) {
        out.clear();
        for (int id : m_lists.items(l)) {
            const Shape& s = m_shapes[id];
            // As in applyEditToPreview, isHidden is independent of whether the panel is showing,
            // so the result is the same during playback.
            if (s.widget->isHidden())
                out.append(s.widget->rcPos()); // wholly outside the crop: the kept rectangle
            else // what the user sees: a rectangle reaching beyond the crop is stored cut to it
                out.append(CroppedToCrop(s.widget->rcPos(), crop));
        }
    };
    collect(MosaicLists::List::Mosaic, mosaics);
    collect(MosaicLists::List::Delogo, delogos);
}

// ------------------------------------------------------------------ crop and scale

SLIDE_RECT TfrmMaterialChange::GetScaleRcPos() const {
    const SLIDE_RECT shown = m_SelectCrop->rcPos();
    if (!m_item || !KeepAspect())
        return shown;
    // Whatever way the rectangle got its size (a drag of any handle, a move, a stored crop opened
    // again), what is stored has the picture's ratio in source pixels, not in the panel's.
    const int w = m_item->OriginVideoWidth(), h = m_item->OriginVideoHeight();
    if (w <= 0 || h <= 0)
        return shown;
    // With the picture's own ratio, width and height are equal fractions: 960 × 540 out of 1920 ×
    // 1080 is 0.5 by 0.5.
    return CropWithRatio(shown, w, h, double(w) / double(h));
}

bool TfrmMaterialChange::KeepAspect() const {
    return m_chkKeepAspect->isChecked();
}

// Fills in the crop fields and marks the clip as edited; the rest of the structure stays as the
// caller passed it.
void TfrmMaterialChange::GetVideoCropInfo(TVideoEditInfo* pEditInfo) const {
    if (!pEditInfo)
        return;
    pEditInfo->bEdit = kTrue;
    pEditInfo->rcCrop = GetScaleRcPos();
    pEditInfo->bKeepAspect = KeepAspect() ? kTrue : 0;
}

void TfrmMaterialChange::imgKeepAspectClick() {
    const bool on = m_chkKeepAspect->isChecked();
    // Sets the ratio for coming drags and does not touch the rectangle here. If it does not fit
    // the ratio yet, GetScaleRcPos adjusts what is stored.
    m_SelectCrop->setfRatio(on && m_item ? KeepAspectRatioOf(*m_item) : -1);
}

// Goes back to the whole picture and not to the stored crop. The aspect box keeps its state.
void TfrmMaterialChange::btnResetClick() {
    if (!m_item)
        return;
    if (m_nPreviewStatus == 1)
        btnVideoPauseClick();
    m_SelectCrop->setRcPos({0, 0, 1, 1});
}

void TfrmMaterialChange::btnYesClick() {
    // Set before accept(), which emits its signals at once, so a slot connected to them already
    // sees the answer.
    m_bRet = true;
    accept();
}

void TfrmMaterialChange::btnFrmCloseClick() {
    m_bRet = false;
    reject();
}

// Space follows the play state, as the visible one of the two buttons would. Escape goes through
// btnFrmCloseClick instead of QDialog's own handling, so that m_bRet is cleared as well.
void TfrmMaterialChange::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space) {
        if (m_nPreviewStatus == 1)
            btnVideoPauseClick();
        else
            btnVideoPlayClick();
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        btnDeleteClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        btnFrmCloseClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace ce
