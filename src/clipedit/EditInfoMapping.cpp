/*
 * Translates between a clip's stored record and the whole-number positions of the panel's rows.
 * LoadPanelValues starts from DefaultPanelValues, overwrites what the record holds and clamps;
 * StorePanelValues writes the positions back with the inverse scaling, so a speed of 1.5 becomes
 * 15 and returns as 1.5. ResetPage changes only the panel values, which reach a record through
 * StorePanelValues.
 */
#include "clipedit/EditInfoMapping.h"

#include "core/NumberUtils.h"

#include <algorithm>
#include <cmath>

namespace ce {
namespace {

// Round with halves to even (the default rounding mode).
int roundEven(double v) {
    // Truncating could lose a step: 0.29 * 100 as a double lies just below 29 and would turn into
    // 28. Infinity and NaN become 0, since converting them to int is undefined.
    return std::isfinite(v) ? int(std::nearbyint(v)) : 0;
}

void resetMembers(ClipPanelValues& v, std::initializer_list<Member> members) {
    for (Member m : members)
        v[m] = memberInfo(m).def;
}

} // namespace

ClipPanelValues DefaultPanelValues() {
    ClipPanelValues v;
    for (int i = 0; i < kMemberCount; ++i)
        v.position[size_t(i)] = memberInfo(Member(i)).def;
    v.useNsLevel = false;
    return v;
}

ClipPanelValues LoadPanelValues(const TVideoEditInfo& e) {
    ClipPanelValues v = DefaultPanelValues();
    v[Member::Speed] = roundEven(e.fSpeed * 10);
    v[Member::Contrast] = e.nContrast;
    v[Member::Brightness] = BrightnessToPosition(e.nBrightness);
    v[Member::Saturation] = e.nSaturation;
    v[Member::WhiteBalance] = e.nWhiteBalance;
    v[Member::Sharp] = e.nSharp;
    v[Member::Vignette] = e.nVignette;
    v[Member::BeautyBlur] = e.nBeautyBlur;
    v[Member::BeautyBright] = e.nBeautyBright;
    v[Member::BeautyTone] = e.nBeautyTone;
    v[Member::BeautyThinFace] = e.nBeautyThinFace;
    v[Member::BeautyBigEye] = e.nBeautyBigEye;
    v.splitAudio = e.bSplitAudio != 0;
    // Split-off audio puts the row at 0 whatever volume the record holds; splitAudio has to be set
    // before this line.
    v[Member::Volume] = v.splitAudio ? 0 : roundEven(e.fVolume * 100);
    v[Member::FadeIn] = roundEven(e.fFadeIn * 100);
    v[Member::FadeOut] = roundEven(e.fFadeOut * 100);
    v.reversePlay = e.bReversePlay != 0;
    v.audioEffect = e.nAudioEffect;
    v.audioEQType = e.nAudioEQType;
    // The opacity row shows what the record holds, so that committing the panel keeps it.
    v[Member::Opacity] = std::clamp(100 - roundEven(e.fTransparency * 100), 0, 100);
    v.keepAspectPictureInVideo = e.bKeepAspect_PictureInVideo != 0;
    // A stored 0 counts as no scale chosen, so the row takes the default instead of a picture of
    // no size.
    v[Member::PictureInVideoScale] =
        e.nScalePercent != 0 ? e.nScalePercent : memberInfo(Member::PictureInVideoScale).def;
    v.useNsLevel = e.bUseNsLevel != 0;
    v[Member::NsLevel] = e.nAudioNsLevel;
    v[Member::Rotation] = e.nAngle;
    // Out-of-range stored values show at the nearest bound, as a track bar keeps them.
    for (int i = 0; i < kMemberCount; ++i) {
        const MemberInfo& m = memberInfo(Member(i));
        // Position rows pass through unclamped. Volume waits for its own clamp below, whose lower
        // bound is 0, so the 0 of a split clip survives whatever minimum the table gives.
        if (m.kind != BoxKind::Position && Member(i) != Member::Volume)
            v.position[size_t(i)] = std::clamp(v.position[size_t(i)], m.min, m.max);
    }
    v[Member::Volume] = std::clamp(v[Member::Volume], 0, memberInfo(Member::Volume).max);
    return v;
}

void StorePanelValues(const ClipPanelValues& v, TVideoEditInfo* e) {
    if (!e)
        return;
    e->bEdit = kTrue;
    e->fSpeed = v[Member::Speed] / 10.0;
    e->nContrast = v[Member::Contrast];
    e->nBrightness = BrightnessToEngine(v[Member::Brightness]);
    e->nSaturation = v[Member::Saturation];
    e->nWhiteBalance = v[Member::WhiteBalance];
    e->nSharp = v[Member::Sharp];
    e->nVignette = v[Member::Vignette];
    // The row is loaded as 0 while the audio is split, so writing it would erase the stored
    // volume. The test reads the record's own flag, which this function leaves as it is.
    if (!e->bSplitAudio)
        e->fVolume = v[Member::Volume] / 100.0;
    e->fFadeIn = v[Member::FadeIn] / 100.0;
    e->fFadeOut = v[Member::FadeOut] / 100.0;
    e->bReversePlay = v.reversePlay ? kTrue : 0;
    e->nAudioEffect = v.audioEffect;
    e->nAudioEQType = v.audioEQType;
    e->bUseNsLevel = v.useNsLevel ? kTrue : 0;
    e->nAudioNsLevel = v[Member::NsLevel];
    e->fTransparency = (100 - v[Member::Opacity]) / 100.0;
    e->nScalePercent = v[Member::PictureInVideoScale];
    e->nAngle = v[Member::Rotation]; // the rotation row applies at once; kept with the others
    e->nBeautyBlur = v[Member::BeautyBlur];
    e->nBeautyBright = v[Member::BeautyBright];
    e->nBeautyTone = v[Member::BeautyTone];
    e->nBeautyThinFace = v[Member::BeautyThinFace];
    e->nBeautyBigEye = v[Member::BeautyBigEye];
    e->bKeepAspect_PictureInVideo = v.keepAspectPictureInVideo ? kTrue : 0;
}

// Reverse play, the aspect setting and the split flag are left alone on every page. For a music
// item the Video page breaks out to the audio reset after the switch, while the colour and beauty
// pages return before it.
void ResetPage(ClipPanelValues& v, EditPage page, bool musicItem) {
    switch (page) {
    case EditPage::ColorMix:
        for (Member m : kColorMixRows)
            v[m] = memberInfo(m).def;
        return;
    case EditPage::Beauty:
        for (Member m : kBeautyRows)
            v[m] = memberInfo(m).def;
        return;
    case EditPage::Video:
        resetMembers(v, {Member::Speed, Member::Rotation, Member::Opacity, Member::PictureInVideoScale});
        if (!musicItem)
            return;
        break; // a music item's speed row and Audio page are reset together
    case EditPage::Audio:
        break;
    }
    resetMembers(v, {Member::Volume, Member::FadeIn, Member::FadeOut, Member::NsLevel});
    v.audioEffect = 0;
    v.audioEQType = 0;
    v.useNsLevel = false;
}

} // namespace ce
