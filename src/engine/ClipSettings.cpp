#include "engine/ClipSettings.h"

#include "core/Log.h"
#include "engine/ClipFades.h"
#include "engine/SceneRules.h"
#include "timeline/ImageVideo.h"

#include <QFileInfo>

using namespace eb;

namespace {

// Logs a failed engine call under its name; the work goes on.
bool check(int32_t result, const char* call) {
    if (result == VE_RESULT_OK)
        return true;
    WriteLog(QStringLiteral("%1 failed, result %2").arg(QLatin1String(call)).arg(result));
    return false;
}

// Rows whose pictures lie over the video: they show through (opacity) and take a mask, as the
// clip panel offers both on them (picture in video and the animation track alike).
bool overVideoRow(int nLineType) {
    return nLineType == Material_TYPE_PICTUREINVIDEO || nLineType == Material_TYPE_ANIMATION;
}

bool isNoneMaskFile(const QString& path) {
    return QFileInfo(path).fileName().compare(QLatin1String("none.png"), Qt::CaseInsensitive) == 0;
}

void applyPictureSettings(HMEDIA hMedia, const TVideoEditInfo& e, int nLineType) {
    check(rdVESetMediaAnimationAngle(hMedia, e.nAngle), "rdVESetMediaAnimationAngle");
    check(rdVESetMediaClip(hMedia, e.rcCrop), "rdVESetMediaClip");
    if (nLineType == Material_TYPE_VIDEO) {
        if (e.nBkType == 1) {
            check(rdVESetMediaDisplayMode(hMedia, 1), "rdVESetMediaDisplayMode");
        } else if (e.nBkType == 0) {
            check(rdVESetMediaDisplayMode(hMedia, 0), "rdVESetMediaDisplayMode");
            check(rdVESetMediaBkColor(hMedia, packBkColor(e.nBkColor)), "rdVESetMediaBkColor");
        } else {
            // A background picture lies under the clip: a clear background lets it show, and the
            // mode is the same whether the picture is still there or not.
            check(rdVESetMediaDisplayMode(hMedia, 0), "rdVESetMediaDisplayMode");
            check(rdVESetMediaBkColor(hMedia, 0), "rdVESetMediaBkColor");
        }
    }
    if (overVideoRow(nLineType))
        check(rdVESetMediaTransparency(hMedia, double(e.fTransparency)), "rdVESetMediaTransparency");
    check(rdVESetMediaFlip(hMedia, flipMode(e.bHFlip, e.bVFlip)), "rdVESetMediaFlip");

    check(rdVESetMediaContrast(hMedia, e.nContrast), "rdVESetMediaContrast");
    check(rdVESetMediaSaturation(hMedia, e.nSaturation), "rdVESetMediaSaturation");
    check(rdVESetMediaBright(hMedia, e.nBrightness), "rdVESetMediaBright");
    check(rdVESetMediaWhiteBalance(hMedia, e.nWhiteBalance), "rdVESetMediaWhiteBalance");
    check(rdVESetMediaSharp(hMedia, e.nSharp), "rdVESetMediaSharp");
    check(rdVESetMediaVignette(hMedia, e.nVignette), "rdVESetMediaVignette");

    check(rdVESetMediaBeautyBlurIntensity(hMedia, e.nBeautyBlur), "rdVESetMediaBeautyBlurIntensity");
    check(rdVESetMediaBeautyBrightIntensity(hMedia, e.nBeautyBright), "rdVESetMediaBeautyBrightIntensity");
    check(rdVESetMediaBeautyToneIntensity(hMedia, e.nBeautyTone), "rdVESetMediaBeautyToneIntensity");
    check(rdVESetMediaBigEyeIntensity(hMedia, e.nBeautyBigEye), "rdVESetMediaBigEyeIntensity");
    check(rdVESetMediaThinFaceIntensity(hMedia, e.nBeautyThinFace), "rdVESetMediaThinFaceIntensity");

    check(rdVESetMediaBlendMode(hMedia, e.nMediaBlend), "rdVESetMediaBlendMode");
    if (overVideoRow(nLineType)) {
        const bool mask =
            !e.strMediaMask.isEmpty() && QFileInfo::exists(e.strMediaMask) && !isNoneMaskFile(e.strMediaMask);
        const QByteArray path = e.strMediaMask.toUtf8();
        check(rdVESetMediaMaskImg(hMedia, mask ? path.constData() : nullptr), "rdVESetMediaMaskImg");
    }

    const TMediaAnimationInfo& a = e.MediaAnimationInfo;
    if (!a.strConfig.isEmpty() && QFileInfo::exists(a.strConfig) && a.nDuration != 0) {
        const QByteArray config = a.strConfig.toUtf8();
        check(rdVESetMediaAnimation(hMedia, config.constData(), a.nEndAnimation, a.nStartTime, a.nDuration),
              "rdVESetMediaAnimation");
    } else {
        check(rdVESetMediaAnimation(hMedia, nullptr, 0, 0, 0), "rdVESetMediaAnimation");
    }

    const TChromaKeyInfo& k = e.ChromaKeyInfo;
    if (k.bEnabled) {
        int r, g, b;
        colorBytes(k.clrChromaKey, r, g, b);
        if (k.bEdgeSizeMode)
            check(rdVESetMediaChromaKey(hMedia, 1, r, g, b, k.nAlphaLower, 0, k.nEdgeSize),
                  "rdVESetMediaChromaKey");
        else
            check(rdVESetMediaChromaKey(hMedia, 1, r, g, b, k.nAlphaLower, k.nAlphaUpper, 0),
                  "rdVESetMediaChromaKey");
    } else {
        check(rdVESetMediaChromaKey(hMedia, 0, 0, 0, 0, 0, 0, 0), "rdVESetMediaChromaKey");
    }
}

void addAreas(HMEDIA hMedia, const QList<SLIDE_RECT>& areas, const SLIDE_RECT* crop,
              HMEDIAAREA (*add)(HMEDIA, SLIDE_RECT)) {
    for (const SLIDE_RECT& area : areas) {
        const SLIDE_RECT rc = crop ? mapRectToCrop(area, *crop) : area;
        if (IsSlideRectEmpty(rc))
            continue;
        add(hMedia, rc); // the area's handle is not kept: the next apply clears them all
    }
}

} // namespace

