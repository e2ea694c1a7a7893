#include "project/ProjectReader.h"

#include "widgets/FormSupport.h"

#include "core/FolderUtils.h"
#include "core/JsonNumber.h"
#include "core/Log.h"
#include "project/ProjectJsonTree.h"
#include "project/ProjectJsonWriter.h"
#include "project/ProjectPaths.h"
#include "project/ProjectSystemTexts.h"
#include "project/ProjectVersion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QStringDecoder>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace pj {

namespace {

// ---- typed look-ups: a missing key, or one of another JSON type, leaves the value ----

// The first number of the file that lies beyond its field's type. A file holding one is not
// ours (our writer never produces it): it is refused with this reason rather than read with
// values clamped to the ends of their types, which later arithmetic would overflow.
thread_local QString* t_numberProblem = nullptr;

template <typename T> bool getNumber(const JsonObject& o, const char* key, T& out) {
    const QJsonValue v = o.value(key).toNumber();
    const jsonnum::Fit fit = jsonnum::ReadJsonNumber(v, out);
    if (fit == jsonnum::Fit::Clamped && t_numberProblem && t_numberProblem->isEmpty())
        *t_numberProblem = jsonnum::NumberRangeReason(QLatin1String(key), v);
    return fit != jsonnum::Fit::NotANumber;
}

bool getInt(const JsonObject& o, const char* key, int32_t& out) {
    return getNumber(o, key, out);
}
bool getColour(const JsonObject& o, const char* key, uint32_t& out) {
    int64_t wide = 0;
    if (!getNumber(o, key, wide))
        return false;
    out = uint32_t(wide); // colours are stored as their 32 bits, negative ones too
    return true;
}
bool getTime(const JsonObject& o, const char* key, int64_t& out) {
    return getNumber(o, key, out);
}
bool getBool(const JsonObject& o, const char* key, LongBool& out) {
    const JsonValue v = o.value(key);
    if (!v.isBool())
        return false;
    out = v.toBool() ? kTrue : 0;
    return true;
}
bool getFlag(const JsonObject& o, const char* key, bool& out) {
    const JsonValue v = o.value(key);
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}
bool getReal(const JsonObject& o, const char* key, double& out) {
    return getNumber(o, key, out);
}
bool getFloat(const JsonObject& o, const char* key, float& out) {
    return getNumber(o, key, out);
}
bool getText(const JsonObject& o, const char* key, QString& out) {
    const JsonValue v = o.value(key);
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}
bool has(const JsonObject& o, const char* key) {
    return o.contains(key);
}

void readRectSides(const JsonObject& o, SLIDE_RECT& rc) {
    getFloat(o, "Left", rc.Left);
    getFloat(o, "Top", rc.Top);
    getFloat(o, "Right", rc.Right);
    getFloat(o, "Bottom", rc.Bottom);
}
void readRect(const JsonObject& o, const char* key, SLIDE_RECT& rc) {
    const JsonValue v = o.value(key);
    if (v.isObject())
        readRectSides(v.toObject(), rc);
}
QList<SLIDE_RECT> readRectList(const JsonObject& o, const char* key) {
    QList<SLIDE_RECT> list;
    const JsonArray a = o.value(key).toArray();
    for (const JsonValue& v : a) {
        SLIDE_RECT rc = {0, 0, 0, 0};
        readRectSides(v.toObject(), rc);
        list.append(rc);
    }
    return list;
}

void copyFixed(const QString& text, char16_t* dest, int capacity) {
    const int n = std::min<int>(text.size(), capacity - 1);
    std::fill(dest, dest + capacity, char16_t(0));
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, dest);
}

ProjectText readText(const JsonObject& o) {
    ProjectText t;
    TTextParam& p = t.TextParam;
    getBool(o, "IsEdit", t.bEdit);
    readRect(o, "rcTextPos", t.rcPos);
    if (getInt(o, "Animation", t.nAnimation))
        p.nMotion = t.nAnimation;
    getInt(o, "TextAngle", t.nAngle);
    int32_t i = 0;
    uint32_t c = 0;
    double d = 0;
    QString s;
#define PJ_INT(key, field)                                                                                   \
    if (getInt(o, key, i))                                                                                   \
        p.field = i;
#define PJ_COLOUR(key, field)                                                                                \
    if (getColour(o, key, c))                                                                                \
        p.field = c;
#define PJ_REAL(key, field)                                                                                  \
    if (getReal(o, key, d))                                                                                  \
        p.field = d;
    PJ_INT("TextType", nType)
    PJ_REAL("MotionTime", dbMotionTime)
    PJ_REAL("DelayTime", dbDelayTime)
    PJ_REAL("Duration", dbDuration)
    if (getText(o, "Text", s))
        SetTextParamText(p, s);
    if (getText(o, "FontName", s))
        copyFixed(s, p.szFontName, 64);
    PJ_COLOUR("TextColor", clrText)
    PJ_INT("FontSize", nFontSize)
    PJ_REAL("Transpancy", dbTranspancy)
    PJ_INT("StrokeSize", nStrokeSize)
    PJ_COLOUR("StrokeColor", clrStroke)
    PJ_INT("Shadow", nShadow)
    PJ_COLOUR("ShadowColor", clrShadow)
    PJ_INT("TextAlignment", nAlignment)
    PJ_INT("vertical", nVertical)
    PJ_INT("Bold", nBold)
    PJ_INT("Italic", nItalic)
    PJ_INT("UnderLine", nUnderLine)
    PJ_INT("EnableBkColor", nEnableBkColor)
    PJ_COLOUR("clrBack", clrBack)
    PJ_COLOUR("clrRect", clrRect)
    PJ_REAL("BackClrTranspancy", dbBackClrTranspancy)
    PJ_REAL("FadeInTime", dbFadeInTime)
    PJ_REAL("FadeOutTime", dbFadeOutTime)
#undef PJ_INT
#undef PJ_COLOUR
#undef PJ_REAL
    return t;
}

