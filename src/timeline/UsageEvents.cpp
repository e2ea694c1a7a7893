/*
 * Builds an event name from a material's kind number and id, and passes names on to the tracker;
 * an empty name is how the first step tells the second to send nothing.
 */
#include "timeline/UsageEvents.h"

#include "tracking/Tracking.h"

namespace tl {

QString AddMaterialUsageTask(const TMaterialNetInfo& info) {
    QString prefix;
    switch (info.nType) {
    case 22:
        prefix = QStringLiteral("RZ_精美片头_");
        break;
    case 21:
        prefix = QStringLiteral("RZ_背景样例_");
        break;
    case 1:
        prefix = QStringLiteral("RZ_文字_");
        break;
    case 2:
        prefix = QStringLiteral("RZ_滤镜_");
        break;
    case 24:
        prefix = QStringLiteral("RZ_特效_");
        break;
    case 3:
        prefix = QStringLiteral("RZ_叠附_");
        break;
    case 7:
        prefix = QStringLiteral("RZ_转场_");
        break;
    case 10:
        prefix = QStringLiteral("RZ_动画_");
        break;
    // Kind 4 has two prefixes, and any audio type other than exactly "cloud_music" gets the
    // second.
    case 4:
        prefix = info.strAudioType == QLatin1String("cloud_music") ? QStringLiteral("RZ_音乐_")
                                                                   : QStringLiteral("RZ_音效_");
        break;
    default:
        return {};
    }
    return prefix + info.strID + QStringLiteral("_添加");
}

void SendUsageTask(const QString& name) {
    // The UTF-8 bytes are a temporary, so the pointer is valid only until this call returns.
    if (!name.isEmpty())
        DTrackTask(DGetInstance(0), name.toUtf8().constData(), "");
}

} // namespace tl
