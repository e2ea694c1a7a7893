/*
 * Paints one timeline item into an off-screen picture and copies that picture to the view. Paint
 * drives it: it asks for missing images, runs DrawItem when the item is marked stale, its caption
 * has shifted or its picture was dropped, and then draws m_picture. DrawItem works in layers, so
 * the order of its steps decides what covers what. Scale and transition items take pixels from the
 * finished pictures of their clips, so they show a clip's content just when that picture exists.
 * SetPreviewImg and RefreshWaveBmp supply the preview and wave images those layers use.
 */
#include "timeline/ImageVideo.h"

#include "core/DpiScale.h"
#include "timeline/ImageVideoParts.h"
#include "timeline/KeyFrameMarks.h"
#include "timeline/ThumbnailLoader.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineSkin.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

// Painting of an item: from its records and the pictures already loaded, nothing else.

using tl::roundEven;
using tl::item::dp;
using tl::item::sharedPicture;

namespace {
// fromRgba keeps the alpha in the top byte; QColor's constructor from a QRgb would drop it and
// make every tint below opaque.
QColor argb(uint32_t v) {
    return QColor::fromRgba(v);
}
} // namespace

// The item's own text wins, then the host's default text for a subtitle. A subtitle without a host
// falls through to the file name like other items.
QString TImageVideo::blockLabel() const {
    if (!FstrDisplayText.isEmpty())
        return FstrDisplayText;
    if (IsSubtitle())
        if (TimelineHost* host = TimelineHost::instance())
            return host->ReadText(QStringLiteral("strDefaultSubtitle"));
    return QFileInfo(FVideoItem.strPath).fileName();
}

// Marks the picture as stale and draws nothing itself; the work waits for the next Paint that
// finds the item in view, so several changes in a row cost one redraw.
void TImageVideo::ReDraw() {
    m_bReDraw = true;
    // The host's reset button follows every change of an item's look; it is told here,
    // when the item changes, and not while painting.
    TimelineHost::instance()->CheckResetBtnState();
}

bool TImageVideo::IsInParentView(const QRect& viewRect) const {
    return m_bVisible && m_rect.width() > 0 && m_rect.height() > 0 && m_rect.intersects(viewRect);
}

void TImageVideo::Paint(QPainter& painter, const QRect& viewRect) {
    if (!IsInParentView(viewRect)) {
        // Frees the pixels of an item out of view. Scale and transition items that borrow from
        // this picture then draw without it.
        m_picture = QImage();
        return;
    }
    requestPictures();
    // Zoomed in, an item may begin left of the view: its name moves along with the view's left
    // edge so that it stays in sight (the picture is drawn again when that changes).
    const int shift = std::clamp(viewRect.left() - m_rect.left(), 0, std::max(0, m_rect.width() - dp(60)));
    // With the item at x 100, the view's left edge at 400, a width of 1000 and dp(60) equal to 60,
    // the shift is 300; it stops at 940, so the caption keeps some room at the item's end. An item
    // narrower than dp(60) gets 0, as the inner max keeps the clamp's upper bound from falling
    // below its lower one.
    if (shift != m_textShift) {
        m_textShift = shift;
        m_bReDraw = true;
    }
    // A picture dropped while out of view is rebuilt when the item comes back.
    if (m_bReDraw || m_picture.isNull()) {
        DrawItem();
        m_bReDraw = false;
    }
    painter.drawImage(m_rect.topLeft(), m_picture);
}

void TImageVideo::requestPictures() {
    // What painting lacks is asked for once; it arrives with a repaint.
    if (isClipKind(FnType) && FVideoItem.bImage && FbmpIcon.isNull() && !m_bIconAsked &&
        !FVideoItem.strPath.isEmpty()) {
        // Set before the request goes out, so that repaints while the picture is on its way do not
        // ask again.
        m_bIconAsked = true;
        tl::ThumbnailLoader::instance().request(this, tl::ThumbnailLoader::PictureIcon);
    }
    // A clip's first frame, once it could be seen inside the item's border: zoomed out to a
    // project of thousands of clips, items a pixel or two wide ask for nothing.
    if (ShowsFirstFrame() && FbmpFirstFrame.isNull() && !m_bFirstFrameAsked && Width() >= kMinPictureWidth)
        LoadFirstFrame();
}

