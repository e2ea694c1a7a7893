#include "textctrl/TextRender.h"

#include "textctrl/SubRipMarkup.h"
#include "textctrl/TextFonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <unordered_map>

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

// The outline of some text: the parts in the text's own colour, and parts a markup colour gives.
struct Outline {
    QPainterPath path;
    QList<QPair<QColor, QPainterPath>> colored;
    QPainterPath all() const {
        QPainterPath out = path;
        for (const auto& c : colored)
            out.addPath(c.second);
        return out;
    }
    void add(const Outline& o, const QTransform& t) {
        path.addPath(t.map(o.path));
        for (const auto& c : o.colored)
            colored.append({c.first, t.map(c.second)});
    }
};

// One line of text as an outline from x = 0, its top at 0; paragraph and end say which words it
// holds (end: the offset in its paragraph after its last character).
struct LinePath {
    Outline outline;
    double width = 0, height = 0;
    int paragraph = 0, end = 0;
};

// A glyph's outline, kept per thread: the same few faces at the same few sizes draw every cue of
// a subtitle file, and making an outline (the face's hinting program runs each time) cost as much
// as a tenth of drawing a cue. Keyed by what makes the outline (face, style, weight, slant, size,
// hinting), never by the font engine itself, so nothing of the font system outlives it at exit; a
// thread starts afresh past kKeptGlyphs.
const QPainterPath& glyphOutline(const QRawFont& raw, quint32 glyph) {
    struct Key {
        QString family, style;
        int weight, slant, hinting;
        qreal pixels;
        quint32 glyph;
        bool operator==(const Key& o) const {
            return glyph == o.glyph && pixels == o.pixels && weight == o.weight && slant == o.slant &&
                   hinting == o.hinting && family == o.family && style == o.style;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return qHashMulti(0, k.family, k.style, k.weight, k.slant, k.hinting, k.pixels, k.glyph);
        }
    };
    constexpr size_t kKeptGlyphs = 8192;
    thread_local std::unordered_map<Key, QPainterPath, KeyHash> kept;
    Key key{raw.familyName(),
            raw.styleName(),
            raw.weight(),
            int(raw.style()),
            int(raw.hintingPreference()),
            raw.pixelSize(),
            glyph};
    auto found = kept.find(key);
    if (found != kept.end())
        return found->second;
    if (kept.size() >= kKeptGlyphs)
        kept.clear();
    return kept.emplace(std::move(key), raw.pathForGlyph(glyph)).first->second;
}

void addRuns(QPainterPath& to, const QList<QGlyphRun>& runs, double dy) {
    for (const QGlyphRun& run : runs) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> pos = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            to.addPath(glyphOutline(raw, glyphs[i]).translated(pos[i].x(), pos[i].y() - dy));
    }
}