void ApplyVideoEditInfo(HSCENE hScene, HMEDIA hMedia, const TAddVideoInfo& AddVideoInfo,
                        TVideoEditInfo* pEditInfo, int64_t nStart, int64_t nEnd, int nLineType, bool bPicture,
                        bool bRetime) {
    if (!pEditInfo || !hMedia || !hScene)
        return;
    TVideoEditInfo& e = *pEditInfo;
    // 1. An unset cut span means the whole source, and the record keeps it.
    if (e.nCutStartTime == 0 && e.nCutEndTime == 0)
        e.nCutEndTime = AddVideoInfo.nTotalTime;
    check(rdVESetMediaCutTime(hMedia, e.nCutStartTime, e.nCutEndTime), "rdVESetMediaCutTime");
    // 2. The item's length on the timeline.
    const int64_t L = nEnd != 0 ? nEnd - nStart : e.nCutEndTime - e.nCutStartTime;
    // 3. Picture settings.
    if (!AddVideoInfo.bAudio && bPicture)
        applyPictureSettings(hMedia, e, nLineType);
    // 4. Muted or split-off sound first silences the media.
    rdVESetMediaFactor(hMedia, e.bMute || e.bSplitAudio ? 0.0f : 1.0f);
    // 5. Speed and the scene's span.
    if (bRetime) {
        if (!(e.fSpeed > 0))
            e.fSpeed = 1.0;
        check(rdVESetMediaPlaySpeed(hMedia, e.fSpeed), "rdVESetMediaPlaySpeed");
        if (!check(rdVEUpdateSceneTimeline(hScene, nStart, nStart + L), "rdVEUpdateSceneTimeline"))
            return;
    }
    // 6. The media fills its scene.
    if (!check(rdVESetMediaTimeLine(hMedia, 0, L), "rdVESetMediaTimeLine"))
        return;
    // 7. Volume; a refused volume (a medium without sound) still gets its fades and effects.
    check(rdVESetMediaFactor(hMedia, float(e.fVolume)), "rdVESetMediaFactor");
    if (e.bMute || e.bSplitAudio)
        check(rdVESetMediaFactor(hMedia, 0.0f), "rdVESetMediaFactor");
    // 8. Fades.
    int64_t fadeIn = secondsToMicros(e.fFadeIn), fadeOut = secondsToMicros(e.fFadeOut);
    FitFadesToLength(fadeIn, fadeOut, L);
    if (!check(rdVESetMediaFadeTime(hMedia, fadeIn, fadeOut), "rdVESetMediaFadeTime"))
        return;
    // 9. Sound effect and noise suppression.
    check(rdVESetMediaAudioEffect(hMedia, e.nAudioEffect), "rdVESetMediaAudioEffect");
    check(rdVESetMediaAudioNsLevel(hMedia, e.bUseNsLevel ? e.nAudioNsLevel : 0), "rdVESetMediaAudioNsLevel");
}

