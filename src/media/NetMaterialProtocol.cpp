/*
 * Builds the addresses, headers and JSON bodies of catalogue requests, sends them over curlnet and
 * checks what comes back. DefaultNetMaterialConfig gathers the settings a TNetMaterialClient works
 * from, and the client's Request methods pair an address with a body and hand both to PostRequest.
 * Replies are returned as raw bytes; ParseCatalogueResponse is the separate step that turns them
 * into the data array. An empty base address switches the client off, because online() is asked
 * before anything is sent. The cancel flag is shared with whoever created the client and is only
 * read here.
 */
#include "media/NetMaterialProtocol.h"

#include "core/DataPaths.h"
#include "core/FolderUtils.h"
#include "core/LanguageTables.h"
#include "core/Log.h"
#include "core/MemIniFile.h"
#include "core/PathNames.h"
#include "core/ProductInfo.h"
#include "curlnet/CurlNet.h"
#include "widgets/FormSupport.h"

#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A JSON string literal in ASCII: quotes, backslashes and control characters escaped, every
// character outside printable ASCII as \u with four lower-case hexadecimal digits.
QByteArray jsonText(const QString& text) {
    QByteArray out = "\"";
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '"' || u == '\\') {
            out += '\\';
            out += char(u);
        } else if (u >= 0x20 && u < 0x7f) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        }
    }
    return out + '"';
}

// Tells whether an id can stand in a body as a bare number; an empty id or a lone minus sign does
// not match.
bool isDecimalId(const QString& id) {
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    return digits.match(id).hasMatch();
}

std::vector<std::string> toLines(const QStringList& headers) {
    std::vector<std::string> lines;
    for (const QString& h : headers)
        lines.push_back(h.toStdString());
    return lines;
}

} // namespace

