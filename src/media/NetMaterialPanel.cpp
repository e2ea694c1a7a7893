/*
 * Shows one kind of the online catalogue as a row of category labels above a scrolling grid of
 * tiles. The records stay in TNetMaterialLoaders; the panel holds a TImageEx for each record at
 * the same index, fills it in syncTile and redraws when the loaders signal a change. Layout runs
 * downwards: ReposCategoryLabels places labels and header buttons and leaves the rest to the grid,
 * then ReposTiles picks the tiles of the selected category and the grid turns them into
 * rectangles. Input runs the other way: the grid finds the tile part under the pointer and calls
 * the loaders or emits the panel's signals.
 */
#include "media/NetMaterialPanel.h"

#include "core/DpiScale.h"
#include "core/ProductInfo.h"
#include "media/ImageEx.h"
#include "media/MediaGridRules.h"
#include "media/NetCatalogueNames.h"
#include "media/NetMaterialLoaders.h"
#include "media/NetMaterialTileInfo.h"
#include "media/TileRules.h"
#include "widgets/FormSupport.h"
#include "widgets/HintWnd.h"

#include <QDrag>
#include <QFileInfo>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

namespace {

// The "no animation" tile is the program's own (no file, no catalogue id): it is named by the
// language file of the moment, not by the loader's record made in the language of its loading.
bool isNoAnimationTile(const TNetMaterialTile& rec) {
    // All three conditions must hold: an animation that has a path or an id keeps the name from
    // its record.
    return rec.info.nType == NET_KIND_MEDIA_ANIMATION && rec.strMaterialPath.isEmpty() &&
           rec.info.strID.isEmpty();
}

QString noAnimationName() {
    const QString name = FormText(QStringLiteral("frmMain"), QStringLiteral("strNoMediaAnimation"));
    return name.isEmpty() || name == QLatin1String("???") ? QStringLiteral("None") : name;
}

} // namespace

namespace {

const QColor kLabelNormal(185, 185, 185);
const QColor kLabelSelected(40, 135, 255);
// The same red as the filled heart in paintState, so the favourites label matches the tiles it
// stands for.
const QColor kLabelFavoritesSelected(255, 0, 102);
const QColor kLabelHover(98, 164, 224);

// Each optional rule brings its own semicolon, so leaving one out keeps the sheet valid. The
// selected colour with underline only gives
// "color:#2887ff;text-decoration:underline;background:transparent;".
QString labelStyle(const QColor& c, bool underline, bool bold) {
    return QStringLiteral("color:%1;%2%3background:transparent;")
        .arg(c.name(), underline ? QStringLiteral("text-decoration:underline;") : QString(),
             bold ? QStringLiteral("font-weight:bold;") : QString());
}

// The texts fill TNetTileHintTexts by position, so their order must follow that struct. hintAt
// asks for them anew each time, which spares RefreshNames any work on hints after a language
// change.
TNetTileHintTexts hintTexts() {
    const QString section = QStringLiteral("frmMain");
    return {FormText(section, QStringLiteral("strClickToDownload")),
            FormText(section, QStringLiteral("strClickToApply")),
            FormText(section, QStringLiteral("strDragToTimeLine")),
            FormText(section, QStringLiteral("strDownloadFailed"))};
}

} // namespace

