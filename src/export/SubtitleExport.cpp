#include "export/SubtitleExport.h"

#include "core/Log.h"
#include "core/WholeFileWriter.h"
#include "timeline/ImageVideo.h"
#include "timeline/SubtitleWords.h"
#include "timeline/TimelineRow.h"

#include <QFileInfo>
#include <algorithm>

namespace ex {

namespace {

QString srtTime(int64_t us) {
    const int64_t ms = std::max<int64_t>(0, us / 1000);
    return QStringLiteral("%1:%2:%3,%4")
        .arg(ms / 3600000, 2, 10, QChar('0'))
        .arg(ms / 60000 % 60, 2, 10, QChar('0'))
        .arg(ms / 1000 % 60, 2, 10, QChar('0'))
        .arg(ms % 1000, 3, 10, QChar('0'));
}

} // namespace

QString SubtitleWords(const TImageVideo* item, const QString& placeholder) {
    // A subtitle never typed into shows a placeholder, which is none of the user's words: the
    // one it was made with (this run), or a language's (a project opened again).
    const QString text = tl::OwnSubtitleWords(*item);
    if (!placeholder.isEmpty() && text == placeholder && item->DefaultSubtitleText().isEmpty())
        return QString();
    return text;
}

QList<SubtitleCue> CollectSubtitleCues(const QList<PTimeLineItem>* rows, const QString& placeholder) {
    QList<SubtitleCue> cues;
    if (!rows)
        return cues;
    for (const TTimeLineItem* row : *rows) {
        if (row->nType != Material_TYPE_TEXT_AUDIO || !row->lstItem)
            continue;
        // Every subtitle keeps its time; its words as they are, spaces included.
        for (const TImageVideo* item : *row->lstItem) {
            const TVideoItem& v = item->VideoItemInfo();
            cues.append(
                {v.nStartTimeLine, v.nStartTimeLine + item->Duration(), SubtitleWords(item, placeholder)});
        }
    }
    std::stable_sort(cues.begin(), cues.end(),
                     [](const SubtitleCue& a, const SubtitleCue& b) { return a.nStart < b.nStart; });
    return cues;
}

QString SubtitleFileText(const QList<SubtitleCue>& cues, const QString& ext) {
    QString out;
    const bool plain = ext.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    int n = 0;
    for (const SubtitleCue& c : cues) {
        QString text = c.strText;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (plain) {
            out += text.replace('\n', ' ') + QLatin1String("\r\n");
            continue;
        }
        text.replace('\n', QLatin1String("\r\n"));
        out += QStringLiteral("%1\r\n%2 --> %3\r\n%4\r\n\r\n")
                   .arg(++n)
                   .arg(srtTime(c.nStart), srtTime(c.nEnd), text);
    }
    return out;
}

bool ExportSubtitlesToFile(const QString& path, const QList<SubtitleCue>& cues, int* systemError) {
    // UTF-8 with byte-order mark: what other players and editors read without guessing.
    const QByteArray bytes =
        QByteArrayLiteral("\xEF\xBB\xBF") + SubtitleFileText(cues, QFileInfo(path).suffix()).toUtf8();
    const FileWriteOutcome written = WriteFileWhole(path, bytes);
    if (!written)
        WriteLog(QStringLiteral("Subtitles not exported: %1").arg(written.error));
    if (systemError)
        *systemError = written.systemError;
    return written.ok;
}

} // namespace ex