// One paragraph (no line break) in lines no wider than width: broken at word boundaries, inside
// a word only when the word alone is wider; width <= 0 keeps it on one line. spans style parts of
// it (offsets within the paragraph). Without outlines only the lines' extents are measured.
QList<LinePath> shapeParagraph(const QString& text, const QList<MarkupSpan>& spans, const QFont& font,
                               double width, bool outlines = true) {
    QList<LinePath> out;
    const QFontMetricsF fm(font);
    if (text.isEmpty()) {
        LinePath empty;
        empty.height = fm.height();
        out.append(empty);
        return out;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const MarkupSpan& sp : spans) {
        QTextLayout::FormatRange r;
        r.start = sp.start;
        r.length = sp.length;
        if (sp.bold)
            r.format.setFontWeight(QFont::Bold);
        if (sp.italic)
            r.format.setFontItalic(true);
        formats.append(r);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width > 0 ? width : 1e6);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    for (int n = 0; n < layout.lineCount(); ++n) {
        const QTextLine line = layout.lineAt(n);
        const int from = line.textStart(), to = from + line.textLength();
        const double top = line.y();
        LinePath lp;
        lp.end = to;
        lp.width = line.naturalTextWidth();
        lp.height = std::max(fm.height(), line.height());
        if (!outlines) {
            out.append(lp);
            continue;
        }
        // The line in parts of one style each: the glyphs of a coloured part go to its own outline.
        QList<int> cuts{from, to};
        for (const MarkupSpan& sp : spans)
            for (int c : {sp.start, sp.start + sp.length})
                if (c > from && c < to)
                    cuts.append(c);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (int k = 0; k + 1 < cuts.size(); ++k) {
            const int a = cuts[k], b = cuts[k + 1];
            const MarkupSpan* style = nullptr;
            for (const MarkupSpan& sp : spans)
                if (sp.start <= a && a < sp.start + sp.length)
                    style = &sp;
            QPainterPath part;
            addRuns(part, line.glyphRuns(a, b - a), top);
            if (font.underline() || (style && style->underline)) {
                const double x0 = line.cursorToX(a), x1 = line.cursorToX(b);
                part.addRect(QRectF(std::min(x0, x1), line.ascent() + fm.underlinePos(), std::abs(x1 - x0),
                                    std::max(1.0, fm.lineWidth())));
            }
            if (style && style->strike) {
                // Through the letters: joined to their outline, never cut out of it.
                const double x0 = line.cursorToX(a), x1 = line.cursorToX(b),
                             thick = std::max(1.0, fm.lineWidth());
                QPainterPath bar;
                bar.addRect(QRectF(std::min(x0, x1), line.ascent() - fm.strikeOutPos() - thick / 2,
                                   std::abs(x1 - x0), thick));
                part = part.united(bar);
            }
            if (style && style->color.isValid())
                lp.outline.colored.append({style->color, part});
            else
                lp.outline.path.addPath(part);
        }
        out.append(lp);
    }
    return out;
}

// The words of a record without their markup, split into paragraphs (each with its spans).
struct Paragraph {
    QString text;
    QList<MarkupSpan> spans;
};
QList<Paragraph> paragraphsOf(const RD_VE_TEXT_PARAM& p) {
    // Words from subtitle files end their lines with CR LF.
    const MarkedText marked = ParseSubRipMarkup(ParamText(p).remove(QLatin1Char('\r')));
    QList<Paragraph> out;
    int start = 0;
    for (const QString& line : marked.plain.split(QLatin1Char('\n'))) {
        Paragraph para{line, {}};
        const int end = start + int(line.size());
        for (const MarkupSpan& sp : marked.spans) {
            const int a = std::max(start, sp.start), b = std::min(end, sp.start + sp.length);
            if (a < b) {
                MarkupSpan cut = sp;
                cut.start = a - start;
                cut.length = b - a;
                para.spans.append(cut);
            }
        }
        out.append(para);
        start = end + 1;
    }
    return out;
}

// Every paragraph's lines, wrapped at width (<= 0: not wrapped).
QList<LinePath> shapeLines(const QList<Paragraph>& paragraphs, const QFont& font, double width,
                           double& blockW, double& blockH, bool outlines = true) {
    QList<LinePath> lines;
    blockW = blockH = 0;
    for (int p = 0; p < paragraphs.size(); ++p)
        for (LinePath& l : shapeParagraph(paragraphs[p].text, paragraphs[p].spans, font, width, outlines)) {
            blockW = std::max(blockW, l.width);
            blockH += l.height;
            l.paragraph = p;
            lines.append(l);
        }
    return lines;
}

// The paragraphs up to the words of the first keep lines, the last one ending in an ellipsis:
// the text cut where a box of that many lines ends. Markup spans are cut with their words.
QList<Paragraph> cutAfterLine(const QList<Paragraph>& paragraphs, const LinePath& last, int end) {
    QList<Paragraph> out = paragraphs.mid(0, last.paragraph + 1);
    Paragraph& para = out.last();
    QString kept = para.text.left(end);
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    QList<MarkupSpan> spans;
    for (MarkupSpan sp : para.spans) {
        sp.length = std::min(sp.start + sp.length, int(kept.size())) - sp.start;
        if (sp.length > 0)
            spans.append(sp);
    }
    para.text = kept + QChar(0x2026);
    para.spans = spans;
    return out;
}

