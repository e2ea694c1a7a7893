#pragma once
// TToolChannel: the editor's end of the line to a starting tool program. A local socket of the
// user's own (in the runtime folder, owner-only), named to the tool in the environment variable
// kToolChannelVariable. The tool sends "ready" once its window is up, and "collapse" / "restore"
// for the host window; the editor sends "cancel" when the user cancels the start (also to a tool
// that connects after the cancel).
#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

inline constexpr const char* kToolChannelVariable = "VANTELO_TOOL_CHANNEL";

class TToolChannel : public QObject {
    Q_OBJECT
public:
    explicit TToolChannel(QObject* parent = nullptr);
    ~TToolChannel() override;

    // Starts listening; false (and the run goes on without a channel) when it cannot.
    bool Open();
    bool isOpen() const;
    // The address handed to the tool; empty when not open.
    QString address() const;
    // The cancel request: sent to every connected tool and to any that connects later.
    void SetCancel();
    bool cancelled() const { return m_cancel; }
    // Stops listening and drops the connections; later requests change nothing.
    void Close();

signals:
    void ready();
    void collapse(bool collapsed);

private:
    void onConnection();
    void onRead(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
    QList<QLocalSocket*> m_sockets;
    bool m_cancel = false;
};
