// The player panel's settings of the preview engines: the volume slider and full-screen play.
#include "engine/EngineBridge.h"

#include "core/Log.h"
#include "engine/SinglePreview.h"

namespace eb {

QString PlayFailureText(bool continuing, int result) {
    // The first arg fills %1 with the call's name, the second %2 with the code: (false, -3) reads
    // "rdVEPreview 失败，返回值:-3".
    return QStringLiteral("%1 失败，返回值:%2")
        .arg(continuing ? QStringLiteral("rdVEPreviewConintue") : QStringLiteral("rdVEPreview"))
        .arg(result);
}

void EngineBridge::SetPreviewVolume(double fVolume) {
    // Either engine may be missing and is skipped; a failure on one is logged and the other still
    // gets the volume.
    HVIRTUALVIDEO engines[] = {m_hVirualVideo, m_single ? m_single->VirtualVideo() : nullptr};
    for (HVIRTUALVIDEO vv : engines)
        if (vv)
            if (const int r = ::rdVESetVolume(vv, fVolume); r != VE_RESULT_OK)
                WriteLog(QStringLiteral("rdVESetVolume 失败，返回值:%1").arg(r));
}

void EngineBridge::SetPreviewFullScreen(bool bFull) {
    // Only the bridge's own virtual video is switched, not the single preview's.
    if (m_hVirualVideo)
        ::rdVESetPreviewFullScreen(m_hVirualVideo, bFull ? 1 : 0);
}

} // namespace eb
