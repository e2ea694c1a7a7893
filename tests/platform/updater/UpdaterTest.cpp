#include "updater/Updater.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace UpdaterTest_cpp {

namespace {
int g_notices = 0;
int g_lastSecond = -1;
int onTips(int32_t, int32_t second) {
    ++g_notices;
    g_lastSecond = second;
    return 0;
}
void writeManifest(const QTemporaryDir& dir, const QByteArray& json) {
    QFile f(QDir(dir.path()).filePath("update.json"));
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(json);
}
} // namespace

TEST(Updater, VersionsCompareNumericallyPartByPart) {
    EXPECT_EQ(CompareVersions("1.1.0.0", "1.1.0.0"), 0);
    EXPECT_LT(CompareVersions("1.1.0.0", "1.1.0.10"), 0);
    // Compared as text, 1.10 would sort before 1.9; as numbers, 10 exceeds 9.
    EXPECT_GT(CompareVersions("1.10", "1.9"), 0);
    EXPECT_EQ(CompareVersions("1.2", "1.2.0.0"), 0);
    EXPECT_LT(CompareVersions(nullptr, "0.0.1"), 0);
}

// The check never ends the program; a newer version in the manifest only raises the notice.
TEST(Updater, NoticeOnlyForANewerVersionAndTheProgramAlwaysGoesOn) {
    QTemporaryDir dir;
    // Named so that the pointer from constData stays valid through every round.
    const QByteArray appData = dir.path().toUtf8();
    const struct {
        QByteArray manifest;
        int notices;
    } cases[] = {
        {"", 0},                                       // no manifest
        {"{\"version\":\"1.1.0.0\"}", 0},              // same version
        {"{\"version\":\"1.0.9.9\"}", 0},              // older
        {"not json", 0},                               // damaged
        {"{\"version\":\"1.2.0.0\",\"notice\":3}", 1}, // newer
    };
    for (const auto& c : cases) {
        g_notices = 0;
        if (c.manifest.isEmpty())
            QFile::remove(QDir(dir.path()).filePath("update.json"));
        else
            writeManifest(dir, c.manifest);
        qvupdater_init("vantelo", "1.1.0.0", "", appData.constData(), 1800, 0, onTips, 0, 0);
        EXPECT_EQ(qvupdater_auto_update(), kQvUpdateGoOn) << c.manifest.constData();
        EXPECT_EQ(g_notices, c.notices) << c.manifest.constData();
        qvupdater_uninit();
    }
    // Not reset between rounds: this is the 3 from the last manifest's notice field.
    EXPECT_EQ(g_lastSecond, 3);
    EXPECT_EQ(qvupdater_auto_update(), kQvUpdateGoOn); // not initialised: goes on
}

} // namespace UpdaterTest_cpp