void TImageVideo::DrawItem() {
    const int w = std::max(0, Width()), h = std::max(0, Height());
    if (w == 0 || h == 0) {
        m_picture = QImage();
        return;
    }
    // Composed on a transparent bitmap of its own, in item coordinates with 0,0 at the item's top
    // left; m_picture keeps the old look until the pass is complete.
    FbmpDraw = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    FbmpDraw.fill(Qt::transparent);
    QPainter g(&FbmpDraw);
    const int row = rowType();

    // 1. background
    g.fillRect(QRect(1, 1, w - 1, h - 1), QColor(0x1E, 0x3C, 0x60));
    // A pen 2 wide is centred on its line, so a line at 1 covers pixels 0 and 1.
    g.setPen(QPen(FbUse ? QColor(0xFF, 0xED, 0xD1) : QColor(0x56, 0x50, 0x50), 2));
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(1, 1, w - 1, h - 1));

    // 2. content
    int textStart = -1;
    if (FnType == Material_TYPE_SCALE) {
        DrawScaleBitmap(g);
    } else if (FnType == Material_TYPE_TRANS) {
        DrawTransBitmap(g);
    } else if (isClipKind(FnType) && FVideoItem.bImage) {
        // The picture (fetched by the thumbnail loader) at full height, repeated along the item
        // as a clip shows its frames.
        const QImage& icon = FbmpIcon;
        if (!icon.isNull() && icon.height() > 0) {
            // Width in proportion to the item's height: a 160 x 90 icon at h 60 gives 106.67,
            // rounded to 107. The lower bound of 1 matters because iw is the step of the loop
            // below, which would not end with a step of 0.
            const int iw = std::max(1, int(roundEven(double(icon.width()) * h / icon.height())));
            const QImage scaled = icon.scaled(iw, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            for (int x = 1; x < w; x += iw)
                g.drawImage(QPoint(x, 0), scaled);
        }
    } else if (isClipKind(FnType)) {
        if (!FbmpFirstFrame.isNull() && OriginVideoHeight() > 0) {
            // The frame takes the source video's proportions and not those of the loaded image:
            // 1920 x 1080 at h 60 is drawn 107 wide. The test above keeps a height of 0 out of the
            // division.
            const int fw = int(roundEven(double(h) * OriginVideoWidth() / OriginVideoHeight()));
            g.drawImage(QRect(0, 0, fw, h), FbmpFirstFrame);
            // Just in this case does the caption start after the frame; on other clips it is
            // written over the picture.
            if (FnType == Material_TYPE_VIDEO && FVideoItem.nFileType == Material_TYPE_ANIMATION &&
                row == Material_TYPE_ANIMATION)
                textStart = fw + dp(4);
        }
        // Drawn after the first frame, so the preview covers it where both have pixels.
        if (!FbmpPreview.isNull())
            g.drawImage(QPoint(int(FnPreviewLeft), 0), FbmpPreview);
    } else if (!isAudioKind(FnType) && !FbmpIcon.isNull()) {
        QRect area;
        // A text item on a video row has its icon scaled to the full height; elsewhere the icon
        // keeps its size and is centred, so one 24 high in an item 60 high starts at y 18.
        if (FnType == Material_TYPE_TEXT && row == Material_TYPE_VIDEO && FbmpIcon.height() > 0) {
            area = QRect(1, 0, int(roundEven(double(FbmpIcon.width()) * h / FbmpIcon.height())), h);
            g.drawImage(area, FbmpIcon);
        } else {
            area = QRect(QPoint(2, (h - FbmpIcon.height()) / 2), FbmpIcon.size());
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            g.drawImage(area.topLeft(), FbmpIcon);
        }
        // The half-transparent blue veil marks an item that is not in use; it covers the icon's
        // area and leaves the rest alone.
        if (!FbUse)
            g.fillRect(area, argb(0x7D4987FA));
        // QRect::right() is the last pixel inside, hence the 1; the 4 is the gap. An icon 24 wide
        // at x 2 ends at 25, so the text starts at 30.
        textStart = area.right() + 1 + 4;
    }

    // 3. waveform
    if (isAudioRow(row) && IsHasWave() && !FbmpWave.isNull())
        DrawWave(g);

    // 4. kind badge
    if (hasKindBadge(row)) {
        const QRect badge(dp(3), dp(3), dp(16), dp(16));
        if (FnType != Material_TYPE_TRANS && FnType != Material_TYPE_SCALE)
            g.fillRect(badge.adjusted(dp(2), dp(2), -dp(2), -dp(2)), argb(0x7D1B1B1B));
        // Stays empty for transitions and zooms, which therefore get neither backing nor badge
        // here.
        QString name;
        if (FnType == Material_TYPE_TEXT)
            name = QStringLiteral("iconText@2x.png");
        else if (isAudioKind(FnType))
            name = QStringLiteral("iconAudio@2x.png");
        else if (FnType != Material_TYPE_TRANS && FnType != Material_TYPE_SCALE)
            name = FstrMaterialType == QLatin1String("background") ? QStringLiteral("iconBackground@2x.png")
                   : FVideoItem.bImage                             ? QStringLiteral("iconPicture@2x.png")
                                                                   : QStringLiteral("iconVideo@2x.png");
        if (!name.isEmpty()) {
            const QImage& pic = sharedPicture(name);
            if (!pic.isNull()) {
                g.setRenderHint(QPainter::SmoothPixmapTransform);
                g.drawImage(badge, pic);
            }
        }
    }

    // 5. frame
    g.setBrush(Qt::NoBrush);
    // Drawn after the content, which may have covered the border of step 1. The transition's pen
    // is 1 wide, so its line sits at 0.5 to fill exactly one row of pixels.
    if (FState == msSelect) {
        g.setPen(QPen(QColor(0xFF, 0xED, 0xD1), 2));
        g.drawRect(QRectF(1, 1, w - 1, h - 1));
    } else if (FnType == Material_TYPE_TRANS) {
        g.setPen(QPen(QColor(0xDA, 0xD9, 0xD8), 1));
        g.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    } else {
        g.setPen(QPen(QColor(0x2E, 0x36, 0x4E), 2));
        g.drawRect(QRectF(1, 1, w - 1, h - 1));
    }

    // 6. text
    if (FnType != Material_TYPE_TRANS) {
        QString text = blockLabel();
        if (!text.isEmpty()) {
            // The size is held at 1 or more, because a font needs a positive pixel size even at a
            // tiny display factor.
            const tl::item::TextFace& face = tl::item::textFace(std::max(1, dp(12)));
            g.setFont(face.font);
            QRect box = hasKindBadge(row)
                            ? QRect(QPoint(std::max(dp(22), m_textShift + 4), 0), QPoint(w - 1, dp(22) - 1))
                            : QRect(QPoint(std::max(textStart < 0 ? 4 : textStart, m_textShift + 4), 0),
                                    QPoint(w - 1, h - 1));
            // The corners given to QRect are inclusive, hence the 1 taken off above. A start
            // beyond the item's right edge gives no positive width, and the caption is left out.
            if (box.width() > 0) {
                const QString shown = face.metrics.elidedText(text, Qt::ElideRight, box.width());
                const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
                // The black copy, one pixel right and down, is a shadow that keeps the light text
                // readable on bright pictures. It has to come first or it would cover the text.
                g.setPen(Qt::black);
                g.drawText(box.translated(1, 1), flags, shown);
                g.setPen(QColor(0xFE, 0xFE, 0xFE));
                g.drawText(box, flags, shown);
            }
        }
    }

    // 7. trim shading
    if (FnDrawCutStart != FnDrawCutEnd) {
        // The two ends may come in either order: 40 and 10 shade the same pixels as 10 and 40,
        // namely 10 to 39.
        const int a = std::min(FnDrawCutStart, FnDrawCutEnd), b = std::max(FnDrawCutStart, FnDrawCutEnd);
        g.fillRect(QRect(a, 0, b - a, h), argb(0xA00A0A0A));
    }

    // 8. drag look
    if (FbDrawDrag)
        g.fillRect(QRect(0, 0, w, h), argb(0xC8000000));

    // Offline: the media file is missing; red hatching says so.
    if (m_bOffline) {
        g.fillRect(QRect(0, 0, w, h), QBrush(argb(0xA0C03030), Qt::BDiagPattern));
        g.setPen(QPen(argb(0xFFE04040), 2));
        g.drawRect(QRectF(1, 1, w - 1, h - 1));
    }

    // 9. keyframe marks
    if (!g_bIsLoadingProject && IsKeyFrameExist())
        DrawKeyFrames(g);

    // The painter has to let go first: QImage makes a deep copy while it is being painted on,
    // whereas afterwards the assignment shares the pixels.
    g.end();
    m_picture = FbmpDraw;
    FbmpDraw = QImage(); // the pass's bitmap is freed at its end; the picture keeps the pixels
}