// A path still carrying its prefix was not resolved (it pointed outside its folder): missing.
bool fileExists(const QString& path) {
    return !path.isEmpty() && !HasPathPrefix(path) && QFileInfo(path).isFile();
}

// The first file of that name directly in the folder, case ignored; subfolders are not searched.
QString findFileInFolder(const QString& folder, const QString& name) {
    const QDir dir(folder);
    if (name.isEmpty() || !dir.exists())
        return {};
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return {};
}

// The rotation upgrade: the bounds of the rectangle turned about its centre, in pixels
// of a frame of the given aspect, back in fractions.
SLIDE_RECT rotatedBounds(const SLIDE_RECT& rc, double degrees, double aspect) {
    const double w = (rc.Right - rc.Left) * aspect, h = rc.Bottom - rc.Top;
    const double cx = (rc.Left + rc.Right) / 2.0 * aspect, cy = (rc.Top + rc.Bottom) / 2.0;
    const double a = qDegreesToRadians(degrees);
    const double bw = std::fabs(w * std::cos(a)) + std::fabs(h * std::sin(a));
    const double bh = std::fabs(w * std::sin(a)) + std::fabs(h * std::cos(a));
    return SLIDE_RECT{float((cx - bw / 2) / aspect), float(cy - bh / 2), float((cx + bw / 2) / aspect),
                      float(cy + bh / 2)};
}

double aspectOf(const ProjectSettings& s) {
    switch (s.aspectRatio) {
    case 1:
        return 9.0 / 16.0;
    case 2:
        return 4.0 / 3.0;
    case 3:
        return 1.0;
    case 4:
        return 3.0 / 4.0;
    case 5:
        return 6.0 / 7.0;
    case -1:
        return s.customHeight > 0 ? double(s.customWidth) / s.customHeight : 16.0 / 9.0;
    default:
        return 16.0 / 9.0;
    }
}

// The tracks being built, per type in creation order.
class TrackSet {
public:
    int count(int type) const { return m_tracks.value(type).size(); }
    void add(int type, int n) {
        QList<ProjectTrack>& list = m_tracks[type];
        for (int i = 0; i < n && list.size() < kMaxTracksPerType; ++i) {
            ProjectTrack t;
            t.type = type;
            list.append(t);
        }
    }
    // The index-th track of the type, creating missing ones (within the cap); null for -1.
    ProjectTrack* at(int type, int index) {
        if (index < 0)
            return nullptr;
        index = std::min(index, kMaxTracksPerType - 1);
        if (count(type) <= index)
            add(type, index + 1 - count(type));
        return &m_tracks[type][index];
    }
    // A track that has just taken an item. The file lists the tracks that hold items from the
    // bottom row up, so the order in which tracks are first filled, reversed, is the order the
    // user left the rows in.
    void noteFilled(const ProjectTrack* track) {
        for (auto it = m_tracks.cbegin(); it != m_tracks.cend(); ++it)
            for (int i = 0; i < it.value().size(); ++i)
                if (&it.value()[i] == track) {
                    const Key key{it.key(), i};
                    if (!m_filled.contains(key))
                        m_filled.append(key);
                    return;
                }
    }
    // Top to bottom: the tracks in the timeline's type order, except that the tracks holding
    // items stand in the order the file gives them, wherever the timeline lets the user arrange
    // rows (among the text-like and animation rows). Empty tracks keep their type's place.
    QList<ProjectTrack> rows() const {
        QList<int> types = m_tracks.keys();
        std::stable_sort(types.begin(), types.end(),
                         [](int a, int b) { return TrackRank(a) < TrackRank(b); });
        QList<Key> byType;
        for (int t : types)
            for (int i = 0; i < m_tracks.value(t).size(); ++i)
                byType.append({t, i});
        QList<Key> stood(m_filled.crbegin(), m_filled.crend());
        std::stable_sort(stood.begin(), stood.end(), [](const Key& a, const Key& b) {
            return arrangeBand(a.first) < arrangeBand(b.first);
        });
        QList<ProjectTrack> out;
        int next = 0;
        for (const Key& k : byType) {
            const Key& take = m_filled.contains(k) ? stood[next++] : k;
            out.append(m_tracks.value(take.first)[take.second]);
        }
        return out;
    }

private:
    using Key = QPair<int, int>; // type, index among the tracks of the type
    // Rows the user can put in any order among each other share a band; the bands keep the
    // type order (picture-in-picture rows above the main row, music below it).
    static int arrangeBand(int type) { return std::max(TrackRank(type), TrackRank(kTypeAnimation)); }
    QMap<int, QList<ProjectTrack>> m_tracks;
    QList<Key> m_filled;
};

int capCount(const JsonObject& root, const char* key, int fallback) {
    int32_t n = fallback;
    getInt(root, key, n);
    return std::clamp<int32_t>(n, 0, kMaxTracksPerType);
}

