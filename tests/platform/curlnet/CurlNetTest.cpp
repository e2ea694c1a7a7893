/*
 * Exercises the HTTP client against a loopback server started by the test itself, so replies,
 * stalls and endless bodies can be produced on demand. A handler lambda picks the reply from the
 * request's target; the client call blocks the test until the transfer ends, and the checks then
 * read the result, the server's record of requests or the files on disk. Both the curlnet
 * functions, which take their limits from an HttpOptions, and the CURL_ functions are covered. The
 * latter take no options, so their timeouts persist between calls and a test that changes them has
 * to set them again.
 */
#include "curlnet/CurlNet.h"
#include "support/LoopbackHttpServer.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace CurlNetTest_cpp {

using testsupport::HttpReply;
using testsupport::HttpRequest;
using testsupport::LoopbackHttpServer;

namespace {

// Binary mode keeps the bytes as stored, so a comparison also catches altered line ends.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/curlnet_XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

} // namespace

TEST(CurlNet, PostSendsBodyAndHeadersByteExact) {
    LoopbackHttpServer server([](const HttpRequest& r) {
        // Echoing the body proves both directions at once: the request arrived whole and the reply
        // was read whole.
        return HttpReply{200, "application/json", "echo:" + r.body};
    });
    ASSERT_TRUE(server.isListening());
    curlnet::HttpOptions o;
    o.headers = {"X-Product: 77", "Accept-Language: en-US"};
    o.userAgent = "agent/1";
    const std::string body = "{\"type\": \"filter\",\"category_id\": 12}";
    const curlnet::HttpResult r = curlnet::Post(server.baseUrl() + "/api/v2/material", body, o);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.body, "echo:" + body);
    const auto reqs = server.requests();
    // Exactly one request also rules out a silent resend, and guards the indexing below.
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].target, "/api/v2/material");
    EXPECT_EQ(reqs[0].body, body);
    EXPECT_EQ(reqs[0].header("X-Product"), "77");
    EXPECT_EQ(reqs[0].header("Accept-Language"), "en-US");
    EXPECT_EQ(reqs[0].header("User-Agent"), "agent/1");
    // libcurl can add "Expect: 100-continue" to a POST by itself, which makes it wait for an
    // interim reply; the client must not send it.
    EXPECT_FALSE(reqs[0].hasHeader("Expect"));
}

TEST(CurlNet, HeaderTextSplitsIntoLines) {
    // The text is cut at semicolons and one space follows each colon, so "X-Product:12" becomes
    // "X-Product: 12". A name without a value keeps its line, and empty text gives no lines at
    // all.
    const auto lines =
        curlnet::SplitHeaderText("Accept-Language:zh-TW;X-Product:12;X-Version:1.0;X-Credits:");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Accept-Language: zh-TW");
    EXPECT_EQ(lines[3], "X-Credits: ");
    EXPECT_TRUE(curlnet::SplitHeaderText("").empty());
}

