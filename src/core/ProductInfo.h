#pragma once
// The product globals that the main block sets before any window exists.
#include <QString>

extern QString g_strProductTitle;     // names the single-instance channel
extern QString g_strProductIni;       // data folder + "Lang/ValdoProject_Product.ini"
extern QString g_strProductVersion;   // "Product Version"
extern QString g_strProductShortName; // "Product short Name"
extern QString g_strProductCredits;   // "Product Credits"
extern bool g_bTestServer;            // "bDebug" is exactly "1"
extern QByteArray g_strLanguageCode;  // 8-bit, like the tracking texts
extern QString g_strAppStore;         // program folder set.ini [Install] APPStore
extern QString g_strAppDataDir;       // per-user application-data folder, trailing '/'

// The product number handed to tracking and the service library.
extern const char* const kProductNumber;
// The product id handed to tracking, updater and crash reports.
extern const char* const kProductId;

// Reads the product keys of iniFile over the current values (a missing file, a missing key
// or an empty value keeps them).
void LoadProductInfo(const QString& iniFile);
// Our customer-service page, used where the product file names none.
extern const char* const kDefaultCustomerServiceUrl;
// The customer-service page: the product file's [Product] CustomerServiceURL, or our own page.
QString CustomerServiceUrl();

// g_strAppStore <- [Install] "APPStore" of the program folder's "set.ini" (ReadSetIni).
void LoadAppStore();

// The per-user application-data folder of the product, created when missing.
QString ProductAppDataDir();
