/*
 * Keeps the program's product globals and fills some of them from INI files. The initial values
 * below serve until a load replaces them. LoadProductInfo also remembers its file's path, which
 * CustomerServiceUrl reads from later, so the load has to come first for that file's page to be
 * used.
 */
#include "core/ProductInfo.h"

#include "core/IniRead.h"
#include "core/Log.h"
#include "core/MemIniFile.h"

#include <QDir>
#include <QStandardPaths>

QString g_strProductTitle = QStringLiteral("Vantelo");
QString g_strProductIni;
QString g_strProductVersion = QStringLiteral("1.1.0.0");
QString g_strProductShortName = QStringLiteral("Vantelo");
QString g_strProductCredits = QStringLiteral("0000000");
bool g_bTestServer = false;
QByteArray g_strLanguageCode = "zh-CN";
QString g_strAppStore = QStringLiteral("Installer_Strevo.exe");
QString g_strAppDataDir;

const char* const kProductNumber = "VT-1100";
const char* const kProductId = "vantelo";

void LoadProductInfo(const QString& iniFile) {
    g_strProductIni = iniFile;
    // The text look-up of every window: a key that is missing or empty keeps the current value.
    const QString section = QStringLiteral("Product");
    // The global is both the target and the source of the fallback, so its old value is copied
    // before the read writes to it.
    auto read = [&](const QString& key, QString& global) {
        const QString current = global;
        ReadIniString(iniFile, section, key, global, current);
    };
    read(QStringLiteral("Product Version"), g_strProductVersion);
    read(QStringLiteral("Product short Name"), g_strProductShortName);
    read(QStringLiteral("Product Credits"), g_strProductCredits);
    QString debugFlag;
    ReadIniString(iniFile, section, QStringLiteral("bDebug"), debugFlag);
    // The flag is set anew on each load, and only the exact text "1" turns it on; "true" or a
    // missing key selects the normal server.
    g_bTestServer = debugFlag == QLatin1String("1");
    WriteLog(g_bTestServer ? QStringLiteral("当前处于测试服") : QStringLiteral("当前处于正式服"));
}

const char* const kDefaultCustomerServiceUrl = "https://www.vantelo.app/support/";

QString CustomerServiceUrl() {
    QString url;
    // The file is read again on each call. Trimming makes a value of blanks count as missing, so
    // the default page is used.
    if (!g_strProductIni.isEmpty())
        url = MemIniFile(g_strProductIni)
                  .readString(QStringLiteral("Product"), QStringLiteral("CustomerServiceURL"), QString())
                  .trimmed();
    return url.isEmpty() ? QString::fromLatin1(kDefaultCustomerServiceUrl) : url;
}

// Unlike the product keys, this passes no current value as a fallback: whatever ReadSetIni returns
// replaces the initial name.
void LoadAppStore() {
    g_strAppStore =
        ReadSetIni(QStringLiteral("set.ini"), QStringLiteral("Install"), QStringLiteral("APPStore"));
}

QString ProductAppDataDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString dir = QDir(base).filePath(QStringLiteral("vantelo"));
    // mkpath also creates missing parent folders and accepts a folder that already exists, so
    // calling this repeatedly does no harm.
    QDir().mkpath(dir);
    return dir + '/';
}