// Whether each path named by the file is a file on disk, asked once per read: the items of a large
// project mostly name a few media files, and each question costs a system call and its strings.
class FileChecks {
public:
    bool exists(const QString& path) {
        if (path.isEmpty())
            return false;
        auto it = m_known.constFind(path);
        if (it == m_known.cend())
            it = m_known.insert(path, fileExists(path));
        return it.value();
    }
    // A wait for an online material may have brought a missing file: asked again next time.
    void forgetMissing(const QString& path) {
        if (auto it = m_known.find(path); it != m_known.end() && !it.value())
            m_known.erase(it);
    }

private:
    QHash<QString, bool> m_known;
};

struct ItemContext {
    const LoadEnvironment& env;
    const PathFolders& folders;
    int32_t version;
    bool ownFile;        // written by this program: its rectangles need no rotation conversion
    int lineType;        // the entry's LineType (5 read as 4)
    int lineIndex;       // clamped
    ProjectTrack* track; // T
    TrackSet& tracks;
    double aspect;
    FileChecks& files;
};

// A material path after the prefix step and the fallbacks for moved files.
QString resolveMaterial(const QString& value, int trackType, const PathFolders& folders, FileChecks& files) {
    QString path = ResolvePath(value, folders, true);
    if (!HasPathPrefix(value) && !files.exists(path) &&
        (trackType == kTypeVideo || trackType == kTypePictureInVideo || trackType == kTypeMusic)) {
        const QString found =
            findFileInFolder(folders.projectDir + QStringLiteral("Material/"), QFileInfo(path).fileName());
        if (!found.isEmpty())
            path = found;
    }
    if (trackType == kTypeTextAudio && !files.exists(path))
        path = folders.programDir + QStringLiteral("TextStyle/") + QFileInfo(path).fileName();
    return path;
}