void TImageVideo::DrawScaleBitmap(QPainter& g) {
    TImageVideo* clip = FimgScaleParent;
    if (clip && clip->HasPicture()) {
        // The vertical offset is taken from the top of the clip's row where there is one,
        // otherwise from the clip itself.
        const int rowTop = clip->FPTimeLineItem ? clip->FPTimeLineItem->nTop : clip->Top();
        // Copies the piece of the clip's picture that lies under this item: with the item at x 350
        // and the clip at 300, the source starts at 50. The yellow tint below lets it show
        // through.
        g.drawImage(QPoint(0, 0), clip->Picture(),
                    QRect(Left() - clip->Left(), Top() - rowTop, Width(), Height()));
    }
    g.fillRect(QRect(0, 0, Width(), Height()), argb(0x64DBDD41));
}

void TImageVideo::DrawTransBitmap(QPainter& g) {
    TImageVideo* clip = FimgTransParent;
    if (clip) {
        // The x inside this item where the first clip ends. A clip at 100 that is 200 wide ends at
        // 300; for a transition at 280 that is 40 wide the split is 20, so 20 pixels come from
        // that clip's end and 20 from the next clip's start. The clamp keeps both widths from
        // going negative.
        const int split = std::clamp(clip->Left() + clip->Width() - Left(), 0, Width());
        const int sy = Top() - clip->Top();
        if (clip->HasPicture())
            g.drawImage(QPoint(0, 0), clip->Picture(), QRect(Left() - clip->Left(), sy, split, Height()));
        TImageVideo* next = GetNextMainClip(clip);
        if (next && next->HasPicture())
            g.drawImage(QPoint(split, 0), next->Picture(),
                        QRect(0, Top() - next->Top(), Width() - split, Height()));
    }
    // Drawn even without a clip or pictures, so the transition stays visible; the mark goes on top
    // where there is room for it.
    g.fillRect(QRect(0, 0, Width(), Height()), argb(0xB4444444));
    if (Width() > dp(24)) {
        const QImage& mark =
            sharedPicture(g_fDPI > 1.5 ? QStringLiteral("icoTrans@2x.png") : QStringLiteral("icoTrans.png"));
        if (!mark.isNull()) {
            const QRect r((Width() - dp(24)) / 2, (Height() - dp(17)) / 2, dp(24), dp(17));
            g.drawImage(r, mark);
        }
    }
}

