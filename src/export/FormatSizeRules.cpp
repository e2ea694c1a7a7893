/*
 * Turns project aspects, frame sizes and typed values into the keys, names and limits that the
 * output settings use. The functions keep no state, so they can be called in any order.
 * FrameSizeText writes a size as text and ParseFrameSizeText reads it back, while FrameSizeSection
 * sorts the sides first. The two functions that limit a custom edit's value both take their bounds
 * from rangeOf.
 */
#include "export/FormatSizeRules.h"

#include <algorithm>

namespace ex {

// The custom ratio is width divided by height; 2.0 and above or 0.4 and below fall outside the
// bands and give "s". 1080x1260 is about 0.857 and gives "s_67", 1080x1440 is 0.75 and gives
// "s_34".
QString FrameSizeKeyForAspect(int32_t nAspectRatio, const TSize& szCustomFrame) {
    switch (nAspectRatio) {
    case 1:
        return QStringLiteral("s_916");
    case 2:
        return QStringLiteral("s_43");
    case 3:
        return QStringLiteral("s_11");
    case 4:
        return QStringLiteral("s_34");
    case 5:
        return QStringLiteral("s_67");
    case kAspectCustom:
        break;
    default:
        return QStringLiteral("s");
    }
    if (szCustomFrame.cx <= 0 || szCustomFrame.cy <= 0)
        return QStringLiteral("s");
    const float r = float(szCustomFrame.cx) / float(szCustomFrame.cy);
    if (r >= 1.5f && r < 2.0f)
        return QStringLiteral("s");
    if (r > 1.0f && r < 1.5f)
        return QStringLiteral("s_43");
    // Equal sides divide to exactly 1, so the exact comparison holds; 1081x1080 already lands in
    // the "s_43" band above.
    if (r == 1.0f)
        return QStringLiteral("s_11");
    if (r > 0.85f && r < 1.0f)
        return QStringLiteral("s_67");
    if (r > 0.7f && r <= 0.85f)
        return QStringLiteral("s_34");
    if (r > 0.4f && r <= 0.7f)
        return QStringLiteral("s_916");
    return QStringLiteral("s");
}

// Limits are inclusive and orientation is lost: 720x1280 has the larger side 1280 and gives
// 1280x720.
TSize GetSimilarFrameSize(int32_t nWidth, int32_t nHeight) {
    const int32_t m = std::max(nWidth, nHeight);
    if (m < 0)
        return {1920, 1080};
    if (m <= 550)
        return {432, 240};
    if (m <= 700)
        return {640, 360};
    if (m <= 800)
        return {720, 405};
    if (m <= 900)
        return {852, 480};
    if (m <= 1000)
        return {960, 540};
    if (m <= 1200)
        return {1024, 768};
    if (m <= 1300)
        return {1280, 720};
    if (m <= 1400)
        return {1366, 768};
    if (m <= 1600)
        return {1440, 1080};
    return {1920, 1080};
}

TSize GetDefaultFrameSize(int32_t nAspectRatio) {
    switch (nAspectRatio) {
    case 1:
        return {1080, 1920};
    case 2:
        return {1440, 1080};
    case 3:
        return {1080, 1080};
    case 4:
        return {1080, 1440};
    case 5:
        return {1080, 1260};
    default:
        return {1920, 1080};
    }
}

// Text with other characters in it, empty text and numbers beyond 32 bits all give the default.
int32_t TextToIntDef(const QString& text, int32_t defaultValue) {
    bool ok = false;
    const int32_t v = text.trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

TSize ParseFrameSizeText(const QString& text) {
    const QString t = text.trimmed().toUpper();
    qsizetype at = t.indexOf(QLatin1Char('X'));
    if (at < 0)
        at = t.indexOf(QLatin1Char('*'));
    QString left = at < 0 ? t : t.left(at);
    QString right = at < 0 ? QString() : t.mid(at + 1);
    // Drops what a doubled separator leaves behind: "1920xx1080" splits into "1920" and "X1080"
    // and still gives 1920x1080. Without a separator the right part is empty, so "1920" gives
    // 1920x720.
    for (QString* part : {&left, &right}) {
        part->remove(QLatin1Char('X'));
        part->remove(QLatin1Char('*'));
    }
    return {TextToIntDef(left, 1280), TextToIntDef(right, 720)};
}

QString FrameSizeText(const TSize& size) {
    return QStringLiteral("%1x%2").arg(size.cx).arg(size.cy);
}

QString FrameSizeSection(int32_t nWidth, int32_t nHeight) {
    // Portrait and landscape share one section: 1080x1920 also reads "1920x1080".
    return QStringLiteral("%1x%2").arg(std::max(nWidth, nHeight)).arg(std::min(nWidth, nHeight));
}

// With levels 4000 and 8000, 4000 is still low, 4001 to 7999 is standard and 8000 is high.
int32_t QualityForVideoRate(int32_t v, int32_t nLowVideoRate, int32_t nHighVideoRate) {
    if (v <= 0)
        return -1;
    if (v <= nLowVideoRate)
        return kQualityLow;
    if (v < nHighVideoRate)
        return kQualityStandard;
    return kQualityHigh;
}

int CustomEditMaxDigits(CustomEdit edit) {
    return edit == CustomEdit::VideoRate ? 6 : 4;
}

namespace {
struct Range {
    int32_t low, high;
};
Range rangeOf(CustomEdit edit) {
    switch (edit) {
    case CustomEdit::Width:
    case CustomEdit::Height:
        return {240, 1920};
    case CustomEdit::FrameRate:
        return {1, 60};
    case CustomEdit::VideoRate:
        break;
    }
    return {100, 204800};
}
} // namespace

// The lower limit is not applied here, since typing 1280 passes through 1 and 12. A width of 1921
// typed after 192 goes back to 192.
int32_t CustomEditWhileTyping(CustomEdit edit, int32_t value, int32_t lastAccepted) {
    if (edit == CustomEdit::VideoRate)
        return value;
    return value > rangeOf(edit).high ? lastAccepted : value;
}

int32_t CustomEditOnLeave(CustomEdit edit, int32_t value) {
    const Range r = rangeOf(edit);
    return std::clamp(value, r.low, r.high);
}

} // namespace ex