// The tile grid of a panel.
class TNetTileGrid : public QAbstractScrollArea {
public:
    explicit TNetTileGrid(TNetMaterialPanel* panel) : QAbstractScrollArea(panel), m_panel(panel) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Without tracking, Qt sends move events only while a button is down, and the hover marks
        // would not follow the pointer.
        viewport()->setMouseTracking(true);
        viewport()->setAutoFillBackground(true);
        QPalette pal = viewport()->palette();
        // Both roles get the dark colour, so the fill does not depend on which of them the
        // viewport uses as its background.
        pal.setColor(QPalette::Window, QColor(26, 32, 36));
        pal.setColor(QPalette::Base, QColor(26, 32, 36));
        viewport()->setPalette(pal);
        // The program's hint window asks the grid for the hint of the tile under the pointer.
        SetHintSource(viewport(), [this](QPoint at) { return hintAt(at); });
        // The panel's style sheet would otherwise give the viewport the light base colour.
        setStyleSheet(QStringLiteral("QAbstractScrollArea{background:#1A2024;border:none;}"));
        setFocusPolicy(Qt::StrongFocus);
    }

    // Record indexes in display order. The position in this list decides the grid cell, while the
    // value is what the loaders, TileObject and the signals take.
    QList<int> shown;
    QHash<int, QRect> places; // content coordinates
    // A record index like those in shown, or -1 while the pointer is over no tile. TileObject
    // answers -1 with null, so it can be passed on unchecked.
    int hover = -1;

    QSize tileSize() const {
        return QSize(ScaleByDpi(TImageEx::kDefaultWidth), ScaleByDpi(TImageEx::kDefaultHeight));
    }
    // Turns content coordinates into viewport coordinates: a tile at y 240 with the bar at 100
    // comes out at 140. A tile outside the selected category gives a null rectangle, which
    // contains no point, so it can be neither hit nor drawn.
    QRect viewRect(int index) const {
        const auto it = places.constFind(index);
        return it == places.constEnd() ? QRect() : it->translated(0, -verticalScrollBar()->value());
    }
    // Takes a viewport point and tests the shown tiles only. The gaps between tiles give -1.
    int tileAt(QPoint p) const {
        for (int i : shown)
            if (viewRect(i).contains(p))
                return i;
        return -1;
    }
    // Empty once the material is available, so the box stops being a target at the moment it stops
    // being drawn. It is centred on the picture without the caption strip: a side of 24 in a tile
    // 120 wide starts 48 from the left edge.
    QRect downloadBox(int index) const {
        const QRect r = viewRect(index);
        if (r.isNull() || m_panel->m_loaders->IsAvailable(m_panel->m_nKind, index))
            return {};
        const int side = ScaleByDpi(24);
        const int pictureH = r.height() - TImageEx::kCaptionStrip;
        return QRect(r.left() + (r.width() - side) / 2, r.top() + (pictureH - side) / 2, side, side);
    }
    // Painting and the press test both use this rectangle, so what is seen and what reacts stay
    // together; the same goes for downloadBox and addIcon.
    QRect heart(int index) const {
        const QRect r = viewRect(index);
        if (r.isNull())
            return {};
        const int side = ScaleByDpi(16);
        return QRect(r.left() + ScaleByDpi(3), r.top() + ScaleByDpi(3), side, side);
    }
    // The lower right corner of the picture, just above the caption strip and diagonally opposite
    // the heart, so the two targets stay apart.
    QRect addIcon(int index) const {
        const QRect r = viewRect(index);
        if (r.isNull())
            return {};
        const int side = ScaleByDpi(18);
        const int pictureBottom = r.top() + r.height() - TImageEx::kCaptionStrip;
        return QRect(r.right() - ScaleByDpi(3) - side, pictureBottom - ScaleByDpi(3) - side, side, side);
    }

    // Replaces the shown tiles and computes their places without the scroll offset, which viewRect
    // subtracts later; scrolling therefore needs no new layout. An empty list is valid and leaves
    // nothing to hit or paint.
    void layout(const QList<int>& tiles) {
        shown = tiles;
        places.clear();
        const QSize tile = tileSize();
        const TNetGrid grid = NetTileGrid(viewport()->width(), tile.width());
        for (int n = 0; n < shown.size(); ++n)
            places.insert(shown[n], QRect(NetTilePosition(n, grid, tile, 0), tile));
        // Rounds up: 7 tiles in 3 columns take (7 + 2) / 3 = 3 rows. The max keeps a grid of zero
        // columns from dividing by zero.
        const int rows = (int(shown.size()) + grid.columns - 1) / std::max(1, grid.columns);
        const int content = rows * (tile.height() + 20) + 2;
        // Content that fits gives the range 0 to 0. Otherwise the excess can be scrolled: a
        // content height of 362 in a viewport of 300 gives 0 to 62. Qt pulls the present value
        // into the new range, so a shorter list cannot stay scrolled past its end.
        verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(tile.height() / 2);
        viewport()->update();
    }

