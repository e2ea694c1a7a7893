#include "textctrl/TextStyleFile.h"

#include "textctrl/TextRender.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace textctrl {

namespace {

uint32_t colorOf(const QJsonValue& v, uint32_t fallback) {
    const QJsonArray a = v.toArray();
    if (a.size() < 3)
        return fallback;
    return uint32_t(a[0].toInt() & 0xFF) | uint32_t(a[1].toInt() & 0xFF) << 8 |
           uint32_t(a[2].toInt() & 0xFF) << 16;
}

// Set while a style file is read: a number beyond its field makes the file refused (a font size
// of 2^31 is no style of ours), instead of being clamped as ApplyStyleObject alone does.
thread_local bool* t_outOfRange = nullptr;

// The readers return the new value rather than write through a reference: the text record is a
// packed struct, whose fields may sit at addresses a reference must not point to.
//
// The program's readers take their numbers through core/JsonNumber.h; this library lies below
// core and cannot include it, so it keeps this copy of the two cases it needs (the same rules:
// a value beyond the type is clamped, never cast, and said to be).
int32_t intOr(const QJsonObject& o, const char* key, int32_t fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble() || std::isnan(v.toDouble()))
        return fallback;
    const double d = v.toDouble();
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (d < lo || d > hi) {
        if (t_outOfRange)
            *t_outOfRange = true;
        return d < lo ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    return int32_t(d);
}

double realOr(const QJsonObject& o, const char* key, double fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble() || std::isnan(v.toDouble()))
        return fallback;
    if (std::isinf(v.toDouble())) {
        if (t_outOfRange)
            *t_outOfRange = true;
        return v.toDouble() > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
    }
    return v.toDouble();
}

uint32_t colorOr(const QJsonObject& o, const char* key, uint32_t fallback) {
    return colorOf(o.value(QLatin1String(key)), fallback);
}

TextWndRecord recordOf(const QJsonObject& window, const QJsonObject& style) {
    TextWndRecord r = DefaultTextWnd();
    ApplyStyleObject(style, r.param, &r.rect);
    if (window.contains(QLatin1String("text")))
        SetParamText(r.param, window.value(QLatin1String("text")).toString());
    r.param.nType = intOr(window, "type", r.param.nType);
    r.param.clrRect = colorOr(window, "rectColor", r.param.clrRect);
    r.param.clrShadow = colorOr(window, "shadowColor", r.param.clrShadow);
    r.angle = realOr(window, "angle", r.angle);
    return r;
}

bool readStyleDocument(const QJsonDocument& doc, QList<TextWndRecord>& out);

} // namespace

TextWndRecord DefaultTextWnd() {
    TextWndRecord r;
    SetParamText(r.param, QStringLiteral("Text"));
    r.param.nFontSize = 36;
    r.param.clrText = 0xFFFFFF;
    r.param.dbTranspancy = 1.0;
    r.param.dbBackClrTranspancy = 1.0;
    r.param.nAlignment = 1;
    r.param.clrShadow = 0x404040;
    r.rect = QRectF(QPointF(0.2, 0.4), QPointF(0.8, 0.6));
    return r;
}

void ApplyStyleObject(const QJsonObject& s, RD_VE_TEXT_PARAM& p, QRectF* rect) {
    p.nMotion = intOr(s, "motion", p.nMotion);
    p.dbMotionTime = realOr(s, "motionTime", p.dbMotionTime);
    p.dbFadeInTime = realOr(s, "fadeInTime", p.dbFadeInTime);
    p.dbFadeOutTime = realOr(s, "fadeOutTime", p.dbFadeOutTime);
    p.dbDelayTime = realOr(s, "delay", p.dbDelayTime);
    p.dbDuration = realOr(s, "duration", p.dbDuration);
    p.nFontSize = intOr(s, "fontSize", p.nFontSize);
    if (s.value(QLatin1String("fontName")).isString())
        SetParamFontName(p, s.value(QLatin1String("fontName")).toString());
    p.clrText = colorOr(s, "fontColor", p.clrText);
    if (s.value(QLatin1String("alignment")).isString()) {
        const QString a = s.value(QLatin1String("alignment")).toString();
        p.nAlignment = a == QLatin1String("left") ? 0 : a == QLatin1String("right") ? 2 : 1;
    }
    p.nVertical = intOr(s, "vertical", p.nVertical);
    p.dbTranspancy = realOr(s, "alpha", p.dbTranspancy);
    p.nShadow = intOr(s, "shadow", p.nShadow);
    p.nBold = intOr(s, "bold", p.nBold);
    p.nItalic = intOr(s, "italic", p.nItalic);
    p.nUnderLine = intOr(s, "underLine", p.nUnderLine);
    p.nEnableBkColor = intOr(s, "useBackClr", p.nEnableBkColor);
    p.dbBackClrTranspancy = realOr(s, "backColorAlpha", p.dbBackClrTranspancy);
    p.clrBack = colorOr(s, "backColor", p.clrBack);
    p.nStrokeSize = intOr(s, "strokeWidth", p.nStrokeSize);
    p.clrStroke = colorOr(s, "strokeColor", p.clrStroke);
    const QJsonArray r = s.value(QLatin1String("showRect")).toArray();
    if (rect && r.size() >= 4 && r[2].toDouble() > r[0].toDouble() && r[3].toDouble() > r[1].toDouble())
        *rect = QRectF(QPointF(r[0].toDouble(), r[1].toDouble()), QPointF(r[2].toDouble(), r[3].toDouble()));
}

bool ReadTextStyleFile(const QString& path, QList<TextWndRecord>& out) {
    out.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject())
        return false;
    bool outOfRange = false;
    t_outOfRange = &outOfRange;
    const bool read = readStyleDocument(doc, out);
    t_outOfRange = nullptr;
    if (outOfRange)
        out.clear();
    return read && !outOfRange;
}

namespace {

bool readStyleDocument(const QJsonDocument& doc, QList<TextWndRecord>& out) {
    const QJsonObject root = doc.object();
    const QJsonArray texts = root.value(QLatin1String("texts")).toArray();
    if (texts.isEmpty()) {
        if (!root.value(QLatin1String("style")).isObject())
            return false;
        out.append(recordOf(root, root.value(QLatin1String("style")).toObject()));
        return true;
    }
    for (const QJsonValue& v : texts) {
        const QJsonObject w = v.toObject();
        out.append(recordOf(w, w.value(QLatin1String("style")).toObject()));
    }
    for (int i = 0; i < out.size(); ++i)
        out[i].param.nIndex = i;
    return true;
}

} // namespace

} // namespace textctrl
