/*
 * Maps menu commands to web addresses through one fixed table. ResolveLink finds the command's row
 * with FindLink, reads the row's key from the product file, and lets the value through only if
 * IsSafeWebLink accepts it; otherwise the row's fallback is used.
 */
#include "shell/HelpLinks.h"

#include "core/IniRead.h"
#include "core/ProductInfo.h"

#include <QList>

namespace menus {

namespace {
const QString kHome = QStringLiteral("https://www.vantelo.app/");
const QString kService = QString::fromLatin1(kDefaultCustomerServiceUrl);

const QList<LinkSpec>& links() {
    static const QList<LinkSpec> table = {
        {Command::ProductPage, QStringLiteral("ProductHomePage"), kHome, QString()},
        {Command::FeedBack, QStringLiteral("ProductFeedBack"), kHome, QStringLiteral("RZ_常见问题")},
        {Command::Contact, QStringLiteral("CustomerServiceURL"), kService, QStringLiteral("联系客服")},
        {Command::ReportBug, QStringLiteral("ProductHelpPage"), kHome, QStringLiteral("问题反馈")},
        {Command::Homepage, QStringLiteral("ProductHomePage"), kHome, QStringLiteral("官方网站")},
        {Command::QQGroup, QStringLiteral("URLQQGroup"), kHome, QStringLiteral("QQ交流群")},
    };
    return table;
}
} // namespace

const LinkSpec* FindLink(Command command) {
    // The pointer leads into the static table, so it stays valid after the call and must not be
    // deleted.
    for (const LinkSpec& l : links())
        if (l.command == command)
            return &l;
    return nullptr;
}

bool IsSafeWebLink(const QUrl& url) {
    // An address typed without a scheme parses as relative and stops here.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl ResolveLink(Command command, const QString& productIni) {
    const LinkSpec* link = FindLink(command);
    if (!link)
        return {};
    QString value;
    ReadIniString(productIni, QStringLiteral("Product"), link->key, value);
    value = value.trimmed();
    if (!value.isEmpty() && value != QLatin1String("???")) {
        // StrictMode makes a malformed value invalid instead of repairing it, so it ends at the
        // fallback.
        const QUrl url(value, QUrl::StrictMode);
        if (IsSafeWebLink(url))
            return url;
    }
    return QUrl(link->fallback);
}

} // namespace menus
