/*
 * Shows a grid of picture tiles for choosing an item's blend mode or mask, with one class serving
 * both through m_kind. LoadList builds the tiles and must run before fill can find the stored
 * choice among them. User clicks, fill and resetPage all select through tileClicked, which moves
 * the single selection and then sends the choice to the session, unless m_filling is set or the
 * session is inactive. The page owns no scrolling: ReposTiles makes it as tall as its grid.
 */
#include "clipedit/MediaTilePage.h"

#include "clipedit/ClipEditSession.h"
#include "clipedit/PageParts.h"
#include "clipedit/ScopedFlag.h"
#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "timeline/TimelineEngine.h"

#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace ce {
namespace {

// Edge colours of a tile under the mouse and of the selected one.
const QColor kHoverEdge(0xA4, 0xA5, 0x0C);
const QColor kSelectedEdge(0xDB, 0xDD, 0x41);

} // namespace

MediaTile::MediaTile(const MediaTileEntry& entry, QWidget* parent) : QWidget(parent), m_entry(entry) {
    setObjectName(QStringLiteral("tile_") + entry.base);
    resize(ScaleByDpi(kWidth), ScaleByDpi(kHeight));
    setCursor(Qt::PointingHandCursor);
    // A picture that fails to load leaves a null pixmap, and paintEvent then draws a plain grey
    // area instead.
    m_picture.load(entry.picture);
    m_caption = entry.base;
}

void MediaTile::setCaption(const QString& caption) {
    m_caption = caption;
    setToolTip(caption);
    update();
}

void MediaTile::setSelected(bool on) {
    if (m_selected == on)
        return;
    m_selected = on;
    update();
}

void MediaTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int strip = ScaleByDpi(kCaptionStrip);
    // The margin of 2 leaves room for the edge, which is drawn just outside the picture. Selection
    // takes precedence over hover in the edge colour.
    const QRect pic(2, 2, width() - 4, height() - strip - 4);
    if (!m_picture.isNull())
        p.drawPixmap(pic, m_picture);
    else
        p.fillRect(pic, QColor(0x3A, 0x3D, 0x46));
    if (m_selected || m_hover) {
        p.setPen(QPen(m_selected ? kSelectedEdge : kHoverEdge, 2));
        p.drawRect(pic.adjusted(-1, -1, 0, 0));
    }
    p.setPen(m_selected ? kSelectedEdge : QColor(0xC5, 0xC9, 0xD2));
    const QRect text(0, height() - strip, width(), strip);
    p.drawText(text, Qt::AlignCenter, fontMetrics().elidedText(m_caption, Qt::ElideRight, width()));
}

void MediaTile::enterEvent(QEnterEvent*) {
    m_hover = true;
    update();
}

void MediaTile::leaveEvent(QEvent*) {
    m_hover = false;
    update();
}

void MediaTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

MediaTilePage::MediaTilePage(Kind kind, QWidget* parent, ClipEditSession& session)
    : QWidget(parent), m_kind(kind), m_session(session) {
    initPage(this, kind == Kind::Blend ? "pnEdit_Video_TabBlend" : "pnEdit_Video_TabMask");
    m_box = new QWidget(this);
    m_box->setObjectName(kind == Kind::Blend ? QStringLiteral("sbBlend") : QStringLiteral("sbMediaMask"));
}

void MediaTilePage::LoadList(const QString& folder) {
    // Loading the same folder again keeps the tiles and the selection, so changes to its files are
    // not picked up.
    if (folder == m_folder)
        return;
    m_folder = folder;
    qDeleteAll(m_tiles);
    m_tiles.clear();
    // The old tile has just been deleted, so the pointer must be dropped before anything tries to
    // deselect it.
    m_selected = nullptr;
    const QList<MediaTileEntry> entries =
        m_kind == Kind::Blend ? MediaBlendEntries(folder) : MediaMaskEntries(folder);
    for (const MediaTileEntry& e : entries) {
        auto* tile = new MediaTile(e, m_box);
        connect(tile, &MediaTile::clicked, this, [this, tile] { tileClicked(tile); });
        // A new child widget counts as hidden until show is called, and both ReposTiles and the
        // find methods pass over hidden tiles. This must therefore come before the layout below.
        tile->show();
        m_tiles.append(tile);
    }
    RefreshListLang();
    ReposTiles(width());
}

void MediaTilePage::RefreshListLang() {
    const QString section =
        m_kind == Kind::Blend ? QStringLiteral("MediaBlend") : QStringLiteral("MediaMask");
    for (MediaTile* tile : m_tiles) {
        QString caption;
        // An entry the language file does not name leaves the caption empty, and the tile then
        // falls back to its base name.
        ReadIniString(g_strLangFile, section, tile->entry().base, caption);
        tile->setCaption(caption.isEmpty() ? tile->entry().base : caption);
    }
}