void ApplyMosaicDelogo(HMEDIA hMedia, bool bAudio, const TVideoEditInfo* pEditInfo, bool bUseCrop) {
    if (!pEditInfo || !hMedia || bAudio)
        return;
    const TVideoEditInfo& e = *pEditInfo;
    // The areas lie in the source picture as it is cropped; the engine crops and applies them
    // before it turns the picture, so the crop they are mapped into is the unturned one.
    const SLIDE_RECT crop = e.rcCrop;
    const bool useCrop = bUseCrop && e.rcCrop.Right != 0 && e.rcCrop.Bottom != 0;
    check(rdVEMediaClearMosaic(hMedia), "rdVEMediaClearMosaic");
    addAreas(hMedia, e.arrRcMosaic, useCrop ? &crop : nullptr, &rdVEMediaAddMosaic);
    check(rdVEMediaClearDeLogo(hMedia), "rdVEMediaClearDeLogo");
    addAreas(hMedia, e.arrRcDelogo, useCrop ? &crop : nullptr, &rdVEMediaAddDeLogo);
}

namespace {

// The item's band centres, or the standard ones when it keeps none: read only, for the bridge
// never writes the timeline's records.
QVector<int32_t> bandsOf(const TImageVideo* item) {
    if (item->m_ArrayFrequency.isEmpty())
        return DefaultEQFrequencies();
    return QVector<int32_t>(item->m_ArrayFrequency.begin(), item->m_ArrayFrequency.end());
}

} // namespace

void ApplyAudioMediaSettings(HAUDIOMEDIA hAudio, TImageVideo* item) {
    if (!hAudio || !item)
        return;
    ApplyAudioMediaSettings(hAudio, *item->VideoEditInfo(), bandsOf(item), item->m_ArrayAudioEQData);
}

void ApplyAudioMediaSettings(HAUDIOMEDIA hAudio, const TVideoEditInfo& e, const QVector<int32_t>& frequencies,
                             const QVector<float>& gains) {
    if (!hAudio)
        return;
    const int64_t fadeIn = secondsToMicros(e.fFadeIn), fadeOut = secondsToMicros(e.fFadeOut);
    check(rdVESetAudioMediaVolFactor(hAudio, e.bMute ? 0.0 : e.fVolume), "rdVESetAudioMediaVolFactor");
    check(rdVESetAudioMediaFadeTime(hAudio, fadeIn, fadeOut), "rdVESetAudioMediaFadeTime");
    // A speed that is not above 0 plays at normal speed, as on the picture path.
    check(rdVESetAudioMediaPlaySpeed(hAudio, e.fSpeed > 0 ? e.fSpeed : 1.0), "rdVESetAudioMediaPlaySpeed");
    // The fades again: the speed re-scales the media's span.
    check(rdVESetAudioMediaFadeTime(hAudio, fadeIn, fadeOut), "rdVESetAudioMediaFadeTime");
    check(rdVESetAudioMediaEffect(hAudio, e.nAudioEffect), "rdVESetAudioMediaEffect");
    ApplyAudioEQ(frequencies, gains, nullptr, hAudio);
    check(rdVESetAudioMediaNsLevel(hAudio, e.bUseNsLevel ? e.nAudioNsLevel : 0), "rdVESetAudioMediaNsLevel");
}

QVector<int32_t> DefaultEQFrequencies() {
    QVector<int32_t> f(32, 0);
    static constexpr int32_t kBands[10] = {31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    for (int i = 0; i < 10; ++i)
        f[i] = kBands[i];
    return f;
}

void ApplyAudioEQ(TImageVideo* item, HMEDIA hMedia, HAUDIOMEDIA hAudio) {
    if (!item || (!hAudio && !hMedia))
        return;
    const QVector<int32_t> freq = bandsOf(item);
    if (hAudio && isAudioKind(item->MaterialType()))
        ApplyAudioEQ(freq, item->m_ArrayAudioEQData, nullptr, hAudio);
    else if (hMedia && !hAudio)
        ApplyAudioEQ(freq, item->m_ArrayAudioEQData, hMedia, nullptr);
}

void ApplyAudioEQ(const QVector<int32_t>& frequencies, const QVector<float>& gains, HMEDIA hMedia,
                  HAUDIOMEDIA hAudio) {
    if (!hAudio && !hMedia)
        return;
    // The engine reads ten bands: a shorter list is sent padded (missing gains flat). An item
    // without gains is sent flat too, so that a curve tried before (put back by undo or a panel's
    // Cancel) leaves the engine.
    QVector<int32_t> freq = frequencies.isEmpty() ? DefaultEQFrequencies() : frequencies;
    QVector<float> g = gains;
    if (freq.size() < 10)
        freq.resize(10);
    if (g.size() < 10)
        g.resize(10, 0.0f);
    if (hAudio)
        check(rdVESetAudioMediaEQ(hAudio, freq.constData(), g.constData()), "rdVESetAudioMediaEQ");
    else
        check(rdVESetMediaAudioMediaEQ(hMedia, freq.constData(), g.constData()), "rdVESetMediaAudioMediaEQ");
}
