/*
 * Drives the log through its global switches and reads back what reached the file or stderr. With
 * g_bWriteLog on, WriteLog and OutputLog append stamped lines to the file named by g_strLogFile;
 * with it off, they go to a logging category that stays silent until a filter rule enables it. The
 * fixture gives each test its own folder and resets both globals, since they outlive a test. The
 * last tests cover failed writes, two threads at once and logging after the lock is gone.
 */
#include "core/Log.h"

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace LogTest_cpp {

namespace {

// Switches the file log on for one test and off again afterwards.
class FileLog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("KorvelEditor.log");
    }
    // The folder goes with the fixture, so a switch left on would send later tests' lines to a
    // path that no longer exists.
    void TearDown() override {
        g_bWriteLog = false;
        g_strLogFile.clear();
    }
    // The path is set before the switch, so logging is never on without a file to go to.
    void enable() {
        g_strLogFile = m_path;
        g_bWriteLog = true;
    }
    // A missing file reads as empty, so a test that expects text fails on its own check.
    QByteArray contents() const {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_path;
};

// Capture 1 is the message after the stamp. A line that does not match captures an empty string,
// so comparing the capture also checks the stamp.
const QRegularExpression kLine(QStringLiteral(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}:\d{3}: (.*)$)"));

} // namespace

TEST(LogStamp, HasTheFixedFormatWhateverTheLocale) {
    const QDateTime t(QDate(2024, 2, 6), QTime(4, 5, 9, 42));
    EXPECT_EQ(formatLogTimeStamp(t), "2024/02/06 04:05:09:042");
    // Year 987 must be padded to four digits, or the stamp's width would change.
    EXPECT_EQ(formatLogTimeStamp(QDateTime(QDate(987, 12, 31), QTime(23, 59, 59, 999))),
              "0987/12/31 23:59:59:999");
}

TEST_F(FileLog, OffWritesNoFile) {
    // The path is valid here, so only the switch can be what keeps the file from being made.
    g_strLogFile = m_path;
    g_bWriteLog = false;
    WriteLog("goes to stderr");
    EXPECT_FALSE(QFile::exists(m_path));
}

// What the code writes to stderr while it runs.
static QByteArray stderrOf(const std::function<void()>& run, const QString& capture) {
    // Flushed before descriptor 2 is swapped, so that earlier buffered output does not end up in
    // the capture; the flush after the run puts the code's own output there before stderr is
    // restored.
    std::fflush(stderr);
    const int saved = ::dup(2);
    // The swap is made on the descriptor, not the stream, so output that bypasses stdio is caught
    // too. The failure texts are not empty, so a broken capture cannot pass as silence.
    const int fd = ::open(QFile::encodeName(capture).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return "cannot capture";
    ::dup2(fd, 2);
    ::close(fd);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    QFile f(capture);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("cannot read");
}

TEST_F(FileLog, OffKeepsTheTraceOffTheTerminalButNotTheWarnings) {
    const QString capture = m_dir.filePath("stderr.txt");
    const QByteArray quiet = stderrOf(
        [] {
            WriteLog(QString::fromUtf8("启动 /addfile"));
            OutputLog("TimerStartDragFileTimer");
        },
        capture);
    EXPECT_TRUE(quiet.isEmpty()) << "the trace stays off the terminal: " << quiet.toStdString();
    const QByteArray warned = stderrOf([] { qWarning("the sound server is gone"); }, capture);
    EXPECT_TRUE(warned.contains("the sound server is gone")) << "warnings still reach the terminal";
}

TEST_F(FileLog, OffSendsTheTraceUnchangedToStderrWhenItsCategoryIsOn) {
    // Filter rules hold for the whole process, so they are reset below before the check.
    QLoggingCategory::setFilterRules(QStringLiteral("vantelo.trace.debug=true"));
    const QByteArray traced =
        stderrOf([] { WriteLog(QString::fromUtf8("启动 /addfile")); }, m_dir.filePath("stderr.txt"));
    QLoggingCategory::setFilterRules(QString());
    // Stderr gets the bare message and a newline, without the file's time stamp.
    EXPECT_EQ(traced, QString::fromUtf8("启动 /addfile\n").toUtf8());
}

TEST_F(FileLog, OnCreatesTheFileAndAppendsStampedUtf8Lines) {
    enable();
    WriteLog("first");
    ASSERT_TRUE(QFile::exists(m_path));
    OutputLog(QString::fromUtf8("导入：视频.mp4"));

    const QByteArray bytes = contents();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    // Dropping the final "\r\n" avoids an empty last piece. The first line then still ends in
    // '\r', while the second has already lost its own.
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QString first = QString::fromUtf8(lines[0].chopped(1)); // drop '\r'
    const QString second = QString::fromUtf8(lines[1]);
    EXPECT_EQ(kLine.match(first).captured(1), "first");
    EXPECT_EQ(kLine.match(second).captured(1), QString::fromUtf8("导入：视频.mp4"));
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("视频").toUtf8()));
}

TEST_F(FileLog, AFailedWriteLeavesTheLockFree) {
    // The folder does not exist, so opening the file fails. If that path kept the lock, the later
    // WriteLog calls would hang here.
    g_strLogFile = m_dir.filePath("missing-folder/x.log");
    g_bWriteLog = true;
    EXPECT_FALSE(AppendLogLine(g_strLogFile, "lost"));
    WriteLog("lost too"); // returns
    enable();
    WriteLog("kept");
    EXPECT_TRUE(contents().contains(": kept\r\n"));
}

TEST_F(FileLog, TwoThreadsWriteWholeLines) {
    enable();
    const int perThread = 400;
    const QString a = QString(300, QLatin1Char('a'));
    // 300 characters of three bytes each make 900 bytes a line, so a write cut or interleaved at
    // any byte shows up as a mixed line.
    const QString b = QString(300, QChar(0x4E2D)); // multi-byte in UTF-8
    auto writer = [perThread](const QString& text) {
        for (int i = 0; i < perThread; ++i)
            WriteLog(text);
    };
    std::thread t1(writer, a);
    std::thread t2(writer, b);
    t1.join();
    t2.join();

    const QList<QByteArray> lines = contents().split('\n');
    int countA = 0, countB = 0;
    for (const QByteArray& raw : lines) {
        // The file ends in a newline, so the split leaves one empty piece at the end.
        if (raw.isEmpty())
            continue;
        ASSERT_TRUE(raw.endsWith('\r'));
        const QString message = kLine.match(QString::fromUtf8(raw.chopped(1))).captured(1);
        if (message == a)
            ++countA;
        else if (message == b)
            ++countB;
        else
            FAIL() << "mixed line: " << raw.left(80).toStdString();
    }
    // Whole lines alone are not enough: both counts must be 400, so no line was lost either.
    EXPECT_EQ(countA, perThread);
    EXPECT_EQ(countB, perThread);
}

TEST_F(FileLog, StillWritesAfterTheLockIsReleasedAtShutdown) {
    enable();
    initWriteLogLock();
    EXPECT_TRUE(g_bLogLockReady);
    deleteWriteLogLock();
    EXPECT_FALSE(g_bLogLockReady);
    // A worker may outlive shutdown's clean-up; its line must still be written with the lock
    // marked as not ready.
    std::thread worker([] { WriteLog("late worker"); });
    worker.join();
    EXPECT_TRUE(contents().contains(": late worker\r\n"));
}

} // namespace LogTest_cpp
