#include "engine/TextPictures.h"

#include "core/UIStructAndFunction.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace eb {

namespace {
// A TColor (0x00BBGGRR) as a Qt colour.
QColor fromTColor(uint32_t c, double opacity = 1.0) {
    QColor q(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    q.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return q;
}
} // namespace

PaintedTextWindows::Text PaintedTextWindows::CentredText(const QString& text) {
    Text t;
    t.rc = {0.1f, 0.35f, 0.9f, 0.65f};
    SetTextParamText(t.param, text);
    t.param.nFontSize = 0; // fitted to the rectangle
    t.param.clrText = 0xFFFFFF;
    t.param.nStrokeSize = 2;
    t.param.clrStroke = 0;
    t.param.nBold = 1;
    t.param.nAlignment = 1;
    return t;
}

bool PaintedTextWindows::ShowRect(int i, SLIDE_RECT& rc) const {
    if (i < 0 || i >= m_texts.size() || IsSlideRectEmpty(m_texts.at(i).rc))
        return false;
    rc = m_texts.at(i).rc;
    return true;
}

RD_VE_TEXT_PARAM PaintedTextWindows::TextParam(int i) const {
    return i >= 0 && i < m_texts.size() ? m_texts.at(i).param : RD_VE_TEXT_PARAM{};
}

QString PaintedTextWindows::SaveImage(int i, const QString& file) const {
    if (i < 0 || i >= m_texts.size() || file.isEmpty())
        return {};
    const Text& t = m_texts.at(i);
    const QSize player(std::max(16, m_size.width()), std::max(9, m_size.height()));
    const SLIDE_RECT rc = IsSlideRectEmpty(t.rc) ? SLIDE_RECT{0, 0, 1, 1} : t.rc;
    // The picture covers the text's rectangle at player size; the engine stretches it into place.
    // Rounded, not cut: a rectangle made from whole pixels gets exactly those pixels back.
    const int w = std::max(8, int(std::lround((rc.Right - rc.Left) * double(player.width()))));
    const int h = std::max(8, int(std::lround((rc.Bottom - rc.Top) * double(player.height()))));
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const QString text = TextParamText(t.param);
    if (!text.isEmpty()) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const QString family = QString::fromUtf16(t.param.szFontName);
        QFont font(family.isEmpty() ? QStringLiteral("Sans Serif") : family);
        font.setBold(t.param.nBold != 0);
        font.setItalic(t.param.nItalic != 0);
        font.setUnderline(t.param.nUnderLine != 0);
        double px = t.param.nFontSize > 0 ? t.param.nFontSize : h * 0.6;
        font.setPixelSize(std::max(6, int(px)));
        // Shrink until the text fits the rectangle.
        while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(text) > w * 0.95)
            font.setPixelSize(font.pixelSize() - 1);
        const QFontMetricsF fm(font);
        const double tw = fm.horizontalAdvance(text);
        double x = (w - tw) / 2;
        if (t.param.nAlignment == 0)
            x = 0;
        else if (t.param.nAlignment == 2)
            x = w - tw;
        const double y = (h - fm.height()) / 2 + fm.ascent();
        QPainterPath path;
        path.addText(QPointF(x, y), font, text);
        if (t.param.nEnableBkColor)
            p.fillRect(img.rect(), fromTColor(t.param.clrBack, 1.0 - t.param.dbBackClrTranspancy));
        if (t.param.nStrokeSize > 0)
            p.strokePath(path, QPen(fromTColor(t.param.clrStroke), t.param.nStrokeSize * 2.0, Qt::SolidLine,
                                    Qt::RoundCap, Qt::RoundJoin));
        p.fillPath(path, fromTColor(t.param.clrText, 1.0 - t.param.dbTranspancy));
    }
    return img.save(file, "PNG") ? file : QString();
}

QSize RenderTextPictures(TTextInfo& text, QSize player, QSize fullFrame, const QString& stem) {
    if (stem.isEmpty() || player.isEmpty())
        return {};
    const PaintedTextWindows::Text painted{text.rcPos, text.TextParam};
    PaintedTextWindows atPlayer(player);
    atPlayer.Add(painted);
    const QString picture = atPlayer.SaveImage(0, stem + QStringLiteral(".png"));
    if (picture.isEmpty())
        return {};
    const QSize size = QImageReader(picture).size();
    if (size.isEmpty())
        return {};
    QString full;
    if (!fullFrame.isEmpty()) {
        PaintedTextWindows atFrame(fullFrame);
        atFrame.Add(painted);
        full = atFrame.SaveImage(0, stem + QStringLiteral("_full.png"));
    }
    text.strSaveImg = picture;
    text.strSaveImg_FullScreen = full;
    return size;
}

} // namespace eb
