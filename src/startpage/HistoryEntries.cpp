#include "startpage/HistoryEntries.h"

#include "core/JsonNumber.h"
#include "core/PathNames.h"
#include "core/SizeText.h"
#include "core/TimeText.h"
#include "project/CoverHistory.h"
#include "project/ProjectNaming.h"
#include "project/ProjectReader.h"
#include "project/RecentLists.h"
#include "widgets/FormSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>

namespace sp {

namespace {
constexpr qint64 kHundredHoursUs = 360000000000LL;
// The list is read at every show of the start page, each listed project parsed whole for its
// length: a larger project (hundreds of thousands of subtitles, opened in tens of seconds) shows
// no length rather than holding the page that long.
constexpr qint64 kMaxLengthReadBytes = 64LL * 1024 * 1024;
} // namespace

QString FormatProjectDuration(qint64 totalTimeUs) {
    if (totalTimeUs >= kHundredHoursUs)
        return QStringLiteral("99:59:59");
    return FormatTimeSecHMS(int32_t(std::max<qint64>(0, totalTimeUs) / 1000000));
}

bool ReadProjectTotalTime(const QString& projectFile, qint64& totalTimeUs) {
    totalTimeUs = 0;
    QFile f(projectFile);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxLengthReadBytes)
        return false;
    QString error;
    const QJsonDocument doc = pj::ParseProjectText(pj::DecodeProjectText(f.readAll()), &error);
    if (!doc.isObject())
        return false;
    // A length beyond 64 bits is taken as the longest one (shown "99:59:59", or as negative:
    // no row), as the list shows any length past a hundred hours.
    int64_t total = 0;
    if (jsonnum::ReadJsonNumber(doc.object().value(QLatin1String("TotalTime")), total) !=
        jsonnum::Fit::NotANumber)
        totalTimeUs = total;
    return true;
}

TSampleFiles SampleFiles(const QString& configDir, const QString& saveDir) {
    const QString name = QStringLiteral("Sample file/示例");
    TSampleFiles s;
    const QString inSave = AddTrailingSlash(saveDir) + name + QStringLiteral(".pve");
    const bool saved = !saveDir.isEmpty() && QFileInfo(inSave).isFile();
    const QString base = (saved ? AddTrailingSlash(saveDir) : configDir) + name;
    s.project = base + QStringLiteral(".pve");
    s.cover = base + QStringLiteral(".png");
    s.name = FormText(QStringLiteral("frmStartGuide"), QStringLiteral("strSampleName"));
    if (s.name == QLatin1String("???"))
        s.name.clear();
    return s;
}

QList<THistoryEntry> ReadHistoryEntries(const QString& listFile, const QString& coverList,
                                        const TSampleFiles& sample) {
    QList<THistoryEntry> out;
    const QStringList lines = pj::ReadProjectList(listFile);
    QSet<QString> seen;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString& path = lines.at(i);
        const QFileInfo info(path);
        if (seen.contains(path) || !info.isFile())
            continue;
        seen.insert(path);
        THistoryEntry e;
        e.path = path;
        // The sample wherever its folder is (the settings folder, the save folder it was copied
        // to): listed under its name in the language in use.
        const bool isSample =
            (!sample.project.isEmpty() && path == sample.project) || pj::IsSampleProject(path);
        e.name = isSample && !sample.name.isEmpty() ? sample.name : pj::ProjectTitle(path);
        e.written = info.lastModified();
        e.sizeText = FormatFileSizeText(path);
        e.cover = pj::GetProjectCover(path, coverList);
        if (e.cover.isEmpty() && isSample && QFileInfo(sample.cover).isFile())
            e.cover = sample.cover;
        e.duration = QStringLiteral("---");
        qint64 total = 0;
        if (ReadProjectTotalTime(path, total) && total >= 0) {
            e.duration = FormatProjectDuration(total);
            e.bReadable = true;
        }
        out << e;
    }
    return out;
}

QList<TListedEntry> MergeWorksAndDrafts(const QList<THistoryEntry>& works,
                                        const QList<THistoryEntry>& drafts) {
    QSet<QString> worksPaths;
    for (const THistoryEntry& w : works)
        worksPaths.insert(w.path);
    QList<THistoryEntry> onlyDrafts;
    for (const THistoryEntry& d : drafts)
        if (!worksPaths.contains(d.path))
            onlyDrafts << d;
    QList<TListedEntry> out;
    qsizetype w = 0, d = 0;
    while (w < works.size() || d < onlyDrafts.size()) {
        const bool takeDraft =
            d < onlyDrafts.size() && (w >= works.size() || onlyDrafts[d].written > works[w].written);
        out << (takeDraft ? TListedEntry{onlyDrafts[d++], true} : TListedEntry{works[w++], false});
    }
    return out;
}

QString EntryDateText(const THistoryEntry& e, QChar separator) {
    return e.written.toString(QStringLiteral("yyyy%1MM%1dd").arg(separator));
}

QString EntryTimeText(const THistoryEntry& e) {
    return e.written.toString(QStringLiteral("HH:mm"));
}

} // namespace sp
