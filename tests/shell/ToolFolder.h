#pragma once
// A program folder holding the stand-in tool under a tool's name, with its log of arguments and
// the file that lets it end (the environment tells the stand-in; tests/startpage/FakeTool.cpp).
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct ToolFolder {
    QTemporaryDir dir;
    QList<QByteArray> env;
    explicit ToolFolder(const QString& name) {
        QFile::link(QStringLiteral(VANTELO_FAKE_TOOL), dir.filePath(name));
        set("FAKE_TOOL_LOG", log().toUtf8());
        set("FAKE_TOOL_READY", "1");
        set("FAKE_TOOL_WAIT_FILE", release().toUtf8());
    }
    ~ToolFolder() {
        for (const QByteArray& n : env)
            qunsetenv(n.constData());
    }
    void set(const char* name, const QByteArray& value) {
        qputenv(name, value);
        env << name;
    }
    QString log() const { return dir.filePath(QStringLiteral("log.txt")); }
    QString release() const { return dir.filePath(QStringLiteral("release")); }
    void releaseTool() const { QFile(release()).open(QIODevice::WriteOnly); }
    QStringList args() const {
        QFile f(log());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};
