#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests of network clients. It listens on a free
// port, answers each request through the handler and records every request byte-exact (method,
// target, header lines as sent, body). One thread accepts, one thread serves each connection;
// the server closes every connection after its reply. A reply may stall: the server then holds
// the connection without answering until the client gives up or the server stops; it may also
// send a body without end.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct HttpRequest {
    std::string method;
    std::string target;                                       // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers; // in the order sent
    std::string body;
    // The value of the first header named so (case ignored); empty when missing.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

struct HttpReply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    bool stall = false; // never answer
    // Sends the head and this many body bytes, then holds the rest until *release turns true
    // (or the server stops): a transfer the test can watch in progress.
    long holdAfter = -1;
    std::shared_ptr<std::atomic<bool>> release{};
    // Content-Length to announce instead of the body's size (a reply cut short); -1: the size.
    long announcedLength = -1;
    // Sends the head without a length, then the body over and over until the client closes the
    // connection or the server stops: a reply without end. The bytes of body sent are counted
    // in *sent when given.
    bool endless = false;
    std::shared_ptr<std::atomic<long long>> sent{};
};

class LoopbackHttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    // Without a handler every request gets 404.
    explicit LoopbackHttpServer(Handler handler = {});
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isListening() const { return m_listenFd >= 0; }
    int port() const { return m_port; }
    std::string baseUrl() const; // "http://127.0.0.1:<port>"
    void setHandler(Handler handler);
    std::vector<HttpRequest> requests() const;
    size_t requestCount() const;
    void clearRequests();
    // Stops accepting, releases stalled connections and joins every thread.
    void stop();

    // A port on 127.0.0.1 where nothing listens (bound and released again).
    static int refusingPort();

private:
    void acceptLoop();
    void serve(int fd);

    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_lock;
    Handler m_handler;
    std::vector<HttpRequest> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptThread;
};

} // namespace testsupport