protected:
    // The number of columns depends on the viewport's width, so the same tiles must be placed
    // anew.
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        layout(shown);
    }
    // A repaint is enough, because viewRect reads the scroll bar each time it is asked.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent*) override {
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const double f = g_fDPI;
        for (int i : std::as_const(shown)) {
            TImageEx* tile = m_panel->TileObject(i);
            const QRect r = viewRect(i);
            if (!tile || !r.intersects(viewport()->rect()))
                continue;
            // Only the size is handed to the tile, with its origin at zero; where the picture
            // lands is decided by r in drawImage.
            tile->geometry = QRect(QPoint(0, 0), r.size());
            p.drawImage(r.topLeft(), tile->Picture(f, devicePixelRatioF()));
            paintState(p, i, r);
        }
    }

    // Draws the marks over a tile's picture. The first three states exclude each other, and a
    // running download comes first, so its progress shows whatever IsAvailable says. The heart is
    // separate and is drawn last, on top of the veil too.
    void paintState(QPainter& p, int index, const QRect& r) {
        TNetMaterialLoaders* loaders = m_panel->m_loaders;
        const int kind = m_panel->m_nKind;
        const TNetMaterialTile* rec = loaders->Tile(kind, index);
        if (!rec)
            return;
        const QRect picture(r.left(), r.top(), r.width(), r.height() - TImageEx::kCaptionStrip);
        if (loaders->IsDownloading(kind, index)) {
            // Progress: a veil, a ring that fills, the percentage.
            p.fillRect(picture, QColor(0, 0, 0, 140));
            const double pct = loaders->DownloadPercent(kind, index);
            const int side = ScaleByDpi(30);
            const QRect ring(picture.center().x() - side / 2, picture.center().y() - side / 2, side, side);
            p.setPen(QPen(QColor(80, 80, 80), ScaleByDpi(3)));
            p.drawEllipse(ring);
            p.setPen(QPen(QColor(40, 135, 255), ScaleByDpi(3)));
            // Qt counts arc angles in sixteenths of a degree: the arc starts at 90 degrees, the
            // top, and a negative span runs clockwise. At 25 percent the span is -1440, a quarter
            // of the ring.
            p.drawArc(ring, 90 * 16, -int(360 * 16 * pct / 100.0));
            p.setPen(Qt::white);
            p.setFont(YaHeiFont(ScaleByDpi(9)));
            // The cut to int rounds down, so 99.9 still reads 99% and 100% appears only when it is
            // reached.
            p.drawText(ring, Qt::AlignCenter, QStringLiteral("%1%").arg(int(pct)));
        } else if (!loaders->IsAvailable(kind, index)) {
            const QRect box = downloadBox(index);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 160));
            p.drawRoundedRect(box, 4, 4);
            // The arrow turns red while the record holds an error. The box works as before, so
            // pressing it asks for the download again.
            p.setPen(
                QPen(rec->strError.isEmpty() ? QColor(230, 230, 230) : QColor(255, 90, 90), ScaleByDpi(2)));
            const QPoint c = box.center();
            const int a = box.width() / 4;
            p.drawLine(c.x(), c.y() - a, c.x(), c.y() + a);
            p.drawLine(c.x() - a, c.y(), c.x(), c.y() + a);
            p.drawLine(c.x() + a, c.y(), c.x(), c.y() + a);
            p.drawLine(c.x() - a, c.y() + a + 2, c.x() + a, c.y() + a + 2);
        } else if (hover == index) {
            const QRect add = addIcon(index);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 135, 255));
            p.drawEllipse(add);
            p.setPen(QPen(Qt::white, ScaleByDpi(2)));
            p.drawLine(add.center().x(), add.top() + 4, add.center().x(), add.bottom() - 4);
            p.drawLine(add.left() + 4, add.center().y(), add.right() - 4, add.center().y());
        }
        // A favourite shows its heart permanently. Other tiles show an unfilled one under the
        // pointer, where it can be pressed to add them.
        if (rec->bIsFavorites || hover == index) {
            const QRect h = heart(index);
            QPainterPath path;
            const double x = h.left(), y = h.top(), w = h.width(), ht = h.height();
            // The outline starts and ends at the lower tip. The first curve is the left half up to
            // the notch at 0.3 of the height, the second its mirror image; the control points lie
            // slightly outside the box to round the sides.
            path.moveTo(x + w / 2, y + ht * 0.9);
            path.cubicTo(x - w * 0.1, y + ht * 0.45, x + w * 0.2, y - ht * 0.05, x + w / 2, y + ht * 0.3);
            path.cubicTo(x + w * 0.8, y - ht * 0.05, x + w * 1.1, y + ht * 0.45, x + w / 2, y + ht * 0.9);
            p.setPen(QPen(QColor(255, 255, 255, 220), 1.2));
            p.setBrush(rec->bIsFavorites ? QColor(255, 0, 102) : QColor(0, 0, 0, 120));
            p.drawPath(path);
        }
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        const int i = tileAt(e->position().toPoint());
        // Acts only when the tile changes, so moving within one tile causes no repaint. The old
        // tile must lose its hover state before the index is overwritten.
        if (i != hover) {
            if (TImageEx* old = m_panel->TileObject(hover))
                old->SetHover(false);
            hover = i;
            if (TImageEx* now = m_panel->TileObject(hover))
                now->SetHover(true);
            viewport()->update();
        }
        // m_pressed is set only by a press on the body of an available tile, so a drag cannot
        // begin on a heart, an add button or a tile still to be downloaded.
        if ((e->buttons() & Qt::LeftButton) && m_pressed >= 0 &&
            md::IsDragDistance(m_pressPos, e->position().toPoint()))
            startDrag(m_pressed);
    }
    void leaveEvent(QEvent* e) override {
        if (TImageEx* old = m_panel->TileObject(hover))
            old->SetHover(false);
        hover = -1;
        viewport()->update();
        QAbstractScrollArea::leaveEvent(e);
    }
    // The order of the tests decides what a press means. The heart comes first because it works in
    // any state; then a running download is cancelled, a missing one started from its box, and the
    // add button served. Only a press that reaches the end arms the tile for a click or a drag.
    void mousePressEvent(QMouseEvent* e) override {
        // Cleared before anything else, so a press of another button or beside the tiles drops a
        // tile that was still armed.
        m_pressed = -1;
        if (e->button() != Qt::LeftButton)
            return;
        const QPoint pos = e->position().toPoint();
        const int i = tileAt(pos);
        if (i < 0)
            return;
        md::RunTilePressHook();
        TNetMaterialLoaders* loaders = m_panel->m_loaders;
        const int kind = m_panel->m_nKind;
        if (heart(i).contains(pos)) {
            const TNetMaterialTile* rec = loaders->Tile(kind, i);
            if (rec)
                loaders->SetFavorite(kind, i, !rec->bIsFavorites);
            viewport()->update();
            return;
        }
        // A press on a running download cancels it (a stalled server would hold it forever).
        if (loaders->IsDownloading(kind, i)) {
            loaders->StopDownload(kind, i);
            return;
        }
        // Outside its box a tile that is not available ignores the press, and returning here keeps
        // it from being clicked or dragged.
        if (!loaders->IsAvailable(kind, i)) {
            if (downloadBox(i).contains(pos))
                loaders->StartDownload(kind, i);
            return;
        }
        // Returns without arming the tile; otherwise the release would also emit tileClicked.
        if (addIcon(i).contains(pos)) {
            emit m_panel->addRequested(kind, i);
            return;
        }
        m_pressed = i;
        m_pressPos = pos;
    }
    // A click needs press and release on the same tile. The armed index is cleared before the
    // signal goes out, so a handler that lets further events in finds no tile armed.
    void mouseReleaseEvent(QMouseEvent* e) override {
        const int i = m_pressed;
        m_pressed = -1;
        if (i >= 0 && e->button() == Qt::LeftButton && tileAt(e->position().toPoint()) == i)
            emit m_panel->tileClicked(m_panel->m_nKind, i);
    }
    // Qt delivers the second press of a double click here and not to mousePressEvent. On the body
    // of a tile the first press and release give one tileClicked, this gives one addRequested, and
    // the last release finds nothing armed.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const int i = tileAt(e->position().toPoint());
        if (i >= 0 && m_panel->m_loaders->IsAvailable(m_panel->m_nKind, i))
            emit m_panel->addRequested(m_panel->m_nKind, i);
    }
    // The hint of the tile at a viewport point (its name, whether a click downloads it, why its
    // download failed); empty beside the tiles.
    QString hintAt(QPoint at) const {
        const int i = tileAt(at);
        TNetMaterialLoaders* loaders = m_panel->m_loaders;
        const int kind = m_panel->m_nKind;
        const TNetMaterialTile* rec = loaders->Tile(kind, i);
        // Beside the tiles i is -1 and this is null, which leads to the empty hint below.
        const TImageEx* tile = m_panel->TileObject(i);
        // Over the add button of a sticker (shown once it is here): where that button puts it.
        if (rec && tile && kind == NET_KIND_STICKER && loaders->IsAvailable(kind, i) &&
            !loaders->IsDownloading(kind, i) && addIcon(i).contains(at))
            return FormText(QStringLiteral("frmMain"), QStringLiteral("btnAddToPictureInVideoTrackHint"));
        return rec && tile ? NetTileHint(kind, tile->FstrDisplayText, loaders->IsAvailable(kind, i),
                                         rec->strError, tile->FAddVideoInfo, hintTexts())
                           : QString();
    }