void TImageVideo::DrawWave(QPainter& g) {
    const int D = GetWaveDrawHeight(), H = Height(), W = Width();
    // The wave stands 2 pixels above the item's bottom and is stretched to D in height, while its
    // width stays one image column to a pixel.
    g.drawImage(QRect(int(FnPreviewLeft), H - D - 2, FbmpWave.width(), D), FbmpWave);
    const double r = ratio();
    g.setPen(Qt::NoPen);
    g.setBrush(argb(0x78000000));
    if (FpVideoEditInfo->fFadeIn != 0) {
        // Fades are in seconds and the ratio in milliseconds per pixel: 2 s at 20 ms per pixel is
        // 100 pixels.
        const double x = double(roundEven(FpVideoEditInfo->fFadeIn * 1000 / r));
        // Darkens the triangle above a line that rises from the wave's bottom left corner to its
        // top at x, so the wave left bright below it grows as the sound does. The fade-out is the
        // mirror image from the right edge.
        g.drawPolygon(QPolygonF({QPointF(0, H - D - 2), QPointF(0, H - 2), QPointF(x, H - D - 2)}));
    }
    if (FpVideoEditInfo->fFadeOut != 0) {
        const double x = W - double(roundEven(FpVideoEditInfo->fFadeOut * 1000 / r));
        g.drawPolygon(QPolygonF({QPointF(W, H - 2), QPointF(W, H - D - 2), QPointF(x, H - D - 2)}));
    }
    g.setBrush(Qt::NoBrush);
}