// Builds one item; returns the track it goes to, or null when the entry is skipped.
ProjectTrack* readItem(const JsonObject& o, ItemContext& c, ProjectItem& item) {
    for (const char* required :
         {"FilePath", "MaterialPath", "IsImage", "IsAudio", "TotalTime", "FileType", "StartTimeLine",
          "EndTimeLine", "StartCutTime", "EndCutTime", "MaterialType"})
        if (!has(o, required))
            return nullptr;
    ProjectTrack* track = c.track;
    TVideoItem& v = item.video;
    TAddVideoInfo& a = item.media;
    TVideoEditInfo& e = item.edit;

    QString raw;
    getText(o, "FilePath", raw);
    item.fromNet = raw.startsWith('*') || raw.startsWith('|');
    a.strPath = resolveMaterial(raw, c.lineType, c.folders, c.files);
    getText(o, "strDisplayText", item.displayText);
    getText(o, "strMaterialType", item.materialTypeText);
    if (getText(o, "subtitlestyle", raw))
        item.subtitleStyle = ResolvePath(raw, c.folders, false);
    getBool(o, "IsImage", a.bImage);
    getBool(o, "IsAudio", a.bAudio);
    getTime(o, "TotalTime", a.nTotalTime);
    getInt(o, "Width", a.nWidth);
    getInt(o, "Height", a.nHeight);
    const bool clipEntry = c.lineType == kTypeVideo || c.lineType == kTypePictureInVideo;
    bool probed = false;
    auto probe = [&] {
        if (!probed && c.env.probe && c.files.exists(a.strPath))
            c.env.probe(a.strPath, a);
        probed = true;
    };
    if (!getBool(o, "HasAudioTrack", a.bHasAudioTrack) && clipEntry)
        probe();
    getReal(o, "VideoAspect", a.dbAspect);
    if (!a.bAudio && (a.dbAspect <= 0 || a.nHeight < 1 || a.nWidth < 1) && clipEntry)
        probe();

    getInt(o, "FileType", v.nFileType);
    const bool effectUpgrade = NeedsEffectUpgrade(c.version) && v.nFileType == kTypeVideoEffect;
    auto moveTo = [&](int type) {
        ProjectTrack* moved = c.tracks.at(type, c.lineIndex);
        moved->used = c.track->used;
        moved->locked = c.track->locked;
        moved->mute = c.track->mute;
        return moved;
    };
    if (effectUpgrade)
        track = moveTo(kTypeVideoEffect);
    getTime(o, "StartTimeLine", v.nStartTimeLine);
    getTime(o, "EndTimeLine", v.nEndTimeLine);
    getTime(o, "StartCutTime", v.nStartCutTime);
    getTime(o, "EndCutTime", v.nEndCutTime);
    v.nTotalTime = a.nTotalTime;
    if (v.nEndTimeLine < 0) {
        if (track->type == kTypeVideo || track->type == kTypePictureInVideo)
            v.nEndTimeLine = v.nStartTimeLine + v.nEndCutTime - v.nStartCutTime;
        else
            v.nEndTimeLine = v.nStartTimeLine + 5000000;
    }
    if (getText(o, "MaterialCover", raw)) {
        const QString cover = ResolvePath(raw, c.folders, true);
        // Both records carry the cover, as in an item just added from its tile: the timeline
        // block draws its picture from the media record.
        if (c.files.exists(cover)) {
            v.strCover = cover;
            a.strCover = cover;
        }
    }
    getText(o, "MaterialPath", raw);
    item.materialPath = resolveMaterial(raw, track->type, c.folders, c.files);
    getInt(o, "MaterialType", item.materialType);

    track = c.track;
    if (effectUpgrade)
        track = moveTo(kTypeVideoEffect);
    if (NeedsStickerUpgrade(c.version) && v.nFileType == kTypePictureInVideo &&
        item.materialPath.contains(QStringLiteral("Sticker"))) {
        track = moveTo(kTypeAnimation);
        item.materialType = kTypeAnimation;
        v.nFileType = kTypeAnimation;
    }
    if (c.env.waitForNetMaterial) {
        c.env.waitForNetMaterial(item.materialPath, track->type, item.materialType);
        c.files.forgetMissing(item.materialPath);
    }

    double speed = 1;
    getReal(o, "Speed", speed);
    if (speed == 0 || !std::isfinite(speed))
        speed = 1;
    e.fSpeed = speed;
    // Older files stored cut times on the sped-up scale; one division brings them back
    // into the source.
    if (speed != 1 && a.nTotalTime > 0 && (v.nStartCutTime > a.nTotalTime || v.nEndCutTime > a.nTotalTime)) {
        v.nStartCutTime = RoundHalfEven(static_cast<long double>(v.nStartCutTime) / speed);
        v.nEndCutTime = RoundHalfEven(static_cast<long double>(v.nEndCutTime) / speed);
    }
    v.bImage = a.bImage;
    v.bAudio = a.bAudio;
    v.nWidth = a.nWidth;
    v.nHeight = a.nHeight;
    v.strPath = a.strPath;
    item.offline = !c.files.exists(item.materialPath);

    getBool(o, "IsEdit", e.bEdit);
    getText(o, "ReverseFile", e.strReverseFile);
    getInt(o, "Angle", e.nAngle);
    getBool(o, "HFlip", e.bHFlip);
    getBool(o, "VFlip", e.bVFlip);
    getBool(o, "ReversePlay", e.bReversePlay);
    getBool(o, "Mute", e.bMute);
    if (track->mute)
        e.bMute = kTrue;
    getBool(o, "SplitAudio", e.bSplitAudio);
    getInt(o, "Brightness", e.nBrightness);
    getInt(o, "WhiteBalance", e.nWhiteBalance);
    getInt(o, "Sharp", e.nSharp);
    getInt(o, "Vignette", e.nVignette);
    getInt(o, "MediaBlend", e.nMediaBlend);
    if (getText(o, "MediaMask", raw))
        e.strMediaMask = ResolvePath(raw, c.folders, false);
    getInt(o, "BeautyBlur", e.nBeautyBlur);
    getInt(o, "BeautyBright", e.nBeautyBright);
    getInt(o, "BeautyTone", e.nBeautyTone);
    getInt(o, "BeautyThinFace", e.nBeautyThinFace);
    getInt(o, "BeautyBigEye", e.nBeautyBigEye);
    getInt(o, "bkType", e.nBkType);
    getInt(o, "bkColor", e.nBkColor);
    getInt(o, "AudioEffect", e.nAudioEffect);
    getInt(o, "AudioEQType", e.nAudioEQType);
    if (e.nAudioEQType >= 2) // files from before the name was kept have only the index
        getText(o, "AudioEQName", item.eqPresetName);

    item.eqGains = QVector<float>(32, 0.0f);
    const JsonObject eq = o.value("AudioEQData").toObject();
    static const char* const kBands[10] = {"Custom31",   "Custom63",   "Custom125",  "Custom250",
                                           "Custom500",  "Custom1000", "Custom2000", "Custom4000",
                                           "Custom8000", "Custom16000"};
    for (int i = 0; i < 10; ++i) {
        double gain = 0;
        if (getReal(eq, kBands[i], gain))
            item.eqGains[i] = float(gain / 100.0);
    }

    getInt(o, "AudioNsLevel", e.nAudioNsLevel);
    getBool(o, "UseNsLevel", e.bUseNsLevel);
    getText(o, "bkImage", e.strBKImage);
    getInt(o, "Saturation", e.nSaturation);
    getInt(o, "Contrast", e.nContrast);
    getReal(o, "FadeIn", e.fFadeIn);
    getReal(o, "FadeOut", e.fFadeOut);
    getReal(o, "Volume", e.fVolume);
    getReal(o, "VideoTransparency", e.fTransparency);
    readRect(o, "rcCrop", e.rcCrop);
    readRect(o, "rcMediaPos", item.mediaPos);
    if (clipEntry && !c.ownFile && NeedsRotationUpgrade(c.version) && e.nAngle % 360 != 0)
        item.mediaPos = rotatedBounds(item.mediaPos, 360 - (e.nAngle % 360), c.aspect);

    const JsonValue transValue = o.value("Trans");
    if (transValue.isObject()) {
        const JsonObject t = transValue.toObject();
        ProjectTransition tr;
        if (getText(t, "TransFile", raw))
            tr.file = ResolvePath(raw, c.folders, false);
        if (c.env.waitForNetMaterial) {
            c.env.waitForNetMaterial(tr.file, kTypeTrans, kTypeTrans);
            c.files.forgetMissing(tr.file);
        }
        if (!c.files.exists(tr.file) && !tr.file.isEmpty()) {
            const QString found = FindFileRecursive(FolderOf(tr.file), QFileInfo(tr.file).fileName());
            if (!found.isEmpty())
                tr.file = found;
        }
        if (getText(t, "TransCover", raw))
            tr.cover = ResolvePath(raw, c.folders, false);
        if (!c.files.exists(tr.cover) && !tr.file.isEmpty())
            tr.cover = FindFileRecursive(FolderOf(tr.file), QStringLiteral("thumb.jpg"));
        getText(t, "strDisplayText", tr.displayText);
        getText(t, "strMaterialType", tr.materialType);
        getTime(t, "StartTimeLine", tr.start);
        getTime(t, "EndTimeLine", tr.end);
        item.trans = tr;
    }
    if (item.materialType == kTypeVideo) {
        int64_t start = 0, end = 0;
        for (const JsonValue& sv : o.value("Scale").toArray()) {
            const JsonObject so = sv.toObject();
            ProjectScale s;
            readRectSides(so, s.rect);
            getTime(so, "StartTimeLine", start);
            getTime(so, "EndTimeLine", end);
            s.start = start;
            s.end = end;
            item.scales.append(s);
        }
    }
    if (item.materialType == kTypeText)
        for (const JsonValue& tv : o.value("TextParam").toArray()) {
            item.texts.append(readText(tv.toObject()));
            item.texts.last().TextParam.nIndex = item.texts.size() - 1;
        }
    e.arrRcMosaic = readRectList(o, "MosaicList");
    e.arrRcDelogo = readRectList(o, "DelogoList");
    if (clipEntry) {
        TMediaAnimationInfo& m = e.MediaAnimationInfo;
        getInt(o, "EndAnimation", m.nEndAnimation);
        getTime(o, "MA_StartTime", m.nStartTime);
        getTime(o, "MA_Duration", m.nDuration);
        if (getText(o, "MA_Config", raw))
            m.strConfig = ResolvePath(raw, c.folders, false);
        if (!m.strConfig.isEmpty() && c.env.waitForNetMaterial)
            c.env.waitForNetMaterial(m.strConfig, 23, 23);
    }
    // The writer stores chroma keys and keyframes for tracks 0, 6 and 10; read them
    // back for the same tracks so that what is saved is what loads.
    const bool keyEntry = clipEntry || c.lineType == kTypeAnimation;
    if (keyEntry) {
        TChromaKeyInfo& k = e.ChromaKeyInfo;
        getBool(o, "ChromaKey_Enabled", k.bEnabled);
        getBool(o, "EdgeSizeMode", k.bEdgeSizeMode);
        getColour(o, "ChromaKey_Color", k.clrChromaKey);
        getInt(o, "AlphaLower", k.nAlphaLower);
        getInt(o, "AlphaUpper", k.nAlphaUpper);
        getInt(o, "EdgeSize", k.nEdgeSize);
    }
    if (keyEntry || item.materialType == kTypeVideo || item.materialType == kTypeAnimation) {
        for (const JsonValue& kv : o.value("KeyFrame").toArray()) {
            const JsonObject ko = kv.toObject();
            ProjectKeyFrame k;
            if (!getTime(ko, "StartTime", k.startTime))
                continue;
            getInt(ko, "Scale", k.scale);
            getReal(ko, "Angle", k.angle);
            getReal(ko, "Alpha", k.alpha);
            getReal(ko, "LeftOffset", k.leftOffset);
            getReal(ko, "TopOffset", k.topOffset);
            readRectSides(ko, k.rtShow);
            // Time order; of two keyframes at one time the first counts.
            auto at = std::lower_bound(item.keyFrames.begin(), item.keyFrames.end(), k.startTime,
                                       [](const ProjectKeyFrame& x, int64_t t) { return x.startTime < t; });
            if (at != item.keyFrames.end() && at->startTime == k.startTime)
                continue;
            item.keyFrames.insert(at, k);
        }
    }
    // The cut keys of the edit record are replaced by the item's own once it is built.
    getTime(o, "CutStartTime", e.nCutStartTime);
    getTime(o, "CutEndTime", e.nCutEndTime);
    e.nCutStartTime = v.nStartCutTime;
    e.nCutEndTime = v.nEndCutTime;
    return track;
}

} // namespace

