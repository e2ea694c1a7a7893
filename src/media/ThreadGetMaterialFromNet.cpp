/*
 * Turns the catalogue of one kind into labels and tiles. With a server address set, Execute runs
 * loadPass twice, first over saved replies and then with requests; without one it runs once. A
 * pass makes the category labels first and then reads each category's list from a starter file, a
 * server reply or the saved reply. The tile being built lives in FMaterialNetInfo, which
 * beginEntry resets for each entry. The sink is reached only through Synchronize, and m_stop is
 * checked between steps so that a stop ends the work early.
 */
#include "media/ThreadGetMaterialFromNet.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/PathNames.h"
#include "media/NetMaterialCache.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

namespace {

// Accepts ids sent as numbers as well as text: 17 and "17" both give "17". A missing key, null, a
// boolean, an array or an object gives an empty string, which callers treat as absent.
QString textOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return v.toVariant().toString();
    return {};
}

// "alias_list" holds an object, or the text of one.
QString aliasListOf(const QJsonObject& o) {
    const QJsonValue v = o.value(QLatin1String("alias_list"));
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    return v.isString() ? v.toString() : QString();
}

// "name", "alias" (the display name; the name when missing or empty) and "alias_list".
void readNames(const QJsonObject& entry, QString& name, QString& nickName, QString& nickNameList) {
    name = textOf(entry, "name");
    nickName = textOf(entry, "alias");
    if (nickName.isEmpty())
        nickName = name;
    nickNameList = aliasListOf(entry);
}

// For example, "Rain" with 12 entries becomes "Rain(12)".
QString labelText(const QString& name, int count) {
    return QStringLiteral("%1(%2)").arg(name).arg(count);
}

// ParseCategories asks this before it makes the favourites label and LoadCategoryLists before it
// merges into it, so both have to use the same answer. Audio does not depend on it, since
// ParseAudioCategories makes that label itself.
bool hasFavoritesLabel(int kind) {
    return kind != NET_KIND_BACKDROP && kind != NET_KIND_OPENING && kind != NET_KIND_MEDIA_ANIMATION;
}

} // namespace

// Members are initialised in the order of their declaration, not of this list. m_config has to be
// declared before m_client, which moves config away, and m_stop before m_client, which takes its
// flag.
TThreadGetMaterialFromNet::TThreadGetMaterialFromNet(int nType, bool bForceReget, int nDelayTime,
                                                     TNetMaterialConfig config, QObject* sinkObject,
                                                     TNetMaterialSink* sink, QObject* finishReceiver)
    : FnGetType(nType), FbForceReget(bForceReget), FnDelayTime(nDelayTime), m_config(config),
      m_client(std::move(config), m_stop.Flag()), m_sinkObject(sinkObject), m_sink(sink),
      m_finishReceiver(finishReceiver) {}

// The worker uses m_client, m_stop and the lists until run() ends, so they may not be destroyed
// before wait() returns.
TThreadGetMaterialFromNet::~TThreadGetMaterialFromNet() {
    Terminate();
    wait();
}

void TThreadGetMaterialFromNet::Terminate() {
    requestInterruption();
    m_stop.Request();
}

// Runs a step where the sink lives. The steps passed in here capture copies of the kind, label or
// tile and not this, so they do not read members that the worker goes on changing. Callers ignore
// the result and check m_stop instead.
bool TThreadGetMaterialFromNet::Synchronize(std::function<void()> step) {
    return m_stop.Synchronize(m_sinkObject, std::move(step));
}

void TThreadGetMaterialFromNet::run() {
    try {
        Execute();
    } catch (...) {
        // A failed load is reported like a stopped one, so its slot is always freed.
        WriteLog(QStringLiteral("TThreadGetMaterialFromNet %1: load failed").arg(FnGetType));
        m_stop.Request();
    }
    // The last parameter is 0 after a stop or an exception and 1 otherwise. An empty cache root,
    // where Execute returns at once, therefore also reports 1.
    const bool stopped = m_stop.IsRequested();
    m_posted = true;
    PostMessage(m_finishReceiver, WM_FINISHLOADMaterialFromNet, FnGetType, stopped ? 0 : 1);
}

