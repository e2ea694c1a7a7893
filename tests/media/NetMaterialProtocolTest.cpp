// The catalogue's wire protocol against a real HTTP server on 127.0.0.1.
#include "media/NetMaterialProtocol.h"
#include "media/NetCatalogueServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>

namespace NetMaterialProtocolTest_cpp {

using mdtest::NetCatalogueServer;
using mdtest::pngBytes;
using testsupport::HttpReply;
using testsupport::HttpRequest;

namespace {

// The language is one that the catalogue does not serve, so the header tests also show the change
// to en-US. The 300 ms timeouts keep the stalled request short, and isOnline is left for the
// offline test to set.
TNetMaterialConfig configFor(const QString& base) {
    TNetMaterialConfig c;
    c.strBaseUrl = base;
    c.strProductNumber = "4711";
    c.strVersion = "1.1.0.0";
    c.strCredits = "C-77";
    c.strLanguageCode = "de-DE";
    c.nConnectTimeoutMs = 2000;
    c.nPrimaryTimeoutMs = 300;
    c.nReadTimeoutMs = 300;
    c.nFileTimeoutMs = 300;
    return c;
}

} // namespace

// Only certain codes are replaced: de-DE, ja-JP and an empty one become en-US, while sv-SE passes
// unchanged. The comparison is case-sensitive, so "de-de" is not taken for "de-DE" and passes too.
TEST(NetMaterialProtocol, CatalogueLanguageCodes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"de-DE", "en-US"}, {"zh-TW", "zh-TW"}, {"zh-CN", "zh-CN"}, {"", "en-US"},
                 {"en-US", "en-US"}, {"ja-JP", "en-US"}, {"sv-SE", "sv-SE"}, {"de-de", "de-de"}};
    for (const auto& c : cases)
        EXPECT_EQ(CatalogueLanguageCode(c.in), QString(c.out)) << c.in;
}

TEST(NetMaterialProtocol, BodiesAreExactAndEscaped) {
    EXPECT_EQ(CategoryRequestBody("filter", "1.1.0.0"),
              QByteArray("{\"type\": \"filter\",\"version\":\"1.1.0.0\"}"));
    // A numeric category id goes into the body bare, as a number, while an audio category below is
    // always quoted. The space after "type": belongs to the expected bytes.
    EXPECT_EQ(MaterialListRequestBody("filter", "12", "1.1.0.0"),
              QByteArray("{\"type\": \"filter\",\"category_id\": 12,\"version\":\"1.1.0.0\"}"));
    EXPECT_EQ(AudioCategoryRequestBody("cloud_music", "1.1.0.0"),
              QByteArray("{\"type\": \"cloud_music\",\"version\":\"1.1.0.0\"}"));
    EXPECT_EQ(AudioListRequestBody("audio", "abc_9", "1.1.0.0"),
              QByteArray("{\"type\": \"audio\",\"category\":\"abc_9\",\"version\":\"1.1.0.0\"}"));
    // Ids and versions that are not plain cannot change the shape of the body.
    EXPECT_EQ(
        MaterialListRequestBody("filter", "1,\"x\":2", "1.0\""),
        QByteArray("{\"type\": \"filter\",\"category_id\": \"1,\\\"x\\\":2\",\"version\":\"1.0\\\"\"}"));
    EXPECT_EQ(AudioListRequestBody("audio", QString::fromUtf8("a\\\"é"), "1"),
              QByteArray("{\"type\": \"audio\",\"category\":\"a\\\\\\\"\\u00e9\",\"version\":\"1\"}"));
    QJsonArray data;
    // Beyond the exact bytes, the bodies must still parse. Without escaping, the quote and brace
    // in the second id would close the string and the object early.
    for (const QByteArray& body : {MaterialListRequestBody("filter", "1,\"x\":2", "1.0\""),
                                   AudioListRequestBody("audio", "a\"}", "v")}) {
        QJsonParseError e;
        QJsonDocument::fromJson(body, &e);
        EXPECT_EQ(e.error, QJsonParseError::NoError) << body.constData();
    }
}