int TrackRank(int type) {
    static const int kOrder[] = {kTypeOverlay,   kTypeVideoEffect,    kTypeFilter, kTypeTextAudio, kTypeText,
                                 kTypeAnimation, kTypePictureInVideo, kTypeVideo,  kTypeMusic};
    for (int i = 0; i < int(std::size(kOrder)); ++i)
        if (kOrder[i] == type)
            return i;
    return int(std::size(kOrder));
}

namespace {
// A refusal's text as the language file in use gives it; the English one only where no language
// file is read (the reader's own tests).
QString refusalText(const QString& text, const char* english) {
    return text.isEmpty() || text == QLatin1String("???") ? QString::fromUtf8(english) : text;
}
} // namespace

QByteArray DecodeProjectText(const QByteArray& bytes) {
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        const QString text = decoder.decode(bytes.mid(2));
        return text.toUtf8();
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3);
    return bytes;
}

QJsonDocument ParseProjectText(const QByteArray& bytes, QString* error) {
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(DecodeProjectText(bytes), &pe);
    if (pe.error != QJsonParseError::NoError) {
        if (error) {
            // The parser's own words are English whatever the interface: they go to the log, and
            // the user reads where the file breaks off in the interface's language.
            WriteLog(
                QStringLiteral("project text not read: %1 at byte %2").arg(pe.errorString()).arg(pe.offset));
            *error = refusalText(FormText("frmMain", "strProjectDamaged"),
                                 "the project file is damaged or incomplete (at byte %s).")
                         .replace(QStringLiteral("%s"), QString::number(pe.offset));
        }
        return {};
    }
    if (!doc.isObject()) {
        if (error)
            *error = refusalText(FormText("frmMain", "strProjectNotAProject"), "the file holds no project.");
        return {};
    }
    return doc;
}