// Callers append file names directly, so the path has to end with a slash.
QString TThreadGetMaterialFromNet::kindFolder() const {
    return MaterialCacheFolder(m_config.strCacheRoot, FnGetType);
}

// For kinds other than audio the argument is ignored. For audio, whatever is not the music type
// gets the sound list. The result is a reference, so callers fill and clear the member itself.
QList<TNetCategoryInfo>& TThreadGetMaterialFromNet::categoriesOf(const QString& audioType) {
    if (FnGetType != NET_KIND_AUDIO)
        return m_categories;
    return audioType == kAudioTypeMusic ? m_musicCategories : m_soundCategories;
}

void TThreadGetMaterialFromNet::Execute() {
    // m_delayMs is in milliseconds and wins unless it is negative; FnDelayTime is in seconds. With
    // m_delayMs at -1, an FnDelayTime of 3 waits 3000 ms, and a negative one does not wait at all.
    const int delay = m_delayMs >= 0 ? m_delayMs : (FnDelayTime >= 0 ? FnDelayTime * 1000 : 0);
    if (delay > 0 && !m_stop.WaitMs(delay))
        return;
    if (m_config.strCacheRoot.isEmpty())
        return;
    // A server may take its time (or never answer): what the cache and the starter set hold is
    // shown first, and the server's answer then brings the tiles up to date.
    const bool asking = !m_config.strBaseUrl.isEmpty();
    if (asking) {
        // While this is set, loadPass and the methods it calls send no requests, download no
        // covers and save no replies or category times. It has to be reset before the second pass,
        // which would otherwise read the saved replies again.
        m_cacheOnly = true;
        loadPass();
        m_cacheOnly = false;
        if (m_stop.IsRequested())
            return;
        Synchronize([sink = m_sink, kind = FnGetType] { sink->SetAskingServer(kind, true); });
    }
    // Only the requests of the pass below count as answered or not; the cache pass makes none.
    m_unanswered.clear();
    loadPass();
    if (asking && !m_stop.IsRequested()) {
        reportAnswers();
        Synchronize([sink = m_sink, kind = FnGetType] { sink->SetAskingServer(kind, false); });
    }
}

// Hands the reply back unchanged so that it can wrap a request in place. One reply that does not
// parse is enough to mark the whole audio type, or the whole kind under an empty key, as
// unanswered, even if the other lists came through.
QByteArray TThreadGetMaterialFromNet::noteAnswer(const QString& audioType, const QByteArray& reply) {
    if (!ParseCatalogueResponse(reply, nullptr) && !m_unanswered.contains(audioType))
        m_unanswered.append(audioType);
    return reply;
}

void TThreadGetMaterialFromNet::reportAnswers() {
    // These keys have to match the ones given to noteAnswer: the two audio types, or the empty
    // string for the other kinds. A key that differs would be reported as answered.
    const QStringList types =
        FnGetType == NET_KIND_AUDIO ? QStringList{kAudioTypeMusic, kAudioTypeSound} : QStringList{QString()};
    for (const QString& type : types)
        Synchronize([sink = m_sink, kind = FnGetType, type, answered = !m_unanswered.contains(type)] {
            sink->SetServerAnswered(kind, type, answered);
        });
}

// Each pass builds the category lists from nothing, or the second would append to those of the
// first. The starter marks are cleared here and not per audio type, because music and sound share
// that list and LoadAudioLists needs the marks of both after the first loop.
void TThreadGetMaterialFromNet::loadPass() {
    m_categories.clear();
    m_musicCategories.clear();
    m_soundCategories.clear();
    m_starterCategories.clear();
    if (FnGetType == NET_KIND_AUDIO) {
        for (const QString& type : {kAudioTypeMusic, kAudioTypeSound}) {
            if (m_stop.IsRequested())
                return;
            FstrCurrentAudioType = type;
            const QByteArray response =
                m_cacheOnly ? QByteArray() : noteAnswer(type, m_client.RequestAudioCategories(type));
            if (m_stop.IsRequested())
                return;
            // Without an answer the cache pass's labels stay as they are.
            if (!m_cacheOnly && !m_config.strBaseUrl.isEmpty() && !ParseCatalogueResponse(response, nullptr))
                continue;
            ParseAudioCategories(type, response);
        }
        for (const QString& type : {kAudioTypeMusic, kAudioTypeSound}) {
            if (m_stop.IsRequested())
                return;
            FstrCurrentAudioType = type;
            // Empty only if the first loop skipped this type for want of an answer, since
            // ParseAudioCategories adds two labels before it reads the reply. Skipping the lists
            // as well keeps what the cache pass showed.
            if (!categoriesOf(type).isEmpty())
                LoadAudioLists(type);
        }
        return;
    }
    FstrMaterialTypeJson =
        m_cacheOnly ? QByteArray() : noteAnswer(QString(), m_client.RequestCategories(FnGetType));
    // A request that failed after the cache pass leaves what that pass showed.
    if (!m_cacheOnly && !m_config.strBaseUrl.isEmpty() &&
        !ParseCatalogueResponse(FstrMaterialTypeJson, nullptr))
        return;
    if (!m_stop.IsRequested())
        ParseCategories();
    if (!m_stop.IsRequested())
        LoadCategoryLists();
}

