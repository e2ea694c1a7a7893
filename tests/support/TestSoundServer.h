#pragma once
// A PulseAudio sound server of the test's own, on a socket in a temporary folder: PULSE_SERVER
// points the process at it while the object lives (also before Start, when nothing answers
// there yet). Inputs are added as pipe sources whose FIFO the test writes PCM into.
#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

class TestSoundServer {
public:
    TestSoundServer() {
        m_saved = qgetenv("PULSE_SERVER");
        m_hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
        qputenv("PULSE_SERVER", ("unix:" + socket()).toUtf8());
    }
    ~TestSoundServer() {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(2000);
        }
        if (m_hadServer)
            qputenv("PULSE_SERVER", m_saved);
        else
            qunsetenv("PULSE_SERVER");
    }
    static bool Available() {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
    }
    QString socket() const { return m_dir.filePath(QStringLiteral("native")); }
    // Starts the server with no inputs; true once it answers.
    bool Start() {
        QDir().mkpath(m_dir.filePath(QStringLiteral("home")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.filePath(QStringLiteral("runtime")));
        env.remove(QStringLiteral("PULSE_SERVER"));
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--log-level=error"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
             QStringLiteral("--disable-shm=yes"),
             QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket()});
        if (!m_server.waitForStarted(5000))
            return false;
        return QTest::qWaitFor([&] { return pactl({QStringLiteral("info")}); }, 10000);
    }
    // Adds an input fed from the FIFO at fifo (made by the server).
    bool AddPipeSource(const QString& name, const QString& fifo) {
        return pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                      QStringLiteral("source_name=") + name, QStringLiteral("file=") + fifo,
                      QStringLiteral("format=s16le"), QStringLiteral("rate=44100"),
                      QStringLiteral("channels=2")});
    }

    // Adds an input that sends a steady sine tone of its own (nothing to feed).
    bool AddSineSource(const QString& name, int frequency) {
        return pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                      QStringLiteral("source_name=") + name, QStringLiteral("rate=44100"),
                      QStringLiteral("frequency=") + QString::number(frequency)});
    }

private:
    bool pactl(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("pactl"),
                QStringList{QStringLiteral("-s"), QStringLiteral("unix:") + socket()} + args);
        return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QTemporaryDir m_dir;
    QProcess m_server;
    QByteArray m_saved;
    bool m_hadServer = false;
};