void MediaTilePage::changeEvent(QEvent* event) {
    // The tiles are made once, in the language of that moment ("无" for the mask's none tile).
    if (event->type() == QEvent::LanguageChange)
        RefreshListLang();
    QWidget::changeEvent(event);
}

void MediaTilePage::ReposTiles(int width) {
    const int tileW = ScaleByDpi(MediaTile::kWidth), tileH = ScaleByDpi(MediaTile::kHeight);
    const int top = ScaleByDpi(20);
    QList<MediaTile*> shown;
    for (MediaTile* tile : m_tiles)
        if (!tile->isHidden())
            shown.append(tile);
    const QList<QPoint> places = MediaTilePlaces(width - ScaleByDpi(20), tileW, tileH, int(shown.size()), 0);
    int bottom = 0;
    for (int i = 0; i < shown.size(); ++i) {
        shown[i]->move(places[i]);
        bottom = std::max(bottom, shown[i]->geometry().bottom() + 1);
    }
    // At scale 1, four tiles on a page 420 wide get a box of 400 and three columns. The second row
    // starts at 118 and ends at 214, so the page becomes 20 + 214 + 20 = 254 high.
    m_box->setGeometry(ScaleByDpi(10), top, std::max(0, width - ScaleByDpi(20)), bottom);
    resize(width, top + bottom + ScaleByDpi(20));
}

MediaTile* MediaTilePage::FindMediaBlendTileByIndex(int code) const {
    // Tiles are kept in entry order, so the last one has the highest code and anything above it
    // can be turned down without a search. Codes may have gaps, hence the comparison by index
    // below rather than by list position.
    if (m_tiles.isEmpty() || code < 0 || code > m_tiles.back()->entry().index)
        return nullptr;
    for (MediaTile* tile : m_tiles)
        if (!tile->isHidden() && tile->entry().index == code)
            return tile;
    return nullptr;
}

MediaTile* MediaTilePage::FindMediaMaskTileByPath(const QString& path) const {
    if (m_tiles.isEmpty() || path.isEmpty() || !QFileInfo::exists(path))
        return nullptr;
    for (MediaTile* tile : m_tiles)
        if (!tile->isHidden() && tile->materialPath().compare(path, Qt::CaseInsensitive) == 0)
            return tile;
    return nullptr;
}

void MediaTilePage::fill() {
    ScopedFlag filling(m_filling);
    // A stored choice that matches no tile leaves the page without a selection; the session keeps
    // its value, since nothing is sent here.
    MediaTile* stored = m_kind == Kind::Blend ? FindMediaBlendTileByIndex(m_session.mediaBlend())
                                              : FindMediaMaskTileByPath(m_session.mediaMask());
    clearSelection();
    if (stored)
        tileClicked(stored);
}

void MediaTilePage::clearSelection() {
    if (m_selected)
        m_selected->setSelected(false);
    m_selected = nullptr;
}

void MediaTilePage::resetPage() {
    if (!m_session.active())
        return;
    // Code 0 has no tile when the first entry was left out for want of a picture. The code after
    // this block then sends the neutral value directly, as it does for an empty list.
    MediaTile* first = m_kind == Kind::Blend ? FindMediaBlendTileByIndex(0)
                                             : (m_tiles.isEmpty() ? nullptr : m_tiles.front());
    if (first) {
        tileClicked(first);
        // A mask tile whose picture has gone is not sent by its click; the reset still takes the
        // item's mask away.
        if (m_kind == Kind::Mask && !QFileInfo::exists(first->entry().mask))
            m_session.SetMediaMask(QString());
        return;
    }
    clearSelection();
    if (m_kind == Kind::Blend)
        m_session.SetMediaBlend(0);
    else
        m_session.SetMediaMask(QString());
}

void MediaTilePage::tileClicked(MediaTile* tile) {
    if (m_selected && m_selected != tile)
        m_selected->setSelected(false);
    // Set before the file check, so that the next click or clearSelection works from the tile
    // chosen last.
    m_selected = tile;
    // A mask tile whose picture has vanished is remembered but neither shown selected nor sent.
    if (m_kind == Kind::Mask && !QFileInfo::exists(tile->entry().mask))
        return;
    tile->setSelected(true);
    // While fill runs, the tile is only marked, because the session already holds that choice.
    // Outside fill, a click on the tile already selected sends it again.
    if (m_filling || !m_session.active())
        return;
    if (m_kind == Kind::Blend)
        m_session.SetMediaBlend(tile->entry().index);
    else
        m_session.SetMediaMask(tile->entry().mask);
}

} // namespace ce
