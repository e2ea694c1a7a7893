/*
 * Owns the loader thread of each kind, the thread that passes over all kinds and the download
 * threads, and keeps the labels, tiles and favourites they work on. A loader's end arrives in
 * event() as a message, whose handler joins and frees the thread before it signals listeners; a
 * download reports through DownloadFinish. Tiles are known by their index in the list of their
 * kind. That list only grows until FreeAllMaterialCtrl clears it, which is why favourites,
 * downloads and announced sets may store plain indexes. Only the set of loading kinds is guarded
 * by m_slotLock.
 */
#include "media/NetMaterialLoaders.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/WindowMessages.h"
#include "curlnet/CurlNet.h"
#include "media/NetCatalogueNames.h"
#include "media/NetFavorites.h"
#include "media/NetMaterialTileInfo.h"
#include "media/ThreadDownloadMaterial.h"

#include <QFileInfo>
#include <QMutexLocker>

TNetMaterialLoaders::TNetMaterialLoaders(QObject* parent) : QObject(parent) {
    // libcurl is set up on the GUI thread before any loader runs.
    CURL_Init();
}

// Joins the threads while the members they refer to still exist. Favourites are not saved here;
// SetFavorite writes each change at once.
TNetMaterialLoaders::~TNetMaterialLoaders() {
    StopAll();
}

void TNetMaterialLoaders::SetConfigSource(std::function<TNetMaterialConfig()> source) {
    m_configSource = std::move(source);
}

void TNetMaterialLoaders::SetOnlineCheck(std::function<bool()> isOnline) {
    m_isOnline = std::move(isOnline);
}

bool TNetMaterialLoaders::HasCatalogueServer() const {
    return !currentConfig().strBaseUrl.isEmpty();
}

// The source is asked anew on each call, so changed settings count from the next load on. A check
// given to SetOnlineCheck replaces the one in the config; without it the config keeps its own.
TNetMaterialConfig TNetMaterialLoaders::currentConfig() const {
    TNetMaterialConfig config = m_configSource ? m_configSource() : DefaultNetMaterialConfig();
    if (m_isOnline)
        config.isOnline = m_isOnline;
    return config;
}

// The slash is there even without an audio type, so kind 2 gives "2/". That lets a prefix test for
// kind 2 miss the keys of kind 23, and lets SaveAllFavorites split a key back into its parts.
QString TNetMaterialLoaders::labelKey(int kind, const QString& audioType) {
    return QString::number(kind) + QLatin1Char('/') + audioType;
}

// Reads the locked set and not m_slots, which has no lock of its own.
bool TNetMaterialLoaders::IsKindLoading(int kind) const {
    QMutexLocker g(&m_slotLock);
    return m_loadingKinds.contains(kind);
}

// Starts the one loader a kind may have. The slot stays taken until the completion message is
// handled, so a thread that is done but not yet collected still makes this return false. Labels
// are dropped for the new pass, while tiles stay and are updated in place.
bool TNetMaterialLoaders::StartMaterialLoader(int kind, bool bForceReget, int nDelayTime) {
    if (m_slots.value(kind))
        return false;
    // One loader serves both audio types, so both label lists go.
    if (kind == NET_KIND_AUDIO) {
        m_labels.remove(labelKey(kind, kAudioTypeMusic));
        m_labels.remove(labelKey(kind, kAudioTypeSound));
    } else {
        m_labels.remove(labelKey(kind, QString()));
    }
    auto* thread =
        new TThreadGetMaterialFromNet(kind, bForceReget, nDelayTime, currentConfig(), this, this, this);
    // The slot and the loading mark are set before the thread starts, so even a very quick
    // completion finds its loader registered.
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
        // A message the old pass left behind now meets the new pass, and WMFINISHGETALLMaterial
        // ignores it as long as the new one has not posted its own.
        delete m_allThread;
        m_allThread = nullptr;
    }
    if (m_allThread)
        return false;
    m_allThread = new TThreadGetAllMaterial(bRorceReget, this, this, this);
    m_allThread->start();
    return true;
}