namespace {

// How many effect (lineType 2) or sticker (lineType 6) tracks the upgrade needs.
int countUpgradeTracks(const JsonObject& root, int lineType) {
    int result = 0, maximum = 0, index = 0;
    for (const JsonValue& tv : root.value("TimeLine").toArray()) {
        const JsonObject t = tv.toObject();
        int32_t type = -1;
        if (!getInt(t, "LineType", type) || type != lineType)
            continue;
        getInt(t, "LineIndex", index);
        index = std::clamp(index, 0, kMaxTracksPerType - 1);
        const JsonValue list = t.value("MaterialList");
        if (list.isArray()) {
            for (const JsonValue& iv : list.toArray()) {
                const JsonObject item = iv.toObject();
                int32_t fileType = -1;
                getInt(item, "FileType", fileType);
                QString path;
                getText(item, "MaterialPath", path);
                if (fileType == kTypeVideoEffect ||
                    (fileType == kTypePictureInVideo && path.contains("Sticker"))) {
                    maximum = std::max(maximum, index);
                    break;
                }
            }
            result = maximum + 1;
        }
    }
    return std::min(result, kMaxTracksPerType);
}

} // namespace

namespace {
int countItems(const JsonArray& timeline);
LoadResult readTree(const JsonTree& json, const LoadEnvironment& env);
} // namespace

QString ProjectFileTooLargeText(qint64 bytes) {
    // Megabytes with two decimals rounded up: a file past the limit never reads as the limit.
    constexpr qint64 kMiB = 1024 * 1024;
    const qint64 hundredths = (bytes * 100 + kMiB - 1) / kMiB;
    const QString size =
        QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return refusalText(FormText("frmMain", "strProjectFileTooLarge"),
                       "The project file is %1 MB; project files of up to %2 MB can be opened.")
        .replace(QStringLiteral("%1"), size)
        .replace(QStringLiteral("%2"), QString::number(kMaxProjectFileBytes / kMiB));
}

QString ProjectTooManyItemsText(int items) {
    return refusalText(FormText("frmMain", "strProjectTooManyItems"),
                       "The project holds %1 items; projects of up to %2 items can be opened.")
        .replace(QStringLiteral("%1"), QString::number(items))
        .replace(QStringLiteral("%2"), QString::number(tl::ProjectItemLimit()));
}

namespace {

// What a check that passed read, kept for the load that follows it: File > Open checks the file
// and then reads it again on the loader's worker, and parsing and walking a large project's text
// twice was a good part of its opening. Only the next read of the same file, unchanged since (size
// and time of its last change), takes it; any other read drops it. The check's reading of the
// items serves that read when both were made in the same folders without probing or waiting for
// materials; otherwise the read walks the kept text again.
struct CheckedRead {
    std::shared_ptr<const JsonTree> json;
    std::shared_ptr<LoadResult> read; // the whole reading, when the check made it
    PathFolders folders;              // what the reading resolved paths against
    QString textToAudioDir;
};

// Whether a read with env gives what the check read.
bool readsAsChecked(const CheckedRead& kept, const LoadEnvironment& env) {
    return kept.read && !env.probe && !env.waitForNetMaterial &&
           env.folders.onlineDir == kept.folders.onlineDir &&
           env.folders.programDir == kept.folders.programDir &&
           env.folders.projectDir == kept.folders.projectDir && env.textToAudioDir == kept.textToAudioDir;
}

class CheckedText {
public:
    void keep(const QString& file, CheckedRead read) {
        const QFileInfo info(file);
        QMutexLocker lock(&m_mutex);
        m_file = info.absoluteFilePath();
        m_size = info.size();
        m_changed = info.lastModified();
        m_read = std::move(read);
    }
    // What was kept for this file when it is still as it was checked; empty otherwise. Whatever
    // was kept is let go.
    CheckedRead take(const QString& file) {
        QMutexLocker lock(&m_mutex);
        if (!m_read.json)
            return {};
        CheckedRead read = std::exchange(m_read, CheckedRead());
        const QFileInfo info(file);
        if (info.absoluteFilePath() != m_file || info.size() != m_size || info.lastModified() != m_changed)
            return {};
        return read;
    }
    void drop() {
        CheckedRead dropped;
        QMutexLocker lock(&m_mutex);
        dropped = std::exchange(m_read, CheckedRead());
    }

private:
    QMutex m_mutex;
    QString m_file;
    qint64 m_size = 0;
    QDateTime m_changed;
    CheckedRead m_read;
};

CheckedText& checkedText() {
    static CheckedText kept;
    return kept;
}

// The project text parsed: by the tree's own reader, or, for a text it declines, by
// QJsonDocument (whose verdict and error stand); null with the reason in error when it is not a
// JSON object.
std::shared_ptr<const JsonTree> parseProjectTree(const QByteArray& bytes, QString* error) {
    if (auto tree = JsonTree::Parse(DecodeProjectText(bytes)))
        return tree;
    const QJsonDocument doc = ParseProjectText(bytes, error);
    if (doc.isNull())
        return nullptr;
    return JsonTree::FromDocument(doc);
}

// The file's text parsed, or the reason it is refused (status and error of r). When a check kept
// its reading of the file for a read with env, that reading is handed out in checked.
std::shared_ptr<const JsonTree> readProjectText(const QString& file, LoadResult& r,
                                                const LoadEnvironment* env = nullptr,
                                                std::shared_ptr<LoadResult>* checked = nullptr) {
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        r.status = LoadStatus::NoFile;
        return {};
    }
    if (CheckedRead kept = checkedText().take(file); kept.json) {
        if (env && checked && readsAsChecked(kept, *env))
            *checked = std::move(kept.read);
        return kept.json;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        r.status = LoadStatus::Unreadable;
        WriteLog(QStringLiteral("project file %1 not read: %2").arg(file, f.errorString()));
        r.error =
            refusalText(FormText("frmMain", "strProjectUnreadable"), "the project file %s cannot be read.")
                .replace(QStringLiteral("%s"), QDir::toNativeSeparators(file));
        return {};
    }
    if (f.size() > kMaxProjectFileBytes) {
        r.status = LoadStatus::TooLarge;
        r.error = ProjectFileTooLargeText(f.size());
        return {};
    }
    QString error;
    // The tree keeps the file's text (its strings point into it) while it lives.
    auto json = parseProjectTree(f.readAll(), &error);
    f.close();
    if (!json) {
        r.status = LoadStatus::Invalid;
        r.error = error;
    }
    return json;
}

} // namespace