// Fills in the names and decides whether the category's list has to be asked for again. The caller
// must have set and checked strCategory, because it goes into file names here. The key of the
// update time is passed in because audio entries spell it differently.
void TThreadGetMaterialFromNet::readCategoryEntry(const QJsonObject& entry, const QString& updateKey,
                                                  TNetCategoryInfo& category) {
    readNames(entry, category.strName, category.strNickName, category.strNickNameListJson);
    const QString folder = kindFolder();
    int64_t updateTime = 0;
    if (entry.contains(updateKey)) {
        updateTime = entry.value(updateKey).toInteger(0);
        const QString listFile = listFileOf(category.strCategory);
        // With a stored time of 200, an entry saying 200 keeps the saved list if its file exists,
        // while 201 leaves the flag alone. The stored time has to be read before the write at the
        // end, or the entry would be compared with itself.
        if (!FbForceReget && updateTime <= ReadCategoryUpdateTimes(folder, category.strCategory) &&
            QFileInfo(listFile).isFile()) {
            category.bNeedReDownload = false;
            if (FnGetType != NET_KIND_AUDIO) {
                // A count for the time being: LoadCategoryLists replaces it once the list is
                // parsed. Audio takes its count from the entry instead.
                category.nMaterialCount = GetCachedDataCount(listFile);
                FnTotalCount += category.nMaterialCount;
            }
        }
    }
    // The cache pass does not store the time either, so the pass that asks the server still
    // compares with the time of the earlier load.
    if (m_cacheOnly)
        category.bNeedReDownload = false; // nothing is asked of the server in the cache pass
    else
        WriteCategoryUpdateTimes(folder, category.strCategory, updateTime);
}