// The lines of paragraphs that fit a box h high at width w: all of them when they do; else as
// many as fit (at least one), the last one ending in an ellipsis. cut says whether words went.
QList<LinePath> fitLines(const QList<Paragraph>& paragraphs, const QFont& font, double w, double h,
                         QList<LinePath> lines, double& blockW, double& blockH, bool& cut) {
    cut = false;
    if (blockH <= h * 1.0001 || lines.size() < 2)
        return lines;
    cut = true;
    int keep = 0;
    double height = 0;
    while (keep < lines.size() && height + lines[keep].height <= h * 1.0001)
        height += lines[keep++].height;
    keep = std::max(keep, 1);
    const LinePath last = lines[keep - 1];
    // The ellipsis may not fit after the last kept word: the words go back one character at a
    // time (a pair of surrogates together) until the cut text fits.
    int end = last.end;
    const QString& text = paragraphs[last.paragraph].text;
    for (;;) {
        const QList<Paragraph> shorter = cutAfterLine(paragraphs, last, end);
        QList<LinePath> again = shapeLines(shorter, font, w, blockW, blockH);
        if (again.size() <= keep || end <= 0)
            return again;
        --end;
        if (end > 0 && text.at(end).isLowSurrogate())
            --end;
    }
}

// The whole text as one outline inside a box of size w × h, aligned, and scaled down only when
// it cannot fit. Horizontal lines wrap at the box's width first (at a smaller size when the
// wrapped block is too tall, but never below minScale of the font's size, so that it stays
// readable); words that still do not fit are cut after the last line the box holds, which ends
// in an ellipsis (cut, when given, tells). caret (when given) takes the place after the last
// character: a line across the reading direction. measureOnly makes no outline: it only tells cut.
Outline layoutText(const RD_VE_TEXT_PARAM& p, const QFont& font, double w, double h, double minScale,
                   QLineF* caret = nullptr, bool* cut = nullptr, bool measureOnly = false) {
    const QList<Paragraph> paragraphs = paragraphsOf(p);
    const bool vertical = p.nVertical == 1;
    const int align = std::clamp(int32_t{p.nAlignment}, 0, 2);
    Outline out;
    if (!vertical) {
        double blockW = 0, blockH = 0;
        double s = 1.0;
        QList<LinePath> lines = shapeLines(paragraphs, font, w, blockW, blockH, !measureOnly);
        // Too tall once wrapped: a smaller size gives longer lines and fewer of them.
        for (int k = 0; k < 8 && blockH > 0 && blockH * s > h * 1.0001 && s > minScale; ++k) {
            s = std::max(minScale, s * std::max(0.5, std::sqrt(h / (blockH * s))));
            lines = shapeLines(paragraphs, font, w / s, blockW, blockH, !measureOnly);
        }
        if (measureOnly) { // as fitLines decides
            if (cut)
                *cut = blockH > h / s * 1.0001 && lines.size() >= 2;
            return out;
        }
        bool wasCut = false;
        lines = fitLines(paragraphs, font, w / s, h / s, lines, blockW, blockH, wasCut);
        if (cut)
            *cut = wasCut;
        bool anyInk = false;
        for (const LinePath& l : lines)
            anyInk = anyInk || l.width > 0;
        if (!anyInk || blockH <= 0) {
            if (caret) {
                const double fh = QFontMetricsF(font).height(), k = std::min(1.0, h / fh);
                *caret = QLineF(w / 2, (h - fh * k) / 2, w / 2, (h + fh * k) / 2);
            }
            return out;
        }
        s = std::min({1.0, w / blockW, h / blockH});
        double y = (h - blockH * s) / 2;
        for (const LinePath& l : lines) {
            const double lw = l.width * s;
            const double x = align == 0 ? 0 : align == 2 ? w - lw : (w - lw) / 2;
            QTransform t;
            t.translate(x, y);
            t.scale(s, s);
            out.add(l.outline, t);
            if (caret)
                *caret = QLineF(x + lw, y, x + lw, y + l.height * s);
            y += l.height * s;
        }
        return out;
    }
    // Vertical text: each character a cell of its column; the markup's tags are left out.
    QList<QList<LinePath>> blocks;
    double along = 0, across = 0; // size of the block in the reading direction and across it
    for (const Paragraph& para : paragraphs) {
        const QString& line = para.text;
        QList<LinePath> parts;
        double columnHeight = 0, columnWidth = QFontMetricsF(font).height();
        for (qsizetype i = 0; i < line.size(); ++i) {
            const int n = line.at(i).isHighSurrogate() && i + 1 < line.size() ? 2 : 1;
            const QList<LinePath> cell = shapeParagraph(line.mid(i, n), {}, font, 0);
            i += n - 1;
            columnHeight += cell.front().height;
            columnWidth = std::max(columnWidth, cell.front().width);
            parts.append(cell.front());
        }
        along = std::max(along, columnHeight);
        across += columnWidth;
        blocks.append(parts);
    }
    const double blockW = across, blockH = along;
    if (blockW <= 0 || blockH <= 0) {
        if (caret) {
            const double fh = QFontMetricsF(font).height(), s = std::min(1.0, h / fh);
            *caret = QLineF(w / 2 - fh * s / 2, 0, w / 2 + fh * s / 2, 0);
        }
        return out;
    }
    const double s = std::min({1.0, w / blockW, h / blockH});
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
            out.add(c.outline, t);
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

// Qt takes the outline of a glyph of 64 pixels or more from the face's unscaled outline, which
// lacks the bold that Qt synthesises for a face without a bold weight (the default CJK faces have
// none): the player's picture of a text was bold and the export's full-frame picture was not.
// Text is therefore laid out at no more than this size (with room to spare) and its outline
// scaled up.
constexpr double kLargestOutlinePixels = 48;

// layoutText for the text at px pixels in a box of w × h, shrunk to fit down to floorPx at the
// least (or px when that is smaller).
Outline layoutAtSize(const RD_VE_TEXT_PARAM& p, double px, double floorPx, double w, double h,
                     QLineF* caret = nullptr, bool* cut = nullptr, bool measureOnly = false) {
    const double k = std::max(1.0, px / kLargestOutlinePixels);
    const double minScale = px > 0 ? std::clamp(floorPx / px, 0.0, 1.0) : 1.0;
    Outline laid = layoutText(p, fontOf(p, px / k), w / k, h / k, minScale, caret, cut, measureOnly);
    if (k == 1.0)
        return laid;
    QTransform up;
    up.scale(k, k);
    Outline out;
    out.add(laid, up);
    if (caret)
        *caret = up.map(*caret);
    return out;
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

namespace {

// How far the shadow lies right of and below the words: a fifteenth of the letters' size, at least
// a pixel, in whole pixels, so that the shadow is the outline and the letters' shape drawn once and
// placed again (see RenderText).
int shadowOffset(double px) {
    return std::max(1, int(std::lround(px / 15)));
}

// The coverage of a path, filled or stroked with pen, as the alpha of a picture of size (in the
// format the painter rasterizes fastest into; an 8-bit alpha mask took half as long again).
QImage coverageOf(const QPainterPath& path, QSize size, const QPen* pen) {
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing);
    if (pen)
        m.strokePath(path, *pen);
    else
        m.fillPath(path, Qt::black);
    return mask;
}

// Paints mask's coverage in colour, moved by offset.
void paintCoverage(QPainter& to, const QImage& mask, const QColor& colour, QPoint offset) {
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(colour);
    {
        QPainter t(&tinted);
        t.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        t.drawImage(0, 0, mask);
    }
    to.drawImage(offset, tinted);
}

} // namespace

QLineF TextCaretLine(const RD_VE_TEXT_PARAM& p, QSize size, double fontScale) {
    const int W = std::max(1, size.width()), H = std::max(1, size.height());
    const double scale = fontScale > 0 ? fontScale : 1.0;
    const double px = p.nFontSize > 0 ? p.nFontSize * scale : H * 0.6;
    const double stroke = std::max(0, int32_t{p.nStrokeSize}) * scale;
    const double margin = stroke + (p.nShadow ? shadowOffset(px) : 0);
    QLineF caret;
    layoutAtSize(p, px, kReadableTextPixels * scale, std::max(1.0, W - 2 * margin),
                 std::max(1.0, H - 2 * margin), &caret);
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
    const double stroke = std::max(0, int32_t{p.nStrokeSize}) * scale;
    const double margin = stroke + (p.nShadow ? shadowOffset(px) : 0);
    Outline text = layoutAtSize(p, px, kReadableTextPixels * scale, std::max(1.0, W - 2 * margin),
                                std::max(1.0, H - 2 * margin));
    QTransform shift;
    shift.translate(margin, margin);
    Outline placed;
    placed.add(text, shift);
    const QPainterPath path = placed.all();
    // Shadow, outline and fill go to a layer of their own first: with opacity below 1 the outline
    // must not show through the fill.
    QImage layer(W, H, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter l(&layer);
        l.setRenderHint(QPainter::Antialiasing);
        const QPen outlinePen(ColorFromRef(p.clrStroke), stroke * 2, Qt::SolidLine, Qt::RoundCap,
                              Qt::RoundJoin);
        if (p.nShadow) {
            // The shadow is the outline and the letters' shape again, in the shadow's colour and
            // moved by whole pixels: each is rasterized once into a mask and painted twice. An
            // outline with round joins is most of the cost of drawing a cue, and a subtitle file
            // draws tens of thousands.
            const QPoint d(shadowOffset(px), shadowOffset(px));
            const QImage shape = coverageOf(path, layer.size(), nullptr);
            const QImage outline = stroke > 0 ? coverageOf(path, layer.size(), &outlinePen) : QImage();
            if (!outline.isNull())
                paintCoverage(l, outline, ColorFromRef(p.clrShadow), d);
            paintCoverage(l, shape, ColorFromRef(p.clrShadow), d);
            if (!outline.isNull())
                paintCoverage(l, outline, ColorFromRef(p.clrStroke), QPoint());
            if (placed.colored.isEmpty())
                paintCoverage(l, shape, ColorFromRef(p.clrText), QPoint());
            else
                l.fillPath(placed.path, ColorFromRef(p.clrText));
        } else {
            if (stroke > 0)
                l.strokePath(path, outlinePen);
            l.fillPath(placed.path, ColorFromRef(p.clrText));
        }
        for (const auto& part : placed.colored)
            l.fillPath(part.second, part.first);
    }
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, layer);
    return img;
}

