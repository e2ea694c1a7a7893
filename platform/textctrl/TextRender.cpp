#include "textctrl/TextRender.h"

#include "textctrl/TextFonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace textctrl {

QColor ColorFromRef(uint32_t c, double opacity) {
    QColor q(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    q.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return q;
}

namespace {

QString fixedText(const char16_t* s, int capacity) {
    int n = 0;
    while (n < capacity && s[n])
        ++n;
    return QString::fromUtf16(s, n);
}

void setFixedText(char16_t* s, int capacity, const QString& text) {
    const int n = std::min<int>(int(text.size()), capacity - 1);
    std::fill(s, s + capacity, u'\0');
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, s);
}

// One line shaped by QTextLayout as an outline from x = 0, baseline at its ascent.
struct LinePath {
    QPainterPath path;
    double width = 0, height = 0;
};

LinePath shapeLine(const QString& text, const QFont& font) {
    LinePath out;
    const QFontMetricsF fm(font);
    out.height = fm.height();
    if (text.isEmpty())
        return out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6); // one line: the text's own newlines split lines, never the width
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> pos = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            out.path.addPath(raw.pathForGlyph(glyphs[i]).translated(pos[i]));
    }
    out.width = line.naturalTextWidth();
    out.height = std::max(out.height, line.height());
    if (font.underline()) {
        const double y = line.ascent() + fm.underlinePos();
        out.path.addRect(QRectF(0, y, out.width, std::max(1.0, fm.lineWidth())));
    }
    return out;
}

// The whole text as one outline inside a box of size w × h, aligned and scaled down to fit.
// caret (when given) takes the place after the last character: a line across the reading direction.
QPainterPath layoutText(const RD_VE_TEXT_PARAM& p, const QFont& font, double w, double h,
                        QLineF* caret = nullptr) {
    const QStringList lines = ParamText(p).split(QLatin1Char('\n'));
    const bool vertical = p.nVertical == 1;
    // Each part is a line (horizontal) or one character cell of a column (vertical).
    QList<QList<LinePath>> blocks;
    double along = 0, across = 0; // size of the block in the reading direction and across it
    for (const QString& line : lines) {
        QList<LinePath> parts;
        if (vertical) {
            double columnHeight = 0, columnWidth = QFontMetricsF(font).height();
            for (qsizetype i = 0; i < line.size(); ++i) {
                const int n = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
                LinePath c = shapeLine(line.mid(i, n), font);
                i += n - 1;
                columnHeight += c.height;
                columnWidth = std::max(columnWidth, c.width);
                parts.append(c);
            }
            along = std::max(along, columnHeight);
            across += columnWidth;
        } else {
            parts.append(shapeLine(line, font));
            along = std::max(along, parts.back().width);
            across += parts.back().height;
        }
        blocks.append(parts);
    }
    const double blockW = vertical ? across : along, blockH = vertical ? along : across;
    if (blockW <= 0 || blockH <= 0) {
        if (caret) {
            const double fh = QFontMetricsF(font).height(), s = std::min(1.0, h / fh);
            *caret = vertical ? QLineF(w / 2 - fh * s / 2, 0, w / 2 + fh * s / 2, 0)
                              : QLineF(w / 2, (h - fh * s) / 2, w / 2, (h + fh * s) / 2);
        }
        return {};
    }
    const double s = std::min({1.0, w / blockW, h / blockH});
    const int align = std::clamp(int32_t{p.nAlignment}, 0, 2);
    QPainterPath out;
    if (!vertical) {
        double y = (h - blockH * s) / 2;
        for (const QList<LinePath>& b : blocks) {
            const LinePath& l = b.front();
            const double lw = l.width * s;
            const double x = align == 0 ? 0 : align == 2 ? w - lw : (w - lw) / 2;
            QTransform t;
            t.translate(x, y);
            t.scale(s, s);
            out.addPath(t.map(l.path));
            if (caret)
                *caret = QLineF(x + lw, y, x + lw, y + l.height * s);
            y += l.height * s;
        }
        return out;
    }
    const double colW = QFontMetricsF(font).height() * s;
    double x = (w + blockW * s) / 2; // columns from the right
    for (const QList<LinePath>& column : blocks) {
        double colH = 0;
        for (const LinePath& c : column)
            colH += c.height * s;
        x -= colW;
        double y = align == 0 ? 0 : align == 2 ? h - colH : (h - colH) / 2;
        for (const LinePath& c : column) {
            QTransform t;
            t.translate(x + (colW - c.width * s) / 2, y);
            t.scale(s, s);
            out.addPath(t.map(c.path));
            y += c.height * s;
        }
        if (caret)
            *caret = QLineF(x, y, x + colW, y);
    }
    return out;
}

