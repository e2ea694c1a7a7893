#include "project/ProjectWriter.h"

#include "project/ProjectJsonWriter.h"
#include "project/ProjectPaths.h"

#include <QFileInfo>

namespace pj {

int ProjectDocument::trackCount(int type) const {
    int n = 0;
    for (const ProjectTrack& t : tracks)
        n += t.type == type ? 1 : 0;
    return n;
}

namespace {

void writeRect(JsonWriter& w, const char* name, const SLIDE_RECT& rc) {
    if (name)
        w.key(name);
    w.beginObject();
    w.memberReal5("Left", rc.Left);
    w.memberReal5("Top", rc.Top);
    w.memberReal5("Right", rc.Right);
    w.memberReal5("Bottom", rc.Bottom);
    w.endObject();
}

QString fixedText(const char16_t* chars, int capacity) {
    int n = 0;
    while (n < capacity && chars[n] != 0)
        ++n;
    return QString::fromUtf16(chars, n);
}

void writeText(JsonWriter& w, const ProjectText& t) {
    const RD_VE_TEXT_PARAM& p = t.TextParam;
    w.beginObject();
    w.memberBool("IsEdit", t.bEdit != 0);
    writeRect(w, "rcTextPos", t.rcPos);
    w.member("Animation", t.nAnimation);
    w.member("TextAngle", t.nAngle);
    w.member("TextType", p.nType);
    w.memberReal5("MotionTime", p.dbMotionTime);
    w.memberReal5("DelayTime", p.dbDelayTime);
    w.memberReal5("Duration", p.dbDuration);
    w.memberText("Text", fixedText(p.szText, 1024));
    w.memberText("FontName", fixedText(p.szFontName, 64));
    w.memberColour("TextColor", p.clrText);
    w.member("FontSize", p.nFontSize);
    w.memberReal5("Transpancy", p.dbTranspancy);
    w.member("StrokeSize", p.nStrokeSize);
    w.memberColour("StrokeColor", p.clrStroke);
    w.member("Shadow", p.nShadow);
    w.memberColour("ShadowColor", p.clrShadow);
    w.member("TextAlignment", p.nAlignment);
    w.member("vertical", p.nVertical);
    w.member("Bold", p.nBold);
    w.member("Italic", p.nItalic);
    w.member("UnderLine", p.nUnderLine);
    w.member("EnableBkColor", p.nEnableBkColor);
    w.memberColour("clrBack", p.clrBack);
    w.memberColour("clrRect", p.clrRect);
    w.memberReal("BackClrTranspancy", p.dbBackClrTranspancy);
    w.memberReal("FadeInTime", p.dbFadeInTime);
    w.memberReal("FadeOutTime", p.dbFadeOutTime);
    w.endObject();
}

void writeItem(JsonWriter& w, const ProjectItem& item, int trackType, const PathFolders& folders,
               bool packPaths) {
    const TVideoItem& v = item.video;
    const TAddVideoInfo& a = item.media;
    const TVideoEditInfo& e = item.edit;
    w.beginObject();
    w.memberText("FilePath", PackMaterialPath(a.strPath, item.fromNet, packPaths, folders));
    w.memberText("MaterialPath", PackMaterialPath(item.materialPath, item.fromNet, packPaths, folders));
    w.memberText("MaterialCover", PackMaterialPath(v.strCover, item.fromNet, packPaths, folders));
    w.memberBool("IsImage", a.bImage != 0);
    w.memberBool("IsAudio", a.bAudio != 0);
    w.member("TotalTime", a.nTotalTime);
    w.member("Width", a.nWidth);
    w.member("Height", a.nHeight);
    w.memberBool("HasAudioTrack", a.bHasAudioTrack != 0);
    w.memberReal("VideoAspect", a.dbAspect);
    w.memberText("strDisplayText", item.displayText);
    w.memberText("strMaterialType", item.materialTypeText);
    w.member("FileType", v.nFileType);
    w.member("StartTimeLine", v.nStartTimeLine);
    w.member("EndTimeLine", v.nEndTimeLine);
    w.member("StartCutTime", v.nStartCutTime);
    w.member("EndCutTime", v.nEndCutTime != 0 ? v.nEndCutTime : v.nEndTimeLine - v.nStartTimeLine);
    w.memberBool("IsEdit", e.bEdit != 0);
    w.member("MaterialType", item.materialType);
    w.memberText("ReverseFile", e.strReverseFile);
    w.member("Angle", e.nAngle);
    w.member("bkType", e.nBkType);
    w.member("bkColor", e.nBkColor);
    w.memberText("bkImage", e.strBKImage);
    w.member("AudioEffect", e.nAudioEffect);
    w.member("AudioEQType", e.nAudioEQType);
    // A preset is found again by its name: the list's order follows the preset folder.
    if (e.nAudioEQType >= 2 && !item.eqPresetName.isEmpty())
        w.memberText("AudioEQName", item.eqPresetName);
    static const char* const kBands[10] = {"Custom31",   "Custom63",   "Custom125",  "Custom250",
                                           "Custom500",  "Custom1000", "Custom2000", "Custom4000",
                                           "Custom8000", "Custom16000"};
    w.key("AudioEQData");
    w.beginObject();
    for (int i = 0; i < 10; ++i)
        w.member(kBands[i],
                 RoundHalfEven(static_cast<long double>(i < item.eqGains.size() ? item.eqGains[i] : 0.0f) *
                               100.0L));
    w.endObject();
    w.memberBool("UseNsLevel", e.bUseNsLevel != 0);
    w.member("AudioNsLevel", e.nAudioNsLevel);
    w.memberBool("HFlip", e.bHFlip != 0);
    w.memberBool("VFlip", e.bVFlip != 0);
    w.memberBool("ReversePlay", e.bReversePlay != 0);
    w.memberBool("Mute", e.bMute != 0);
    w.memberBool("SplitAudio", e.bSplitAudio != 0);
    w.member("Brightness", e.nBrightness);
    w.member("Saturation", e.nSaturation);
    w.member("Contrast", e.nContrast);
    w.member("WhiteBalance", e.nWhiteBalance);
    w.member("Sharp", e.nSharp);
    w.member("Vignette", e.nVignette);
    w.member("MediaBlend", e.nMediaBlend);
    w.memberText("MediaMask", PackNetAndProgram(e.strMediaMask, folders));
    const bool clipTrack = trackType == kTypeVideo || trackType == kTypePictureInVideo;
    const bool keyTrack = clipTrack || trackType == kTypeAnimation;
    if (clipTrack) {
        const TMediaAnimationInfo& m = e.MediaAnimationInfo;
        w.member("EndAnimation", m.nEndAnimation);
        w.member("MA_StartTime", m.nStartTime);
        w.member("MA_Duration", m.nDuration);
        w.memberText("MA_Config", PackNetOnly(m.strConfig, folders));
    }
    if (keyTrack && !item.keyFrames.isEmpty()) {
        w.key("KeyFrame");
        w.beginArray();
        for (const ProjectKeyFrame& k : item.keyFrames) {
            w.beginObject();
            w.member("StartTime", k.startTime);
            w.member("Scale", k.scale);
            w.memberReal("Angle", k.angle);
            w.memberReal("Alpha", k.alpha);
            w.memberReal("LeftOffset", k.leftOffset);
            w.memberReal("TopOffset", k.topOffset);
            w.memberReal5("Left", k.rtShow.Left);
            w.memberReal5("Top", k.rtShow.Top);
            w.memberReal5("Right", k.rtShow.Right);
            w.memberReal5("Bottom", k.rtShow.Bottom);
            w.endObject();
        }
        w.endArray();
    }
    if (keyTrack) {
        const TChromaKeyInfo& c = e.ChromaKeyInfo;
        w.memberBool("ChromaKey_Enabled", c.bEnabled != 0);
        w.memberBool("EdgeSizeMode", c.bEdgeSizeMode != 0);
        w.member("ChromaKey_Color", int64_t(c.clrChromaKey));
        w.member("AlphaLower", c.nAlphaLower);
        w.member("AlphaUpper", c.nAlphaUpper);
        w.member("EdgeSize", c.nEdgeSize);
    }
    w.member("BeautyBlur", e.nBeautyBlur);
    w.member("BeautyBright", e.nBeautyBright);
    w.member("BeautyTone", e.nBeautyTone);
    w.member("BeautyThinFace", e.nBeautyThinFace);
    w.member("BeautyBigEye", e.nBeautyBigEye);
    w.member("CutStartTime", e.nCutStartTime);
    w.member("CutEndTime", e.nCutEndTime);
    w.memberReal5("FadeIn", e.fFadeIn);
    w.memberReal5("FadeOut", e.fFadeOut);
    w.memberReal5("Volume", e.fVolume);
    w.memberReal5("Speed", e.fSpeed);
    w.memberReal5("VideoTransparency", e.fTransparency);
    writeRect(w, "rcCrop", e.rcCrop);
    writeRect(w, "rcMediaPos", item.mediaPos);
    if (item.trans) {
        const ProjectTransition& t = *item.trans;
        w.key("Trans");
        w.beginObject();
        w.memberText("TransFile", PackNetOnly(t.file, folders));
        w.memberText("TransCover", PackNetOnly(t.cover, folders));
        w.memberText("strDisplayText", t.displayText);
        w.memberText("strMaterialType", t.materialType);
        w.member("StartTimeLine", t.start);
        w.member("EndTimeLine", t.end);
        w.endObject();
    }
    if (!item.scales.isEmpty()) {
        w.key("Scale");
        w.beginArray();
        for (const ProjectScale& s : item.scales) {
            w.beginObject();
            w.member("StartTimeLine", s.start);
            w.member("EndTimeLine", s.end);
            w.memberReal5("Left", s.rect.Left);
            w.memberReal5("Top", s.rect.Top);
            w.memberReal5("Right", s.rect.Right);
            w.memberReal5("Bottom", s.rect.Bottom);
            w.endObject();
        }
        w.endArray();
    }
    if (item.materialType == kTypeText && !item.texts.isEmpty()) {
        w.key("TextParam");
        w.beginArray();
        for (const ProjectText& t : item.texts)
            writeText(w, t);
        w.endArray();
        if (!item.subtitleStyle.isEmpty())
            w.memberText("subtitlestyle", PackNetAndProgram(item.subtitleStyle, folders));
    }
    if (!e.arrRcMosaic.isEmpty()) {
        w.key("MosaicList");
        w.beginArray();
        for (const SLIDE_RECT& rc : e.arrRcMosaic)
            writeRect(w, nullptr, rc);
        w.endArray();
    }
    if (!e.arrRcDelogo.isEmpty()) {
        w.key("DelogoList");
        w.beginArray();
        for (const SLIDE_RECT& rc : e.arrRcDelogo)
            writeRect(w, nullptr, rc);
        w.endArray();
    }
    w.endObject();
}

} // namespace

QByteArray WriteProjectBytes(const ProjectDocument& doc, const PathFolders& folders, bool packPaths) {
    const ProjectSettings& s = doc.settings;
    JsonWriter w;
    w.beginObject();
    w.memberText("ProjectVer", s.productVersion);
    w.member("ScreenWidth", s.screenWidth);
    w.member("ScreenHeight", s.screenHeight);
    w.member("OutputWidth", s.outputWidth);
    w.member("OutputHeight", s.outputHeight);
    w.memberText("OutputExt", s.outputExt);
    w.memberText("OpenGLVer", s.openGLVersion);
    w.memberText("DisplayDevice", s.displayDevices);
    w.memberText("OperatingSystem", s.operatingSystem);
    w.member("AspectRation", s.aspectRatio);
    if (s.aspectRatio == -1) {
        w.member("CustomWidth", s.customWidth);
        w.member("CustomHeight", s.customHeight);
        w.member("CustomFrameRate", s.customFrameRate);
        w.member("CustomVideoRate", s.customVideoRate);
    }
    w.memberBool("KeepAskFrameSize", s.keepAskFrameSize);
    w.member("TotalTime", s.totalTime);
    w.member("SeekTime", s.seekTime);
    w.member("TimeZoom", s.timeZoom);
    QString voiceKey;
    if (!s.textToVoiceFile.isEmpty())
        voiceKey = QFileInfo(s.textToVoiceFile).fileName();
    if (!s.textToVideoFile.isEmpty())
        voiceKey = s.textToVideoFile;
    if (!voiceKey.isEmpty())
        w.memberText("Text2VoiceFileName", voiceKey);
    if (!s.textToVideoTitle.isEmpty())
        w.memberText("Text2VoiceTitle", s.textToVideoTitle);
    w.member("AduioTextCount", doc.trackCount(kTypeTextAudio));
    w.member("TextCount", doc.trackCount(kTypeText));
    w.member("FilterCount", doc.trackCount(kTypeFilter));
    w.member("VideoEffectCount", doc.trackCount(kTypeVideoEffect));
    w.member("OverlayCount", doc.trackCount(kTypeOverlay));
    w.member("MusicCount", doc.trackCount(kTypeMusic));
    w.member("RecordAudioCount", doc.trackCount(kTypeRecordAudio));
    w.member("PictureInVideoCount", doc.trackCount(kTypePictureInVideo));
    w.member("AnimationCount", doc.trackCount(kTypeAnimation));
    w.key("TimeLine");
    w.beginArray();
    for (int r = doc.tracks.size() - 1; r >= 0; --r) {
        const ProjectTrack& t = doc.tracks[r];
        if (t.items.isEmpty())
            continue;
        int lineIndex = 0;
        for (int k = 0; k < r; ++k)
            lineIndex += doc.tracks[k].type == t.type ? 1 : 0;
        w.beginObject();
        w.member("LineType", t.type);
        w.member("LineIndex", lineIndex);
        w.memberBool("Used", t.used);
        w.memberBool("Locked", t.locked);
        w.memberBool("Mute", t.mute);
        w.key("MaterialList");
        w.beginArray();
        for (const ProjectItem& item : t.items)
            writeItem(w, item, t.type, folders, packPaths);
        w.endArray();
        w.endObject();
    }
    w.endArray();
    w.endObject();
    return w.bytes();
}

} // namespace pj