void TThreadGetMaterialFromNet::ParseCategories() {
    FnTotalCount = 0;
    const QString categoryFile = kindFolder() + QStringLiteral("category.json");
    // In the cache pass this text is empty, and the saved reply takes its place.
    QByteArray text = FstrMaterialTypeJson;
    if (text.isEmpty())
        text = ReadCachedReply(categoryFile);
    // What ships is listed beside what the server sends, whatever it sent (an empty list, an
    // error, nothing): a reply never hides the starter set.
    QJsonArray data;
    // This is also true for a saved reply, so the save at the end has to check m_cacheOnly as
    // well.
    const bool replied = ParseCatalogueResponse(text, &data);
    if (!replied)
        data = QJsonArray();
    // Has to come before the size checks below, which count starter categories too.
    addStarterCategories(QStringLiteral("category.json"), QString(), data);
    if (data.isEmpty() && !replied)
        return;
    // The labels of an earlier pass are made anew from this answer.
    Synchronize([sink = m_sink, kind = FnGetType] { sink->ResetCategoryLabels(kind, QString()); });
    // Appends to m_categories and creates the label in one go, so both keep the same order.
    // LoadCategoryLists relies on that when it swaps the first two on both sides.
    auto addLabel = [this](TNetCategoryInfo category) {
        category.nKind = FnGetType;
        if (category.strText.isEmpty())
            category.strText = category.strNickName;
        m_categories.append(category);
        Synchronize([sink = m_sink, category] { sink->CreateCategoryLabel(category); });
    };
    // A single category would only be repeated by a label for all, so that label needs at least
    // two entries.
    if (data.size() > 1 && FnGetType != NET_KIND_MEDIA_ANIMATION) {
        TNetCategoryInfo all;
        all.strCategory = kCategoryAll;
        all.strName = all.strNickName = m_config.strAllCaption;
        all.bNeedReDownload = false;
        addLabel(all);
    }
    if (hasFavoritesLabel(FnGetType)) {
        TNetCategoryInfo favorites;
        favorites.strCategory = kCategoryFavorites;
        favorites.strName = favorites.strNickName = m_config.strFavoritesCaption;
        favorites.bNeedReDownload = false;
        favorites.bFavorites = true;
        addLabel(favorites);
    }
    for (const QJsonValue& value : data) {
        if (m_stop.IsRequested())
            return;
        const QJsonObject entry = value.toObject();
        TNetCategoryInfo category;
        // A pid that is missing or not a number counts as 1. An entry with pid 0 is dropped when
        // others stand beside it but kept when it is the only one, since the kind would otherwise
        // have no category.
        const int pid = entry.contains(QLatin1String("pid")) ? entry.value(QLatin1String("pid")).toInt(1) : 1;
        if (pid == 0 && data.size() > 1)
            continue;
        category.strCategory = textOf(entry, "id");
        if (category.strCategory.isEmpty()) {
            OutputLog(QStringLiteral("----strID jaa = nil"));
            continue;
        }
        // The id becomes part of a file name such as SaveList_7.json, so it is checked before
        // readCategoryEntry touches the disk. The log gets at most 80 characters of a refused id.
        if (!IsSafeCacheId(category.strCategory)) {
            WriteLog(QStringLiteral("catalogue: category id refused: %1").arg(category.strCategory.left(80)));
            continue;
        }
        readCategoryEntry(entry, QStringLiteral("update_time"), category);
        // Its list comes from the starter folder, so there is nothing to ask the server for.
        if (isStarter(QString(), category.strCategory))
            category.bNeedReDownload = false;
        if (!category.strName.isEmpty())
            addLabel(category);
    }
    if (m_stop.IsRequested())
        return;
    Synchronize([sink = m_sink, kind = FnGetType] { sink->UpdateCategoryLabels(kind, QString()); });
    // Saves text and not data: the starter categories joined to data are worked out anew in each
    // pass and must not end up in the saved reply. After a stop this line is not reached and the
    // older file stays.
    if (replied && !m_cacheOnly)
        SaveCacheJson(categoryFile, QJsonDocument::fromJson(text));
}