// Every failure ends with a result that is not ok; none throws, none hangs.
TEST(CurlNet, FailuresEndWithAResult) {
    LoopbackHttpServer server([](const HttpRequest& r) {
        if (r.target == "/404")
            return HttpReply{404, "text/html", "<html>missing</html>"};
        if (r.target == "/500")
            return HttpReply{500, "text/html", "oops"};
        HttpReply stall;
        stall.stall = true;
        return stall;
    });
    curlnet::HttpOptions o;
    // Only the stalled reply runs into this limit; the other cases fail by themselves.
    o.timeoutMs = 300;
    struct Case {
        std::string url;
        // The HTTP status when a reply came, or 0 when none did: timeout, refused connection, or a
        // scheme other than HTTP.
        long status;
    } cases[] = {{server.baseUrl() + "/404", 404},
                 {server.baseUrl() + "/500", 500},
                 {server.baseUrl() + "/stall", 0},
                 {"http://127.0.0.1:" + std::to_string(LoopbackHttpServer::refusingPort()) + "/", 0},
                 {"file:///etc/passwd", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto start = std::chrono::steady_clock::now();
        const curlnet::HttpResult r = curlnet::Post(c.url, "{}", o);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.status, c.status);
        // Far above the 300 ms limit, so a slow machine passes while a hang still fails.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    // Starts at a value no failure should leave, so the zero checks prove that the call wrote the
    // length.
    int32_t length = 99;
    CURL_SetTimeouts(1000, 300);
    EXPECT_EQ(CURL_PostDataWithHeader((server.baseUrl() + "/500").c_str(), "X-A:1", "{}", &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(CURL_PostDataWithHeader((server.baseUrl() + "/stall").c_str(), "X-A:1", "{}", &length),
              nullptr);
    EXPECT_EQ(length, 0);
    // Puts longer limits back, since the short ones would otherwise apply to later tests in this
    // process.
    CURL_SetTimeouts(5000, 10000);
}

TEST(CurlNet, CancelStopsAStalledTransfer) {
    LoopbackHttpServer server([](const HttpRequest&) {
        HttpReply stall;
        stall.stall = true;
        return stall;
    });
    std::atomic<bool> cancel{false};
    curlnet::HttpOptions o;
    // Six times the 10 s allowed below, so a pass can only come from the cancel flag and not from
    // the timeout.
    o.timeoutMs = 60000;
    o.cancel = &cancel;
    std::thread t([&] {
        // Waits until the server has the request, so the flag is raised during a running transfer
        // and not before it begins.
        while (server.requestCount() == 0)
            std::this_thread::yield();
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const curlnet::HttpResult r = curlnet::Get(server.baseUrl() + "/x", o);
    t.join();
    EXPECT_FALSE(r.ok());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(CurlNet, DownloadWritesOnlySuccessfulReplies) {
    LoopbackHttpServer server([](const HttpRequest& r) {
        if (r.target == "/thumb.png")
            return HttpReply{200, "image/png", std::string("\x89PNG\r\n\x1a\nDATA", 12)};
        return HttpReply{404, "text/html", "not here"};
    });
    TempDir dir;
    const std::string good = (dir.path / "good.png").string();
    const std::string bad = (dir.path / "bad.png").string();
    // Returns 0 for success and the HTTP status for an error reply, as the 404 below shows.
    EXPECT_EQ(CURL_GetWebFileW((server.baseUrl() + "/thumb.png").c_str(), good.c_str()), 0);
    EXPECT_EQ(readFile(good), std::string("\x89PNG\r\n\x1a\nDATA", 12));
    EXPECT_EQ(CURL_GetWebFileW((server.baseUrl() + "/missing.png").c_str(), bad.c_str()), 404);
    // Neither the target nor its ".part" companion may remain, or an error page could later be
    // taken for an image.
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_FALSE(std::filesystem::exists(bad + ".part"));
    // A failed fetch leaves an earlier file alone.
    EXPECT_NE(CURL_GetWebFileW((server.baseUrl() + "/missing.png").c_str(), good.c_str()), 0);
    EXPECT_EQ(readFile(good).size(), 12u);
    const int32_t got =
        CURL_GetWebFileW((server.baseUrl() + "/x").c_str(), (dir.path / "no/such/dir/f").c_str());
    EXPECT_NE(got, 0);
}

// A reply without end stops at the size limit, in memory and on disk (no file is left), and a
// reply announcing more than the limit is refused as such.
TEST(CurlNet, RepliesStopAtTheirSizeLimit) {
    // Counts what the server sent; shared ownership keeps the counter valid for the handler and
    // the test alike.
    auto sent = std::make_shared<std::atomic<long long>>(0);
    LoopbackHttpServer server([sent](const HttpRequest& r) {
        if (r.target == "/announced") {
            HttpReply big{200, "application/octet-stream", std::string(4096, 'a')};
            // Announces 50 MiB but carries only 4096 bytes, which fit the 1 MiB limit, so only the
            // announced length can cause the refusal.
            big.announcedLength = 50 << 20;
            return big;
        }
        HttpReply endless;
        endless.endless = true;
        endless.sent = sent;
        return endless;
    });
    curlnet::HttpOptions o;
    // No total time limit, so the size limit alone has to end the endless reply.
    o.timeoutMs = 0;
    o.maxBytes = 1 << 20;
    const curlnet::HttpResult got = curlnet::Get(server.baseUrl() + "/endless", o);
    EXPECT_FALSE(got.ok());
    EXPECT_TRUE(got.tooLarge);
    EXPECT_LE(got.body.size(), size_t(1 << 20));
    // More than 1 MiB may leave the server because of buffering on the way, but 64 MiB would mean
    // the client kept reading.
    EXPECT_LT(sent->load(), 64LL << 20);

    TempDir dir;
    const std::string file = (dir.path / "f.bin").string();
    const curlnet::HttpResult down = curlnet::Download(server.baseUrl() + "/endless", file, o);
    EXPECT_TRUE(down.tooLarge);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));

    const curlnet::HttpResult announced = curlnet::Get(server.baseUrl() + "/announced", o);
    EXPECT_TRUE(announced.tooLarge);
    EXPECT_TRUE(announced.body.empty());
}

// A server that sends its head and a few bytes and then holds the connection: the low-speed
// limit ends the transfer though no total time limit is set.
TEST(CurlNet, AStalledTransferEndsBelowTheSpeedFloor) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    LoopbackHttpServer server([release](const HttpRequest&) {
        HttpReply r{200, "application/octet-stream", std::string(1000, 'b')};
        // Only 10 of the 1000 bytes go out before the hold, so the transfer has begun but cannot
        // finish.
        r.holdAfter = 10;
        r.release = release;
        return r;
    });
    curlnet::HttpOptions o;
    o.timeoutMs = 0;
    // Under 100 bytes per second for one second counts as stalled.
    o.lowSpeedBytes = 100;
    o.lowSpeedSeconds = 1;
    const curlnet::HttpResult r = curlnet::Get(server.baseUrl() + "/held", o);
    // The head already carried status 200, so ok() must also take the transfer's own outcome into
    // account.
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.curlCode, 28) << r.error; // CURLE_OPERATION_TIMEDOUT
    EXPECT_FALSE(r.tooLarge);
    *release = true;
}

} // namespace CurlNetTest_cpp
