/*
 * Works out names, checks, estimates and frame sizes for an export from its arguments. The row
 * checks share rowHasItems, so null and empty item lists count alike. Folders pass through
 * withSlash, and NameTooLong and FitNameToPathLimit both use nameByteRoom, so that the check and
 * the cut agree on the byte limit. The LangText pair is the exception to working from arguments
 * alone: it reads the language file named by g_strLangFile.
 */
#include "export/ExportRules.h"

#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/PathNames.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace ex {

namespace {

const QStringList kAudioExts = {QStringLiteral("mp3"),  QStringLiteral("aac"),  QStringLiteral("m4a"),
                                QStringLiteral("wav"),  QStringLiteral("flac"), QStringLiteral("ogg"),
                                QStringLiteral("opus"), QStringLiteral("wma")};

bool rowHasItems(const TTimeLineItem* row) {
    return row && row->lstItem && !row->lstItem->isEmpty();
}

// An empty folder stays empty, since adding a slash to it would turn a relative name into one
// under the root.
QString withSlash(const QString& folder) {
    QString f = folder.trimmed();
    if (!f.isEmpty() && !f.endsWith('/'))
        f += '/';
    return f;
}

constexpr int kMaxPath = 255;
// The longest file name the disk takes, in bytes (NAME_MAX): a name of wide characters passes it
// long before it has 255 characters.
constexpr int kMaxNameBytes = 255;

// The bytes left for the name in "<name>.<ext>".
qsizetype nameByteRoom(const QString& ext) {
    // The 1 is the dot: "mp4" leaves 255 - 1 - 3 = 251 bytes.
    return kMaxNameBytes - 1 - ext.toUtf8().size();
}

// The longest start of name whose UTF-8 takes at most room bytes, never half a character.
QString keptWithinBytes(const QString& name, qsizetype room) {
    qsizetype bytes = 0, end = 0;
    while (end < name.size()) {
        // A surrogate pair is one character of four UTF-8 bytes, so it is measured and kept as a
        // unit. With room for 251 bytes, 83 Chinese characters of three bytes take 249 and the
        // 84th is left off, as 252 would pass the limit.
        const bool pair = name[end].isHighSurrogate() && end + 1 < name.size();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype size = name.mid(end, units).toUtf8().size();
        if (bytes + size > room)
            break;
        bytes += size;
        end += units;
    }
    return name.left(end);
}

} // namespace

bool IsAudioOutputExt(const TVideoParam& param) {
    return param.bAudio != 0 || kAudioExts.contains(param.strExt.toLower());
}

bool ProjectHasAudio(const QList<PTimeLineItem>* rows) {
    if (!rows)
        return false;
    for (const TTimeLineItem* row : *rows) {
        if (!rowHasItems(row))
            continue;
        if (isAudioRow(row->nType))
            return true;
        if (row->nType != Material_TYPE_VIDEO && row->nType != Material_TYPE_PICTUREINVIDEO)
            continue;
        for (const TImageVideo* item : *row->lstItem) {
            const TAddVideoInfo& probe = item->AddVideoInfo;
            if (probe.bHasAudioTrack && (probe.bAudio || !probe.bImage))
                return true;
        }
    }
    return false;
}

bool HasOnlyAudioTracks(const QList<PTimeLineItem>* rows) {
    if (!rows)
        return false;
    // Rows that are all empty give true as well; only a null list gives false.
    return std::none_of(rows->begin(), rows->end(),
                        [](const TTimeLineItem* row) { return !isAudioRow(row->nType) && rowHasItems(row); });
}

bool HasSubtitleItems(const QList<PTimeLineItem>* rows, int32_t nExportType) {
    if (!rows || nExportType == 1)
        return false;
    return std::any_of(rows->begin(), rows->end(), [](const TTimeLineItem* row) {
        return row->nType == Material_TYPE_TEXT_AUDIO && rowHasItems(row);
    });
}