// Unlike ParseCategories, this makes the labels for all and for favourites before it looks at the
// reply, so a type without data still has both. The favourites label starts hidden.
void TThreadGetMaterialFromNet::ParseAudioCategories(const QString& audioType, const QByteArray& response) {
    FnTotalCount = 0;
    QList<TNetCategoryInfo>& categories = categoriesOf(audioType);
    categories.clear();
    Synchronize([sink = m_sink, audioType] { sink->ResetCategoryLabels(NET_KIND_AUDIO, audioType); });
    auto addLabel = [&](TNetCategoryInfo category) {
        category.nKind = FnGetType;
        category.strAudioType = audioType;
        if (category.strText.isEmpty())
            category.strText = category.strNickName;
        categories.append(category);
        Synchronize([sink = m_sink, category] { sink->CreateCategoryLabel(category); });
    };
    TNetCategoryInfo all;
    all.strCategory = kCategoryAll;
    all.strName = all.strNickName = m_config.strAllCaption;
    all.bNeedReDownload = false;
    addLabel(all);
    TNetCategoryInfo favorites;
    favorites.strCategory = kCategoryFavorites;
    favorites.strName = favorites.strNickName = m_config.strFavoritesCaption;
    favorites.bNeedReDownload = false;
    favorites.bFavorites = true;
    favorites.bVisible = false;
    addLabel(favorites);

    const QString categoryFile =
        kindFolder() + QStringLiteral("category_") + audioType + QStringLiteral(".json");
    const QByteArray text = response.isEmpty() ? ReadCachedReply(categoryFile) : response;
    QJsonArray data;
    const bool replied = ParseCatalogueResponse(text, &data);
    if (!replied)
        data = QJsonArray();
    addStarterCategories(QStringLiteral("category_") + audioType + QStringLiteral(".json"), audioType, data);
    // The two labels above are already in the list, so loadPass still calls LoadAudioLists for
    // this type.
    if (data.isEmpty() && !replied)
        return;
    const QString language = CatalogueLanguageCode(m_config.strLanguageCode);
    for (const QJsonValue& value : data) {
        if (m_stop.IsRequested())
            break;
        const QJsonObject entry = value.toObject();
        TNetCategoryInfo category;
        category.strCategory = textOf(entry, "id");
        if (category.strCategory.isEmpty() || !IsSafeCacheId(category.strCategory)) {
            OutputLog(QStringLiteral("----strID jaa = nil"));
            continue;
        }
        readCategoryEntry(entry, QStringLiteral("updatetime"), category);
        if (isStarter(audioType, category.strCategory))
            category.bNeedReDownload = false;
        // The alias list is kept as text and parsed again here. With {"de":"Regen"} and the
        // language code "de" the label reads "Regen"; without a match it keeps the alias from
        // readNames.
        const QJsonObject aliases = QJsonDocument::fromJson(category.strNickNameListJson.toUtf8()).object();
        const QString localized = aliases.value(language).toString();
        if (!localized.isEmpty())
            category.strNickName = localized;
        // Audio labels show the count the entry announces, or 0 without one, and LoadAudioLists
        // does not correct it; only the label for all is counted from the lists.
        category.nMaterialCount = entry.value(QLatin1String("count")).toInt(0);
        FnTotalCount += category.nMaterialCount;
        category.strText = labelText(category.strNickName, category.nMaterialCount);
        if (!category.strName.isEmpty())
            addLabel(category);
    }
    // A stop leaves the loop with break, and text is still the whole reply, so it can be saved in
    // that case too.
    if (replied && !m_cacheOnly)
        SaveCacheJson(categoryFile, QJsonDocument::fromJson(text));
    if (!m_stop.IsRequested())
        Synchronize([sink = m_sink, audioType] { sink->UpdateCategoryLabels(NET_KIND_AUDIO, audioType); });
}

void TThreadGetMaterialFromNet::LoadCategoryLists() {
    if (FnGetType == NET_KIND_MEDIA_ANIMATION) {
        TNetMaterialTile none;
        none.info.nType = FnGetType;
        none.info.strName = none.info.strNickName = m_config.strNoMediaAnimationName;
        none.info.strLocalCover = m_config.strImagesDir + QStringLiteral("imgNoMediaAnimation.png");
        none.info.strCategory = kCategoryAll;
        Synchronize([sink = m_sink, none] { sink->CreateNetMaterialTile(none); });
        // The list here and the labels in the sink have to be swapped together, or later updates
        // by position would no longer match.
        if (m_categories.size() >= 2) {
            m_categories.swapItemsAt(0, 1);
            Synchronize([sink = m_sink, kind = FnGetType] { sink->SwapFirstCategoryLabels(kind); });
        }
    }
    // Stays -1 when ParseCategories made no label for all. That label can be filled in only after
    // the loop, because its count is the sum of the others: lists of 12 and 30 give 42.
    int allIndex = -1;
    int sum = 0;
    m_loadedCategories.clear();
    for (int i = 0; i < m_categories.size() && !m_stop.IsRequested(); ++i) {
        TNetCategoryInfo& category = m_categories[i];
        if (category.strCategory == kCategoryAll) {
            allIndex = i;
            continue;
        }
        int n = 0;
        // Favourites have no list to load, so n stays 0 and this update hides their label. They
        // are handed to the sink through MergeFavorites at the end.
        if (!category.bFavorites) {
            // The starter file comes first, then a request if the list is out of date. An empty
            // response makes ParseMaterialList read the saved list.
            const QByteArray response =
                isStarter(QString(), category.strCategory)
                    ? starterReply(QStringLiteral("SaveList_") + category.strCategory +
                                   QStringLiteral(".json"))
                : category.bNeedReDownload && !m_cacheOnly
                    ? noteAnswer(QString(), m_client.RequestMaterialList(FnGetType, category.strCategory))
                    : QByteArray();
            // Leaves before the label is updated, so a stopped request does not show up as a
            // category with 0 entries.
            if (m_stop.IsRequested())
                break;
            n = ParseMaterialList(response, category);
        }
        category.nMaterialCount = n;
        category.strText = labelText(category.strNickName, n);
        category.bVisible = n > 0;
        sum += n;
        Synchronize([sink = m_sink, category] { sink->UpdateCategoryLabel(category); });
        Synchronize([sink = m_sink, kind = FnGetType] { sink->UpdateCategoryLabels(kind, QString()); });
    }
    if (m_stop.IsRequested())
        return;
    if (allIndex >= 0) {
        TNetCategoryInfo& all = m_categories[allIndex];
        all.nMaterialCount = sum;
        all.strText = labelText(m_config.strAllCaption, sum);
        Synchronize([sink = m_sink, all] { sink->UpdateCategoryLabel(all); });
    }
    if (hasFavoritesLabel(FnGetType))
        Synchronize([sink = m_sink, kind = FnGetType, loaded = m_loadedCategories] {
            sink->MergeFavorites(kind, QString(), loaded);
        });
    Synchronize([sink = m_sink, kind = FnGetType] { sink->UpdateCategoryLabels(kind, QString()); });
}

