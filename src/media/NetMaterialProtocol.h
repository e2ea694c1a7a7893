#pragma once
// The online catalogue's wire protocol: addresses, kinds and their type words, request headers
// and bodies, the two HTTP clients and the reading of replies.
//
// Requests are JSON bodies sent by POST; thumbnails are fetched by GET. The primary client sends
// the header text of BuildRequestHeader; when it brings nothing back, the same request is posted
// once more through the fallback client (CreateHttpClient). Every request ends with a text, empty
// when nothing usable came back (refused, timed out, HTTP error, offline, cancelled); nothing
// throws. Callers then use their cached copy (NetMaterialCache.h).
//
// Threads: a TNetMaterialClient belongs to one loader thread; the configuration it holds is a
// value copy taken on the GUI thread.
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>

// Kind codes of the online catalogue.
constexpr int NET_KIND_TEXT = 1;
constexpr int NET_KIND_FILTER = 2;
constexpr int NET_KIND_OVERLAY = 3;
constexpr int NET_KIND_AUDIO = 4;
constexpr int NET_KIND_TRANSITION = 7;
constexpr int NET_KIND_STICKER = 10;
constexpr int NET_KIND_BACKDROP = 21;
constexpr int NET_KIND_OPENING = 22;
constexpr int NET_KIND_MEDIA_ANIMATION = 23;
constexpr int NET_KIND_VIDEO_EFFECT = 24;
inline const QString kAudioTypeMusic = QStringLiteral("cloud_music");
inline const QString kAudioTypeSound = QStringLiteral("audio");

// The most the catalogue may send of each kind of file; a transfer stops past its limit, so an
// endless or oversized reply fills neither the memory nor the disk. A JSON reply (categories or
// a material list) is held in memory; thumbnails, packages and music files go to disk.
constexpr int64_t kMaxCatalogueReplyBytes = int64_t(16) << 20; // 16 MiB
constexpr int64_t kMaxThumbnailBytes = int64_t(8) << 20;       // 8 MiB
constexpr int64_t kMaxPackageBytes = int64_t(512) << 20;       // 512 MiB: a package or a music file

// What the catalogue client needs to know; copied into every loader when it starts.
struct TNetMaterialConfig {
    QString strBaseUrl;       // scheme and host, no trailing '/'; empty: no server configured
    QString strProductNumber; // X-Product
    QString strVersion;       // X-Version and the "version" of every body
    QString strCredits;       // X-Credits
    QString strLanguageCode;  // the interface language code
    int nConnectTimeoutMs = 5000;
    int nPrimaryTimeoutMs = 10000; // whole exchange of the primary client
    int nReadTimeoutMs = 5000;     // whole exchange of the fallback client's JSON requests
    int nFileTimeoutMs = 10000;    // thumbnails
    int64_t nMaxReplyBytes = kMaxCatalogueReplyBytes;
    int64_t nMaxThumbnailBytes = kMaxThumbnailBytes;
    std::function<bool()> isOnline; // unset counts as online
    // The cache root ("<config folder>/Net Materials/") and the program's pictures folder.
    QString strCacheRoot;
    QString strImagesDir;
    // The program's starter materials ("<data folder>/Materials/", laid out like the cache):
    // their categories are listed beside the server's whatever the server answers. Empty: none.
    QString strStarterRoot;
    // Captions of the language file.
    QString strAllCaption = QStringLiteral("All");
    QString strFavoritesCaption = QStringLiteral("Favorites");
    QString strNoMediaAnimationName = QStringLiteral("None");
    bool bFirstRun = false; // each list entry waits 100 ms on the first run after installation
};

// The base address from the product file: [Product] "CatalogueServer", or "CatalogueTestServer"
// when the test server is selected. A bare host gets "http://"; a full http or https address is
// kept; a trailing '/' is dropped. Empty when the product file names none.
QString CatalogueBaseAddress(const QString& productIni, bool bTestServer);
// The configuration of the running program (product file, language, configuration folder).
TNetMaterialConfig DefaultNetMaterialConfig();

QString CategoryAddress(const QString& base);      // base + "/api/v2/category"
QString MaterialListAddress(const QString& base);  // base + "/api/v2/material"
QString AudioCategoryAddress(const QString& base); // base + "/api/v1/typedata"
QString AudioListAddress(const QString& base);     // base + "/api/v1/appdata"

// The type word of a kind in requests; empty for kind 4 (it has two audio types) and unknown kinds.
QString NetKindTypeWord(int kind);
// "zh-CN", "zh-TW" and codes outside the language table are kept; empty and other table codes
// become "en-US".
QString CatalogueLanguageCode(const QString& interfaceCode);

// "Accept-Language:%s;X-Product:%s;X-Version:%s;X-Credits:%s".
QString BuildRequestHeader(const TNetMaterialConfig& config);

// The four request bodies. Texts are written JSON-escaped in ASCII; a category id made of digits
// stands without quotes in the material body, any other id is written as a quoted text.
QByteArray CategoryRequestBody(const QString& typeWord, const QString& version);
QByteArray MaterialListRequestBody(const QString& typeWord, const QString& categoryId,
                                   const QString& version);
QByteArray AudioCategoryRequestBody(const QString& audioType, const QString& version);
QByteArray AudioListRequestBody(const QString& audioType, const QString& categoryId, const QString& version);

// Settings of the fallback client for an address.
struct TNetHttpClient {
    bool bCookies = true;
    int nReadTimeoutMs = 10000;
    int nConnectTimeoutMs = 5000;
    bool bFollowRedirects = true;
    QString strContentType = QStringLiteral("application/x-www-form-urlencoded");
    QString strAcceptLanguage = QStringLiteral("zh-cn");
    QString strUserAgent =
        QStringLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0");
    QStringList extraHeaders; // "X-Product: …", "X-Version: …", "X-Credits: …", "X-Domain: …"
};
TNetHttpClient CreateHttpClient(const QString& address, const TNetMaterialConfig& config);

// The "data" array of a reply: false when the text is not a JSON object, "code" is present and
// not 0, or there is no "data" array.
bool ParseCatalogueResponse(const QByteArray& text, QJsonArray* data);

// Cuts the address from "?v=" on and writes every blank as "%20".
QString CleanFileUrl(const QString& address);

// The catalogue requests of one loader.
class TNetMaterialClient {
public:
    explicit TNetMaterialClient(TNetMaterialConfig config, const std::atomic<bool>* cancel = nullptr);

    QByteArray RequestCategories(int kind);
    QByteArray RequestMaterialList(int kind, const QString& categoryId);
    QByteArray RequestAudioCategories(const QString& audioType);
    QByteArray RequestAudioList(const QString& audioType, const QString& categoryId);
    // Fetches a small picture to the file. True only when a successful reply that reads as a
    // picture was stored; an error page or broken picture leaves no file.
    bool DownloadWebFile(const QString& address, const QString& file);

    // One POST through the primary client, then at most once through the fallback client.
    QByteArray PostRequest(const QString& address, const QByteArray& body);
    const TNetMaterialConfig& config() const { return m_config; }

private:
    bool online() const;
    TNetMaterialConfig m_config;
    const std::atomic<bool>* m_cancel;
};
