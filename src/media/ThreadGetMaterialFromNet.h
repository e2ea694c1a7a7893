#pragma once
// The loader of one kind of online material. With a server named it first shows what the kind's
// cache and the starter set hold, without asking anyone, then asks the server for the kind's
// categories (a failed request leaves what the cache showed; labels are made anew from an
// answer, and a tile announced again replaces its record). It announces one category label per category,
// fetches or reuses each category's material list, refreshes each material's cache folder and thumbnail, and
// announces one tile per material. Every label and tile change runs on the GUI thread through the sink, one
// at a time, while the loader waits, so tiles appear as a list is read.
//
// The loader always ends by posting WM_FINISHLOADMaterialFromNet (wParam kind; lParam 1 when it
// ran to its end, 0 when it was stopped or failed). Terminate() asks it to stop: the start delay,
// a running request and a waiting hand-off all end at once, and no cache file of an unfinished
// pass is written (music and sound-effect lists excepted).
//
// Threads: the loader owns a value copy of its configuration and its own list of categories;
// it never reads widgets.
#include "core/UIStructAndFunction.h"
#include "core/WindowMessages.h"
#include "media/NetLoaderStop.h"
#include "media/NetMaterialProtocol.h"
#include "media/ProbeMediaInfo.h"

#include <QJsonArray>
#include <QList>
#include <QThread>
#include <atomic>
#include <functional>

constexpr uint32_t WM_FINISHLOADMaterialFromNet = WM_USER + 231;
constexpr uint32_t WM_FINISHGETALLMaterial = WM_USER + 233;

inline const QString kCategoryAll = QStringLiteral("alllist");
inline const QString kCategoryFavorites = QStringLiteral("Favorites");

// One category label as the loader sees it.
struct TNetCategoryInfo {
    int nKind = 0;
    QString strAudioType; // kind 4 only
    QString strCategory;  // the category id, kCategoryAll or kCategoryFavorites
    QString strName;
    QString strNickName; // display name
    QString strNickNameListJson;
    bool bNeedReDownload = true; // stale: its list is requested again
    bool bFavorites = false;
    int nMaterialCount = 0;
    QString strText; // the label's text
    bool bVisible = true;
};

// One material tile: the entry and what probing its preview file gave.
struct TNetMaterialTile {
    TMaterialNetInfo info;
    TProbeResult probe;
    // Kept by the catalogue state on the GUI thread.
    QString strMaterialPath; // the main file once on disk (NetMaterialTileInfo.h)
    bool bIsFavorites = false;
    bool bForceUseIdHttp = false; // the one retry through the fallback client was made
    QString strError;             // why the last download failed
    bool bUnlisted = false;       // shown from the cache, but the server's answer no longer names it
};

// What the loader hands to the GUI thread. Every call arrives on the sink object's thread.
class TNetMaterialSink {
public:
    virtual ~TNetMaterialSink() = default;
    virtual void CreateCategoryLabel(const TNetCategoryInfo& category) = 0;
    // New text, count and visibility of a label created before (same kind, audio type, category).
    virtual void UpdateCategoryLabel(const TNetCategoryInfo& category) = 0;
    // Media animations show their first two categories the other way round.
    virtual void SwapFirstCategoryLabels(int kind) = 0;
    virtual void UpdateCategoryLabels(int kind, const QString& audioType) = 0;
    virtual void CreateNetMaterialTile(const TNetMaterialTile& tile) = 0;
    // loadedCategories: the categories whose material list was read this time (reply or cache);
    // a favourite of another category cannot be judged and is kept as it is.
    virtual void MergeFavorites(int kind, const QString& audioType, const QStringList& loadedCategories) = 0;
    // The kind's labels (kind 4: of one audio type) are about to be made anew.
    virtual void ResetCategoryLabels(int kind, const QString& audioType) = 0;
    // The kind shows what its cache holds while the server is asked (true) or it has answered.
    virtual void SetAskingServer(int kind, bool asking) = 0;
    // After a pass that asked the server: whether every request of the kind (kind 4: of the audio
    // type) brought a catalogue reply, or some went unanswered (refused, timed out, an error).
    virtual void SetServerAnswered(int kind, const QString& audioType, bool answered) = 0;
};