TEST(NetMaterialProtocol, AddressesHeaderAndFallbackSettings) {
    // The path is appended directly to the base address, so the base must not end in a slash.
    // Materials use the v2 paths and audio the v1 paths.
    EXPECT_EQ(CategoryAddress("https://h.example.com"), "https://h.example.com/api/v2/category");
    EXPECT_EQ(MaterialListAddress("http://h"), "http://h/api/v2/material");
    EXPECT_EQ(AudioCategoryAddress("http://h"), "http://h/api/v1/typedata");
    EXPECT_EQ(AudioListAddress("http://h"), "http://h/api/v1/appdata");
    // Nothing is sent in this test, so the address only has to be well formed.
    const TNetMaterialConfig c = configFor("http://127.0.0.1:1");
    EXPECT_EQ(BuildRequestHeader(c), "Accept-Language:en-US;X-Product:4711;X-Version:1.1.0.0;X-Credits:C-77");
    // The first address is cut down to its host. The other two are used whole, the loopback one
    // with scheme and port, and PrimaryThenOneFallback relies on that when it compares X-Domain
    // with the server's base address.
    const struct {
        const char* address;
        const char* domain;
    } cases[] = {{"https://api.vantelo.com/api/v2/category", "api.vantelo.com"},
                 {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
                 {"host.com.cn/x", "host.com.cn/x"}};
    for (const auto& d : cases)
        EXPECT_TRUE(CreateHttpClient(d.address, c).extraHeaders.contains(QString("X-Domain: ") + d.domain))
            << d.address;
    // Kind 4 is not in the list: it covers two type words, "cloud_music" and "audio", which the
    // audio requests take as an argument instead.
    const QStringList kinds = {NetKindTypeWord(1),  NetKindTypeWord(2),  NetKindTypeWord(3),
                               NetKindTypeWord(7),  NetKindTypeWord(10), NetKindTypeWord(21),
                               NetKindTypeWord(22), NetKindTypeWord(23), NetKindTypeWord(24)};
    EXPECT_EQ(kinds, QStringList({"text", "filter", "overlay", "transition", "sticker", "backdrop", "opening",
                                  "mediaAnimate", "effect"}));
}

TEST(NetMaterialProtocol, BaseAddressFromTheProductFile) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("product.ini");
    const struct {
        const char* value;
        const char* base;
    } cases[] = {{"cat.example.com", "http://cat.example.com"},
                 {"https://cat.example.com/", "https://cat.example.com"},
                 {"ftp://cat.example.com", ""},
                 {"", ""}};
    for (const auto& c : cases) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Product]\r\nCatalogueServer=") + c.value +
                "\r\nCatalogueTestServer=test.example.com\r\n");
        // Closing writes the buffered text to disk; the function reads the file by its path and
        // could otherwise find it empty.
        f.close();
        EXPECT_EQ(CatalogueBaseAddress(ini, false), QString(c.base)) << c.value;
        // The flag selects the test server's key, so this result stays the same even when the
        // normal value is refused.
        EXPECT_EQ(CatalogueBaseAddress(ini, true), "http://test.example.com");
    }
    EXPECT_EQ(CatalogueBaseAddress(dir.filePath("missing.ini"), false), QString());
}

TEST(NetMaterialProtocol, RepliesAndFileAddresses) {
    // A missing code is accepted like 0, but any other code refuses the reply even when it has
    // data. The data must be an array inside an object, so an object as data or an array at the
    // top level is refused.
    const struct {
        const char* text;
        int entries; // -1: yields nothing
    } cases[] = {{"{\"code\":0,\"data\":[{},{}]}", 2},
                 {"{\"data\":[{}]}", 1},
                 {"{\"code\":1,\"data\":[{}]}", -1},
                 {"{\"code\":0}", -1},
                 {"{\"code\":0,\"data\":{}}", -1},
                 {"<html>oops</html>", -1},
                 {"", -1},
                 {"[1,2]", -1}};
    for (const auto& c : cases) {
        QJsonArray data;
        const bool ok = ParseCatalogueResponse(c.text, &data);
        // Failure is mapped to -1 so that it cannot be mistaken for a valid reply with no entries,
        // which would give 0.
        EXPECT_EQ(ok ? int(data.size()) : -1, c.entries) << c.text;
    }
    EXPECT_EQ(CleanFileUrl("http://h/x/a b.zip?v=123"), "http://h/x/a%20b.zip");
    EXPECT_EQ(CleanFileUrl("http://h/a.png"), "http://h/a.png");
}

