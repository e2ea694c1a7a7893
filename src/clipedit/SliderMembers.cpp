/*
 * Holds the constant table that describes the sliders and the conversions that depend on it. A
 * caller looks a row up by its Member and passes that row to MemberDisplayText to turn a
 * whole-number slider position into the text of the value box. Positions stay integers throughout;
 * fractions exist only in the shown text, through the row's scale and decimals. The two brightness
 * functions convert between slider positions and engine values and use no table row. Nothing here
 * changes at run time.
 */
#include "clipedit/SliderMembers.h"

#include <QLocale>
#include <algorithm>
#include <cstdlib>

namespace ce {
namespace {

using B = BoxKind;
using M = Member;

// clang-format off
const MemberInfo kMembers[kMemberCount] = {
    {M::Contrast, "tbContrast", "editContrast", "btnReset_editContrast", "lblContrastTip", -100, 100, 0, 1, B::Integer, 1, 4, "", 0, "nContrast"},
    {M::Saturation, "tbSaturation", "editSaturation", "btnReset_editSaturation", "lblSaturationTip", -100, 100, 0, 1, B::Integer, 1, 4, "", 0, "nSaturation"},
    {M::Brightness, "tbBrightness", "editBrightness", "btnReset_editBrightness", "lblBrightnessTip", -100, 100, 0, 1, B::Integer, 1, 4, "", 0, "nBrightness"},
    {M::WhiteBalance, "tbWhiteBalance", "editWhiteBalance", "btnReset_editWhiteBalance", "lblWhiteBalanceTip", -100, 100, 0, 1, B::Integer, 1, 4, "", 0, "nWhiteBalance"},
    {M::Sharp, "tbSharp", "editSharp", "btnReset_editSharp", "lblSharpTip", -100, 100, 0, 1, B::Integer, 1, 4, "", 0, "nSharp"},
    {M::Vignette, "tbVignette", "editVignette", "btnReset_editVignette", "lblVignetteTip", 0, 100, 0, 1, B::Integer, 1, 4, "", 0, "nVignette"},
    {M::BeautyBlur, "tbBeautyBlur", "editBeautyBlur", "btnReset_editBeautyBlur", "lblBeautyBlurTip", 0, 100, 0, 1, B::Integer, 1, 4, "", 0, "nBeautyBlur"},
    {M::BeautyBright, "tbBeautyBright", "editBeautyBright", "btnReset_editBeautyBright", "lblBeautyBrightTip", 0, 100, 0, 1, B::Integer, 1, 4, "", 0, "nBeautyBright"},
    {M::BeautyTone, "tbBeautyTone", "editBeautyTone", "btnReset_editBeautyTone", "lblBeautyToneTip", 0, 100, 0, 1, B::Integer, 1, 4, "", 0, "nBeautyTone"},
    {M::BeautyThinFace, "tbBeautyThinFace", "editBeautyThinFace", "btnReset_editBeautyThinFace", "lblBeautyThinFaceTip", -100, 100, 0, 1, B::Integer, 1, 4, "", 0, "nBeautyThinFace"},
    {M::BeautyBigEye, "tbBeautyBigEye", "editBeautyBigEye", "btnReset_editBeautyBigEye", "lblBeautyBigEyeTip", -100, 100, 0, 1, B::Integer, 1, 4, "", 0, "nBeautyBigEye"},
    {M::Opacity, "tbEditVideoTransparen", "edEditVideoTransparen", "btnReset_EditVideoTransparen", "lblEditVideoTransparenTip", 0, 100, 0, 1, B::Digits, 1, 3, "", 0, "fTransparency"},
    {M::Speed, "tbSpeed", "editSpeed", "btnReset_editSpeed", "lblSpeedTip", 1, 100, 10, 1, B::Decimal, 10, 0, "x", 1, "fSpeed"},
    {M::Rotation, "tbRotateVideo", "edRotateVideo", "btnReset_RotateVideo", "lblRotateTip", 0, 360, 0, 1, B::Degrees, 1, 5, "°", 0, "nAngle"},
    {M::PictureInVideoScale, "tbPictureInVideoScale", "edPictureInVideoScale", "btnReset_PictureInVideoScale", "lblPictureInVideoScaleTip", 1, 40000, 10000, 10, B::Decimal, 100, 6, "%", 1, "nScalePercent"},
    {M::PictureInVideoPos, "", "edPictureInVideoPos_X", "btnReset_PictureInVideoPos", "lblPictureInVideoPosTip", -100000, 100000, 0, 1, B::Position, 1, 0, "", 0, "rcMediaPos"},
    {M::Volume, "tbVideoVolume", "editVideoVolume", "btnReset_editVideoVolume", "lblVideoVolumeTip", 0, 400, 100, 1, B::Integer, 1, 4, "", 0, "fVolume"},
    {M::FadeIn, "tbFadeIn", "editFadeIn", "btnReset_editFadeIn", "lblFadeInTip", 0, 500, 0, 10, B::Decimal, 100, 0, "s", 2, "fFadeIn"},
    {M::FadeOut, "tbFadeOut", "editFadeOut", "btnReset_editFadeOut", "lblFadeOutTip", 0, 500, 0, 10, B::Decimal, 100, 0, "s", 2, "fFadeOut"},
    {M::NsLevel, "tbNsLevel", "", "", "lblNsLevelTip", 1, 4, 1, 0, B::None, 1, 0, "", 0, "nAudioNsLevel"},
    {M::ChromaKeyLower, "tbChromaKeyAlphaLower", "edChromaKeyAlphaLower", "btnReset_ChromaKeyAlphaLower", "lblChromaKeyAlphaLowerTip", 0, 100, 50, 1, B::Integer, 1, 4, "", 0, "ChromaKeyInfo.nAlphaLower"},
    {M::ChromaKeyUpper, "tbChromaKeyAlphaUpper", "edChromaKeyAlphaUpper", "btnReset_ChromaKeyAlphaUpper", "lblChromaKeyAlphaUpperTip", 0, 100, 25, 0, B::Integer, 1, 4, "", 0, "ChromaKeyInfo.nAlphaUpper"},
    {M::ChromaKeyEdge, "tbChromaKeyEdgeSize", "edChromaKeyEdgeSize", "btnReset_ChromaKeyEdgeSize", "lblChromaKeyEdgeSizeTip", 0, 100, 50, 1, B::Integer, 1, 4, "", 0, "ChromaKeyInfo.nEdgeSize"},
    {M::MediaAnimationDuration, "tbMediaAnimationDuration", "edMediaAnimationDurationTime", "", "lblMediaAnimationDuration", 0, 500, 100, 1, B::Decimal, 100, 0, "s", 2, "MediaAnimationInfo.nDuration"},
    {M::KeyFrameOpacity, "tbKeyFrameTransValue", "edtKeyFrameTrans", "btnTransReset", "lblTrans", 0, 100, 0, 1, B::Digits, 1, 3, "", 0, "KEYFRAME_DATA"},
    {M::KeyFrameRotation, "tbKeyFrameRotateValue", "edtKeyFrameRotate", "btnKeyFrameRotate_Reset", "lblRotate", 0, 360, 0, 1, B::Degrees, 1, 5, "°", 0, "KEYFRAME_DATA"},
    {M::KeyFrameScale, "tbKeyFrameScaleValue", "edtKeyFrameScale", "btnScaleReset", "lblKeyScale", 1, 40000, 10000, 10, B::Decimal, 100, 6, "%", 1, "KEYFRAME_DATA"},
    {M::KeyFramePos, "", "edtKeyFrameVideoX", "btnLocalReset", "lblLocation", -100000, 100000, 0, 1, B::Position, 1, 0, "", 0, "KEYFRAME_DATA"},
    {M::TransDuration, "tbTransDuration", "edTransDuration", "btnTransDurationReset", "lblTransDurationTip", 1, 100, 10, 1, B::Decimal, 10, 0, "", 1, "transition length"},
};
// clang-format on

} // namespace

// The enum value is used directly as the index, so the table's rows must stand in the same order
// as Member; a row added in the wrong place would give other members its range and names. The
// clamp keeps the index inside the table: Member::Count, for example, yields the last row,
// TransDuration.
const MemberInfo& memberInfo(Member m) {
    return kMembers[std::clamp(int(m), 0, kMemberCount - 1)];
}

// Decimal rows divide by the scale: a speed position of 15 with scale 10 and one decimal gives
// "1.5x", a fade position of 150 with scale 100 and two decimals gives "1.50s". The C locale keeps
// the point as decimal sign whatever the user's locale, which the parsing of the value box relies
// on. Integer, Digits and Degrees rows share the default branch and differ here only by their
// suffix.
QString MemberDisplayText(const MemberInfo& info, int position) {
    const QLocale c = QLocale::c();
    switch (info.kind) {
    case BoxKind::Decimal:
        return c.toString(double(position) / info.scale, 'f', info.decimals) + QString::fromUtf8(info.suffix);
    case BoxKind::Position:
        return c.toString(double(position), 'f', 0);
    case BoxKind::None:
        return QString();
    default:
        return QString::number(position) + QString::fromUtf8(info.suffix);
    }
}

// The range is not checked; a position within -100..100 lands within -255..255. For 10 the sum is
// 2550 + 50 = 2600, which gives 26, the rounded 25.5.
int BrightnessToEngine(int position) {
    // RoundHalfAwayFromZero(position x 2.55) = (|p| x 255 + 50) div 100, with p's sign.
    const int v = (std::abs(position) * 255 + 50) / 100;
    // The sign is put back last because integer division cuts toward zero: adding 50 to a negative
    // product would round -25.5 to -25 instead of -26.
    return position < 0 ? -v : v;
}

// Every slider position survives the trip to the engine and back: 10 becomes 26, and (5200 + 255)
// / 510 is 10 again. The other direction loses detail, since there are more engine values than
// positions: 2 becomes position 1, which goes back as 3. An engine value of 1 becomes position 0.
int BrightnessToPosition(int engineValue) {
    // RoundHalfAwayFromZero(value / 2.55) = (2 x |v| x 100 + 255) div 510, with v's sign.
    const int p = (std::abs(engineValue) * 200 + 255) / 510;
    return engineValue < 0 ? -p : p;
}

} // namespace ce