class TThreadGetMaterialFromNet : public QThread {
    Q_OBJECT
public:
    // sinkObject (GUI thread) is where the sink runs; finishReceiver gets the completion message.
    // A negative nDelayTime starts at once; otherwise the loader waits that many seconds first.
    TThreadGetMaterialFromNet(int nType, bool bForceReget, int nDelayTime, TNetMaterialConfig config,
                              QObject* sinkObject, TNetMaterialSink* sink, QObject* finishReceiver);
    ~TThreadGetMaterialFromNet() override;

    int Kind() const { return FnGetType; }
    // Safe from any thread; does not wait.
    void Terminate();
    bool IsStopRequested() const { return m_stop.IsRequested(); }
    // Set just before the completion message is posted.
    bool HasPostedCompletion() const { return m_posted.load(); }
    // Start delay in milliseconds instead of seconds (tests).
    void SetDelayMs(int ms) { m_delayMs = ms; }

    // Exposed for the tests of the cache rules; called on the loader thread otherwise.
    static QString CleanFileUrl(const QString& address) { return ::CleanFileUrl(address); }

protected:
    void run() override;

private:
    void Execute();
    // One pass over the categories and their lists: from the cache and the starter set only
    // (m_cacheOnly), or asking the server.
    void loadPass();
    bool Synchronize(std::function<void()> step);

    void ParseCategories();
    void ParseAudioCategories(const QString& audioType, const QByteArray& response);
    void LoadCategoryLists();
    void LoadAudioLists(const QString& audioType);
    int ParseMaterialList(const QByteArray& response, const TNetCategoryInfo& category);
    int ParseAudioList(const QString& audioType, const QByteArray& response,
                       const TNetCategoryInfo& category);
    void readCategoryEntry(const QJsonObject& entry, const QString& updateKey, TNetCategoryInfo& category);
    void refreshMaterialFolder(const QJsonObject& entry, const QString& folder);
    QList<TNetCategoryInfo>& categoriesOf(const QString& audioType);
    QString kindFolder() const;
    QString listFileOf(const QString& categoryId) const;
    // The starter set's file of this kind (category or list reply), from the program's own
    // folder; empty when there is none.
    QByteArray starterReply(const QString& fileName) const;
    // Appends to data the starter categories (from the starter file categoryFileName) that it
    // lacks and remembers them: they are read from the starter set, never asked of the server.
    void addStarterCategories(const QString& categoryFileName, const QString& audioType, QJsonArray& data);
    bool isStarter(const QString& audioType, const QString& categoryId) const;
    // A reply of the server as it came, noted as unanswered for the audio type (empty for kinds
    // other than 4) when it is no catalogue reply.
    QByteArray noteAnswer(const QString& audioType, const QByteArray& reply);
    void reportAnswers();
    // Clears the entry record for the next list entry; false when the walk must end.
    bool beginEntry(const TNetCategoryInfo& category);

    const int FnGetType;
    const bool FbForceReget;
    const int FnDelayTime;
    int m_delayMs = -1;
    bool m_cacheOnly = false;
    QByteArray FstrMaterialTypeJson;
    QString FstrCurrentAudioType;
    int FnTotalCount = 0;
    TNetMaterialTile FMaterialNetInfo;
    QList<TNetCategoryInfo> m_categories; // kinds other than 4
    QList<TNetCategoryInfo> m_musicCategories;
    QList<TNetCategoryInfo> m_soundCategories;
    QStringList m_loadedCategories;  // of the lists being read (ParseMaterialList, ParseAudioList)
    QStringList m_starterCategories; // "audio type|id" of the categories added from the starter set
    QStringList m_unanswered; // audio types (empty: the kind) a request of this pass went unanswered for

    TNetLoaderStop m_stop; // before the client, which watches it
    TNetMaterialConfig m_config;
    TNetMaterialClient m_client;
    QObject* m_sinkObject;
    TNetMaterialSink* m_sink;
    QObject* m_finishReceiver;
    std::atomic<bool> m_posted{false};
};
