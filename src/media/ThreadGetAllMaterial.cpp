#include "media/ThreadGetAllMaterial.h"

#include "core/Log.h"
#include "core/WindowMessages.h"
#include "media/NetMaterialProtocol.h"
#include "media/ThreadGetMaterialFromNet.h"

#include <QSemaphore>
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
    {
        std::lock_guard<std::mutex> g(m_waitLock);
        m_stop = true;
    }
    m_wake.notify_all();
}

bool TThreadGetAllMaterial::waitMs(int ms) {
    std::unique_lock<std::mutex> g(m_waitLock);
    return !m_wake.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

bool TThreadGetAllMaterial::Synchronize(std::function<void()> step) {
    if (m_stop || !m_hostObject)
        return false;
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        m_hostObject,
        [step = std::move(step), done] {
            step();
            done->release();
        },
        Qt::QueuedConnection);
    while (!done->tryAcquire(1, 20))
        if (m_stop)
            return false;
    return true;
}

void TThreadGetAllMaterial::ApplyLanguageRefresh() {
    if (!FbRefreshLang)
        return;
    FbRefreshLang = false;
    Synchronize([host = m_host] { host->ReloadNetMaterialLang(); });
}

void TThreadGetAllMaterial::run() {
    for (const int kind : kKindOrder) {
        if (m_stop)
            break;
        auto started = std::make_shared<bool>(false);
        if (!Synchronize([host = m_host, kind, force = FbRorceReget, started] {
                *started = host->StartKindForAllPass(kind, force);
            }))
            break;
        // The completion handler frees the loader and empties its slot.
        while (*started && !m_stop && m_host->IsKindLoading(kind))
            waitMs(m_pollMs);
        if (!m_stop)
            ApplyLanguageRefresh();
    }
    if (!m_stop)
        ApplyLanguageRefresh();
    const bool refresh = FbRefreshLang;
    m_posted = true;
    PostMessage(m_finishReceiver, WM_FINISHGETALLMaterial, refresh ? 1 : 0, 0);
}