private:
    // Disarming comes first, so further moves start no second drag and the release is no click.
    // This holds without a drag handler too: once the pointer has gone the drag distance, the
    // press no longer counts as a click.
    void startDrag(int index) {
        m_pressed = -1;
        if (!m_panel->m_dragData)
            return;
        auto* mime = new QMimeData;
        m_panel->m_dragData(mime, m_panel->m_nKind, index);
        // The drag takes ownership of the mime data, and Qt disposes of the drag object when it
        // has ended, so neither is deleted here.
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        if (TImageEx* tile = m_panel->TileObject(index))
            drag->setPixmap(QPixmap::fromImage(tile->Picture(g_fDPI)).scaledToWidth(ScaleByDpi(60)));
        drag->exec(Qt::CopyAction);
    }

    TNetMaterialPanel* m_panel;
    // The tile armed by a left press, or -1. A release on the same tile makes it a click, a move
    // beyond the drag distance a drag.
    int m_pressed = -1;
    // Meaningful only while m_pressed is not -1.
    QPoint m_pressPos;
};

TNetMaterialPanel::TNetMaterialPanel(TNetMaterialLoaders* loaders, int kind, QWidget* parent)
    : QWidget(parent), m_loaders(loaders), m_nKind(kind) {
    // A QWidget subclass paints the background of its style sheet only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TNetMaterialPanel{background:#1A2024;}"));
    m_grid = new TNetTileGrid(this);
    m_animation = new QTimer(this);
    m_animation->setInterval(100);
    // Progress is polled: no signal carries the percentage, so each tick repaints and paintState
    // asks DownloadPercent.
    connect(m_animation, &QTimer::timeout, this, [this] { m_grid->viewport()->update(); });
    // Shown over an empty grid once the kind has loaded: no catalogue server is named, or the
    // server did not answer, or it has nothing of the kind.
    m_noCatalogue = new QLabel(this);
    m_noCatalogue->setObjectName(QStringLiteral("lblNoCatalogue"));
    m_noCatalogue->setWordWrap(true);
    m_noCatalogue->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noCatalogue->setStyleSheet(QStringLiteral("color:rgb(149,156,162);background:transparent;"));
    m_noCatalogue->setFont(YaHeiFont(ScaleByDpi(12)));
    m_noCatalogue->hide();
    // Shown under the cached tiles while the server has not answered.
    m_askingNote = new QLabel(this);
    m_askingNote->setObjectName(QStringLiteral("lblAskingCatalogueServer"));
    m_askingNote->setAlignment(Qt::AlignCenter);
    m_askingNote->setStyleSheet(QStringLiteral("color:rgb(149,156,162);background:rgba(26,32,36,220);"));
    m_askingNote->setFont(YaHeiFont(ScaleByDpi(12)));
    m_askingNote->hide();
    // Only the audio kind is split into two types, each with its own labels and selection. In
    // other kinds both buttons stay null, which the layout takes as the sign that there is no
    // button row.
    if (kind == NET_KIND_AUDIO) {
        m_strAudioType = kAudioTypeMusic;
        btnMusic = new QPushButton(FormText(QStringLiteral("frmMain"), QStringLiteral("btnMusic")), this);
        btnMusic->setObjectName(QStringLiteral("btnMusic"));
        btnSoundEffect =
            new QPushButton(FormText(QStringLiteral("frmMain"), QStringLiteral("btnSoundEffect")), this);
        btnSoundEffect->setObjectName(QStringLiteral("btnSoundEffect"));
        for (QPushButton* b : {btnMusic, btnSoundEffect}) {
            b->setCursor(Qt::PointingHandCursor);
            b->setFlat(true);
        }
        connect(btnMusic, &QPushButton::clicked, this, [this] { btnMusicClick(false); });
        connect(btnSoundEffect, &QPushButton::clicked, this, [this] { btnMusicClick(true); });
        // This already runs a full layout, so the grid, the timer and both notes must have been
        // made before it.
        btnMusicClick(false);
    }
    connect(loaders, &TNetMaterialLoaders::NetMaterialTileAdded, this, &TNetMaterialPanel::tileAdded);
    connect(loaders, &TNetMaterialLoaders::CategoryLabelsChanged, this, [this](int k, const QString&) {
        if (k == m_nKind)
            ReposCategoryLabels();
    });
    connect(loaders, &TNetMaterialLoaders::MaterialLoadFinished, this, [this](int k, bool) {
        if (k == m_nKind) {
            ReposCategoryLabels();
            ReposTiles();
        }
    });
    connect(loaders, &TNetMaterialLoaders::FavoritesChanged, this, [this](int k, const QString&) {
        if (k != m_nKind)
            return;
        // Labels go before tiles: the favourites label may have appeared or gone, which changes
        // the height of the row and with it the grid's area.
        ReposCategoryLabels();
        ReposTiles();
    });
    connect(loaders, &TNetMaterialLoaders::DownloadStarted, this, [this](int k, int i) {
        downloadStateChanged(k, i);
        if (k == m_nKind)
            StartDownloadAnimation();
    });
    connect(loaders, &TNetMaterialLoaders::DownloadFinished, this, &TNetMaterialPanel::DownloadFinish);
    connect(loaders, &TNetMaterialLoaders::MaterialsFreed, this, &TNetMaterialPanel::FreeAll);
    connect(loaders, &TNetMaterialLoaders::AskingServerChanged, this, [this](int k) {
        if (k != m_nKind)
            return;
        ReposTiles(); // tiles the answer no longer names go
        updateAskingNote();
    });
    // Tiles the state already holds (a panel made after a load).
    const QList<TNetMaterialTile> tiles = loaders->Tiles(kind);
    for (int i = 0; i < tiles.size(); ++i)
        tileAdded(kind, i);
    // Only the labels are placed here. The panel is not visible yet, so tileAdded made no layout;
    // the resize event that comes with the first showing places the tiles.
    ReposCategoryLabels();
}