LoadResult CheckProjectFile(const QString& file, const LoadEnvironment& loadEnv) {
    // The whole reading, without probing media or waiting for materials: every refusal the load
    // would give is found here, a number out of its field's range included. The verdict is
    // returned; the parsed text and the items read are kept for the load that follows a pass.
    LoadResult r;
    const std::shared_ptr<const JsonTree> json = readProjectText(file, r);
    if (!json)
        return r;
    LoadEnvironment env;
    env.folders = loadEnv.folders;
    env.folders.projectDir =
        loadEnv.folders.projectDir.isEmpty() ? FolderOf(file) : loadEnv.folders.projectDir;
    env.textToAudioDir = loadEnv.textToAudioDir;
    r = readTree(*json, env);
    if (r.status != LoadStatus::Loaded)
        return r;
    auto read = std::make_shared<LoadResult>(r);
    r.doc.tracks.clear();
    checkedText().keep(file, CheckedRead{json, std::move(read), env.folders, env.textToAudioDir});
    return r;
}

void ForgetCheckedProjectFile() {
    checkedText().drop();
}

LoadResult ReadProjectFile(const QString& file, const LoadEnvironment& envIn) {
    LoadEnvironment env = envIn;
    if (env.folders.projectDir.isEmpty())
        env.folders.projectDir = FolderOf(file);
    LoadResult r;
    std::shared_ptr<LoadResult> checked;
    const std::shared_ptr<const JsonTree> json = readProjectText(file, r, &env, &checked);
    if (checked) {
        if (env.progress)
            env.progress(100);
        return std::move(*checked);
    }
    if (!json)
        return r;
    return readTree(*json, env);
}

namespace {

int countItems(const JsonArray& timeline) {
    qsizetype n = 0;
    for (const JsonValue& t : timeline)
        n += t.toObject().value("MaterialList").toArray().size();
    return int(std::min<qsizetype>(n, INT32_MAX));
}

LoadResult readDocument(const JsonTree& json, const LoadEnvironment& env);

LoadResult readTree(const JsonTree& json, const LoadEnvironment& env) {
    QString problem;
    t_numberProblem = &problem;
    LoadResult r = readDocument(json, env);
    t_numberProblem = nullptr;
    if (!problem.isEmpty() && r.status != LoadStatus::Cancelled) {
        LoadResult refused;
        refused.status = LoadStatus::Invalid;
        refused.error = refusalText(FormText("frmMain", "strProjectNumberOutOfRange"),
                                    "The project file holds a number its field cannot take (%s).")
                            .replace(QStringLiteral("%s"), problem);
        return refused;
    }
    return r;
}

} // namespace

LoadResult ReadProjectDocument(const QJsonDocument& json, const LoadEnvironment& env) {
    return readTree(*JsonTree::FromDocument(json), env);
}

