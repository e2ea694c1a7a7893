/*
 * Paints one media tile into an off-screen picture and keeps that picture until something it shows
 * changes. Setters such as SetHover and SetSelected only update fields and raise m_bReDraw;
 * Picture then decides whether DrawTile must run again. DrawTile lays the tile down from back to
 * front and hands the badge and add button to DrawAddIcon, which also records the button's hit
 * rectangle. Small skin pictures come from one map shared by the tiles, filled on first use and
 * emptied by FreeTilePictures.
 */
#include "media/ImageEx.h"

#include "core/DpiScale.h"
#include "core/Geometry.h"
#include "media/TileRules.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

QHash<QString, QImage>& tilePictures() {
    static QHash<QString, QImage> pictures;
    return pictures;
}

} // namespace

// The key is the bare file name without the folder, so after a change of g_strImagesDir pictures
// already held stay in use until FreeTilePictures is called.
QImage TileSkinPicture(const QString& name) {
    auto& pictures = tilePictures();
    const auto it = pictures.constFind(name);
    if (it != pictures.constEnd())
        return *it;
    // A missing picture is remembered as null: its element is not drawn.
    QImage image(g_strImagesDir + name);
    pictures.insert(name, image);
    return image;
}

void FreeTilePictures() {
    tilePictures().clear();
}

TImageEx::TImageEx() {
    geometry = QRect(0, 0, kDefaultWidth, kDefaultHeight);
}

// Selection outranks hover in FState. FbHover keeps its value meanwhile, so a tile deselected
// under the mouse goes from msSelect to msMouseOn, and otherwise to msNormal.
bool TImageEx::SetSelected(bool v) {
    FbSelected = v;
    const md::TMouseState old = FState;
    if (v)
        FState = md::msSelect;
    else if (FState == md::msSelect)
        FState = FbHover ? md::msMouseOn : md::msNormal;
    if (old != FState)
        m_bReDraw = true;
    return old != FState;
}

void TImageEx::SetHover(bool hover) {
    if (hover == FbHover)
        return;
    FbHover = hover;
    // A selected tile keeps its state, yet it is still redrawn below, because the add button
    // depends on FbHover and not on FState.
    if (FState != md::msSelect)
        FState = hover ? md::msMouseOn : md::msNormal;
    m_bReDraw = true;
}

void TImageEx::RefreshVideoInfo(const TAddVideoInfo& info) {
    if (FstrMaterialPath.isEmpty() && FnType != md::kTileKindMediaAnimation)
        FstrMaterialPath = info.strPath;
    FAddVideoInfo = info;
    // The hint is built from the display text as it is now, so FstrDisplayText has to be set
    // before this call.
    m_strHint = md::LocalTileHint(FstrDisplayText, info);
    m_bReDraw = true;
}

// The fields are public and a direct write to them goes unnoticed here: whoever changes one that
// the paint shows must call ReDraw. The returned reference is to the cached member, whose content
// the next repaint replaces.
const QImage& TImageEx::Picture(double factor, double devicePixelRatio) {
    if (m_bReDraw || m_picture.isNull() || factor != m_fPaintFactor || devicePixelRatio != m_fPaintRatio) {
        m_picture = DrawTile(factor, devicePixelRatio);
        m_fPaintFactor = factor;
        m_fPaintRatio = devicePixelRatio;
        m_bReDraw = false;
    }
    return m_picture;
}

void TImageEx::DrawAddIcon(QPainter& p, const QRectF& r, double f) {
    if (!IsDownload())
        return;
    if (FbHover) {
        const QImage add = TileSkinPicture(
            md::TilePictureName(QStringLiteral("iconAdd.png"), md::HighDensityRule::AboveOneAndHalf, f));
        const double side = 18 * f;
        const double inset = ScaleByDpi(3, f);
        const QRectF box(r.right() - inset - side, r.bottom() - inset - side, side, side);
        if (!add.isNull())
            p.drawImage(box, add);
        // The hit rectangle is set only while painting, so it becomes valid with the first paint
        // after the hover began. With an area of 94 × 70, factor 1 and an inset of 3, the button
        // starts at 94 - 3 - 18 = 73 across and 70 - 3 - 18 = 49 down.
        FrcAdd = box.toAlignedRect();
    } else {
        FrcAdd = QRect();
    }
    const double side = 16 * f;
    const QRectF badge(r.left() + r.width() - 2 - side, 2, side, side);
    p.fillRect(badge, QColor(0, 0, 0, 150));
    QString name = QStringLiteral("iconVideo@2x.png");
    // The flags are tested in order, so a record with several set gets the first match: subtitle,
    // then audio, then picture. With none set the video badge stays.
    if (FAddVideoInfo.bSubtitle)
        name = QStringLiteral("iconSubtitle@2x.png");
    else if (FAddVideoInfo.bAudio)
        name = QStringLiteral("iconAudio@2x.png");
    else if (FAddVideoInfo.bImage)
        name = QStringLiteral("iconPicture@2x.png");
    const QImage icon = TileSkinPicture(name);
    if (!icon.isNull())
        p.drawImage(badge, icon);
}