TNetMaterialPanel::~TNetMaterialPanel() {
    // The tile objects are created without a parent and must be deleted here; labels, notes and
    // grid are child widgets that Qt deletes.
    qDeleteAll(m_tiles);
}

QAbstractScrollArea* TNetMaterialPanel::Grid() const {
    return m_grid;
}

QList<int> TNetMaterialPanel::ShownTiles() const {
    return m_grid->shown;
}

// Accepts any index and gives null outside the list. The hover code relies on this for -1, and so
// does painting after FreeAll.
TImageEx* TNetMaterialPanel::TileObject(int index) const {
    return index >= 0 && index < m_tiles.size() ? m_tiles[index] : nullptr;
}

// This and the three rectangles below are in the coordinates of the grid's viewport, not of the
// panel, and move with scrolling.
QRect TNetMaterialPanel::TileRect(int index) const {
    return m_grid->viewRect(index);
}
QRect TNetMaterialPanel::DownloadBoxRect(int index) const {
    return m_grid->downloadBox(index);
}
QRect TNetMaterialPanel::HeartRect(int index) const {
    return m_grid->heart(index);
}
QRect TNetMaterialPanel::AddIconRect(int index) const {
    return m_grid->addIcon(index);
}

// The handler fills the mime data of a drag from the kind and the tile index. Until one is set, no
// drag starts.
void TNetMaterialPanel::SetDragDataHandler(std::function<void(QMimeData*, int, int)> handler) {
    m_dragData = std::move(handler);
}

void TNetMaterialPanel::SetHeaderButtons(const QList<QWidget*>& buttons) {
    m_headerButtons = buttons;
    // The panel becomes the owner of the buttons. setParent hides a widget, and
    // ReposCategoryLabels shows it again once it has its place.
    for (QWidget* b : buttons)
        b->setParent(this);
    ReposCategoryLabels();
}

// Part of the key under which the loaders keep labels, selection and favourites; empty for kinds
// without audio types.
QString TNetMaterialPanel::labelAudioType() const {
    return m_nKind == NET_KIND_AUDIO ? m_strAudioType : QString();
}

// Does nothing in kinds without the two buttons. The type must change before the layout calls,
// because labels, selected category and tile filter are all looked up by it.
void TNetMaterialPanel::btnMusicClick(bool bSoundEffect) {
    if (!btnMusic)
        return;
    m_strAudioType = bSoundEffect ? kAudioTypeSound : kAudioTypeMusic;
    const QString on =
        QStringLiteral("QPushButton{color:white;background:#2D3439;border:none;padding:4px 12px;}");
    const QString off =
        QStringLiteral("QPushButton{color:#999999;background:#1F2428;border:none;padding:4px 12px;}");
    btnMusic->setStyleSheet(bSoundEffect ? off : on);
    btnSoundEffect->setStyleSheet(bSoundEffect ? on : off);
    ReposCategoryLabels();
    ReposTiles();
}

void TNetMaterialPanel::tileAdded(int kind, int index) {
    if (kind != m_nKind)
        return;
    // Keeps tile objects and records at equal indexes. With 3 objects and index 5, three are
    // added, and those in between stay blank until they are synchronised themselves.
    while (m_tiles.size() <= index)
        m_tiles.append(new TImageEx);
    syncTile(index);
    // Tiles appear as the list is read; the grid follows at once.
    if (isVisible())
        ReposTiles();
}

