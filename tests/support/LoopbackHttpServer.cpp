/*
 * Serves canned HTTP replies over plain sockets, so a client under test can meet normal, stalled,
 * truncated, held or endless transfers. The accept loop hands each connection to its own thread,
 * which reads one request, records it, asks the handler for a reply and plays that reply out. The
 * recorded requests, the handler and the list of connection threads are shared under one mutex.
 * Waits for incoming data last at most 20 ms at a time, so the threads notice the stop flag soon
 * and can be joined.
 */
#include "support/LoopbackHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

// The casts matter because tolower is undefined for negative values, which a plain char above 127
// can have.
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A status not listed, such as 403, goes out as "403 Status".
const char* reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Waits up to ms for data; false on time-out, stop or error.
bool waitReadable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

void sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return; otherwise SIGPIPE could end the whole test
        // process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

} // namespace

// A header sent with an empty value looks the same as a missing one here; hasHeader tells them
// apart.
std::string HttpRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name))
            return value;
    return {};
}

bool HttpRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return sameName(h.first, name); });
}

// If any socket call fails, the descriptor stays -1, the port stays 0 and no thread starts, which
// isListening reports as false.
LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reads back which one it chose.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return;
    }
    // Set before the thread starts, because acceptLoop reads the descriptor without the lock.
    m_listenFd = fd;
    m_port = ntohs(addr.sin_port);
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
}

std::string LoopbackHttpServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void LoopbackHttpServer::setHandler(Handler handler) {
    std::lock_guard<std::mutex> g(m_lock);
    m_handler = std::move(handler);
}

std::vector<HttpRequest> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_requests;
}

size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_requests.size();
}

void LoopbackHttpServer::clearRequests() {
    std::lock_guard<std::mutex> g(m_lock);
    m_requests.clear();
}

void LoopbackHttpServer::stop() {
    // Only the first call does the work, so the destructor may follow an explicit stop.
    if (m_stopping.exchange(true))
        return;
    // The accept thread ends first, so no connection can be added after the list is taken below.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // The threads are moved out under the lock but joined without it: serve takes the same lock to
    // record its request, and joining while holding it could deadlock.
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> g(m_lock);
        connections.swap(m_connections);
    }
    for (std::thread& t : connections)
        t.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    m_listenFd = -1;
}

// The socket is bound but never listens, so connections to the port are refused. Returns 0 when
// binding fails.
int LoopbackHttpServer::refusingPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

void LoopbackHttpServer::acceptLoop() {
    while (!m_stopping) {
        if (!waitReadable(m_listenFd, 20))
            continue;
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> g(m_lock);
        m_connections.emplace_back([this, fd] { serve(fd); });
    }
}

void LoopbackHttpServer::serve(int fd) {
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    size_t contentLength = 0;
    // Read the head, then the body announced by Content-Length.
    while (!m_stopping) {
        // The 4 is the blank line's "\r\n\r\n": with headerEnd at 50 and a Content-Length of 10,
        // the request is complete at 64 bytes.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength)
            break;
        if (!waitReadable(fd, 20))
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        // A client that leaves before its request is complete gets no reply and is not recorded.
        if (n <= 0) {
            ::close(fd);
            return;
        }
        data.append(buffer, size_t(n));
        if (headerEnd == std::string::npos) {
            // Searches everything received so far, so a terminator split between two reads is
            // still found.
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                size_t pos = data.find("\r\n") + 2;
                while (pos < headerEnd) {
                    const size_t eol = data.find("\r\n", pos);
                    const std::string line = data.substr(pos, eol - pos);
                    const size_t colon = line.find(':');
                    if (colon != std::string::npos && sameName(line.substr(0, colon), "Content-Length"))
                        contentLength = size_t(std::strtoul(line.c_str() + colon + 1, nullptr, 10));
                    pos = eol + 2;
                }
            }
        }
    }
    if (headerEnd == std::string::npos) {
        ::close(fd);
        return;
    }
    HttpRequest request;
    const size_t firstEol = data.find("\r\n");
    const std::string requestLine = data.substr(0, firstEol);
    const size_t sp1 = requestLine.find(' ');
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters from
    // position 4.
    const size_t sp2 = requestLine.find(' ', sp1 + 1);
    request.method = requestLine.substr(0, sp1);
    request.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t pos = firstEol + 2;
    while (pos < headerEnd) {
        const size_t eol = data.find("\r\n", pos);
        const std::string line = data.substr(pos, eol - pos);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t value = colon + 1;
            while (value < line.size() && line[value] == ' ')
                ++value;
            request.headers.emplace_back(line.substr(0, colon), line.substr(value));
        }
        pos = eol + 2;
    }
    request.body = data.substr(headerEnd + 4, contentLength);
    Handler handler;
    {
        // The request is recorded before the handler runs. The handler is copied and called
        // outside the lock, so it may itself call requests or setHandler without deadlock.
        std::lock_guard<std::mutex> g(m_lock);
        m_requests.push_back(request);
        handler = m_handler;
    }
    HttpReply reply;
    if (handler)
        reply = handler(request);
    else
        reply.status = 404;
    // Stall wins over endless, and both win over holdAfter.
    if (reply.stall) {
        // Hold the connection until the client closes it or the server stops.
        while (!m_stopping) {
            if (waitReadable(fd, 20) && ::recv(fd, buffer, sizeof(buffer), 0) <= 0)
                break;
        }
        ::close(fd);
        return;
    }
    if (reply.endless) {
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\n";
        head += "Content-Type: " + reply.contentType + "\r\nConnection: close\r\n\r\n";
        sendAll(fd, head);
        const std::string chunk = reply.body.empty() ? std::string(64 * 1024, 'x') : reply.body;
        while (!m_stopping) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            if (p.revents & (POLLERR | POLLHUP))
                break;
            // MSG_DONTWAIT keeps a client that reads slowly from blocking this thread past a stop.
            const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                break;
            // Counts bytes the system accepted for sending, which can run ahead of what the client
            // has read.
            if (reply.sent)
                *reply.sent += n;
        }
        ::close(fd);
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // Announcing 100 for a body of 10 bytes makes the client see the connection close 90 bytes
    // early.
    head += "Content-Length: " +
            std::to_string(reply.announcedLength >= 0 ? size_t(reply.announcedLength) : reply.body.size()) +
            "\r\n";
    head += "Connection: close\r\n\r\n";
    // Holding needs a release flag and a position inside the body; otherwise the reply goes out
    // whole.
    if (reply.holdAfter >= 0 && size_t(reply.holdAfter) < reply.body.size() && reply.release) {
        sendAll(fd, head + reply.body.substr(0, size_t(reply.holdAfter)));
        while (!m_stopping && !reply.release->load()) {
            if (waitReadable(fd, 20) && ::recv(fd, buffer, sizeof(buffer), 0) <= 0)
                break;
        }
        // After a stop, or when the client left before the release, the rest is never sent.
        if (!m_stopping && reply.release->load())
            sendAll(fd, reply.body.substr(size_t(reply.holdAfter)));
    } else {
        sendAll(fd, head + reply.body);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

} // namespace testsupport
