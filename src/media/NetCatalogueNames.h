#pragma once
// The names of the catalogue's labels and tiles in the interface language: a category or a
// material carries its names in other languages as an alias list, a JSON object of language
// codes and names ({"zh-CN":"…","en-US":"…"}). After a language change the labels and tiles are
// renamed in place from it; nothing is loaded again.
//
// Threads: any (plain values).
#include "media/ThreadGetMaterialFromNet.h"

#include <QList>
#include <QString>

// The name under the language code in the alias list; empty when the list is empty, does not
// parse or lacks the code.
QString PickNameByLanguage(const QString& languageCode, const QString& aliasList);

// A material's name in the interface language: its alias list's name for the language, else its
// display name, else its name. A list naming other languages only must not leave a tile in the
// language it was last shown in.
QString MaterialNameInLanguage(const QString& languageCode, const TMaterialNetInfo& info);

// The labels' texts for the language: the All label "<All caption>(<count>)", the favourites label
// "<Favorites caption>(<count>)", a category label with a name for the language "<name>(<count>)"
// (also when its count is 0); any other label keeps its text.
void RefreshCategoryLabelNames(QList<TNetCategoryInfo>& labels, const QString& languageCode,
                               const QString& allCaption, const QString& favoritesCaption);
