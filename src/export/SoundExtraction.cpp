#include "export/SoundExtraction.h"

#include "export/ExportRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"

#include <QFileInfo>

namespace ex {

namespace {

// The characters a file name may not hold become "_", so an item's display text always makes a
// valid name.
QString fileTitle(const QString& text) {
    QString title = QFileInfo(text).completeBaseName().trimmed();
    for (QChar& c : title)
        if (HasIllegalNameChar(QString(c)) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return title;
}

} // namespace

bool SoundSourceOfItem(const TImageVideo* item, SoundSource& out) {
    if (!item || !item->TimeLineItem())
        return false;
    const TVideoItem& v = item->VideoItemInfo();
    switch (item->TimeLineItem()->nType) {
    case Material_TYPE_MUSIC:
    case Material_TYPE_RECORDAUDIO:
        break;
    case Material_TYPE_VIDEO:
    case Material_TYPE_PICTUREINVIDEO:
        // Clips only (no texts, animations or pictures), and only those whose file has sound.
        switch (item->MaterialType()) {
        case Material_TYPE_TEXT:
        case Material_TYPE_TRANS:
        case Material_TYPE_SCALE:
        case Material_TYPE_ANIMATION:
            return false;
        default:
            break;
        }
        if (v.bImage || item->AddVideoInfo.bImage ||
            !(item->AddVideoInfo.bHasAudioTrack || item->AddVideoInfo.bAudio || v.bAudio))
            return false;
        break;
    default:
        return false;
    }
    if (v.strPath.isEmpty())
        return false;
    out.strPath = v.strPath;
    out.nStartTime = v.nStartCutTime;
    // An item whose cut end was never set plays its timeline length from the cut start.
    out.nEndTime = v.nEndCutTime > 0 ? v.nEndCutTime : v.nStartCutTime + (v.nEndTimeLine - v.nStartTimeLine);
    out.strName = fileTitle(item->strDisplayText().isEmpty() ? v.strPath : item->strDisplayText());
    return out.nEndTime > out.nStartTime;
}

bool SoundSourceOfTile(const TAddVideoInfo& info, SoundSource& out) {
    if (info.strPath.isEmpty() || info.bImage || info.bSubtitle || !(info.bAudio || info.bHasAudioTrack))
        return false;
    out.strPath = info.strPath;
    if (info.nEndTime > info.nStartTime) {
        out.nStartTime = info.nStartTime;
        out.nEndTime = info.nEndTime;
    } else {
        out.nStartTime = 0;
        out.nEndTime = info.nTotalTime;
    }
    out.strName = fileTitle(info.strPath);
    return out.nEndTime > out.nStartTime;
}

QString SuggestedSoundFile(const QString& folder, const SoundSource& src) {
    QString dir = folder.trimmed();
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString name = src.strName.isEmpty() ? QStringLiteral("Audio") : src.strName;
    return UniqueExportPath(dir, name, QString::fromLatin1(kSoundFileExt));
}

} // namespace ex