bool FindMissingMaterial(const QList<PTimeLineItem>* rows, int32_t nAspectRatio, QString& trackName,
                         QString& path) {
    if (!rows)
        return false;
    // Writes the two outputs only when the file is absent, so they keep the caller's values when
    // the search finds nothing.
    auto missing = [&](const TTimeLineItem* row, const QString& file) {
        if (QFileInfo::exists(file))
            return false;
        trackName = row->strIconHint;
        path = file;
        return true;
    };
    for (const TTimeLineItem* row : *rows) {
        if (!rowHasItems(row))
            continue;
        for (const TImageVideo* item : *row->lstItem) {
            switch (row->nType) {
            case Material_TYPE_VIDEO:
                // A text on the main row is not looked up as a file. The break leaves the switch,
                // so its transition is not checked either and the loop goes on with the next item.
                if (item->MaterialType() == Material_TYPE_TEXT)
                    break;
                if (missing(row, item->strMaterialPath()))
                    return true;
                if (item->imgTrans() && missing(row, item->imgTrans()->strMaterialPath()))
                    return true;
                break;
            case Material_TYPE_PICTUREINVIDEO:
                if (missing(row, item->MaterialType() == Material_TYPE_ANIMATION
                                     ? item->strMaterialPath()
                                     : item->VideoItemInfo().strPath))
                    return true;
                break;
            case Material_TYPE_FILTER:
            case Material_TYPE_MUSIC:
            case Material_TYPE_RECORDAUDIO:
                if (missing(row, item->strMaterialPath()))
                    return true;
                break;
            case Material_TYPE_OVERLAY:
                if (missing(row, item->GetOverlayMaterial(nAspectRatio)))
                    return true;
                break;
            default:
                break;
            }
        }
    }
    return false;
}

// A video of 60 s at 4000 and 128 kbit/s gives 4128 x 125 x 60 x 1.01 + 4096 = 31,273,696 bytes;
// 125 is the bytes in a kilobit. A negative duration counts as 0 and the rates are clamped first,
// so odd settings cannot give a negative size.
int64_t EstimateOutputBytes(const TVideoParam& param, int64_t durationUs) {
    const double seconds = double(std::max<int64_t>(durationUs, 0)) / 1e6;
    const auto kbps = [](int32_t rate) { return double(std::clamp(rate, 0, 1000000)); };
    const double channels = std::clamp(param.nChannels, 1, 8);
    const double pcm = double(std::clamp(param.nAudioSample, 8000, 384000)) * channels * 2 * seconds;
    const QString acodec = param.strACode.toLower();
    double bytes = 0;
    if (IsAudioOutputExt(param)) {
        if (acodec.startsWith(QLatin1String("pcm_")))
            bytes = pcm + 44; // a RIFF header
        else if (acodec == QLatin1String("flac"))
            bytes = pcm * kFlacShareOfPcm;
        else
            bytes = kbps(param.nAudioRate) * 125 * seconds * 1.01 + 1024; // frame headers, tags
    } else if (param.strExt.compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0) {
        // Without a rate 12 is assumed, and there is at least one frame. 3 s of 320 x 180 at 12
        // fps give 36 x (57600 x 0.65 + 32) + 1024 = 1,350,016 bytes.
        const double fps = param.fFps > 0 ? double(param.fFps) : 12.0;
        const double frames = std::max(1.0, std::ceil(seconds * fps));
        const double pixels = double(std::max(param.szFrame.cx, 0)) * std::max(param.szFrame.cy, 0);
        bytes = 1024 + frames * (pixels * kGifBytesPerPixel + 32); // palette; each frame's header
    } else {
        // The streams at their bit rates; the container adds about 1 % (indexes, packet headers).
        bytes = (kbps(param.nVideoRate) + kbps(param.nAudioRate)) * 125 * seconds * 1.01 + 4096;
    }
    // The cap stays below the int64_t maximum of about 9.22e18, so the rounded value fits the
    // return type.
    return int64_t(std::llround(std::min(bytes, 9.0e18)));
}

// 8388.608 is 1048576 / 125, which turns kilobits into megabytes of 1024 x 1024 bytes: 8000 kbit/s
// for 60 s give about 57.2.
double EstimateOutputSize(int32_t nVideoRate, int32_t nAudioRate, int64_t seconds) {
    const float v = float(std::min(nVideoRate, 1000000)) * float(seconds) / 8388.608f;
    const float a = float(std::min(nAudioRate, 1000000)) * float(seconds) / 8388.608f;
    return double(v) + double(a);
}

