/*
 * Checks decisions taken while the program starts: recognising the add-file command, building the
 * tracking address, and judging an update result. It also checks the loading of product details
 * and the store channel from INI files. The loaders put their results in process-wide globals, so
 * values pass from one load, and one test, to the next. The cases therefore set or restore those
 * globals around the loads where it matters.
 */
#include "core/StartUp.h"
#include "core/ProductInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace StartUpTest_cpp {

TEST(StartUp, AddFileCommandIgnoresCaseAndOnlyCountsTheFirstArgument) {
    EXPECT_TRUE(IsAddFileCommand({"vantelo", "/addfile", "a.mp4"}));
    EXPECT_TRUE(IsAddFileCommand({"vantelo", "/ADDFILE", "a.mp4"}));
    EXPECT_TRUE(IsAddFileCommand({"vantelo", "/AddFile"}));
    EXPECT_FALSE(IsAddFileCommand({"vantelo"}));
    // The command sits in second place here, behind a project file, so it does not count.
    EXPECT_FALSE(IsAddFileCommand({"vantelo", "film.pve", "/addfile"}));
    EXPECT_FALSE(IsAddFileCommand({"vantelo", "/addfiles"}));
    EXPECT_EQ(AddFileExitCode(true), 1);
    EXPECT_EQ(AddFileExitCode(false), 0);
}

TEST(StartUp, TrackingEndpointFollowsServiceAndServer) {
    QString log;
    EXPECT_EQ(TrackingEndpoint(1, true, "https://h", &log), QString());
    // Each call's log text is compared whole with the same variable reused, so a call has to
    // replace the previous text and not append to it.
    EXPECT_EQ(log, QStringLiteral("统计初始化使用主域名"));
    // Service 0 builds the address from the given host, and the flag picks the project name in the
    // query. Service 1 above returns no address at all.
    EXPECT_EQ(TrackingEndpoint(0, true, "https://h", &log),
              QStringLiteral("https://h/sa?project=my_project"));
    EXPECT_EQ(log, QStringLiteral("统计初始化使用备用域名----测试服"));
    EXPECT_EQ(TrackingEndpoint(0, false, "https://h", &log), QStringLiteral("https://h/sa?project=pc"));
    EXPECT_EQ(log, QStringLiteral("统计初始化使用备用域名----正式服"));
}

TEST(StartUp, OnlyUpdateResultsZeroAndSevenEndTheProgram) {
    const struct {
        int result;
        bool ends;
    } cases[] = {{0, true}, {7, true}, {1, false}, {2, false}, {-1, false}, {6, false}};
    // A null second argument is accepted for each of these results.
    for (const auto& c : cases)
        EXPECT_EQ(UpdateEndsProgram(c.result, nullptr), c.ends) << c.result;
}

TEST(ProductInfo, FileValuesOverrideDefaultsAndMissingKeysKeepThem) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("product.ini");
    // Loading a file that does not exist comes first, to show that the defaults stand without any
    // file.
    LoadProductInfo(dir.filePath("missing.ini"));
    EXPECT_EQ(g_strProductVersion, "1.1.0.0");
    EXPECT_EQ(g_strProductShortName, "Vantelo");
    EXPECT_FALSE(g_bTestServer);

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Product]\r\nProduct Version=2.0.1.5\r\nbDebug=1\r\n");
    // Closing flushes the buffered bytes; without it the loader could read an empty file.
    f.close();
    LoadProductInfo(ini);
    EXPECT_EQ(g_strProductVersion, "2.0.1.5");
    EXPECT_EQ(g_strProductCredits, "0000000");
    EXPECT_TRUE(g_bTestServer);

    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Product]\r\nbDebug=true\r\n"); // only exactly "1" selects the test server
    f.close();
    LoadProductInfo(ini);
    // The previous load left the flag true, so false here shows that the load sets it anew.
    EXPECT_FALSE(g_bTestServer);
}

TEST(ProductInfo, EmptyValuesKeepTheDefaults) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("product.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Product]\r\nProduct Version=\r\nProduct short Name=\r\nProduct Credits=42\r\nbDebug=\r\n");
    f.close();
    // The globals may hold another test's values, so known ones are set before the load that has
    // to keep them.
    g_strProductVersion = "1.1.0.0";
    g_strProductShortName = "Vantelo";
    LoadProductInfo(ini);
    EXPECT_EQ(g_strProductVersion, "1.1.0.0");
    EXPECT_EQ(g_strProductShortName, "Vantelo");
    EXPECT_EQ(g_strProductCredits, "42");
    EXPECT_FALSE(g_bTestServer);
    // Puts the credits back, because the test above expects "0000000" when the key is absent and
    // would otherwise meet 42 if it ran later.
    g_strProductCredits = "0000000";
}

// The store channel comes from the program folder's set.ini as the system's profile reader
// gives it: one pair of surrounding quotes removed, cut to the 260-character buffer.
TEST(ProductInfo, AppStoreIsReadThroughTheProfileReader) {
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("VANTELO_DATA_DIR");
    // Points the loader at the temporary folder, so the set.ini written below is the one it reads.
    qputenv("VANTELO_DATA_DIR", dir.path().toUtf8());
    auto write = [&](const QByteArray& value) {
        QFile f(dir.filePath("set.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[Install]\r\nAPPStore=" + value + "\r\n");
    };
    const struct {
        QByteArray stored;
        QString expected;
    } cases[] = {
        {"\"Store Channel.exe\"", "Store Channel.exe"},
        {"'single.exe'", "single.exe"},
        {"plain.exe", "plain.exe"},
        {QByteArray(300, 'x'), QString(259, 'x')},
    };
    // Single and double quotes are both stripped. The 300-character value comes back as 259, since
    // one place of the 260 goes to the terminating null.
    for (const auto& c : cases) {
        write(c.stored);
        // Without the clear, a load that did nothing could pass on the previous case's value.
        g_strAppStore.clear();
        LoadAppStore();
        EXPECT_EQ(g_strAppStore, c.expected) << c.stored.constData();
    }
    QFile::remove(dir.filePath("set.ini"));
    // With set.ini gone, the load has to replace the last case's value with the default name.
    LoadAppStore();
    EXPECT_EQ(g_strAppStore, "Installer_Strevo.exe");
    qputenv("VANTELO_DATA_DIR", saved);
}

} // namespace StartUpTest_cpp
