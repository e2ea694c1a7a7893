#pragma once
// The per-kind state of the online catalogue on the GUI thread: each kind's loader slot, its
// category labels and its material tiles as records, the selected category, and the all-kinds
// pass. It is the receiver of the loaders' completion messages: the handler waits for the ended
// loader, frees it and empties the slot. The library panels show these records (labels and
// tiles are drawn from them) and react to the signals.
//
// It also keeps the user's favourites of each kind (NetFavorites.h; the file is written whenever
// the list changes) and runs the material downloads (ThreadDownloadMaterial.h), one thread per
// tile; a tile is named by its kind and its index in the kind's list.
//
// Threads: everything here runs on the GUI thread except IsKindLoading, which the all-kinds
// pass reads under a lock. StopAll (also run by the destructor) stops every loader and every
// download and joins them before anything they use goes away.
#include "media/NetFavorites.h"
#include "media/NetMaterialProtocol.h"
#include "media/ThreadGetAllMaterial.h"
#include "media/ThreadGetMaterialFromNet.h"

class TThreadDownloadMaterial;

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
    // Whether a catalogue server is named at all (without one the kinds show their caches only).
    bool HasCatalogueServer() const;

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
    // The kind shows its cached tiles while its loader waits for the server's answer.
    bool IsAskingServer(int kind) const { return m_askingKinds.contains(kind); }
    bool IsAllMaterialRunning() const { return m_allThread != nullptr; }
    // What an empty grid of the kind (kind 4: of the audio type) says, as a key of [frmMain]:
    // no server named, the server did not answer, or it has nothing of the kind. Empty while
    // nothing is known yet: the kind loads, or has not finished a load since its tiles were made
    // or freed (a reopened project's library is empty until its reload has run).
    QString EmptyKindNoteKey(int kind, const QString& audioType = QString()) const;
    QList<TNetMaterialTile> Tiles(int kind) const { return m_tiles.value(kind); }
    // Labels in their order (kind 4: of one audio type).
    QList<TNetCategoryInfo> Labels(int kind, const QString& audioType = QString()) const;
    // A language change: every label list named in the language (RefreshCategoryLabelNames).
    void RefreshAllCategoryLabelNames(const QString& languageCode);
    QString SelectedCategory(int kind, const QString& audioType = QString()) const;
    void SetSelectedCategory(int kind, const QString& audioType, const QString& category);
    const TNetMaterialTile* Tile(int kind, int index) const;

    // ---- favourites
    // Where the favourites files live (default: "<config folder>/Favorites/").
    void SetFavoritesDir(const QString& dir);
    QString FavoritesFile(int kind, const QString& audioType) const;
    void SetAppVersion(const QString& version) { m_strAppVersion = version; }
    // The kind's favourites (tile indexes), newest additions first, then those of the file.
    QList<int> Favorites(int kind, const QString& audioType = QString()) const;
    // The heart of a tile: adds it at the front of its favourites or removes it, updates the
    // favourites label (count, text, shown while it has any) and writes the file.
    void SetFavorite(int kind, int index, bool bFavorite);
    // Writes every kind's favourites file that was read or changed.
    void SaveAllFavorites();
    // Favourites of the file whose category did not load this time (a failed or cut reply): they
    // name no tile now and are written back as they were.
    QList<TFavoriteEntry> KeptFavorites(int kind, const QString& audioType = QString()) const;

    // ---- downloads
    // Asked before every download: false gives the download up (no connection, and the user's
    // notice did not get one). Unset lets every download start.
    void SetDownloadGate(std::function<bool()> gate) { m_downloadGate = std::move(gate); }
    // Starts the tile's download unless the gate refuses, it runs or the tile has no address;
    // false then.
    bool StartDownload(int kind, int index);
    // The one retry of a download whose file arrived unusable, through the fallback client (the
    // whole reply in memory); false when the tile had its retry already.
    bool RetryDownloadWithIdHttp(int kind, int index);
    // The user's cancel of a running download: it ends as not available, without a fault.
    void StopDownload(int kind, int index);
    bool IsDownloading(int kind, int index) const;
    double DownloadPercent(int kind, int index) const;
    bool IsAvailable(int kind, int index) const;
    int RunningDownloads() const { return int(m_downloads.size()); }
    // Stops every download and waits for its thread.
    void StopAllDownloads();
    // Whether a fresh download is used at once, as a click on its tile would (not while a
    // project loads or random transitions are put). Unset: always.
    void SetFreshDownloadClickGate(std::function<bool()> gate) { m_clickGate = std::move(gate); }
    bool PlaysClickOnFreshDownload() const { return !m_clickGate || m_clickGate(); }
    // Unpack limits and time-outs of the next downloads (tests).
    void SetDownloadTuning(std::function<void(TThreadDownloadMaterial*)> tune) {
        m_tuneDownload = std::move(tune);
    }

    // Frees every tile, label and favourites list of every kind after stopping the loaders and
    // downloads (favourites are written first); every kind loads anew when asked again.
    void FreeAllMaterialCtrl();

