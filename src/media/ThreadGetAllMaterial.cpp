/*
 * Walks through kKindOrder on its own thread, one kind at a time. Host calls that touch the GUI go
 * through m_stop.Synchronize, while IsKindLoading is polled directly from here. A stop request
 * leaves the loops early, but the completion message is still posted.
 */
#include "media/ThreadGetAllMaterial.h"

#include "core/Log.h"
#include "core/WindowMessages.h"
#include "media/NetMaterialProtocol.h"
#include "media/ThreadGetMaterialFromNet.h"

#include <memory>

const int TThreadGetAllMaterial::kKindOrder[10] = {
    NET_KIND_TEXT,    NET_KIND_VIDEO_EFFECT,   NET_KIND_FILTER,  NET_KIND_OVERLAY,
    NET_KIND_STICKER, NET_KIND_TRANSITION,     NET_KIND_OPENING, NET_KIND_BACKDROP,
    NET_KIND_AUDIO,   NET_KIND_MEDIA_ANIMATION};

TThreadGetAllMaterial::TThreadGetAllMaterial(bool bRorceReget, QObject* hostObject, TAllMaterialHost* host,
                                             QObject* finishReceiver)
    : FbRorceReget(bRorceReget), m_hostObject(hostObject), m_host(host), m_finishReceiver(finishReceiver) {}

TThreadGetAllMaterial::~TThreadGetAllMaterial() {
    Terminate();
    wait();
}

void TThreadGetAllMaterial::Terminate() {
    requestInterruption();
    m_stop.Request();
}

void TThreadGetAllMaterial::ApplyLanguageRefresh() {
    if (!FbRefreshLang)
        return;
    // Cleared before the rename runs, so a language change that arrives during it sets the flag
    // again and is not lost.
    FbRefreshLang = false;
    m_stop.Synchronize(m_hostObject, [host = m_host] { host->ReloadNetMaterialLang(); });
}

void TThreadGetAllMaterial::run() {
    for (const int kind : kKindOrder) {
        if (m_stop.IsRequested())
            break;
        // Shared with the GUI step, so that a step which outlives this round still writes to valid
        // memory.
        auto started = std::make_shared<bool>(false);
        if (!m_stop.Synchronize(m_hostObject, [host = m_host, kind, force = FbRorceReget, started] {
                *started = host->StartKindForAllPass(kind, force);
            }))
            break;
        // The completion handler frees the loader and empties its slot.
        while (*started && !m_stop.IsRequested() && m_host->IsKindLoading(kind))
            m_stop.WaitMs(m_pollMs);
        if (!m_stop.IsRequested())
            ApplyLanguageRefresh();
    }
    if (!m_stop.IsRequested())
        ApplyLanguageRefresh();
    // Still set only if a stop skipped the refresh or a change came after the last one.
    const bool refresh = FbRefreshLang;
    m_posted = true;
    PostMessage(m_finishReceiver, WM_FINISHGETALLMaterial, refresh ? 1 : 0, 0);
}