// The primary client's request, byte for byte; an empty primary reply brings exactly one fallback.
TEST(NetMaterialProtocol, PrimaryThenOneFallback) {
    NetCatalogueServer server;
    // Decides the answer by the number of the request: the first gets a successful but empty
    // reply, each later one a small catalogue.
    int calls = 0;
    server.setOverride([&](const HttpRequest&) {
        ++calls;
        return calls == 1 ? HttpReply{200, "application/json", ""}
                          : HttpReply{200, "application/json", "{\"code\":0,\"data\":[]}"};
    });
    TNetMaterialClient client(configFor(server.baseUrl()));
    EXPECT_EQ(client.RequestMaterialList(2, "12"), QByteArray("{\"code\":0,\"data\":[]}"));
    // A copy of the log, so the references to its two entries stay valid when the server's log is
    // cleared further down.
    const auto requests = server.http().requests();
    ASSERT_EQ(requests.size(), 2u);
    const HttpRequest& primary = requests[0];
    EXPECT_EQ(primary.method, "POST");
    EXPECT_EQ(primary.target, "/api/v2/material");
    EXPECT_EQ(primary.body, "{\"type\": \"filter\",\"category_id\": 12,\"version\":\"1.1.0.0\"}");
    EXPECT_EQ(primary.header("Accept-Language"), "en-US");
    EXPECT_EQ(primary.header("X-Product"), "4711");
    EXPECT_EQ(primary.header("X-Version"), "1.1.0.0");
    EXPECT_EQ(primary.header("X-Credits"), "C-77");
    const HttpRequest& fallback = requests[1];
    // The fallback must ask for exactly the same thing; only its headers differ from the
    // primary's.
    EXPECT_EQ(fallback.body, primary.body);
    EXPECT_EQ(fallback.header("Content-Type"), "application/json");
    EXPECT_EQ(fallback.header("Accept-Language"), "en-US");
    EXPECT_EQ(fallback.header("User-Agent"),
              "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0");
    EXPECT_EQ(fallback.header("X-Product"), "4711");
    EXPECT_EQ(fallback.header("X-Credits"), "C-77");
    // The audio addresses name the catalogue host too.
    EXPECT_EQ(fallback.header("X-Domain"), server.baseUrl().toStdString());

    // A primary reply with content is used as it is.
    calls = 1;
    server.http().clearRequests();
    EXPECT_EQ(client.RequestAudioCategories("audio"), QByteArray("{\"code\":0,\"data\":[]}"));
    EXPECT_EQ(server.http().requestCount(), 1u);
    EXPECT_EQ(server.http().requests()[0].target, "/api/v1/typedata");
}

// Every failure ends the request with an empty text, after at most the two clients' tries.
TEST(NetMaterialProtocol, FailuresEndWithAnEmptyResult) {
    NetCatalogueServer server;
    const struct {
        const char* name;
        HttpReply reply;
        // Two requests in each case: an error status or a timeout counts as an empty primary
        // reply, so the fallback is tried once, and then the client gives up.
        size_t requests;
    } cases[] = {{"404", {404, "text/html", "<h1>no</h1>"}, 2},
                 {"500", {500, "text/html", "boom"}, 2},
                 {"stall", {200, "", "", true}, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.http().clearRequests();
        server.setOverride([&](const HttpRequest&) { return c.reply; });
        TNetMaterialClient client(configFor(server.baseUrl()));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(client.RequestCategories(1).isEmpty());
        // The stalled case needs about 0.6 seconds, two tries of 300 ms each. The bound is far
        // above that and only catches a request that does not end.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(server.http().requestCount(), c.requests);
    }
    // Here the connection itself fails, so there is no reply to judge and no server log to count.
    TNetMaterialClient refused(
        configFor(QString("http://127.0.0.1:%1").arg(testsupport::LoopbackHttpServer::refusingPort())));
    EXPECT_TRUE(refused.RequestCategories(1).isEmpty());

    // Offline: nothing is sent.
    server.http().clearRequests();
    TNetMaterialConfig offline = configFor(server.baseUrl());
    // The server is up and would answer, so an empty result together with a request count of 0
    // shows that the check comes before any sending.
    offline.isOnline = [] { return false; };
    TNetMaterialClient client(offline);
    EXPECT_TRUE(client.RequestCategories(1).isEmpty());
    EXPECT_EQ(server.http().requestCount(), 0u);
}

// A thumbnail is kept only when a successful reply brought a picture.
TEST(NetMaterialProtocol, ThumbnailsOnlyFromPictureReplies) {
    NetCatalogueServer server;
    const QByteArray png = pngBytes();
    server.setFile("/t/good.png", "image/png", png.toStdString());
    // The content type claims a picture but the body is HTML, so the bytes themselves have to be
    // examined and the header is not enough.
    server.setFile("/t/page.png", "image/png", "<html>error page</html>");
    QTemporaryDir dir;
    TNetMaterialClient client(configFor(server.baseUrl()));
    const struct {
        const char* path;
        bool kept;
    } cases[] = {{"/t/good.png", true}, {"/t/page.png", false}, {"/t/missing.png", false}};
    for (const auto& c : cases) {
        // The flag becomes the digit in the name: the good picture goes to thumb1.png, and both
        // refused ones go to thumb0.png.
        const QString file = dir.filePath(QString("thumb%1.png").arg(c.kept));
        // The two refused cases share one file name, so removing it first keeps a leftover of one
        // from deciding the check of the other.
        QFile::remove(file);
        EXPECT_EQ(client.DownloadWebFile(server.baseUrl() + c.path, file), c.kept) << c.path;
        EXPECT_EQ(QFile::exists(file), c.kept) << c.path;
    }
    // Looks at the whole folder, so a partial download left under another name would show up as
    // well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"thumb1.png"}));
}

} // namespace NetMaterialProtocolTest_cpp