QImage TImageEx::DrawTile(double f, double ratio) {
    const int w = geometry.width(), h = geometry.height();
    // The bitmap is sized in device pixels: a 94 × 96 tile at ratio 1.5 gives 141 × 144. The lower
    // bound of 1 keeps the image valid for an empty geometry. Once the ratio is set on it, all
    // drawing below goes on in tile pixels.
    QImage bmp(QSize(std::max(1, int(std::lround(w * ratio))), std::max(1, int(std::lround(h * ratio)))),
               QImage::Format_ARGB32_Premultiplied);
    bmp.setDevicePixelRatio(ratio);
    bmp.fill(QColor(26, 32, 36));
    QPainter p(&bmp);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Picture area: the tile less the caption strip (26 px at every factor).
    const QRect area(0, 0, w, FstrDisplayText.isEmpty() ? h : h - kCaptionStrip);
    p.fillRect(area, Qt::black);
    QImage picture = FPicDisplay;
    if (picture.isNull()) {
        if (FAddVideoInfo.bSubtitle)
            picture = TileSkinPicture(QStringLiteral("imgSubtitle@2x.png"));
        else if (FAddVideoInfo.bAudio)
            picture = TileSkinPicture(QStringLiteral("imgMusic@2x.png"));
    }
    if (!picture.isNull()) {
        int pw = picture.width(), ph = picture.height();
        ScaleSizeToFit(area.width(), area.height(), pw, ph);
        p.drawImage(
            QRect(area.left() + (area.width() - pw) / 2, area.top() + (area.height() - ph) / 2, pw, ph),
            picture);
    }
    // Local tiles are always available: the download state draws nothing for them.
    const QImage round = TileSkinPicture(
        md::TilePictureName(QStringLiteral("imgRoundRect.png"), md::HighDensityRule::AboveOneAndHalf, f));
    if (!round.isNull())
        p.drawImage(area, round);
    if (FState == md::msMouseOn || FState == md::msSelect) {
        const QImage frame(g_strImagesDir + md::TilePictureName(QStringLiteral("imgMaterialSelected.png"),
                                                                md::HighDensityRule::AboveOneAndHalf, f));
        if (!frame.isNull())
            p.drawImage(area, frame);
    }
    DrawAddIcon(p, area, f);
    if (FnType == md::kTileKindVideo && !FAddVideoInfo.bImage) {
        const QString text = md::TileDurationText(FAddVideoInfo.nTotalTime);
        const QFont font = YaHeiFont(int(std::lround(12 * f)));
        p.setFont(font);
        const QFontMetrics fm(font);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the true
        // lower edge. The box then ends a scaled 2 px above that edge.
        const int top = area.bottom() + 1 - fm.height() - ScaleByDpi(8, f);
        const QRect box(ScaleByDpi(4, f), top, fm.horizontalAdvance(text) + ScaleByDpi(8, f),
                        area.bottom() + 1 - ScaleByDpi(2, f) - top);
        p.fillRect(box, QColor(0, 0, 0, 150));
        p.setPen(QColor(218, 218, 218));
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    if (!FstrDisplayText.isEmpty()) {
        const QFont font = YaHeiFont(int(std::lround(12 * f)));
        p.setFont(font);
        const QFontMetrics fm(font);
        // Centres one line of text in the strip. In a 96 px tile with a font height of 16, the top
        // is 70 + (26 - 16) / 2 = 75.
        const QRect text(2, h - kCaptionStrip + (kCaptionStrip - fm.height()) / 2, w - 2, fm.height());
        p.setPen(QColor(185, 185, 185));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fm.elidedText(FstrDisplayText, Qt::ElideRight, text.width()));
    }
    p.end();
    return bmp;
}
