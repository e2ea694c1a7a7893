#include "ToolSupport.h"

#include "core/WholeFileWriter.h"

#include <QFile>
#include <QLocalSocket>

namespace tool {

QString ArgumentPath(const QString& argument) {
    if (argument.isEmpty() || argument == QLatin1String("-"))
        return QString();
    QString out;
    for (int i = 0; i < argument.size(); ++i) {
        if (argument.at(i) == QLatin1Char('\\') && i + 5 < argument.size() &&
            argument.at(i + 1) == QLatin1Char('u')) {
            bool ok = false;
            const QString hex = argument.mid(i + 2, 4);
            const ushort unit = hex.toUShort(&ok, 16);
            if (ok && hex.size() == 4) {
                out += QChar(unit);
                i += 5;
                continue;
            }
        }
        out += argument.at(i);
    }
    return out;
}

namespace {
QStringList readLines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}
bool isSection(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}
QString keyOf(const QString& line) {
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}
} // namespace

bool WriteResultKeys(const QString& file, const QList<QPair<QString, QString>>& keys) {
    QStringList lines = readLines(file);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    int section = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().compare(QLatin1String("[Result]"), Qt::CaseInsensitive) == 0)
            section = i;
    if (section < 0) {
        lines << QStringLiteral("[Result]");
        section = lines.size() - 1;
    }
    for (const auto& [key, value] : keys) {
        int end = section + 1;
        bool done = false;
        for (; end < lines.size() && !isSection(lines[end]); ++end) {
            if (keyOf(lines[end]).compare(key, Qt::CaseInsensitive) == 0) {
                lines[end] = key + QLatin1Char('=') + value;
                done = true;
            }
        }
        if (!done)
            lines.insert(end, key + QLatin1Char('=') + value);
    }
    return WriteFileWhole(file, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()).ok;
}

QString ReadResultKey(const QString& file, const QString& key) {
    bool inResult = false;
    for (const QString& line : readLines(file)) {
        if (isSection(line))
            inResult = line.trimmed().compare(QLatin1String("[Result]"), Qt::CaseInsensitive) == 0;
        else if (inResult && keyOf(line).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
    return QString();
}

TEditorLine::TEditorLine(QObject* parent) : QObject(parent) {
    const QString address = qEnvironmentVariable("VANTELO_TOOL_CHANNEL");
    if (address.isEmpty())
        return;
    m_socket = new QLocalSocket(this);
    m_socket->connectToServer(address);
    if (!m_socket->waitForConnected(2000)) {
        delete m_socket;
        m_socket = nullptr;
        return;
    }
    connect(m_socket, &QLocalSocket::readyRead, this, [this] {
        while (m_socket->canReadLine()) {
            if (m_socket->readLine(64).trimmed() == "cancel" && !m_cancelled) {
                m_cancelled = true;
                emit cancelRequested();
            }
        }
    });
}

bool TEditorLine::connected() const {
    return m_socket != nullptr;
}

void TEditorLine::send(const char* line) {
    if (!m_socket)
        return;
    m_socket->write(line);
    m_socket->flush();
}

void TEditorLine::SendReady() {
    send("ready\n");
}

void TEditorLine::SendCollapse(bool collapsed) {
    send(collapsed ? "collapse\n" : "restore\n");
}

} // namespace tool