// Works like LoadCategoryLists but updates only the label for all; the other labels keep what
// ParseAudioCategories gave them.
void TThreadGetMaterialFromNet::LoadAudioLists(const QString& audioType) {
    QList<TNetCategoryInfo>& categories = categoriesOf(audioType);
    int allIndex = -1;
    int sum = 0;
    m_loadedCategories.clear();
    for (int i = 0; i < categories.size() && !m_stop.IsRequested(); ++i) {
        const TNetCategoryInfo& category = categories[i];
        if (category.strCategory == kCategoryAll) {
            allIndex = i;
            continue;
        }
        if (category.bFavorites)
            continue;
        const QByteArray response =
            isStarter(audioType, category.strCategory)
                ? starterReply(QStringLiteral("SaveList_") + category.strCategory + QStringLiteral(".json"))
            : category.bNeedReDownload && !m_cacheOnly
                ? noteAnswer(audioType, m_client.RequestAudioList(audioType, category.strCategory))
                : QByteArray();
        sum += ParseAudioList(audioType, response, category);
    }
    if (allIndex >= 0) {
        TNetCategoryInfo& all = categories[allIndex];
        all.nMaterialCount = sum;
        all.strText = labelText(m_config.strAllCaption, sum);
        Synchronize([sink = m_sink, all] { sink->UpdateCategoryLabel(all); });
    }
    if (m_stop.IsRequested())
        return;
    Synchronize([sink = m_sink, audioType, loaded = m_loadedCategories] {
        sink->MergeFavorites(NET_KIND_AUDIO, audioType, loaded);
    });
    Synchronize([sink = m_sink, audioType] { sink->UpdateCategoryLabels(NET_KIND_AUDIO, audioType); });
}

// Expects FMaterialNetInfo to hold the entry's cover address already. With a stored time of 5, an
// entry saying 7 empties the folder and stores 7, so the next list with 7 leaves the folder alone.
// Emptying has to come first, or the preview and the cover of the old version would be found and
// shown.
void TThreadGetMaterialFromNet::refreshMaterialFolder(const QJsonObject& entry, const QString& folder) {
    const int64_t updateTime = entry.value(QLatin1String("update_time")).toInteger(0);
    if (updateTime > ReadMaterialUpdateTime(folder))
        ClearFolderContents(folder);
    const QString preview = GetAspectMaterialFile(folder, 0);
    if (!preview.isEmpty())
        ProbeMediaInfo(preview, FMaterialNetInfo.probe);
    TMaterialNetInfo& info = FMaterialNetInfo.info;
    QString cover;
    // The file on disk decides, not the result of the download: if it is missing after the
    // attempt, the tile gets the placeholder image. The cache pass downloads nothing, so a new
    // cover appears with the second pass.
    if (!info.strUrlCover.isEmpty()) {
        cover = folder + QStringLiteral("thumb") + UrlFileExtension(info.strUrlCover);
        if (!QFileInfo(cover).isFile() && !m_cacheOnly)
            m_client.DownloadWebFile(info.strUrlCover, cover);
        if (!QFileInfo(cover).isFile())
            cover.clear();
    }
    info.strLocalCover = cover.isEmpty() ? m_config.strImagesDir + QStringLiteral("imgNoCover.png") : cover;
    WriteMaterialUpdateTime(folder, updateTime);
}