// Copies the record into its tile object. It runs when a tile is added and whenever its download
// starts or ends, so a path that came with the download reaches the tile.
void TNetMaterialPanel::syncTile(int index) {
    const TNetMaterialTile* rec = m_loaders->Tile(m_nKind, index);
    TImageEx* tile = TileObject(index);
    if (!rec || !tile)
        return;
    tile->FnType = m_nKind;
    tile->FbIsFromNet = !rec->info.strUrlFile.isEmpty();
    tile->MaterialNetInfo = rec->info;
    tile->FstrDisplayText = isNoAnimationTile(*rec)
                                ? noAnimationName()
                                : MaterialNameInLanguage(QString::fromLatin1(g_strLanguageCode), rec->info);
    tile->FstrMaterialPath = rec->strMaterialPath;
    // The cover is read once and then kept. If the file cannot be read the picture stays null and
    // the next call tries again. A cover of 400 by 300 is scaled to 200 by 150.
    if (tile->FPicDisplay.isNull() && !rec->info.strLocalCover.isEmpty()) {
        QImage cover(rec->info.strLocalCover);
        if (!cover.isNull())
            tile->FPicDisplay = cover.scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    tile->RefreshVideoInfo(NetTileVideoInfo(m_nKind, rec->info, rec->strMaterialPath, rec->probe));
    tile->ReDraw();
}

// The selection is kept by the loaders for each kind and audio type, so switching between music
// and sound effects brings back the category chosen for each.
QString TNetMaterialPanel::SelectedCategory() const {
    return m_loaders->SelectedCategory(m_nKind, labelAudioType());
}

// Finds hidden labels as well, and gives null when no label has the category.
QLabel* TNetMaterialPanel::CategoryLabel(const QString& category) const {
    for (QLabel* l : m_labels)
        if (l->property("category").toString() == category)
            return l;
    return nullptr;
}

bool TNetMaterialPanel::namesEveryTile(QLabel* label) const {
    // A kind with a single category has no "All" label: while all its tiles are shown, its one
    // category label names what the grid holds.
    if (SelectedCategory() != kCategoryAll || CategoryLabel(kCategoryAll) ||
        label->property("favorites").toBool())
        return false;
    // The favourites label is not counted: with favourites and one category the result is 1, and
    // that category is drawn as selected although the selection is "All".
    int categories = 0;
    for (QLabel* l : m_labels)
        categories += l->property("favorites").toBool() ? 0 : 1;
    return categories == 1;
}

// Hovering changes only the colour of an unselected label. A selected one keeps its look under the
// pointer: underlined, and for favourites also bold and red.
void TNetMaterialPanel::styleLabel(QLabel* label, bool hover) {
    const bool selected =
        label->property("category").toString() == SelectedCategory() || namesEveryTile(label);
    const bool favorites = label->property("favorites").toBool();
    if (selected)
        label->setStyleSheet(
            labelStyle(favorites ? kLabelFavoritesSelected : kLabelSelected, true, favorites));
    else
        label->setStyleSheet(labelStyle(hover ? kLabelHover : kLabelNormal, false, false));
    label->setProperty("selected", selected);
}

void TNetMaterialPanel::rebuildLabels() {
    const QList<TNetCategoryInfo> infos = m_loaders->Labels(m_nKind, labelAudioType());
    // Labels are kept while they still name the same categories; otherwise made anew.
    bool same = infos.size() == m_labels.size();
    // The sizes are compared first, so the index is valid in both lists. The same categories in
    // another order count as a difference.
    for (int i = 0; same && i < infos.size(); ++i)
        same = m_labels[i]->property("category").toString() == infos[i].strCategory;
    if (!same) {
        qDeleteAll(m_labels);
        m_labels.clear();
        for (const TNetCategoryInfo& info : infos) {
            auto* l = new QLabel(this);
            l->setProperty("category", info.strCategory);
            l->setProperty("favorites", info.bFavorites);
            l->setCursor(Qt::PointingHandCursor);
            l->setFont(YaHeiFont(ScaleByDpi(12)));
            // A QLabel has no click signal; eventFilter turns its mouse events into a selection
            // and a hover colour.
            l->installEventFilter(this);
            m_labels.append(l);
        }
    }
    for (int i = 0; i < infos.size(); ++i) {
        QLabel* l = m_labels[i];
        const TNetCategoryInfo& info = infos[i];
        l->setText(info.strText.isEmpty() ? info.strNickName : info.strText);
        l->adjustSize();
        // The favourites label follows its count and the others follow their own flag. The result
        // is only noted in a property, because ReposCategoryLabels may still hide a label that
        // would stand alone.
        const bool visible = info.bFavorites ? info.nMaterialCount > 0 : info.bVisible;
        l->setProperty("shown", visible);
        styleLabel(l, false);
    }
}

// Places the page from top to bottom: audio type buttons, labels, header buttons, and the grid in
// what remains. Each step passes on the lowest edge reached so far. It sets the grid's area but
// does not choose its tiles, which is left to ReposTiles.
void TNetMaterialPanel::ReposCategoryLabels() {
    rebuildLabels();
    const int top = btnMusic ? ScaleByDpi(10) + btnMusic->sizeHint().height() : 0;
    if (btnMusic) {
        btnMusic->adjustSize();
        btnSoundEffect->adjustSize();
        btnMusic->move(ScaleByDpi(20), ScaleByDpi(10));
        btnSoundEffect->move(btnMusic->x() + btnMusic->width() + ScaleByDpi(4), ScaleByDpi(10));
    }
    QList<QSize> sizes;
    QList<bool> visible;
    for (QLabel* l : std::as_const(m_labels)) {
        sizes.append(l->size());
        visible.append(l->property("shown").toBool());
    }
    // A single category is not worth a row.
    int shownCount = 0;
    for (bool v : visible)
        shownCount += v ? 1 : 0;
    // With favourites and one category the count is 2 and both labels stay.
    if (shownCount == 1)
        for (int i = 0; i < visible.size(); ++i)
            visible[i] = false;
    const QList<QPoint> places = LayoutCategoryLabels(width(), sizes, visible, top);
    // lastRight and lastHeight remain 0 when no label is visible, and the placing of the buttons
    // below tests them for that.
    int bottom = top, lastRight = 0, lastTop = top + ScaleByDpi(20), lastHeight = 0;
    for (int i = 0; i < m_labels.size(); ++i) {
        QLabel* l = m_labels[i];
        l->setVisible(visible[i]);
        l->move(places[i]);
        if (visible[i]) {
            // QRect counts its right and bottom edges as inside, so 1 is added to get the first
            // free pixel.
            bottom = std::max(bottom, l->geometry().bottom() + 1);
            lastRight = l->geometry().right() + 1;
            lastTop = l->y();
            lastHeight = l->height();
        }
    }
    // The panel's buttons follow the last label, or open a line of their own.
    int x = lastRight ? lastRight + ScaleByDpi(10) : ScaleByDpi(20);
    int buttonsWidth = 0;
    for (QWidget* b : std::as_const(m_headerButtons)) {
        // A text button takes the size of its caption in the panel's font (it was made before
        // it joined the panel, and the language may have changed its caption since).
        if (auto* text = qobject_cast<QPushButton*>(b))
            text->resize(text->sizeHint());
        buttonsWidth += b->width() + ScaleByDpi(10);
    }
    int y = lastHeight ? lastTop : top + ScaleByDpi(10);
    // The buttons wrap as one group. At a scale of 1, a last label ending at 300 puts them at 310;
    // with 120 needed in a panel 400 wide they would reach 430, so they move to x 20 on a new
    // line.
    if (lastRight && x + buttonsWidth > width()) {
        x = ScaleByDpi(20);
        y = bottom + ScaleByDpi(10);
    }
    for (QWidget* b : std::as_const(m_headerButtons)) {
        // Centred on the height of the last label; a button of 28 beside a label of 20 starts 4
        // above it.
        b->move(x, y + (lastHeight ? (lastHeight - b->height()) / 2 : 0));
        b->show();
        b->raise();
        x += b->width() + ScaleByDpi(10);
        bottom = std::max(bottom, b->geometry().bottom() + 1);
    }
    // bottom is 0 only when there are no type buttons, visible labels or header buttons; the grid
    // then starts at the very top without a gap.
    const int gridTop = bottom > 0 ? bottom + ScaleByDpi(12) : 0;
    m_grid->setGeometry(0, gridTop, width(), std::max(0, height() - gridTop));
}

void TNetMaterialPanel::ReposTiles() {
    const QString category = SelectedCategory();
    QList<int> shown;
    const QList<TNetMaterialTile> tiles = m_loaders->Tiles(m_nKind);
    if (category == kCategoryFavorites) {
        // Keeps the order of the favourites list, newest additions first, rather than the order of
        // the records. The bounds and the flag are checked again against the records.
        for (int i : m_loaders->Favorites(m_nKind, labelAudioType()))
            if (i < tiles.size() && tiles[i].bIsFavorites && !tiles[i].bUnlisted)
                shown.append(i);
    } else {
        for (int i = 0; i < tiles.size(); ++i) {
            const TNetMaterialTile& t = tiles[i];
            // A record that is no longer listed keeps its index, so the other indexes stay valid;
            // it is merely not shown.
            if ((m_nKind == NET_KIND_AUDIO && t.info.strAudioType != m_strAudioType) || t.bUnlisted)
                continue;
            // The first animation tile appears under every category except favourites, so "no
            // animation" can be chosen from any of them.
            const bool none = m_nKind == NET_KIND_MEDIA_ANIMATION && i == 0;
            if (category == kCategoryAll || none || t.info.strCategory == category)
                shown.append(i);
        }
    }
    m_grid->layout(shown);
    // Each of the two calls tests for itself whether a shown tile is downloading. Together they
    // set the timer right after the shown tiles have changed, in either direction.
    StartDownloadAnimation();
    StopDownloadAnimation();
    updateNoCatalogueNote();
    updateAskingNote();
}

// Reads the grid's shown tiles and its geometry, so it must run after both are up to date.
void TNetMaterialPanel::updateNoCatalogueNote() {
    // An empty favourites page is no news of the catalogue.
    const QString key = m_grid->shown.isEmpty() && SelectedCategory() != kCategoryFavorites
                            ? m_loaders->EmptyKindNoteKey(m_nKind, labelAudioType())
                            : QString();
    const bool show = !key.isEmpty();
    if (show) {
        // In the current language (the line may first show after a language change).
        m_noCatalogue->setText(FormText(QStringLiteral("frmMain"), key));
        const QRect area = m_grid->geometry();
        const int margin = ScaleByDpi(20);
        const int width = std::max(0, area.width() - 2 * margin);
        // As tall as the wrapped text needs in a narrow library.
        m_noCatalogue->setGeometry(area.left() + margin, area.top() + margin, width,
                                   std::max(ScaleByDpi(20), m_noCatalogue->heightForWidth(width)));
        m_noCatalogue->raise();
    }
    m_noCatalogue->setVisible(show);
}

void TNetMaterialPanel::updateAskingNote() {
    const bool show = m_loaders->IsAskingServer(m_nKind);
    if (show) {
        m_askingNote->setText(
            FormText(QStringLiteral("frmMain"), QStringLiteral("strAskingCatalogueServer")));
        const QRect area = m_grid->geometry();
        const int height = ScaleByDpi(24);
        // The note covers the lowest strip of the grid without shrinking it. For an area with top
        // 40 and height 200 the bottom is 239, so a note 24 high starts at 216.
        m_askingNote->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
        m_askingNote->raise();
    }
    m_askingNote->setVisible(show);
}

void TNetMaterialPanel::SelectCategory(const QString& category) {
    // The choice is fixed while the kind loads. Choosing the selected category again does nothing,
    // so the scroll position is kept.
    if (m_loaders->IsKindLoading(m_nKind) || category == SelectedCategory())
        return;
    // Must come before the calls below, since styleLabel and ReposTiles read the selection back
    // from the loaders.
    m_loaders->SetSelectedCategory(m_nKind, labelAudioType(), category);
    for (QLabel* l : std::as_const(m_labels))
        styleLabel(l, false);
    m_grid->verticalScrollBar()->setValue(0);
    ReposTiles();
}

bool TNetMaterialPanel::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    // Restricts the filter to the category labels. Presses on them are consumed whichever button
    // is used, while entering and leaving only restyle the label and pass on.
    if (label && m_labels.contains(label)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                SelectCategory(label->property("category").toString());
            return true;
        case QEvent::Enter:
            styleLabel(label, true);
            break;
        case QEvent::Leave:
            styleLabel(label, false);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TNetMaterialPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The width decides how labels and buttons wrap, hence the grid's area. Only then can
    // ReposTiles place the tiles and the notes that lie over the grid.
    ReposCategoryLabels();
    ReposTiles();
    updateAskingNote();
}

void TNetMaterialPanel::downloadStateChanged(int kind, int index) {
    if (kind != m_nKind)
        return;
    syncTile(index);
    m_grid->viewport()->update();
}

void TNetMaterialPanel::DownloadFinish(int kind, int index, bool bAvailable) {
    if (kind != m_nKind)
        return;
    // The tile takes over the finished record before anything is announced, so a handler of
    // tileClicked already finds the new path in it.
    downloadStateChanged(kind, index);
    StopDownloadAnimation();
    // A fresh material is used at once: a click is played on its tile, and the owner's handler
    // applies or previews it as it would for the user's click.
    if (bAvailable && m_loaders->PlaysClickOnFreshDownload())
        emit tileClicked(kind, index);
}

// Looks at shown tiles only: a download in another category causes no repaints here, and
// ReposTiles starts the timer again when that tile comes into the selection.
bool TNetMaterialPanel::anyShownDownloading() const {
    for (int i : std::as_const(m_grid->shown))
        if (m_loaders->IsDownloading(m_nKind, i))
            return true;
    return false;
}

void TNetMaterialPanel::StartDownloadAnimation() {
    // Starting an active timer would begin its interval anew, so downloads that start in quick
    // succession would hold back the next repaint.
    if (anyShownDownloading() && !m_animation->isActive())
        m_animation->start();
    m_grid->viewport()->update();
}

void TNetMaterialPanel::StopDownloadAnimation() {
    // One timer drives every running download of the panel: it stops with the last of them.
    if (!anyShownDownloading())
        m_animation->stop();
    m_grid->viewport()->update();
}

void TNetMaterialPanel::RefreshNames() {
    const QString code = QString::fromLatin1(g_strLanguageCode);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const TNetMaterialTile* rec = m_loaders->Tile(m_nKind, i);
        if (!rec)
            continue;
        const QString name =
            isNoAnimationTile(*rec) ? noAnimationName() : MaterialNameInLanguage(code, rec->info);
        // Without a name in the new language the tile keeps the caption it has.
        if (!name.isEmpty()) {
            m_tiles[i]->FstrDisplayText = name;
            m_tiles[i]->ReDraw();
        }
    }
    // The labels' texts were renamed in the catalogue state (RefreshCategoryLabelNames).
    ReposCategoryLabels();
    updateNoCatalogueNote();
    updateAskingNote();
    m_grid->viewport()->update();
}

void TNetMaterialPanel::FreeAll() {
    // The grid is emptied before the tile objects are deleted, so no paint or mouse event can
    // reach one that is gone.
    m_grid->layout({});
    m_grid->hover = -1;
    qDeleteAll(m_tiles);
    m_tiles.clear();
    qDeleteAll(m_labels);
    // The list must be emptied with the labels, because rebuildLabels, called next, compares it
    // with the loaders' labels and would read deleted objects.
    m_labels.clear();
    ReposCategoryLabels();
}
