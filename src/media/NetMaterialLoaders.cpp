#include "media/NetMaterialLoaders.h"

#include "core/WindowMessages.h"
#include "curlnet/CurlNet.h"

#include <QMutexLocker>

TNetMaterialLoaders::TNetMaterialLoaders(QObject* parent) : QObject(parent) {
    // libcurl is set up on the GUI thread before any loader runs.
    CURL_Init();
}

TNetMaterialLoaders::~TNetMaterialLoaders() {
    StopAll();
}

void TNetMaterialLoaders::SetConfigSource(std::function<TNetMaterialConfig()> source) {
    m_configSource = std::move(source);
}

void TNetMaterialLoaders::SetOnlineCheck(std::function<bool()> isOnline) {
    m_isOnline = std::move(isOnline);
}

TNetMaterialConfig TNetMaterialLoaders::currentConfig() const {
    TNetMaterialConfig config = m_configSource ? m_configSource() : DefaultNetMaterialConfig();
    if (m_isOnline)
        config.isOnline = m_isOnline;
    return config;
}

QString TNetMaterialLoaders::labelKey(int kind, const QString& audioType) {
    return QString::number(kind) + QLatin1Char('/') + audioType;
}

bool TNetMaterialLoaders::IsKindLoading(int kind) const {
    QMutexLocker g(&m_slotLock);
    return m_loadingKinds.contains(kind);
}

bool TNetMaterialLoaders::StartMaterialLoader(int kind, bool bForceReget, int nDelayTime) {
    if (m_slots.value(kind))
        return false;
    if (kind == NET_KIND_AUDIO) {
        m_labels.remove(labelKey(kind, kAudioTypeMusic));
        m_labels.remove(labelKey(kind, kAudioTypeSound));
    } else {
        m_labels.remove(labelKey(kind, QString()));
    }
    auto* thread =
        new TThreadGetMaterialFromNet(kind, bForceReget, nDelayTime, currentConfig(), this, this, this);
    m_slots.insert(kind, thread);
    {
        QMutexLocker g(&m_slotLock);
        m_loadingKinds.insert(kind);
    }
    thread->start();
    return true;
}

bool TNetMaterialLoaders::StartAllMaterial(bool bRorceReget) {
    // A pass that was asked to stop is finished off before a new one starts.
    if (m_allThread && m_allThread->IsStopRequested()) {
        delete m_allThread;
        m_allThread = nullptr;
    }
    if (m_allThread)
        return false;
    m_allThread = new TThreadGetAllMaterial(bRorceReget, this, this, this);
    m_allThread->start();
    return true;
}

void TNetMaterialLoaders::TerminateAllMaterialThreads() {
    if (m_allThread)
        m_allThread->Terminate();
    for (TThreadGetMaterialFromNet* thread : std::as_const(m_slots))
        if (thread)
            thread->Terminate();
}

void TNetMaterialLoaders::StopAll() {
    TerminateAllMaterialThreads();
    // The destructors join: a loader waiting on a hand-off to this object gives up at the stop.
    delete m_allThread;
    m_allThread = nullptr;
    for (TThreadGetMaterialFromNet* thread : std::as_const(m_slots))
        delete thread;
    m_slots.clear();
    QMutexLocker g(&m_slotLock);
    m_loadingKinds.clear();
}

void TNetMaterialLoaders::RequestLanguageRefresh() {
    if (m_allThread)
        m_allThread->SetRefreshLang(true);
    else
        ReloadNetMaterialLang();
}

QList<TNetCategoryInfo> TNetMaterialLoaders::Labels(int kind, const QString& audioType) const {
    return m_labels.value(labelKey(kind, audioType));
}

QString TNetMaterialLoaders::SelectedCategory(int kind, const QString& audioType) const {
    return m_selected.value(labelKey(kind, audioType), kCategoryAll);
}

bool TNetMaterialLoaders::event(QEvent* e) {
    if (const TMessageEvent* m = AsMessage(e)) {
        if (m->msg == WM_FINISHLOADMaterialFromNet) {
            WMFINISHLOADMaterialFromNet(int(m->wParam), m->lParam != 0);
            return true;
        }
        if (m->msg == WM_FINISHGETALLMaterial) {
            WMFINISHGETALLMaterial(m->wParam != 0);
            return true;
        }
    }
    return QObject::event(e);
}

void TNetMaterialLoaders::WMFINISHLOADMaterialFromNet(int kind, bool bCompleted) {
    // A message of a loader that StopAll already freed finds another loader (or none) here.
    TThreadGetMaterialFromNet* thread = m_slots.value(kind);
    if (thread && !thread->HasPostedCompletion())
        return;
    if (thread) {
        m_slots.remove(kind);
        thread->wait();
        delete thread;
        QMutexLocker g(&m_slotLock);
        m_loadingKinds.remove(kind);
    }
    emit MaterialLoadFinished(kind, bCompleted);
}

void TNetMaterialLoaders::WMFINISHGETALLMaterial(bool bRefreshLang) {
    if (m_allThread && !m_allThread->HasPostedCompletion())
        return;
    if (m_allThread) {
        m_allThread->wait();
        delete m_allThread;
        m_allThread = nullptr;
    }
    emit AllMaterialFinished(bRefreshLang);
    if (bRefreshLang)
        ReloadNetMaterialLang();
}

void TNetMaterialLoaders::CreateCategoryLabel(const TNetCategoryInfo& category) {
    m_labels[labelKey(category.nKind, category.strAudioType)].append(category);
}

void TNetMaterialLoaders::UpdateCategoryLabel(const TNetCategoryInfo& category) {
    for (TNetCategoryInfo& label : m_labels[labelKey(category.nKind, category.strAudioType)])
        if (label.strCategory == category.strCategory)
            label = category;
}

void TNetMaterialLoaders::SwapFirstCategoryLabels(int kind) {
    QList<TNetCategoryInfo>& labels = m_labels[labelKey(kind, QString())];
    if (labels.size() >= 2)
        labels.swapItemsAt(0, 1);
}

void TNetMaterialLoaders::UpdateCategoryLabels(int kind, const QString& audioType) {
    emit CategoryLabelsChanged(kind, audioType);
}

void TNetMaterialLoaders::CreateNetMaterialTile(const TNetMaterialTile& tile) {
    QList<TNetMaterialTile>& tiles = m_tiles[tile.info.nType];
    tiles.append(tile);
    emit NetMaterialTileAdded(tile.info.nType, int(tiles.size() - 1));
}

void TNetMaterialLoaders::MergeFavorites(int kind, const QString& audioType) {
    // The favourites files are not kept yet: the favourites label stays hidden with no entries.
    Q_UNUSED(kind);
    Q_UNUSED(audioType);
}

bool TNetMaterialLoaders::StartKindForAllPass(int kind, bool bForceReget) {
    if (m_slots.value(kind) || !m_tiles.value(kind).isEmpty())
        return false;
    return StartMaterialLoader(kind, bForceReget, 0);
}

void TNetMaterialLoaders::ReloadNetMaterialLang() {
    emit LanguageRefreshRequested();
}