signals:
    void MaterialLoadFinished(int kind, bool bCompleted);
    void AllMaterialFinished(bool bRefreshLang);
    void LanguageRefreshRequested();
    void CategoryLabelsChanged(int kind, const QString& audioType);
    void NetMaterialTileAdded(int kind, int index);
    void FavoritesChanged(int kind, const QString& audioType);
    void DownloadStarted(int kind, int index);
    // available: the material's main file is on disk (the tile can be used at once).
    void DownloadFinished(int kind, int index, bool available);
    void MaterialsFreed();
    void AskingServerChanged(int kind);

protected:
    bool event(QEvent* e) override;

private:
    // TNetMaterialSink
    void CreateCategoryLabel(const TNetCategoryInfo& category) override;
    void UpdateCategoryLabel(const TNetCategoryInfo& category) override;
    void SwapFirstCategoryLabels(int kind) override;
    void UpdateCategoryLabels(int kind, const QString& audioType) override;
    void CreateNetMaterialTile(const TNetMaterialTile& tile) override;
    void MergeFavorites(int kind, const QString& audioType, const QStringList& loadedCategories) override;
    void ResetCategoryLabels(int kind, const QString& audioType) override;
    void SetAskingServer(int kind, bool asking) override;
    void SetServerAnswered(int kind, const QString& audioType, bool answered) override;
    // TAllMaterialHost
    bool StartKindForAllPass(int kind, bool bForceReget) override;
    void ReloadNetMaterialLang() override;

    void WMFINISHLOADMaterialFromNet(int kind, bool bCompleted);
    void WMFINISHGETALLMaterial(bool bRefreshLang);
    static QString labelKey(int kind, const QString& audioType);
    TNetMaterialConfig currentConfig() const;
    static QString audioTypeOf(const TNetMaterialTile& tile);
    void refreshFavoritesLabel(int kind, const QString& audioType);
    void saveFavorites(int kind, const QString& audioType);
    bool startDownloadThread(int kind, int index, bool bUseIdHttp);
    void DownloadFinish(TThreadDownloadMaterial* thread, int kind, int index, int generation);

    std::function<TNetMaterialConfig()> m_configSource;
    std::function<bool()> m_isOnline;
    std::function<bool()> m_downloadGate;
    QHash<int, TThreadGetMaterialFromNet*> m_slots;
    TThreadGetAllMaterial* m_allThread = nullptr;
    mutable QMutex m_slotLock; // guards m_loadingKinds
    QSet<int> m_loadingKinds;
    QHash<int, QList<TNetMaterialTile>> m_tiles;
    QHash<QString, QList<TNetCategoryInfo>> m_labels;
    QHash<QString, QString> m_selected;
    QSet<int> m_askingKinds;
    QSet<int> m_loadedKinds;         // kinds whose loader ran to its end since the tiles were freed
    QHash<QString, bool> m_answered; // by labelKey: the server's last pass for it was answered
    // By labelKey: the tiles announced since the labels were made anew in this loader's pass.
    QHash<QString, QSet<int>> m_announced;
    // Favourites by labelKey; a key is present once the kind's file was read.
    QHash<QString, QList<int>> m_favorites;
    QHash<QString, QList<TFavoriteEntry>> m_keptFavorites; // by labelKey (KeptFavorites)
    QString m_strFavoritesDir;
    QString m_strAppVersion;
    QHash<QPair<int, int>, TThreadDownloadMaterial*> m_downloads;
    int m_generation = 0; // counts FreeAllMaterialCtrl: a finish of an older tile list is dropped
    std::function<void(TThreadDownloadMaterial*)> m_tuneDownload;
    std::function<bool()> m_clickGate;
};
