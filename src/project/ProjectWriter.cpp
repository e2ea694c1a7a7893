/*
 * Turns a project snapshot into the JSON bytes of a project file. WriteProjectBytes writes the
 * settings and track counts, then walks the tracks and passes their items to writeItem, which in
 * turn calls writeText for the texts of a text item. All of them append to one JsonWriter, so the
 * order of the calls is the order in the file, and each begin needs its matching end. In the
 * compact form, Members compares values with a default-constructed item or text and leaves out
 * those that are equal.
 */
#include "project/ProjectWriter.h"

#include "project/ProjectJsonWriter.h"
#include "project/ProjectPaths.h"

#include <QFileInfo>

namespace pj {

// Tracks without items count too, although WriteProjectBytes leaves them out of the track list.
int ProjectDocument::trackCount(int type) const {
    int n = 0;
    for (const ProjectTrack& t : tracks)
        n += t.type == type ? 1 : 0;
    return n;
}

namespace {

// A null name writes the bare object, as the elements of an array need; with a name the same
// object becomes a member of the enclosing one.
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

// Stops at the first zero or at capacity, so a buffer filled to its end without a terminator is
// not read past. chars must point to at least capacity units.
QString fixedText(const char16_t* chars, int capacity) {
    int n = 0;
    while (n < capacity && chars[n] != 0)
        ++n;
    return QString::fromUtf16(chars, n);
}

// What a reader starts from before it reads an item or a text: a member holding this value may be
// left out of a compact file (the reader leaves a missing member at it).
const ProjectItem& readerItem() {
    // Built on the first call and only read afterwards. The compact form relies on these defaults
    // matching what a reader starts from: changing a default in ProjectItem changes what existing
    // compact files mean where that member is missing.
    static const ProjectItem item;
    return item;
}
const ProjectText& readerText() {
    static const ProjectText text;
    return text;
}

// Compares exactly, with no tolerance: a rectangle that is off by a tiny fraction counts as
// different and is written.
bool sameRect(const SLIDE_RECT& a, const SLIDE_RECT& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// Writes a member unless the file is compact and the value is the one a reader starts from.
struct Members {
    // Held by reference, so the JsonWriter must outlive this helper; both live within one
    // writeItem or writeText call.
    JsonWriter& w;
    bool compact;
    // The full form keeps everything. Written as not-equal through ==, a NaN also counts as
    // different from its start and is kept.
    template <typename T, typename D> bool keep(const T& v, const D& start) const {
        return !compact || !(v == start);
    }
    void integer(const char* name, int64_t v, int64_t start) const {
        if (keep(v, start))
            w.member(name, v);
    }
    void flag(const char* name, bool v, bool start) const {
        if (keep(v, start))
            w.memberBool(name, v);
    }
    void colour(const char* name, uint32_t v, uint32_t start) const {
        if (keep(v, start))
            w.memberColour(name, v);
    }
    void real(const char* name, double v, double start) const {
        if (keep(v, start))
            w.memberReal(name, v);
    }
    void real5(const char* name, double v, double start) const {
        if (keep(v, start))
            w.memberReal5(name, v);
    }
    // Takes no start value: empty stands for it. It therefore suits members that a reader starts
    // as empty texts.
    void text(const char* name, const QString& v) const {
        if (!compact || !v.isEmpty())
            w.memberText(name, v);
    }
    void rect(const char* name, const SLIDE_RECT& v, const SLIDE_RECT& start) const {
        if (!compact || !sameRect(v, start))
            writeRect(w, name, v);
    }
};

void writeText(JsonWriter& w, const ProjectText& t, bool compact) {
    const TTextParam& p = t.TextParam;
    const ProjectText& s = readerText();
    // p and q are the same struct, once from this text and once from a fresh one. Every line below
    // must name the same field on both sides, or a compact file could drop a value that a reader
    // cannot restore.
    const TTextParam& q = s.TextParam;
    const Members m{w, compact};
    w.beginObject();
    // Both sides are reduced to bool first, so any two nonzero flags compare as equal.
    m.flag("IsEdit", t.bEdit != 0, s.bEdit != 0);
    m.rect("rcTextPos", t.rcPos, s.rcPos);
    m.integer("Animation", t.nAnimation, s.nAnimation);
    m.integer("TextAngle", t.nAngle, s.nAngle);
    m.integer("TextType", p.nType, q.nType);
    m.real5("MotionTime", p.dbMotionTime, q.dbMotionTime);
    m.real5("DelayTime", p.dbDelayTime, q.dbDelayTime);
    m.real5("Duration", p.dbDuration, q.dbDuration);
    m.text("Text", p.strText);
    // 64 is the capacity handed to fixedText and must not exceed the length of szFontName.
    m.text("FontName", fixedText(p.szFontName, 64));
    m.colour("TextColor", p.clrText, q.clrText);
    m.integer("FontSize", p.nFontSize, q.nFontSize);
    m.real5("Transpancy", p.dbTranspancy, q.dbTranspancy);
    m.integer("StrokeSize", p.nStrokeSize, q.nStrokeSize);
    m.colour("StrokeColor", p.clrStroke, q.clrStroke);
    m.integer("Shadow", p.nShadow, q.nShadow);
    m.colour("ShadowColor", p.clrShadow, q.clrShadow);
    m.integer("TextAlignment", p.nAlignment, q.nAlignment);
    m.integer("vertical", p.nVertical, q.nVertical);
    m.integer("Bold", p.nBold, q.nBold);
    m.integer("Italic", p.nItalic, q.nItalic);
    m.integer("UnderLine", p.nUnderLine, q.nUnderLine);
    m.integer("EnableBkColor", p.nEnableBkColor, q.nEnableBkColor);
    m.colour("clrBack", p.clrBack, q.clrBack);
    m.colour("clrRect", p.clrRect, q.clrRect);
    m.real("BackClrTranspancy", p.dbBackClrTranspancy, q.dbBackClrTranspancy);
    m.real("FadeInTime", p.dbFadeInTime, q.dbFadeInTime);
    m.real("FadeOutTime", p.dbFadeOutTime, q.dbFadeOutTime);
    w.endObject();
}

// trackType is the type of the track that holds the item, not the item's own materialType; it
// decides whether the animation, keyframe and chroma key members are written. Calls through w
// write in both forms, calls through m may be skipped in the compact one.
void writeItem(JsonWriter& w, const ProjectItem& item, int trackType, const PathFolders& folders,
               bool packPaths, bool compact) {
    const TVideoItem& v = item.video;
    const TAddVideoInfo& a = item.media;
    const TVideoEditInfo& e = item.edit;
    const ProjectItem& s = readerItem();
    const Members m{w, compact};
    w.beginObject();
    // The members every reader requires, and those whose absence makes a reader look again
    // (the audio track), stay in every form.
    w.memberText("FilePath", PackMaterialPath(a.strPath, item.fromNet, packPaths, folders));
    w.memberText("MaterialPath", PackMaterialPath(item.materialPath, item.fromNet, packPaths, folders));
    m.text("MaterialCover", PackMaterialPath(v.strCover, item.fromNet, packPaths, folders));
    w.memberBool("IsImage", a.bImage != 0);
    w.memberBool("IsAudio", a.bAudio != 0);
    w.member("TotalTime", a.nTotalTime);
    m.integer("Width", a.nWidth, s.media.nWidth);
    m.integer("Height", a.nHeight, s.media.nHeight);
    w.memberBool("HasAudioTrack", a.bHasAudioTrack != 0);
    m.real("VideoAspect", a.dbAspect, s.media.dbAspect);
    m.text("strDisplayText", item.displayText);
    m.text("strMaterialType", item.materialTypeText);
    w.member("FileType", v.nFileType);
    w.member("StartTimeLine", v.nStartTimeLine);
    w.member("EndTimeLine", v.nEndTimeLine);
    w.member("StartCutTime", v.nStartCutTime);
    // An end cut of 0 counts as not set and is replaced by the item's length on the timeline: with
    // a start of 2000 and an end of 7000 the file gets 5000.
    w.member("EndCutTime", v.nEndCutTime != 0 ? v.nEndCutTime : v.nEndTimeLine - v.nStartTimeLine);
    m.flag("IsEdit", e.bEdit != 0, s.edit.bEdit != 0);
    w.member("MaterialType", item.materialType);
    m.text("ReverseFile", e.strReverseFile);
    m.integer("Angle", e.nAngle, s.edit.nAngle);
    m.integer("bkType", e.nBkType, s.edit.nBkType);
    m.integer("bkColor", e.nBkColor, s.edit.nBkColor);
    m.text("bkImage", e.strBKImage);
    m.integer("AudioEffect", e.nAudioEffect, s.edit.nAudioEffect);
    m.integer("AudioEQType", e.nAudioEQType, s.edit.nAudioEQType);
    // A preset is found again by its name: the list's order follows the preset folder.
    if (e.nAudioEQType >= 2 && !item.eqPresetName.isEmpty())
        w.memberText("AudioEQName", item.eqPresetName);
    // The position in this list ties a name to its gain: kBands[i] is written with eqGains[i], so
    // the order must follow that array.
    static const char* const kBands[10] = {"Custom31",   "Custom63",   "Custom125",  "Custom250",
                                           "Custom500",  "Custom1000", "Custom2000", "Custom4000",
                                           "Custom8000", "Custom16000"};
    int64_t bands[10];
    bool flat = true;
    for (int i = 0; i < 10; ++i) {
        // Gains are stored as whole hundredths, so 1.5 becomes 150. Bands beyond the end of a
        // short eqGains count as 0, which lets an empty list through.
        bands[i] = RoundHalfEven(static_cast<long double>(i < item.eqGains.size() ? item.eqGains[i] : 0.0f) *
                                 100.0L);
        // Tests the rounded number, not the gain: 0.001 rounds to 0 and still leaves the equalizer
        // flat.
        flat = flat && bands[i] == 0;
    }
    // A reader starts from no gain in every band.
    if (!compact || !flat) {
        // The bands go out together or not at all; one nonzero band brings all ten, zeros
        // included.
        w.key("AudioEQData");
        w.beginObject();
        for (int i = 0; i < 10; ++i)
            w.member(kBands[i], bands[i]);
        w.endObject();
    }
    m.flag("UseNsLevel", e.bUseNsLevel != 0, s.edit.bUseNsLevel != 0);
    m.integer("AudioNsLevel", e.nAudioNsLevel, s.edit.nAudioNsLevel);
    m.flag("HFlip", e.bHFlip != 0, s.edit.bHFlip != 0);
    m.flag("VFlip", e.bVFlip != 0, s.edit.bVFlip != 0);
    m.flag("ReversePlay", e.bReversePlay != 0, s.edit.bReversePlay != 0);
    m.flag("Mute", e.bMute != 0, s.edit.bMute != 0);
    m.flag("SplitAudio", e.bSplitAudio != 0, s.edit.bSplitAudio != 0);
    m.integer("Brightness", e.nBrightness, s.edit.nBrightness);
    m.integer("Saturation", e.nSaturation, s.edit.nSaturation);
    m.integer("Contrast", e.nContrast, s.edit.nContrast);
    m.integer("WhiteBalance", e.nWhiteBalance, s.edit.nWhiteBalance);
    m.integer("Sharp", e.nSharp, s.edit.nSharp);
    m.integer("Vignette", e.nVignette, s.edit.nVignette);
    m.integer("MediaBlend", e.nMediaBlend, s.edit.nMediaBlend);
    m.text("MediaMask", PackNetAndProgram(e.strMediaMask, folders));
    const bool clipTrack = trackType == kTypeVideo || trackType == kTypePictureInVideo;
    // Animation tracks take keyframes and chroma key like the clip tracks, but not the media
    // animation members.
    const bool keyTrack = clipTrack || trackType == kTypeAnimation;
    if (clipTrack) {
        // This m hides the Members helper inside the block, so the four members go through w and
        // are written in both forms.
        const TMediaAnimationInfo& m = e.MediaAnimationInfo;
        w.member("EndAnimation", m.nEndAnimation);
        w.member("MA_StartTime", m.nStartTime);
        w.member("MA_Duration", m.nDuration);
        w.memberText("MA_Config", PackNetOnly(m.strConfig, folders));
    }
    // Keyframes of an item on another kind of track are not written, and an empty list leaves out
    // the key even in the full form.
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
            // The rectangle's sides sit directly in the keyframe's object, unlike rcMediaPos,
            // which is an object of its own.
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
        // Written even while the chroma key is off, so its colour and limits survive a save and
        // come back when it is switched on again.
        w.memberBool("ChromaKey_Enabled", c.bEnabled != 0);
        w.memberBool("EdgeSizeMode", c.bEdgeSizeMode != 0);
        w.member("ChromaKey_Color", int64_t(c.clrChromaKey));
        w.member("AlphaLower", c.nAlphaLower);
        w.member("AlphaUpper", c.nAlphaUpper);
        w.member("EdgeSize", c.nEdgeSize);
    }
    m.integer("BeautyBlur", e.nBeautyBlur, s.edit.nBeautyBlur);
    m.integer("BeautyBright", e.nBeautyBright, s.edit.nBeautyBright);
    m.integer("BeautyTone", e.nBeautyTone, s.edit.nBeautyTone);
    m.integer("BeautyThinFace", e.nBeautyThinFace, s.edit.nBeautyThinFace);
    m.integer("BeautyBigEye", e.nBeautyBigEye, s.edit.nBeautyBigEye);
    m.integer("CutStartTime", e.nCutStartTime, s.edit.nCutStartTime);
    m.integer("CutEndTime", e.nCutEndTime, s.edit.nCutEndTime);
    m.real5("FadeIn", e.fFadeIn, s.edit.fFadeIn);
    m.real5("FadeOut", e.fFadeOut, s.edit.fFadeOut);
    m.real5("Volume", e.fVolume, s.edit.fVolume);
    m.real5("Speed", e.fSpeed, s.edit.fSpeed);
    m.real5("VideoTransparency", e.fTransparency, s.edit.fTransparency);
    m.rect("rcCrop", e.rcCrop, s.edit.rcCrop);
    m.rect("rcMediaPos", item.mediaPos, s.mediaPos);
    // SnapshotTimeline sets a transition only when the clip has a visible one. Its members are
    // written in full in both forms.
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
        // Here s is the scale item and hides the reader's defaults of the same name; nothing in
        // this loop may be compared with them.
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
    // Texts held by an item of another material type are not written.
    if (item.materialType == kTypeText && !item.texts.isEmpty()) {
        w.key("TextParam");
        w.beginArray();
        for (const ProjectText& t : item.texts)
            writeText(w, t, compact);
        w.endArray();
        // Nested under the texts, so a style on an item without texts is not written.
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

// The form reaches only items and their texts; the settings, counts and track members are the same
// in both.
QByteArray WriteProjectBytes(const ProjectDocument& doc, const PathFolders& folders, bool packPaths,
                             ProjectForm form) {
    const bool compact = form == ProjectForm::Compact;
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
    // The custom size and rates belong to ratio -1. With another ratio they are left out, so a
    // save does not preserve them.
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
    // Two sources share one key, and the later assignment wins: with both set, textToVideoFile is
    // written. The voice file is cut to its name, "voices/a.mp3" to "a.mp3", while the video file
    // is written as it stands.
    QString voiceKey;
    if (!s.textToVoiceFile.isEmpty())
        voiceKey = QFileInfo(s.textToVoiceFile).fileName();
    if (!s.textToVideoFile.isEmpty())
        voiceKey = s.textToVideoFile;
    if (!voiceKey.isEmpty())
        w.memberText("Text2VoiceFileName", voiceKey);
    if (!s.textToVideoTitle.isEmpty())
        w.memberText("Text2VoiceTitle", s.textToVideoTitle);
    // These counts include empty tracks: three filter tracks, one without items, give a
    // FilterCount of 3 but two entries in TimeLine. Tracks of kTypeVideo get no count here.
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
    // Runs from the last track to the first, so the file lists the bottom row first. The signed
    // index lets the loop end below 0 and skips an empty list.
    for (int r = doc.tracks.size() - 1; r >= 0; --r) {
        const ProjectTrack& t = doc.tracks[r];
        if (t.items.isEmpty())
            continue;
        // Numbers the track among those of its type, counted from the top of the snapshot and
        // including empty ones. For filter, text, filter, the last track is written first with
        // LineIndex 1 and the first one last with 0. A gap in the numbers therefore marks an empty
        // track that was skipped.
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
            writeItem(w, item, t.type, folders, packPaths, compact);
        w.endArray();
        w.endObject();
    }
    w.endArray();
    w.endObject();
    return w.bytes();
}

} // namespace pj
