#include "core/SingleInstance.h"

#include "core/Log.h"
#include "core/WindowMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kIoTimeoutMs = 2000;

struct InstanceState {
    std::unique_ptr<QLocalServer> server;
    TInstanceShareData view{};
    bool viewMapped = false;
    QPointer<QObject> mainWindow;
    std::function<void()> raiseMainWindow; // brings the window to the front; set by the program
    QString serverName;
    std::unique_ptr<QLocalSocket> peer; // set while a second start talks to the first
};

InstanceState& state() {
    static InstanceState s;
    return s;
}

void receiveFrom(QLocalSocket* socket) {
    // Shared by the two handlers; it goes with the socket's connections.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
        buffer->append(socket->readAll());
        if (buffer->size() < static_cast<qsizetype>(sizeof(TInstanceShareData)))
            return;
        InstanceState& s = state();
        TInstanceShareData incoming;
        std::memcpy(&incoming, buffer->constData(), sizeof incoming);
        incoming.szPath[kInstancePathMaxChars] = 0; // never trust the terminator of a peer
        std::memset(s.view.szPath, 0, sizeof s.view.szPath);
        const QString path = InstancePath(incoming);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            StoreInstancePath(s.view, path);
        if (s.mainWindow && s.raiseMainWindow)
            s.raiseMainWindow();
        if (!InstancePath(s.view).isEmpty())
            PostMessage(s.mainWindow, WM_OPENPROJECT, 0, 0);
        socket->write("ok", 2);
        socket->flush();
        socket->disconnectFromServer();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

bool listenAsFirst(const QString& serverName) {
    InstanceState& s = state();
    s.server = std::make_unique<QLocalServer>();
    s.server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!s.server->listen(serverName)) {
        // A crashed instance leaves its socket file behind; nobody answers on it.
        QLocalServer::removeServer(serverName);
        if (!s.server->listen(serverName)) {
            WriteLog(QStringLiteral("single instance: cannot listen on %1: %2")
                         .arg(serverName, s.server->errorString()));
            s.server.reset();
            return false;
        }
    }
    QObject::connect(s.server.get(), &QLocalServer::newConnection, s.server.get(), [] {
        InstanceState& st = state();
        while (QLocalSocket* socket = st.server->nextPendingConnection())
            receiveFrom(socket);
    });
    std::memset(&s.view, 0, sizeof s.view);
    s.viewMapped = true;
    return true;
}

} // namespace

bool StoreInstancePath(TInstanceShareData& data, const QString& path) {
    std::memset(data.szPath, 0, sizeof data.szPath);
    if (path.size() > kInstancePathMaxChars)
        return false;
    std::memcpy(data.szPath, path.utf16(), static_cast<size_t>(path.size()) * sizeof(char16_t));
    return true;
}

QString InstancePath(const TInstanceShareData& data) {
    size_t n = 0;
    while (n < static_cast<size_t>(kInstancePathMaxChars) && data.szPath[n] != 0)
        ++n;
    return QString::fromUtf16(data.szPath, static_cast<qsizetype>(n));
}

QString InstanceServerName(const QString& productTitle) {
    const QString name = QStringLiteral("%1-%2.instance").arg(productTitle).arg(::getuid());
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(name);
    return name;
}

bool OpenInstanceMapping(const QString& serverName) {
    InstanceState& s = state();
    s.serverName = serverName;
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(serverName);
    if (socket->waitForConnected(kConnectTimeoutMs)) {
        s.peer = std::move(socket);
        return true;
    }
    listenAsFirst(serverName);
    return false;
}

bool SingleInstanceCheck(const QString& argument, const QString& serverName) {
    if (!OpenInstanceMapping(serverName))
        return false;
    InstanceState& s = state();
    TInstanceShareData block{};
    if (!argument.isEmpty() && QFileInfo(argument).isFile() && !StoreInstancePath(block, argument))
        WriteLog(
            QStringLiteral("single instance: path too long to hand over, only waking the running window"));
    s.peer->write(reinterpret_cast<const char*>(&block), sizeof block);
    s.peer->flush();
    s.peer->waitForBytesWritten(kIoTimeoutMs);
    s.peer->waitForReadyRead(kIoTimeoutMs); // the first instance answers once it has the block
    s.peer->disconnectFromServer();
    s.peer.reset();
    return true;
}

void SetInstanceMainWindow(QObject* mainWindow, std::function<void()> raise) {
    InstanceState& s = state();
    s.mainWindow = mainWindow;
    if (s.viewMapped)
        s.view.hMainWnd = mainWindow ? 1u : 0u;
    state().raiseMainWindow = std::move(raise);
}

TInstanceShareData* InstanceView() {
    InstanceState& s = state();
    return s.viewMapped ? &s.view : nullptr;
}

void SingleInstanceRelease() {
    InstanceState& s = state();
    if (s.server) {
        s.server->close();
        s.server.reset();
    }
    s.viewMapped = false;
    std::memset(&s.view, 0, sizeof s.view);
}
