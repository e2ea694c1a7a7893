#pragma once
// The per-kind state of the online catalogue on the GUI thread: each kind's loader slot, its
// category labels and its material tiles as records, the selected category, and the all-kinds
// pass. It is the receiver of the loaders' completion messages: the handler waits for the ended
// loader, frees it and empties the slot. The library panels show these records (labels and
// tiles are drawn from them) and react to the signals.
//
// Threads: everything here runs on the GUI thread except IsKindLoading, which the all-kinds
// pass reads under a lock. StopAll (also run by the destructor) stops every loader and joins
// it before anything the loaders use goes away.
#include "media/NetMaterialProtocol.h"
#include "media/ThreadGetAllMaterial.h"
#include "media/ThreadGetMaterialFromNet.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <functional>

class TNetMaterialLoaders : public QObject, public TNetMaterialSink, public TAllMaterialHost {
    Q_OBJECT
public:
    explicit TNetMaterialLoaders(QObject* parent = nullptr);
    ~TNetMaterialLoaders() override;

    // Where each loader takes its configuration from when it starts (default:
    // DefaultNetMaterialConfig with the online check below).
    void SetConfigSource(std::function<TNetMaterialConfig()> source);
    void SetOnlineCheck(std::function<bool()> isOnline);

    // Starts the kind's loader unless one runs; false when one runs already.
    bool StartMaterialLoader(int kind, bool bForceReget, int nDelayTime);
    // Starts the all-kinds pass unless it runs.
    bool StartAllMaterial(bool bRorceReget);
    // Asks every running loader and the all-kinds pass to stop; does not wait.
    void TerminateAllMaterialThreads();
    // Stops and joins every loader; the slots are empty afterwards.
    void StopAll();
    // A language change: applied between kinds while the all-kinds pass runs, else at once.
    void RequestLanguageRefresh();

    bool IsKindLoading(int kind) const override;
    bool IsAllMaterialRunning() const { return m_allThread != nullptr; }
    QList<TNetMaterialTile> Tiles(int kind) const { return m_tiles.value(kind); }
    // Labels in their order (kind 4: of one audio type).
    QList<TNetCategoryInfo> Labels(int kind, const QString& audioType = QString()) const;
    QString SelectedCategory(int kind, const QString& audioType = QString()) const;

signals:
    void MaterialLoadFinished(int kind, bool bCompleted);
    void AllMaterialFinished(bool bRefreshLang);
    void LanguageRefreshRequested();
    void CategoryLabelsChanged(int kind, const QString& audioType);
    void NetMaterialTileAdded(int kind, int index);

protected:
    bool event(QEvent* e) override;

private:
    // TNetMaterialSink
    void CreateCategoryLabel(const TNetCategoryInfo& category) override;
    void UpdateCategoryLabel(const TNetCategoryInfo& category) override;
    void SwapFirstCategoryLabels(int kind) override;
    void UpdateCategoryLabels(int kind, const QString& audioType) override;
    void CreateNetMaterialTile(const TNetMaterialTile& tile) override;
    void MergeFavorites(int kind, const QString& audioType) override;
    // TAllMaterialHost
    bool StartKindForAllPass(int kind, bool bForceReget) override;
    void ReloadNetMaterialLang() override;

    void WMFINISHLOADMaterialFromNet(int kind, bool bCompleted);
    void WMFINISHGETALLMaterial(bool bRefreshLang);
    static QString labelKey(int kind, const QString& audioType);
    TNetMaterialConfig currentConfig() const;

    std::function<TNetMaterialConfig()> m_configSource;
    std::function<bool()> m_isOnline;
    QHash<int, TThreadGetMaterialFromNet*> m_slots;
    TThreadGetAllMaterial* m_allThread = nullptr;
    mutable QMutex m_slotLock; // guards m_loadingKinds
    QSet<int> m_loadingKinds;
    QHash<int, QList<TNetMaterialTile>> m_tiles;
    QHash<QString, QList<TNetCategoryInfo>> m_labels;
    QHash<QString, QString> m_selected;
};
