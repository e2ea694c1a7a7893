// Building the composition in the engine: engine calls from values only, safe on any thread that
// owns the virtual video.
#include "engine/ClipSettings.h"
#include "engine/Composition.h"

#include "core/Log.h"
#include "engine/ClipFades.h"
#include "engine/SceneRules.h"
#include "timeline/TimelineGlobals.h"

#include <QFileInfo>

namespace eb {

namespace {

// Passes the engine's verdict on, so a caller can branch on it where a failure ends the work, or
// ignore it where the object is still usable without that one setting.
bool logged(int32_t result, const char* call) {
    if (result == VE_RESULT_OK)
        return true;
    WriteLog(QStringLiteral("%1 failed, result %2").arg(QLatin1String(call)).arg(result));
    return false;
}

// Both the kind and the row must fit: an animation on a picture-in-video row is a clip, the same
// animation on a text row is not. ApplyItemSettings and BuildItem share this test, so what is
// built as a clip is also set up as one.
bool isClip(const CompItem& c) {
    return (c.nKind == Material_TYPE_VIDEO || c.nKind == Material_TYPE_ANIMATION) &&
           (c.nRowType == Material_TYPE_VIDEO || isPipRow(c.nRowType));
}

void buildCaptions(HVIRTUALVIDEO vv, const CompItem& c, BuiltItem& built) {
    for (const CompCaption& t : c.texts) {
        // Pads the list with nulls up to this text's slot before anything can fail. For index 2 on
        // an empty list three nulls go in and the caption lands in the last; if it cannot be made,
        // its slot stays null and the other texts keep their indexes.
        while (built.captions.size() <= t.nTextIndex)
            built.captions.append(nullptr);
        const QByteArray picture = t.strPicture.toUtf8();
        HCAPTION cap = rdVECreateCaption(vv, picture.constData(), t.nStart, t.nEnd, t.rcPos);
        if (!cap) {
            WriteLog(QStringLiteral("rdVECreateCaption failed: %1").arg(t.strPicture));
            continue;
        }
        if (!logged(rdVEAddCaption(vv, 0, cap), "rdVEAddCaption")) {
            // A caption that was created but not added is still ours to delete; its slot in the
            // list stays null.
            rdVEDeleteCaption(vv, cap);
            continue;
        }
        if (!t.strBigPicture.isEmpty())
            rdVESetCaptionBigSizePath(cap, t.strBigPicture.toUtf8().constData());
        // A new caption needs only the values that differ from zero. RetakeCaption, which works on
        // a caption already in use, has to set them all.
        if (t.nFadeIn > 0 || t.nFadeOut > 0)
            logged(rdVESetCaptionFadeTime(vv, cap, t.nFadeIn, t.nFadeOut), "rdVESetCaptionFadeTime");
        if (t.nAnimation != 0)
            logged(rdVESetCaptionAnimation(vv, cap, t.nAnimation), "rdVESetCaptionAnimation");
        if (t.nMotionTime != 0)
            logged(rdVESetCaptionAnimationTime(vv, cap, t.nMotionTime), "rdVESetCaptionAnimationTime");
        // A hidden row's texts are there but dark, as its scenes are.
        if (!c.bShown)
            logged(rdVESetCaptionStatus(cap, 0), "rdVESetCaptionStatus");
        built.captions[t.nTextIndex] = cap;
    }
}

} // namespace

// Brings an existing caption in line with its text again. Zeros are sent too, so a fade or
// animation the text no longer has is taken off. The picture and the shown state are left alone,
// and a refused call is logged without stopping the rest.
void RetakeCaption(HVIRTUALVIDEO vv, HCAPTION cap, const CompCaption& t) {
    logged(rdVESetCaptionTimeLine(vv, cap, t.nStart, t.nEnd), "rdVESetCaptionTimeLine");
    logged(rdVESetCaptionShowRect(vv, cap, t.rcPos.Left, t.rcPos.Top, t.rcPos.Right, t.rcPos.Bottom),
           "rdVESetCaptionShowRect");
    logged(rdVESetCaptionFadeTime(vv, cap, t.nFadeIn, t.nFadeOut), "rdVESetCaptionFadeTime");
    logged(rdVESetCaptionAnimation(vv, cap, t.nAnimation), "rdVESetCaptionAnimation");
    logged(rdVESetCaptionAnimationTime(vv, cap, t.nMotionTime), "rdVESetCaptionAnimationTime");
}

namespace {

// The picture behind a main-track clip (background type 2), replacing one made before.
void applyBackgroundPicture(const CompItem& c, BuiltItem& built) {
    auto* scene = built.hHandle;
    // The old picture goes before the checks below, so a clip whose background type changed or
    // whose image file vanished ends up without one, and no handle to deleted media remains.
    if (built.hMediaBK) {
        logged(rdVESceneDeleteMedia(built.hMediaBK), "rdVESceneDeleteMedia");
        built.hMediaBK = nullptr;
    }
    const TVideoEditInfo& e = c.edit;
    if (c.nRowType != Material_TYPE_VIDEO || e.nBkType != 2 || e.strBKImage.isEmpty() ||
        !QFileInfo::exists(e.strBKImage))
        return;
    HMEDIA bk = rdVESceneAddMedia(scene, e.strBKImage.toUtf8().constData());
    if (!bk) {
        WriteLog(QStringLiteral("rdVESceneAddMedia failed: %1").arg(e.strBKImage));
        return;
    }
    rdVESetMediaDisplayMode(bk, 3);
    logged(rdVESetMediaShowRect(bk, kWholeFrame), "rdVESetMediaShowRect");
    // The clip's own media was added to the scene first, so the picture has to be moved beneath
    // it.
    logged(rdSetMediaScenceBottomMost(scene, bk), "rdSetMediaScenceBottomMost");
    built.hMediaBK = bk;
}

// Until rdVEAddScene succeeds the scene belongs to this function, which deletes it on each
// failure. The handles go into built only after that, so a false return leaves built empty.
bool buildClip(HVIRTUALVIDEO vv, const CompItem& c, BuiltItem& built) {
    const bool main = c.nRowType == Material_TYPE_VIDEO;
    if (c.bOffline && !main)
        return true; // a missing picture-in-video clip shows nothing
    HSCENE scene = main ? rdVECreateScene(c.nStart, c.nEnd) : rdVECreatePIPScene(c.nStart, c.nEnd);
    if (!scene)
        return false;
    if (c.bOffline) {
        // A missing main-track clip keeps its place: a scene without media shows black, silently.
        if (!logged(rdVEAddScene(vv, scene), "rdVEAddScene")) {
            rdVEDeleteScene(scene);
            return false;
        }
        // hMedia stays null here, which is how ApplyItemSettings later knows to skip all media
        // settings for this clip.
        built.hHandle = scene;
        return true;
    }
    HMEDIA media = rdVESceneAddMedia(scene, c.strMaterial.toUtf8().constData());
    if (!media) {
        WriteLog(QStringLiteral("rdVESceneAddMedia failed: %1").arg(c.strMaterial));
        rdVEDeleteScene(scene);
        return false;
    }
    rdVESetMediaDisplayMode(media, 3);
    if (!main && c.nKind == Material_TYPE_ANIMATION)
        rdVESetMediaRepeat(media, 1);
    rdVESetMediaShowRect(media, c.rc);
    rdVESetMediaCutTime(media, c.nCutStart, c.nCutEnd);
    rdVESetMediaTimeLine(media, 0, 0);
    if (!logged(rdVEAddScene(vv, scene), "rdVEAddScene")) {
        rdVEDeleteScene(scene);
        return false;
    }
    // A negative level means none was given, and the call is left out.
    if (!main && c.nPipLevel >= 0)
        logged(rdVESetPIPSceneLevel(vv, scene, c.nPipLevel), "rdVESetPIPSceneLevel");
    // Both handles must be stored before ApplyItemSettings, which finds the scene and media
    // through built.
    built.hHandle = scene;
    built.hMedia = media;
    ApplyItemSettings(c, built);
    if (main && c.bTrans)
        ApplyTransition(vv, scene, c);
    // Each result is appended even when it is null, so built.zooms keeps the order and indexes of
    // c.zooms.
    for (const CompZoom& z : c.zooms)
        built.zooms.append(rdVEMediaAddZoom(media, z.nStart, z.nDuration, z.rc));
    return true;
}

} // namespace

// Works from the handles in built, so it serves a fresh object and one being changed alike. Texts
// are left out because their captions are handled by buildCaptions and RetakeCaption.
void ApplyItemSettings(const CompItem& c, BuiltItem& built) {
    if (c.nKind == Material_TYPE_TEXT)
        return;
    if (isAudioKind(c.nKind)) {
        auto* audio = built.hHandle;
        if (!audio)
            return;
        TVideoEditInfo edit;
        CopyVideoEditInfo(&c.edit, &edit);
        // Fades are kept in seconds but fitted in microseconds, the unit of the item's times: an
        // item from 1000000 to 4000000 gives them a length of 3000000. The results go back to
        // seconds in the copy, and c keeps its own values.
        int64_t fadeIn = secondsToMicros(edit.fFadeIn), fadeOut = secondsToMicros(edit.fFadeOut);
        FitFadesToLength(fadeIn, fadeOut, c.nEnd - c.nStart); // the fades fit the item together
        edit.fFadeIn = fadeIn / 1e6;
        edit.fFadeOut = fadeOut / 1e6;
        ApplyAudioMediaSettings(audio, edit, c.eqFrequencies, c.eqGains);
        // Comes after the settings, so that the zero volume is the one that stands.
        if (c.bMute)
            logged(rdVESetAudioMediaVolFactor(audio, 0.0), "rdVESetAudioMediaVolFactor");
        return;
    }
    auto* scene = built.hHandle;
    if (!scene)
        return;
    // Filters, overlays and main-track clips without media skip this block and get only the scene
    // status below.
    if (isClip(c) && built.hMedia) {
        HMEDIA media = built.hMedia;
        logged(rdVESetMediaShowRect(media, c.rc), "rdVESetMediaShowRect");
        TVideoEditInfo edit;
        CopyVideoEditInfo(&c.edit, &edit); // the routine fills defaults into the record it gets
        ApplyVideoEditInfo(scene, media, c.probe, &edit, c.nStart, c.nEnd, c.nRowType, true);
        ApplyMosaicDelogo(media, c.probe.bAudio, &edit, true);
        applyBackgroundPicture(c, built);
        if (c.bMute)
            logged(rdVESetMediaFactor(media, 0), "rdVESetMediaFactor");
        // Sent for an empty list too, as null with count 0; skipping the call would leave the
        // media with the key frames it had.
        logged(rdVESetMediaKeyFrame(media, c.keyFrames.empty() ? nullptr : c.keyFrames.data(),
                                    int32_t(c.keyFrames.size())),
               "rdVESetMediaKeyFrame");
        ApplyAudioEQ(c.eqFrequencies, c.eqGains, media, nullptr);
    }
    logged(rdVESetSceneStatus(scene, c.bShown ? 1 : 0), "rdVESetSceneStatus");
}

// Sets, replaces or removes a transition: with bTrans false the scene's transition is deleted. The
// engine's result is returned, and buildClip ignores it, so a clip stays in the composition when
// its transition fails.
int32_t ApplyTransition(HVIRTUALVIDEO vv, HSCENE scene, const CompItem& c) {
    if (!scene)
        return VE_RESULT_FAILED;
    if (!c.bTrans)
        return rdVEDeleteSceneTransition(vv, scene);
    rdVESetSceneTransitionMode(vv, scene, 3);
    const QByteArray file = c.strTransFile.toUtf8();
    int32_t res = 0; // a transition of another kind is refused
    if (c.strTransType == QLatin1String("shader"))
        res = rdVESetSceneTransitionWithShader(vv, scene, file.constData(), c.nTransDuration);
    else if (c.strTransType == QLatin1String("image"))
        res = rdVESetSceneTransitionWithGrayImage(vv, scene, file.constData(), c.nTransDuration);
    if (res != VE_RESULT_OK)
        WriteLog(QStringLiteral("rdVESetSceneTransitionWithShader 失败，返回值:%1").arg(res));
    return res;
}

// Clears built first, so no handle from an earlier item survives. False means no virtual video or
// a clip that could not be built; true does not promise an object, so callers must look at the
// handle or the captions.
bool BuildItem(HVIRTUALVIDEO vv, const CompItem& c, BuiltItem& built) {
    built = BuiltItem();
    if (!vv)
        return false;
    const QByteArray material = c.strMaterial.toUtf8();
    if (c.nKind == Material_TYPE_TEXT) {
        buildCaptions(vv, c, built);
        return true;
    }
    if (c.nKind == Material_TYPE_VIDEO || c.nKind == Material_TYPE_ANIMATION) {
        if (!isClip(c))
            return true; // a clip on any other row makes nothing
        return buildClip(vv, c, built);
    }
    if (c.nKind == Material_TYPE_FILTER || c.nKind == Material_TYPE_VIDEOEFFECT) {
        built.hHandle = rdVEAddFilter(vv, material.constData(), c.nStart, c.nEnd);
    } else if (c.nKind == Material_TYPE_OVERLAY) {
        built.hHandle = rdVEAddOverlay(vv, material.constData(), c.nStart, c.nEnd);
    } else if (isAudioKind(c.nKind)) {
        if (c.bOffline)
            return true; // a missing sound is silence
        built.hHandle =
            rdVEAddAudioMedia(vv, material.constData(), 1.0, c.nCutStart, c.nCutEnd, c.nStart, c.nEnd);
        if (!built.hHandle) {
            WriteLog(QStringLiteral("rdVEAddAudioMedia failed: %1").arg(c.strMaterial));
            return true; // the item stays; it is silent
        }
        // Sounds return here and never reach the hidden-row check below: bShown has no effect on
        // them, only bMute silences them.
        ApplyItemSettings(c, built);
        return true;
    } else {
        return true;
    }
    // Filters, effects and overlays do not pass through ApplyItemSettings here, so a hidden row is
    // applied to them separately.
    if (built.hHandle && !c.bShown)
        logged(rdVESetSceneStatus(built.hHandle, 0), "rdVESetSceneStatus");
    return true;
}

// Builds the items in list order. Cancel is read between items: one already begun is finished, and
// what was built stays in the virtual video.
int BuildComposition(HVIRTUALVIDEO vv, const Composition& composition, const std::atomic<bool>* cancel,
                     QList<BuiltItem>* built) {
    const ModelBuildScope scope;
    int added = 0;
    for (const CompItem& c : composition.items) {
        if (cancel && cancel->load())
            break;
        BuiltItem b;
        // Counts items that left something in the engine. Of five items, with one missing sound
        // and one clip that failed, three are counted.
        if (BuildItem(vv, c, b) && (b.hHandle || !b.captions.isEmpty()))
            ++added;
        // Failed and empty items are appended as well, so entries match composition.items by index
        // if the list came in empty; after a cancel it is shorter.
        if (built)
            built->append(b);
    }
    return added;
}

} // namespace eb