// Returns an empty reply when there is no starter folder or no such file. For a category list the
// caller then falls back to the saved list in the cache.
QByteArray TThreadGetMaterialFromNet::starterReply(const QString& fileName) const {
    if (m_config.strStarterRoot.isEmpty())
        return {};
    const QString file = AddTrailingSlash(m_config.strStarterRoot) + MaterialKindFolderName(FnGetType) +
                         QLatin1Char('/') + fileName;
    return QFileInfo(file).isFile() ? ReadJsonFileText(file) : QByteArray();
}

// Appends the starter categories whose id is not in data yet and marks them for isStarter. With 3
// and 5 in data and 5 and 9 in the starter file, data becomes 3, 5, 9 and only 9 is marked; 5 is
// loaded like any other server category.
void TThreadGetMaterialFromNet::addStarterCategories(const QString& categoryFileName,
                                                     const QString& audioType, QJsonArray& data) {
    QJsonArray starter;
    if (!ParseCatalogueResponse(starterReply(categoryFileName), &starter))
        return;
    QStringList present;
    for (const QJsonValue& value : data)
        present << textOf(value.toObject(), "id");
    for (const QJsonValue& value : starter) {
        const QString id = textOf(value.toObject(), "id");
        if (id.isEmpty() || present.contains(id))
            continue; // a category the server sends itself is the server's
        data.append(value);
        m_starterCategories << audioType + QLatin1Char('|') + id;
    }
}

// The audio type is part of the key, so a music and a sound category with the same id are told
// apart. Other kinds pass an empty type, which gives "|7" for id 7.
bool TThreadGetMaterialFromNet::isStarter(const QString& audioType, const QString& categoryId) const {
    return m_starterCategories.contains(audioType + QLatin1Char('|') + categoryId);
}

QString TThreadGetMaterialFromNet::listFileOf(const QString& categoryId) const {
    return kindFolder() + QStringLiteral("SaveList_") + categoryId + QStringLiteral(".json");
}

// Returns false only after a stop, and the callers then leave their loop. The pause on a first run
// applies to each entry, so a list of 50 takes at least about 5 seconds.
bool TThreadGetMaterialFromNet::beginEntry(const TNetCategoryInfo& category) {
    if (m_stop.IsRequested())
        return false;
    // The first run after installation goes gently on the server.
    if (m_config.bFirstRun && !m_stop.WaitMs(100))
        return false;
    // A fresh tile for each entry, so the probe result or cover of the previous one cannot carry
    // over when this entry has none.
    FMaterialNetInfo = TNetMaterialTile();
    FMaterialNetInfo.info.nType = FnGetType;
    FMaterialNetInfo.info.strCategory = category.strCategory;
    FMaterialNetInfo.info.strCategoryName = category.strName;
    return true;
}

