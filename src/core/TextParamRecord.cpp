/*
 * Converts the text record between the engine's fixed-array form and the program's string form.
 * copyStyle carries the members the two share in either direction, while the words go through
 * TextParamText and SetTextParamText. Overloads of these two exist for both forms and apply the
 * same length limit, so code can read or set the words without knowing which form it holds.
 */
#include "core/TextParamRecord.h"

#include <algorithm>
#include <iterator>

namespace {

// Taken from the array itself, so the limits below follow its size.
constexpr qsizetype kTextCapacity = static_cast<qsizetype>(std::size(RD_VE_TEXT_PARAM{}.szText));

// Every member but the words, from one form to the other (the two name them alike).
template <typename To, typename From> void copyStyle(To& to, const From& from) {
    // A member added to both forms must be listed here too, or a conversion leaves it at its
    // default without an error.
    to.nType = from.nType;
    to.nIndex = from.nIndex;
    to.nMotion = from.nMotion;
    to.dbMotionTime = from.dbMotionTime;
    to.dbDelayTime = from.dbDelayTime;
    to.dbDuration = from.dbDuration;
    to.dbFadeInTime = from.dbFadeInTime;
    to.dbFadeOutTime = from.dbFadeOutTime;
    std::copy(std::begin(from.szFontName), std::end(from.szFontName), std::begin(to.szFontName));
    to.nFontSize = from.nFontSize;
    to.clrText = from.clrText;
    to.dbTranspancy = from.dbTranspancy;
    to.nStrokeSize = from.nStrokeSize;
    to.clrStroke = from.clrStroke;
    to.nShadow = from.nShadow;
    to.clrShadow = from.clrShadow;
    to.nBold = from.nBold;
    to.nItalic = from.nItalic;
    to.nUnderLine = from.nUnderLine;
    to.nAlignment = from.nAlignment;
    to.nVertical = from.nVertical;
    to.nEnableBkColor = from.nEnableBkColor;
    to.clrBack = from.clrBack;
    to.dbBackClrTranspancy = from.dbBackClrTranspancy;
    to.clrRect = from.clrRect;
}

} // namespace

TTextParam::TTextParam(const RD_VE_TEXT_PARAM& param) {
    copyStyle(*this, param);
    strText = TextParamText(param);
}

TTextParam::operator RD_VE_TEXT_PARAM() const {
    RD_VE_TEXT_PARAM param{};
    copyStyle(param, *this);
    SetTextParamText(param, strText);
    return param;
}

QString TextParamText(const RD_VE_TEXT_PARAM& param) {
    qsizetype n = 0;
    // The bound comes first, so an array filled to its last unit without a terminator is not read
    // past its end.
    while (n < kTextCapacity && param.szText[n] != 0)
        ++n;
    return QString::fromUtf16(param.szText, n);
}

QString TextParamText(const TTextParam& param) {
    return param.strText;
}

void SetTextParamText(RD_VE_TEXT_PARAM& param, const QString& text) {
    // Clearing the whole array removes the rest of a longer earlier text and supplies the
    // terminator for the copy below, which writes none: 2000 units are cut to 1023, and the last
    // slot stays 0.
    std::fill(std::begin(param.szText), std::end(param.szText), char16_t(0));
    const qsizetype n = std::min<qsizetype>(text.size(), kTextCapacity - 1);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, param.szText);
}

void SetTextParamText(TTextParam& param, const QString& text) {
    // Cut where the engine's form would cut it, and never at a NUL the engine would stop at.
    const qsizetype nul = text.indexOf(QChar(0));
    param.strText = text.left(std::min<qsizetype>(nul < 0 ? text.size() : nul, kTextCapacity - 1));
}