bool TextIsCut(const RD_VE_TEXT_PARAM& p, QSize size, double fontScale) {
    if (p.nType == 1 || p.nVertical == 1 || ParamText(p).isEmpty())
        return false;
    const int W = std::max(1, size.width()), H = std::max(1, size.height());
    const double scale = fontScale > 0 ? fontScale : 1.0;
    const double px = p.nFontSize > 0 ? p.nFontSize * scale : H * 0.6;
    const double stroke = std::max(0, int32_t{p.nStrokeSize}) * scale;
    const double margin = stroke + (p.nShadow ? shadowOffset(px) : 0);
    bool cut = false;
    layoutAtSize(p, px, kReadableTextPixels * scale, std::max(1.0, W - 2 * margin),
                 std::max(1.0, H - 2 * margin), nullptr, &cut, true);
    return cut;
}

bool TextIsCutForFrame(const RD_VE_TEXT_PARAM& param, const QRectF& rect, QSize frame) {
    return !frame.isEmpty() && TextIsCut(param, TextPictureSize(rect, frame), TextFontScale(frame));
}

QSize TextPictureSize(const QRectF& rect, QSize frame) {
    const QRectF r = rect.isEmpty() ? QRectF(0, 0, 1, 1) : rect;
    return QSize(std::max(1, int(std::lround(r.width() * frame.width()))),
                 std::max(1, int(std::lround(r.height() * frame.height()))));
}

double TextFontScale(QSize frame) {
    return frame.height() / kTextReferenceHeight;
}

QImage RenderTextForFrame(const RD_VE_TEXT_PARAM& param, const QRectF& rect, QSize frame, double angle) {
    if (frame.isEmpty())
        return {};
    return RenderText(param, TextPictureSize(rect, frame), TextFontScale(frame), angle);
}

} // namespace textctrl