// An empty response stands for the saved list. If neither can be parsed the result is 0, which
// hides the category's label, and the saved file is left as it is.
int TThreadGetMaterialFromNet::ParseMaterialList(const QByteArray& response,
                                                 const TNetCategoryInfo& category) {
    const QString listFile = listFileOf(category.strCategory);
    const QByteArray text = response.isEmpty() ? ReadCachedReply(listFile) : response;
    QJsonArray data;
    if (!ParseCatalogueResponse(text, &data))
        return 0;
    // Noted only after the list was parsed, even if it is empty, so MergeFavorites learns which
    // categories were really read.
    m_loadedCategories.append(category.strCategory);
    for (const QJsonValue& value : data) {
        if (!beginEntry(category))
            break;
        const QJsonObject entry = value.toObject();
        TMaterialNetInfo& info = FMaterialNetInfo.info;
        info.strUrlFile = CleanFileUrl(textOf(entry, "file_package"));
        readNames(entry, info.strName, info.strNickName, info.strNickNameListJson);
        info.strID = textOf(entry, "id");
        info.strUrlCover = CleanFileUrl(textOf(entry, "file_thumb"));
        info.strUrlGifCover = CleanFileUrl(textOf(entry, "file_thumb_gif"));
        if (info.strUrlFile.isEmpty()) {
            OutputLog(QStringLiteral("----strURL jaa = nil"));
            continue;
        }
        if (info.strName.isEmpty()) {
            OutputLog(QStringLiteral("----strName jaa = nil"));
            continue;
        }
        const QString folderName = MaterialFolderName(FnGetType, category.strCategory, info.strName);
        const QString packageName = FileNameFromUrl(info.strUrlFile);
        // Both names become parts of a path, and refreshMaterialFolder may empty the folder it is
        // given, so this check has to come before that call.
        if (folderName.isEmpty() || !IsSafeCacheName(packageName)) {
            WriteLog(QStringLiteral("catalogue: material name refused: %1").arg(info.strName.left(80)));
            continue;
        }
        const QString folder = MaterialLocalPath(m_config.strCacheRoot, FnGetType, folderName);
        refreshMaterialFolder(entry, folder);
        info.strLocalFile = folder + packageName;
        // The tile goes along as a copy, because the next entry resets FMaterialNetInfo.
        Synchronize([sink = m_sink, tile = FMaterialNetInfo] { sink->CreateNetMaterialTile(tile); });
    }
    if (!m_stop.IsRequested() && !m_cacheOnly)
        SaveCacheJson(listFile, QJsonDocument::fromJson(text));
    return int(data.size());
}

// Audio files have no folder of their own: the local path comes from the file address, with no
// update time to compare and no package to unpack. The cover is the same image for every entry of
// a type.
int TThreadGetMaterialFromNet::ParseAudioList(const QString& audioType, const QByteArray& response,
                                              const TNetCategoryInfo& category) {
    const QString listFile = listFileOf(category.strCategory);
    const QByteArray text = response.isEmpty() ? ReadCachedReply(listFile) : response;
    QJsonArray data;
    if (!ParseCatalogueResponse(text, &data))
        return 0;
    m_loadedCategories.append(category.strCategory);
    const QString cover =
        m_config.strImagesDir + (audioType == kAudioTypeMusic ? QStringLiteral("imgMusic@2x.png")
                                                              : QStringLiteral("imgSoundEffect@2x.png"));
    for (const QJsonValue& value : data) {
        if (!beginEntry(category))
            break;
        const QJsonObject entry = value.toObject();
        TMaterialNetInfo& info = FMaterialNetInfo.info;
        info.strAudioType = audioType;
        info.strUrlFile = CleanFileUrl(textOf(entry, "file"));
        readNames(entry, info.strName, info.strNickName, info.strNickNameListJson);
        info.strID = textOf(entry, "id");
        info.strUrlCover = CleanFileUrl(textOf(entry, "cover"));
        // An entry may name its own category, which then replaces the one that beginEntry took
        // from the list being read.
        if (entry.contains(QLatin1String("category")))
            info.strCategory = textOf(entry, "category");
        if (entry.contains(QLatin1String("categoryname")))
            info.strCategoryName = textOf(entry, "categoryname");
        if (info.strUrlFile.isEmpty() || info.strName.isEmpty()) {
            OutputLog(info.strUrlFile.isEmpty() ? QStringLiteral("----strURL jaa = nil")
                                                : QStringLiteral("----strName jaa = nil"));
            continue;
        }
        info.strLocalFile = MaterialLocalPath(m_config.strCacheRoot, NET_KIND_AUDIO, info.strUrlFile);
        // Only a file that is already in the cache can be probed; for the others the probe result
        // stays at its defaults.
        if (QFileInfo(info.strLocalFile).isFile())
            ProbeMediaInfo(info.strLocalFile, FMaterialNetInfo.probe);
        info.strLocalCover = cover;
        Synchronize([sink = m_sink, tile = FMaterialNetInfo] { sink->CreateNetMaterialTile(tile); });
    }
    if (!m_cacheOnly)
        SaveCacheJson(listFile, QJsonDocument::fromJson(text));
    return int(data.size());
}