QString DefaultSaveTitle(const QString& folder, const QString& currentTitle, const DefaultNames& names,
                         bool bSubtitle, bool bAudioOutput, const QString& ext, const QDateTime& now) {
    const QString title = currentTitle.trimmed();
    const QStringList defaults = {QStringLiteral("MyVideo"), names.video,
                                  QStringLiteral("MyAudio"), names.audio,
                                  QStringLiteral("字幕"),    QStringLiteral("Subtitles")};
    // Matching by containment catches numbered defaults: "MyVideo_3" is replaced by a title with a
    // fresh number. An empty default is skipped because every title contains the empty string.
    const bool isDefault = std::any_of(defaults.begin(), defaults.end(),
                                       [&](const QString& d) { return !d.isEmpty() && title.contains(d); });
    if (!title.isEmpty() && !isDefault)
        return title;
    if (bSubtitle)
        return QStringLiteral("%1_%2").arg(QStringLiteral("字幕"),
                                           now.toString(QStringLiteral("yyyyMMddHHmmss")));
    const QString base = bAudioOutput ? names.audio : names.video;
    const QString dir = withSlash(folder);
    if (dir.isEmpty() || !QDir(dir).exists())
        return base + QStringLiteral("_1");
    // The loop has no upper bound and ends at the first free number: with MyVideo_1.mp4 and
    // MyVideo_2.mp4 present the title is "MyVideo_3".
    for (int n = 1;; ++n) {
        if (!QFileInfo::exists(QStringLiteral("%1%2_%3.%4").arg(dir, base).arg(n).arg(ext)))
            return QStringLiteral("%1_%2").arg(base).arg(n);
    }
}

bool HasIllegalNameChar(const QString& name) {
    return !IsValidFileName(name);
}

QString UniqueExportPath(const QString& folder, const QString& name, const QString& ext) {
    const QString dir = withSlash(folder);
    QString path = dir + name + '.' + ext.toLower();
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1%2_%3.%4").arg(dir, name).arg(n).arg(ext);
    return path;
}

bool NameTooLong(const QString& folder, const QString& name, const QString& ext) {
    // The path is counted in UTF-16 units and the name in bytes, so either limit can be passed
    // alone: 90 Chinese characters take 270 bytes even in a short path.
    return withSlash(folder).size() + name.size() > kMaxPath - ext.size() ||
           name.toUtf8().size() > nameByteRoom(ext);
}

QString FitNameToPathLimit(const QString& folder, const QString& name, const QString& ext) {
    const qsizetype room = kMaxPath - ext.size() - withSlash(folder).size();
    // Must come before left(), which returns the whole string for a negative count.
    if (room <= 0)
        return QString();
    return keptWithinBytes(name.left(room), nameByteRoom(ext));
}

FrameGeometry ExportFrameGeometry(int W, int H, float projectRatio) {
    FrameGeometry g;
    if (W <= 0 || H <= 0)
        return g;
    W += W % 2;
    H += H % 2;
    g.outW = W;
    g.outH = H;
    const float outRatio = float(W) / float(H);
    // Ratios within 0.1 of each other are taken as equal, and the picture then fills the frame
    // without borders, as it does when the project has no positive ratio.
    if (projectRatio <= 0 || std::fabs(outRatio - projectRatio) <= 0.1f) {
        g.w = W;
        g.h = H;
        return g;
    }
    // Tries the full width first and falls back to the full height. For 1920 x 1080 and a ratio of
    // 0.5625, h = 3413 is too tall, so h becomes 1080 and w 608, with 656 left and right.
    int w = W, h = int(std::lround(double(W) / projectRatio));
    if (h > H) {
        h = H;
        w = int(std::lround(double(H) * projectRatio));
    }
    // Rounding up to even cannot pass W or H, which are even already.
    w += w % 2;
    h += h % 2;
    g.w = w;
    g.h = h;
    g.left = std::max(0, (W - w) / 2);
    g.right = std::max(0, W - w - g.left);
    g.top = std::max(0, (H - h) / 2);
    g.bottom = std::max(0, H - h - g.top);
    return g;
}

int32_t RemainingSeconds(int64_t ticks, double percent) {
    if (percent <= 0)
        return 0;
    // nearbyint rounds halves to the even number in the default rounding mode: 2 ticks at 80 %
    // give 0.5 and so 0, 6 ticks give 1.5 and so 2.
    return int32_t(std::nearbyint(double(ticks) * (100.0 - percent) / percent));
}

QString LangText(const QString& section, const QString& key) {
    QString value;
    return ReadIniString(g_strLangFile, section, key, value);
}

QString LangText(const QString& section, const QString& key, const QString& fallback) {
    QString value;
    ReadIniString(g_strLangFile, section, key, value, fallback);
    return value == QLatin1String("???") ? fallback : value;
}

} // namespace ex