// Replaces both images together: a null preview also drops the wave, and a preview without a wave
// leaves none from before.
void TImageVideo::SetPreviewImg(const QImage& bmpPreview, const QImage& bmpWave, bool bDraw) {
    FbmpPreview = QImage();
    FbmpWave = QImage();
    if (bmpPreview.isNull())
        return;
    // A deep copy, so the item does not depend on a buffer the caller may reuse or free.
    FbmpPreview = bmpPreview.copy();
    if (!bmpWave.isNull())
        FbmpWave = bmpWave.copy();
    // Shows the preview at once by painting onto the finished picture instead of running DrawItem.
    // The preview covers the caption, so the caption is written again on top.
    if (bDraw && !m_picture.isNull()) {
        QPainter g(&m_picture);
        g.drawImage(QPoint(int(FnPreviewLeft), (Height() - FbmpPreview.height()) / 2), FbmpPreview);
        if (FnType != Material_TYPE_TRANS) {
            const QString text = blockLabel();
            const tl::item::TextFace& face = tl::item::textFace(13);
            g.setFont(face.font);
            g.setPen(Qt::white);
            const QRect box(QPoint(4 + m_textShift, 0), QPoint(Width() - 1, Height() - 1));
            g.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       face.metrics.elidedText(text, Qt::ElideRight, std::max(0, box.width())));
        }
    }
}

// Builds the wave with one column for each pixel of the preview's width, so the preview has to be
// set first. The item shows the result when DrawItem runs next.
void TImageVideo::RefreshWaveBmp() {
    FbmpWave = QImage();
    if (FpWavePoint.isEmpty() || FbmpPreview.isNull() || FbmpPreview.width() < 1)
        return;
    const int height = dp(30);
    QImage bmp(FbmpPreview.width(), height, QImage::Format_ARGB32_Premultiplied);
    bmp.fill(Qt::transparent);
    QPainterPath path;
    const double vol = FpVideoEditInfo->fVolume;
    // Stops at the shorter of points and columns; columns without a point stay transparent.
    for (int i = 0; i < FpWavePoint.size() && i < bmp.width(); ++i) {
        // A point of 125 fills the height. At height 30 a point of 50 gives 12, and a volume of 2
        // doubles that to 24, so the bar starts at y 6. Volumes up to 1 leave the bar as it is,
        // and louder ones are cut off at the full height.
        double value = double(height) * FpWavePoint[i] / 125.0;
        if (vol > 1)
            value *= vol;
        const int top = height - std::min<int>(height, int(roundEven(value)));
        // The half pixel puts the line in the middle of its column, so a pen 1 wide fills that
        // column alone.
        path.moveTo(i + 0.5, top);
        path.lineTo(i + 0.5, height);
    }
    // A muted item (its own mute or its row's) shows a grey wave.
    const bool muted = FpVideoEditInfo->bMute || (FPTimeLineItem && FPTimeLineItem->bMute);
    QPainter g(&bmp);
    g.setPen(QPen(argb(muted ? 0xFF808080 : 0xFF4874A9), 1));
    g.drawPath(path);
    g.end();
    FbmpWave = bmp;
}

