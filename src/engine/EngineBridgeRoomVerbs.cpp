// The engine bridge's verbs for the rooms around the preview: the main window's recording, text
// and subtitle commands and the clip windows reach the composition only through these.
#include "core/Log.h"
#include "engine/EngineBridge.h"
#include "timeline/ImageVideo.h"

namespace eb {

void EngineBridge::SetTextCaptionsShown(TImageVideo* item, bool bShow) {
    if (!item || !m_hVirualVideo)
        return;
    for (int i = 0; i < item->ArrTextInfo.size(); ++i)
        if (const HCAPTION h = m_handles.Caption(item, i))
            ::rdVESetCaptionStatus(h, bShow ? 1 : 0);
}

void EngineBridge::DeleteTextCaptions(TImageVideo* item) {
    if (!item)
        return;
    for (HCAPTION h : m_handles.TakeCaptions(item))
        // Without a virtual video the caption went with it; the bridge only forgets it.
        if (m_hVirualVideo)
            if (const int r = ::rdVEDeleteCaption(m_hVirualVideo, h); r != VE_RESULT_OK)
                WriteLog(QStringLiteral("rdVEDeleteCaption failed, result:%1").arg(r));
}

} // namespace eb
