/*
 * Carries short text lines between the editor and a tool over a local socket. Open() listens under
 * a fresh name, onConnection() collects the sockets, and onRead() turns known words into signals.
 * A cancel is remembered in m_cancel, so a tool that connects late still gets it. A non-null
 * m_server is what marks the channel as open.
 */
#include "startpage/ToolChannel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUuid>

TToolChannel::TToolChannel(QObject* parent) : QObject(parent) {}

TToolChannel::~TToolChannel() {
    Close();
}

bool TToolChannel::Open() {
    if (m_server)
        return true;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // The random id gives each channel its own name, so editors running side by side don't
    // collide.
    const QString name =
        QDir(dir).filePath(QStringLiteral("vantelo-tool-") + QUuid::createUuid().toString(QUuid::Id128));
    m_server = new QLocalServer(this);
    // The access option takes effect when listen() creates the socket, so it has to be set before
    // that call.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TToolChannel::onConnection);
    if (!m_server->listen(name)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_cancel = false;
    return true;
}

bool TToolChannel::isOpen() const {
    return m_server != nullptr;
}

QString TToolChannel::address() const {
    return m_server ? m_server->fullServerName() : QString();
}

void TToolChannel::SetCancel() {
    if (!m_server)
        return;
    m_cancel = true;
    for (QLocalSocket* s : std::as_const(m_sockets))
        s->write("cancel\n");
}

void TToolChannel::Close() {
    for (QLocalSocket* s : std::as_const(m_sockets)) {
        // abort() can emit disconnected at once, and that handler removes the socket from
        // m_sockets, the list being walked here. Disconnecting first prevents this. deleteLater()
        // is needed because Close() may be reached from a signal sent by onRead(), which still
        // holds the socket.
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    m_sockets.clear();
    if (m_server) {
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
}

void TToolChannel::onConnection() {
    // One newConnection signal may stand for several waiting tools, so the queue is emptied.
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* s = m_server->nextPendingConnection();
        m_sockets << s;
        connect(s, &QLocalSocket::readyRead, this, [this, s] { onRead(s); });
        connect(s, &QLocalSocket::disconnected, this, [this, s] {
            m_sockets.removeAll(s);
            s->deleteLater();
        });
        if (m_cancel)
            s->write("cancel\n");
    }
}

void TToolChannel::onRead(QLocalSocket* socket) {
    // Short lines only: a tool that floods the line is cut off.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(64).trimmed();
        if (line == "ready")
            emit ready();
        else if (line == "collapse")
            emit collapse(true);
        else if (line == "restore")
            emit collapse(false);
        if (!m_server)
            return; // closed by a receiver
    }
    // What is left has no line end yet. Up to 256 bytes may wait for the rest of their line; 257
    // drop the connection.
    if (socket->bytesAvailable() > 256)
        socket->abort();
}