void TImageVideo::DrawKeyFrames(QPainter& g) {
    const TKeyFrameList& l = m_KeyMainDataList;
    const double r = ratio();
    for (int i = 0; i < l.size(); ++i) {
        KEYFRAME_DATA* k = l[i];
        KEYFRAME_DATA* next = i + 1 < l.size() ? l[i + 1] : nullptr;
        if (next)
            next->KeyFrameToLeft = tl::GetLeftToKeyFrame(next->FrameParam.TDateTime, r);
        // Positions are worked out from the times on every pass, because they change with the
        // zoom; the next mark's is needed already now as the arrow's end.
        k->KeyFrameToLeft = tl::GetLeftToKeyFrame(k->FrameParam.TDateTime, r);
        // Hands the time to DrawKeyFramebtn, which leaves the mark's rectangle in FrcKeyFrame; it
        // is copied to the keyframe below before the next round overwrites it.
        m_KeyFrameDate = k->FrameParam.TDateTime;
        bool hover = false, pressed = false;
        // Paint clears m_bReDraw after DrawItem returns, and this test relies on that order.
        if (m_bReDraw) {
            hover = i == m_OnKeyFrameNum;
            pressed = i == m_DownKeyFrameNum;
            if (next && tl::IsDrawFrameArrow(k, next)) {
                const double y = (rowBackgroundHeight() < 0 ? dp(60) : rowBackgroundHeight()) / 2.0;
                // A mark reaches dp(10) to each side of its x, so dp(15) leaves a gap of dp(5)
                // between mark and arrow.
                DrawKeyFrameArrows(g, QPointF(k->KeyFrameToLeft + dp(15), y),
                                   QPointF(next->KeyFrameToLeft - dp(15), y));
            }
        }
        DrawKeyFramebtn(g, hover, pressed);
        k->KeyFrameRectData = FrcKeyFrame;
    }
}

void TImageVideo::DrawKeyFramebtn(QPainter& g, bool bIsMouseOnKeyFrameRC, bool bIsMouseDownKeyFrame) {
    const int x = int(tl::timeToX(m_KeyFrameDate, ratio()));
    const int right = x + dp(10);
    const int left = right - dp(20);
    const int rowH = rowBackgroundHeight();
    const int top = rowH < 0 ? dp(30) : (rowH - dp(20)) / 2;
    // A square of dp(20) centred on the keyframe's x: at x 100 and a factor of 1 it covers 90 to
    // 109.
    FrcKeyFrame = QRect(QPoint(left, top), QPoint(right - 1, top + dp(20) - 1));
    QString base = bIsMouseDownKeyFrame   ? QStringLiteral("iconKeyFrame_Checked")
                   : bIsMouseOnKeyFrameRC ? QStringLiteral("iconKeyFrame_On")
                                          : QStringLiteral("iconKeyFrame_Normal");
    const QString file =
        tl::skinFile(base + (g_fDPI <= 1.5 ? QStringLiteral("@2x.png") : QStringLiteral(".png")));
    // Each look has one image shared by all items, filled at its first use; pressed wins over
    // hover, as in the name above.
    QImage& slot = bIsMouseDownKeyFrame   ? g_IconKeyFrame_Down
                   : bIsMouseOnKeyFrameRC ? g_IconKeyFrame_On
                                          : g_IconKeyFrame_Normal;
    if (slot.isNull())
        slot = sharedPicture(file.mid(tl::skinFile(QString()).size()));
    if (!slot.isNull()) {
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.drawImage(FrcKeyFrame, slot);
    }
}

void TImageVideo::DrawKeyFrameArrows(QPainter& g, QPointF ptStart, QPointF ptEnd) {
    const QVector<QPointF> pts = tl::GetArrowPT(ptStart, ptEnd);
    if (pts.isEmpty())
        return;
    // Keeps the arrow's pen, brush and antialiasing from reaching the marks drawn after it.
    g.save();
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(argb(0xFF3C92FE), 1));
    g.setBrush(argb(0xFF3C92FE));
    g.drawPolygon(pts.constData(), int(pts.size()));
    g.restore();
}