QFont fontOf(const RD_VE_TEXT_PARAM& p, double pixelSize) {
    QFont font(ResolveFontFamily(ParamFontName(p)));
    font.setBold(p.nBold != 0);
    font.setItalic(p.nItalic != 0);
    font.setUnderline(p.nUnderLine != 0);
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

QString ParamText(const RD_VE_TEXT_PARAM& p) {
    return fixedText(p.szText, 1024);
}
void SetParamText(RD_VE_TEXT_PARAM& p, const QString& text) {
    setFixedText(p.szText, 1024, text);
}
QString ParamFontName(const RD_VE_TEXT_PARAM& p) {
    return fixedText(p.szFontName, 64);
}
void SetParamFontName(RD_VE_TEXT_PARAM& p, const QString& name) {
    setFixedText(p.szFontName, 64, name);
}

QLineF TextCaretLine(const RD_VE_TEXT_PARAM& p, QSize size, double fontScale) {
    const int W = std::max(1, size.width()), H = std::max(1, size.height());
    const double scale = fontScale > 0 ? fontScale : 1.0;
    const double px = p.nFontSize > 0 ? p.nFontSize * scale : H * 0.6;
    const double stroke = std::max(0, int32_t{p.nStrokeSize}) * scale;
    const double margin = stroke + (p.nShadow ? std::max(1.0, px / 15) : 0);
    QLineF caret;
    layoutText(p, fontOf(p, px), std::max(1.0, W - 2 * margin), std::max(1.0, H - 2 * margin), &caret);
    return caret.translated(margin, margin);
}

QImage RenderText(const RD_VE_TEXT_PARAM& p, QSize size, double fontScale, double angle) {
    const int W = std::max(1, size.width()), H = std::max(1, size.height());
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    if (std::fmod(angle, 360.0) != 0) {
        painter.translate(W / 2.0, H / 2.0);
        painter.rotate(angle);
        painter.translate(-W / 2.0, -H / 2.0);
    }
    const double opacity = std::clamp(double{p.dbTranspancy}, 0.0, 1.0);
    if (p.nType == 1) { // a coloured box
        painter.fillRect(QRectF(0, 0, W, H), ColorFromRef(p.clrRect, opacity));
        return img;
    }
    if (p.nEnableBkColor)
        painter.fillRect(QRectF(0, 0, W, H), ColorFromRef(p.clrBack, p.dbBackClrTranspancy));
    if (ParamText(p).isEmpty())
        return img;
    const double scale = fontScale > 0 ? fontScale : 1.0;
    const double px = p.nFontSize > 0 ? p.nFontSize * scale : H * 0.6;
    const QFont font = fontOf(p, px);
    const double stroke = std::max(0, int32_t{p.nStrokeSize}) * scale;
    const double margin = stroke + (p.nShadow ? std::max(1.0, px / 15) : 0);
    QPainterPath path = layoutText(p, font, std::max(1.0, W - 2 * margin), std::max(1.0, H - 2 * margin));
    path.translate(margin, margin);
    // Shadow, outline and fill go to a layer of their own first: with opacity below 1 the outline
    // must not show through the fill.
    QImage layer(W, H, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter l(&layer);
        l.setRenderHint(QPainter::Antialiasing);
        if (p.nShadow) {
            const double d = std::max(1.0, px / 15);
            const QPainterPath shadow = path.translated(d, d);
            if (stroke > 0)
                l.strokePath(shadow, QPen(ColorFromRef(p.clrShadow), stroke * 2, Qt::SolidLine, Qt::RoundCap,
                                          Qt::RoundJoin));
            l.fillPath(shadow, ColorFromRef(p.clrShadow));
        }
        if (stroke > 0)
            l.strokePath(path, QPen(ColorFromRef(p.clrStroke), stroke * 2, Qt::SolidLine, Qt::RoundCap,
                                    Qt::RoundJoin));
        l.fillPath(path, ColorFromRef(p.clrText));
    }
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, layer);
    return img;
}

} // namespace textctrl
