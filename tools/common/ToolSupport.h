#pragma once
// What every tool program shares: reading the editor's arguments (paths may arrive as "\uXXXX"
// escapes), the line back to the editor (ready, cancel, host collapse), and the exit statuses
// the editor understands (0x20: back to the start page, 0x40: close the editor).
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalSocket;

namespace tool {

inline constexpr int kExitBackToStart = 0x20;
inline constexpr int kExitClose = 0x40;

// "\uXXXX" groups decoded; "-" and an empty text give an empty path.
QString ArgumentPath(const QString& argument);

// Sets keys of the [Result] section of the editor's result file (UTF-8 INI), keeping the others.
bool WriteResultKeys(const QString& file, const QList<QPair<QString, QString>>& keys);
// A key of the [Result] section; empty when missing.
QString ReadResultKey(const QString& file, const QString& key);

// The line to the editor named in VANTELO_TOOL_CHANNEL; a tool started by hand has none.
class TEditorLine : public QObject {
    Q_OBJECT
public:
    explicit TEditorLine(QObject* parent = nullptr);
    bool connected() const;
    void SendReady();
    void SendCollapse(bool collapsed);
    bool cancelled() const { return m_cancelled; }

signals:
    void cancelRequested();

private:
    void send(const char* line);
    QLocalSocket* m_socket = nullptr;
    bool m_cancelled = false;
};

} // namespace tool