namespace {

LoadResult readDocument(const JsonTree& json, const LoadEnvironment& env) {
    LoadResult r;
    const JsonObject root = json.root();
    ProjectSettings& s = r.doc.settings;
    QString version;
    const bool hasVersion = getText(root, "ProjectVer", version);
    r.version = ProjectVersionNumber(version, hasVersion);
    // This program's own version text ("1.1.0.0") reads as a number below the rotation
    // upgrade's 21600: its own files already hold the rectangle as it is shown, and converting
    // them again would resize every turned clip at each opening.
    const bool ownFile = hasVersion && version == OwnProjectVersion();
    if (hasVersion)
        s.productVersion = version;
    getInt(root, "AspectRation", s.aspectRatio);
    if (s.aspectRatio == -1) {
        getInt(root, "CustomWidth", s.customWidth);
        getInt(root, "CustomHeight", s.customHeight);
        getInt(root, "CustomFrameRate", s.customFrameRate);
        getInt(root, "CustomVideoRate", s.customVideoRate);
        if (s.customWidth <= 0 || s.customHeight <= 0) {
            s.aspectRatio = 0; // a custom frame without a size is not one
            s.customWidth = s.customHeight = 0;
        }
    } else if (s.aspectRatio < 0 || s.aspectRatio > 5) {
        s.aspectRatio = 0;
    }
    r.keepAskFrameSizeGiven = getFlag(root, "KeepAskFrameSize", s.keepAskFrameSize);
    getTime(root, "TotalTime", s.totalTime);
    getTime(root, "SeekTime", s.seekTime);
    getInt(root, "TimeZoom", s.timeZoom);
    QString voice;
    if (getText(root, "Text2VoiceFileName", voice)) {
        s.textToVideoFile = voice;
        // Only a name inside the text-to-voice folder: the value cannot reach elsewhere.
        const QString name = QFileInfo(voice).fileName();
        s.textToVoiceFile =
            name.isEmpty() || name == QLatin1String("..") ? QString() : env.textToAudioDir + name;
    }
    getText(root, "Text2VoiceTitle", s.textToVideoTitle);

    const JsonValue timeline = root.value("TimeLine");
    if (timeline.isUndefined()) {
        r.status = LoadStatus::NoTimeLine;
        return r;
    }
    if (!timeline.isArray()) {
        r.status = LoadStatus::BadTimeLine;
        r.error = refusalText(FormText("frmMain", "strProjectNoTrackList"),
                              "the project file holds no track list.");
        return r;
    }

    if (const int items = countItems(timeline.toArray()); items > tl::ProjectItemLimit()) {
        r.status = LoadStatus::TooLarge;
        r.error = ProjectTooManyItemsText(items);
        return r;
    }

    TrackSet tracks;
    tracks.add(kTypeVideo, 1);
    tracks.add(kTypePictureInVideo, capCount(root, "PictureInVideoCount", 1));
    tracks.add(kTypeFilter, capCount(root, "FilterCount", 0));
    tracks.add(kTypeVideoEffect, capCount(root, "VideoEffectCount", 0));
    tracks.add(kTypeAnimation, capCount(root, "AnimationCount", 0));
    tracks.add(kTypeOverlay, capCount(root, "OverlayCount", 0));
    tracks.add(kTypeTextAudio, capCount(root, "AduioTextCount", 1));
    tracks.add(kTypeText, capCount(root, "TextCount", 1));
    tracks.add(kTypeMusic, capCount(root, "MusicCount", 1));
    tracks.add(kTypeMusic, capCount(root, "RecordAudioCount", 1));
    if (NeedsEffectUpgrade(r.version))
        tracks.add(kTypeVideoEffect, countUpgradeTracks(root, kTypeFilter));
    if (NeedsStickerUpgrade(r.version))
        tracks.add(kTypeAnimation, countUpgradeTracks(root, kTypePictureInVideo));

    const JsonArray entries = timeline.toArray();
    const int share = entries.isEmpty() ? 0 : 100 / int(entries.size());
    const double aspect = aspectOf(s);
    FileChecks files;
    auto cancelled = [&] { return env.cancelled && env.cancelled(); };
    int i = -1;
    for (const JsonValue& entry : entries) {
        ++i;
        if (env.progress)
            env.progress(i * share);
        if (cancelled()) {
            r.status = LoadStatus::Cancelled;
            return r;
        }
        const JsonObject t = entry.toObject();
        int32_t type = 0, index = 0;
        if (!getInt(t, "LineType", type))
            continue;
        if (type == kTypeRecordAudio)
            type = kTypeMusic;
        getInt(t, "LineIndex", index);
        // The index is clamped to the tracks the counts made; a type without tracks takes nothing.
        index = std::clamp<int32_t>(index, 0, tracks.count(type) - 1);
        ProjectTrack* track = index >= 0 ? tracks.at(type, index) : nullptr;
        if (!track)
            continue;
        getFlag(t, "Used", track->used);
        getFlag(t, "Locked", track->locked);
        getFlag(t, "Mute", track->mute);
        const JsonValue list = t.value("MaterialList");
        if (!list.isArray())
            continue;
        const JsonArray items = list.toArray();
        ItemContext c{env, env.folders, r.version, ownFile, type, index, track, tracks, aspect, files};
        // Most entries land on their own track: its list grows once, not item by item.
        track->items.reserve(track->items.size() + items.size());
        int j = -1;
        for (const JsonValue& entryItem : items) {
            ++j;
            if (env.progress)
                env.progress(j * share / int(items.size()) + i * share);
            if (cancelled()) {
                r.status = LoadStatus::Cancelled;
                return r;
            }
            if (!entryItem.isObject())
                continue;
            ProjectItem item;
            ProjectTrack* target = readItem(entryItem.toObject(), c, item);
            if (!target)
                continue;
            if (item.offline) {
                ++r.offlineItems;
                WriteLog(QStringLiteral("[LoadProject] offline item kept: ") + item.materialPath);
            }
            target->items.append(std::move(item));
            tracks.noteFilled(target);
        }
    }
    r.doc.tracks = tracks.rows();
    r.status = LoadStatus::Loaded;
    return r;
}

} // namespace

} // namespace pj