// Reads the server's address from the product ini, or returns an empty string when the file, the
// key or a usable value is missing. Callers take the empty string as "no catalogue configured".
QString CatalogueBaseAddress(const QString& productIni, bool bTestServer) {
    if (productIni.isEmpty() || !QFile::exists(productIni))
        return {};
    const QString key =
        bTestServer ? QStringLiteral("CatalogueTestServer") : QStringLiteral("CatalogueServer");
    QString base = MemIniFile(productIni).readString(QStringLiteral("Product"), key, QString()).trimmed();
    if (base.isEmpty() || base == QLatin1String("???"))
        return {};
    if (!base.contains(QLatin1String("://")))
        base.prepend(QLatin1String("http://"));
    else if (!base.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
             !base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return {};
    // The address functions append paths that begin with a slash, so one left here would be
    // doubled.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// Takes a snapshot of the product and language globals, so they must be set before the call, and a
// later language change needs a new configuration.
TNetMaterialConfig DefaultNetMaterialConfig() {
    TNetMaterialConfig c;
    c.strBaseUrl = CatalogueBaseAddress(g_strProductIni, g_bTestServer);
    c.strProductNumber = QString::fromLatin1(kProductNumber);
    c.strVersion = g_strProductVersion;
    c.strCredits = g_strProductCredits;
    c.strLanguageCode = QString::fromLatin1(g_strLanguageCode);
    c.strCacheRoot = GetConfigDir() + QStringLiteral("Net Materials/");
    c.strImagesDir = ProgramDataDir() + QStringLiteral("Images/");
    c.strStarterRoot = ProgramDataDir() + QStringLiteral("Materials/");
    auto caption = [](const QString& key, const QString& fallback) {
        const QString text = FormText(QStringLiteral("frmMain"), key);
        return text.isEmpty() || text == QLatin1String("???") ? fallback : text;
    };
    c.strAllCaption = caption(QStringLiteral("strAllMaterial"), c.strAllCaption);
    c.strFavoritesCaption = caption(QStringLiteral("strFavorites"), c.strFavoritesCaption);
    c.strNoMediaAnimationName = caption(QStringLiteral("strNoMediaAnimation"), c.strNoMediaAnimationName);
    return c;
}

QString CategoryAddress(const QString& base) {
    return base + QStringLiteral("/api/v2/category");
}
QString MaterialListAddress(const QString& base) {
    return base + QStringLiteral("/api/v2/material");
}
QString AudioCategoryAddress(const QString& base) {
    return base + QStringLiteral("/api/v1/typedata");
}
QString AudioListAddress(const QString& base) {
    return base + QStringLiteral("/api/v1/appdata");
}

// These words go into the request body as they stand and are part of the protocol with the server.
// A kind not listed gives an empty word; the audio requests pass their own type instead.
QString NetKindTypeWord(int kind) {
    switch (kind) {
    case NET_KIND_TEXT:
        return QStringLiteral("text");
    case NET_KIND_FILTER:
        return QStringLiteral("filter");
    case NET_KIND_OVERLAY:
        return QStringLiteral("overlay");
    case NET_KIND_TRANSITION:
        return QStringLiteral("transition");
    case NET_KIND_STICKER:
        return QStringLiteral("sticker");
    case NET_KIND_BACKDROP:
        return QStringLiteral("backdrop");
    case NET_KIND_OPENING:
        return QStringLiteral("opening");
    case NET_KIND_MEDIA_ANIMATION:
        return QStringLiteral("mediaAnimate");
    case NET_KIND_VIDEO_EFFECT:
        return QStringLiteral("effect");
    default:
        return {};
    }
}

// Only the first two codes of the language table are sent as they are; later ones ask for en-US. A
// code the table does not hold passes through unchanged, which is why membership is tested before
// the index is looked at.
QString CatalogueLanguageCode(const QString& interfaceCode) {
    if (interfaceCode.isEmpty())
        return QStringLiteral("en-US");
    bool inTable = false;
    for (const char* code : LanguageCodes)
        inTable = inTable || interfaceCode == QLatin1String(code);
    if (inTable && LanguageCodeIndex(interfaceCode) > 1)
        return QStringLiteral("en-US");
    return interfaceCode;
}

// The headers are joined with semicolons into one text, which PostRequest splits again for its
// first attempt. The single arg call fills all places in one pass, so a "%1" inside a value stays
// as it is.
QString BuildRequestHeader(const TNetMaterialConfig& config) {
    return QStringLiteral("Accept-Language:%1;X-Product:%2;X-Version:%3;X-Credits:%4")
        .arg(CatalogueLanguageCode(config.strLanguageCode), config.strProductNumber, config.strVersion,
             config.strCredits);
}

QByteArray CategoryRequestBody(const QString& typeWord, const QString& version) {
    return "{\"type\": " + jsonText(typeWord) + ",\"version\":" + jsonText(version) + "}";
}

QByteArray MaterialListRequestBody(const QString& typeWord, const QString& categoryId,
                                   const QString& version) {
    // A numeric id is written without quotes: 12 goes out as 12, while a1 goes out as "a1".
    const QByteArray id = isDecimalId(categoryId) ? categoryId.toLatin1() : jsonText(categoryId);
    return "{\"type\": " + jsonText(typeWord) + ",\"category_id\": " + id +
           ",\"version\":" + jsonText(version) + "}";
}

QByteArray AudioCategoryRequestBody(const QString& audioType, const QString& version) {
    return CategoryRequestBody(audioType, version);
}

// Differs from the material list in two ways: the key is "category", and the id is always quoted,
// so 12 goes out as "12".
QByteArray AudioListRequestBody(const QString& audioType, const QString& categoryId, const QString& version) {
    return "{\"type\": " + jsonText(audioType) + ",\"category\":" + jsonText(categoryId) +
           ",\"version\":" + jsonText(version) + "}";
}

// Sends nothing itself; it only fills a settings record whose fields PostRequest copies into its
// second attempt.
TNetHttpClient CreateHttpClient(const QString& address, const TNetMaterialConfig& config) {
    TNetHttpClient client;
    client.nConnectTimeoutMs = config.nConnectTimeoutMs;
    client.extraHeaders << QStringLiteral("X-Product: ") + config.strProductNumber
                        << QStringLiteral("X-Version: ") + config.strVersion
                        << QStringLiteral("X-Credits: ") + config.strCredits
                        << QStringLiteral("X-Domain: ") + ExtractUrlDomain(address, QStringLiteral("://"));
    return client;
}

// Returns true only for a JSON object with an array under "data". An empty array is a success, and
// *data is left untouched on failure; data may be null when only the check is wanted.
bool ParseCatalogueResponse(const QByteArray& text, QJsonArray* data) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    // A reply without "code" is accepted. One whose code is not an integer, such as the string
    // "0", reads as -1 and is refused.
    if (root.contains(QLatin1String("code")) && root.value(QLatin1String("code")).toInteger(-1) != 0)
        return false;
    const QJsonValue value = root.value(QLatin1String("data"));
    if (!value.isArray())
        return false;
    if (data)
        *data = value.toArray();
    return true;
}

// Cuts the address at the first "?v=", together with everything after it, then escapes spaces: "a
// b.png?v=3" becomes "a%20b.png". Other characters stay, so escapes already present are not
// escaped twice.
QString CleanFileUrl(const QString& address) {
    QString url = address;
    const qsizetype cut = url.indexOf(QLatin1String("?v="));
    if (cut >= 0)
        url.truncate(cut);
    url.replace(QLatin1Char(' '), QLatin1String("%20"));
    return url;
}

// The flag is kept as a plain pointer and not owned, so it must outlive the client; null means
// requests cannot be cancelled.
TNetMaterialClient::TNetMaterialClient(TNetMaterialConfig config, const std::atomic<bool>* cancel)
    : m_config(std::move(config)), m_cancel(cancel) {}

bool TNetMaterialClient::online() const {
    if (m_config.strBaseUrl.isEmpty() || (m_cancel && m_cancel->load()))
        return false;
    // Without an isOnline callback the connection is assumed to be there.
    return !m_config.isOnline || m_config.isOnline();
}

// Posts the body up to twice, with different headers and time limits, and blocks until done. An
// empty result stands for offline, cancelled, refused and failed alike, so callers cannot tell
// these apart.
QByteArray TNetMaterialClient::PostRequest(const QString& address, const QByteArray& body) {
    if (!online())
        return {};
    curlnet::HttpOptions primary;
    primary.connectTimeoutMs = m_config.nConnectTimeoutMs;
    primary.timeoutMs = m_config.nPrimaryTimeoutMs;
    primary.maxBytes = m_config.nMaxReplyBytes;
    primary.cancel = m_cancel;
    primary.headers = curlnet::SplitHeaderText(BuildRequestHeader(m_config).toStdString());
    const std::string url = address.toStdString();
    const std::string payload = body.toStdString();
    curlnet::HttpResult r = curlnet::Post(url, payload, primary);
    // A success with an empty body counts as a failed attempt and goes on to the fallback.
    if (r.ok() && !r.body.empty())
        return QByteArray::fromStdString(r.body);
    // A cancel during the first attempt shows up as a failed request; leaving here avoids starting
    // the second one and logging a failure.
    if (m_cancel && m_cancel->load())
        return {};
    // An oversized reply is the server's answer: asking again brings the same.
    if (r.tooLarge) {
        WriteLog(
            QStringLiteral("catalogue request %1 refused: %2").arg(address, QString::fromStdString(r.error)));
        return {};
    }
    // The fallback names the catalogue host in X-Domain also for the audio addresses.
    const TNetHttpClient client = CreateHttpClient(m_config.strBaseUrl, m_config);
    curlnet::HttpOptions fallback;
    fallback.connectTimeoutMs = client.nConnectTimeoutMs;
    // The second attempt has its own time limit, so a call can use up both limits one after the
    // other.
    fallback.timeoutMs = m_config.nReadTimeoutMs;
    fallback.maxBytes = m_config.nMaxReplyBytes;
    fallback.followRedirects = client.bFollowRedirects;
    fallback.cookies = client.bCookies;
    fallback.cancel = m_cancel;
    fallback.userAgent = client.strUserAgent.toStdString();
    // These headers are complete lines, unlike the joined text of the first attempt.
    fallback.headers = toLines(
        QStringList{QStringLiteral("Content-Type: application/json"),
                    QStringLiteral("Accept-Language: ") + CatalogueLanguageCode(m_config.strLanguageCode)} +
        client.extraHeaders);
    r = curlnet::Post(url, payload, fallback);
    if (!r.ok()) {
        WriteLog(QStringLiteral("catalogue request %1 failed: %2 %3")
                     .arg(address)
                     .arg(r.status)
                     .arg(QString::fromStdString(r.error)));
        return {};
    }
    return QByteArray::fromStdString(r.body);
}

QByteArray TNetMaterialClient::RequestCategories(int kind) {
    const QString address = CategoryAddress(m_config.strBaseUrl);
    WriteLog(QStringLiteral("URL_GET_MaterialType == %1").arg(address));
    return PostRequest(address, CategoryRequestBody(NetKindTypeWord(kind), m_config.strVersion));
}

QByteArray TNetMaterialClient::RequestMaterialList(int kind, const QString& categoryId) {
    return PostRequest(MaterialListAddress(m_config.strBaseUrl),
                       MaterialListRequestBody(NetKindTypeWord(kind), categoryId, m_config.strVersion));
}

// The audio type takes the place of the kind's word in the "type" field, and the audio lists have
// addresses of their own.
QByteArray TNetMaterialClient::RequestAudioCategories(const QString& audioType) {
    return PostRequest(AudioCategoryAddress(m_config.strBaseUrl),
                       AudioCategoryRequestBody(audioType, m_config.strVersion));
}

QByteArray TNetMaterialClient::RequestAudioList(const QString& audioType, const QString& categoryId) {
    return PostRequest(AudioListAddress(m_config.strBaseUrl),
                       AudioListRequestBody(audioType, categoryId, m_config.strVersion));
}

// Fetches a picture in a single attempt, without the fallback or the product headers of
// PostRequest. It suits images only: any other file would be removed again and reported as a
// failure.
bool TNetMaterialClient::DownloadWebFile(const QString& address, const QString& file) {
    if (address.isEmpty() || file.isEmpty() || !online())
        return false;
    curlnet::HttpOptions o;
    o.connectTimeoutMs = m_config.nConnectTimeoutMs;
    o.timeoutMs = m_config.nFileTimeoutMs;
    o.maxBytes = m_config.nMaxThumbnailBytes;
    o.cancel = m_cancel;
    const curlnet::HttpResult r = curlnet::Download(address.toStdString(), file.toStdString(), o);
    if (!r.ok())
        return false;
    // An error page served with a success status is not a picture.
    QImageReader reader(file);
    // canRead recognises the image format without decoding the whole picture. Removing the file
    // keeps a later look at the disk from taking it for a finished thumbnail.
    if (!reader.canRead()) {
        QFile::remove(file);
        return false;
    }
    return true;
}
