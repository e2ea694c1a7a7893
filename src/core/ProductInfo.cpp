#include "core/ProductInfo.h"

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
    const MemIniFile ini(iniFile);
    g_strProductVersion = ini.readString("Product", "Product Version", g_strProductVersion);
    g_strProductShortName = ini.readString("Product", "Product short Name", g_strProductShortName);
    g_strProductCredits = ini.readString("Product", "Product Credits", g_strProductCredits);
    g_bTestServer = ini.readString("Product", "bDebug", QString()) == QLatin1String("1");
    WriteLog(g_bTestServer ? QStringLiteral("当前处于测试服") : QStringLiteral("当前处于正式服"));
}

QString ProductAppDataDir() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString dir = QDir(base).filePath(QStringLiteral("vantelo"));
    QDir().mkpath(dir);
    return dir + '/';
}
