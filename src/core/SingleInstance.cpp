#include "core/SingleInstance.h"

#include "core/LockFiles.h"

#include "core/Log.h"
#include "core/WindowMessages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kIoTimeoutMs = 2000;
// How long a start waits for the holder of the instance lock to listen.
constexpr int kFirstInstanceWaitMs = 10000;
constexpr int kRetryConnectMs = 100;
constexpr int kRetryPauseMs = 20;

struct InstanceState {
    std::unique_ptr<QLocalServer> server;
    TInstanceShareData view{};
    bool viewMapped = false;
    // Every path handed over and not yet taken, oldest first: starts at the same moment (a file
    // manager opening several selected projects) each hand one over before the window reads any.
    QStringList handedOver;
    QPointer<QObject> mainWindow;
    std::function<void()> raiseMainWindow; // brings the window to the front; set by the program
    QString serverName;
    std::unique_ptr<QLocalSocket> peer;               // set while a second start talks to the first
    std::unique_ptr<QLockFile> lock;                  // held by the first instance until release
    std::function<void(const QString&)> mediaAdded;   // told of "/addfile" runs
    std::function<void(const QString&)> mediaRefused; // told of files such runs refused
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
        constexpr qsizetype kBlock = static_cast<qsizetype>(sizeof(TInstanceShareData));
        if (buffer->size() < kBlock)
            return;
        InstanceState& s = state();
        TInstanceShareData incoming;
        std::memcpy(&incoming, buffer->constData(), sizeof incoming);
        incoming.szPath[kInstancePathMaxChars] = 0; // never trust the terminator of a peer
        QString path = InstancePath(incoming);
        if (incoming.hMainWnd == kInstanceLongPathTag) {
            // The path follows the block: its length first, then its bytes.
            if (buffer->size() < kBlock + 4)
                return;
            const auto* n = reinterpret_cast<const uchar*>(buffer->constData() + kBlock);
            const uint32_t length =
                uint32_t(n[0]) | uint32_t(n[1]) << 8 | uint32_t(n[2]) << 16 | uint32_t(n[3]) << 24;
            if (length <= kInstanceLongPathMaxBytes) {
                if (buffer->size() < kBlock + 4 + qsizetype(length))
                    return;
                path = QString::fromUtf8(buffer->constData() + kBlock + 4, qsizetype(length));
            } else {
                WriteLog(QStringLiteral("single instance: a handed-over path of %1 bytes is not taken")
                             .arg(length));
            }
            incoming.hMainWnd = 0;
        }
        if (incoming.hMainWnd == kInstanceMediaAddedTag) {
            // An "/addfile" run put a file into the media list: no window comes forward and
            // nothing opens; the editor takes the file into its own list. The run is answered
            // first: probing the file may take longer than the run waits.
            socket->write("ok", 2);
            socket->flush();
            socket->disconnectFromServer();
            if (s.mediaAdded && !path.isEmpty() && QFileInfo(path).isFile())
                s.mediaAdded(path);
            return;
        }
        if (incoming.hMainWnd == kInstanceMediaRefusedTag) {
            // Answered first too; the path is only named, never opened here (it may be a pipe).
            socket->write("ok", 2);
            socket->flush();
            socket->disconnectFromServer();
            if (s.mediaRefused && !path.isEmpty())
                s.mediaRefused(path);
            return;
        }
        // The view keeps the newest path, as it always did (a path too long for it leaves it empty);
        // the queue keeps them all.
        if (!path.isEmpty() && QFileInfo(path).isFile()) {
            StoreInstancePath(s.view, path);
            s.handedOver.append(path);
        } else if (!path.isEmpty()) {
            WriteLog(QStringLiteral("single instance: handed over, but not a file here: %1").arg(path));
        }
        if (s.mainWindow && s.raiseMainWindow)
            s.raiseMainWindow();
        if (!s.handedOver.isEmpty())
            PostMessage(s.mainWindow, WM_OPENPROJECT, 0, 0);
        socket->write("ok", 2);
        socket->flush();
        socket->disconnectFromServer();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

// The instance lock sits beside the socket. Whoever holds it is the first instance for as long as
// it runs; only the holder may remove a socket file, so a live first instance never loses its own.
QString instanceLockPath(const QString& serverName) {
    if (QDir::isAbsolutePath(serverName))
        return serverName + QStringLiteral(".lock");
    return QDir(QDir::tempPath()).filePath(serverName + QStringLiteral(".lock"));
}

bool listenAsFirst(const QString& serverName, bool removeLeftover) {
    InstanceState& s = state();
    s.server = std::make_unique<QLocalServer>();
    s.server->setSocketOptions(QLocalServer::UserAccessOption);
    if (removeLeftover)
        QLocalServer::removeServer(serverName); // a crashed instance leaves its socket file behind
    if (!s.server->listen(serverName)) {
        if (removeLeftover)
            WriteLog(QStringLiteral("single instance: cannot listen on %1: %2")
                         .arg(serverName, s.server->errorString()));
        s.server.reset();
        return false;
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

bool connectToFirst(const QString& serverName, int timeoutMs) {
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(serverName);
    if (!socket->waitForConnected(timeoutMs))
        return false;
    state().peer = std::move(socket);
    return true;
}

// Takes the instance lock. A lock file that names this very process was left by the image that ran
// before a crash restart (execv keeps the process id, and the lock's descriptor closed with it).
QLockFile::LockError takeInstanceLock(QLockFile& lock) {
    lock.setStaleLockTime(0); // a first instance may run for days: only a dead holder is stale
    if (TryTakeLockFile(lock))
        return QLockFile::NoError;
    qint64 pid = 0;
    QString host, app;
    if (lock.error() == QLockFile::LockFailedError && lock.getLockInfo(&pid, &host, &app) &&
        pid == QCoreApplication::applicationPid() && lock.removeStaleLockFile() && lock.tryLock(0))
        return QLockFile::NoError;
    return lock.error();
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
    s.peer.reset();
    s.lock = std::make_unique<QLockFile>(instanceLockPath(serverName));
    // Several starts at the same moment: exactly one gets the lock; the others wait for it to
    // listen and hand over to it. A holder that never answers still counts as running.
    const QDeadlineTimer deadline(kFirstInstanceWaitMs);
    for (;;) {
        const QLockFile::LockError error = takeInstanceLock(*s.lock);
        if (error == QLockFile::NoError) {
            listenAsFirst(serverName, true);
            return false;
        }
        if (error != QLockFile::LockFailedError) {
            // No lock can be made here (unwritable runtime folder): without it, only an unanswered
            // socket is taken over, as before the lock existed.
            WriteLog(QStringLiteral("single instance: no lock file %1").arg(s.lock->fileName()));
            s.lock.reset();
            if (connectToFirst(serverName, kConnectTimeoutMs) ||
                (!listenAsFirst(serverName, false) && connectToFirst(serverName, kConnectTimeoutMs)))
                return true;
            if (!s.server)
                listenAsFirst(serverName, true);
            return false;
        }
        if (connectToFirst(serverName, kRetryConnectMs))
            return true;
        if (deadline.hasExpired()) {
            WriteLog(QStringLiteral("single instance: the running instance does not answer on %1")
                         .arg(serverName));
            s.lock.reset();
            return true;
        }
        QThread::msleep(kRetryPauseMs);
    }
}

bool SingleInstanceCheck(const QString& argument, const QString& serverName) {
    if (!OpenInstanceMapping(serverName))
        return false;
    InstanceState& s = state();
    if (!s.peer)
        return true; // running, but not answering: nothing can be handed over
    TInstanceShareData block{};
    QByteArray longPath;
    // Whole, never relative: the running instance works in a folder of its own.
    const QString handed = argument.isEmpty() ? QString() : QFileInfo(argument).absoluteFilePath();
    if (!handed.isEmpty() && QFileInfo(handed).isFile() && !StoreInstancePath(block, handed)) {
        // Too long for the block's area: it follows the block whole.
        longPath = handed.toUtf8();
        block.hMainWnd = kInstanceLongPathTag;
        const auto n = static_cast<uint32_t>(longPath.size());
        const char length[4] = {char(n & 0xFF), char(n >> 8 & 0xFF), char(n >> 16 & 0xFF),
                                char(n >> 24 & 0xFF)};
        longPath.prepend(length, 4);
    }
    s.peer->write(reinterpret_cast<const char*>(&block), sizeof block);
    if (!longPath.isEmpty())
        s.peer->write(longPath);
    s.peer->flush();
    s.peer->waitForBytesWritten(kIoTimeoutMs);
    s.peer->waitForReadyRead(kIoTimeoutMs); // the first instance answers once it has the block
    s.peer->disconnectFromServer();
    s.peer.reset();
    return true;
}

namespace {
bool notifyInstanceMedia(const QString& serverName, const QString& path, uint32_t tag) {
    // Only a listening first instance is told; this run never becomes one (no lock is taken).
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    TInstanceShareData block{};
    block.hMainWnd = tag;
    if (!StoreInstancePath(block, path))
        return false;
    socket.write(reinterpret_cast<const char*>(&block), sizeof block);
    socket.flush();
    socket.waitForBytesWritten(kIoTimeoutMs);
    const bool answered = socket.waitForReadyRead(kIoTimeoutMs) && socket.readAll().startsWith("ok");
    socket.disconnectFromServer();
    return answered;
}

} // namespace

bool NotifyInstanceMediaAdded(const QString& serverName, const QString& path) {
    return notifyInstanceMedia(serverName, path, kInstanceMediaAddedTag);
}

bool NotifyInstanceMediaRefused(const QString& serverName, const QString& path) {
    return notifyInstanceMedia(serverName, path, kInstanceMediaRefusedTag);
}

void SetInstanceMediaAddedHandler(std::function<void(const QString& path)> handler) {
    state().mediaAdded = std::move(handler);
}

void SetInstanceMediaRefusedHandler(std::function<void(const QString& path)> handler) {
    state().mediaRefused = std::move(handler);
}

void SetInstanceMainWindow(QObject* mainWindow, std::function<void()> raise) {
    InstanceState& s = state();
    s.mainWindow = mainWindow;
    if (s.viewMapped)
        s.view.hMainWnd = mainWindow ? 1u : 0u;
    state().raiseMainWindow = std::move(raise);
    // Paths handed over before there was a window to tell wait in the queue until now.
    if (s.viewMapped && mainWindow && !s.handedOver.isEmpty())
        PostMessage(mainWindow, WM_OPENPROJECT, 0, 0);
}

TInstanceShareData* InstanceView() {
    InstanceState& s = state();
    return s.viewMapped ? &s.view : nullptr;
}

QStringList TakeHandedOverPaths() {
    InstanceState& s = state();
    if (s.viewMapped)
        std::memset(s.view.szPath, 0, sizeof s.view.szPath);
    return std::exchange(s.handedOver, QStringList());
}

void SingleInstanceRelease() {
    InstanceState& s = state();
    if (s.server) {
        s.server->close();
        s.server.reset();
    }
    s.lock.reset(); // unlocks: the next start may become the first instance
    s.viewMapped = false;
    std::memset(&s.view, 0, sizeof s.view);
    s.handedOver.clear();
}
