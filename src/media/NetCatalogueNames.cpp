/*
 * Turns alias lists into display names for tiles and category labels. Both public renamers go
 * through one lookup that answers an empty string for every kind of miss, and each then applies
 * its own fallback.
 */
#include "media/NetCatalogueNames.h"

#include <QJsonDocument>
#include <QJsonObject>

QString PickNameByLanguage(const QString& languageCode, const QString& aliasList) {
    if (aliasList.isEmpty())
        return {};
    // Text that does not parse and a JSON array both fail the object check. The code must match a
    // key exactly, so "en-us" misses "en-US"; a value that is not a string also reads as empty.
    const QJsonDocument doc = QJsonDocument::fromJson(aliasList.toUtf8());
    if (!doc.isObject())
        return {};
    return doc.object().value(languageCode).toString();
}

QString MaterialNameInLanguage(const QString& languageCode, const TMaterialNetInfo& info) {
    const QString picked = PickNameByLanguage(languageCode, info.strNickNameListJson);
    if (!picked.isEmpty())
        return picked;
    return info.strNickName.isEmpty() ? info.strName : info.strNickName;
}

void RefreshCategoryLabelNames(QList<TNetCategoryInfo>& labels, const QString& languageCode,
                               const QString& allCaption, const QString& favoritesCaption) {
    auto withCount = [](const QString& name, int count) {
        return QStringLiteral("%1(%2)").arg(name).arg(count);
    };
    for (TNetCategoryInfo& label : labels) {
        if (label.strCategory == kCategoryAll) {
            label.strText = withCount(allCaption, label.nMaterialCount);
        } else if (label.bFavorites) {
            label.strText = withCount(favoritesCaption, label.nMaterialCount);
        } else {
            // On a miss the old text stays whole, including the count already in it.
            const QString name = PickNameByLanguage(languageCode, label.strNickNameListJson);
            if (!name.isEmpty())
                label.strText = withCount(name, label.nMaterialCount);
        }
    }
}