// Only asks the threads to end and frees nothing: the objects stay in place until their completion
// messages are handled or StopAll deletes them.
void TNetMaterialLoaders::TerminateAllMaterialThreads() {
    if (m_allThread)
        m_allThread->Terminate();
    for (TThreadGetMaterialFromNet* thread : std::as_const(m_slots))
        if (thread)
            thread->Terminate();
}

// All threads are asked to stop before the first one is joined, so they wind down side by side and
// the waits do not add up.
void TNetMaterialLoaders::StopAll() {
    StopAllDownloads();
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

// While a pass runs, the wish is left with it and the refresh follows from WMFINISHGETALLMaterial
// when its message carries the flag. With no pass the refresh is asked for at once.
void TNetMaterialLoaders::RequestLanguageRefresh() {
    if (m_allThread)
        m_allThread->SetRefreshLang(true);
    else
        ReloadNetMaterialLang();
}

QList<TNetCategoryInfo> TNetMaterialLoaders::Labels(int kind, const QString& audioType) const {
    return m_labels.value(labelKey(kind, audioType));
}

// Changes the stored labels in place and emits no signal, so a view sees the new names only when
// it reads Labels again.
void TNetMaterialLoaders::RefreshAllCategoryLabelNames(const QString& languageCode) {
    const TNetMaterialConfig config = currentConfig();
    for (QList<TNetCategoryInfo>& labels : m_labels)
        RefreshCategoryLabelNames(labels, languageCode, config.strAllCaption, config.strFavoritesCaption);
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
    // The message names only the kind, not the thread. If the loader now in the slot has not
    // posted, the message is from an earlier one, and going on would block on a loader still at
    // work.
    if (thread && !thread->HasPostedCompletion())
        return;
    if (thread) {
        m_slots.remove(kind);
        thread->wait();
        delete thread;
        // Only a completed load counts here, and the mark then stays until FreeAllMaterialCtrl,
        // even if a later reload is stopped.
        if (bCompleted)
            m_loadedKinds.insert(kind);
        // The lock ends with this block, before the signals below, so a listener may call
        // IsKindLoading.
        QMutexLocker g(&m_slotLock);
        m_loadingKinds.remove(kind);
    }
    // A stopped or failed request leaves the tiles the cache gave.
    if (m_askingKinds.remove(kind))
        emit AskingServerChanged(kind);
    // Sets still here belong to a pass that ended before the server's answer was complete. They
    // are dropped without a verdict, since a partial list would mark good tiles as unlisted.
    for (auto it = m_announced.begin(); it != m_announced.end();)
        it = it.key().startsWith(labelKey(kind, QString())) ? m_announced.erase(it) : std::next(it);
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

// Appends without looking for a duplicate, so a pass has to call ResetCategoryLabels first or the
// labels would appear twice. Their order is the order of the calls.
void TNetMaterialLoaders::CreateCategoryLabel(const TNetCategoryInfo& category) {
    m_labels[labelKey(category.nKind, category.strAudioType)].append(category);
}

// Replaces the label with the same category id; an unknown category changes nothing and is not
// added.
void TNetMaterialLoaders::UpdateCategoryLabel(const TNetCategoryInfo& category) {
    for (TNetCategoryInfo& label : m_labels[labelKey(category.nKind, category.strAudioType)])
        if (label.strCategory == category.strCategory)
            label = category;
}

// Works on the key without an audio type, so the label lists of music and sound are not touched.
void TNetMaterialLoaders::SwapFirstCategoryLabels(int kind) {
    QList<TNetCategoryInfo>& labels = m_labels[labelKey(kind, QString())];
    if (labels.size() >= 2)
        labels.swapItemsAt(0, 1);
}

void TNetMaterialLoaders::UpdateCategoryLabels(int kind, const QString& audioType) {
    emit CategoryLabelsChanged(kind, audioType);
}

// Adds a tile or refreshes the one already known by the same audio type, category and name. The
// same material listed in two categories therefore makes two tiles. The signal goes out in both
// cases, so a listener must accept an index it has seen before.
void TNetMaterialLoaders::CreateNetMaterialTile(const TNetMaterialTile& tile) {
    const int kind = tile.info.nType;
    QList<TNetMaterialTile>& tiles = m_tiles[kind];
    TNetMaterialTile t = tile;
    t.strMaterialPath = NetMaterialMainFile(kind, t.info);
    // A tile the cache pass showed is announced again by the server's pass: its record is
    // brought up to date in its place (its index, favourite mark and download stay).
    int index = -1;
    for (int i = 0; i < tiles.size() && index < 0; ++i)
        if (audioTypeOf(tiles[i]) == audioTypeOf(t) && tiles[i].info.strCategory == t.info.strCategory &&
            tiles[i].info.strName == t.info.strName)
            index = i;
    if (index < 0) {
        tiles.append(t);
        index = int(tiles.size() - 1);
    } else {
        TNetMaterialTile& old = tiles[index];
        old.info = t.info;
        old.probe = t.probe;
        old.strMaterialPath = t.strMaterialPath;
        old.bUnlisted = false;
    }
    // The index is noted only if ResetCategoryLabels opened a set for this key; otherwise no pass
    // is being counted.
    const auto announced = m_announced.find(labelKey(kind, audioTypeOf(t)));
    if (announced != m_announced.end())
        announced->insert(index);
    emit NetMaterialTileAdded(kind, index);
}

// The empty set matters: a key that is present but empty means the answer named no tile, so
// SetAskingServer marks all of that list unlisted, while an absent key leaves its tiles alone.
void TNetMaterialLoaders::ResetCategoryLabels(int kind, const QString& audioType) {
    const QString key = labelKey(kind, audioType);
    m_labels[key].clear();
    // The tiles of this pass are counted from here (SetAskingServer).
    m_announced.insert(key, {});
}

void TNetMaterialLoaders::SetAskingServer(int kind, bool asking) {
    if (asking) {
        // Forgets what the cache pass announced, so that only tiles named from now on count as the
        // server's.
        for (auto it = m_announced.begin(); it != m_announced.end();)
            it = it.key().startsWith(labelKey(kind, QString())) ? m_announced.erase(it) : std::next(it);
        m_askingKinds.insert(kind);
    } else {
        // The server answered: a tile the cache showed that the answer did not name is no longer
        // listed (of each audio type whose labels the answer made anew).
        QList<TNetMaterialTile>& tiles = m_tiles[kind];
        for (auto it = m_announced.begin(); it != m_announced.end();) {
            if (!it.key().startsWith(labelKey(kind, QString()))) {
                ++it;
                continue;
            }
            // Both audio types share the kind's tile list, hence the key comparison. If the cache
            // showed tiles 0, 1 and 2 and the answer named 0 and 2, tile 1 is marked. It stays in
            // the list because removing it would shift the indexes held elsewhere.
            for (int i = 0; i < tiles.size(); ++i)
                if (labelKey(kind, audioTypeOf(tiles[i])) == it.key() && !it->contains(i))
                    tiles[i].bUnlisted = true;
            it = m_announced.erase(it);
        }
        m_askingKinds.remove(kind);
    }
    emit AskingServerChanged(kind);
}

void TNetMaterialLoaders::SetServerAnswered(int kind, const QString& audioType, bool answered) {
    m_answered.insert(labelKey(kind, audioType), answered);
}

// Gives the text key that explains why a kind shows nothing, or an empty string when there is
// nothing to say yet. It does not check that the kind really has no tiles; that is up to the
// caller.
QString TNetMaterialLoaders::EmptyKindNoteKey(int kind, const QString& audioType) const {
    if (IsKindLoading(kind) || !m_loadedKinds.contains(kind))
        return {};
    if (!HasCatalogueServer())
        return QStringLiteral("strNoCatalogueServer");
    // A server named after the last load was never asked: nothing is known of its answer.
    const auto answered = m_answered.constFind(labelKey(kind, audioType));
    if (answered == m_answered.constEnd())
        return {};
    return *answered ? QStringLiteral("strCatalogueServerEmpty")
                     : QStringLiteral("strCatalogueServerNoAnswer");
}

// Blank for other kinds even if the record carries an audio type, so that the result fits the keys
// made with an empty one.
QString TNetMaterialLoaders::audioTypeOf(const TNetMaterialTile& tile) {
    return tile.info.nType == NET_KIND_AUDIO ? tile.info.strAudioType : QString();
}

void TNetMaterialLoaders::SetSelectedCategory(int kind, const QString& audioType, const QString& category) {
    m_selected.insert(labelKey(kind, audioType), category);
}

// The pointer leads into the list itself and is good only until that list changes, so fetch it
// again after anything that may run events.
const TNetMaterialTile* TNetMaterialLoaders::Tile(int kind, int index) const {
    const auto it = m_tiles.constFind(kind);
    if (it == m_tiles.constEnd() || index < 0 || index >= it->size())
        return nullptr;
    return &it->at(index);
}

// An empty folder stays empty and makes FavoritesFile fall back to the one under the config
// folder.
void TNetMaterialLoaders::SetFavoritesDir(const QString& dir) {
    m_strFavoritesDir = dir;
    if (!m_strFavoritesDir.isEmpty() && !m_strFavoritesDir.endsWith(QLatin1Char('/')))
        m_strFavoritesDir += QLatin1Char('/');
}

QString TNetMaterialLoaders::FavoritesFile(int kind, const QString& audioType) const {
    const QString name = FavoritesFileName(kind, audioType);
    if (name.isEmpty())
        return {};
    const QString dir =
        m_strFavoritesDir.isEmpty() ? GetConfigDir() + QStringLiteral("Favorites/") : m_strFavoritesDir;
    return dir + name;
}

QList<int> TNetMaterialLoaders::Favorites(int kind, const QString& audioType) const {
    return m_favorites.value(labelKey(kind, audioType));
}

// The first call for a key reads the favourites file and ties its entries to tiles. Later calls do
// not read it again but try the entries kept aside against the tiles that have come since. A kind
// without a favourites file name is left alone.
void TNetMaterialLoaders::MergeFavorites(int kind, const QString& audioType,
                                         const QStringList& loadedCategories) {
    // Each kind's file is read once, until the library is freed.
    const QString key = labelKey(kind, audioType);
    if (FavoritesFileName(kind, audioType).isEmpty())
        return;
    if (m_favorites.contains(key)) {
        // A later pass (the server's answer after the cache's tiles) may bring the tiles that
        // favourites kept from the file name; those of a category read now and naming none go.
        QList<TNetMaterialTile>& tiles = m_tiles[kind];
        QList<TMaterialNetInfo> infos;
        // One record per tile in the same order, so an index that MatchFavorite finds is also the
        // tile's index.
        for (const TNetMaterialTile& t : std::as_const(tiles))
            infos.append(t.info);
        const QSet<QString> loaded(loadedCategories.begin(), loadedCategories.end());
        QList<TFavoriteEntry>& kept = m_keptFavorites[key];
        QList<TFavoriteEntry> still;
        // Say three entries are kept: one matches tile 7, one names a category in loadedCategories
        // but no tile, one names a category not read. The first becomes favourite 7, the second is
        // dropped and the third stays, so the count falls from 3 to 1 and the change is signalled.
        for (const TFavoriteEntry& entry : std::as_const(kept)) {
            const int i = MatchFavorite(entry, infos);
            if (i >= 0) { // an entry given twice names its tile twice, as on the first read
                tiles[i].bIsFavorites = true;
                m_favorites[key].append(i);
            } else if (i < 0 && !loaded.contains(entry.strCategory)) {
                still.append(entry);
            }
        }
        // Entries are only ever taken out here, so comparing the sizes is enough to see a change.
        const bool changed = still.size() != kept.size();
        kept = still;
        refreshFavoritesLabel(kind, audioType); // labels made anew by a later load
        if (changed)
            emit FavoritesChanged(kind, audioType);
        return;
    }
    QList<TNetMaterialTile>& tiles = m_tiles[kind];
    QList<TMaterialNetInfo> infos;
    for (const TNetMaterialTile& t : std::as_const(tiles))
        infos.append(t.info);
    // This creates the entry for the key even if the file holds nothing, which is what sends the
    // next call into the branch above.
    QList<int>& favorites = m_favorites[key];
    QList<TFavoriteEntry> unmatched;
    for (int i : LoadFavorites(FavoritesFile(kind, audioType), infos, &unmatched)) {
        tiles[i].bIsFavorites = true;
        favorites.append(i);
    }
    // A favourite that names no tile is dropped when its category was read (the server no longer
    // lists it) and kept as it was when it was not: a failed or cut reply must not cost the user
    // the favourites of a whole category.
    QSet<QString> loaded(loadedCategories.begin(), loadedCategories.end());
    // A category that brought at least one tile counts as read, even if loadedCategories does not
    // name it.
    for (const TMaterialNetInfo& info : std::as_const(infos))
        loaded.insert(info.strCategory);
    QList<TFavoriteEntry>& kept = m_keptFavorites[key];
    kept.clear();
    for (const TFavoriteEntry& entry : std::as_const(unmatched))
        if (!loaded.contains(entry.strCategory))
            kept.append(entry);
    refreshFavoritesLabel(kind, audioType);
    emit FavoritesChanged(kind, audioType);
}

// Counts only favourites that have a tile, not the entries kept aside. With 3 of them the label
// reads as the caption followed by "(3)"; with none it is hidden.
void TNetMaterialLoaders::refreshFavoritesLabel(int kind, const QString& audioType) {
    const QString key = labelKey(kind, audioType);
    const int count = int(m_favorites.value(key).size());
    TNetMaterialConfig config = currentConfig();
    for (TNetCategoryInfo& label : m_labels[key])
        if (label.bFavorites) {
            label.nMaterialCount = count;
            label.strText = QStringLiteral("%1(%2)").arg(config.strFavoritesCaption).arg(count);
            label.bVisible = count > 0;
        }
}

void TNetMaterialLoaders::saveFavorites(int kind, const QString& audioType) {
    const QString key = labelKey(kind, audioType);
    // Without an entry the file has not been read for this key, and saving would replace it with
    // an empty list.
    if (!m_favorites.contains(key))
        return;
    QList<TMaterialNetInfo> infos;
    const QList<TNetMaterialTile>& tiles = m_tiles[kind];
    for (int i : m_favorites.value(key))
        if (i >= 0 && i < tiles.size())
            infos.append(tiles[i].info);
    // Entries without a tile are written too, after the others, or they would be lost from the
    // file at the first save.
    for (const TFavoriteEntry& entry : m_keptFavorites.value(key))
        infos.append(FavoriteEntryInfo(entry));
    if (!SaveFavorites(FavoritesFile(kind, audioType), infos, m_strAppVersion))
        WriteLog(QStringLiteral("favourites: cannot write %1").arg(FavoritesFile(kind, audioType)));
}

QList<TFavoriteEntry> TNetMaterialLoaders::KeptFavorites(int kind, const QString& audioType) const {
    return m_keptFavorites.value(labelKey(kind, audioType));
}

void TNetMaterialLoaders::SaveAllFavorites() {
    for (auto it = m_favorites.constBegin(); it != m_favorites.constEnd(); ++it) {
        // Undoes labelKey: the part before the first slash is the kind, the rest the audio type.
        // saveFavorites does not change m_favorites, so the iterator stays valid.
        const int slash = int(it.key().indexOf(QLatin1Char('/')));
        saveFavorites(it.key().left(slash).toInt(), it.key().mid(slash + 1));
    }
}

// Marks or unmarks a tile, then updates the list, the label, the shown category and the file
// before it signals, so a listener finds them all in their new state. A call that changes nothing
// returns early and neither saves nor signals.
void TNetMaterialLoaders::SetFavorite(int kind, int index, bool bFavorite) {
    QList<TNetMaterialTile>& tiles = m_tiles[kind];
    if (index < 0 || index >= tiles.size())
        return;
    TNetMaterialTile& tile = tiles[index];
    const QString audioType = audioTypeOf(tile);
    const QString key = labelKey(kind, audioType);
    if (FavoritesFileName(kind, audioType).isEmpty() || tile.bIsFavorites == bFavorite)
        return;
    tile.bIsFavorites = bFavorite;
    // The newest favourite goes to the front. Removal takes out all copies, since an entry given
    // twice in the file puts its index in the list twice.
    QList<int>& favorites = m_favorites[key];
    if (bFavorite)
        favorites.prepend(index);
    else
        favorites.removeAll(index);
    refreshFavoritesLabel(kind, audioType);
    // The last favourite gone while its page is shown: back to the first category.
    if (!bFavorite && favorites.isEmpty() && SelectedCategory(kind, audioType) == kCategoryFavorites) {
        // Stands if there is no label besides the favourites one.
        QString first = kCategoryAll;
        for (const TNetCategoryInfo& label : Labels(kind, audioType))
            if (!label.bFavorites) {
                first = label.strCategory;
                break;
            }
        SetSelectedCategory(kind, audioType, first);
    }
    saveFavorites(kind, audioType);
    emit FavoritesChanged(kind, audioType);
}

// Stays true after StopDownload until DownloadFinish has collected the thread.
bool TNetMaterialLoaders::IsDownloading(int kind, int index) const {
    return m_downloads.contains(qMakePair(kind, index));
}

double TNetMaterialLoaders::DownloadPercent(int kind, int index) const {
    const TThreadDownloadMaterial* t = m_downloads.value(qMakePair(kind, index));
    return t ? t->DownloadPercent() : 0.0;
}

bool TNetMaterialLoaders::IsAvailable(int kind, int index) const {
    const TNetMaterialTile* t = Tile(kind, index);
    return t && IsNetMaterialAvailable(kind, t->info, t->strMaterialPath);
}

bool TNetMaterialLoaders::StartDownload(int kind, int index) {
    // The tile is looked up before the gate is asked, so a wrong index does not cause a needless
    // notice.
    if (!Tile(kind, index) || (m_downloadGate && !m_downloadGate()))
        return false;
    const TNetMaterialTile* t = Tile(kind, index); // the gate's notice may have let events run
    if (!t || IsDownloading(kind, index) || t->info.strUrlFile.isEmpty() || t->info.strLocalFile.isEmpty())
        return false;
    // A start by the user gives the tile its one fallback try back.
    m_tiles[kind][index].bForceUseIdHttp = false;
    return startDownloadThread(kind, index, false);
}

// The flag also marks the retry as used: a second call returns false until StartDownload clears
// it, which keeps a bad package from being fetched in a loop. The gate is not asked again.
bool TNetMaterialLoaders::RetryDownloadWithIdHttp(int kind, int index) {
    const TNetMaterialTile* t = Tile(kind, index);
    if (!t || t->bForceUseIdHttp || IsDownloading(kind, index))
        return false;
    m_tiles[kind][index].bForceUseIdHttp = true;
    return startDownloadThread(kind, index, true);
}

void TNetMaterialLoaders::StopDownload(int kind, int index) {
    // The thread ends at its next progress report and reports through DownloadFinish.
    if (TThreadDownloadMaterial* thread = m_downloads.value(qMakePair(kind, index)))
        thread->StopDownload();
}

bool TNetMaterialLoaders::startDownloadThread(int kind, int index, bool bUseIdHttp) {
    const TNetMaterialTile* t = Tile(kind, index);
    if (!t)
        return false;
    m_tiles[kind][index].strError.clear();
    // The callback carries the number of the current tile list, so DownloadFinish can tell when
    // that list has since been freed.
    const int generation = m_generation;
    auto* thread = new TThreadDownloadMaterial(
        kind, t->info, bUseIdHttp, this, [this, kind, index, generation](TThreadDownloadMaterial* self) {
            DownloadFinish(self, kind, index, generation);
        });
    // Runs before the start, while the thread's settings can still be changed.
    if (m_tuneDownload)
        m_tuneDownload(thread);
    m_downloads.insert(qMakePair(kind, index), thread);
    thread->start();
    emit DownloadStarted(kind, index);
    return true;
}

void TNetMaterialLoaders::DownloadFinish(TThreadDownloadMaterial* thread, int kind, int index,
                                         int generation) {
    const auto key = qMakePair(kind, index);
    // The pointer is only compared until it is found in the map, as StopAllDownloads may already
    // have deleted the thread. The generation is needed as well, because a newer thread can get
    // the same address.
    if (m_downloads.value(key) != thread || generation != m_generation)
        return; // a tile list freed meanwhile: nothing of it is touched
    // Must go before the retry below, which refuses while IsDownloading is true for this tile.
    m_downloads.remove(key);
    thread->wait();
    const TDownloadOutcome outcome = thread->Outcome();
    delete thread;
    TNetMaterialTile& tile = m_tiles[kind][index];
    OutputLog(tile.info.strName + QStringLiteral(":  DownloadFinish"));
    if (outcome.bSuccess) {
        if (!outcome.strMainFile.isEmpty())
            tile.strMaterialPath = outcome.strMainFile;
        if (outcome.bProbed)
            tile.probe = outcome.probe;
    }
    // The user's cancel is no fault: the tile goes back to its download box without one.
    tile.strError = outcome.bStopped ? QString() : outcome.strError;
    // Arrived but unusable (file gone, no main file): one more try through the fallback client.
    if (outcome.bSuccess && !outcome.bAvailable && !outcome.bStopped && !tile.bForceUseIdHttp) {
        WriteLog(QStringLiteral("download of %1 unusable (%2): one retry")
                     .arg(tile.info.strName, outcome.strError));
        // The first try ends without DownloadFinished; listeners see a second DownloadStarted and
        // then the result of the retry.
        RetryDownloadWithIdHttp(kind, index);
        return;
    }
    emit DownloadFinished(kind, index, outcome.bSuccess && outcome.bAvailable);
}

void TNetMaterialLoaders::StopAllDownloads() {
    // The map is emptied first, so a late report finds no thread under its key and is ignored. No
    // DownloadFinished is emitted for these downloads.
    const auto downloads = m_downloads;
    m_downloads.clear();
    for (TThreadDownloadMaterial* t : downloads)
        t->StopDownload();
    for (TThreadDownloadMaterial* t : downloads)
        delete t; // joins
}

void TNetMaterialLoaders::FreeAllMaterialCtrl() {
    // Loaders and downloads end before any tile they refer to goes.
    StopAll();
    // Has to come before the clearing, because the file is built from both the favourite indexes
    // and the tiles they point to.
    SaveAllFavorites();
    // Makes reports that were bound to the old list stale, even if the same kind and index are in
    // use again.
    ++m_generation;
    m_favorites.clear();
    m_keptFavorites.clear();
    m_tiles.clear();
    m_labels.clear();
    m_selected.clear();
    m_askingKinds.clear();
    m_announced.clear();
    m_loadedKinds.clear();
    m_answered.clear();
    emit MaterialsFreed();
}

// Skips a kind that is loading or already has tiles, even with bForceReget set, so the pass over
// all kinds does not reload what is shown.
bool TNetMaterialLoaders::StartKindForAllPass(int kind, bool bForceReget) {
    if (m_slots.value(kind) || !m_tiles.value(kind).isEmpty())
        return false;
    return StartMaterialLoader(kind, bForceReget, 0);
}

void TNetMaterialLoaders::ReloadNetMaterialLang() {
    emit LanguageRefreshRequested();
}
